#pragma once
// The application's services for a graphics benchmark: a graphic system with the memory
// engine of the tests, reached as the application's, and no error system.

#include "framework/core/ApplicationServices.h"
#include "framework/graphics/GraphicEngine.h"
#include "framework/graphics/GraphicSystem.h"
#include "tests/support/MemoryGraphicEngine.h"

class BenchGraphicServices : public Ravo::Omk::ApplicationServices {
public:
    BenchGraphicServices()
    {
        m_system = Ravo::Omk::CreateGraphicSystem(nullptr);
        auto* engine = new Ravo::Omk::MemoryGraphicEngine;
        if (m_system && Ravo::Omk::CreateGraphicEngine(engine))
            m_system->AddEngine(engine);
        m_previous = Install(this);
    }
    ~BenchGraphicServices() override
    {
        Install(m_previous);
        if (m_system)
            Ravo::Omk::DestroyResourceSystem(m_system);
    }
    BenchGraphicServices(BenchGraphicServices const&) = delete;
    BenchGraphicServices& operator=(BenchGraphicServices const&) = delete;

    Ravo::Omk::GraphicSystem* GetGraphicSystem() override { return m_system; }

private:
    Ravo::Omk::GraphicSystem* m_system = nullptr;
    Ravo::Omk::ApplicationServices* m_previous = nullptr;
};
