/*
 * Turns DirectDraw results and graphic indices into the codes and context texts that error reports
 * carry.
 */
#include "framework/graphics/directx/DirectXErrors.h"

#include "framework/core/Error.h"
#include "framework/core/ResourceEngine.h"
#include "framework/core/String.h"
#include "framework/graphics/GraphicErrors.h"

#include <directx/ddraw.h>

#include <cstdio>

namespace Ravo::Omk {

namespace {

// Results not listed share kCallFailed, so only the context text tells them apart; the two memory
// shortages use codes from other engines' sets.
ErrorId CodeFor(HRESULT result)
{
    switch (result) {
    case E_OUTOFMEMORY:
        return ResourceEngineError::kEngineFailure;
    case DDERR_OUTOFVIDEOMEMORY:
        return GraphicEngineError::kOutOfVideoMemory;
    case DDERR_NODIRECTDRAWHW:
        return DirectXEngineError::kNoDirectDrawHardware;
    case DDERR_NOEMULATION:
        return DirectXEngineError::kNoEmulation;
    default:
        return DirectXEngineError::kCallFailed;
    }
}

}

bool ReportDirectXError(HRESULT result)
{
    // The longest text is 0x, eight digits and the terminator, 11 characters in all, so it is not
    // cut.
    char text[16];
    std::snprintf(text, sizeof text, "%#08x", static_cast<unsigned>(result));
    return ReportFailure(CodeFor(result), String(text));
}

String IndexContext(std::uint32_t index)
{
    char text[16];
    std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(index));
    return String(text);
}

}
