#include "tests/support/TestDisplayServices.h"

#include "engine/Fragment.h"
#include "engine/MessengerError.h"
#include "engine/Script.h"
#include "engine/TextLocale.h"
#include "framework/core/Error.h"
#include "framework/storage/Directory.h"
#include "framework/storage/Path.h"

using Ravo::Omk::Path;
using Ravo::Omk::ReportFailure;
using Ravo::Omk::ReportFailureNull;
using Ravo::Omk::String;

TestDisplayServices::TestDisplayServices()
    : m_previous(Install(this))
{
}

TestDisplayServices::~TestDisplayServices()
{
    m_scripts.clear();
    m_locales.clear();
    Install(m_previous);
}

bool TestDisplayServices::FindFile(Fragment const& name, Path& path)
{
    std::string const text(name.Text().Data(), name.Text().Length());
    std::string location;
    if (!name.Children().empty())
        location.assign(name.Children().front().Text().Data(), name.Children().front().Text().Length());
    requests.push_back(text + "|" + location);
    auto const folder = m_folders.find(location);
    Path found;
    if (folder != m_folders.end() && found.Parse(String((folder->second + "/" + text).c_str()))
        && found.m_directory != nullptr && found.m_directory->HasFile(found.m_name)) {
        path = found;
        return true;
    }
    return ReportFailure(MessengerError::kGeneralFailure, String(text.c_str()));
}

Script* TestDisplayServices::GetScript(Fragment const& name, bool parseNow)
{
    String const file = name.Text().ToString();
    auto const kept = m_scripts.find(file);
    if (kept != m_scripts.end())
        return kept->second.get();
    Path path;
    if (!FindFile(name, path))
        return nullptr;
    auto script = std::make_unique<Script>();
    if (!script->Load(path, parseNow))
        return ReportFailureNull(MessengerError::kGeneralFailure, file);
    return (m_scripts[file] = std::move(script)).get();
}

TextLocale* TestDisplayServices::GetTextLocale(Fragment const& name)
{
    String const file = name.Text().ToString();
    auto const kept = m_locales.find(file);
    if (kept != m_locales.end())
        return kept->second.get();
    Path path;
    if (!FindFile(name, path))
        return nullptr;
    auto locale = std::make_unique<TextLocale>();
    if (!locale->Load(path))
        return ReportFailureNull(MessengerError::kGeneralFailure, file);
    return (m_locales[file] = std::move(locale)).get();
}
