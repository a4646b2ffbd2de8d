#pragma once

#include "framework/core/ErrorFacilities.h"

// The codes of the graphic family: the graphic system and its front objects (kind 1)
// and the graphic engines (kind 2), both under the family's member 0x1000000. Reports
// carry no context unless the comment names one.
namespace Ravo::Omk {

namespace GraphicSystemError {
// The criterion is not a graphic criterion.
inline constexpr ErrorId kNotGraphicCriterion = MakeErrorId(kGraphicSystemFacility, 1);
// A criterion kind other than a graphic or a viewport.
inline constexpr ErrorId kUnknownCriterionKind = MakeErrorId(kGraphicSystemFacility, 2);
// The engine made a handle of the wrong class; "GraphicHandle" or "ViewportHandle".
inline constexpr ErrorId kWrongHandleClass = MakeErrorId(kGraphicSystemFacility, 3);
// Width missing or 0.
inline constexpr ErrorId kNoWidth = MakeErrorId(kGraphicSystemFacility, 50);
// Height missing or 0.
inline constexpr ErrorId kNoHeight = MakeErrorId(kGraphicSystemFacility, 51);
// No pixel format and no usable depth code.
inline constexpr ErrorId kNoDepth = MakeErrorId(kGraphicSystemFacility, 52);
// Colour model missing, 0 or not supported.
inline constexpr ErrorId kBadColourModel = MakeErrorId(kGraphicSystemFacility, 53);
// Memory kind missing or not usable.
inline constexpr ErrorId kBadMemory = MakeErrorId(kGraphicSystemFacility, 54);
// Pixel format not usable.
inline constexpr ErrorId kBadPixelFormat = MakeErrorId(kGraphicSystemFacility, 55);
// The pitch holds fewer pixels than the width.
inline constexpr ErrorId kBadPitch = MakeErrorId(kGraphicSystemFacility, 56);
// Extra-channel kind or source handle not usable.
inline constexpr ErrorId kBadAlphaOrSource = MakeErrorId(kGraphicSystemFacility, 57);
// The picture has no surface.
inline constexpr ErrorId kNoSurface = MakeErrorId(kGraphicSystemFacility, 58);
// A viewport graphic that should be empty already has a surface.
inline constexpr ErrorId kSurfaceExists = MakeErrorId(kGraphicSystemFacility, 59);
// The graphic given to flip or copy is not one of the viewport's.
inline constexpr ErrorId kNotViewportGraphic = MakeErrorId(kGraphicSystemFacility, 60);
// Pitch or pixel pointer asked for while the picture is not locked.
inline constexpr ErrorId kNotLocked = MakeErrorId(kGraphicSystemFacility, 61);
// Defined, never reported.
inline constexpr ErrorId kReserved100 = MakeErrorId(kGraphicSystemFacility, 100);
inline constexpr ErrorId kReserved101 = MakeErrorId(kGraphicSystemFacility, 101);
inline constexpr ErrorId kReserved102 = MakeErrorId(kGraphicSystemFacility, 102);
// Setting the display mode failed.
inline constexpr ErrorId kDisplayModeFailed = MakeErrorId(kGraphicSystemFacility, 103);
// The viewport has no DirectDraw object or is not valid.
inline constexpr ErrorId kViewportNotValid = MakeErrorId(kGraphicSystemFacility, 104);
// Defined, never reported.
inline constexpr ErrorId kReserved105 = MakeErrorId(kGraphicSystemFacility, 105);
// The viewport of a graphic criterion is not a DirectDraw viewport.
inline constexpr ErrorId kNotDirectDrawViewport = MakeErrorId(kGraphicSystemFacility, 106);
// Graphic index beyond the viewport's back-surface count; the engine's reports give the index.
inline constexpr ErrorId kGraphicIndexTooHigh = MakeErrorId(kGraphicSystemFacility, 107);
// Flip asked for without a flip chain.
inline constexpr ErrorId kNoFlipChain = MakeErrorId(kGraphicSystemFacility, 108);
// Flip asked for while one of the viewport's graphics is locked.
inline constexpr ErrorId kFlipWhileLocked = MakeErrorId(kGraphicSystemFacility, 109);
// The viewport's graphic n already exists.
inline constexpr ErrorId kGraphicExists = MakeErrorId(kGraphicSystemFacility, 110);
// The viewport has no graphic n; the index.
inline constexpr ErrorId kNoSuchGraphic = MakeErrorId(kGraphicSystemFacility, 111);
// Opening a viewport graphic failed; the index, a colon and the number of graphics.
inline constexpr ErrorId kViewportGraphicOpenFailed = MakeErrorId(kGraphicSystemFacility, 112);
}

namespace GraphicEngineError {
// The display ran out of video memory.
inline constexpr ErrorId kOutOfVideoMemory = MakeErrorId(kGraphicEngineFacility, 1);
// Defined, never reported.
inline constexpr ErrorId kReserved2 = MakeErrorId(kGraphicEngineFacility, 2);
inline constexpr ErrorId kReserved3 = MakeErrorId(kGraphicEngineFacility, 3);
}

}
