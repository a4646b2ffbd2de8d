#pragma once

#include "app/ApplicationSystems.h"
#include "app/display/DisplayServices.h"
#include "engine/ControlServices.h"
#include "engine/Fragment.h"
#include "engine/MessengerApplication.h"
#include "framework/core/ApplicationServices.h"
#include "framework/core/BasicMap.h"
#include "framework/core/BasicVector.h"
#include "framework/core/NameLess.h"
#include "framework/core/Rect.h"
#include "framework/storage/Path.h"

#include <win32/base.h>

#include <memory>

class ApplicationViewport;
class BitmapCache;
class MultimediaApplicationErrorEngine;
class TextLocale;

namespace Ravo::Omk {
class Timer;
class Volume;
}

// The full-screen multimedia application: the one object that makes every resource system,
// engine, engine hook and window of the program, reads the product's folders from the
// registry and its configuration script, makes the script objects that script names (the
// font cache, the viewport, the state graph), runs the frame loop and takes everything down
// again. Every file that a script names is found through FindFile, and scripts and locale
// tables are loaded once and shared. The product's class supplies the configuration
// script's and the locale's names and the mark of its data volume.
class MultimediaApplication : public MessengerApplication,
                              public Ravo::Omk::ApplicationServices,
                              public ControlServices,
                              public DisplayServices {
public:
    // One folder of the search path: the entry as written, as «Media(HD)» (the folder's
    // path relative to its location argument), and the folder once it was resolved.
    struct SearchPathRecord {
        Ravo::Omk::Path path;
        Fragment entry;
        bool resolved = false;
    };

    // The application object named after the class, with no systems, paths or caches;
    // records itself as the process's application. The product's class sets the product
    // name.
    explicit MultimediaApplication(Ravo::Omk::String const& className);
    // Frees the caches' containers; everything else went with DestroySystems.
    ~MultimediaApplication() override;

    // The recorded application, or null while none exists.
    static MultimediaApplication* GetApplication();

    // "MultimediaApplication".
    Ravo::Omk::String const& GetClassName() const override;

    // Refuses Win32s and Windows NT before 5 (a box of its own) and a second start (the
    // first one's main window is restored, nothing is reported); then the Messenger's and
    // the application's start. True only when that succeeded and the viewport exists.
    bool Initialise(Ravo::Omk::BasicVector<Ravo::Omk::String> const& arguments) override;

    // The configuration script's file name and the product locale's, as names for FindFile.
    virtual Ravo::Omk::String const& GetConfigScriptName() const = 0;
    virtual Ravo::Omk::String const& GetTextLocaleName() const = 0;
    // True when the text of a volume's "ident" file is the product's mark.
    virtual bool MatchesProductIdent(Ravo::Omk::String const& text) const = 0;

    // The locale table of the file that the name fragment names, loaded on the first request
    // and shared from then on (owned by the application). Null after a report:
    // MessengerError::kGeneralFailure when the file is not found or does not load.
    TextLocale* GetTextLocale(Fragment const& name) override;
    // True when the folder holds an "ident" file (its first 4 KiB read) whose text, up to
    // its first zero byte, MatchesProductIdent accepts. No report of its own.
    virtual bool IsProductVolume(Ravo::Omk::Path const& folder);
    // Asks the user to insert the product's CD; true for OK, false for Cancel.
    virtual bool PromptForCD();
    // The folder that the name fragment's location argument names, compared without regard
    // to case: "HD" the game folder, "CD" the data volume (asking for the CD when none is
    // known), "Shared" and "User" those folders. Null for no or another argument, or when
    // that folder is missing. Owned by the application.
    virtual Ravo::Omk::Path* ResolvePathPrefix(Fragment const& name);

    // The file that the name fragment names: its text is a path relative to the folder
    // tried ('/' between folders, or a volume name and ':' in front); its location
    // argument picks the folder, else the search path is walked in order. What is found is
    // kept under the name's text alone, whatever the location. False after a report:
    // MultimediaApplicationError::kFileNotFound with the name written back, or
    // MessengerError::kGeneralFailure for an empty name.
    bool FindFile(Fragment const& name, Ravo::Omk::Path& path) override;
    // The script cache of the Messenger application, which serves the display layer too.
    Script* GetScript(Fragment const& name, bool parseNow) override;
    // The data folder: the installed one, else the root of the first CD drive whose disc is
    // the product's, which then stays locked in its drive. When no disc is found and
    // prompt is set, the user is asked to insert it and the drives are searched again until
    // the user cancels. Null when none is found; owned by the application.
    Ravo::Omk::Path* FindDataVolume(bool prompt);

    // The product's folders (owned by the application; null when absent).
    Ravo::Omk::Path* GetGamePath() const { return m_gamePath.get(); }
    Ravo::Omk::Path* GetSharedPath() const { return m_sharedPath.get(); }
    Ravo::Omk::Path* GetUserPath() const { return m_userPath.get(); }
    // The product locale, or null before it is loaded (owned by the locale cache).
    TextLocale* GetProductLocale() const { return m_productLocale; }
    // The viewport, or null.
    ApplicationViewport* GetViewport() const { return m_viewport.get(); }
    // The bitmap cache (owned by the application), or null before start-up made it.
    BitmapCache* GetBitmapCache() override { return m_bitmapCache.get(); }
    // The main window's handle, found through the viewport; null without one.
    HWND GetMainWindowHandle() const;
    Ravo::Omk::String const& GetProductName() const { return m_productName; }
    // The search path's records, in order.
    Ravo::Omk::BasicVector<std::unique_ptr<SearchPathRecord>> const& GetSearchPath() const { return m_searchPath; }

    // The systems of the running program, null before CreateSystems made them and after
    // DestroySystems.
    Ravo::Omk::ErrorSystem* GetErrorSystem() override;
    Ravo::Omk::GraphicSystem* GetGraphicSystem() override;
    Ravo::Omk::ImageSystem* GetImageSystem() override;
    Ravo::Omk::MovieSystem* GetMovieSystem() override;
    Ravo::Omk::SoundSystem* GetSoundSystem() override;
    Ravo::Omk::StorageSystem* GetStorageSystem() override;
    Ravo::Omk::TimerSystem* GetTimerSystem() override;
    Ravo::Omk::InputDeviceSystem* GetInputDeviceSystem() override;

    // The screen's controls are made by the viewport; without one there is none to make.
    bool HasViewport() override;
    GraphicalControl* GetRootControl() override;
    bool CreateChildControls(Script* script, Ravo::Omk::String const& section, Ravo::Omk::String const& key,
                             Messenger* parent, Ravo::Omk::BasicVector<Control*>& controls,
                             GraphicalControl* drawingParent) override;

    // One pass of the frame loop: the message pump, the systems and the graph (each behind
    // its frame-rate gate), the end check, then drawing and presenting behind the drawing
    // gate.
    void RunFrame() override;

protected:
    void SetProductName(Ravo::Omk::String const& name) { m_productName = name; }

    // Every system, engine, hook and window, the product's folders, the configuration
    // script, the search path, the font cache and the viewport, the frame-rate timers, in
    // that order. False after a report at the first step that fails (the search path is
    // built in any case); DestroySystems frees whatever exists.
    bool CreateSystems() override;
    // Saves the user's settings and frees everything in the reverse order, skipping what does
    // not exist; false when a system, engine or hook could not be taken down (reported).
    bool DestroySystems() override;
    // The graph that the configuration's "Graph" key names; false after
    // MessengerError::kGeneralFailure when it is not exactly one name or no state graph.
    bool CreateStateGraph() override;
    // The timers count; behind the MaxSystemFPS gate the movie services, the systems and
    // the viewport's input.
    void UpdateSystems() override;
    // Behind the MaxGraphFPS gate, the graph.
    void UpdateGraph() override;

    // Reports a script that does not load as MultimediaApplicationError::kScriptUnreadable.
    void ReportUnreadableScript(Ravo::Omk::String const& key) override;

    // The steps of CreateSystems that read the product's files, each false after its
    // report: the folders from the registry and the product locale; the configuration
    // script and its debug level; the search path.
    bool ReadProductPaths();
    bool LoadConfiguration();
    bool BuildSearchPath();

private:
    using Locales = Ravo::Omk::BasicMap<Ravo::Omk::String, std::unique_ptr<TextLocale>, Ravo::Omk::NameLess>;
    using FoundFiles = Ravo::Omk::BasicMap<Ravo::Omk::String, Ravo::Omk::Path, Ravo::Omk::NameLess>;

    // Start-up steps, each false after its report.
    bool ReadDataPath();
    bool CreateWindows();
    bool CreateScriptObjects();
    bool CreateFrameTimers();
    // The folder of that registry value ("System\GamePath"), which must exist; null after
    // MultimediaApplicationError::kRegistryValueUnreadable or the given code.
    std::unique_ptr<Ravo::Omk::Path> ReadRequiredFolder(char const* value, Ravo::Omk::ErrorId missing);
    // The first "App" value of the key as a signed decimal number; 0 when it is missing.
    long ReadNumber(char const* key) const;
    // Adopts the open volume and its root as the data volume and the data path.
    void AdoptDataVolume(Ravo::Omk::Volume const& volume, Ravo::Omk::Path const& root);
    // Looks the name's text up in the folder; true with path naming the file.
    static bool FindIn(Ravo::Omk::Path const& folder, Ravo::Omk::String const& text, Ravo::Omk::Path& path);
    // Stores what was found under the name's text.
    bool Found(Ravo::Omk::String const& text, Ravo::Omk::Path const& found, Ravo::Omk::Path& path);
    void DrawFrame();

    Ravo::Omk::String m_productName;
    ApplicationSystems m_systems;
    MultimediaApplicationErrorEngine* m_errorEngine = nullptr;
    std::unique_ptr<ApplicationViewport> m_viewport;
    std::unique_ptr<BitmapCache> m_bitmapCache;
    std::unique_ptr<Messenger> m_fontCache;
    Ravo::Omk::Rect m_cursorRect;
    std::unique_ptr<Ravo::Omk::Timer> m_systemTimer;
    std::unique_ptr<Ravo::Omk::Timer> m_graphTimer;
    std::unique_ptr<Ravo::Omk::Timer> m_drawTimer;
    std::unique_ptr<Ravo::Omk::Path> m_gamePath;
    std::unique_ptr<Ravo::Omk::Path> m_dataPath;
    std::unique_ptr<Ravo::Omk::Path> m_sharedPath;
    std::unique_ptr<Ravo::Omk::Path> m_userPath;
    std::unique_ptr<Ravo::Omk::Volume> m_dataVolume;
    Script* m_config = nullptr;
    TextLocale* m_productLocale = nullptr;
    Ravo::Omk::BasicVector<std::unique_ptr<SearchPathRecord>> m_searchPath;
    FoundFiles m_foundFiles;
    Locales m_locales;
    HANDLE m_instanceMutex = nullptr;
    HWND m_instanceWindow = nullptr;
    // The instance under which the hidden window's class is registered; null while it is not.
    HINSTANCE m_instanceClassInstance = nullptr;
    HCURSOR m_invisibleCursor = nullptr;
    bool m_win32Hook = false;
    Ravo::Omk::ApplicationServices* m_previousServices = nullptr;
    ControlServices* m_previousControlServices = nullptr;
    DisplayServices* m_previousDisplayServices = nullptr;
    bool m_servicesInstalled = false;
};
