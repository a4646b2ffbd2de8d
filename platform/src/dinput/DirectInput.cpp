/*
 * Implements DirectInputCreateA and the reference-counted object it returns, which passes device
 * creation on to plat::dinput::CreateDevice. Each create call records its version and takes the
 * planted result under one lock; the plat::test functions read that record and plant the result. A
 * reset clears both but leaves the live object count alone, since objects that callers still hold
 * stay alive.
 */
#include "core/Settings.h"
#include "dinput/Devices.h"

#include <directx/dinput.h>
#include <plat/test.h>

#include <atomic>
#include <mutex>
#include <vector>

const IID IID_IDirectInputA = { 0x7652BD41, 0x0001, 0x4C01, { 0x9A, 0x61, 0x64, 0x69, 0x6E, 0x70, 0x75, 0x01 } };
const IID IID_IDirectInput2A = { 0x7652BD41, 0x0002, 0x4C01, { 0x9A, 0x61, 0x64, 0x69, 0x6E, 0x70, 0x75, 0x02 } };

namespace {

struct Record {
    std::mutex lock;
    std::vector<DWORD> versions;
    // The answer planted for the next call; DI_OK for none.
    HRESULT planted = DI_OK;
};

Record& Calls()
{
    // Allocated once and never freed, so calls made during static destruction still find a valid
    // lock and list.
    static auto& record = *new Record;
    return record;
}

std::atomic<int> s_liveObjects { 0 };

void Reset()
{
    std::lock_guard const guard(Calls().lock);
    Calls().versions.clear();
    Calls().planted = DI_OK;
}

bool const s_registered = (plat::RegisterReset(Reset), true);

// One object answers both interfaces.
class InputObject final : public IDirectInput2A {
public:
    InputObject() { ++s_liveObjects; }

    HRESULT QueryInterface(REFIID interfaceId, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        if (!(interfaceId == IID_IDirectInputA) && !(interfaceId == IID_IDirectInput2A))
            return E_NOINTERFACE;
        AddRef();
        *object = static_cast<IDirectInput2A*>(this);
        return S_OK;
    }

    ULONG AddRef() override { return ++m_references; }

    ULONG Release() override
    {
        // The new count is kept in a local because m_references is gone once the object has
        // deleted itself.
        ULONG const left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT CreateDevice(REFGUID device, LPDIRECTINPUTDEVICEA* created, LPUNKNOWN outer) override
    {
        return plat::dinput::CreateDevice(device, created, outer);
    }

private:
    // Private, so outside code has to go through Release and cannot delete the object while
    // references remain.
    ~InputObject() { --s_liveObjects; }

    std::atomic<ULONG> m_references { 1 };
};

}

HRESULT WINAPI DirectInputCreateA(HINSTANCE instance, DWORD version, LPDIRECTINPUTA* directInput, LPUNKNOWN outer)
{
    HRESULT planted = DI_OK;
    {
        std::lock_guard const guard(Calls().lock);
        // Recorded ahead of the argument checks, so refused calls are listed too.
        Calls().versions.push_back(version);
        planted = Calls().planted;
        // The planted result is used up here even if the call then fails for a null pointer, so it
        // reaches one call at most.
        Calls().planted = DI_OK;
    }
    if (directInput == nullptr)
        return DIERR_INVALIDPARAM;
    *directInput = nullptr;
    if (FAILED(planted))
        return planted;
    if (instance == nullptr || outer != nullptr)
        return DIERR_INVALIDPARAM;
    if (version > DIRECTINPUT_VERSION)
        return DIERR_OLDDIRECTINPUTVERSION;
    *directInput = new InputObject;
    return DI_OK;
}

namespace plat::test {

std::vector<DWORD> DirectInputVersions()
{
    std::lock_guard const guard(Calls().lock);
    return Calls().versions;
}

void FailDirectInputCreate(HRESULT result)
{
    std::lock_guard const guard(Calls().lock);
    Calls().planted = result;
}

int LiveDirectInputObjects()
{
    return s_liveObjects;
}

}
