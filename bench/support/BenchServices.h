#pragma once
// The application's services for a benchmark: a storage system with the given engines, reached
// as the application's, and no error system, so that nothing is reported.

#include "framework/storage/StorageEngine.h"
#include "tests/support/TestSystems.h"

#include <initializer_list>

class BenchServices : public Ravo::Omk::TestSystems {
public:
    // Adds the engines (made by their create functions; owned by the system from then on) in order.
    explicit BenchServices(std::initializer_list<Ravo::Omk::StorageEngine*> engines) { AddStorage(engines); }
};
