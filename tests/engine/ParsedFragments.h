#pragma once

#include "engine/FragmentParser.h"

#include <gtest/gtest.h>

// The fragments of a text that the test expects to parse.
inline Ravo::Omk::BasicVector<Fragment> ParsedFragments(char const* text)
{
    Ravo::Omk::BasicVector<Fragment> fragments;
    EXPECT_TRUE(ParseFragments(Ravo::Omk::String(text), fragments)) << text;
    return fragments;
}
