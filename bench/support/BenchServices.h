#pragma once
// The application's services for a benchmark: a storage system with the given engines, reached
// as the application's, and no error system, so that nothing is reported.

#include "framework/core/ApplicationServices.h"
#include "framework/storage/StorageEngine.h"
#include "framework/storage/StorageSystem.h"

#include <initializer_list>

class BenchServices : public Ravo::Omk::ApplicationServices {
public:
    // Adds the engines (made by their create functions; owned by the system from then on) in order.
    explicit BenchServices(std::initializer_list<Ravo::Omk::StorageEngine*> engines)
    {
        m_system = Ravo::Omk::CreateStorageSystem(nullptr);
        for (Ravo::Omk::StorageEngine* engine : engines) {
            if (m_system && engine)
                m_system->AddEngine(engine);
        }
        m_previous = Install(this);
    }
    ~BenchServices() override
    {
        Install(m_previous);
        if (m_system)
            Ravo::Omk::DestroyResourceSystem(m_system);
    }
    BenchServices(BenchServices const&) = delete;
    BenchServices& operator=(BenchServices const&) = delete;

    Ravo::Omk::StorageSystem* GetStorageSystem() override { return m_system; }

private:
    Ravo::Omk::StorageSystem* m_system = nullptr;
    Ravo::Omk::ApplicationServices* m_previous = nullptr;
};
