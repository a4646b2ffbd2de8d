#pragma once

#include "engine/Fragment.h"
#include "framework/core/BasicDeque.h"
#include "framework/core/Point.h"
#include "framework/core/Rect.h"
#include "framework/core/Timer.h"

#include <cstdint>
#include <memory>

class Bitmap;
class SubString;

namespace Ravo::Omk {
class Graphic;
}

// The software pointer: an animated picture that tells the user what a click would do. Its
// frames are cells of 26 by 26 pixels of one sheet picture (24 columns by 8 rows; pure red is
// transparent). Controls ask for a cursor by name, either at once or queued; the cursor then
// plays the transition animations from its current look to the asked one, one frame per drawn
// frame at most, at the timer's pace. Each drawn frame it puts back the background it covered
// (Restore), lets the controls paint, saves the background under its new place and draws the
// current frame there (Draw).
class Cursor {
public:
    // The cursor ids, which are also the numbers of their animation states; the states 25 to
    // 52 are the transitions between them.
    enum Id : std::int32_t {
        None = 0,
        Pointer = 1,
        Clickable = 2,
        Clicked = 3,
        Grabable = 4,
        Grab = 5,
        Release = 6,
        Drop = 7,
        PickPoint = 8,
        PickedPoint = 9,
        ReleasedPoint = 10,
        PointLeft = 11,
        ClickedLeft = 12,
        PointRight = 13,
        ClickedRight = 14,
        PointUp = 15,
        ClickedUp = 16,
        PointDown = 17,
        ClickedDown = 18,
        FadeIn = 19,
        FadeOut = 20,
        ThumbsUp = 21,
        Count = 22,
        NoId = -1,
    };
    static constexpr std::int32_t kCellSize = 26;
    static constexpr std::int32_t kSheetColumns = 24;
    static constexpr std::int32_t kSheetRows = 8;
    static constexpr std::int32_t kStateCount = 53;

    // A hidden cursor that draws into the back graphic (not owned; it must outlive the
    // cursor), whose pixel format is the display's.
    explicit Cursor(Ravo::Omk::Graphic& backGraphic);
    virtual ~Cursor();
    Cursor(Cursor const&) = delete;
    Cursor& operator=(Cursor const&) = delete;

    // Loads the sheet that the fragment names (its text the file name, its arguments those
    // of the file finder) and starts the animation timer at the frame rate. False, after the
    // reports of the parts that failed, for a rate of 0, a sheet that does not load or a
    // timer that does not start.
    bool Init(Fragment const& sheet, std::uint32_t framesPerSecond);
    // Loads the sheet again, in the back graphic's current format; false as Init.
    bool Reload();

    // The pointer's position in the back graphic.
    void SetPosition(Ravo::Omk::Point const& position) { m_position = position; }
    // Shows the cursor's first frame at once, forgetting every request; ids outside 0 to 22
    // are ignored.
    void SetCursor(std::int32_t id);
    // Heads for the cursor after the waiting requests (replace: instead of them); the same
    // cursor twice in a row is queued once. A hidden cursor shows the pointer and starts from
    // it. Ids outside 0 to 22 are ignored.
    void QueueCursor(std::int32_t id, bool replace);
    // The id of the name, in any case; NoId for a name that is no cursor's.
    static std::int32_t LookupName(SubString const& name);

    // Puts back the background that the last Draw saved, whatever the back graphic's clip
    // rectangle; nothing when nothing is saved.
    void Restore();
    // Saves the background under the cursor's place, moves the animation on by one frame when
    // the timer has counted a period since, and draws the frame there with the sheet's colour
    // key; rect becomes the drawn place clipped to the back graphic's clip rectangle. A hidden
    // cursor draws nothing and empties rect; one that hides now leaves rect as it was.
    void Draw(Ravo::Omk::Rect& rect);

    std::int32_t GetState() const { return m_state; }
    std::int32_t GetTarget() const { return m_target; }
    std::int32_t GetFrameCounter() const { return m_counter; }
    // The sheet cell (column, row) of the frame shown.
    Ravo::Omk::Point GetFrameCell() const { return m_cell; }
    // Where the background was saved; empty when nothing is.
    Ravo::Omk::Rect const& GetSaveRect() const { return m_saveRect; }
    // The animation timer, polled by the frame loop.
    Ravo::Omk::Timer& GetTimer() { return m_timer; }

private:
    bool LoadSheet();
    void NextFrame();
    void Transition();
    // The next state of a state that has played its frames, heading for the target; the
    // state itself when the target cannot be reached from it.
    std::int32_t NextState() const;
    // Enters the state at its first frame.
    void Enter(std::int32_t state);

    Ravo::Omk::Graphic& m_backGraphic;
    std::unique_ptr<Bitmap> m_sheet;
    Fragment m_sheetFragment;
    std::unique_ptr<Ravo::Omk::Graphic> m_targetGraphic;
    std::unique_ptr<Ravo::Omk::Graphic> m_saveUnder;
    Ravo::Omk::Timer m_timer;
    Ravo::Omk::Point m_position;
    Ravo::Omk::Rect m_saveRect;
    Ravo::Omk::Point m_cell;
    std::int32_t m_counter = 0;
    Ravo::Omk::Point m_hotSpot{4, 3};
    std::int32_t m_state = None;
    std::int32_t m_target = NoId;
    Ravo::Omk::BasicDeque<std::uint32_t> m_queue;
};
