#pragma once
// The systems of a test, a fuzz target or a benchmark, in one place: the object makes the
// systems its user chooses, each with the engines that tests use, answers for them as the
// application's systems while it lives, and destroys them, the last made first. An error
// system is not among them: without one nothing is reported, and TestServices adds the
// recording one on top. Everything is inline, so that a program links only the modules of
// the systems it chooses; the DirectX systems, whose headers bring the Win32 interface,
// are added by tests/support/DirectXSystems.h.

#include "framework/core/ApplicationServices.h"
#include "framework/core/TimerSystem.h"
#include "framework/core/Win32TimerEngine.h"
#include "framework/graphics/GraphicEngine.h"
#include "framework/graphics/GraphicSystem.h"
#include "framework/graphics/images/ImageSystem.h"
#include "framework/graphics/images/StandardImageEngine.h"
#include "framework/media/MovieSystem.h"
#include "framework/media/QuickTimeMovieEngine.h"
#include "framework/media/input/InputDeviceSystem.h"
#include "framework/storage/StorageEngine.h"
#include "framework/storage/StorageSystem.h"
#include "tests/support/MemoryGraphicEngine.h"

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace Ravo::Omk {

class SoundSystem;

class TestSystems : public ApplicationServices {
public:
    // Installs the systems (none yet) as the application's.
    TestSystems()
        : m_previous(Install(this))
    {
    }
    // Destroys the systems made here, the last made first, while they are still the
    // application's; then reinstalls the services installed before.
    ~TestSystems() override
    {
        DestroySystems();
        Install(m_previous);
    }
    TestSystems(TestSystems const&) = delete;
    TestSystems& operator=(TestSystems const&) = delete;

    // Each Add makes a system with its engine and answers it (owned here: the user never
    // destroys it), or null when the system or its engine could not be made; a system of
    // the kind set before is replaced in the getters, not destroyed. A fixture whose tests
    // destroy a system themselves makes it itself and sets it.

    // A storage system with the engines, made by their create functions; the system owns
    // them (a null engine is left out).
    StorageSystem* AddStorage(std::initializer_list<StorageEngine*> engines)
    {
        StorageSystem* system = Own(CreateStorageSystem(nullptr));
        for (StorageEngine* engine : engines) {
            if (system && engine && !system->AddEngine(engine))
                return nullptr;
        }
        return m_storage = system;
    }
    // A timer system with the Win32 timer engine (the given one, or a new one), on the
    // layer's clock (virtual under plat::test::UseVirtualClock).
    TimerSystem* AddTimers(Win32TimerEngine* engine = nullptr)
    {
        TimerSystem* system = Own(CreateTimerSystem(nullptr));
        Win32TimerEngine* made = system ? CreateWin32TimerEngine(engine) : nullptr;
        return m_timer = made && system->AddEngine(made) ? system : nullptr;
    }
    // A graphic system with the memory engine of the tests (the given one, or a new one).
    GraphicSystem* AddMemoryGraphics(MemoryGraphicEngine* engine = nullptr)
    {
        GraphicSystem* system = Own(CreateGraphicSystem(nullptr));
        GraphicEngine* made = system ? CreateGraphicEngine(engine ? engine : new MemoryGraphicEngine) : nullptr;
        return m_graphic = made && system->AddEngine(made) ? system : nullptr;
    }
    // The image system with the standard image engine (the given one, or a new one).
    ImageSystem* AddImages(StandardImageEngine* engine = nullptr)
    {
        ImageSystem* system = Own(CreateImageSystem(nullptr));
        StandardImageEngine* made = system ? CreateStandardImageEngine(engine) : nullptr;
        return m_image = made && system->AddEngine(made) ? system : nullptr;
    }
    // The movie system with the QuickTime movie engine.
    MovieSystem* AddMovies()
    {
        MovieSystem* system = Own(CreateMovieSystem(nullptr));
        MovieEngine* engine = system ? CreateQuickTimeMovieEngine(nullptr) : nullptr;
        return m_movie = engine && system->AddEngine(engine) ? system : nullptr;
    }
    StorageSystem* GetStorageSystem() override { return m_storage; }
    TimerSystem* GetTimerSystem() override { return m_timer; }
    GraphicSystem* GetGraphicSystem() override { return m_graphic; }
    ImageSystem* GetImageSystem() override { return m_image; }
    MovieSystem* GetMovieSystem() override { return m_movie; }
    SoundSystem* GetSoundSystem() override { return m_sound; }
    InputDeviceSystem* GetInputDeviceSystem() override { return m_inputDevice; }

    // Systems that the user made itself (not owned): what the getters answer from now on.
    void SetStorageSystem(StorageSystem* system) { m_storage = system; }
    void SetTimerSystem(TimerSystem* system) { m_timer = system; }
    void SetGraphicSystem(GraphicSystem* system) { m_graphic = system; }
    void SetImageSystem(ImageSystem* system) { m_image = system; }
    void SetMovieSystem(MovieSystem* system) { m_movie = system; }
    void SetSoundSystem(SoundSystem* system) { m_sound = system; }
    void SetInputDeviceSystem(InputDeviceSystem* system) { m_inputDevice = system; }

    // For the Adds of other headers (tests/support/DirectXSystems.h): keeps a made system,
    // destroyed with the others, and answers it.
    template <class System>
    System* Own(System* system)
    {
        if (system) {
            m_undo.push_back([this, system] {
                Forget(system);
                DestroyResourceSystem(system);
            });
        }
        return system;
    }
    // Runs undo where the systems are destroyed, in the reverse order of what was made.
    void AtDestruction(std::function<void()> undo) { m_undo.push_back(std::move(undo)); }

protected:
    // Destroys what the Adds made, the last made first; the getters answer null for them
    // from then on. Safe to call twice.
    void DestroySystems()
    {
        while (!m_undo.empty()) {
            auto const undo = std::move(m_undo.back());
            m_undo.pop_back();
            undo();
        }
    }

private:
    // Takes a system that goes out of the getters.
    void Forget(ResourceSystem* system)
    {
        if (system == static_cast<ResourceSystem*>(m_storage))
            m_storage = nullptr;
        if (system == static_cast<ResourceSystem*>(m_timer))
            m_timer = nullptr;
        if (system == static_cast<ResourceSystem*>(m_graphic))
            m_graphic = nullptr;
        if (system == static_cast<ResourceSystem*>(m_image))
            m_image = nullptr;
        if (system == static_cast<ResourceSystem*>(m_movie))
            m_movie = nullptr;
        if (system == static_cast<ResourceSystem*>(m_inputDevice))
            m_inputDevice = nullptr;
    }

    ApplicationServices* m_previous = nullptr;
    std::vector<std::function<void()>> m_undo;
    StorageSystem* m_storage = nullptr;
    TimerSystem* m_timer = nullptr;
    GraphicSystem* m_graphic = nullptr;
    ImageSystem* m_image = nullptr;
    MovieSystem* m_movie = nullptr;
    SoundSystem* m_sound = nullptr;
    InputDeviceSystem* m_inputDevice = nullptr;
};

}
