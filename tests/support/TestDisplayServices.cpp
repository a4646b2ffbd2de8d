/*
 * Serves files, scripts and locale tables to display code under test. GetScript and GetTextLocale
 * share Kept, which looks in a map first and otherwise finds the file through FindFile, loads it
 * and stores the object.
 */
#include "tests/support/TestDisplayServices.h"

#include "engine/Fragment.h"
#include "engine/MessengerError.h"
#include "engine/Script.h"
#include "engine/TextLocale.h"
#include "framework/core/Error.h"
#include "framework/storage/Path.h"

using Ravo::Omk::Path;
using Ravo::Omk::ReportFailureNull;
using Ravo::Omk::String;

TestDisplayServices::TestDisplayServices()
    : m_previous(Install(this))
{
}

TestDisplayServices::~TestDisplayServices()
{
    // The objects go while these services are still installed, so their destructors do not run
    // against the previous ones.
    m_scripts.clear();
    m_locales.clear();
    Install(m_previous);
}

namespace {

// The object kept under the name's text, loaded from the file the services find for it on
// the first request; null after a report when it cannot be found or loaded.
template <class Object, class Load>
Object* Kept(Ravo::Omk::BasicMap<String, std::unique_ptr<Object>, Ravo::Omk::NameLess>& kept,
    DisplayServices& services, Fragment const& name, Load const& load)
{
    String const file = name.Text().ToString();
    auto const found = kept.find(file);
    if (found != kept.end())
        return found->second.get();
    Path path;
    if (!services.FindFile(name, path))
        return nullptr;
    auto object = std::make_unique<Object>();
    // A failed object is dropped and not kept, so the next request for the name tries the file
    // again.
    if (!load(*object, path))
        return ReportFailureNull(MessengerError::kGeneralFailure, file);
    // The map owns the object; callers hold a plain pointer that ends with these services.
    return (kept[file] = std::move(object)).get();
}

}

bool TestDisplayServices::FindFile(Fragment const& name, Path& path)
{
    return m_files.Find(name, path);
}

Script* TestDisplayServices::GetScript(Fragment const& name, bool parseNow)
{
    // parseNow counts only on the first load: a kept script is returned as it is.
    return Kept(m_scripts, *this, name, [parseNow](Script& script, Path const& path) { return script.Load(path, parseNow); });
}

TextLocale* TestDisplayServices::GetTextLocale(Fragment const& name)
{
    return Kept(m_locales, *this, name, [](TextLocale& locale, Path const& path) { return locale.Load(path); });
}
