/*
 * Takes a resource system, its engines, their shared handles and the front objects through open,
 * share, close and destruction, and checks the order of the hook calls and of the reports. The
 * tracing classes override the hooks: they write an entry to a trace, then refuse when a test has
 * set a flag, or answer or pass the call to the base class. The fixture registers one engine in
 * one system before a test and destroys the system after it. A front object reaches its handle
 * through the system, which hands the work to an engine, so one refusal can leave a report at
 * several levels.
 */
#include "framework/core/ResourceSystem.h"

#include "framework/core/Error.h"
#include "framework/core/Resource.h"
#include "framework/core/ResourceEngine.h"
#include "framework/core/ResourceEnumerator.h"
#include "framework/core/ResourceHandle.h"
#include "framework/core/ResourceSearchCriterion.h"
#include "framework/core/String.h"
#include "tests/support/TestServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Ravo::Omk;

namespace {

constexpr std::uint32_t kSystemId = 0x30000;
constexpr std::uint32_t kEngineId = 0x30001;
String const kSystemName("Test System");
String const kEngineName("Test Engine");

using Trace = std::vector<std::string>;

// A handle that counts how many exist and writes its Update and destruction to the trace.
class CountedHandle : public ResourceHandle {
public:
    CountedHandle(ResourceEngine* engine, Trace* trace)
        : ResourceHandle(engine)
        , m_trace(trace)
    {
        // Counted even when the trace is null, so tests that do not follow the calls can still
        // detect a handle that was left behind or deleted too early.
        ++s_live;
    }
    ~CountedHandle() override
    {
        --s_live;
        if (m_trace)
            m_trace->push_back("handle " + std::to_string(Id()) + " deleted");
    }
    void Update() override
    {
        if (m_trace)
            m_trace->push_back("handle " + std::to_string(Id()) + " update");
    }
    static int s_live;

private:
    Trace* m_trace;
};

int CountedHandle::s_live = 0;

// Writes a call to the trace, with the handle's reference count when one is given; true.
bool NoteCall(Trace* trace, std::string const& call, ResourceHandle const* handle)
{
    // The count is read at this moment, so the place of the call matters. A hook that notes before
    // its base class shows the count it was given, and one that notes afterwards shows what the
    // base class made of it. An entry reads, for example, "engine PostOpen count 0".
    if (trace)
        trace->push_back(handle ? call + " count " + std::to_string(handle->ReferenceCount()) : call);
    // The constant result lets a hook write its entry and give its answer in one expression, such
    // as Note(...) && !m_refuse.onAttach. The entry is then written even when the hook refuses.
    return true;
}

// Which hooks of the engine refuse.
struct EngineRefusals {
    // An engine starts with no refusals, and a test sets just the flag it needs. Most flags make a
    // hook return false; newHandle and newReopenHandle make the method return null instead, since
    // a pointer is its result.
    bool onActivate = false;
    bool onDeactivate = false;
    bool onAttach = false;
    bool onDetach = false;
    bool preOpen = false;
    bool newHandle = false;
    bool postOpen = false;
    bool preReopen = false;
    bool newReopenHandle = false;
    bool postReopen = false;
    bool preClose = false;
    bool postClose = false;
    bool thorough = false;
};

// An engine that writes each hook to the trace, with the handle's count where
// the hook sees a handle, and refuses what the test asks.
class TracingEngine : public ResourceEngine {
public:
    TracingEngine(Trace* trace, std::uint32_t id = kEngineId, String const& name = kEngineName)
        : ResourceEngine(id, name)
        , m_trace(trace)
    {
    }
    ~TracingEngine() override { Note("engine deleted"); }

    ResourceHandle* NewHandle(ResourceSearchCriterion const&, Resource*) override
    {
        Note("engine NewHandle");
        return m_refuse.newHandle ? nullptr : new CountedHandle(this, m_trace);
    }
    ResourceHandle* NewReopenHandle(ResourceHandle* handle, Resource* resource) override
    {
        Note("engine NewReopenHandle");
        return m_refuse.newReopenHandle ? nullptr : ResourceEngine::NewReopenHandle(handle, resource);
    }
    bool DeleteHandle(ResourceHandle* handle, Resource* resource) override
    {
        Note("engine DeleteHandle", handle);
        // The base class decides whether the handle goes. In the golden trace this is reached with
        // count 1 when a sharer leaves, and the handle stays; it is reached again with count 0
        // when the last front object leaves, and the deletion follows.
        return ResourceEngine::DeleteHandle(handle, resource);
    }
    bool Shutdown() override { return Note("engine Shutdown"); }
    bool OnActivate() override { return Note("engine OnActivate") && !m_refuse.onActivate; }
    bool OnDeactivate() override { return Note("engine OnDeactivate") && !m_refuse.onDeactivate; }
    bool OnAttach() override { return Note("engine OnAttach") && !m_refuse.onAttach; }
    bool OnDetach() override { return Note("engine OnDetach") && !m_refuse.onDetach; }
    bool PreOpen(ResourceSearchCriterion const&, Resource*) override
    {
        return Note("engine PreOpen") && !m_refuse.preOpen;
    }
    bool PostOpen(ResourceSearchCriterion const& criterion, Resource* resource, ResourceHandle* handle) override
    {
        // Noted before the base class runs, so a new handle shows count 0 here. The system's
        // PostOpen notes after its base class and shows 1 for the same open.
        Note("engine PostOpen", handle);
        return !m_refuse.postOpen && ResourceEngine::PostOpen(criterion, resource, handle);
    }
    bool PreReopen(ResourceHandle* handle, Resource*) override
    {
        return Note("engine PreReopen", handle) && !m_refuse.preReopen;
    }
    bool PostReopen(ResourceHandle* handle, Resource*, ResourceHandle*) override
    {
        return Note("engine PostReopen", handle) && !m_refuse.postReopen;
    }
    bool PreClose(ResourceHandle* handle, Resource* resource) override
    {
        Note("engine PreClose", handle);
        // A refusal returns before the base class runs, so whatever that does for the close is
        // skipped. RefusedEnginePreCloseStillUnlinksTheDeletedHandle depends on this.
        return !m_refuse.preClose && ResourceEngine::PreClose(handle, resource);
    }
    bool PostClose(ResourceHandle*, Resource*, bool) override
    {
        return Note("engine PostClose") && !m_refuse.postClose;
    }
    bool MatchSearchCriterionThorough(ResourceSearchCriterion const& criterion) override
    {
        Note(IsActive() ? "engine thorough test, active" : "engine thorough test, inactive");
        return !m_refuse.thorough && ResourceEngine::MatchSearchCriterionThorough(criterion);
    }

    EngineRefusals m_refuse;

private:
    bool Note(std::string const& call, ResourceHandle const* handle = nullptr)
    {
        return NoteCall(m_trace, call, handle);
    }

    Trace* m_trace;
};

// A system that writes each of its hooks to the trace.
class TracingSystem : public ResourceSystem {
public:
    explicit TracingSystem(Trace* trace, std::uint32_t id = kSystemId)
        : ResourceSystem(id, kSystemName)
        , m_trace(trace)
    {
    }
    ~TracingSystem() override { Note("system deleted"); }

    bool Shutdown() override { return Note("system Shutdown"); }
    bool OnEngineAdded(ResourceEngine*) override { return Note("system OnEngineAdded") && !m_refuseEngineAdded; }
    bool OnEngineRemoved(ResourceEngine*) override { return Note("system OnEngineRemoved"); }
    bool PreOpen(ResourceSearchCriterion const& criterion, ResourceEngine* engine, Resource* resource) override
    {
        Note("system PreOpen");
        return ResourceSystem::PreOpen(criterion, engine, resource);
    }
    bool PostOpen(ResourceSearchCriterion const& criterion, ResourceEngine* engine, Resource* resource,
                  ResourceHandle* handle) override
    {
        // Note gives true, so the "&& false" turns the written entry into a refusal. The base
        // class does not run in this case, unlike in PostReopen below.
        if (m_refusePostOpen)
            return Note("system PostOpen refused", handle) && false;
        bool const result = ResourceSystem::PostOpen(criterion, engine, resource, handle);
        Note("system PostOpen", handle);
        return result;
    }
    bool PreReopen(ResourceHandle* handle, ResourceEngine* engine, Resource* resource) override
    {
        Note("system PreReopen", handle);
        return ResourceSystem::PreReopen(handle, engine, resource);
    }
    bool PostReopen(ResourceHandle* handle, ResourceEngine* engine, Resource* resource,
                    ResourceHandle* newHandle) override
    {
        // The base class runs even when the test wants a refusal, which is applied to the result
        // afterwards. By then the handle counts the sharer too, 2 in the golden trace, so a
        // refused share has a reference to give back.
        bool const result = ResourceSystem::PostReopen(handle, engine, resource, newHandle);
        Note("system PostReopen", handle);
        return result && !m_refusePostReopen;
    }
    bool PreClose(ResourceHandle* handle, ResourceEngine* engine, Resource* resource) override
    {
        // Refusing before the base class runs means that the handle keeps its reference, and no
        // entry is written. ShutDownEndsWhenAHandleCannotBeClosed needs a handle whose count does
        // not go down.
        if (m_refusePreClose)
            return false;
        // The base class comes first so that the entry shows the count after the leaving front
        // object was taken off: 1 when one of two sharers goes, 0 when the last one goes.
        bool const result = ResourceSystem::PreClose(handle, engine, resource);
        Note("system PreClose", handle);
        return result;
    }
    bool PostClose(ResourceHandle*, ResourceEngine*, Resource*, bool closed) override
    {
        return Note(closed ? "system PostClose closed" : "system PostClose failed");
    }

    bool m_refuseEngineAdded = false;
    bool m_refusePostOpen = false;
    bool m_refusePostReopen = false;
    bool m_refusePreClose = false;

private:
    bool Note(std::string const& call, ResourceHandle const* handle = nullptr)
    {
        return NoteCall(m_trace, call, handle);
    }

    Trace* m_trace;
};

// A front object that opens and shares through the protocol helpers.
class TestResource : public Resource {
public:
    bool Open(ResourceSystem* system, std::uint32_t mode = ResourceSearchCriterion::kPlainSearch)
    {
        // The criterion carries kSystemId whichever system is passed in. A system finds no engine
        // for a criterion that names another system id, so this helper suits systems built with
        // that id.
        return OpenThrough(system, ResourceSearchCriterion(kSystemId, mode));
    }
    // The other object may have no handle. The null then goes on to ShareThrough, which is
    // expected to report kNoHandle and return false.
    bool Share(ResourceSystem* system, Resource const& other) { return ShareThrough(system, other.Handle()); }
    bool Release() { return ReleaseHandle(); }
};

// Collects the ids of the front objects on a handle, in visiting order.
class IdCollector : public ResourceEnumerator {
public:
    void Visit(Resource* resource) override { m_ids.push_back(resource->Id()); }
    std::vector<std::uint32_t> m_ids;
};

// A registered tracing engine in a tracing system, both created and destroyed
// through the framework's functions.
class ResourceSystemTest : public ReportingTest {
public:
    ResourceSystemTest()
    {
        m_system = new TracingSystem(&m_trace);
        m_engine = new TracingEngine(&m_trace);
        // The create functions take an object made by the caller and give back the same pointer
        // when they succeed, so the system and engine under test can be the tracing classes.
        EXPECT_EQ(CreateResourceSystem(m_system), m_system);
        EXPECT_EQ(CreateResourceEngine(m_engine), m_engine);
        EXPECT_TRUE(m_system->AddEngine(m_engine));
        // Registering the engine has already run OnEngineAdded and OnAttach. Their entries are
        // dropped so that a test compares just the calls it causes itself.
        m_trace.clear();
    }
    ~ResourceSystemTest() override
    {
        // Destroying the system also destroys the engines still registered in it, which is why
        // m_engine is not destroyed here. A test that removes an engine has to destroy that engine
        // itself.
        if (m_system)
            DestroyResourceSystem(m_system);
        EXPECT_EQ(CountedHandle::s_live, 0);
    }

    // Destroys the system now; the fixture's destructor does nothing more.
    bool DestroySystem()
    {
        bool const destroyed = DestroyResourceSystem(m_system);
        // Both pointers are cleared whatever the result, because the system is gone even when its
        // shut-down reported failures. A test that still needs the engine must copy the pointer
        // before the call.
        m_system = nullptr;
        m_engine = nullptr;
        return destroyed;
    }

    // The system, engine and handles write here while they are being destroyed. That happens in
    // the body of the fixture's destructor, before this member itself goes.
    Trace m_trace;
    TracingSystem* m_system = nullptr;
    TracingEngine* m_engine = nullptr;
};

}

TEST_F(ResourceSystemTest, GoldenTraceOfOpenReopenAndClose)
{
    auto first = std::make_unique<TestResource>();
    auto second = std::make_unique<TestResource>();
    ASSERT_TRUE(first->Open(m_system));
    ResourceHandle* handle = first->Handle();
    ASSERT_TRUE(second->Share(m_system, *first));
    EXPECT_EQ(second->Handle(), handle);
    // Taken while the handle exists: the expected entry for its deletion needs the id, and the
    // handle is gone once first is reset.
    std::string const id = std::to_string(handle->Id());
    second.reset();
    EXPECT_EQ(handle->ReferenceCount(), 1u);
    first.reset();

    // The 22 entries fall into four groups. The first 6 are the open, with the engine activated on
    // its first use. The next 5 are the share, which raises the count from 1 to 2. Then come 5 for
    // second leaving, where DeleteHandle sees count 1 and the handle stays, and 6 for first
    // leaving, where the count is 0 and the handle is deleted before either PostClose runs.
    Trace const expected = {
        "system PreOpen",
        "engine OnActivate",
        "engine PreOpen",
        "engine NewHandle",
        "engine PostOpen count 0",
        "system PostOpen count 1",
        "system PreReopen count 1",
        "engine PreReopen count 1",
        "engine NewReopenHandle",
        "engine PostReopen count 1",
        "system PostReopen count 2",
        "system PreClose count 1",
        "engine PreClose count 1",
        "engine DeleteHandle count 1",
        "engine PostClose",
        "system PostClose closed",
        "system PreClose count 0",
        "engine PreClose count 0",
        "engine DeleteHandle count 0",
        "handle " + id + " deleted",
        "engine PostClose",
        "system PostClose closed",
    };
    EXPECT_EQ(m_trace, expected);
    EXPECT_EQ(m_system->FirstOpenHandle(), nullptr);
    EXPECT_EQ(m_engine->FirstHandle(), nullptr);
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(ResourceSystemTest, SharersFormAChainNewestFirst)
{
    TestResource earlier;
    ASSERT_TRUE(earlier.Open(m_system));
    ResourceHandle* handle = earlier.Handle();
    {
        TestResource middle;
        TestResource later;
        ASSERT_TRUE(middle.Share(m_system, earlier));
        ASSERT_TRUE(later.Share(m_system, earlier));
        EXPECT_EQ(handle->ReferenceCount(), 3u);
        IdCollector visited;
        handle->EnumerateResources(visited);
        EXPECT_EQ(visited.m_ids, (std::vector<std::uint32_t>{later.Id(), middle.Id(), earlier.Id()}));

        // Leaving from the middle of the chain keeps the others linked.
        EXPECT_TRUE(middle.Release());
        EXPECT_FALSE(middle.HasHandle());
        // Next leads to the older sharer and Previous to the newer one. With middle taken out of
        // later, middle, earlier, the two that remain must point at each other.
        EXPECT_EQ(later.Next(), &earlier);
        EXPECT_EQ(earlier.Previous(), &later);
    }
    // Of the 3 references, middle gave one back through Release and later gave one back in its
    // destructor at the end of the block. The destructor of middle finds no handle and must not
    // count down again.
    EXPECT_EQ(handle->ReferenceCount(), 1u);
    EXPECT_EQ(handle->FirstResource(), &earlier);
    EXPECT_EQ(earlier.Next(), nullptr);
    EXPECT_EQ(earlier.Previous(), nullptr);
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(ResourceSystemTest, LockNeedsAHandle)
{
    TestResource resource;
    EXPECT_FALSE(resource.Lock());
    EXPECT_FALSE(resource.IsLocked());
    EXPECT_FALSE(resource.Unlock());
    // Three calls leave two reports: Lock and Unlock report the missing handle, while IsLocked
    // just answers false.
    EXPECT_TRUE(m_services.TakeReports({{ResourceSystemError::kNoHandle}, {ResourceSystemError::kNoHandle}}));
    ASSERT_TRUE(resource.Open(m_system));
    EXPECT_TRUE(resource.Lock());
    EXPECT_TRUE(resource.IsLocked());
    EXPECT_TRUE(resource.Unlock());
    EXPECT_FALSE(resource.IsLocked());
}

TEST_F(ResourceSystemTest, FrontObjectProtocolFailures)
{
    TestResource open;
    ASSERT_TRUE(open.Open(m_system));
    ResourceHandle* handle = open.Handle();

    EXPECT_FALSE(open.Open(m_system));
    EXPECT_EQ(open.Handle(), handle);
    EXPECT_TRUE(m_services.TakeReports({{ResourceSystemError::kAlreadyOpen}}));

    TestResource unopened;
    EXPECT_FALSE(unopened.Open(nullptr));
    EXPECT_TRUE(m_services.TakeReports({{ResourceSystemError::kNoSystem}}));

    TestResource other;
    EXPECT_FALSE(other.Share(m_system, unopened));
    EXPECT_TRUE(m_services.TakeReports({{ResourceSystemError::kNoHandle}}));

    m_engine->m_refuse.newReopenHandle = true;
    EXPECT_FALSE(other.Share(m_system, open));
    EXPECT_FALSE(other.HasHandle());
    // One refusal is reported at each level it passes on the way out: by the engine, by the system
    // about its engine, by the system about itself, and last without a name. The order is part of
    // what is compared.
    EXPECT_TRUE(m_services.TakeReports({{ResourceEngineError::kNewReopenHandleFailed, "Test Engine"},
                                        {ResourceSystemError::kEngineReopenFailed, "Test Engine"},
                                        {ResourceSystemError::kReopenFailed, "Test System"},
                                        {ResourceSystemError::kReopenFailed}}));
    EXPECT_EQ(handle->ReferenceCount(), 1u);
}

TEST_F(ResourceSystemTest, OpenFailuresReportCauseFirst)
{
    struct Row {
        char const* name;
        std::function<void(ResourceSystemTest&)> arrange;
        std::vector<RecordedReport> reports;
    };
    // How far the open got decides the reports. A refusal inside the engine's open leaves four,
    // while the system's own PostOpen or a missing engine leaves two. Activation belongs to the
    // system's PreOpen, so a refused OnActivate also leaves four, but passes through
    // kActivateFailed and kPreOpenRefused instead of kEngineOpenFailed.
    Row const rows[] = {
        {"engine PreOpen refused",
         [](ResourceSystemTest& test) { test.m_engine->m_refuse.preOpen = true; },
         {{ResourceEngineError::kPreOpenRefused, "Test Engine"},
          {ResourceSystemError::kEngineOpenFailed, "Test Engine"},
          {ResourceSystemError::kOpenFailed, "Test System"},
          {ResourceSystemError::kOpenFailed}}},
        {"no handle from NewHandle",
         [](ResourceSystemTest& test) { test.m_engine->m_refuse.newHandle = true; },
         {{ResourceEngineError::kNewHandleFailed, "Test Engine"},
          {ResourceSystemError::kEngineOpenFailed, "Test Engine"},
          {ResourceSystemError::kOpenFailed, "Test System"},
          {ResourceSystemError::kOpenFailed}}},
        {"engine PostOpen refused",
         [](ResourceSystemTest& test) { test.m_engine->m_refuse.postOpen = true; },
         {{ResourceEngineError::kPostOpenRefused, "Test Engine"},
          {ResourceSystemError::kEngineOpenFailed, "Test Engine"},
          {ResourceSystemError::kOpenFailed, "Test System"},
          {ResourceSystemError::kOpenFailed}}},
        {"system PostOpen refused",
         [](ResourceSystemTest& test) { test.m_system->m_refusePostOpen = true; },
         {{ResourceSystemError::kPostOpenRefused, "Test System"}, {ResourceSystemError::kOpenFailed}}},
        {"engine cannot be activated",
         [](ResourceSystemTest& test) { test.m_engine->m_refuse.onActivate = true; },
         {{ResourceEngineError::kActivateRefused, "Test Engine"},
          {ResourceSystemError::kActivateFailed, "Test Engine"},
          {ResourceSystemError::kPreOpenRefused, "Test System"},
          {ResourceSystemError::kOpenFailed}}},
        {"no engine of the criterion",
         [](ResourceSystemTest& test) { test.m_system->RemoveEngine(test.m_engine); },
         {{ResourceSystemError::kNoEngine, "Test System"}, {ResourceSystemError::kOpenFailed}}},
    };
    // The loop puts its own objects into m_system and m_engine, so the fixture's pair has to go
    // first or its pointers would be lost.
    DestroySystem();
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a fresh pair, so a refusal set by one row cannot reach the next. The
        // objects come from new because the destroy functions at the end of the row delete them.
        m_engine = new TracingEngine(nullptr);
        m_system = new TracingSystem(nullptr);
        ASSERT_TRUE(m_system->AddEngine(m_engine));
        row.arrange(*this);
        // Anything reported while the row was arranged is dropped, so the comparison below covers
        // the open alone.
        m_services.ClearReports();
        {
            TestResource resource;
            EXPECT_FALSE(resource.Open(m_system));
            EXPECT_FALSE(resource.HasHandle());
        }
        // Compared after the resource is gone. A failed open leaves it without a handle, so its
        // destructor has nothing to close and must add no report of its own.
        EXPECT_TRUE(m_services.TakeReports(row.reports));
        EXPECT_EQ(CountedHandle::s_live, 0);
        EXPECT_EQ(m_system->FirstOpenHandle(), nullptr);
        // The last row removes the engine from the system. Destroying the system would then not
        // reach it, so it is destroyed separately; in the other rows it still has a system and
        // goes with it.
        if (!m_engine->System())
            DestroyResourceEngine(m_engine);
        DestroyResourceSystem(m_system);
    }
    // The last pair is destroyed already, and the null keeps the fixture's destructor from
    // destroying the system a second time.
    m_system = nullptr;
    m_services.ClearReports();
}

TEST_F(ResourceSystemTest, RefusedShareLeavesTheOwnersHandleAlone)
{
    for (bool engineRefuses : {true, false}) {
        SCOPED_TRACE(engineRefuses ? "engine PostReopen refused" : "system PostReopen refused");
        TestResource owner;
        ASSERT_TRUE(owner.Open(m_system));
        // One of the two levels refuses in each pass: the engine in the first, the system in the
        // second. They fail at different points, but the owner must come out of both the same.
        m_engine->m_refuse.postReopen = engineRefuses;
        m_system->m_refusePostReopen = !engineRefuses;
        {
            TestResource sharer;
            EXPECT_FALSE(sharer.Share(m_system, owner));
            EXPECT_FALSE(sharer.HasHandle());
        }
        m_engine->m_refuse.postReopen = false;
        m_system->m_refusePostReopen = false;
        ASSERT_TRUE(owner.HasHandle());
        EXPECT_EQ(owner.Handle()->ReferenceCount(), 1u);
        EXPECT_EQ(owner.Handle()->FirstResource(), &owner);
        // The one handle alive is the owner's. A share takes a further reference to that handle,
        // so undoing it must lower the count from 2 to 1 and leave the handle itself alone.
        EXPECT_EQ(CountedHandle::s_live, 1);
    }
    std::vector<RecordedReport> const engineRefusal = {{ResourceEngineError::kPostReopenRefused, "Test Engine"},
                                                       {ResourceSystemError::kEngineReopenFailed, "Test Engine"},
                                                       {ResourceSystemError::kReopenFailed, "Test System"},
                                                       {ResourceSystemError::kReopenFailed}};
    // The reports of both passes have piled up, since nothing took them inside the loop. The
    // engine's refusal gives 4 and the system's gives 2, so 6 are expected in the order of the
    // passes.
    std::vector<RecordedReport> expected = engineRefusal;
    expected.push_back({ResourceSystemError::kPostReopenRefused, "Test System"});
    expected.push_back({ResourceSystemError::kReopenFailed});
    EXPECT_TRUE(m_services.TakeReports(expected));
}

TEST_F(ResourceSystemTest, CloseFailuresStillReleaseTheFrontObject)
{
    auto resource = std::make_unique<TestResource>();
    ASSERT_TRUE(resource->Open(m_system));
    m_engine->m_refuse.postClose = true;
    // False means that a step of the close refused, not that the resource is still held. The front
    // object has let go of its handle, so a caller has nothing to try again.
    EXPECT_FALSE(resource->Release());
    EXPECT_FALSE(resource->HasHandle());
    EXPECT_TRUE(m_services.TakeReports({{ResourceEngineError::kPostCloseRefused, "Test Engine"},
                                        {ResourceSystemError::kEngineCloseFailed, "Test Engine"},
                                        {ResourceSystemError::kCloseFailed, "Test System"}}));
    // The engine deleted the handle before its PostClose refused.
    EXPECT_EQ(CountedHandle::s_live, 0);
}

TEST_F(ResourceSystemTest, EngineIsActiveFromFirstUseUntilRemoved)
{
    // Registering an engine does not activate it; the first open does.
    EXPECT_FALSE(m_engine->IsActive());
    {
        TestResource resource;
        ASSERT_TRUE(resource.Open(m_system));
        EXPECT_TRUE(m_engine->IsActive());
        // An engine with an open handle refuses to be deactivated and stays active, so the handle
        // keeps a working engine.
        EXPECT_FALSE(m_engine->Deactivate());
        EXPECT_TRUE(m_engine->IsActive());
        EXPECT_FALSE(m_engine->Activate());
        EXPECT_TRUE(m_services.TakeReports({{ResourceEngineError::kHasHandles, "Test Engine"},
                                            {ResourceEngineError::kAlreadyActive, "Test Engine"}}));
    }
    // Closing the last handle does not deactivate the engine. It stays active for the next open
    // until someone calls Deactivate or removes it.
    EXPECT_TRUE(m_engine->IsActive());
    EXPECT_TRUE(m_engine->Deactivate());
    EXPECT_FALSE(m_engine->Deactivate());
    EXPECT_TRUE(m_services.TakeReports({{ResourceEngineError::kNotActive, "Test Engine"}}));

    // This engine repeats the id of the fixture's engine, which does no harm because it is not
    // added to the system. Without a system it can be neither activated nor deactivated.
    auto loose = std::make_unique<ResourceEngine>(kEngineId, "Loose Engine");
    EXPECT_FALSE(loose->Activate());
    EXPECT_FALSE(loose->Deactivate());
    EXPECT_TRUE(m_services.TakeReports({{ResourceEngineError::kNoSystem, "Loose Engine"},
                                        {ResourceEngineError::kNoSystem, "Loose Engine"}}));

    // OnDeactivate refusing is reported, and the engine is inactive all the same.
    EXPECT_TRUE(m_engine->Activate());
    m_engine->m_refuse.onDeactivate = true;
    EXPECT_FALSE(m_engine->Deactivate());
    EXPECT_FALSE(m_engine->IsActive());
    EXPECT_TRUE(m_services.TakeReports({{ResourceEngineError::kDeactivateRefused, "Test Engine"}}));
}

TEST_F(ResourceSystemTest, AddEngineRefusals)
{
    struct Row {
        char const* name;
        // The vector takes the engines a row makes, so that they outlive the act function. A
        // refused engine is still the caller's to delete.
        std::function<bool(ResourceSystemTest&, std::vector<std::unique_ptr<ResourceEngine>>&)> act;
        std::vector<RecordedReport> reports;
    };
    Row const rows[] = {
        {"timer engine into the storage system",
         [](ResourceSystemTest& test, auto& engines) {
             // The id 0x40001 does not fit the system's id 0x30000, while the rows below use
             // 0x30002 and get past this check to fail at a later one.
             engines.push_back(std::make_unique<ResourceEngine>(0x40001, "Win32 Timer Engine"));
             return test.m_system->AddEngine(engines.back().get());
         },
         {{ResourceSystemError::kWrongFamily, "Win32 Timer Engine"}}},
        {"the same engine twice",
         [](ResourceSystemTest& test, auto&) { return test.m_system->AddEngine(test.m_engine); },
         {{ResourceSystemError::kEngineRegistered, "Test Engine"}}},
        {"a second engine with the same id",
         [](ResourceSystemTest& test, auto& engines) {
             // A different object with an id already in use. Adding m_engine again repeats an id
             // too, but is reported as kEngineRegistered, so the check for the object itself comes
             // before the one for its id.
             engines.push_back(std::make_unique<ResourceEngine>(kEngineId, "Twin Engine"));
             return test.m_system->AddEngine(engines.back().get());
         },
         {{ResourceSystemError::kDuplicateEngineId, "Twin Engine"}}},
        {"OnEngineAdded refused",
         [](ResourceSystemTest& test, auto& engines) {
             engines.push_back(std::make_unique<ResourceEngine>(0x30002, "Other Engine"));
             test.m_system->m_refuseEngineAdded = true;
             bool const added = test.m_system->AddEngine(engines.back().get());
             // The rows share one system, so the refusal is taken back at once. Otherwise it would
             // also stop the next row, which is meant to fail in OnAttach.
             test.m_system->m_refuseEngineAdded = false;
             return added;
         },
         {{ResourceSystemError::kEngineAddedRefused, "Other Engine"}}},
        {"OnAttach refused",
         [](ResourceSystemTest& test, auto& engines) {
             auto engine = std::make_unique<TracingEngine>(nullptr, 0x30002, "Other Engine");
             engine->m_refuse.onAttach = true;
             bool const added = test.m_system->AddEngine(engine.get());
             // A refused attach must undo the link to the system, or the engine would point to a
             // system that does not list it.
             EXPECT_EQ(engine->System(), nullptr);
             engines.push_back(std::move(engine));
             return added;
         },
         {{ResourceSystemError::kAttachRefused, "Other Engine"}}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        // The unique pointers delete the engines at the end of the row without telling the system.
        // A refused engine left in the system's list would become a dangling pointer there.
        std::vector<std::unique_ptr<ResourceEngine>> engines;
        EXPECT_FALSE(row.act(*this, engines));
        EXPECT_TRUE(m_services.TakeReports(row.reports));
        EXPECT_EQ(m_system->Engines().size(), 1u);
    }
    EXPECT_EQ(m_engine->System(), m_system);
}

TEST_F(ResourceSystemTest, RemoveEngineRefusals)
{
    auto loose = std::make_unique<ResourceEngine>(0x30002, "Loose Engine");
    EXPECT_FALSE(m_system->RemoveEngine(loose.get()));
    // This system has the same id as the fixture's, so the refusal rests on where the engine is
    // registered and not on the ids.
    TracingSystem elsewhere(nullptr);
    EXPECT_FALSE(elsewhere.RemoveEngine(m_engine));
    EXPECT_TRUE(m_services.TakeReports({{ResourceSystemError::kEngineWithoutSystem, "Loose Engine"},
                                        {ResourceSystemError::kEngineNotRegistered, "Test Engine"}}));

    m_trace.clear();
    m_engine->m_refuse.onDetach = true;
    // Activated first so that the removal has to deactivate it as well, which puts OnDeactivate
    // before OnDetach in the trace.
    ASSERT_TRUE(m_engine->Activate());
    // The refusal of OnDetach is reported through the result, but the removal goes through to the
    // end: no system, not active, and an empty engine list.
    EXPECT_FALSE(m_system->RemoveEngine(m_engine));
    EXPECT_EQ(m_engine->System(), nullptr);
    EXPECT_FALSE(m_engine->IsActive());
    EXPECT_TRUE(m_system->Engines().empty());
    EXPECT_EQ(m_trace, (Trace{"engine OnActivate", "engine OnDeactivate", "engine OnDetach", "system OnEngineRemoved"}));
    EXPECT_TRUE(m_services.TakeReports({{ResourceSystemError::kDetachRefused, "Test Engine"}}));
    // The system no longer has this engine and would not destroy it. The fixture's destructor does
    // not touch m_engine, so the old pointer left in it is not used again.
    EXPECT_TRUE(DestroyResourceEngine(m_engine));
}

TEST_F(ResourceSystemTest, FindEngineModes)
{
    // plain passes only the plain test; thorough passes both; both start inactive.
    auto* plain = new TracingEngine(nullptr, 0x30002, "Plain Engine");
    plain->m_refuse.thorough = true;
    auto* thorough = new TracingEngine(nullptr, 0x30003, "Thorough Engine");
    // The fixture's engine was registered first and passes both tests, so it would be found ahead
    // of the two engines compared here.
    ASSERT_TRUE(m_system->RemoveEngine(m_engine));
    ASSERT_TRUE(DestroyResourceEngine(m_engine));
    m_engine = nullptr;
    ASSERT_TRUE(m_system->AddEngine(plain));
    ASSERT_TRUE(m_system->AddEngine(thorough));

    // The filter is passed as a pointer, with null for no filter, so the ids need variables that
    // live as long as the rows.
    std::uint32_t const thoroughId = 0x30003;
    std::uint32_t const plainId = 0x30002;
    struct Row {
        char const* name;
        std::uint32_t mode;
        std::uint32_t const* filter;
        std::uint32_t systemId;
        ResourceEngine const* after;
        ResourceEngine const* expected;
    };
    // The search follows the order of registration, plain and then thorough, and begins behind the
    // after engine when there is one. Mode 1 stops at plain. In modes 2, 3 and 7 plain fails its
    // thorough test, so the search goes on to thorough. Behind thorough nothing is left, which
    // gives null. A filter narrows the search to one id: if that engine fails, no other takes its
    // place.
    Row const rows[] = {
        {"mode 1 takes the first plain match", 1, nullptr, kSystemId, nullptr, plain},
        {"mode 2 needs both tests", 2, nullptr, kSystemId, nullptr, thorough},
        {"any other mode as 2", 7, nullptr, kSystemId, nullptr, thorough},
        {"mode 3 needs the thorough test", 3, nullptr, kSystemId, nullptr, thorough},
        {"mode 1 after the first", 1, nullptr, kSystemId, plain, thorough},
        {"after the last", 1, nullptr, kSystemId, thorough, nullptr},
        {"engine filter", 1, &thoroughId, kSystemId, nullptr, thorough},
        {"engine filter to an engine that fails", 3, &plainId, kSystemId, nullptr, nullptr},
        {"criterion of another system", 1, nullptr, 0x40000, nullptr, nullptr},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        ResourceSearchCriterion criterion(row.systemId, row.mode);
        criterion.SetEngineFilter(row.filter);
        EXPECT_EQ(m_system->FindEngine(criterion, row.after, row.mode), row.expected);
        // Finding an engine is not using it. Whether it was passed over or chosen, an engine that
        // was inactive before the search must be inactive after it.
        EXPECT_FALSE(plain->IsActive());
        EXPECT_FALSE(thorough->IsActive());
    }
    ResourceEngine unregistered(0x30009, "Unregistered Engine");
    // An after engine that is not in the list gives null; the search does not start again from the
    // beginning.
    EXPECT_EQ(m_system->FindEngine(ResourceSearchCriterion(kSystemId, 1), &unregistered, 1), nullptr);

    // An engine that is active already stays active through the thorough test.
    ASSERT_TRUE(thorough->Activate());
    EXPECT_EQ(m_system->FindEngine(ResourceSearchCriterion(kSystemId, 3), nullptr, 3), thorough);
    EXPECT_TRUE(thorough->IsActive());

    // The selection follows the criterion's own mode.
    TestResource resource;
    // A plain search would pick plain, which is registered first, so getting thorough proves that
    // the mode in the criterion reached the selection.
    ASSERT_TRUE(resource.Open(m_system, ResourceSearchCriterion::kThoroughSearch));
    EXPECT_EQ(resource.Handle()->Engine(), thorough);
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(ResourceSystemTest, UpdateVisitsEnginesInOrderAndHandlesNewestFirst)
{
    auto* second = new TracingEngine(&m_trace, 0x30002, "Second Engine");
    ASSERT_TRUE(m_system->AddEngine(second));
    TestResource a, b, c;
    ASSERT_TRUE(a.Open(m_system));
    ASSERT_TRUE(b.Open(m_system));
    std::uint32_t const secondId = 0x30002;
    ResourceSearchCriterion criterion(kSystemId, 1);
    criterion.SetEngineFilter(&secondId);
    // TestResource::Open cannot set a filter, so the handle is opened on the system directly and
    // then attached by hand. Without the filter c would land on the first engine, like a and b.
    c.Attach(m_system->Open(criterion, &c));
    ASSERT_TRUE(c.HasHandle());
    m_trace.clear();
    m_system->Update();
    auto updated = [](Resource const& resource) {
        return "handle " + std::to_string(resource.Handle()->Id()) + " update";
    };
    // The first engine has a and b and visits b first, as the newer one. The handle of c is the
    // newest of the three but comes last, because its engine was registered second.
    EXPECT_EQ(m_trace, (Trace{updated(b), updated(a), updated(c)}));
}

TEST_F(ResourceSystemTest, DestroyingTheSystemClosesEverythingAndDetachesFrontObjects)
{
    auto* second = new TracingEngine(&m_trace, 0x30002, "Second Engine");
    ASSERT_TRUE(m_system->AddEngine(second));
    auto first = std::make_unique<TestResource>();
    auto sharer = std::make_unique<TestResource>();
    auto other = std::make_unique<TestResource>();
    ASSERT_TRUE(first->Open(m_system));
    ASSERT_TRUE(sharer->Share(m_system, *first));
    ASSERT_TRUE(other->Open(m_system));
    std::uint32_t const firstId = first->Handle()->Id();
    std::uint32_t const otherId = other->Handle()->Id();
    // Three front objects share two handles, since sharer uses the one of first. Both handles
    // belong to the first engine, which a plain search finds first, so the second engine is not
    // activated in this test.
    EXPECT_EQ(CountedHandle::s_live, 2);
    m_trace.clear();

    EXPECT_TRUE(DestroySystem());
    EXPECT_EQ(CountedHandle::s_live, 0);
    EXPECT_FALSE(first->HasHandle());
    EXPECT_FALSE(sharer->HasHandle());
    EXPECT_FALSE(other->HasHandle());
    // The front objects outlive the system harmlessly.
    first.reset();
    sharer.reset();
    other.reset();
    EXPECT_TRUE(m_services.ReportsAre({}));

    // The handles go first, the newest first; then each engine is removed and
    // destroyed in registration order; then the system.
    std::string const otherDeleted = "handle " + std::to_string(otherId) + " deleted";
    std::string const firstDeleted = "handle " + std::to_string(firstId) + " deleted";
    // Gives the place of an entry in the trace. Iterators into one vector compare by position, so
    // a smaller one was written earlier.
    auto position = [&](std::string const& call) { return std::find(m_trace.begin(), m_trace.end(), call); };
    EXPECT_LT(position(otherDeleted), position(firstDeleted));
    EXPECT_LT(position(firstDeleted), position("engine OnDeactivate"));
    // Guards the subtraction below: with fewer than 11 entries, end() - 11 would point before the
    // start of the vector.
    ASSERT_GE(m_trace.size(), 11u);
    // The 11 entries are 5 for the first engine, 4 for the second and 2 for the system. The second
    // has no OnDeactivate because it was not active.
    Trace const tail(m_trace.end() - 11, m_trace.end());
    EXPECT_EQ(tail, (Trace{"engine OnDeactivate", "engine OnDetach", "system OnEngineRemoved", "engine Shutdown",
                           "engine deleted", "engine OnDetach", "system OnEngineRemoved", "engine Shutdown",
                           "engine deleted", "system Shutdown", "system deleted"}));
}

TEST_F(ResourceSystemTest, DestroyingAnEngineDetachesItsFrontObjects)
{
    auto resource = std::make_unique<TestResource>();
    ASSERT_TRUE(resource->Open(m_system));
    // The engine is destroyed while registered and with a handle open. It has to close the handle
    // and leave the system first, or the system would keep pointers to deleted objects.
    EXPECT_TRUE(DestroyResourceEngine(m_engine));
    m_engine = nullptr;
    EXPECT_FALSE(resource->HasHandle());
    EXPECT_EQ(CountedHandle::s_live, 0);
    EXPECT_TRUE(m_system->Engines().empty());
    EXPECT_EQ(m_system->FirstOpenHandle(), nullptr);
    resource.reset();
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(ResourceSystemTest, EngineRemovedWithOpenHandlesStillShutsDown)
{
    // Removing an engine that has a handle is reported and done all the same; the
    // handle stays in the system's open list, which no engine of the system can
    // close any more.
    auto holder = std::make_unique<TestResource>();
    auto leaver = std::make_unique<TestResource>();
    ASSERT_TRUE(holder->Open(m_system));
    ASSERT_TRUE(leaver->Share(m_system, *holder));
    // The engine cannot be deactivated while it has a handle, which makes the result false, but it
    // leaves the system all the same. From here on the test has to destroy it.
    EXPECT_FALSE(m_system->RemoveEngine(m_engine));
    EXPECT_TRUE(m_services.TakeReports({{ResourceEngineError::kHasHandles, "Test Engine"},
                                        {ResourceSystemError::kDeactivateFailed, "Test Engine"}}));

    // A front object whose engine has no system only detaches.
    leaver.reset();
    EXPECT_TRUE(m_services.TakeReports({{ResourceSystemError::kNoSystem}}));
    // leaver took itself off the handle without a regular close, and the holder must remain linked
    // as the first front object.
    EXPECT_EQ(holder->Handle()->FirstResource(), holder.get());

    // The system's shut-down cannot close the handle: it reports, takes it out of
    // its list and detaches the holder, and the loop ends.
    ResourceEngine* engine = m_engine;
    EXPECT_FALSE(DestroySystem());
    EXPECT_FALSE(holder->HasHandle());
    // The first close gives the holder back, the second finds the reference left
    // and forces the handle out.
    EXPECT_TRUE(m_services.TakeReports({{ResourceSystemError::kNoEngine, "Test System"},
                                        {ResourceSystemError::kCloseFailed, "Test System"},
                                        {ResourceSystemError::kNoEngine, "Test System"},
                                        {ResourceSystemError::kCloseFailed, "Test System"}}));
    // The engine deletes the handle when it is destroyed. It stayed active when it
    // was removed, and without a system it cannot be deactivated any more.
    EXPECT_EQ(CountedHandle::s_live, 1);
    // The pointer was copied before DestroySystem set m_engine to null. The system had given up
    // this engine earlier, so its own destruction left the engine, and with it the handle, alive.
    EXPECT_FALSE(DestroyResourceEngine(engine));
    EXPECT_EQ(CountedHandle::s_live, 0);
    EXPECT_TRUE(m_services.TakeReports({{ResourceEngineError::kNoSystem, "Test Engine"},
                                        {ResourceEngineError::kDestroyDeactivateFailed, "Test Engine"}}));
    holder.reset();
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(ResourceSystemTest, RefusedEnginePreCloseStillUnlinksTheDeletedHandle)
{
    auto resource = std::make_unique<TestResource>();
    ASSERT_TRUE(resource->Open(m_system));
    m_engine->m_refuse.preClose = true;
    EXPECT_FALSE(resource->Release());
    EXPECT_EQ(CountedHandle::s_live, 0);
    // The tracing engine skips the base class's PreClose when it refuses, so the handle must be
    // unlinked in some other step. Otherwise FirstHandle would still point to the deleted handle.
    EXPECT_EQ(m_engine->FirstHandle(), nullptr);
    EXPECT_TRUE(m_services.TakeReports({{ResourceEngineError::kPreCloseRefused, "Test Engine"},
                                        {ResourceSystemError::kEngineCloseFailed, "Test Engine"},
                                        {ResourceSystemError::kCloseFailed, "Test System"}}));
    // The engine can be deactivated: it keeps no handle.
    EXPECT_TRUE(m_engine->Deactivate());
}

TEST_F(ResourceSystemTest, ShutDownEndsWhenAHandleCannotBeClosed)
{
    auto resource = std::make_unique<TestResource>();
    ASSERT_TRUE(resource->Open(m_system));
    m_system->m_refusePreClose = true;
    EXPECT_FALSE(DestroySystem());
    EXPECT_FALSE(resource->HasHandle());
    // The engine is still registered here, so DestroySystem also destroys it, and the handle goes
    // with it. In the test above that removes the engine first, the handle outlives the system
    // instead.
    EXPECT_EQ(CountedHandle::s_live, 0);
    // Each close of the handle is refused: first with its front object, then for
    // the reference that is left, after which the handle is forced out. The engine
    // still has the handle when it is removed, and deletes it when destroyed.
    EXPECT_TRUE(m_services.TakeReports({{ResourceSystemError::kPreCloseRefused, "Test System"},
                                        {ResourceSystemError::kCloseFailed, "Test Engine"},
                                        {ResourceSystemError::kPreCloseRefused, "Test System"},
                                        {ResourceSystemError::kCloseFailed, "Test Engine"},
                                        {ResourceEngineError::kHasHandles, "Test Engine"},
                                        {ResourceSystemError::kDeactivateFailed, "Test Engine"},
                                        {ResourceSystemError::kRemoveEngineFailed, "Test Engine"},
                                        {ResourceEngineError::kNoSystem, "Test Engine"},
                                        {ResourceEngineError::kDestroyDeactivateFailed, "Test Engine"},
                                        {ResourceSystemError::kDestroyEngineFailed, "Test Engine"}}));
    // The forced shut-down has detached the front object, so its destructor does not try to close
    // through a system that no longer exists.
    resource.reset();
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(ResourceSystemTest, CreateUsesTheGivenObjectOrMakesAPlainOne)
{
    ResourceSystem* plainSystem = CreateResourceSystem(nullptr);
    ResourceEngine* plainEngine = CreateResourceEngine(nullptr);
    ASSERT_NE(plainSystem, nullptr);
    ASSERT_NE(plainEngine, nullptr);
    EXPECT_EQ(plainSystem->Id(), 0u);
    EXPECT_STREQ(plainSystem->Name().CStr(), "Resource System");
    EXPECT_EQ(plainEngine->Id(), 0u);
    EXPECT_STREQ(plainEngine->Name().CStr(), "Resource Engine");
    // Both plain objects have id 0, and the system accepts an engine with the same id as its own.
    EXPECT_TRUE(plainSystem->AddEngine(plainEngine));
    // The engine goes with the system it was added to, so it needs no destroy call of its own.
    EXPECT_TRUE(DestroyResourceSystem(plainSystem));
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(ResourceSystemTest, FailedInitialiseKeepsTheGivenObject)
{
    class RefusingSystem : public ResourceSystem {
    public:
        RefusingSystem()
            : ResourceSystem(kSystemId, "Refusing System")
        {
        }
        bool Initialise() override { return false; }
    };
    class RefusingEngine : public ResourceEngine {
    public:
        RefusingEngine()
            : ResourceEngine(kEngineId, "Refusing Engine")
        {
        }
        bool Initialise() override { return false; }
    };
    // Both objects live on the stack, so the create functions must not delete them when Initialise
    // fails. A given object stays with its caller, who gets null and a report that carries the
    // object's name.
    RefusingSystem system;
    RefusingEngine engine;
    EXPECT_EQ(CreateResourceSystem(&system), nullptr);
    EXPECT_EQ(CreateResourceEngine(&engine), nullptr);
    EXPECT_TRUE(m_services.TakeReports({{ResourceSystemError::kInitialiseFailed, "Refusing System"},
                                        {ResourceEngineError::kInitialiseFailed, "Refusing Engine"}}));
}
