#pragma once

#include "framework/core/String.h"

#include <cstdint>

// The number that names a building instruction and its file: four groups of four decimal
// digits separated by "-", as «1234-0000-0007-0042».
class RavoSharedBuildingInstructionIdent {
public:
    // (0, 0, 0, 0).
    RavoSharedBuildingInstructionIdent() = default;
    // The four groups' values in text order.
    RavoSharedBuildingInstructionIdent(std::int32_t first, std::int32_t second, std::int32_t third,
                                       std::int32_t fourth);
    virtual ~RavoSharedBuildingInstructionIdent();

    // Reads a text whose length plus one is a multiple of 5 and that begins with four groups
    // of four digits separated by single "-" (anything after the fourth group is ignored).
    // False for every other text, which leaves the groups unspecified; nothing is reported.
    virtual bool Parse(Ravo::Omk::String const& text);
    // "%04d-%04d-%04d-%04d" of the four groups.
    virtual Ravo::Omk::String Format() const;

    // The group of that place, 0 to 3 in text order.
    std::int32_t Group(unsigned index) const { return m_groups[index]; }

private:
    std::int32_t m_groups[4] = {};
};
