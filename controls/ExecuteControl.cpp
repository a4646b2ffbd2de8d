/*
 * Hands a text from a script message to the Windows shell to be opened. HandleMessage picks out
 * the two execute messages, reads their first argument and calls Execute, whose result becomes the
 * message's result. The control keeps no state between messages.
 */
#include "controls/ExecuteControl.h"

#include "engine/ClassRegistrar.h"
#include "engine/FragmentStream.h"
#include "engine/KeywordIds.h"
#include "engine/MessengerError.h"
#include "framework/core/Error.h"

#include <win32/kernel.h>
#include <win32/shell.h>
#include <win32/user.h>

#include <memory>

using Ravo::Omk::String;

namespace {

String const& ExecuteControlClassName()
{
    static String const name("ExecuteControl");
    return name;
}

// Constructing this object at static initialisation passes the class name and its creator to the
// registrar.
ClassRegistrar const s_registrar(ExecuteControlClassName(), &CreateExecuteControl);

enum class Message : int { Execute = 0, ExecuteAndWait = 1, Other = -1 };

KeywordIds<Message> const& Messages()
{
    static KeywordIds<Message> const table = [] {
        KeywordIds<Message> messages;
        messages.Add("Execute", Message::Execute);
        messages.Add("ExecuteAndWait", Message::ExecuteAndWait);
        messages.SetDefaultId(Message::Other);
        return messages;
    }();
    return table;
}

}

ExecuteControl::ExecuteControl(String const& name, Messenger* parent, Script* script)
    : Control(name, parent, script)
{
}

ExecuteControl::~ExecuteControl() = default;

String const& ExecuteControl::GetClassName() const
{
    return ExecuteControlClassName();
}

bool ExecuteControl::Init()
{
    return Control::Init() || Ravo::Omk::ReportFailure(MessengerError::kGeneralFailure);
}

bool ExecuteControl::HandleMessage(Fragment const& message, Messenger* sender)
{
    // Unknown texts map to Other and go to the base class.
    Message const id = Messages().Find(message.Text());
    if (id != Message::Execute && id != Message::ExecuteAndWait)
        return Control::HandleMessage(message, sender);
    String text;
    FragmentStream(message.Children()).ReadString(text);
    // An empty or missing text counts as handled, and the foreground window is left alone.
    if (text.Length() == 0)
        return true;
    return Execute(text, id == Message::ExecuteAndWait);
}

bool ExecuteControl::Execute(String const& text, bool /*wait*/)
{
    // The program the shell starts comes to the front over the full-screen window only
    // once that window has given up the foreground.
    SetForegroundWindow(GetDesktopWindow());
    // The empty braces zero the structure, so hProcess is null unless the shell fills it in.
    SHELLEXECUTEINFOA info {};
    info.cbSize = sizeof info;
    // The first flag keeps the shell from showing its own error box; the second makes it return a
    // process handle, which this method must then close.
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = "open";
    info.lpFile = text.CStr();
    info.nShow = SW_SHOWNORMAL;
    bool const opened = ShellExecuteExA(&info) != FALSE;
    // The handle can be null even on success, as when a running program takes the document.
    // Closing it does not end the program.
    if (info.hProcess != nullptr)
        CloseHandle(info.hProcess);
    return opened;
}

Messenger* CreateExecuteControl(String const& name, Messenger* parent, Script* script)
{
    // A control whose Init fails is destroyed here by the unique_ptr.
    auto control = std::make_unique<ExecuteControl>(name, parent, script);
    return control->Init() ? control.release() : nullptr;
}
