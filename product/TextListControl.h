#pragma once

#include "app/display/GraphicalControl.h"
#include "framework/core/BasicList.h"

#include <cstdint>

// A vertical list of text rows, one per script variable inserted, with one selected row. The
// list itself draws nothing and takes no clicks: each row is a text control in the list's font,
// named "0", "1", ... in the order of insertion (the numbers are never used again), as wide
// as the list and as high as its text, stacked from the list's top without gaps; the list is
// as high as its rows. A press of the first button on a row selects it; a press of any
// button on a row sends "Clicked" to the list's parent.
//
// Key, after the control's: "Font" (the rows' font). Messages: "InsertVar(Key(Section))" (a
// row of the variable's text as it stands; nothing for a missing variable), "WriteVar(
// Key(Section))" (the selected row's text into the variable; nothing without a selection),
// "Clear" (no rows and no selection). All answer true.
class TextListControl : public GraphicalControl {
public:
    // The control under the parent (not owned) from its script (not owned; may be null): no
    // rows, no font.
    TextListControl(Ravo::Omk::String const& name, Messenger* parent, Script* script);
    // The rows go with the list, as its children.
    ~TextListControl() override;

    // "TextListControl".
    Ravo::Omk::String const& GetClassName() const override;
    // "InsertVar", "WriteVar", "Clear" and the rows' "Pressed"; other messages go to the
    // control.
    bool HandleMessage(Fragment const& message, Messenger* sender) override;
    // The control's Attach, then, with a script, transparent and the key "Font". False after
    // MessengerError::kGeneralFailure when the control's Attach fails.
    bool Attach(GraphicalControl* parent, GraphicalControl* after) override;
    // Always false: the rows take the clicks.
    bool HitTest(Ravo::Omk::Point const& point) override;
    // Nothing: the rows draw themselves.
    void Draw(Ravo::Omk::Rect const& clip) override;
    // A new size arranges the rows to the list's width.
    void OnResized() override;
    void OnMovedAndResized() override;

    // A row of the variable's text under the next row name; true without a row for a missing
    // variable (the name is used all the same). False after MessengerError::kGeneralFailure
    // when the row cannot be made.
    virtual bool InsertVar(Ravo::Omk::String const& section, Ravo::Omk::String const& key);
    // The rows' font's name.
    virtual Ravo::Omk::String const& GetFontName() const;
    // Gives every row the font (a name differing only in case is a change); the rows keep their
    // heights. Always true.
    virtual bool SetFont(Ravo::Omk::String const& name);
    // Deletes the rows and the selection; the size and the row names used stay.
    virtual void Clear();

    // The rows, top first, and the selected one (null for none).
    Ravo::Omk::BasicList<GraphicalControl*> const& GetRows() const { return m_rows; }
    GraphicalControl* GetSelection() const { return m_selection; }

private:
    // Stacks the rows at the list's width and sizes the list to them.
    void ArrangeRows();

    Ravo::Omk::BasicList<GraphicalControl*> m_rows;
    std::uint32_t m_rowCounter = 0;
    Ravo::Omk::String m_fontName;
    GraphicalControl* m_selection = nullptr;
    bool m_arranging = false;
};

// The creator of the class "TextListControl": the control after its Init, or null after the
// Init's report. The caller owns the object; its parent owns it once it is linked.
Messenger* CreateTextListControl(Ravo::Omk::String const& name, Messenger* parent, Script* script);
