#pragma once

#include "app/display/Bitmap.h"
#include "app/display/BitmapCache.h"
#include "engine/FragmentParser.h"
#include "engine/FragmentStream.h"
#include "tests/support/BmpWriter.h"
#include "tests/support/ImageFixture.h"
#include "tests/support/MemoryDataFolder.h"
#include "tests/support/TestDisplayServices.h"
#include "tests/support/TimerFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// Tests of the bitmaps: the graphic and image systems (the image engine counting its
// decodes), the timer system on the virtual clock, the folder HD0:/Data in memory holding
// the pictures, and display services that find files there and give the fixture's cache.
class BitmapTest : public Ravo::Omk::ImageTest {
protected:
    BitmapTest()
    {
        m_display.SetFolder("", Ravo::Omk::MemoryDataFolder::kFolder);
        m_display.SetBitmapCache(&m_cache);
        EXPECT_TRUE(m_cache.Init());
    }

    // A 24-bit BMP of the size whose pixel (x, y) has the colour 0xRRGGBB of colour(x, y).
    static std::vector<unsigned char> Picture(int width, int height, std::uint32_t (*colour)(int x, int y))
    {
        std::vector<std::vector<std::uint32_t>> rows(std::size_t(height), std::vector<std::uint32_t>(std::size_t(width), 0));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                rows[std::size_t(y)][std::size_t(x)] = colour(x, y);
        return Ravo::Omk::BmpFile::Stored(24, rows).Bytes();
    }

    // Loads the bitmap from the description in the message syntax.
    static bool Load(Bitmap& bitmap, std::string const& description, Ravo::Omk::PixelFormat const* format = nullptr,
        Ravo::Omk::GraphicSystem::Memory memory = Ravo::Omk::GraphicSystem::NoMemory,
        Ravo::Omk::Colour const* colourKey = nullptr)
    {
        Ravo::Omk::BasicVector<Fragment> fragments;
        EXPECT_TRUE(ParseFragments(Ravo::Omk::String(description.c_str()), fragments)) << description;
        return bitmap.Load(FragmentStream(fragments), format, memory, nullptr, colourKey);
    }

    // The number of files the image engine decoded.
    std::size_t Decodes() const { return m_images.engine->decodedPaths.size(); }

    static Ravo::Omk::PixelFormat Format(std::uint32_t id)
    {
        Ravo::Omk::PixelFormat format;
        format.SetFormat(id);
        return format;
    }

    Ravo::Omk::VirtualClockTimers m_timers{m_services};
    Ravo::Omk::MemoryDataFolder m_files{m_services};
    TestDisplayServices m_display;
    BitmapCache m_cache;
};
