/*
 * Appends to one String in call order and checks nothing, so the caller keeps the sequence:
 * BeginSection, AppendKey for its keys, then EndSection.
 */
#include "engine/ConfigWriter.h"

#include "engine/ScriptCharacters.h"

using Ravo::Omk::String;

void ConfigWriter::BeginSection(String const& name)
{
    if (name.IsEmpty())
        return;
    m_text += '[';
    m_text += name;
    m_text += "]\r\n";
}

void ConfigWriter::AppendKey(String const& name, String const& value)
{
    AppendQuotedIfPadded(name);
    m_text += '=';
    AppendQuotedIfPadded(value);
    m_text += "\r\n";
}

void ConfigWriter::EndSection()
{
    m_text += "\r\n";
}

bool ConfigWriter::HoldsLineEnd(String const& text)
{
    return text.FindFirstOf("\r\n") != String::kNotFound;
}

void ConfigWriter::AppendQuotedIfPadded(String const& text)
{
    std::uint32_t const length = text.Length();
    // ConfigReader trims blanks at both ends of a name or value; the quotes shield them, so "a "
    // gets quotes and "a b" does not.
    bool const padded = length != 0 && (IsScriptBlank(text.CStr()[0]) || IsScriptBlank(text.CStr()[length - 1]));
    if (padded)
        m_text += '"';
    m_text += text;
    if (padded)
        m_text += '"';
}
