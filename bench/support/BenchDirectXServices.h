#pragma once
// The DirectX 6 engine on the layer's emulated display (as the platform settings say; the
// main window stays hidden), reached as the application's; no error system.

#include "tests/support/DirectXSystems.h"

namespace Ravo::Omk {

// The services of a DirectX benchmark.
class BenchDirectXServices : public TestSystems {
public:
    BenchDirectXServices() { AddDirectXGraphics(*this); }
};

}
