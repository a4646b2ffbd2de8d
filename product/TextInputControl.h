#pragma once

#include "controls/TextControl.h"
#include "framework/core/Timer.h"
#include "framework/graphics/Colour.h"

#include <cstdint>

// A one-line text entry: a text control that takes the keys and characters while it has the
// focus. Typed characters (codes 32 to 255) go in at the caret, Backspace and Delete remove
// the character before and at it, Left and Right move it, and a mouse press puts it before
// the character under the pointer. The caret blinks every 500 ms while the control has the
// focus and shows at once after each edit; a text wider than the control scrolls sideways to
// keep the caret in view. Enter sends "Done" to the parent and gives up the focus. At each
// tick the parent hears "NotEmpty" when the text has become non-empty since the last tick,
// "Empty" when it has become empty.
//
// Keys, after the text control's: "CaretColor" (red, green, blue, each 0 to 255, missing ones
// 0; more than three fail the attach), "LimitTextToSize" (a truth value or "toggle": a
// character that would make the text wider than the control is refused; more than one value
// fails the attach). Messages: "CaretPosition(n)", "Clear", "LimitTextToSize(truth value)".
// The caret stays within the text whatever sets the text, and a control of no width draws
// nothing. A control without a script has no blink timer: a focus change then reports
// MessengerError::kGeneralFailure.
class TextInputControl : public TextControl {
public:
    // The DirectInput key numbers that the control takes.
    static constexpr std::uint32_t kLeftKey = 203;
    static constexpr std::uint32_t kRightKey = 205;
    static constexpr std::uint32_t kDeleteKey = 211;

    // The control under the parent (not owned) from its script (not owned; may be null):
    // empty, the caret at 0 and hidden, white, no limit.
    TextInputControl(Ravo::Omk::String const& name, Messenger* parent, Script* script);
    // Closes the blink timer.
    ~TextInputControl() override;

    // "TextInputControl".
    Ravo::Omk::String const& GetClassName() const override;
    // "CaretPosition", "Clear" and "LimitTextToSize", each true; other messages go to the
    // text control.
    bool HandleMessage(Fragment const& message, Messenger* sender) override;
    // The text control's Attach, then, with a script, the keys and the blink timer. False
    // after MessengerError::kGeneralFailure when one of them fails.
    bool Attach(GraphicalControl* parent, GraphicalControl* after) override;
    // The blink, then "NotEmpty" or "Empty" on a change of emptiness since the last tick.
    void Tick() override;
    // The visible part of the text, scrolled to keep the caret in view, and the caret when
    // shown; nothing without a font or width.
    void Draw(Ravo::Omk::Rect const& clip) override;
    // Puts the caret before the character under the point (any button; no "Pressed").
    void OnMouseDown(Ravo::Omk::Point const& point, std::uint32_t button) override;
    // Left, Right and Delete.
    void OnKeyDown(std::uint32_t key, bool repeat) override;
    // Backspace, Enter and the characters 32 to 255; other codes are ignored.
    void OnChar(std::uint32_t character, bool repeat) override;
    // The blink starts with the caret hidden; losing the focus stops it and hides the caret.
    void OnFocusGained(bool byMouse) override;
    void OnFocusLost() override;
    // The text control's SetText, the caret and the scrolling kept within the new text.
    void SetText(Ravo::Omk::String const& text) override;

    // The caret's index: it stands before the character of that index.
    virtual std::uint32_t GetCaretPosition() const;
    // Puts the caret at the position, or at the end of the text when that is shorter.
    virtual void SetCaretPosition(std::uint32_t position);
    // Empties the text and puts the caret at 0.
    virtual void Clear();

    // Whether a character that would make the text wider than the control is refused.
    bool GetLimitTextToSize() const { return m_limitTextToSize; }
    void SetLimitTextToSize(bool limit) { m_limitTextToSize = limit; }
    // The index of the first character drawn.
    std::uint32_t GetFirstVisible() const { return m_firstVisible; }
    bool IsCaretShown() const { return m_caretShown; }

private:
    // Width of the characters of the text from start, count of them, in the open font.
    std::int32_t Width(Ravo::Omk::String const& text, std::uint32_t start, std::uint32_t count) const;
    // The x offset of a text of the width that fits the control, by the alignment.
    std::int32_t AlignedOffset(std::int32_t textWidth) const;
    // Shows the caret and repaints, after an edit or a caret move.
    void ShowCaret();

    bool m_limitTextToSize = false;
    bool m_wasEmpty = true;
    Ravo::Omk::Colour m_caretColour { Ravo::Omk::Colour::FromRGB(255, 255, 255) };
    std::uint32_t m_caret = 0;
    Ravo::Omk::Timer m_blinkTimer;
    bool m_caretShown = false;
    std::uint32_t m_firstVisible = 0;
};

// The creator of the class "TextInputControl": the control after its Init, or null after the
// Init's report. The caller owns the object; its parent owns it once it is linked.
Messenger* CreateTextInputControl(Ravo::Omk::String const& name, Messenger* parent, Script* script);
