/*
 * Turns the reports gathered by the stub error framework into plain values that tests can compare
 * and print, and empties that shared list before each test of the fixture so that earlier reports
 * don't count.
 */
#pragma once

#include "framework/core/Error.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// One report as the tests compare it.
struct LoggedReport {
    Ravo::Omk::ErrorId code;
    bool hasContext;
    std::string context;
    bool operator==(LoggedReport const& other) const = default;
};

inline void PrintTo(LoggedReport const& report, std::ostream* out)
{
    *out << std::hex << "0x" << report.code << std::dec;
    if (report.hasContext)
        *out << " \"" << report.context << "\"";
}

inline std::vector<LoggedReport> TakeReports()
{
    std::vector<LoggedReport> reports;
    for (auto const& report : Ravo::Omk::StubReports())
        reports.push_back({ report.code, report.hasContext, report.context.CStr() });
    // The copies outlive this clear, so a second call returns only what was reported since.
    Ravo::Omk::StubReports().clear();
    return reports;
}

inline void EnsureReportLog()
{
}

inline void ClearReports()
{
    Ravo::Omk::StubReports().clear();
}

class ReportLogTest : public testing::Test {
protected:
    void SetUp() override { ClearReports(); }
};
