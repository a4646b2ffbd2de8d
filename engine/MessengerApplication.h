#pragma once

#include "engine/Config.h"
#include "engine/Messenger.h"
#include "framework/core/BasicMap.h"
#include "framework/core/NameLess.h"
#include "framework/core/Win32Application.h"

namespace Ravo::Omk {
class Path;
}

// The application as the root of the object tree: a Messenger without parent or
// script that keeps the variables (in memory only) and the current user's settings
// (a file), and hands out the scripts that objects are made from. There is one per
// process.
class MessengerApplication : public Messenger, public Ravo::Omk::Win32Application {
public:
    // The root Messenger and the Win32 application of that name, no user settings; records
    // itself as the process's application.
    explicit MessengerApplication(Ravo::Omk::String const& name);
    // Deletes the scripts, the variables and open user settings without writing them (see
    // SaveUserSettings), then the children. Clears the record of the application.
    ~MessengerApplication() override;

    // The recorded application, or null while none exists.
    static MessengerApplication* GetApplication();

    // "Application".
    Ravo::Omk::String const& GetClassName() const override;
    // The Messenger's Init, which checks the name (false after its report), then the Win32
    // application's Initialise.
    bool Initialise(Ravo::Omk::BasicVector<Ravo::Omk::String> const& arguments) override;

    // The script that the name fragment (a file name and an optional location argument, as
    // «Common.ini(CD)») names, loaded on the first request (every value parsed at once with
    // parseNow, else on first use) and the same object for every later request for that
    // file. Owned by the application. Null after a report: MessengerError::kGeneralFailure
    // without context when FindFile fails, ReportUnreadableScript when it does not load.
    virtual Script* GetScript(Fragment const& name, bool parseNow);
    // The file finder, which the multimedia application provides: the path of the file
    // that the name fragment names, its directory resolved and the file name pending.
    // False after a report when there is no such file.
    virtual bool FindFile(Fragment const& name, Ravo::Omk::Path& path) = 0;
    // Makes the file the current user's settings: loads it, or creates it empty when the
    // folder does not hold it. The settings open for the same file stay as they are; other
    // open settings are saved and closed first. False after
    // MessengerError::kGeneralFailure, with no settings open, when the path's directory is
    // not resolved or the file does not load or save.
    virtual bool OpenUserSettings(Ravo::Omk::Path const& path);
    // Saves the open user settings to their file and closes them; true without open
    // settings. The settings are closed even when the save fails, which is reported (after
    // the file's own report, MessengerError::kGeneralFailure) and returns false.
    virtual bool SaveUserSettings();

    // The variables; they exist as long as the application.
    Config& GetVariables() { return m_variables; }
    // The current user's settings (owned), or null while none are open.
    Config* GetUserSettings() const { return m_userSettings; }

protected:
    // Reports a script file that does not load; the key is its full path. The base
    // reports MessengerError::kGeneralFailure with the key.
    virtual void ReportUnreadableScript(Ravo::Omk::String const& key);
    // Deletes every script loaded so far and empties the cache.
    void DeleteScripts();

private:
    using Scripts = Ravo::Omk::BasicMap<Ravo::Omk::String, Script*, Ravo::Omk::NameLess>;

    Config m_variables;
    Config* m_userSettings = nullptr;
    Scripts m_scripts;
};
