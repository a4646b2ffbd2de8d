/*
 * Builds and animates a demonstration window: two pictures and a sprite are drawn once in code,
 * and each Update repaints the whole screen from them and from whatever media opened. Open has to
 * succeed first, because the drawing works on m_parts, which Close empties and Update checks. The
 * frame counter alone drives the fade and the sprites, through a triangle wave, so a given frame
 * number always places them the same way. The movie's picture is instead fetched anew from its
 * controller.
 */
#include "product/driver/Showcase.h"

#include "framework/graphics/CrossFadeEffect.h"
#include "framework/graphics/GraphicSystem.h"
#include "framework/graphics/RasterOp.h"
#include "framework/graphics/ViewportSettings.h"
#include "framework/media/MovieControllerGraphic.h"
#include "framework/media/MovieControllerHandle.h"
#include "framework/media/MovieSystem.h"
#include "framework/media/SoundSystem.h"

using namespace Ravo::Omk;

namespace {

// Equals the size of kFadePanel (216 - 24 by 208 - 64), so the cross-fade fills that panel
// exactly.
constexpr Point kPictureSize(192, 144);

// The window: framed with a caption, not resizable, at the desktop's depth, one back
// graphic copied to the screen at each vertical blank; the caller presents.
ViewportSettings WindowSettings()
{
    return ViewportSettings(String("Vorlund"), Point(64, 48), true, Point(Showcase::kWidth, Showcase::kHeight), true,
        false, true, true, false, 0, kRGBColourModel, 1, 1, false, true);
}

Point Corner(Rect const& rect)
{
    return Point(rect.left, rect.top);
}

// Up and down between 0 and span over 2 * span steps.
std::int32_t Triangle(std::uint32_t step, std::int32_t span)
{
    // The span must be above zero, as twice its value is the divisor. With span 4, steps 0 to 8
    // give 0, 1, 2, 3, 4, 3, 2, 1, 0.
    auto const phase = static_cast<std::int32_t>(step % std::uint32_t(2 * span));
    return phase <= span ? phase : 2 * span - phase;
}

}

Showcase::Showcase() = default;

Showcase::~Showcase()
{
    Close();
}

std::uint32_t Showcase::FadeLevel(std::uint32_t frame)
{
    // Multiplied before dividing, or the integer division would give 0 until the peak: frame 32
    // gives 32 * 256 / 64 = 128, frame 64 gives 256, and frame 96 is back at 128.
    return static_cast<std::uint32_t>(Triangle(frame, kFadeFrames / 2) * 256 / std::int32_t(kFadeFrames / 2));
}

Point Showcase::SpritePosition(int sprite, std::uint32_t frame)
{
    // Taking the sprite's size off the spans (528 and 160 remain) keeps it wholly inside the
    // field. The offsets per sprite spread them out: sprite 4 at frame 0 has the y step 212, which
    // folds back to 320 - 212 = 108, so it stands at (308, 340).
    std::int32_t const spanX = kField.right - kField.left - kSpriteSize;
    std::int32_t const spanY = kField.bottom - kField.top - kSpriteSize;
    auto const step = static_cast<std::uint32_t>(sprite);
    return Point(kField.left + Triangle(3 * frame + 71 * step, spanX),
        kField.top + Triangle(2 * frame + 53 * step, spanY));
}

bool Showcase::Open(Path const* movie, Path const* tone, Path const* picture)
{
    Close();
    m_parts = std::make_unique<Parts>();
    m_frame = 0;
    ViewportSettings const settings = WindowSettings();
    if (!m_parts->viewport.Open(&settings, GraphicSystem::kId) || !m_parts->back.Open(&m_parts->viewport, 1, false)
        || !MakePictures()) {
        Close();
        return false;
    }
    // A null path or a failed open only leaves the flag false; the window goes on without that
    // medium.
    m_parts->hasPicture = picture && OpenPicture(*picture);
    m_parts->hasMovie = movie && OpenMovie(*movie);
    if (tone)
        PlayTone(*tone);
    return true;
}

bool Showcase::Make(Graphic& graphic, std::int32_t width, std::int32_t height)
{
    return graphic.Create(&m_parts->viewport, std::uint32_t(width), std::uint32_t(height), GraphicSystem::Hardware,
        GraphicSystem::kId);
}

std::uint32_t Showcase::Pixel(Colour colour)
{
    return m_parts->back.MapColour(&colour);
}

bool Showcase::MakePictures()
{
    if (!Make(m_parts->first, kPictureSize.x, kPictureSize.y) || !Make(m_parts->second, kPictureSize.x, kPictureSize.y)
        || !Make(m_parts->sprite, kSpriteSize, kSpriteSize))
        return false;
    // The first: rows from orange at the top to violet at the bottom, with a white sun.
    for (std::int32_t y = 0; y < kPictureSize.y; ++y) {
        // Over rows 0 to 143 red falls from 255 to 184, green falls from 160 to 17 and blue rises
        // from 40 to 183. A picture taller than 161 rows would take green below zero, and the cast
        // would wrap it.
        Colour const row = Colour::FromRGB(static_cast<std::uint8_t>(255 - y / 2), static_cast<std::uint8_t>(160 - y),
            static_cast<std::uint8_t>(40 + y));
        m_parts->first.DrawHorizontalLine(0, kPictureSize.x, y, &row, kRasterOpCopy);
    }
    Point const sun(kPictureSize.x / 2, kPictureSize.y * 2 / 3);
    Colour const white = Colour::FromRGB(255, 250, 230);
    m_parts->first.DrawCircle(&sun, 30, &white, true, kRasterOpCopy);
    // The second: rings of blue and green around the middle, crossed by two diagonals.
    Point const middle(kPictureSize.x / 2, kPictureSize.y / 2);
    for (std::int32_t ring = 0; ring < 8; ++ring) {
        Colour const colour = ring % 2 == 0 ? Colour::FromRGB(20, 60, static_cast<std::uint8_t>(120 + 16 * ring))
                                            : Colour::FromRGB(30, static_cast<std::uint8_t>(140 + 12 * ring), 90);
        // Filled circles from radius 120 down to 15, so each leaves only the rim of the one
        // before. The order must stay from large to small, or the largest would cover the rest.
        m_parts->second.DrawCircle(&middle, 120 - 15 * ring, &colour, true, kRasterOpCopy);
    }
    Point const corners[] = { Point(0, 0), Point(kPictureSize.x - 1, kPictureSize.y - 1), Point(kPictureSize.x - 1, 0),
        Point(0, kPictureSize.y - 1) };
    m_parts->second.DrawLine(&corners[0], &corners[1], &white, kRasterOpCopy);
    m_parts->second.DrawLine(&corners[2], &corners[3], &white, kRasterOpCopy);
    // The sprite: a ball with a red centre on the key colour.
    Rect const whole(0, 0, kSpriteSize, kSpriteSize);
    m_parts->sprite.DrawRectangle(&whole, &kSpriteKey, true, kRasterOpCopy);
    Point const centre(kSpriteSize / 2, kSpriteSize / 2);
    m_parts->sprite.DrawCircle(&centre, 28, &kSpriteColour, true, kRasterOpCopy);
    m_parts->sprite.DrawCircle(&centre, 10, &kSpriteCentre, true, kRasterOpCopy);
    return m_parts->sprite.ColourKey(&kSpriteKey) && m_parts->sprite.ColourKeyEnabled(true);
}

bool Showcase::OpenPicture(Path const& path)
{
    Parts& parts = *m_parts;
    return parts.container.Open(path, parts.viewport.GetPixelFormat(), GraphicSystem::Hardware, false, nullptr)
        && parts.container.GetGraphic(parts.picture);
}

bool Showcase::OpenMovie(Path const& path)
{
    Parts& parts = *m_parts;
    auto const format = static_cast<std::int32_t>(parts.viewport.GetPixelFormat()->Id());
    // The controller opens first because the movie is attached to it, and playing comes last.
    // After a failure hasMovie stays false, so neither MovieFrame nor Close uses the controller.
    return parts.controller.Open(kMoviePanel.Size(), format, 0, 0, MovieSystem::kId)
        && parts.movie.Open(path, false, true, MovieSystem::kId) && parts.controller.AttachMovie(&parts.movie, true)
        && parts.controller.SetLooping(true, false, false, false) && parts.controller.Play(true);
}

bool Showcase::PlayTone(Path const& path)
{
    return m_parts->tone.Open(path, false, false, SoundSystem::kId) && m_parts->tone.Play();
}

Graphic* Showcase::MovieFrame()
{
    if (!m_parts || !m_parts->hasMovie)
        return nullptr;
    MovieControllerHandle* handle = m_parts->controller.GetControllerHandle();
    return handle ? handle->Graphic() : nullptr;
}

void Showcase::Centre(Graphic& source, Rect const& panel)
{
    Point const size = panel.Size();
    // A picture of 100 by 100 in kPicturePanel lands at (224 + 46, 64 + 22) = (270, 86). The casts
    // keep the subtraction signed, so a picture wider than the panel starts to the left of it.
    Point const at(panel.left + (size.x - std::int32_t(source.GetWidth())) / 2,
        panel.top + (size.y - std::int32_t(source.GetHeight())) / 2);
    m_parts->back.Blit(&at, &source, kRasterOpCopy);
}

void Showcase::Update()
{
    if (!m_parts || WasClosed())
        return;
    Parts& parts = *m_parts;
    Graphic& back = parts.back;
    Rect const screen(0, 0, kWidth, kHeight);
    back.DrawRectangle(&screen, Pixel(kBackground), true, kRasterOpCopy);
    back.DrawRectangle(&kTitleBand, Pixel(kTitleColour), true, kRasterOpCopy);
    back.DrawHorizontalLine(0, kWidth, kAccentLine, Pixel(kAccent), kRasterOpCopy);

    // Each panel within a one-pixel frame (an outline takes in its right and bottom edges).
    for (Rect const& panel : { kFadePanel, kPicturePanel, kMoviePanel, kField }) {
        Rect const frame(panel.left - 1, panel.top - 1, panel.right, panel.bottom);
        back.DrawRectangle(&frame, Pixel(kOutline), false, kRasterOpCopy);
    }

    CrossFadeEffect fade(&back, &parts.first, &parts.second);
    if (fade.Init(FadeLevel(m_frame), Corner(kFadePanel), Point(0, 0), Point(0, 0), kPictureSize,
            CrossFadeEffect::kAveragingLimit))
        fade.Draw();
    if (parts.hasPicture)
        Centre(parts.picture, kPicturePanel);
    if (Graphic* movie = MovieFrame())
        Centre(*movie, kMoviePanel);

    // The field: a fan of lines from its bottom corners, the sprites over them.
    back.DrawRectangle(&kField, Pixel(kFieldColour), true, kRasterOpCopy);
    std::uint32_t const line = Pixel(kOutline);
    // The field is 592 pixels wide, 16 steps of 37, so the tops run from x = 24 to 579.
    for (std::int32_t x = kField.left; x < kField.right; x += 37) {
        Point const top(x, kField.top);
        Point const left(kField.left, kField.bottom - 1);
        Point const right(kField.right - 1, kField.bottom - 1);
        back.DrawLine(&left, &top, line, kRasterOpCopy);
        back.DrawLine(&right, &top, line, kRasterOpCopy);
    }
    for (int i = 0; i < kSprites; ++i) {
        Point const at = SpritePosition(i, m_frame);
        back.Blit(&at, &parts.sprite, kRasterOpCopy);
    }

    parts.viewport.CopyToScreen(1, false);
    // Counted after drawing, so the first frame is number 0, where the fade level is 0.
    ++m_frame;
}

void Showcase::Close()
{
    // The movie is stopped while its controller still exists. Without parts this does nothing, so
    // Open and the destructor can call Close in any state.
    if (m_parts && m_parts->hasMovie)
        m_parts->controller.Stop(false);
    m_parts.reset();
}
