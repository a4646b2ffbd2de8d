#pragma once
// The user accounts on a user folder that the caller gives in place of the application's,
// for the tests, the fuzz target and the benchmark.

#include "framework/storage/Path.h"
#include "product/UserControl.h"

class FolderUserControl : public UserControl {
public:
    // The control "Users" under the parent from the script, on the folder (not owned; a path
    // whose pending name is the folder).
    FolderUserControl(Messenger* parent, Script* script, Ravo::Omk::Path const* folder)
        : UserControl(Ravo::Omk::String("Users"), parent, script)
        , m_folder(folder)
    {
    }

protected:
    Ravo::Omk::Path const* GetUserFolder() const override { return m_folder; }

private:
    Ravo::Omk::Path const* m_folder;
};
