/*
 * Checks how a Control is switched on and off: by the "Active" key when Init runs, and afterwards
 * by "Active" messages. HookControl logs its hook calls in a list owned by the fixture, so the
 * tests see whether a change of state really went through the hooks, and in which order. The last
 * two tests cover a name that Init refuses and a control made by the factory from a script.
 */
#include "engine/Control.h"

#include "engine/MessengerError.h"
#include "tests/engine/RecordingMessenger.h"
#include "tests/engine/ScriptedObjectTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using Ravo::Omk::RecordedReport;
using Ravo::Omk::String;

namespace {

RecordedReport const kGeneralFailure{MessengerError::kGeneralFailure};

// A control that writes its activation hooks to a list and refuses activation when told.
class HookControl : public Control {
public:
    HookControl(Messenger* parent, Script* script, std::vector<std::string>& hooks, bool refuses = false)
        : Control(String("Lamp"), parent, script)
        , m_hooks(hooks)
        , m_refuses(refuses)
    {
    }

    bool OnActivate() override
    {
        // Logged before the answer is given, so a refused attempt shows up in the list too.
        m_hooks.push_back(m_refuses ? "activate refused" : "activate");
        return !m_refuses;
    }
    void OnDeactivate() override { m_hooks.push_back("deactivate"); }

private:
    std::vector<std::string>& m_hooks;
    bool m_refuses;
};

class ControlTest : public ScriptedObjectTest {
protected:
    // The script of the control "Lamp" with the key "Active" set to the value, or none.
    Script* LampScript(std::optional<std::string> const& active)
    {
        // Without a value the line is left out altogether. An empty string still writes "Active =
        // ", which the row "empty value" expects to count as active.
        return Load("screen.ini", "[Lamp]\r\nClass = Control\r\n" + (active ? "Active = " + *active + "\r\n" : ""));
    }

    std::vector<std::string> m_hooks;
};

TEST_F(ControlTest, ActiveKeyAndMessagesSetTheStateThroughTheHooks)
{
    struct Row {
        char const* name;
        std::optional<std::string> key;
        std::vector<char const*> messages;
        bool active;
        std::vector<std::string> hooks;
    };
    // The hooks include the one from Init. "toggle twice" has three: Init activates, the first
    // toggle deactivates, the second activates again. A control that starts inactive calls no hook
    // in Init, so the list for "false" is empty.
    Row const rows[] = {
        {"no key", std::nullopt, {}, true, {"activate"}},
        {"true", "true", {}, true, {"activate"}},
        {"TRUE", "TRUE", {}, true, {"activate"}},
        {"a number", "7", {}, true, {"activate"}},
        {"false", "false", {}, false, {}},
        {"zero", "0", {}, false, {}},
        {"yes is no truth value", "yes", {}, false, {}},
        {"empty value", "", {}, true, {"activate"}},
        {"message without argument", std::nullopt, {"Active"}, true, {"activate"}},
        {"same value calls no hook", std::nullopt, {"Active(1)", "Active(true)"}, true, {"activate"}},
        {"toggle twice", std::nullopt, {"Active(toggle)", "Active(Toggle)"}, true,
            {"activate", "deactivate", "activate"}},
        {"switched off and on", "0", {"Active(1)", "Active(0)"}, false, {"activate", "deactivate"}},
        {"keyword in capitals", std::nullopt, {"ACTIVE(0)"}, false, {"activate", "deactivate"}},
        {"keyword one letter short", std::nullopt, {"Activ(0)"}, true, {"activate"}},
        {"keyword one letter long", std::nullopt, {"Actives(0)"}, true, {"activate"}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a freshly started application and an empty list, so neither state nor
        // hooks carry over from the row before.
        StartApplication();
        m_hooks.clear();
        HookControl control(m_application.get(), LampScript(row.key), m_hooks);
        ASSERT_TRUE(control.Init());
        // HandleMessage answers true even for "Activ(0)" and "Actives(0)"; that they are not the
        // keyword shows in the unchanged state and hooks.
        for (char const* message : row.messages)
            EXPECT_TRUE(control.HandleMessage(MessageOf(message), nullptr)) << message;
        EXPECT_EQ(control.IsActive(), row.active);
        EXPECT_EQ(m_hooks, row.hooks);
        EXPECT_TRUE(m_services.TakeReports({}));
    }
}

TEST_F(ControlTest, RefusedActivationFailsOnlyWithoutScript)
{
    HookControl scripted(m_application.get(), LampScript(std::nullopt), m_hooks, true);
    // With a script, Init succeeds although the control stays inactive. The later message asks the
    // hook again, and this time the refusal is the result, hence two entries in the list.
    EXPECT_TRUE(scripted.Init());
    EXPECT_FALSE(scripted.IsActive());
    EXPECT_FALSE(scripted.HandleMessage(MessageOf("Active(1)"), nullptr));
    EXPECT_FALSE(scripted.IsActive());
    EXPECT_EQ(m_hooks, (std::vector<std::string>{"activate refused", "activate refused"}));

    m_hooks.clear();
    // Without parent and script the same refusal makes Init fail.
    HookControl bare(nullptr, nullptr, m_hooks, true);
    EXPECT_FALSE(bare.Init());
    EXPECT_FALSE(bare.IsActive());
    EXPECT_EQ(m_hooks, (std::vector<std::string>{"activate refused"}));
    // A refused activation makes no report in either case, unlike the refused name in the next
    // test.
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(ControlTest, RefusedNameIsTheGeneralFailure)
{
    Control control(String("Parent"), m_application.get(), nullptr);
    EXPECT_FALSE(control.Init());
    EXPECT_FALSE(control.IsActive());
    // Two reports are expected in this order: the reason, with the name as context, then the
    // general failure.
    EXPECT_TRUE(m_services.TakeReports({{MessengerError::kNameIsParent, "\"Title\",\"Parent\""}, kGeneralFailure}));
}

TEST_F(ControlTest, FactoryMakesTheClassControl)
{
    Script* const script = Load("screen.ini", "[Lamp]\r\nClass = Control\r\nActive = 0\r\n");
    std::unique_ptr<Messenger> object(MessengerFactory::CreateFromScript(String("Lamp"), m_application.get(), script));
    auto* const control = dynamic_cast<Control*>(object.get());
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetClassName(), String("Control"));
    // A control is active when the key is absent, so being inactive shows that the factory passed
    // the script on and the key was read.
    EXPECT_FALSE(control->IsActive());
    EXPECT_EQ(control->GetParent(), m_application.get());
}

}
