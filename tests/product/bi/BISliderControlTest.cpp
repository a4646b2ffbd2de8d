#include "product/bi/BISliderControl.h"

#include "tests/product/ProductScreenFixture.h"

#include <string>
#include <vector>

using Ravo::Omk::Point;
using Ravo::Omk::Rect;
using Ravo::Omk::String;

namespace {

// A slider of 200 by 10 at (100, 100) with a thumb of 20 by 10, and one with the keys.
constexpr char kSliders[] = "[Slider]\r\nClass = BIHorizontalSliderControl\r\nPosition = 100, 100\r\nSize = 200, 10\r\n"
                            "Bitmap = Thumb.bmp\r\n\r\n"
                            "[Keyed]\r\nClass = BIHorizontalSliderControl\r\nPosition = 100, 200\r\nSize = 200, 10\r\n"
                            "Bitmap = Thumb.bmp\r\nValue = 5\r\nStrech = 1\r\n\r\n";

class BISliderControlTest : public ProductScreenTest {
protected:
    BISliderControlTest() { WritePicture("Thumb.bmp", 20, 10, 0xC00000); }

    void SetVariable(char const* key, char const* value)
    {
        ASSERT_TRUE(m_screen.SetVar(String("BIConfig"), String(key), String(value)));
    }
    void RemoveVariables()
    {
        for (char const* key : { "GotoStep", "FutureStep", "BILength", "BIPosition" })
            ASSERT_TRUE(m_screen.RemVar(String("BIConfig"), String(key)));
    }
};

TEST_F(BISliderControlTest, EachAcceptedValueIsWrittenToBothStepsWithAValueMessageAfterEach)
{
    ASSERT_TRUE(StartWith(kSliders));
    auto* const slider = Make<BISliderControl>("Slider");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetClassName(), "BIHorizontalSliderControl");
    EXPECT_TRUE(slider->IsTransparent());
    struct Step {
        char const* message;
        bool result;
        std::uint32_t maximum;
        std::uint32_t value;
        char const* written; // both variables; null when nothing is written
    };
    Step const steps[] = {
        // The maximum is 0 at first: no value is accepted.
        { "Value(5)", true, 0, 0, nullptr },
        { "MaxValue(10)", true, 10, 0, nullptr },
        { "Value(15)", true, 10, 10, "10" },
        { "Value(10)", true, 10, 10, nullptr },
        { "Value(0)", true, 10, 10, nullptr },
        { "Offset(-3)", true, 10, 7, "7" },
        // Value 1 less 1 is 0, which changes nothing; the sum wraps only below 0.
        { "Value(1)", true, 10, 1, "1" },
        { "Offset(-1)", true, 10, 1, nullptr },
        { "Offset(-2)", true, 10, 10, "10" },
        { "Offset", true, 10, 10, nullptr },
        // A lower maximum lowers the value; a maximum of 0 keeps it.
        { "MaxValue(4)", true, 4, 4, "4" },
        { "MaxValue(0)", true, 0, 4, nullptr },
        // Without an argument the numbers come from the variables, which must not be empty.
        { "MaxValue", false, 0, 4, nullptr },
        { "Value", false, 0, 4, nullptr },
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.message);
        RemoveVariables();
        EXPECT_EQ(Send(*slider, step.message), step.result);
        EXPECT_EQ(slider->GetMaxValue(), step.maximum);
        EXPECT_EQ(slider->GetValue(), step.value);
        EXPECT_EQ(Variable("BIConfig", "GotoStep"), step.written ? step.written : "");
        EXPECT_EQ(Variable("BIConfig", "FutureStep"), step.written ? step.written : "");
        if (step.written != nullptr)
            EXPECT_TRUE(m_screen.Took({ "Value", "Value" }));
        else
            EXPECT_TRUE(m_screen.Took({}));
    }
    SetVariable("BILength", "12");
    SetVariable("BIPosition", "");
    EXPECT_TRUE(Send(*slider, "MaxValue"));
    EXPECT_EQ(slider->GetMaxValue(), 12u);
    EXPECT_FALSE(Send(*slider, "Value"));
    SetVariable("BIPosition", " 9x");
    EXPECT_TRUE(Send(*slider, "Value"));
    EXPECT_EQ(slider->GetValue(), 9u);
    EXPECT_EQ(Variable("BIConfig", "GotoStep"), "9");
    EXPECT_TRUE(m_screen.Took({ "Value", "Value" }));
    // The variables it reads stay.
    EXPECT_EQ(Variable("BIConfig", "BILength"), "12");
    EXPECT_TRUE(Finish());
}

TEST_F(BISliderControlTest, EveryButtonClicksAndReleasesAndTheLeftOneDrags)
{
    ASSERT_TRUE(StartWith(kSliders));
    auto* const slider = Make<BISliderControl>("Slider");
    ASSERT_NE(slider, nullptr);
    ASSERT_TRUE(Send(*slider, "MaxValue(10)"));
    ASSERT_TRUE(Send(*slider, "Value(2)"));
    m_screen.Clear();
    struct Row {
        char const* what;
        std::uint32_t button;
        int dragTo;
        std::uint32_t value;
        std::vector<std::string> messages;
    };
    Row const rows[] = {
        // The thumb's middle at 100 of 200: (100 - 10) of 180 is half of 10.
        { "left to the middle", 0, 100, 5, { "Clicked", "Value", "Value", "Released" } },
        // The far left gives 0, which changes nothing.
        { "left to the far left", 0, 0, 5, { "Clicked", "Released" } },
        // Held, the slider keeps the mouse outside it.
        { "left past the end", 0, 400, 10, { "Clicked", "Value", "Value", "Exit", "Released", "Enter" } },
        { "right to the middle", 1, 100, 10, { "Clicked", "Released" } },
    };
    Viewport().MouseMoved(Point(100, 105));
    m_screen.Clear();
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        Point const to(100 + row.dragTo, 105);
        Viewport().MouseButton(Point(100, 105), row.button, true, false);
        Viewport().MouseMoved(to);
        Viewport().MouseButton(to, row.button, false, false);
        Viewport().MouseMoved(Point(100, 105));
        EXPECT_EQ(slider->GetValue(), row.value);
        EXPECT_TRUE(m_screen.TookFrom("Slider", row.messages));
        m_screen.Clear();
    }
    // The thumb lies at (200 - 20) * 10 / 10; stretched it is 190 long and moves a pixel a step.
    EXPECT_EQ(slider->GetThumbRect(), Rect(180, 0, 200, 10));
    ASSERT_TRUE(Send(*slider, "Strech(1)"));
    ASSERT_TRUE(Send(*slider, "Value(3)"));
    EXPECT_EQ(slider->GetThumbRect(), Rect(3, 0, 193, 10));
    EXPECT_TRUE(Finish());
}

TEST_F(BISliderControlTest, TheKeysAreReadAtAttach)
{
    ASSERT_TRUE(StartWith(kSliders));
    // "Value" comes while the maximum is 0: nothing is accepted or written.
    auto* const keyed = Make<BISliderControl>("Keyed");
    ASSERT_NE(keyed, nullptr);
    EXPECT_EQ(keyed->GetValue(), 0u);
    EXPECT_TRUE(keyed->GetStretch());
    EXPECT_EQ(Variable("BIConfig", "GotoStep"), "");
    EXPECT_TRUE(m_screen.Took({}));
    EXPECT_TRUE(Finish());
}

}
