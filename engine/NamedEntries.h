#pragma once

#include "framework/core/BasicVector.h"
#include "framework/core/String.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Entries that another store owns: removing or clearing them deletes nothing.
struct KeptElsewhere {
    template <class Entry>
    void operator()(Entry*) const
    {
    }
};

// Entries (sections, keys) kept in the order they were added and found by their names
// without regard to the case of A to Z, through a hash of the folded name. Entries of
// equal names are chained in the order they were added. Entry has Name(). Removing or
// clearing entries disposes of them with Disposer: by delete, unless another store owns
// them.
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
                m_position = m_entries->m_nextOfName[m_position];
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
        Iterator end() const { return Iterator(m_entries, kNone); }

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
        Slot const* slot = FindSlot(name, Hash(name));
        return slot ? m_list[slot->first] : nullptr;
    }

    // The entries of that name, in the order added.
    NameRange EntriesNamed(Ravo::Omk::String const& name) const
    {
        Slot const* slot = FindSlot(name, Hash(name));
        return NameRange(this, slot ? slot->first : kNone);
    }

    // Takes the entry and adds it at the end; returns it.
    Entry* Append(Entry* entry)
    {
        if (m_list.empty()) {
            m_list.reserve(kFirstSlots / 2);
            m_nextOfName.reserve(kFirstSlots / 2);
        }
        m_list.push_back(entry);
        m_nextOfName.push_back(kNone);
        if ((m_used + 1) * 2 > m_slots.size())
            Rebuild(m_slots.empty() ? kFirstSlots : m_slots.size() * 2);
        else
            Index(static_cast<std::uint32_t>(m_list.size() - 1));
        return entry;
    }

    // Removes the entry and disposes of it.
    void Remove(Entry* entry)
    {
        for (std::size_t i = 0; i < m_list.size(); ++i) {
            if (m_list[i] == entry) {
                m_list.erase(m_list.begin() + static_cast<std::ptrdiff_t>(i));
                m_nextOfName.pop_back();
                Rebuild(m_slots.size());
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
        m_nextOfName.clear();
        m_slots.clear();
        m_used = 0;
    }

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;
    static constexpr std::size_t kFirstSlots = 16;

    // One name: its hash, its first and its last entry.
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t first = kNone;
        std::uint32_t last = kNone;
    };

    static unsigned char Fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c; }

    // FNV-1a over the folded characters in front of the first NUL, as names compare.
    static std::uint32_t Hash(Ravo::Omk::String const& name)
    {
        std::uint32_t hash = 2166136261u;
        for (auto const* c = reinterpret_cast<unsigned char const*>(name.CStr()); *c != 0; ++c)
            hash = (hash ^ Fold(*c)) * 16777619u;
        return hash;
    }

    static bool SameName(Ravo::Omk::String const& a, Ravo::Omk::String const& b)
    {
        auto const* x = reinterpret_cast<unsigned char const*>(a.CStr());
        auto const* y = reinterpret_cast<unsigned char const*>(b.CStr());
        for (;; ++x, ++y) {
            if (Fold(*x) != Fold(*y))
                return false;
            if (*x == 0)
                return true;
        }
    }

    Slot const* FindSlot(Ravo::Omk::String const& name, std::uint32_t hash) const
    {
        if (m_slots.empty())
            return nullptr;
        std::size_t const mask = m_slots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot const& slot = m_slots[i];
            if (slot.first == kNone)
                return nullptr;
            if (slot.hash == hash && SameName(m_list[slot.first]->Name(), name))
                return &slot;
        }
    }

    // Adds the entry at the position to the index, which has room for a new name.
    void Index(std::uint32_t position)
    {
        Ravo::Omk::String const& name = m_list[position]->Name();
        std::uint32_t const hash = Hash(name);
        std::size_t const mask = m_slots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = m_slots[i];
            if (slot.first == kNone) {
                slot = {hash, position, position};
                ++m_used;
                return;
            }
            if (slot.hash == hash && SameName(m_list[slot.first]->Name(), name)) {
                m_nextOfName[slot.last] = position;
                slot.last = position;
                return;
            }
        }
    }

    void Rebuild(std::size_t slots)
    {
        m_slots.assign(slots, Slot());
        m_used = 0;
        for (std::uint32_t position = 0; position < m_list.size(); ++position) {
            m_nextOfName[position] = kNone;
            Index(position);
        }
    }

    Ravo::Omk::BasicVector<Entry*> m_list;
    // Per entry, the position of the next entry of its name, or kNone.
    std::vector<std::uint32_t> m_nextOfName;
    std::vector<Slot> m_slots;
    std::size_t m_used = 0;
};

// A named section of keys, as configuration and script files hold them. Key has
// Name() and Value(); KeyDisposer disposes of them as for NamedEntries.
template <class Key, class KeyDisposer = std::default_delete<Key>>
class NamedSection {
public:
    using Keys = NamedEntries<Key, KeyDisposer>;

    explicit NamedSection(Ravo::Omk::String const& name)
        : m_name(name)
    {
    }

    Ravo::Omk::String const& Name() const { return m_name; }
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
