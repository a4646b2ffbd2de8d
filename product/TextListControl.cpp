/*
 * Shows setting variables as a vertical stack of text rows and remembers which row was pressed
 * last. InsertVar looks up a value, builds a TextControl for it as a child and has ArrangeRows
 * stack the rows and fit the list's height to them. Presses come back from the rows as "Pressed"
 * messages, which set m_selection, and "WriteVar" is then passed to that row. m_rows and
 * m_selection hold plain pointers to the children, so Clear resets both before it deletes the
 * rows.
 */
#include "product/TextListControl.h"

#include "controls/TextControl.h"
#include "engine/ClassRegistrar.h"
#include "engine/Config.h"
#include "engine/KeywordIds.h"
#include "engine/MessengerApplication.h"
#include "engine/MessengerError.h"
#include "engine/Script.h"
#include "engine/SettingReference.h"

#include <algorithm>
#include <memory>
#include <string>

using Ravo::Omk::BasicVector;
using Ravo::Omk::Point;
using Ravo::Omk::Rect;
using Ravo::Omk::String;

namespace {

String const& TextListControlClassName()
{
    static String const name("TextListControl");
    return name;
}

ClassRegistrar const s_registrar(TextListControlClassName(), &CreateTextListControl);

enum class Message : int { InsertVar = 0, WriteVar = 1, Clear = 2, Pressed = 3, Other = -1 };

KeywordIds<Message> const& Messages()
{
    static KeywordIds<Message> const table = [] {
        KeywordIds<Message> messages;
        messages.Add("InsertVar", Message::InsertVar);
        messages.Add("WriteVar", Message::WriteVar);
        messages.Add("Clear", Message::Clear);
        messages.Add("Pressed", Message::Pressed);
        messages.SetDefaultId(Message::Other);
        return messages;
    }();
    return table;
}

}

TextListControl::TextListControl(String const& name, Messenger* parent, Script* script)
    : GraphicalControl(name, parent, script)
{
}

TextListControl::~TextListControl() = default;

String const& TextListControl::GetClassName() const
{
    return TextListControlClassName();
}

bool TextListControl::HandleMessage(Fragment const& message, Messenger* sender)
{
    BasicVector<Fragment> const& arguments = message.Children();
    switch (Messages().Find(message.Text())) {
    case Message::InsertVar:
        if (!arguments.empty()) {
            SettingReference const variable(arguments.front());
            InsertVar(variable.section, variable.key);
        }
        return true;
    case Message::WriteVar:
        // Addressed by the row's name, which is why InsertVar gives each row a new number. Without
        // a selection the message is dropped but still counts as handled.
        if (m_selection != nullptr)
            SendFragment(message, m_selection->GetName());
        return true;
    case Message::Clear:
        Clear();
        return true;
    case Message::Pressed: {
        // Only a row can be selected: the selection must go when the rows go.
        auto const row = std::find(m_rows.begin(), m_rows.end(), sender);
        // Other first arguments, or a sender that is not a row, leave the selection as it was.
        if (row != m_rows.end() && !arguments.empty() && arguments.front().Text().ToString() == String("0"))
            m_selection = *row;
        // Sent for each "Pressed", even one that selects nothing. The selection is already set, so
        // the parent can answer with "WriteVar" for the new row.
        SendMessage(String("Clicked"), String());
        return true;
    }
    case Message::Other:
        break;
    }
    return GraphicalControl::HandleMessage(message, sender);
}

bool TextListControl::Attach(GraphicalControl* parent, GraphicalControl* after)
{
    if (!GraphicalControl::Attach(parent, after))
        return MessengerError::Fail();
    Script* const script = GetDefiningScript();
    if (script == nullptr)
        return true;
    SetTransparent(true);
    BasicVector<Fragment>* value = nullptr;
    if (script->GetFragments(GetName(), String("Font"), value))
        SetFont(value->empty() ? String() : value->front().Text().ToString());
    return true;
}

// The list claims no point for itself; it learns of presses from its rows.
bool TextListControl::HitTest(Point const&)
{
    return false;
}

void TextListControl::Draw(Rect const&)
{
}

void TextListControl::OnResized()
{
    // The base class handles the new size first, then the rows take over the new width.
    GraphicalControl::OnResized();
    ArrangeRows();
}

void TextListControl::OnMovedAndResized()
{
    GraphicalControl::OnMovedAndResized();
    ArrangeRows();
}

bool TextListControl::InsertVar(String const& section, String const& key)
{
    // The number is used up even when the lookup below fails, and Clear does not restart it: if
    // "4" finds no variable, the next row is still "5". Names of rows therefore do not repeat
    // while the counter runs on.
    String const name(std::to_string(m_rowCounter++).c_str());
    MessengerApplication* const application = MessengerApplication::GetApplication();
    String text;
    // An unknown variable is not an error: no row is added and the result is true.
    if (application == nullptr || !application->GetVariables().GetValue(section, key, text)) {
        Invalidate();
        return true;
    }
    // A row that fails takes itself out of the list's children as it goes.
    auto row = std::make_unique<TextControl>(name, this, nullptr);
    // Until both calls succeed the unique_ptr owns the row and destroys it on failure. The row
    // enters m_rows only later, so a failed one leaves no pointer there.
    if (!row->Init() || !row->Attach(this, nullptr))
        return MessengerError::Fail();
    // The list owns the row from here, as its child.
    TextControl* const made = row.release();
    made->SetTransparent(true);
    // Font and text must be set before FitSizeToText, which sizes the row from them. ArrangeRows
    // then keeps that height and replaces the width with the list's.
    made->SetFont(m_fontName);
    made->SetText(text);
    made->FitSizeToText();
    m_rows.push_back(made);
    ArrangeRows();
    Invalidate();
    return true;
}

String const& TextListControl::GetFontName() const
{
    return m_fontName;
}

bool TextListControl::SetFont(String const& name)
{
    if (name == m_fontName)
        return true;
    m_fontName = name;
    for (GraphicalControl* row : m_rows) {
        // m_rows holds the base type, and the font setter is reached through TextControl.
        if (auto* const text = dynamic_cast<TextControl*>(row))
            text->SetFont(name);
    }
    return true;
}

void TextListControl::Clear()
{
    Ravo::Omk::BasicList<GraphicalControl*> rows;
    // The rows move to a local list first, so anything that runs while a row is destroyed finds
    // m_rows empty and no selection, not pointers to deleted rows.
    rows.swap(m_rows);
    m_selection = nullptr;
    for (GraphicalControl* row : rows)
        delete row;
    Invalidate();
}

void TextListControl::ArrangeRows()
{
    // SetSize below can lead back here through OnResized; the flag ends that nested call at once,
    // before it could start another round.
    if (m_arranging)
        return;
    m_arranging = true;
    std::int32_t const width = GetSize().x;
    std::int32_t top = 0;
    // Each row starts where the one above ends: heights 12, 14 and 12 give tops 0, 12 and 26.
    for (GraphicalControl* row : m_rows) {
        std::int32_t const height = row->GetSize().y;
        row->SetPosition(Point(0, top));
        row->SetSize(Point(width, height));
        top += height;
    }
    // The width stays and the height becomes the sum of the rows, 38 in that example and 0 for an
    // empty list.
    SetSize(Point(width, top));
    m_arranging = false;
}

Messenger* CreateTextListControl(String const& name, Messenger* parent, Script* script)
{
    auto control = std::make_unique<TextListControl>(name, parent, script);
    // A control whose Init fails is destroyed by the unique_ptr on return; otherwise the caller
    // takes it over.
    return control->Init() ? control.release() : nullptr;
}
