/*
 * Adds an "Offset" parameter to the bitmap's load parameters, read into a point during the first
 * pass; other names go to Bitmap.
 */
#include "app/display/ButtonBitmap.h"

#include "engine/Fragment.h"
#include "engine/FragmentStream.h"
#include "engine/SubString.h"

namespace {

bool IsOffset(Fragment const& parameter)
{
    static SubString const name("Offset");
    return parameter.Text().EqualsNoCase(name);
}

}

ButtonBitmap::ButtonBitmap() = default;

ButtonBitmap::~ButtonBitmap() = default;

bool ButtonBitmap::ParseLoadParameter(Fragment const& parameter, LoadParameters& parameters)
{
    if (!IsOffset(parameter))
        return Bitmap::ParseLoadParameter(parameter, parameters);
    FragmentStream(parameter.Children()).ReadPoint(m_offset);
    return true;
}

bool ButtonBitmap::ApplyParameter(Fragment const& parameter)
{
    // Already read in the first pass, but it must be accepted here because Bitmap fails on names
    // it does not know.
    return IsOffset(parameter) || Bitmap::ApplyParameter(parameter);
}
