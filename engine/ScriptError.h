#pragma once

#include "framework/core/ErrorFacilities.h"

// The codes of the Script facility: the syntax errors of the message syntax and
// the failures of the script reader.
namespace ScriptError {

// A character that may not stand there: after a closing quote or an argument
// list's ')', or a double quote inside a word; the context is its position.
inline constexpr Ravo::Omk::ErrorId kUnexpectedCharacter = Ravo::Omk::MakeErrorId(Ravo::Omk::kScriptFacility, 1);
// '(' is the last character of the text.
inline constexpr Ravo::Omk::ErrorId kArgumentListAtEnd = Ravo::Omk::MakeErrorId(Ravo::Omk::kScriptFacility, 2);
// The text ends inside an argument list.
inline constexpr Ravo::Omk::ErrorId kUnclosedArgumentList = Ravo::Omk::MakeErrorId(Ravo::Omk::kScriptFacility, 3);
// Argument lists nest deeper than the parser follows; the context is the
// position of the '(' that opens one level too many.
inline constexpr Ravo::Omk::ErrorId kArgumentListTooDeep = Ravo::Omk::MakeErrorId(Ravo::Omk::kScriptFacility, 4);
// The text ends inside a quoted text.
inline constexpr Ravo::Omk::ErrorId kUnclosedQuotedText = Ravo::Omk::MakeErrorId(Ravo::Omk::kScriptFacility, 5);
// A "/*" without a "*/" behind it; the context is the position of the '*'.
inline constexpr Ravo::Omk::ErrorId kUnclosedComment = Ravo::Omk::MakeErrorId(Ravo::Omk::kScriptFacility, 6);
// An argument list failed to parse; follows the inner error, once per level.
inline constexpr Ravo::Omk::ErrorId kArgumentListFailed = Ravo::Omk::MakeErrorId(Ravo::Omk::kScriptFacility, 7);
// A script value failed to parse while the keys of a section were walked.
inline constexpr Ravo::Omk::ErrorId kValueDoesNotParse = Ravo::Omk::MakeErrorId(Ravo::Omk::kScriptFacility, 8);

}
