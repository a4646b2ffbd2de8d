/*
 * Adds an error system with a recording engine to the test's systems and passes report checks on
 * to that engine. Once the error system is destroyed, the checks fail with a message instead of
 * reaching for the recorder.
 */
#include "tests/support/TestServices.h"

#include "framework/core/ErrorSystem.h"

namespace Ravo::Omk {

TestServices::TestServices()
{
    m_errorSystem = CreateErrorSystem(nullptr);
    m_recorder = new RecordingErrorEngine;
    if (!m_errorSystem || !CreateErrorEngine(m_recorder) || !m_errorSystem->AddEngine(m_recorder))
        ADD_FAILURE() << "the test's error system could not be made";
}

TestServices::~TestServices()
{
    // The other systems go first, so the error system is still there while they are destroyed. The
    // base destructor's own call then finds nothing left.
    DestroySystems();
    DestroyErrorSystem();
}

ErrorSystem* TestServices::GetErrorSystem()
{
    return m_errorSystemHidden ? nullptr : m_errorSystem;
}

bool TestServices::DestroyErrorSystem()
{
    // A test may have destroyed it already; the destructor's call then ends here.
    if (!m_errorSystem)
        return false;
    bool const destroyed = DestroyResourceSystem(m_errorSystem);
    m_errorSystem = nullptr;
    m_recorder = nullptr;
    return destroyed;
}

::testing::AssertionResult TestServices::ReportsAre(std::vector<RecordedReport> const& expected) const
{
    if (!m_recorder)
        return ::testing::AssertionFailure() << "the error system has been destroyed";
    return m_recorder->ReportsAre(expected);
}

::testing::AssertionResult TestServices::TakeReports(std::vector<RecordedReport> const& expected)
{
    if (!m_recorder)
        return ::testing::AssertionFailure() << "the error system has been destroyed";
    return m_recorder->TakeReports(expected);
}

}
