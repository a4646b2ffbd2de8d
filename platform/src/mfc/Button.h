#pragma once
// The built-in push button class of the class library.

namespace afx {

// Registers the "BUTTON" class unless it is registered.
void RegisterButtonClass();

}
