// Fuzz target of the command interpreter. Each input is a message text as a script
// holds it; it is handled by an object in a small tree (application, state, object,
// child) with the state as the sender. For every input it checks that the handling
// ends, that commands leave the tree as it was, and that a reply still carries a
// stored value as its one argument afterwards.

#include "engine/FragmentParser.h"
#include "engine/MessengerApplication.h"
#include "tests/support/TestServices.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

using Ravo::Omk::BasicVector;
using Ravo::Omk::String;

namespace {

[[noreturn]] void Fault(char const* what, String const& text)
{
    std::cerr << "MessengerCommands fuzz fault: " << what << "\ninput: \"" << text.CStr() << "\"\n";
    std::abort();
}

class FuzzApplication : public MessengerApplication {
public:
    FuzzApplication()
        : MessengerApplication(String("Title"))
    {
    }
    bool FindFile(Fragment const&, Ravo::Omk::Path&) override { return false; }
};

// Keeps the last "StoredIs" message it receives.
class State : public Messenger {
public:
    explicit State(Messenger* parent)
        : Messenger(String("State"), parent, nullptr)
    {
    }

    bool HandleMessage(Fragment const& message, Messenger* sender) override
    {
        if (message.Text().EqualsNoCase(SubString("StoredIs")))
            replies.push_back(message);
        return Messenger::HandleMessage(message, sender);
    }

    BasicVector<Fragment> replies;
};

// A value that would be several messages if the reply were parsed again.
constexpr char const* kStored = "x),Terminate(),StoredIs(y";

Messenger* Linked(Messenger* messenger, String const& text)
{
    if (!messenger->Init())
        Fault("a fixed object was refused", text);
    return messenger;
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size > 1u << 16)
        return 0;
    Ravo::Omk::TestServices services;
    String text;
    text.Assign(reinterpret_cast<char const*>(data), static_cast<std::uint32_t>(size));
    BasicVector<Fragment> messages;
    if (!ParseFragments(text, messages))
        return 0;

    FuzzApplication application;
    auto* const state = static_cast<State*>(Linked(new State(&application), text));
    Messenger* const object = Linked(new Messenger(String("Object"), state, nullptr), text);
    Messenger* const child = Linked(new Messenger(String("Child"), object, nullptr), text);
    object->HandleMessages(messages, state);

    application.GetVariables().SetValue(String("Temp"), String("Stored"), String(kStored));
    state->replies.clear();
    object->HandleMessage(Fragment(String("GetVar(StoredIs, Stored(Temp))")), state);
    if (state->replies.size() != 1 || state->replies[0].Children().size() != 1
        || !state->replies[0].Children()[0].Children().empty())
        Fault("a reply does not carry its value as one argument", text);
    SubString const& value = state->replies[0].Children()[0].Text();
    if (std::string(value.Data(), value.Length()) != kStored)
        Fault("a reply changed the stored value", text);

    if (application.FindMessenger(String("State")) != state || state->FindMessenger(String("Object")) != object
        || object->FindMessenger(String("Child")) != child || application.GetChildren().size() != 1
        || state->GetChildren().size() != 1 || object->GetChildren().size() != 1 || !child->GetChildren().empty())
        Fault("the commands changed the tree", text);
    return 0;
}
