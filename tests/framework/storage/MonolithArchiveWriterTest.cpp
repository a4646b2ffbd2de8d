/*
 * Writes trees of folders and files through the archive writer into a memory store and compares
 * the bytes with an archive built by the test helpers. A writer runs from Begin through nested
 * folder and file calls to Finish, and the second test breaks that order or the store's capacity
 * to see the calls refused.
 */
#include "MonolithImage.h"

#include "framework/storage/MemoryZobrStore.h"
#include "framework/storage/MonolithArchiveWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace Ravo::Omk {
namespace {

using MonolithImage::Entry;
using MonolithImage::FileEntry;
using MonolithImage::FolderEntry;

// Writes the entries of folder depth first, the bytes of each file in pieces of at most
// piece bytes.
bool WriteEntries(MonolithArchiveWriter& writer, Entry const& folder, std::size_t piece)
{
    for (Entry const& entry : folder.children) {
        if (entry.directory) {
            // The short circuit keeps the calls in order, with the children between BeginFolder
            // and EndFolder, and stops at the first failure.
            if (!writer.BeginFolder(entry.name.c_str()) || !WriteEntries(writer, entry, piece) || !writer.EndFolder())
                return false;
            continue;
        }
        if (!writer.BeginFile(entry.name.c_str()))
            return false;
        // An empty file skips the loop but still gets its BeginFile and EndFile. Ten bytes in
        // pieces of 7 would go out as 7 and then 3.
        for (std::size_t at = 0; at < entry.data.size(); at += piece) {
            if (!writer.WriteFileData(entry.data.data() + at, std::min(piece, entry.data.size() - at)))
                return false;
        }
        if (!writer.EndFile())
            return false;
    }
    return true;
}

TEST(MonolithArchiveWriterTest, WritesTheArchiveOfATreeByteForByte)
{
    // Three MiB, so that even the larger piece size needs three calls for one file.
    std::string const big(3 << 20, 'b');
    Entry const trees[] = {
        FolderEntry(""),
        FolderEntry("", {FileEntry("empty")}),
        FolderEntry("", {FolderEntry("a", {FolderEntry("b", {FileEntry("c.txt", "deep")}), FileEntry("d", "dd")}),
                         FolderEntry("none"), FileEntry("big.bin", big), FileEntry("z", "last")}),
    };
    for (Entry const& tree : trees) {
        std::string const text = MonolithImage::Describe(tree);
        SCOPED_TRACE(text.substr(0, 200));
        for (std::size_t piece : {std::size_t(1) << 20, std::size_t(7)}) {
            // Small pieces for the small trees only; the bytes already there go.
            if (piece == 7 && tree.children.size() > 2)
                continue;
            MemoryZobrStore store("made.zob", {0x55, 0x55});
            MonolithArchiveWriter writer(store);
            ASSERT_TRUE(writer.Begin());
            ASSERT_TRUE(WriteEntries(writer, tree, piece));
            ASSERT_TRUE(writer.Finish());
            EXPECT_TRUE(store.Bytes() == MonolithImage::Archive(tree));
            // Reading the archive back checks the content independently of the byte comparison.
            Entry read;
            std::string why;
            ASSERT_TRUE(MonolithImage::Parse(store.Bytes(), read, why)) << why;
            EXPECT_EQ(MonolithImage::Describe(read), text);
        }
    }
}

TEST(MonolithArchiveWriterTest, FailsOnAFullStoreAndRefusesCallsOutOfOrder)
{
    MemoryZobrStore full("full.zob");
    full.SetCapacity(4000);
    MonolithArchiveWriter writer(full);
    ASSERT_TRUE(writer.Begin());
    ASSERT_TRUE(writer.BeginFile("big"));
    std::string const block(3 << 20, 'x');
    // The block is far larger than the 4000 bytes available, but the failure may surface at any of
    // the three calls, so only the whole chain has to fail.
    EXPECT_FALSE(writer.WriteFileData(block.data(), block.size()) && writer.EndFile() && writer.Finish());
    // A failed writer stays failed.
    EXPECT_FALSE(writer.BeginFile("next"));

    MemoryZobrStore store("order.zob");
    MonolithArchiveWriter unordered(store);
    EXPECT_FALSE(unordered.BeginFile("before the start"));
    // Each wrong call gets a new writer, because a writer that failed once would refuse everything
    // after it.
    MonolithArchiveWriter rootless(store);
    ASSERT_TRUE(rootless.Begin());
    // Begin opens the root, but EndFolder closes only folders started with BeginFolder.
    EXPECT_FALSE(rootless.EndFolder());
    MonolithArchiveWriter open(store);
    ASSERT_TRUE(open.Begin());
    ASSERT_TRUE(open.BeginFile("f"));
    EXPECT_FALSE(open.BeginFolder("inside a file"));
    MonolithArchiveWriter unfinished(store);
    ASSERT_TRUE(unfinished.Begin());
    ASSERT_TRUE(unfinished.BeginFile("f"));
    // Finish does not close an open file on its own.
    EXPECT_FALSE(unfinished.Finish());
}

}
}
