/*
 * Keeps a copy of each report sent to the engine and compares the copies with the list a test
 * expects. Report appends to m_reports and then hands on to the base engine; ReportsAre and
 * TakeReports read that list, and on a mismatch both lists are printed through PrintTo.
 */
#include "tests/support/RecordingErrorEngine.h"

#include "framework/core/String.h"

#include <cstdio>
#include <ostream>
#include <sstream>

namespace Ravo::Omk {

std::string DescribeErrorId(ErrorId code)
{
    char text[96];
    // The base is bits 16 to 47 of the code, so 0x010100000000000F prints base 0x0.
    std::snprintf(text, sizeof text, "0x%016llX (kind %u, base 0x%X, number %u)",
                  static_cast<unsigned long long>(code), unsigned(ErrorFacilityKind(code)),
                  unsigned((code >> 16) & 0xFFFFFFFF), unsigned(ErrorCodeNumber(code)));
    return text;
}

void PrintTo(RecordedReport const& report, std::ostream* out)
{
    *out << DescribeErrorId(report.code);
    if (report.context)
        *out << " \"" << *report.context << "\"";
    else
        *out << " without context";
}

namespace {

void List(std::ostream& out, char const* title, std::vector<RecordedReport> const& reports)
{
    out << title << " (" << reports.size() << "):\n";
    for (RecordedReport const& report : reports) {
        out << "  ";
        PrintTo(report, &out);
        out << "\n";
    }
}

}

RecordingErrorEngine::RecordingErrorEngine()
    : ErrorEngine("Error Engine")
{
}

ErrorHandle* RecordingErrorEngine::Report(ErrorId code, String const* message)
{
    // A null message is kept as no context, which does not equal an empty context text.
    if (message)
        m_reports.emplace_back(code, std::string(message->CStr(), message->Length()));
    else
        m_reports.emplace_back(code);
    return ErrorEngine::Report(code, message);
}

::testing::AssertionResult RecordingErrorEngine::ReportsAre(std::vector<RecordedReport> const& expected) const
{
    if (m_reports == expected)
        return ::testing::AssertionSuccess();
    std::ostringstream out;
    out << "the reports differ\n";
    List(out, "expected", expected);
    List(out, "reported", m_reports);
    return ::testing::AssertionFailure() << out.str();
}

::testing::AssertionResult RecordingErrorEngine::TakeReports(std::vector<RecordedReport> const& expected)
{
    ::testing::AssertionResult result = ReportsAre(expected);
    // Clears after a mismatch too, so one failed check does not carry its reports into the next.
    Clear();
    return result;
}

}
