#pragma once

#include "framework/core/BasicList.h"
#include "framework/core/String.h"
#include "framework/core/TextHelpers.h"

#include <cstdint>

// The order of named entries (sections, keys) by their names without regard to the
// case of A to Z. It also compares an entry with a bare name, so that an index finds
// an entry by name without a probe entry.
template <class Entry>
struct NamedEntryLess {
    using is_transparent = void;

    bool operator()(Entry const* a, Entry const* b) const noexcept
    {
        return Ravo::Omk::StringLessNoCase(a->Name(), b->Name());
    }
    bool operator()(Entry const* a, Ravo::Omk::String const& b) const noexcept
    {
        return Ravo::Omk::StringLessNoCase(a->Name(), b);
    }
    bool operator()(Ravo::Omk::String const& a, Entry const* b) const noexcept
    {
        return Ravo::Omk::StringLessNoCase(a, b->Name());
    }
};

// Owned entries kept twice: in a list in the order they were added, and in an index
// ordered by name (a set for unique names, a multiset where names repeat; a multiset
// keeps entries of equal names in the order they were added). Entry has Name().
template <class Entry, class Index>
class NamedEntries {
public:
    NamedEntries() = default;
    NamedEntries(NamedEntries const&) = delete;
    NamedEntries& operator=(NamedEntries const&) = delete;
    ~NamedEntries() { Clear(); }

    // The entries in the order they were added.
    Ravo::Omk::BasicList<Entry*> const& List() const { return m_list; }

    // The first entry of that name (in the order added), or null.
    Entry* Find(Ravo::Omk::String const& name) const
    {
        auto const found = m_index.lower_bound(name);
        if (found == m_index.end() || m_index.key_comp()(name, *found))
            return nullptr;
        return *found;
    }

    // The entries of that name, in the order added, as an index range.
    auto EqualRange(Ravo::Omk::String const& name) const { return m_index.equal_range(name); }

    // Takes the entry and adds it at the end; returns it.
    Entry* Append(Entry* entry)
    {
        m_list.push_back(entry);
        m_index.insert(entry);
        return entry;
    }

    // Removes the entry and deletes it.
    void Remove(Entry* entry)
    {
        auto range = m_index.equal_range(entry->Name());
        for (auto it = range.first; it != range.second; ++it) {
            if (*it == entry) {
                m_index.erase(it);
                break;
            }
        }
        m_list.remove(entry);
        delete entry;
    }

    // Deletes every entry.
    void Clear()
    {
        m_index.clear();
        for (Entry* entry : m_list)
            delete entry;
        m_list.clear();
    }

private:
    Ravo::Omk::BasicList<Entry*> m_list;
    Index m_index;
};

// A named section of keys, as configuration and script files hold them. Key has
// Name() and Value().
template <class Key, class KeyIndex>
class NamedSection {
public:
    using Keys = NamedEntries<Key, KeyIndex>;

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
