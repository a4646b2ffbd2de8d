// The program's compiled-in resources: string tables and dialog templates by language,
// raw data by type and number, icons.

#include "mfc/Resources.h"

#include <mfc/afx.h>

#include <cctype>

namespace afx {

namespace {

// The one registered set that the lookups here search. AfxRegisterResources replaces it whole, so
// a second registration does not add to the first.
AfxResources s_resources {};
// 0 means that no language was chosen, and AfxGetResourceLanguage then asks for the user's
// default. Setting 0 returns to that state.
LANGID s_language = 0;

bool SameType(LPCSTR a, LPCSTR b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        // The casts keep bytes above 0x7F from reaching toupper as negative values, which it does
        // not accept.
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b)))
            return false;
    }
    // True when both names ended together: "WAV" against "WAVE" stops with a terminator facing 'E'
    // and fails.
    return *a == *b;
}

// The resource number of a name made with MAKEINTRESOURCEA, or 0 for a text name.
UINT NumberOf(LPCSTR name)
{
    auto const value = reinterpret_cast<ULONG_PTR>(name);
    return value != 0 && value <= 0xFFFF ? static_cast<UINT>(value) : 0;
}

}

AfxResources const& Registered()
{
    return s_resources;
}

LPCSTR FindString(UINT id, LANGID language)
{
    // Searches the wanted language fully before English, so one missing string falls back by
    // itself. Languages match by exact number: 2057 does not match a 1033 table in the first pass
    // but reaches it in the second.
    for (LANGID const wanted : { language, kEnglish }) {
        for (AfxStringTable const& table : s_resources.strings) {
            if (table.language != wanted)
                continue;
            for (AfxStringResource const& string : table.strings) {
                if (string.id == id)
                    return string.text;
            }
        }
    }
    return nullptr;
}

AfxDialogTemplate const* FindDialog(UINT id, LANGID language)
{
    for (LANGID const wanted : { language, kEnglish }) {
        for (AfxDialogTemplate const& dialog : s_resources.dialogs) {
            if (dialog.id == id && dialog.language == wanted)
                return &dialog;
        }
    }
    return nullptr;
}

AfxIconResource const* FindIcon(UINT id)
{
    for (AfxIconResource const& icon : s_resources.icons) {
        if (icon.id == id)
            return &icon;
    }
    return nullptr;
}

}

void AfxRegisterResources(AfxResources const& resources)
{
    afx::s_resources = resources;
}

LANGID AfxGetResourceLanguage()
{
    return afx::s_language != 0 ? afx::s_language : GetUserDefaultLangID();
}

void AfxSetResourceLanguage(LANGID language)
{
    afx::s_language = language;
}

HRSRC WINAPI FindResourceA(HMODULE, LPCSTR name, LPCSTR type)
{
    UINT const number = afx::NumberOf(name);
    // Data is keyed by a numeric name and a text type; other combinations are refused before the
    // search.
    if (number == 0 || type == nullptr || afx::NumberOf(type) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    for (AfxDataResource const& data : afx::s_resources.data) {
        // The handle is the address of the entry itself. LoadResource and SizeofResource cast it
        // back, so they must be given handles from this function.
        if (data.id == number && afx::SameType(data.type, type))
            return reinterpret_cast<HRSRC>(const_cast<AfxDataResource*>(&data));
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}

HGLOBAL WINAPI LoadResource(HMODULE, HRSRC resource)
{
    if (resource == nullptr)
        return nullptr;
    return const_cast<BYTE*>(reinterpret_cast<AfxDataResource const*>(resource)->bytes.data());
}

LPVOID WINAPI LockResource(HGLOBAL data)
{
    // LoadResource already returned the address of the bytes, so there is nothing left to lock.
    return data;
}

DWORD WINAPI SizeofResource(HMODULE, HRSRC resource)
{
    if (resource == nullptr)
        return 0;
    return static_cast<DWORD>(reinterpret_cast<AfxDataResource const*>(resource)->bytes.size());
}
