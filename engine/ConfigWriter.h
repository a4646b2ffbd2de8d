#pragma once

#include "framework/core/String.h"

// Builds the text of a configuration or script file in memory, in the syntax that
// ConfigReader reads: per section a header line (none for the section ""), one line
// per key and an empty line; every line ends with a carriage return and a line feed.
class ConfigWriter {
public:
    // The text written so far.
    Ravo::Omk::String const& Text() const { return m_text; }

    // Begins a section: "[" name "]" and a line end, nothing for an empty name.
    void BeginSection(Ravo::Omk::String const& name);
    // A key line: the name, "=" and the value, each in double quotes when padded.
    void AppendKey(Ravo::Omk::String const& name, Ravo::Omk::String const& value);
    // Ends a section with an empty line.
    void EndSection();
    // Every section of the NamedEntries, and every key of each, in list order.
    template <class Sections>
    void AppendSections(Sections const& sections)
    {
        for (auto const* section : sections.List()) {
            BeginSection(section->Name());
            for (auto const* key : section->GetKeys().List())
                AppendKey(key->Name(), key->Value());
            EndSection();
        }
    }

    // True when the text holds a carriage return or a line feed, which would end the
    // line it is written on and let the rest be read as lines of their own.
    static bool HoldsLineEnd(Ravo::Omk::String const& text);

private:
    // The text in double quotes when it is not empty and its first or last byte is a
    // blank; else the text as it is. Nothing inside it is escaped.
    void AppendQuotedIfPadded(Ravo::Omk::String const& text);

    Ravo::Omk::String m_text;
};
