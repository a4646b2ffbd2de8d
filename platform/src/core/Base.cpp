// Kernel basics: last error, handles, versions and the command line.

#include "core/Fail.h"
#include "core/HandleTable.h"
#include "core/Interruption.h"
#include "core/Process.h"
#include "core/Settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Each thread has its own value, so a failure on one thread does not overwrite the error another
// thread is about to read.
thread_local DWORD t_lastError = ERROR_SUCCESS;

// The one owner of the command line text. Startup and SetCommandLine assign into this string and
// GetCommandLineA exposes its buffer. Startup also uses the string's address as the instance
// token, so the object itself has to stay in place.
std::string& CommandLine()
{
    static std::string commandLine;
    return commandLine;
}

// ParseVersion fills this by position, so the order of the fields matters: platform first, then
// major, minor and build.
struct VersionSetting {
    DWORD platform;
    DWORD major;
    DWORD minor;
    DWORD build;
};

// "[system] version": "NT 5.1" (the default), "NT 4.0", "95", "98", "Me" or "Win32s".
VersionSetting ParseVersion(std::string const& text)
{
    if (plat::EqualNoCase(text, "Win32s"))
        return { VER_PLATFORM_WIN32s, 3, 10, 0 };
    if (text == "95")
        return { VER_PLATFORM_WIN32_WINDOWS, 4, 0, 950 };
    if (text == "98")
        return { VER_PLATFORM_WIN32_WINDOWS, 4, 10, 1998 };
    if (plat::EqualNoCase(text, "Me"))
        return { VER_PLATFORM_WIN32_WINDOWS, 4, 90, 3000 };
    unsigned major = 5;
    unsigned minor = 1;
    // The size test demands something after "NT ". Text that matches no form keeps 5.1, and "NT 5"
    // also gives 5.1, because sscanf leaves minor alone when it reads only one number.
    if (text.size() > 3 && plat::EqualNoCase(text.substr(0, 3), "NT ")) {
        if (std::sscanf(text.c_str() + 3, "%u.%u", &major, &minor) < 1) {
            major = 5;
            minor = 1;
        }
    }
    // The build follows from the major version alone: "NT 4.0" gets 1381 and "NT 5.1" gets 2600.
    return { VER_PLATFORM_WIN32_NT, major, minor, major >= 5 ? 2600u : 1381u };
}

}

DWORD WINAPI GetLastError()
{
    return t_lastError;
}

void WINAPI SetLastError(DWORD errorCode)
{
    t_lastError = errorCode;
}

// Works for a handle of whatever kind, since Remove does not check it. The object itself lives on
// while someone still holds a shared pointer to it.
BOOL WINAPI CloseHandle(HANDLE object)
{
    if (!plat::HandleTable::Current().Remove(object))
        return plat::Fail(ERROR_INVALID_HANDLE, FALSE);
    return TRUE;
}

int WINAPI MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    // Widened before multiplying: the product of two 32-bit values fits in 64 bits, so only the
    // final quotient needs a range check.
    long long const product = static_cast<long long>(number) * numerator;
    // Rounds half away from zero.
    long long const half = (denominator < 0 ? -static_cast<long long>(denominator) : denominator) / 2;
    long long const quotient = ((product < 0) != (denominator < 0)) ? (product - half) / denominator : (product + half) / denominator;
    // A quotient outside the int range gives -1, the same value as for a zero denominator. As -1
    // can also be a true result, a caller cannot tell the cases apart by the value.
    if (quotient > 0x7FFFFFFF || quotient < -0x7FFFFFFFLL - 1)
        return -1;
    return static_cast<int>(quotient);
}

BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA versionInformation)
{
    // Only the exact size of the plain structure is accepted, so the caller must set
    // dwOSVersionInfoSize first. On failure the structure is left untouched.
    if (versionInformation == nullptr || versionInformation->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA))
        return plat::Fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
    // The setting is parsed on each call, so a changed setting shows at the next call.
    auto const version = ParseVersion(plat::Settings::Current().Get("system", "version", "NT 5.1"));
    versionInformation->dwMajorVersion = version.major;
    versionInformation->dwMinorVersion = version.minor;
    versionInformation->dwBuildNumber = version.build;
    versionInformation->dwPlatformId = version.platform;
    std::memset(versionInformation->szCSDVersion, 0, sizeof versionInformation->szCSDVersion);
    return TRUE;
}

LPSTR WINAPI GetCommandLineA()
{
    // Points into the owned string, not to a copy: a later SetCommandLine or Startup can leave the
    // pointer dangling.
    return CommandLine().data();
}

namespace plat {

std::string JoinCommandLine(std::vector<std::string> const& arguments)
{
    std::string line;
    for (auto const& argument : arguments) {
        if (!line.empty())
            line += ' ';
        // An argument without blanks or quotes is copied as it is, even with backslashes, because
        // they are special only in front of a quote. An empty argument needs the quotes, or it
        // would vanish between the separating blanks.
        bool const quote = argument.empty() || argument.find_first_of(" \t\"") != std::string::npos;
        if (!quote) {
            line += argument;
            continue;
        }
        line += '"';
        std::size_t backslashes = 0;
        for (char const c : argument) {
            // Backslashes are counted and held back, since how many to write depends on the
            // character that follows. For the argument a\"b the count is 1 at the quote, so 1 * 2
            // + 1 = 3 backslashes go out before it; in front of an ordinary character the count is
            // written unchanged.
            if (c == '\\') {
                ++backslashes;
                continue;
            }
            if (c == '"')
                line.append(backslashes * 2 + 1, '\\');
            else
                line.append(backslashes, '\\');
            backslashes = 0;
            line += c;
        }
        // Backslashes before the closing quote are doubled so that they stay characters.
        line.append(backslashes * 2, '\\');
        line += '"';
    }
    return line;
}

std::vector<std::string> SplitCommandLine(std::string_view line)
{
    std::vector<std::string> arguments;
    auto const blank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t position = 0;
    if (line.empty())
        return arguments;
    // The program name: quotes group blanks, backslashes are plain characters.
    std::string program;
    bool quoted = false;
    for (; position < line.size() && (quoted || !blank(line[position])); ++position) {
        if (line[position] == '"')
            quoted = !quoted;
        else
            program += line[position];
    }
    // Pushed even when empty: a line that starts with a blank has an empty program name, and its
    // first word becomes the second argument.
    arguments.push_back(std::move(program));
    for (;;) {
        while (position < line.size() && blank(line[position]))
            ++position;
        // Checked after skipping blanks, so trailing blanks do not add an empty argument.
        if (position == line.size())
            return arguments;
        std::string argument;
        quoted = false;
        // A blank ends the argument only outside quotes. A quote that is never closed therefore
        // runs to the end of the line.
        while (position < line.size() && (quoted || !blank(line[position]))) {
            char const c = line[position];
            if (c == '\\') {
                std::size_t backslashes = 0;
                for (; position < line.size() && line[position] == '\\'; ++position)
                    ++backslashes;
                // The whole run of backslashes is consumed before its meaning is known. Without a
                // quote behind it, the run is copied in full, so C:\\dir keeps both backslashes.
                if (position == line.size() || line[position] != '"') {
                    argument.append(backslashes, '\\');
                } else {
                    // An even count leaves the quote to group; an odd one escapes it.
                    argument.append(backslashes / 2, '\\');
                    // Three backslashes and a quote give one backslash and a literal quote, which
                    // is skipped here. With two backslashes the quote is not consumed, and the
                    // next round of the loop handles it as a grouping quote.
                    if (backslashes % 2 == 1) {
                        argument += '"';
                        ++position;
                    }
                }
            } else if (c == '"') {
                // A doubled quote inside quotes is one quote, and the quotes go on.
                if (quoted && position + 1 < line.size() && line[position + 1] == '"') {
                    // For "a""b" the second and third quotes add one quote to the argument, and
                    // both are stepped over: one here, one by the shared increment below. The
                    // result is a"b.
                    argument += '"';
                    ++position;
                } else {
                    quoted = !quoted;
                }
                ++position;
            } else {
                argument += c;
                ++position;
            }
        }
        arguments.push_back(std::move(argument));
    }
}

// Returns a pointer into the given buffer, which must be non-null and terminated. With no
// arguments it points at the terminating null, so the result is an empty string rather than null.
// A name that starts with a quote ends at the next quote, otherwise at the first blank or tab.
char* CommandLineTail(char* commandLine)
{
    char* position = commandLine;
    if (*position == '"') {
        ++position;
        while (*position != '\0' && *position != '"')
            ++position;
        if (*position == '"')
            ++position;
    } else {
        while (*position != '\0' && *position != ' ' && *position != '\t')
            ++position;
    }
    while (*position == ' ' || *position == '\t')
        ++position;
    return position;
}

HINSTANCE Startup(int argc, char** argv)
{
    // The settings come before the resets because modules read them again while resetting, as the
    // code page does. In the other order they would keep values from before the load.
    Settings::Current().LoadFromEnvironment();
    ResetAllModules();
    // A set variable replaces the arguments entirely, even when it is empty, and is taken verbatim
    // without any quoting.
    if (char const* given = std::getenv("PLAT_COMMAND_LINE"); given != nullptr) {
        CommandLine() = given;
    } else {
        std::vector<std::string> arguments(argv, argv + argc);
        CommandLine() = JoinCommandLine(arguments);
    }
    // The instance token only has to be non-null and stable; the address of the
    // command line's owner serves.
    ArmInterruptions();
    return reinterpret_cast<HINSTANCE>(&CommandLine());
}

// The command line is not among the states emptied here, so it can still be read afterwards.
void Shutdown()
{
    // The handlers stay: a signal that comes while the program ends, as it was asked to, must
    // not end it by the signal's default action instead, with another exit code.
    ResetAllModules();
}

namespace test {

// Takes the text as given, without quoting. Pointers from an earlier GetCommandLineA may no longer
// be valid.
void SetCommandLine(std::string const& commandLine)
{
    CommandLine() = commandLine;
}

}

}
