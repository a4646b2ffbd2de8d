/*
 * Turns a reported error code into the title and text of a message box, shows it, and then passes
 * the report to the base engine for storing. The debug level picks the source of the text: tables
 * for end users, a table for developers, or a report put together from the facility, number and
 * context. User texts and titles go through the product locale, with the English text beside each
 * key as the fallback; developer texts and full reports stay in English. Facilities are matched by
 * one 64-bit key built from kind and facility, so the key built here must agree with the value
 * that ErrorFacilityValue returns.
 */
#include "app/MultimediaApplicationErrorEngine.h"

#include "app/MultimediaApplication.h"
#include "app/MultimediaApplicationError.h"
#include "engine/TextLocale.h"
#include "framework/core/Application.h"
#include "framework/core/ErrorHandle.h"
#include "framework/core/ErrorId.h"
#include "framework/core/ResourceCreation.h"
#include "framework/core/ResourceSystem.h"
#include "framework/core/TextHelpers.h"

#include <win32/user.h>

#include <cinttypes>

using Ravo::Omk::ErrorHandle;
using Ravo::Omk::ErrorId;
using Ravo::Omk::String;

namespace {

// One row of the name table. Kind and facility count together: facility 1 is "Win32EngineHook"
// under kind 5 and "StateGraph" under kind 6.
struct FacilityName {
    std::uint8_t kind;
    std::uint32_t facility;
    char const* name;
};

// The class names that full reports show for each reporting facility.
constexpr FacilityName kFacilityNames[] = {
    {1, 0x0, "ResourceSystem"},
    {1, 0x10000, "ErrorSystem"},
    {1, 0x30000, "StorageSystem"},
    {1, 0x40000, "TimerSystem"},
    {1, 0x1000000, "GraphicSystem"},
    {1, 0x1010000, "SoundSystem"},
    {1, 0x1020000, "InputDeviceSystem"},
    {1, 0x2000000, "ImageSystem"},
    {1, 0x2020000, "MovieSystem"},
    {1, 0x2030000, "FontSystem"},
    {2, 0x0, "ResourceEngine"},
    {2, 0x10000, "ErrorEngine"},
    {2, 0x30000, "StorageEngine"},
    {2, 0x30001, "Win32StorageEngine"},
    {2, 0x30002, "ZobrStorageEngine"},
    {2, 0x30003, "MonolithStorageEngine"},
    {2, 0x40000, "TimerEngine"},
    {2, 0x40001, "Win32TimerEngine"},
    {2, 0x1000000, "GraphicEngine"},
    {2, 0x1000001, "DirectXGraphicEngine"},
    {2, 0x1000002, "DirectX6GraphicEngine"},
    {2, 0x1010000, "SoundEngine"},
    {2, 0x1010001, "QuickTimeSoundEngine"},
    {2, 0x1020000, "InputDeviceEngine"},
    {2, 0x1020001, "DirectXInputDeviceEngine"},
    {2, 0x2000000, "ImageEngine"},
    {2, 0x2000001, "StandardImageEngine"},
    {2, 0x2020000, "MovieEngine"},
    {2, 0x2020001, "QuickTimeMovieEngine"},
    {2, 0x2030000, "FontEngine"},
    {5, 1, "Win32EngineHook"},
    {5, 2, "DirectXEngineHook"},
    {5, 3, "QuickTimeEngineHook"},
    {6, 1, "StateGraph"},
    {6, 2, "RecursiveState"},
    {7, 1, "Messenger"},
    {7, 2, "MessengerFactory"},
    {7, 3, "Script"},
    {7, 4, "MessengerApplication"},
    {7, 5, "MessengerState"},
    {7, 6, "MessengerStateGraph"},
    {7, 7, "MessengerRecursiveState"},
    {7, 8, "MultimediaApplication"},
    {9, 1, "Application"},
    {9, 2, "Win32Application"},
};
// Adding or dropping a row stops the build until this count is changed too. A facility without a
// row still gets a full report, with its key in digits in place of a name.
static_assert(std::size(kFacilityNames) == 45);

constexpr char kDefaultTitle[] = "Problem detected!";

// The codes that end users see, each with its locale key and the English text in its place.
struct UserText {
    std::uint8_t kind;
    std::uint32_t facility;
    // First and last code number of the row, both inclusive. The ranges of one facility do not
    // overlap, so the order of the rows does not matter; keep it so, because the search takes the
    // first match.
    std::uint16_t first;
    std::uint16_t last;
    char const* key;
    char const* english;
};

// Shared by several rows, so that one locale key has the same English fallback wherever it is
// used.
char const kLowMemory[] = "Systems or data failed to setup. You may be running out of memory. Shut down all other "
                          "programs and try again.";
char const kGeneric[] = "A terminal error has occurred in your program. Shut down all other running programs and try "
                        "again. You may also have to reinstall the product.";
char const kDisplayMode[] = "DirectDraw could not switch to the requested screen mode required by this program. Go to "
                            "your desktop and change the screen resolution to 640x480 and the screen color depth to 16 "
                            "bit. If these values are not accessible, you need to update your driver for your graphics "
                            "card or you may need to upgrade your graphics card with more memory.";

constexpr UserText kUserTexts[] = {
    {7, 8, 1, 1, "ERR_FINDFILE",
        "A file could not be found. Reinstall the product and try again. If the problem persists, you may have a "
        "corrupt CD. Make sure that the CD is not dirty or scratched in any way, and if the problem persists, you may "
        "require a new CD."},
    {7, 8, 3, 3, "ERR_MAINWINDOW",
        "The main window could not be created. Too many other programs may be running or you may be running out of "
        "memory. Shut down all other programs and try again."},
    {7, 8, 99, 99, "ERR_CANTOPENREGDIR",
        "The registry has been corrupted. You need to reinstall the program so that settings may be restored."},
    {7, 8, 9, 9, "ERR_WRONGPLATFORM",
        "This program will only run under Windows 95 or later or Windows 2000 or later."},
    {9, 1, 2, 2, "ERR_GENERIC", kGeneric},
    {9, 1, 6, 6, "ERR_GENERIC", kGeneric},
    {9, 1, 9, 9, "ERR_GENERIC", kGeneric},
    {9, 1, 15, 15, "ERR_GENERIC", kGeneric},
    {9, 1, 17, 17, "ERR_GENERIC", kGeneric},
    {9, 1, 1, 1, "ERR_LOWMEMORY", kLowMemory},
    {9, 1, 5, 5, "ERR_LOWMEMORY", kLowMemory},
    {9, 1, 7, 8, "ERR_LOWMEMORY", kLowMemory},
    {9, 1, 10, 12, "ERR_LOWMEMORY", kLowMemory},
    {1, 0x1000000, 103, 103, "ERR_DISPLAYMODE", kDisplayMode},
    {2, 0x1000001, 11, 11, "ERR_DISPLAYMODE", kDisplayMode},
    {2, 0x1000001, 10, 10, "ERR_DISPLAYNOEXCLUSIVE",
        "DirectDraw could not request an exclusive display, probably because another program is using it. Shut down "
        "all other programs and try again."},
    {2, 0x1000000, 1, 1, "ERR_DISPLAYNOMEM",
        "Allocating memory on your graphics card has failed. Shut down all other programs and try again. If the "
        "problem persists, your graphics card has inadequate memory and should be upgraded."},
    {5, 3, 6, 9, "ERR_QTDXCOOP",
        "QuickTime has problems cooperating with DirectDraw. QuickTime or DirectX may not have been installed "
        "properly. Please reinstall this product and make sure both QuickTime and DirectX are being installed in the "
        "process. Make sure that hardware acceleration is turned on for DirectDraw and then try again."},
};

// The hook failures that end users see, told apart by the hook's name.
struct HookText {
    // Compared with the report's context, so it must stay the same as the name the hook failure is
    // reported with. A hook under another name has no user text.
    char const* context;
    char const* key;
    char const* english;
};

constexpr HookText kHookTexts[] = {
    {"DirectX Engine Hook", "ERR_NODD",
        "DirectDraw could not be found. Your display may be set to 16 colors. Change the color depth to a higher value "
        "and try again. Or reinstall this product and make sure DirectX is being installed in the process."},
    {"QuickTime Engine Hook", "ERR_NOQT",
        "QuickTime has not been installed properly onto your system. Please reinstall this product and make sure "
        "QuickTime is being installed in the process. Then try again."},
};

// The developer texts of the application's own codes; "%s" takes the context.
struct DeveloperText {
    // The bare code number, without its facility, so ComposeBox has to check the facility before
    // it looks here. The numbers repeat those in MultimediaApplicationError.h and must change with
    // them.
    std::uint16_t number;
    char const* format;
};

constexpr DeveloperText kDeveloperTexts[] = {
    {1, "Can't find file: \"%s\""},
    {2, "Can't create mutex port"},
    {3, "Can't create main window"},
    {4, "Can't open directory: \"%s\""},
    {6, "Can't open directory: \"%s\""},
    {7, "Can't open directory: \"%s\""},
    {8, "Error reading script file: \"%s\""},
    {99, "Error reading registry value: \"%s\""},
};

std::uint64_t FacilityKey(std::uint8_t kind, std::uint32_t facility)
{
    // The widening to 64 bits has to come before the shift, since a shift by 32 would not fit a
    // 32-bit integer. Kind 5 with facility 3 gives 0x500000003.
    return std::uint64_t(kind) << 32 | facility;
}

// The locale's text of the key, else the English one.
String Localised(TextLocale const* locale, char const* key, char const* english)
{
    String text;
    if (locale != nullptr && locale->GetText(String(key), text))
        return text;
    return String(english);
}

// Treats a missing context and an empty one alike.
bool IsEmpty(String const* context)
{
    return context == nullptr || context->IsEmpty();
}

}

MultimediaApplicationErrorEngine::MultimediaApplicationErrorEngine()
    : ErrorEngine(String("Multimedia Application Error Engine"))
{
    // Uses the same key function as the user text search, so that ComposeFullReport can look a
    // code up by its facility value directly.
    for (FacilityName const& row : kFacilityNames)
        m_facilityNames.emplace(FacilityKey(row.kind, row.facility), String(row.name));
}

MultimediaApplicationErrorEngine::~MultimediaApplicationErrorEngine() = default;

// Takes any value without a check: levels other than 0, 1 and 2, negative ones included, give full
// reports of every code. The change counts from the next report on.
void MultimediaApplicationErrorEngine::SetDebugLevel(std::int32_t level)
{
    m_debugLevel = level;
}

ErrorHandle* MultimediaApplicationErrorEngine::Report(ErrorId code, String const* context)
{
    // This runs before the new report is stored. With 21 kept, the one at index 20, the oldest, is
    // closed, and storing the new one brings the count back to 21. One call closes at most one
    // report, and none while the engine has no system.
    if (ReportCount() > kHistoryLimit && System() != nullptr)
        System()->Close(FindHandle(ReportCount() - 1), nullptr);

    // Errors can be reported while there is no application object; the box then has English texts
    // and no owner window.
    MultimediaApplication const* const application = MultimediaApplication::GetApplication();
    String title;
    String text;
    if (ComposeBox(code, context, application ? application->GetProductLocale() : nullptr, title, text)) {
        HWND const owner = application ? application->GetMainWindowHandle() : nullptr;
        // The box is modal: the call returns when the user has closed it, so the report is stored
        // after that. Window messages are still dispatched meanwhile, so window code of this
        // thread can run inside this call.
        MessageBoxA(owner, text.CStr(), title.CStr(), MB_OK);
    }
    // Every report is stored, whether or not it had a box.
    return ErrorEngine::Report(code, context);
}

bool MultimediaApplicationErrorEngine::ComposeBox(ErrorId code, String const* context, TextLocale const* locale,
                                                  String& title, String& text) const
{
    // Both are cleared first because the tests for an empty text and an empty title below rely on
    // it. Each path that returns false leaves them empty. The context must therefore not be the
    // same string as either of them.
    title = String();
    text = String();
    bool const scriptEngine = Ravo::Omk::ErrorFacilityKind(code) == Ravo::Omk::kScriptEngineKind;
    switch (m_debugLevel) {
    case 0:
        if (!ComposeUserText(code, context, locale, title, text))
            return false;
        break;
    case 1:
        if (!scriptEngine)
            return false;
        text = ComposeFullReport(code, context);
        break;
    case 2: {
        // The whole facility value is compared, so that number 1 of some other facility is not
        // shown as a missing file.
        if (Ravo::Omk::ErrorFacilityValue(code) != Ravo::Omk::kMultimediaApplicationFacility.Value())
            return false;
        std::uint16_t const number = Ravo::Omk::ErrorCodeNumber(code);
        for (DeveloperText const& row : kDeveloperTexts) {
            // Without a context the row's text is shown as written, with its "%s" still in it. The
            // numbers in the table are unique, so going on after a match changes nothing.
            if (row.number == number)
                text = IsEmpty(context) ? String(row.format) : ReplaceFirstPlaceholder(String(row.format), *context);
        }
        // A code of this facility without a row, such as number 9, shows no box at this level.
        if (text.IsEmpty())
            return false;
        break;
    }
    default:
        text = ComposeFullReport(code, context);
        break;
    }
    // ComposeUserText sets a title for a missing file; every other box gets the general one here,
    // at all levels.
    if (title.IsEmpty())
        title = Localised(locale, "ERR_TITLE", kDefaultTitle);
    return true;
}

bool MultimediaApplicationErrorEngine::ComposeUserText(ErrorId code, String const* context, TextLocale const* locale,
                                                       String& title, String& text) const
{
    // All hooks fail with this one code, so the context has to tell them apart. This branch
    // returns in every case, and a hook failure never reaches the general table below.
    if (code == Ravo::Omk::ApplicationError::kEngineHookFailed) {
        if (context == nullptr)
            return false;
        for (HookText const& row : kHookTexts) {
            if (*context == row.context) {
                text = Localised(locale, row.key, row.english);
                return true;
            }
        }
        return false;
    }
    std::uint64_t const facility = Ravo::Omk::ErrorFacilityValue(code);
    std::uint16_t const number = Ravo::Omk::ErrorCodeNumber(code);
    for (UserText const& row : kUserTexts) {
        // For kind 9 and facility 1, number 11 falls in the row 10 to 12 and gives the low memory
        // text, while 13 matches no row and the result is false.
        if (FacilityKey(row.kind, row.facility) == facility && row.first <= number && number <= row.last) {
            text = Localised(locale, row.key, row.english);
            if (code == MultimediaApplicationError::kFileNotFound)
                title = Localised(locale, "ERR_FILETITLE", "Problem reading file or directory!");
            return true;
        }
    }
    return false;
}

String MultimediaApplicationErrorEngine::ComposeFullReport(ErrorId code, String const* context) const
{
    String report("\nError reported:\n\n");
    report += "\nFacility: ";
    std::uint64_t const key = Ravo::Omk::ErrorFacilityValue(code);
    auto const name = m_facilityNames.find(key);
    // Room for the longest case: "0x", the 20 digits of the largest 64-bit value and the end mark
    // make 23 characters. Kind 5 with facility 4 has no name and would read "0x21474836484".
    char digits[32];
    if (name != m_facilityNames.end()) {
        report += name->second;
    } else {
        // The key's decimal digits behind "0x", as the developers have always read them.
        Ravo::Omk::FormatText(digits, sizeof digits, "0x%010" PRIu64, key);
        report += digits;
    }
    Ravo::Omk::FormatText(digits, sizeof digits, "%hu", static_cast<unsigned short>(Ravo::Omk::ErrorCodeNumber(code)));
    report += "\nCode: ";
    report += digits;
    // A null context drops this line, while an empty one still shows the label with nothing after
    // it.
    if (context != nullptr) {
        report += "\nString: ";
        report += *context;
    }
    return report;
}

Ravo::Omk::ErrorEngine* CreateMultimediaApplicationErrorEngine(Ravo::Omk::ErrorEngine* given)
{
    if (given != nullptr)
        return Ravo::Omk::CreateErrorEngine(given);
    // The engine stays owned here until its set-up has succeeded, so a failure deletes it on
    // return. After release() the caller owns it. A given engine is not deleted here, even on
    // failure.
    auto engine = std::make_unique<MultimediaApplicationErrorEngine>();
    if (Ravo::Omk::CreateErrorEngine(engine.get()) == nullptr)
        return nullptr;
    return engine.release();
}

String ReplaceFirstPlaceholder(String const& text, String const& argument)
{
    std::uint32_t const at = text.Find("%s");
    if (at == String::kNotFound)
        return text;
    // In "Insert %s!" the mark is at 7 of 10 characters: the first 7 are kept, then comes the
    // argument, then 10 - 7 - 2 = 1 character from position 9. The argument is not searched, so a
    // "%s" inside it stays as it is.
    return text.Substr(0, at) + argument + text.Substr(at + 2, text.Length() - at - 2);
}
