/*
 * Exercises the cursor by drawing it into a small picture and reading back what landed there. The
 * animation tests set or queue a state, draw frames one after another, and compare the sequence of
 * states and the sheet cell found under the pointer. The other tests look at single draws: the
 * rectangle Draw reports, the keyed-out red, and the background that Restore puts back. Drawing
 * needs a successful Init first, and a picture comparison needs a Restore after the draw. Reports
 * collected by the fixture's services are compared or cleared, so an unexpected one fails the
 * test.
 */
#include "app/display/Cursor.h"

#include "engine/SubString.h"
#include "tests/app/display/CursorFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace std::chrono_literals;
using Ravo::Omk::Point;
using Ravo::Omk::Rect;
using Ravo::Omk::String;

namespace {

Point const kCentre(60, 45);

// The states a cursor went through, one run per state: (state, frames).
using Runs = std::vector<std::pair<std::int32_t, int>>;

// Turns runs into one text, so a mismatch prints both whole sequences: {{27, 3}, {5, 3}} becomes
// "27x3 5x3 ".
std::string Written(Runs const& runs)
{
    std::ostringstream text;
    for (auto const& [state, frames] : runs)
        text << state << "x" << frames << " ";
    return text.str();
}

// Starts its tests with a loaded cursor at the centre, far enough from the edges that the whole
// cell fits on the picture.
class CursorAnimationTest : public CursorTest {
protected:
    CursorAnimationTest()
    {
        // GoogleTest's fatal ASSERT macros cannot stand in a constructor, so a failed load is
        // recorded here and the test body still runs.
        EXPECT_TRUE(InitCursor());
        m_cursor.SetPosition(kCentre);
    }

    // Draws the frames, adding the state of each to the runs; each drawn frame shows the
    // cursor's cell under the pointer, or the background when hidden.
    void DrawFrames(int count, Runs& runs)
    {
        for (int i = 0; i < count; ++i) {
            Frame();
            // Read after Frame, because the frame is what moves the animation on and may start a
            // queued cursor; the state and the cell below then belong to the same draw.
            std::int32_t const state = m_cursor.GetState();
            std::optional<Point> const shown = CellAt(kCentre.x, kCentre.y);
            if (state == Cursor::None)
                EXPECT_FALSE(shown.has_value()) << "a hidden cursor shows nothing";
            else
                EXPECT_EQ(shown, std::optional<Point>(m_cursor.GetFrameCell())) << "state " << state;
            // A run goes on across calls: when a row draws 12 frames, queues a request and draws
            // 15 more, the 12 and the next 6 frames of state 22 make one run of 18.
            if (!runs.empty() && runs.back().first == state)
                ++runs.back().second;
            else
                runs.emplace_back(state, 1);
        }
    }
};

TEST_F(CursorAnimationTest, RequestSequencesPlayTheirTransitions)
{
    // Set calls SetCursor, Queue and Replace call QueueCursor with its flag false and true, and
    // Frames draws that many frames; the value is a cursor id for the first three.
    enum Kind { Set, Queue, Replace, Frames };
    struct Step {
        Kind kind;
        std::int32_t value;
    };
    struct Row {
        char const* name;
        std::vector<Step> steps;
        Runs runs;
    };
    // The runs of a row add up to its drawn frames, so both must change together: the Release row
    // draws 34 = 3 + 1 + 24 + 1 + 3 + 1 + 1. A cursor set at once begins at frame 0 and the first
    // draw already steps to frame 1, so Count leaving at frame 11 gives 10 draws of state 22
    // before the 8 of state 50.
    Row const rows[] = {
        {"Clicked from Pointer switches at once", {{Queue, 3}, {Frames, 16}}, {{3, 16}}},
        {"Clicked from Clickable waits for its cycle", {{Set, 2}, {Queue, 3}, {Frames, 20}}, {{2, 17}, {3, 3}}},
        {"set at once in the middle of a cycle", {{Set, 2}, {Frames, 3}, {Set, 3}, {Frames, 2}}, {{2, 3}, {3, 2}}},
        {"Grab from Pointer", {{Queue, 5}, {Frames, 6}}, {{27, 3}, {5, 3}}},
        {"Pointer from Grab", {{Set, 5}, {Queue, 1}, {Frames, 5}}, {{28, 3}, {1, 2}}},
        {"Release loops while it is the target", {{Replace, 6}, {Frames, 34}},
            {{27, 3}, {5, 1}, {6, 24}, {1, 1}, {27, 3}, {5, 1}, {6, 1}}},
        {"Drop loops through Grab", {{Set, 5}, {Replace, 7}, {Frames, 21}}, {{7, 18}, {5, 1}, {7, 2}}},
        {"FadeOut hides; a request shows the pointer at once",
            {{Replace, 20}, {Frames, 20}, {Replace, 1}, {Frames, 2}}, {{46, 6}, {20, 12}, {0, 2}, {1, 2}}},
        {"FadeIn at Pointer is dropped, the next request goes on", {{Queue, 19}, {Queue, 3}, {Frames, 4}},
            {{1, 1}, {3, 3}}},
        {"Count leaves at frame 11", {{Set, 22}, {Replace, 1}, {Frames, 20}}, {{22, 10}, {50, 8}, {1, 2}}},
        {"Count leaves at frame 19", {{Set, 22}, {Frames, 12}, {Replace, 1}, {Frames, 15}},
            {{22, 18}, {51, 8}, {1, 1}}},
        {"Count leaves at frame 23", {{Set, 22}, {Frames, 20}, {Replace, 1}, {Frames, 11}},
            {{22, 22}, {52, 8}, {1, 1}}},
        {"Count keeps Grabable to the end", {{Set, 22}, {Frames, 20}, {Replace, 4}, {Frames, 17}},
            {{22, 27}, {49, 8}, {1, 1}, {25, 1}}},
        {"Count ends straight in Grab", {{Set, 22}, {Frames, 20}, {Replace, 5}, {Frames, 10}}, {{22, 27}, {5, 3}}},
        {"the same cursor queued twice is queued once",
            {{Set, 2}, {Queue, 3}, {Queue, 1}, {Queue, 1}, {Queue, 3}, {Frames, 34}},
            {{2, 17}, {3, 14}, {1, 1}, {3, 2}}},
        {"replace drops the waiting requests", {{Set, 2}, {Queue, 3}, {Queue, 1}, {Replace, 8}, {Frames, 26}},
            {{2, 17}, {1, 1}, {31, 6}, {8, 2}}},
        {"ids outside the table change nothing", {{Set, 23}, {Queue, -1}, {Replace, 99}, {Frames, 2}}, {{1, 2}}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one cursor, so each has to start from Pointer again; the extra frame is
        // drawn before the runs exist and is not counted.
        m_cursor.SetCursor(Cursor::Pointer);
        Frame();
        Runs runs;
        for (Step const& step : row.steps) {
            switch (step.kind) {
            case Set: m_cursor.SetCursor(step.value); break;
            case Queue: m_cursor.QueueCursor(step.value, false); break;
            case Replace: m_cursor.QueueCursor(step.value, true); break;
            case Frames: DrawFrames(step.value, runs); break;
            }
        }
        EXPECT_EQ(Written(runs), Written(row.runs));
    }
    // An empty list expects no reports, so the ids outside the table must be ignored silently as
    // well.
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(CursorAnimationTest, SetCursorShowsTheFirstFrameAtOnce)
{
    Frame();
    m_cursor.SetCursor(Cursor::Clickable);
    // No time passes, so this draw shows frame 0; the two default frames after it step to frames 1
    // and 2, and the cell changes at frame 2.
    Frame(0ms);
    EXPECT_EQ(CellAt(kCentre.x, kCentre.y), std::optional<Point>(Point(1, 0)));
    Frame();
    EXPECT_EQ(CellAt(kCentre.x, kCentre.y), std::optional<Point>(Point(1, 0))) << "each cell shows for two frames";
    Frame();
    EXPECT_EQ(CellAt(kCentre.x, kCentre.y), std::optional<Point>(Point(2, 0)));
}

TEST_F(CursorAnimationTest, FramesShowTheirSheetCellsAndOneFramePerDrawAtMost)
{
    struct Row {
        std::int32_t state;
        std::vector<Point> cells;
    };
    // Cells run from frame 0. Grabable repeats after 12 frames, so its thirteenth cell is (5, 1)
    // again; Drop goes out and back in 18 frames, and its nineteenth draw shows (7, 1).
    Row const rows[] = {
        {Cursor::Grabable, {{5, 1}, {5, 1}, {4, 1}, {4, 1}, {3, 1}, {3, 1}, {3, 1}, {3, 1}, {4, 1}, {4, 1}, {5, 1},
            {5, 1}, {5, 1}}},
        {Cursor::Drop, {{8, 1}, {9, 1}, {10, 1}, {11, 1}, {12, 1}, {13, 1}, {14, 1}, {15, 1}, {16, 1}, {16, 1},
            {15, 1}, {14, 1}, {13, 1}, {12, 1}, {11, 1}, {10, 1}, {9, 1}, {8, 1}, {7, 1}}},
        {Cursor::Count, {{0, 5}, {1, 5}, {2, 5}}},
        {Cursor::PointUp, {{9, 3}, {9, 3}}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.state);
        m_cursor.SetCursor(row.state);
        std::vector<Point> shown;
        for (std::size_t i = 0; i < row.cells.size(); ++i) {
            // The first draw takes no time, or frame 0 would be skipped; 25ms is one period at 40
            // frames a second.
            Frame(i == 0 ? 0ms : 25ms);
            // A draw that shows no cell is kept as (-1, -1), so it appears as a mismatch in its
            // own place instead of shortening the list.
            shown.push_back(CellAt(kCentre.x, kCentre.y).value_or(Point(-1, -1)));
        }
        EXPECT_EQ(shown, row.cells);
    }
    m_cursor.SetCursor(Cursor::Clickable);
    Frame(0ms);
    // One second is 40 periods of 25ms, yet the counter goes from 0 to 1 and the other 39 are
    // dropped.
    Frame(1s);
    EXPECT_EQ(m_cursor.GetFrameCounter(), 1) << "a slow frame moves the animation on by one frame";
}

TEST_F(CursorAnimationTest, NamesMatchInAnyCase)
{
    EXPECT_EQ(Cursor::LookupName(SubString("clickable")), Cursor::Clickable);
    EXPECT_EQ(Cursor::LookupName(SubString("THUMBSUP")), Cursor::ThumbsUp);
    // "None" is a real state, the hidden cursor, and differs from NoId, the answer for an unknown
    // word. The lookup wants the table's spelling, so "Grabbable" with two b's is unknown.
    EXPECT_EQ(Cursor::LookupName(SubString("None")), Cursor::None);
    EXPECT_EQ(Cursor::LookupName(SubString("Count")), Cursor::Count);
    EXPECT_EQ(Cursor::LookupName(SubString("Sparkle")), Cursor::NoId);
    EXPECT_EQ(Cursor::LookupName(SubString("Grabbable")), Cursor::NoId);
    EXPECT_EQ(m_cursor.GetTimer().Period(), 25u) << "40 frames a second";
}

TEST_F(CursorTest, InitNeedsAFrameRateAndASheet)
{
    EXPECT_FALSE(m_cursor.Init(Fragment(String("Cursor.bmp")), 0));
    EXPECT_FALSE(m_cursor.Init(Fragment(String("Missing.bmp")), 40));
    EXPECT_FALSE(m_services.Reports().empty());
    // Drops the reports of the two failed loads, so the last check of the test sees just what came
    // after them.
    m_services.ClearReports();
    // Filled beforehand, so the test shows that Draw writes an empty rectangle and does not merely
    // leave the argument alone.
    Rect drawn(1, 2, 3, 4);
    m_cursor.SetCursor(Cursor::Pointer);
    m_cursor.Draw(drawn);
    EXPECT_EQ(drawn, Rect()) << "without a sheet nothing is drawn";
    EXPECT_TRUE(m_cursor.Init(Fragment(String("Cursor.bmp")), 30));
    // 1000 / 30 is 33.3, and the period keeps the whole milliseconds.
    EXPECT_EQ(m_cursor.GetTimer().Period(), 33u);
    EXPECT_TRUE(m_cursor.Reload());
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(CursorTest, RestorePutsBackExactlyWhatDrawSavedAtEveryEdge)
{
    ASSERT_TRUE(InitCursor());
    // A copy of the pixels, taken before the first draw; the view below points into it, so the
    // vector must outlive the comparisons.
    std::vector<std::uint8_t> const before(Back().Row(0), Back().Row(0) + Back().RowPitch() * kBackHeight);
    Ravo::Omk::PixelRows const original{before.data(), kBackWidth, kBackHeight, 4, Back().RowPitch()};
    struct Row {
        char const* name;
        Point position;
        Rect drawn;
    };
    // The cell is 26 by 26 and starts 4 left of and 3 above the pointer. At (110, 45) it would
    // span x 106 to 132 and is cut at the picture's right edge, 120.
    Row const rows[] = {
        {"centre", {60, 45}, {56, 42, 82, 68}},
        {"left edge", {2, 45}, {0, 42, 24, 68}},
        {"top edge", {60, 1}, {56, 0, 82, 24}},
        {"right edge", {110, 45}, {106, 42, 120, 68}},
        {"bottom edge", {60, 80}, {56, 77, 82, 90}},
        {"top left corner", {0, 0}, {0, 0, 22, 23}},
        {"bottom right corner", {119, 89}, {115, 86, 120, 90}},
        {"outside", {-40, 200}, {}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        m_cursor.SetPosition(row.position);
        Rect const drawn = Frame();
        EXPECT_EQ(drawn, row.drawn);
        // The pixel under the pointer can be read only when the pointer itself lies on the
        // picture.
        if (row.drawn.HasArea() && row.position.x >= 0 && row.position.y >= 0) {
            EXPECT_EQ(CellAt(row.position.x, row.position.y), std::optional<Point>(Point(0, 0)));
        }
        // The picture position of a red pixel of the cell, from the same offset of 4 and 3. It may
        // fall off the picture near an edge, hence the range test before it is read.
        std::int32_t const cornerX = row.position.x - 4 + kRedCorner;
        std::int32_t const cornerY = row.position.y - 3 + kRedCorner;
        if (cornerX < kBackWidth && cornerY < kBackHeight && cornerX >= 0 && cornerY >= 0) {
            EXPECT_EQ(Back().PixelAt(cornerX, cornerY),
                m_back.GetPixelFormat()->PixelFromColourValue(BackColour(cornerX, cornerY)))
                << "the sheet's red is keyed out";
        }
        // Has to come before the next row draws, or that draw would save a background with this
        // cursor still in it.
        m_cursor.Restore();
        EXPECT_TRUE(PixelsEqual(Rows(), original));
    }

    // Painting leaves a narrow clip rectangle on the shared picture; Restore puts the whole
    // saved background back all the same, and keeps the clip.
    m_cursor.SetPosition(Point(60, 45));
    Frame();
    // Overlaps the drawn (56, 42)-(82, 68) in just 2 by 2 pixels, so a Restore that obeyed the
    // clip would leave nearly the whole cursor behind.
    Rect const narrow(0, 0, 58, 44);
    m_back.ClipRect(&narrow);
    m_cursor.Restore();
    EXPECT_TRUE(PixelsEqual(Rows(), original));
    EXPECT_EQ(*m_back.ClipRect(), narrow);
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(CursorTest, TheDrawnRectangleIsClippedToTheClipRectangle)
{
    ASSERT_TRUE(InitCursor());
    Rect const clip(10, 10, 70, 50);
    m_back.ClipRect(&clip);
    m_cursor.SetPosition(Point(60, 45));
    // The unclipped cell is (56, 42)-(82, 68); the clip cuts it at x 70 and y 50.
    EXPECT_EQ(Frame(), Rect(56, 42, 70, 50));
    m_cursor.SetCursor(Cursor::None);
    Rect drawn(1, 1, 2, 2);
    m_cursor.Draw(drawn);
    EXPECT_EQ(drawn, Rect()) << "hidden";
}

TEST_F(CursorTest, TheDemoSheetDrawsItsArrowKeyedOverTheBackground)
{
    // VORLUND_DEMO_MEDIA has to be a string literal, since it is joined to the file name at
    // compile time; the sheet must have been made before the test runs.
    std::ifstream file(VORLUND_DEMO_MEDIA "/Cursor.bmp", std::ios::binary);
    ASSERT_TRUE(file) << "made by demo/make-media";
    // Copies the real file into the fixture's files, where Init looks names up.
    m_files.Put("Demo.bmp", std::vector<unsigned char>(std::istreambuf_iterator<char>(file), {}));
    std::vector<std::uint8_t> const before(Back().Row(0), Back().Row(0) + Back().RowPitch() * kBackHeight);
    ASSERT_TRUE(m_cursor.Init(Fragment(String("Demo.bmp")), 40));
    m_cursor.SetCursor(Cursor::Pointer);
    m_cursor.SetPosition(kCentre);
    Frame(0ms);
    // Reads the colour at an offset from the pointer, masked to 24 bits so that the unused top
    // byte cannot spoil the comparison.
    auto const colourAt = [this](std::int32_t dx, std::int32_t dy) {
        return Ravo::Omk::Colour(m_back.GetPixelFormat()->ColourValueFromPixel(
            Back().PixelAt(kCentre.x + dx, kCentre.y + dy)) & 0xFFFFFF);
    };
    EXPECT_EQ(colourAt(2, 10), Ravo::Omk::Colour::FromRGB(40, 60, 255)) << "inside the first cell's arrow";
    EXPECT_EQ(colourAt(15, 0).value, BackColour(kCentre.x + 15, kCentre.y)) << "the red around it is keyed out";
    // Offset (-4, 20) is the leftmost column of the cell, in its row 23.
    EXPECT_EQ(colourAt(-4, 20).value, BackColour(kCentre.x - 4, kCentre.y + 20));
    m_cursor.Restore();
    EXPECT_TRUE(PixelsEqual(Rows(), Ravo::Omk::PixelRows{before.data(), kBackWidth, kBackHeight, 4, Back().RowPitch()}));
    EXPECT_TRUE(m_services.TakeReports({}));
}

}
