#include "backend/sdl/SdlKeys.h"
#include "backend/KeyTable.h"

#include <set>

#include <gtest/gtest.h>

namespace {

TEST(SdlKeysTest, ScancodesGiveTheKeysOfTheNeutralTable)
{
    struct Case {
        SDL_Scancode scancode;
        UINT virtualKey;
        UINT scanCode;
    };
    // Two keys that share a key number, two that share a virtual key, an extended key.
    Case const cases[] = {
        { SDL_SCANCODE_BACKSLASH, VK_OEM_5, 0x2B },
        { SDL_SCANCODE_NONUSHASH, VK_OEM_5, 0x2B },
        { SDL_SCANCODE_RETURN, VK_RETURN, 0x1C },
        { SDL_SCANCODE_KP_ENTER, VK_RETURN, 0x9C },
        { SDL_SCANCODE_RSHIFT, VK_SHIFT, 0x36 },
        { SDL_SCANCODE_A, 'A', 0x1E },
        { SDL_SCANCODE_APPLICATION, VK_APPS, 0xDD },
    };
    for (auto const& each : cases) {
        auto const key = plat::backend::KeyForSdlScancode(each.scancode);
        ASSERT_TRUE(key) << each.scancode;
        EXPECT_EQ(key->virtualKey, each.virtualKey) << each.scancode;
        EXPECT_EQ(key->scanCode, each.scanCode) << each.scancode;
    }
    EXPECT_FALSE(plat::backend::KeyForSdlScancode(SDL_SCANCODE_F24));
}

// The DirectInput key numbers of SDL's keyboard state and the scan codes of the key
// messages come from one table: every SDL key leads to a key of the table and back to
// its virtual key, and every key of the table has an SDL key.
TEST(SdlKeysTest, TheKeyNumbersAndTheKeyMessagesAgreeBothWays)
{
    std::set<UINT> reached;
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
        auto const key = plat::backend::KeyForSdlScancode(static_cast<SDL_Scancode>(scancode));
        if (!key)
            continue;
        auto const back = plat::backend::KeyForScanCode(key->scanCode);
        ASSERT_TRUE(back) << scancode;
        EXPECT_EQ(back->virtualKey, key->virtualKey) << scancode;
        EXPECT_LT(key->scanCode, 256u) << scancode;
        reached.insert(key->scanCode);
    }
    for (UINT scanCode = 0; scanCode < 256; ++scanCode) {
        if (plat::backend::KeyForScanCode(scanCode)) {
            EXPECT_TRUE(reached.contains(scanCode)) << std::hex << scanCode;
        }
    }
    EXPECT_EQ(reached.size(), plat::backend::KeyCount());
}

}
