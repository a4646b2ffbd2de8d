#pragma once
// Lookups in the registered resources, for the class library's own classes.

#include <mfc/afx.h>

namespace afx {

inline constexpr LANGID kEnglish = 1033;

AfxResources const& Registered();
// The text of a string in the language, else in English; null when neither has it.
LPCSTR FindString(UINT id, LANGID language);
// The template in the language, else in English; null when neither has it.
AfxDialogTemplate const* FindDialog(UINT id, LANGID language);
AfxIconResource const* FindIcon(UINT id);

}
