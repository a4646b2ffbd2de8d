/*
 * Translates between virtual keys and DirectInput key numbers by linear search of one constant
 * table. Scan codes are unique in it, but Enter, Control, Shift and Alt each have two rows under
 * one virtual key, so the order of rows decides what the search by virtual key finds.
 */
#include "backend/KeyTable.h"

#include <iterator>

namespace plat::backend {

namespace {

// Scan codes are those of the PC keyboard's set 1, which DirectInput numbers its keys by;
// 0x80 stands for the 0xE0 prefix of the extended keys.
constexpr KeyCode kKeys[] = {
    { VK_ESCAPE, 0x01 },
    { '1', 0x02 },
    { '2', 0x03 },
    { '3', 0x04 },
    { '4', 0x05 },
    { '5', 0x06 },
    { '6', 0x07 },
    { '7', 0x08 },
    { '8', 0x09 },
    { '9', 0x0A },
    { '0', 0x0B },
    { VK_OEM_MINUS, 0x0C },
    { VK_OEM_PLUS, 0x0D },
    { VK_BACK, 0x0E },
    { VK_TAB, 0x0F },
    { 'Q', 0x10 },
    { 'W', 0x11 },
    { 'E', 0x12 },
    { 'R', 0x13 },
    { 'T', 0x14 },
    { 'Y', 0x15 },
    { 'U', 0x16 },
    { 'I', 0x17 },
    { 'O', 0x18 },
    { 'P', 0x19 },
    { VK_OEM_4, 0x1A },
    { VK_OEM_6, 0x1B },
    { VK_RETURN, 0x1C },
    { VK_CONTROL, 0x1D },
    { 'A', 0x1E },
    { 'S', 0x1F },
    { 'D', 0x20 },
    { 'F', 0x21 },
    { 'G', 0x22 },
    { 'H', 0x23 },
    { 'J', 0x24 },
    { 'K', 0x25 },
    { 'L', 0x26 },
    { VK_OEM_1, 0x27 },
    { VK_OEM_7, 0x28 },
    { VK_OEM_3, 0x29 },
    { VK_SHIFT, 0x2A },
    { VK_OEM_5, 0x2B },
    { 'Z', 0x2C },
    { 'X', 0x2D },
    { 'C', 0x2E },
    { 'V', 0x2F },
    { 'B', 0x30 },
    { 'N', 0x31 },
    { 'M', 0x32 },
    { VK_OEM_COMMA, 0x33 },
    { VK_OEM_PERIOD, 0x34 },
    { VK_OEM_2, 0x35 },
    { VK_SHIFT, 0x36 },
    { VK_MULTIPLY, 0x37 },
    { VK_MENU, 0x38 },
    { VK_SPACE, 0x39 },
    { VK_CAPITAL, 0x3A },
    { VK_F1, 0x3B },
    { VK_F2, 0x3C },
    { VK_F3, 0x3D },
    { VK_F4, 0x3E },
    { VK_F5, 0x3F },
    { VK_F6, 0x40 },
    { VK_F7, 0x41 },
    { VK_F8, 0x42 },
    { VK_F9, 0x43 },
    { VK_F10, 0x44 },
    { VK_NUMLOCK, 0x45 },
    { VK_SCROLL, 0x46 },
    { VK_NUMPAD7, 0x47 },
    { VK_NUMPAD8, 0x48 },
    { VK_NUMPAD9, 0x49 },
    { VK_SUBTRACT, 0x4A },
    { VK_NUMPAD4, 0x4B },
    { VK_NUMPAD5, 0x4C },
    { VK_NUMPAD6, 0x4D },
    { VK_ADD, 0x4E },
    { VK_NUMPAD1, 0x4F },
    { VK_NUMPAD2, 0x50 },
    { VK_NUMPAD3, 0x51 },
    { VK_NUMPAD0, 0x52 },
    { VK_DECIMAL, 0x53 },
    { VK_OEM_102, 0x56 },
    { VK_F11, 0x57 },
    { VK_F12, 0x58 },
    { VK_KANA, 0x70 },
    { VK_CONVERT, 0x79 },
    { VK_NONCONVERT, 0x7B },
    { VK_KANJI, 0x94 },
    { VK_RETURN, 0x9C },
    { VK_CONTROL, 0x9D },
    { VK_DIVIDE, 0xB5 },
    { VK_SNAPSHOT, 0xB7 },
    { VK_MENU, 0xB8 },
    { VK_PAUSE, 0xC5 },
    { VK_HOME, 0xC7 },
    { VK_UP, 0xC8 },
    { VK_PRIOR, 0xC9 },
    { VK_LEFT, 0xCB },
    { VK_RIGHT, 0xCD },
    { VK_END, 0xCF },
    { VK_DOWN, 0xD0 },
    { VK_NEXT, 0xD1 },
    { VK_INSERT, 0xD2 },
    { VK_DELETE, 0xD3 },
    { VK_LWIN, 0xDB },
    { VK_RWIN, 0xDC },
    { VK_APPS, 0xDD },
};

}

// The code must carry 0x80 for an extended key, since that bit alone separates some pairs: 0x47 is
// VK_NUMPAD7 and 0xC7 is VK_HOME. The main Enter, 0x1C, and the keypad's, 0x9C, both give
// VK_RETURN, and the scanCode in the result still tells them apart.
std::optional<KeyCode> KeyForScanCode(UINT scanCode)
{
    for (auto const& key : kKeys) {
        if (key.scanCode == scanCode)
            return key;
    }
    // Reached for numbers without a row, such as 0x54.
    return std::nullopt;
}

// Counts rows, not distinct virtual keys: the four keys with two rows count twice.
std::size_t KeyCount()
{
    return std::size(kKeys);
}

UINT ScanCodeForVirtualKey(UINT virtualKey)
{
    // The first row wins, so VK_CONTROL gives 0x1D and not 0x9D, and VK_SHIFT gives 0x2A and not
    // 0x36. Moving the extended rows up would change these answers. The side-specific codes, such
    // as VK_RCONTROL, have no row and give 0.
    for (auto const& key : kKeys) {
        if (key.virtualKey == virtualKey)
            return key.scanCode;
    }
    // No row has scan code 0, so it can stand for a key that is not in the table.
    return 0;
}

}
