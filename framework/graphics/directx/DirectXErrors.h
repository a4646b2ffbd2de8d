#pragma once

#include "framework/core/ErrorFacilities.h"

#include <win32/base.h>

#include <cstdint>

// The codes of the DirectX engine (kind 2, member 0x1000001) that the DirectDraw
// engine, its handles and viewports report, and the one report of a failed DirectDraw call.
namespace Ravo::Omk {

namespace DirectXEngineError {
// A DirectDraw call failed with a result that has no code of its own; the result's text.
inline constexpr ErrorId kCallFailed = MakeErrorId(kDirectXGraphicEngineFacility, 1);
// A viewport operation needs a window and the viewport has none.
inline constexpr ErrorId kNoWindow = MakeErrorId(kDirectXGraphicEngineFacility, 2);
// A window has no window handle.
inline constexpr ErrorId kNoWindowHandle = MakeErrorId(kDirectXGraphicEngineFacility, 3);
// DDERR_NODIRECTDRAWHW; the result's text.
inline constexpr ErrorId kNoDirectDrawHardware = MakeErrorId(kDirectXGraphicEngineFacility, 5);
// DDERR_NOEMULATION; the result's text.
inline constexpr ErrorId kNoEmulation = MakeErrorId(kDirectXGraphicEngineFacility, 6);
// DirectDrawCreate failed.
inline constexpr ErrorId kDirectDrawCreateFailed = MakeErrorId(kDirectXGraphicEngineFacility, 7);
// The IDirectDraw4 interface is not there; "IDirectDraw4".
inline constexpr ErrorId kNoDirectDraw4 = MakeErrorId(kDirectXGraphicEngineFacility, 8);
// A viewport operation needs its DirectDraw object and there is none.
inline constexpr ErrorId kNoDirectDraw = MakeErrorId(kDirectXGraphicEngineFacility, 9);
// SetCooperativeLevel failed.
inline constexpr ErrorId kCooperativeLevelFailed = MakeErrorId(kDirectXGraphicEngineFacility, 10);
// SetDisplayMode failed.
inline constexpr ErrorId kSetDisplayModeFailed = MakeErrorId(kDirectXGraphicEngineFacility, 11);
// RestoreDisplayMode failed.
inline constexpr ErrorId kRestoreDisplayModeFailed = MakeErrorId(kDirectXGraphicEngineFacility, 12);
}

// Reports a failed DirectDraw call by the code its result maps to, with the result in
// hexadecimal ("%#08x") as the context; always false, so that callers return it.
bool ReportDirectXError(HRESULT result);

class String;
// The context of a report that names a graphic index ("%lu").
String IndexContext(std::uint32_t index);

}
