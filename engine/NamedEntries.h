#pragma once

#include "framework/core/BasicVector.h"
#include "framework/core/String.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

// A name as entries compare it: characters without a NUL among them.
struct EntryName {
    char const* text = nullptr;
    std::uint32_t length = 0;
};

// The string's characters in front of its first NUL.
inline EntryName NameOf(Ravo::Omk::String const& name)
{
    char const* text = name.CStr();
    void const* nul = std::memchr(text, 0, name.Length());
    return {text, nul ? static_cast<std::uint32_t>(static_cast<char const*>(nul) - text) : name.Length()};
}

// Entries that another store owns: removing or clearing them deletes nothing.
struct KeptElsewhere {
    template <class Entry>
    void operator()(Entry*) const
    {
    }
};

// The entries at positions 0 to n - 1 of a list, found by their names without regard to
// the case of A to Z through a hash of the folded name. Entries of equal names are
// chained in the order of their positions. The names come from a function of the
// position, `nameAt`.
class NameIndex {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;

    bool IsEmpty() const { return m_slots.empty(); }

    // Indexes the positions [0, count) afresh.
    template <class NameAt>
    void Rebuild(std::uint32_t count, NameAt const& nameAt)
    {
        std::size_t slots = kFirstSlots;
        while (slots < 2 * std::size_t(count))
            slots *= 2;
        m_slots.assign(slots, Slot());
        m_nextOfName.assign(count, kNone);
        m_used = 0;
        for (std::uint32_t position = 0; position < count; ++position)
            Index(position, nameAt);
    }

    // Indexes the next position, which is the number of positions indexed so far.
    template <class NameAt>
    void Add(NameAt const& nameAt)
    {
        EntryName const name = nameAt(static_cast<std::uint32_t>(m_nextOfName.size()));
        AddNamed(name, Hash(name), nameAt);
    }

    // The first position of that name; when there is none, the next position is
    // indexed under the name and kNone returned.
    template <class NameAt>
    std::uint32_t FindOrAdd(EntryName name, NameAt const& nameAt)
    {
        std::uint32_t const hash = Hash(name);
        std::uint32_t const first = First(name, hash, nameAt);
        if (first == kNone)
            AddNamed(name, hash, nameAt);
        return first;
    }

    // The first position of that name, or kNone.
    template <class NameAt>
    std::uint32_t First(EntryName name, NameAt const& nameAt) const
    {
        return First(name, Hash(name), nameAt);
    }

    // The next position of the same name as the position, or kNone.
    std::uint32_t Next(std::uint32_t position) const { return m_nextOfName[position]; }

    void Clear()
    {
        m_slots.clear();
        m_nextOfName.clear();
        m_used = 0;
    }

    static bool SameName(EntryName a, EntryName b)
    {
        if (a.length != b.length)
            return false;
        auto const* x = reinterpret_cast<unsigned char const*>(a.text);
        auto const* y = reinterpret_cast<unsigned char const*>(b.text);
        for (std::uint32_t i = 0; i < a.length; ++i)
            if (Fold(x[i]) != Fold(y[i]))
                return false;
        return true;
    }

private:
    static constexpr std::size_t kFirstSlots = 16;

    // One name: its hash, its first and its last position.
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t first = kNone;
        std::uint32_t last = kNone;
    };

    static unsigned char Fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c; }

    // FNV-1a over the folded characters.
    static std::uint32_t Hash(EntryName name)
    {
        std::uint32_t hash = 2166136261u;
        auto const* c = reinterpret_cast<unsigned char const*>(name.text);
        for (std::uint32_t i = 0; i < name.length; ++i)
            hash = (hash ^ Fold(c[i])) * 16777619u;
        return hash;
    }

    // The first position of the name, which has that hash, or kNone.
    template <class NameAt>
    std::uint32_t First(EntryName name, std::uint32_t hash, NameAt const& nameAt) const
    {
        if (m_slots.empty())
            return kNone;
        std::size_t const mask = m_slots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot const& slot = m_slots[i];
            if (slot.first == kNone)
                return kNone;
            if (slot.hash == hash && SameName(nameAt(slot.first), name))
                return slot.first;
        }
    }

    // Indexes the next position under the name, which has that hash.
    template <class NameAt>
    void AddNamed(EntryName name, std::uint32_t hash, NameAt const& nameAt)
    {
        if ((m_used + 1) * 2 > m_slots.size())
            Grow();
        std::uint32_t const position = static_cast<std::uint32_t>(m_nextOfName.size());
        m_nextOfName.push_back(kNone);
        Place(position, name, hash, nameAt);
    }

    // Doubles the slots; the names keep their chains.
    void Grow()
    {
        std::vector<Slot> old(std::max(kFirstSlots, 2 * m_slots.size()));
        old.swap(m_slots);
        std::size_t const mask = m_slots.size() - 1;
        for (Slot const& slot : old) {
            if (slot.first == kNone)
                continue;
            std::size_t i = slot.hash & mask;
            while (m_slots[i].first != kNone)
                i = (i + 1) & mask;
            m_slots[i] = slot;
        }
    }

    // Adds the position to the index, which has room for a new name.
    template <class NameAt>
    void Index(std::uint32_t position, NameAt const& nameAt)
    {
        EntryName const name = nameAt(position);
        Place(position, name, Hash(name), nameAt);
    }

    // Puts the position under its name: in a free slot for a new name, else at the end
    // of the name's chain.
    template <class NameAt>
    void Place(std::uint32_t position, EntryName name, std::uint32_t hash, NameAt const& nameAt)
    {
        std::size_t const mask = m_slots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = m_slots[i];
            if (slot.first == kNone) {
                slot = {hash, position, position};
                ++m_used;
                return;
            }
            if (slot.hash == hash && SameName(nameAt(slot.first), name)) {
                m_nextOfName[slot.last] = position;
                slot.last = position;
                return;
            }
        }
    }

    std::vector<Slot> m_slots;
    // Per position, the next position of its name, or kNone.
    std::vector<std::uint32_t> m_nextOfName;
    std::size_t m_used = 0;
};

// Entries (sections, keys) kept in the order they were added and found by their names
// without regard to the case of A to Z. Entry has Name() and LookupName(), the name as
// an EntryName. The index is made on the first search. Removing or clearing entries
// disposes of them with Disposer: by delete, unless another store owns them.
template <class Entry, class Disposer = std::default_delete<Entry>>
class NamedEntries {
public:
    // The entries of one name, in the order added.
    class NameRange {
    public:
        class Iterator {
        public:
            Iterator(NamedEntries const* entries, std::uint32_t position)
                : m_entries(entries)
                , m_position(position)
            {
            }
            Entry* operator*() const { return m_entries->m_list[m_position]; }
            Iterator& operator++()
            {
                m_position = m_entries->m_index.Next(m_position);
                return *this;
            }
            bool operator!=(Iterator const& other) const { return m_position != other.m_position; }

        private:
            NamedEntries const* m_entries;
            std::uint32_t m_position;
        };

        NameRange(NamedEntries const* entries, std::uint32_t first)
            : m_entries(entries)
            , m_first(first)
        {
        }
        Iterator begin() const { return Iterator(m_entries, m_first); }
        Iterator end() const { return Iterator(m_entries, NameIndex::kNone); }

    private:
        NamedEntries const* m_entries;
        std::uint32_t m_first;
    };

    NamedEntries() = default;
    NamedEntries(NamedEntries const&) = delete;
    NamedEntries& operator=(NamedEntries const&) = delete;
    ~NamedEntries() { Clear(); }

    // The entries in the order they were added.
    Ravo::Omk::BasicVector<Entry*> const& List() const { return m_list; }

    // The first entry of that name (in the order added), or null.
    Entry* Find(Ravo::Omk::String const& name) const
    {
        std::uint32_t const first = FirstNamed(NameOf(name));
        return first == NameIndex::kNone ? nullptr : m_list[first];
    }
    Entry* Find(EntryName name) const
    {
        std::uint32_t const first = FirstNamed(name);
        return first == NameIndex::kNone ? nullptr : m_list[first];
    }

    // The entries of that name, in the order added.
    NameRange EntriesNamed(Ravo::Omk::String const& name) const { return NameRange(this, FirstNamed(NameOf(name))); }

    // The first entry of that name; when there is none, the one that `make`() returns,
    // taken and added at the end.
    template <class Make>
    Entry* FindOrAppend(EntryName name, Make const& make)
    {
        if (m_index.IsEmpty() && !m_list.empty())
            m_index.Rebuild(static_cast<std::uint32_t>(m_list.size()), NameAt());
        std::uint32_t const first = m_index.FindOrAdd(name, NameAt());
        if (first != NameIndex::kNone)
            return m_list[first];
        m_list.push_back(make());
        return m_list.back();
    }

    // Takes the entry and adds it at the end; returns it.
    Entry* Append(Entry* entry)
    {
        m_list.push_back(entry);
        if (!m_index.IsEmpty())
            m_index.Add(NameAt());
        return entry;
    }

    // Removes the entry and disposes of it.
    void Remove(Entry* entry)
    {
        for (std::size_t i = 0; i < m_list.size(); ++i) {
            if (m_list[i] == entry) {
                m_list.erase(m_list.begin() + static_cast<std::ptrdiff_t>(i));
                m_index.Clear();
                break;
            }
        }
        Disposer()(entry);
    }

    // Disposes of every entry.
    void Clear()
    {
        for (Entry* entry : m_list)
            Disposer()(entry);
        m_list.clear();
        m_index.Clear();
    }

private:
    auto NameAt() const
    {
        return [this](std::uint32_t position) { return m_list[position]->LookupName(); };
    }

    std::uint32_t FirstNamed(EntryName name) const
    {
        if (m_list.empty())
            return NameIndex::kNone;
        if (m_index.IsEmpty())
            m_index.Rebuild(static_cast<std::uint32_t>(m_list.size()), NameAt());
        return m_index.First(name, NameAt());
    }

    Ravo::Omk::BasicVector<Entry*> m_list;
    mutable NameIndex m_index;
};

// A named section of keys, as configuration files hold them. Key has Name(), Value()
// and LookupName(); KeyDisposer disposes of them as for NamedEntries.
template <class Key, class KeyDisposer = std::default_delete<Key>>
class NamedSection {
public:
    using Keys = NamedEntries<Key, KeyDisposer>;

    explicit NamedSection(Ravo::Omk::String const& name)
        : m_name(name)
    {
    }

    Ravo::Omk::String const& Name() const { return m_name; }
    EntryName LookupName() const { return NameOf(m_name); }
    Keys& GetKeys() { return m_keys; }
    Keys const& GetKeys() const { return m_keys; }

private:
    Ravo::Omk::String m_name;
    Keys m_keys;
};

// `value` = the value of the first key of that name in the section of that name;
// false, with `value` emptied, when either is missing.
template <class Sections>
bool FindNamedValue(Sections const& sections, Ravo::Omk::String const& section, Ravo::Omk::String const& key,
                    Ravo::Omk::String& value)
{
    auto const* found = sections.Find(section);
    auto const* entry = found ? found->GetKeys().Find(key) : nullptr;
    if (!entry) {
        value = Ravo::Omk::String();
        return false;
    }
    value = entry->Value();
    return true;
}
