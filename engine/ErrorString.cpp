/*
 * Builds the quoted list that error reports carry as context; each Append returns the list, so
 * calls can be chained. Items a and b give "a","b".
 */
#include "engine/ErrorString.h"

#include "engine/Script.h"

#include "framework/core/Error.h"

using Ravo::Omk::ErrorId;
using Ravo::Omk::String;

ErrorString& ErrorString::Append(String const& item)
{
    if (Length() != 0)
        String::Append(",", 1);
    String::Append("\"", 1);
    // The qualified call with a range reaches the base class; an unqualified Append(item) would
    // call this method again.
    String::Append(item, 0, item.Length());
    String::Append("\"", 1);
    return *this;
}

ErrorString& ErrorString::AppendScriptPath(Script const& script)
{
    return Append(script.GetPath().FullText(true, false));
}

ErrorString& ErrorString::AppendScriptPath(Script const* script)
{
    return script ? AppendScriptPath(*script) : Append(String());
}

void ReportError(ErrorId const& code, String const& context)
{
    Ravo::Omk::ReportFailure(code, context);
}
