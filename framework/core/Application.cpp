#include "framework/core/Application.h"

#include "framework/core/Error.h"
#include "framework/core/StateGraph.h"

#include <memory>
#include <new>
#include <utility>

namespace Ravo::Omk {

namespace {

Application* s_registered = nullptr;

// What the new-handler throws, so that exhausted memory is told apart from every
// other exception, std::bad_alloc thrown by hand included.
class OutOfMemory : public std::bad_alloc {
public:
    char const* what() const noexcept override { return "out of memory"; }
};

[[noreturn]] void ThrowOutOfMemory()
{
    throw OutOfMemory();
}

// Runs one step of the application; the exception guard of the application main.
// The reserve block is freed before a report, so that the report has memory.
template<typename Step>
int Guarded(std::unique_ptr<char[]>& reserve, Step step)
{
    try {
        return step();
    } catch (OutOfMemory const&) {
        reserve.reset();
        ReportFailure(ApplicationError::kOutOfMemory);
        return 4;
    } catch (...) {
        reserve.reset();
        ReportFailure(ApplicationError::kUnexpectedException);
        return 3;
    }
}

}

Application::Application(String const& name)
    : m_name(name)
{
    s_registered = this;
}

Application::~Application()
{
    if (s_registered == this)
        s_registered = nullptr;
}

Application* Application::Registered()
{
    return s_registered;
}

bool Application::SetName(String const& name)
{
    m_name = name;
    return true;
}

String const* Application::Name() const
{
    return &m_name;
}

bool Application::Initialise(BasicVector<String> const&)
{
    if (!CreateSystems())
        return ReportFailure(ApplicationError::kCreateSystemsFailed);
    if (!CreateStateGraph())
        return ReportFailure(ApplicationError::kCreateStateGraphFailed);
    if (m_mainGraph != nullptr && !m_mainGraph->Start())
        return ReportFailure(ApplicationError::kStartGraphFailed);
    return true;
}

bool Application::Run()
{
    while (!m_quit)
        RunFrame();
    return m_exitFlag;
}

bool Application::Shutdown()
{
    bool result = true;
    if (m_mainGraph != nullptr) {
        if (!m_mainGraph->Stop())
            result = ReportFailure(ApplicationError::kStopGraphFailed);
        m_mainGraph.reset();
    }
    if (!DestroySystems())
        return ReportFailure(ApplicationError::kDestroySystemsFailed);
    return result;
}

void Application::RunFrame()
{
    UpdateSystems();
    UpdateGraph();
}

void Application::Quit()
{
    m_quit = true;
}

void Application::SetExitFlag(bool exitFlag)
{
    m_exitFlag = exitFlag;
}

bool Application::CreateSystems()
{
    return true;
}

bool Application::DestroySystems()
{
    return true;
}

void Application::UpdateSystems()
{
}

void Application::UpdateGraph()
{
    if (m_mainGraph != nullptr)
        m_mainGraph->Update();
}

bool Application::CreateStateGraph()
{
    return true;
}

void Application::SetMainGraph(std::unique_ptr<StateGraph> graph)
{
    m_mainGraph = std::move(graph);
}

int RunApplication(BasicVector<String> const& arguments)
{
    std::new_handler const previousHandler = std::set_new_handler(ThrowOutOfMemory);
    struct RestoreHandler {
        std::new_handler handler;
        ~RestoreHandler() { std::set_new_handler(handler); }
    } const restore { previousHandler };

    Application* const application = Application::Registered();
    if (application == nullptr)
        return 1;

    auto reserve = std::make_unique<char[]>(4096);
    int result = Guarded(reserve, [&] {
        if (!application->Initialise(arguments))
            return 2;
        return application->Run() ? 0 : 2;
    });
    reserve.reset();

    // Shutdown runs in every case. An exception escaping it is caught like one from
    // Run, so that the process still ends with a defined code.
    int const shutdownResult = Guarded(reserve, [&] { return application->Shutdown() ? 0 : 2; });
    if (shutdownResult != 0)
        result = shutdownResult;
    return result;
}

}
