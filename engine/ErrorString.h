#pragma once

#include "framework/core/ErrorId.h"
#include "framework/core/String.h"

class Script;

// The context text of a script-engine report: items in double quotes, separated
// by ',' without blanks, the reporting object's name first. Items are not escaped.
class ErrorString : public Ravo::Omk::String {
public:
    // An empty list.
    ErrorString() = default;

    // Appends ',' unless the list is empty, then the item in double quotes.
    ErrorString& Append(Ravo::Omk::String const& item);
    // Appends the full text of the script file's path, with its directory.
    ErrorString& AppendScriptPath(Script const& script);
    // The same for a script that may be missing: an empty item without one.
    ErrorString& AppendScriptPath(Script const* script);
};

// Reports `code` with `context` through a new Error.
void ReportError(Ravo::Omk::ErrorId const& code, Ravo::Omk::String const& context);
