/*
 * Pins the numeric values of the framework's error codes. A code is built from a facility, made up
 * of a base and a kind, and a number within that facility; the tests compare the built codes with
 * literals and then take codes apart again. From the top, a code has 8 bits of severity, 8 of
 * kind, 32 of facility base and 16 of number. Since the literals are written out in full, a change
 * to a facility, to the layout or to a named constant makes a test fail.
 */
#include "framework/core/ErrorFacilities.h"
#include "framework/core/ErrorId.h"

#include "framework/core/ErrorEngine.h"
#include "framework/core/ErrorSystem.h"
#include "framework/core/ResourceEngine.h"
#include "framework/core/ResourceEngineHook.h"
#include "framework/core/ResourceSystem.h"

#include <gtest/gtest.h>

using namespace Ravo::Omk;

// Codes are built before the program starts.
static_assert(MakeErrorId(kResourceSystemFacility, 15) == 0x010100000000000F);
// Also shows that the named constant can be used at compile time and equals the code built by hand
// above.
static_assert(ResourceSystemError::kNoEngine == 0x010100000000000F);

namespace {

// One case: a facility, a number within it and the complete code the two must give.
struct FacilityRow {
    char const* name;
    ErrorFacility facility;
    // Written in decimal in the table, while the expected code is hexadecimal: 112 appears there
    // as 70.
    std::uint16_t number;
    ErrorId expected;
};

// One code of every facility of the system, written out in full: a wrong base or
// kind in the facility table changes the literal.
constexpr FacilityRow kFacilityRows[] = {
    {"ResourceSystem", kResourceSystemFacility, 15, 0x010100000000000F},
    {"ErrorSystem", kErrorSystemFacility, 5, 0x0101000100000005},
    {"StorageSystem", kStorageSystemFacility, 10, 0x010100030000000A},
    {"TimerSystem", kTimerSystemFacility, 2, 0x0101000400000002},
    {"GraphicSystem", kGraphicSystemFacility, 112, 0x0101010000000070},
    {"SoundSystem", kSoundSystemFacility, 1, 0x0101010100000001},
    {"InputDeviceSystem", kInputDeviceSystemFacility, 1, 0x0101010200000001},
    {"ImageSystem", kImageSystemFacility, 1, 0x0101020000000001},
    {"MovieSystem", kMovieSystemFacility, 16, 0x0101020200000010},
    {"FontSystem", kFontSystemFacility, 24, 0x0101020300000018},
    {"ResourceEngine", kResourceEngineFacility, 21, 0x0102000000000015},
    {"ErrorEngine", kErrorEngineFacility, 3, 0x0102000100000003},
    {"StorageEngine", kStorageEngineFacility, 35, 0x0102000300000023},
    {"Win32StorageEngine", kWin32StorageEngineFacility, 5, 0x0102000300010005},
    {"ZobrStorageEngine", kZobrStorageEngineFacility, 20, 0x0102000300020014},
    {"MonolithStorageEngine", kMonolithStorageEngineFacility, 16, 0x0102000300030010},
    {"GraphicEngine", kGraphicEngineFacility, 3, 0x0102010000000003},
    {"DirectXGraphicEngine", kDirectXGraphicEngineFacility, 12, 0x010201000001000C},
    {"SoundEngine", kSoundEngineFacility, 3, 0x0102010100000003},
    {"QuickTimeSoundEngine", kQuickTimeSoundEngineFacility, 16, 0x0102010100010010},
    {"InputDeviceEngine", kInputDeviceEngineFacility, 8, 0x0102010200000008},
    {"DirectXInputDeviceEngine", kDirectXInputDeviceEngineFacility, 16, 0x0102010200010010},
    {"MovieEngine", kMovieEngineFacility, 7, 0x0102020200000007},
    {"QuickTimeMovieEngine", kQuickTimeMovieEngineFacility, 25, 0x0102020200010019},
    {"FontEngine", kFontEngineFacility, 8, 0x0102020300000008},
    {"Win32FontEngine", kWin32FontEngineFacility, 25, 0x0102020300010019},
    {"ResourceEngineHook", kResourceEngineHookFacility, 4, 0x0105000000000004},
    {"Win32EngineHook", kWin32EngineHookFacility, 10, 0x010500000001000A},
    {"DirectXEngineHook", kDirectXEngineHookFacility, 19, 0x0105000000020013},
    {"QuickTimeEngineHook", kQuickTimeEngineHookFacility, 31, 0x010500000003001F},
    {"StateGraph", kStateGraphFacility, 14, 0x010600000001000E},
    {"State", kStateFacility, 4, 0x0106000000020004},
    {"Messenger", kMessengerFacility, 25, 0x0107000000010019},
    {"MessengerFactory", kMessengerFactoryFacility, 11, 0x010700000002000B},
    {"Script", kScriptFacility, 8, 0x0107000000030008},
    {"MessengerApplication", kMessengerApplicationFacility, 1, 0x0107000000040001},
    {"MessengerState", kMessengerStateFacility, 1, 0x0107000000050001},
    {"MessengerStateGraph", kMessengerStateGraphFacility, 12, 0x010700000006000C},
    {"MessengerRecursiveState", kMessengerRecursiveStateFacility, 12, 0x010700000007000C},
    {"MultimediaApplication", kMultimediaApplicationFacility, 99, 0x0107000000080063},
    {"Application", kApplicationFacility, 5, 0x0109000000010005},
    {"Win32Application", kWin32ApplicationFacility, 1, 0x0109000000020001},
};

}

// For example, Win32StorageEngine with the number 5 gives 0x0102000300010005: severity 01, kind
// 02, base 00030001 and number 0005.
TEST(ErrorIdTest, EveryFacilityBuildsItsLiteralCode)
{
    for (FacilityRow const& row : kFacilityRows) {
        // Names the facility in a failure message, which would otherwise show only two large
        // numbers.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MakeErrorId(row.facility, row.number), row.expected);
    }
}

TEST(ErrorIdTest, FieldsOfACode)
{
    ErrorId const code = ResourceSystemError::kNoEngine;
    // The facility value keeps the kind above the 32 bits of the base. ResourceSystem has the base
    // 0 and the kind 1, so its value is 0x100000000 and not 0.
    EXPECT_EQ(ErrorFacilityValue(code), 0x100000000u);
    // Taking a code apart must give the same value as the facility it was built from.
    EXPECT_EQ(ErrorFacilityValue(code), kResourceSystemFacility.Value());
    EXPECT_EQ(ErrorFacilityKind(code), 1);
    EXPECT_EQ(ErrorCodeNumber(code), 15);
    // MakeErrorId takes no severity, yet the codes it builds carry 1 in the top byte.
    EXPECT_EQ(ErrorSeverity(code), 1);

    // A code whose base is not 0, so the base and the kind can both be seen: 0x0102000300030010
    // without its severity and number is 0x200030003.
    ErrorId const engineCode = MakeErrorId(kMonolithStorageEngineFacility, 16);
    EXPECT_EQ(ErrorFacilityValue(engineCode), 0x200030003u);
    EXPECT_EQ(ErrorFacilityKind(engineCode), 2);
}

TEST(ErrorIdTest, NullAndGenericCodes)
{
    // Has the severity 1 and zeros in every other field, so it belongs to no kind and differs from
    // the null code.
    EXPECT_EQ(GenericErrorId, 0x0100000000000000u);
    EXPECT_EQ(NullErrorId, 0u);
    // With a base and a kind of 0, this facility value cannot equal that of any facility in the
    // table, as their kinds are all above 0.
    EXPECT_EQ(NullErrorFacility.Value(), 0u);
    // Only the low 8 bits of the kind count.
    EXPECT_EQ(MakeErrorId(ErrorFacility{1, 0x309}, 5), MakeErrorId(kApplicationFacility, 5));
}

// Checks the named constants, not the facilities: giving one of them another number changes its
// code, and anything that relies on the old value would no longer match.
TEST(ErrorIdTest, ModuleCodesKeepTheirNumbers)
{
    struct Row {
        // Letters for the module followed by the number in decimal: RS23 ends in 17 hex and RE20
        // in 14 hex.
        char const* name;
        ErrorId code;
        ErrorId expected;
    };
    // The same number may occur in several modules, such as 255 for kNotSupported in both the
    // system and the engine; the facility part keeps the codes apart.
    Row const rows[] = {
        {"RS1", ResourceSystemError::kInitialiseFailed, 0x0101000000000001},
        {"RS23", ResourceSystemError::kCloseFailed, 0x0101000000000017},
        {"RS33", ResourceSystemError::kNoSystem, 0x0101000000000021},
        {"RS255", ResourceSystemError::kNotSupported, 0x01010000000000FF},
        {"RE9", ResourceEngineError::kHasHandles, 0x0102000000000009},
        {"RE20", ResourceEngineError::kPostCloseRefused, 0x0102000000000014},
        {"RE255", ResourceEngineError::kNotSupported, 0x01020000000000FF},
        {"REH1", ResourceEngineHookError::kAlreadyInstalled, 0x0105000000000001},
        {"REH4", ResourceEngineHookError::kUninstallRefused, 0x0105000000000004},
        {"ES1", ErrorSystemError::kNoIndex, 0x0101000100000001},
        {"ES5", ErrorSystemError::kIndexOutOfRange, 0x0101000100000005},
        {"EE1", ErrorEngineError::kNoCode, 0x0102000100000001},
        {"EE2", ErrorEngineError::kReportFailed, 0x0102000100000002},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.code, row.expected);
    }
}
