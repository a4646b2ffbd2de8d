/*
 * Turns script keys and messages into one stored text, one font and two alignments, then draws
 * them on request. Text from a literal, a locale table or a variable ends in SetText, which
 * compares, stores and invalidates, so an override of that method sees those sources too. Attach
 * reads the script's values once at the start, and HandleMessage changes the same state later
 * through the same setters. Draw reads that state without altering it and needs the font that
 * SetFont has opened. The registrar object makes the creator known to the factory during static
 * initialization.
 */
#include "controls/TextControl.h"

#include "app/display/Cursor.h"
#include "app/display/DisplayServices.h"
#include "app/display/GraphicalControlManager.h"
#include "engine/ClassRegistrar.h"
#include "engine/Config.h"
#include "engine/FragmentParser.h"
#include "engine/KeywordIds.h"
#include "engine/MessengerApplication.h"
#include "engine/MessengerError.h"
#include "engine/Script.h"
#include "engine/TextLocale.h"
#include "framework/graphics/Graphic.h"

using Ravo::Omk::BasicVector;
using Ravo::Omk::GraphicSystem;
using Ravo::Omk::Point;
using Ravo::Omk::Rect;
using Ravo::Omk::String;

namespace {

// The function-local static is built at its first use, so the name already exists when the
// registrar below asks for it during static initialization, whichever source file is initialized
// first.
String const& TextControlClassName()
{
    static String const name("TextControl");
    return name;
}

ClassRegistrar const s_registrar(TextControlClassName(), &CreateTextControl);

enum class Message : int { Text = 0, Horizontal = 1, Vertical = 2, WriteVar = 3, ReadVar = 4, Other = -1 };

KeywordIds<Message> const& Messages()
{
    static KeywordIds<Message> const table = [] {
        KeywordIds<Message> messages;
        messages.Add("Text", Message::Text);
        messages.Add("Horizontal", Message::Horizontal);
        messages.Add("Vertical", Message::Vertical);
        messages.Add("WriteVar", Message::WriteVar);
        messages.Add("ReadVar", Message::ReadVar);
        // Words outside the table come back as Other, which is how HandleMessage knows to pass a
        // message to the base class.
        messages.SetDefaultId(Message::Other);
        return messages;
    }();
    return table;
}

// The alignment that the first value names; Left or Top for another word or no value.
Font::HorizontalAlignment HorizontalOf(BasicVector<Fragment> const& values)
{
    // The fallback is set before parsing and the parse result is ignored, so a word that is not an
    // alignment ends as Left without an error.
    Font::HorizontalAlignment alignment = Font::HorizontalAlignment::Left;
    if (!values.empty())
        Font::ParseHorizontal(values.front().Text(), alignment);
    return alignment;
}

Font::VerticalAlignment VerticalOf(BasicVector<Fragment> const& values)
{
    Font::VerticalAlignment alignment = Font::VerticalAlignment::Top;
    if (!values.empty())
        Font::ParseVertical(values.front().Text(), alignment);
    return alignment;
}

// The application's variables, or null without an application.
Config* Variables()
{
    MessengerApplication* const application = MessengerApplication::GetApplication();
    return application != nullptr ? &application->GetVariables() : nullptr;
}

}

Messenger* CreateTextControl(String const& name, Messenger* parent, Script* script)
{
    // The smart pointer deletes the control when Init fails; release hands it to the caller only
    // after Init has succeeded.
    auto control = std::make_unique<TextControl>(name, parent, script);
    if (!control->Init())
        return nullptr;
    return control.release();
}

TextControl::TextControl(String const& name, Messenger* parent, Script* script)
    : PointerControl(name, parent, script)
{
}

TextControl::~TextControl() = default;

String const& TextControl::GetClassName() const
{
    return TextControlClassName();
}

bool TextControl::HandleMessage(Fragment const& message, Messenger* sender)
{
    BasicVector<Fragment> const& arguments = message.Children();
    Message const id = Messages().Find(message.Text());
    switch (id) {
    case Message::Text:
        return SetTextFromValues(arguments);
    case Message::Horizontal:
        return SetHorizontalAlignment(HorizontalOf(arguments));
    case Message::Vertical:
        return SetVerticalAlignment(VerticalOf(arguments));
    // The two messages name their variable in the same way, so they share the decoding and part
    // only at the call. The results of both calls are dropped: a refused write or an unreadable
    // value still answers true, as does a message without an argument.
    case Message::WriteVar:
    case Message::ReadVar: {
        if (arguments.empty())
            return true;
        // A variable is named by its key with its section nested in it, "Name(Login)".
        Fragment const& variable = arguments.front();
        String const key = variable.Text().ToString();
        // "Name(Login)" gives the key "Name" and the section "Login"; plain "Name" has no nested
        // fragment and gives the empty section.
        String const section = variable.Children().empty() ? String() : variable.Children().front().Text().ToString();
        if (id == Message::WriteVar)
            WriteVar(section, key);
        else
            SetTextFromFragments(section, key);
        return true;
    }
    case Message::Other:
        break;
    }
    return GraphicalControl::HandleMessage(message, sender);
}

bool TextControl::Attach(GraphicalControl* parent, GraphicalControl* after)
{
    if (!GraphicalControl::Attach(parent, after))
        return MessengerError::Fail();
    Script* const script = GetDefiningScript();
    if (script == nullptr)
        return true;
    String const& section = GetName();
    // GetFragments points this at the values of the key it finds, so it is read only after a call
    // that returned true. The same pointer serves all four keys in turn.
    BasicVector<Fragment>* value = nullptr;
    // A "Font" key without a value passes an empty name, which SetFont accepts by leaving the font
    // closed, so the attach goes on.
    if (script->GetFragments(section, String("Font"), value)
        && !SetFont(value->empty() ? String() : value->front().Text().ToString()))
        return false;
    // The key's presence is tested first: a script without "Text" keeps the current text, while a
    // "Text" key with no value ends the attach here, before the alignments and the transparency
    // are set.
    if (script->GetFragments(section, String("Text"), value) && !SetTextFromValues(*value))
        return false;
    if (script->GetFragments(section, String("Horizontal"), value))
        SetHorizontalAlignment(HorizontalOf(*value));
    if (script->GetFragments(section, String("Vertical"), value))
        SetVerticalAlignment(VerticalOf(*value));
    SetTransparent(true);
    return true;
}

bool TextControl::HitTest(Point const&)
{
    return true;
}

void TextControl::Draw(Rect const&)
{
    if (m_font == nullptr)
        return;
    // Without a viewport nothing is drawn. DrawText takes the vertical alignment before the
    // horizontal one, the reverse of the order in which this class declares them.
    if (Ravo::Omk::Graphic* const target = GetViewport())
        m_font->DrawText(*target, GetScreenRect(), m_text, m_vertical, m_horizontal);
}

void TextControl::OnMouseEnter(Point const& point)
{
    GraphicalControl::OnMouseEnter(point);
    SetCursor(Cursor::Pointer);
}

void TextControl::OnMouseExit(Point const& point)
{
    GraphicalControl::OnMouseExit(point);
    SetCursor(Cursor::Pointer);
}

String TextControl::GetText() const
{
    return m_text;
}

void TextControl::SetText(String const& text)
{
    // Setting the same text again costs no repaint, so callers may repeat a value freely.
    if (text == m_text)
        return;
    m_text = text;
    Invalidate();
}

bool TextControl::SetTextFromLocale(TextLocale& locale, String const& key)
{
    // The lookup fills a local string, so a key that is not found leaves the shown text as it was.
    String text;
    if (!locale.GetText(key, text))
        return MessengerError::Fail();
    SetText(text);
    return true;
}

bool TextControl::SetLocalizedText(Fragment const& localeName, String const& key)
{
    DisplayServices* const services = DisplayServices::Current();
    // A missing services object and an unknown table both end as a null locale, so one check
    // reports both.
    TextLocale* const locale = services != nullptr ? services->GetTextLocale(localeName) : nullptr;
    if (locale == nullptr)
        return MessengerError::Fail();
    return SetTextFromLocale(*locale, key);
}

bool TextControl::SetTextFromFragments(String const& section, String const& key)
{
    Config* const variables = Variables();
    if (variables == nullptr)
        return MessengerError::Fail();
    String stored;
    if (!variables->GetValue(section, key, stored))
        stored = String();
    // The stored value is parsed rather than shown as it stands, because it may name a locale text
    // instead of holding a literal.
    BasicVector<Fragment> fragments;
    if (!ParseFragments(stored, fragments) || fragments.empty())
        return MessengerError::Fail();
    // The first fragment is passed whole, not as a word, because a locale table's name can carry a
    // nested location argument. With three fragments the third is ignored.
    if (fragments.size() == 1)
        SetText(fragments.front().Text().ToString());
    else
        SetLocalizedText(fragments[0], fragments[1].Text().ToString());
    return true;
}

bool TextControl::WriteVar(String const& section, String const& key)
{
    Config* const variables = Variables();
    // The text goes out as shown: after a locale lookup this is the wording found, not the table's
    // name and key. SetTextFromFragments parses it when it is read back.
    if (variables == nullptr || !variables->SetValue(section, key, m_text))
        return MessengerError::Fail();
    return true;
}

String const& TextControl::GetFontName() const
{
    return m_fontName;
}

bool TextControl::SetFont(String const& name)
{
    // The shortcut needs an open font, so repeating a name whose font failed to open, or was set
    // without a manager, tries again. With "Title" open, asking for "TITLE" returns at once and
    // GetFontName still gives "Title".
    if (m_font != nullptr && SubString(m_fontName).CompareNoCase(SubString(name)) == 0)
        return true;
    // The old font is closed and the new name recorded before the new font is tried. After a
    // failure the control therefore has no font, and GetFontName gives the name that failed.
    m_font.reset();
    Invalidate();
    m_fontName = name;
    GraphicalControlManager* const manager = GetManager();
    if (name.IsEmpty() || manager == nullptr)
        return true;
    auto font = std::make_unique<Font>();
    if (!font->Open(name, &manager->GetDisplayFormat(), GraphicSystem::NoMemory))
        return MessengerError::Fail();
    // The member takes the font only once Open has succeeded, so a font that is not null is an
    // open one; Draw and FitSizeToText rely on that.
    m_font = std::move(font);
    return true;
}

Font::HorizontalAlignment TextControl::GetHorizontalAlignment() const
{
    return m_horizontal;
}

bool TextControl::SetHorizontalAlignment(Font::HorizontalAlignment alignment)
{
    // A repaint is asked for only when the value differs; the result is true either way.
    if (alignment != m_horizontal) {
        m_horizontal = alignment;
        Invalidate();
    }
    return true;
}

Font::VerticalAlignment TextControl::GetVerticalAlignment() const
{
    return m_vertical;
}

bool TextControl::SetVerticalAlignment(Font::VerticalAlignment alignment)
{
    if (alignment != m_vertical) {
        m_vertical = alignment;
        Invalidate();
    }
    return true;
}

bool TextControl::FitSizeToText()
{
    if (m_font == nullptr)
        return MessengerError::Fail();
    // The size is taken from the text and font of this moment. SetText and SetFont do not call
    // this method, so a caller that wants the size to follow must call it again after them.
    SetSize(m_font->MeasureText(m_text, Point(0, 0)));
    return true;
}

bool TextControl::SetTextFromValues(BasicVector<Fragment> const& values)
{
    if (values.empty())
        return MessengerError::Fail();
    // One value is shown as it stands; with two, such as a table name and a key, the text comes
    // from the locale table. The result of that lookup is dropped, so a text that is not found
    // keeps the old one and does not make Attach fail.
    if (values.size() == 1)
        SetText(values.front().Text().ToString());
    else
        SetLocalizedText(values[0], values[1].Text().ToString());
    return true;
}
