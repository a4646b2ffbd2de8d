#pragma once

#include <string>

namespace ZobrTool {

class CommandContext;

// pack: makes a new Monolith archive holding the folder's files and sub-folders, built under
// a name of its own and renamed when complete; refuses an archive that exists or that would
// lie inside the folder, links that lead out of the folder and files of 4 GiB or more, and
// removes a half-made archive on failure or interruption.
int PackFolder(CommandContext& context, std::string const& folder, std::string const& archive);

// list: writes every entry of the archive with its size, folders before their entries.
int ListArchive(CommandContext& context, std::string const& archive);

// extract: copies the entries of a verified archive into the folder, making it when it is
// missing. Each file takes its name only when complete and matching the archive's checksum.
// An entry that exists there already, that another one's name takes the place of, or that
// would lie through a link is left out; every entry left out is named, with the reason.
int ExtractArchive(CommandContext& context, std::string const& archive, std::string const& folder);

}
