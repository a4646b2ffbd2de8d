// The code page and language the layer reports, and the execution state.

#include <plat/test.h>
#include <win32/kernel.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets an environment variable for the test's length.
class ScopedVariable {
public:
    // A null value unsets the variable. The old value is copied before the change, because setenv
    // may invalidate the pointer that getenv returned.
    ScopedVariable(char const* name, char const* value)
        : m_name(name)
    {
        if (char const* old = std::getenv(name))
            m_old = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // A variable that was unset is removed again, not left as an empty string.
    ~ScopedVariable()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    // Held without a copy, so the name must outlive the object; the tests pass literals.
    char const* m_name;
    std::optional<std::string> m_old;
};

TEST(LocaleTest, TheCodePageIsTheSetting)
{
    struct Case {
        char const* settings;
        UINT page;
    };
    // 932 is accepted as set, while 437 is not and falls back to 1252.
    Case const cases[] = {
        { "", 1252 },
        { "[system]\ncodepage = 28591\n", 28591 },
        { "[system]\ncodepage = 932\n", 932 },
        { "[system]\ncodepage = 437\n", 1252 },
    };
    for (Case const& each : cases) {
        plat::test::Reset(each.settings);
        EXPECT_EQ(GetACP(), each.page) << each.settings;
    }
    plat::test::Reset();
}

TEST(LocaleTest, TheLanguageComesFromTheSettingElseTheLocale)
{
    struct Case {
        char const* settings;
        char const* all;
        char const* messages;
        char const* lang;
        LANGID language;
    };
    // LC_ALL goes before LC_MESSAGES, and that before LANG; an empty LC_ALL counts as unset. The
    // region does not matter: fr_CA gives 1036 and de_AT gives 1031. An unlisted language such as
    // ja gives 1033, and the refused setting 1040 leaves the choice to the locale.
    Case const cases[] = {
        { "", nullptr, nullptr, "de_DE.UTF-8", 1031 },
        { "", nullptr, nullptr, "fr_CA", 1036 },
        { "", nullptr, nullptr, "ja_JP.UTF-8", 1033 },
        { "", nullptr, nullptr, nullptr, 1033 },
        { "", "fr_FR", nullptr, "de_DE", 1036 },
        { "", "", "de_AT", "fr_FR", 1031 },
        { "[system]\nlanguage = 1036\n", nullptr, nullptr, "de_DE", 1036 },
        { "[system]\nlanguage = 1040\n", nullptr, nullptr, "de_DE", 1031 },
    };
    for (Case const& each : cases) {
        ScopedVariable const all("LC_ALL", each.all);
        ScopedVariable const messages("LC_MESSAGES", each.messages);
        ScopedVariable const lang("LANG", each.lang);
        plat::test::Reset(each.settings);
        EXPECT_EQ(GetUserDefaultLangID(), each.language) << (each.lang != nullptr ? each.lang : "(no LANG)");
    }
    // The last row's variables are restored by now, so this Reset runs under the original
    // environment.
    plat::test::Reset();
}

TEST(LocaleTest, AContinuousExecutionStateKeepsTheDisplayAwakeUntilCleared)
{
    plat::test::Reset();
    EXPECT_FALSE(plat::test::KeptAwake());
    // The call returns the state before it, which starts as ES_CONTINUOUS alone.
    EXPECT_EQ(SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED), ES_CONTINUOUS);
    EXPECT_TRUE(plat::test::KeptAwake());
    // A one-off reset of the idle timers changes nothing lasting.
    EXPECT_EQ(SetThreadExecutionState(ES_DISPLAY_REQUIRED), ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED);
    EXPECT_TRUE(plat::test::KeptAwake());
    // Zero reports a refused request.
    EXPECT_EQ(SetThreadExecutionState(0x40), 0u);
    // ES_CONTINUOUS without other flags drops the lasting requests.
    SetThreadExecutionState(ES_CONTINUOUS);
    EXPECT_FALSE(plat::test::KeptAwake());
}

}
