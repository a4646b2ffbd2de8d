/*
 * Checks that ReportDirectXError turns a result into an error code plus its hexadecimal text, and
 * that two codes of the DirectX engine keep their numeric values.
 */
#include "framework/graphics/directx/DirectXErrors.h"

#include "framework/core/ResourceEngine.h"
#include "framework/graphics/GraphicErrors.h"
#include "tests/support/TestServices.h"

#include <directx/ddraw.h>

#include <gtest/gtest.h>

namespace Ravo::Omk {
namespace {

using DirectXErrorsTest = ReportingTest;

TEST_F(DirectXErrorsTest, ReportsTheResultsCodeWithItsHexadecimalText)
{
    struct Row {
        HRESULT result;
        ErrorId code;
        char const* text;
    };
    // Results with a code of their own map to it, and the other rows fall back to kCallFailed.
    // DDERR_SURFACELOST is 0x88760000 + 450, hence 0x887601c2 in ten characters, while 0x1234 is
    // padded to eight: the prefix and six digits.
    Row const rows[] = {
        { DDERR_SURFACELOST, DirectXEngineError::kCallFailed, "0x887601c2" },
        { E_OUTOFMEMORY, ResourceEngineError::kEngineFailure, "0x8007000e" },
        { DDERR_OUTOFVIDEOMEMORY, GraphicEngineError::kOutOfVideoMemory, "0x8876017c" },
        { DDERR_NODIRECTDRAWHW, DirectXEngineError::kNoDirectDrawHardware, "0x88760233" },
        { DDERR_NOEMULATION, DirectXEngineError::kNoEmulation, "0x88760235" },
        { DDERR_INVALIDMODE, DirectXEngineError::kCallFailed, "0x8876005a" },
        // The alternate form gives no prefix to 0, and the width counts the prefix.
        { 0, DirectXEngineError::kCallFailed, "00000000" },
        { 0x1234, DirectXEngineError::kCallFailed, "0x001234" },
    };
    for (Row const& row : rows) {
        // The return value is false for each row, even for result 0, so it says nothing about
        // success.
        EXPECT_FALSE(ReportDirectXError(row.result));
        EXPECT_TRUE(m_services.TakeReports({ { row.code, row.text } })) << row.text;
    }
}

TEST_F(DirectXErrorsTest, CodesAreThoseOfTheDirectXEngine)
{
    EXPECT_EQ(DirectXEngineError::kCallFailed, MakeErrorId(ErrorFacility { 0x1000001, kResourceEngineKind }, 1));
    EXPECT_EQ(DirectXEngineError::kRestoreDisplayModeFailed, MakeErrorId(ErrorFacility { 0x1000001, kResourceEngineKind }, 12));
}

}
}
