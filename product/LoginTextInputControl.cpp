/*
 * Filters typed characters before the text entry it derives from sees them. OnChar tests each code
 * against two replaceable sets and the current length, and what passes goes on to
 * TextInputControl::OnChar for the edit itself. Text that arrives through SetText does not pass
 * this filter.
 */
#include "product/LoginTextInputControl.h"

#include "engine/ClassRegistrar.h"

#include <memory>

using Ravo::Omk::String;

namespace {

String const& LoginTextInputControlClassName()
{
    static String const name("LoginTextInputControl");
    return name;
}

ClassRegistrar const s_registrar(LoginTextInputControlClassName(), &CreateLoginTextInputControl);

// Whether the set holds the character code.
bool Holds(String const& set, std::uint32_t character)
{
    char const text = static_cast<char>(character);
    // Zero and codes from 256 up are ruled out before the narrowed byte counts: 303 (256 + 47)
    // would otherwise narrow to 47 and pass for '/'.
    return character != 0 && character < 256 && set.Find(&text, 0, 1) != String::kNotFound;
}

}

LoginTextInputControl::LoginTextInputControl(String const& name, Messenger* parent, Script* script)
    : TextInputControl(name, parent, script)
    , m_refusedCharacters("/\\><\":*?|")
    , m_initialCharacters("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")
{
}

LoginTextInputControl::~LoginTextInputControl() = default;

String const& LoginTextInputControl::GetClassName() const
{
    return LoginTextInputControlClassName();
}

void LoginTextInputControl::OnChar(std::uint32_t character, bool repeat)
{
    if (Holds(m_refusedCharacters, character))
        return;
    bool const room = GetText().Length() < kMaxLength;
    // Codes below 32 need no room, so Backspace still works at 15 characters. The initial set
    // decides only while the caret is at 0: there '7' is dropped, but with the caret at 1 in "ab"
    // it goes in.
    bool const taken = character < 32 || (Holds(m_initialCharacters, character) && room)
        || (GetCaretPosition() > 0 && room);
    if (taken)
        TextInputControl::OnChar(character, repeat);
}

String LoginTextInputControl::GetRefusedCharacters() const
{
    return m_refusedCharacters;
}

void LoginTextInputControl::SetRefusedCharacters(String const& characters)
{
    m_refusedCharacters = characters;
}

String LoginTextInputControl::GetInitialCharacters() const
{
    return m_initialCharacters;
}

void LoginTextInputControl::SetInitialCharacters(String const& characters)
{
    m_initialCharacters = characters;
}

Messenger* CreateLoginTextInputControl(String const& name, Messenger* parent, Script* script)
{
    auto control = std::make_unique<LoginTextInputControl>(name, parent, script);
    return control->Init() ? control.release() : nullptr;
}
