/*
 * Keeps a script file as one block of text, with sections and keys as windows on it, and builds
 * Strings, name indexes and fragments only when they are asked for. Load passes the text through
 * ConfigReader to the Reader class, which appends each key line to the current section. A lookup
 * finds the section, then the key through that section's index, and the fragment calls parse the
 * value on demand. The windows are valid only while the text is, so a reload drops sections and
 * keys before it reads new text. Each public call that can reach a key sets m_keysHandedOut first,
 * because that flag decides whether key strings get freed.
 */
#include "engine/Script.h"

#include "engine/ConfigFile.h"
#include "engine/ConfigReader.h"
#include "engine/FragmentParser.h"
#include "engine/ScriptError.h"
#include "engine/TextCache.h"
#include "framework/core/Error.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

using Ravo::Omk::BasicVector;
using Ravo::Omk::Path;
using Ravo::Omk::ReportFailure;
using Ravo::Omk::String;

namespace {

// The window's characters as a String; nothing to allocate for an empty one.
void MakeString(String& out, EntryName window)
{
    if (window.length > 0)
        out.Assign(window.text, window.length);
}

}

// The keys of one section in file order, chained through the keys. They are indexed by
// name when first looked up.
class Script::SectionKeys {
public:
    class Iterator {
    public:
        explicit Iterator(Key* key)
            : m_key(key)
        {
        }
        Key* operator*() const { return m_key; }
        Iterator& operator++()
        {
            m_key = m_key->m_nextInSection;
            return *this;
        }
        bool operator!=(Iterator const& other) const { return m_key != other.m_key; }

    private:
        Key* m_key;
    };

    // The keys of one name, in file order.
    class NameRange {
    public:
        class Iterator {
        public:
            Iterator(SectionKeys const* keys, std::uint32_t position)
                : m_keys(keys)
                , m_position(position)
            {
            }
            // Reads the index without a test: a position other than kNone can only come from
            // FirstNamed, which has built it. An Append during the walk would free the index under
            // the iterator.
            Key* operator*() const { return m_keys->m_index->byPosition[m_position]; }
            Iterator& operator++()
            {
                m_position = m_keys->m_index->names.Next(m_position);
                return *this;
            }
            bool operator!=(Iterator const& other) const { return m_position != other.m_position; }

        private:
            SectionKeys const* m_keys;
            std::uint32_t m_position;
        };

        NameRange(SectionKeys const* keys, std::uint32_t first)
            : m_keys(keys)
            , m_first(first)
        {
        }
        Iterator begin() const { return Iterator(m_keys, m_first); }
        // A name that is not found starts at kNone as well, so its range is empty.
        Iterator end() const { return Iterator(m_keys, NameIndex::kNone); }

    private:
        SectionKeys const* m_keys;
        std::uint32_t m_first;
    };

    // The keys in file order, as ConfigWriter walks them.
    SectionKeys const& List() const { return *this; }
    Iterator begin() const { return Iterator(m_first); }
    Iterator end() const { return Iterator(nullptr); }

    void Append(Key* key)
    {
        if (m_last)
            m_last->m_nextInSection = key;
        else
            m_first = key;
        m_last = key;
        ++m_count;
        // The index covers only the keys present when it was built, so it is dropped here and the
        // next lookup builds a new one.
        m_index.reset();
    }

    // The first key of that name, or null.
    Key* Find(String const& name) const
    {
        std::uint32_t const first = FirstNamed(NameOf(name));
        return first == NameIndex::kNone ? nullptr : m_index->byPosition[first];
    }

    NameRange EntriesNamed(String const& name) const { return NameRange(this, FirstNamed(NameOf(name))); }

private:
    // The keys by position, indexed by name.
    struct Index {
        auto NameAt() const
        {
            return [this](std::uint32_t position) { return byPosition[position]->LookupName(); };
        }

        std::vector<Key*> byPosition;
        NameIndex names;
    };

    std::uint32_t FirstNamed(EntryName name) const
    {
        if (m_count == 0)
            return NameIndex::kNone;
        // Keys A, B, A get positions 0, 1 and 2; a lookup of A starts at 0, moves on to 2 and then
        // ends at kNone.
        if (!m_index) {
            m_index = std::make_unique<Index>();
            m_index->byPosition.reserve(m_count);
            for (Key* key = m_first; key; key = key->m_nextInSection)
                m_index->byPosition.push_back(key);
            m_index->names.Rebuild(m_count, m_index->NameAt());
        }
        return m_index->names.First(name, m_index->NameAt());
    }

    Key* m_first = nullptr;
    Key* m_last = nullptr;
    std::uint32_t m_count = 0;
    mutable std::unique_ptr<Index> m_index;
};

// A section of a script; its name is a window on the script's text until asked for.
class Script::Section {
public:
    explicit Section(EntryName name)
        : m_name(name)
    {
    }

    String const& Name() const
    {
        // The pointer tells whether the name was made, so an empty name is also made just once.
        if (!m_madeName) {
            m_madeName = std::make_unique<String>();
            MakeString(*m_madeName, m_name);
        }
        return *m_madeName;
    }
    EntryName LookupName() const { return m_name; }
    SectionKeys& GetKeys() { return m_keys; }
    SectionKeys const& GetKeys() const { return m_keys; }

private:
    EntryName m_name;
    mutable std::unique_ptr<String> m_madeName;
    SectionKeys m_keys;
};

template <class T>
template <class... Arguments>
T* Script::BlockStore<T>::Add(Arguments&&... arguments)
{
    // Blocks grow from a few objects for a small script to a thousand for a large one.
    constexpr std::size_t kFirstBlock = 16;
    constexpr std::size_t kLargestBlock = 1024;
    // A block is never filled past its capacity, so its objects never move and the Key and Section
    // pointers held elsewhere stay valid. When the outer vector grows, it moves the blocks but not
    // their elements. Block sizes run 16, 32, 64 and so on up to 1024, then stay there.
    if (m_blocks.empty() || m_blocks.back().size() == m_blocks.back().capacity()) {
        std::size_t const size = m_blocks.empty() ? kFirstBlock : std::min(kLargestBlock, 2 * m_blocks.back().capacity());
        m_blocks.emplace_back().reserve(size);
    }
    return &m_blocks.back().emplace_back(std::forward<Arguments>(arguments)...);
}

// The values that a load with parseNow has found to parse. Values repeat from key to
// key, so each text is parsed once; the keys make their fragments on first use.
class Script::CheckedValues {
public:
    // True when the key's value parses; false after the parser has reported why not.
    bool Check(Key const& key)
    {
        EntryName const value = key.ValueText();
        if (value.length == 0)
            return true;
        bool found;
        CheckedValue& checked = m_values.Get(value.text, value.length, found);
        // A hit counts as success, so a text that fails to parse must not stay in its entry; it is
        // emptied below.
        if (found)
            return true;
        if (CheckFragments(checked.text))
            return true;
        checked.text = String();
        return false;
    }

private:
    struct CheckedValue {
        String text;
    };

    TextCache<CheckedValue> m_values;
};

// Fills a Script from the reader: every key line appends a key, and with parseNow
// a value read after "=" is checked at once.
class Script::Reader : public ConfigReader::PieceListener {
public:
    Reader(Script& script, bool parseNow)
        : m_script(script)
        , m_parseNow(parseNow)
    {
        // Opens a section before any text is read, so m_current is set by the first OnKey and key
        // lines ahead of the first section line have a place to go.
        OnSection(EntryName());
    }

    void OnSection(EntryName name) override
    {
        // A section name that comes up again continues the earlier section: with x under A, y
        // under B and z under A again, A holds x and z.
        m_current = m_script.m_sections.FindOrAppend(name, [&] { return m_script.m_sectionStore.Add(name); });
    }

    bool OnKey(EntryName name, bool hasValue, EntryName value) override
    {
        Key* key = m_script.m_keys.Add(name, value);
        // Appended before the check, so a key whose value does not parse is still in its section
        // when the load stops.
        m_current->GetKeys().Append(key);
        return !hasValue || !m_parseNow || m_checked.Check(*key);
    }

private:
    Script& m_script;
    CheckedValues m_checked;
    Section* m_current = nullptr;
    bool m_parseNow;
};

bool Script::KeyEnumerator::OnKey(Key& key, String const& value, BasicVector<Fragment>& fragments)
{
    return true;
}

Script::Key::Strings& Script::Key::Made() const
{
    // Key has no destructor to free this; ClearKeys does, and only if m_keysHandedOut is set. New
    // code that reaches this call must set that flag first.
    if (!m_made)
        m_made = new Strings();
    return *m_made;
}

String const& Script::Key::Name() const
{
    Strings& made = Made();
    if (!made.nameMade) {
        MakeString(made.name, LookupName());
        made.nameMade = true;
    }
    return made.name;
}

String const& Script::Key::Value() const
{
    Strings& made = Made();
    // A flag rather than a test for an empty String, since the value itself may be empty.
    if (!made.valueMade) {
        MakeString(made.value, ValueText());
        made.valueMade = true;
    }
    return made.value;
}

bool Script::Key::Parse()
{
    if (m_valueLength == 0)
        return true;
    Strings& made = Made();
    if (made.parsed)
        return true;
    unsigned position = 0;
    if (!ParseFragmentsFrom(Value(), position, made.fragments)) {
        // What parsed before the error is no value of the key.
        made.fragments.clear();
        return false;
    }
    made.parsed = true;
    return true;
}

Script::Script() = default;

Script::~Script()
{
    ClearKeys();
}

void Script::ClearKeys()
{
    // The strings must go before the blocks are cleared, as the keys hold the only pointers to
    // them. After a load that nobody queried, the walk over all keys is saved.
    if (m_keysHandedOut)
        m_keys.ForEach([](Key& key) { delete key.m_made; });
    m_keys.Clear();
    m_keysHandedOut = false;
}

bool Script::Load(Path const& path, bool parseNow)
{
    // The section list goes before the store that holds its sections, and both before the keys and
    // the text they point into. The old contents are gone before the file is opened, so a missing
    // file leaves the script empty, while m_path keeps its earlier value.
    m_sections.Clear();
    m_sectionStore.Clear();
    ClearKeys();
    ConfigFile::ReadResult const result = ConfigFile::Read(path, m_text);
    if (result == ConfigFile::ReadResult::kMissing)
        return false;
    Reader reader(*this, parseNow);
    if (result != ConfigFile::ReadResult::kRead || !ConfigReader::Read(m_text.data(), m_text.Size(), reader))
        return false;
    m_path = path;
    return true;
}

bool Script::Save(Path const& path)
{
    // Writing asks the keys for their Strings, so the flag is set even if the write then fails.
    m_keysHandedOut = true;
    if (!ConfigFile::WriteSections(path, m_sections))
        return false;
    m_path = path;
    return true;
}

bool Script::GetValue(String const& section, String const& key, String& value) const
{
    m_keysHandedOut = true;
    return FindNamedValue(m_sections, section, key, value);
}

bool Script::GetFragments(String const& section, String const& key, BasicVector<Fragment>*& fragments)
{
    // Cleared first, so every early return leaves the caller with null rather than an old pointer.
    fragments = nullptr;
    m_keysHandedOut = true;
    Section* found = m_sections.Find(section);
    Key* entry = found ? found->GetKeys().Find(key) : nullptr;
    if (!entry || !entry->Parse())
        return false;
    fragments = &entry->Fragments();
    return true;
}

bool Script::EnumerateKeys(String const& section, KeyEnumerator& enumerator)
{
    m_keysHandedOut = true;
    Section* found = m_sections.Find(section);
    if (!found)
        return false;
    // A stop asked for by the enumerator is a success; only a missing section or a value that does
    // not parse gives false.
    bool stop = false;
    for (Key* key : found->GetKeys().List()) {
        if (!Visit(*key, enumerator, stop))
            return false;
        if (stop)
            break;
    }
    return true;
}

bool Script::EnumerateKey(String const& section, String const& key, KeyEnumerator& enumerator)
{
    m_keysHandedOut = true;
    Section* found = m_sections.Find(section);
    if (!found)
        return false;
    bool stop = false;
    // The section's index leads straight to the keys of this name, so values of other keys are not
    // parsed and cannot make the call fail.
    for (Key* named : found->GetKeys().EntriesNamed(key)) {
        if (!Visit(*named, enumerator, stop))
            return false;
        if (stop)
            break;
    }
    return true;
}

bool Script::Visit(Key& key, KeyEnumerator& enumerator, bool& stop)
{
    // On failure `stop` is left untouched, so callers test the result before they look at it.
    if (!key.Parse())
        return ReportFailure(ScriptError::kValueDoesNotParse);
    stop = !enumerator.OnKey(key, key.Value(), key.Fragments());
    return true;
}
