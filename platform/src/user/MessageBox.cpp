// MessageBoxA: the backend shows the box; every box is written down with its answer,
// in memory for tests and in "[message_box] log" when set (else on stderr when
// headless), so that a program's boxes can be followed when no one sees them.

#include "backend/Backend.h"
#include "core/Fail.h"
#include "core/Settings.h"
#include "user/WindowTable.h"

#include <plat/test.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using plat::user::Window;
using plat::user::WindowTable;

// Checks a message box request, settles its owner, has the backend show it, and then records the
// box with its answer before returning that answer. An answer of 0 means that no box was shown,
// and such a box is recorded too. A request refused by the checks leaves no record. The list is
// made on first use, and its reset is registered at the same moment.
std::vector<plat::test::ShownMessageBox>& Shown()
{
    static std::vector<plat::test::ShownMessageBox> shown;
    static bool const registered = (plat::RegisterReset([] { Shown().clear(); }), true);
    (void)registered;
    return shown;
}

// A text in double quotes, with the control characters, quotes and backslashes escaped.
std::string Quoted(std::string const& text)
{
    std::string quoted = "\"";
    // Read as unsigned, so that bytes from 0x80 up do not count as negative and pass through
    // unchanged.
    for (unsigned char const c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(c);
        } else if (c == '\n') {
            quoted += "\\n";
        } else if (c == '\r') {
            quoted += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            // Room for the backslash, the x, two digits and the null; a tab becomes \x09.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            quoted += escaped;
        } else {
            quoted += static_cast<char>(c);
        }
    }
    return quoted + '"';
}

char const* AnswerName(int answer)
{
    return answer == IDOK ? "ok" : answer == IDCANCEL ? "cancel" : "not shown";
}

void Log(plat::backend::MessageBoxRequest const& request, int answer)
{
    std::string line = "message box: title=" + Quoted(request.title) + " text=" + Quoted(request.text)
        + " buttons=" + (request.okCancel ? "ok,cancel" : "ok") + " icon=" + (request.exclamation ? "exclamation" : "none")
        + " owner=";
    // Looked up after the box has closed: an owner destroyed meanwhile is logged as none, while
    // one without a title shows as empty quotes.
    Window const* owner = WindowTable::Current().Find(request.owner);
    line += owner != nullptr ? Quoted(owner->title) : "none";
    line += std::string(" answer=") + AnswerName(answer) + "\n";

    auto const logFile = plat::Settings::Current().Get("message_box", "log");
    if (logFile.empty()) {
        if (std::strcmp(plat::backend::Current().Name(), "headless") == 0)
            std::fputs(("platform: " + line).c_str(), stderr);
        return;
    }
    // Appending keeps earlier lines, and a newly created log is readable and writable by its owner
    // alone.
    int const descriptor = open(logFile.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    // The line goes out in a single write, and a partial write counts as a failure. A failure is
    // only reported; the program still gets its answer.
    if (descriptor < 0 || write(descriptor, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        std::fprintf(stderr, "platform: the message box log %s cannot be written\n", logFile.c_str());
    if (descriptor >= 0)
        close(descriptor);
}

}

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    UINT const buttons = type & MB_TYPEMASK;
    // Other button sets are refused before anything is shown, with 0, which is no button's answer.
    if (buttons != MB_OK && buttons != MB_OKCANCEL)
        return plat::Fail(ERROR_INVALID_PARAMETER, 0);
    auto& table = WindowTable::Current();
    // Must come before the table check, because the desktop is no table window and would be
    // refused as unknown.
    if (owner == plat::user::DesktopWindow())
        owner = nullptr;
    if (owner != nullptr && table.Find(owner) == nullptr)
        return plat::Fail(ERROR_INVALID_WINDOW_HANDLE, 0);
    // A child's box belongs to its top-level window.
    for (Window const* window = table.Find(owner); window != nullptr && !window->IsTopLevel(); window = table.Find(window->parent))
        owner = window->parent;

    plat::backend::MessageBoxRequest const request { .owner = owner,
        .text = text != nullptr ? text : "",
        .title = caption != nullptr ? caption : "Error",
        .okCancel = buttons == MB_OKCANCEL,
        .exclamation = (type & MB_ICONMASK) == MB_ICONEXCLAMATION };
    int const answer = plat::backend::Current().ShowMessageBox(request);
    // Records the owner as settled above, which may differ from the one passed in, but the type
    // with all its bits.
    Shown().push_back({ owner, request.text, request.title, type, answer });
    Log(request, answer);
    if (answer == 0)
        SetLastError(ERROR_NOT_SUPPORTED);
    return answer;
}

namespace plat::test {

std::vector<ShownMessageBox> MessageBoxes()
{
    // Returns a copy, so later boxes or a reset do not change what the caller holds.
    return Shown();
}

}
