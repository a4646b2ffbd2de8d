#include "engine/Script.h"

#include "engine/ConfigFile.h"
#include "engine/ConfigReader.h"
#include "engine/FragmentParser.h"
#include "engine/ScriptError.h"
#include "framework/core/Error.h"

#include <algorithm>

using Ravo::Omk::BasicVector;
using Ravo::Omk::Path;
using Ravo::Omk::ReportFailure;
using Ravo::Omk::String;

class Script::Section : public NamedSection<Key, KeptElsewhere> {
public:
    using NamedSection::NamedSection;
};

// Fills a Script from the reader: every key line appends a key, and with parseNow
// a value read after "=" is parsed at once.
class Script::Reader : public ConfigReader::Listener {
public:
    Reader(Sections& sections, KeyStore& keys, bool parseNow)
        : m_sections(sections)
        , m_keys(keys)
        , m_parseNow(parseNow)
    {
        OnSection(String());
    }

    void OnSection(String const& name) override
    {
        m_current = m_sections.Find(name);
        if (!m_current)
            m_current = m_sections.Append(new Section(name));
    }

    bool OnKey(String const& name, String const* value) override
    {
        Key* key = m_current->GetKeys().Append(m_keys.Add(name));
        if (!value)
            return true;
        key->m_value = *value;
        return !m_parseNow || key->Parse();
    }

private:
    Sections& m_sections;
    KeyStore& m_keys;
    Section* m_current = nullptr;
    bool m_parseNow;
};

bool Script::KeyEnumerator::OnKey(Key& key, String const& value, BasicVector<Fragment>& fragments)
{
    return true;
}

Script::Key::Key(String const& name)
    : m_name(name)
{
}

bool Script::Key::Parse()
{
    if (m_parsed)
        return true;
    unsigned position = 0;
    if (!m_value.IsEmpty() && !ParseFragmentsFrom(m_value, position, m_fragments)) {
        // What parsed before the error is no value of the key.
        m_fragments.clear();
        return false;
    }
    m_parsed = true;
    return true;
}

Script::Key* Script::KeyStore::Add(String const& name)
{
    // Blocks grow from a few keys for a small script to a thousand for a large one.
    constexpr std::size_t kFirstBlock = 16;
    constexpr std::size_t kLargestBlock = 1024;
    if (m_blocks.empty() || m_blocks.back().size() == m_blocks.back().capacity()) {
        std::size_t const size = m_blocks.empty() ? kFirstBlock : std::min(kLargestBlock, 2 * m_blocks.back().capacity());
        m_blocks.emplace_back().reserve(size);
    }
    return &m_blocks.back().emplace_back(name);
}

void Script::KeyStore::Clear()
{
    m_blocks.clear();
}

Script::Script() = default;

Script::~Script() = default;

bool Script::Load(Path const& path, bool parseNow)
{
    m_sections.Clear();
    m_keys.Clear();
    ConfigFile::Contents contents;
    ConfigFile::ReadResult const result = ConfigFile::Read(path, contents);
    if (result == ConfigFile::ReadResult::kMissing)
        return false;
    Reader reader(m_sections, m_keys, parseNow);
    if (result != ConfigFile::ReadResult::kRead || !ConfigReader::Read(contents.data(), contents.Size(), reader))
        return false;
    m_path = path;
    return true;
}

bool Script::Save(Path const& path)
{
    if (!ConfigFile::WriteSections(path, m_sections))
        return false;
    m_path = path;
    return true;
}

bool Script::GetValue(String const& section, String const& key, String& value) const
{
    return FindNamedValue(m_sections, section, key, value);
}

bool Script::GetFragments(String const& section, String const& key, BasicVector<Fragment>*& fragments)
{
    fragments = nullptr;
    Section* found = m_sections.Find(section);
    Key* entry = found ? found->GetKeys().Find(key) : nullptr;
    if (!entry || !entry->Parse())
        return false;
    fragments = &entry->m_fragments;
    return true;
}

bool Script::EnumerateKeys(String const& section, KeyEnumerator& enumerator)
{
    Section* found = m_sections.Find(section);
    if (!found)
        return false;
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
    Section* found = m_sections.Find(section);
    if (!found)
        return false;
    bool stop = false;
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
    if (!key.Parse())
        return ReportFailure(ScriptError::kValueDoesNotParse);
    stop = !enumerator.OnKey(key, key.m_value, key.m_fragments);
    return true;
}
