#pragma once

#include "engine/ConfigFile.h"
#include "engine/Fragment.h"
#include "engine/NamedEntries.h"
#include "framework/core/BasicVector.h"
#include "framework/core/String.h"
#include "framework/storage/Path.h"

#include <cstdint>
#include <vector>

// One script file in memory: named sections whose keys may repeat, in file order,
// each key holding its value text and, once parsed, the value as fragments. The
// line syntax is that of Config; values are in the message syntax. Names compare
// without regard to the case of A to Z.
class Script {
public:
    class Key;
    class Section;

    // The callback of the key walks.
    class KeyEnumerator {
    public:
        virtual ~KeyEnumerator() = default;
        // Called once per key with its value text and its parsed value, which belong to
        // the Script. Returns false to stop the walk; the base returns true.
        virtual bool OnKey(Key& key, Ravo::Omk::String const& value, Ravo::Omk::BasicVector<Fragment>& fragments);
    };

    // No sections, empty path.
    Script();
    Script(Script const&) = delete;
    Script& operator=(Script const&) = delete;
    // Deletes every section, key and fragment list.
    virtual ~Script();

    // Replaces the contents with those of the file. With parseNow every value is
    // parsed at once, and a value that does not parse ends the load with false (the
    // parser has reported it; what was read so far stays); the fragments of the
    // values that parse are made on first use either way. False as Config::Load
    // otherwise. The path is recorded only on success.
    virtual bool Load(Ravo::Omk::Path const& path, bool parseNow);
    // Writes the contents (value texts) to the file as Config::Save does; false after
    // a report when the file cannot be written, the old file then being kept.
    virtual bool Save(Ravo::Omk::Path const& path);

    // `value` = the value text of the first key of that name; false, with `value`
    // emptied, when the section or the key is missing.
    bool GetValue(Ravo::Omk::String const& section, Ravo::Omk::String const& key, Ravo::Omk::String& value) const;
    // `fragments` = the parsed value of the first key of that name (owned by the
    // Script, valid until it is reloaded or destroyed), parsing it on first use.
    // False, with `fragments` null, when the section or the key is missing or the
    // value does not parse (the parser reports it, on every request).
    bool GetFragments(Ravo::Omk::String const& section, Ravo::Omk::String const& key,
                      Ravo::Omk::BasicVector<Fragment>*& fragments);
    // Calls OnKey for every key of the section in file order. False for a missing
    // section (no call), and after reporting a value that does not parse.
    bool EnumerateKeys(Ravo::Omk::String const& section, KeyEnumerator& enumerator);
    // The same for the keys of that name only; true without a call when there is none.
    bool EnumerateKey(Ravo::Omk::String const& section, Ravo::Omk::String const& key, KeyEnumerator& enumerator);

    // The file of the last successful Load or Save; empty before.
    Ravo::Omk::Path const& GetPath() const { return m_path; }

private:
    class Reader;
    class CheckedValues;
    class SectionKeys;

    // Objects made in blocks rather than one by one, which stay where they are made.
    template <class T>
    class BlockStore {
    public:
        template <class... Arguments>
        T* Add(Arguments&&... arguments);
        void Clear() { m_blocks.clear(); }
        template <class Visit>
        void ForEach(Visit const& visit)
        {
            for (std::vector<T>& block : m_blocks)
                for (T& object : block)
                    visit(object);
        }

    private:
        std::vector<std::vector<T>> m_blocks;
    };

    using Sections = NamedEntries<Section, KeptElsewhere>;

    // Frees the keys and the strings made for them.
    void ClearKeys();

    // Parses the key's value when needed and calls OnKey. Sets `stop` when OnKey
    // asked to stop; false after reporting a value that does not parse.
    static bool Visit(Key& key, KeyEnumerator& enumerator, bool& stop);

    // The file's bytes: the names and values of the sections and keys are windows on them.
    ConfigFile::Contents m_text;
    BlockStore<Key> m_keys;
    // True once a key or its strings may have been handed out: until then no key has
    // strings to free.
    mutable bool m_keysHandedOut = false;
    BlockStore<Section> m_sectionStore;
    Sections m_sections;
    Ravo::Omk::Path m_path;
};

// One key line of a script. Its name and value are windows on the script's text and
// become Strings when first asked for.
class Script::Key {
public:
    Ravo::Omk::String const& Name() const;
    // The value text as read.
    Ravo::Omk::String const& Value() const;
    // The parsed value; empty until parsed and for an empty value.
    Ravo::Omk::BasicVector<Fragment>& Fragments() { return Made().fragments; }

    // The name as the section's index compares it.
    EntryName LookupName() const { return {m_nameText, m_nameLength}; }

    // A key as the script's reader makes it.
    Key(EntryName name, EntryName value)
        : m_nameText(name.text)
        , m_valueText(value.text)
        , m_nameLength(name.length)
        , m_valueLength(value.length)
    {
    }

private:
    friend class Script;

    // The strings and the parsed value, made on first use.
    struct Strings {
        Ravo::Omk::String name;
        Ravo::Omk::String value;
        Ravo::Omk::BasicVector<Fragment> fragments;
        bool nameMade = false;
        bool valueMade = false;
        bool parsed = false;
    };

    EntryName ValueText() const { return {m_valueText, m_valueLength}; }
    Strings& Made() const;

    // Parses the value unless it has been parsed; an empty value parses to no
    // fragments. False after the parser has reported an error; the fragments are
    // then empty and the next call parses again.
    bool Parse();

    // The name and the value: windows on the script's text.
    char const* m_nameText;
    char const* m_valueText;
    std::uint32_t m_nameLength;
    std::uint32_t m_valueLength;
    // The next key of the same section.
    Key* m_nextInSection = nullptr;
    // Made on first use; the script frees them.
    mutable Strings* m_made = nullptr;
};
