#pragma once
// The registry file's text: one section per key, its full path under a hive name, and
// one line per string value below it:
//
//     [HKEY_LOCAL_MACHINE\Software\Ravo\Products]
//     @="C:\\Program Files\\Ravo"
//     "Path"="C:\\Ravo"
//
// "@" is the key's default value; names and texts are quoted, with \\ and \" the only
// escapes. Lines end in LF (a CR before it is dropped); blank lines are skipped.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace plat::registry {

// The longest line the reader takes.
inline constexpr std::size_t kMaxLineBytes = 8192;

struct Value {
    // Empty for the default value.
    std::string name;
    std::string data;
};

struct Key {
    // As written: the hive's name, then the sub keys, '\' between them.
    std::string path;
    std::vector<Value> values;
};

struct Document {
    std::vector<Key> keys;
    // "line 3: ..." for each line that could not be read; such a line is left out.
    std::vector<std::string> faults;

    // The section of the path (components compared without regard to case), or null.
    Key* FindKey(std::string_view path);
    Key const* FindKey(std::string_view path) const;
    // True for a hive, and when a section has the path or lies below it.
    bool HasKey(std::string_view path) const;
};

// The value of a name (without regard to case), or null.
Value* FindValue(Key& key, std::string_view name);
Value const* FindValue(Key const& key, std::string_view name);

// True when the paths name the same key: the same components, without regard to case.
bool SamePath(std::string_view a, std::string_view b);
// True when the path lies below the ancestor, or is it.
bool IsWithin(std::string_view path, std::string_view ancestor);

// Reads the text; a section of the same key as an earlier one adds to it, and a later
// value of a name replaces an earlier one. Texts end at their first NUL.
Document Parse(std::string_view text);
// The text of the keys, which Parse reads back to the same keys.
std::string Format(Document const& document);

}
