#pragma once

#include "framework/core/ErrorFacilities.h"

#include <utility>

namespace Ravo::Omk {

// Codes of the ResourceEngineHook facility; no context.
namespace ResourceEngineHookError {
inline constexpr ErrorId kAlreadyInstalled = MakeErrorId(kResourceEngineHookFacility, 1);
inline constexpr ErrorId kInstallRefused = MakeErrorId(kResourceEngineHookFacility, 2);
inline constexpr ErrorId kNotInstalled = MakeErrorId(kResourceEngineHookFacility, 3);
inline constexpr ErrorId kUninstallRefused = MakeErrorId(kResourceEngineHookFacility, 4);
}

// The process-wide set-up of one platform layer, installed once before its
// engines are used. Each hook class keeps its single instance in a static pointer
// of its own and offers static Install and Uninstall operations built on
// InstallHook and UninstallHook:
//
//     static bool Install(Settings settings) { return InstallHook(s_instance, settings); }
//     static bool Uninstall() { return UninstallHook(s_instance); }
class ResourceEngineHook {
public:
    ResourceEngineHook(ResourceEngineHook const&) = delete;
    ResourceEngineHook& operator=(ResourceEngineHook const&) = delete;
    virtual ~ResourceEngineHook();

    // Runs once the instance is registered; false refuses the install. Base true.
    virtual bool OnInstall();
    // Runs before the instance is deleted; false is reported. Base true.
    virtual bool OnUninstall();

protected:
    ResourceEngineHook();

    // Creates a Hook from the arguments into instance and runs its OnInstall.
    // Reports ResourceEngineHookError::kAlreadyInstalled and keeps the installed instance
    // when one is installed; reports 2 and deletes the new instance when OnInstall refuses.
    // False on failure. Hook's constructor must be accessible here.
    template <class Hook, class... Arguments>
    static bool InstallHook(Hook*& instance, Arguments&&... arguments)
    {
        if (instance)
            return RefuseSecondInstall();
        instance = new Hook(std::forward<Arguments>(arguments)...);
        if (CompleteInstall(instance))
            return true;
        instance = nullptr;
        return false;
    }

    // Runs the instance's OnUninstall, deletes it and clears instance. Reports
    // ResourceEngineHookError::kNotInstalled when none is installed and
    // ResourceEngineHookError::kUninstallRefused when OnUninstall refuses;
    // false then.
    template <class Hook>
    static bool UninstallHook(Hook*& instance)
    {
        if (!instance)
            return ReportNotInstalled();
        bool const uninstalled = RunUninstall(instance);
        delete instance;
        instance = nullptr;
        return uninstalled;
    }

    // Reports ResourceEngineHookError::kNotInstalled, for a service used while no instance
    // is installed; returns false.
    static bool ReportNotInstalled();

private:
    static bool RefuseSecondInstall();
    static bool CompleteInstall(ResourceEngineHook* hook);
    static bool RunUninstall(ResourceEngineHook* hook);
};

}
