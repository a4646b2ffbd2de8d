/*
 * Sends message texts to a BITextControl built from an in-memory script and compares its text, its
 * answer and the reported codes after each one. The control takes its numbers from the
 * application's "BIConfig" variables and its named texts from a locale table. The first test is
 * one running conversation: each message meets the text and the total that the earlier ones left
 * behind. The second covers the alignment messages and the writing of the text to a variable.
 */
#include "product/bi/BITextControl.h"

#include "app/display/GraphicalControlManager.h"
#include "engine/FragmentParser.h"
#include "engine/MessengerError.h"
#include "tests/app/display/FontFixture.h"
#include "tests/engine/TestMessengerApplication.h"
#include "tests/support/MessageWatcher.h"

#include <memory>
#include <string>
#include <vector>

using Ravo::Omk::RecordedReport;
using Ravo::Omk::Rect;
using Ravo::Omk::String;

namespace {

// The step text under a screen that records what it sends, in a manager without a picture,
// with the application's variables and the locale table "strings.loc".
class BITextControlTest : public FontTest {
protected:
    // The files are put in place before the script is read, and the manager and the screen are
    // initialised before the control is made and attached. ASSERT returns from its function, which
    // a constructor does not allow, so EXPECT stands here and each test checks m_step again.
    BITextControlTest()
    {
        // The length is given because the text holds zero bytes, where a plain literal would end:
        // 8 + 1 for the key and 5 + 1 for its text make 15.
        m_files.Put("strings.loc", std::string("Greeting\0Hello\0", 15));
        m_files.Put("screen.ini", "[Step]\r\nClass = BITextControl\r\nSize = 60, 12\r\nText = Start\r\n\r\n");
        m_script = m_display.GetScript(Fragment(String("screen.ini")), false);
        EXPECT_NE(m_script, nullptr);
        EXPECT_TRUE(m_manager->Init());
        m_manager->GetRootControl()->SetRectangle(Rect(0, 0, 64, 48));
        EXPECT_TRUE(m_screen->Init());
        m_step = dynamic_cast<BITextControl*>(MessengerFactory::CreateFromScript("Step", m_screen.get(), m_script));
        EXPECT_NE(m_step, nullptr);
        EXPECT_TRUE(m_step->Attach(m_manager->GetRootControl(), nullptr));
    }

    // The screen goes before the manager; the members' reverse order of declaration would destroy
    // the manager first.
    ~BITextControlTest() override
    {
        m_screen.reset();
        m_manager.reset();
    }

    bool Send(char const* text)
    {
        Ravo::Omk::BasicVector<Fragment> messages;
        EXPECT_TRUE(ParseFragments(String(text), messages)) << text;
        return m_step->HandleMessage(messages.front(), m_screen.get());
    }

    void SetVariable(char const* key, char const* value)
    {
        ASSERT_TRUE(m_application.GetVariables().SetValue(String("BIConfig"), String(key), String(value)));
    }

    // The codes reported since the last call.
    std::vector<Ravo::Omk::ErrorId> TakeCodes()
    {
        // Order and repeats are kept, and the clearing below lets each call see only the reports
        // of its own message.
        std::vector<Ravo::Omk::ErrorId> codes;
        for (RecordedReport const& report : m_services.Reports())
            codes.push_back(report.code);
        m_services.ClearReports();
        return codes;
    }

    TestMessengerApplication m_application;
    std::unique_ptr<Ravo::Omk::MessageWatcher> m_screen = std::make_unique<Ravo::Omk::MessageWatcher>("Screen");
    std::unique_ptr<GraphicalControlManager> m_manager =
        std::make_unique<GraphicalControlManager>(String("Viewport"), nullptr, nullptr);
    Script* m_script = nullptr;
    BITextControl* m_step = nullptr;
};

constexpr Ravo::Omk::ErrorId kMissing = MessengerError::kVariableMissing;
constexpr Ravo::Omk::ErrorId kFailure = MessengerError::kGeneralFailure;

TEST_F(BITextControlTest, TheStepTextJoinsTheStepAndTheTotalFromTheVariables)
{
    ASSERT_NE(m_step, nullptr);
    EXPECT_EQ(m_step->GetText(), String("Start"));
    SetVariable("BIPosition", "3");
    SetVariable("BILength", "12");
    struct Step {
        char const* message;
        char const* variable; // "key=value" set before the message; null for none
        bool result;
        char const* text;
        std::vector<Ravo::Omk::ErrorId> reports;
    };
    // The rows depend on their order. TotalNumberOfSteps without an argument reads BILength, 12;
    // with one it takes the 20. Neither redraws the text, which waits for the next Text and its
    // BIPosition, 3. An emptied BILength is refused and the total stays 20, as the Text after it
    // shows.
    Step const steps[] = {
        // Before a total is known, the sentinel stands in for it.
        { "Text", nullptr, true, "#3 / BITextCtrl::totalNumberOfSteps undefined", {} },
        // A new total shows from the next text on.
        { "TotalNumberOfSteps", nullptr, true, "#3 / BITextCtrl::totalNumberOfSteps undefined", {} },
        { "Text", nullptr, true, "#3 / 12", {} },
        { "TotalNumberOfSteps(20)", nullptr, true, "#3 / 12", {} },
        { "Text", nullptr, true, "#3 / 20", {} },
        // The slider's step, once it has written one; missing or empty, the text stays.
        { "FutureText", nullptr, false, "#3 / 20", { kMissing, kFailure } },
        { "FutureText", "FutureStep=", false, "#3 / 20", { kFailure } },
        { "FutureText", "FutureStep=7", true, "#7 / 20", {} },
        { "TotalNumberOfSteps", "BILength=", false, "#7 / 20", { kFailure } },
        { "Text", nullptr, true, "#3 / 20", {} },
        // With arguments: the literal, or a locale table's text (true even when not found).
        { "Text(\"Step 1\")", nullptr, true, "Step 1", {} },
        { "FutureText(strings.loc, Greeting)", nullptr, true, "Hello", {} },
        { "Text(strings.loc, Nothing)", nullptr, true, "Hello", { kFailure } },
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.message);
        if (step.variable != nullptr) {
            // "FutureStep=7" gives the key FutureStep and the value 7. "BILength=" gives an empty
            // value, which is not the same as a missing variable: only the missing one adds
            // kMissing to the reports.
            std::string const assignment = step.variable;
            std::size_t const equals = assignment.find('=');
            SetVariable(assignment.substr(0, equals).c_str(), assignment.substr(equals + 1).c_str());
        }
        EXPECT_EQ(Send(step.message), step.result);
        EXPECT_EQ(m_step->GetText(), String(step.text));
        EXPECT_EQ(TakeCodes(), step.reports);
    }
    // The variables are only read.
    String position;
    EXPECT_TRUE(m_application.GetVariables().GetValue(String("BIConfig"), String("BIPosition"), position));
    EXPECT_EQ(position, String("3"));
    EXPECT_TRUE(m_screen->Took({}));
}

TEST_F(BITextControlTest, TheTextControlsOwnMessagesWork)
{
    ASSERT_NE(m_step, nullptr);
    EXPECT_TRUE(Send("Horizontal(Right)"));
    EXPECT_EQ(m_step->GetHorizontalAlignment(), Font::HorizontalAlignment::Right);
    EXPECT_TRUE(Send("Vertical(Bottom)"));
    EXPECT_EQ(m_step->GetVerticalAlignment(), Font::VerticalAlignment::Bottom);
    // The outer name is the key and the inner one its section, so the text is read back from
    // section Shown, key Key.
    EXPECT_TRUE(Send("WriteVar(Key(Shown))"));
    String shown;
    EXPECT_TRUE(m_application.GetVariables().GetValue(String("Shown"), String("Key"), shown));
    EXPECT_EQ(shown, String("Start"));
    EXPECT_EQ(m_step->GetClassName(), String("BITextControl"));
    EXPECT_TRUE(m_services.TakeReports({}));
}

}
