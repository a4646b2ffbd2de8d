#include "engine/TextLocale.h"

#include "engine/ConfigFile.h"
#include "framework/core/BasicVector.h"

#include <plat/codepage.h>

#include <cstdint>
#include <string>

using Ravo::Omk::Path;
using Ravo::Omk::String;

namespace {

// The mark in front of a UTF-16 little-endian file.
constexpr unsigned char kMark[2] = { 0xFF, 0xFE };

// Hands each pair of the characters to store(key, text) as ranges [begin, end). A
// pair is a key and a text, each up to the next NUL character or the end of the
// data; fewer than three characters left never form a pair, and a text that would
// start beyond the end is empty.
template <class Unit, class Store>
void ReadPairs(Unit const* characters, std::uint32_t count, Store store)
{
    auto const runEnd = [&](std::uint32_t from) {
        while (from < count && characters[from] != 0)
            ++from;
        return from;
    };
    std::uint32_t position = 0;
    while (count - position >= 3) {
        std::uint32_t const keyEnd = runEnd(position);
        std::uint32_t const textBegin = keyEnd < count ? keyEnd + 1 : count;
        std::uint32_t const textEnd = runEnd(textBegin);
        store(position, keyEnd, textBegin, textEnd);
        position = textEnd < count ? textEnd + 1 : count;
    }
}

}

TextLocale::TextLocale() = default;

TextLocale::~TextLocale() = default;

bool TextLocale::GetText(String const& key, String& text) const
{
    auto const found = m_texts.find(key);
    if (found == m_texts.end()) {
        text = String();
        return false;
    }
    text = found->second;
    return true;
}

bool TextLocale::Load(Path const& path)
{
    m_texts.clear();
    ConfigFile::Contents contents;
    if (ConfigFile::Read(path, contents) != ConfigFile::ReadResult::kRead)
        return false;

    std::uint32_t const size = contents.Size();
    auto const* bytes = reinterpret_cast<unsigned char const*>(contents.data());
    // Existing keys keep their spelling and take the later text.
    auto const store = [this](String const& key, String const& text) { m_texts[key] = text; };

    if (size >= 2 && bytes[0] == kMark[0] && bytes[1] == kMark[1]) {
        // A last odd byte is no whole unit and is ignored.
        Ravo::Omk::BasicVector<std::uint16_t> units((size - 2) / 2);
        for (std::uint32_t i = 0; i < units.Size(); ++i)
            units[i] = static_cast<std::uint16_t>(bytes[2 + 2 * i] | bytes[3 + 2 * i] << 8);
        auto const ansi = [&](std::uint32_t begin, std::uint32_t end) {
            std::string const text = plat::Utf16ToAnsi(units.data() + begin, end - begin, kReplacement);
            return String().Assign(text.data(), static_cast<std::uint32_t>(text.size()));
        };
        ReadPairs(units.data(), units.Size(),
                  [&](std::uint32_t keyBegin, std::uint32_t keyEnd, std::uint32_t textBegin, std::uint32_t textEnd) {
                      store(ansi(keyBegin, keyEnd), ansi(textBegin, textEnd));
                  });
    } else {
        char const* const characters = contents.data();
        ReadPairs(characters, size,
                  [&](std::uint32_t keyBegin, std::uint32_t keyEnd, std::uint32_t textBegin, std::uint32_t textEnd) {
                      store(String().Assign(characters + keyBegin, keyEnd - keyBegin),
                            String().Assign(characters + textBegin, textEnd - textBegin));
                  });
    }
    m_path = path;
    return true;
}

bool TextLocale::Save(Path const& path)
{
    if (path.m_name.IsEmpty())
        return false;
    ConfigFile::Contents bytes;
    for (auto const& [key, text] : m_texts) {
        bytes.insert(bytes.end(), key.CStr(), key.CStr() + key.Length() + 1);
        bytes.insert(bytes.end(), text.CStr(), text.CStr() + text.Length() + 1);
    }
    if (!ConfigFile::Write(path, bytes.data(), static_cast<std::uint32_t>(bytes.size())))
        return false;
    m_path = path;
    return true;
}
