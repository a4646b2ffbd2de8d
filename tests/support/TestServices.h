#pragma once

#include "framework/core/ApplicationServices.h"
#include "tests/support/RecordingErrorEngine.h"

#include <gtest/gtest.h>

#include <vector>

namespace Ravo::Omk {

class ErrorSystem;

// The application's services for a test: a real error system whose engine
// records every report, installed for the lifetime of the object. Storage and
// timer systems are whatever the test sets (none at first).
class TestServices : public ApplicationServices {
public:
    // Creates the error system with its recording engine and installs these services.
    TestServices();
    // Destroys the error system, freeing every report, and reinstalls the services
    // that were installed before.
    ~TestServices() override;

    ErrorSystem* GetErrorSystem() override;
    StorageSystem* GetStorageSystem() override { return m_storageSystem; }
    TimerSystem* GetTimerSystem() override { return m_timerSystem; }
    GraphicSystem* GetGraphicSystem() override { return m_graphicSystem; }
    ImageSystem* GetImageSystem() override { return m_imageSystem; }
    MovieSystem* GetMovieSystem() override { return m_movieSystem; }
    SoundSystem* GetSoundSystem() override { return m_soundSystem; }
    InputDeviceSystem* GetInputDeviceSystem() override { return m_inputDeviceSystem; }

    // The systems the getters return; not owned.
    void SetStorageSystem(StorageSystem* system) { m_storageSystem = system; }
    void SetTimerSystem(TimerSystem* system) { m_timerSystem = system; }
    void SetGraphicSystem(GraphicSystem* system) { m_graphicSystem = system; }
    void SetImageSystem(ImageSystem* system) { m_imageSystem = system; }
    void SetMovieSystem(MovieSystem* system) { m_movieSystem = system; }
    void SetSoundSystem(SoundSystem* system) { m_soundSystem = system; }
    void SetInputDeviceSystem(InputDeviceSystem* system) { m_inputDeviceSystem = system; }
    // While hidden, GetErrorSystem returns null as before the application made its
    // error system; the system itself stays.
    void HideErrorSystem(bool hidden) { m_errorSystemHidden = hidden; }

    // The error system and its engine; they exist until DestroyErrorSystem.
    ErrorSystem& Errors() { return *m_errorSystem; }
    RecordingErrorEngine& Recorder() { return *m_recorder; }

    // Destroys the error system now; GetErrorSystem returns null from then on.
    bool DestroyErrorSystem();

    // The recorder's reports: exactly expected, in order; TakeReports then forgets them.
    // Only while the error system exists.
    std::vector<RecordedReport> const& Reports() const { return m_recorder->Reports(); }
    ::testing::AssertionResult ReportsAre(std::vector<RecordedReport> const& expected) const;
    ::testing::AssertionResult TakeReports(std::vector<RecordedReport> const& expected);
    void ClearReports() { m_recorder->Clear(); }

private:
    ApplicationServices* m_previous = nullptr;
    ErrorSystem* m_errorSystem = nullptr;
    RecordingErrorEngine* m_recorder = nullptr;
    StorageSystem* m_storageSystem = nullptr;
    TimerSystem* m_timerSystem = nullptr;
    GraphicSystem* m_graphicSystem = nullptr;
    ImageSystem* m_imageSystem = nullptr;
    MovieSystem* m_movieSystem = nullptr;
    SoundSystem* m_soundSystem = nullptr;
    InputDeviceSystem* m_inputDeviceSystem = nullptr;
    bool m_errorSystemHidden = false;
};

// A fixture whose tests run with TestServices installed.
class ReportingTest : public ::testing::Test {
protected:
    TestServices m_services;
};

}
