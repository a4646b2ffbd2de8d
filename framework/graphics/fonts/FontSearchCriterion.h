#pragma once
// What is asked of the font system: a font container, a font from a file or a path, a
// font copied from a descriptor, or a font from a description. Pointer fields are null
// when not given.

#include "framework/core/ResourceSearchCriterion.h"
#include "framework/graphics/fonts/FontTypes.h"

#include <cstdint>

namespace Ravo::Omk {

class File;
class FontHandle;
class Path;

class FontSearchCriterion : public ResourceSearchCriterion {
public:
    // Kind 2 asks for a container; every other kind for a font.
    static constexpr std::uint32_t kFont = 1;
    static constexpr std::uint32_t kContainer = 2;

    explicit FontSearchCriterion(std::uint32_t criterionKind, std::uint32_t searchMode = kPlainSearch);

    std::uint32_t kind;
    File const* file = nullptr;
    Path const* path = nullptr;
    FontDescriptor const* descriptor = nullptr;
    // Companions of the descriptor; 0 and null when not given.
    std::int32_t sourceValue = 0;
    void* sourceObject = nullptr;
    String const* face = nullptr;
    std::int32_t const* size = nullptr;
    std::int32_t const* width = nullptr;
    bool const* cellHeight = nullptr;
    bool const* sizeInPixels = nullptr;
    FontStyle const* style = nullptr;
    Colour const* textColour = nullptr;
    Colour const* backgroundColour = nullptr;
    // For a container.
    FontHandle* sourceFont = nullptr;
    Point const* containerSize = nullptr;
    std::int32_t const* containerDepth = nullptr;
    std::int32_t const* containerMemory = nullptr;
    std::int32_t const* containerColourModel = nullptr;

    // Whether any field of a description is given.
    bool HasDescription() const;
};

}
