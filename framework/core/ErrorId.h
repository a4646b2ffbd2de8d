#pragma once

#include <cstdint>

namespace Ravo::Omk {

// A 64-bit error code: bits 0-15 the code number, 16-47 the facility base,
// 48-55 the facility kind and 56-63 the severity (1 for every defined error,
// 0 for success).
using ErrorId = std::uint64_t;

// The owner of a range of error codes: a base (for resource systems and engines
// their id) and a kind, of which only the low 8 bits count.
struct ErrorFacility {
    std::uint32_t base;
    std::uint32_t kind;

    // The facility as one value: base | kind << 32.
    constexpr std::uint64_t Value() const { return base | (std::uint64_t(kind & 0xFF) << 32); }
};

// Facility kinds.
inline constexpr std::uint32_t kResourceSystemKind = 1;
inline constexpr std::uint32_t kResourceEngineKind = 2;
inline constexpr std::uint32_t kEngineHookKind = 5;
inline constexpr std::uint32_t kStateMachineKind = 6;
inline constexpr std::uint32_t kScriptEngineKind = 7;
inline constexpr std::uint32_t kApplicationKind = 9;

// Builds the code with the given number in the facility, severity 1.
constexpr ErrorId MakeErrorId(ErrorFacility facility, std::uint16_t number)
{
    return (ErrorId(1) << 56) | (ErrorId(facility.kind & 0xFF) << 48)
        | (ErrorId(facility.base) << 16) | number;
}

// The facility (0, 0).
inline constexpr ErrorFacility NullErrorFacility{0, 0};

// Severity 1, facility (0, 0), number 0: the code of an Error that carries no report.
inline constexpr ErrorId GenericErrorId = MakeErrorId(NullErrorFacility, 0);

// Success.
inline constexpr ErrorId NullErrorId = 0;

// The fields of a code.
constexpr std::uint16_t ErrorCodeNumber(ErrorId code) { return std::uint16_t(code & 0xFFFF); }
constexpr std::uint64_t ErrorFacilityValue(ErrorId code) { return (code >> 16) & 0xFFFFFFFFFFull; }
constexpr std::uint8_t ErrorFacilityKind(ErrorId code) { return std::uint8_t(code >> 48); }
constexpr std::uint8_t ErrorSeverity(ErrorId code) { return std::uint8_t(code >> 56); }

static_assert(GenericErrorId == 0x0100000000000000);

}
