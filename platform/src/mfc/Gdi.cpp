// GDI objects and device contexts of the class library.

#include <mfc/afx.h>

#include <cstring>

// Wraps GDI handles in two ways: a CGdiObject owns its handle and deletes it, while a CDC borrows
// a device context that someone else must release. CPaintDC and CClientDC do that release in their
// destructors, pairing the call that obtained the context. Fonts meet contexts in
// CDC::SelectObject, which hands back the earlier font in a member that must not delete it.
CGdiObject::~CGdiObject()
{
    DeleteObject();
}

BOOL CGdiObject::Attach(HGDIOBJ object)
{
    // A null handle leaves the present object in place, so a failed font creation keeps the old
    // font.
    if (object == nullptr)
        return FALSE;
    DeleteObject();
    m_hObject = object;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ const object = m_hObject;
    m_hObject = nullptr;
    return object;
}

BOOL CGdiObject::DeleteObject()
{
    if (m_hObject == nullptr)
        return FALSE;
    // Detaching first leaves m_hObject null even if the deletion fails, so it is not tried again.
    HGDIOBJ const object = Detach();
    return ::DeleteObject(object);
}

BOOL CFont::CreateFontIndirect(LOGFONTA const* font)
{
    return Attach(CreateFontIndirectA(font));
}

BOOL CFont::CreatePointFont(int pointSizeTenths, LPCSTR faceName, CDC* dc)
{
    HDC const context = dc != nullptr ? dc->m_hDC : ::GetDC(nullptr);
    int const dpi = GetDeviceCaps(context, LOGPIXELSY);
    if (dc == nullptr)
        ::ReleaseDC(nullptr, context);
    LOGFONTA font {};
    // 720 is 72 points per inch times ten: 120 tenths at 96 dpi gives 16, so lfHeight is -16. The
    // minus sign asks for character height instead of cell height.
    font.lfHeight = -MulDiv(pointSizeTenths, dpi > 0 ? dpi : 96, 720);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    if (faceName != nullptr)
        std::strncpy(font.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&font);
}

CDC::~CDC()
{
    // The font that SelectObject handed back belongs to whoever selected it first.
    m_previousFont.Detach();
}

BOOL CDC::Attach(HDC context)
{
    if (context == nullptr)
        return FALSE;
    m_hDC = context;
    return TRUE;
}

HDC CDC::Detach()
{
    HDC const context = m_hDC;
    m_hDC = nullptr;
    return context;
}

CFont* CDC::SelectObject(CFont* font)
{
    if (font == nullptr)
        return nullptr;
    // The handle is read before m_previousFont changes, so the pointer returned by an earlier call
    // can be passed back in to restore that font.
    HGDIOBJ const previous = ::SelectObject(m_hDC, font->m_hObject);
    if (previous == nullptr)
        return nullptr;
    m_previousFont.Detach();
    m_previousFont.m_hObject = previous;
    // The next successful selection overwrites this object, so use the pointer before then.
    return &m_previousFont;
}

HPALETTE CDC::SelectPalette(HPALETTE palette, BOOL forceBackground)
{
    return ::SelectPalette(m_hDC, palette, forceBackground);
}

// Acts on the palette selected into the context, so SelectPalette comes first.
UINT CDC::RealizePalette()
{
    return ::RealizePalette(m_hDC);
}

COLORREF CDC::SetTextColor(COLORREF colour)
{
    return ::SetTextColor(m_hDC, colour);
}

COLORREF CDC::SetBkColor(COLORREF colour)
{
    return ::SetBkColor(m_hDC, colour);
}

int CDC::SetBkMode(int mode)
{
    return ::SetBkMode(m_hDC, mode);
}

int CDC::SetStretchBltMode(int mode)
{
    return ::SetStretchBltMode(m_hDC, mode);
}

COLORREF CDC::GetNearestColor(COLORREF colour) const
{
    return ::GetNearestColor(m_hDC, colour);
}

int CDC::GetDeviceCaps(int index) const
{
    return ::GetDeviceCaps(m_hDC, index);
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF colour)
{
    if (rect == nullptr)
        return;
    HBRUSH const brush = CreateSolidBrush(colour);
    FillRect(m_hDC, rect, brush);
    ::DeleteObject(brush);
}

int CDC::DrawText(CString const& text, LPRECT rect, UINT format)
{
    return ::DrawTextA(m_hDC, text, text.GetLength(), rect, format);
}

BOOL CDC::DrawIcon(int x, int y, HICON icon)
{
    return ::DrawIcon(m_hDC, x, y, icon);
}

CPaintDC::CPaintDC(CWnd* window)
    : m_hWnd(window->m_hWnd)
{
    Attach(BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC()
{
    // EndPaint needs the same m_ps that BeginPaint filled.
    EndPaint(m_hWnd, &m_ps);
    Detach();
}

CClientDC::CClientDC(CWnd* window)
    : m_hWnd(window != nullptr ? window->m_hWnd : nullptr)
{
    // A null window gives the context of the whole screen.
    Attach(::GetDC(m_hWnd));
}

CClientDC::~CClientDC()
{
    ::ReleaseDC(m_hWnd, Detach());
}
