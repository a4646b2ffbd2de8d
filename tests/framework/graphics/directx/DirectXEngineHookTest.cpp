/*
 * Checks how one installed DirectX hook keeps track of windows and input objects, and what is
 * reported when a call is refused. The fixture installs the Win32 hook, registers a window class
 * and then installs the DirectX hook. Tests create windows and input objects, which register
 * themselves, and then look at the hook's registry, the objects' own pointers and the expected
 * errors. The hook is shared static state, so uninstalling it inside a test changes what later
 * calls there see.
 */
#include "framework/graphics/directx/DirectXEngineHook.h"

#include "framework/core/ResourceEngineHook.h"
#include "framework/core/Win32EngineHook.h"
#include "framework/graphics/directx/DirectInputObject.h"
#include "framework/graphics/directx/DirectXWindow.h"

#include "tests/support/TestServices.h"

#include <directx/dinput.h>
#include <plat/test.h>

#include <gtest/gtest.h>

#include <memory>

using namespace Ravo::Omk;

namespace {

HINSTANCE const kInstance = reinterpret_cast<HINSTANCE>(0x400000);

class DirectXEngineHookTest : public ReportingTest {
protected:
    void SetUp() override
    {
        plat::test::Reset();
        // A fatal failure here skips the test body but not TearDown, which is why TearDown can
        // meet a DirectX hook that was never installed.
        ASSERT_TRUE(Win32EngineHook::Install(kInstance));
        ASSERT_TRUE(Win32EngineHook::RegisterWindowClass(String("Quiltrix Window Class"), 0, nullptr, nullptr, nullptr,
            nullptr, String()));
        ASSERT_TRUE(CreateDirectXEngineHook(kInstance));
        m_services.ClearReports();
    }

    void TearDown() override
    {
        if (DirectXEngineHook::Installed())
            DestroyDirectXEngineHook();
        Win32EngineHook::Uninstall();
    }

    static bool Create(DirectXWindow& window, bool exclusive)
    {
        // The flag has to be set before creation, because creating the window is also what claims
        // the exclusive role. A refusal comes back as false rather than failing the test, so
        // callers can expect it.
        window.SetExclusive(exclusive);
        return window.Create(String("Main Window"), Point(0, 0), Point(64, 48), false, true, 0, WS_POPUP, nullptr,
            nullptr, false, false);
    }
};

TEST_F(DirectXEngineHookTest, InstallsOnceWithAnInstance)
{
    EXPECT_FALSE(CreateDirectXEngineHook(kInstance));
    EXPECT_TRUE(m_services.TakeReports({ { ResourceEngineHookError::kAlreadyInstalled } }));
    EXPECT_EQ(DirectXEngineHook::Installed()->Instance(), kInstance);
    EXPECT_TRUE(DestroyDirectXEngineHook());
    EXPECT_EQ(DirectXEngineHook::Installed(), nullptr);
    EXPECT_FALSE(DestroyDirectXEngineHook());
    EXPECT_TRUE(m_services.TakeReports({ { ResourceEngineHookError::kNotInstalled } }));

    EXPECT_FALSE(CreateDirectXEngineHook(nullptr));
    EXPECT_TRUE(m_services.TakeReports(
        { { DirectXEngineHookError::kNoInstance }, { ResourceEngineHookError::kInstallRefused } }));
    EXPECT_EQ(DirectXEngineHook::Installed(), nullptr);

    DirectXWindow window;
    DirectInputObject object;
    EXPECT_FALSE(Create(window, false));
    EXPECT_FALSE(object.Create());
    EXPECT_FALSE(DirectXEngineHook::RegisterWindow(&window));
    EXPECT_TRUE(m_services.TakeReports({ { ResourceEngineHookError::kNotInstalled },
        { ResourceEngineHookError::kNotInstalled }, { ResourceEngineHookError::kNotInstalled } }));
    EXPECT_EQ(window.Handle(), nullptr);
}

TEST_F(DirectXEngineHookTest, ASecondExclusiveWindowIsRefusedAndTheFirstStays)
{
    DirectXWindow first;
    DirectXWindow second;
    ASSERT_TRUE(Create(first, true));
    EXPECT_EQ(DirectXEngineHook::Installed()->ExclusiveWindow(), &first);
    EXPECT_EQ(first.Hook(), DirectXEngineHook::Installed());
    EXPECT_FALSE(Create(second, true));
    EXPECT_TRUE(m_services.TakeReports(
        { { DirectXEngineHookError::kExclusiveWindowExists }, { DirectXEngineHookError::kExclusiveWindowRefused } }));
    EXPECT_EQ(DirectXEngineHook::Installed()->ExclusiveWindow(), &first);
    EXPECT_EQ(second.Handle(), nullptr);
    EXPECT_EQ(second.Hook(), nullptr);

    // Given up, the role is free; the window loses its exclusive byte.
    EXPECT_TRUE(first.Destroy());
    EXPECT_FALSE(first.IsExclusive());
    EXPECT_EQ(DirectXEngineHook::Installed()->ExclusiveWindow(), nullptr);
    EXPECT_TRUE(Create(second, true));
    // The role belongs to a particular window: second holds it now, so a release naming first is
    // rejected.
    EXPECT_FALSE(DirectXEngineHook::ReleaseExclusiveWindow(&first));
    EXPECT_TRUE(m_services.TakeReports({ { DirectXEngineHookError::kOtherExclusiveWindow } }));
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(DirectXEngineHookTest, ASharedWindowLeavesTheRegistryOnce)
{
    DirectXWindow window;
    ASSERT_TRUE(Create(window, false));
    EXPECT_TRUE(DirectXEngineHook::Installed()->Windows().contains(&window));
    EXPECT_FALSE(DirectXEngineHook::RegisterWindow(&window));
    EXPECT_TRUE(m_services.TakeReports({ { DirectXEngineHookError::kWindowRegistered } }));
    EXPECT_TRUE(window.Destroy());
    EXPECT_FALSE(DirectXEngineHook::Installed()->Windows().contains(&window));
    // A second Destroy still tries to unregister after finding no window handle, so one call
    // yields three reports.
    EXPECT_FALSE(window.Destroy());
    EXPECT_TRUE(m_services.TakeReports({ { Win32EngineHookError::kNoWindow },
        { DirectXEngineHookError::kWindowNotRegistered }, { DirectXEngineHookError::kWindowUnregisterFailed } }));
}

TEST_F(DirectXEngineHookTest, UninstallingLeavesEveryWindowUnregistered)
{
    DirectXWindow exclusive;
    DirectXWindow shared;
    ASSERT_TRUE(Create(exclusive, true));
    ASSERT_TRUE(Create(shared, false));
    EXPECT_TRUE(DestroyDirectXEngineHook());
    // Uninstalling clears the hook pointer of both windows and the exclusive flag of the one that
    // had it. Both objects outlive the DirectX hook, though the Win32 hook is still installed when
    // they are destroyed at the end of the body.
    for (DirectXWindow* window : { &exclusive, &shared }) {
        EXPECT_EQ(window->Hook(), nullptr);
        EXPECT_FALSE(window->IsExclusive());
    }
    EXPECT_TRUE(m_services.ReportsAre({}));
    // The windows go later, without a hook to leave.
}

TEST_F(DirectXEngineHookTest, AWindowLeavesTheRegistryWhenItGoes)
{
    // Heap ownership lets the destructor run while the hook is still installed, so the registry
    // can be inspected afterwards.
    auto window = std::make_unique<DirectXWindow>();
    ASSERT_TRUE(Create(*window, false));
    window.reset();
    EXPECT_TRUE(DirectXEngineHook::Installed()->Windows().empty());
    auto exclusive = std::make_unique<DirectXWindow>();
    ASSERT_TRUE(Create(*exclusive, true));
    exclusive.reset();
    EXPECT_EQ(DirectXEngineHook::Installed()->ExclusiveWindow(), nullptr);
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(DirectXEngineHookTest, InputObjectsAskForVersion0700AndKeepTheirInterfaces)
{
    int const alive = plat::test::LiveDirectInputObjects();
    DirectInputObject object;
    ASSERT_TRUE(object.Create());
    // The braces make a one-element list holding 0x0700; parentheses would make 1792 zeros.
    EXPECT_EQ(plat::test::DirectInputVersions(), std::vector<DWORD>{ 0x0700 });
    EXPECT_NE(object.GetDirectInput(), nullptr);
    EXPECT_EQ(plat::test::LiveDirectInputObjects(), alive + 1);
    EXPECT_FALSE(object.Create());
    EXPECT_TRUE(m_services.TakeReports({ { DirectXEngineHookError::kInputObjectCreated } }));

    IUnknown* newer = object.QueryInterface(IID_IDirectInput2A);
    ASSERT_NE(newer, nullptr);
    EXPECT_EQ(object.Interfaces().size(), 1u);
    GUID const unknown { 1, 2, 3, { 4 } };
    EXPECT_EQ(object.QueryInterface(unknown), nullptr);
    // The pointer refers to a plain int, not a COM object, so it may only be compared with the
    // held interfaces; a call through it would be undefined behaviour.
    int foreign = 0;
    EXPECT_FALSE(object.ReleaseInterface(reinterpret_cast<IUnknown*>(&foreign)));
    EXPECT_TRUE(m_services.TakeReports(
        { { DirectXEngineHookError::kQueryInterfaceFailed }, { DirectXEngineHookError::kInterfaceNotHeld } }));

    // One Release gives up the DirectInput object and the interface still held from
    // QueryInterface, so the count goes from alive + 1 back to alive.
    EXPECT_TRUE(object.Release());
    EXPECT_EQ(object.GetDirectInput(), nullptr);
    EXPECT_TRUE(object.Interfaces().empty());
    EXPECT_EQ(plat::test::LiveDirectInputObjects(), alive);
    EXPECT_FALSE(object.Release());
    EXPECT_TRUE(m_services.TakeReports({ { DirectXEngineHookError::kNoDirectInput } }));

    // The creation failure is passed up as two reports, the DirectInput error and the failed
    // registration, and leaves no live object.
    plat::test::FailDirectInputCreate(E_FAIL);
    EXPECT_FALSE(object.Create());
    EXPECT_TRUE(m_services.TakeReports(
        { { DirectXEngineHookError::kDirectInputCreateFailed }, { DirectXEngineHookError::kInputObjectRegisterFailed } }));
    EXPECT_EQ(plat::test::LiveDirectInputObjects(), alive);
}

TEST_F(DirectXEngineHookTest, UninstallingReleasesTheInputObjectsStillRegistered)
{
    int const alive = plat::test::LiveDirectInputObjects();
    DirectInputObject object;
    ASSERT_TRUE(object.Create());
    ASSERT_NE(object.QueryInterface(IID_IDirectInput2A), nullptr);
    // The object is still in scope here, so uninstalling has to empty it as well as release its
    // DirectInput; otherwise it would keep pointers to released interfaces.
    EXPECT_TRUE(DestroyDirectXEngineHook());
    EXPECT_EQ(plat::test::LiveDirectInputObjects(), alive);
    EXPECT_EQ(object.GetDirectInput(), nullptr);
    EXPECT_TRUE(object.Interfaces().empty());
    EXPECT_TRUE(m_services.ReportsAre({}));
}

}
