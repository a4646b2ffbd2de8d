/*
 * Holds one process-wide pointer; Install returns the previous one so that a caller can put it
 * back later.
 */
#include "engine/ControlServices.h"

ControlServices* ControlServices::s_current = nullptr;

ControlServices::~ControlServices() = default;

ControlServices* ControlServices::Install(ControlServices* services)
{
    ControlServices* const previous = s_current;
    s_current = services;
    return previous;
}

ControlServices* ControlServices::Current()
{
    return s_current;
}
