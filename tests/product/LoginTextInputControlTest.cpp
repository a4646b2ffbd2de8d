// The login entry's filter of typed characters, on a control manager in memory.

#include "product/LoginTextInputControl.h"

#include "tests/product/TextEntryFixture.h"

#include <string>
#include <vector>

using Ravo::Omk::String;

namespace {

// Types characters into a login entry through the control manager and compares the text that
// results, then checks the paths that pass by the filter. The fixture makes the entry from a
// script section and gives it the focus, because typed characters enter at the manager and not at
// the control. Text set by a message or read from a variable is taken as it stands; only typing is
// filtered.
class LoginTextInputControlTest : public TextEntryTest {
protected:
    LoginTextInputControlTest()
    {
        Screen("[Login]\r\nClass = LoginTextInputControl\r\nPosition = 0, 0\r\nSize = 64, 10\r\nVisible = 1\r\n"
               "Font = Fixed\r\n\r\n");
        m_login.reset(Make<LoginTextInputControl>("Login"));
        EXPECT_NE(m_login, nullptr);
        if (m_login != nullptr) {
            EXPECT_TRUE(m_manager->SetFocus(m_login.get()));
        }
    }

    std::unique_ptr<LoginTextInputControl> m_login;
};

TEST_F(LoginTextInputControlTest, TypedCharactersAreFilteredForLoginNames)
{
    struct Row {
        char const* text;
        std::uint32_t caret;
        std::uint32_t character;
        char const* result;
    };
    std::vector<Row> rows = {
        // A name begins with a letter.
        { "", 0, '7', "" },
        { "", 0, ' ', "" },
        { "", 0, '.', "" },
        { "", 0, 0xC4, "" },
        { "", 0, 'a', "a" },
        { "", 0, 'Z', "Z" },
        { "A", 1, '7', "A7" },
        { "A", 1, ' ', "A " },
        { "A", 1, 0xC4, "A\xC4" },
        { "A", 1, '.', "A." },
        { "Anna", 0, '7', "Anna" },
        { "Anna", 0, 'b', "bAnna" },
        // At most fifteen characters; Backspace still works.
        { "Abcdefghijklmn", 14, 'o', "Abcdefghijklmno" },
        { "Abcdefghijklmno", 15, 'p', "Abcdefghijklmno" },
        { "Abcdefghijklmno", 15, '1', "Abcdefghijklmno" },
        { "Abcdefghijklmno", 15, 8, "Abcdefghijklmn" },
    };
    // Each of these is tried twice. An empty entry would refuse it anyway for not being a letter,
    // so the try in the middle of "Anna" is the one that shows the character itself is refused.
    for (char const refused : std::string("/\\><\":*?|")) {
        rows.push_back({ "", 0, std::uint32_t(refused), "" });
        rows.push_back({ "Anna", 2, std::uint32_t(refused), "Anna" });
    }
    for (Row const& row : rows) {
        SCOPED_TRACE(std::string(row.text) + " caret " + std::to_string(row.caret) + " character "
            + std::to_string(row.character));
        m_login->SetText(String(row.text));
        // Set after the text, since the position refers to the new text.
        m_login->SetCaretPosition(row.caret);
        m_manager->CharEvent(row.character, false);
        EXPECT_EQ(m_login->GetText(), String(row.result));
    }
}

TEST_F(LoginTextInputControlTest, EnterWorksOnAFullNameAndScriptTextIsNotFiltered)
{
    m_login->SetText(String("Abcdefghijklmno"));
    // Character 13 is Enter, which must not be dropped as a sixteenth character.
    m_manager->CharEvent(13, false);
    EXPECT_TRUE(m_screen->Took({ "Done" }));
    // This text starts with a digit and holds refused characters, so typing could not have
    // produced it.
    EXPECT_TRUE(Send(*m_login, "Text(\"7 *x|\")"));
    EXPECT_EQ(m_login->GetText(), String("7 *x|"));
    SetVariable("Login", "Name", "<9>");
    EXPECT_TRUE(Send(*m_login, "ReadVar(Name(Login))"));
    EXPECT_EQ(m_login->GetText(), String("<9>"));
    EXPECT_EQ(m_login->GetRefusedCharacters(), String("/\\><\":*?|"));
    // 52 fits the 26 letters in both cases.
    EXPECT_EQ(m_login->GetInitialCharacters().Length(), 52u);
}

}
