// Fuzz target of the locale file reader. Every input is stored as a file on a drive in
// memory and loaded as a TextLocale. It checks that loading ends and succeeds without
// a report, that every key is found again, and that what Save writes loads back as the
// same table and is a fixed point of loading and saving (but for two tables that the
// format cannot hold).

#include "engine/TextLocale.h"
#include "tests/fuzz/FuzzStorage.h"
#include "tests/support/TestServices.h"

#include <cstddef>
#include <cstdint>
#include <string>

using Ravo::Omk::String;

namespace {

[[noreturn]] void Fault(char const* what)
{
    FuzzFault("TextLocale", what);
}

bool SameTable(TextLocale const& a, TextLocale const& b)
{
    auto const& left = a.GetTexts();
    auto const& right = b.GetTexts();
    if (left.size() != right.size())
        return false;
    for (auto i = left.begin(), j = right.begin(); i != left.end(); ++i, ++j) {
        if (!(i->first == j->first) || !(i->second == j->second))
            return false;
    }
    return true;
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size > 1u << 20)
        return 0;
    FuzzStorage& storage = FuzzStorage::Get("TextLocale");
    Ravo::Omk::TestServices services;
    services.SetStorageSystem(storage.system);
    storage.PutInput("input.loc", data, size);

    TextLocale locale;
    if (!locale.Load(storage.PathOf("input.loc")))
        Fault("a readable file does not load");
    for (auto const& [key, text] : locale.GetTexts()) {
        String found;
        if (!locale.GetText(key, found) || !(found == text))
            Fault("a stored key is not found with its text");
    }
    if (!locale.Save(storage.PathOf("saved.loc")))
        Fault("a loaded table does not save");
    std::string const saved = storage.Bytes("saved.loc");
    // A table whose first key begins with the bytes of the mark saves as a file that reads
    // as UTF-16, and a table of one empty key with an empty text as two NULs, which form
    // no pair; the 8-bit format has no way to say otherwise.
    if (saved.starts_with("\xFF\xFE") || saved.size() < 3)
        return 0;

    TextLocale reloaded;
    if (!reloaded.Load(storage.PathOf("saved.loc")) || !reloaded.Save(storage.PathOf("again.loc")))
        Fault("a saved table does not load and save");
    if (!SameTable(reloaded, locale))
        Fault("a saved table loads back different");
    if (storage.Bytes("again.loc") != saved)
        Fault("saving a saved table changes it");
    if (!services.Reports().empty())
        Fault("loading and saving reported");
    return 0;
}
