// Fuzz target of the command-line rules: the bytes as one command line, split and joined
// again, and as a list of arguments (separated by NUL bytes), joined and split again.
// Joining what a split gave must give the same arguments back, and so must splitting
// what a join gave: the program that a started process runs, and each argument it gets,
// are exactly the ones its starter named.

#include "core/Process.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fault(char const* what, std::string const& line)
{
    std::cerr << "CommandLine fuzz fault: " << what << " for [" << line << "]\n";
    std::abort();
}

// A program name comes back unchanged unless the join must quote it and it ends in a
// backslash: the name's rules do not read the backslash that doubles before the quote.
bool ProgramNameSurvives(std::string const& name)
{
    bool const quoted = name.find_first_of(" \t") != std::string::npos;
    return !(quoted && name.back() == '\\');
}

void CheckRoundTrip(std::vector<std::string> const& arguments, std::string const& what)
{
    auto const line = plat::JoinCommandLine(arguments);
    auto const again = plat::SplitCommandLine(line);
    if (again.size() != arguments.size())
        Fault(("a join splits into another count of arguments: " + what).c_str(), line);
    bool const nameSurvives = arguments.empty() || ProgramNameSurvives(arguments.front());
    for (std::size_t i = nameSurvives ? 0 : 1; i < arguments.size(); ++i) {
        if (again[i] != arguments[i])
            Fault(("a joined argument splits into another one: " + what).c_str(), line);
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size > 1u << 16)
        return 0;
    std::string const bytes(reinterpret_cast<char const*>(data), size);

    // A command line holds no NUL.
    std::string line = bytes;
    for (char& c : line) {
        if (c == '\0')
            c = ' ';
    }
    auto const arguments = plat::SplitCommandLine(line);
    if (line.find_first_not_of(" \t") != std::string::npos && arguments.empty())
        Fault("a line with text gives no program", line);
    for (auto const& argument : arguments) {
        if (argument.find('\0') != std::string::npos)
            Fault("an argument holds a NUL", line);
    }
    // A program name has its quotes taken out, so it never holds one.
    if (!arguments.empty() && arguments.front().find('"') != std::string::npos)
        Fault("a program name keeps a quote", line);
    CheckRoundTrip(arguments, "split then joined");

    std::vector<std::string> given;
    std::size_t start = 0;
    for (;;) {
        auto const end = bytes.find('\0', start);
        given.push_back(bytes.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // A program's name cannot hold a quote (no file name can), and its rules have no escape
    // for one.
    std::erase(given.front(), '"');
    CheckRoundTrip(given, "arguments joined");
    return 0;
}
