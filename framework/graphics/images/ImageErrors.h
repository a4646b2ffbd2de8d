#pragma once

#include "framework/core/ErrorFacilities.h"

// The codes of the image family: the image system (kind 1, member 0x2000000) and the
// standard image engine (kind 2, member 0x2000001). The front objects report the
// resource framework's own codes (ResourceSystemError) and the graphic system's.
namespace Ravo::Omk {

namespace ImageSystemError {
// The criterion given to the image system or its engine is not an image criterion.
inline constexpr ErrorId kNotImageCriterion = MakeErrorId(kImageSystemFacility, 1);
}

// Bad picture files. The context names the file when it is known, then what is wrong.
namespace StandardImageEngineError {
// The file is longer than the engine reads into memory.
inline constexpr ErrorId kFileTooLarge = MakeErrorId(kStandardImageEngineFacility, 1);
// The file's header does not describe a picture the codec can read.
inline constexpr ErrorId kBadHeader = MakeErrorId(kStandardImageEngineFacility, 2);
// The pixel data is cut short or does not fit the picture.
inline constexpr ErrorId kBadPixelData = MakeErrorId(kStandardImageEngineFacility, 3);
// The codec has no conversion from the picture's pixels to the graphic's.
inline constexpr ErrorId kNoConversion = MakeErrorId(kStandardImageEngineFacility, 4);
}

}
