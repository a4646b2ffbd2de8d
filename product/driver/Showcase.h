#pragma once

#include "framework/core/Point.h"
#include "framework/core/Rect.h"
#include "framework/graphics/Colour.h"
#include "framework/graphics/Graphic.h"
#include "framework/graphics/directx/DXViewport.h"
#include "framework/graphics/images/ImageContainer.h"
#include "framework/media/Movie.h"
#include "framework/media/MovieController.h"
#include "framework/media/Sound.h"

#include <win32/user.h>

#include <cstdint>
#include <memory>

namespace Ravo::Omk {
class Path;
}

// The screen that shows what the media layer draws and plays: a 640 by 480 window with
// a title band, three panels (a cross-fade between two pictures drawn here, a bitmap
// through the image system, a movie with sound in an off-screen controller), and below
// them a field of lines with keyed sprites moving over it. A tone is played once when it
// opens. Every Update draws the whole frame into the back graphic and copies it to the
// screen; the animation steps once a frame, the movie runs on the clock.
class Showcase {
public:
    static constexpr std::int32_t kWidth = 640;
    static constexpr std::int32_t kHeight = 480;
    static constexpr Ravo::Omk::Rect kTitleBand { 0, 0, kWidth, 40 };
    // The line across the bottom of the title band.
    static constexpr std::int32_t kAccentLine = 36;
    static constexpr Ravo::Omk::Rect kFadePanel { 24, 64, 216, 208 };
    static constexpr Ravo::Omk::Rect kPicturePanel { 224, 64, 416, 208 };
    static constexpr Ravo::Omk::Rect kMoviePanel { 424, 64, 616, 208 };
    static constexpr Ravo::Omk::Rect kField { 24, 232, 616, 456 };
    static constexpr int kSprites = 8;
    static constexpr std::int32_t kSpriteSize = 64;
    // Frames of one cross-fade from the first picture to the second and back.
    static constexpr std::uint32_t kFadeFrames = 128;

    static constexpr Ravo::Omk::Colour kBackground = Ravo::Omk::Colour::FromRGB(24, 28, 48);
    static constexpr Ravo::Omk::Colour kTitleColour = Ravo::Omk::Colour::FromRGB(40, 72, 120);
    static constexpr Ravo::Omk::Colour kAccent = Ravo::Omk::Colour::FromRGB(240, 200, 64);
    static constexpr Ravo::Omk::Colour kOutline = Ravo::Omk::Colour::FromRGB(200, 200, 210);
    static constexpr Ravo::Omk::Colour kFieldColour = Ravo::Omk::Colour::FromRGB(12, 40, 32);
    static constexpr Ravo::Omk::Colour kSpriteKey = Ravo::Omk::Colour::FromRGB(255, 0, 255);
    static constexpr Ravo::Omk::Colour kSpriteColour = Ravo::Omk::Colour::FromRGB(250, 220, 40);
    static constexpr Ravo::Omk::Colour kSpriteCentre = Ravo::Omk::Colour::FromRGB(220, 40, 30);

    Showcase();
    ~Showcase();
    Showcase(Showcase const&) = delete;
    Showcase& operator=(Showcase const&) = delete;

    // Opens the window, its back graphic and the pictures drawn in code, then each medium:
    // one that cannot be opened is reported and its panel stays empty. False (reported)
    // only when the window or a picture cannot be made.
    bool Open(Ravo::Omk::Path const* movie, Ravo::Omk::Path const* tone, Ravo::Omk::Path const* picture);
    // Draws the next frame and copies it to the screen; nothing once the window is closed.
    void Update();
    // Lets the media go and closes the window.
    void Close();

    // Whether the window was closed while the showcase was open (by its user).
    bool WasClosed() const { return m_parts && m_parts->viewport.closed; }
    // The window, or null when the showcase is not open.
    HWND Window() const { return m_parts ? m_parts->viewport.GetWindowHandle() : nullptr; }
    // The frames drawn so far.
    std::uint32_t Frames() const { return m_frame; }

    // The cross-fade's level (0: the first picture, 256: the second) in a frame.
    static std::uint32_t FadeLevel(std::uint32_t frame);
    // The top left corner of sprite i in a frame.
    static Ravo::Omk::Point SpritePosition(int sprite, std::uint32_t frame);

    // What the panels show, for a look at their pixels; only while the showcase is open.
    Ravo::Omk::Graphic& FirstPicture() { return m_parts->first; }
    Ravo::Omk::Graphic& SecondPicture() { return m_parts->second; }
    // The bitmap's picture, or null without one.
    Ravo::Omk::Graphic* Picture() { return m_parts->hasPicture ? &m_parts->picture : nullptr; }
    // The movie controller's picture, or null without a movie.
    Ravo::Omk::Graphic* MovieFrame();
    Ravo::Omk::Sound& Tone() { return m_parts->tone; }

private:
    // Notes that the window went.
    class ClosingViewport : public DXViewport {
    public:
        void OnClosed() override { closed = true; }
        bool closed = false;
    };

    bool MakePictures();
    bool OpenMovie(Ravo::Omk::Path const& path);
    bool OpenPicture(Ravo::Omk::Path const& path);
    bool PlayTone(Ravo::Omk::Path const& path);
    // A picture of the window's format.
    bool Make(Ravo::Omk::Graphic& graphic, std::int32_t width, std::int32_t height);
    std::uint32_t Pixel(Ravo::Omk::Colour colour);
    // Blits the whole source centred into the panel.
    void Centre(Ravo::Omk::Graphic& source, Ravo::Omk::Rect const& panel);

    // Made in this order and let go in the reverse one: the window outlives its pictures,
    // the controller its movie.
    struct Parts {
        ClosingViewport viewport;
        Ravo::Omk::Graphic back;
        Ravo::Omk::Graphic first;
        Ravo::Omk::Graphic second;
        Ravo::Omk::Graphic sprite;
        Ravo::Omk::ImageContainer container;
        Ravo::Omk::Graphic picture;
        Ravo::Omk::MovieController controller;
        Ravo::Omk::Movie movie;
        Ravo::Omk::Sound tone;
        // Whether the bitmap and the movie opened whole.
        bool hasPicture = false;
        bool hasMovie = false;
    };

    std::unique_ptr<Parts> m_parts;
    std::uint32_t m_frame = 0;
};
