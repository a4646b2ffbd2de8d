/*
 * Opens pictures and viewports through the base system's search, with checks before and after it.
 * A viewport surface that already exists is reopened without a search; a handle that comes back
 * from the search must have the class the kind asks for, or it is closed again. The steps around
 * opening, reopening and closing keep each handle's list of front objects in step with who uses
 * it, and then hand on to the base.
 */
#include "framework/graphics/GraphicSystem.h"

#include "framework/core/Error.h"
#include "framework/core/ResourceCreation.h"
#include "framework/core/TextHelpers.h"
#include "framework/graphics/Graphic.h"
#include "framework/graphics/GraphicErrors.h"
#include "framework/graphics/GraphicHandle.h"
#include "framework/graphics/GraphicSearchCriterion.h"
#include "framework/graphics/ViewportHandle.h"

namespace Ravo::Omk {

namespace {

// A Graphic joins a graphic handle's list; the other front objects of the family, the
// Viewports, join a viewport handle's.
void AddToList(ResourceHandle* handle, Resource* resource)
{
    // Null and objects of another family fail this cast and join no list.
    auto* member = dynamic_cast<GraphicSystemResource*>(resource);
    if (!member)
        return;
    auto* graphic = dynamic_cast<Graphic*>(member);
    if (auto* graphicHandle = dynamic_cast<GraphicHandle*>(handle); graphicHandle && graphic)
        graphicHandle->AddGraphic(graphic);
    else if (auto* viewport = dynamic_cast<ViewportHandle*>(handle); viewport && !graphic)
        viewport->AddViewport(member);
}

}

GraphicSystem::GraphicSystem()
    : ResourceSystem(kId, String(DefaultResourceName("Graphic System")))
{
}

ResourceHandle* GraphicSystem::Open(ResourceSearchCriterion const& criterion, Resource* resource)
{
    auto const* graphicCriterion = dynamic_cast<GraphicSearchCriterion const*>(&criterion);
    if (!graphicCriterion)
        return ReportFailureNull(GraphicSystemError::kNotGraphicCriterion);
    std::uint32_t const kind = graphicCriterion->kind;
    if (kind == GraphicSearchCriterion::kGraphic && graphicCriterion->viewport) {
        ViewportHandle* viewport = graphicCriterion->viewport;
        // A missing index means the front surface, and a missing alternate flag the first set of
        // graphics.
        std::uint32_t const index = graphicCriterion->graphicIndex ? *graphicCriterion->graphicIndex : 0;
        bool const alternate = graphicCriterion->alternate && *graphicCriterion->alternate;
        if (index > viewport->GetGraphicCount())
            return ReportFailureNull(GraphicSystemError::kGraphicIndexTooHigh);
        // The viewport's surfaces are shared: a second Graphic on the same one joins it.
        if (GraphicHandle* existing = viewport->GetGraphic(index, alternate))
            return Reopen(existing, resource);
    } else if (kind != GraphicSearchCriterion::kGraphic && kind != GraphicSearchCriterion::kViewport) {
        return ReportFailureNull(GraphicSystemError::kUnknownCriterionKind);
    }

    // A failed open has been reported as ResourceSystem 17 with this system's name already.
    ResourceHandle* handle = ResourceSystem::Open(criterion, resource);
    if (!handle)
        return nullptr;
    if (kind == GraphicSearchCriterion::kGraphic) {
        if (dynamic_cast<GraphicHandle*>(handle))
            return handle;
        // The open itself succeeded, so the handle has to be given back before the failure is
        // reported; otherwise it would stay open although the caller receives null.
        Close(handle, resource);
        return ReportFailureNull(GraphicSystemError::kWrongHandleClass, "GraphicHandle");
    }
    auto* viewport = dynamic_cast<ViewportHandle*>(handle);
    if (!viewport) {
        Close(handle, resource);
        return ReportFailureNull(GraphicSystemError::kWrongHandleClass, "ViewportHandle");
    }
    // The settings go on as given, null included, so Configure decides what a viewport without
    // settings gets.
    if (viewport->Configure(graphicCriterion->settings))
        return handle;
    Close(handle, resource);
    return nullptr;
}

bool GraphicSystem::PostOpen(ResourceSearchCriterion const& criterion, ResourceEngine* engine, Resource* resource,
    ResourceHandle* handle)
{
    // Joining no list does not fail the open: the answer is that of the base step alone.
    AddToList(handle, resource);
    return ResourceSystem::PostOpen(criterion, engine, resource, handle);
}

bool GraphicSystem::PostReopen(ResourceHandle* handle, ResourceEngine* engine, Resource* resource,
    ResourceHandle* newHandle)
{
    // When a new handle is given, the front object joins that one's list, not the list of the
    // handle it was reopened from.
    AddToList(newHandle ? newHandle : handle, resource);
    return ResourceSystem::PostReopen(handle, engine, resource, newHandle);
}

bool GraphicSystem::PreClose(ResourceHandle* handle, ResourceEngine* engine, Resource* resource)
{
    // Without a front object there is no entry to remove, but the base step still runs. The object
    // is passed on as a plain Resource, without the casts made in AddToList, so removal does not
    // depend on its dynamic type.
    if (resource) {
        if (auto* graphicHandle = dynamic_cast<GraphicHandle*>(handle))
            graphicHandle->RemoveGraphic(resource);
        else if (auto* viewport = dynamic_cast<ViewportHandle*>(handle))
            viewport->RemoveViewport(resource);
    }
    return ResourceSystem::PreClose(handle, engine, resource);
}

void GraphicSystem::Reserved()
{
}

GraphicSystem* CreateGraphicSystem(GraphicSystem* given)
{
    return CreateOnBase(given, CreateResourceSystem);
}

}
