/*
 * Keeps the pen and colour key of a viewport's graphic as colours, beside the pixels the base
 * classes work with. The colour setters go through the pixel setters, and ReadSurfaceDescription
 * reads the format first, maps the stored colours with it and only then gives the key to the
 * surface. A lost surface is left to the viewport.
 */
#include "framework/graphics/directx/DirectX6ViewportGraphicHandle.h"

#include "framework/core/Error.h"
#include "framework/graphics/GraphicErrors.h"
#include "framework/graphics/directx/DirectX6ViewportHandle.h"

namespace Ravo::Omk {

namespace {

Colour const kBlack(0, kRGBColourModel);

}

DirectX6ViewportGraphicHandle::DirectX6ViewportGraphicHandle(DirectX6GraphicEngine* engine,
    DirectX6ViewportHandle* viewport)
    : DirectX6GraphicHandle(engine)
    , m_viewport(viewport)
    , m_penColour(kBlack)
    , m_colourKey(kBlack)
{
}

DirectX6ViewportGraphicHandle::~DirectX6ViewportGraphicHandle() = default;

bool DirectX6ViewportGraphicHandle::IsValid() const
{
    return m_viewport && DirectX6GraphicHandle::IsValid();
}

std::uint32_t DirectX6ViewportGraphicHandle::PixelOf(Colour const& colour)
{
    Colour const inModel = colour.colourModel == ColourModel() ? colour : Colour(0, ColourModel());
    return ColourToPixel(&inModel);
}

bool DirectX6ViewportGraphicHandle::SetPenColour(Colour const* colour)
{
    Colour const wanted = colour && colour->colourModel == ColourModel() ? *colour : Colour(0, ColourModel());
    bool const result = SetPenPixel(PixelOf(wanted));
    // Stored last: SetPenPixel has just put the colour read back from the pixel here, which may be
    // a rounded one.
    m_penColour = wanted;
    return result;
}

Colour DirectX6ViewportGraphicHandle::GetPenColour()
{
    return m_penColour;
}

bool DirectX6ViewportGraphicHandle::SetPenPixel(std::uint32_t pixel)
{
    DirectX6GraphicHandle::SetPenPixel(pixel);
    m_penColour = PixelToColour(pixel);
    return true;
}

bool DirectX6ViewportGraphicHandle::SetColourKey(Colour const* colour)
{
    Colour const wanted = colour && colour->colourModel == ColourModel() ? *colour : Colour(0, ColourModel());
    bool const result = SetColourKeyPixel(PixelOf(wanted));
    m_colourKey = wanted;
    return result;
}

Colour DirectX6ViewportGraphicHandle::GetColourKey()
{
    return m_colourKey;
}

bool DirectX6ViewportGraphicHandle::SetColourKeyPixel(std::uint32_t pixel)
{
    bool const result = DirectX6GraphicHandle::SetColourKeyPixel(pixel);
    m_colourKey = PixelToColour(pixel);
    return result;
}

bool DirectX6ViewportGraphicHandle::Restore()
{
    if (!GetSurface())
        return ReportFailure(GraphicSystemError::kNoSurface);
    if (!IsLost())
        return true;
    // The viewport remakes its surfaces together, so one graphic does not restore its own. After
    // Detach the answer is false.
    return m_viewport && m_viewport->Restore();
}

void DirectX6ViewportGraphicHandle::MapColours()
{
    // The setters would turn the colours into the nearest the format shows; the colours
    // asked for stay.
    Colour const pen = m_penColour;
    Colour const key = m_colourKey;
    DirectX6GraphicHandle::SetPenPixel(PixelOf(pen));
    // This skips the DirectX6GraphicHandle version, which would also set the surface's source key;
    // ReadSurfaceDescription does that next through ApplyColourKey.
    GraphicHandle::SetColourKeyPixel(PixelOf(key));
    m_penColour = pen;
    m_colourKey = key;
}

bool DirectX6ViewportGraphicHandle::ReadSurfaceDescription()
{
    // The colours are mapped with the format just read, so that a change of display
    // format keeps them.
    if (!ReadSurfaceFormat())
        return false;
    MapColours();
    return ApplyColourKey();
}

}
