// The kernels are templates on the pixel size, the operation, the key and the stretch,
// so that the common cases (copies, keyed copies and stretches of 16- and 32-bit pixels)
// compile to plain loops; pixels smaller than a byte and layouts that differ take the
// per-pixel path.

#include "pixels/Blitter.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace plat::pixels {

// Copies, stretches, fills and blends rectangles of pixels held in memory buffers. Blit clips the
// destination, moves rows directly for a plain copy, and otherwise sets an overlapping source
// aside, builds a table of source columns and rows, and hands both to the fastest loop that the
// two layouts, the key and the raster operation allow. Fill and BlendMask clip in the same way and
// choose a loop by layout. The loops rely on that clipping: they check no bounds and expect an
// area that is not empty. State that outlasts a call is limited to the per-thread blend tables for
// 16-bit pixels.
RECT Intersect(RECT const& a, RECT const& b)
{
    return RECT { std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom) };
}

// Intersect does not normalise its result, so rectangles that are apart come out inverted: columns
// 10 to 20 with 30 to 40 give left 30 and right 20. Comparing with >= rather than == catches those
// as well as zero sizes.
bool IsEmpty(RECT const& rect)
{
    return rect.left >= rect.right || rect.top >= rect.bottom;
}

namespace {

// Declared without a body, so that a pixel size other than the four below fails to compile. Each
// specialisation indexes by pixel, not by byte, and widens the raw value to 32 bits with zeros
// above.
template <int Bytes>
struct Access;

template <>
struct Access<1> {
    using Word = std::uint8_t;
    static std::uint32_t Load(std::uint8_t const* row, int x) { return row[x]; }
    static void Store(std::uint8_t* row, int x, std::uint32_t value) { row[x] = static_cast<std::uint8_t>(value); }
};

template <>
struct Access<2> {
    using Word = std::uint16_t;
    static std::uint32_t Load(std::uint8_t const* row, int x)
    {
        std::uint16_t value;
        // memcpy rather than a cast, because a row of caller memory may start at an odd address.
        std::memcpy(&value, row + 2 * x, 2);
        return value;
    }
    static void Store(std::uint8_t* row, int x, std::uint32_t value)
    {
        auto const word = static_cast<std::uint16_t>(value);
        std::memcpy(row + 2 * x, &word, 2);
    }
};

// Three bytes have no integer type, so there is no Word here. Code that names A::Word must sit in
// a branch that is not compiled for this size.
template <>
struct Access<3> {
    static std::uint32_t Load(std::uint8_t const* row, int x)
    {
        std::uint8_t const* p = row + 3 * x;
        // Put together byte by byte, lowest first, so the value does not depend on the byte order
        // of the machine and the byte after the last pixel is never touched.
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
    }
    static void Store(std::uint8_t* row, int x, std::uint32_t value)
    {
        std::uint8_t* p = row + 3 * x;
        p[0] = static_cast<std::uint8_t>(value);
        p[1] = static_cast<std::uint8_t>(value >> 8);
        p[2] = static_cast<std::uint8_t>(value >> 16);
    }
};

template <>
struct Access<4> {
    using Word = std::uint32_t;
    static std::uint32_t Load(std::uint8_t const* row, int x)
    {
        std::uint32_t value;
        std::memcpy(&value, row + 4 * x, 4);
        return value;
    }
    static void Store(std::uint8_t* row, int x, std::uint32_t value) { std::memcpy(row + 4 * x, &value, 4); }
};

// Any depth; pixels below a byte are packed from the high bits down.
std::uint32_t LoadAny(std::uint8_t const* row, int x, int bits)
{
    switch (bits) {
    case 8:
        return Access<1>::Load(row, x);
    case 16:
        return Access<2>::Load(row, x);
    case 24:
        return Access<3>::Load(row, x);
    case 32:
        return Access<4>::Load(row, x);
    default: {
        // Works for depths that divide eight, where a pixel never straddles two bytes. With 4 bits
        // and x = 3, bit is 12, which means byte 1 and shift 8 - 4 - 4 = 0, the low half; x = 2
        // gives shift 4, the high half.
        int const bit = x * bits;
        int const shift = 8 - bits - (bit & 7);
        return (row[bit >> 3] >> shift) & ((1u << bits) - 1);
    }
    }
}

void StoreAny(std::uint8_t* row, int x, int bits, std::uint32_t value)
{
    switch (bits) {
    case 8:
        return Access<1>::Store(row, x, value);
    case 16:
        return Access<2>::Store(row, x, value);
    case 24:
        return Access<3>::Store(row, x, value);
    case 32:
        return Access<4>::Store(row, x, value);
    default: {
        int const bit = x * bits;
        int const shift = 8 - bits - (bit & 7);
        // The mask covers just this pixel within its byte, so the neighbours survive and surplus
        // high bits of value are dropped. With 4 bits and x = 2 it is 0xF0 in byte 1.
        std::uint8_t const mask = static_cast<std::uint8_t>(((1u << bits) - 1) << shift);
        std::uint8_t& byte = row[bit >> 3];
        byte = static_cast<std::uint8_t>((byte & ~mask) | ((value << shift) & mask));
        return;
    }
    }
}

struct CopyOp {
    // Lets the kernels pass zero instead of the destination pixel, so that a plain copy need not
    // depend on what it overwrites.
    static constexpr bool kReadsDestination = false;
    std::uint32_t operator()(std::uint32_t source, std::uint32_t) const { return source; }
};

// A raster operation without pattern as its truth table over source and destination bits.
struct TableOp {
    static constexpr bool kReadsDestination = true;
    // Bit number 2 * source + destination of rop holds the result for that pair of bits; each is
    // spread to a full word so that one expression handles 32 bits at once. The low nibble 0xC
    // gives the source and 0x6 gives exclusive or. The high nibble is ignored.
    explicit TableOp(std::uint8_t rop)
        : neither(rop & 0x1 ? ~0u : 0)
        , destinationOnly(rop & 0x2 ? ~0u : 0)
        , sourceOnly(rop & 0x4 ? ~0u : 0)
        , both(rop & 0x8 ? ~0u : 0)
    {
    }
    // With rop 0x6, s = 0xF0 and d = 0xCC, the terms are 0x0C from destinationOnly and 0x30 from
    // sourceOnly, together 0x3C. When neither is set, bits above the pixel's depth come out as
    // ones too, so callers that need a bare pixel value mask the result.
    std::uint32_t operator()(std::uint32_t s, std::uint32_t d) const
    {
        return (neither & ~(s | d)) | (destinationOnly & ~s & d) | (sourceOnly & s & ~d) | (both & s & d);
    }
    std::uint32_t neither;
    std::uint32_t destinationOnly;
    std::uint32_t sourceOnly;
    std::uint32_t both;
};

// Which source pixel each destination pixel of the clipped area takes.
struct Mapping {
    // In destination coordinates and already clipped; columns and rows are indexed from its left
    // and top edges, not from zero.
    RECT area {};
    // Source column of each destination column; unstretched, the first one is enough.
    std::vector<int> columns;
    // Source row of each destination row. The loops look it up stretched or not, so a change of
    // height alone needs no kernel of its own.
    std::vector<int> rows;
    bool stretched = false;
};

// Expects area to lie inside destinationRect, which makes the offsets non-negative and the lengths
// divided by non-zero.
Mapping MapArea(RECT const& area, RECT const& destinationRect, RECT const& sourceRect)
{
    Mapping mapping;
    mapping.area = area;
    // Held in long long because an offset times a source length can exceed 32 bits.
    long long const dw = destinationRect.right - destinationRect.left;
    long long const dh = destinationRect.bottom - destinationRect.top;
    long long const sw = sourceRect.right - sourceRect.left;
    long long const sh = sourceRect.bottom - sourceRect.top;
    // A side of the same length on both maps without a division.
    auto const map = [](long long from, long long to, long long at, long long sourceLength, long long length) {
        // Truncation picks the source pixel at or before the exact position. Two pixels stretched
        // to four give offsets 0, 0, 1, 1, and four shrunk to two give 0 and 2. An offset below
        // length always maps below sourceLength, so the result stays inside the source rectangle.
        return static_cast<int>(from + (sourceLength == length ? at - to : (at - to) * sourceLength / length));
    };
    mapping.columns.resize(static_cast<std::size_t>(area.right - area.left));
    for (int x = area.left; x < area.right; ++x)
        mapping.columns[x - area.left] = map(sourceRect.left, destinationRect.left, x, sw, dw);
    // Set from the widths alone, since the flag decides whether a row can be read as consecutive
    // pixels.
    mapping.stretched = dw != sw;
    mapping.rows.resize(static_cast<std::size_t>(area.bottom - area.top));
    for (int y = area.top; y < area.bottom; ++y)
        mapping.rows[y - area.top] = map(sourceRect.top, destinationRect.top, y, sh, dh);
    return mapping;
}

// A pixel word of the same layout combined with the destination's; keyed, the key keeps
// the destination. A choice rather than a jump, so that the rows vectorise.
template <class Word, class Op, bool Keyed>
Word SameLayoutPixel(Word pixel, Word destination, Word key, Op op)
{
    // The condition groups as (reads destination or keyed) ? destination : 0. A keyed pixel needs
    // the destination even for a plain copy, as it may be the result.
    Word const result = static_cast<Word>(op(pixel, Op::kReadsDestination || Keyed ? destination : 0));
    // The key is compared with the whole raw word, so unused or alpha bits in a source pixel count
    // in the match.
    if constexpr (Keyed)
        return pixel == key ? destination : result;
    return result;
}

// One unstretched row of whole pixel words. The rows never overlap (an overlapping source
// is copied aside first); saying so lets the loop vectorise on lanes of the pixel's width.
template <class Word, class Op, bool Keyed>
[[gnu::noinline]] void SameLayoutRow(Word* __restrict destination, Word const* __restrict source, int width, Word key, Op op)
{
    for (int i = 0; i < width; ++i)
        destination[i] = SameLayoutPixel<Word, Op, Keyed>(source[i], destination[i], key, op);
}

template <int Bytes, class Op, bool Keyed, bool Stretched>
void BlitSameLayout(Buffer const& destination, Buffer const& source, Mapping const& mapping, std::uint32_t key, Op op)
{
    using A = Access<Bytes>;
    RECT const& area = mapping.area;
    int const width = area.right - area.left;
    int const* columns = mapping.columns.data();
    // Reads the first entry without a check, which holds because Blit returns before this point
    // when the clipped area is empty.
    int const first = columns[0];
    for (int y = area.top; y < area.bottom; ++y) {
        std::uint8_t const* sourceRow = source.Row(mapping.rows[y - area.top]);
        // Advanced to the left edge of the area, so the loops index it from zero. The source row
        // stays at its start because the column table holds absolute source columns.
        std::uint8_t* destinationRow = destination.Row(y) + Bytes * area.left;
        // Must be if constexpr: the word branches name A::Word, which three-byte pixels lack.
        // Sizes 1 and 3 fall to the last branch, which goes through Load and Store.
        if constexpr ((Bytes == 2 || Bytes == 4) && !Stretched) {
            using Word = typename A::Word;
            SameLayoutRow<Word, Op, Keyed>(reinterpret_cast<Word*>(destinationRow),
                reinterpret_cast<Word const*>(sourceRow) + first, width, static_cast<Word>(key), op);
        } else if constexpr (Bytes == 2 || Bytes == 4) {
            using Word = typename A::Word;
            auto const* s = reinterpret_cast<Word const*>(sourceRow);
            auto* d = reinterpret_cast<Word*>(destinationRow);
            auto const k = static_cast<Word>(key);
            for (int i = 0; i < width; ++i)
                d[i] = SameLayoutPixel<Word, Op, Keyed>(s[columns[i]], d[i], k, op);
        } else {
            for (int i = 0; i < width; ++i) {
                std::uint32_t const pixel = A::Load(sourceRow, Stretched ? columns[i] : first + i);
                // Leaving the pixel unwritten has the same outcome here as choosing the
                // destination value in the word loops.
                if (Keyed && pixel == key)
                    continue;
                A::Store(destinationRow, i, op(pixel, Op::kReadsDestination ? A::Load(destinationRow, i) : 0));
            }
        }
    }
}

// Whole-word access needs aligned rows; caller memory may not be.
bool WordAligned(Buffer const& buffer, int bytes)
{
    // One- and three-byte pixels are accessed bytewise and need no alignment. For the others the
    // start and the pitch must both be multiples of the size, or some later row would be
    // misaligned; a negative pitch passes the same test.
    return bytes <= 1 || bytes == 3
        || (reinterpret_cast<std::uintptr_t>(buffer.pixels) % bytes == 0 && buffer.pitch % bytes == 0);
}

// Last of three steps that turn run-time choices into template arguments, so that no kernel tests
// them per pixel. Each pixel size ends up with eight kernels: two operations, keyed or not,
// stretched or not.
template <int Bytes, class Op, bool Keyed>
void DispatchStretch(Buffer const& destination, Buffer const& source, Mapping const& mapping, std::uint32_t key, Op op)
{
    if (mapping.stretched)
        BlitSameLayout<Bytes, Op, Keyed, true>(destination, source, mapping, key, op);
    else
        BlitSameLayout<Bytes, Op, Keyed, false>(destination, source, mapping, key, op);
}

template <int Bytes, class Op>
void DispatchKey(Buffer const& destination, Buffer const& source, Mapping const& mapping, bool keyed, std::uint32_t key, Op op)
{
    if (keyed)
        DispatchStretch<Bytes, Op, true>(destination, source, mapping, key, op);
    else
        DispatchStretch<Bytes, Op, false>(destination, source, mapping, key, op);
}

template <int Bytes>
void DispatchOp(Buffer const& destination, Buffer const& source, Mapping const& mapping, bool keyed, std::uint32_t key, std::uint8_t rop)
{
    // A plain copy gets its own operation type because TableOp would read the destination and do
    // the table arithmetic for nothing.
    if (rop == kRopCopy)
        DispatchKey<Bytes>(destination, source, mapping, keyed, key, CopyOp {});
    else
        DispatchKey<Bytes>(destination, source, mapping, keyed, key, TableOp(rop));
}

void BlitPixelByPixel(Buffer const& destination, Buffer const& source, Mapping const& mapping, BlitOptions const& options,
    bool keyed)
{
    // Equal layouts pass raw values through unconverted, so palette indices are copied as they
    // stand and the palettes play no part.
    bool const convert = !(destination.layout == source.layout);
    Converter const reader(source.layout, source.palette);
    Converter const writer(destination.layout, destination.palette);
    TableOp const op(options.rop);
    int const sourceBits = source.layout.bits;
    int const destinationBits = destination.layout.bits;
    std::uint32_t const mask = destination.layout.RawMask();
    RECT const& area = mapping.area;
    for (int y = area.top; y < area.bottom; ++y) {
        std::uint8_t const* sourceRow = source.Row(mapping.rows[y - area.top]);
        std::uint8_t* destinationRow = destination.Row(y);
        for (int x = area.left; x < area.right; ++x) {
            std::uint32_t pixel = LoadAny(sourceRow, mapping.columns[x - area.left], sourceBits);
            // Tested before the conversion, since the key is a raw value in the source's layout.
            if (keyed && pixel == options.key)
                continue;
            if (convert)
                pixel = writer.FromArgb(reader.ToArgb(pixel));
            // The operation combines values in the destination's layout, so it has to come after
            // the conversion.
            std::uint32_t const result = options.rop == kRopCopy ? pixel : op(pixel, LoadAny(destinationRow, x, destinationBits));
            // The mask drops bits that belong to no part of the destination's pixel, which a table
            // operation can set.
            StoreAny(destinationRow, x, destinationBits, result & mask);
        }
    }
}

bool Is565(Layout const& layout) { return layout == Layout::Rgb565(); }
// Alpha is left out of the comparison, so 32-bit layouts with and without it both match;
// Blit565To8888 fills in whatever alpha bits the layout has.
bool IsRgb8888(Layout const& layout) { return layout.bits == 32 && layout.red == 0xFF0000 && layout.green == 0xFF00 && layout.blue == 0xFF; }

// The common conversion of a 16-bit picture onto a 32-bit screen; a row of its own with
// unaliased pointers, so that it vectorises.
[[gnu::noinline]] void Row565To8888(std::uint32_t* __restrict destination, std::uint16_t const* __restrict source, int width, std::uint32_t alpha)
{
    for (int i = 0; i < width; ++i) {
        std::uint32_t const pixel = source[i];
        std::uint32_t const r = pixel >> 11;
        std::uint32_t const g = (pixel >> 5) & 0x3F;
        std::uint32_t const b = pixel & 0x1F;
        // Each channel's top bits are repeated below it so that the full range is reached: red 31
        // becomes 248 | 7 = 255, red 16 becomes 128 | 4 = 132, and 0 stays 0. Shifting alone would
        // make white 248.
        destination[i] = alpha | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
    }
}

void Blit565To8888(Buffer const& destination, Buffer const& source, Mapping const& mapping)
{
    std::uint32_t const alpha = destination.layout.alpha;
    RECT const& area = mapping.area;
    int const width = area.right - area.left;
    int const* columns = mapping.columns.data();
    // A stretched row is first gathered into consecutive pixels, so one conversion loop serves
    // both cases. The buffer is reused for each row and stays empty when nothing is stretched.
    std::vector<std::uint16_t> gathered(mapping.stretched ? static_cast<std::size_t>(width) : 0);
    for (int y = area.top; y < area.bottom; ++y) {
        auto const* row = reinterpret_cast<std::uint16_t const*>(source.Row(mapping.rows[y - area.top]));
        auto* to = reinterpret_cast<std::uint32_t*>(destination.Row(y)) + area.left;
        if (mapping.stretched) {
            for (int i = 0; i < width; ++i)
                gathered[static_cast<std::size_t>(i)] = row[columns[i]];
            Row565To8888(to, gathered.data(), width, alpha);
        } else {
            Row565To8888(to, row + columns[0], width, alpha);
        }
    }
}

// A half-open range of bytes: high is one past the last byte.
struct Span {
    std::uint8_t const* low;
    std::uint8_t const* high;
};

// Gives the bytes from the first touched to the last, including the gaps between rows. The start
// rounds down and the end rounds up to whole bytes: 1-bit pixels 3 to 10 take bytes 0 up to 2.
// With a negative pitch the bottom row has the lowest address, so the corners swap. The rectangle
// must not be empty.
Span SpanOf(Buffer const& buffer, RECT const& rect)
{
    std::uint8_t const* first = buffer.Row(rect.top) + (static_cast<long>(rect.left) * buffer.layout.bits) / 8;
    std::uint8_t const* last = buffer.Row(rect.bottom - 1) + (static_cast<long>(rect.right) * buffer.layout.bits + 7) / 8;
    std::uint8_t const* lastStart = buffer.Row(rect.bottom - 1) + (static_cast<long>(rect.left) * buffer.layout.bits) / 8;
    std::uint8_t const* firstEnd = buffer.Row(rect.top) + (static_cast<long>(rect.right) * buffer.layout.bits + 7) / 8;
    return buffer.pitch >= 0 ? Span { first, last } : Span { lastStart, firstEnd };
}

// May report an overlap where no pixel is shared, as for two areas side by side on one surface,
// because their spans interleave. That costs Blit a spare copy but does not change the result.
bool Overlaps(Buffer const& a, RECT const& ra, Buffer const& b, RECT const& rb)
{
    Span const sa = SpanOf(a, ra);
    Span const sb = SpanOf(b, rb);
    return sa.low < sb.high && sb.low < sa.high;
}

// Rows copied whole with memmove, in the order that keeps overlapping rows intact.
void MoveRows(Buffer const& destination, RECT const& area, Buffer const& source, int sourceX, int sourceY)
{
    // Valid for both buffers, since Blit comes here only with equal layouts of at least one byte
    // per pixel.
    int const bytes = destination.layout.Bytes();
    std::size_t const rowBytes = static_cast<std::size_t>(area.right - area.left) * bytes;
    int const height = area.bottom - area.top;
    bool const upwards = destination.Row(area.top) > source.Row(sourceY);
    for (int i = 0; i < height; ++i) {
        int const row = upwards ? height - 1 - i : i;
        // memmove rather than memcpy, because a sideways move within one row overlaps itself.
        std::memmove(destination.Row(area.top + row) + static_cast<long>(area.left) * bytes,
            source.Row(sourceY + row) + static_cast<long>(sourceX) * bytes, rowBytes);
    }
}

// A copy of the source rectangle's rows in a buffer of their own.
struct SpareCopy {
    std::vector<std::uint8_t> memory;
    // Its pixels point into memory above, so it is valid only as long as this object lives and
    // must not be taken from a copy of it.
    Buffer buffer;
    RECT rect {};
};

void CopyAside(Buffer const& source, RECT const& rect, SpareCopy& spare)
{
    int const bits = source.layout.bits;
    // Whole bytes are copied, so for pixels below a byte the copy may begin with a few pixels left
    // of the rectangle. 1-bit columns 11 to 20 take bytes 1 and 2, and the rectangle then starts
    // at column 11 - 8 = 3 of the copy.
    long const firstByte = static_cast<long>(rect.left) * bits / 8;
    long const endByte = (static_cast<long>(rect.right) * bits + 7) / 8;
    long const rowBytes = endByte - firstByte;
    int const height = rect.bottom - rect.top;
    spare.memory.resize(static_cast<std::size_t>(rowBytes * height));
    for (int y = 0; y < height; ++y)
        std::memcpy(spare.memory.data() + y * rowBytes, source.Row(rect.top + y) + firstByte, static_cast<std::size_t>(rowBytes));
    // Takes over the layout and palette, so that the copy reads like the source; the memory, pitch
    // and size are replaced below.
    spare.buffer = source;
    spare.buffer.pixels = spare.memory.data();
    // Rows are packed top down whatever the sign of the source's pitch. For 16- and 32-bit pixels
    // this is a multiple of the pixel size, as WordAligned asks.
    spare.buffer.pitch = rowBytes;
    int const leftInRow = static_cast<int>(rect.left - firstByte * 8 / bits);
    spare.buffer.width = leftInRow + (rect.right - rect.left);
    spare.buffer.height = height;
    spare.rect = RECT { leftInRow, 0, leftInRow + (rect.right - rect.left), height };
}

bool Inside(RECT const& inner, RECT const& outer)
{
    // Shared edges count as inside, so a rectangle equal to the whole buffer passes.
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

}

// Gives the same result as the kernels for one pair of values, not masked to any pixel depth.
std::uint32_t CombineRop(std::uint8_t rop, std::uint32_t source, std::uint32_t destination)
{
    return TableOp(rop)(source, destination);
}

void Fill(Buffer const& destination, RECT const& rect, RECT const& clip, std::uint32_t value, std::uint8_t rop)
{
    RECT const area = Intersect(Intersect(rect, clip), destination.Bounds());
    if (IsEmpty(area))
        return;
    int const bits = destination.layout.bits;
    std::uint32_t const mask = destination.layout.RawMask();
    // Masked once here, so that the plain fills can store it as it is. The raster operation path
    // masks again, since the operation can set further bits.
    value &= mask;
    int const width = area.right - area.left;
    bool const aligned = WordAligned(destination, destination.layout.Bytes());
    for (int y = area.top; y < area.bottom; ++y) {
        std::uint8_t* row = destination.Row(y);
        // The first row is written by one of the branches below and then serves as the pattern.
        // Depths with no whole bytes per pixel are excluded, because their edge bytes can hold
        // pixels outside the area.
        if (int const bytes = destination.layout.Bytes(); rop == kRopCopy && bytes > 0 && y > area.top) {
            // Every row of a plain fill is the first one again.
            std::memcpy(row + area.left * bytes, destination.Row(area.top) + area.left * bytes,
                static_cast<std::size_t>(width) * bytes);
        } else if (rop != kRopCopy) {
            TableOp const op(rop);
            for (int x = area.left; x < area.right; ++x)
                StoreAny(row, x, bits, op(value, LoadAny(row, x, bits)) & mask);
        } else if (bits == 8) {
            std::memset(row + area.left, static_cast<int>(value), static_cast<std::size_t>(width));
        } else if (bits == 16 && aligned) {
            std::fill_n(reinterpret_cast<std::uint16_t*>(row) + area.left, width, static_cast<std::uint16_t>(value));
        } else if (bits == 32 && aligned) {
            std::fill_n(reinterpret_cast<std::uint32_t*>(row) + area.left, width, value);
        } else {
            // Takes what the wide stores cannot: 24-bit pixels, 16- and 32-bit ones in unaligned
            // memory, and depths below a byte.
            for (int x = area.left; x < area.right; ++x)
                StoreAny(row, x, bits, value);
        }
    }
}

// Returns false when a rectangle is empty or the source rectangle leaves its buffer, and writes
// nothing then. A destination that is clipped away entirely counts as success.
bool Blit(Buffer const& destination, RECT const& destinationRect, RECT const& clip, Buffer const& source,
    RECT const& sourceRect, BlitOptions const& options)
{
    if (IsEmpty(destinationRect) || IsEmpty(sourceRect) || !Inside(sourceRect, source.Bounds()))
        return false;
    RECT const area = Intersect(Intersect(destinationRect, clip), destination.Bounds());
    if (IsEmpty(area))
        return true;
    // A key with bits outside the source's raw mask is treated as no key, which also keeps the
    // faster unkeyed paths open.
    bool const keyed = options.keyed && (options.key & ~source.layout.RawMask()) == 0;
    // True for a change in either direction, unlike the flag in Mapping, because the shifted read
    // rectangle below is right only when both sizes agree.
    bool const stretched = destinationRect.right - destinationRect.left != sourceRect.right - sourceRect.left
        || destinationRect.bottom - destinationRect.top != sourceRect.bottom - sourceRect.top;
    bool const sameLayout = destination.layout == source.layout;
    int const bytes = destination.layout.Bytes();

    // The source rectangle that the clipped area reads.
    RECT read = sourceRect;
    if (!stretched) {
        // Shifts the clipped area back into the source. With the destination starting at 100, the
        // source at 10 and the area clipped to 120, reading starts at column 30. When stretched,
        // the whole source rectangle is kept as the read area.
        read = RECT { area.left + sourceRect.left - destinationRect.left, area.top + sourceRect.top - destinationRect.top,
            area.right + sourceRect.left - destinationRect.left, area.bottom + sourceRect.top - destinationRect.top };
        // Comes before the overlap test because MoveRows handles overlap without a spare copy. It
        // moves bytes, so alignment does not matter either.
        if (sameLayout && !keyed && options.rop == kRopCopy && bytes != 0) {
            MoveRows(destination, area, source, read.left, read.top);
            return true;
        }
    }

    Buffer const* from = &source;
    RECT sourceArea = sourceRect;
    // Declared at this level because from may point into it until the last kernel returns.
    SpareCopy spare;
    // The kernels promise the compiler unaliased rows and write as they read, so a shared source
    // would be overwritten before it was read.
    if (Overlaps(destination, area, source, read)) {
        CopyAside(source, read, spare);
        from = &spare.buffer;
        // The spare copy starts at the read rectangle; map the destination onto it.
        sourceArea = RECT { spare.rect.left + (sourceRect.left - read.left), spare.rect.top + (sourceRect.top - read.top),
            spare.rect.left + (sourceRect.right - read.left), spare.rect.top + (sourceRect.bottom - read.top) };
    }
    // Gets the unclipped destinationRect, so clipping does not alter the scale. After a spare copy
    // the source area may start below zero: in the case above it starts at -20, and column 120
    // maps to -20 + 20 = 0, the first copied pixel.
    Mapping const mapping = MapArea(area, destinationRect, sourceArea);

    // Equal layouts with pixels below a byte, or with misaligned words, go on to the per-pixel
    // loop at the end.
    if (sameLayout && bytes != 0 && WordAligned(destination, bytes) && WordAligned(*from, bytes)) {
        switch (bytes) {
        case 1:
            DispatchOp<1>(destination, *from, mapping, keyed, options.key, options.rop);
            return true;
        case 2:
            DispatchOp<2>(destination, *from, mapping, keyed, options.key, options.rop);
            return true;
        case 3:
            DispatchOp<3>(destination, *from, mapping, keyed, options.key, options.rop);
            return true;
        case 4:
            DispatchOp<4>(destination, *from, mapping, keyed, options.key, options.rop);
            return true;
        }
    }
    // This loop knows neither key nor raster operation, so both are ruled out here, along with
    // rows that its word pointers could not read.
    if (Is565(from->layout) && IsRgb8888(destination.layout) && !keyed && options.rop == kRopCopy
        && WordAligned(destination, 4) && WordAligned(*from, 2)) {
        Blit565To8888(destination, *from, mapping);
        return true;
    }
    BlitPixelByPixel(destination, *from, mapping, options, keyed);
    return true;
}

namespace {

// One 8-bit channel of over laid on under with coverage out of 255, rounded.
constexpr unsigned MixChannel(unsigned under, unsigned over, unsigned coverage)
{
    // Adding 127 before dividing rounds to the nearest value: 0 under 10 at coverage 90 is 900 /
    // 255, about 3.5, and (900 + 127) / 255 gives 4 instead of 3. Coverage above 255 would wrap
    // the subtraction; callers take it from a byte.
    return (under * (255 - coverage) + over * coverage + 127) / 255;
}

std::uint32_t Mix(std::uint32_t under, std::uint32_t over, unsigned coverage)
{
    // The result is opaque whatever alpha the inputs carry; the loop mixes only the three colour
    // channels.
    std::uint32_t result = 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8) {
        unsigned const a = (under >> shift) & 0xFF;
        unsigned const b = (over >> shift) & 0xFF;
        unsigned const mixed = MixChannel(a, b, coverage);
        result |= mixed << shift;
    }
    return result;
}

template <class Load, class Store>
void BlendRows(Buffer const& destination, int x, int y, Mask const& mask, RECT const& area, std::uint32_t rgb,
    Load load, Store store)
{
    Converter const converter(destination.layout, destination.palette);
    // Converted once, since fully covered pixels all take this value.
    std::uint32_t const full = converter.FromArgb(0xFF000000 | rgb);
    for (int row = area.top; row < area.bottom; ++row) {
        // Coverage is addressed from the mask's own origin, not from the clipped area. With the
        // mask at x = 10 and the clip starting at 12, the first value read is number 2 of the row.
        std::uint8_t const* coverage = mask.coverage + static_cast<long>(row - y) * mask.pitch;
        std::uint8_t* pixels = destination.Row(row);
        for (int column = area.left; column < area.right; ++column) {
            unsigned const c = coverage[column - x];
            // Skipped rather than mixed at zero, so an uncovered pixel keeps its exact raw value
            // and does not pass through the converter.
            if (c == 0)
                continue;
            if (c == 255) {
                store(pixels, column, full);
                continue;
            }
            std::uint32_t const under = converter.ToArgb(load(pixels, column));
            store(pixels, column, converter.FromArgb(Mix(under, rgb, c)));
        }
    }
}

template <int Bytes>
void BlendRowsOf(Buffer const& destination, int x, int y, Mask const& mask, RECT const& area, std::uint32_t rgb)
{
    BlendRows(destination, x, y, mask, area, rgb, Access<Bytes>::Load, Access<Bytes>::Store);
}

// Channels of a whole byte each blend in place, with the same result as the way through
// 0xAARRGGBB: the mixed channels, and alpha (when the layout has it) opaque.
bool ByteChannels(Layout const& layout)
{
    // A channel must fill exactly one byte at a byte boundary, so that shifting and masking with
    // 0xFF yields its 8-bit value with no scaling.
    auto const whole = [](std::uint32_t mask) { return mask == 0xFFu || mask == 0xFF00u || mask == 0xFF0000u || mask == 0xFF000000u; };
    return (layout.bits == 24 || layout.bits == 32) && whole(layout.red) && whole(layout.green) && whole(layout.blue);
}

// Standard says the channels lie as in 0x00RRGGBB, which lets the shifts be constants.
template <int Bytes, bool Standard>
void BlendByteChannels(Buffer const& destination, int x, int y, Mask const& mask, RECT const& area, std::uint32_t rgb)
{
    Layout const& layout = destination.layout;
    // Already in the destination's layout, so the same shift extracts a channel from it and from
    // the pixel beneath.
    std::uint32_t const colour = Converter(layout, destination.palette).FromArgb(0xFF000000 | rgb);
    int const red = Standard ? 16 : std::countr_zero(layout.red);
    int const green = Standard ? 8 : std::countr_zero(layout.green);
    int const blue = Standard ? 0 : std::countr_zero(layout.blue);
    std::uint32_t const alpha = layout.alpha;
    for (int row = area.top; row < area.bottom; ++row) {
        std::uint8_t const* coverage = mask.coverage + static_cast<long>(row - y) * mask.pitch;
        std::uint8_t* pixels = destination.Row(row);
        for (int column = area.left; column < area.right; ++column) {
            unsigned const c = coverage[column - x];
            if (c == 0)
                continue;
            if (c == 255) {
                Access<Bytes>::Store(pixels, column, colour);
                continue;
            }
            std::uint32_t const under = Access<Bytes>::Load(pixels, column);
            auto const mix = [&](int shift) {
                unsigned const a = (under >> shift) & 0xFF;
                unsigned const b = (colour >> shift) & 0xFF;
                return MixChannel(a, b, c) << shift;
            };
            // Built up from the alpha mask instead of the old pixel: alpha becomes opaque where
            // the layout has it, and bits outside the channels become zero.
            std::uint32_t const mixed = alpha | mix(red) | mix(green) | mix(blue);
            Access<Bytes>::Store(pixels, column, mixed);
        }
    }
}


// 16-bit channels blend through tables of what the converter makes of each channel
// value, so that the result is the converter's.
struct ChannelTables {
    // The layout the tables were built for; BlendRows16 compares it with the destination's to
    // decide whether to rebuild.
    Layout layout;
    int shift[3] {};
    // Indexed by channel and raw channel value, giving the 8-bit value. The order is red, green,
    // blue in each of these arrays.
    std::uint8_t wide[3][256] {};
    // The way back: indexed by channel and 8-bit value, giving the channel's bits already in their
    // place in the pixel, ready to be combined.
    std::uint16_t narrow[3][256] {};
    // What opaque black converts to. Each mix starts from it, so it supplies any bits that belong
    // to alpha.
    std::uint32_t opaque = 0;

    void Build(Layout const& from)
    {
        layout = from;
        Converter const converter(from);
        std::uint32_t const masks[3] = { from.red, from.green, from.blue };
        for (int channel = 0; channel < 3; ++channel) {
            shift[channel] = std::countr_zero(masks[channel]);
            // Place of the channel in 0xAARRGGBB: 16 for red, 8 for green, 0 for blue.
            int const position = 16 - 8 * channel;
            // Runs up to the channel's largest raw value; a green mask of 0x07E0 has shift 5 and
            // ends at 63. The second bound keeps the index inside the table.
            for (std::uint32_t value = 0; value <= (masks[channel] >> shift[channel]) && value < 256; ++value)
                wide[channel][value] = static_cast<std::uint8_t>(converter.ToArgb(value << shift[channel]) >> position);
            // Masked to the one channel, because the converter may also set other bits, and these
            // would leak into the combined pixel.
            for (std::uint32_t value = 0; value < 256; ++value)
                narrow[channel][value] = static_cast<std::uint16_t>(converter.FromArgb(value << position) & masks[channel]);
        }
        opaque = converter.FromArgb(0xFF000000);
        // Mixes kept from the previous layout would be wrong pixels in the new one.
        Forget();
    }

    // Text is mostly blended over a plain background, so the last mix of each coverage is
    // kept with the pixel it was made over, for one text colour at a time.
    std::uint32_t mixColour = ~0u;
    // Indexed by coverage. Wider than a pixel so that it can hold a mark that no pixel equals.
    std::uint32_t mixedOver[256];
    // The finished pixel for each coverage, valid only while mixedOver at the same index equals
    // the pixel beneath.
    std::uint16_t mixed[256];

    void Forget()
    {
        // No 16-bit pixel has this value.
        std::fill(std::begin(mixedOver), std::end(mixedOver), ~0u);
    }
};

void BlendRows16(Buffer const& destination, int x, int y, Mask const& mask, RECT const& area, std::uint32_t rgb)
{
    // One set per thread, so no lock is needed. It survives between calls, which saves the
    // rebuilding as long as the layout stays the same.
    thread_local ChannelTables tables;
    if (!(tables.layout == destination.layout))
        tables.Build(destination.layout);
    Layout const& layout = destination.layout;
    std::uint32_t const masks[3] = { layout.red, layout.green, layout.blue };
    unsigned const colour[3] = { (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF };
    std::uint32_t const full = Converter(layout).FromArgb(0xFF000000 | rgb);
    // The kept mixes are looked up by coverage and pixel beneath, not by colour, so a new colour
    // has to clear them before the first lookup.
    if (tables.mixColour != rgb) {
        tables.mixColour = rgb;
        tables.Forget();
    }
    for (int row = area.top; row < area.bottom; ++row) {
        std::uint8_t const* coverage = mask.coverage + static_cast<long>(row - y) * mask.pitch;
        std::uint8_t* pixels = destination.Row(row);
        for (int column = area.left; column < area.right; ++column) {
            unsigned const c = coverage[column - x];
            if (c == 0)
                continue;
            if (c == 255) {
                Access<2>::Store(pixels, column, full);
                continue;
            }
            std::uint32_t const under = Access<2>::Load(pixels, column);
            // On a miss each channel is widened, mixed at 8 bits and narrowed through the tables;
            // on a hit the last pixel for this coverage is stored again.
            if (tables.mixedOver[c] != under) {
                std::uint32_t mixed = tables.opaque;
                for (int channel = 0; channel < 3; ++channel) {
                    unsigned const a = tables.wide[channel][(under & masks[channel]) >> tables.shift[channel]];
                    mixed |= tables.narrow[channel][MixChannel(a, colour[channel], c)];
                }
                tables.mixedOver[c] = under;
                tables.mixed[c] = static_cast<std::uint16_t>(mixed);
            }
            Access<2>::Store(pixels, column, tables.mixed[c]);
        }
    }
}

bool PackedChannels(Layout const& layout)
{
    // The zero test must come first: a zero mask has 32 trailing zeros, and shifting a 32-bit
    // value by 32 is undefined. The limit of 0xFF matches the 256 entries of the tables; 0xF800
    // shifts down to 0x1F and passes.
    auto const narrow = [](std::uint32_t mask) { return mask != 0 && (mask >> std::countr_zero(mask)) <= 0xFF; };
    return layout.bits == 16 && narrow(layout.red) && narrow(layout.green) && narrow(layout.blue);
}
}

void BlendMask(Buffer const& destination, int x, int y, Mask const& mask, RECT const& clip, std::uint32_t rgb)
{
    // The mask's rectangle is placed at x, y, which may lie outside the buffer; the intersection
    // keeps the coverage lookups inside the mask.
    RECT const area = Intersect(Intersect(clip, destination.Bounds()), RECT { x, y, x + mask.width, y + mask.height });
    if (IsEmpty(area) || destination.pixels == nullptr)
        return;
    // Goes from the most specialised loop to the most general. Channels of whole bytes need no
    // converter per pixel, and narrow 16-bit channels use tables.
    if (ByteChannels(destination.layout)) {
        Layout const& layout = destination.layout;
        bool const standard = layout.red == 0xFF0000 && layout.green == 0xFF00 && layout.blue == 0xFF;
        if (layout.bits == 32)
            return standard ? BlendByteChannels<4, true>(destination, x, y, mask, area, rgb)
                            : BlendByteChannels<4, false>(destination, x, y, mask, area, rgb);
        return standard ? BlendByteChannels<3, true>(destination, x, y, mask, area, rgb)
                        : BlendByteChannels<3, false>(destination, x, y, mask, area, rgb);
    }
    if (PackedChannels(destination.layout))
        return BlendRows16(destination, x, y, mask, area, rgb);
    // Reached by layouts that neither test accepts, such as 32-bit ones with channels wider than a
    // byte; these go through the converter for each partly covered pixel.
    switch (destination.layout.bits) {
    case 16:
        return BlendRowsOf<2>(destination, x, y, mask, area, rgb);
    case 24:
        return BlendRowsOf<3>(destination, x, y, mask, area, rgb);
    case 32:
        return BlendRowsOf<4>(destination, x, y, mask, area, rgb);
    default: {
        // Covers the remaining depths, 8 bits and below, with the depth captured because these
        // accessors take it as an argument.
        int const bits = destination.layout.bits;
        BlendRows(destination, x, y, mask, area, rgb,
            [bits](std::uint8_t const* row, int column) { return LoadAny(row, column, bits); },
            [bits](std::uint8_t* row, int column, std::uint32_t value) { StoreAny(row, column, bits, value); });
    }
    }
}

}
