/*
 * Checks how the graphic system opens, shares and closes handles, and which reports it files when
 * that fails. The tests put their own engine into the system and tell it which handle to make, so
 * a wrong class, a null or a refused configuration can be produced at will. A criterion travels
 * from the system to that engine, and the handle coming back is checked and attached to the front
 * object that asked. Reference counts and the handle's list of front objects then show who still
 * holds it.
 */
#include "framework/graphics/GraphicEngine.h"
#include "framework/graphics/GraphicErrors.h"
#include "framework/graphics/GraphicHandle.h"
#include "framework/graphics/GraphicSearchCriterion.h"
#include "framework/graphics/GraphicSystem.h"
#include "framework/graphics/ViewportHandle.h"

#include "tests/support/GraphicFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

using namespace Ravo::Omk;

namespace {

// A viewport handle with a chosen back-surface count, graphics set by the test and a
// chosen answer to Configure.
class FakeViewportHandle : public ViewportHandle {
public:
    FakeViewportHandle(ResourceEngine* engine, std::uint32_t backSurfaces, bool configures)
        : ViewportHandle(engine)
        , m_configures(configures)
    {
        // The count decides which graphic indexes may be opened: index 0 is the front, so a count
        // of 1 admits 0 and 1.
        Settings().backSurfaceCount = backSurfaces;
    }

    bool Configure(ViewportSettings const* settings) override
    {
        // Counted so that a test can tell a first opening, which configures, from sharing, which
        // must not do so again.
        ++configured;
        return m_configures;
    }

    GraphicHandle* GetGraphic(std::uint32_t index, bool alternate) override
    {
        // Ignores alternate and answers null past the end of the list.
        return index < graphics.size() ? graphics[index] : nullptr;
    }

    std::vector<GraphicHandle*> graphics;
    int configured = 0;

private:
    bool m_configures;
};

// An engine whose handles the test makes; it counts the criteria it was asked for.
class ChoosingEngine : public GraphicEngine {
public:
    ChoosingEngine()
        : GraphicEngine(0x1000010, String("Choosing Engine"))
    {
    }

    ResourceHandle* NewHandle(ResourceSearchCriterion const& criterion, Resource* resource) override
    {
        // Counted before the maker is looked at, so a request that gets null is counted as well.
        // With no maker set, this is how an engine without a handle to offer is played.
        ++asked;
        return make ? make(this) : nullptr;
    }

    std::function<ResourceHandle*(ResourceEngine*)> make;
    int asked = 0;
};

// A front object of the family that is not a Graphic: it stands for a Viewport.
class TestViewport : public GraphicSystemResource {
public:
    // Lets go of the handle when the object ends, which also takes it off the handle's list of
    // viewports.
    ~TestViewport() override { ReleaseHandle(); }

    // Opens through the engine with the id.
    bool Open(ViewportSettings const& settings, std::uint32_t engineId)
    {
        GraphicSearchCriterion criterion(GraphicSearchCriterion::kViewport);
        // The criterion points at the caller's settings, so they have to live until the opening is
        // over. A temporary in the call to Open does.
        criterion.settings = &settings;
        criterion.SetEngineFilter(&engineId);
        return OpenThrough(ApplicationServices::CurrentGraphicSystem(), criterion);
    }

    bool Share(TestViewport const& other)
    {
        return ShareThrough(ApplicationServices::CurrentGraphicSystem(), other.Handle());
    }
};

class GraphicSystemTest : public GraphicTest {
protected:
    GraphicSystemTest()
    {
        m_choosing = new ChoosingEngine;
        // The engine is created first and added second; a failure of the first step skips the
        // other. ADD_FAILURE is used because the fatal assertions of GoogleTest cannot be used in
        // a constructor.
        if (!CreateGraphicEngine(m_choosing) || !m_system->AddEngine(m_choosing))
            ADD_FAILURE() << "the choosing engine could not be added";
    }

    // Opens through the choosing engine only.
    ResourceHandle* OpenChosen(GraphicSearchCriterion& criterion, Resource* resource)
    {
        // Takes the address of a member and not of a local, so what the filter was given outlasts
        // this call.
        criterion.SetEngineFilter(&m_choosingId);
        return m_system->Open(criterion, resource);
    }

    ChoosingEngine* m_choosing = nullptr;
    std::uint32_t const m_choosingId = 0x1000010;
};

TEST_F(GraphicSystemTest, TheSystemAndThePlainEngineHaveTheirNamesAndIds)
{
    EXPECT_EQ(m_system->Id(), 0x1000000u);
    EXPECT_STREQ(m_system->Name().CStr(), "Graphic System");
    // Passing null asks for a plain engine. It is not added to the system, so the test has to
    // destroy it itself.
    GraphicEngine* plain = CreateGraphicEngine(nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->Id(), 0x1000000u);
    EXPECT_STREQ(plain->Name().CStr(), "Graphic Engine");
    GraphicSearchCriterion criterion(GraphicSearchCriterion::kGraphic);
    EXPECT_EQ(plain->NewHandle(criterion, nullptr), nullptr);
    EXPECT_TRUE(DestroyResourceEngine(plain));
    EXPECT_EQ(criterion.SystemId(), GraphicSystem::kId);
    EXPECT_EQ(criterion.SearchMode(), ResourceSearchCriterion::kPlainSearch);
}

TEST_F(GraphicSystemTest, CreatingWithAFailingSystemKeepsIt)
{
    struct Refusing : GraphicSystem {
        // The failure has to be reported and answered with null, but the object stays with its
        // caller: it is a local here, so deleting it would be an error, and its name is read
        // afterwards.
        bool Initialise() override { return false; }
    };
    Refusing refusing;
    EXPECT_EQ(CreateGraphicSystem(&refusing), nullptr);
    EXPECT_TRUE(m_services.TakeReports({ { ResourceSystemError::kInitialiseFailed, "Graphic System" } }));
    EXPECT_STREQ(refusing.Name().CStr(), "Graphic System");
}

TEST_F(GraphicSystemTest, CreatingWithAFailingEngineKeepsIt)
{
    struct Refusing : GraphicEngine {
        Refusing()
            : GraphicEngine(0x1000020, String("Refusing Engine"))
        {
        }
        bool Initialise() override { return false; }
    };
    // The same rule of ownership holds for engines: after the refusal the local object is still
    // whole and has its id.
    Refusing refusing;
    EXPECT_EQ(CreateGraphicEngine(&refusing), nullptr);
    EXPECT_TRUE(m_services.TakeReports({ { ResourceEngineError::kInitialiseFailed, "Refusing Engine" } }));
    EXPECT_EQ(refusing.Id(), 0x1000020u);
}

TEST_F(GraphicSystemTest, OpenFailuresReportTheirCodes)
{
    struct Row {
        char const* name;
        std::uint32_t kind;
        std::function<ResourceHandle*(ResourceEngine*)> make;
        std::vector<RecordedReport> reports;
        int asked;
    };
    // The asked column shows how far a request got. Kind 3 is turned down before an engine is
    // asked. A null from the engine is reported three times on the way out, by the engine, for
    // that engine, and by the system. A handle of the wrong class gives one report naming the
    // class that was expected, and a failed Configure gives none.
    Row const rows[] = {
        { "a kind that is neither graphic nor viewport", 3, nullptr,
            { { GraphicSystemError::kUnknownCriterionKind } }, 0 },
        { "no handle from the engine", GraphicSearchCriterion::kGraphic, nullptr,
            { { ResourceEngineError::kNewHandleFailed, "Choosing Engine" },
                { ResourceSystemError::kEngineOpenFailed, "Choosing Engine" },
                { ResourceSystemError::kOpenFailed, "Graphic System" } },
            1 },
        { "a graphic answered with a viewport handle", GraphicSearchCriterion::kGraphic,
            [](ResourceEngine* engine) { return new FakeViewportHandle(engine, 0, true); },
            { { GraphicSystemError::kWrongHandleClass, "GraphicHandle" } }, 1 },
        { "a viewport answered with a graphic handle", GraphicSearchCriterion::kViewport,
            [](ResourceEngine* engine) { return new GraphicHandle(engine); },
            { { GraphicSystemError::kWrongHandleClass, "ViewportHandle" } }, 1 },
        { "a viewport that cannot be configured", GraphicSearchCriterion::kViewport,
            [](ResourceEngine* engine) { return new FakeViewportHandle(engine, 0, false); }, {}, 1 },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        m_choosing->make = row.make;
        m_choosing->asked = 0;
        GraphicSearchCriterion criterion(row.kind);
        EXPECT_EQ(OpenChosen(criterion, nullptr), nullptr);
        EXPECT_TRUE(m_services.TakeReports(row.reports));
        EXPECT_EQ(m_choosing->asked, row.asked);
        // A handle made and refused went back to its engine.
        EXPECT_EQ(m_choosing->FirstHandle(), nullptr);
        EXPECT_EQ(m_system->FirstOpenHandle(), nullptr);
    }
}

TEST_F(GraphicSystemTest, OnlyAGraphicCriterionIsServed)
{
    // It carries the right system id, yet it is refused, because the system needs the graphic kind
    // of criterion and not just a matching id.
    ResourceSearchCriterion plain(GraphicSystem::kId, ResourceSearchCriterion::kPlainSearch);
    EXPECT_EQ(m_system->Open(plain, nullptr), nullptr);
    EXPECT_TRUE(m_services.TakeReports({ { GraphicSystemError::kNotGraphicCriterion } }));
}

TEST_F(GraphicSystemTest, ViewportsAreConfiguredAndListed)
{
    FakeViewportHandle* made = nullptr;
    // Keeps a pointer to the handle on its way out, so the test can look at it directly.
    m_choosing->make = [&](ResourceEngine* engine) { return made = new FakeViewportHandle(engine, 1, true); };
    TestViewport first;
    // Held in an optional so that it can be ended in mid-test, while first stays open.
    std::optional<TestViewport> second(std::in_place);
    ASSERT_TRUE(first.Open(ViewportSettings(), m_choosingId));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->configured, 1);
    EXPECT_EQ(first.Handle(), made);
    // Sharing adds a reference and a list entry to the same handle, in order of arrival, without a
    // second Configure.
    ASSERT_TRUE(second->Share(first));
    EXPECT_EQ(made->ReferenceCount(), 2u);
    EXPECT_EQ(made->Viewports(), (BasicList<GraphicSystemResource*>{ &first, &*second }));
    second.reset();
    EXPECT_EQ(made->Viewports(), (BasicList<GraphicSystemResource*>{ &first }));
    EXPECT_EQ(made->configured, 1);
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(GraphicSystemTest, GraphicsOfAViewportAreSharedUpToItsBackSurfaceCount)
{
    FakeViewportHandle* viewportHandle = nullptr;
    m_choosing->make = [&](ResourceEngine* engine) { return viewportHandle = new FakeViewportHandle(engine, 1, true); };
    TestViewport viewport;
    ASSERT_TRUE(viewport.Open(ViewportSettings(), m_choosingId));
    Graphic front;
    std::optional<Graphic> back(std::in_place);
    ASSERT_NE(CreateMemory(front, 8, 8), nullptr);
    ASSERT_NE(CreateMemory(*back, 8, 8), nullptr);
    // The viewport hands out handles that already exist, so opening by index has to end up at
    // these very two.
    viewportHandle->graphics = { front.GetGraphicHandle(), back->GetGraphicHandle() };

    Graphic sharedFront;
    Graphic sharedBack;
    Graphic beyond;
    EXPECT_TRUE(sharedFront.Open(&viewport, 0, false));
    EXPECT_TRUE(sharedBack.Open(&viewport, 1, false));
    // With one back surface the highest index is 1, so 2 is refused and the graphic stays without
    // a handle.
    EXPECT_FALSE(beyond.Open(&viewport, 2, false));
    EXPECT_TRUE(m_services.TakeReports({ { GraphicSystemError::kGraphicIndexTooHigh } }));
    EXPECT_EQ(sharedFront.GetGraphicHandle(), front.GetGraphicHandle());
    EXPECT_EQ(sharedBack.GetGraphicHandle(), back->GetGraphicHandle());
    EXPECT_FALSE(beyond.HasHandle());

    // Fetched while back still exists, because the handle is examined after back is gone.
    GraphicHandle* backHandle = back->GetGraphicHandle();
    EXPECT_EQ(backHandle->ReferenceCount(), 2u);
    EXPECT_EQ(backHandle->Graphics(), (BasicList<Graphic*>{ &*back, &sharedBack }));
    // The object that first made the handle goes away, but the shared one still holds a reference.
    // The handle therefore survives with one entry, and the pixel written below, in the last
    // corner of the 8 by 8 picture, still works.
    back.reset();
    EXPECT_EQ(backHandle->ReferenceCount(), 1u);
    EXPECT_EQ(backHandle->Graphics(), (BasicList<Graphic*>{ &sharedBack }));
    Point const corner(7, 7);
    EXPECT_TRUE(sharedBack.Pixel(0x1234u, &corner));
    EXPECT_EQ(sharedBack.Pixel(&corner), 0x1234u);

    // The system itself refuses the index too, without asking an engine.
    GraphicSearchCriterion criterion(GraphicSearchCriterion::kGraphic);
    std::uint32_t const index = 2;
    // Skips the front object and goes straight to the system, to show that the check does not
    // depend on Graphic::Open.
    criterion.viewport = viewportHandle;
    criterion.graphicIndex = &index;
    int const asked = m_choosing->asked;
    EXPECT_EQ(m_system->Open(criterion, nullptr), nullptr);
    EXPECT_TRUE(m_services.TakeReports({ { GraphicSystemError::kGraphicIndexTooHigh } }));
    EXPECT_EQ(m_choosing->asked, asked);
}

TEST_F(GraphicSystemTest, ClosingTakesTheFrontObjectOffTheList)
{
    Graphic first;
    Graphic second;
    MemoryGraphicHandle* handle = CreateMemory(first, 4, 4);
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(second.OpenShared(&first));
    EXPECT_EQ(handle->Graphics(), (BasicList<Graphic*>{ &first, &second }));
    {
        Graphic third;
        // Shared from a graphic that is itself sharing: it joins the same handle, which now has
        // three references, and leaves it when the block ends.
        ASSERT_TRUE(third.OpenShared(&second));
        EXPECT_EQ(handle->Graphics().size(), 3u);
        EXPECT_EQ(handle->ReferenceCount(), 3u);
    }
    EXPECT_EQ(handle->Graphics(), (BasicList<Graphic*>{ &first, &second }));
    EXPECT_EQ(handle->ReferenceCount(), 2u);
    EXPECT_TRUE(m_services.ReportsAre({}));
}

}
