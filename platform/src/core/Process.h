#pragma once
// Start-up and shut-down of the layer for a program, and the process's start values.

#include <win32/base.h>

#include <string>
#include <vector>

namespace plat {

// Joins the arguments into one Windows command line: each argument that is empty
// or holds blanks or double quotes is quoted, with the backslashes in front of a
// quote doubled and the quote escaped, so that the Windows parsing rules give the
// arguments back.
std::string JoinCommandLine(std::vector<std::string> const& arguments);

// The part of a command line behind the program name (lpCmdLine of WinMain).
char* CommandLineTail(char* commandLine);

// Loads the settings and builds the command line (PLAT_COMMAND_LINE when set,
// else the joined arguments). Returns the instance token of the program.
HINSTANCE Startup(int argc, char** argv);
void Shutdown();

}
