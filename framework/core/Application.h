#pragma once

#include "framework/core/BasicVector.h"
#include "framework/core/ErrorFacilities.h"
#include "framework/core/String.h"

#include <memory>

namespace Ravo::Omk {

class StateGraph;

namespace ApplicationError {
// The new-handler's out-of-memory exception reached the application main.
inline constexpr ErrorId kOutOfMemory = MakeErrorId(kApplicationFacility, 1);
// Any other exception reached the application main.
inline constexpr ErrorId kUnexpectedException = MakeErrorId(kApplicationFacility, 2);
inline constexpr ErrorId kCreateSystemsFailed = MakeErrorId(kApplicationFacility, 5);
inline constexpr ErrorId kDestroySystemsFailed = MakeErrorId(kApplicationFacility, 6);
inline constexpr ErrorId kCreateStateGraphFailed = MakeErrorId(kApplicationFacility, 7);
inline constexpr ErrorId kStartGraphFailed = MakeErrorId(kApplicationFacility, 8);
inline constexpr ErrorId kStopGraphFailed = MakeErrorId(kApplicationFacility, 9);
// Codes 10 to 17 are reported by the derived multimedia application, each with the name
// of the system, engine or hook as its context.
// A resource system cannot be created.
inline constexpr ErrorId kNoSystem = MakeErrorId(kApplicationFacility, 10);
// An engine cannot be created.
inline constexpr ErrorId kNoEngine = MakeErrorId(kApplicationFacility, 11);
// An engine cannot be added to its system (it is destroyed).
inline constexpr ErrorId kAddEngineFailed = MakeErrorId(kApplicationFacility, 12);
// A resource system cannot be shut down.
inline constexpr ErrorId kShutDownSystemFailed = MakeErrorId(kApplicationFacility, 15);
// An engine hook cannot be created or installed.
inline constexpr ErrorId kEngineHookFailed = MakeErrorId(kApplicationFacility, 16);
// An engine hook cannot be destroyed.
inline constexpr ErrorId kDestroyEngineHookFailed = MakeErrorId(kApplicationFacility, 17);
}

// The platform-neutral application: owns the main state graph and runs the frame
// loop. The last application constructed is the registered one that
// RunApplication drives.
class Application {
public:
    explicit Application(String const& name);
    // Deletes a main graph that Shutdown has not deleted, as after a start that failed
    // and was not shut down.
    virtual ~Application();
    Application(Application const&) = delete;
    Application& operator=(Application const&) = delete;

    // The registered application, or null.
    static Application* Registered();

    // Replaces the name; always true.
    virtual bool SetName(String const& name);
    virtual String const* Name() const;

    // Creates the systems and the main graph and starts the graph; false (after a
    // report) when a step fails. The arguments are not read.
    virtual bool Initialise(BasicVector<String> const& arguments);
    // Runs frame steps until asked to quit; returns the exit flag.
    virtual bool Run();
    // Stops and deletes the main graph, then destroys the systems; false when either fails.
    virtual bool Shutdown();
    // One frame step: the systems' update, then the graph's.
    virtual void RunFrame();
    // Asks the run loop to end after the current frame step.
    virtual void Quit();
    virtual void SetExitFlag(bool exitFlag);

    StateGraph* MainGraph() const { return m_mainGraph.get(); }
    bool IsQuitRequested() const { return m_quit; }
    bool ExitFlag() const { return m_exitFlag; }

protected:
    // Hooks of the derived application; the base versions succeed and do nothing
    // (UpdateGraph updates the main graph when there is one).
    virtual bool CreateSystems();
    virtual bool DestroySystems();
    virtual void UpdateSystems();
    virtual void UpdateGraph();
    // Stores the main graph with SetMainGraph (or leaves it null).
    virtual bool CreateStateGraph();

    // Takes ownership of the graph; a graph held before is deleted.
    void SetMainGraph(std::unique_ptr<StateGraph> graph);
    void SetQuitFlag() { m_quit = true; }

private:
    std::unique_ptr<StateGraph> m_mainGraph;
    bool m_quit = false;
    bool m_exitFlag = true;
    String m_name;
};

// Runs the registered application's Initialise, Run and Shutdown and maps the
// outcome to the exit code: 0 success, 1 no application, 2 a step returned false,
// 3 an unexpected exception, 4 exhausted memory.
int RunApplication(BasicVector<String> const& arguments);

}
