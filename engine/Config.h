#pragma once

#include "engine/NamedEntries.h"
#include "framework/core/BasicSet.h"
#include "framework/core/String.h"

// A table of named sections, each holding named keys with text values, that reads
// and writes ini-style text files. Names compare without regard to the case of A to
// Z and keep the spelling under which they were created; sections and keys keep the
// order in which they were created, which is the order a file is written in.
class Config {
public:
    class Key;
    class Section;
    struct KeyLess : NamedEntryLess<Key> {};
    struct SectionLess : NamedEntryLess<Section> {};

    // No sections.
    Config();
    Config(Config const&) = delete;
    Config& operator=(Config const&) = delete;
    // Deletes every section and key; writes nothing.
    virtual ~Config();

    // `value` = the key's value; false, with `value` emptied, when the section or the
    // key is missing.
    bool GetValue(Ravo::Omk::String const& section, Ravo::Omk::String const& key, Ravo::Omk::String& value) const;
    // Stores the value, appending the section and the key when they are missing. An
    // empty key name stores nothing and gives false (the section is created all the
    // same).
    bool SetValue(Ravo::Omk::String const& section, Ravo::Omk::String const& key, Ravo::Omk::String const& value);
    // Removes the key; false when the section or the key is missing. The section stays.
    bool RemoveValue(Ravo::Omk::String const& section, Ravo::Omk::String const& key);

private:
    using Sections = NamedEntries<Section, Ravo::Omk::BasicSet<Section*, SectionLess>>;

    Section* FindOrAddSection(Ravo::Omk::String const& name);

    Sections m_sections;
};
