#pragma once

#include "framework/core/ApplicationServices.h"
#include "framework/core/ErrorId.h"

#include <win32/base.h>

#include <iosfwd>
#include <string>
#include <vector>

namespace ZobrTool {

class ReportCollector;

// One report of the framework: its code, and its context when it has one.
struct Report {
    Ravo::Omk::ErrorId code = 0;
    bool hasContext = false;
    std::string context;
};

// The framework's systems for one run of the tool, installed as the application's services
// while the object lives: an error system whose engine keeps every report, and a storage
// system with the Win32 storage engine over the platform's drives and the Monolith engine
// after it.
class ToolServices : public Ravo::Omk::ApplicationServices {
public:
    // Makes and installs the systems; Ready tells whether every step worked.
    explicit ToolServices(HINSTANCE instance);
    // Destroys the systems, closing whatever is still open, and uninstalls the services.
    ~ToolServices() override;
    ToolServices(ToolServices const&) = delete;
    ToolServices& operator=(ToolServices const&) = delete;

    Ravo::Omk::ErrorSystem* GetErrorSystem() override { return m_errorSystem; }
    Ravo::Omk::StorageSystem* GetStorageSystem() override { return m_storageSystem; }

    // True when the systems and engines were made.
    bool Ready() const { return m_ready; }

    // The reports made since the last TakeReports, oldest (the cause) first; forgets them.
    std::vector<Report> TakeReports();
    // True when a report of the code was made since the last TakeReports.
    bool Reported(Ravo::Omk::ErrorId code) const;
    // Writes the reports made since the last TakeReports, one indented line each, and
    // forgets them.
    void WriteReports(std::ostream& out);

private:
    Ravo::Omk::ApplicationServices* m_previous = nullptr;
    Ravo::Omk::ErrorSystem* m_errorSystem = nullptr;
    ReportCollector* m_collector = nullptr;
    Ravo::Omk::StorageSystem* m_storageSystem = nullptr;
    bool m_hookInstalled = false;
    bool m_ready = false;
};

// A report as a line of text: the facility by name, the code number and the context in
// quotes ("Zobr Storage Engine 20", "Storage Engine 8 "a.zob"").
std::string DescribeReport(Report const& report);

}
