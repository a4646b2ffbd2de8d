/*
 * Builds graphs of screens from script text, runs them and compares what their controls did with
 * an expected trace. Make loads the text and has the factory create the graph with its screens;
 * Start enters the first screen, and each Update ticks the current one and carries out a requested
 * transition. The controls exist only while their screen is entered, so a test must start the
 * graph before it asks for one. Controls write to one shared trace, which tests empty between
 * steps, and errors are checked through the reports of the base fixture.
 */
#include "engine/NavigationState.h"

#include "engine/Control.h"
#include "engine/MessengerError.h"
#include "engine/MessengerFactoryError.h"
#include "engine/MessengerStateGraphError.h"
#include "engine/NavigationStateGraph.h"
#include "engine/ScriptError.h"
#include "tests/engine/ScriptedObjectTest.h"
#include "tests/engine/TestControls.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Ravo::Omk::RecordedReport;
using Ravo::Omk::StateGraph;
namespace StateGraphError = Ravo::Omk::StateGraphError;
using Ravo::Omk::String;

namespace {

// The failure a screen reports for itself; it has no context, so the reports around it have to
// tell where it happened.
RecordedReport const kGeneralFailure{MessengerError::kGeneralFailure};

// The control sections of those names.
std::string ControlSections(std::vector<char const*> const& names, char const* className = "TraceControl")
{
    // For the name A this gives a section [A] with the line Class = TraceControl. Each section
    // ends with a line break, so further sections can be appended directly.
    std::string text;
    for (char const* name : names)
        text += std::string("[") + name + "]\r\nClass = " + className + "\r\n";
    return text;
}

class NavigationStateTest : public ScriptedObjectTest {
protected:
    // Controls are created by the factory and cannot be handed the trace, so they reach it through
    // this static pointer.
    NavigationStateTest() { TraceControl::s_trace = &m_trace; }
    ~NavigationStateTest() override
    {
        // The graph has to go first: deleting a current screen deletes its controls, and these
        // still write to the trace.
        m_graph.reset();
        TraceControl::s_trace = nullptr;
    }

    // The graph "Graph" from screens.ini holding the text; the test fails when it is not made.
    NavigationStateGraph* Make(std::string const& text)
    {
        // Drops the graph of an earlier call before the application is started again and
        // screens.ini is loaded anew. If a screen was still current, its controls leave delete
        // lines in the trace, which row-based tests discard after Start.
        m_graph.reset();
        StartApplication();
        Script* const script = Load("screens.ini", text);
        EXPECT_NE(script, nullptr);
        auto* const graph
            = dynamic_cast<NavigationStateGraph*>(MessengerFactory::CreateFromScript(String("Graph"), nullptr, script));
        // Fatal assertions need a function that returns void, so a failure here does not stop the
        // test. Callers check the returned pointer themselves.
        EXPECT_NE(graph, nullptr);
        m_graph.reset(graph);
        return graph;
    }

    NavigationState* Screen(char const* name)
    {
        // Null when there is no such state and also when it is of another class, such as the plain
        // State sections in kRules.
        return dynamic_cast<NavigationState*>(m_graph->FindMessenger(String(name)));
    }

    TraceControl* ControlOf(char const* screen, char const* name)
    {
        // The screen is not checked for null, so it must exist. The result is null unless the
        // screen is currently entered, because the controls are made on entry.
        return dynamic_cast<TraceControl*>(Screen(screen)->FindMessenger(String(name)));
    }

    // The name of the current state, "end" for the built-in end state.
    std::string Current() const
    {
        // The built-in end state is recognised by its address, before any name is asked for.
        if (m_graph->CurrentState() == m_graph->BuiltInEndState())
            return "end";
        // Only states that are messengers have a name. The cast also passes a null current state
        // through, which then reads as "-".
        auto const* const state = dynamic_cast<MessengerState const*>(m_graph->CurrentState());
        return state ? state->GetName().CStr() : "-";
    }

    // The trace so far, which is then forgotten.
    ControlTrace TakeTrace() { return std::move(m_trace); }

    // Declared before m_controlServices, whose initialiser takes it; members are initialised in
    // the order of their declaration.
    ControlTrace m_trace;
    TestControlServices m_controlServices{m_trace};
    // Lets the factory resolve Class = TraceControl in the test scripts.
    ScopedClass m_traceControl{"TraceControl", &CreateTraceControl};
    // The graph is created without a parent, so no other messenger deletes it.
    std::unique_ptr<NavigationStateGraph> m_graph;
};

// An Action line reads state, event key, next state. Next has no State line; being named as the
// end state is enough. The second value of the Intro control names the control it is placed
// behind.
std::string const kTwoScreens = "[Graph]\r\n"
                                "Class = NavigationStateGraph\r\n"
                                "StartState = Title\r\n"
                                "EndState = Next\r\n"
                                "Action = Title, 1, Next\r\n"
                                "Action = Next, 0, Title\r\n"
                                "[Title]\r\n"
                                "Class = NavigationState\r\n"
                                "Control = Background\r\n"
                                "Control = StartButton\r\n"
                                "Control = Intro, StartButton\r\n"
                                "[Next]\r\n"
                                "Class = NavigationState\r\n"
                                "Control = Back\r\n"
                                + ControlSections({"Background", "StartButton", "Intro", "Back"});

TEST_F(NavigationStateTest, ControlsAreMadeOnEntryTickedInOrderAndDeletedLastFirst)
{
    NavigationStateGraph* const graph = Make(kTwoScreens);
    ASSERT_NE(graph, nullptr);
    EXPECT_STREQ(graph->GetClassName().CStr(), "NavigationStateGraph");
    NavigationState* const title = Screen("Title");
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title->GetClassName().CStr(), "NavigationState");
    // Creating the graph creates the screens but not their controls.
    EXPECT_TRUE(title->GetChildren().empty());

    ASSERT_TRUE(graph->Start());
    graph->Update();
    graph->Update();
    EXPECT_EQ(TakeTrace(), (ControlTrace{"make Background", "make StartButton", "make Intro behind StartButton",
                                         "tick Background", "tick StartButton", "tick Intro", "tick Background",
                                         "tick StartButton", "tick Intro"}));
    // The controls are kept twice: as children, which are found by name, and in this list, which
    // keeps the script order used for ticking.
    ASSERT_EQ(title->GetControls().size(), 3u);
    EXPECT_EQ(title->GetControls()[2], title->FindMessenger(String("Intro")));
    EXPECT_EQ(title->GetControls()[2]->GetParent(), title);
    EXPECT_EQ(m_controlServices.drawingParents, std::vector<GraphicalControl*>{TestControlServices::Root()});

    // A click from the start button asks for the transition; the graph carries it out in
    // its update, after the tick that sent it.
    ControlOf("Title", "StartButton")->SendOnTick("Progress(1)");
    graph->Update();
    // Intro is still ticked after the button asked for the transition, so no control is deleted
    // during the round. The old controls go before the new ones are made, and the new screen gets
    // its first tick in the same update.
    EXPECT_EQ(TakeTrace(), (ControlTrace{"tick Background", "tick StartButton", "tick Intro", "delete Intro",
                                         "delete StartButton", "delete Background", "make Back", "tick Back"}));
    EXPECT_EQ(Current(), "Next");
    EXPECT_TRUE(title->GetChildren().empty());
    EXPECT_TRUE(title->GetControls().empty());

    // Every entry makes fresh controls.
    Screen("Next")->Signal(0 + 256);
    graph->Update();
    EXPECT_EQ(TakeTrace(), (ControlTrace{"tick Back", "delete Back", "make Background", "make StartButton",
                                         "make Intro behind StartButton", "tick Background", "tick StartButton",
                                         "tick Intro"}));

    // A screen deleted while current deletes its controls, last first.
    m_graph.reset();
    EXPECT_EQ(TakeTrace(), (ControlTrace{"delete Intro", "delete StartButton", "delete Background"}));
    EXPECT_TRUE(m_services.TakeReports({}));
}

// In an OnMessage line the first value is the pattern and the rest are the actions. The pattern's
// first argument is the sender, with an optional tag in parentheses, and further arguments must
// equal those of the message. Pressed(Key(Left), 1) thus matches Pressed(1) sent by Key while its
// tag is "left" in any case. The Tag rule exists to give that pair of message and sender a rule
// that does not match.
std::string const kRules = "[Graph]\r\n"
                           "Class = NavigationStateGraph\r\n"
                           "StartState = Title\r\n"
                           "State = Zero\r\n"
                           "State = Two\r\n"
                           "State = Three\r\n"
                           "Action = Title, 0, Zero\r\n"
                           "Action = Title, 2, Two\r\n"
                           "Action = Title, 3, Three\r\n"
                           "[Title]\r\n"
                           "Class = NavigationState\r\n"
                           "Control = StartButton\r\n"
                           "Control = Key\r\n"
                           "Control = Probe\r\n"
                           "OnMessage = Clicked(STARTBUTTON), Message(Probe(Clicked))\r\n"
                           "OnMessage = Clicked(StartButton)\r\n"
                           "OnMessage = Pressed(Key(Left), 1), Message(Probe(LeftPressed))\r\n"
                           "OnMessage = pressed(key, 1), Message(Probe(AnyPressed))\r\n"
                           "OnMessage = Pressed(Key(left), 1), Message(Probe(LeftAgain)), Message(Probe(Twice))\r\n"
                           "OnMessage = Released(StartButton, Pos(1, 2)), Message(Probe(Nested))\r\n"
                           "OnMessage = Tag(StartButton, never), Message(Probe(TagRule))\r\n"
                           "[Zero]\r\nClass = State\r\n[Two]\r\nClass = State\r\n[Three]\r\nClass = State\r\n"
                           + ControlSections({"StartButton", "Key", "Probe"});

TEST_F(NavigationStateTest, RulesMatchByMessageSenderTagAndArgumentsAndRunInScriptOrder)
{
    struct Row {
        char const* name;
        char const* message;
        // The sending control, or "" for a message without a sender.
        char const* sender;
        char const* senderTag;
        // What the probe receives.
        ControlTrace probe;
        // The screen's tag afterwards: "changed" when a Tag message reached the commands.
        char const* screenTag;
    };
    // Three rules fit the row with the tag LEFT, and the one without a tag fits as well as the
    // other two; the last has two actions, hence four probe lines. The Tag rows separate
    // swallowing from passing on: a message with rules for its sender stops at the screen even
    // when none matches, otherwise it reaches the commands and sets the screen's tag.
    Row const rows[] = {
        {"name and sender in any case", "clicked", "StartButton", "", {"Probe <- Clicked from Title"}, ""},
        {"one argument more", "Clicked(1)", "StartButton", "", {}, ""},
        {"the tag in any case, every matching rule in order", "Pressed(1)", "Key", "LEFT",
         {"Probe <- LeftPressed from Title", "Probe <- AnyPressed from Title", "Probe <- LeftAgain from Title",
          "Probe <- Twice from Title"},
         ""},
        {"another tag", "Pressed(1)", "Key", "Right", {"Probe <- AnyPressed from Title"}, ""},
        {"no tag", "Pressed(1)", "Key", "", {"Probe <- AnyPressed from Title"}, ""},
        {"another argument", "Pressed(2)", "Key", "left", {}, ""},
        {"nested arguments alike", "Released(pos(1,2))", "StartButton", "", {"Probe <- Nested from Title"}, ""},
        {"nested arguments differ", "Released(Pos(1, 3))", "StartButton", "", {}, ""},
        {"a pair with rules swallows what none matches", "Tag(changed)", "StartButton", "", {}, ""},
        {"another sender goes to the commands", "Tag(changed)", "Probe", "", {}, "changed"},
        {"no sender goes to the commands", "Tag(changed)", "", "", {}, "changed"},
        {"an unknown message goes to the commands", "Message(Probe(Direct))", "Key", "",
         {"Probe <- Direct from Title"}, ""},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row gets a new graph, since tags set on a control or on the screen would carry
        // over.
        ASSERT_NE(Make(kRules), nullptr);
        NavigationStateGraph* const graph = m_graph.get();
        ASSERT_TRUE(graph->Start());
        NavigationState* const title = Screen("Title");
        // Forgets the lines written while the controls were made, so that what remains comes from
        // the message.
        TakeTrace();
        bool handled = false;
        if (*row.sender == '\0') {
            // Without a sender there is no control to send from, so the screen's handler is called
            // directly.
            handled = title->HandleMessage(MessageOf(row.message), nullptr);
        } else {
            TraceControl* const sender = ControlOf("Title", row.sender);
            // Must come before the send, because rules compare the tag the sender has at that
            // moment.
            sender->SetTag(String(row.senderTag));
            // The empty target is the parent of the control, that is, the screen.
            handled = sender->SendMessage(String(row.message), String());
        }
        // A swallowed message counts as handled too.
        EXPECT_TRUE(handled);
        EXPECT_EQ(TakeTrace(), row.probe);
        EXPECT_STREQ(title->GetTag().CStr(), row.screenTag);
        EXPECT_EQ(graph->PendingAction(), nullptr);
    }
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(NavigationStateTest, ProgressSignalsItsEventWithTheKeyFrom256)
{
    struct Row {
        char const* message;
        char const* target;
    };
    // The first argument is the event key and later ones are ignored. A missing key and one that
    // is not a number both count as 0, which leads to Zero. Key 7 has no action in Title, and an
    // event without one takes the graph to its built-in end state.
    Row const rows[] = {{"Progress", "Zero"}, {"Progress(2)", "Two"}, {"PROGRESS(3, x)", "Three"},
                        {"Progress(abc)", "Zero"}, {"Progress(7)", "end"}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.message);
        ASSERT_NE(Make(kRules), nullptr);
        NavigationStateGraph* const graph = m_graph.get();
        ASSERT_TRUE(graph->Start());
        // From a control or from the screen's own actions alike.
        EXPECT_TRUE(ControlOf("Title", "Key")->SendMessage(String(row.message), String()));
        // The message merely requests the transition; the state changes here.
        graph->Update();
        EXPECT_EQ(Current(), row.target);
    }
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(NavigationStateTest, ReadsTheRulesAndOpenActionsOnceInScriptOrder)
{
    ASSERT_NE(Make("[Graph]\r\nClass = NavigationStateGraph\r\nStartState = Title\r\n"
                   "[Title]\r\nClass = NavigationState\r\n"
                   "OpenAction = SetVar(Seen(Title), 1), Message(Probe(First))\r\n"
                   "OnMessage = Clicked(A), Progress(1)\r\n"
                   "OpenAction = Message(Probe(Second))\r\n"
                   "OnMessage = Clicked(A(x), 2), Progress(2), Progress(3)\r\n"
                   "OnMessage = Clicked(B)\r\n"
                   "OnMessage = Pressed(B, 0), Progress(4)\r\n"
                   "Control = Probe\r\n"
                   + ControlSections({"Probe"})),
              nullptr);
    NavigationState* const title = Screen("Title");
    // Repeated OpenAction keys add up to one flat list: two actions from the first line and one
    // from the second.
    ASSERT_EQ(title->GetOpenActions().size(), 3u);
    EXPECT_EQ(Written(title->GetOpenActions()[2]), "Message(Probe(Second))");

    // Filled although the graph has not been started: rules are read when the screen is created.
    // The table is keyed by message name and then by sender name, both regardless of case.
    NavigationState::OnMessageTable const& table = title->GetOnMessageTable();
    ASSERT_EQ(table.size(), 2u);
    auto const& clicked = table.at(SubString("CLICKED"));
    // Clicked also has a line for B, but that one has no actions and leaves no entry. Only A
    // remains.
    ASSERT_EQ(clicked.size(), 1u);
    auto const& rules = clicked.at(SubString("a"));
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_FALSE(rules[0].hasTag);
    EXPECT_TRUE(rules[0].pattern.empty());
    EXPECT_TRUE(rules[1].hasTag);
    EXPECT_EQ(std::string(rules[1].tag.Data(), rules[1].tag.Length()), "x");
    // The pattern keeps just the arguments after the sender: for Clicked(A(x), 2) that is the 2,
    // with x held as the tag.
    ASSERT_EQ(rules[1].pattern.size(), 1u);
    EXPECT_EQ(rules[1].actions.size(), 2u);
    EXPECT_EQ(table.at(SubString("Pressed")).at(SubString("B")).size(), 1u);

    // The open actions run once the controls exist, with the screen as their sender.
    ASSERT_TRUE(m_graph->Start());
    EXPECT_EQ(TakeTrace(), (ControlTrace{"make Probe", "Probe <- First from Title", "Probe <- Second from Title"}));
    String seen;
    // Seen(Title) in the script is the variable Seen in the group Title; the lookup takes the
    // group first.
    EXPECT_TRUE(m_application->GetVariables().GetValue(String("Title"), String("Seen"), seen));
    EXPECT_STREQ(seen.CStr(), "1");
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(NavigationStateTest, AScreenWhoseRulesCannotBeReadIsNotMade)
{
    struct Row {
        char const* name;
        char const* keys;
        std::vector<RecordedReport> cause;
    };
    // An empty cause means that the rule parses but is refused by the screen, which then reports
    // nothing beyond its general failure. The other rows first show the parser's own reports,
    // innermost first.
    Row const rows[] = {
        {"a rule without a sender", "OnMessage = Clicked, Progress(1)\r\n", {}},
        {"a rule with an empty sender", "OnMessage = Clicked(), Progress(1)\r\n", {}},
        {"a rule without a message", "OnMessage = , Progress(1)\r\n", {}},
        {"a rule that does not parse",
         "OnMessage = Clicked(A, Progress(1)\r\n",
         {{ScriptError::kUnclosedArgumentList}, {ScriptError::kValueDoesNotParse}}},
        {"an open action that does not parse",
         "OpenAction = Message(\"A)\r\n",
         {{ScriptError::kUnclosedQuotedText}, {ScriptError::kArgumentListFailed}, {ScriptError::kValueDoesNotParse}}},
    };
    // The script's path in the form that reports use as the first item of their context.
    std::string const p = PathItem("screens.ini");
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        Script* const script = Load("screens.ini", std::string("[Graph]\r\nClass = NavigationStateGraph\r\nStartState = Title\r\n"
                                                               "[Title]\r\nClass = NavigationState\r\n")
                                                       + row.keys);
        ASSERT_NE(script, nullptr);
        EXPECT_EQ(MessengerFactory::CreateFromScript(String("Graph"), nullptr, script), nullptr);
        // The chain climbs from the cause through the screen's creator to the graph's. One
        // unreadable screen is enough for the whole graph not to be made.
        std::vector<RecordedReport> expected = row.cause;
        // The screen's refusal, then the graph's; the graph's creator adds nothing.
        for (RecordedReport const& report :
             {kGeneralFailure, RecordedReport(MessengerFactoryError::kCreatorFailed, p + ",\"Title\""),
              RecordedReport(MessengerError::kStateCreationFailed, p + ",\"Graph\",\"Title\""),
              RecordedReport(MessengerStateGraphError::kStateFailed, p + ",\"Graph\",\"Title\""),
              RecordedReport(StateGraphError::kOnInitialiseFailed),
              RecordedReport(MessengerFactoryError::kCreatorFailed, p + ",\"Graph\"")})
            expected.push_back(report);
        EXPECT_TRUE(m_services.TakeReports(expected));
        // This test does not use Make, so it starts the application anew itself before the next
        // row loads another screens.ini.
        StartApplication();
    }

    // A screen needs a state graph as its parent, and a name it may have.
    EXPECT_EQ(CreateNavigationState(String("Title"), m_application.get(), nullptr), nullptr);
    std::unique_ptr<Messenger> graph(CreateNavigationStateGraph(String("Empty"), nullptr, nullptr));
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(CreateNavigationState(String("Parent"), graph.get(), nullptr), nullptr);
    EXPECT_TRUE(m_services.TakeReports({kGeneralFailure, {MessengerError::kNameIsParent, "\"Empty\",\"Parent\""},
                                        kGeneralFailure}));
    // The refused screen must not stay behind as a child of the graph.
    EXPECT_TRUE(graph->GetChildren().empty());
}

TEST_F(NavigationStateTest, AScreenThatCannotBeEnteredLeavesNoControlsAndEndsTheGraph)
{
    // The text stops inside the section of Broken, so the keys of a row must be appended directly
    // and become its further keys. A and B come first, which means that controls already exist
    // when the row's failure occurs. The action from Broken to Next gives the Progress row a
    // transition that could be carried out.
    std::string const screens = "[Graph]\r\n"
                                "Class = NavigationStateGraph\r\n"
                                "StartState = Title\r\n"
                                "State = Broken\r\n"
                                "State = Next\r\n"
                                "Action = Title, 1, Broken\r\n"
                                "Action = Broken, 1, Next\r\n"
                                "[Title]\r\nClass = NavigationState\r\n"
                                "[Next]\r\nClass = NavigationState\r\nControl = Back\r\n"
                                "[Broken]\r\nClass = NavigationState\r\n"
                                "Control = A\r\nControl = B\r\n";
    struct Row {
        char const* name;
        std::string keys;
        ControlTrace trace;
        std::vector<RecordedReport> cause;
    };
    // In the first two rows C is not made, as entry stops at the first control that fails, and A
    // and B are deleted again in reverse. Open actions differ: C still receives Play after the
    // send to Nowhere has failed, and the entry fails once the list is done.
    Row const rows[] = {
        {"a control that is no control",
         "Control = Plain\r\nControl = C\r\n",
         {"make A", "make B", "delete B", "delete A"},
         {kGeneralFailure}},
        {"a control without a section",
         "Control = Missing\r\n",
         {"make A", "make B", "delete B", "delete A"},
         {{MessengerFactoryError::kNoClassKey, PathItem("screens.ini") + ",\"Missing\""}, kGeneralFailure}},
        // The first action asks for a transition that must not be carried out: the graph
        // ends in its built-in end state, and Next is never entered.
        {"an open action that fails after a progress",
         "Control = C\r\nOpenAction = Progress(1), Message(Nowhere(Play)), Message(C(Play))\r\n",
         {"make A", "make B", "make C", "C <- Play from Broken", "delete C", "delete B", "delete A"},
         {{MessengerError::kNotFound, "\"Broken\",\"Nowhere\""},
          {MessengerError::kSendingFailed, "\"Broken\""},
          {MessengerError::kHandlingFailed, "\"Broken\""}}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(Make(screens + row.keys + ControlSections({"A", "B", "C", "Back"}) + "[Plain]\r\nClass = Messenger\r\n"),
                  nullptr);
        NavigationStateGraph* const graph = m_graph.get();
        ASSERT_TRUE(graph->Start());
        // Key 1 of Title leads to Broken; the attempt to enter it is made in the update below.
        Screen("Title")->Signal(1 + 256);
        TakeTrace();
        graph->Update();
        EXPECT_EQ(TakeTrace(), row.trace);
        EXPECT_EQ(Current(), "end");
        EXPECT_TRUE(Screen("Broken")->GetChildren().empty());
        // The Progress row asked for a transition before it failed. Left pending, it would move
        // the graph on from its end state.
        EXPECT_EQ(graph->PendingAction(), nullptr);
        std::vector<RecordedReport> expected = row.cause;
        expected.push_back(kGeneralFailure);
        expected.push_back(RecordedReport(StateGraphError::kEnterFailed));
        EXPECT_TRUE(m_services.TakeReports(expected));
    }

    // Without a viewport no screen with a script can be entered; one without a script can.
    m_controlServices.viewport = false;
    ASSERT_NE(Make(screens + ControlSections({"A", "B"})), nullptr);
    // Title has no controls, yet it needs the viewport, so the check does not depend on there
    // being something to draw.
    EXPECT_FALSE(m_graph->Start());
    EXPECT_TRUE(m_services.TakeReports({kGeneralFailure, {StateGraphError::kStartFailed}}));
    std::unique_ptr<Messenger> bare(CreateNavigationStateGraph(String("Bare"), nullptr, nullptr));
    auto* const scriptless = dynamic_cast<NavigationState*>(CreateNavigationState(String("S"), bare.get(), nullptr));
    ASSERT_NE(scriptless, nullptr);
    // Entered directly rather than by its graph, with the viewport still switched off.
    EXPECT_TRUE(scriptless->Enter());
    // Removes the services altogether and keeps them for later. The viewport is switched on again,
    // so the failing start can only come from the missing services.
    ControlServices* const installed = ControlServices::Install(nullptr);
    m_controlServices.viewport = true;
    ASSERT_NE(Make(screens + ControlSections({"A", "B"})), nullptr);
    EXPECT_FALSE(m_graph->Start());
    // Put back before the checks go on, so that the fixture finds its services installed when it
    // ends.
    ControlServices::Install(installed);
    EXPECT_TRUE(m_services.TakeReports({kGeneralFailure, {StateGraphError::kStartFailed}}));
    // Deleted while its graph still lives, so it unlinks itself and the graph does not delete it
    // again.
    delete scriptless;
}

}
