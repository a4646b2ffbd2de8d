/*
 * Reads and edits the text of a profile (INI) file held in memory; opening, locking and saving are
 * left to the caller. Lines splits the text with Parse and tags each line with the section it lies
 * in, and the lookups and removals are filters over that list. SetValue walks the same list to
 * find where to splice in its line. Edits return a new string and copy the lines they don't touch
 * byte for byte, so comments, blank lines and line ends survive.
 */
#include "registry/ProfileText.h"

#include "core/CodePage.h"

#include <algorithm>

namespace plat::registry::profile {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Names compare as Windows compares them, without regard to case in the code page.
bool SameName(std::string_view a, std::string_view b)
{
    // Folding works byte by byte, so names of different length can't match.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAnsi(static_cast<unsigned char>(a[i])) != FoldAnsi(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string_view Trim(std::string_view text)
{
    auto const blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

enum class Kind {
    Section,
    Entry,
    // Blank lines, comments and lines without a usable name before an equals sign; lookups pass
    // over them.
    Other,
};

// The views point into the parsed text, so a Line must not outlive it.
struct Line {
    // Where the line lies in the text: its bytes up to the LF, and the start of the next.
    std::size_t begin = 0;
    // A CR before the LF still counts as inside the line.
    std::size_t end = 0;
    // Equal to end when the last line has no LF.
    std::size_t next = 0;
    Kind kind = Kind::Other;
    std::string_view name;
    std::string_view value;
};

// For "k = a\r\n" at 0, end is 6, next is 7, the name is "k" and the value "a".
Line Parse(std::string_view text, std::size_t begin)
{
    Line line;
    line.begin = begin;
    auto const feed = text.find('\n', begin);
    line.end = feed == std::string_view::npos ? text.size() : feed;
    line.next = feed == std::string_view::npos ? text.size() : feed + 1;
    auto content = text.substr(begin, line.end - begin);
    if (!content.empty() && content.back() == '\r')
        content.remove_suffix(1);
    content = Trim(content);
    // A semicolon starts a comment only as the first non-blank character; further on it belongs to
    // the name or value.
    if (content.empty() || content.front() == ';')
        return line;
    if (content.front() == '[') {
        auto const close = content.find(']');
        line.kind = Kind::Section;
        // Text after the bracket is ignored, and without a closing bracket the rest of the line is
        // the name.
        line.name = Trim(content.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
        return line;
    }
    // The first equals sign divides the line, so "a=b=c" gives the value "b=c".
    auto const equals = content.find('=');
    if (equals == std::string_view::npos || Trim(content.substr(0, equals)).empty())
        return line;
    line.kind = Kind::Entry;
    line.name = Trim(content.substr(0, equals));
    line.value = Trim(content.substr(equals + 1));
    return line;
}

// Every line of the text, with the section it belongs to; the lines before the first
// section belong to none.
struct Entry {
    Line line;
    // Tells lines before the first header from lines under "[]", since both have an empty section
    // name.
    bool sectioned = false;
    std::string_view section;

    bool In(std::string_view name) const { return sectioned && line.kind != Kind::Section && SameName(section, name); }
};

std::vector<Entry> Lines(std::string_view text)
{
    std::vector<Entry> lines;
    std::string_view section;
    bool inSection = false;
    // Parse sets next beyond position, so the loop ends, and a final LF adds no empty line.
    for (std::size_t position = 0; position < text.size();) {
        auto const line = Parse(text, position);
        if (line.kind == Kind::Section) {
            section = line.name;
            inSection = true;
        }
        lines.push_back(Entry { line, inSection, section });
        position = line.next;
    }
    return lines;
}

std::string Unquoted(std::string_view value)
{
    // Removes one pair of quotes, which lets a value keep its outer blanks; the size test leaves a
    // lone quote as it is.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

void AddOnce(std::vector<std::string>& names, std::string_view name)
{
    // The first spelling met is the one listed.
    if (std::none_of(names.begin(), names.end(), [name](std::string const& known) { return SameName(known, name); }))
        names.emplace_back(name);
}

// The text with the lines for which drop is true left out.
template <class Drop>
std::string Without(std::string_view text, Drop drop)
{
    std::string result;
    result.reserve(text.size());
    for (auto const& entry : Lines(text)) {
        // Copies the line with its own ending, so when nothing is dropped the result equals the
        // text and ChangeProfile skips the rewrite.
        if (!drop(entry))
            result.append(text.substr(entry.line.begin, entry.line.next - entry.line.begin));
    }
    return result;
}

bool HasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

}

std::optional<std::string> Find(std::string_view text, std::string_view section, std::string_view key)
{
    // Sections of the same name are searched as one, and the first matching key in the text wins.
    for (auto const& entry : Lines(text)) {
        if (entry.line.kind == Kind::Entry && entry.In(section) && SameName(entry.line.name, key))
            return Unquoted(entry.line.value);
    }
    return std::nullopt;
}

std::vector<std::string> SectionNames(std::string_view text)
{
    std::vector<std::string> names;
    for (auto const& entry : Lines(text)) {
        if (entry.line.kind == Kind::Section)
            AddOnce(names, entry.line.name);
    }
    return names;
}

std::vector<std::string> KeyNames(std::string_view text, std::string_view section)
{
    std::vector<std::string> names;
    for (auto const& entry : Lines(text)) {
        if (entry.line.kind == Kind::Entry && entry.In(section))
            AddOnce(names, entry.line.name);
    }
    return names;
}

bool CanWriteSection(std::string_view section)
{
    // Parse would end the name at the first closing bracket, so the header would read back under
    // another name.
    return !HasLineBreak(section) && section.find(']') == std::string_view::npos;
}

bool CanWriteKey(std::string_view key)
{
    // An equals sign would cut the key short when read back, and a leading bracket or semicolon
    // would turn the line into a header or a comment.
    return !HasLineBreak(key) && key.find('=') == std::string_view::npos && !Trim(key).empty()
        && Trim(key).front() != '[' && Trim(key).front() != ';';
}

bool CanWriteValue(std::string_view value)
{
    return !HasLineBreak(value);
}

std::string SetValue(std::string_view text, std::string_view section, std::string_view key, std::string_view value)
{
    auto const lines = Lines(text);
    // The first section of the name, and where its lines end.
    std::optional<std::size_t> header;
    // Moves past each entry but not past blank lines or comments, so a new key goes right after
    // the section's last entry and whatever trails the section stays below it.
    std::size_t insertAt = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto const& line = lines[i].line;
        if (!header) {
            if (line.kind == Kind::Section && SameName(line.name, section)) {
                header = i;
                insertAt = line.next;
            }
            continue;
        }
        // A later section of the same name is not looked at. Find still returns the new value,
        // because the first section comes first there too.
        if (line.kind == Kind::Section)
            break;
        if (line.kind != Kind::Entry)
            continue;
        insertAt = line.next;
        if (!SameName(line.name, key))
            continue;
        // The key keeps its spelling and its line its end.
        auto const contentEnd = line.end > line.begin && text[line.end - 1] == '\r' ? line.end - 1 : line.end;
        // Blanks around the name and the old value go: setting "  Key = old\r\n" to "new" gives
        // "Key=new\r\n".
        std::string result(text.substr(0, line.begin));
        result.append(line.name).append("=").append(value);
        result.append(text.substr(contentEnd));
        return result;
    }
    std::string const entry = std::string(key) + "=" + std::string(value) + std::string(kLineEnd);
    std::string result(text.substr(0, header ? insertAt : text.size()));
    // Without this the new line would run on from an unfinished last one: adding y=2 to "[a]\nx=1"
    // gives "[a]\nx=1\r\ny=2\r\n".
    if (!result.empty() && result.back() != '\n')
        result.append(kLineEnd);
    if (!header)
        result.append("[").append(section).append("]").append(kLineEnd);
    result.append(entry);
    if (header)
        result.append(text.substr(insertAt));
    return result;
}

std::string RemoveKey(std::string_view text, std::string_view section, std::string_view key)
{
    // Drops duplicates too, in every section of that name; otherwise Find would turn up the next
    // copy after a removal.
    return Without(text, [&](Entry const& entry) {
        return entry.line.kind == Kind::Entry && entry.In(section) && SameName(entry.line.name, key);
    });
}

std::string RemoveSection(std::string_view text, std::string_view section)
{
    return Without(text, [&](Entry const& entry) {
        // In is false for headers, so they are compared by their own name. Comments and blank
        // lines within the section go with it.
        return entry.line.kind == Kind::Section ? SameName(entry.line.name, section) : entry.In(section);
    });
}

}
