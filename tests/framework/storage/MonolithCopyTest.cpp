/*
 * Copies a folder tree from a drive into a Monolith archive and back out, then compares the result
 * with the source by name and by bytes. The first return trip uses the archive while it is still
 * open, and the second goes through a path into the archive after its volume object is gone. Both
 * results are judged on the real folders, independently of the storage classes.
 */
#include "framework/storage/Directory.h"
#include "framework/storage/MonolithStorageEngine.h"
#include "framework/storage/Path.h"
#include "framework/storage/Volume.h"
#include "tests/support/Win32StorageTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace Ravo::Omk {
namespace {

namespace fs = std::filesystem;

// Real folders on the Win32 engine, with the Monolith engine after it.
class MonolithCopyTest : public Win32StorageTest {
protected:
    MonolithCopyTest()
    {
        MonolithStorageEngine* monolith = CreateMonolithStorageEngine(nullptr);
        if (!monolith || !m_system->AddEngine(monolith))
            ADD_FAILURE() << "the Monolith engine could not be added";
    }

    // Every file under folder by its relative path, with its bytes; folders end in '/'.
    static std::map<std::string, std::string> Tree(fs::path const& folder)
    {
        // The map sorts by name, so two trees compare equal whatever order the file system lists
        // them in.
        std::map<std::string, std::string> tree;
        for (auto const& entry : fs::recursive_directory_iterator(folder)) {
            std::string const name = fs::relative(entry.path(), folder).generic_string();
            if (entry.is_directory())
                tree[name + "/"] = "";
            else
                tree[name] = ReadTestFile(entry.path());
        }
        return tree;
    }
};

TEST_F(MonolithCopyTest, CopiesADriveFolderIntoAnArchiveAndBackUnchanged)
{
    std::string big(0x180000, '\0');
    // The bytes repeat every 256, and the shifted term adds one per 4096, so a misplaced 4096-byte
    // block shows: byte 0 is 0 and byte 4096 is 1.
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = char(i * 31 + (i >> 12));
    WriteTestFile(m_c / "Src" / "readme.txt", "Read me first.\r\n");
    WriteTestFile(m_c / "Src" / "empty.bin", "");
    WriteTestFile(m_c / "Src" / "big.bin", big);
    WriteTestFile(m_c / "Src" / "Movies" / "intro.mov", std::string(5000, 'm'));
    WriteTestFile(m_c / "Src" / "Movies" / "Deeper" / "a", "a");
    // An empty folder has no file to imply it, so it survives only if folders themselves are
    // copied.
    fs::create_directories(m_c / "Src" / "Nothing");
    fs::create_directories(m_c / "Back");

    {
        Volume archive;
        ASSERT_TRUE(archive.Open(ParsedPath("HD0:/Pack"), true));
        Directory root;
        ASSERT_TRUE(root.Open(archive));
        Directory drive;
        // Only the directory part of the path is used, which is the drive's root; no entry x is
        // needed.
        ASSERT_TRUE(drive.Open(*ParsedPath("HD0:/x").m_directory));
        ASSERT_TRUE(root.Copy("Src", drive, false, false));
        EXPECT_TRUE(archive.Verify());

        Directory back;
        ASSERT_TRUE(back.Open(ParsedPath("HD0:/Back"), false));
        ASSERT_TRUE(back.Copy("Src", root, false, false));
        EXPECT_TRUE(NoReports());
    }
    EXPECT_TRUE(fs::exists(m_c / "Pack.zob"));
    EXPECT_EQ(Tree(m_c / "Back" / "Src"), Tree(m_c / "Src"));

    // And once more from the archive alone, opened anew.
    fs::remove_all(m_c / "Back");
    fs::create_directories(m_c / "Back");
    Directory back;
    ASSERT_TRUE(back.Open(ParsedPath("HD0:/Back"), false));
    Path source = ParsedPath("HD0:/Pack/Src");
    ASSERT_TRUE(back.Copy(source, false, false));
    EXPECT_EQ(Tree(m_c / "Back" / "Src"), Tree(m_c / "Src"));
    EXPECT_TRUE(NoReports());
}

}
}
