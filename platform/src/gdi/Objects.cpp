/*
 * Keeps the tables behind every GDI handle and works out where a context draws. Handles come from
 * one counter: Add and AddContext issue them, and the Find and Remove methods look them up in
 * separate maps for objects and contexts. A drawing call finds its context, has Resolve turn it
 * into a buffer with an origin and bounds, asks ClipRects for the areas it may touch, and ends
 * with Drawn so that screen changes get noticed. Reset must create the stock objects before the
 * first context is added, which the constructor ensures.
 */
#include "gdi/Objects.h"

#include "core/Settings.h"
#include "display/Display.h"
#include "user/WindowTable.h"


namespace plat::gdi {

namespace {

// The comma expression yields a value to initialise the constant with, so that the registration
// runs during static initialisation.
bool const s_registered = (RegisterReset([] { Objects::Current().Reset(); }), true);

// Handles count up in steps of 4 from a base that no small integer reaches.
constexpr std::uintptr_t kFirstHandle = 0x10000;


}

Objects& Objects::Current()
{
    // Never destroyed (core/Process.h).
    static Objects& objects = *new Objects;
    return objects;
}

Objects::Objects()
{
    // Reset runs here inside the initialisation of Current's static, so it must work on its own
    // members and never call Current.
    Reset();
}

// Each hit uses up one from the function's count: a count of 2 makes the next two calls report
// true and the third false. Names without a count are unaffected.
bool Objects::Injected(char const* function)
{
    auto const found = m_failures.find(function);
    if (found == m_failures.end() || found->second <= 0)
        return false;
    --found->second;
    return true;
}

// Drops all objects and contexts and builds the stock objects anew. The counter starts over too,
// so handle values repeat, and one kept from before a reset may name something else afterwards.
void Objects::Reset()
{
    m_failures.clear();
    m_objects.clear();
    m_contexts.clear();
    m_stock.clear();
    m_next = kFirstHandle;
    // WHITE_BRUSH to NULL_BRUSH, by their indices.
    COLORREF const colours[] = { RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128), RGB(64, 64, 64), RGB(0, 0, 0), 0 };
    // The loop index is both the stock number and the place in m_stock, so the colours have to
    // stay in this order. The brushes get the handles 0x10000 to 0x10014.
    for (int index = 0; index <= NULL_BRUSH; ++index) {
        auto brush = std::make_shared<Brush>(colours[index], index == NULL_BRUSH);
        brush->stock = true;
        Add(brush);
        m_stock.push_back(brush);
    }
    // SYSTEM_FONT: what a context holds until a font is selected; the font module draws
    // it with its default font.
    auto systemFont = std::make_shared<Object>(ObjectKind::Font);
    systemFont->stock = true;
    Add(systemFont);
    // Pads with null entries so that the font lands exactly at its stock number. The palette is
    // placed the same way, and Stock returns null for the gaps.
    m_stock.resize(SYSTEM_FONT);
    m_stock.push_back(systemFont);
    // DEFAULT_PALETTE: the twenty static colours of the system palette.
    auto defaultPalette = std::make_shared<LogicalPalette>(std::vector<std::uint32_t> { 0x000000, 0x800000, 0x008000,
        0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0, 0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000,
        0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF });
    defaultPalette->stock = true;
    Add(defaultPalette);
    m_stock.resize(DEFAULT_PALETTE);
    m_stock.push_back(defaultPalette);
    // Memory contexts start on a 1x1 monochrome bitmap.
    m_defaultBitmap = std::make_shared<Bitmap>();
    // Marked as stock so that several contexts can hold it and DeleteObject leaves it alone. It is
    // not in m_stock, so no stock number leads to it.
    m_defaultBitmap->stock = true;
    // One pixel of one bit still takes a full row of 4 bytes.
    m_defaultBitmap->memory.assign(4, 0);
    m_defaultBitmap->palette = { 0x000000, 0xFFFFFF };
    m_defaultBitmap->rows = pixels::Buffer { m_defaultBitmap->memory.data(), 4, 1, 1, pixels::Layout::Palette(1), {} };
    Add(m_defaultBitmap);
}

// Gives the object its handle and makes the table an owner. Adding the same object twice would
// give it a second entry and overwrite the first handle.
HGDIOBJ Objects::Add(std::shared_ptr<Object> object)
{
    std::uintptr_t const key = m_next;
    m_next += 4;
    object->handle = reinterpret_cast<HGDIOBJ>(key);
    m_objects.emplace(key, std::move(object));
    return reinterpret_cast<HGDIOBJ>(key);
}

// The result shares ownership, so an object stays usable by the caller even if its handle is
// removed meanwhile.
std::shared_ptr<Object> Objects::Find(HGDIOBJ handle) const
{
    auto const found = m_objects.find(reinterpret_cast<std::uintptr_t>(handle));
    return found != m_objects.end() ? found->second : nullptr;
}

bool Objects::Remove(HGDIOBJ handle)
{
    auto const found = m_objects.find(reinterpret_cast<std::uintptr_t>(handle));
    if (found == m_objects.end())
        return false;
    m_objects.erase(found);
    return true;
}

std::shared_ptr<Object> Objects::Stock(int index) const
{
    return index >= 0 && index < static_cast<int>(m_stock.size()) ? m_stock[static_cast<std::size_t>(index)] : nullptr;
}

HDC Objects::AddContext(std::unique_ptr<Context> context)
{
    // Contexts draw on the same counter as objects, so an HDC never equals an object handle.
    std::uintptr_t const key = m_next;
    m_next += 4;
    // Fills in what the creator left empty, so SelectObject can read the previous brush and font
    // without a null check. A bitmap is not filled in: a memory context has to bring its own.
    if (!context->brush)
        context->brush = m_stock[WHITE_BRUSH];
    if (!context->font)
        context->font = m_stock[SYSTEM_FONT];
    if (!context->palette)
        context->palette = m_stock[DEFAULT_PALETTE];
    m_contexts.emplace(key, std::move(context));
    return reinterpret_cast<HDC>(key);
}

// The pointer belongs to the table. It stays valid while other contexts are added, but not after
// RemoveContext or Reset.
Context* Objects::FindContext(HDC handle) const
{
    auto const found = m_contexts.find(reinterpret_cast<std::uintptr_t>(handle));
    return found != m_contexts.end() ? found->second.get() : nullptr;
}

bool Objects::RemoveContext(HDC handle)
{
    auto const found = m_contexts.find(reinterpret_cast<std::uintptr_t>(handle));
    if (found == m_contexts.end())
        return false;
    // Without this the bitmap would stay tied to a context that no longer exists, and SelectObject
    // would refuse it everywhere else.
    if (found->second->bitmap && !found->second->bitmap->stock)
        found->second->bitmap->selectedInto = nullptr;
    m_contexts.erase(found);
    return true;
}

// A COLORREF has red in its lowest byte, pixels have blue there: RGB(255, 128, 0) is 0x000080FF
// and becomes 0xFF8000.
std::uint32_t Rgb(COLORREF colour)
{
    return std::uint32_t(GetRValue(colour)) << 16 | std::uint32_t(GetGValue(colour)) << 8 | GetBValue(colour);
}

std::uint32_t PixelFor(pixels::Buffer const& buffer, COLORREF colour)
{
    // Alpha is set to full, as a COLORREF carries none.
    return pixels::Converter(buffer.layout, buffer.palette).FromArgb(0xFF000000 | Rgb(colour));
}

// Worked out anew for each drawing call, because the front buffer, a window's place or the
// selected bitmap can change in between. Failure is an empty target, which callers recognise by
// its null pixels.
Target Resolve(Context const& context)
{
    auto& display = display::Display::Current();
    switch (context.kind) {
    case ContextKind::Screen: {
        auto const front = display.Front();
        if (!front)
            return {};
        pixels::Buffer const buffer = front->View();
        return Target { buffer, {}, buffer.Bounds(), true };
    }
    case ContextKind::Window: {
        user::Window const* window = user::WindowTable::Current().Find(context.window);
        auto const front = display.Front();
        if (window == nullptr || !front)
            return {};
        // The exclusive window draws from the buffer's top left corner. Any other window is
        // shifted to where its client area lies, while its bounds still start at 0, 0.
        POINT const origin = display.ExclusiveWindow() == context.window ? POINT {} : user::ClientOrigin(*window);
        return Target { front->View(), origin, RECT { 0, 0, window->ClientWidth(), window->ClientHeight() }, true };
    }
    case ContextKind::Memory: {
        pixels::Buffer const buffer = context.bitmap->View();
        return Target { buffer, {}, buffer.Bounds(), false };
    }
    case ContextKind::Borrowed:
        return context.borrowed();
    }
    return {};
}

namespace {

// The parts of each rectangle outside the cut, at most four for each.
std::vector<RECT> Without(std::vector<RECT> const& rects, RECT const& cut)
{
    std::vector<RECT> left;
    for (RECT const& rect : rects) {
        RECT const overlap = pixels::Intersect(rect, cut);
        if (pixels::IsEmpty(overlap)) {
            left.push_back(rect);
            continue;
        }
        // Full-width strips above and below the overlap, then the parts left and right of it.
        // Cutting {2, 3, 5, 6} from {0, 0, 10, 10} gives {0, 0, 10, 3}, {0, 6, 10, 10}, {0, 3, 2,
        // 6} and {5, 3, 10, 6}. The pieces do not overlap, so an operation that reads the
        // destination is not applied twice.
        RECT const pieces[] = {
            { rect.left, rect.top, rect.right, overlap.top },
            { rect.left, overlap.bottom, rect.right, rect.bottom },
            { rect.left, overlap.top, overlap.left, overlap.bottom },
            { overlap.right, overlap.top, rect.right, overlap.bottom },
        };
        for (RECT const& piece : pieces) {
            if (!pixels::IsEmpty(piece))
                left.push_back(piece);
        }
    }
    return left;
}

// A window with WS_CLIPCHILDREN draws around its visible children.
std::vector<RECT> WithoutChildren(Context const& context, Target const& target, std::vector<RECT> rects)
{
    auto& table = user::WindowTable::Current();
    user::Window const* window = table.Find(context.window);
    if (window == nullptr || (window->style & WS_CLIPCHILDREN) == 0)
        return rects;
    for (HWND const handle : table.Children(context.window)) {
        user::Window const* child = table.Find(handle);
        if (child == nullptr || !child->visible)
            continue;
        // The clip rectangles are already in buffer coordinates, so the child's rectangle is
        // shifted before it is cut out.
        RECT const placed { child->rect.left + target.origin.x, child->rect.top + target.origin.y,
            child->rect.right + target.origin.x, child->rect.bottom + target.origin.y };
        // Each child cuts what the earlier ones left, so overlapping children need no special
        // care.
        rects = Without(rects, placed);
    }
    return rects;
}

}

// Takes clips in context coordinates and returns them in buffer coordinates. With the origin at
// (100, 50) and bounds from 0, 0, a clip of {-5, 0, 20, 10} is first cut to {0, 0, 20, 10} and
// then becomes {100, 50, 120, 60}. An empty result means that nothing may be drawn.
std::vector<RECT> ClipRects(Context const& context, Target const& target)
{
    std::vector<RECT> rects;
    auto const add = [&](RECT const& rect) {
        RECT const inside = pixels::Intersect(rect, target.bounds);
        if (!pixels::IsEmpty(inside))
            rects.push_back(RECT { inside.left + target.origin.x, inside.top + target.origin.y, inside.right + target.origin.x,
                inside.bottom + target.origin.y });
    };
    if (context.clip) {
        for (RECT const& rect : *context.clip)
            add(rect);
    } else {
        add(target.bounds);
    }
    if (context.kind == ContextKind::Window)
        return WithoutChildren(context, target, std::move(rects));
    return rects;
}

// To be called after the pixels are written. Memory targets are skipped, as they do not change
// what the display shows.
void Drawn(Target const& target)
{
    if (target.onScreen)
        display::Display::Current().MarkDirty();
}

// The function is called at every Resolve and not just once, so whatever it refers to must outlive
// the context. It must not be empty, since calling an empty std::function throws.
HDC CreateBorrowedContext(std::function<Target()> target)
{
    auto context = std::make_unique<Context>();
    context->kind = ContextKind::Borrowed;
    context->borrowed = std::move(target);
    return Objects::Current().AddContext(std::move(context));
}

// The only function for removing a borrowed context by its handle, as ReleaseDC and DeleteDC both
// refuse that kind.
bool DeleteBorrowedContext(HDC handle)
{
    Context const* context = Objects::Current().FindContext(handle);
    if (context == nullptr || context->kind != ContextKind::Borrowed)
        return false;
    return Objects::Current().RemoveContext(handle);
}

}
