/*
 * Moves points without changing them: each sum goes through WrappingAdd into a new Point.
 */
#include "framework/core/Point.h"

namespace Ravo::Omk {

Point Point::Offset(std::int32_t dx, std::int32_t dy) const
{
    return Point(WrappingAdd(x, dx), WrappingAdd(y, dy));
}

Point Point::operator+(Point const& other) const
{
    return Offset(other.x, other.y);
}

}
