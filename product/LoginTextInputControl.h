#pragma once

#include "product/TextInputControl.h"

// The entry of a login name: a text entry that takes only the typed characters a name may
// hold. The characters '/', '\', '>', '<', '"', ':', '*', '?' and '|' are never taken, a name
// begins with a letter (A to Z, a to z), and it has at most kMaxLength characters; the
// editing keys (Backspace, Enter) always work. Text set by the script ("Text", "ReadVar") is
// not filtered: the accounts check a name again when it logs in.
class LoginTextInputControl : public TextInputControl {
public:
    // The longest name that can be typed.
    static constexpr std::uint32_t kMaxLength = 15;

    // The control under the parent (not owned) from its script (not owned; may be null),
    // with the refused and the initial characters above.
    LoginTextInputControl(Ravo::Omk::String const& name, Messenger* parent, Script* script);
    ~LoginTextInputControl() override;

    // "LoginTextInputControl".
    Ravo::Omk::String const& GetClassName() const override;
    // The character goes to the entry unless it is refused, or unless the name is full or it
    // would begin the name without being an initial character.
    void OnChar(std::uint32_t character, bool repeat) override;

    // The characters never taken, and those a name may begin with.
    virtual Ravo::Omk::String GetRefusedCharacters() const;
    virtual void SetRefusedCharacters(Ravo::Omk::String const& characters);
    virtual Ravo::Omk::String GetInitialCharacters() const;
    virtual void SetInitialCharacters(Ravo::Omk::String const& characters);

private:
    Ravo::Omk::String m_refusedCharacters;
    Ravo::Omk::String m_initialCharacters;
};

// The creator of the class "LoginTextInputControl": the control after its Init, or null after
// the Init's report. The caller owns the object; its parent owns it once it is linked.
Messenger* CreateLoginTextInputControl(Ravo::Omk::String const& name, Messenger* parent, Script* script);
