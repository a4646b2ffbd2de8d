/*
 * Converts between four numbers and their text form of four-digit groups joined by "-". Parse
 * checks the length first and then reads each group at a fixed place, so it needs no search for
 * separators.
 */
#include "product/bi/RavoSharedBuildingInstructionIdent.h"

#include "framework/core/TextHelpers.h"

using Ravo::Omk::String;

RavoSharedBuildingInstructionIdent::RavoSharedBuildingInstructionIdent(std::int32_t first, std::int32_t second,
                                                                       std::int32_t third, std::int32_t fourth)
    : m_groups { first, second, third, fourth }
{
}

RavoSharedBuildingInstructionIdent::~RavoSharedBuildingInstructionIdent() = default;

bool RavoSharedBuildingInstructionIdent::Parse(String const& text)
{
    constexpr std::uint32_t kGroupLength = 4;
    std::uint32_t const length = text.Length();
    // A group and its separator take five characters; the last group has none.
    if ((length + 1) % (kGroupLength + 1) != 0 || length < 4 * kGroupLength + 3)
        return false;
    char const* const characters = text.CStr();
    for (unsigned group = 0; group < 4; ++group) {
        // Groups begin at characters 0, 5, 10 and 15, so the character before each later group is
        // its separator.
        char const* const digits = characters + group * (kGroupLength + 1);
        if (group != 0 && digits[-1] != '-')
            return false;
        std::int32_t value = 0;
        for (std::uint32_t i = 0; i < kGroupLength; ++i) {
            if (digits[i] < '0' || digits[i] > '9')
                return false;
            // "0042" runs through 0, 0, 4 and 42. Four digits without a sign keep each value
            // between 0 and 9999.
            value = value * 10 + (digits[i] - '0');
        }
        m_groups[group] = value;
    }
    return true;
}

String RavoSharedBuildingInstructionIdent::Format() const
{
    // Four groups of up to 11 characters each, three separators and the end.
    char text[4 * 12 + 4];
    // The width of 4 is a minimum: 42 becomes "0042", but 12345 from the constructor keeps five
    // digits, and Parse then refuses the text.
    Ravo::Omk::FormatText(text, sizeof text, "%04d-%04d-%04d-%04d", static_cast<int>(m_groups[0]),
        static_cast<int>(m_groups[1]), static_cast<int>(m_groups[2]), static_cast<int>(m_groups[3]));
    return String(text);
}
