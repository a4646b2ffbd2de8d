/*
 * Hands out fonts so that matching requests share one open font. Open checks the criterion, looks
 * in m_openFonts for a font with the same path, descriptor or description and reopens it; without
 * a match the base opens a new one. PostOpen adds a font to the list and PreClose removes it when
 * its reference count is 0. The searches dereference the entries, so a freed font must not stay
 * listed. Containers are checked but not shared.
 */
#include "framework/graphics/fonts/FontSystem.h"

#include "framework/core/Error.h"
#include "framework/core/ResourceCreation.h"
#include "framework/core/TextHelpers.h"
#include "framework/graphics/fonts/FontErrors.h"
#include "framework/graphics/fonts/FontHandle.h"
#include "framework/graphics/fonts/FontSearchCriterion.h"
#include "framework/storage/Path.h"

#include <algorithm>

namespace Ravo::Omk {

namespace {

// The first description field that is missing, by its code; 0 when all are given.
ErrorId MissingField(FontSearchCriterion const& criterion)
{
    // The order of the tests decides the code: with both size and style missing, kNoSize is
    // reported.
    if (!criterion.face)
        return FontSystemError::kNoFace;
    if (!criterion.size)
        return FontSystemError::kNoSize;
    if (!criterion.width)
        return FontSystemError::kNoWidth;
    if (!criterion.cellHeight)
        return FontSystemError::kNoCellHeight;
    if (!criterion.sizeInPixels)
        return FontSystemError::kNoSizeInPixels;
    if (!criterion.style)
        return FontSystemError::kNoStyle;
    if (!criterion.textColour)
        return FontSystemError::kNoTextColour;
    if (!criterion.backgroundColour)
        return FontSystemError::kNoBackgroundColour;
    return 0;
}

// The font came from the file or path that the criterion names.
bool MatchesPath(FontHandle& font, Path const& wanted)
{
    // A failed copy of the path counts as no match.
    Path path;
    return font.GetPath(path) && SamePath(path, wanted);
}

bool MatchesDescription(FontDescriptor const& font, FontSearchCriterion const& criterion)
{
    // Dereferences the criterion's fields, so MissingField must have returned 0 first. The size is
    // held against lineHeight and the width against averageWidth: a request for 16 and 8 needs a
    // font with those two values.
    return font.name.Compare(*criterion.face) == 0 && font.lineHeight == *criterion.size
        && font.averageWidth == *criterion.width && font.style == *criterion.style
        && SameColour(font.textColour, *criterion.textColour) && SameColour(font.backgroundColour, *criterion.backgroundColour);
}

}

FontSystem::FontSystem()
    : ResourceSystem(kId, String(DefaultResourceName("Font System")))
{
}

FontSystem::~FontSystem() = default;

ResourceHandle* FontSystem::Open(ResourceSearchCriterion const& criterion, Resource* resource)
{
    auto const* font = dynamic_cast<FontSearchCriterion const*>(&criterion);
    if (font == nullptr)
        return ReportFailureNull(FontSystemError::kNothingToOpen);
    if (font->kind == FontSearchCriterion::kContainer) {
        // With a source font, missing fields are left to FontEngine::NewHandle, which takes them
        // from the font or from zero; without one, all four are required here.
        if (font->sourceFont == nullptr) {
            if (!font->containerSize)
                return ReportFailureNull(FontSystemError::kNoContainerSize);
            if (!font->containerDepth)
                return ReportFailureNull(FontSystemError::kNoContainerDepth);
            if (!font->containerMemory)
                return ReportFailureNull(FontSystemError::kNoContainerMemory);
            if (!font->containerColourModel)
                return ReportFailureNull(FontSystemError::kNoContainerColourModel);
        }
        return ResourceSystem::Open(criterion, resource);
    }
    FontHandle* shared = nullptr;
    if (font->file != nullptr || font->path != nullptr) {
        Path wanted;
        // A file and a path are both reduced to a path, so a font opened by one can be found again
        // by the other; the file wins when both are set.
        if (font->file != nullptr)
            wanted.AssignFile(*font->file);
        else
            wanted.Assign(*font->path);
        auto const found = std::find_if(m_openFonts.begin(), m_openFonts.end(),
            [&](FontHandle* open) { return MatchesPath(*open, wanted); });
        shared = found == m_openFonts.end() ? nullptr : *found;
    } else if (font->descriptor != nullptr) {
        // Comes before the search, so a descriptor without a source fails even when an equal font
        // is open.
        if (font->sourceValue == 0 && font->sourceObject == nullptr)
            return ReportFailureNull(FontSystemError::kNoDescriptorSource);
        auto const found = std::find_if(m_openFonts.begin(), m_openFonts.end(),
            [&](FontHandle* open) { return open->GetDescriptor() == *font->descriptor; });
        shared = found == m_openFonts.end() ? nullptr : *found;
    } else {
        // An empty criterion and a partial one get different codes: a face alone gives kNoSize.
        // The search reads the description's fields through their pointers, so none may be null by
        // then.
        if (!font->HasDescription())
            return ReportFailureNull(FontSystemError::kNothingToOpen);
        if (ErrorId const missing = MissingField(*font))
            return ReportFailureNull(missing);
        auto const found = std::find_if(m_openFonts.begin(), m_openFonts.end(),
            [&](FontHandle* open) { return MatchesDescription(open->GetDescriptor(), *font); });
        shared = found == m_openFonts.end() ? nullptr : *found;
    }
    if (shared == nullptr)
        return ResourceSystem::Open(criterion, resource);
    // A match goes through Reopen instead of the base's Open, so no engine is asked for a second
    // font.
    ResourceHandle* const handle = Reopen(shared, resource);
    if (handle == nullptr)
        return ReportFailureNull(ResourceSystemError::kReopenFailed, Name());
    return handle;
}

bool FontSystem::PostOpen(ResourceSearchCriterion const& criterion, ResourceEngine* engine, Resource* resource,
    ResourceHandle* handle)
{
    if (auto* font = dynamic_cast<FontHandle*>(handle))
        m_openFonts.push_back(font);
    return ResourceSystem::PostOpen(criterion, engine, resource, handle);
}

bool FontSystem::PreClose(ResourceHandle* handle, ResourceEngine* engine, Resource* resource)
{
    // A refusal by the base leaves the font listed. Otherwise it goes only at count 0: while
    // something still references it, later requests must be able to find it.
    if (!ResourceSystem::PreClose(handle, engine, resource))
        return false;
    auto* font = dynamic_cast<FontHandle*>(handle);
    if (font != nullptr && font->ReferenceCount() == 0) {
        auto const found = std::find(m_openFonts.begin(), m_openFonts.end(), font);
        if (found != m_openFonts.end())
            m_openFonts.erase(found);
    }
    return true;
}

FontSystem* CreateFontSystem(FontSystem* given)
{
    return CreateOnBase(given, CreateResourceSystem);
}

}
