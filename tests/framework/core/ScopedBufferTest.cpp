#include "framework/core/ScopedBuffer.h"

#include <gtest/gtest.h>

#include <utility>

using namespace Ravo::Omk;

// The sanitizers report a buffer that is freed twice or never.
TEST(ScopedBufferTest, FreesTheBufferItOwnsOnce)
{
    char* bytes = new char[16];
    ScopedBuffer buffer(bytes);
    EXPECT_EQ(buffer.Get(), bytes);
    ScopedBuffer taken(std::move(buffer));
    EXPECT_EQ(taken.Get(), bytes);

    ScopedBuffer const empty(nullptr);
    EXPECT_EQ(empty.Get(), nullptr);
}
