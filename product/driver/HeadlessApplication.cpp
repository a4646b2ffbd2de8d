/*
 * Runs the application's main state graph while replaying scripted events, and prints a trace of
 * what happens to standard output. CreateSystems installs the services and builds the systems,
 * CreateStateGraph loads the graph and the events, and UpdateGraph runs one numbered update at a
 * time. Trace only collects lines; Flush prints them under a heading, so errors and events appear
 * beneath the update in which they occurred. RunFrame ends the run when the graph reaches an end
 * state, the showcase window is closed or the update limit is reached, and DestroySystems undoes
 * the set-up.
 */
#include "product/driver/HeadlessApplication.h"

#include "engine/Control.h"
#include "engine/MessengerError.h"
#include "engine/MessengerFactory.h"
#include "engine/MessengerStateGraph.h"
#include "engine/Script.h"
#include "engine/ScriptKeyFragmentStreamEnumerator.h"
#include "engine/TextLocale.h"
#include "framework/core/Application.h"
#include "framework/core/Error.h"
#include "framework/core/ErrorEngine.h"
#include "framework/core/ErrorSystem.h"
#include "framework/core/TextHelpers.h"
#include "framework/core/Win32EngineHook.h"
#include "framework/storage/Directory.h"
#include "framework/storage/Path.h"
#include "product/driver/ErrorNames.h"
#include "product/driver/ReplayControl.h"

#include <plat/codepage.h>
#include <win32/gdi.h>
#include <win32/kernel.h>
#include <win32/user.h>

#include <memory>
#include <sstream>
#include <string>

using Ravo::Omk::BasicVector;
using Ravo::Omk::ErrorId;
using Ravo::Omk::Path;
using Ravo::Omk::ReportFailure;
using Ravo::Omk::ReportFailureNull;
using Ravo::Omk::StateGraph;
using Ravo::Omk::String;

namespace {

String Number(std::uint32_t value)
{
    // The largest value, 4294967295, takes ten digits and the terminator.
    char digits[16];
    Ravo::Omk::FormatText(digits, sizeof digits, "%u", unsigned(value));
    return String(digits);
}

// The folders that a file name with that location argument is looked up in.
BasicVector<String> Roots(String const& location)
{
    // An empty location gives both roots with the hard disk first, so a file present on both is
    // taken from there. A location other than "HD" or "CD" gives no root, and the lookup fails.
    BasicVector<String> roots;
    if (location.IsEmpty() || Ravo::Omk::CompareNoCase(location.CStr(), "HD") == 0)
        roots.push_back("HD0:/");
    if (location.IsEmpty() || Ravo::Omk::CompareNoCase(location.CStr(), "CD") == 0)
        roots.push_back("CD0:/");
    return roots;
}

}

// Traces every report: its code by name (in hexadecimal when it has none) and its context.
class HeadlessApplication::TraceErrorEngine : public Ravo::Omk::ErrorEngine {
public:
    explicit TraceErrorEngine(HeadlessApplication& application)
        : ErrorEngine("Trace Error Engine")
        , m_application(application)
    {
    }

    Ravo::Omk::ErrorHandle* Report(ErrorId code, String const* message) override
    {
        String line("error ");
        if (char const* const name = ErrorCodeName(code)) {
            line += name;
        } else {
            char text[24];
            Ravo::Omk::FormatText(text, sizeof text, "0x%016llX", static_cast<unsigned long long>(code));
            line += text;
        }
        if (message != nullptr)
            line += " " + *message;
        // The line is traced before the base engine handles the report, and the base's handle is
        // returned, so tracing leaves the handling itself unchanged.
        m_application.Trace(line);
        return ErrorEngine::Report(code, message);
    }

private:
    HeadlessApplication& m_application;
};

HeadlessApplication::HeadlessApplication(String const& name)
    : MessengerApplication(name)
{
}

HeadlessApplication::~HeadlessApplication() = default;

bool HeadlessApplication::Initialise(BasicVector<String> const& arguments)
{
    for (String const& line : arguments) {
        // An argument may hold several words, so each one is split at white space. Once the option
        // is found the flag stays set, whatever follows.
        std::istringstream words(std::string(line.CStr(), line.Length()));
        for (std::string word; words >> word;)
            m_untilClosed = m_untilClosed || word == "--until-closed";
    }
    return MessengerApplication::Initialise(arguments);
}

bool HeadlessApplication::FindFile(Fragment const& name, Path& path)
{
    String const file = name.Text().ToString();
    // The name's first child, if there is one, is the location that limits the search.
    String const location = name.Children().empty() ? String() : name.Children().front().Text().ToString();
    for (String const& root : Roots(location)) {
        Path found;
        // The checks rely on their order: the directory is looked at only after the text has
        // parsed and a directory is known to exist. The caller's path is written only on success.
        if (found.Parse(root + file) && found.m_directory != nullptr && found.m_directory->HasFile(found.m_name)) {
            path = found;
            return true;
        }
    }
    return ReportFailure(MessengerError::kGeneralFailure, file);
}

TextLocale* HeadlessApplication::GetTextLocale(Fragment const& name)
{
    String const file = name.Text().ToString();
    // A locale is loaded once per file name. A failed load leaves no entry, so the next request
    // tries, and reports, again.
    auto const cached = m_locales.find(file);
    if (cached != m_locales.end())
        return cached->second.get();
    Path path;
    if (!FindFile(name, path))
        return nullptr;
    auto locale = std::make_unique<TextLocale>();
    if (!locale->Load(path))
        return ReportFailureNull(MessengerError::kGeneralFailure, file);
    // The map owns the locale; the pointer returned holds until DestroySystems clears the map.
    return (m_locales[file] = std::move(locale)).get();
}

void HeadlessApplication::Print(String const& line)
{
    // The program's strings are in the ANSI code page, while the output is written as UTF-8.
    std::string const text = plat::AnsiToUtf8(std::string(line.CStr(), line.Length())) + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), DWORD(text.size()), &written, nullptr);
}

void HeadlessApplication::Trace(String const& line)
{
    m_lines.push_back(line);
}

void HeadlessApplication::Flush(String const& heading)
{
    // With no lines there is no heading either, so an update in which nothing was traced leaves no
    // mark in the output.
    if (m_lines.empty())
        return;
    Print(heading);
    for (String const& line : m_lines)
        Print("  " + line);
    m_lines.clear();
}

// Hands the next replay event to the control that it names. An event's first fragment is the
// sender and the rest are its messages: an event of three fragments gives two messages. Events go
// strictly in order, so the front one holds back all later ones until its control asks for it.
bool HeadlessApplication::TakeEvent(ReplayControl const& control, BasicVector<Fragment>& messages)
{
    // At most one event is taken per update; UpdateGraph clears the flag.
    if (m_eventTaken || m_events.empty())
        return false;
    BasicVector<Fragment> const& event = m_events.front();
    SubString const& sender = event.front().Text();
    if (sender.IsEmpty() || !sender.EqualsNoCase(SubString(control.GetName())))
        return false;
    // The messages are copied before the pop, which destroys the event that both references point
    // into.
    messages.assign(event.begin() + 1, event.end());
    m_events.pop_front();
    m_eventTaken = true;
    return true;
}

// Creates one control for each value of the key, the value's first string naming the section it is
// made from. At the first failure the method stops, and the controls already added stay in the
// caller's list.
bool HeadlessApplication::CreateChildControls(Script* script, String const& section, String const& key,
                                              Messenger* parent, BasicVector<Control*>& controls, GraphicalControl*)
{
    Trace("screen " + parent->GetName());
    ScriptKeyFragmentStreamEnumerator values;
    if (!script->EnumerateKey(section, key, values))
        return ReportFailure(MessengerError::kGeneralFailure);
    for (FragmentStream& value : values.Streams()) {
        String name;
        value.ReadString(name);
        std::unique_ptr<Messenger> object(MessengerFactory::CreateFromScript(name, parent, script));
        auto* const control = dynamic_cast<Control*>(object.get());
        // This covers both no object and an object that is not a control; the latter is destroyed
        // by its unique_ptr on return.
        if (control == nullptr)
            return ReportFailure(MessengerError::kGeneralFailure);
        // From here on the caller's list holds the only pointer to the control.
        object.release();
        controls.push_back(control);
    }
    return true;
}

// Runs the base frame, then looks for a reason to end. The closed window is tested first, so it
// ends the program even after the graph has ended.
void HeadlessApplication::RunFrame()
{
    MessengerApplication::RunFrame();
    if (IsQuitRequested())
        return;
    m_showcase.Update();
    if (m_showcase.WasClosed()) {
        Trace("the showcase window was closed");
        Flush("end");
        Quit();
        return;
    }
    if (!m_graphEnded && TraceGraphEnd()) {
        m_graphEnded = true;
        Flush("end");
        // With "--until-closed" and an open showcase window the frames go on after the graph's
        // end, until the window is closed.
        if (!m_untilClosed || m_showcase.Window() == nullptr)
            Quit();
        return;
    }
    // Stops a graph that never reaches an end state; the quit message carries 2 as its exit code.
    if (!m_graphEnded && m_updates >= kMaxUpdates) {
        Trace("no end state after " + Number(m_updates) + " updates");
        Flush("end");
        PostQuitMessage(2);
    }
}

bool HeadlessApplication::TraceGraphEnd()
{
    Ravo::Omk::State const* const end = MainGraph() ? MainGraph()->CurrentEndState() : nullptr;
    if (end == nullptr)
        return false;
    // Ending in the built-in state counts as a failure and is reported, whereas an end state of
    // the graph's own is only traced.
    if (end->Number() == StateGraph::kBuiltInEndNumber) {
        ReportFailure(MessengerError::kGeneralFailure);
        Trace("the graph ends in its built-in end state");
    } else {
        auto const* const state = dynamic_cast<Messenger const*>(end);
        // An end state that is also a messenger is traced by its name, any other by its number.
        Trace("the graph ends in " + (state ? state->GetName() : Number(end->Number())));
    }
    return true;
}

bool HeadlessApplication::CreateSystems()
{
    // The services come first, and the previous ones are kept so that DestroySystems can put them
    // back. The flag lets it do so even when a later step here fails.
    m_previousServices = Ravo::Omk::ApplicationServices::Install(this);
    m_previousControlServices = ControlServices::Install(this);
    m_servicesInstalled = true;
    auto const createEngine = [this]() -> Ravo::Omk::ErrorEngine* {
        auto engine = std::make_unique<TraceErrorEngine>(*this);
        // The engine is given up only after it has been accepted; if it is refused, the unique_ptr
        // destroys it.
        if (Ravo::Omk::CreateErrorEngine(engine.get()) == nullptr)
            return nullptr;
        return engine.release();
    };
    // The error system precedes the others, so that their failures can already be traced.
    if (!m_systems.CreateErrorSystem(createEngine) || !m_systems.CreateSystems())
        return false;
    if (!Ravo::Omk::Win32EngineHook::Install(Instance()))
        return ReportFailure(Ravo::Omk::ApplicationError::kEngineHookFailed, String("Win32 Engine Hook"));
    // The main window's class; the layer draws the pointer itself.
    auto* const black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    String const windowClass(Ravo::Omk::Win32EngineHook::kWindowClassName);
    // The class must be registered before CreateMedia, which creates the main window.
    if (!Ravo::Omk::Win32EngineHook::RegisterWindowClass(windowClass, CS_VREDRAW | CS_HREDRAW, nullptr, black, nullptr,
            nullptr, String()))
        return ReportFailure(Ravo::Omk::Win32EngineHookError::kRegisterClassFailed, windowClass);
    if (!m_systems.CreateMedia(Instance(), GetClassName()))
        return false;
    OpenShowcase();
    return true;
}

void HeadlessApplication::OpenShowcase()
{
    // A medium that cannot be found is reported and left out.
    auto const find = [this](char const* name, Path& path) { return FindFile(Fragment(String(name)), path); };
    Path movie;
    Path tone;
    Path picture;
    bool const hasMovie = find("Media/Showcase.mov", movie);
    bool const hasTone = find("Media/Tone.wav", tone);
    bool const hasPicture = find("Media/Picture.bmp", picture);
    // A null pointer stands for each medium that was not found, so a missing file does not stop
    // the start.
    m_showcase.Open(hasMovie ? &movie : nullptr, hasTone ? &tone : nullptr, hasPicture ? &picture : nullptr);
}

void HeadlessApplication::UpdateSystems()
{
    // The timers advance first, so that the systems updated next work with the new time.
    m_systems.UpdateTimers();
    m_systems.Update();
}

bool HeadlessApplication::DestroySystems()
{
    // Prints what is still waiting from the run, before the shut-down adds lines of its own; the
    // second flush prints those.
    Flush("shut-down");
    m_showcase.Close();
    m_locales.clear();
    bool result = m_systems.DestroyMedia();
    if (Ravo::Omk::Win32EngineHook::Installed() != nullptr)
        Ravo::Omk::Win32EngineHook::Uninstall();
    // The call stands before "&& result" so that the systems are destroyed even when the media
    // failed to shut down.
    result = m_systems.DestroySystems() && result;
    Flush("shut-down");
    if (m_servicesInstalled) {
        // The services go back in the reverse order of their installation, and clearing the flag
        // keeps a second call from installing them again.
        ControlServices::Install(m_previousControlServices);
        Ravo::Omk::ApplicationServices::Install(m_previousServices);
        m_servicesInstalled = false;
    }
    return result;
}

bool HeadlessApplication::CreateStateGraph()
{
    // The locale is optional here: when it cannot be loaded, the error is reported and the start
    // goes on.
    if (TextLocale const* const locale = GetTextLocale(Fragment(String("Vorlund.loc"))))
        Trace("locale Vorlund.loc: " + Number(std::uint32_t(locale->GetTexts().size())) + " texts");
    Script* const config = GetScript(Fragment(String("config.ini")), true);
    if (config == nullptr || !ReadEvents())
        return false;
    BasicVector<Fragment>* graphName = nullptr;
    // The key must hold exactly one fragment, the name of the section that describes the graph.
    if (!config->GetFragments("App", "Graph", graphName) || graphName->size() != 1)
        return ReportFailure(MessengerError::kGeneralFailure, String("config.ini"));
    String const section = graphName->front().Text().ToString();
    std::unique_ptr<Messenger> object(MessengerFactory::CreateFromScript(section, nullptr, config));
    auto* const graph = dynamic_cast<MessengerStateGraph*>(object.get());
    // A section that makes no object, or one of another kind, fails here, with the object still
    // owned and destroyed on return.
    if (graph == nullptr)
        return ReportFailure(MessengerError::kGeneralFailure, section);
    object.release();
    Trace("graph " + section + " (" + graph->GetClassName() + ") with " + Number(graph->StateCounter() - 256)
          + " states");
    SetMainGraph(graph);
    return true;
}

bool HeadlessApplication::ReadEvents()
{
    Script* const replay = GetScript(Fragment(String("replay.ini")), true);
    if (replay == nullptr)
        return false;
    ScriptKeyFragmentStreamEnumerator values;
    if (!replay->EnumerateKey("Replay", "Event", values))
        return false;
    for (FragmentStream& value : values.Streams()) {
        BasicVector<Fragment> event;
        value.ReadAll(event);
        // Empty values are dropped, which is why TakeEvent can read an event's first fragment
        // without a test.
        if (!event.empty())
            m_events.push_back(std::move(event));
    }
    Trace(Number(std::uint32_t(m_events.size())) + " events to replay");
    return true;
}

void HeadlessApplication::UpdateGraph()
{
    // Once the graph has ended it is not updated again, even if frames continue for the showcase
    // window.
    if (m_graphEnded)
        return;
    // Lines traced since the last flush are printed first, so that they do not fall under this
    // update's number.
    Flush("start");
    ++m_updates;
    // This must precede the base update, during which controls may ask for their event.
    m_eventTaken = false;
    MessengerApplication::UpdateGraph();
    Flush("update " + Number(m_updates));
}
