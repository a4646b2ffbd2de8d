/*
 * Holds the untemplated steps behind InstallHook and UninstallHook: running the hook's own
 * OnInstall or OnUninstall and reporting a refusal. A refused install deletes the new instance,
 * while a refused uninstall is only reported.
 */
#include "framework/core/ResourceEngineHook.h"

#include "framework/core/Error.h"

namespace Ravo::Omk {

ResourceEngineHook::ResourceEngineHook() = default;

ResourceEngineHook::~ResourceEngineHook() = default;

bool ResourceEngineHook::OnInstall()
{
    return true;
}

bool ResourceEngineHook::OnUninstall()
{
    return true;
}

bool ResourceEngineHook::ReportNotInstalled()
{
    return ReportFailure(ResourceEngineHookError::kNotInstalled);
}

bool ResourceEngineHook::RefuseSecondInstall()
{
    return ReportFailure(ResourceEngineHookError::kAlreadyInstalled);
}

bool ResourceEngineHook::CompleteInstall(ResourceEngineHook* hook)
{
    if (hook->OnInstall())
        return true;
    ReportFailure(ResourceEngineHookError::kInstallRefused);
    // InstallHook still points at this object and clears its pointer once false comes back.
    delete hook;
    return false;
}

bool ResourceEngineHook::RunUninstall(ResourceEngineHook* hook)
{
    if (hook->OnUninstall())
        return true;
    return ReportFailure(ResourceEngineHookError::kUninstallRefused);
}

}
