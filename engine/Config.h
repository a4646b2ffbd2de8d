#pragma once

#include "engine/NamedEntries.h"
#include "framework/core/String.h"
#include "framework/storage/Path.h"

// A table of named sections, each holding named keys with text values, that reads
// and writes ini-style text files. Names compare without regard to the case of A to
// Z and keep the spelling under which they were created; sections and keys keep the
// order in which they were created, which is the order a file is written in. A Config
// that has been loaded or saved is file-backed: it refuses names and values that hold
// a line end, which would come back from its file as lines of their own.
class Config {
public:
    class Key;
    class Section;

    // No sections, empty path.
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
    // same). In a file-backed Config, a section, key or value holding a carriage return
    // or line feed is reported and refused; nothing is created then.
    bool SetValue(Ravo::Omk::String const& section, Ravo::Omk::String const& key, Ravo::Omk::String const& value);
    // Removes the key; false when the section or the key is missing. The section stays.
    bool RemoveValue(Ravo::Omk::String const& section, Ravo::Omk::String const& key);

    // Replaces the contents with those of the file. False when the path has no name or
    // no open directory or the file is missing (no sections then), or after a report
    // when it does not open or read (the section "" only). The path is recorded only
    // on success.
    virtual bool Load(Ravo::Omk::Path const& path);
    // Writes the contents to the file: through a temporary file beside it, which takes
    // its place only when it was written whole. False when the path has no name, and
    // after a report when a name or value holds a line end or the file cannot be
    // written or replaced; the old file is kept then. Records the path on success.
    virtual bool Save(Ravo::Omk::Path const& path);

    // The file of the last successful Load or Save; empty before.
    Ravo::Omk::Path const& GetPath() const { return m_path; }

private:
    using Sections = NamedEntries<Section>;

    class Reader;

    Section* FindOrAddSection(Ravo::Omk::String const& name);
    // True when the Config has been loaded or saved.
    bool IsFileBacked() const { return !m_path.m_name.IsEmpty(); }

    Sections m_sections;
    Ravo::Omk::Path m_path;
};
