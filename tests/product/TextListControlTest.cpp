// The list of text rows on a control manager in memory: rows stacked from variables, the
// selection by a press of the first button through the manager, and the selected text
// written back.

#include "product/TextListControl.h"

#include "controls/TextControl.h"
#include "tests/product/TextEntryFixture.h"

#include <string>
#include <vector>

using Ravo::Omk::Point;
using Ravo::Omk::Rect;
using Ravo::Omk::String;

namespace {

class TextListControlTest : public TextEntryTest {
protected:
    TextListControlTest()
    {
        Screen("[Users]\r\nClass = TextListControl\r\nPosition = 2, 1\r\nSize = 40, 2\r\nVisible = 1\r\n"
               "Font = Mixed\r\n\r\n");
        m_list.reset(Make<TextListControl>("Users"));
        EXPECT_NE(m_list, nullptr);
    }

    // Each row as "name: text at x, y, width by height" (list coordinates).
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        for (GraphicalControl* row : m_list->GetRows()) {
            auto* const text = dynamic_cast<TextControl*>(row);
            rows.push_back(std::string(row->GetName().CStr()) + ": " + text->GetText().CStr() + " at "
                + std::to_string(row->GetPosition().x) + ", " + std::to_string(row->GetPosition().y) + ", "
                + std::to_string(row->GetSize().x) + " by " + std::to_string(row->GetSize().y));
        }
        return rows;
    }

    void Insert(char const* key) { EXPECT_TRUE(Send(*m_list, std::string("InsertVar(") + key + "(Names))")); }

    std::unique_ptr<TextListControl> m_list;
};

TEST_F(TextListControlTest, RowsStackAtTheListsWidthAndTheirOwnHeights)
{
    // The size's key arranged the list at once: no rows, no height.
    EXPECT_EQ(m_list->GetSize(), Point(40, 0));
    SetVariable("Names", "A", "ab");
    SetVariable("Names", "B", "Anna, \"x\"");
    SetVariable("Names", "C", "x");
    Insert("A");
    Insert("Missing");
    Insert("B");
    Insert("C");
    EXPECT_EQ(Rows(), (std::vector<std::string> { "0: ab at 0, 0, 40 by 4", "2: Anna, \"x\" at 0, 4, 40 by 8",
                          "3: x at 0, 12, 40 by 4" }));
    EXPECT_EQ(m_list->GetSize(), Point(40, 16));
    // A new width is every row's.
    EXPECT_TRUE(Send(*m_list, "Size(30, 5)"));
    EXPECT_EQ(Rows()[2], "3: x at 0, 12, 30 by 4");
    EXPECT_EQ(m_list->GetSize(), Point(30, 16));
    // Another font reaches every row, which keeps its height.
    EXPECT_TRUE(m_list->SetFont(String("Fixed")));
    for (GraphicalControl* row : m_list->GetRows())
        EXPECT_EQ(dynamic_cast<TextControl*>(row)->GetFontName(), String("Fixed"));
    EXPECT_EQ(Rows()[1], "2: Anna, \"x\" at 0, 4, 30 by 8");
    // The rows draw, the list does not.
    Paint();
    EXPECT_EQ(PixelAt(2, 1), kInk);
    EXPECT_EQ(PixelAt(2, 5), kInk);
    EXPECT_EQ(PixelAt(2 + 3, 1), kBackground);
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(TextListControlTest, TheFirstButtonSelectsARowAndEveryButtonClicks)
{
    SetVariable("Names", "A", "Anna");
    SetVariable("Names", "B", "Bert");
    Insert("A");
    Insert("B");
    SetVariable("Out", "Name", "-");
    // Nothing selected yet.
    EXPECT_TRUE(Send(*m_list, "WriteVar(Name(Out))"));
    EXPECT_EQ(Variable("Out", "Name"), "-");
    // A right press on the second row clicks without selecting.
    Click(Point(30, 1 + 8 + 2), 1);
    EXPECT_TRUE(m_screen->TookFrom("Users", { "Clicked" }));
    EXPECT_EQ(m_list->GetSelection(), nullptr);
    // A left press selects it.
    Click(Point(30, 1 + 8 + 2));
    EXPECT_TRUE(m_screen->TookFrom("Users", { "Clicked" }));
    EXPECT_TRUE(Send(*m_list, "WriteVar(Name(Out))"));
    EXPECT_EQ(Variable("Out", "Name"), "Bert");
    // A press that the list sends itself selects nothing.
    Ravo::Omk::BasicVector<Fragment> pressed;
    ASSERT_TRUE(ParseFragments(String("Pressed(0)"), pressed));
    EXPECT_TRUE(m_list->HandleMessage(pressed.front(), m_list.get()));
    EXPECT_TRUE(m_list->HandleMessage(pressed.front(), m_screen.get()));
    EXPECT_EQ(m_list->GetSelection(), m_list->GetRows().back());

    // After Clear: no rows, no selection, and the names go on from the counter.
    EXPECT_TRUE(Send(*m_list, "Clear"));
    EXPECT_TRUE(m_list->GetRows().empty());
    SetVariable("Out", "Name", "-");
    EXPECT_TRUE(Send(*m_list, "WriteVar(Name(Out))"));
    EXPECT_EQ(Variable("Out", "Name"), "-");
    EXPECT_EQ(m_list->GetSize(), Point(40, 16)) << "the size stays until the next row";
    Insert("A");
    EXPECT_EQ(Rows(), std::vector<std::string> { "2: Anna at 0, 0, 40 by 8" });
    EXPECT_EQ(m_list->GetSize(), Point(40, 8));
}

}
