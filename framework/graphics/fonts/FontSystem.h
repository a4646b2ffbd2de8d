#pragma once
// The font family's system: it opens fonts and containers and shares an open font with
// every front object that asks for the same one.

#include "framework/core/BasicList.h"
#include "framework/core/ResourceSystem.h"

namespace Ravo::Omk {

class FontHandle;

class FontSystem : public ResourceSystem {
public:
    static constexpr std::uint32_t kId = 0x2030000;

    // "Font System".
    FontSystem();
    ~FontSystem() override;

    // The criterion must be a font criterion (else FontSystemError::kNothingToOpen). A font
    // of the same file (the same name in the same directory), of an equal descriptor,
    // or of the same face, size, width, style and colours, that is open already is
    // shared; containers never are.
    ResourceHandle* Open(ResourceSearchCriterion const& criterion, Resource* resource) override;
    bool PostOpen(ResourceSearchCriterion const& criterion, ResourceEngine* engine, Resource* resource,
        ResourceHandle* handle) override;
    bool PreClose(ResourceHandle* handle, ResourceEngine* engine, Resource* resource) override;

    // The fonts open through the system, in opening order.
    BasicList<FontHandle*> const& OpenFonts() const { return m_openFonts; }

private:
    BasicList<FontHandle*> m_openFonts;
};

// The system given, or a new FontSystem, set up by CreateResourceSystem; null on failure.
FontSystem* CreateFontSystem(FontSystem* given);

}
