/*
 * Translates between the window system's physical key positions and the virtual-key and scan codes
 * that Windows programs expect, using one constant table searched from the top in both directions.
 * One lookup starts from an SDL scancode and yields both Windows codes; the other starts from a
 * virtual key and yields only the scan code. Several physical keys share a virtual key, so the
 * second lookup does not always undo the first, and the order of the rows decides its answer.
 * Nothing here changes at run time, so calls need no set-up or order.
 */
#include "user/KeyTable.h"

#include <SDL_scancode.h>

#include <iterator>

namespace plat::user {

namespace {

// One physical key under its three numberings. The initialisers are positional, so the order of
// the fields must match the rows.
struct KeyRow {
    // Names a position on the keyboard, not the character printed there: the key right of Tab
    // gives 'Q' even on a layout that labels it A.
    SDL_Scancode scancode;
    // Left and right modifiers carry the same general code, so only scanCode tells them apart:
    // both Shift keys have VK_SHIFT, with 0x2A and 0x36.
    UINT virtualKey;
    // Needs all eight bits: Up is 0xC8, which is 0x48 with the extended mark, and without that
    // mark it would be the keypad's 8.
    UINT scanCode;
};

// Scan codes are those of the PC keyboard's set 1, which DirectInput numbers its keys by;
// 0x80 stands for the 0xE0 prefix of the extended keys.
constexpr KeyRow kKeys[] = {
    { SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0x01 },
    { SDL_SCANCODE_1, '1', 0x02 },
    { SDL_SCANCODE_2, '2', 0x03 },
    { SDL_SCANCODE_3, '3', 0x04 },
    { SDL_SCANCODE_4, '4', 0x05 },
    { SDL_SCANCODE_5, '5', 0x06 },
    { SDL_SCANCODE_6, '6', 0x07 },
    { SDL_SCANCODE_7, '7', 0x08 },
    { SDL_SCANCODE_8, '8', 0x09 },
    { SDL_SCANCODE_9, '9', 0x0A },
    { SDL_SCANCODE_0, '0', 0x0B },
    { SDL_SCANCODE_MINUS, VK_OEM_MINUS, 0x0C },
    { SDL_SCANCODE_EQUALS, VK_OEM_PLUS, 0x0D },
    { SDL_SCANCODE_BACKSPACE, VK_BACK, 0x0E },
    { SDL_SCANCODE_TAB, VK_TAB, 0x0F },
    { SDL_SCANCODE_Q, 'Q', 0x10 },
    { SDL_SCANCODE_W, 'W', 0x11 },
    { SDL_SCANCODE_E, 'E', 0x12 },
    { SDL_SCANCODE_R, 'R', 0x13 },
    { SDL_SCANCODE_T, 'T', 0x14 },
    { SDL_SCANCODE_Y, 'Y', 0x15 },
    { SDL_SCANCODE_U, 'U', 0x16 },
    { SDL_SCANCODE_I, 'I', 0x17 },
    { SDL_SCANCODE_O, 'O', 0x18 },
    { SDL_SCANCODE_P, 'P', 0x19 },
    { SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, 0x1A },
    { SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, 0x1B },
    { SDL_SCANCODE_RETURN, VK_RETURN, 0x1C },
    { SDL_SCANCODE_LCTRL, VK_CONTROL, 0x1D },
    { SDL_SCANCODE_A, 'A', 0x1E },
    { SDL_SCANCODE_S, 'S', 0x1F },
    { SDL_SCANCODE_D, 'D', 0x20 },
    { SDL_SCANCODE_F, 'F', 0x21 },
    { SDL_SCANCODE_G, 'G', 0x22 },
    { SDL_SCANCODE_H, 'H', 0x23 },
    { SDL_SCANCODE_J, 'J', 0x24 },
    { SDL_SCANCODE_K, 'K', 0x25 },
    { SDL_SCANCODE_L, 'L', 0x26 },
    { SDL_SCANCODE_SEMICOLON, VK_OEM_1, 0x27 },
    { SDL_SCANCODE_APOSTROPHE, VK_OEM_7, 0x28 },
    { SDL_SCANCODE_GRAVE, VK_OEM_3, 0x29 },
    { SDL_SCANCODE_LSHIFT, VK_SHIFT, 0x2A },
    { SDL_SCANCODE_BACKSLASH, VK_OEM_5, 0x2B },
    { SDL_SCANCODE_NONUSHASH, VK_OEM_5, 0x2B },
    { SDL_SCANCODE_Z, 'Z', 0x2C },
    { SDL_SCANCODE_X, 'X', 0x2D },
    { SDL_SCANCODE_C, 'C', 0x2E },
    { SDL_SCANCODE_V, 'V', 0x2F },
    { SDL_SCANCODE_B, 'B', 0x30 },
    { SDL_SCANCODE_N, 'N', 0x31 },
    { SDL_SCANCODE_M, 'M', 0x32 },
    { SDL_SCANCODE_COMMA, VK_OEM_COMMA, 0x33 },
    { SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, 0x34 },
    { SDL_SCANCODE_SLASH, VK_OEM_2, 0x35 },
    { SDL_SCANCODE_RSHIFT, VK_SHIFT, 0x36 },
    { SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, 0x37 },
    { SDL_SCANCODE_LALT, VK_MENU, 0x38 },
    { SDL_SCANCODE_SPACE, VK_SPACE, 0x39 },
    { SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, 0x3A },
    { SDL_SCANCODE_F1, VK_F1, 0x3B },
    { SDL_SCANCODE_F2, VK_F2, 0x3C },
    { SDL_SCANCODE_F3, VK_F3, 0x3D },
    { SDL_SCANCODE_F4, VK_F4, 0x3E },
    { SDL_SCANCODE_F5, VK_F5, 0x3F },
    { SDL_SCANCODE_F6, VK_F6, 0x40 },
    { SDL_SCANCODE_F7, VK_F7, 0x41 },
    { SDL_SCANCODE_F8, VK_F8, 0x42 },
    { SDL_SCANCODE_F9, VK_F9, 0x43 },
    { SDL_SCANCODE_F10, VK_F10, 0x44 },
    { SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, 0x45 },
    { SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, 0x46 },
    { SDL_SCANCODE_KP_7, VK_NUMPAD7, 0x47 },
    { SDL_SCANCODE_KP_8, VK_NUMPAD8, 0x48 },
    { SDL_SCANCODE_KP_9, VK_NUMPAD9, 0x49 },
    { SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, 0x4A },
    { SDL_SCANCODE_KP_4, VK_NUMPAD4, 0x4B },
    { SDL_SCANCODE_KP_5, VK_NUMPAD5, 0x4C },
    { SDL_SCANCODE_KP_6, VK_NUMPAD6, 0x4D },
    { SDL_SCANCODE_KP_PLUS, VK_ADD, 0x4E },
    { SDL_SCANCODE_KP_1, VK_NUMPAD1, 0x4F },
    { SDL_SCANCODE_KP_2, VK_NUMPAD2, 0x50 },
    { SDL_SCANCODE_KP_3, VK_NUMPAD3, 0x51 },
    { SDL_SCANCODE_KP_0, VK_NUMPAD0, 0x52 },
    { SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, 0x53 },
    { SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102, 0x56 },
    { SDL_SCANCODE_F11, VK_F11, 0x57 },
    { SDL_SCANCODE_F12, VK_F12, 0x58 },
    { SDL_SCANCODE_INTERNATIONAL2, VK_KANA, 0x70 },
    { SDL_SCANCODE_INTERNATIONAL4, VK_CONVERT, 0x79 },
    { SDL_SCANCODE_INTERNATIONAL5, VK_NONCONVERT, 0x7B },
    { SDL_SCANCODE_LANG2, VK_KANJI, 0x94 },
    { SDL_SCANCODE_KP_ENTER, VK_RETURN, 0x9C },
    { SDL_SCANCODE_RCTRL, VK_CONTROL, 0x9D },
    { SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, 0xB5 },
    { SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, 0xB7 },
    { SDL_SCANCODE_RALT, VK_MENU, 0xB8 },
    { SDL_SCANCODE_PAUSE, VK_PAUSE, 0xC5 },
    { SDL_SCANCODE_HOME, VK_HOME, 0xC7 },
    { SDL_SCANCODE_UP, VK_UP, 0xC8 },
    { SDL_SCANCODE_PAGEUP, VK_PRIOR, 0xC9 },
    { SDL_SCANCODE_LEFT, VK_LEFT, 0xCB },
    { SDL_SCANCODE_RIGHT, VK_RIGHT, 0xCD },
    { SDL_SCANCODE_END, VK_END, 0xCF },
    { SDL_SCANCODE_DOWN, VK_DOWN, 0xD0 },
    { SDL_SCANCODE_PAGEDOWN, VK_NEXT, 0xD1 },
    { SDL_SCANCODE_INSERT, VK_INSERT, 0xD2 },
    { SDL_SCANCODE_DELETE, VK_DELETE, 0xD3 },
    { SDL_SCANCODE_LGUI, VK_LWIN, 0xDB },
    { SDL_SCANCODE_RGUI, VK_RWIN, 0xDC },
    { SDL_SCANCODE_APPLICATION, VK_APPS, 0xDD },
};

}

// Keypad digits give their VK_NUMPAD codes whatever the state of Num Lock, as no key state is
// consulted.
std::optional<KeyCode> KeyForScancode(int scancode)
{
    for (auto const& row : kKeys) {
        if (row.scancode == scancode)
            return KeyCode { row.virtualKey, row.scanCode };
    }
    // A key without a row, SDL_SCANCODE_UNKNOWN included, has no Windows codes here, and the empty
    // result lets the caller tell that from a real key.
    return std::nullopt;
}

// Letters must come in upper case: 'a' is 0x61, the value of VK_NUMPAD1, and would give 0x4F
// instead of the 0x1E of 'A'.
UINT ScanCodeForVirtualKey(UINT virtualKey)
{
    // The first match wins, so a shared virtual key gives the left or main key: VK_CONTROL gives
    // 0x1D, not 0x9D, and VK_RETURN gives 0x1C, not the keypad's 0x9C. Moving rows can change
    // these answers.
    for (auto const& row : kKeys) {
        if (row.virtualKey == virtualKey)
            return row.scanCode;
    }
    // No row has scan code 0, so it can only mean that the key is unknown. The sided codes such as
    // VK_RSHIFT end here too, as the rows hold only the general ones.
    return 0;
}

}
