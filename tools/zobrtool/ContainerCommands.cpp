/*
 * Shows or judges a container file on the basis of a walk over its raw bytes. Both commands open
 * the file, hand it to a store and let ContainerWalk collect lines and faults before anything is
 * printed. Dumping prints what the walk found, damage included; verifying also has the framework
 * open and check the same store, and accepts the file only if both agree. Either way a single
 * fault makes the command fail.
 */
#include "tools/zobrtool/ContainerCommands.h"

#include "framework/storage/File.h"
#include "framework/storage/FileZobrStore.h"
#include "framework/storage/ZobrFile.h"
#include "tools/zobrtool/CommandContext.h"
#include "tools/zobrtool/ContainerWalk.h"
#include "tools/zobrtool/HexText.h"
#include "tools/zobrtool/ToolServices.h"

#include <algorithm>
#include <ostream>
#include <sstream>

namespace ZobrTool {

using namespace Ravo::Omk;

namespace {

// The four magic bytes as text, others than printable ASCII as \xNN.
std::string MagicText(char const* magic)
{
    std::string text;
    for (int i = 0; i < 4; ++i) {
        // Through unsigned char, so bytes from 0x80 on do not turn negative where char is signed.
        // Quote and backslash are escaped too, because the text is printed between quotes: Z, O, B
        // and a zero byte give ZOB\x00.
        auto const byte = static_cast<unsigned char>(magic[i]);
        if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\')
            text += char(byte);
        else
            text += "\\x" + Hex(byte, 2).substr(2);
    }
    return text;
}

// `known` is false when damage kept the walk from computing a checksum; no comparison is made
// then, so damage does not also show up as a mismatch.
std::string Computed(bool known, std::uint32_t computed, std::uint32_t stored)
{
    if (!known)
        return "computed unknown";
    return "computed " + Hex(computed, 8) + (computed == stored ? "" : "  MISMATCH");
}

// The place column, wide enough for the longest place, then two blanks per level.
std::string Column(std::string const& place, std::size_t width, int depth)
{
    std::string text = place;
    // resize would cut a place longer than the width, so the caller must measure all places first.
    text.resize(width, ' ');
    return text + std::string(std::size_t(depth) * 2, ' ');
}

// Chunks nest without bound in a damaged file; dump shows this many levels.
constexpr int kDeepestShown = 32;

std::string OffsetPlace(std::uint64_t offset)
{
    return std::string(1, '@').append(std::to_string(offset));
}

}

int DumpContainer(CommandContext& context, std::string const& file)
{
    std::unique_ptr<File> opened = context.OpenForReading(file);
    if (!opened)
        return kFailed;
    FileZobrStore store(std::move(opened));
    ContainerWalk walk;
    walk.Run(store);

    // The widest place plus two blanks: "header" gives 8, and "@1234567" raises it to 10. Lines
    // too deep to be shown count as well.
    std::size_t width = std::string("header").size() + 2;
    for (ContainerWalk::Line const& line : walk.lines)
        width = std::max(width, OffsetPlace(line.offset).size() + 2);
    std::ostream& out = context.Out();
    out << file << ": " << walk.fileSize << " bytes\n";
    if (walk.headerRead) {
        out << Column("header", width, 0) << "magic \"" << MagicText(walk.magic) << "\"  length " << walk.header.length
            << "  version " << walk.header.version << "  crc " << Hex(walk.header.crc, 8) << "  "
            << Computed(walk.headerCrcKnown, walk.computedHeaderCrc, walk.header.crc) << "\n";
    }
    std::size_t hidden = 0;
    for (ContainerWalk::Line const& line : walk.lines) {
        // Depth 32 is still printed and 33 is not. Faults on hidden lines are not lost, since the
        // list at the end holds them all.
        if (line.depth > kDeepestShown) {
            ++hidden;
            continue;
        }
        out << Column(OffsetPlace(line.offset), width, line.depth);
        if (!line.isChunk) {
            out << "damage: " << line.fault << "\n";
            continue;
        }
        ZobrChunkHeader const& header = line.header;
        out << "chunk " << ChunkName(header) << "  size " << header.size << "  flags " << Hex(header.flags, 8)
            << (header.IsData() ? " data" : " container") << "  crc " << Hex(header.crc, 8) << "  "
            << Computed(line.computedKnown, line.computedCrc, header.crc) << "\n";
    }
    if (hidden != 0)
        out << hidden << (hidden == 1 ? " line" : " lines") << " deeper than " << kDeepestShown
            << " levels not shown\n";
    if (walk.faults.empty())
        out << "no faults\n";
    else
        out << walk.faults.size() << (walk.faults.size() == 1 ? " fault" : " faults") << ":\n";
    for (std::string const& fault : walk.faults)
        out << "  " << fault << "\n";
    // The faults are already printed in the tool's own words, so reports the framework made during
    // the walk are dropped.
    context.ForgetReports();
    return walk.faults.empty() ? kSucceeded : kFailed;
}

int VerifyContainer(CommandContext& context, std::string const& file)
{
    std::unique_ptr<File> opened = context.OpenForReading(file);
    if (!opened)
        return kFailed;
    auto store = std::make_unique<FileZobrStore>(std::move(opened));
    ContainerWalk walk;
    // The walk has to come first: opening the container below takes the store over.
    walk.Run(*store);

    // Clears what the walk caused, so the reports taken after a failure stem from the framework's
    // own opening and verification.
    context.ForgetReports();
    ZobrStorageEngine::ZobrFile container;
    bool const opens = container.Open(std::move(store), false);
    bool const verifies = opens && container.Verify();
    if (verifies && walk.faults.empty()) {
        context.ForgetReports();
        std::size_t chunks = 0;
        for (ContainerWalk::Line const& line : walk.lines)
            chunks += line.isChunk ? 1 : 0;
        context.Out() << file << ": valid, " << walk.fileSize << " bytes, " << chunks
                      << (chunks == 1 ? " chunk" : " chunks") << "\n";
        return kSucceeded;
    }
    // May go with an empty fault list, when only the framework objects; the verdict below is
    // written in any case.
    std::vector<Report> const reports = context.Services().TakeReports();
    for (std::string const& fault : walk.faults)
        context.Note(file, fault);
    // Opening is tested first, since `verifies` is also false for a container that did not open.
    // The last case is left for faults that only the walk found.
    std::ostringstream verdict;
    if (!opens)
        verdict << "the container does not open";
    else if (!verifies)
        verdict << "the container's own verification fails";
    else
        verdict << "the container's own verification passes, but the walk of its bytes does not";
    for (Report const& report : reports)
        verdict << "\n  reported: " << DescribeReport(report);
    context.Note(file, verdict.str());
    return kFailed;
}

}
