#pragma once
// The text of a private profile (ini) file: lines "[section]" and "key=value", read and
// changed as Windows' profile functions do. Sections and keys compare without regard to
// case; blanks around names and values do not count, and a value in one pair of double
// quotes is read without them. Lines that are neither, and lines that begin with ';', are
// kept and never matched. A change leaves every other line as it was, byte for byte;
// the lines it writes end in CR LF.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::registry::profile {

// The value of a key in the first section of that name that holds it, or nothing.
std::optional<std::string> Find(std::string_view text, std::string_view section, std::string_view key);
// The names of the sections, in file order, each once.
std::vector<std::string> SectionNames(std::string_view text);
// The names of the keys of the sections of that name, in file order, each once.
std::vector<std::string> KeyNames(std::string_view text, std::string_view section);

// Whether a name or value can be written: no CR or LF, and for a section no ']', for a
// key no '=' and not empty.
bool CanWriteSection(std::string_view section);
bool CanWriteKey(std::string_view key);
bool CanWriteValue(std::string_view value);

// The text with the key set to the value: the key's line replaced in place, else a new
// line at the end of its section, else a new section at the end of the text.
std::string SetValue(std::string_view text, std::string_view section, std::string_view key, std::string_view value);
// The text without the key's lines in the sections of that name.
std::string RemoveKey(std::string_view text, std::string_view section, std::string_view key);
// The text without the sections of that name and their lines.
std::string RemoveSection(std::string_view text, std::string_view section);

}
