#include "app/display/Cursor.h"

#include "app/display/Bitmap.h"
#include "engine/FragmentStream.h"
#include "engine/KeywordIds.h"
#include "framework/core/TimerSystem.h"
#include "framework/graphics/Colour.h"
#include "framework/graphics/Graphic.h"
#include "framework/graphics/GraphicSystem.h"
#include "framework/graphics/RasterOp.h"

#include <array>
#include <initializer_list>
#include <vector>

using Ravo::Omk::BasicVector;
using Ravo::Omk::Colour;
using Ravo::Omk::Graphic;
using Ravo::Omk::GraphicSystem;
using Ravo::Omk::Point;
using Ravo::Omk::Rect;
using Ravo::Omk::TimerSystem;

namespace {

// The frames of the animation states, as runs of sheet cells: the cells of one row from a
// first column to a last one (descending when the last is smaller), each shown for a number
// of frames.
struct CellRun {
    std::int32_t row;
    std::int32_t first;
    std::int32_t last;
    std::int32_t repeat;
};

// clang-format off
std::initializer_list<CellRun> const kFrameRuns[Cursor::kStateCount] = {
    /* 0 None */ {{0, 0, 0, 1}},
    /* 1 Pointer */ {{0, 0, 0, 1}},
    /* 2 Clickable */ {{0, 1, 9, 2}},
    /* 3 Clicked */ {{0, 0, 6, 2}},
    /* 4 Grabable */ {{1, 5, 5, 2}, {1, 4, 4, 2}, {1, 3, 3, 4}, {1, 4, 4, 2}, {1, 5, 5, 2}},
    /* 5 Grab */ {{1, 7, 7, 1}},
    /* 6 Release */ {{1, 8, 23, 1}, {2, 0, 7, 1}},
    /* 7 Drop */ {{1, 8, 15, 1}, {1, 16, 16, 2}, {1, 15, 8, 1}},
    /* 8 PickPoint */ {{0, 20, 20, 2}, {0, 21, 21, 2}, {0, 22, 22, 4}, {0, 21, 21, 2}, {0, 20, 20, 2}},
    /* 9 PickedPoint */ {{0, 22, 22, 1}},
    /* 10 ReleasedPoint */ {{0, 21, 17, 1}},
    /* 11 PointLeft */ {{2, 16, 16, 1}},
    /* 12 ClickedLeft */ {{2, 16, 16, 1}},
    /* 13 PointRight */ {{3, 8, 8, 1}},
    /* 14 ClickedRight */ {{3, 8, 8, 1}},
    /* 15 PointUp */ {{3, 9, 9, 1}},
    /* 16 ClickedUp */ {{3, 8, 8, 1}},
    /* 17 PointDown */ {{2, 23, 23, 1}},
    /* 18 ClickedDown */ {{2, 23, 23, 1}},
    /* 19 FadeIn */ {{7, 8, 19, 1}},
    /* 20 FadeOut */ {{7, 19, 8, 1}},
    /* 21 ThumbsUp */ {{4, 0, 11, 2}},
    /* 22 Count */ {{5, 0, 23, 1}, {6, 0, 3, 1}},
    /* 23 */ {},
    /* 24 */ {},
    /* 25 */ {{1, 0, 5, 1}},
    /* 26 */ {{1, 6, 6, 1}},
    /* 27 */ {{1, 0, 0, 1}, {1, 1, 1, 1}, {1, 7, 7, 1}},
    /* 28 */ {{1, 7, 7, 1}, {1, 1, 1, 1}, {1, 0, 0, 1}},
    /* 29 */ {{1, 4, 0, 1}},
    /* 30 */ {{1, 6, 6, 1}},
    /* 31 */ {{0, 17, 22, 1}},
    /* 32 */ {{0, 19, 17, 1}},
    /* 33 */ {{0, 21, 17, 1}},
    /* 34 */ {{2, 8, 15, 1}},
    /* 35 */ {{2, 15, 8, 1}},
    /* 36 */ {{2, 15, 8, 1}},
    /* 37 */ {{3, 0, 7, 1}},
    /* 38 */ {{3, 7, 0, 1}},
    /* 39 */ {{3, 7, 0, 1}},
    /* 40 */ {{3, 0, 2, 1}, {3, 9, 9, 1}},
    /* 41 */ {{3, 9, 9, 1}, {3, 2, 0, 1}},
    /* 42 */ {{3, 9, 9, 1}, {3, 2, 0, 1}},
    /* 43 */ {{2, 8, 13, 1}, {2, 18, 23, 1}},
    /* 44 */ {{2, 23, 18, 1}, {2, 14, 8, 1}},
    /* 45 */ {{2, 23, 18, 1}, {2, 14, 8, 1}},
    /* 46 */ {{4, 17, 12, 1}},
    /* 47 */ {{4, 12, 17, 1}},
    /* 48 */ {{7, 7, 0, 1}},
    /* 49 */ {{7, 0, 7, 1}},
    /* 50 */ {{6, 4, 11, 1}},
    /* 51 */ {{6, 12, 19, 1}},
    /* 52 */ {{3, 14, 21, 1}},
};
// clang-format on

// The next state of a state whose frames have played, by target: the first rule whose range
// holds the target, else the state's state for other targets. kUnreachable marks a target
// that the state cannot head for.
constexpr std::int32_t kUnreachable = -1;

struct TargetRule {
    std::int32_t firstTarget;
    std::int32_t lastTarget;
    std::int32_t next;
};

struct Transitions {
    std::initializer_list<TargetRule> rules;
    std::int32_t other;
};

// clang-format off
Transitions const kTransitions[Cursor::kStateCount] = {
    /* 0 None: never asked */ {{}, 0},
    /* 1 Pointer */ {{{0, 0, 0}, {2, 2, 2}, {3, 3, 3}, {4, 4, 25}, {5, 7, 27}, {8, 10, 31}, {11, 12, 34},
        {13, 14, 37}, {15, 16, 40}, {17, 18, 43}, {19, 19, kUnreachable}, {20, 21, 46}, {22, 22, 48}}, kUnreachable},
    /* 2 Clickable */ {{{3, 3, 3}}, 1},
    /* 3 Clicked */ {{{2, 2, 2}}, 1},
    /* 4 Grabable */ {{{5, 7, 26}, {22, 22, 26}}, 29},
    /* 5 Grab */ {{{4, 4, 30}, {6, 6, 6}, {7, 7, 7}, {22, 22, 22}}, 28},
    /* 6 Release */ {{}, 1},
    /* 7 Drop */ {{{4, 5, 5}, {6, 6, 6}, {22, 22, 22}}, 28},
    /* 8 PickPoint */ {{{9, 10, 9}}, 32},
    /* 9 PickedPoint */ {{{8, 8, 8}, {10, 10, 10}}, 33},
    /* 10 ReleasedPoint */ {{}, 1},
    /* 11 PointLeft */ {{{12, 12, 12}}, 35},
    /* 12 ClickedLeft */ {{{11, 11, 11}}, 36},
    /* 13 PointRight */ {{{14, 14, 14}}, 38},
    /* 14 ClickedRight */ {{{13, 13, 13}}, 39},
    /* 15 PointUp */ {{{16, 16, 16}}, 41},
    /* 16 ClickedUp */ {{{15, 15, 15}}, 42},
    /* 17 PointDown */ {{{18, 18, 18}}, 44},
    /* 18 ClickedDown */ {{{17, 17, 17}}, 45},
    /* 19 FadeIn */ {{{21, 21, 21}}, 47},
    /* 20 FadeOut */ {{}, 19},
    /* 21 ThumbsUp */ {{{20, 20, 20}}, 47},
    /* 22 Count: its own rules */ {{}, 49},
    /* 23 */ {{}, 1},
    /* 24 */ {{}, 1},
    /* 25 */ {{{4, 4, 4}, {5, 7, 26}, {22, 22, 26}}, 29},
    /* 26 */ {{{4, 4, 30}, {5, 5, 5}, {6, 6, 6}, {7, 7, 7}, {22, 22, 22}}, 28},
    /* 27 */ {{{4, 4, 30}, {5, 7, 5}, {22, 22, 5}}, 28},
    /* 28 */ {{}, 1},
    /* 29 */ {{}, 1},
    /* 30 */ {{{4, 4, 4}, {5, 7, 26}, {22, 22, 26}}, 29},
    /* 31 */ {{{8, 8, 8}, {9, 10, 9}}, 32},
    /* 32 */ {{}, 1},
    /* 33 */ {{}, 1},
    /* 34 */ {{{11, 11, 11}, {12, 12, 12}}, 35},
    /* 35 */ {{}, 1},
    /* 36 */ {{}, 1},
    /* 37 */ {{{13, 13, 13}, {14, 14, 14}}, 38},
    /* 38 */ {{}, 1},
    /* 39 */ {{}, 1},
    /* 40 */ {{{15, 15, 15}, {16, 16, 16}}, 41},
    /* 41 */ {{}, 1},
    /* 42 */ {{}, 1},
    /* 43 */ {{{17, 17, 17}, {18, 18, 18}}, 44},
    /* 44 */ {{}, 1},
    /* 45 */ {{}, 1},
    /* 46 */ {{{20, 20, 20}, {21, 21, 21}}, 47},
    /* 47 */ {{}, 1},
    /* 48 */ {{{4, 4, 30}, {5, 5, 5}, {6, 6, 6}, {7, 7, 7}, {22, 22, 22}}, 28},
    /* 49 */ {{}, 1},
    /* 50 */ {{}, 1},
    /* 51 */ {{}, 1},
    /* 52 */ {{}, 1},
};
// clang-format on

// "Count" may leave before its end, at these frames, for these states; at the last of them
// not for the targets Grabable to Drop, which wait for the end.
struct CountExit {
    std::int32_t counter;
    std::int32_t next;
};
constexpr CountExit kCountExits[] = {{11, 50}, {19, 51}, {23, 52}};
constexpr std::int32_t kCountLastExit = 23;

// The frame cells of every state, from the runs.
std::array<std::vector<Point>, Cursor::kStateCount> const& Frames()
{
    static std::array<std::vector<Point>, Cursor::kStateCount> const frames = [] {
        std::array<std::vector<Point>, Cursor::kStateCount> cells;
        for (std::int32_t state = 0; state < Cursor::kStateCount; ++state) {
            for (CellRun const& run : kFrameRuns[state]) {
                std::int32_t const step = run.last < run.first ? -1 : 1;
                for (std::int32_t column = run.first;; column += step) {
                    for (std::int32_t i = 0; i < run.repeat; ++i)
                        cells[std::size_t(state)].push_back(Point(column, run.row));
                    if (column == run.last)
                        break;
                }
            }
        }
        return cells;
    }();
    return frames;
}

std::int32_t FrameCount(std::int32_t state)
{
    return std::int32_t(Frames()[std::size_t(state)].size());
}

KeywordIds<std::int32_t> const& Names()
{
    static KeywordIds<std::int32_t> const table = [] {
        static char const* const names[] = {"None", "Pointer", "Clickable", "Clicked", "Grabable", "Grab", "Release",
            "Drop", "PickPoint", "PickedPoint", "ReleasedPoint", "PointLeft", "ClickedLeft", "PointRight",
            "ClickedRight", "PointUp", "ClickedUp", "PointDown", "ClickedDown", "FadeIn", "FadeOut", "ThumbsUp",
            "Count"};
        KeywordIds<std::int32_t> ids;
        for (std::int32_t id = 0; id <= Cursor::Count; ++id)
            ids.Add(names[id], id);
        ids.SetDefaultId(Cursor::NoId);
        return ids;
    }();
    return table;
}

bool IsCursorId(std::int32_t id)
{
    return std::uint32_t(id) <= std::uint32_t(Cursor::Count);
}

// Pure red is the sheet's transparent colour.
constexpr Colour kSheetKey(0x0000FF);

}

Cursor::Cursor(Graphic& backGraphic)
    : m_backGraphic(backGraphic)
{
}

Cursor::~Cursor() = default;

bool Cursor::Init(Fragment const& sheet, std::uint32_t framesPerSecond)
{
    if (framesPerSecond == 0)
        return false;
    m_sheetFragment = sheet;
    if (!LoadSheet())
        return false;
    return m_timer.Open(TimerSystem::Standard, 1000 / framesPerSecond, TimerSystem::MilliSecond, TimerSystem::kId)
        && m_timer.Start();
}

bool Cursor::Reload()
{
    return LoadSheet();
}

bool Cursor::LoadSheet()
{
    m_sheet.reset();
    m_targetGraphic.reset();
    m_saveUnder.reset();
    m_saveRect = Rect();

    // The fragment's arguments name where the file is, not how to load it.
    BasicVector<Fragment> description;
    description.push_back(m_sheetFragment);
    auto sheet = std::make_unique<Bitmap>();
    if (!sheet->Load(FragmentStream(description), m_backGraphic.GetPixelFormat(), GraphicSystem::NoMemory, nullptr,
            nullptr))
        return false;
    if (!sheet->ColourKey(&kSheetKey) || !sheet->ColourKeyEnabled(true))
        return false;
    m_sheet = std::move(sheet);

    auto target = std::make_unique<Graphic>();
    if (!target->OpenShared(&m_backGraphic))
        return false;
    m_targetGraphic = std::move(target);
    auto saveUnder = std::make_unique<Graphic>();
    if (!saveUnder->Create(&m_backGraphic, kCellSize, kCellSize, GraphicSystem::NoMemory, GraphicSystem::kId))
        return false;
    m_saveUnder = std::move(saveUnder);
    return true;
}

void Cursor::SetCursor(std::int32_t id)
{
    if (!IsCursorId(id))
        return;
    m_queue.clear();
    m_target = NoId;
    Enter(id);
}

void Cursor::QueueCursor(std::int32_t id, bool replace)
{
    if (!IsCursorId(id))
        return;
    if (replace) {
        m_queue.clear();
        m_target = NoId;
    }
    if (!m_queue.empty()) {
        if (m_queue.back() != std::uint32_t(id))
            m_queue.push_back(std::uint32_t(id));
    } else if (m_target == NoId) {
        m_target = id;
    } else {
        m_queue.push_back(std::uint32_t(id));
    }
    if (m_state == None)
        Enter(Pointer);
}

std::int32_t Cursor::LookupName(SubString const& name)
{
    return Names().Find(name);
}

void Cursor::Enter(std::int32_t state)
{
    m_state = state;
    m_counter = 0;
    m_cell = Frames()[std::size_t(state)].front();
}

void Cursor::NextFrame()
{
    std::int32_t const before = m_state;
    ++m_counter;
    if (m_target != NoId && m_target != m_state) {
        Transition();
    } else if (!m_queue.empty()) {
        m_target = std::int32_t(m_queue.front());
        m_queue.pop_front();
        Transition();
    } else if (m_counter >= FrameCount(m_state) && IsCursorId(m_state) && m_state != None) {
        switch (m_state) {
        case Release:
        case ReleasedPoint:
            Enter(Pointer);
            break;
        case Drop:
            Enter(Grab);
            break;
        case FadeIn:
            Enter(ThumbsUp);
            break;
        case FadeOut:
            Enter(None);
            break;
        default:
            m_counter = 0;
            break;
        }
    }
    if (m_state == before && m_counter >= FrameCount(m_state))
        m_counter = 0;
    m_cell = Frames()[std::size_t(m_state)][std::size_t(m_counter)];
}

void Cursor::Transition()
{
    if (m_state == None || m_state == m_target)
        return;
    if (m_state == Count) {
        bool const complete = m_counter >= FrameCount(Count);
        for (CountExit const& exit : kCountExits) {
            bool const waits = exit.counter == kCountLastExit && m_target >= Grabable && m_target <= Drop;
            if (!complete && m_counter == exit.counter && !waits)
                return Enter(exit.next);
        }
        if (complete)
            Enter(m_target >= Grab && m_target <= Drop ? m_target : kTransitions[Count].other);
        return;
    }
    if (m_state != Pointer && m_counter < FrameCount(m_state))
        return;
    std::int32_t const next = NextState();
    if (next == kUnreachable) {
        // Heading for a cursor that cannot be reached from here would hold every request
        // queued behind it for ever: the cursor stays and the request is dropped.
        m_target = NoId;
        return;
    }
    Enter(next);
}

std::int32_t Cursor::NextState() const
{
    Transitions const& transitions = kTransitions[m_state];
    for (TargetRule const& rule : transitions.rules) {
        if (m_target >= rule.firstTarget && m_target <= rule.lastTarget)
            return rule.next;
    }
    return transitions.other;
}

void Cursor::Restore()
{
    if (!m_saveRect.HasArea() || !m_targetGraphic || !m_saveUnder)
        return;
    // The painting of the controls leaves its own clip rectangle on the shared picture; what
    // was saved goes back whole all the same.
    Rect const clip = *m_targetGraphic->ClipRect();
    Rect const whole(0, 0, std::int32_t(m_targetGraphic->GetWidth()), std::int32_t(m_targetGraphic->GetHeight()));
    bool const narrowed = clip != whole;
    if (narrowed)
        m_targetGraphic->ClipRect(&whole);
    // The blit clips the cell where the picture ends as Draw's saving blit did.
    Point const at(m_saveRect.left, m_saveRect.top);
    Rect const cell(0, 0, kCellSize, kCellSize);
    m_targetGraphic->Blit(&at, m_saveUnder.get(), &cell, Ravo::Omk::kRasterOpCopy);
    if (narrowed)
        m_targetGraphic->ClipRect(&clip);
    m_saveRect = Rect();
}

void Cursor::Draw(Rect& rect)
{
    if (m_state == None || !m_targetGraphic || !m_saveUnder || !m_sheet) {
        rect = Rect();
        return;
    }
    Point const topLeft(m_position.x - m_hotSpot.x, m_position.y - m_hotSpot.y);
    m_saveRect = Rect(topLeft.x, topLeft.y, topLeft.x + kCellSize, topLeft.y + kCellSize);
    // Where the place reaches past the picture, the blit saves only the part on it, at its
    // place in the cell.
    Point const origin(0, 0);
    m_saveUnder->Blit(&origin, m_targetGraphic.get(), &m_saveRect, Ravo::Omk::kRasterOpCopy);

    if (m_timer.HasHandle() && m_timer.TakeTicks() > 0) {
        NextFrame();
        if (m_state == None)
            return;
    }
    Rect const cell(m_cell.x * kCellSize, m_cell.y * kCellSize, m_cell.x * kCellSize + kCellSize,
        m_cell.y * kCellSize + kCellSize);
    m_targetGraphic->Blit(&topLeft, m_sheet.get(), &cell, Ravo::Omk::kRasterOpCopy);
    // A place wholly outside the clip is the empty rectangle, which adds nothing to the
    // frame loop's union of what to present.
    Rect const drawn = m_saveRect.Intersection(*m_targetGraphic->ClipRect());
    rect = drawn.HasArea() ? drawn : Rect();
}
