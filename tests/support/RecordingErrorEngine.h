#pragma once

#include "framework/core/ErrorEngine.h"

#include <gtest/gtest.h>

#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Ravo::Omk {

// One report as the error engine received it.
struct RecordedReport {
    // A report without context, and one with the given context.
    RecordedReport(ErrorId reported)
        : code(reported)
    {
    }
    RecordedReport(ErrorId reported, std::string text)
        : code(reported)
        , context(std::move(text))
    {
    }

    ErrorId code;
    // The context text; none when the report had no context.
    std::optional<std::string> context;

    bool operator==(RecordedReport const&) const = default;
};

// "0x010100000000000F (kind 1, base 0x0, number 15)".
std::string DescribeErrorId(ErrorId code);
void PrintTo(RecordedReport const& report, std::ostream* out);

// An error engine that keeps every report it makes, in order, so that tests
// assert report chains exactly:
//     EXPECT_TRUE(recorder.TakeReports({{ResourceSystemError::kNoEngine, "Resource System"},
//                                       {ResourceSystemError::kOpenFailed}}));
class RecordingErrorEngine : public ErrorEngine {
public:
    // An engine named "Error Engine".
    RecordingErrorEngine();

    // Records the report, then makes it as the base engine does.
    ErrorHandle* Report(ErrorId code, String const* message) override;

    std::vector<RecordedReport> const& Reports() const { return m_reports; }
    void Clear() { m_reports.clear(); }

    // Success when the recorded reports are exactly expected, in order; the
    // failure message lists both.
    ::testing::AssertionResult ReportsAre(std::vector<RecordedReport> const& expected) const;
    // ReportsAre, then forgets the recorded reports.
    ::testing::AssertionResult TakeReports(std::vector<RecordedReport> const& expected);

private:
    std::vector<RecordedReport> m_reports;
};

}
