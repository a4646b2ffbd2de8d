#pragma once

#include "framework/graphics/Colour.h"
#include "framework/graphics/directx/DirectX6GraphicHandle.h"

namespace Ravo::Omk {

class DirectX6ViewportHandle;

// The graphic of one slot of a viewport. Its pen and colour key are kept as colours, so
// that they are mapped again to the pixels of a new display format.
class DirectX6ViewportGraphicHandle : public DirectX6GraphicHandle {
public:
    // Pen and key black (RGB), no surface.
    DirectX6ViewportGraphicHandle(DirectX6GraphicEngine* engine, DirectX6ViewportHandle* viewport);
    ~DirectX6ViewportGraphicHandle() override;

    // A viewport, a surface, not lost.
    bool IsValid() const override;
    // A colour of another model counts as black.
    bool SetPenColour(Colour const* colour) override;
    Colour GetPenColour() override;
    bool SetPenPixel(std::uint32_t pixel) override;
    bool SetColourKey(Colour const* colour) override;
    Colour GetColourKey() override;
    bool SetColourKeyPixel(std::uint32_t pixel) override;
    // A lost surface is restored through its viewport.
    bool Restore() override;
    // Reads the surface's format, then maps the pen and key colours with it.
    bool ReadSurfaceDescription() override;

    DirectX6ViewportHandle* Viewport() const { return m_viewport; }
    // The viewport lets its graphic go.
    void Detach() { m_viewport = nullptr; }
    bool IsFront() const { return m_front; }
    void SetFront(bool front) { m_front = front; }

private:
    // The pixel of a colour in the picture's format; black for another colour model.
    std::uint32_t PixelOf(Colour const& colour);
    // Maps the stored colours to pixels of the current format.
    void MapColours();

    DirectX6ViewportHandle* m_viewport;
    Colour m_penColour;
    Colour m_colourKey;
    bool m_front = false;
};

}
