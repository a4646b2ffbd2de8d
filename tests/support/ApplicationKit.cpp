/*
 * Provides the application, the script classes and the installed files that let a test start the
 * whole program. The script written by WriteConfig names the classes registered here, so loading
 * it creates the logging font cache and the spy viewport. Both add a line to one shared log when
 * they are made and deleted, listing what else exists at that moment, which lets a test check the
 * order of start-up and shutdown. The viewport and screen classes record calls before passing them
 * on to their bases.
 */
#include "tests/support/ApplicationKit.h"

#include "tests/support/TemporaryDrives.h"

#include "app/display/FontCache.h"
#include "engine/ClassRegistrar.h"
#include "engine/MessengerError.h"
#include "framework/core/Application.h"
#include "framework/core/Error.h"
#include "framework/core/Win32EngineHook.h"
#include "framework/graphics/directx/DirectXEngineHook.h"
#include "framework/media/QuickTimeEngineHook.h"
#include "framework/graphics/GraphicSystem.h"
#include "framework/graphics/ViewportSettings.h"

#include <win32/registry.h>
#include <win32/user.h>

#include <cctype>
#include <cstring>

namespace fs = std::filesystem;
using Ravo::Omk::Rect;
using Ravo::Omk::String;

namespace {

// Set only at the end of a successful Init. The destructor clears it only when it still points to
// the object being deleted, so an older viewport going away does not hide a newer one.
SpyViewport* s_lastViewport = nullptr;

// The flag is raised after the "made" line is logged and lowered before the "deleted" line, so the
// font cache does not list itself in either.
bool s_fontCacheExists = false;

// What exists of the running application, in the order start-up makes it.
std::string WhatExists()
{
    MultimediaApplication* const application = MultimediaApplication::GetApplication();
    // The hooks and windows are looked up globally and can be found without an application; the
    // entries that ask the application are simply false when there is none.
    std::pair<char const*, bool> const parts[] = {
        { "systems", application != nullptr && application->GetStorageSystem() != nullptr },
        { "game folder", application != nullptr && application->GetGamePath() != nullptr },
        { "Win32 hook", Ravo::Omk::Win32EngineHook::Installed() != nullptr },
        { "hidden window", FindWindowA("Quiltrix Mutex Window Class", "Vorlund") != nullptr },
        { "DirectX hook", Ravo::Omk::DirectXEngineHook::Installed() != nullptr },
        { "main window", FindWindowA(Ravo::Omk::Win32EngineHook::kWindowClassName, "Main Window") != nullptr },
        { "QuickTime hook", Ravo::Omk::QuickTimeEngineHook::Instance() != nullptr },
        { "bitmap cache", application != nullptr && application->GetBitmapCache() != nullptr },
        { "font cache", s_fontCacheExists },
        { "viewport", application != nullptr && application->GetViewport() != nullptr },
        { "user settings", application != nullptr && application->GetUserSettings() != nullptr },
    };
    std::string text;
    // Names are joined with ", " and missing parts leave no gap: with only the systems and the
    // main window the text is "systems, main window".
    for (auto const& [name, exists] : parts) {
        if (exists)
            text += text.empty() ? name : std::string(", ") + name;
    }
    return text;
}

// The application's font cache, logging when it is made and deleted.
class LoggingFontCache : public FontCache {
public:
    LoggingFontCache(String const& name, Messenger* parent, Script* script)
        : FontCache(name, parent, script)
    {
        ScriptObjectLog().push_back("font cache made: " + WhatExists());
        s_fontCacheExists = true;
    }
    ~LoggingFontCache() override
    {
        s_fontCacheExists = false;
        ScriptObjectLog().push_back("font cache deleted: " + WhatExists());
    }
};

// Init runs after the constructor because it is virtual and needs the finished object. An object
// whose Init fails is deleted here, so the caller gets either a ready object or null.
template <class T>
Messenger* Create(String const& name, Messenger* parent, Script* script)
{
    auto* const object = new T(name, parent, script);
    if (object->Init())
        return object;
    delete object;
    return nullptr;
}

// These objects register the classes during static initialisation, before main. The names must
// match the "Class" values in the scripts below.
ClassRegistrar const s_fontCache(String("LoggingFontCache"), &Create<LoggingFontCache>);
ClassRegistrar const s_viewport(String("SpyViewport"), &Create<SpyViewport>);

constexpr char kSpyViewport[] = "Class = SpyViewport\r\n";
// The sections that tests do not vary. The action leads from "Start" to "Bye" on 0, so the graph
// needs the "Start" section that WriteConfig adds.
constexpr char kDefaultConfig[] = "[Fonts]\r\nClass = LoggingFontCache\r\n\r\n"
                                  "[Graph]\r\nClass = NavigationStateGraph\r\nStartState = Start\r\nEndState = Bye\r\n"
                                  "Action = Start, 0, Bye\r\n\r\n"
                                  "[Bye]\r\nClass = NavigationState\r\n\r\n";

}

TestApplication::TestApplication()
    : MultimediaApplication(String("TestApp"))
{
    SetProductName(String("Vorlund"));
}

TestApplication::~TestApplication() = default;

String const& TestApplication::GetClassName() const
{
    static String const name("TestApp");
    return name;
}

String const& TestApplication::GetConfigScriptName() const
{
    static String const name("config.ini");
    return name;
}

String const& TestApplication::GetTextLocaleName() const
{
    static String const name("Vorlund.loc");
    return name;
}

// Accepts any text that begins with the mark, ignoring case: "art. 6152 B" matches, "Art. 615" is
// too short.
bool TestApplication::MatchesProductIdent(String const& text) const
{
    char const mark[] = "Art. 6152";
    if (text.Length() < std::strlen(mark))
        return false;
    for (std::size_t i = 0; i < std::strlen(mark); ++i) {
        // The casts matter because tolower is undefined for negative values, which a plain char
        // can hold.
        if (std::tolower(static_cast<unsigned char>(text.CStr()[i])) != std::tolower(static_cast<unsigned char>(mark[i])))
            return false;
    }
    return true;
}

bool RecordingScreen::Blit(Rect const* destination, Graphic* source, Rect const* sourceRect, std::uint32_t op)
{
    // Recorded before the base is called, so a failing present counts too. The destination is
    // dereferenced and must not be null here.
    blits.push_back(*destination);
    return Graphic::Blit(destination, source, sourceRect, op);
}

bool RecordingDXViewport::CopyToScreen(std::uint32_t index, bool alternate)
{
    copies.push_back(index);
    return DXViewport::CopyToScreen(index, alternate);
}

void RecordingDXViewport::OnClose(bool* allow)
{
    *allow = false;
    if (MultimediaApplication* const application = MultimediaApplication::GetApplication())
        application->Quit();
}

SpyViewport::SpyViewport(String const& name, Messenger* parent, Script* script)
    : Messenger(name, parent, script)
{
}

std::vector<std::string>& ScriptObjectLog()
{
    // The list lives as long as the process, so lines of an earlier application stay in it until a
    // test clears them.
    static std::vector<std::string> log;
    return log;
}

SpyViewport::~SpyViewport()
{
    // This is logged even when Init failed, so a "deleted" line can appear without a "made" line
    // before it.
    ScriptObjectLog().push_back("viewport deleted: " + WhatExists());
    if (s_lastViewport == this)
        s_lastViewport = nullptr;
}

SpyViewport* SpyViewport::Last()
{
    return s_lastViewport;
}

String const& SpyViewport::GetClassName() const
{
    static String const name("SpyViewport");
    return name;
}

bool SpyViewport::Init()
{
    if (!Messenger::Init())
        return false;
    Ravo::Omk::ViewportSettings const settings(String("Vorlund"), Ravo::Omk::Point(0, 0), true,
        Ravo::Omk::Point(640, 480), true, false, false, true, false, 0, 1, 2, 1, false, true);
    // The viewport has to be open before its graphics: index 0 becomes the screen, index 1 the
    // back graphic. A failure at any step skips the rest, and neither Last nor the log learns of
    // this object.
    if (!m_viewport.Open(&settings, Ravo::Omk::GraphicSystem::kId) || !m_screen.Open(&m_viewport, 0, false)
        || !m_back.Open(&m_viewport, 1, false))
        return false;
    s_lastViewport = this;
    ScriptObjectLog().push_back("viewport made: " + WhatExists());
    return true;
}

void SpyViewport::Paint(Ravo::Omk::Graphic&, Rect& painted)
{
    ++paints;
    // Nothing is drawn; the area set by the test is reported as painted.
    painted = dirty;
}

void SpyViewport::DrawCursor(Rect& covered)
{
    ++cursorDraws;
    // Without a clip rectangle the value from an earlier draw stays.
    if (Rect const* const clip = m_back.ClipRect())
        clipWhileDrawing = *clip;
    covered = cursorAt;
}

bool SpyViewport::CreateChildControls(Script*, String const&, String const&, Messenger*,
                                      Ravo::Omk::BasicVector<Control*>&, GraphicalControl*)
{
    // Reports success without adding a control to the list.
    return true;
}

InstalledTitle::InstalledTitle(fs::path cFolder)
    : c(std::move(cFolder))
    , game(c / "Game")
{
}

// Creates the key when it does not exist yet, so it also works on an empty registry.
bool InstalledTitle::SetRegistryValue(char const* name, std::string const& value)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Ravo Software\\Products\\Vorlund\\System", 0, nullptr, 0,
            KEY_WRITE, nullptr, &key, nullptr)
        != ERROR_SUCCESS)
        return false;
    // The size of a REG_SZ value includes the terminating zero: "C:\Game" has 7 characters and is
    // stored as 8 bytes.
    bool const set = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<BYTE const*>(value.c_str()),
                         DWORD(value.size() + 1))
        == ERROR_SUCCESS;
    RegCloseKey(key);
    return set;
}

// Opens the key without creating it, so a missing key gives false, just as a missing value does.
bool InstalledTitle::DeleteRegistryValue(char const* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Ravo Software\\Products\\Vorlund\\System", 0, KEY_SET_VALUE, &key)
        != ERROR_SUCCESS)
        return false;
    bool const deleted = RegDeleteValueA(key, name) == ERROR_SUCCESS;
    RegCloseKey(key);
    return deleted;
}

bool InstalledTitle::Install() const
{
    for (char const* folder : { "Game", "Shared", "User", "Temp" })
        fs::create_directories(c / folder);
    WriteConfig();
    WriteTestFile(game / "Vorlund.loc", "");
    // The registry holds paths as the program sees them on drive C, while the files above are
    // written through the real folder behind it. The first value that cannot be set ends the chain
    // with false.
    return SetRegistryValue("GamePath", "C:\\Game") && SetRegistryValue("SharedPath", "C:\\Shared")
        && SetRegistryValue("UserPath", "C:\\User");
}

void InstalledTitle::WriteConfig(std::string const& appLines, std::string const& startLines,
                                 std::string const& viewportLines, std::string const& moreSections) const
{
    // The added lines follow directly on the section's own keys and so belong to it. They need
    // their own CRLF at the end.
    std::string const app = "[App]\r\nFonts = Fonts\r\nViewport = Viewport\r\nGraph = Graph\r\n" + appLines + "\r\n";
    std::string const start = "[Start]\r\nClass = NavigationState\r\n" + startLines + "\r\n";
    std::string const viewport
        = "[Viewport]\r\n" + (viewportLines.empty() ? std::string(kSpyViewport) : viewportLines) + "\r\n";
    // moreSections comes last and must open with a section header, or its first lines would fall
    // into "Start".
    WriteTestFile(game / "config.ini", app + viewport + kDefaultConfig + start + moreSections);
}
