// What each of the launcher's buttons does on each screen.

#include "launcher/LauncherApp.h"
#include "launcher/LauncherDialog.h"
#include "launcher/LauncherRegistry.h"
#include "launcher/LauncherResources.h"

#include <win32/shell.h>

// The values name what a button does, not which button it is; kActions ties them to buttons and
// screens, and Carry turns them into calls.
enum class LauncherDialog::Action {
    none,
    install,
    run,
    openReadMe,
    openFaq,
    homePage,
    supportPage,
    registrationPage,
    makerPage,
    supportScreen,
    onlineScreen,
    uninstall,
    back,
    end,
};

namespace {

using Action = LauncherDialog::Action;

// One row of the table. The order of onScreen must match the column numbers that ActionOf works
// out.
struct ButtonActions {
    int id;
    // On the screens not installed, installed, product support and online.
    Action onScreen[4];
};
// Each button handler looks its work up here. For example, kButton1000 on Screen::support is
// column 2 and gives openReadMe. A new action needs a case in Carry as well.
constexpr ButtonActions kActions[] = {
    { kButton1000, { Action::install, Action::run, Action::openReadMe, Action::homePage } },
    { kButton1008, { Action::supportScreen, Action::supportScreen, Action::supportPage, Action::registrationPage } },
    { kButton1002, { Action::none, Action::onlineScreen, Action::openFaq, Action::none } },
    { kButton1005, { Action::none, Action::uninstall, Action::none, Action::makerPage } },
    { kButton1004, { Action::end, Action::end, Action::back, Action::back } },
};

// Finds the action by button and screen; a button without a row gives Action::none, which Carry
// passes over.
Action ActionOf(int button, Screen screen)
{
    // The screen's own value cannot serve as the index: Screen::online is 4, while the row has
    // only columns 0 to 3.
    int const column = screen == Screen::notInstalled ? 0 : screen == Screen::installed ? 1 : screen == Screen::support ? 2 : 3;
    for (ButtonActions const& each : kActions) {
        if (each.id == button)
            return each.onScreen[column];
    }
    return Action::none;
}

// ShellExecuteA reports success with a value above 32; values up to 32 are error codes.
constexpr UINT kResultLimit = 32;
constexpr int kLeastColourBits = 8;

}

bool IsWebAddress(CString const& address)
{
    return address.Left(7).CompareNoCase("http://") == 0 || address.Left(8).CompareNoCase("https://") == 0;
}

DWORD GetInstalledVersion()
{
    auto const version = ReadValue(LauncherText(LauncherString::kVersionKey), nullptr);
    return version ? LeadingNumber(*version) : 0;
}

DWORD RunUninstaller(CString const& commandLine)
{
    return StartProcess(nullptr, nullptr, commandLine, SW_SHOWDEFAULT);
}

void LauncherDialog::OnButton1000()
{
    Carry(ActionOf(kButton1000, m_screenMode));
}

void LauncherDialog::OnButton1002()
{
    Carry(ActionOf(kButton1002, m_screenMode));
}

void LauncherDialog::OnButton1004()
{
    Carry(ActionOf(kButton1004, m_screenMode));
}

void LauncherDialog::OnButton1005()
{
    Carry(ActionOf(kButton1005, m_screenMode));
}

void LauncherDialog::OnButton1008()
{
    Carry(ActionOf(kButton1008, m_screenMode));
}

void LauncherDialog::Carry(Action action)
{
    using namespace LauncherString;
    switch (action) {
    case Action::none:
        break;
    case Action::install:
        Install();
        break;
    case Action::run:
        Run();
        break;
    case Action::openReadMe:
        OpenSupportText(kReadMeFile, kReadMeNotFound, kReadMeNoViewer, kReadMeNotOpened);
        break;
    case Action::openFaq:
        OpenSupportText(kFaqFile, kFaqNotFound, kFaqNoViewer, kFaqNotOpened);
        break;
    case Action::homePage:
        OpenWebPage(kHomePage);
        break;
    case Action::supportPage:
        OpenWebPage(kSupportPage);
        break;
    case Action::registrationPage:
        OpenWebPage(kRegistrationPage);
        break;
    case Action::makerPage:
        OpenWebPage(kMakerPage);
        break;
    case Action::supportScreen:
        ShowScreen(Screen::support);
        break;
    case Action::onlineScreen:
        ShowScreen(Screen::online);
        break;
    case Action::uninstall:
        Uninstall();
        break;
    case Action::back:
        Back();
        break;
    case Action::end:
        End();
        break;
    }
}

void LauncherDialog::End()
{
    OnOK();
}

// Chooses the screen from m_installed, which OnInitDialog sets once, so an installation finished
// since then does not change the answer.
void LauncherDialog::Back()
{
    ShowScreen(m_installed ? Screen::installed : Screen::notInstalled);
}

void LauncherDialog::Install()
{
    using namespace LauncherString;
    // The robotics programs are wanted, not needed: the installer starts all the same.
    if (!KeyExists(LauncherText(kCogsuiteAppPath)) && !KeyExists(LauncherText(kDetectaAppPath)))
        AfxMessageBox(kCogsuiteMissing);
    // LauncherFolder returns no trailing backslash and none is added here, so the text has to
    // begin with one.
    CString const setup = LauncherFolder() + LauncherText(kSetupProgram);
    if (RunProgram(setup, nullptr, nullptr, SW_SHOWNORMAL))
        End();
    else
        AfxMessageBox(kInstallFailed);
}

void LauncherDialog::Run()
{
    using namespace LauncherString;
    {
        // The depth is bits per pixel times planes: 1 bit on 4 planes gives 4 and is refused,
        // while 8 bits on 1 plane gives 8 and passes. The braces release the device context before
        // the updater or the main program is started.
        CClientDC dc(this);
        if (dc.GetDeviceCaps(BITSPIXEL) * dc.GetDeviceCaps(PLANES) < kLeastColourBits) {
            AfxMessageBox(kTooFewColours, MB_ICONEXCLAMATION);
            return;
        }
    }
    // The updater comes before the main program, and once it has started the launcher ends without
    // starting the other. When it fails to start, its message is shown and the main program is
    // still tried.
    if (RunUpdaterIfNewer()) {
        End();
        return;
    }
    CString const key = LauncherText(kMainProgramAppPath);
    // The main program is registered when its default value reads; only "Path" is used.
    auto const registered = ReadValue(key, nullptr);
    // Only the presence of the default value matters, but both values must read; if either is
    // missing the method returns without a message and the window stays open.
    auto const base = ReadValue(key, LauncherText(kPathValue));
    if (!registered || !base)
        return;
    // The folder serves twice: to build the program's full path and as the working folder it
    // starts in.
    CString const folder = *base + "\\Products\\Vorlund\\";
    if (RunProgram(folder + "Vorlund.exe", folder, nullptr, SW_SHOWNORMAL))
        End();
    else
        AfxMessageBox(kRunFailed);
}

// Returns true only when the updater has really started. A missing registry value, an installed
// version that is not older and a failed start all give false, so that Run carries on. With 3
// installed and 4 registered the updater starts; with 4 and 4 it does not. An installed version
// that cannot be read counts as 0, so any registered number above 0 is newer.
bool LauncherDialog::RunUpdaterIfNewer()
{
    using namespace LauncherString;
    CString const key = LauncherText(kUpdaterKey);
    auto const program = ReadValue(key, nullptr);
    auto const folder = ReadValue(key, LauncherText(kPathValue));
    auto const version = ReadValue(key, LauncherText(kVersionValue));
    if (!program || !folder || !version)
        return false;
    // Versions compare as unsigned 32-bit numbers, so that 32768 and above stay newer.
    if (GetInstalledVersion() >= LeadingNumber(*version))
        return false;
    if (RunProgram(*program, *folder, nullptr, SW_SHOWNORMAL))
        return true;
    AfxMessageBox(kUpdaterFailed);
    return false;
}

// A missing command line and a failed start share one message and leave the window open; the
// launcher ends only when the uninstaller has started.
void LauncherDialog::Uninstall()
{
    using namespace LauncherString;
    auto const commandLine = ReadValue(LauncherText(kUninstallKey), LauncherText(kUninstallStringValue));
    if (commandLine && RunUninstaller(*commandLine) != 0) {
        End();
        return;
    }
    AfxMessageBox(kUninstallFailed);
}

void LauncherDialog::OpenSupportText(UINT file, UINT notFound, UINT noViewer, UINT notOpened)
{
    using namespace LauncherString;
    // The support texts lie beside the launcher, whatever the current folder.
    CString const path = LauncherFolder() + "\\" + LauncherText(file);
    // The returned HINSTANCE is no real handle but a number, hence the cast to an integer before
    // it is compared.
    auto const result = reinterpret_cast<INT_PTR>(
        ShellExecuteA(m_hWnd, LauncherText(kOpenVerb), path, nullptr, nullptr, SW_SHOWNORMAL));
    if (result > static_cast<INT_PTR>(kResultLimit))
        return;
    // The general message stands unless the code tells more: a missing file or path gives
    // notFound, a file type without a program gives noViewer, and a refused access, for example,
    // keeps notOpened.
    UINT message = notOpened;
    if (result == SE_ERR_FNF || result == SE_ERR_PNF)
        message = notFound;
    else if (result == SE_ERR_NOASSOC)
        message = noViewer;
    MessageBox(LauncherText(message), LauncherText(kTitle), MB_OK | MB_ICONEXCLAMATION);
}

void LauncherDialog::OpenWebPage(UINT address)
{
    using namespace LauncherString;
    CString const page = LauncherText(address);
    // Only web pages go to the shell; its answer is not looked at.
    if (IsWebAddress(page))
        ShellExecuteA(m_hWnd, LauncherText(kOpenVerb), page, nullptr, nullptr, SW_SHOWNORMAL);
}
