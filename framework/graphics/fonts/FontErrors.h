#pragma once

#include "framework/core/ErrorFacilities.h"

// The codes of the font family: the font system (kind 1) and the font engine base
// (kind 2), both under the family's member 0x2030000. Reports carry no context.
namespace Ravo::Omk {

namespace FontSystemError {
// A container without a source font lacks its size, depth, memory kind or colour model.
inline constexpr ErrorId kNoContainerSize = MakeErrorId(kFontSystemFacility, 1);
inline constexpr ErrorId kNoContainerDepth = MakeErrorId(kFontSystemFacility, 2);
inline constexpr ErrorId kNoContainerMemory = MakeErrorId(kFontSystemFacility, 3);
inline constexpr ErrorId kNoContainerColourModel = MakeErrorId(kFontSystemFacility, 4);
// A descriptor without a source value or source object.
inline constexpr ErrorId kNoDescriptorSource = MakeErrorId(kFontSystemFacility, 5);
// A description without one of its fields.
inline constexpr ErrorId kNoFace = MakeErrorId(kFontSystemFacility, 6);
inline constexpr ErrorId kNoSize = MakeErrorId(kFontSystemFacility, 7);
inline constexpr ErrorId kNoWidth = MakeErrorId(kFontSystemFacility, 8);
inline constexpr ErrorId kNoCellHeight = MakeErrorId(kFontSystemFacility, 9);
inline constexpr ErrorId kNoSizeInPixels = MakeErrorId(kFontSystemFacility, 10);
inline constexpr ErrorId kNoStyle = MakeErrorId(kFontSystemFacility, 11);
inline constexpr ErrorId kNoTextColour = MakeErrorId(kFontSystemFacility, 12);
inline constexpr ErrorId kNoBackgroundColour = MakeErrorId(kFontSystemFacility, 13);
// The criterion names nothing to open, or is no font criterion.
inline constexpr ErrorId kNothingToOpen = MakeErrorId(kFontSystemFacility, 14);
// The font belongs to another engine than the container.
inline constexpr ErrorId kForeignFont = MakeErrorId(kFontSystemFacility, 15);
// The container's graphic refused the font.
inline constexpr ErrorId kFontRefused = MakeErrorId(kFontSystemFacility, 16);
// Defined, never reported.
inline constexpr ErrorId kReserved17 = MakeErrorId(kFontSystemFacility, 17);
inline constexpr ErrorId kReserved18 = MakeErrorId(kFontSystemFacility, 18);
inline constexpr ErrorId kReserved19 = MakeErrorId(kFontSystemFacility, 19);
inline constexpr ErrorId kReserved20 = MakeErrorId(kFontSystemFacility, 20);
inline constexpr ErrorId kReserved21 = MakeErrorId(kFontSystemFacility, 21);
inline constexpr ErrorId kReserved22 = MakeErrorId(kFontSystemFacility, 22);
inline constexpr ErrorId kReserved23 = MakeErrorId(kFontSystemFacility, 23);
inline constexpr ErrorId kReserved24 = MakeErrorId(kFontSystemFacility, 24);
}

namespace FontEngineError {
// The engine's own open returned none: a container, a font from a file or path, from a
// descriptor, from a description.
inline constexpr ErrorId kContainerNotOpened = MakeErrorId(kFontEngineFacility, 1);
inline constexpr ErrorId kFileFontNotOpened = MakeErrorId(kFontEngineFacility, 2);
inline constexpr ErrorId kDescriptorFontNotOpened = MakeErrorId(kFontEngineFacility, 3);
inline constexpr ErrorId kDescribedFontNotOpened = MakeErrorId(kFontEngineFacility, 4);
// Closing a font or a container failed.
inline constexpr ErrorId kFontNotClosed = MakeErrorId(kFontEngineFacility, 5);
inline constexpr ErrorId kContainerNotClosed = MakeErrorId(kFontEngineFacility, 6);
// The container graphic was not created.
inline constexpr ErrorId kContainerGraphicFailed = MakeErrorId(kFontEngineFacility, 7);
// No font is attached to the container.
inline constexpr ErrorId kNoFontAttached = MakeErrorId(kFontEngineFacility, 8);
}

}
