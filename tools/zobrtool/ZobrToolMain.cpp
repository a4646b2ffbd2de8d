// The entry of zobrtool, the command-line tool for ZOBR containers and Monolith archives:
// it dumps and verifies containers and packs, lists and extracts archives, all through the
// framework's storage system on the platform's drives.

#include "tools/zobrtool/ArchiveCommands.h"
#include "tools/zobrtool/CommandContext.h"
#include "tools/zobrtool/CommandLine.h"
#include "tools/zobrtool/ContainerCommands.h"
#include "tools/zobrtool/EntryNames.h"
#include "tools/zobrtool/HostPaths.h"
#include "tools/zobrtool/ToolServices.h"

#include <win32/base.h>

#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace ZobrTool;

constexpr char kUsage[] =
    "usage: zobrtool <command> <arguments>\n"
    "\n"
    "commands:\n"
    "  dump <file>                     show the file header and the tree of chunks of a ZOBR\n"
    "                                  container: type.id, size, flags, stored and computed checksums\n"
    "  verify <file>                   check a container; exit code 0 when it is valid\n"
    "  pack <folder> <archive.zob>     make a new Monolith archive of the folder's files and folders\n"
    "  list <archive.zob>              list the entries of an archive with their sizes\n"
    "  extract <archive.zob> <folder>  copy the entries of an archive into the folder (made when\n"
    "                                  missing); existing files are kept\n"
    "  help                            show this text\n"
    "\n"
    "Paths are host paths on the platform's drive of the current folder; tools/zobr runs the\n"
    "tool with one drive on the host's root folder. Names are ASCII.\n"
    "Exit codes: 0 success, 1 failure (the message says what is wrong), 2 wrong usage.\n";

struct Command {
    char const* name;
    std::size_t arguments;
};

// A name added here also needs a branch in Run: without one it falls through to ExtractArchive,
// which reads two arguments.
constexpr Command kCommands[] = {
    { "dump", 1 }, { "verify", 1 }, { "pack", 2 }, { "list", 1 }, { "extract", 2 },
};

// Returns the exit code as well as printing, so Run can return the call directly. The usage goes
// to the error stream here, but to standard output for help.
int WrongUsage(std::string const& text)
{
    std::cerr << "zobrtool: " << text << "\n\n" << kUsage;
    return kWrongUsage;
}

// Runs the command; made names the file that a successful command made, for the message
// when its output then cannot be written.
int Run(HINSTANCE instance, std::vector<std::string> const& arguments, std::string& made)
{
    // The call to front needs an element, and the count check below subtracts one from the size,
    // so an empty list must end here.
    if (arguments.empty())
        return WrongUsage("no command given");
    std::string const& name = arguments.front();
    // Help is answered before the count check and before paths and services are set up, so extra
    // arguments or a failing setup do not prevent it.
    if (name == "help" || name == "-h" || name == "--help") {
        std::cout << kUsage;
        return kSucceeded;
    }
    Command const* command = nullptr;
    for (Command const& known : kCommands) {
        if (name == known.name)
            command = &known;
    }
    if (!command)
        return WrongUsage("unknown command \"" + name + "\"");
    // The command name is not counted: "pack in out.zob" gives three strings, and 3 - 1 = 2
    // matches the table, while "pack in" is refused with 1 given.
    if (arguments.size() - 1 != command->arguments)
        return WrongUsage(name + " takes " + std::to_string(command->arguments)
                          + (command->arguments == 1 ? " argument" : " arguments") + ", "
                          + std::to_string(arguments.size() - 1) + " given");

    HostPaths paths;
    std::string why;
    if (!paths.Locate(why)) {
        std::cerr << "zobrtool: " << why << "\n";
        return kFailed;
    }
    // Declared before context, which uses it, and destroyed when Run returns, so the storage
    // system is gone before WinMain checks the output stream.
    ToolServices services(instance);
    if (!services.Ready()) {
        std::cerr << "zobrtool: the storage system could not be made\n";
        services.WriteReports(std::cerr);
        return kFailed;
    }
    CommandContext context(services, paths, std::cout, std::cerr);
    context.SetCommand(name);
    if (name == "dump")
        return DumpContainer(context, arguments[1]);
    if (name == "verify")
        return VerifyContainer(context, arguments[1]);
    if (name == "pack") {
        // Set before the pack runs, so it is filled even when packing fails; WinMain therefore
        // tests the exit code along with it.
        made = arguments[2];
        return PackFolder(context, arguments[1], arguments[2]);
    }
    if (name == "list")
        return ListArchive(context, arguments[1]);
    return ExtractArchive(context, arguments[1], arguments[2]);
}

}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    std::string made;
    // The command line that WinMain receives leaves out the program name, so the first argument is
    // the command.
    int const code = Run(instance, SplitCommandLine(commandLine), made);
    // Flushing brings out write errors still hidden by buffering, so the stream state tested next
    // covers them too.
    std::cout.flush();
    if (!std::cout) {
        // A complete archive is the command's work done: it stays, and the run succeeded.
        if (code == kSucceeded && !made.empty()) {
            std::cerr << "zobrtool: the output cannot be written; " << Printable(made) << " is complete\n";
            return kSucceeded;
        }
        // Here even a dump, verify or list that succeeded ends as a failure, because its output
        // was lost.
        std::cerr << "zobrtool: the output cannot be written\n";
        return kFailed;
    }
    return code;
}
