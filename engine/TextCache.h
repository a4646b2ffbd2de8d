#pragma once

#include "framework/core/String.h"

#include <cstdint>
#include <cstring>

// Texts that repeat, kept with what the caller made of them: Entry has a String `text`
// and whatever else belongs to it. A text is found again as long as its String can
// take another owner. Two texts of one hash share a set; a third replaces the one used
// less lately.
template <class Entry>
class TextCache {
public:
    // The entry that holds the text, with `found` true; else the entry that the text
    // replaces, its `text` assigned and everything else left for the caller to renew.
    Entry& Get(char const* text, std::uint32_t length, bool& found)
    {
        std::uint32_t const set = Hash(text, length) % kSets;
        Entry* const ways = m_entries[set];
        for (unsigned way = 0; way < 2; ++way) {
            if (Holds(ways[way].text, text, length)) {
                m_lastWay[set] = static_cast<unsigned char>(way);
                found = true;
                return ways[way];
            }
        }
        unsigned const way = 1u - m_lastWay[set];
        m_lastWay[set] = static_cast<unsigned char>(way);
        ways[way].text.Assign(text, length);
        found = false;
        return ways[way];
    }

private:
    static constexpr std::uint32_t kSets = 61;

    static bool Holds(Ravo::Omk::String const& kept, char const* text, std::uint32_t length)
    {
        return kept.Length() == length && kept.IsShareable() && std::memcmp(kept.CStr(), text, length) == 0;
    }

    // The length and the characters at both ends pick the set; the comparison
    // confirms the text.
    static std::uint32_t Hash(char const* text, std::uint32_t length)
    {
        std::uint64_t front = 0;
        std::uint64_t back = 0;
        if (length >= 8) {
            std::memcpy(&front, text, 8);
            std::memcpy(&back, text + length - 8, 8);
        } else {
            std::memcpy(&front, text, length);
        }
        std::uint64_t const mixed = (front * 0x9E3779B97F4A7C15u) ^ (back * 0xC2B2AE3D27D4EB4Fu) ^ length;
        return static_cast<std::uint32_t>(mixed >> 32) ^ static_cast<std::uint32_t>(mixed);
    }

    Entry m_entries[kSets][2];
    unsigned char m_lastWay[kSets] = {};
};
