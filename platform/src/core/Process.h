#pragma once
// Start-up and shut-down of the layer for a program, and the process's start values.
//
// The state of each module is made on first use and never destroyed: a program's static
// objects (its application object) may still call the layer from their destructors while
// exit() destroys the statics. Shutdown empties the states instead.

#include <win32/base.h>

#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Joins the arguments into one Windows command line: each argument that is empty
// or holds blanks or double quotes is quoted, with the backslashes in front of a
// quote doubled and the quote escaped, so that the Windows parsing rules give the
// arguments back.
std::string JoinCommandLine(std::vector<std::string> const& arguments);

// Splits a command line as the C runtime gives it to main: the program name ends at the
// first blank or tab outside double quotes, and its quotes only group; after it, 2n
// backslashes before a quote give n backslashes and the quote groups, 2n+1 give n and a
// quote, other backslashes stay, and "" inside quotes gives one quote. The inverse of
// JoinCommandLine for every argument after the program name, and for a program name
// that holds no quote and, when it holds blanks, does not end in a backslash. An empty
// line gives no arguments.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// The part of a command line behind the program name (lpCmdLine of WinMain).
char* CommandLineTail(char* commandLine);

// Loads the settings and builds the command line (PLAT_COMMAND_LINE when set,
// else the joined arguments), and arms the catching of SIGINT and SIGTERM for a program
// with a message loop (core/Interruption.h).
// Returns the instance token of the program.
HINSTANCE Startup(int argc, char** argv);
// Gives the signals back their default action and resets every module.
void Shutdown();

// Set in the environment of every program that a program on the layer starts (the id of
// the starter): the settings' scripted run is the starter's, not its children's.
inline constexpr char const* kStarterVariable = "PLAT_STARTER";

}
