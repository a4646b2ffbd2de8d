#pragma once
// The launcher's window: a fixed 499 by 452 client area centred on the desktop, the
// background picture "bitmap.bmp", five hover buttons in a column and a description box,
// over four screens (not installed, installed, product support, online).

#include "launcher/Dib.h"
#include "launcher/HoverButton.h"

#include <mfc/afx.h>

// The screens, as ScreenMode numbers them (3 is never entered).
enum class Screen : short {
    notInstalled = 0,
    installed = 1,
    support = 2,
    online = 4,
};

// The description font's settings from "Launcher.ini".
struct LauncherFontSettings {
    LONG size = 15;
    LONG weight = 700;
    CString name = "Arial";
    BYTE charset = 0;
};

// The settings of the section "FONT" ("FONT_932" when the ANSI code page is 932) of the
// file; a key that is missing or reads "Not found!" (in any case) keeps its default.
LauncherFontSettings ReadLauncherFontSettings(CString const& iniFile, UINT codePage);

class LauncherDialog : public CDialog {
public:
    // What a button does on a screen.
    enum class Action;

    LauncherDialog();
    ~LauncherDialog() override;

    // Draws the description of a button on the current screen.
    void ShowButtonDescription(int buttonId);
    // Fills the description box black and draws the text in it, and keeps the text for
    // the next paint.
    void DrawDescription(CString const& text);

    Screen ScreenMode() const { return m_screenMode; }
    bool Installed() const { return m_installed; }
    CString const& Description() const { return m_description; }
    CDib const& Background() const { return m_background; }
    LOGFONTA const& DescriptionFont() const { return m_fontSettings; }

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    void OnPaint();
    HICON OnQueryDragIcon();
    void OnButton1000();
    void OnButton1002();
    void OnButton1004();
    void OnButton1005();
    void OnButton1008();
    DECLARE_MESSAGE_MAP()

private:
    void ShowScreen(Screen screen);
    void ResetHoverTracking();
    HoverButton* Button(int id);

    void Carry(Action action);
    void Install();
    void Run();
    bool RunUpdaterIfNewer();
    void Uninstall();
    void OpenSupportText(UINT file, UINT notFound, UINT noViewer, UINT notOpened);
    void OpenWebPage(UINT address);
    void Back();
    // Ends the launcher: the dialog ends with OK.
    void End();

    LOGFONTA m_fontSettings {};
    CFont m_font;
    HoverButton m_button1002;
    HoverButton m_button1005;
    HoverButton m_button1008;
    HoverButton m_button1004;
    HoverButton m_button1000;
    HICON m_hIcon = nullptr;
    bool m_installed = false;
    Screen m_screenMode = Screen::notInstalled;
    CDib m_background;
    CString m_description;
};

// A web address that the launcher opens: http or https only.
bool IsWebAddress(CString const& address);
// The installed version: the version key's default value as a number (0 when it cannot
// be read).
DWORD GetInstalledVersion();
// Starts a command line split by the C runtime's rules (its first part must name a
// program; no shell ever sees it) in the current folder with SW_SHOWDEFAULT; the process
// id, or 0 when it did not start.
DWORD RunUninstaller(CString const& commandLine);
