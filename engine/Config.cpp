#include "engine/Config.h"

using Ravo::Omk::BasicSet;
using Ravo::Omk::String;

class Config::Key {
public:
    explicit Key(String const& name)
        : m_name(name)
    {
    }

    String const& Name() const { return m_name; }
    String const& Value() const { return m_value; }
    void SetValue(String const& value) { m_value = value; }

private:
    String m_name;
    String m_value;
};

class Config::Section {
public:
    using Keys = NamedEntries<Key, BasicSet<Key*, KeyLess>>;

    explicit Section(String const& name)
        : m_name(name)
    {
    }

    String const& Name() const { return m_name; }
    Keys& GetKeys() { return m_keys; }
    Keys const& GetKeys() const { return m_keys; }

    Key* FindOrAddKey(String const& name)
    {
        Key* key = m_keys.Find(name);
        return key ? key : m_keys.Append(new Key(name));
    }

private:
    String m_name;
    Keys m_keys;
};

Config::Config() = default;

Config::~Config() = default;

bool Config::GetValue(String const& section, String const& key, String& value) const
{
    Section const* found = m_sections.Find(section);
    Key const* entry = found ? found->GetKeys().Find(key) : nullptr;
    if (!entry) {
        value = String();
        return false;
    }
    value = entry->Value();
    return true;
}

bool Config::SetValue(String const& section, String const& key, String const& value)
{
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

Config::Section* Config::FindOrAddSection(String const& name)
{
    Section* section = m_sections.Find(name);
    return section ? section : m_sections.Append(new Section(name));
}
