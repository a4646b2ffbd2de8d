#pragma once

#include "framework/core/Error.h"

// The Script facility: the syntax errors of the message syntax and the failures
// of the script reader.
inline constexpr Ravo::Omk::ErrorFacility kScriptFacility { 3, 7 };

// A character that may not stand there: after a closing quote or an argument
// list's ')', or a double quote inside a word (context: its position).
inline constexpr Ravo::Omk::ErrorId kScriptUnexpectedCharacter = Ravo::Omk::MakeErrorId(kScriptFacility, 1);
// '(' is the last character of the text.
inline constexpr Ravo::Omk::ErrorId kScriptArgumentListAtEnd = Ravo::Omk::MakeErrorId(kScriptFacility, 2);
// The text ends inside an argument list.
inline constexpr Ravo::Omk::ErrorId kScriptUnclosedArgumentList = Ravo::Omk::MakeErrorId(kScriptFacility, 3);
// Argument lists nest deeper than the parser follows (context: the position of the '(').
inline constexpr Ravo::Omk::ErrorId kScriptArgumentListTooDeep = Ravo::Omk::MakeErrorId(kScriptFacility, 4);
// The text ends inside a quoted text.
inline constexpr Ravo::Omk::ErrorId kScriptUnclosedQuotedText = Ravo::Omk::MakeErrorId(kScriptFacility, 5);
// A "/*" without a "*/" behind it (context: the position of the '*').
inline constexpr Ravo::Omk::ErrorId kScriptUnclosedComment = Ravo::Omk::MakeErrorId(kScriptFacility, 6);
// An argument list failed to parse; follows the inner error, once per level.
inline constexpr Ravo::Omk::ErrorId kScriptArgumentListFailed = Ravo::Omk::MakeErrorId(kScriptFacility, 7);
// A script value failed to parse while the keys of a section were walked.
inline constexpr Ravo::Omk::ErrorId kScriptValueDoesNotParse = Ravo::Omk::MakeErrorId(kScriptFacility, 8);
