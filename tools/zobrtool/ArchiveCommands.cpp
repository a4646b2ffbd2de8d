/*
 * Prints an archive's tree in one pass: the archive is opened, each entry the walk visits is
 * counted and written at once, and the totals follow at the end. Lines written before a failure
 * therefore stay in the output, but without a totals line after them.
 */
#include "tools/zobrtool/ArchiveCommands.h"

#include "tools/zobrtool/ArchiveSupport.h"
#include "tools/zobrtool/CommandContext.h"
#include "tools/zobrtool/EntryNames.h"
#include "tools/zobrtool/TreeWalk.h"

#include <iomanip>
#include <ostream>

namespace ZobrTool {

using namespace Ravo::Omk;

int ListArchive(CommandContext& context, std::string const& archive)
{
    OpenedArchive opened;
    if (!OpenArchive(context, archive, opened))
        return kFailed;
    std::ostream& out = context.Out();
    Totals totals;
    std::string why;
    bool const walked = WalkTree(opened.root, [&](std::string const& path, int, Descriptor const& entry,
                                                  Directory const&) {
        totals.Count(entry);
        // The width applies to the next item only, so it is set per line.
        if (entry.m_isDirectory)
            out << std::setw(12) << "-" << "  " << Printable(path) << "/\n";
        else
            out << std::setw(12) << entry.m_size << "  " << Printable(path) << "\n";
        return WalkStep::kDescend;
    }, why);
    if (!walked)
        return context.Fail(archive, why);
    out << totals.Text() << "\n";
    return kSucceeded;
}

}
