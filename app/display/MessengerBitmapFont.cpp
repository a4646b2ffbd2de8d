/*
 * Measures and draws text with glyphs cut out of one bitmap. Init reads the bitmap's description
 * and the characters from the script but loads no picture; Load makes the bitmap and shifts the
 * glyph rectangles to its place. Measuring needs only the characters, while drawing text fails
 * until the bitmap is loaded. The static registrar ties the class name to
 * CreateMessengerBitmapFont, which hands out a font only if its Init succeeded.
 */
#include "app/display/MessengerBitmapFont.h"

#include "engine/ClassRegistrar.h"
#include "engine/FragmentStream.h"
#include "engine/MessengerError.h"
#include "engine/Script.h"
#include "framework/core/Error.h"
#include "framework/graphics/RasterOp.h"

#include <algorithm>
#include <cstdint>

using Ravo::Omk::BasicVector;
using Ravo::Omk::Graphic;
using Ravo::Omk::GraphicSystem;
using Ravo::Omk::PixelFormat;
using Ravo::Omk::Point;
using Ravo::Omk::Rect;
using Ravo::Omk::String;

namespace {

String const& BitmapFontClassName()
{
    static String const name("BitmapFont");
    return name;
}

// Runs during static initialization. The name comes from a function-local static, so it exists by
// then whatever the order of the other statics.
ClassRegistrar const s_registrar(BitmapFontClassName(), &CreateMessengerBitmapFont);


// The sum, held at the 32-bit limits (script values may be anything).
std::int32_t Held(std::int64_t value)
{
    return std::int32_t(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

std::int32_t Add(std::int32_t a, std::int32_t b)
{
    // One operand is widened before the addition, so the sum itself cannot overflow: 2147483647 +
    // 1 is held at 2147483647.
    return Held(std::int64_t(a) + b);
}

// The extent from `from` to `to`.
std::int32_t Span(std::int32_t from, std::int32_t to)
{
    return Held(std::int64_t(to) - from);
}

// Gathers the values of the "Char" keys in file order.
class CharValues : public Script::KeyEnumerator {
public:
    bool OnKey(Script::Key&, String const&, BasicVector<Fragment>& fragments) override
    {
        // Keeps a pointer to the script's fragments, not a copy; ReadChars reads them before it
        // returns.
        values.push_back(&fragments);
        return true;
    }
    BasicVector<BasicVector<Fragment> const*> values;
};

}

MessengerBitmapFont::MessengerBitmapFont(String const& name, Messenger* parent, Script* script)
    : MessengerFont(name, parent, script)
{
}

MessengerBitmapFont::~MessengerBitmapFont() = default;

String const& MessengerBitmapFont::GetClassName() const
{
    return BitmapFontClassName();
}

bool MessengerBitmapFont::Init()
{
    if (!MessengerFont::Init())
        return MessengerError::Fail();
    Script* const script = GetDefiningScript();
    // A font without a script is valid but has no characters and no bitmap description.
    if (script == nullptr)
        return true;
    BasicVector<Fragment>* value = nullptr;
    if (!script->GetFragments(GetName(), String("Bitmap"), value))
        return MessengerError::Fail();
    // Kept because Load reads the description again each time the bitmap is made.
    m_bitmapValue = *value;
    if (!ReadChars())
        return MessengerError::Fail();
    return true;
}

bool MessengerBitmapFont::ReadChars()
{
    CharValues chars;
    if (!GetDefiningScript()->EnumerateKey(GetName(), String("Char"), chars))
        return false;
    for (BasicVector<Fragment> const* value : chars.values) {
        unsigned code = 0;
        Rect rect;
        unsigned advance = 0;
        FragmentStream(*value).ReadUnsigned(code).ReadRect(rect).ReadUnsigned(advance);
        // The casts turn values from 2147483648 upwards negative, so they are refused, as is an
        // advance of 0, which would leave the pen in place.
        if (std::int32_t(code) < 0 || std::int32_t(advance) < 1)
            return MessengerError::Fail();
        CharDescriptor descriptor;
        // Only the low byte counts: code 321 is stored as 65, and is refused by AddChar if 65 is
        // already there.
        descriptor.code = std::uint8_t(code & 0xFF);
        descriptor.rect = rect;
        descriptor.advance = std::int32_t(advance);
        if (!AddChar(descriptor))
            return false;
    }
    return true;
}

bool MessengerBitmapFont::AddChar(CharDescriptor descriptor)
{
    if (m_chars.find(descriptor.code) != m_chars.end())
        return MessengerError::Fail();
    // Before the first Load there is no source rectangle to add; Load then shifts the whole set.
    if (m_bitmap != nullptr)
        Move(descriptor);
    m_chars.insert(descriptor);
    return true;
}

void MessengerBitmapFont::Move(CharDescriptor& descriptor) const
{
    Rect const& source = m_bitmap->SourceRect();
    Rect const& rect = descriptor.rect;
    // The script's rectangle stays unchanged, so a reload starts from it again and offsets do not
    // add up. With the source corner at (100, 20), the glyph (8, 0, 16, 12) moves to (108, 20,
    // 116, 32).
    descriptor.moved = Rect(Add(rect.left, source.left), Add(rect.top, source.top), Add(rect.right, source.left),
        Add(rect.bottom, source.top));
}

bool MessengerBitmapFont::Load(PixelFormat const* format, GraphicSystem::Memory memory)
{
    // A loaded font ignores the format given here; changing the format takes Reload.
    if (m_bitmap != nullptr)
        return true;
    m_memory = memory;
    auto bitmap = std::make_unique<Bitmap>();
    if (!bitmap->Load(FragmentStream(m_bitmapValue), format, memory, nullptr, nullptr))
        return MessengerError::Fail();
    // Taken over only after a successful load, so a failure leaves the font unloaded.
    m_bitmap = std::move(bitmap);
    // The set orders by code alone, so the moved rectangles can be set in place.
    for (CharDescriptor const& descriptor : m_chars)
        Move(const_cast<CharDescriptor&>(descriptor));
    return true;
}

void MessengerBitmapFont::Unload()
{
    // The shifted rectangles stay in the set but are not used, as DrawTextRange stops without a
    // bitmap.
    m_bitmap.reset();
}

bool MessengerBitmapFont::Reload(PixelFormat const* format)
{
    // A font that is not loaded has nothing in the old format, so this counts as success.
    if (m_bitmap == nullptr)
        return true;
    Unload();
    return Load(format, m_memory);
}

Point MessengerBitmapFont::MeasureText(Point const&, String const& text, std::uint32_t start, std::uint32_t count)
{
    std::uint32_t const end = RangeEnd(text, start, count);
    std::int32_t width = 0;
    std::int32_t height = 0;
    for (std::uint32_t at = start; at < end; ++at) {
        // The cast maps negative char values to 128 to 255, the range in which the codes are
        // stored. Characters without a descriptor take no space.
        auto const found = m_chars.find(std::uint8_t(text.CStr()[at]));
        if (found == m_chars.end())
            continue;
        width = Add(width, found->advance);
        // Uses the script's rectangle, which is there before Load. Two glyphs with advances 6 and
        // 8 and heights 10 and 12 measure (14, 12).
        height = std::max(height, Span(found->rect.top, found->rect.bottom));
    }
    return Point(width, height);
}

bool MessengerBitmapFont::DrawText(Graphic& target, Rect const& box, std::int32_t, std::int32_t, String const& text,
    std::uint32_t start, std::uint32_t count)
{
    // Only the top left corner of the box counts; the text is neither aligned nor clipped to it
    // here.
    return DrawTextRange(target, Point(box.left, box.top), text, start, count);
}

bool MessengerBitmapFont::DrawTextRange(Graphic& target, Point const& position, String const& text,
    std::uint32_t start, std::uint32_t count)
{
    // Tested before the bitmap, so drawing nothing succeeds on an unloaded font too.
    if (start >= text.Length())
        return true;
    if (m_bitmap == nullptr)
        return MessengerError::Fail();
    std::uint32_t const end = RangeEnd(text, start, count);
    Bitmap::DrawingKey const key(*m_bitmap);
    Point pen = position;
    for (std::uint32_t at = start; at < end; ++at) {
        auto const found = m_chars.find(std::uint8_t(text.CStr()[at]));
        if (found == m_chars.end())
            continue;
        Rect const& glyph = found->moved;
        // A glyph without area, such as a blank, draws nothing but still moves the pen by its
        // advance.
        if (glyph.HasArea()) {
            // The destination has the glyph's own size, so the copy does not scale.
            Rect destination(pen.x, pen.y, Add(pen.x, Span(glyph.left, glyph.right)),
                Add(pen.y, Span(glyph.top, glyph.bottom)));
            Rect source = glyph;
            target.Blit(&destination, m_bitmap.get(), &source, Ravo::Omk::kRasterOpCopy);
        }
        pen.x = Add(pen.x, found->advance);
    }
    return true;
}

Messenger* CreateMessengerBitmapFont(String const& name, Messenger* parent, Script* script)
{
    auto font = std::make_unique<MessengerBitmapFont>(name, parent, script);
    if (!font->Init())
        return nullptr;
    // The caller takes ownership; after a failed Init the font is deleted on return.
    return font.release();
}
