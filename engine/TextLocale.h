#pragma once

#include "framework/core/BasicMap.h"
#include "framework/core/NameLess.h"
#include "framework/core/String.h"
#include "framework/storage/Path.h"

// The texts of one language: a table from key to text read from a locale file. The
// file holds pairs of a key and a text, each ended by a NUL character, and nothing
// else; its characters are bytes, or UTF-16 little-endian units after the mark FF FE,
// which are converted to the ANSI code page. Keys compare without regard to the case
// of A to Z and keep the spelling under which they were first stored.
class TextLocale {
public:
    struct KeyLess : Ravo::Omk::NameLess {};
    using Texts = Ravo::Omk::BasicMap<Ravo::Omk::String, Ravo::Omk::String, KeyLess>;

    // The character that a UTF-16 character missing from the code page becomes.
    static constexpr char kReplacement = '?';

    // An empty table and an empty path.
    TextLocale();
    virtual ~TextLocale();

    // `text` = the key's text; false, with `text` emptied, when the key is missing.
    bool GetText(Ravo::Omk::String const& key, Ravo::Omk::String& text) const;

    // Replaces the table with the file's pairs. False, with an empty table and the path
    // unchanged, when the path has no name or no open directory, the file is missing, or
    // it does not open or read (the storage objects report why). Records the path.
    virtual bool Load(Ravo::Omk::Path const& path);
    // Writes the table as an 8-bit locale file in key order, through a temporary file
    // that takes the old file's place only when it was written whole. False when the
    // path has no name, and after a report when the file cannot be written or replaced
    // (the old file is kept then). Records the path on success.
    virtual bool Save(Ravo::Omk::Path const& path);

    // Every pair in key order.
    Texts const& GetTexts() const { return m_texts; }
    // The file of the last successful Load or Save; empty before.
    Ravo::Omk::Path const& GetPath() const { return m_path; }

private:
    Texts m_texts;
    Ravo::Omk::Path m_path;
};
