/*
 * Turns one command-line string into separate arguments in a single forward pass, with no state
 * kept between calls. A null or blank text gives no arguments.
 */
#include "tools/zobrtool/CommandLine.h"

namespace ZobrTool {

std::vector<std::string> SplitCommandLine(char const* text)
{
    std::vector<std::string> arguments;
    if (!text)
        return arguments;
    char const* at = text;
    auto const blank = [](char c) { return c == ' ' || c == '\t'; };
    while (true) {
        while (blank(*at))
            ++at;
        if (*at == '\0')
            return arguments;
        std::string argument;
        // Quotes may open and close in mid-argument: a\\"b c" becomes a\b c. An empty pair gives
        // an empty argument, and an unclosed quote runs to the end.
        bool quoted = false;
        while (*at != '\0' && (quoted || !blank(*at))) {
            std::size_t backslashes = 0;
            while (*at == '\\') {
                ++backslashes;
                ++at;
            }
            if (*at == '"') {
                argument.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1)
                    argument += '"';
                else
                    quoted = !quoted;
                ++at;
                continue;
            }
            argument.append(backslashes, '\\');
            // The backslashes may have led up to the terminator or a separating blank, which must
            // not be consumed here.
            if (*at != '\0' && (quoted || !blank(*at)))
                argument += *at++;
        }
        arguments.push_back(std::move(argument));
    }
}

}
