#pragma once

#include "framework/graphics/PixelFormat.h"
#include "framework/graphics/Viewport.h"
#include "framework/media/MovieControllerGraphic.h"
#include "framework/media/MovieControllerHandle.h"

#include <quicktime/qt.h>
#include <win32/gdi.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace Ravo::Omk {

// The row of an off-screen movie picture: the section's widened width in pixels, its bit
// count and the pitch in bytes.
struct MovieFrameRow {
    std::uint32_t sectionWidth = 0;
    std::uint32_t bitCount = 0;
    std::uint32_t pitch = 0;
};

// The row for a width of a format id; none for a format without a section form (2, or
// above 18). 32-bit rows are widened to 16 bytes, 24-bit rows to 24 pixels, others to 8
// bytes, in 64-bit arithmetic.
std::optional<MovieFrameRow> MovieFrameRowFor(std::uint32_t width, std::uint32_t formatId);

// A plain Viewport, through which the controller graphic shares a viewport's handle: its
// reference keeps the handle, its window and its present mode while the graphic lives.
class QuickTimeMovieViewport : public Viewport {
};

// Where the movie services draw a movie: off-screen, a section whose memory the Graphic
// and a movie world share, so that each frame lands in the Graphic's pixels; or on a
// viewport, its window's port, so that each frame lands in the window.
class QuickTimeMovieControllerGraphic : public MovieControllerGraphic {
public:
    // The largest side and the largest section accepted.
    static constexpr std::uint32_t kMaxSide = 16384;
    static constexpr std::uint64_t kMaxSectionBytes = std::uint64_t { 256 } << 20;
    // The present mode that leaves presenting to the viewport's callers.
    static constexpr std::uint32_t kPresentByCaller = 1;

    QuickTimeMovieControllerGraphic();
    // Lets the movie go. On a viewport, gives it back its present mode; off-screen,
    // disposes of the world. Then closes the Graphic, and frees the section.
    ~QuickTimeMovieControllerGraphic() override;

    // Redirects a QuickTime movie's drawing here, letting a movie shown before go.
    // QuickTimeMovieEngineError::kNotQuickTimeMovie for another engine's movie; false
    // without a report on a viewport whose window has no port now.
    bool AttachMovie(MovieHandle* movie) override;
    // Stops the movie where it is and gives it back its own port; true.
    bool DetachMovie() override;

    // The off-screen form of a size and format (a format without a depth means 32-bit
    // 8-8-8). False after a report: QuickTimeMovieEngineError::kBadGraphicFlag for a flag
    // other than 0 or 1, kNoSection for a size past the cap or no section, kNoPixelForm for
    // a format the section or the services cannot take, kNoWorld without a world; nothing
    // is left behind then.
    bool CreateOffscreen(std::int32_t width, std::int32_t height, PixelFormat const& format, std::int32_t memoryKind,
        std::int32_t graphicFlag);
    // The same by depth code; 10 when options are given, 12 for a code without a form.
    bool CreateOffscreenForDepth(std::int32_t width, std::int32_t height, std::int32_t depthCode,
        std::int32_t memoryKind, PixelFormat::AlphaInfo options, std::int32_t graphicFlag);

    // The viewport form: opens the viewport's graphic of the index (of its alternate order
    // when alternate is set) and draws into its window's port. While the graphic lives the
    // viewport presents nothing by itself; with a flip chain it flips once to graphic 0 of
    // the alternate order. False when the graphic or the viewport cannot be opened (they
    // report), or the viewport's handle has no window with a port of the services. The
    // graphic shares the viewport's handle, so the viewport may go first.
    bool AttachToViewport(Viewport* viewport, std::uint32_t graphicIndex, bool alternate);

    // The world over the section, or the window's port; null before either exists.
    QT::CGrafPtr Port() const { return m_port; }

    // On a viewport: its window may have been made anew (full screen and back), so the
    // port is that of the window in force, and the movie draws there. The picture is
    // left to be cleared; the movie draws its frame again at its next service.
    void OnRestored(bool* handled) override;

private:
    // Where a movie and its looping controller draw.
    static void DrawInto(MovieHandle* movie, QT::CGrafPtr port, QT::GDHandle device);
    bool MakeSection(std::int32_t width, std::int32_t height, std::uint32_t formatId, std::int32_t memoryKind,
        std::int32_t graphicFlag);
    // Closes the Graphic, then frees the section.
    void Discard();

    HBITMAP m_dibSection = nullptr;
    QT::CGrafPtr m_port = nullptr;
    QT::CGrafPtr m_savedPort = nullptr;
    QT::GDHandle m_savedDevice = nullptr;
    // The viewport form's share of the viewport's handle, and its present mode before.
    std::unique_ptr<QuickTimeMovieViewport> m_viewport;
    std::uint32_t m_savedPresentMode = 2;
};

// A QuickTime controller: the bounds are the attached movie's box.
class QuickTimeMovieControllerHandle : public MovieControllerHandle {
public:
    using MovieControllerHandle::MovieControllerHandle;

    // The controller's bounds with a looping movie, else the movie's box; empty without one.
    Rect Bounds() override;
    // Places the movie in the picture (edges clamped to 16 bits); false without a movie.
    bool Bounds(Rect const& bounds) override;
};

}
