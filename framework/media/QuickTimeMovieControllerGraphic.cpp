/*
 * Gives a QuickTime movie a place to draw: off-screen in a DIB section shared by a Graphic and a
 * movie world, or in the port of a viewport's window. One of the three set-up calls fixes the
 * form; AttachMovie then saves the movie's own port and points the movie at m_port, and
 * DetachMovie puts the saved port back. Whether m_viewport is set tells the forms apart: with it
 * the port is the window's and is looked up again after a restore, without it the graphic owns
 * both world and section. The controller handle at the end works on the attached movie's
 * rectangle.
 */
#include "framework/media/QuickTimeMovieControllerGraphic.h"

#include "framework/core/Error.h"
#include "framework/graphics/GraphicSystem.h"
#include "framework/graphics/directx/DirectXViewportHandle.h"
#include "framework/graphics/directx/DirectXWindow.h"
#include "framework/media/QuickTimeMovieErrors.h"
#include "framework/media/QuickTimeMovieHandle.h"

#include <win32/user.h>

#include <algorithm>
#include <limits>

namespace Ravo::Omk {

namespace {

constexpr std::uint32_t kRgbModel = 1;

// The step need not be a power of two: 100 with a step of 24 gives 120.
std::uint64_t RoundUp(std::uint64_t value, std::uint64_t step)
{
    return (value + step - 1) / step * step;
}

// The services' pixel format of a format id; 0 for none.
QT::OSType WorldFormatFor(std::uint32_t formatId)
{
    // The framework's ids name channels from the top bit down, the services' constants in memory
    // order, so the letters come out reversed: XRGB8888 lies in memory as B, G, R, X. Forms with
    // and without alpha share a constant.
    switch (formatId) {
    case PixelFormat::kIndexed1: return 1;
    case PixelFormat::kIndexed2: return 2;
    case PixelFormat::kIndexed4: return 4;
    case PixelFormat::kIndexed8: return QT::k8IndexedPixelFormat;
    case PixelFormat::kXRGB1555: return QT::k16LE555PixelFormat;
    case PixelFormat::kRGB565: return QT::k16LE565PixelFormat;
    case PixelFormat::kRGB888: return QT::k24BGRPixelFormat;
    case PixelFormat::kBGR888: return QT::k24RGBPixelFormat;
    case PixelFormat::kXRGB8888:
    case PixelFormat::kARGB8888: return QT::k32BGRAPixelFormat;
    case PixelFormat::kXBGR8888:
    case PixelFormat::kABGR8888: return QT::k32RGBAPixelFormat;
    case PixelFormat::kRGBA8888: return QT::k32ABGRPixelFormat;
    case PixelFormat::kBGRA8888: return QT::k32ARGBPixelFormat;
    default: return 0;
    }
}

QT::Rect QuickDrawRect(Rect const& rect)
{
    // The services' edges are 16-bit: 40000 is held at 32767, where a bare cast would wrap to
    // -25536.
    auto const edge = [](std::int32_t value) {
        return static_cast<short>(std::clamp<std::int32_t>(value, std::numeric_limits<short>::min(),
            std::numeric_limits<short>::max()));
    };
    return QT::Rect { edge(rect.top), edge(rect.left), edge(rect.bottom), edge(rect.right) };
}

Rect FrameworkRect(QT::Rect const& rect)
{
    return Rect(rect.left, rect.top, rect.right, rect.bottom);
}

// The services' port of a viewport handle's window; null without a window or a port.
QT::CGrafPtr WindowPortOf(ViewportHandle* viewport)
{
    auto const* handle = dynamic_cast<DirectXViewportHandle*>(viewport);
    DirectXWindow const* window = handle ? handle->GetDirectXWindow() : nullptr;
    if (!window || !IsWindow(window->Handle()))
        return nullptr;
    return QT::GetNativeWindowPort(window->Handle());
}

}

std::optional<MovieFrameRow> MovieFrameRowFor(std::uint32_t width, std::uint32_t formatId)
{
    std::uint32_t bits = 0;
    // The range tests here lean on the numeric order of the ids, so renumbering PixelFormat would
    // change the bit counts.
    if (formatId == PixelFormat::kNone || (formatId >= PixelFormat::kXRGB8888 && formatId <= PixelFormat::kZRGB565))
        bits = 32;
    else if (formatId == PixelFormat::kIndexed1)
        bits = 1;
    else if (formatId == PixelFormat::kIndexed4)
        bits = 4;
    else if (formatId == PixelFormat::kIndexed8)
        bits = 8;
    else if (formatId >= PixelFormat::kARGB4444 && formatId <= PixelFormat::kRGB565)
        bits = 16;
    else if (formatId == PixelFormat::kRGB888 || formatId == PixelFormat::kBGR888)
        bits = 24;
    else
        return std::nullopt;
    std::uint64_t pixels = width;
    if (bits == 24) {
        // 100 pixels become 120, a pitch of 360. Since 24 pixels are 72 bytes, rows end on the
        // four-byte boundary that a DIB section's rows have.
        pixels = RoundUp(pixels, 24);
    } else {
        // 101 pixels at 32 bits are 404 bytes, widened to 416, so 104 pixels; 100 pixels at 1 bit
        // are 13 bytes, widened to 16, so 128 pixels.
        std::uint64_t const bytes = RoundUp(RoundUp(pixels * bits, 8) / 8, bits == 32 ? 16 : 8);
        pixels = bytes * 8 / bits;
    }
    std::uint64_t const pitch = RoundUp(pixels * bits, 8) / 8;
    if (pitch > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return MovieFrameRow { static_cast<std::uint32_t>(pixels), bits, static_cast<std::uint32_t>(pitch) };
}

QuickTimeMovieControllerGraphic::QuickTimeMovieControllerGraphic() = default;

QuickTimeMovieControllerGraphic::~QuickTimeMovieControllerGraphic()
{
    // Comes first, so that the movie no longer draws into a world that is about to be disposed of.
    DetachMovie();
    // A window's port belongs to the services and stays. A viewport handle already shut
    // down has no present mode to give back.
    if (m_viewport) {
        if (m_viewport->IsOpen())
            m_viewport->PresentMode(m_savedPresentMode);
    } else if (m_port) {
        // Pairs with the lock at the end of MakeSection. The world borrows the section's memory,
        // so it goes before Discard deletes the section.
        QT::UnlockPixels(QT::GetGWorldPixMap(m_port));
        QT::DisposeGWorld(m_port);
    }
    // The Graphic's handle reads the section's memory: it is closed before the memory goes.
    Discard();
}

void QuickTimeMovieControllerGraphic::Discard()
{
    ReleaseHandle();
    // A failed MakeSection discards and the destructor does so again; the reset to null makes the
    // second pass skip the deletion.
    if (m_dibSection)
        DeleteObject(m_dibSection);
    m_dibSection = nullptr;
}

bool QuickTimeMovieControllerGraphic::CreateOffscreen(std::int32_t width, std::int32_t height,
    PixelFormat const& format, std::int32_t memoryKind, std::int32_t graphicFlag)
{
    std::uint32_t const id = format.depthCode == kNoDepth ? std::uint32_t { PixelFormat::kXRGB8888 } : format.Id();
    if (graphicFlag != 0 && graphicFlag != 1)
        return ReportFailure(QuickTimeMovieEngineError::kBadGraphicFlag);
    return MakeSection(width, height, id == PixelFormat::kNone ? std::uint32_t { PixelFormat::kXRGB8888 } : id,
        memoryKind, graphicFlag);
}

bool QuickTimeMovieControllerGraphic::CreateOffscreenForDepth(std::int32_t width, std::int32_t height,
    std::int32_t depthCode, std::int32_t memoryKind, PixelFormat::AlphaInfo options, std::int32_t graphicFlag)
{
    if (!options.IsNone())
        return ReportFailure(QuickTimeMovieEngineError::kOptionsGiven);
    if (graphicFlag != 0 && graphicFlag != 1)
        return ReportFailure(QuickTimeMovieEngineError::kBadGraphicFlag);
    std::uint32_t id = 0;
    // Depth 16 means 5-5-5 here; a 5-6-5 picture has to be asked for by format, through
    // CreateOffscreen.
    switch (depthCode) {
    case kNoDepth:
    case kDepth32: id = PixelFormat::kXRGB8888; break;
    case kDepth1: id = PixelFormat::kIndexed1; break;
    case kDepth4: id = PixelFormat::kIndexed4; break;
    case kDepth8: id = PixelFormat::kIndexed8; break;
    case kDepth16: id = PixelFormat::kXRGB1555; break;
    case kDepth24: id = PixelFormat::kRGB888; break;
    default: return ReportFailure(QuickTimeMovieEngineError::kBadDepthCode);
    }
    return MakeSection(width, height, id, memoryKind, graphicFlag);
}

// Both sides can pass the side cap while the section is still refused: 16384 by 16384 at 32 bits
// has a pitch of 65536 and needs 1 GiB, over the 256 MiB limit.
bool QuickTimeMovieControllerGraphic::MakeSection(std::int32_t width, std::int32_t height, std::uint32_t formatId,
    std::int32_t memoryKind, std::int32_t)
{
    // A negative width counts as 0 here and is refused by the size check below. Cast directly, -5
    // would become 4294967291 and, at 32 bits, be reported as a missing pixel form instead.
    std::optional<MovieFrameRow> const row = MovieFrameRowFor(static_cast<std::uint32_t>(std::max(width, 0)), formatId);
    if (!row)
        return ReportFailure(QuickTimeMovieEngineError::kNoPixelForm);
    // Sizes come from scripts and from movie files: capped before anything is allocated.
    if (width <= 0 || height <= 0 || static_cast<std::uint32_t>(width) > kMaxSide
        || static_cast<std::uint32_t>(height) > kMaxSide
        || std::uint64_t { row->pitch } * static_cast<std::uint64_t>(height) > kMaxSectionBytes)
        return ReportFailure(QuickTimeMovieEngineError::kNoSection);

    // The header, then a colour table for the indexed forms; the Graphic's palette comes
    // from its format, so the table stays black.
    struct {
        BITMAPV4HEADER header;
        RGBQUAD colours[256];
    } info {};
    BITMAPV4HEADER& header = info.header;
    header.bV4Size = sizeof(BITMAPV4HEADER);
    // The section takes the widened width so that its real row length equals row->pitch; the
    // Graphic and the world keep the width asked for and skip the padding by the pitch.
    header.bV4Width = static_cast<LONG>(row->sectionWidth);
    header.bV4Height = height;
    header.bV4Planes = 1;
    header.bV4BitCount = static_cast<WORD>(row->bitCount);
    header.bV4V4Compression = BI_RGB;
    HDC const screen = GetDC(nullptr);
    if (!screen)
        return ReportFailure(QuickTimeMovieEngineError::kNoScreenContext);
    void* bits = nullptr;
    m_dibSection = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO const*>(&info), DIB_RGB_COLORS, &bits,
        nullptr, 0);
    // Released before the result is tested, so the failure return keeps no screen context.
    ReleaseDC(nullptr, screen);
    if (!m_dibSection)
        return ReportFailure(QuickTimeMovieEngineError::kNoSection);

    PixelFormat format;
    format.SetFormat(formatId);
    auto const memory = memoryKind == 0 ? GraphicSystem::System : static_cast<GraphicSystem::Memory>(memoryKind);
    if (!Create(bits, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), &format,
            static_cast<std::int32_t>(row->pitch), memory, kRgbModel, GraphicSystem::kId)) {
        Discard();
        return false;
    }
    // Having a row is not enough: ARGB4444 gets a 16-bit row but no format of the services, and
    // ends here.
    QT::OSType const worldFormat = WorldFormatFor(formatId);
    if (worldFormat == 0) {
        Discard();
        return ReportFailure(QuickTimeMovieEngineError::kNoPixelForm);
    }
    // The casts lose nothing, as both sides are at most kMaxSide, 16384, by now.
    QT::Rect const bounds { 0, 0, static_cast<short>(height), static_cast<short>(width) };
    if (QT::NewGWorldFromPtr(&m_port, worldFormat, &bounds, nullptr, nullptr, 0, static_cast<QT::Ptr>(bits),
            static_cast<long>(row->pitch)) != QT::noErr) {
        // The destructor disposes of a non-null port when there is no viewport, so a failed call
        // must leave none behind.
        m_port = nullptr;
        Discard();
        return ReportFailure(QuickTimeMovieEngineError::kNoWorld);
    }
    QT::LockPixels(QT::GetGWorldPixMap(m_port));
    return true;
}

bool QuickTimeMovieControllerGraphic::AttachToViewport(Viewport* viewport, std::uint32_t graphicIndex, bool alternate)
{
    if (!Open(viewport, graphicIndex, alternate))
        return false;
    // Kept local until the port is found: an early return then leaves m_viewport null, and the
    // destructor has no present mode to restore.
    auto shared = std::make_unique<QuickTimeMovieViewport>();
    if (!shared->OpenShared(viewport))
        return false;
    QT::CGrafPtr const port = WindowPortOf(shared->GetViewportHandle());
    if (!port)
        return false;
    // Set together with m_viewport. A window's port without m_viewport would be taken by the
    // destructor for an off-screen world and disposed of.
    m_port = port;
    m_viewport = std::move(shared);
    // Read before the mode is changed, since the destructor hands this value back.
    m_savedPresentMode = m_viewport->PresentMode();
    m_viewport->PresentMode(kPresentByCaller);
    if (m_viewport->HasFlipChain())
        m_viewport->Flip(0, true);
    return true;
}

bool QuickTimeMovieControllerGraphic::AttachMovie(MovieHandle* movie)
{
    auto* quickTime = dynamic_cast<QuickTimeMovieHandle*>(movie);
    if (!quickTime)
        return ReportFailure(QuickTimeMovieEngineError::kNotQuickTimeMovie);
    // There is one slot for a saved port. Attaching over a movie without this would lose that
    // movie's port or, for the same movie again, save this graphic's port as its own.
    if (m_movie)
        DetachMovie();
    // A window's port goes with its window, before the viewport's restore names the new
    // one: the port in force is looked up again.
    if (m_viewport) {
        m_port = WindowPortOf(m_viewport->GetViewportHandle());
        if (!m_port)
            return false;
    }
    QT::GetMovieGWorld(quickTime->NativeMovie(), &m_savedPort, &m_savedDevice);
    DrawInto(quickTime, m_port, nullptr);
    // The graphic does not own the movie, and DetachMovie uses the pointer again, so the movie
    // must outlive the attachment.
    m_movie = movie;
    return true;
}

bool QuickTimeMovieControllerGraphic::DetachMovie()
{
    // The static cast holds because AttachMovie stores only what passed its dynamic cast. Without
    // a movie the call succeeds, so the destructor needs no check.
    auto* quickTime = static_cast<QuickTimeMovieHandle*>(m_movie);
    if (!quickTime)
        return true;
    // Stopped while its drawing still goes here, before the old port comes back.
    quickTime->Stop(false);
    DrawInto(quickTime, m_savedPort, m_savedDevice);
    m_savedPort = nullptr;
    m_savedDevice = nullptr;
    m_movie = nullptr;
    return true;
}

void QuickTimeMovieControllerGraphic::OnRestored(bool*)
{
    if (!m_viewport)
        return;
    // The new window's port may lie where the old one's did: the movie is redirected
    // even when the address is the same.
    m_port = WindowPortOf(m_viewport->GetViewportHandle());
    if (m_movie)
        DrawInto(m_movie, m_port, nullptr);
}

void QuickTimeMovieControllerGraphic::DrawInto(MovieHandle* movie, QT::CGrafPtr port, QT::GDHandle device)
{
    auto* quickTime = static_cast<QuickTimeMovieHandle*>(movie);
    QT::SetMovieGWorld(quickTime->NativeMovie(), port, device);
    // A looping movie's controller has a port of its own; moving the movie alone would leave the
    // controller on the old one.
    if (QT::MovieController controller = quickTime->LoopController())
        QT::MCSetControllerPort(controller, port);
}

Rect QuickTimeMovieControllerHandle::Bounds()
{
    auto* movie = static_cast<QuickTimeMovieHandle*>(m_movie);
    if (!movie)
        return Rect();
    QT::Rect box {};
    if (QT::MovieController controller = movie->LoopController()) {
        // A controller that refuses gives an empty rectangle; the movie's box is not tried
        // instead.
        if (QT::MCGetControllerBoundsRect(controller, &box) != 0)
            return Rect();
    } else {
        QT::GetMovieBox(movie->NativeMovie(), &box);
    }
    return FrameworkRect(box);
}

bool QuickTimeMovieControllerHandle::Bounds(Rect const& bounds)
{
    auto* movie = static_cast<QuickTimeMovieHandle*>(m_movie);
    if (!movie)
        return false;
    QT::Rect const box = QuickDrawRect(bounds);
    QT::SetMovieBox(movie->NativeMovie(), &box);
    return true;
}

}
