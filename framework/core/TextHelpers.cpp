#include "framework/core/TextHelpers.h"

#include "framework/core/String.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace Ravo::Omk {

namespace {

// Folds only A to Z, so that no locale can change the order of names.
constexpr unsigned FoldCase(unsigned char byte)
{
    return byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte;
}

constexpr bool IsDigit(unsigned char byte)
{
    return byte >= '0' && byte <= '9';
}

// The white space of the "C" locale.
constexpr bool IsSpace(unsigned char byte)
{
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

}

int CompareNoCase(char const* a, char const* b) noexcept
{
    auto const* left = reinterpret_cast<unsigned char const*>(a);
    auto const* right = reinterpret_cast<unsigned char const*>(b);
    for (;; ++left, ++right) {
        int const folded = int(FoldCase(*left));
        int const difference = folded - int(FoldCase(*right));
        if (difference != 0 || folded == 0)
            return difference;
    }
}

bool StringLessNoCase(String const& a, String const& b) noexcept
{
    return CompareNoCase(a.CStr(), b.CStr()) < 0;
}

void* MoveBytes(void* destination, void const* source, std::size_t n) noexcept
{
    // memmove copies from the last byte down exactly when the destination starts inside the
    // source, and from the first byte up otherwise.
    return n == 0 ? destination : std::memmove(destination, source, n);
}

std::size_t BoundedLength(char const* text, std::size_t n) noexcept
{
    if (n == 0)
        return 0;
    void const* nul = std::memchr(text, 0, n);
    return nul ? std::size_t(static_cast<char const*>(nul) - text) : n;
}

int FormatText(char* buffer, std::size_t size, char const* format, ...) noexcept
{
    std::va_list arguments;
    va_start(arguments, format);
    int const length = std::vsnprintf(buffer, size, format, arguments);
    va_end(arguments);
    return length;
}

std::uint32_t ParseDecimal(char const* text) noexcept
{
    if (!text)
        return 0;
    auto const* next = reinterpret_cast<unsigned char const*>(text);
    while (IsSpace(*next))
        ++next;
    bool const negative = *next == '-';
    if (*next == '-' || *next == '+')
        ++next;
    // Saturate explicitly: an unsigned long has 64 bits on LP64 systems, 32 on the target.
    std::uint64_t value = 0;
    bool tooLarge = false;
    for (; IsDigit(*next); ++next) {
        value = value * 10 + (*next - '0');
        if (value > 0xFFFFFFFF) {
            tooLarge = true;
            value = 0xFFFFFFFF;
        }
    }
    if (tooLarge)
        return 0xFFFFFFFF;
    std::uint32_t const magnitude = std::uint32_t(value);
    return negative ? 0u - magnitude : magnitude;
}

char const* DefaultResourceName(char const* text) noexcept
{
    return text;
}

}
