/*
 * Keeps user accounts as numbered files in one folder and serves script messages that list, log
 * in, name and delete users. HandleMessage splits the message's argument into a section and key
 * and calls the matching operation, which exchanges the name with the script through that
 * variable. File names say nothing about the user, so login and deletion find an account by
 * loading the files in turn and comparing the stored names. The control itself holds no account
 * state: the folder is opened afresh for each scan, and the logged-in user's settings belong to
 * the application.
 */
#include "product/UserControl.h"

#include "app/MultimediaApplication.h"
#include "engine/ClassRegistrar.h"
#include "engine/Config.h"
#include "engine/KeywordIds.h"
#include "engine/MessengerApplication.h"
#include "engine/MessengerError.h"
#include "engine/SettingReference.h"
#include "framework/core/Error.h"
#include "framework/storage/Descriptor.h"
#include "framework/storage/Directory.h"
#include "framework/storage/Path.h"

#include <cstdio>
#include <memory>
#include <vector>

using Ravo::Omk::BasicList;
using Ravo::Omk::Descriptor;
using Ravo::Omk::Directory;
using Ravo::Omk::Path;
using Ravo::Omk::String;

namespace {

String const& UserControlClassName()
{
    // Local to the function, so that the name exists when s_registrar is constructed during static
    // initialisation.
    static String const name("UserControl");
    return name;
}

ClassRegistrar const s_registrar(UserControlClassName(), &CreateUserControl);

// The values from 0 up index the operations table in HandleMessage, so a new message needs its
// entry at the same place there. Other is -1 and must be turned away before the lookup.
enum class Message : int { ListUsersVar = 0, SetUserVar = 1, GetUserVar = 2, DeleteUserVar = 3, Other = -1 };

KeywordIds<Message> const& Messages()
{
    static KeywordIds<Message> const table = [] {
        KeywordIds<Message> messages;
        messages.Add("ListUsersVar", Message::ListUsersVar);
        messages.Add("SetUserVar", Message::SetUserVar);
        messages.Add("GetUserVar", Message::GetUserVar);
        messages.Add("DeleteUserVar", Message::DeleteUserVar);
        messages.SetDefaultId(Message::Other);
        return messages;
    }();
    return table;
}

// The key of the login name in the unnamed section of a user file.
String const& UserKey()
{
    static String const key("User");
    return key;
}

bool Fail(String const& context)
{
    // The context, a file name or a key, is what tells one report from another.
    return Ravo::Omk::ReportFailure(MessengerError::kGeneralFailure, context);
}

String WithoutTrailingBlanks(String const& name)
{
    std::uint32_t length = name.Length();
    // The length is tested first, so a name of blanks alone ends as an empty string without a read
    // before its start. Only spaces at the end go: "Ann  " becomes "Ann", while " Ann" stays as it
    // is.
    while (length > 0 && name.At(length - 1) == ' ')
        --length;
    return name.Substr(0, length);
}

// The user folder, open, and its "*.ini" files in the order the listing gives them.
class UserFolder {
public:
    // False after a report when there is no user folder or it does not open.
    bool Open(Path const* folder)
    {
        // The other methods work on m_directory, so they may be used only after this has returned
        // true.
        if (folder == nullptr || !m_directory.Open(*folder, false))
            return Fail(String("UserPath"));
        return true;
    }

    // The files "*.ini", folders left out.
    std::vector<Descriptor> Files() const
    {
        BasicList<Descriptor*> listed;
        m_directory.Enumerate(String("*.ini"), listed);
        std::vector<Descriptor> files;
        for (Descriptor* entry : listed) {
            // The listing hands over its entries, so each one is owned here at once; folders that
            // are left out are freed as well.
            std::unique_ptr<Descriptor> const owned(entry);
            if (!entry->m_isDirectory)
                files.push_back(*entry);
        }
        return files;
    }

    Path PathOf(String const& name) const { return Path(&name, &m_directory); }

    Directory const& GetDirectory() const { return m_directory; }

private:
    Directory m_directory;
};

enum class Loaded { Yes, No, TooLarge };

// Loads the listed file into the settings; a file above the size bound is not read.
Loaded LoadUserFile(UserFolder const& folder, Descriptor const& file, Config& settings)
{
    // The size comes from the listing, so a file that is too large is turned down before any of it
    // is loaded. A file of exactly 65536 bytes is still read.
    if (file.m_size > UserControl::kMaxUserFileSize)
        return Loaded::TooLarge;
    return settings.Load(folder.PathOf(file.m_name)) ? Loaded::Yes : Loaded::No;
}

}

UserControl::UserControl(String const& name, Messenger* parent, Script* script)
    : Control(name, parent, script)
{
}

UserControl::~UserControl() = default;

String const& UserControl::GetClassName() const
{
    return UserControlClassName();
}

bool UserControl::Init()
{
    if (!Control::Init())
        return MessengerError::Fail();
    return GetDefiningScript() != nullptr;
}

bool UserControl::HandleMessage(Fragment const& message, Messenger* sender)
{
    Message const id = Messages().Find(message.Text());
    if (id == Message::Other)
        return Control::HandleMessage(message, sender);
    if (message.Children().empty())
        return true;
    // The operations in the order of the messages' ids.
    using Operation = bool (UserControl::*)(String const&, String const&);
    static Operation const operations[]
        = { &UserControl::ListUsers, &UserControl::SetUser, &UserControl::GetUser, &UserControl::DeleteUser };
    // The result of the call is dropped: the operations report their own failures, and the sender
    // gets true either way.
    SettingReference const variable(message.Children().front());
    (this->*operations[static_cast<int>(id)])(variable.section, variable.key);
    return true;
}

bool UserControl::ListUsers(String const& section, String const& key)
{
    UserFolder folder;
    if (!folder.Open(GetUserFolder()))
        return false;
    // The list is complete before the first message goes out, so a file that the parent adds while
    // handling "User" does not appear in this run.
    for (Descriptor const& file : folder.Files()) {
        Config settings;
        Loaded const loaded = LoadUserFile(folder, file, settings);
        if (loaded != Loaded::Yes)
            return Fail(file.m_name);
        String name;
        // A file without a login name is skipped, whereas one that does not load has already ended
        // the listing above.
        if (!settings.GetValue(String(), UserKey(), name))
            continue;
        // The variable must be set before the message is sent, since the parent finds the name
        // there; the next account overwrites it.
        if (!SetVar(section, key, name))
            return MessengerError::Fail();
        SendMessage(UserKey(), String());
    }
    return true;
}

bool UserControl::SetUser(String const& section, String const& key)
{
    String name;
    if (!GetVar(section, key, name))
        return MessengerError::Fail();
    // Trimmed before the check and the search, so that "Ann " and "Ann" are one account.
    name = WithoutTrailingBlanks(name);
    if (!IsValidUserName(name))
        return Fail(UserKey());
    Path path;
    // Either call leaves the file in path, so the login below is the same for an old and a new
    // account.
    if (!FindUserFile(name, path) && !CreateUserFile(name, path))
        return MessengerError::Fail();
    MessengerApplication* const application = MessengerApplication::GetApplication();
    if (application == nullptr || !application->OpenUserSettings(path))
        return MessengerError::Fail();
    return true;
}

bool UserControl::GetUser(String const& section, String const& key)
{
    MessengerApplication* const application = MessengerApplication::GetApplication();
    // The name comes from the open settings, not from the folder, so with nobody logged in this is
    // a reported failure.
    Config const* const settings = application != nullptr ? application->GetUserSettings() : nullptr;
    String name;
    if (settings == nullptr || !settings->GetValue(String(), UserKey(), name))
        return MessengerError::Fail();
    return SetVar(section, key, name) || MessengerError::Fail();
}

bool UserControl::DeleteUser(String const& section, String const& key)
{
    String name;
    if (!GetVar(section, key, name))
        return MessengerError::Fail();
    // Trimmed as at login, so that the account that a name logs in is the one it deletes.
    name = WithoutTrailingBlanks(name);
    MessengerApplication* const application = MessengerApplication::GetApplication();
    if (application != nullptr && application->GetUserSettings() != nullptr) {
        String current;
        if (!application->GetUserSettings()->GetValue(String(), UserKey(), current))
            return MessengerError::Fail();
        // Has to come before the file is deleted: saving the settings afterwards could bring the
        // account's file back.
        if (current == name)
            application->SaveUserSettings();
    }
    Path path;
    // An account that does not exist needs no deleting, so this counts as success.
    if (!FindUserFile(name, path))
        return true;
    return path.m_directory->Delete(path.m_name) || MessengerError::Fail();
}

// The test for an empty name comes first, so that the first character is looked at only when there
// is one.
bool UserControl::IsValidUserName(String const& name)
{
    // A leading blank would not come back from the file: the file keeps such a value in quotes.
    if (WithoutTrailingBlanks(name).IsEmpty() || name.At(0) == ' ')
        return false;
    for (std::uint32_t index = 0; index < name.Length(); ++index) {
        // Unsigned, because a plain char may be signed: bytes from 0x80 up would then be negative,
        // fall below 0x20 and be refused as control characters.
        auto const character = static_cast<unsigned char>(name.At(index));
        if (character < 0x20 || character == 0x7F || character == '"' || character == '\\')
            return false;
    }
    return true;
}

Path const* UserControl::GetUserFolder() const
{
    MultimediaApplication* const application = MultimediaApplication::GetApplication();
    return application != nullptr ? application->GetUserPath() : nullptr;
}

bool UserControl::FindUserFile(String const& name, Path& path)
{
    UserFolder folder;
    if (!folder.Open(GetUserFolder()))
        return false;
    for (Descriptor const& file : folder.Files()) {
        Config settings;
        Loaded const loaded = LoadUserFile(folder, file, settings);
        // Only the oversized file is reported here, and the search goes on past it, unlike in
        // ListUsers, which stops.
        if (loaded == Loaded::TooLarge)
            Fail(file.m_name);
        String user;
        // The value is asked for only when the file has loaded. The comparison is exact, and if
        // two files hold the same name, the first in the listing wins.
        if (loaded != Loaded::Yes || !settings.GetValue(String(), UserKey(), user) || user != name)
            continue;
        path = folder.PathOf(file.m_name);
        return true;
    }
    return false;
}

bool UserControl::CreateUserFile(String const& name, Path& path)
{
    UserFolder folder;
    if (!folder.Open(GetUserFolder()))
        return false;
    // With "0.ini" and "2.ini" present the new file is "1.ini". Any existing file of that name
    // blocks the number, whether or not it is an account. The bound ends the loop before the
    // counter can wrap around to 0.
    for (std::uint32_t number = 0; number < 0xFFFFFFFFu; ++number) {
        // Room for the longest name, "4294967294.ini", which takes 15 characters with its
        // terminator.
        char text[16];
        std::snprintf(text, sizeof text, "%u.ini", number);
        String const fileName(text);
        if (folder.GetDirectory().Exists(fileName))
            continue;
        Config settings;
        settings.SetValue(String(), UserKey(), name);
        Path const file = folder.PathOf(fileName);
        // A file that cannot be written is no account: logging in would make an unnamed one.
        if (!settings.Save(file))
            return Fail(fileName);
        path = file;
        return true;
    }
    // Reached only when every number tried is taken.
    return Fail(UserKey());
}

Messenger* CreateUserControl(String const& name, Messenger* parent, Script* script)
{
    auto control = std::make_unique<UserControl>(name, parent, script);
    // A control whose Init fails is destroyed here; otherwise release passes it to the caller.
    return control->Init() ? control.release() : nullptr;
}
