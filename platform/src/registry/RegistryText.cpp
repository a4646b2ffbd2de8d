/*
 * Turns the registry file's text into a Document and back, and finds keys and values in it. Parse
 * goes line by line: a section line selects a key, and the value lines after it are read by
 * ReadValue and added to that key. A line that cannot be read becomes a numbered fault and parsing
 * goes on. Format is the way back and escapes exactly what ReadQuoted unescapes. Paths are
 * compared component by component, and names without regard to case.
 */
#include "registry/RegistryText.h"

#include "core/Settings.h"

#include <algorithm>
#include <optional>

namespace plat::registry {

namespace {

constexpr std::string_view kHives[] = { "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE" };

// The next component of a path and the rest behind its backslash.
std::string_view NextComponent(std::string_view& path)
{
    // "A\B" yields "A" and leaves "B" in the caller's view. "A\" yields "A" and leaves nothing,
    // just as "A" does, so the loops over components do not notice a backslash at the end.
    auto const end = path.find('\\');
    auto const component = path.substr(0, end);
    path = end == std::string_view::npos ? std::string_view {} : path.substr(end + 1);
    return component;
}

std::string_view UpToNul(std::string_view text)
{
    // Without a NUL, find gives npos and the whole text is kept. Callers receive values as
    // NUL-terminated strings, so cutting here makes the stored length the one they see.
    return text.substr(0, text.find('\0'));
}

// Why a section's path cannot be a key, or nothing.
std::optional<std::string> PathFault(std::string_view path)
{
    std::string_view rest = path;
    std::string_view const hive = NextComponent(rest);
    // An empty path already fails here, so back() below is not called on an empty view.
    if (std::none_of(std::begin(kHives), std::end(kHives), [&](std::string_view name) { return EqualNoCase(name, hive); }))
        return "the key is not under HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE";
    // Needs its own test, because NextComponent hides a backslash at the end from the loop below.
    if (path.back() == '\\')
        return "the key's path ends with a backslash";
    while (!rest.empty()) {
        if (NextComponent(rest).empty())
            return "the key's path has an empty name";
    }
    return std::nullopt;
}

struct Quoted {
    std::string text;
    // The part of the line behind the closing quote.
    std::string_view rest;
};

// A quoted text at the start of the line; the fault's reason when it is not one.
std::optional<Quoted> ReadQuoted(std::string_view line, std::string& fault)
{
    if (line.empty() || line.front() != '"') {
        fault = "a quote is missing";
        return std::nullopt;
    }
    Quoted quoted;
    // Starts behind the opening quote. In "a\"b"=, the escaped quote is taken as text, the next
    // bare quote ends it, the result is a"b and the rest is =.
    for (std::size_t i = 1; i < line.size(); ++i) {
        char const c = line[i];
        if (c == '"') {
            quoted.rest = line.substr(i + 1);
            return quoted;
        }
        if (c == '\\') {
            if (i + 1 == line.size() || (line[i + 1] != '\\' && line[i + 1] != '"')) {
                fault = "a backslash stands before neither a backslash nor a quote";
                return std::nullopt;
            }
            ++i;
            quoted.text += line[i];
            continue;
        }
        quoted.text += c;
    }
    fault = "a quoted text does not end";
    return std::nullopt;
}

// A value line, '@' or a quoted name, '=', a quoted text.
std::optional<Value> ReadValue(std::string_view line, std::string& fault)
{
    Value value;
    std::string_view rest;
    // Parse has left out blank lines, so there is a first character. After '@' the name stays
    // empty, which is how the default value is held.
    if (line.front() == '@') {
        rest = line.substr(1);
    } else {
        auto name = ReadQuoted(line, fault);
        if (!name)
            return std::nullopt;
        value.name = UpToNul(name->text);
        // An empty quoted name would be mistaken for the default value, so it is refused.
        if (value.name.empty()) {
            fault = "a value's name is empty (the default value is @)";
            return std::nullopt;
        }
        rest = name->rest;
    }
    if (rest.empty() || rest.front() != '=') {
        fault = "'=' does not follow the value's name";
        return std::nullopt;
    }
    auto data = ReadQuoted(rest.substr(1), fault);
    if (!data)
        return std::nullopt;
    // Even a blank behind the closing quote is a fault, since Format could not write it back.
    if (!data->rest.empty()) {
        fault = "text follows the value's closing quote";
        return std::nullopt;
    }
    value.data = UpToNul(data->text);
    return value;
}

void AddValue(Key& key, Value value)
{
    // When a name occurs twice in a key, the later data wins, while the place and spelling of the
    // first line stay.
    if (Value* existing = FindValue(key, value.name))
        existing->data = std::move(value.data);
    else
        key.values.push_back(std::move(value));
}

void AppendQuoted(std::string& text, std::string_view quoted)
{
    text += '"';
    for (char const c : quoted) {
        // C:\Game is written as "C:\\Game", which ReadQuoted turns back into C:\Game.
        if (c == '\\' || c == '"')
            text += '\\';
        text += c;
    }
    text += '"';
}

}

bool SamePath(std::string_view a, std::string_view b)
{
    // Runs until both paths are used up. When one is shorter, its next component is empty and
    // differs from the other's name: "A" against "A\B" ends by comparing "" with "B".
    while (!a.empty() || !b.empty()) {
        if (!EqualNoCase(NextComponent(a), NextComponent(b)))
            return false;
    }
    return true;
}

bool IsWithin(std::string_view path, std::string_view ancestor)
{
    // Whole components are compared, so A\Game2 is not within A\Game, though the text begins
    // alike. A path is within itself.
    while (!ancestor.empty()) {
        if (path.empty() || !EqualNoCase(NextComponent(path), NextComponent(ancestor)))
            return false;
    }
    return true;
}

Key* Document::FindKey(std::string_view path)
{
    // The pointer leads into the keys vector and must not be used after a key has been added or
    // removed.
    auto const found = std::find_if(keys.begin(), keys.end(), [&](Key const& key) { return SamePath(key.path, path); });
    return found == keys.end() ? nullptr : &*found;
}

Key const* Document::FindKey(std::string_view path) const
{
    // The search itself changes nothing, and the result is const again for the caller.
    return const_cast<Document*>(this)->FindKey(path);
}

bool Document::HasKey(std::string_view path) const
{
    // The hives always exist.
    if (path.find('\\') == std::string_view::npos
        && std::any_of(std::begin(kHives), std::end(kHives), [&](std::string_view hive) { return EqualNoCase(hive, path); }))
        return true;
    // A key exists when a section stands at it or anywhere below it:
    // [HKEY_CURRENT_USER\Software\Game] alone makes HKEY_CURRENT_USER\Software exist, although
    // FindKey finds no section for that.
    return std::any_of(keys.begin(), keys.end(), [&](Key const& key) { return IsWithin(key.path, path); });
}

Value* FindValue(Key& key, std::string_view name)
{
    auto const found = std::find_if(key.values.begin(), key.values.end(), [&](Value const& value) { return EqualNoCase(value.name, name); });
    return found == key.values.end() ? nullptr : &*found;
}

Value const* FindValue(Key const& key, std::string_view name)
{
    return FindValue(const_cast<Key&>(key), name);
}

Document Parse(std::string_view text)
{
    Document document;
    // Points into document.keys, which may move when a key is added; it is therefore set again at
    // each accepted section.
    Key* current = nullptr;
    // A faulty section's values are left out with it.
    bool skipping = false;
    std::size_t number = 0;
    while (!text.empty()) {
        ++number;
        auto const end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view {} : text.substr(end + 1);
        auto const fault = [&](std::string_view reason) {
            document.faults.push_back("line " + std::to_string(number) + ": " + std::string(reason));
        };
        if (line.size() > kMaxLineBytes) {
            fault("the line is longer than " + std::to_string(kMaxLineBytes) + " bytes");
            continue;
        }
        // Accepts lines that end in CR LF as well as LF.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.find_first_not_of(" \t") == std::string_view::npos)
            continue;

        if (line.front() == '[') {
            // Set before the checks and cleared only when the path is accepted, so each way out
            // with a fault leaves the section's values skipped.
            skipping = true;
            // A lone "[" fails here, since its last character is not ']'. The line therefore has
            // at least two characters when the brackets are cut off below.
            if (line.back() != ']') {
                fault("a section's name does not end with ']'");
                continue;
            }
            std::string_view const path = UpToNul(line.substr(1, line.size() - 2));
            if (auto const reason = PathFault(path)) {
                fault(*reason);
                continue;
            }
            skipping = false;
            // A section that appears again adds its values to the first one, so the document holds
            // a single entry for each path.
            current = document.FindKey(path);
            if (current == nullptr)
                current = &document.keys.emplace_back(Key { std::string(path), {} });
            continue;
        }
        if (skipping)
            continue;
        // Reached only before the first section line, as a faulty section sets skipping.
        if (current == nullptr) {
            fault("a value stands before the first key");
            continue;
        }
        std::string reason;
        if (auto value = ReadValue(line, reason))
            AddValue(*current, std::move(*value));
        else
            fault(reason);
    }
    return document;
}

std::string Format(Document const& document)
{
    std::string text;
    for (Key const& key : document.keys) {
        // Puts an empty line between sections but none at the start; Parse passes over it.
        if (!text.empty())
            text += '\n';
        // The section line is written even for a key without values, so a key that was just
        // created is still there when the file is read again.
        text += '[' + key.path + "]\n";
        for (Value const& value : key.values) {
            // The empty name is the default value and gives @="data"; written as "" it would be
            // refused by ReadValue.
            if (value.name.empty())
                text += '@';
            else
                AppendQuoted(text, value.name);
            text += '=';
            AppendQuoted(text, value.data);
            text += '\n';
        }
    }
    return text;
}

}
