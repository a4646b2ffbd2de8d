#pragma once

#include "framework/core/BasicList.h"
#include "framework/core/Point.h"
#include "framework/core/Rect.h"
#include "framework/core/ResourceHandle.h"
#include "framework/graphics/Colour.h"
#include "framework/graphics/GraphicSystem.h"
#include "framework/graphics/PixelFormat.h"
#include "framework/graphics/RasterOp.h"

#include <cstdint>

namespace Ravo::Omk {

class Graphic;
class GraphicEvent;
class Resource;

// The engine side of a picture: its size, pixel format, colour model and memory, the
// drawing state (clip rectangle, pen, fill, colour key, raster operation), its pixels
// while locked, and the software drawing frame. Each public drawing operation checks
// the read-only flag, clips its figure and hands it to a Do operation. The base owns
// no pixels and cannot lock, so it draws nothing; engines derive the real pictures.
// Drawing never reports: a failure answers false, a figure clipped away true.
class GraphicHandle : public ResourceHandle {
public:
    // A picture of the engine with nothing set: size 0, format none, pen width 1,
    // raster operation copy.
    explicit GraphicHandle(ResourceEngine* engine);
    // Empties the list of Graphics without touching them.
    ~GraphicHandle() override;

    // Read directly by the front objects and the drawing routines.
    std::uint32_t Width() const { return m_width; }
    std::uint32_t Height() const { return m_height; }
    std::uint32_t ColourModel() const { return m_colourModel; }
    GraphicSystem::Memory Memory() const { return m_memory; }
    PixelFormat const& Format() const { return m_pixelFormat; }
    Rect const& ClipRect() const { return m_clipRect; }
    bool IsReadOnly() const { return m_readOnly; }
    std::uint32_t PenPixel() const { return m_penPixel; }
    bool Fill() const { return m_fill; }
    bool IsColourKeyEnabled() const { return m_colourKeyEnabled; }
    std::uint32_t ColourKeyPixel() const { return m_colourKeyPixel; }
    std::int32_t PenWidth() const { return m_penWidth; }
    std::uint32_t RasterOp() const { return m_rasterOp; }
    std::uint32_t GenericOnly() const { return m_genericOnly; }
    // The attached Graphics in the order they were attached (not owned).
    BasicList<Graphic*> const& Graphics() const { return m_graphics; }

    // Bytes from one row to the next while the pixels are available; else reports
    // GraphicSystemError::kNotLocked and returns 0.
    std::int32_t GetPitch() const;
    // The first byte of row 0 while the pixels are available; else reports
    // GraphicSystemError::kNotLocked and returns null.
    std::uint8_t* GetBits() const;

    // The graphic system's upkeep of the list.
    void AddGraphic(Graphic* graphic);
    // Takes every entry of the front object off the list.
    void RemoveGraphic(Resource const* resource);

    // False in the base: it has no surface.
    virtual bool IsValid() const;
    virtual bool SetReadOnly(bool readOnly);
    // Clamps the rectangle to the picture and stores it; false when it is empty
    // in width or height (an inverted rectangle is kept and answers true).
    virtual bool SetClipRect(Rect const* rect);
    virtual bool SetPenColour(Colour const* colour);
    virtual Colour GetPenColour();
    virtual bool SetPenPixel(std::uint32_t pixel);
    virtual bool SetFill(bool fill);
    virtual bool SetColourKeyEnabled(bool enabled);
    virtual bool SetColourKey(Colour const* colour);
    virtual Colour GetColourKey();
    virtual bool SetColourKeyPixel(std::uint32_t pixel);
    virtual bool SetPenWidth(std::int32_t width);
    virtual bool SetRasterOp(std::uint32_t op);

    // Stretches the source rectangle of source into the destination rectangle.
    virtual bool Blit(Rect const* destination, GraphicHandle* source, Rect const* sourceRect, std::uint32_t op);
    // Stretches the whole source into the destination rectangle.
    virtual bool Blit(Rect const* destination, GraphicHandle* source, std::uint32_t op);
    // Copies the source rectangle of source to the destination point.
    virtual bool Blit(Point const* destination, GraphicHandle* source, Rect const* sourceRect, std::uint32_t op);
    // Copies the whole source to the destination point.
    virtual bool Blit(Point const* destination, GraphicHandle* source, std::uint32_t op);
    // Makes the whole picture the clip rectangle and clears it to black.
    virtual bool Clear();
    virtual bool DrawLine(Point const* p, Point const* q, std::uint32_t pixel, std::uint32_t op);
    virtual bool DrawLine(Point const* p, Point const* q, Colour const* colour, std::uint32_t op);
    virtual bool DrawLine(Point const* p, Point const* q);
    // Both ends drawn.
    virtual bool DrawHorizontalLine(std::int32_t x1, std::int32_t x2, std::int32_t y, std::uint32_t pixel, std::uint32_t op);
    virtual bool DrawHorizontalLine(std::int32_t x1, std::int32_t x2, std::int32_t y, Colour const* colour, std::uint32_t op);
    virtual bool DrawHorizontalLine(std::int32_t x1, std::int32_t x2, std::int32_t y);
    // Both ends drawn.
    virtual bool DrawVerticalLine(std::int32_t x, std::int32_t y1, std::int32_t y2, std::uint32_t pixel, std::uint32_t op);
    virtual bool DrawVerticalLine(std::int32_t x, std::int32_t y1, std::int32_t y2, Colour const* colour, std::uint32_t op);
    virtual bool DrawVerticalLine(std::int32_t x, std::int32_t y1, std::int32_t y2);
    virtual bool DrawRectangle(Rect const* rect, std::uint32_t pixel, bool fill, std::uint32_t op);
    virtual bool DrawRectangle(Rect const* rect, Colour const* colour, bool fill, std::uint32_t op);
    virtual bool DrawRectangle(Rect const* rect);
    virtual bool DrawCircle(Point const* centre, std::int32_t radius, std::uint32_t pixel, bool fill, std::uint32_t op);
    virtual bool DrawCircle(Point const* centre, std::int32_t radius, Colour const* colour, bool fill, std::uint32_t op);
    virtual bool DrawCircle(Point const* centre, std::int32_t radius);
    // No shape is drawn: false.
    virtual bool DrawShape(void const* shape, std::uint32_t pixel, bool fill, std::uint32_t op);
    virtual bool DrawShape(void const* shape, Colour const* colour, bool fill, std::uint32_t op);
    virtual bool DrawShape(void const* shape);

    // The pixel of a colour; a colour of another model counts as black.
    virtual std::uint32_t ColourToPixel(Colour const* colour);
    // The pixel of a colour value: by the shifts, or the nearest palette entry.
    virtual std::uint32_t ColourValueToPixel(std::uint32_t const* value);
    // The colour the picture shows for a colour.
    virtual Colour NearestColour(Colour const* colour);
    virtual bool SetPaletteColour(Colour const* colour, std::uint32_t index);
    virtual Colour GetPaletteColour(std::uint32_t index);
    // False in the base: it has no palette.
    virtual bool SetPaletteEntry(std::uint32_t const* value, std::uint32_t index);
    // 0 in the base.
    virtual std::uint32_t GetPaletteEntry(std::uint32_t index);
    virtual bool SetPixelColour(Colour const* colour, Point const* point);
    virtual Colour GetPixelColour(Point const* point);
    // Outside the clip rectangle nothing is written and the answer is true.
    virtual bool SetPixel(std::uint32_t pixel, Point const* point);
    // 0 outside the clip rectangle.
    virtual std::uint32_t GetPixel(Point const* point);
    // Combines the pixel with the one at the point by the raster operation.
    virtual bool CombinePixel(std::uint32_t pixel, Point const* point, std::uint32_t op);
    // The extra channel of the pixel at the point; false for a picture without one.
    virtual bool SetAlpha(std::uint32_t value, Point const* point);
    // 0 for a picture without an extra channel.
    virtual std::uint32_t GetAlpha(Point const* point);
    // No picture takes a separate alpha picture: false.
    virtual bool SetAlphaGraphic(Graphic* graphic, std::uint32_t offset);
    virtual bool SetAlphaGraphic(Graphic* graphic);
    // The separate alpha picture (none) and its offset when asked.
    virtual Graphic* GetAlphaGraphic(std::uint32_t* offset);

    // Makes the pixels available (nested); false in the base.
    virtual bool Lock();
    virtual bool Unlock();
    virtual bool IsLocked() const;
    virtual bool IsLost() const;
    virtual bool Restore();

    // Hands the event to every attached Graphic in list order.
    virtual void NotifyGraphics(GraphicEvent& event);

protected:
    // The drawing steps, handed figures already clipped.
    virtual bool DoBlit(Rect const* destination, GraphicHandle* source, Rect const* sourceRect, std::uint32_t op);
    virtual bool DoBlit(Point const* destination, GraphicHandle* source, Rect const* sourceRect, std::uint32_t op);
    virtual bool DoClear();
    virtual bool DoLine(Point const* p, Point const* q, std::uint32_t pixel, std::uint32_t op);
    virtual bool DoHorizontalLine(std::int32_t x1, std::int32_t x2, std::int32_t y, std::uint32_t pixel, std::uint32_t op);
    virtual bool DoVerticalLine(std::int32_t x, std::int32_t y1, std::int32_t y2, std::uint32_t pixel, std::uint32_t op);
    virtual bool DoRectangle(Rect const* rect, std::uint32_t pixel, bool fill, std::uint32_t op);
    virtual bool DoCircle(Point const* centre, std::int32_t radius, std::uint32_t pixel, bool fill, std::uint32_t op);
    virtual bool DoShape(void const* shape, std::uint32_t pixel, bool fill, std::uint32_t op);
    // Writes the pixel's bits at the point of the locked pixels.
    virtual bool DoPixel(std::uint32_t pixel, Point const* point);
    // Reads the pixel at the point; 0 when the pixels cannot be locked.
    virtual std::uint32_t DoPixel(Point const* point);
    virtual bool DoCombinePixel(std::uint32_t pixel, Point const* point, std::uint32_t op);

    // The derived pictures describe themselves.
    void SetDescription(std::uint32_t width, std::uint32_t height, std::uint32_t colourModel,
        GraphicSystem::Memory memory, PixelFormat const& format);
    // The pixels while they are available; null and 0 when not.
    void SetPixels(std::uint8_t* bits, std::int32_t pitch);
    // Not 0: blits, lines and columns take their generic routines (for tests).
    void SetGenericOnly(std::uint32_t genericOnly) { m_genericOnly = genericOnly; }

    // The colour a pixel shows: its palette entry, or its channels widened.
    Colour PixelToColour(std::uint32_t pixel);
    // True when the point lies inside the clip rectangle.
    bool InsideClip(Point const& point) const;

private:
    bool HasExtraChannel() const;

    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    std::uint32_t m_colourModel = 0;
    GraphicSystem::Memory m_memory = GraphicSystem::NoMemory;
    PixelFormat m_pixelFormat;
    std::int32_t m_pitch = 0;
    std::uint8_t* m_bits = nullptr;
    Rect m_clipRect;
    bool m_readOnly = false;
    std::uint32_t m_penPixel = 0;
    bool m_fill = false;
    bool m_colourKeyEnabled = false;
    std::uint32_t m_colourKeyPixel = 0;
    std::int32_t m_penWidth = 1;
    std::uint32_t m_rasterOp = kRasterOpCopy;
    std::uint32_t m_genericOnly = 0;
    Graphic* m_alphaGraphic = nullptr;
    std::uint32_t m_alphaGraphicOffset = 0;
    BasicList<Graphic*> m_graphics;
};

}
