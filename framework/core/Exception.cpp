/*
 * Supplies the fixed texts of the two exception classes, RangeException replacing the general one.
 */
#include "framework/core/Exception.h"

namespace Ravo::Omk {

char const* Exception::Text() const
{
    return "Exception";
}

char const* RangeException::Text() const
{
    return "Range Exception";
}

}
