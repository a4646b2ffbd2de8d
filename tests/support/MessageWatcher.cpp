/*
 * Records the messages that reach a test's parent object and checks them against an expected list.
 * HandleMessage appends the message's text and its sender's name to two parallel lists, then runs
 * the test's action, and only then fails the message or passes it to the base. Took compares and
 * empties the lists; TookFrom does so for one sender by lending Took a filtered pair of lists.
 */
#include "tests/support/MessageWatcher.h"

#include "engine/Fragment.h"
#include "engine/FragmentWriter.h"
#include "framework/core/String.h"

#include <cctype>
#include <sstream>

namespace Ravo::Omk {

namespace {

std::string Lower(std::string text)
{
    // The cast matters where char is signed: tolower is undefined for negative values other than
    // EOF.
    for (char& character : text)
        character = char(std::tolower(static_cast<unsigned char>(character)));
    return text;
}

std::string Written(Fragment const& message)
{
    BasicVector<Fragment> one;
    one.push_back(message);
    String text;
    QuoteFragmentText(one, text);
    return text.CStr();
}

void List(std::ostream& out, char const* title, std::vector<std::string> const& messages,
    std::vector<std::string> const* senders)
{
    out << "\n" << title << " (" << messages.size() << "):";
    for (std::size_t i = 0; i < messages.size(); ++i) {
        out << "\n  " << messages[i];
        if (senders)
            out << "  from " << (*senders)[i];
    }
}

}

MessageWatcher::MessageWatcher(char const* name, ::Messenger* parent)
    : ::Messenger(String(name), parent, nullptr)
{
}

bool MessageWatcher::HandleMessage(Fragment const& message, ::Messenger* sender)
{
    // Fail and OnMessage store their names through Lower as well, so a lookup for "Pressed" finds
    // an entry made as "PRESSED".
    std::string const name = Lower(std::string(message.Text().Data(), message.Text().Length()));
    m_messages.push_back(Written(message));
    // The name is copied before the action runs, because the action may delete the sender. A
    // message with no sender is kept as "-".
    m_senders.push_back(sender ? sender->GetName().CStr() : "-");
    if (auto const action = m_actions.find(name); action != m_actions.end())
        action->second(message);
    if (m_failing.count(name))
        return false;
    return ::Messenger::HandleMessage(message, sender);
}

::testing::AssertionResult MessageWatcher::Took(std::vector<std::string> const& expected)
{
    // Both lists are taken out before the comparison, so a mismatch does not carry over into the
    // next call.
    std::vector<std::string> const messages = std::move(m_messages);
    std::vector<std::string> const senders = std::move(m_senders);
    Clear();
    if (messages == expected)
        return ::testing::AssertionSuccess();
    std::ostringstream out;
    std::size_t first = 0;
    while (first < messages.size() && first < expected.size() && messages[first] == expected[first])
        ++first;
    // The index counts from 0 and the report from 1: sent {A, B} against expected {A, C} names
    // message 2. So does {A} against {A, B}, where the shorter list just ends.
    out << GetName().CStr() << " was sent other messages; the first difference is message " << first + 1;
    List(out, "sent", messages, &senders);
    List(out, "expected", expected, nullptr);
    return ::testing::AssertionFailure() << out.str();
}

::testing::AssertionResult MessageWatcher::TookFrom(char const* sender, std::vector<std::string> const& expected)
{
    std::vector<std::string> fromSender;
    std::vector<std::string> keptMessages;
    std::vector<std::string> keptSenders;
    for (std::size_t i = 0; i < m_messages.size(); ++i) {
        if (m_senders[i] == sender) {
            fromSender.push_back(m_messages[i]);
        } else {
            keptMessages.push_back(m_messages[i]);
            keptSenders.push_back(m_senders[i]);
        }
    }
    m_messages = std::move(fromSender);
    // List reads a sender for each message index, so this list must be as long as the filtered
    // messages.
    m_senders.assign(m_messages.size(), sender);
    ::testing::AssertionResult result = Took(expected);
    // Took has emptied both lists by now; the other senders' messages go back in their old order.
    m_messages = std::move(keptMessages);
    m_senders = std::move(keptSenders);
    return result;
}

void MessageWatcher::Clear()
{
    m_messages.clear();
    m_senders.clear();
}

void MessageWatcher::Fail(char const* name)
{
    m_failing.insert(Lower(name));
}

void MessageWatcher::OnMessage(char const* name, std::function<void(Fragment const&)> action)
{
    m_actions[Lower(name)] = std::move(action);
}

}
