#pragma once
// The parent of a control under test: a Messenger that keeps every message it is sent, as
// the script would write it ("Pressed(2)", "Clicked", "AtEnd", "Tick") with its sender,
// and compares them with the exact sequence a test expects, naming the first difference.
// It handles each message as the base does after keeping it (the script commands still
// work), except those the test makes fail, and runs the test's action for a message name.

#include "engine/Messenger.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Ravo::Omk {

class MessageWatcher : public Messenger {
public:
    // A root object of the name (a screen's, as a control's parent) or a child of parent
    // (linked by Init, which the test calls).
    explicit MessageWatcher(char const* name = "Screen", Messenger* parent = nullptr);

    // Keeps the message and its sender, runs the action for its name, then fails it when
    // the test said so (false without a report) or handles it as Messenger does.
    bool HandleMessage(Fragment const& message, ::Messenger* sender) override;

    // The messages kept since the last Took, written, in the order they came.
    std::vector<std::string> const& Messages() const { return m_messages; }
    // Exactly the expected messages since the last Took, in order; then forgets them. A
    // failure lists both sequences with each message's sender.
    ::testing::AssertionResult Took(std::vector<std::string> const& expected);
    // As Took, for messages that came from the sender of that name only; the others stay.
    ::testing::AssertionResult TookFrom(char const* sender, std::vector<std::string> const& expected);
    // Forgets what was kept.
    void Clear();

    // Messages of the name (without regard to case, as scripts name them) fail from now on.
    void Fail(char const* name);
    // Runs the action for each message of the name (without regard to case), before it is
    // handled; the action may delete the sender.
    void OnMessage(char const* name, std::function<void(Fragment const&)> action);

private:
    std::vector<std::string> m_messages;
    std::vector<std::string> m_senders;
    std::set<std::string> m_failing;
    std::map<std::string, std::function<void(Fragment const&)>> m_actions;
};

}
