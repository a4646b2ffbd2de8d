/*
 * Opens, reads, writes, resizes and renames files on the Win32 storage engine, and checks both the
 * results and the error reports that refused calls leave behind. The fixture starts each test with
 * a ten-byte file, and ReadText boils a read down to one string, so that the data and the
 * completeness are compared together. Platform pointer moves are counted by a running counter, so
 * tests compare it with a value taken earlier. Reports that a test expects are taken or cleared
 * before NoReports is asked again.
 */
#include "framework/storage/Win32FileHandle.h"

#include "framework/storage/AccessStatus.h"
#include "framework/storage/AccessStyle.h"
#include "framework/storage/Directory.h"
#include "framework/storage/File.h"
#include "framework/storage/Path.h"
#include "tests/support/FileText.h"
#include "tests/support/Win32StorageTest.h"

#include <plat/test.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Ravo::Omk {
namespace {

namespace fs = std::filesystem;

// As the share-mode rows show, the default style lets a second reader in but keeps a writer out.
AccessStyle const kReader;
// Reads and writes and shares neither, so a second open of the same file fails while one with this
// style is open.
AccessStyle const kWriter(true, true, false, false);

class Win32FileHandleTest : public Win32StorageTest {
protected:
    // Each digit equals its own offset, so a text that was read shows where it came from: a read
    // at 4 must begin with "4".
    Win32FileHandleTest() { WriteTestFile(m_c / "Data" / "ten.txt", "0123456789"); }

    // What a read of length bytes at offset gives; "<null>" when it is refused, and a trailing
    // "+" when it is complete.
    static std::string ReadText(File& file, std::uint64_t offset, std::uint64_t length)
    {
        // With no buffer passed in, the bytes are reached through the status.
        AccessStatus* status = file.Read(offset, length, nullptr);
        if (!status)
            return "<null>";
        // Built from pointer and length, so zero bytes in the data are kept and do not end the
        // text.
        std::string text(static_cast<char const*>(status->m_data), status->m_length);
        if (status->IsComplete())
            text += "+";
        // The bytes and the completeness were taken beforehand, because the status is not to be
        // used once released.
        status->Release();
        return text;
    }

    static std::size_t Seeks() { return plat::test::FileCallCount("SetFilePointer"); }
};

TEST_F(Win32FileHandleTest, SequentialTransfersLeaveThePlatformPointerAlone)
{
    // Held by pointer so that the file can be closed in the middle of the test, before its content
    // is read from disk.
    auto file = std::make_unique<File>();
    ASSERT_TRUE(file->Create(ParsedPath("HD0:/Data/out.bin"), kWriter, false));
    // Counted after Create, so a pointer move made while opening would not matter.
    std::size_t const seeks = Seeks();
    for (char const* chunk : {"alpha", "bravo", "charlie"}) {
        AccessStatus* status = file->Write(std::strlen(chunk), chunk);
        ASSERT_NE(status, nullptr);
        EXPECT_TRUE(status->IsComplete());
        status->Release();
    }
    // 5 + 5 + 7 bytes, each write having gone on where the last one ended.
    EXPECT_EQ(file->Position(), 17u);
    EXPECT_EQ(file->Size(), 17u);
    EXPECT_EQ(Seeks(), seeks);

    // A read elsewhere moves the pointer once; the reads after it go on from there.
    EXPECT_EQ(ReadText(*file, 0, 5), "alpha+");
    // The writes left the pointer at 17, so reading at 0 costs one move. That read ends at 5 and
    // the next at 10, just where the following reads begin.
    EXPECT_EQ(Seeks(), seeks + 1);
    EXPECT_EQ(ReadText(*file, 5, 5), "bravo+");
    EXPECT_EQ(ReadText(*file, 10, 7), "charlie+");
    EXPECT_EQ(Seeks(), seeks + 1);
    // Nothing to move: complete at once, wherever it asks.
    EXPECT_EQ(ReadText(*file, 3, 0), "+");
    EXPECT_EQ(Seeks(), seeks + 1);
    // The empty read asked for offset 3, yet the position stays where the read of "charlie" ended.
    EXPECT_EQ(file->Position(), 17u);
    EXPECT_TRUE(NoReports());
    file.reset();
    EXPECT_EQ(ReadTestFile(m_c / "Data" / "out.bin"), "alphabravocharlie");
}

TEST_F(Win32FileHandleTest, AShortReadIsIncompleteButNoError)
{
    File file;
    ASSERT_TRUE(file.Open(ParsedPath("HD0:/Data/ten.txt"), kReader, false));
    // Sixteen bytes are asked for but only six remain after offset 4, so the text comes without
    // the "+".
    EXPECT_EQ(ReadText(file, 4, 16), "456789");
    EXPECT_EQ(file.Position(), 10u);
    // At the very end a status is still returned, with no bytes and not complete: "" and neither
    // "<null>" nor "+".
    EXPECT_EQ(ReadText(file, 10, 4), "");
    EXPECT_TRUE(NoReports());
}

TEST_F(Win32FileHandleTest, OffsetsAndSizesBeyondFourGibibytesAreKeptWhole)
{
    // The low 32 bits of this offset are just 10, so an offset cut to 32 bits would put the text
    // near the start and the position at 13.
    std::uint64_t const far = (std::uint64_t(4) << 30) + 10;
    File file;
    ASSERT_TRUE(file.Create(ParsedPath("HD0:/Data/large.bin"), kWriter, false));
    // Extending first puts the far offset inside the file, with unwritten bytes on both sides of
    // it.
    ASSERT_TRUE(file.SetSize(std::uint64_t(5) << 30));
    EXPECT_EQ(file.Size(), std::uint64_t(5) << 30);
    EXPECT_TRUE(WriteText(file, far, "xyz"));
    EXPECT_EQ(file.Position(), far + 3);
    // One zero byte before the text, the three letters, one zero byte after it and the "+" make
    // six characters. The length is given because the literal starts with a zero byte.
    EXPECT_EQ(ReadText(file, far - 1, 5), std::string("\0xyz\0+", 6));
    EXPECT_TRUE(NoReports());
}

TEST_F(Win32FileHandleTest, SetSizeMovesThePositionOnlyWhenItWouldLieBeyondTheEnd)
{
    struct Row {
        char const* name;
        std::uint64_t position;
        std::uint64_t size;
        std::uint64_t positionAfter;
    };
    // Cutting to 4 pulls position 8 back to 4; cutting to 6 leaves position 2 alone, and so does
    // growing to 12 with position 8.
    Row const rows[] = {
        {"cut below the position", 8, 4, 4},
        {"cut above the position", 2, 6, 2},
        {"extend", 8, 12, 8},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        // Written afresh because the row before changed both the size and the content.
        WriteTestFile(m_c / "Data" / "ten.txt", "0123456789");
        File file;
        ASSERT_TRUE(file.Open(ParsedPath("HD0:/Data/ten.txt"), kWriter, false));
        // Reading from 0 is what brings the file to the row's position; the extra character is the
        // "+" of a complete read.
        ASSERT_EQ(ReadText(file, 0, row.position).size(), row.position + 1);
        ASSERT_TRUE(file.SetSize(row.size));
        EXPECT_EQ(file.Position(), row.positionAfter);
        EXPECT_EQ(file.Size(), row.size);
        // The next write lands at the position.
        EXPECT_TRUE(WriteText(file, file.Position(), "!"));
        std::string const content = ReadTestFile(m_c / "Data" / "ten.txt");
        // Guards the index below. In the first row the file is 4 bytes long and the write at 4
        // makes it 5.
        ASSERT_GT(content.size(), row.positionAfter);
        EXPECT_EQ(content[row.positionAfter], '!');
    }
    EXPECT_TRUE(NoReports());

    // A file opened only for reading cannot be cut.
    File reader;
    ASSERT_TRUE(reader.Open(ParsedPath("HD0:/Data/ten.txt"), kReader, false));
    EXPECT_EQ(ReadText(reader, 0, 3), "012+");
    // Asked for instead of assumed to be ten, since the file is as the last row left it.
    std::uint64_t const size = reader.Size();
    EXPECT_FALSE(reader.SetSize(1));
    EXPECT_TRUE(m_services.TakeReports({{Win32StorageEngineError::kSetEndOfFileFailed}}));
    EXPECT_EQ(reader.Size(), size);
    // The refused cut changed neither the content nor the ability to read on.
    EXPECT_EQ(ReadText(reader, 3, 1), "3+");
}

TEST_F(Win32FileHandleTest, RenamingKeepsTheFileOpenAtItsPosition)
{
    WriteTestFile(m_c / "Data" / "taken.txt", "taken");
    File file;
    ASSERT_TRUE(file.Open(ParsedPath("HD0:/Data/ten.txt"), kWriter, false));
    EXPECT_EQ(ReadText(file, 0, 3), "012+");
    // Takes a bare name; the file stays in its folder.
    ASSERT_TRUE(file.Name("Renamed.txt"));
    // The second argument chooses between the native and the symbolic text; with the first one
    // false, as further down, only the name itself is given.
    EXPECT_STREQ(file.FullName(true, true)->CStr(), "C:\\Data\\Renamed.txt");
    EXPECT_STREQ(file.FullName(true, false)->CStr(), "HD0:/Data/Renamed.txt");
    EXPECT_TRUE(fs::exists(m_c / "Data" / "Renamed.txt"));
    EXPECT_FALSE(fs::exists(m_c / "Data" / "ten.txt"));
    // The read at 3 follows directly on the one before the rename, so an unchanged count shows
    // that the platform pointer survived it.
    std::size_t const seeks = Seeks();
    EXPECT_EQ(ReadText(file, 3, 2), "34+");
    EXPECT_EQ(Seeks(), seeks);
    EXPECT_TRUE(NoReports());

    struct Row {
        char const* name;
        char const* newName;
        RecordedReport cause;
    };
    // The first two names are refused as names and are quoted in the report; the third is a valid
    // name that fails only because the target exists.
    Row const rows[] = {
        {"a stream name", "a:b", {StorageEngineError::kInvalidName, "a:b"}},
        {"a name in another folder", "..\\up.txt", {StorageEngineError::kInvalidName, "..\\up.txt"}},
        {"an existing name", "taken.txt", {StorageEngineError::kTransferFailed}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(file.Name(row.newName));
        EXPECT_TRUE(TakeCause(row.cause));
        EXPECT_STREQ(file.FullName(false, false)->CStr(), "Renamed.txt");
        // A refused rename must leave the file open and readable under its current name.
        EXPECT_EQ(ReadText(file, 5, 1), "5+");
    }
    EXPECT_EQ(ReadTestFile(m_c / "Data" / "taken.txt"), "taken");

    // Only a file opened for writing may be renamed.
    File reader;
    // Uses the other file, because the renamed one is still held open by a style that shares
    // nothing.
    ASSERT_TRUE(reader.Open(ParsedPath("HD0:/Data/taken.txt"), kReader, false));
    EXPECT_FALSE(reader.Name("other.txt"));
    EXPECT_TRUE(m_services.TakeReports({{StorageEngineError::kTransferFailed}}));
    EXPECT_EQ(ReadText(reader, 0, 5), "taken+");
}

TEST_F(Win32FileHandleTest, ShareModesHoldAlsoForNamesThatDifferOnlyInCase)
{
    // Sharing has to fit both ways: this reader tolerates a writer, and the writer below tolerates
    // readers.
    AccessStyle const sharedReader(true, false, true, true);
    AccessStyle const sharingWriter(true, true, true, false);
    struct Row {
        char const* name;
        AccessStyle first;
        AccessStyle second;
        char const* secondName;
        bool opened;
        RecordedReport cause;
    };
    // Rows that expect success carry {0} as a filler; their cause is never looked at.
    Row const rows[] = {
        {"two readers", kReader, kReader, "ten.txt", true, {0}},
        {"a writer after a reader", kReader, kWriter, "ten.txt", false, {StorageEngineError::kTransferFailed}},
        {"a reader after a writer", kWriter, kReader, "ten.txt", false, {StorageEngineError::kTransferFailed}},
        {"a writer after a reader that shares writing", sharedReader, sharingWriter, "ten.txt", true, {0}},
        // The framework's rule compares names exactly; the platform knows the file.
        {"a reader in another case after a writer", kWriter, kReader, "TEN.TXT", false,
         {StorageEngineError::kPlatformOpenFailed, "C:\\Data\\TEN.TXT"}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        // Both files close at the end of each round, so a row never meets a handle from the row
        // before.
        File first;
        ASSERT_TRUE(first.Open(ParsedPath("HD0:/Data/ten.txt"), row.first, false));
        Path second = ParsedPath("HD0:/Data");
        // The name is parsed onto the folder separately, so it keeps the row's spelling.
        ASSERT_TRUE(second.Parse(row.secondName));
        File other;
        EXPECT_EQ(other.Open(second, row.second, false), row.opened);
        EXPECT_TRUE(row.opened ? NoReports() : TakeCause(row.cause));
    }
}

TEST_F(Win32FileHandleTest, ACDAndAReadOnlyFileRefuseWriting)
{
    WriteTestFile(m_d / "disc.txt", "disc");
    WriteTestFile(m_c / "Data" / "locked.txt", "locked");
    // On Windows, taking away the write permission sets the read-only attribute of the file.
    fs::permissions(m_c / "Data" / "locked.txt", fs::perms::owner_write, fs::perm_options::remove);

    File created;
    EXPECT_FALSE(created.Create(ParsedPath("CD0:/new.txt"), kWriter, false));
    // The reports run from the platform's refusal outwards to the storage system, which names the
    // file by its symbolic path.
    EXPECT_TRUE(m_services.TakeReports({{StorageEngineError::kPlatformOpenFailed, "D:\\new.txt"},
                                        {StorageEngineError::kCreateFileFailed, "D:\\new.txt"},
                                        {ResourceEngineError::kNewHandleFailed, "Win32 Storage Engine"},
                                        {ResourceSystemError::kEngineOpenFailed, "Win32 Storage Engine"},
                                        {ResourceSystemError::kOpenFailed, "Storage System"},
                                        {ResourceSystemError::kOpenFailed},
                                        {StorageSystemError::kFileOpenFailed, "CD0:/new.txt"}}));
    EXPECT_FALSE(fs::exists(m_d / "new.txt"));

    struct Row {
        char const* path;
        char const* nativePath;
    };
    Row const rows[] = {{"CD0:/disc.txt", "D:\\disc.txt"}, {"HD0:/Data/locked.txt", "C:\\Data\\locked.txt"}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.path);
        File writer;
        EXPECT_FALSE(writer.Open(ParsedPath(row.path), kWriter, false));
        // Only the first two reports are compared; the rest are dropped by the clearing below,
        // without which the final NoReports would fail.
        std::vector<RecordedReport> const reports = m_services.Reports();
        ASSERT_GE(reports.size(), 2u);
        EXPECT_EQ(reports[0], RecordedReport(StorageEngineError::kPlatformOpenFailed, row.nativePath));
        EXPECT_EQ(reports[1], RecordedReport(StorageEngineError::kPlatformOpenFailed, row.nativePath));
        m_services.ClearReports();

        File reader;
        ASSERT_TRUE(reader.Open(ParsedPath(row.path), kReader, false));
        EXPECT_TRUE(reader.Readable());
        EXPECT_FALSE(reader.Writeable());
        EXPECT_FALSE(reader.Deletable());
    }
    EXPECT_EQ(ReadTestFile(m_d / "disc.txt"), "disc");
    EXPECT_TRUE(NoReports());
}

TEST_F(Win32FileHandleTest, AHandleWithoutAPlatformFileTransfersNothing)
{
    // Built directly with a null platform file, a state the tests above do not reach through File.
    Win32FileHandle handle(m_engine, "lost.txt", kWriter, nullptr, 0, true);
    char buffer[4] = {};
    // The failure shows in an incomplete status, not in a null one, so the caller still has to
    // give it back to the handle.
    AccessStatus* read = handle.Read(0, sizeof buffer, buffer);
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(read->IsComplete());
    EXPECT_TRUE(handle.ReleaseStatus(read));
    AccessStatus* written = handle.Write(0, sizeof buffer, buffer);
    ASSERT_NE(written, nullptr);
    EXPECT_FALSE(written->IsComplete());
    EXPECT_TRUE(handle.ReleaseStatus(written));
    EXPECT_EQ(handle.Size(), 0u);
    EXPECT_FALSE(handle.SetSize(0));
    // Four reports for the four operations: the read, the write, the size query and the resize.
    EXPECT_TRUE(m_services.TakeReports({{StorageEngineError::kNoOpenFile},
                                        {StorageEngineError::kNoOpenFile},
                                        {StorageEngineError::kNoOpenFile},
                                        {StorageEngineError::kNoOpenFile}}));
}

}
}
