/*
 * Exercises files inside Monolith archives: creating, reading, writing, resizing, flags, and
 * refusals. A change to a file's length must also update the sizes in the archive's tree and shift
 * whatever lies behind it, so many tests place a sibling after the file under test and read it
 * back. Expected archives are built independently by MonolithImage and compared either byte for
 * byte or as a described tree. Where one handle's change could leave another stale, several
 * handles stay open at once.
 */
#include "MonolithStorageTest.h"

#include "framework/storage/AccessStatus.h"
#include "framework/storage/File.h"
#include "framework/storage/MonolithFileHandle.h"
#include "framework/storage/Path.h"
#include "framework/storage/Volume.h"

#include <gtest/gtest.h>

#include <string>

namespace Ravo::Omk {
namespace {

using MonolithImage::FileEntry;
using MonolithImage::FolderEntry;

class MonolithFileHandleTest : public MonolithStorageTest {
protected:
    // The tree the archive's bytes hold, as MonolithImage::Describe gives it for root.
    static std::string Tree(MonolithImage::Entry const& root) { return MonolithImage::Describe(root); }

    // Gives null when the file's handle is of another kind, so callers may use it only on files
    // inside an archive.
    MonolithFileHandle* Handle(File& file) { return dynamic_cast<MonolithFileHandle*>(file.TypedHandle()); }
};

// Makes n letters that cycle through the alphabet from first, so a shifted or lost byte shows up
// in a comparison. With the default first, Text(28) is a to z followed by ab.
std::string Text(std::size_t n, char first = 'a')
{
    std::string text(n, ' ');
    for (std::size_t i = 0; i < n; ++i)
        text[i] = char(first + i % 26);
    return text;
}

TEST_F(MonolithFileHandleTest, CreatingAndWritingAFileKeepsChunksAndTreeInStep)
{
    {
        Volume volume;
        ASSERT_TRUE(volume.Open(ParsedPath("HD0:/Data/New"), true));
        File file;
        ASSERT_TRUE(file.Create(ParsedPath("HD0:/Data/New/a.txt"), ReadWrite(), false));
        // The file's chunk and entry are 20 bytes, the root's 40.
        EXPECT_EQ(m_data->Find("New.zob")->data, MonolithImage::Archive(FolderEntry("", {FileEntry("a.txt")})));
        EXPECT_EQ(file.Size(), 0u);
        ASSERT_TRUE(WriteText(file, 0, "hello"));
        // 25 and 45 bytes.
        auto const written = FolderEntry("", {FileEntry("a.txt", "hello")});
        EXPECT_EQ(m_data->Find("New.zob")->data, MonolithImage::Archive(written));
        EXPECT_EQ(file.Size(), 5u);
        EXPECT_TRUE(volume.Verify());
        EXPECT_TRUE(m_services.TakeReports({}));
    }
    // A volume still open could answer from memory; with none open, the read below has to parse
    // the stored bytes.
    ASSERT_TRUE(m_system->OpenVolumes().empty());
    // Opened anew, from the bytes alone.
    auto file = OpenFile("HD0:/Data/New/a.txt");
    ASSERT_TRUE(file);
    EXPECT_EQ(ReadAll(*file), "hello");
}

TEST_F(MonolithFileHandleTest, ALittleEndianTreeStaysLittleEndian)
{
    // The flag changes the byte order of the tree alone; the chunk data and the descriptor keep
    // theirs.
    m_data->AddFile("Little.zob", MonolithImage::Archive(FolderEntry("", {FileEntry("a", "xy")}), true));
    {
        auto file = OpenFile("HD0:/Data/Little/a", ReadWrite());
        // Creates b while a is open. Writing one byte at the end of a then grows its chunk from 22
        // to 23 bytes and pushes b's chunk along, so the write through made must land at the new
        // place.
        auto made = OpenFile("HD0:/Data/Little/b", ReadWrite(), true);
        ASSERT_TRUE(file && made);
        ASSERT_TRUE(WriteText(*file, 2, "z"));
        ASSERT_TRUE(WriteText(*made, 0, "new"));
    }
    EXPECT_EQ(m_data->Find("Little.zob")->data,
              MonolithImage::Archive(FolderEntry("", {FileEntry("a", "xyz"), FileEntry("b", "new")}), true));
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(MonolithFileHandleTest, TransfersMoveThePositionAsOnADrive)
{
    std::string const bytes = Text(200);
    m_data->AddFile("plain.bin", std::vector<unsigned char>(bytes.begin(), bytes.end()));
    // The file after sits directly behind plain.bin, so a read that is not cut at the file's end
    // would return tail.
    PutArchive("Intro.zob", FolderEntry("", {FileEntry("plain.bin", bytes), FileEntry("after", "tail")}));
    struct Step {
        std::uint64_t offset;  // kAtPosition: File::Read(length) at the position
        std::uint64_t length;
        std::string read;
        bool complete;
        std::uint64_t position;
    };
    constexpr std::uint64_t kAtPosition = ~std::uint64_t(0);
    // Reading 100 bytes at 150 of 200 gives 50, is not complete and leaves the position at 200. A
    // read of no bytes counts as complete, yet still moves the position to its offset.
    Step const steps[] = {
        {100, 10, bytes.substr(100, 10), true, 110},
        {kAtPosition, 5, bytes.substr(110, 5), true, 115},
        {150, 100, bytes.substr(150), false, 200},
        {kAtPosition, 5, "", false, 200},
        {0, 0, "", true, 0},
        {200, 1, "", false, 200},
    };
    // The same steps run on a drive file and on an archive file, which is what holds the two to
    // the same behaviour.
    for (char const* text : {"HD0:/Data/plain.bin", "HD0:/Data/Intro/plain.bin"}) {
        SCOPED_TRACE(text);
        auto file = OpenFile(text);
        ASSERT_TRUE(file);
        for (Step const& step : steps) {
            SCOPED_TRACE(step.position);
            // The two overloads differ in where they start: one continues from the current
            // position, the other sets it first.
            AccessStatus* status = step.offset == kAtPosition ? file->Read(step.length, nullptr)
                                                              : file->Read(step.offset, step.length, nullptr);
            ASSERT_TRUE(status);
            EXPECT_EQ(std::string(static_cast<char const*>(status->m_data), status->m_length), step.read);
            EXPECT_EQ(status->IsComplete(), step.complete);
            EXPECT_EQ(file->Position(), step.position);
            status->Release();
        }
    }
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(MonolithFileHandleTest, TwoHandlesOnOneFileSeeEachOthersWrites)
{
    auto const sub = FolderEntry("sub", {FileEntry("shared", "0123456789"), FileEntry("next", "N")});
    PutArchive("Intro.zob", FolderEntry("", {sub, FileEntry("last", "L")}));
    auto first = OpenFile("HD0:/Data/Intro/sub/shared", ReadWrite());
    auto second = OpenFile("HD0:/Data/Intro/sub/shared", ReadWrite());
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->Handle(), second->Handle());
    // The handles are separate objects that share one chunk, and this is how a size change through
    // one becomes visible through the other.
    EXPECT_EQ(Handle(*first)->Chunk(), Handle(*second)->Chunk());

    // Writing 300 bytes at offset 10, the old end, makes 310. The other handle was opened when the
    // size was 10 and must not keep that value.
    ASSERT_TRUE(WriteText(*first, 10, Text(300)));
    EXPECT_EQ(second->Size(), 310u);
    EXPECT_EQ(ReadAll(*second), "0123456789" + Text(300));
    ASSERT_TRUE(WriteText(*second, 5, "xx"));
    ASSERT_TRUE(WriteText(*second, 310, "END"));
    ASSERT_TRUE(WriteText(*first, 0, "S"));
    // The first ten bytes after the overwrites: 0123456789 becomes 01234xx789 with xx at 5, then
    // S1234xx789 with S at 0.
    std::string const expected = "S1234xx789" + Text(300) + "END";
    EXPECT_EQ(ReadAll(*first), expected);
    EXPECT_EQ(ReadAll(*second), expected);
    // Shrinking through one handle must also cut what the other reads, from 313 bytes to 4.
    ASSERT_TRUE(second->SetSize(4));
    EXPECT_EQ(ReadAll(*first), "S123");

    // The siblings behind it moved with every change.
    auto next = OpenFile("HD0:/Data/Intro/sub/next");
    auto last = OpenFile("HD0:/Data/Intro/last");
    ASSERT_TRUE(next && last);
    EXPECT_EQ(ReadAll(*next), "N");
    EXPECT_EQ(ReadAll(*last), "L");
    EXPECT_TRUE(m_services.TakeReports({}));
    first.reset();
    second.reset();
    next.reset();
    last.reset();
    EXPECT_EQ(ArchiveTree("Intro.zob"), "{sub{shared[S123] next[N]} last[L]}");
}

TEST_F(MonolithFileHandleTest, GrowingAFileFillsTheGapWithZeros)
{
    // The bytes of the file after lie right behind grow, so a gap that is not cleared could show
    // parts of secret.
    PutArchive("Intro.zob", FolderEntry("", {FileEntry("grow", "ab"), FileEntry("after", "secret")}));
    auto file = OpenFile("HD0:/Data/Intro/grow", ReadWrite());
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->SetSize(6));
    // The length is given because the literal holds zero bytes, at which a plain conversion would
    // stop.
    EXPECT_EQ(ReadAll(*file), std::string("ab\0\0\0\0", 6));
    // The write starts three bytes past the end at 6, so offsets 6 to 8 are filled with zeros and
    // the size becomes 10.
    ASSERT_TRUE(WriteText(*file, 9, "z"));
    EXPECT_EQ(ReadAll(*file), std::string("ab\0\0\0\0\0\0\0z", 10));
    ASSERT_TRUE(file->SetSize(1));
    EXPECT_EQ(ReadAll(*file), "a");
    EXPECT_TRUE(m_services.TakeReports({}));
    file.reset();
    EXPECT_EQ(ArchiveTree("Intro.zob"), "{grow[a] after[secret]}");
}

TEST_F(MonolithFileHandleTest, AReadOnlyArchiveRefusesWrites)
{
    PutArchive("Intro.zob", FolderEntry("", {FileEntry("a", "abc")})).writeable = false;
    // Opening with every access flag set still succeeds; the lack of write access shows in
    // Writeable and in the refused Write, not in the open.
    auto file = OpenFile("HD0:/Data/Intro/a", AccessStyle(true, true, true, true));
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->Writeable());
    EXPECT_FALSE(file->Write(0, 1, "x"));
    EXPECT_TRUE(m_services.TakeReports({{StorageEngineError::kNotWriteable}}));
    EXPECT_EQ(ReadAll(*file), "abc");
}

TEST_F(MonolithFileHandleTest, TakesItsFlagsFromTheEntryAndTheFolder)
{
    // 0x07 gives readable, writeable and deletable. 0x1B lacks the 0x04 bit, so kept is not
    // deletable, and its two high bits make it archived and hidden. The file in has 0x07 too, but
    // its folder's 0x01 leaves it readable only.
    PutArchive("Intro.zob", FolderEntry("", {FileEntry("plain", "", 0x07), FileEntry("kept", "", 0x1B),
                                             FolderEntry("closed", {FileEntry("in", "", 0x07)}, 0x01)}));
    struct Row {
        char const* path;
        bool readable, writeable, deletable, archived, hidden;
    };
    Row const rows[] = {
        {"HD0:/Data/Intro/plain", true, true, true, false, false},
        {"HD0:/Data/Intro/kept", true, true, false, true, true},
        {"HD0:/Data/Intro/closed/in", true, false, false, false, false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.path);
        auto file = OpenFile(row.path);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->Readable(), row.readable);
        EXPECT_EQ(file->Writeable(), row.writeable);
        EXPECT_EQ(file->Deletable(), row.deletable);
        EXPECT_EQ(file->Archived(), row.archived);
        EXPECT_EQ(file->Hidden(), row.hidden);
    }
}

TEST_F(MonolithFileHandleTest, RefusesRenamingAndAnOpenAgainstTheCriterion)
{
    PutArchive("Intro.zob", FolderEntry("", {FileEntry("a", "abc")}));
    auto file = OpenFile("HD0:/Data/Intro/a");
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->Name("b"));
    EXPECT_TRUE(m_services.TakeReports({{ResourceSystemError::kNotSupported, "MonolithFileHandle::Name"}}));

    File again;
    EXPECT_FALSE(again.Create(ParsedPath("HD0:/Data/Intro/a"), AccessStyle(), false));
    EXPECT_FALSE(again.Open(ParsedPath("HD0:/Data/Intro/Missing"), AccessStyle(), false));
    // The names inside an archive compare exactly.
    EXPECT_FALSE(again.Open(ParsedPath("HD0:/Data/Intro/A"), AccessStyle(), false));
    // Every failed open reports from the innermost layer outward, six reports each, so the list
    // must follow the order of the three calls above. The first report names the file by its
    // platform path, the last by its storage path.
    std::vector<RecordedReport> expected;
    for (auto [code, name] : {std::pair{StorageEngineError::kFileExists, "a"},
                              std::pair{StorageEngineError::kNoSuchFile, "Missing"},
                              std::pair{StorageEngineError::kNoSuchFile, "A"}}) {
        expected.push_back({code, std::string("C:\\Data\\Intro.zob:/") + name});
        expected.push_back({ResourceEngineError::kNewHandleFailed, "Monolith Storage Engine"});
        expected.push_back({ResourceSystemError::kEngineOpenFailed, "Monolith Storage Engine"});
        expected.push_back({ResourceSystemError::kOpenFailed, "Storage System"});
        expected.push_back({ResourceSystemError::kOpenFailed});
        expected.push_back({StorageSystemError::kFileOpenFailed, std::string("HD0:/Data/Intro.zob:/") + name});
    }
    EXPECT_TRUE(m_services.TakeReports(expected));
}

TEST_F(MonolithFileHandleTest, RefusesAChunkThatIsNotWhereTheTreeSaysIt)
{
    // The tree gives "a" one byte too few, so that "b" seems to begin inside "a".
    auto const root = FolderEntry("", {FileEntry("a", "abc"), FileEntry("b", "xyz")});
    std::vector<std::uint8_t> tree = MonolithImage::TreeBytes(root);
    // The root entry takes 20 bytes: kind 2, attributes 4, empty name 2, size 8, child count 4.
    // Then come a's kind 2, attributes 4 and name 4, and 7 more reach the last byte of its
    // big-endian size. That size drops from 23 to 22, while the chunks stay right.
    tree[20 + 2 + 4 + 4 + 7] -= 1;  // the low byte of a's size, after the root entry
    m_data->AddFile("Bad.zob", ZobrImage::Build({MonolithImage::RootChunk(root, false, 1, tree)}));
    // Both files are refused, even a, whose own chunk begins where the tree puts it.
    for (char const* text : {"HD0:/Data/Bad/a", "HD0:/Data/Bad/b"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(OpenFile(text, AccessStyle(), false, false));
        bool reported = false;
        // The pointer sum selects the last character of text, which is the file's name, a or b.
        std::string const path = std::string("C:\\Data\\Bad.zob:/") + (text + std::string(text).size() - 1);
        // Searches all the reports, so the test doesn't depend on where in the chain this one
        // stands.
        for (RecordedReport const& report : m_services.Reports())
            reported = reported || (report.code == StorageEngineError::kNoSuchDirectory && report.context == path);
        EXPECT_TRUE(reported);
        m_services.ClearReports();
    }
}

}
}
