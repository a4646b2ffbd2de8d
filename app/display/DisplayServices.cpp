/*
 * Holds the process-wide services pointer, null until the first install; Install hands back the
 * replaced pointer so a caller can restore it.
 */
#include "app/display/DisplayServices.h"

DisplayServices* DisplayServices::s_current = nullptr;

DisplayServices::~DisplayServices() = default;

DisplayServices* DisplayServices::Install(DisplayServices* services)
{
    DisplayServices* const previous = s_current;
    s_current = services;
    return previous;
}

DisplayServices* DisplayServices::Current()
{
    return s_current;
}
