#pragma once

#include "engine/FragmentParser.h"
#include "engine/FragmentWriter.h"
#include "engine/Messenger.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

// What the recording objects of one test saw, in order across them.
struct MessageLog {
    // "<receiver> <message written back> <sender or ->".
    std::vector<std::string> handled;
    // The names of the recording objects as they were destroyed.
    std::vector<std::string> destroyed;
    // The messages as received, for tests that look at their arguments.
    std::vector<Fragment> messages;
};

inline std::string Written(Fragment const& message)
{
    Ravo::Omk::BasicVector<Fragment> one;
    one.push_back(message);
    Ravo::Omk::String text;
    QuoteFragmentText(one, text);
    return text.CStr();
}

// A Messenger that logs every message it handles and then handles it as the base does,
// except for the message names it is told to fail, for which it returns false without a
// report. Its destructor logs its name.
class RecordingMessenger : public Messenger {
public:
    RecordingMessenger(char const* name, Messenger* parent, MessageLog& log)
        : Messenger(Ravo::Omk::String(name), parent, nullptr)
        , m_log(log)
    {
    }
    ~RecordingMessenger() override { m_log.destroyed.push_back(GetName().CStr()); }

    // Made and linked under the parent, which owns it; the test fails when Init refuses it.
    static RecordingMessenger* Under(Messenger& parent, char const* name, MessageLog& log)
    {
        auto* const messenger = new RecordingMessenger(name, &parent, log);
        EXPECT_TRUE(messenger->Init()) << name;
        return messenger;
    }

    bool HandleMessage(Fragment const& message, Messenger* sender) override
    {
        std::string const name(message.Text().Data(), message.Text().Length());
        m_log.handled.push_back(std::string(GetName().CStr()) + " " + Written(message) + " "
                                + (sender ? sender->GetName().CStr() : "-"));
        m_log.messages.push_back(message);
        if (m_failing.count(name))
            return false;
        return Messenger::HandleMessage(message, sender);
    }

    // Messages of this name (exact spelling) fail.
    void Fail(char const* name) { m_failing.insert(name); }

private:
    MessageLog& m_log;
    std::set<std::string> m_failing;
};

// The one message of a text that the test expects to parse.
inline Fragment MessageOf(char const* text)
{
    Ravo::Omk::BasicVector<Fragment> fragments;
    EXPECT_TRUE(ParseFragments(Ravo::Omk::String(text), fragments)) << text;
    EXPECT_EQ(fragments.size(), 1u) << text;
    return fragments.empty() ? Fragment() : fragments.front();
}
