#pragma once

#include "app/display/Font.h"
#include "controls/PointerControl.h"

#include <memory>

class TextLocale;

// One line of text in a script font, placed by a horizontal and a vertical alignment inside
// the control's rectangle. The text is a literal, a text of a locale table by its key, or the
// value of a script variable read in the message syntax, and it can be written back into a
// variable. The control is transparent (only the glyphs are drawn) once its script's keys are
// read, and the whole rectangle takes the mouse. It is the base of the product's text
// controls, which call and override the operations it adds.
//
// Keys, after the control's: "Font" (its name in the font cache; one that does not open fails
// the attach), "Text" (one value the literal, two a locale table's name and a key; no value
// fails the attach, a text not found does not), "Horizontal" and "Vertical" (alignment words;
// another word gives Left or Top). Messages: "Text" as the key (false without a value),
// "Horizontal", "Vertical", "WriteVar(Key(Section))" and "ReadVar(Key(Section))".
class TextControl : public PointerControl {
public:
    // The control under the parent (not owned) from its script (not owned; may be null): no
    // text, no font, aligned left and top.
    TextControl(Ravo::Omk::String const& name, Messenger* parent, Script* script);
    // Closes the font.
    ~TextControl() override;

    // "TextControl".
    Ravo::Omk::String const& GetClassName() const override;
    // "Text", "Horizontal", "Vertical", "WriteVar" and "ReadVar"; other messages go to the
    // control. Only "Text" without a value fails (after MessengerError::kGeneralFailure).
    bool HandleMessage(Fragment const& message, Messenger* sender) override;
    // The control's Attach, then, with a defining script, the keys in the order "Font",
    // "Text", "Horizontal", "Vertical", and the control becomes transparent. False after
    // MessengerError::kGeneralFailure when the control's Attach, the font or a "Text" key
    // without a value fails.
    bool Attach(GraphicalControl* parent, GraphicalControl* after) override;
    // Always true: the whole rectangle takes the mouse.
    bool HitTest(Ravo::Omk::Point const& point) override;
    // The whole text in the open font inside the control's rectangle by the alignments; nothing
    // without a font. The clip rectangle is the paint target's.
    void Draw(Ravo::Omk::Rect const& clip) override;
    // "Enter" or "Exit" to the parent, then the cursor "Pointer" at once (rather than queued).
    void OnMouseEnter(Ravo::Omk::Point const& point) override;
    void OnMouseExit(Ravo::Omk::Point const& point) override;

    // A copy of the text shown.
    virtual Ravo::Omk::String GetText() const;
    // Stores the text and repaints the control, unless it is the same text byte for byte
    // (letter case counts). It cannot fail.
    virtual void SetText(Ravo::Omk::String const& text);
    // SetText with the key's text of the locale table; false after
    // MessengerError::kGeneralFailure when the table has no such key (the text stays).
    virtual bool SetTextFromLocale(TextLocale& locale, Ravo::Omk::String const& key);
    // SetTextFromLocale with the locale table that the name fragment names (a file name with
    // an optional location argument); false after MessengerError::kGeneralFailure when there
    // is no such table.
    virtual bool SetLocalizedText(Fragment const& localeName, Ravo::Omk::String const& key);
    // The text of the variable (an empty text when there is none) read in the message syntax:
    // one fragment is the text (SetText), two or more a locale table's name and a key
    // (SetLocalizedText, whose failure still answers true). False after
    // MessengerError::kGeneralFailure when the text does not parse or holds no fragment, or
    // without an application; the text stays then.
    virtual bool SetTextFromFragments(Ravo::Omk::String const& section, Ravo::Omk::String const& key);
    // Writes the text into the variable; false after MessengerError::kGeneralFailure when the
    // store refuses it or there is no application.
    virtual bool WriteVar(Ravo::Omk::String const& section, Ravo::Omk::String const& key);
    // The font's name as last set.
    virtual Ravo::Omk::String const& GetFontName() const;
    // Closes the font and opens the one of that name from the font cache, unless the open
    // font has that name already (letter case aside); repaints. An empty name, or a control
    // without a manager, keeps the name and leaves the font closed (true). False after
    // MessengerError::kGeneralFailure when the font does not open (closed then).
    virtual bool SetFont(Ravo::Omk::String const& name);
    // The alignments; a change repaints. Always true.
    virtual Font::HorizontalAlignment GetHorizontalAlignment() const;
    virtual bool SetHorizontalAlignment(Font::HorizontalAlignment alignment);
    virtual Font::VerticalAlignment GetVerticalAlignment() const;
    virtual bool SetVerticalAlignment(Font::VerticalAlignment alignment);
    // Makes the control's size that of the whole text in the open font. Without an open font
    // the size stays and the result is false after MessengerError::kGeneralFailure.
    virtual bool FitSizeToText();

    // The open font, or null.
    Font* GetFont() const { return m_font.get(); }

private:
    // "Text" as the key and the message give it: one value the text, two or more a locale
    // table's name and a key. False after MessengerError::kGeneralFailure without a value;
    // a text not found is reported and answers true.
    bool SetTextFromValues(Ravo::Omk::BasicVector<Fragment> const& values);

    Ravo::Omk::String m_text;
    Ravo::Omk::String m_fontName;
    std::unique_ptr<Font> m_font;
    Font::HorizontalAlignment m_horizontal = Font::HorizontalAlignment::Left;
    Font::VerticalAlignment m_vertical = Font::VerticalAlignment::Top;
};

// The creator of the class "TextControl": the control after its Init, or null after the
// Init's report. The caller owns the object; its parent owns it once it is linked.
Messenger* CreateTextControl(Ravo::Omk::String const& name, Messenger* parent, Script* script);
