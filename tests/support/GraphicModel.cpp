/*
 * Computes pixel by pixel what software drawing should leave in a picture, for tests to compare
 * with real results. ModelPicture::Of copies a handle's pixels, palette, key and clip into plain
 * arrays; the blit and plot functions change such a copy, not the handle, and SamePicture compares
 * two of them. A blit picks a route from the two format ids, and the route decides how the key is
 * compared, how a pixel is converted and whether the raster operation works on pixels or on
 * palette colours. Lines, circles and cross-fades need no picture at all.
 */
#include "tests/support/GraphicModel.h"

#include "framework/graphics/GraphicHandle.h"
#include "tests/support/GraphicPrinters.h"

#include <algorithm>
#include <limits>
#include <map>

namespace Ravo::Omk {

namespace {

// Pixel x of a row by the depth code: the leftmost pixel of a byte in its highest bits,
// wider pixels little-endian.
std::uint32_t ReadModelPixel(std::uint8_t const* row, std::int32_t x, std::uint32_t depth)
{
    std::uint32_t const bits = BitsPerPixelFromDepth(depth);
    if (bits == 0)
        return 0;
    if (bits < 8) {
        std::uint32_t const bit = std::uint32_t(x) * bits;
        // With 4 bits per pixel, x = 3 gives bit 12: byte 1, shifted by 8 - 4 - 4 = 0, so the low
        // half of that byte. x = 2 gives bit 8 and a shift of 4, the high half.
        return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
    }
    std::uint32_t value = 0;
    for (std::uint32_t k = 0; k < bits / 8; ++k)
        value |= std::uint32_t(row[std::size_t(x) * (bits / 8) + k]) << (8 * k);
    return value;
}

std::uint32_t Channel(std::uint32_t value, std::uint32_t shift) { return (value >> shift) & 0xFF; }

// The nearest of the first count palette entries: an exact match of the low 24 bits at
// once, else the least squared distance, the first of equals.
std::uint32_t Nearest(std::array<std::uint32_t, 256> const& palette, std::uint32_t count, std::uint32_t wanted)
{
    std::uint64_t best = std::numeric_limits<std::uint64_t>::max();
    std::uint32_t result = 0;
    for (std::uint32_t i = 0; i < count && i < 256; ++i) {
        // The top byte takes no part in the match. Returning here also keeps the lowest index when
        // several entries hold the same colour.
        if ((palette[i] & 0xFFFFFF) == (wanted & 0xFFFFFF))
            return i;
        std::uint64_t distance = 0;
        for (std::uint32_t shift : { 0u, 8u, 16u }) {
            std::int64_t const delta = std::int64_t(Channel(palette[i], shift)) - Channel(wanted, shift);
            distance += std::uint64_t(delta * delta);
        }
        // The strict comparison keeps the first of equally near entries. With a count of 0 the
        // loop never runs and the result is index 0.
        if (distance < best) {
            best = distance;
            result = i;
        }
    }
    return result;
}

// Direct colour: each channel byte cut to the channel's width and moved to its place.
std::uint32_t ToDirect(PixelFormat const& format, std::uint32_t value)
{
    // Red is the lowest byte of a colour value. With a red loss of 3 and shift of 11, red 0xFF
    // becomes 0x1F and then 0xF800. Low bits are cut, not rounded.
    return (Channel(value, 0) >> format.redLoss) << format.redShift
        | (Channel(value, 8) >> format.greenLoss) << format.greenShift
        | (Channel(value, 16) >> format.blueLoss) << format.blueShift;
}

enum class Route { Generic, Palette, Indexed, Same555, From555To565, From565To555, Same565, BGR24, RGB24 };

// Picks the route by format id, not by depth, so two formats of equal depth can take different
// routes. Pairs without a rule of their own, such as 7 to 5, fall through to Generic, which goes
// by way of colours.
Route RouteOf(std::uint32_t source, std::uint32_t destination)
{
    bool const to16 = destination >= 5 && destination <= 8;
    if (source == 4 && destination == 4)
        return Route::Palette;
    if (source == 4 && destination >= 5 && destination <= 18)
        return Route::Indexed;
    if (source == 7 && destination == 7)
        return Route::Same555;
    if (source == 7 && destination == 8)
        return Route::From555To565;
    if (source == 8 && destination == 7)
        return Route::From565To555;
    if (source == 8 && destination == 8)
        return Route::Same565;
    if (source == 9 && to16)
        return Route::BGR24;
    if (source == 10 && to16)
        return Route::RGB24;
    return Route::Generic;
}

bool IsKeyed(Route route, ModelPicture const& source, std::uint32_t pixel)
{
    if (!source.keyEnabled)
        return false;
    std::uint32_t const key = source.keyPixel;
    // The mask differs by route and the results differ with it. For a key of 0x0001, pixel 0x8001
    // is keyed in From555To565, which ignores the top bit on both sides, but not in Same555, which
    // masks only the key. Generic never matches here because ModelBlit compares its key as a
    // colour.
    switch (route) {
    case Route::Palette:
    case Route::Indexed: return pixel == (key & 0xFF);
    case Route::Same555: return pixel == (key & 0x7FFF);
    case Route::From555To565: return (pixel & 0x7FFF) == (key & 0x7FFF);
    case Route::From565To555:
    case Route::Same565: return pixel == (key & 0xFFFF);
    case Route::BGR24:
    case Route::RGB24: return pixel == key;
    case Route::Generic: break;
    }
    return false;
}

std::uint32_t Convert(Route route, ModelPicture const& destination, ModelPicture const& source, std::uint32_t pixel)
{
    switch (route) {
    case Route::Indexed: {
        // When the colour models differ, every index converts as colour 0 instead of its palette
        // entry.
        std::uint32_t const entry = source.colourModel == destination.colourModel ? source.palette[pixel] : 0;
        return ToDirect(destination.format, entry);
    }
    // Five bits of green go to the upper five of six and the lowest stays 0, so 0x7FFF becomes
    // 0xFFDF, not 0xFFFF. The way back drops that lowest bit, so both 0xFFDF and 0xFFFF give
    // 0x7FFF.
    case Route::From555To565: return (((pixel >> 10) & 0x1F) << 11) | (((pixel >> 5) & 0x1F) << 6) | (pixel & 0x1F);
    case Route::From565To555: return (((pixel >> 11) & 0x1F) << 10) | (((pixel >> 6) & 0x1F) << 5) | (pixel & 0x1F);
    case Route::BGR24:
        // The first and third bytes change places because ToDirect expects red lowest: pixel
        // 0x112233 is passed on as 0x332211.
        return ToDirect(destination.format, Channel(pixel, 16) | Channel(pixel, 8) << 8 | Channel(pixel, 0) << 16);
    case Route::RGB24: return ToDirect(destination.format, pixel & 0xFFFFFF);
    default: return pixel;
    }
}

}

ModelPicture ModelPicture::Of(GraphicHandle& handle)
{
    ModelPicture picture;
    picture.format = handle.Format();
    picture.width = std::int32_t(handle.Width());
    picture.height = std::int32_t(handle.Height());
    picture.colourModel = handle.ColourModel();
    // The zeros remain as the picture's pixels if the lock fails or gives no bits, so a failed
    // read looks like a picture of zeros and reports nothing.
    picture.pixels.assign(std::size_t(picture.width) * picture.height, 0);
    for (std::uint32_t i = 0; i < 256; ++i)
        picture.palette[i] = handle.GetPaletteEntry(i);
    picture.keyEnabled = handle.IsColourKeyEnabled();
    picture.keyPixel = handle.ColourKeyPixel();
    picture.clip = handle.ClipRect();
    if (handle.Lock()) {
        std::uint8_t const* bits = handle.GetBits();
        std::int32_t const pitch = handle.GetPitch();
        // The row offset is computed in 64 bits with a signed pitch, so a negative pitch steps
        // backwards through memory as it should.
        for (std::int32_t y = 0; bits && y < picture.height; ++y)
            for (std::int32_t x = 0; x < picture.width; ++x)
                picture.Set(x, y, ReadModelPixel(bits + std::int64_t(pitch) * y, x, picture.format.depthCode));
        handle.Unlock();
    }
    return picture;
}

::testing::AssertionResult SamePicture(ModelPicture const& actual, ModelPicture const& expected)
{
    return PixelsEqual(actual.Rows(), expected.Rows(), PixelPrinterFor(expected.format));
}

std::uint32_t ModelRasterOp(std::uint32_t op, std::uint32_t p, std::uint32_t d)
{
    std::uint32_t result = 0;
    for (std::uint32_t bit = 0; bit < 32; ++bit) {
        std::uint32_t const pb = (p >> bit) & 1;
        std::uint32_t const db = (d >> bit) & 1;
        // The bits of op are a truth table. Op 3 (binary 0011) has bits 0 and 1 set, the two cases
        // with P = 1, so it copies P; op 5 keeps D, op 10 inverts D, op 12 inverts P and op 6 is
        // exclusive or.
        result |= ((op >> ((1 - pb) * 2 + (1 - db))) & 1) << bit;
    }
    return result;
}

std::uint32_t ModelPixelMask(std::uint32_t depth)
{
    std::uint32_t const bits = BitsPerPixelFromDepth(depth);
    // Shifting a 32-bit value by 32 is undefined in C++, so full-width pixels need their own case.
    return bits >= 32 ? 0xFFFFFFFF : (1u << bits) - 1;
}

Colour ModelPixelToColour(ModelPicture const& picture, std::uint32_t pixel)
{
    PixelFormat const& f = picture.format;
    if (f.IsPaletted())
        return Colour(pixel < 256 ? picture.palette[pixel] : 0, picture.colourModel);
    // Undoes ToDirect except for the bits that were cut, which come back as 0: red 0x1F with a
    // loss of 3 gives 0xF8. The final mask removes the neighbouring channels that the shift leaves
    // above this one.
    auto const widen = [&](std::uint32_t shift, std::int32_t loss) { return ((pixel >> shift) << loss) & 0xFF; };
    std::uint32_t const value = (pixel & 0xFF000000) | widen(f.blueShift, f.blueLoss) << 16
        | widen(f.greenShift, f.greenLoss) << 8 | widen(f.redShift, f.redLoss);
    return Colour(value, picture.colourModel);
}

std::uint32_t ModelColourToPixel(ModelPicture const& picture, Colour const& colour)
{
    // A colour of another model is treated as value 0, so it ends as the pixel nearest to or made
    // from 0.
    std::uint32_t const value = colour.colourModel == picture.colourModel ? colour.value : 0;
    if (picture.format.IsPaletted())
        return Nearest(picture.palette, picture.format.paletteSize, value);
    return ToDirect(picture.format, value);
}

bool ModelBlit(ModelPicture& destination, ModelPicture const& sourcePicture, Point at, Rect sourceRect,
    std::uint32_t op, bool genericOnly)
{
    // Through a temporary: the source as it was before the first pixel changed.
    ModelPicture const source = sourcePicture;
    std::int32_t const width = sourceRect.right - sourceRect.left;
    std::int32_t const height = sourceRect.bottom - sourceRect.top;
    Route const route = genericOnly ? Route::Generic : RouteOf(source.format.Id(), destination.format.Id());
    auto const each = [&](auto&& pixel) {
        for (std::int32_t i = 0; i < height; ++i)
            for (std::int32_t j = 0; j < width; ++j)
                pixel(at.x + j, at.y + i, sourceRect.left + j, sourceRect.top + i);
    };

    if (route == Route::Generic) {
        // Refused before anything is written, which keeps the promise that a failed blit leaves
        // the destination unchanged.
        if (op != 3)
            return false;
        Colour const key = ModelPixelToColour(source, source.keyPixel);
        each([&](std::int32_t x, std::int32_t y, std::int32_t sx, std::int32_t sy) {
            Rect const& c = source.clip;
            // A source pixel outside the clip is read as pixel 0 but not skipped: it is converted
            // and written like the others, unless its colour is the key's.
            bool const readable = sx >= c.left && sx < c.right && sy >= c.top && sy < c.bottom;
            Colour const colour = ModelPixelToColour(source, readable ? source.At(sx, sy) : 0);
            // The key is compared by colour here, so every palette index showing the key's colour
            // is left out. The Palette and Indexed routes compare the index and leave out just
            // that one.
            if (source.keyEnabled && colour.colourModel == key.colourModel
                && (colour.value & 0xFFFFFF) == (key.value & 0xFFFFFF))
                return;
            destination.Set(x, y, ModelColourToPixel(destination, colour));
        });
        return true;
    }
    // Op 5 keeps the destination. Letting it run through the palette route could still change
    // pixels: where entries 2 and 7 hold one colour, the search would turn index 7 into 2.
    if (op == 5)
        return true;

    // Between indexed pictures most operations work on colours and then look for an index. Ops 0
    // and 15 are exceptions that write index 0 or 255, whatever colours those entries hold.
    if (route == Route::Palette) {
        std::array<std::uint32_t, 256> destinationColours {};
        std::array<std::uint32_t, 256> sourceColours {};
        for (std::uint32_t i = 0; i < 256; ++i) {
            destinationColours[i] = destination.palette[i] & 0xFFFFFF;
            sourceColours[i] = (source.colourModel == destination.colourModel ? source.palette[i] : 0) & 0xFFFFFF;
        }
        ModelPicture const before = destination;
        each([&](std::int32_t x, std::int32_t y, std::int32_t sx, std::int32_t sy) {
            std::uint32_t const s = source.At(sx, sy);
            std::uint32_t const d = before.At(x, y);
            if (IsKeyed(route, source, s))
                return;
            std::uint32_t result = 0;
            switch (op) {
            case 0: result = 0; break;
            case 15: result = 255; break;
            case 3: result = ModelColourToPixel(destination, Colour(source.palette[s], source.colourModel)); break;
            // Ops 3, 10 and 12 search only the first paletteSize entries, while the default case
            // searches all 256.
            case 10: result = Nearest(destination.palette, destination.format.paletteSize, destinationColours[d] ^ 0xFFFFFF); break;
            case 12:
                result = ModelColourToPixel(destination, Colour(source.palette[s] ^ 0xFFFFFF, source.colourModel));
                break;
            default:
                // The operation runs on the two 24-bit colours: op 6 on source 0x0000FF and
                // destination 0x00FFFF gives 0x00FF00, and the entry nearest to that is written.
                result = Nearest(destinationColours, 256,
                    ModelRasterOp(op, sourceColours[s], destinationColours[d]) & 0xFFFFFF);
                break;
            }
            destination.Set(x, y, result);
        });
        return true;
    }

    std::uint32_t const mask = ModelPixelMask(destination.format.depthCode);
    each([&](std::int32_t x, std::int32_t y, std::int32_t sx, std::int32_t sy) {
        std::uint32_t const s = source.At(sx, sy);
        if (IsKeyed(route, source, s))
            return;
        std::uint32_t const p = Convert(route, destination, source, s);
        // The operation fills all 32 bits, so the mask cuts the result to the pixel's width; op 15
        // on a 16-bit pixel gives 0xFFFF.
        destination.Set(x, y, ModelRasterOp(op, p, destination.At(x, y)) & mask);
    });
    return true;
}

std::vector<Point> ModelLinePoints(Point p0, Point p1)
{
    // Lines run from the top down, so both orders of the same end points give the same points,
    // except for horizontal lines, which keep the order given.
    if (p1.y < p0.y)
        std::swap(p0, p1);
    std::vector<Point> points;
    std::int32_t dx = p1.x - p0.x;
    std::int32_t const dy = p1.y - p0.y;
    std::int32_t const step = dx < 0 ? -1 : 1;
    dx = dx < 0 ? -dx : dx;
    std::int32_t x = p0.x, y = p0.y, e = 0;
    if (dx > dy) {
        for (std::int32_t i = 0; i <= dx; ++i, x += step) {
            points.emplace_back(x, y);
            e += dy;
            // The error is tested after each point, so the line moves sideways as soon as any
            // remainder is left. From (0, 0) to (4, 2) the points are (0, 0), (1, 1), (2, 1), (3,
            // 2), (4, 2). A line of one point takes the other branch and yields that point once.
            if (e > 0) {
                ++y;
                e -= dx;
            }
        }
    } else {
        for (std::int32_t i = 0; i <= dy; ++i, ++y) {
            points.emplace_back(x, y);
            e += dx;
            if (e > 0) {
                x += step;
                e -= dy;
            }
        }
    }
    return points;
}

std::vector<std::vector<std::pair<std::int32_t, std::int32_t>>> ModelCircleRows(std::int32_t r, bool filled)
{
    // Every octant point stands for its eight mirror images; a row's offsets are the
    // x values of the points in it.
    std::map<std::int32_t, std::vector<std::int32_t>> offsets;
    auto const mirror = [&](std::int32_t x, std::int32_t y) {
        for (std::int32_t sy : { -1, 1 }) {
            offsets[sy * y].push_back(x);
            offsets[sy * x].push_back(y);
        }
    };
    std::int32_t x = r, d = 1 - r;
    mirror(r, 0);
    // Walks one octant until i reaches x. Radius 3 gives (3, 0), (3, 1) and (2, 2). As x drops by
    // at most one a step, each row from 0 to r gets an offset; max_element below relies on that,
    // since it must not be read from an empty row.
    for (std::int32_t i = 1; i < x; ++i) {
        if (d < 0) {
            d += 2 * i + 1;
        } else {
            --x;
            d += 2 * (i - x) + 1;
        }
        mirror(x, i);
    }
    std::vector<std::vector<std::pair<std::int32_t, std::int32_t>>> rows;
    for (std::int32_t dy = -r; dy <= r; ++dy) {
        std::vector<std::int32_t> const& row = offsets[dy];
        std::int32_t const widest = *std::max_element(row.begin(), row.end());
        std::int32_t const narrowest = *std::min_element(row.begin(), row.end());
        // The top and bottom rows are one joined range even in an outline. For radius 3 the top
        // row is -1 to 1. Other outline rows have two ranges, the right one first, except the
        // middle row, which starts with the left.
        if (filled || dy == -r || dy == r)
            rows.push_back({ { -widest, widest } });
        else if (dy == 0)
            rows.push_back({ { -r, -r }, { r, r } });
        else
            rows.push_back({ { narrowest, widest }, { -widest, -narrowest } });
    }
    return rows;
}

void ModelPlot(ModelPicture& picture, std::int32_t x, std::int32_t y, std::uint32_t pen, std::uint32_t op)
{
    Rect const& c = picture.clip;
    // Right and bottom are exclusive. The picture's own size is not checked, so the clip must lie
    // within it.
    if (x < c.left || x >= c.right || y < c.top || y >= c.bottom)
        return;
    picture.Set(x, y, ModelRasterOp(op, pen, picture.At(x, y)) & ModelPixelMask(picture.format.depthCode));
}

std::uint32_t ModelCrossFadePixel(std::uint32_t formatId, std::uint32_t a, std::uint32_t b, std::uint32_t level,
    bool averages)
{
    struct ChannelField {
        std::uint32_t shift;
        std::uint32_t bits;
    };
    std::vector<ChannelField> channels;
    // Bits outside the listed channels are 0 in the result, whatever a and b hold there.
    switch (formatId) {
    case 7: channels = { { 0, 5 }, { 5, 5 }, { 10, 5 } }; break;
    case 8: channels = { { 0, 5 }, { 5, 6 }, { 11, 5 } }; break;
    case 15:
    case 16: channels = { { 8, 8 }, { 16, 8 }, { 24, 8 } }; break;
    default: channels = { { 0, 8 }, { 8, 8 }, { 16, 8 } }; break;
    }
    std::uint32_t result = 0;
    for (ChannelField const& channel : channels) {
        std::int32_t const m = (1 << channel.bits) - 1;
        auto const ca = std::int32_t((a >> channel.shift) & std::uint32_t(m));
        auto const cb = std::int32_t((b >> channel.shift) & std::uint32_t(m));
        std::int32_t value = 0;
        if (averages) {
            // Each half is rounded down before adding and the level is ignored, so 31 with 31
            // gives 30.
            value = ca / 2 + cb / 2;
        } else {
            // The difference table: T[d] = sign(d) * ((|d| * level + 128) >> 8).
            std::vector<std::int32_t> table(std::size_t(2 * m + 1));
            for (std::int32_t diff = -m; diff <= m; ++diff) {
                std::int32_t const magnitude = diff < 0 ? -diff : diff;
                // Working on the magnitude rounds both directions alike: at level 128, 10 to 20
                // and 20 to 10 both give 15. Level 0 yields a and level 256 yields b exactly; up
                // to there a step never exceeds the difference, so the value stays within its
                // channel.
                std::int32_t const step = (magnitude * std::int32_t(level) + 128) >> 8;
                table[std::size_t(diff + m)] = diff < 0 ? -step : step;
            }
            value = ca + table[std::size_t(cb - ca + m)];
        }
        result |= std::uint32_t(value) << channel.shift;
    }
    return result;
}

}
