/*
 * Turns the settings' "[run]" section into a list of timed actions and plays them back from inside
 * the program's message pump. ReadScript has ParseEvent read each event value, sorts the actions
 * by time and adds the run's length, step and frames folder. Start keeps that script in one
 * process-wide state and installs AfterPump as the pump observer, which counts time from its own
 * first call, performs what is due and at the run's length asks the windows to close. Input goes
 * to the current backend, while frames are read from the headless one. Start replaces the whole
 * state, so a reset begins the run anew.
 */
#include "run/ScriptedRun.h"

#include "backend/Backend.h"
#include "backend/KeyTable.h"
#include "backend/headless/HeadlessBackend.h"
#include "capture/Png.h"
#include "clock/Clock.h"
#include "core/CodePage.h"
#include "core/Process.h"
#include "core/Settings.h"
#include "user/WindowTable.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <system_error>

namespace plat::run {

namespace {

using Kind = TimedAction::Kind;

// The words of a value, split at blanks; the rest of the value after the words taken.
class Words {
public:
    explicit Words(std::string_view text)
        : m_rest(text)
    {
    }

    // Cuts off the next word and leaves the blank after it for the following call to skip: "at 500
    // click" gives "at" and leaves " 500 click". At the end of the text the word is empty, which
    // callers must treat as missing.
    std::string_view Next()
    {
        SkipBlanks();
        auto const end = m_rest.find_first_of(" \t");
        auto const word = m_rest.substr(0, end);
        // substr throws for a start beyond the end, so the last word, which has no blank after it,
        // needs its own case.
        m_rest = end == std::string_view::npos ? std::string_view {} : m_rest.substr(end);
        return word;
    }

    // The whole word has to be the number: "12px" stops at 'p' and is refused, as are a sign and a
    // value too large for the type. The word is used up even when it is refused.
    bool NextNumber(std::uint64_t& number)
    {
        auto const word = Next();
        auto const [end, error] = std::from_chars(word.data(), word.data() + word.size(), number);
        return !word.empty() && error == std::errc {} && end == word.data() + word.size();
    }

    // Unlike the unsigned form this takes a minus sign, so a pointer place such as "-5 10" can be
    // read.
    bool NextNumber(int& number)
    {
        auto const word = Next();
        auto const [end, error] = std::from_chars(word.data(), word.data() + word.size(), number);
        return !word.empty() && error == std::errc {} && end == word.data() + word.size();
    }

    // What is left, without the blanks around it.
    std::string_view Rest()
    {
        // Only the blanks in front are dropped from the stored text, so a second call gives the
        // same answer; ParseEvent relies on that when it quotes a wrong button name.
        SkipBlanks();
        auto const last = m_rest.find_last_not_of(" \t");
        return last == std::string_view::npos ? std::string_view {} : m_rest.substr(0, last + 1);
    }

private:
    void SkipBlanks()
    {
        auto const start = m_rest.find_first_not_of(" \t");
        m_rest = start == std::string_view::npos ? std::string_view {} : m_rest.substr(start);
    }

    // A view into the caller's text, as are the words handed out, so that text must outlive both.
    std::string_view m_rest;
};

struct NamedKey {
    char const* name;
    UINT virtualKey;
};

// Searched after single characters and F keys. Each name here is longer than one character and
// none begins with F, so those earlier tests hide no entry.
constexpr NamedKey kNamedKeys[] = {
    { "Return", VK_RETURN },
    { "Escape", VK_ESCAPE },
    { "Space", VK_SPACE },
    { "Tab", VK_TAB },
    { "Backspace", VK_BACK },
    { "Delete", VK_DELETE },
    { "Insert", VK_INSERT },
    { "Home", VK_HOME },
    { "End", VK_END },
    { "PageUp", VK_PRIOR },
    { "PageDown", VK_NEXT },
    { "Left", VK_LEFT },
    { "Right", VK_RIGHT },
    { "Up", VK_UP },
    { "Down", VK_DOWN },
    { "Shift", VK_SHIFT },
    { "Control", VK_CONTROL },
    { "Alt", VK_MENU },
};

// A key by its name: a letter or digit, F1 to F12, or one of the table's names.
std::optional<UINT> KeyNamed(std::string_view name)
{
    // The virtual-key codes of digits and letters are their upper-case ASCII codes, so no table is
    // needed; clearing bit 0x20 turns 'a' (0x61) into 'A' (0x41).
    if (name.size() == 1) {
        char const c = name[0];
        if (c >= '0' && c <= '9')
            return static_cast<UINT>(c);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            return static_cast<UINT>(c & ~0x20);
    }
    if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
        int number = 0;
        // "F12" reads as 12 and gives VK_F1 + 11. "F0", "F13" or "F1x" fail the test below, go on
        // to the table and end as no key.
        auto const [end, error] = std::from_chars(name.data() + 1, name.data() + name.size(), number);
        if (error == std::errc {} && end == name.data() + name.size() && number >= 1 && number <= 12)
            return static_cast<UINT>(VK_F1 + number - 1);
    }
    for (NamedKey const& key : kNamedKeys) {
        if (EqualNoCase(key.name, name))
            return key.virtualKey;
    }
    return std::nullopt;
}

std::optional<int> ButtonNamed(std::string_view name)
{
    // A missing name means the left button, so "click 10 20" is a complete event.
    if (name.empty() || EqualNoCase(name, "left"))
        return 1;
    if (EqualNoCase(name, "middle"))
        return 2;
    if (EqualNoCase(name, "right"))
        return 3;
    return std::nullopt;
}

// A frame's name is a file name of its own folder.
bool IsPlainName(std::string_view name)
{
    // A '/' would lead into another folder, and a leading one would make the path join in
    // WriteFrame drop the frames folder altogether.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

struct Action {
    char const* name;
    Kind kind;
};

// ParseEvent's message for an unknown action repeats these words by hand, and Perform has a case
// for each kind, so a new entry needs both.
constexpr Action kActions[] = {
    { "move", Kind::Move },
    { "click", Kind::Click },
    { "press", Kind::Press },
    { "release", Kind::Release },
    { "key", Kind::Key },
    { "text", Kind::Text },
    { "close", Kind::Close },
    { "frame", Kind::Frame },
};

bool IsPointerAction(Kind kind)
{
    return kind == Kind::Move || kind == Kind::Click || kind == Kind::Press || kind == Kind::Release;
}

}

// Reads from left to right and stops at the first thing that does not fit; `why` is written only
// when nothing is returned. "at 500 click 10 20 right" gives atMs 500, Click, place (10, 20) and
// button 3.
std::optional<TimedAction> ParseEvent(std::string_view value, std::string& why)
{
    Words words(value);
    TimedAction action;
    if (!EqualNoCase(words.Next(), "at") || !words.NextNumber(action.atMs)) {
        why = "it does not begin with \"at <milliseconds>\"";
        return std::nullopt;
    }
    std::string_view const name = words.Next();
    auto const known = std::find_if(std::begin(kActions), std::end(kActions),
        [&](Action const& each) { return EqualNoCase(each.name, name); });
    if (known == std::end(kActions)) {
        why = "no such action: \"" + std::string(name) + "\" (move, click, press, release, key, text, close, frame)";
        return std::nullopt;
    }
    action.kind = known->kind;
    if (IsPointerAction(action.kind)) {
        if (!words.NextNumber(action.x) || !words.NextNumber(action.y)) {
            why = "the pointer's place must be two whole numbers, x and y";
            return std::nullopt;
        }
        // Tested before the button is looked up, since "move 10 20 left" would otherwise pass with
        // a button that a move does not use.
        if (action.kind == Kind::Move && !words.Rest().empty()) {
            why = "move takes only x and y";
            return std::nullopt;
        }
        // The whole remainder is taken as the name, so extra words after a button, as in "left
        // now", make it unknown.
        std::optional<int> const button = ButtonNamed(words.Rest());
        if (!button) {
            why = "no such button: \"" + std::string(words.Rest()) + "\" (left, middle, right)";
            return std::nullopt;
        }
        action.button = *button;
        return action;
    }
    std::string_view const rest = words.Rest();
    switch (action.kind) {
    case Kind::Key:
        if (std::optional<UINT> const key = KeyNamed(rest)) {
            action.virtualKey = *key;
            return action;
        }
        why = "no such key: \"" + std::string(rest) + "\"";
        return std::nullopt;
    case Kind::Text: {
        // One pair of double quotes keeps blanks at the ends.
        std::string_view text = rest;
        // The size test keeps a lone quote as a character to type. Quotes further inside stay as
        // they are, as there are no escapes.
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
            text = text.substr(1, text.size() - 2);
        std::optional<std::string> ansi = Utf8ToAnsi(text);
        if (!ansi || ansi->empty()) {
            why = ansi ? "no text to type" : "the text has characters that the code page lacks";
            return std::nullopt;
        }
        action.text = std::move(*ansi);
        return action;
    }
    case Kind::Frame:
        if (!IsPlainName(rest)) {
            why = "a frame needs a file name without a folder";
            return std::nullopt;
        }
        action.text = std::string(rest);
        return action;
    // Only Close arrives here: the pointer kinds have returned above and the others have their own
    // cases.
    default:
        if (!rest.empty()) {
            why = "close takes nothing after it";
            return std::nullopt;
        }
        return action;
    }
}

Script ReadScript(Settings const& settings)
{
    Script script;
    // The section is walked entry by entry, not asked by key, because "event" may occur many
    // times.
    for (auto const& [key, value] : settings.Section("run")) {
        if (!EqualNoCase(key, "event"))
            continue;
        std::string why;
        if (std::optional<TimedAction> action = ParseEvent(value, why))
            script.actions.push_back(std::move(*action));
        else
            std::fprintf(stderr, "platform: [run] event \"%s\" left out: %s\n", value.c_str(), why.c_str());
    }
    // AfterPump walks the list with one index and stops at the first action not yet due, so a late
    // action in front would hold back earlier ones. The stable sort keeps a press before its
    // release when both have the same time.
    std::stable_sort(script.actions.begin(), script.actions.end(),
        [](TimedAction const& a, TimedAction const& b) { return a.atMs < b.atMs; });
    long const length = settings.GetNumber("run", "length_ms", 0);
    // A negative length counts as none; cast as it is, it would become a huge one.
    script.lengthMs = length > 0 ? static_cast<std::uint64_t>(length) : 0;
    long const step = settings.GetNumber("run", "step_ms", 10);
    // Milliseconds to nanoseconds: 10 becomes 10,000,000. Zero or less falls back to 10, since a
    // step of zero would leave the virtual clock standing and later actions would not come due.
    script.stepNs = static_cast<std::uint64_t>(step > 0 ? step : 10) * 1'000'000u;
    script.frames = settings.Get("run", "frames", "capture");
    return script;
}

namespace {

// The progress of the run: `next` is the first action not yet performed, `start` is the clock at
// the first pump and empty before it, and `ended` keeps the closing request at the run's length
// from being repeated.
struct RunState {
    Script script;
    std::size_t next = 0;
    std::optional<std::uint64_t> start;
    bool ended = false;
};

RunState& State()
{
    // Never destroyed (core/Process.h).
    static RunState& state = *new RunState;
    return state;
}

// Where the pointer and the frames go: the active window, else the first visible
// top-level one.
HWND TargetWindow()
{
    auto& table = user::WindowTable::Current();
    auto const shown = [&](HWND handle) {
        user::Window const* window = table.Find(handle);
        return window != nullptr && window->IsTopLevel() && window->visible;
    };
    // The active window has to pass the same test as the others; a hidden one, or one that is not
    // top-level, gives way to the first that does.
    if (table.active != nullptr && shown(table.active))
        return table.active;
    for (HWND const handle : table.Windows()) {
        if (shown(handle))
            return handle;
    }
    return nullptr;
}

// A frame that cannot be written is reported on stderr and the run goes on.
void WriteFrame(TimedAction const& action, std::string const& folder)
{
    HWND const window = TargetWindow();
    auto const* headless = backend::CurrentHeadless();
    backend::MemoryFrame const* frame = headless == nullptr || window == nullptr ? nullptr : headless->Frame(window);
    if (frame == nullptr) {
        std::fprintf(stderr, "platform: [run] frame \"%s\" at %llu ms not written: no window shows a frame%s\n",
            action.text.c_str(), static_cast<unsigned long long>(action.atMs),
            headless == nullptr ? " (frames are kept by the headless backend only)" : "");
        return;
    }
    // The error is left unread: if the folder could not be made, WritePng fails and that is
    // reported. Passing it keeps create_directories from throwing on a file system error.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::string const path = (std::filesystem::path(folder) / (action.text + ".png")).string();
    if (!capture::WritePng(frame->width, frame->height, frame->pixels, path))
        std::fprintf(stderr, "platform: [run] frame \"%s\" not written: cannot write %s\n", action.text.c_str(), path.c_str());
}

void Perform(TimedAction const& action, std::string const& frames)
{
    using backend::InputEvent;
    auto& backend = backend::Current();
    // Looked up for each action, because an earlier one may have closed or activated a window. It
    // is null when no top-level window is visible.
    HWND const window = TargetWindow();
    InputEvent const move { .kind = InputEvent::Kind::MouseMove, .window = window, .x = action.x, .y = action.y };
    InputEvent button { .kind = InputEvent::Kind::MouseButton, .window = window, .x = action.x, .y = action.y,
        .positioned = true, .button = action.button };
    switch (action.kind) {
    case Kind::Move:
        backend.Inject(move);
        break;
    case Kind::Click:
    case Kind::Press:
    case Kind::Release:
        // The pointer arrives first, so the button event comes at a place the program has already
        // been told of. Click then passes both tests below, Press only the first and Release only
        // the second.
        backend.Inject(move);
        if (action.kind != Kind::Release) {
            button.down = true;
            backend.Inject(button);
        }
        if (action.kind != Kind::Press) {
            button.down = false;
            backend.Inject(button);
        }
        break;
    case Kind::Key:
        for (bool const down : { true, false }) {
            backend.Inject({ .kind = InputEvent::Kind::Key, .down = down, .virtualKey = action.virtualKey,
                .scanCode = backend::ScanCodeForVirtualKey(action.virtualKey) });
        }
        break;
    case Kind::Text:
        backend.Inject({ .kind = InputEvent::Kind::Text, .text = action.text });
        break;
    case Kind::Close:
        user::RequestCloseOfEveryWindow();
        break;
    case Kind::Frame:
        WriteFrame(action, frames);
        break;
    }
}

// After each pump: the virtual clock's step when the queue stood empty, then what is due by
// then, so that the messages of an action come at its time.
void AfterPump(bool idle)
{
    RunState& state = State();
    // The first pump only fixes the zero point and does not move the clock, so actions "at 0" are
    // due in this same call.
    if (!state.start) {
        state.start = clock::Now();
    } else if (idle && clock::IsVirtual()) {
        clock::Advance(state.script.stepNs);
    }
    std::uint64_t const elapsedMs = (clock::Now() - *state.start) / 1'000'000u;
    Script const& script = state.script;
    // The index moves on before Perform runs, so a pump nested inside the action would not perform
    // it again. With a step of 10 ms, actions at 12 and 15 are both performed at 20.
    while (state.next < script.actions.size() && script.actions[state.next].atMs <= elapsedMs)
        Perform(script.actions[state.next++], script.frames);
    // Comes after the loop, so actions due by the run's length are performed before the windows
    // are asked to close.
    if (script.lengthMs != 0 && !state.ended && elapsedMs >= script.lengthMs) {
        state.ended = true;
        user::RequestCloseOfEveryWindow();
    }
}

// Runs while the program's static objects are set up and only registers Start for later resets;
// the comma expression merely gives the constant a value.
bool const s_registered = (RegisterReset(Start), true);

}

void Start()
{
    RunState& state = State();
    state = RunState {};
    // A program that another one started leaves the run to its starter: the input and the
    // frames are the starter's, and its children share its settings.
    if (std::getenv(kStarterVariable) == nullptr)
        state.script = ReadScript(Settings::Current());
    // Without actions and without a length there is nothing to do at a pump, so no observer is
    // set; that also removes one left from before a reset. A program started by another always
    // ends here with an empty script.
    user::SetPumpObserver(state.script.Empty() ? nullptr : &AfterPump);
}

}
