/*
 * Turns a font criterion into a new font or font container and deletes it once its reference count
 * is 0. NewHandle picks one of the virtual open forms by the fields the criterion carries, so a
 * derived engine can replace the opens and keep the dispatch. PostOpen enters a font into
 * m_openFonts and PreClose takes it out; the list holds bare pointers, so that has to happen
 * before DeleteHandle frees the font. Containers are not listed.
 */
#include "framework/graphics/fonts/FontEngine.h"

#include "framework/core/Error.h"
#include "framework/core/ResourceCreation.h"
#include "framework/core/TextHelpers.h"
#include "framework/graphics/GraphicSystem.h"
#include "framework/graphics/fonts/FontContainerGraphic.h"
#include "framework/graphics/fonts/FontContainerHandle.h"
#include "framework/graphics/fonts/FontErrors.h"
#include "framework/graphics/fonts/FontHandle.h"
#include "framework/graphics/fonts/FontSearchCriterion.h"
#include "framework/storage/Path.h"

#include <algorithm>

namespace Ravo::Omk {

namespace {

// Drops the font's entry without deleting the font. A handle that is no font, or a font still
// referenced, leaves the list unchanged.
void Forget(BasicList<FontHandle*>& fonts, ResourceHandle* handle)
{
    auto* font = dynamic_cast<FontHandle*>(handle);
    if (font == nullptr || font->ReferenceCount() != 0)
        return;
    auto const found = std::find(fonts.begin(), fonts.end(), font);
    if (found != fonts.end())
        fonts.erase(found);
}

// A font that answers its own NewHandle branch's code when its open gives none.
template <class Handle>
ResourceHandle* OrReport(Handle* handle, ErrorId code)
{
    // This report comes on top of the open's own: a failed container graphic gives
    // kContainerGraphicFailed first, then kContainerNotOpened.
    if (handle == nullptr)
        return ReportFailureNull(code);
    return handle;
}

}

FontEngine::FontEngine()
    : FontEngine(kId, String(DefaultResourceName("Font Engine")))
{
}

FontEngine::FontEngine(std::uint32_t id, String const& name)
    : ResourceEngine(id, name)
{
}

FontEngine::~FontEngine()
{
    m_openFonts.clear();
}

ResourceHandle* FontEngine::NewHandle(ResourceSearchCriterion const& criterion, Resource*)
{
    auto const* font = dynamic_cast<FontSearchCriterion const*>(&criterion);
    if (font == nullptr)
        return ReportFailureNull(FontSystemError::kNothingToOpen);
    // Each field falls back on its own: the criterion's value, then the source font's, then zero;
    // the memory kind skips the source font. With a source whose atlas comes to 640 by 48 and only
    // containerDepth given, as 8, the graphic is 640 by 48, depth 8, memory 0, in the font's
    // colour model.
    if (font->kind == FontSearchCriterion::kContainer) {
        FontHandle* const source = font->sourceFont;
        Point const size = font->containerSize ? *font->containerSize : source ? source->GetAtlasSize(0, 0) : Point();
        std::int32_t const depth = font->containerDepth ? *font->containerDepth : source ? source->GetAtlasDepth() : 0;
        std::int32_t const memory = font->containerMemory ? *font->containerMemory : 0;
        std::int32_t const model = font->containerColourModel ? *font->containerColourModel : source ? source->GetAtlasColourModel() : 0;
        return OrReport(OpenFontContainer(&size, depth, memory, model), FontEngineError::kContainerNotOpened);
    }
    if (font->file != nullptr)
        return OrReport(OpenFont(font->file), FontEngineError::kFileFontNotOpened);
    if (font->path != nullptr)
        return OrReport(OpenFont(font->path), FontEngineError::kFileFontNotOpened);
    if (font->descriptor != nullptr) {
        // A value of 0 and a null object count as not given, and a value wins over an object. The
        // argument's type selects the OpenFont overload.
        if (font->sourceValue != 0)
            return OrReport(OpenFont(font->descriptor, font->sourceValue), FontEngineError::kDescriptorFontNotOpened);
        if (font->sourceObject != nullptr)
            return OrReport(OpenFont(font->descriptor, font->sourceObject), FontEngineError::kDescriptorFontNotOpened);
        return ReportFailureNull(FontSystemError::kNothingToOpen);
    }
    if (!font->HasDescription())
        return ReportFailureNull(FontSystemError::kNothingToOpen);
    // These defaults live only until the return, so an OpenFont override must copy what it wants
    // to keep. Requests through FontSystem::Open arrive with all fields set, as it rejects partial
    // descriptions.
    String const noFace;
    FontStyle const noStyle;
    Colour const black;
    return OrReport(OpenFont(font->face ? font->face : &noFace, font->size ? *font->size : 0, font->width ? *font->width : 0,
                        font->cellHeight ? *font->cellHeight : true, font->sizeInPixels ? *font->sizeInPixels : false,
                        font->style ? font->style : &noStyle, font->textColour ? font->textColour : &black,
                        font->backgroundColour ? font->backgroundColour : &black),
        FontEngineError::kDescribedFontNotOpened);
}

bool FontEngine::DeleteHandle(ResourceHandle* handle, Resource* resource)
{
    // While references remain the handle stays, and that counts as success.
    if (handle->ReferenceCount() != 0)
        return true;
    if (auto* font = dynamic_cast<FontHandle*>(handle))
        return CloseFont(font) || ReportFailure(FontEngineError::kFontNotClosed);
    if (auto* container = dynamic_cast<FontContainerHandle*>(handle))
        return CloseFontContainer(container) || ReportFailure(FontEngineError::kContainerNotClosed);
    return ResourceEngine::DeleteHandle(handle, resource);
}

bool FontEngine::PostOpen(ResourceSearchCriterion const& criterion, Resource* resource, ResourceHandle* handle)
{
    if (auto* font = dynamic_cast<FontHandle*>(handle))
        m_openFonts.push_back(font);
    return ResourceEngine::PostOpen(criterion, resource, handle);
}

bool FontEngine::PreClose(ResourceHandle* handle, Resource* resource)
{
    // The base's result is what the caller gets, but a font with no references leaves the list
    // even when the base reports failure.
    bool const closed = ResourceEngine::PreClose(handle, resource);
    Forget(m_openFonts, handle);
    return closed;
}

FontHandle* FontEngine::OpenFont(File const* file)
{
    // Goes through the virtual path form, so an engine that overrides only that one also serves
    // files. The path is a local, so the path form must copy it, as FontHandle does.
    Path path;
    path.AssignFile(*file);
    return OpenFont(&path);
}

FontHandle* FontEngine::OpenFont(Path const* path)
{
    return new FontHandle(this, *path);
}

FontHandle* FontEngine::OpenFont(String const*, std::int32_t, std::int32_t, bool, bool, FontStyle const*, Colour const*,
    Colour const*)
{
    return new FontHandle(this);
}

FontHandle* FontEngine::OpenFont(FontDescriptor const* descriptor, void* sourceObject)
{
    auto* font = new FontHandle(this);
    font->GetDescriptor() = *descriptor;
    font->sourceObject = sourceObject;
    return font;
}

FontHandle* FontEngine::OpenFont(FontDescriptor const* descriptor, std::int32_t sourceValue)
{
    auto* font = new FontHandle(this);
    font->GetDescriptor() = *descriptor;
    font->sourceValue = sourceValue;
    return font;
}

FontContainerHandle* FontEngine::OpenFontContainer(Point const* size, std::int32_t depth, std::int32_t memory,
    std::int32_t colourModel)
{
    // The graphic is owned here until the container takes it over, so a failed Create frees it on
    // return.
    auto graphic = std::make_unique<FontContainerGraphic>();
    if (!graphic->Create(std::uint32_t(size->x), std::uint32_t(size->y), std::uint32_t(depth), GraphicSystem::Memory(memory),
            PixelFormat::AlphaInfo(), std::uint32_t(colourModel), GraphicSystem::kId))
        return ReportFailureNull(FontEngineError::kContainerGraphicFailed);
    return new FontContainerHandle(this, std::move(graphic));
}

bool FontEngine::CloseFont(FontHandle* font)
{
    delete font;
    return true;
}

bool FontEngine::CloseFontContainer(FontContainerHandle* container)
{
    delete container;
    return true;
}

FontEngine* CreateFontEngine(FontEngine* given)
{
    return CreateOnBase(given, CreateResourceEngine);
}

}
