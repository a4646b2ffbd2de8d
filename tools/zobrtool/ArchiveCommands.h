#pragma once

#include <string>

namespace ZobrTool {

class CommandContext;

// pack: makes a new Monolith archive holding the folder's files and sub-folders; refuses an
// archive that exists or that would lie inside the folder, and removes a half-made one.
int PackFolder(CommandContext& context, std::string const& folder, std::string const& archive);

// list: writes every entry of the archive with its size, folders before their entries.
int ListArchive(CommandContext& context, std::string const& archive);

// extract: copies the entries of a verified archive into the folder, making it when it is
// missing; a file or folder that exists there already is left as it is and named.
int ExtractArchive(CommandContext& context, std::string const& archive, std::string const& folder);

}
