#pragma once

#include "engine/Fragment.h"
#include "engine/MessengerState.h"
#include "engine/SubString.h"
#include "framework/core/BasicMap.h"
#include "framework/core/BasicVector.h"

class Control;

// A screen of a title: a state of a script graph that makes its controls from the
// "Control" keys of its section when the graph enters it, handles the messages of its
// "OpenAction" keys once they exist, ticks them at every graph update, and deletes them,
// last made first, when the graph leaves it. Its "OnMessage" keys are rules that turn
// the messages of its controls into messages to the screen itself:
//     OnMessage = Message(Sender[(Tag)][, argument, ...]), action, action, ...
// "Progress(n)" asks the graph for the transition of event n.
class NavigationState : public MessengerState {
public:
    // Orders names without regard to the case of A to Z.
    struct ISubStringLess {
        bool operator()(SubString const& a, SubString const& b) const { return a.CompareNoCase(b) < 0; }
    };
    // One "OnMessage" rule.
    struct OnMessageRecord {
        // The tag the sender must have, when hasTag.
        SubString tag;
        // The arguments the message must have, exactly.
        Ravo::Omk::BasicVector<Fragment> pattern;
        // The messages the screen handles when the rule matches.
        Ravo::Omk::BasicVector<Fragment> actions;
        bool hasTag = false;
    };
    using Rules = Ravo::Omk::BasicVector<OnMessageRecord>;
    // Message name, then sender name, to the rules of that pair in script order.
    using OnMessageTable = Ravo::Omk::BasicMap<SubString, Ravo::Omk::BasicMap<SubString, Rules, ISubStringLess>, ISubStringLess>;

    // A state of the graph (not owned) from its defining script (not owned; may be null).
    NavigationState(Ravo::Omk::String const& name, MessengerStateGraph* graph, Script* script);
    // Deletes the controls of a screen that is still current, last made first.
    ~NavigationState() override;

    // "NavigationState".
    Ravo::Omk::String const& GetClassName() const override;
    // The Messenger's Init, then the "OnMessage" and "OpenAction" keys. False after
    // MessengerError::kGeneralFailure when the name is refused, a value does not parse, or
    // a rule has no message or no sender; a rule without actions is passed over.
    bool Init() override;
    // "Progress(n)" signals the event n to the graph. A message that a rule names for its
    // sender runs the actions of every rule of that pair that matches, and is accepted even
    // when none matches; any other message goes to the Messenger's commands.
    bool HandleMessage(Fragment const& message, Messenger* sender) override;

    // Makes the controls and handles the open actions; true without a script. False after
    // MessengerError::kGeneralFailure without a viewport, or when a control cannot be made
    // or an open action fails; the controls made so far are deleted again.
    bool Enter() override;
    // Ticks the controls in the order made.
    void Update() override;
    // Deletes the controls, last made first; true.
    bool Leave() override;

    // The controls of the current screen, in the order made (owned as children).
    Ravo::Omk::BasicVector<Control*> const& GetControls() const { return m_controls; }
    OnMessageTable const& GetOnMessageTable() const { return m_onMessages; }
    // The messages of every "OpenAction" key in script order.
    Ravo::Omk::BasicVector<Fragment> const& GetOpenActions() const { return m_openActions; }

private:
    bool ReadOnMessages(Script& script);
    bool ReadOpenActions(Script& script);
    void DeleteControls();

    Ravo::Omk::BasicVector<Control*> m_controls;
    OnMessageTable m_onMessages;
    Ravo::Omk::BasicVector<Fragment> m_openActions;
};

// The creator of the class "NavigationState": a NavigationState of the parent graph after
// its Init. Null after MessengerError::kGeneralFailure (no context) when the parent is no
// state graph, and when Init refuses the state, which is then deleted. The graph owns the
// state once it is linked.
Messenger* CreateNavigationState(Ravo::Omk::String const& name, Messenger* parent, Script* script);
