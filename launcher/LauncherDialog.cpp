/*
 * Runs the launcher's window from two tables: kColumn says where the buttons stand, kScreens which
 * of them show on each screen and with what texts. The constructor prepares the font; OnInitDialog
 * then loads the background, places the buttons, finds out whether the product is installed and
 * opens the matching screen. ShowScreen sets m_screenMode, by which ShowButtonDescription finds
 * the text when a HoverButton reports a rest or the focus. DrawDescription draws that text at once
 * and keeps it in m_description, from which OnPaint draws it again.
 */
#include "launcher/LauncherDialog.h"

#include "launcher/LauncherApp.h"
#include "launcher/LauncherRegistry.h"
#include "launcher/LauncherResources.h"

#include <win32/registry.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kClientWidth = 499;
constexpr int kClientHeight = 452;

// The button column: 210 by 30 at x 28, from top to bottom.
constexpr int kButtonX = 28;
constexpr int kButtonWidth = 210;
constexpr int kButtonHeight = 30;
struct ButtonPlace {
    int id;
    int y;
};
// The rows are 37 apart, which leaves 7 pixels between buttons 30 high. OnInitDialog and
// ResetHoverTracking walk this table, so a button left out is neither placed nor reset.
constexpr ButtonPlace kColumn[] = {
    { kButton1000, 236 },
    { kButton1008, 273 },
    { kButton1002, 310 },
    { kButton1005, 347 },
    { kButton1004, 384 },
};

// The description box: (249, 192)-(444, 403) moved 33 right and 30 down; the text keeps
// 5 pixels from its edges.
constexpr RECT kDescriptionBox { 282, 222, 477, 433 };
constexpr int kDescriptionMargin = 5;
constexpr COLORREF kDescriptionColour = RGB(251, 242, 83);

// One button on one screen: shown or hidden, its caption (0 keeps the one it has) and its
// description.
struct ButtonOnScreen {
    int id;
    bool shown;
    UINT caption;
    UINT description;
};
struct ScreenLayout {
    Screen screen;
    ButtonOnScreen buttons[5];
};
// The numbers are text ids for LauncherText. On Screen::support, kButton1002 gets caption 89 and
// description 90, while kButton1005 is hidden and, with caption 0, keeps its old caption. The
// first row is also what LayoutOf falls back on.
constexpr ScreenLayout kScreens[] = {
    { Screen::notInstalled, { { kButton1000, true, 13, 36 }, { kButton1008, true, 34, 37 }, { kButton1002, false, 0, 48 },
                              { kButton1005, false, 0, 49 }, { kButton1004, true, 18, 51 } } },
    { Screen::installed, { { kButton1000, true, 3, 38 }, { kButton1008, true, 34, 37 }, { kButton1002, true, 35, 39 },
                           { kButton1005, true, 17, 40 }, { kButton1004, true, 18, 51 } } },
    { Screen::support, { { kButton1000, true, 15, 41 }, { kButton1008, true, 20, 43 }, { kButton1002, true, 89, 90 },
                         { kButton1005, false, 0, 49 }, { kButton1004, true, 19, 50 } } },
    { Screen::online, { { kButton1000, true, 58, 46 }, { kButton1008, true, 31, 47 }, { kButton1002, false, 32, 48 },
                        { kButton1005, true, 84, 49 }, { kButton1004, true, 19, 50 } } },
};

ScreenLayout const& LayoutOf(Screen screen)
{
    for (ScreenLayout const& layout : kScreens) {
        if (layout.screen == screen)
            return layout;
    }
    return kScreens[0];
}

// A value missing from the file reads as this text, which then means the default.
constexpr char const* kNotFound = "Not found!";
constexpr UINT kJapaneseCodePage = 932;

// Only the "Not found!" text gives the fallback. Other text goes through strtol, so "700" gives
// 700, but an empty value or one without leading digits gives 0.
LONG NumberOr(CString const& text, LONG fallback)
{
    if (text.CompareNoCase(kNotFound) == 0)
        return fallback;
    return static_cast<LONG>(std::strtol(text, nullptr, 10));
}

}

LauncherFontSettings ReadLauncherFontSettings(CString const& iniFile, UINT codePage)
{
    LPCSTR const section = codePage == kJapaneseCodePage ? "FONT_932" : "FONT";
    auto const read = [&](LPCSTR key) {
        char value[256] = {};
        // The call itself supplies kNotFound when the file, section or key is missing, so those
        // cases and a literal "Not found!" look the same to the code below.
        GetPrivateProfileStringA(section, key, kNotFound, value, sizeof value, iniFile);
        return CString(value);
    };
    LauncherFontSettings settings;
    settings.size = NumberOr(read("Size"), settings.size);
    settings.weight = NumberOr(read("Weight"), settings.weight);
    settings.charset = static_cast<BYTE>(NumberOr(read("Charset"), settings.charset));
    CString const name = read("Name");
    // Cut to 31 characters, so that the name and its closing zero fit lfFaceName.
    if (name.CompareNoCase(kNotFound) != 0)
        settings.name = name.Left(LF_FACESIZE - 1);
    return settings;
}

BEGIN_MESSAGE_MAP(LauncherDialog, CDialog)
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_BN_CLICKED(kButton1000, OnButton1000)
    ON_BN_CLICKED(kButton1002, OnButton1002)
    ON_BN_CLICKED(kButton1004, OnButton1004)
    ON_BN_CLICKED(kButton1005, OnButton1005)
    ON_BN_CLICKED(kButton1008, OnButton1008)
END_MESSAGE_MAP()

LauncherDialog::LauncherDialog()
    : CDialog(kLauncherDialog)
{
    // The last push state is shared by the buttons and outlives a dialog, so each new dialog
    // clears it.
    HoverButton::ForgetLastState();
    LauncherFontSettings const settings = ReadLauncherFontSettings(LauncherFolder() + "\\Launcher.ini", GetACP());
    m_fontSettings.lfHeight = settings.size;
    m_fontSettings.lfWeight = settings.weight;
    m_fontSettings.lfCharSet = settings.charset;
    m_fontSettings.lfQuality = ANTIALIASED_QUALITY;
    // Copies at most 31 characters into a structure that began as zeros, so the last one stays
    // zero and ends the name.
    std::strncpy(m_fontSettings.lfFaceName, settings.name, LF_FACESIZE - 1);
    m_font.CreateFontIndirect(&m_fontSettings);
    if (CWinApp const* app = AfxGetApp())
        m_hIcon = app->LoadIcon(kLauncherIcon);
}

LauncherDialog::~LauncherDialog()
{
    if (m_hIcon != nullptr)
        DestroyIcon(m_hIcon);
}

void LauncherDialog::DoDataExchange(CDataExchange* exchange)
{
    CDialog::DoDataExchange(exchange);
    DDX_Control(exchange, kButton1002, m_button1002);
    DDX_Control(exchange, kButton1005, m_button1005);
    DDX_Control(exchange, kButton1008, m_button1008);
    DDX_Control(exchange, kButton1004, m_button1004);
    DDX_Control(exchange, kButton1000, m_button1000);
}

// Gives null for an unknown id, and the callers use the result unchecked. That holds because
// kColumn and kScreens name just these five ids; a new one there needs a case here.
HoverButton* LauncherDialog::Button(int id)
{
    switch (id) {
    case kButton1000:
        return &m_button1000;
    case kButton1002:
        return &m_button1002;
    case kButton1004:
        return &m_button1004;
    case kButton1005:
        return &m_button1005;
    case kButton1008:
        return &m_button1008;
    default:
        return nullptr;
    }
}

BOOL LauncherDialog::OnInitDialog()
{
    // Must come first: the base class runs DoDataExchange, which ties the button members to their
    // windows before they are moved and given a font.
    CDialog::OnInitDialog();

    // A background that cannot be opened leaves only the picture out.
    CFile file;
    if (file.Open(LauncherFolder() + LauncherText(LauncherString::kBitmapFile), CFile::modeRead | CFile::shareDenyWrite)) {
        m_background.Read(file);
        file.Close();
    }

    int const frameX = GetSystemMetrics(SM_CXDLGFRAME);
    int const frameY = GetSystemMetrics(SM_CYDLGFRAME);
    int const caption = GetSystemMetrics(SM_CYCAPTION);
    int const menu = GetSystemMetrics(SM_CYMENU);
    RECT desktop;
    ::GetWindowRect(GetDesktopWindow(), &desktop);
    int const width = kClientWidth + 2 * frameX;
    int const height = kClientHeight + caption + 2 * frameY;
    // Centres the window without counting the caption, then lifts it by half a menu's height. On a
    // 1024 by 768 desktop with frames of 3 and a caption and menu of 19, the window is 505 by 477
    // and stands at x (1024 - 505) / 2 = 259 and y (768 - 458) / 2 - 9 = 146.
    MoveWindow((desktop.right - width) / 2, (desktop.bottom - (kClientHeight + 2 * frameY)) / 2 - menu / 2, width, height, TRUE);

    for (ButtonPlace const& place : kColumn) {
        HoverButton* button = Button(place.id);
        button->MoveWindow(kButtonX, place.y, kButtonWidth, kButtonHeight, TRUE);
        button->SetFont(&m_font);
    }

    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    m_installed = KeyExists(LauncherText(LauncherString::kUninstallKey));
    ShowScreen(m_installed ? Screen::installed : Screen::notInstalled);
    // Comes after ShowScreen, whose focus change can draw the description of kButton1004; this one
    // takes its place.
    ShowButtonDescription(kButton1000);
    // The installer's restart entry is left over once the product is installed.
    if (m_installed)
        DeleteValueIfPresent(LauncherText(LauncherString::kRunKey), LauncherText(LauncherString::kPostRebootValue));
    return TRUE;
}

void LauncherDialog::OnPaint()
{
    if (IsIconic()) {
        {
            CPaintDC dc(this);
            SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
            RECT client;
            GetClientRect(&client);
            // Centres the icon, rounding up: a client width of 37 and an icon of 32 give (37 - 32
            // + 1) / 2 = 3.
            int const x = (client.right - GetSystemMetrics(SM_CXICON) + 1) / 2;
            int const y = (client.bottom - GetSystemMetrics(SM_CYICON) + 1) / 2;
            dc.DrawIcon(x, y, m_hIcon);
        }
        return;
    }
    {
        CPaintDC dc(this);
        // The palette has to be in the device context before the picture is drawn, or its colours
        // would be matched against another one.
        if (m_background.Palette() != nullptr) {
            dc.SelectPalette(m_background.Palette(), TRUE);
            dc.RealizePalette();
        }
        SIZE const size = m_background.GetSize();
        m_background.Draw(dc, 0, 0, size.cx, size.cy);
        // Drawn after the picture, since the picture would otherwise cover the box. An empty
        // picture has size 0 by 0 and leaves just this box to draw.
        DrawDescription(m_description);
    }
    Default();
}

HICON LauncherDialog::OnQueryDragIcon()
{
    return m_hIcon;
}

void LauncherDialog::DrawDescription(CString const& text)
{
    CClientDC dc(this);
    CFont* const previousFont = dc.SelectObject(&m_font);
    // Keeps the handle rather than the CFont pointer, which may belong to a temporary MFC object.
    HGDIOBJ const restoreFont = previousFont != nullptr ? previousFont->m_hObject : nullptr;
    dc.SetBkMode(TRANSPARENT);
    COLORREF const previousColour = dc.SetTextColor(dc.GetNearestColor(kDescriptionColour));
    // Wipes the previous description; the text is drawn with a transparent background and would
    // otherwise pile up on the old one.
    dc.FillSolidRect(&kDescriptionBox, RGB(0, 0, 0));
    RECT inside { kDescriptionBox.left + kDescriptionMargin, kDescriptionBox.top + kDescriptionMargin,
        kDescriptionBox.right - kDescriptionMargin, kDescriptionBox.bottom - kDescriptionMargin };
    // Breaks lines within 287 to 472 across; DT_NOCLIP lets a text that is too long run out of the
    // bottom instead of being cut.
    dc.DrawText(text, &inside, DT_WORDBREAK | DT_NOCLIP);
    dc.SetTextColor(previousColour);
    if (restoreFont != nullptr)
        ::SelectObject(dc.GetSafeHdc(), restoreFont);
    m_description = text;
}

// Looks the button up in the layout of m_screenMode, so the same button can have another text on
// each screen. An id that is not in the layout draws nothing.
void LauncherDialog::ShowButtonDescription(int buttonId)
{
    for (ButtonOnScreen const& button : LayoutOf(m_screenMode).buttons) {
        if (button.id == buttonId) {
            DrawDescription(LauncherText(button.description));
            return;
        }
    }
}

void LauncherDialog::ShowScreen(Screen screen)
{
    ScreenLayout const& layout = LayoutOf(screen);
    for (ButtonOnScreen const& each : layout.buttons)
        Button(each.id)->ShowWindow(each.shown ? SW_SHOW : SW_HIDE);
    for (ButtonOnScreen const& each : layout.buttons) {
        if (each.caption != 0)
            Button(each.id)->SetWindowText(LauncherText(each.caption));
    }
    // The screen is the new one before the focus moves, so that the focus shows the
    // description of the button on the new screen.
    m_screenMode = screen;
    // This button is shown in all four layouts, so it can take the focus even when the button just
    // pressed has been hidden.
    m_button1004.SetFocus();
    ResetHoverTracking();
}

// A leave message clears each button's tracking flag, so the next mouse move asks for a hover
// again. Without it, a button still under the pointer would not show its description for the new
// screen.
void LauncherDialog::ResetHoverTracking()
{
    for (ButtonPlace const& place : kColumn)
        Button(place.id)->SendMessage(WM_MOUSELEAVE);
}
