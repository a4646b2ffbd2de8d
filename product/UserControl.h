#pragma once

#include "engine/Control.h"

#include <cstdint>

namespace Ravo::Omk {
class Path;
}

// A control without a picture that keeps the user accounts: one file per account in the
// user folder, "<n>.ini" with the smallest free number n, holding the login name as "User"
// in the unnamed section and the user's settings after it. Names are compared exactly, case
// and all. Logging in makes the account's file the application's user settings. Each
// message takes a variable, Key(Section), and returns true whatever happened; a failure is
// reported (MessengerError::kGeneralFailure) and the operation returns false:
// - "ListUsersVar": each account's name in turn into the variable, a "User" to the parent
//   after each; a file that does not load ends the listing.
// - "SetUserVar": logs in the name of the variable, without trailing blanks, making the
//   account when there is none.
// - "GetUserVar": the logged-in user's name into the variable.
// - "DeleteUserVar": deletes the account of the name, without trailing blanks; the
//   logged-in user's settings are saved and closed first.
// A name that is empty or blank, or that holds a control character, '"' or '\' is refused
// at login: it would be taken apart on the command lines that the name is passed on. So is
// a name that begins with a blank, which its file would give back in quotes. A file
// larger than kMaxUserFileSize is not read: it is reported and counts as one that does not
// load. A "*.ini" file without "User" belongs to no account and is never overwritten.
class UserControl : public Control {
public:
    // The largest user file that is read, in bytes.
    static constexpr std::uint64_t kMaxUserFileSize = 64 * 1024;

    // The control under the parent (not owned) from its script (not owned; may be null).
    UserControl(Ravo::Omk::String const& name, Messenger* parent, Script* script);
    ~UserControl() override;

    // "UserControl".
    Ravo::Omk::String const& GetClassName() const override;
    // The control's Init, then true only with a defining script; a failed Init of the
    // control is reported.
    bool Init() override;
    // "ListUsersVar", "SetUserVar", "GetUserVar" and "DeleteUserVar" with their one
    // argument, nothing without it; true. Other messages go to the control.
    bool HandleMessage(Fragment const& message, Messenger* sender) override;

    // The operations of the messages, on the variable of the section and key.
    virtual bool ListUsers(Ravo::Omk::String const& section, Ravo::Omk::String const& key);
    virtual bool SetUser(Ravo::Omk::String const& section, Ravo::Omk::String const& key);
    virtual bool GetUser(Ravo::Omk::String const& section, Ravo::Omk::String const& key);
    virtual bool DeleteUser(Ravo::Omk::String const& section, Ravo::Omk::String const& key);

    // True for a name that may be logged in (see the class).
    static bool IsValidUserName(Ravo::Omk::String const& name);

protected:
    // The user folder, as a path whose pending name is the folder: the application's; null
    // without one.
    virtual Ravo::Omk::Path const* GetUserFolder() const;

private:
    // The file of the account of the name; false when there is none (files that do not load
    // are passed over).
    bool FindUserFile(Ravo::Omk::String const& name, Ravo::Omk::Path& path);
    // A new account file of the name under the smallest free number.
    bool CreateUserFile(Ravo::Omk::String const& name, Ravo::Omk::Path& path);
};

// The creator of the class "UserControl": the control after its Init, or null after the
// Init's report. The caller owns the object; its parent owns it once it is linked.
Messenger* CreateUserControl(Ravo::Omk::String const& name, Messenger* parent, Script* script);
