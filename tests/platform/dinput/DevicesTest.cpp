/*
 * Tests the keyboard and mouse devices of the input layer against keys, motion and focus changes
 * that are simulated through plat::test. A test wraps each device in Device, brings it into use
 * through the fixture's Acquire, which sets format, level and acquisition in that order, and then
 * reads its state. The devices are locals of the test body, so they are gone when TearDown checks
 * that none is left alive.
 */
#include "tests/support/WindowMessages.h"

#include <directx/dinput.h>
#include <plat/test.h>
#include <win32/user.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using Ravo::Omk::DispatchWaitingMessages;

// A device of the layer with its newer interface, released at the end.
struct Device {
    // Creates the device through its older interface, asks it for the newer one and drops the
    // first reference, so one reference remains for the destructor. Pass the wrapper by reference,
    // as Acquire does: a copy would hold the same pointer and release it a second time.
    Device(IDirectInput2A* input, REFGUID guid)
    {
        IDirectInputDeviceA* first = nullptr;
        EXPECT_EQ(input->CreateDevice(guid, &first, nullptr), DI_OK);
        void* newer = nullptr;
        EXPECT_EQ(first->QueryInterface(IID_IDirectInputDevice2A, &newer), DI_OK);
        first->Release();
        device = static_cast<IDirectInputDevice2A*>(static_cast<IUnknown*>(newer));
    }
    ~Device() { device->Release(); }

    IDirectInputDevice2A* operator->() const { return device; }

    IDirectInputDevice2A* device;
};

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

class DevicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::test::Reset();
        WNDCLASSEXA windowClass {};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = Procedure;
        windowClass.lpszClassName = "Devices";
        ASSERT_NE(RegisterClassExA(&windowClass), 0);
        m_window = CreateWindowExA(0, "Devices", "Devices", WS_POPUP | WS_VISIBLE, 0, 0, 32, 32, nullptr, nullptr,
            nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
        IDirectInputA* input = nullptr;
        ASSERT_EQ(DirectInputCreateA(reinterpret_cast<HINSTANCE>(0x400000), 0x0700, &input, nullptr), DI_OK);
        void* newer = nullptr;
        ASSERT_EQ(input->QueryInterface(IID_IDirectInput2A, &newer), DI_OK);
        input->Release();
        m_input = static_cast<IDirectInput2A*>(static_cast<IUnknown*>(newer));
    }

    void TearDown() override
    {
        // The pointer is still null if an ASSERT ended SetUp early, and TearDown runs even then.
        if (m_input)
            m_input->Release();
        EXPECT_EQ(plat::test::LiveDirectInputDevices(), 0);
        DestroyWindow(m_window);
    }

    // Sets the device up as the input device engine does.
    void Acquire(Device& device, DIDATAFORMAT const& format)
    {
        ASSERT_EQ(device->SetDataFormat(&format), DI_OK);
        ASSERT_EQ(device->SetCooperativeLevel(m_window, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), DI_OK);
        ASSERT_EQ(device->Acquire(), DI_OK);
    }

    HWND m_window = nullptr;
    IDirectInput2A* m_input = nullptr;
};

TEST_F(DevicesTest, ADeviceIsSetUpBeforeItIsAcquiredAndReadOnlyThen)
{
    Device keyboard(m_input, GUID_SysKeyboard);
    std::uint8_t keys[256] {};
    // Refused calls come first, while nothing is set up; none of them may leave the device half
    // configured, since the regular setup below has to work.
    EXPECT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DIERR_NOTACQUIRED);
    EXPECT_EQ(keyboard->Acquire(), DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard->SetDataFormat(&c_dfDIMouse), DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard->SetCooperativeLevel(m_window, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DIERR_UNSUPPORTED);
    EXPECT_EQ(keyboard->SetCooperativeLevel(m_window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND),
        DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), DIERR_INVALIDPARAM);
    Acquire(keyboard, c_dfDIKeyboard);
    // Acquiring twice is harmless and answers S_FALSE, which still counts as success; Unacquire
    // does the same below.
    EXPECT_EQ(keyboard->Acquire(), S_FALSE);
    EXPECT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DIERR_ACQUIRED);
    // The buffer size has to match the data format, 256 bytes for the keyboard.
    EXPECT_EQ(keyboard->GetDeviceState(16, keys), DIERR_INVALIDPARAM);

    plat::test::HoldKey(0x1E, true);
    plat::test::HoldKey(0xC8, true);
    ASSERT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DI_OK);
    // A key's code is its index in the array, and 0x80 marks it as held. Checking all 256 entries
    // shows that no other key is affected.
    for (int key = 0; key < 256; ++key)
        EXPECT_EQ(keys[key], key == 0x1E || key == 0xC8 ? 0x80 : 0) << key;
    EXPECT_EQ(keyboard->Unacquire(), DI_OK);
    EXPECT_EQ(keyboard->Unacquire(), S_FALSE);
    EXPECT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DIERR_NOTACQUIRED);

    IDirectInputDeviceA* other = nullptr;
    // The identifier names an interface and not a device, so it serves as an unknown one.
    EXPECT_EQ(m_input->CreateDevice(IID_IDirectInput2A, &other, nullptr), DIERR_DEVICENOTREG);
    EXPECT_EQ(other, nullptr);
}

TEST_F(DevicesTest, InfoAndCapabilitiesAskForTheirSizes)
{
    Device mouse(m_input, GUID_SysMouse);
    DIDEVCAPS capabilities {};
    // dwSize is still 0 here; the caller has to fill it in before the call.
    EXPECT_EQ(mouse->GetCapabilities(&capabilities), DIERR_INVALIDPARAM);
    capabilities.dwSize = sizeof(capabilities);
    ASSERT_EQ(mouse->GetCapabilities(&capabilities), DI_OK);
    EXPECT_EQ(capabilities.dwFlags, DIDC_ATTACHED);
    EXPECT_EQ(capabilities.dwAxes, 3u);
    EXPECT_EQ(capabilities.dwButtons, 4u);
    DIDEVICEINSTANCEA instance {};
    instance.dwSize = 44;
    EXPECT_EQ(mouse->GetDeviceInfo(&instance), DIERR_INVALIDPARAM);
    instance.dwSize = sizeof(instance);
    ASSERT_EQ(mouse->GetDeviceInfo(&instance), DI_OK);
    EXPECT_STREQ(instance.tszProductName, "Mouse");
}

TEST_F(DevicesTest, EachMouseHasItsOwnMotionFromItsAcquireOn)
{
    Device first(m_input, GUID_SysMouse);
    Device second(m_input, GUID_SysMouse);
    Acquire(first, c_dfDIMouse);
    // Happens before the second mouse is acquired, so it counts for the first alone: 3 + 1 = 4 and
    // -4 + 1 = -3 there, against 1 and 1 for the second. One wheel step is reported as 120.
    plat::test::MoveMouse(3, -4, 1);
    Acquire(second, c_dfDIMouse);
    plat::test::MoveMouse(1, 1);
    plat::test::HoldMouseButton(2, true);

    DIMOUSESTATE state {};
    ASSERT_EQ(first->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.lX, 4);
    EXPECT_EQ(state.lY, -3);
    EXPECT_EQ(state.lZ, 120);
    EXPECT_EQ(state.rgbButtons[2], 0x80);
    EXPECT_EQ(state.rgbButtons[0], 0);
    ASSERT_EQ(second->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.lX, 1);
    EXPECT_EQ(state.lY, 1);
    EXPECT_EQ(state.lZ, 0);
    // Motion is relative, so reading it uses it up and a second read without movement gives 0.
    ASSERT_EQ(first->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.lX, 0);
}

TEST_F(DevicesTest, AFocusLossLosesTheDevicesUntilTheyAreAcquiredAgain)
{
    Device keyboard(m_input, GUID_SysKeyboard);
    Acquire(keyboard, c_dfDIKeyboard);
    plat::test::Focus(m_window, false);
    // The focus change reaches the devices through the message queue, so the waiting messages are
    // handled before the state is read.
    DispatchWaitingMessages();
    std::uint8_t keys[256];
    EXPECT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DIERR_INPUTLOST);
    // Reading again does not bring the device back; that takes a new Acquire, which needs no new
    // format or level.
    EXPECT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DIERR_INPUTLOST);
    EXPECT_EQ(keyboard->Acquire(), DI_OK);
    EXPECT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DI_OK);

    // Two planted failures, after which the device works on without being acquired again.
    plat::test::FailDirectInputDeviceCall("GetDeviceState", E_FAIL, 2);
    EXPECT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), E_FAIL);
    EXPECT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), E_FAIL);
    EXPECT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DI_OK);
}

}
