#pragma once

#include "framework/core/ErrorId.h"
#include "framework/core/String.h"

// The context text of a script-engine report: items in double quotes, separated
// by ',' without blanks, the reporting object's name first. Items are not escaped.
class ErrorString : public Ravo::Omk::String {
public:
    // An empty list.
    ErrorString() = default;

    // Appends ',' unless the list is empty, then the item in double quotes.
    ErrorString& Append(Ravo::Omk::String const& item);
};

// Reports `code` with `context` through a new Error.
void ReportError(Ravo::Omk::ErrorId const& code, Ravo::Omk::String const& context);
