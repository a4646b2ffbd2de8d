#pragma once

#include "framework/core/String.h"

namespace Ravo::Omk {

// A String made from a NUL-terminated text that a platform call returned.
class Win32String : public String {
public:
    // Copies the characters up to the text's NUL; null gives the empty string. Throws
    // RangeException from 0xFFFFFFFE characters.
    explicit Win32String(char const* text) : String(text) {}
};

}
