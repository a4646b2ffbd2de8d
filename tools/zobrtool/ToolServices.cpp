/*
 * Builds an error system that records its reports and a storage system with two engines, and
 * offers both as the application's services while the object lives. The constructor gives up when
 * a step fails and leaves its ready flag false; the destructor then undoes whichever steps were
 * done. Reports reach the collector, which keeps them until they are taken, and become text
 * through a lookup of the facility part of their code.
 */
#include "tools/zobrtool/ToolServices.h"

#include "framework/core/ErrorEngine.h"
#include "framework/core/ErrorSystem.h"
#include "framework/core/String.h"
#include "framework/core/Win32EngineHook.h"
#include "framework/storage/MonolithStorageEngine.h"
#include "framework/storage/StorageSystem.h"
#include "framework/storage/Win32StorageEngine.h"
#include "tools/zobrtool/EntryNames.h"
#include "tools/zobrtool/HexText.h"

#include <algorithm>
#include <ostream>
#include <utility>

namespace ZobrTool {

using namespace Ravo::Omk;

// Keeps every report in order, then makes it as the base engine does.
class ReportCollector : public ErrorEngine {
public:
    ReportCollector() : ErrorEngine("Error Engine") {}

    ErrorHandle* Report(ErrorId code, String const* message) override
    {
        ZobrTool::Report report;
        report.code = code;
        if (message) {
            // The flag keeps an empty message apart from no message, and the explicit length keeps
            // any zero bytes in the text.
            report.hasContext = true;
            report.context.assign(message->CStr(), message->Length());
        }
        m_reports.push_back(std::move(report));
        return ErrorEngine::Report(code, message);
    }

    // The exchange leaves an empty list behind, so a code taken here is no longer found by Holds.
    std::vector<ZobrTool::Report> Take() { return std::exchange(m_reports, {}); }
    bool Holds(ErrorId code) const
    {
        return std::any_of(m_reports.begin(), m_reports.end(), [code](auto const& report) { return report.code == code; });
    }

private:
    std::vector<ZobrTool::Report> m_reports;
};

ToolServices::ToolServices(HINSTANCE instance)
{
    m_previous = Install(this);
    m_errorSystem = CreateErrorSystem(nullptr);
    if (!m_errorSystem)
        return;
    m_collector = new ReportCollector;
    // A collector that was not added is still owned here, so it is deleted. Clearing the pointer
    // makes TakeReports return an empty list and Reported return false.
    if (!CreateErrorEngine(m_collector) || !m_errorSystem->AddEngine(m_collector)) {
        delete m_collector;
        m_collector = nullptr;
        return;
    }
    // The Win32 storage engine asks the hook which family of Windows it runs on.
    m_hookInstalled = Win32EngineHook::Install(instance);
    m_storageSystem = CreateStorageSystem(nullptr);
    if (!m_hookInstalled || !m_storageSystem)
        return;
    Win32StorageEngine* drives = CreateWin32StorageEngine(nullptr);
    if (!drives || !m_storageSystem->AddEngine(drives)) {
        // Deleting null does nothing, so one branch serves both a failed creation and an engine
        // that the system did not accept.
        delete drives;
        return;
    }
    MonolithStorageEngine* archives = CreateMonolithStorageEngine(nullptr);
    if (!archives || !m_storageSystem->AddEngine(archives)) {
        delete archives;
        return;
    }
    m_ready = true;
}

ToolServices::~ToolServices()
{
    // Teardown runs backwards: storage goes while the hook and the error system still exist, and
    // the previous services return last. The null checks cover a constructor that returned early.
    if (m_storageSystem)
        DestroyResourceSystem(m_storageSystem);
    m_storageSystem = nullptr;
    if (m_hookInstalled)
        Win32EngineHook::Uninstall();
    if (m_errorSystem)
        DestroyResourceSystem(m_errorSystem);
    m_errorSystem = nullptr;
    Install(m_previous);
}

std::vector<Report> ToolServices::TakeReports()
{
    return m_collector ? m_collector->Take() : std::vector<Report>();
}

bool ToolServices::Reported(ErrorId code) const
{
    return m_collector && m_collector->Holds(code);
}

void ToolServices::WriteReports(std::ostream& out)
{
    for (Report const& report : TakeReports())
        out << "  reported: " << DescribeReport(report) << "\n";
}

std::string DescribeReport(Report const& report)
{
    struct Facility {
        ErrorFacility facility;
        char const* name;
    };
    static constexpr Facility kFacilities[] = {
        { kResourceSystemFacility, "Resource System" },
        { kErrorSystemFacility, "Error System" },
        { kStorageSystemFacility, "Storage System" },
        { kResourceEngineFacility, "Resource Engine" },
        { kErrorEngineFacility, "Error Engine" },
        { kStorageEngineFacility, "Storage Engine" },
        { kWin32StorageEngineFacility, "Win32 Storage Engine" },
        { kZobrStorageEngineFacility, "Zobr Storage Engine" },
        { kMonolithStorageEngineFacility, "Monolith Storage Engine" },
        { kResourceEngineHookFacility, "Resource Engine Hook" },
        { kWin32EngineHookFacility, "Win32 Engine Hook" },
    };
    std::string text;
    for (Facility const& entry : kFacilities) {
        if (entry.facility.Value() == ErrorFacilityValue(report.code))
            text = std::string(entry.name) + " " + std::to_string(ErrorCodeNumber(report.code));
    }
    // No facility matched, so the whole code is written in hex instead of a name and number.
    if (text.empty())
        text = Hex(report.code, 16);
    if (report.hasContext)
        text += " \"" + Printable(report.context) + "\"";
    return text;
}

}
