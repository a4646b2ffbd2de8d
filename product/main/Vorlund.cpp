// The main program: its one application object, which the program entry drives.

#include "product/ForgewrightApp.h"

namespace {

// Made before the entry runs; it depends on no other static object.
ForgewrightApp s_application;

}
