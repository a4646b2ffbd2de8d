#pragma once
// The multimedia application as tests and benchmarks start it, on a title that the
// installer has left on drive C: the game, shared, user and temporary folders, the
// product's registry values, a configuration script and an empty locale. The script
// classes of the start are "LoggingFontCache", the font cache logging when it is made and
// deleted, and "SpyViewport", which stands in for the display's viewport: it opens the
// display on the main window and records what the frame loop asks of it.

#include "app/MultimediaApplication.h"
#include "app/display/ApplicationViewport.h"
#include "framework/core/Rect.h"
#include "framework/graphics/Graphic.h"
#include "framework/graphics/directx/DXViewport.h"

#include <filesystem>
#include <string>
#include <vector>

// The product's application as the tests start it: "Vorlund", its files "config.ini" and
// "Vorlund.loc", the mark "Art. 6152".
class TestApplication : public MultimediaApplication {
public:
    TestApplication();
    ~TestApplication() override;

    Ravo::Omk::String const& GetClassName() const override;
    Ravo::Omk::String const& GetConfigScriptName() const override;
    Ravo::Omk::String const& GetTextLocaleName() const override;
    bool MatchesProductIdent(Ravo::Omk::String const& text) const override;

    using MultimediaApplication::CreateStateGraph;
    using MultimediaApplication::CreateSystems;
    using MultimediaApplication::DestroySystems;
};

// The screen that the application draws on, recording every present.
class RecordingScreen : public Ravo::Omk::Graphic {
public:
    using Graphic::Blit;
    bool Blit(Ravo::Omk::Rect const* destination, Graphic* source, Ravo::Omk::Rect const* sourceRect,
              std::uint32_t op) override;

    std::vector<Ravo::Omk::Rect> blits;
};

// The display, recording its full presents; a close of its window is refused and asks the
// application to quit, as the screen's viewport does.
class RecordingDXViewport : public DXViewport {
public:
    using DXViewport::CopyToScreen;
    bool CopyToScreen(std::uint32_t index, bool alternate) override;
    void OnClose(bool* allow) override;

    std::vector<std::uint32_t> copies;
};

// What the font cache and the "SpyViewport" object saw exist of the application when they were
// made and deleted, one line each, as "viewport made: systems, game folder, ...".
std::vector<std::string>& ScriptObjectLog();

// A viewport whose paints and cursor moves the test sets pass by pass.
class SpyViewport : public Messenger, public ApplicationViewport {
public:
    SpyViewport(Ravo::Omk::String const& name, Messenger* parent, Script* script);
    ~SpyViewport() override;

    // The viewport made last, or null once it is gone.
    static SpyViewport* Last();

    Ravo::Omk::String const& GetClassName() const override;
    bool Init() override;

    Ravo::Omk::Viewport& GetViewport() override { return m_viewport; }
    Ravo::Omk::Graphic& GetBackGraphic() override { return m_back; }
    Ravo::Omk::Graphic& GetScreenGraphic() override { return m_screen; }
    void Update() override { ++updates; }
    void Paint(Ravo::Omk::Graphic& graphic, Ravo::Omk::Rect& painted) override;
    bool HasCursor() override { return cursor; }
    void RestoreCursor() override { ++cursorRestores; }
    void DrawCursor(Ravo::Omk::Rect& covered) override;
    GraphicalControl* GetRootControl() override { return nullptr; }
    bool CreateChildControls(Script* script, Ravo::Omk::String const& section, Ravo::Omk::String const& key,
                             Messenger* parent, Ravo::Omk::BasicVector<Control*>& controls,
                             GraphicalControl* drawingParent) override;

    // What the next paints report, and the cursor's place.
    Ravo::Omk::Rect dirty;
    bool cursor = false;
    Ravo::Omk::Rect cursorAt;

    int updates = 0;
    int paints = 0;
    int cursorRestores = 0;
    int cursorDraws = 0;
    // The back graphic's clip rectangle while the cursor was drawn.
    Ravo::Omk::Rect clipWhileDrawing;
    RecordingDXViewport m_viewport;
    RecordingScreen m_screen;
    Ravo::Omk::Graphic m_back;
};

// The installed title under the folder C: stands for: its folders, the registry values of
// the product (written through the registry of the settings in force) and the scripts.
struct InstalledTitle {
    explicit InstalledTitle(std::filesystem::path c);

    // Sets or removes a value of the product's "System" key; false when the registry refuses.
    static bool SetRegistryValue(char const* name, std::string const& value);
    static bool DeleteRegistryValue(char const* name);
    // Writes the registry values and the files of a title that starts.
    bool Install() const;
    // The configuration script with the lines added to its section "App" and to the start
    // screen's section (CRLF lines), the viewport's section (empty: the "SpyViewport") and more
    // sections at the end. The start screen stays until an "OpenAction" moves on to the end
    // screen with Progress(0).
    void WriteConfig(std::string const& appLines = {}, std::string const& startLines = {},
                     std::string const& viewportLines = {}, std::string const& moreSections = {}) const;

    std::filesystem::path c;
    std::filesystem::path game;
};
