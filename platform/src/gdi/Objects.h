#pragma once
// The GDI objects and device contexts behind the handles of <win32/gdi.h>.

#include "pixels/Blitter.h"

#include <win32/gdi.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace plat::gdi {

enum class ObjectKind {
    Brush,
    Bitmap,
    Region,
    Font,
    Palette,
    // Icons are not GDI objects on Windows; their handles come from the same table.
    Icon,
};

class Object {
public:
    explicit Object(ObjectKind kind)
        : kind(kind)
    {
    }
    virtual ~Object() = default;

    ObjectKind const kind;
    bool stock = false;
    HGDIOBJ handle = nullptr;
};

class Brush final : public Object {
public:
    Brush(COLORREF colour, bool hollow)
        : Object(ObjectKind::Brush)
        , colour(colour)
        , hollow(hollow)
    {
    }
    COLORREF const colour;
    // NULL_BRUSH: fills nothing.
    bool const hollow;
};

// A DIB section or the default bitmap of memory contexts. Rows are 4-byte aligned and
// stored bottom-up unless the header's height was negative.
class Bitmap final : public Object {
public:
    Bitmap()
        : Object(ObjectKind::Bitmap)
    {
    }
    pixels::Buffer View() const
    {
        pixels::Buffer buffer = rows;
        buffer.palette = pixels::Palette { palette.data(), static_cast<int>(palette.size()) };
        return buffer;
    }

    std::vector<std::uint8_t> memory;
    // 0x00RRGGBB colours of the colour table.
    std::vector<std::uint32_t> palette;
    pixels::Buffer rows;
    // The memory context it is selected into, or null.
    HDC selectedInto = nullptr;
};

// A logical palette: its entries as 0x00RRGGBB.
class LogicalPalette final : public Object {
public:
    explicit LogicalPalette(std::vector<std::uint32_t> colours)
        : Object(ObjectKind::Palette)
        , colours(std::move(colours))
    {
    }
    std::vector<std::uint32_t> const colours;
};

// An icon: its colour picture and its mask (1 keeps the screen), of one size.
class Icon final : public Object {
public:
    Icon()
        : Object(ObjectKind::Icon)
    {
    }
    std::shared_ptr<Bitmap> colour;
    std::shared_ptr<Bitmap> mask;
};

class Region final : public Object {
public:
    explicit Region(std::vector<RECT> rects)
        : Object(ObjectKind::Region)
        , rects(std::move(rects))
    {
    }
    std::vector<RECT> rects;
};

// What a context draws into at this moment, with its place: drawing at context point
// (x, y) lands on buffer pixel (x + origin.x, y + origin.y), inside bounds (context
// coordinates) only.
struct Target {
    pixels::Buffer buffer;
    POINT origin {};
    RECT bounds {};
    // Drawing here shows on the emulated screen.
    bool onScreen = false;
};

enum class ContextKind {
    Screen,
    Window,
    Memory,
    // Memory that another module owns (a DirectDraw surface's).
    Borrowed,
};

struct Context {
    ContextKind kind = ContextKind::Screen;
    HWND window = nullptr;
    std::function<Target()> borrowed;

    std::shared_ptr<Object> brush;
    std::shared_ptr<Bitmap> bitmap;
    std::shared_ptr<Object> font;
    std::shared_ptr<Object> palette;
    // The clip region in context coordinates; none clips to the target only.
    std::optional<std::vector<RECT>> clip;

    COLORREF textColour = 0;
    COLORREF backgroundColour = 0xFFFFFF;
    int backgroundMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP;
    int mapMode = MM_TEXT;
    int characterExtra = 0;
    int stretchMode = BLACKONWHITE;
};

class Objects {
public:
    static Objects& Current();

    HGDIOBJ Add(std::shared_ptr<Object> object);
    std::shared_ptr<Object> Find(HGDIOBJ handle) const;
    template <class T>
    std::shared_ptr<T> FindAs(HGDIOBJ handle, ObjectKind kind) const
    {
        auto object = Find(handle);
        return object && object->kind == kind ? std::static_pointer_cast<T>(object) : nullptr;
    }
    bool Remove(HGDIOBJ handle);
    std::shared_ptr<Object> Stock(int index) const;
    std::shared_ptr<Bitmap> DefaultBitmap() const { return m_defaultBitmap; }

    HDC AddContext(std::unique_ptr<Context> context);
    Context* FindContext(HDC handle) const;
    bool RemoveContext(HDC handle);

    void Reset();

    // Failures asked for by a test: the next count calls of a function by its name.
    void FailCalls(std::string const& function, int count) { m_failures[function] = count; }
    // Whether this call of the function is to fail; counts it off.
    bool Injected(char const* function);

private:
    Objects();

    std::uintptr_t m_next = 0;
    std::unordered_map<std::uintptr_t, std::shared_ptr<Object>> m_objects;
    std::unordered_map<std::uintptr_t, std::unique_ptr<Context>> m_contexts;
    std::vector<std::shared_ptr<Object>> m_stock;
    std::shared_ptr<Bitmap> m_defaultBitmap;
    std::map<std::string, int> m_failures;
};

// A colour as 0x00RRGGBB.
std::uint32_t Rgb(COLORREF colour);
// The raw pixel of a buffer for a colour.
std::uint32_t PixelFor(pixels::Buffer const& buffer, COLORREF colour);

// The target of a context now; a buffer without pixels when it has none.
Target Resolve(Context const& context);
// The rectangles a context may draw in, in buffer coordinates.
std::vector<RECT> ClipRects(Context const& context, Target const& target);
// After drawing into a target.
void Drawn(Target const& target);

// A context on memory that another module owns (a DirectDraw surface's); the function
// gives the memory at each drawing operation. Null on failure.
HDC CreateBorrowedContext(std::function<Target()> target);
// Deletes such a context; false when the handle is not one.
bool DeleteBorrowedContext(HDC context);

}
