#pragma once

#include "controls/PointerControl.h"
#include "engine/Fragment.h"
#include "framework/core/BasicVector.h"
#include "framework/core/Timer.h"

#include <cstdint>
#include <memory>

class Bitmap;
class FragmentStream;

// A mix of two pictures, "BitmapA" and "BitmapB", at a level from 0 (A alone) to 256 and
// above (B alone), blended at each drawn frame straight into the paint target by the
// cross-fade effect, which has routines for the direct-colour formats only: in other formats
// the control shows A below level 128 and B from 128 up. "Level(n)" sets the level,
// "Fade(from, to, ms)" and "FadeTo(to, ms)" move it in a straight line over the time and then
// send "AtEnd" to the parent (at once for a time of 0); a fade's ends are cut to 255. The
// pictures are loaded when given (key or message), whether or not the control is active, in
// the display format, and always drawn opaque; without both the control fills its area with
// pixel 0. Each blend runs at raised process and thread priorities and is timed; when any
// cross-fade control is destroyed, the statistics of all blends since the last report go to
// the debugger output as "Min: %u\nMax: %u\nAvg: %G\n" (microseconds).
class CrossfadeControl : public PointerControl {
public:
    // The statistics of the blends of every cross-fade control since the last report: a count,
    // the smallest and largest time and their 64-bit sum.
    class BlendStatistics {
    public:
        // Counts one blend of that time.
        void Add(std::uint32_t time);
        // The report's text, or empty when nothing was added; the statistics start again.
        Ravo::Omk::String Take();

    private:
        std::uint64_t m_count = 0;
        std::uint64_t m_sum = 0;
        std::uint32_t m_minimum = 0;
        std::uint32_t m_maximum = 0;
    };

    // The control under the parent (not owned) from its script (not owned; may be null): no
    // pictures, level 0, not fading.
    CrossfadeControl(Ravo::Omk::String const& name, Messenger* parent, Script* script);
    // Reports the blend statistics when there are any, frees the pictures and repaints.
    ~CrossfadeControl() override;

    // "CrossfadeControl".
    Ravo::Omk::String const& GetClassName() const override;
    // The control's Init, then the fade timer (the millisecond clock); false after
    // MessengerError::kGeneralFailure when either fails.
    bool Init() override;
    // "Level", "Fade", "FadeTo", "BitmapA" and "BitmapB"; other messages go to the control.
    // Numbers are read as signed and used as unsigned, so a negative one counts as large.
    bool HandleMessage(Fragment const& message, Messenger* sender) override;
    // While fading: the level of the time run, or the target and "AtEnd" at its end.
    void Tick() override;
    // The control's Attach, then with a defining script the keys "BitmapA" and "BitmapB";
    // false after MessengerError::kGeneralFailure when any fails.
    bool Attach(GraphicalControl* parent, GraphicalControl* after) override;
    // Always true: the whole rectangle takes the mouse.
    bool HitTest(Ravo::Omk::Point const& point) override;
    // The blend of the clip rectangle (within both pictures), or the nearer picture where the
    // effect has no routine; the clip filled with pixel 0 without both pictures.
    void Draw(Ravo::Omk::Rect const& clip) override;
    // Without a manager frees the pictures. With one loads every side that has a description
    // again in the display format, A first (a side that failed before is tried again); false
    // after MessengerError::kGeneralFailure at the first that fails.
    bool ReloadGraphics() override;

    // Frees both pictures (the descriptions stay) and repaints; true.
    virtual bool ClearBitmaps();
    // Keeps the stream's remaining fragments as the side's description (A for `a`, else B)
    // and loads it; false as LoadBitmap.
    virtual bool SetBitmap(bool a, FragmentStream const& description);
    // Sets the level and repaints when it changes; true.
    virtual bool SetLevel(std::uint32_t level);
    // A time of 0 sets the level `to` as it is, stops a fade and sends "AtEnd". Otherwise
    // starts a fade from min(from, 255) to min(to, 255) over the milliseconds. True.
    virtual bool Fade(std::uint32_t from, std::uint32_t to, std::uint32_t duration);
    // Fade from the current level.
    virtual bool FadeTo(std::uint32_t to, std::uint32_t duration);
    // Loads the side's picture in the display format (its colour key cleared) in place of the
    // old one; false after MessengerError::kGeneralFailure when it does not load, the side
    // then having no picture.
    virtual bool LoadBitmap(bool a, FragmentStream const& description);

    // The level, the pictures and whether a fade runs.
    std::uint32_t GetLevel() const { return m_level; }
    Bitmap* GetBitmap(bool a) const { return a ? m_a.get() : m_b.get(); }
    bool IsFading() { return m_fadeTimer.IsRunning(); }

    // Adds one blend's time to the statistics that every cross-fade control shares; each blend
    // of Draw calls it.
    static void RecordBlend(std::uint32_t time);

private:
    // The blend at raised priorities, timed.
    void Blend(Ravo::Omk::Point const& at, Ravo::Omk::Rect const& area);
    // Ends a fade: the timer stops and the parent is told "AtEnd".
    void EndFade();

    std::unique_ptr<Bitmap> m_a;
    Ravo::Omk::BasicVector<Fragment> m_descriptionA;
    std::unique_ptr<Bitmap> m_b;
    Ravo::Omk::BasicVector<Fragment> m_descriptionB;
    std::uint32_t m_level = 0;
    std::uint32_t m_fadeStart = 0;
    std::uint32_t m_fadeTarget = 0;
    std::uint32_t m_fadeDuration = 0;
    Ravo::Omk::Timer m_fadeTimer;
};

// The creator of the class "CrossfadeControl": the control after its Init, or null after the
// Init's report. The caller owns the object; its parent owns it once it is linked.
Messenger* CreateCrossfadeControl(Ravo::Omk::String const& name, Messenger* parent, Script* script);
