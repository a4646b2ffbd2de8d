#pragma once

#include "tests/support/RecordingErrorEngine.h"
#include "tests/support/TestSystems.h"

#include <gtest/gtest.h>

#include <vector>

namespace Ravo::Omk {

class ErrorSystem;

// The application's services for a test: the systems the test chooses (TestSystems) and a
// real error system whose engine records every report, installed for the lifetime of the
// object.
class TestServices : public TestSystems {
public:
    // Creates the error system with its recording engine.
    TestServices();
    // Destroys the systems the test chose, then the error system, freeing every report;
    // then reinstalls the services that were installed before.
    ~TestServices() override;

    ErrorSystem* GetErrorSystem() override;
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
    ErrorSystem* m_errorSystem = nullptr;
    RecordingErrorEngine* m_recorder = nullptr;
    bool m_errorSystemHidden = false;
};

// A fixture whose tests run with TestServices installed.
class ReportingTest : public ::testing::Test {
protected:
    TestServices m_services;
};

}
