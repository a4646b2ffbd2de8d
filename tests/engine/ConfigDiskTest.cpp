#include "engine/Config.h"

#include "framework/storage/Path.h"
#include "tests/support/Win32StorageTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using Ravo::Omk::String;

namespace {

namespace fs = std::filesystem;

std::string ReadAll(fs::path const& file)
{
    std::ifstream stream(file, std::ios::binary);
    std::stringstream content;
    content << stream.rdbuf();
    return content.str();
}

void WriteAll(fs::path const& file, std::string const& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Configuration files on real drives through the Win32 storage engine.
class ConfigDiskTest : public Ravo::Omk::Win32StorageTest { };

TEST_F(ConfigDiskTest, LoadsAndSavesThroughNamesInAnyCase)
{
    WriteAll(m_c / "Data" / "config.ini", "[App]\r\nGraph = Main\r\n");
    Config config;
    ASSERT_TRUE(config.Load(ParsedPath("HD0:/DATA/Config.INI")));
    String value;
    ASSERT_TRUE(config.GetValue("app", "GRAPH", value));
    EXPECT_STREQ(value.CStr(), "Main");

    ASSERT_TRUE(config.SetValue("App", "DebugLevel", "2"));
    ASSERT_TRUE(config.Save(ParsedPath("HD0:/DATA/Config.INI")));
    // The save replaced the file (under the name as the caller spelt it) and left
    // nothing beside it.
    std::string names;
    for (auto const& entry : fs::directory_iterator(m_c / "Data"))
        names += entry.path().filename().string() + " ";
    EXPECT_EQ(names, "Config.INI ");
    // The unnamed section that every load begins with is written first, as an empty line.
    EXPECT_EQ(ReadAll(m_c / "Data" / "Config.INI"), "\r\n[App]\r\nGraph=Main\r\nDebugLevel=2\r\n\r\n");
    EXPECT_TRUE(NoReports());
}

TEST_F(ConfigDiskTest, AFailedSaveKeepsTheOldFile)
{
    WriteAll(m_d / "Data" / "config.ini", "[App]\r\nGraph=Main\r\n");
    Config config;
    ASSERT_TRUE(config.Load(ParsedPath("CD0:/Data/config.ini")));
    ASSERT_TRUE(config.SetValue("App", "Graph", "Other"));
    EXPECT_FALSE(config.Save(ParsedPath("CD0:/Data/config.ini")));
    EXPECT_FALSE(m_services.Reports().empty());
    EXPECT_EQ(ReadAll(m_d / "Data" / "config.ini"), "[App]\r\nGraph=Main\r\n");
}

}
