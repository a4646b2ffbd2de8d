#pragma once

#include "framework/storage/Path.h"
#include "tests/support/MemoryStorageTest.h"

#include <optional>
#include <string>
#include <vector>

// A row name as a test name: letters and digits only.
inline std::string RowName(char const* name)
{
    std::string result;
    for (char const* c = name; *c; ++c)
        if ((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9'))
            result += *c;
    return result;
}

// Tests of the configuration and script files: a storage system over memory with the
// folder "HD0:/Data" (m_data), and helpers that put files into it and read them back.
class ConfigFileTest : public Ravo::Omk::MemoryStorageTest {
protected:
    ConfigFileTest()
        : m_data(&m_hd0->AddFolder("Data"))
    {
    }

    static std::vector<unsigned char> ToBytes(std::string const& text) { return { text.begin(), text.end() }; }
    static std::string ToString(std::vector<unsigned char> const& bytes) { return { bytes.begin(), bytes.end() }; }

    // Makes the file HD0:/Data/<name> hold the text.
    void Put(char const* name, std::string const& text)
    {
        if (Ravo::Omk::MemoryNode* file = m_data->Find(name))
            file->data = ToBytes(text);
        else
            m_data->AddFile(name, ToBytes(text));
    }

    // The bytes of HD0:/Data/<name>, or "<missing>".
    std::string Bytes(char const* name) const
    {
        Ravo::Omk::MemoryNode const* file = m_data->Find(name);
        return file ? ToString(file->data) : "<missing>";
    }

    // The names in HD0:/Data, in the order made, separated by blanks.
    std::string DataEntries() const
    {
        std::string names;
        for (auto const& entry : m_data->entries)
            names += (names.empty() ? "" : " ") + std::string(entry->name.CStr());
        return names;
    }

    // A path on HD0:/Data/<name>.
    Ravo::Omk::Path DataPath(char const* name) { return ParsedPath(("HD0:/Data/" + std::string(name)).c_str()); }

    Ravo::Omk::MemoryNode* m_data;
};
