#pragma once
// The application's services for a graphics benchmark: a graphic system with the memory
// engine of the tests, reached as the application's, and no error system.

#include "tests/support/TestSystems.h"

class BenchGraphicServices : public Ravo::Omk::TestSystems {
public:
    BenchGraphicServices() { AddMemoryGraphics(); }
};
