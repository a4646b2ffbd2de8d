#pragma once

#include "engine/MessengerState.h"
#include "framework/core/BasicSet.h"

#include <cstdint>

class MessengerStateGraph;

// A state of a script graph that runs a graph of its own while it is current. Its section
// names the sub-graph's section ("Graph") and maps end states of the sub-graph to events
// of the outer graph ("AutoProgress = state, n", any number). Entering it starts the
// sub-graph, every update of the outer graph updates the sub-graph, and when the sub-graph
// stands in an end state the outer graph receives that end state's event; an end state
// without one, and the sub-graph's built-in end state, lead the outer graph to its own
// built-in end state. The sub-graph is a child of the state.
class MessengerRecursiveState : public MessengerState {
public:
    // One "AutoProgress" key: the number of an end state of the sub-graph and the outer
    // graph's event key.
    struct AutoProgressRecord {
        std::uint32_t stateNumber;
        std::uint32_t eventKey;
    };
    // Orders records by state number; also compares a record with a number.
    struct AutoProgressRecordLess {
        using is_transparent = void;
        bool operator()(AutoProgressRecord const& a, AutoProgressRecord const& b) const { return a.stateNumber < b.stateNumber; }
        bool operator()(AutoProgressRecord const& a, std::uint32_t b) const { return a.stateNumber < b; }
        bool operator()(std::uint32_t a, AutoProgressRecord const& b) const { return a < b.stateNumber; }
    };
    using Records = Ravo::Omk::BasicSet<AutoProgressRecord, AutoProgressRecordLess>;

    // Sub-graphs nest at most this deep; a state with this many recursive states around it
    // makes no sub-graph and is refused (MessengerRecursiveStateError::kSubGraphTooDeep).
    static constexpr unsigned kMaxSubGraphDepth = 32;

    // A state of the graph (not owned) from its defining script (not owned; may be null),
    // without a sub-graph until Init.
    MessengerRecursiveState(Ravo::Omk::String const& name, MessengerStateGraph* graph, Script* script);
    ~MessengerRecursiveState() override;

    // "RecursiveState".
    Ravo::Omk::String const& GetClassName() const override;
    // The Messenger's Init, then ReadScript. False after
    // MessengerRecursiveStateError::kReadScriptFailed when ReadScript fails.
    bool Init() override;
    // Makes the sub-graph and reads the "AutoProgress" keys; true without a script. False
    // after a report (MessengerError::kStateCreationFailed,
    // MessengerStateGraphError::kNoSuchSubGraphState,
    // MessengerRecursiveStateError::kNoGraphKey to
    // MessengerRecursiveStateError::kSubGraphTooDeep); a sub-graph made stays a child of the
    // state.
    virtual bool ReadScript();
    // Signals the outer graph the event of the sub-graph's end state of that number: key 1
    // for the built-in end state and, after
    // MessengerRecursiveStateError::kUnmappedEndState, for an end state without a record.
    virtual void OnSubGraphState(std::uint32_t number);

    // Starts the sub-graph; true without one. False after
    // MessengerRecursiveStateError::kStartFailed.
    bool Enter() override;
    // Updates the sub-graph and signals the event of the end state it stands in; without a
    // sub-graph it signals key 1.
    void Update() override;
    // Stops the sub-graph; false after MessengerRecursiveStateError::kStopFailed.
    bool Leave() override;

    // The sub-graph (owned as a child), or null.
    MessengerStateGraph* GetSubGraph() const { return m_subGraph; }
    Records const& GetRecords() const { return m_records; }

private:
    // True when an enclosing recursive state has this state's name and script, so that
    // making the sub-graph would nest the same graphs for ever.
    bool IsInsideItself() const;
    // The number of recursive states that enclose this one.
    unsigned EnclosingDepth() const;

    MessengerStateGraph* m_subGraph = nullptr;
    Records m_records;
};

// The creator of the class "RecursiveState": a MessengerRecursiveState of the parent graph
// after its Init. Null after MessengerError::kStateWithoutParent without a parent or
// MessengerError::kStateParentNotAGraph when the parent is no state graph (context: the
// name), or after MessengerError::kCreationFailed when Init refuses it (context: the
// parent's name, the name). The graph owns the state once it is linked.
Messenger* CreateMessengerRecursiveState(Ravo::Omk::String const& name, Messenger* parent, Script* script);
