/*
 * Lets a test make the next calls of a GDI function fail.
 */
#include "gdi/Objects.h"

#include <plat/test.h>

namespace plat::test {

void FailGdiCall(std::string const& function, int count)
{
    gdi::Objects::Current().FailCalls(function, count);
}

}
