#pragma once

#include "engine/SubString.h"
#include "framework/core/BasicSet.h"

#include <type_traits>
#include <utility>

// A table from keywords to ids, looked up without regard to the case of A to Z,
// so that a message handler can switch on a number. Tables are filled once by
// static initialisers; a keyword that the table does not hold gives the default
// id, all ones unless the table sets another (an enumeration used as the id type
// declares its underlying type, so that all ones is one of its values).
template <typename T>
class KeywordIds {
public:
    // One entry.
    struct KeywordId {
        SubString keyword;
        T id;
    };

    // Orders entries by keyword without regard to case; of two keywords one of
    // which begins the other, the shorter is less.
    struct Less {
        using is_transparent = void;
        bool operator()(KeywordId const& a, KeywordId const& b) const { return a.keyword.CompareNoCase(b.keyword) < 0; }
        bool operator()(KeywordId const& a, SubString const& b) const { return a.keyword.CompareNoCase(b) < 0; }
        bool operator()(SubString const& a, KeywordId const& b) const { return a.CompareNoCase(b.keyword) < 0; }
    };

    using Entries = Ravo::Omk::BasicSet<KeywordId, Less>;

    // An empty table whose default id is all ones.
    KeywordIds()
        : m_defaultId(AllOnes())
    {
    }

    // Sets the id that Find returns for keywords not in the table.
    void SetDefaultId(T id) { m_defaultId = id; }
    // The id that Find returns for keywords not in the table.
    T DefaultId() const { return m_defaultId; }

    // Adds the keyword with its id; a keyword already present keeps its first id.
    void Add(SubString const& keyword, T id) { Insert(KeywordId { keyword, id }); }
    // Inserts the entry unless its keyword is present; the entry's position and
    // whether it was inserted.
    std::pair<typename Entries::iterator, bool> Insert(KeywordId const& entry) { return m_entries.insert(entry); }

    // The id of the keyword with the same characters, without regard to case, and
    // the same length; the default id when there is none.
    T Find(SubString const& keyword) const
    {
        auto const found = m_entries.find(keyword);
        return found == m_entries.end() ? m_defaultId : found->id;
    }

private:
    static constexpr T AllOnes()
    {
        if constexpr (std::is_enum_v<T>)
            return static_cast<T>(static_cast<std::underlying_type_t<T>>(-1));
        else
            return static_cast<T>(-1);
    }

    Entries m_entries;
    T m_defaultId;
};
