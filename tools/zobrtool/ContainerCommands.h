#pragma once

#include <string>

namespace ZobrTool {

class CommandContext;

// dump: writes the file header and every chunk of a container down to a bounded depth with
// the stored and the computed checksums, and every fault in its place; kFailed when the file
// cannot be read or has a fault.
int DumpContainer(CommandContext& context, std::string const& file);

// verify: checks the container with the framework's own verification and with a walk of
// its bytes; kSucceeded when both find it valid, else kFailed after a message per fault.
int VerifyContainer(CommandContext& context, std::string const& file);

}
