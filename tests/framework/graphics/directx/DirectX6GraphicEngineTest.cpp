/*
 * Exercises the DirectX 6 engine against a DirectDraw whose calls can be recorded and made to fail
 * on request. The tests follow its life from cached display modes through activation to making and
 * deleting graphic handles, and compare the reported codes at each refusal. Most handle tests
 * activate first, because NewHandle needs DirectDraw. Handles made by the engine are given back
 * through DeleteHandle, and the engine's list of graphics is expected to be empty afterwards.
 * Surfaces over caller memory and memory the handle allocates itself are checked down to the bytes
 * written.
 */
#include "framework/graphics/directx/DirectX6GraphicEngine.h"

#include "framework/core/ResourceEngine.h"
#include "framework/core/ResourceSystem.h"
#include "framework/graphics/GraphicErrors.h"
#include "framework/graphics/GraphicSearchCriterion.h"
#include "framework/graphics/ViewportDisplayModes.h"
#include "framework/graphics/directx/DirectX6ViewportGraphicHandle.h"
#include "framework/graphics/directx/DirectX6ViewportHandle.h"
#include "framework/graphics/directx/DirectXEngineHook.h"
#include "framework/graphics/directx/DirectXErrors.h"

#include "tests/support/DirectXFixture.h"

#include <directx/ddraw.h>
#include <plat/test.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace Ravo::Omk;

namespace {

// The modes a visitor saw.
class ModeList : public ViewportDisplayModes {
public:
    // Returns true so that the enumeration goes on to the next mode. The refresh rate is left out
    // of the text, so modes differing only in rate would give equal strings.
    bool Visit(Point const& size, PixelFormat const& format, std::uint32_t refreshRate, bool usable) override
    {
        modes.push_back(std::to_string(size.x) + "x" + std::to_string(size.y) + "x"
            + std::to_string(BitsPerPixelFromDepth(format.depthCode)));
        return true;
    }

    std::vector<std::string> modes;
};

using DirectX6GraphicEngineTest = DirectXTest;

TEST_F(DirectX6GraphicEngineTest, TheEngineIsNamedAndCachesTheDisplayModes)
{
    EXPECT_EQ(m_engine->Id(), 0x1000002u);
    EXPECT_STREQ(m_engine->Name().CStr(), "DirectX6 Graphic Engine");
    // The base engine has an id and name of its own, so both kinds can be told apart.
    DirectXGraphicEngine plain;
    EXPECT_EQ(plain.Id(), 0x1000001u);
    EXPECT_STREQ(plain.Name().CStr(), "DirectX Graphic Engine");
    EXPECT_EQ(plain.GetDirectDraw(), nullptr);

    // One entry stands for more than a single mode, since the enumeration below yields at least
    // two from it.
    ASSERT_EQ(m_engine->DisplayModes().size(), 1u);
    ModeList list;
    // Forgets earlier calls, so the empty list below speaks for the enumeration alone.
    plat::test::ClearDirectDrawCalls();
    EXPECT_TRUE(m_engine->EnumerateDisplayModes(list));
    // From the cache: DirectDraw is not asked again.
    EXPECT_TRUE(plat::test::DirectDrawCalls().empty());
    EXPECT_NE(std::find(list.modes.begin(), list.modes.end(), "640x480x16"), list.modes.end());
    EXPECT_NE(std::find(list.modes.begin(), list.modes.end(), "320x240x32"), list.modes.end());
}

TEST_F(DirectX6GraphicEngineTest, ActivationOpensDirectDrawOnTheHiddenMainWindow)
{
    // The fixture leaves the engine inactive; the display modes above were available without
    // DirectDraw being open.
    EXPECT_EQ(m_engine->GetDirectDraw(), nullptr);
    ASSERT_TRUE(Activate());
    EXPECT_NE(m_engine->GetDirectDraw(), nullptr);
    EXPECT_EQ(m_engine->Window(), m_mainWindow.get());
    EXPECT_FALSE(IsWindowVisible(m_mainWindow->Handle()));
    ASSERT_TRUE(m_engine->Deactivate());
    EXPECT_EQ(m_engine->GetDirectDraw(), nullptr);
    // Deactivation lets go of the window as well as DirectDraw, but the window itself lives on and
    // stays hidden.
    EXPECT_EQ(m_engine->Window(), nullptr);
    EXPECT_FALSE(IsWindowVisible(m_mainWindow->Handle()));

    struct Row {
        char const* operation;
        std::vector<RecordedReport> reports;
    };
    // A failed call gives two reports in this order: the call's result code, here E_FAIL as
    // 0x80004005, and then the activation step that could not be completed.
    std::vector<Row> const rows = {
        { "DirectDrawCreate", { { DirectXEngineError::kCallFailed, "0x80004005" }, { DirectXEngineError::kDirectDrawCreateFailed } } },
        { "SetCooperativeLevel", { { DirectXEngineError::kCallFailed, "0x80004005" }, { DirectXEngineError::kCooperativeLevelFailed } } },
    };
    for (Row const& row : rows) {
        plat::test::FailDirectDrawCall(row.operation, E_FAIL);
        m_services.ClearReports();
        EXPECT_FALSE(m_engine->Activate()) << row.operation;
        // Must be fatal: the range built below would run past the end if there were fewer reports
        // than expected.
        ASSERT_GE(m_services.Reports().size(), row.reports.size()) << row.operation;
        // Compares just the leading reports, as the layers above may add their own after them.
        std::vector<RecordedReport> const first(m_services.Reports().begin(), m_services.Reports().begin() + row.reports.size());
        EXPECT_EQ(first, row.reports) << row.operation;
        // When SetCooperativeLevel fails, DirectDraw has already been created, so a failed
        // activation must also give it up again.
        EXPECT_EQ(m_engine->GetDirectDraw(), nullptr);
    }
}

TEST_F(DirectX6GraphicEngineTest, WithoutAnExclusiveWindowTheEngineStaysInactive)
{
    // Destroys the fixture's main window, leaving the engine without one to activate on.
    m_mainWindow.reset();
    EXPECT_FALSE(m_engine->Activate());
    EXPECT_FALSE(m_engine->IsActive());
}

// One NewHandle request: the criterion's fields, and the code it must report (0: a
// handle is made).
struct Request {
    char const* name;
    // Sets fields on an otherwise empty criterion; whatever it leaves alone stays unspecified.
    std::function<void(GraphicSearchCriterion&)> fill;
    ErrorId code;
    // The text expected along with the code; when absent, the report is expected to carry the code
    // alone.
    std::optional<std::string> context = std::nullopt;
};

TEST_F(DirectX6GraphicEngineTest, NewHandleRefusesWhatDoesNotFit)
{
    ASSERT_TRUE(Activate());
    // The criterion holds pointers to its values, so these must outlive the calls that use them.
    // Being static, they can also be used in lambdas that capture nothing.
    static std::uint32_t const width = 16;
    static std::uint32_t const zero = 0;
    static std::uint32_t const height = 8;
    static std::uint32_t const rgb = kRGBColourModel;
    static std::uint32_t const otherModel = 2;
    static std::uint32_t const depth8 = kDepth8;
    static std::uint32_t const depth16 = kDepth16;
    static GraphicSystem::Memory const system = GraphicSystem::System;
    static GraphicSystem::Memory const hardware = GraphicSystem::Hardware;
    // Exactly one row of 16 pixels at 2 bytes each, the shortest pitch that fits the 16-bit
    // request.
    static std::int32_t const pitch32 = 32;
    // Fails the multiple-of-8 rule. The pitch of 8 below meets that rule but is shorter than the
    // 16 bytes of an 8-bit row.
    static std::int32_t const pitch12 = 12;
    static std::int32_t const pitch8 = 8;
    // The criterion takes the address of this pointer, so the request counts as one for caller
    // memory although the pointer itself is null.
    static void* const noBits = nullptr;
    static PixelFormat::AlphaInfo const kindThree(3);
    // The 5-6-5 layout with red and blue exchanged, which matches none of the fixed formats.
    static PixelFormat const other = [] {
        PixelFormat format;
        format.SetMasks(kDepth16, 0x1F, 0x7E0, 0xF800, 0, PixelFormat::AlphaInfo());
        return format;
    }();
    static PixelFormat const rgb565 = [] {
        PixelFormat format;
        format.SetFormat(PixelFormat::kRGB565);
        return format;
    }();
    // A complete, acceptable request for 8-bit caller memory. The refused rows start from it and
    // spoil one field, so the expected code can be traced to that field.
    auto const callerMemory = [](GraphicSearchCriterion& c) {
        c.bits = &noBits;
        c.width = &width;
        c.height = &height;
        c.depth = &depth8;
        c.colourModel = &rgb;
        c.memory = &system;
    };
    // For caller memory, 16 bits are accepted through a full pixel format but refused when given
    // as a depth code alone. A plain request may leave everything out; it is then served without a
    // report.
    std::vector<Request> const requests = {
        { "caller memory", callerMemory, 0 },
        { "caller memory, 16-bit format", [&](auto& c) { callerMemory(c); c.depth = nullptr; c.pixelFormat = &rgb565; c.pitch = &pitch32; }, 0 },
        { "caller memory without width", [&](auto& c) { callerMemory(c); c.width = &zero; }, GraphicSystemError::kNoWidth },
        { "caller memory without height", [&](auto& c) { callerMemory(c); c.height = nullptr; }, GraphicSystemError::kNoHeight },
        { "caller memory of an odd format", [&](auto& c) { callerMemory(c); c.pixelFormat = &other; }, GraphicSystemError::kBadPixelFormat },
        { "caller memory of 16 bits by depth", [&](auto& c) { callerMemory(c); c.depth = &depth16; }, GraphicSystemError::kNoDepth },
        { "caller memory without depth", [&](auto& c) { callerMemory(c); c.depth = nullptr; }, GraphicSystemError::kNoDepth },
        { "caller memory of another model", [&](auto& c) { callerMemory(c); c.colourModel = &otherModel; }, GraphicSystemError::kBadColourModel },
        { "caller memory in video memory", [&](auto& c) { callerMemory(c); c.memory = &hardware; }, GraphicSystemError::kBadMemory },
        { "caller memory, pitch not a multiple of 8", [&](auto& c) { callerMemory(c); c.pitch = &pitch12; }, GraphicSystemError::kBadPitch },
        { "caller memory, pitch too short", [&](auto& c) { callerMemory(c); c.pitch = &pitch8; }, GraphicSystemError::kBadPitch },
        { "plain", [](auto& c) { c.width = &width; c.height = &height; c.pixelFormat = &rgb565; }, 0 },
        { "plain of the display", [](auto&) {}, 0 },
        { "plain of an odd format", [](auto& c) { c.pixelFormat = &other; }, GraphicSystemError::kBadPixelFormat },
        { "plain of an extra kind 3", [](auto& c) { c.depth = &depth16; c.alphaInfo = &kindThree; }, GraphicSystemError::kBadAlphaOrSource },
        { "plain of colour model 0", [](auto& c) { c.colourModel = &zero; }, GraphicSystemError::kBadColourModel },
    };
    for (Request const& request : requests) {
        GraphicSearchCriterion criterion(GraphicSearchCriterion::kGraphic);
        request.fill(criterion);
        // Drops reports of the previous request, so that ReportsAre sees this one alone.
        m_services.ClearReports();
        ResourceHandle* handle = m_engine->NewHandle(criterion, nullptr);
        if (request.code == 0) {
            EXPECT_NE(handle, nullptr) << request.name;
            EXPECT_TRUE(m_services.ReportsAre({})) << request.name;
        } else {
            EXPECT_EQ(handle, nullptr) << request.name;
            EXPECT_TRUE(m_services.ReportsAre({ request.context ? RecordedReport(request.code, *request.context)
                                                                : RecordedReport(request.code) }))
                << request.name;
        }
        if (handle)
            m_engine->DeleteHandle(handle, nullptr);
    }
    // Refused requests must leave nothing behind in the engine's list, and deleted handles must
    // have left it.
    EXPECT_TRUE(m_engine->Graphics().empty());
}

TEST_F(DirectX6GraphicEngineTest, NewHandleNeedsAGraphicCriterionAndDirectDraw)
{
    ResourceSearchCriterion plain(GraphicSystem::kId, 1);
    // The engine is not active here, yet only the criterion's type is reported, so the type is
    // checked before the activity.
    EXPECT_EQ(m_engine->NewHandle(plain, nullptr), nullptr);
    EXPECT_TRUE(m_services.TakeReports({ { GraphicSystemError::kNotGraphicCriterion } }));
    GraphicSearchCriterion criterion(GraphicSearchCriterion::kGraphic);
    EXPECT_EQ(m_engine->NewHandle(criterion, nullptr), nullptr);
    EXPECT_TRUE(m_services.TakeReports({ { ResourceEngineError::kNotActive } }));
}

TEST_F(DirectX6GraphicEngineTest, ViewportGraphicsGoUpToTheBackSurfaceCount)
{
    ASSERT_TRUE(Activate());
    DirectX6ViewportHandle viewport(m_engine);
    std::uint32_t const index = 0;
    // The viewport has not been configured and so has no back surfaces: index 0 is the front
    // graphic, and 1 is already too high.
    std::uint32_t const past = 1;
    GraphicSearchCriterion criterion(GraphicSearchCriterion::kGraphic);
    criterion.viewport = &viewport;
    criterion.graphicIndex = &index;
    EXPECT_TRUE(m_engine->MatchSearchCriterion(criterion));
    // The cast gives null both for a refused request and for a handle of another type, so one
    // check covers both.
    auto* front = dynamic_cast<DirectX6ViewportGraphicHandle*>(m_engine->NewHandle(criterion, nullptr));
    ASSERT_NE(front, nullptr);
    // Making the handle also enters it in the viewport's slot for that index.
    EXPECT_EQ(viewport.Slot(0), front);
    EXPECT_EQ(viewport.GetGraphic(0, true), front);
    EXPECT_EQ(front->GetPenColour(), Colour(0, kRGBColourModel));
    // The handle exists without a surface as long as the viewport has none to give.
    EXPECT_EQ(front->GetSurface(), nullptr);
    // The slot is taken now, so asking for the same index again is refused and the index is
    // reported as text.
    EXPECT_EQ(m_engine->NewHandle(criterion, nullptr), nullptr);
    EXPECT_TRUE(m_services.TakeReports({ { GraphicSystemError::kGraphicExists, "0" } }));
    criterion.graphicIndex = &past;
    EXPECT_FALSE(m_engine->MatchSearchCriterion(criterion));
    EXPECT_EQ(m_engine->NewHandle(criterion, nullptr), nullptr);
    EXPECT_TRUE(m_services.TakeReports({ { GraphicSystemError::kGraphicIndexTooHigh, "1" } }));
    // A viewport of another engine is not served.
    ViewportHandle foreign(m_engine);
    criterion.viewport = &foreign;
    criterion.graphicIndex = &index;
    EXPECT_EQ(m_engine->NewHandle(criterion, nullptr), nullptr);
    EXPECT_TRUE(m_services.TakeReports({ { GraphicSystemError::kNotDirectDrawViewport } }));
    // Deleting through the engine also clears the viewport's slot, and must happen while the
    // viewport still exists.
    EXPECT_TRUE(m_engine->DeleteHandle(front, nullptr));
    EXPECT_EQ(viewport.Slot(0), nullptr);
}

TEST_F(DirectX6GraphicEngineTest, ThePixelFormatFollowsTheBitsAndTheExtraKind)
{
    ASSERT_TRUE(Activate());
    struct Row {
        std::uint32_t bits;
        std::uint8_t kind;
        std::uint32_t red, green, blue, alpha;
    };
    // The same kind means different layouts at different sizes: kind 2 gives 4-4-4-4 at 16 bits,
    // but 5-6-5 with Z in the upper half at 32 bits. Kind 1 takes green down to five bits at 16
    // bits to make room for one alpha bit.
    Row const rows[] = {
        { 16, 0, 0xF800, 0x7E0, 0x1F, 0 },
        { 16, 1, 0x7C00, 0x3E0, 0x1F, 0x8000 },
        { 16, 2, 0xF00, 0xF0, 0xF, 0xF000 },
        { 24, 0, 0xFF0000, 0xFF00, 0xFF, 0 },
        { 32, 0, 0xFF0000, 0xFF00, 0xFF, 0 },
        { 32, 1, 0xFF0000, 0xFF00, 0xFF, 0xFF000000 },
        { 32, 2, 0xF800, 0x7E0, 0x1F, 0xFFFF0000 },
    };
    for (Row const& row : rows) {
        GraphicDescription description;
        description.width = 4;
        description.height = 4;
        description.bitsPerPixel = row.bits;
        description.alphaInfo = PixelFormat::AlphaInfo(row.kind);
        description.colourModel = kRGBColourModel;
        description.memory = GraphicSystem::System;
        DirectX6GraphicHandle* handle = m_engine->CreateGraphicHandle(description);
        ASSERT_NE(handle, nullptr) << row.bits << "/" << int(row.kind);
        // Refers into the handle, so it must not be used after the DeleteHandle call below.
        PixelFormat const& format = handle->Format();
        EXPECT_EQ(format.redMask, row.red) << row.bits << "/" << int(row.kind);
        EXPECT_EQ(format.greenMask, row.green);
        EXPECT_EQ(format.blueMask, row.blue);
        EXPECT_EQ(format.alphaMask, row.alpha);
        m_engine->DeleteHandle(handle, nullptr);
    }
    GraphicDescription odd;
    odd.width = 4;
    odd.height = 4;
    // No pixel format has 12 bits, so creation is refused for its depth before the missing memory
    // kind is mentioned.
    odd.bitsPerPixel = 12;
    odd.colourModel = kRGBColourModel;
    EXPECT_EQ(m_engine->CreateGraphicHandle(odd), nullptr);
    EXPECT_TRUE(m_services.TakeReports({ { GraphicSystemError::kNoDepth } }));
}

TEST_F(DirectX6GraphicEngineTest, CallerMemoryTheSurfaceRefusesIsReachedThroughASurfaceOfItsOwn)
{
    ASSERT_TRUE(Activate());
    // Eight pixels by four rows, matching the pitch of 16 bytes passed to Create. The vector must
    // outlive the graphic, which draws straight into it.
    std::vector<std::uint16_t> rows(8 * 4, 0);
    // Applies to the next CreateSurface only, which is why the second attempt in the expected list
    // succeeds.
    plat::test::FailDirectDrawCall("CreateSurface", DDERR_INVALIDPARAMS);
    plat::test::ClearDirectDrawCalls();
    Graphic graphic;
    PixelFormat format;
    format.SetFormat(PixelFormat::kRGB565);
    ASSERT_TRUE(graphic.Create(rows.data(), 8, 4, &format, 16, GraphicSystem::System, kRGBColourModel,
        DirectX6GraphicEngine::kId));
    std::vector<std::string> calls;
    DWORD repointed = 0;
    for (auto const& call : plat::test::DirectDrawCalls()) {
        // Keeps just the two operations that matter here, so other DirectDraw calls may come in
        // between.
        if (call.operation == "CreateSurface" || call.operation == "SetSurfaceDesc")
            calls.push_back(call.operation + (call.result == DD_OK ? " ok" : " failed"));
        if (call.operation == "SetSurfaceDesc")
            repointed = call.flags;
    }
    // After the refusal, a surface is made without the caller's memory, and SetSurfaceDesc then
    // points it at the caller's rows.
    EXPECT_EQ(calls, (std::vector<std::string>{ "CreateSurface failed", "CreateSurface ok", "SetSurfaceDesc ok" }));
    EXPECT_EQ(repointed, 0x180Eu);
    // Drawn by DirectDraw into the surface, the pixels land in the caller's rows.
    Rect const area(1, 1, 3, 2);
    // Right and bottom are exclusive: the area covers columns 1 and 2 of row 1, which are elements
    // 9 and 10 of the vector. Element 11 must stay 0.
    EXPECT_TRUE(graphic.DrawRectangle(&area, 0xABCDu, true, 3));
    EXPECT_EQ(rows[8 + 1], 0xABCD);
    EXPECT_EQ(rows[8 + 2], 0xABCD);
    EXPECT_EQ(rows[8 + 3], 0);
    EXPECT_EQ(HandleOf(graphic)->ClientBits(), reinterpret_cast<std::uint8_t*>(rows.data()));
    // The first refusal was overcome, so it must not show up as an error.
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(DirectX6GraphicEngineTest, PixelMemoryTheHandleAllocatesIsBounded)
{
    ASSERT_TRUE(Activate());
    struct Row {
        std::int32_t pitch;
        std::uint32_t height;
        bool made;
    };
    // The last rows would wrap a 32-bit product or pass the cap.
    Row const rows[] = {
        { 64, 16, true },
        { -64, 16, true },
        { 1 << 16, 1 << 16, false },
        { -(1 << 20), 4096, false },
    };
    for (Row const& row : rows) {
        GraphicDescription description;
        description.width = 8;
        description.height = std::int32_t(row.height);
        description.bitsPerPixel = 16;
        description.colourModel = kRGBColourModel;
        description.memory = GraphicSystem::System;
        description.pitch = row.pitch;
        // Asks for caller memory without giving an address, so the handle has to allocate the
        // block itself.
        description.callerMemory = true;
        m_services.ClearReports();
        DirectX6GraphicHandle* handle = m_engine->CreateGraphicHandle(description);
        EXPECT_EQ(handle != nullptr, row.made) << row.pitch;
        if (!handle) {
            EXPECT_TRUE(m_services.ReportsAre({ { ResourceEngineError::kEngineFailure, "DirectX6 Graphic Engine" } }));
            // Nothing was made, so there is nothing to write to or delete.
            continue;
        }
        // Ownership lies with the handle because it allocated the block, not the caller.
        EXPECT_TRUE(handle->OwnsMemory());
        // Row 0 of a negative pitch is the block's last row: writing every row stays inside.
        ASSERT_TRUE(handle->Lock());
        // Each row gets 16 bytes, its 8 pixels at 2 bytes each. With pitch -64, row 15 lies 960
        // bytes before row 0, so the offset is signed and computed in 64 bits.
        for (std::int32_t y = 0; y < description.height; ++y)
            std::fill_n(handle->GetBits() + std::int64_t(y) * handle->GetPitch(), 16, 0x5A);
        // The lock is released before the handle is deleted.
        handle->Unlock();
        m_engine->DeleteHandle(handle, nullptr);
    }
}

}
