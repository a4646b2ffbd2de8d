/*
 * Keeps sections and their keys in creation order and moves them to and from a file. SetValue and
 * the file reader add entries through the same find-or-add steps, so names are matched alike in
 * both. The recorded path doubles as a mode switch: once it has a name, SetValue refuses line ends
 * at once, while before that Save is the place where they are caught.
 */
#include "engine/Config.h"

#include "engine/ConfigError.h"
#include "engine/ConfigFile.h"
#include "engine/ConfigReader.h"
#include "engine/ConfigWriter.h"
#include "engine/ErrorString.h"
#include "framework/core/Error.h"

using Ravo::Omk::Path;
using Ravo::Omk::ReportFailure;
using Ravo::Omk::String;

namespace {

// True when one of the three would end its line in a file.
bool HoldsLineEnd(String const& section, String const& key, String const& value)
{
    return ConfigWriter::HoldsLineEnd(section) || ConfigWriter::HoldsLineEnd(key) || ConfigWriter::HoldsLineEnd(value);
}

// Reports which operation, section and key were refused, and gives callers the false they return.
bool RefuseLineEnd(char const* operation, String const& section, String const& key)
{
    ErrorString context;
    context.Append(operation).Append(section).Append(key);
    return ReportFailure(ConfigError::kLineEndRefused, context);
}

}

class Config::Key {
public:
    explicit Key(String const& name)
        : m_name(name)
    {
    }

    String const& Name() const { return m_name; }
    EntryName LookupName() const { return NameOf(m_name); }
    String const& Value() const { return m_value; }
    void SetValue(String const& value) { m_value = value; }

private:
    String m_name;
    String m_value;
};

class Config::Section : public NamedSection<Key> {
public:
    using NamedSection::NamedSection;

    // Looking up before appending keeps names unique: setting "Port" and then "PORT" changes one
    // key, which stays spelled "Port".
    Key* FindOrAddKey(String const& name)
    {
        Key* key = GetKeys().Find(name);
        return key ? key : GetKeys().Append(new Key(name));
    }
};

// Fills a Config from the reader: a repeated section continues the earlier one, and
// a repeated key keeps its first spelling and place and takes the last value read.
class Config::Reader : public ConfigReader::Listener {
public:
    explicit Reader(Config& config)
        : m_config(config)
    {
        // Opens the section with the empty name at once, so keys that stand before the first
        // section header have a place to go and the current section is not null in OnKey.
        OnSection(String());
    }

    void OnSection(String const& name) override { m_current = m_config.FindOrAddSection(name); }

    bool OnKey(String const& name, String const* value) override
    {
        Key* key = m_current->FindOrAddKey(name);
        // A key read without a value is created, but a value it already has stays.
        if (value)
            key->SetValue(*value);
        return true;
    }

private:
    Config& m_config;
    Section* m_current = nullptr;
};

Config::Config() = default;

Config::~Config() = default;

bool Config::GetValue(String const& section, String const& key, String& value) const
{
    return FindNamedValue(m_sections, section, key, value);
}

bool Config::SetValue(String const& section, String const& key, String const& value)
{
    // This test comes before the section is looked up, because the lookup would create it and a
    // refused call must leave the table unchanged.
    if (IsFileBacked() && HoldsLineEnd(section, key, value))
        return RefuseLineEnd("Config::SetValue", section, key);
    Section* entry = FindOrAddSection(section);
    if (key.IsEmpty())
        return false;
    entry->FindOrAddKey(key)->SetValue(value);
    return true;
}

bool Config::RemoveValue(String const& section, String const& key)
{
    Section* found = m_sections.Find(section);
    Key* entry = found ? found->GetKeys().Find(key) : nullptr;
    if (!entry)
        return false;
    found->GetKeys().Remove(entry);
    return true;
}

bool Config::Load(Path const& path)
{
    // The old contents go before the file is read, so a failed load does not bring them back. The
    // old path stays, however, and the table remains file-backed if it was before.
    m_sections.Clear();
    ConfigFile::Contents contents;
    ConfigFile::ReadResult const result = ConfigFile::Read(path, contents);
    if (result == ConfigFile::ReadResult::kMissing)
        return false;
    // Constructing the reader adds the empty-named section, which is why a file that fails to read
    // leaves that one section while a missing file leaves none.
    Reader reader(*this);
    if (result != ConfigFile::ReadResult::kRead)
        return false;
    ConfigReader::Read(contents.data(), contents.Size(), reader);
    m_path = path;
    return true;
}

bool Config::Save(Path const& path)
{
    if (path.m_name.IsEmpty())
        return false;
    // The whole table is checked before anything is written. The check is needed even though
    // SetValue has its own, since a table without a path accepts line ends.
    for (Section const* section : m_sections.List()) {
        if (ConfigWriter::HoldsLineEnd(section->Name()))
            return RefuseLineEnd("Config::Save", section->Name(), String());
        for (Key const* key : section->GetKeys().List()) {
            if (ConfigWriter::HoldsLineEnd(key->Name()) || ConfigWriter::HoldsLineEnd(key->Value()))
                return RefuseLineEnd("Config::Save", section->Name(), key->Name());
        }
    }
    if (!ConfigFile::WriteSections(path, m_sections))
        return false;
    m_path = path;
    return true;
}

Config::Section* Config::FindOrAddSection(String const& name)
{
    // An existing section is reused, so a section that appears twice in a file becomes one, at the
    // place of the first.
    Section* section = m_sections.Find(name);
    return section ? section : m_sections.Append(new Section(name));
}
