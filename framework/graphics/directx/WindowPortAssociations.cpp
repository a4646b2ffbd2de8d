/*
 * Holds the one installed set of window port associations in a global pointer.
 */
#include "framework/graphics/directx/WindowPortAssociations.h"

namespace Ravo::Omk {

namespace {

WindowPortAssociations* g_installed = nullptr;

}

WindowPortAssociations::~WindowPortAssociations()
{
    // A set that has since been replaced must not uninstall its successor.
    if (g_installed == this)
        g_installed = nullptr;
}

WindowPortAssociations* WindowPortAssociations::Installed()
{
    return g_installed;
}

void WindowPortAssociations::Install(WindowPortAssociations* associations)
{
    g_installed = associations;
}

}
