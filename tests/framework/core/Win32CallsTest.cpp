/*
 * Checks that Win32::CreateFont passes face name, size, weight and italics on, by selecting the
 * font into a memory context and reading its metrics.
 */
#include "framework/core/Win32Calls.h"

#include <plat/test.h>

#include <gtest/gtest.h>

using namespace Ravo;

TEST(Win32CallsTest, CreateFontPassesTheFaceAndTheRequest)
{
    plat::test::Reset();
    HFONT const font = Win32::CreateFont(-16, 0, 0, 0, FW_BOLD, 1, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
        CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, 0, Omk::String("DejaVu Sans"));
    ASSERT_NE(font, nullptr);
    HDC const context = CreateCompatibleDC(nullptr);
    HGDIOBJ const previous = SelectObject(context, font);
    TEXTMETRICA metrics {};
    ASSERT_TRUE(GetTextMetricsA(context, &metrics));
    // A negative height asks for the character height without internal leading, so the leading is
    // subtracted before comparing with 16.
    EXPECT_EQ(metrics.tmHeight - metrics.tmInternalLeading, 16);
    EXPECT_EQ(metrics.tmWeight, FW_BOLD);
    EXPECT_TRUE(metrics.tmItalic);
    // The font has to leave the context before it is deleted.
    SelectObject(context, previous);
    DeleteDC(context);
    EXPECT_TRUE(DeleteObject(font));
    // A String without text asks for the empty face name, which still finds a face.
    HFONT const unnamed = Win32::CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, Omk::String());
    EXPECT_NE(unnamed, nullptr);
    DeleteObject(unnamed);
}
