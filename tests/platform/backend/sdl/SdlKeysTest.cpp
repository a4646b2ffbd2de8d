#include "backend/sdl/SdlKeys.h"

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

}
