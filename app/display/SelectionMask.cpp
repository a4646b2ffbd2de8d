/*
 * Accepts the hot-spot parameter during parsing, then reads and bounds-checks it when applied,
 * leaving other parameters to ButtonBitmap.
 */
#include "app/display/SelectionMask.h"

#include "engine/Fragment.h"
#include "engine/FragmentStream.h"
#include "engine/MessengerError.h"
#include "engine/SubString.h"
#include "framework/core/Error.h"

namespace {

bool IsHotSpot(Fragment const& parameter)
{
    static SubString const name("HotSpot");
    return parameter.Text().EqualsNoCase(name);
}

}

SelectionMask::SelectionMask() = default;

SelectionMask::~SelectionMask() = default;

bool SelectionMask::ParseLoadParameter(Fragment const& parameter, LoadParameters& parameters)
{
    // A hot spot short-circuits the base call and leaves parameters untouched.
    return IsHotSpot(parameter) || ButtonBitmap::ParseLoadParameter(parameter, parameters);
}

bool SelectionMask::ApplyParameter(Fragment const& parameter)
{
    if (!IsHotSpot(parameter))
        return ButtonBitmap::ApplyParameter(parameter);
    FragmentStream(parameter.Children()).ReadPoint(m_hotSpot);
    // Widening before the subtraction keeps extreme coordinates from wrapping into range. With x
    // 12 and offset 10, column 2 is tested, which needs a width of at least 3.
    std::int64_t const x = std::int64_t(m_hotSpot.x) - Offset().x;
    std::int64_t const y = std::int64_t(m_hotSpot.y) - Offset().y;
    if (x < 0 || y < 0 || x >= std::int64_t(GetWidth()) || y >= std::int64_t(GetHeight()))
        return Ravo::Omk::ReportFailure(MessengerError::kGeneralFailure);
    return true;
}
