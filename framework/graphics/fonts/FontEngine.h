#pragma once
// The base of the font engines: it dispatches a font criterion to its own opens and
// keeps a list of the fonts it opened.

#include "framework/core/BasicList.h"
#include "framework/core/ResourceEngine.h"
#include "framework/graphics/fonts/FontTypes.h"

namespace Ravo::Omk {

class File;
class FontContainerHandle;
class FontHandle;
class Path;

class FontEngine : public ResourceEngine {
public:
    static constexpr std::uint32_t kId = 0x2030000;

    // The plain engine, "Font Engine".
    FontEngine();
    FontEngine(std::uint32_t id, String const& name);
    // Empties the open-fonts list; the fonts still in it are the resource framework's
    // to close.
    ~FontEngine() override;

    // A container (kind 2), a font from a file or a path, from a descriptor or from a
    // description; FontEngineError::kContainerNotOpened, kFileFontNotOpened,
    // kDescriptorFontNotOpened or kDescribedFontNotOpened when the open gives none.
    ResourceHandle* NewHandle(ResourceSearchCriterion const& criterion, Resource* resource) override;
    // Closes a font or a container once nothing references it; codes 5 and 6.
    bool DeleteHandle(ResourceHandle* handle, Resource* resource) override;
    bool PostOpen(ResourceSearchCriterion const& criterion, Resource* resource, ResourceHandle* handle) override;
    bool PreClose(ResourceHandle* handle, Resource* resource) override;

    // The file's path given to the path form.
    virtual FontHandle* OpenFont(File const* file);
    // The base forms: a font with a fresh descriptor and a copy of the path, or with a
    // fresh descriptor and no path (the description is ignored), or with a copy of the
    // given descriptor.
    virtual FontHandle* OpenFont(Path const* path);
    virtual FontHandle* OpenFont(String const* face, std::int32_t size, std::int32_t width, bool cellHeight,
        bool sizeInPixels, FontStyle const* style, Colour const* textColour, Colour const* backgroundColour);
    virtual FontHandle* OpenFont(FontDescriptor const* descriptor, void* sourceObject);
    virtual FontHandle* OpenFont(FontDescriptor const* descriptor, std::int32_t sourceValue);
    // A container on a graphic of the size and depth, of any graphic engine; code 7.
    virtual FontContainerHandle* OpenFontContainer(Point const* size, std::int32_t depth, std::int32_t memory,
        std::int32_t colourModel);
    virtual bool CloseFont(FontHandle* font);
    virtual bool CloseFontContainer(FontContainerHandle* container);

    BasicList<FontHandle*> const& OpenFonts() const { return m_openFonts; }

private:
    BasicList<FontHandle*> m_openFonts;
};

// The engine given, or a new FontEngine, set up by CreateResourceEngine; null on failure.
FontEngine* CreateFontEngine(FontEngine* given);

}
