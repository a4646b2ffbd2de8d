#pragma once

#include <win32/base.h>

namespace Ravo::Omk {

// The movie layer's window ports as the viewports need them: while the movie engine
// hook runs it installs itself here, and every viewport window other than the engine's
// gets a port of its own. Nothing is installed while the hook does not run.
class WindowPortAssociations {
public:
    virtual ~WindowPortAssociations();

    // Gives the window a port; false when it cannot, reported as the hook's "no port".
    virtual bool Associate(HWND window) = 0;
    // Takes the window's port away, if it has one.
    virtual void Dissociate(HWND window) = 0;

    // The associations in force (not owned), or null.
    static WindowPortAssociations* Installed();
    // Null uninstalls.
    static void Install(WindowPortAssociations* associations);
};

}
