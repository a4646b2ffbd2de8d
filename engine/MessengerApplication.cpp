/*
 * Publishes one application object through which messengers reach the variables and user settings,
 * and owns the loaded scripts and the open settings store. Scripts are cached by full path and
 * live until DeleteScripts. At most one settings store is open: opening another first saves and
 * closes the current one.
 */
#include "engine/MessengerApplication.h"

#include "engine/ErrorString.h"
#include "engine/MessengerError.h"
#include "engine/Script.h"
#include "framework/core/Error.h"
#include "framework/storage/Directory.h"
#include "framework/storage/Path.h"

#include <memory>

using Ravo::Omk::BasicVector;
using Ravo::Omk::DirectoryHandle;
using Ravo::Omk::Path;
using Ravo::Omk::ReportFailure;
using Ravo::Omk::ReportFailureNull;
using Ravo::Omk::String;

namespace {

// The application constructed last, not owned; null before the first one and after that one is
// destroyed.
MessengerApplication* s_application = nullptr;

}

MessengerApplication::MessengerApplication(String const& name)
    : Messenger(name, nullptr, nullptr)
    , Win32Application(name)
{
    s_application = this;
}

MessengerApplication::~MessengerApplication()
{
    // Children still in the tree go later, in the Messenger part, so their destructors must not
    // follow the defining-script pointer to a script deleted here.
    DeleteScripts();
    // Settings still open were not saved through SaveUserSettings; they are freed unwritten,
    // as the storage they belong to may be gone.
    delete m_userSettings;
    m_userSettings = nullptr;
    // The children are deleted by the Messenger part after this; while they go, they find
    // no application rather than a destroyed one.
    if (s_application == this)
        s_application = nullptr;
}

MessengerApplication* MessengerApplication::GetApplication()
{
    return s_application;
}

String const& MessengerApplication::GetClassName() const
{
    static String const name("Application");
    return name;
}

// The application has no parent, so Init only checks the name: "Parent" or a name with a comma or
// double quote stops the start before the Win32 part runs.
bool MessengerApplication::Initialise(BasicVector<String> const& arguments)
{
    if (!Messenger::Init())
        return false;
    return Win32Application::Initialise(arguments);
}

// The cache keeps ownership of the result. parseNow counts only when the script is loaded; a
// cached script is returned as it stands.
Script* MessengerApplication::GetScript(Fragment const& name, bool parseNow)
{
    Path path;
    if (!FindFile(name, path))
        return ReportFailureNull(MessengerError::kGeneralFailure);
    String const key = path.FullText(true, false);
    auto const found = m_scripts.find(key);
    if (found != m_scripts.end())
        return found->second;

    // A script that fails to load is freed here and not cached, so the next request tries the file
    // again.
    auto script = std::make_unique<Script>();
    if (!script->Load(path, parseNow)) {
        ReportUnreadableScript(key);
        return nullptr;
    }
    return m_scripts.emplace(key, script.release()).first->second;
}

void MessengerApplication::ReportUnreadableScript(String const& key)
{
    ReportFailure(MessengerError::kGeneralFailure, ErrorString().Append(key));
}

// Pointers handed out by GetScript are invalid after this; a later GetScript loads afresh.
void MessengerApplication::DeleteScripts()
{
    for (auto const& entry : m_scripts)
        delete entry.second;
    m_scripts.clear();
}

// Asking for the path already open keeps the store with its unsaved values. A failure after the
// old store is closed leaves no user settings open.
bool MessengerApplication::OpenUserSettings(Path const& path)
{
    if (m_userSettings != nullptr && SamePath(m_userSettings->GetPath(), path))
        return true;
    // A failed save has been reported; the other user's settings are opened all the same.
    SaveUserSettings();

    if (ResolvedDirectory(path) == nullptr)
        return ReportFailure(MessengerError::kGeneralFailure);
    auto settings = std::make_unique<Config>();
    // An existing file is loaded; a missing one is created by saving the empty store.
    bool const opened = path.m_directory->HasFile(path.m_name) ? settings->Load(path) : settings->Save(path);
    if (!opened)
        return ReportFailure(MessengerError::kGeneralFailure);
    m_userSettings = settings.release();
    return true;
}

// Closes the store even when saving fails, so the unsaved values are then gone. With nothing open
// it succeeds.
bool MessengerApplication::SaveUserSettings()
{
    if (m_userSettings == nullptr)
        return true;
    Path const path(m_userSettings->GetPath());
    bool const saved = m_userSettings->Save(path);
    delete m_userSettings;
    m_userSettings = nullptr;
    if (!saved)
        return ReportFailure(MessengerError::kGeneralFailure);
    return true;
}
