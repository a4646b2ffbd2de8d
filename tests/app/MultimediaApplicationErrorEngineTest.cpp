/*
 * Checks which title and text the application's error engine gives its box, how a placeholder is
 * filled and how many reports are kept. The box test hands a table of error codes to ComposeBox at
 * several debug levels, with or without a context and a loaded locale, and compares the two
 * strings it returns. The history test goes the long way instead: it installs a small services
 * object, so that ReportFailure reaches an error system holding the engine, and then looks at what
 * the engine kept.
 */
#include "app/MultimediaApplicationErrorEngine.h"

#include "app/MultimediaApplicationError.h"
#include "engine/MessengerError.h"
#include "engine/TextLocale.h"
#include "framework/core/Application.h"
#include "framework/core/ApplicationServices.h"
#include "framework/core/Error.h"
#include "framework/core/ErrorSystem.h"
#include "framework/core/Win32EngineHook.h"
#include "framework/graphics/GraphicSystem.h"
#include "framework/graphics/directx/DirectXGraphicEngine.h"
#include "framework/media/QuickTimeEngineHook.h"
#include "framework/storage/Path.h"
#include "tests/support/Win32StorageTest.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace Ravo::Omk;

namespace {

// The English texts are spelled out again here, so that a word changed in the engine fails the
// test. They are expected without a locale and also where the locale lacks the text.
constexpr char kFindFile[] = "A file could not be found. Reinstall the product and try again. If the problem persists, "
                             "you may have a corrupt CD. Make sure that the CD is not dirty or scratched in any way, "
                             "and if the problem persists, you may require a new CD.";
constexpr char kLowMemory[] = "Systems or data failed to setup. You may be running out of memory. Shut down all other "
                              "programs and try again.";
constexpr char kRegistry[] = "The registry has been corrupted. You need to reinstall the program so that settings may "
                             "be restored.";
constexpr char kNoDirectDraw[] = "DirectDraw could not be found. Your display may be set to 16 colors. Change the color "
                                 "depth to a higher value and try again. Or reinstall this product and make sure "
                                 "DirectX is being installed in the process.";

// A locale with some of the box texts, as a product's locale file holds them.
constexpr char kLocaleFile[] = "ERR_TITLE\0Problem!\0ERR_FILETITLE\0Datei fehlt\0ERR_FINDFILE\0Datei %s fehlt\0"
                               "ERR_LOWMEMORY\0Zu wenig Speicher\0";

struct BoxCase {
    char const* name;
    std::int32_t level;
    ErrorId code;
    // Without a value ComposeBox gets a null pointer, while an empty string is passed as a real
    // but empty String. The table uses both.
    std::optional<std::string> context;
    bool withLocale;
    // No title: no box.
    std::optional<std::string> title;
    // Compared only when a box is shown, so rows without a title leave it empty.
    std::string text;
};

ErrorId const kQuickTimeWithDirectDraw = MakeErrorId(kQuickTimeEngineHookFacility, 7);
// The facility has no name, so its key is printed instead. With 4 as the upper 32 bits and 0 as
// the lower ones the key is 4 * 4294967296 = 17179869184, the digits that the level 3 row expects
// after 0x.
ErrorId const kUnknownFacility = MakeErrorId(ErrorFacility{0, 4}, 5);

class MultimediaApplicationErrorEngineTest : public Win32StorageTest {
protected:
    MultimediaApplicationErrorEngineTest()
    {
        // The length is passed because the text holds null characters, at which a plain C string
        // would end. The minus 1 drops the literal's own terminator, so the file ends with the
        // null written after the last text.
        WriteTestFile(m_c / "Test.loc", std::string(kLocaleFile, sizeof kLocaleFile - 1));
        // ASSERT_TRUE can't be used in a constructor, so a failed load is noted and the test still
        // runs.
        EXPECT_TRUE(m_locale.Load(ParsedPath("HD0:/Test.loc")));
    }

    TextLocale m_locale;
};

// Level 0 gives texts for the user, level 1 a full report for some codes, level 2 the developer's
// text, and level 3 or a negative level the full report. The same code may show at one level and
// not at another: kGeneralFailure has no box at levels 0 and 2, but has one at level 3.
TEST_F(MultimediaApplicationErrorEngineTest, EachLevelShowsItsTextsOfTheCodesItShows)
{
    // The rows with percent signs guard the formatting. At level 0 the locale's %s stays as it is
    // even with a context, and at level 2 the context "%n%s%s" goes in as plain text, its own
    // signs left alone.
    BoxCase const cases[] = {
        {"level 0: a missing file in English", 0, MultimediaApplicationError::kFileNotFound, "Bitmap.bmp", false,
            "Problem reading file or directory!", kFindFile},
        {"level 0: a missing file in the locale's words, never formatted", 0,
            MultimediaApplicationError::kFileNotFound, "Bitmap.bmp", true, "Datei fehlt", "Datei %s fehlt"},
        {"level 0: the general failure shows nothing", 0, MessengerError::kGeneralFailure, std::nullopt, false,
            std::nullopt, ""},
        {"level 0: a failed start", 0, ApplicationError::kCreateSystemsFailed, std::nullopt, false,
            "Problem detected!", kLowMemory},
        {"level 0: a failed start in the locale's words", 0, ApplicationError::kCreateSystemsFailed, std::nullopt,
            true, "Problem!", "Zu wenig Speicher"},
        {"level 0: a registry value", 0, MultimediaApplicationError::kRegistryValueUnreadable, "System\\GamePath",
            false, "Problem detected!", kRegistry},
        {"level 0: a text the locale lacks is the English one", 0,
            MultimediaApplicationError::kRegistryValueUnreadable, "System\\GamePath", true, "Problem!", kRegistry},
        {"level 0: the DirectX hook", 0, ApplicationError::kEngineHookFailed, "DirectX Engine Hook", false,
            "Problem detected!", kNoDirectDraw},
        {"level 0: the hook's name compares exactly", 0, ApplicationError::kEngineHookFailed, "directx engine hook",
            false, std::nullopt, ""},
        {"level 0: the Win32 hook shows nothing", 0, ApplicationError::kEngineHookFailed, "Win32 Engine Hook", false,
            std::nullopt, ""},
        {"level 0: a hook without a name shows nothing", 0, ApplicationError::kEngineHookFailed, std::nullopt, false,
            std::nullopt, ""},
        {"level 0: QuickTime beside DirectDraw", 0, kQuickTimeWithDirectDraw, std::nullopt, false,
            "Problem detected!",
            "QuickTime has problems cooperating with DirectDraw. QuickTime or DirectX may not have been installed "
            "properly. Please reinstall this product and make sure both QuickTime and DirectX are being installed in "
            "the process. Make sure that hardware acceleration is turned on for DirectDraw and then try again."},
        {"level 0: the display mode", 0, MakeErrorId(kGraphicSystemFacility, 103), std::nullopt, false,
            "Problem detected!",
            "DirectDraw could not switch to the requested screen mode required by this program. Go to your desktop "
            "and change the screen resolution to 640x480 and the screen color depth to 16 bit. If these values are "
            "not accessible, you need to update your driver for your graphics card or you may need to upgrade your "
            "graphics card with more memory."},
        {"level 0: an exception", 0, ApplicationError::kUnexpectedException, std::nullopt, false,
            "Problem detected!",
            "A terminal error has occurred in your program. Shut down all other running programs and try again. You "
            "may also have to reinstall the product."},
        {"level 1: the script engine's codes in full", 1, MultimediaApplicationError::kFileNotFound, "a.bmp", true,
            "Problem!", "\nError reported:\n\n\nFacility: MultimediaApplication\nCode: 1\nString: a.bmp"},
        {"level 1: other codes show nothing", 1, MakeErrorId(kDirectXGraphicEngineFacility, 11), std::nullopt, false,
            std::nullopt, ""},
        {"level 2: the developer's text", 2, MultimediaApplicationError::kNoInstanceWindow, std::nullopt, false,
            "Problem detected!", "Can't create mutex port"},
        {"level 2: the context is never a format", 2, MultimediaApplicationError::kFileNotFound, "%n%s%s", false,
            "Problem detected!", "Can't find file: \"%n%s%s\""},
        {"level 2: without context the format shows unfilled", 2, MultimediaApplicationError::kNoGameFolder, "",
            false, "Problem detected!", "Can't open directory: \"%s\""},
        {"level 2: the general failure shows nothing", 2, MessengerError::kGeneralFailure, std::nullopt, false,
            std::nullopt, ""},
        {"level 3: every code in full", 3, MessengerError::kGeneralFailure, std::nullopt, false, "Problem detected!",
            "\nError reported:\n\n\nFacility: Messenger\nCode: 25"},
        {"level 3: an unknown facility's key in decimal digits", 3, kUnknownFacility, std::nullopt, false,
            "Problem detected!", "\nError reported:\n\n\nFacility: 0x17179869184\nCode: 5"},
        {"a negative level is level 3", -1, MakeErrorId(kDirectXGraphicEngineFacility, 11), "mode", false,
            "Problem detected!", "\nError reported:\n\n\nFacility: DirectXGraphicEngine\nCode: 11\nString: mode"},
    };
    // One engine serves all rows, so the level is set anew for each and no result may depend on
    // the rows before it.
    MultimediaApplicationErrorEngine engine;
    for (BoxCase const& row : cases) {
        SCOPED_TRACE(row.name);
        engine.SetDebugLevel(row.level);
        // Declared outside the if because ComposeBox gets a pointer to the String inside, which
        // has to live until the call.
        std::optional<String> context;
        if (row.context)
            context = String(row.context->c_str());
        String title;
        String text;
        bool const shown = engine.ComposeBox(row.code, context ? &*context : nullptr,
            row.withLocale ? &m_locale : nullptr, title, text);
        EXPECT_EQ(shown, row.title.has_value());
        if (shown) {
            EXPECT_EQ(std::string(title.CStr()), *row.title);
            EXPECT_EQ(std::string(text.CStr()), row.text);
        }
    }
}

TEST(ReplaceFirstPlaceholderTest, OnlyTheFirstPlaceholderTakesTheArgument)
{
    EXPECT_EQ(ReplaceFirstPlaceholder(String("Please insert the %s CD."), String("Vorlund")),
        "Please insert the Vorlund CD.");
    // %n is no placeholder and stays; of the two %s only the first is replaced.
    EXPECT_EQ(ReplaceFirstPlaceholder(String("%n%s%s"), String("Vorlund")), "%nVorlund%s");
    EXPECT_EQ(ReplaceFirstPlaceholder(String("no place"), String("Vorlund")), "no place");
    // The inserted argument is not searched again, so a %s inside it survives.
    EXPECT_EQ(ReplaceFirstPlaceholder(String("%s"), String("%s")), "%s");
}

// The application's error system with the application's engine, as the services' one.
class EngineServices : public ApplicationServices {
public:
    EngineServices()
    {
        m_system = CreateErrorSystem(nullptr);
        m_engine = static_cast<MultimediaApplicationErrorEngine*>(CreateMultimediaApplicationErrorEngine(nullptr));
        EXPECT_TRUE(m_system->AddEngine(m_engine));
        // Installed last, when the error system already holds its engine. Install hands back the
        // services that were current, which the destructor needs.
        m_previous = Install(this);
    }
    ~EngineServices() override
    {
        // The former services return before the system is destroyed, so that the current ones
        // never offer a destroyed system.
        Install(m_previous);
        DestroyResourceSystem(m_system);
    }
    ErrorSystem* GetErrorSystem() override { return m_system; }

    ErrorSystem* m_system = nullptr;
    MultimediaApplicationErrorEngine* m_engine = nullptr;
    ApplicationServices* m_previous = nullptr;
};

// 30 reports are 9 more than the engine keeps, so numbers 1 to 9 drop out and 10 to 30 stay.
TEST(MultimediaApplicationErrorEngineHistoryTest, TheNewest21ReportsStay)
{
    EngineServices services;
    EXPECT_EQ(services.m_engine->Name(), "Multimedia Application Error Engine");
    for (std::uint16_t number = 1; number <= 30; ++number)
        ReportFailure(MakeErrorId(kMessengerFacility, number));
    // Ends the test on a wrong count, since index 20 exists only with at least 21 reports.
    ASSERT_EQ(services.m_engine->ReportCount(), 21u);
    Error oldest;
    // Index 0 is the newest report, number 30, so index 20 is 30 - 20 = 10, the oldest one kept.
    EXPECT_EQ(oldest.Retrieve(20, false), MakeErrorId(kMessengerFacility, 10));
}

}
