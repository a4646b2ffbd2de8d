#pragma once

#include "app/display/ButtonBitmap.h"
#include "app/display/Font.h"
#include "app/display/GraphicalControl.h"
#include "app/display/SelectionMask.h"
#include "engine/Fragment.h"
#include "framework/core/BasicVector.h"
#include "framework/core/Timer.h"

#include <array>
#include <cstdint>
#include <memory>

class FragmentStream;
class TextLocale;

namespace Ravo::Omk {
class PixelFormat;
}

// The script push button: one picture per state (up, pressed, rollover, disabled), each drawn
// unscaled at its "Offset" with its own transparent colour, an optional text in a font per
// state placed by the alignments, an optional selection mask whose pixels tell where the
// button takes the mouse, five cursor requests (rollover, pressed, clicked, disabled, exit),
// and flashing between the up and rollover pictures. A left press followed by a release over
// the button sends "Clicked" to its parent, between "Pressed(0)" and "Released(0)". The button
// is always transparent. Pictures and the mask exist only while it is active; their
// descriptions, the font names, the text and the cursors live as long as the button.
//
// Kept as scripts know it: the alignment keys give Left and Top for a word they do not hold,
// where the messages of the same names refuse it; the mask is scaled to the button's size for
// the hit test while the pictures are drawn unscaled.
class ButtonControl : public GraphicalControl {
public:
    // What the button shows.
    enum class VisualState : std::int32_t { Hidden = 0, Up = 1, Pressed = 2, Rollover = 3, Disabled = 4 };

    // A picture state's description, picture, font name and font.
    struct StateRecord {
        // Keeps the remaining fragments of the stream as the description; with `load` frees
        // the picture and, given a display format, loads the new one. False after a report
        // when that fails.
        bool SetBitmap(FragmentStream const& description, Ravo::Omk::PixelFormat const* format, bool load);
        // Loads the picture from the description; false after a report (no picture then).
        bool CreateBitmap(Ravo::Omk::PixelFormat const* format);
        // Opens the font of that name unless it is open already (names compared without regard
        // to case); an empty name or no display format leaves the state without a font. False
        // after a report when the font does not open.
        bool SetFont(Ravo::Omk::String const& name, Ravo::Omk::PixelFormat const* format);

        std::unique_ptr<ButtonBitmap> picture;
        Ravo::Omk::BasicVector<Fragment> description;
        std::unique_ptr<Font> font;
        Ravo::Omk::String fontName;
    };
    // The picture states, in the order of the records.
    enum Record : std::size_t { UpRecord = 0, DownRecord = 1, RolloverRecord = 2, DisabledRecord = 3 };
    // The cursor requests, in the order of their records.
    enum CursorRecord : std::size_t { RolloverCursor = 0, PressedCursor = 1, ClickedCursor = 2, ExitCursor = 3,
        DisabledCursor = 4 };

    // An up button without pictures, text, mask or flash, centred both ways, with the default
    // cursors.
    ButtonControl(Ravo::Omk::String const& name, Messenger* parent, Script* script);
    // ReleaseResources, then the control.
    ~ButtonControl() override;

    // "ButtonControl".
    Ravo::Omk::String const& GetClassName() const override;
    // The graphical control's Init; MessengerError::kGeneralFailure and false when it refuses.
    bool Init() override;
    // "Text", "Vertical", "Horizontal", the five picture messages, "Flash(period, count)" and
    // "StopFlash"; other messages go to the graphical control. Every false result is reported
    // with MessengerError::kGeneralFailure.
    bool HandleMessage(Fragment const& message, Messenger* sender) override;
    // Counts the flash's periods: each inverts the phase, and the last ends the flash.
    void Tick() override;
    // LoadBitmaps: a picture or mask that cannot be loaded refuses the activation.
    bool OnActivate() override;
    // UnloadBitmaps.
    void OnDeactivate() override;
    // The graphical control's Attach, then the keys of the button's section: the picture keys
    // in section order (one that exists already fails), "Cursor" when the manager has a
    // software cursor, the fonts, "Text", "Horizontal" and "Vertical" (without them the text
    // stays centred). False after a report at the first key that fails (a state word of
    // "Cursor" that is not one fails unreported).
    bool Attach(GraphicalControl* parent, GraphicalControl* after) override;
    // Through the selection mask, scaled to the button's size; everywhere without one.
    bool HitTest(Ravo::Omk::Point const& point) override;
    // The picture of the state (of the flash phase while flashing) at its offset, then the
    // text in the state's font.
    void Draw(Ravo::Omk::Rect const& clip) override;
    // The rollover or disabled cursor when the pointer is over the button.
    void OnEnabled() override;
    void OnDisabled() override;
    // Frees and loads the pictures again in the manager's display format while active.
    bool ReloadGraphics() override;
    // Works out the visual state and repaints when it changed.
    void OnChanged() override;
    // The left button stops the flash, asks for the pressed cursor and presses the button;
    // every button then sends "Pressed(n)".
    void OnMouseDown(Ravo::Omk::Point const& point, std::uint32_t button) override;
    // The left button released over the button asks for the clicked, then the rollover
    // cursor and sends "Clicked"; every button then sends "Released(n)".
    void OnMouseUp(Ravo::Omk::Point const& point, std::uint32_t button) override;
    // The pressed cursor (re-entering while the left button is held since a press here; this
    // also stops the flash), else the rollover or disabled one; then "Enter".
    void OnMouseEnter(Ravo::Omk::Point const& point) override;
    // The exit cursor; then "Exit".
    void OnMouseExit(Ravo::Omk::Point const& point) override;

    // Loads the mask from its description (the picture's own pixel format, system memory),
    // takes the hot spot's pixel as the selection pixel and, for a button of size (-1, -1),
    // the mask's size. False after a report when it does not load or the hot spot lies
    // outside it.
    virtual bool CreateSelectionMask();
    // The mask's description; while active the mask is made again. False as
    // CreateSelectionMask.
    virtual bool SetSelectionMask(FragmentStream const& description);
    // A state's picture description; while active the picture is loaded again. False after a
    // report when it does not load.
    virtual bool SetUpBitmap(FragmentStream const& description);
    virtual bool SetDownBitmap(FragmentStream const& description);
    virtual bool SetRolloverBitmap(FragmentStream const& description);
    virtual bool SetDisabledBitmap(FragmentStream const& description);
    // The text; a new one repaints.
    virtual void SetText(Ravo::Omk::String const& text);
    // The key's text of the locale table; false after a report when it has none.
    virtual bool SetTextFromLocale(TextLocale& locale, Ravo::Omk::String const& key);
    // The key's text of the locale table of that name; false after a report when there is no
    // such table or key.
    virtual bool SetLocalizedText(Fragment const& localeName, Ravo::Omk::String const& key);
    // A state's font by name; false after a report when it does not open.
    virtual bool SetUpFont(Ravo::Omk::String const& name);
    virtual bool SetRolloverFont(Ravo::Omk::String const& name);
    virtual bool SetDownFont(Ravo::Omk::String const& name);
    virtual bool SetDisabledFont(Ravo::Omk::String const& name);
    // The alignment by word (false for a word the font's table does not hold) or by value; a
    // change repaints.
    virtual bool SetHorizontalAlignment(SubString const& word);
    virtual bool SetHorizontalAlignment(Font::HorizontalAlignment alignment);
    virtual bool SetVerticalAlignment(SubString const& word);
    virtual bool SetVerticalAlignment(Font::VerticalAlignment alignment);
    // Frees the mask, the pictures, the fonts and the flash, and forgets the descriptions and
    // font names.
    virtual void ReleaseResources();
    // Flashes: the picture changes `count` times, every `period` milliseconds, between up and
    // rollover. False after a report when the timer does not open.
    virtual bool Flash(std::uint32_t period, std::int32_t count);
    // Ends a flash; the phase stays as it is.
    virtual void StopFlash();
    // Loads the mask and the state pictures that are described and missing; false after a
    // report at the first that fails.
    virtual bool LoadBitmaps();
    // Frees the mask and the pictures; the descriptions stay.
    virtual void UnloadBitmaps();
    // Sends "Clicked" to the parent unless suppressed.
    virtual void SendClicked(Ravo::Omk::Point const& point, bool suppress);
    // One element of the "Cursor" key: a state word with the cursor as its argument; false
    // for a word that names no state, else as ParseCursorInfo.
    virtual bool ParseCursorState(Fragment const& element);

    // The state, text, alignments, mask, records, cursor requests and flash as they stand.
    VisualState GetVisualState() const { return m_visualState; }
    Ravo::Omk::String const& GetText() const { return m_text; }
    Font::HorizontalAlignment GetHorizontalAlignment() const { return m_horizontal; }
    Font::VerticalAlignment GetVerticalAlignment() const { return m_vertical; }
    SelectionMask const* GetSelectionMask() const { return m_mask.get(); }
    StateRecord const& GetRecord(Record record) const { return m_records[record]; }
    CursorInfo const& GetCursorInfo(CursorRecord record) const { return m_cursors[record]; }
    bool IsFlashing() const { return m_flashTimer != nullptr; }
    bool GetFlashPhase() const { return m_flashPhase; }

private:
    // The record that the visual state draws, or none for Hidden.
    static StateRecord* RecordOf(VisualState state, std::array<StateRecord, 4>& records);
    // The picture setters' common part.
    bool SetBitmap(Record record, FragmentStream const& description);
    // The font setters' common part.
    bool SetFont(Record record, Ravo::Omk::String const& name);
    // Repaints when the visual state draws the record.
    void InvalidateIfShowing(Record record);
    // The display format of the manager, or null without one.
    Ravo::Omk::PixelFormat const* DisplayFormat() const;
    // Reads the keys after the pictures; false after a report.
    bool ReadCursorKey(Script& script);
    bool ReadFontAndTextKeys(Script& script);
    // "Text" as the key and the message give it: one value the text, two a locale and a key.
    bool SetTextFrom(Ravo::Omk::BasicVector<Fragment> const& values, bool localeFailureFails);

    VisualState m_visualState = VisualState::Up;
    Ravo::Omk::String m_text;
    Font::HorizontalAlignment m_horizontal = Font::HorizontalAlignment::Center;
    Font::VerticalAlignment m_vertical = Font::VerticalAlignment::Center;
    std::unique_ptr<SelectionMask> m_mask;
    Ravo::Omk::BasicVector<Fragment> m_maskDescription;
    std::array<StateRecord, 4> m_records;
    std::array<CursorInfo, 5> m_cursors;
    std::unique_ptr<Ravo::Omk::Timer> m_flashTimer;
    bool m_flashPhase = false;
    std::int32_t m_flashesLeft = 0;
};

// The creator of the class "ButtonControl": the button after its Init, or null after the
// Init's report.
Messenger* CreateButtonControl(Ravo::Omk::String const& name, Messenger* parent, Script* script);
