#include "app/display/Win32SystemFont.h"

#include "engine/ClassRegistrar.h"
#include "engine/FragmentStream.h"
#include "engine/MessengerError.h"
#include "engine/Script.h"
#include "framework/core/Error.h"
#include "framework/graphics/Graphic.h"
#include "framework/graphics/directx/DirectX6GraphicHandle.h"

#include <directx/ddraw.h>

#include <algorithm>
#include <cstring>
#include <memory>

using Ravo::Omk::BasicVector;
using Ravo::Omk::Graphic;
using Ravo::Omk::GraphicSystem;
using Ravo::Omk::PixelFormat;
using Ravo::Omk::Point;
using Ravo::Omk::Rect;
using Ravo::Omk::String;

namespace {

String const& SystemFontClassName()
{
    static String const name("SystemFont");
    return name;
}

ClassRegistrar const s_registrar(SystemFontClassName(), &CreateWin32SystemFont);


// The values of the key, or null when it is missing; false when it has more than `most`.
bool ReadValues(Script& script, String const& section, char const* key, std::size_t most,
    BasicVector<Fragment>*& values)
{
    if (!script.GetFragments(section, String(key), values)) {
        values = nullptr;
        return true;
    }
    return values->size() <= most;
}

// The characters of the range and their number.
char const* RangeText(String const& text, std::uint32_t start, std::uint32_t count, int& length)
{
    std::uint32_t const end = MessengerFont::RangeEnd(text, start, count);
    length = int(end - std::min(start, end));
    return text.CStr() + std::min(start, text.Length());
}

}

Win32SystemFont::Win32SystemFont(String const& name, Messenger* parent, Script* script)
    : MessengerFont(name, parent, script)
{
}

Win32SystemFont::~Win32SystemFont()
{
    Unload();
}

String const& Win32SystemFont::GetClassName() const
{
    return SystemFontClassName();
}

bool Win32SystemFont::Init()
{
    Script* const script = GetDefiningScript();
    if (m_font != nullptr || script == nullptr)
        return MessengerError::Fail();
    String const& section = GetName();
    if (!script->GetValue(section, String("Name"), m_faceName))
        return MessengerError::Fail();
    BasicVector<Fragment>* values = nullptr;
    if (!ReadValues(*script, section, "Size", 1, values))
        return MessengerError::Fail();
    if (values != nullptr) {
        unsigned size = m_size;
        FragmentStream(*values).ReadUnsigned(size);
        m_size = size;
    }
    if (!ReadValues(*script, section, "Italic", 1, values))
        return MessengerError::Fail();
    if (values != nullptr)
        FragmentStream(*values).ReadBool(m_italic);
    if (!ReadValues(*script, section, "Bold", 1, values))
        return MessengerError::Fail();
    if (values != nullptr)
        FragmentStream(*values).ReadBool(m_bold);
    if (!ReadValues(*script, section, "Color", 3, values))
        return MessengerError::Fail();
    if (values != nullptr) {
        unsigned char red = 0;
        unsigned char green = 0;
        unsigned char blue = 0;
        FragmentStream(*values).ReadByte(red).ReadByte(green).ReadByte(blue);
        m_colour = std::uint32_t(red) | std::uint32_t(green) << 8 | std::uint32_t(blue) << 16;
    }
    return true;
}

bool Win32SystemFont::Load(PixelFormat const*, GraphicSystem::Memory)
{
    if (m_font != nullptr)
        return true;
    LOGFONTA font{};
    font.lfHeight = LONG(m_size);
    font.lfWeight = m_bold ? 700 : 400;
    font.lfItalic = m_italic ? 1 : 0;
    font.lfQuality = 4;
    font.lfPitchAndFamily = 0x22;
    std::strncpy(font.lfFaceName, m_faceName.CStr(), LF_FACESIZE - 1);
    // CreateFontIndirectA: a font matching the description; null on failure.
    m_font = CreateFontIndirectA(&font);
    return m_font != nullptr || MessengerError::Fail();
}

void Win32SystemFont::Unload()
{
    if (m_font == nullptr)
        return;
    // DeleteObject: frees the font; FALSE for an unknown object.
    DeleteObject(m_font);
    m_font = nullptr;
}

bool Win32SystemFont::Reload(PixelFormat const*)
{
    return true;
}

Point Win32SystemFont::MeasureText(Point const& wrap, String const& text, std::uint32_t start, std::uint32_t count)
{
    // GetDC of no window: the screen's context; null when there is none.
    HDC const screen = GetDC(nullptr);
    if (screen == nullptr)
        return Point(0, 0);
    // SelectObject: the object it replaces; null on failure.
    HGDIOBJ const previous = m_font != nullptr ? SelectObject(screen, m_font) : nullptr;
    Point const size = Measured(screen, wrap, text, start, count);
    if (previous != nullptr)
        // SelectObject: the font back; null on failure.
        SelectObject(screen, previous);
    // ReleaseDC: 1 when the context was given back, 0 otherwise.
    ReleaseDC(nullptr, screen);
    return size;
}

Point Win32SystemFont::Measured(HDC context, Point const& wrap, String const& text, std::uint32_t start,
    std::uint32_t count)
{
    int length = 0;
    char const* const characters = RangeText(text, start, count, length);
    RECT rect{0, 0, wrap.x, wrap.y};
    // DrawTextA with DT_CALCRECT: the text's height, the rectangle fitted to it; 0 on failure.
    DrawTextA(context, characters, length, &rect, DT_CALCRECT | (wrap.x != 0 ? DT_WORDBREAK : 0));
    return Point(rect.right - rect.left, rect.bottom - rect.top);
}

RECT Win32SystemFont::Placed(Rect const& box, Point const& size, std::int32_t vertical, std::int32_t horizontal,
    UINT& format)
{
    Point const boxSize = box.Size();
    RECT rect{};
    switch (horizontal) {
    case 0:
        rect.left = box.left;
        format = DT_LEFT;
        break;
    case 1:
        rect.left = box.right - size.x;
        format = DT_RIGHT;
        break;
    default:
        rect.left = box.left + (boxSize.x - size.x) / 2;
        format = DT_CENTER;
        break;
    }
    rect.right = rect.left + size.x;
    switch (vertical) {
    case 0:
        rect.top = box.top;
        break;
    case 1:
        rect.top = box.bottom - size.y;
        break;
    default:
        rect.top = box.top + (boxSize.y - size.y) / 2;
        break;
    }
    rect.bottom = rect.top + size.y;
    return rect;
}

bool Win32SystemFont::DrawOnSurface(Graphic& target, Rect const& box, std::int32_t vertical, std::int32_t horizontal,
    String const& text, std::uint32_t start, std::uint32_t count)
{
    auto* const handle = dynamic_cast<Ravo::Omk::DirectX6GraphicHandle*>(target.GetGraphicHandle());
    IDirectDrawSurface4* const surface = handle != nullptr ? handle->GetSurface() : nullptr;
    // IsLost: DDERR_SURFACELOST when the surface's memory was lost.
    if (surface == nullptr || surface->IsLost() == DDERR_SURFACELOST)
        return false;
    HDC context = nullptr;
    // GetDC of the surface: a context on its memory; an error code on failure.
    if (surface->GetDC(&context) != DD_OK || context == nullptr)
        return false;
    // SelectObject: the object it replaces; null on failure.
    HGDIOBJ const previous = SelectObject(context, m_font);
    // The block is measured on the surface's own context: the same font lays it out as on the
    // screen's, without taking a second context for it.
    UINT format = DT_LEFT;
    RECT rect = Placed(box, Measured(context, box.Size(), text, start, count), vertical, horizontal, format);
    // SetBkMode: the previous mode; 0 on failure.
    SetBkMode(context, TRANSPARENT);
    // SetTextColor: the previous colour; CLR_INVALID on failure.
    SetTextColor(context, m_colour & 0xFFFFFF);
    Rect const* const clip = target.ClipRect();
    Rect const area = clip != nullptr ? *clip : Rect(0, 0, std::int32_t(target.GetWidth()), std::int32_t(target.GetHeight()));
    // CreateRectRgn: a rectangular region; null on failure.
    HRGN const region = CreateRectRgn(area.left, area.top, area.right, area.bottom);
    // SelectClipRgn: the region's kind; ERROR on failure.
    SelectClipRgn(context, region);
    int length = 0;
    char const* const characters = RangeText(text, start, count, length);
    // DrawTextA: the text's height; 0 on failure.
    DrawTextA(context, characters, length, &rect, format | DT_WORDBREAK);
    // SelectClipRgn of null: no clip region; ERROR on failure.
    SelectClipRgn(context, nullptr);
    if (region != nullptr)
        // DeleteObject: frees the region; FALSE for an unknown object.
        DeleteObject(region);
    if (previous != nullptr)
        // SelectObject: the font back; null on failure.
        SelectObject(context, previous);
    // ReleaseDC of the surface: DDERR_INVALIDPARAMS for another context.
    surface->ReleaseDC(context);
    return true;
}

bool Win32SystemFont::DrawText(Graphic& target, Rect const& box, std::int32_t vertical, std::int32_t horizontal,
    String const& text, std::uint32_t start, std::uint32_t count)
{
    if (m_font == nullptr)
        return MessengerError::Fail();
    return DrawOnSurface(target, box, vertical, horizontal, text, start, count);
}

bool Win32SystemFont::DrawTextRange(Graphic& target, Point const& position, String const& text, std::uint32_t start,
    std::uint32_t count)
{
    if (m_font == nullptr)
        return MessengerError::Fail();
    // A box of no size: the range is measured unwrapped and drawn from its top-left.
    Rect const at(position.x, position.y, position.x, position.y);
    return DrawOnSurface(target, at, 0, 0, text, start, count) || MessengerError::Fail();
}

Messenger* CreateWin32SystemFont(String const& name, Messenger* parent, Script* script)
{
    auto font = std::make_unique<Win32SystemFont>(name, parent, script);
    if (!font->Init())
        return nullptr;
    return font.release();
}
