/*
 * Cross-fades two pictures into a third, channel by channel, in two stages. Init stores the area
 * and the level and picks the draw routine: a failing one until the three handles have proved to
 * share one direct-colour format, then Blend. Blend cuts the area to both sources and to the
 * target's clip rectangle, locks the three handles, works out the address of the first pixel in
 * each and hands these as Rows to a kernel chosen by format. The kernels know nothing of clipping
 * or locking, so whatever they are given must already lie inside all three pictures.
 */
#include "framework/graphics/CrossFadeEffect.h"

#include "framework/graphics/Graphic.h"
#include "framework/graphics/GraphicHandle.h"
#include "framework/graphics/ProcessorRoutines.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace Ravo::Omk {

namespace {

// A missing front object becomes a null handle here, which Init later turns into a refusal, so the
// constructor needs no check of its own.
GraphicHandle* HandleOf(Graphic* graphic)
{
    return graphic ? graphic->GetGraphicHandle() : nullptr;
}

// One channel moved from a towards b by level / 256 of the way, a half step rounded away
// from a: a + sign(b - a) * ((|b - a| * level + 128) >> 8). Written as one sum, which
// stays within 16 bits for channels of up to 8 bits, so that the loops vectorise:
// (a * (256 - level) + b * level + 128 - (b < a)) >> 8. Level 0 gives a, 256 gives b.
inline std::uint32_t BlendChannel(std::uint32_t a, std::uint32_t b, std::uint32_t level)
{
    // The level must not exceed 256, or this difference wraps; Init cuts it. With a = 10, b = 20
    // and level 64 the sum is 1920 + 1280 + 128 = 3328, giving 13 for the exact 12.5. With a and b
    // exchanged it is 3840 + 640 + 128 - 1 = 4607, giving 17 for 17.5: both halves round towards
    // b.
    auto const rest = std::uint16_t(256 - level);
    auto const towards = std::uint16_t(level);
    auto const from = std::int16_t(a);
    auto const to = std::int16_t(b);
    // This is 0xFFFF when b is below a, so adding it subtracts 1 once the sum is cut to 16 bits.
    // The 128 added before it keeps the sum from going below 0.
    auto const below = std::uint16_t(-std::int16_t(from > to));
    return std::uint16_t(std::uint16_t(from * rest) + std::uint16_t(to * towards) + std::uint16_t(128) + below) >> 8;
}

// The pointers stand at the first pixel of the area, not of the picture, and the pitches are
// signed byte distances from one row to the next. Width and height count pixels.
struct Rows {
    std::uint8_t* destination;
    std::ptrdiff_t destinationPitch;
    std::uint8_t const* a;
    std::ptrdiff_t aPitch;
    std::uint8_t const* b;
    std::ptrdiff_t bPitch;
    std::int32_t width;
    std::int32_t height;
};

template <class Row>
void ForEachRow(Rows const& rows, Row&& row)
{
    std::uint8_t* destination = rows.destination;
    std::uint8_t const* a = rows.a;
    std::uint8_t const* b = rows.b;
    for (std::int32_t i = 0; i < rows.height; ++i) {
        row(destination, a, b, rows.width);
        destination += rows.destinationPitch;
        a += rows.aPitch;
        b += rows.bPitch;
    }
}

// 16-bit pixels: three channels of the given widths from bit 0 up; the bits above them
// become 0.
template <std::uint32_t BlueBits, std::uint32_t GreenBits, std::uint32_t RedBits>
void Blend16(Rows const& rows, std::uint32_t level)
{
    constexpr std::uint32_t kBlueMask = (1u << BlueBits) - 1;
    constexpr std::uint32_t kGreenMask = (1u << GreenBits) - 1;
    constexpr std::uint32_t kRedMask = (1u << RedBits) - 1;
    constexpr std::uint32_t kGreenShift = BlueBits;
    constexpr std::uint32_t kRedShift = BlueBits + GreenBits;
    ForEachRow(rows, [level](std::uint8_t* destination, std::uint8_t const* a, std::uint8_t const* b, std::int32_t n) {
        // A blended channel lies between its two inputs, so it fits its own width and the three
        // can be joined by plain ORs without spilling into a neighbour. The pixels go through
        // memcpy because a row need not be aligned to the word.
        for (std::int32_t j = 0; j < n; ++j) {
            std::uint16_t pa, pb;
            std::memcpy(&pa, a + 2 * std::ptrdiff_t(j), 2);
            std::memcpy(&pb, b + 2 * std::ptrdiff_t(j), 2);
            std::uint32_t const blue = BlendChannel(pa & kBlueMask, pb & kBlueMask, level);
            std::uint32_t const green
                = BlendChannel((pa >> kGreenShift) & kGreenMask, (pb >> kGreenShift) & kGreenMask, level);
            std::uint32_t const red = BlendChannel((pa >> kRedShift) & kRedMask, (pb >> kRedShift) & kRedMask, level);
            auto const result = std::uint16_t(blue | green << kGreenShift | red << kRedShift);
            std::memcpy(destination + 2 * std::ptrdiff_t(j), &result, 2);
        }
    });
}

// The halving shortcut: every channel floor(a / 2) + floor(b / 2), two pixels a word.
template <std::uint16_t Mask>
void Average16(Rows const& rows)
{
    // The mask clears the top bit of each channel, where the shift has put the lowest bit of the
    // channel above it. For 5-6-5 these are bits 4, 10 and 15, which leaves 0x7BEF. In a pair, bit
    // 15 also receives the lowest bit of the second pixel and is cleared with them.
    constexpr std::uint32_t kPairMask = std::uint32_t(Mask) << 16 | Mask;
    ForEachRow(rows, [](std::uint8_t* destination, std::uint8_t const* a, std::uint8_t const* b, std::int32_t n) {
        std::int32_t j = 0;
        for (; j + 2 <= n; j += 2) {
            std::uint32_t pa, pb;
            std::memcpy(&pa, a + 2 * std::ptrdiff_t(j), 4);
            std::memcpy(&pb, b + 2 * std::ptrdiff_t(j), 4);
            // Each half has lost its top bit, so the sum of two cannot carry into the next
            // channel: 31 and 31 give 15 + 15 = 30.
            std::uint32_t const result = ((pa >> 1) & kPairMask) + ((pb >> 1) & kPairMask);
            std::memcpy(destination + 2 * std::ptrdiff_t(j), &result, 4);
        }
        // An odd width leaves one pixel, done in 16 bits so that nothing past the end of the row
        // is read or written.
        if (j < n) {
            std::uint16_t pa, pb;
            std::memcpy(&pa, a + 2 * std::ptrdiff_t(j), 2);
            std::memcpy(&pb, b + 2 * std::ptrdiff_t(j), 2);
            auto const result = std::uint16_t(((pa >> 1) & Mask) + ((pb >> 1) & Mask));
            std::memcpy(destination + 2 * std::ptrdiff_t(j), &result, 2);
        }
    });
}

// A row of count pixels of byte channels blended byte by byte; in 32-bit pixels the byte
// that is not a channel (ZeroByte) then becomes 0, while the row is at hand. ZeroByte is
// below 0 for 24-bit pixels, which have none. The destination may be one of the sources
// (each byte is read before it is written).
template <std::uint32_t PixelBytes, int ZeroByte>
[[gnu::always_inline]] inline void BlendByteRowBy(std::uint8_t* destination, std::uint8_t const* a,
    std::uint8_t const* b, std::int32_t count, std::uint32_t level)
{
    std::ptrdiff_t const bytes = std::ptrdiff_t(count) * PixelBytes;
    // The byte that is not a channel is blended too, since leaving it out would break up the plain
    // run over all bytes; its result is thrown away below.
    for (std::ptrdiff_t k = 0; k < bytes; ++k)
        destination[k] = std::uint8_t(BlendChannel(a[k], b[k], level));
    if constexpr (ZeroByte >= 0) {
        constexpr std::uint32_t kKept = ~(std::uint32_t(0xFF) << (8 * ZeroByte));
        for (std::int32_t j = 0; j < count; ++j) {
            std::uint32_t pixel;
            std::memcpy(&pixel, destination + 4 * std::ptrdiff_t(j), 4);
            pixel &= kKept;
            std::memcpy(destination + 4 * std::ptrdiff_t(j), &pixel, 4);
        }
    }
}

template <std::uint32_t PixelBytes, int ZeroByte>
void BlendByteRowBaseline(std::uint8_t* destination, std::uint8_t const* a, std::uint8_t const* b, std::int32_t count,
    std::uint32_t level)
{
    BlendByteRowBy<PixelBytes, ZeroByte>(destination, a, b, count, level);
}

// The shared body is forced inline so that it is compiled anew with this function's instruction
// set. It may run only where HasAvx2 holds.
template <std::uint32_t PixelBytes, int ZeroByte>
VORLUND_TARGET_AVX2 void BlendByteRowAvx2(std::uint8_t* destination, std::uint8_t const* a, std::uint8_t const* b,
    std::int32_t count, std::uint32_t level)
{
    BlendByteRowBy<PixelBytes, ZeroByte>(destination, a, b, count, level);
}

// The row blend in the widest vectors the processor offers (ProcessorRoutines.h).
template <std::uint32_t PixelBytes, int ZeroByte>
void BlendByteRow(std::uint8_t* destination, std::uint8_t const* a, std::uint8_t const* b, std::int32_t count,
    std::uint32_t level)
{
    (HasAvx2() ? BlendByteRowAvx2<PixelBytes, ZeroByte> : BlendByteRowBaseline<PixelBytes, ZeroByte>)(
        destination, a, b, count, level);
}

template <std::uint32_t PixelBytes, int ZeroByte>
void BlendBytes(Rows const& rows, std::uint32_t level)
{
    ForEachRow(rows, [level](std::uint8_t* destination, std::uint8_t const* a, std::uint8_t const* b, std::int32_t n) {
        BlendByteRow<PixelBytes, ZeroByte>(destination, a, b, n, level);
    });
}

}

CrossFadeEffect::CrossFadeEffect(Graphic* destination, Graphic* a, Graphic* b)
    : GraphicEffect(HandleOf(destination))
    , m_a(HandleOf(a))
    , m_b(HandleOf(b))
{
}

bool CrossFadeEffect::Init(std::uint32_t level, Point const& destination, Point const& inA, Point const& inB,
    Point const& size, std::uint8_t averagingLimit)
{
    m_destination = destination;
    m_inA = inA;
    m_inB = inB;
    m_size = size;
    m_averagingLimit = averagingLimit;
    // Set before the checks, so that an Init which refuses also takes back the routine of an
    // earlier one that succeeded.
    SetDrawRoutine(&Failing);
    GraphicHandle* target = Target();
    if (!target || !m_a || !m_b)
        return false;
    if (target->GenericOnly() != 0 || m_a->GenericOnly() != 0 || m_b->GenericOnly() != 0)
        return false;
    PixelFormat const& format = target->Format();
    if (!format.SameId(m_a->Format()) || !format.SameId(m_b->Format()))
        return false;
    if (format.formatId < PixelFormat::kXRGB1555 || format.formatId > PixelFormat::kBGRA8888)
        return false;
    SetDrawRoutine(&AsRoutine<CrossFadeEffect, &CrossFadeEffect::Blend>);
    // Levels above 256 mean all B. A refused Init leaves the previous level in place, while the
    // points and the size are already replaced.
    m_level = std::min<std::uint32_t>(level, 256);
    return true;
}

bool CrossFadeEffect::Blend(CrossFadeEffect& effect)
{
    GraphicHandle* destination = effect.Target();
    GraphicHandle* a = effect.m_a;
    GraphicHandle* b = effect.m_b;
    // The clipping runs in 64 bits, as differences and sums of 32-bit coordinates can overflow 32.
    std::int64_t dx = effect.m_destination.x, dy = effect.m_destination.y;
    std::int64_t ax = effect.m_inA.x, ay = effect.m_inA.y;
    std::int64_t bx = effect.m_inB.x, by = effect.m_inB.y;
    std::int64_t w = effect.m_size.x, h = effect.m_size.y;

    // A negative start in one source moves the other points right (down) with it.
    auto const clipToSource = [&](std::int64_t& x, std::int64_t& y, std::int64_t& otherX, std::int64_t& otherY,
                                  GraphicHandle const* source) {
        // With x = -3, width 10 and the target at 5, the other source moves right by 3, the target
        // goes to 8 and the width falls to 7, so the same pixels still meet.
        if (x < 0) {
            otherX -= x;
            dx -= x;
            w += x;
            x = 0;
        }
        if (y < 0) {
            otherY -= y;
            dy -= y;
            h += y;
            y = 0;
        }
        w = std::min<std::int64_t>(w, std::int64_t(source->Width()) - x);
        h = std::min<std::int64_t>(h, std::int64_t(source->Height()) - y);
    };
    // The second call may move A's start again, but it shortens the area by the same amount, so
    // the limit found for A still holds and one pass over each source is enough.
    clipToSource(ax, ay, bx, by, a);
    clipToSource(bx, by, ax, ay, b);
    Rect const& clip = destination->ClipRect();
    if (dx < clip.left) {
        std::int64_t const cut = clip.left - dx;
        ax += cut;
        bx += cut;
        w -= cut;
        dx = clip.left;
    }
    if (dy < clip.top) {
        std::int64_t const cut = clip.top - dy;
        ay += cut;
        by += cut;
        h -= cut;
        dy = clip.top;
    }
    w = std::min<std::int64_t>(w, clip.right - dx);
    h = std::min<std::int64_t>(h, clip.bottom - dy);
    // An area clipped away counts as drawn, and returning here means that no handle is locked for
    // it.
    if (w <= 0 || h <= 0)
        return true;

    if (!destination->Lock())
        return false;
    // Each failed lock gives back those already taken, so every way out leaves the lock counts as
    // they were.
    if (!a->Lock()) {
        destination->Unlock();
        return false;
    }
    if (!b->Lock()) {
        a->Unlock();
        destination->Unlock();
        return false;
    }
    std::uint8_t* const destinationBits = destination->GetBits();
    std::uint8_t const* const aBits = a->GetBits();
    std::uint8_t const* const bBits = b->GetBits();
    // A lock can succeed and still give no bits. Nothing is drawn then, but the handles are still
    // unlocked below before false is returned.
    bool const available = destinationBits && aBits && bBits;
    if (available) {
        std::uint32_t const format = destination->Format().formatId;
        std::ptrdiff_t const bytes = BytesPerPixel(destination->Format().depthCode);
        Rows const rows { destinationBits + dy * destination->GetPitch() + dx * bytes, destination->GetPitch(),
            aBits + ay * a->GetPitch() + ax * bytes, a->GetPitch(), bBits + by * b->GetPitch() + bx * bytes,
            b->GetPitch(), std::int32_t(w), std::int32_t(h) };
        std::uint32_t const level = effect.m_level;
        // Only the 16-bit cases use this. The shortcut is not exact: two equal channels of 31 come
        // out as 30, where the full blend at level 128 gives 31.
        bool const averages
            = effect.m_averagingLimit <= kAveragingLimit && (level == 127 || level == 128);
        switch (format) {
        case PixelFormat::kXRGB1555:
            if (averages)
                Average16<0x3DEF>(rows);
            else
                Blend16<5, 5, 5>(rows, level);
            break;
        case PixelFormat::kRGB565:
            if (averages)
                Average16<0x7BEF>(rows);
            else
                Blend16<5, 6, 5>(rows, level);
            break;
        case PixelFormat::kRGB888:
        // The order of red and blue does not matter to a blend that treats all bytes alike, so
        // both orders share one kernel.
        case PixelFormat::kBGR888: BlendBytes<3, -1>(rows, level); break;
        case PixelFormat::kRGBA8888:
        case PixelFormat::kBGRA8888: BlendBytes<4, 0>(rows, level); break;
        // The remaining formats that Init lets through are 32-bit ones with the spare byte at the
        // top of the word; the two cases above have it in byte 0.
        default: BlendBytes<4, 3>(rows, level); break;
        }
    }
    b->Unlock();
    a->Unlock();
    destination->Unlock();
    return available;
}

}
