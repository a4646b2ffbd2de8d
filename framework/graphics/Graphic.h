#pragma once

#include "framework/core/Point.h"
#include "framework/core/Rect.h"
#include "framework/graphics/Colour.h"
#include "framework/graphics/GraphicSystem.h"
#include "framework/graphics/GraphicSystemResource.h"
#include "framework/graphics/PixelFormat.h"

#include <cstdint>

namespace Ravo::Omk {

class GraphicEvent;
class GraphicHandle;
class GraphicSearchCriterion;

// A picture: created or opened through the graphic system, it forwards every operation
// to its graphic handle. Without a handle each operation reports
// ResourceSystemError::kNoHandle and gives a fixed answer (false, 0, null, black of the RGB model; colour model, pen width
// and raster operation answer 1, 1 and copy). Several Graphics may share one handle.
// There is no close: the destructor releases the handle.
class Graphic : public GraphicSystemResource {
public:
    Graphic();
    // Releases the handle through the graphic system.
    ~Graphic() override;

    // True when a handle is attached and it is a graphic handle.
    bool HasHandle() const override;
    bool IsOpen() const { return HasHandle(); }
    // Keeps the handle and its view as a graphic handle (null when it is not one).
    void Attach(ResourceHandle* handle) override;
    // The attached handle as a graphic handle, or null.
    GraphicHandle* GetGraphicHandle() const { return m_graphicHandle; }

    // The create and open forms answer false after one report: ResourceSystemError::kAlreadyOpen
    // when a handle is attached already (it stays), kNoSystem without a graphic system,
    // kOpenFailed when the system gives no handle, and the form's own checks. engineId picks the engine; the
    // family's id 0x1000000 means any.

    // A picture on the caller's pixels (not owned; they must outlive the picture). A
    // pitch of 0 means not given. GraphicSystemError::kNoWidth, kNoHeight, kBadColourModel
    // and kBadMemory for a width, height, colour model or memory of 0, and kBadPitch for a
    // pitch that holds fewer pixels than the width.
    virtual bool Create(void* bits, std::uint32_t width, std::uint32_t height, PixelFormat const* format,
        std::int32_t pitch, GraphicSystem::Memory memory, std::uint32_t colourModel, std::uint32_t engineId);
    // A picture like another open Graphic or Viewport, of its engine when engineId is the
    // family's id; a width, height or memory of 0 takes the other's.
    // ResourceSystemError::kNoHandle when the other has no handle.
    virtual bool Create(GraphicSystemResource const* other, std::uint32_t width, std::uint32_t height,
        GraphicSystem::Memory memory, std::uint32_t engineId);
    // A picture of a size and pixel format (null lets the engine choose); 0 means not given.
    virtual bool Create(std::uint32_t width, std::uint32_t height, PixelFormat const* format,
        GraphicSystem::Memory memory, std::uint32_t colourModel, std::uint32_t engineId);
    // A picture of a size and depth code; 0 means not given.
    virtual bool Create(std::uint32_t width, std::uint32_t height, std::uint32_t depth, GraphicSystem::Memory memory,
        PixelFormat::AlphaInfo alphaInfo, std::uint32_t colourModel, std::uint32_t engineId);
    // Graphic index of an open viewport (0 its front surface), shared with every other
    // Graphic on it. ResourceSystemError::kNoHandle when the viewport has no viewport
    // handle, GraphicSystemError::kGraphicIndexTooHigh when index passes its back-surface
    // count.
    virtual bool Open(GraphicSystemResource const* viewport, std::uint32_t index, bool alternate);
    // Shares the handle of another open Graphic. ResourceSystemError::kNoHandle when it
    // has none, kReopenFailed when the share fails.
    virtual bool OpenShared(Graphic const* other);

    virtual std::uint32_t GetWidth();
    virtual std::uint32_t GetHeight();
    virtual Point GetSize();
    virtual std::uint32_t GetDepth();
    virtual std::uint32_t GetColourModel();
    virtual GraphicSystem::Memory GetMemory();
    // The handle's, which reports GraphicSystemError::kNotLocked while the pixels are not
    // available.
    virtual std::int32_t GetPitch();
    virtual std::uint8_t* GetBits();
    virtual bool IsReadOnly();
    virtual std::uint32_t IsGenericOnly();
    virtual bool IsPaletted();
    // The handle's pixel format (owned by the handle), or null.
    virtual PixelFormat const* GetPixelFormat();

    // The pixel of a colour; a colour of another model counts as black.
    virtual std::uint32_t MapColour(Colour const* colour);
    // The colour a pixel shows, with the picture's colour model.
    virtual Colour MapPixel(std::uint32_t pixel);

    virtual bool ClipRect(Rect const* rect);
    // The handle's clip rectangle, which follows its changes; without a handle a shared
    // empty rectangle.
    virtual Rect const* ClipRect();
    virtual bool PenColour(Colour const* colour);
    virtual Colour PenColour();
    virtual bool PenPixel(std::uint32_t pixel);
    virtual std::uint32_t PenPixel();
    virtual bool Fill(bool fill);
    virtual bool Fill();
    virtual bool ColourKeyEnabled(bool enabled);
    virtual bool ColourKeyEnabled();
    virtual bool ColourKey(Colour const* colour);
    virtual Colour ColourKey();
    virtual bool ColourKeyPixel(std::uint32_t pixel);
    virtual std::uint32_t ColourKeyPixel();
    virtual bool PenWidth(std::int32_t width);
    virtual std::int32_t PenWidth();
    virtual bool RasterOp(std::uint32_t op);
    virtual std::uint32_t RasterOp();

    // The four blits of the handle; a source without a handle reports
    // ResourceSystemError::kNoHandle.
    virtual bool Blit(Rect const* destination, Graphic* source, Rect const* sourceRect, std::uint32_t op);
    virtual bool Blit(Rect const* destination, Graphic* source, std::uint32_t op);
    virtual bool Blit(Point const* destination, Graphic* source, Rect const* sourceRect, std::uint32_t op);
    virtual bool Blit(Point const* destination, Graphic* source, std::uint32_t op);
    virtual bool Clear();
    virtual bool DrawLine(Point const* p, Point const* q, std::uint32_t pixel, std::uint32_t op);
    virtual bool DrawLine(Point const* p, Point const* q, Colour const* colour, std::uint32_t op);
    virtual bool DrawLine(Point const* p, Point const* q);
    virtual bool DrawHorizontalLine(std::int32_t x1, std::int32_t x2, std::int32_t y, std::uint32_t pixel, std::uint32_t op);
    virtual bool DrawHorizontalLine(std::int32_t x1, std::int32_t x2, std::int32_t y, Colour const* colour, std::uint32_t op);
    virtual bool DrawHorizontalLine(std::int32_t x1, std::int32_t x2, std::int32_t y);
    virtual bool DrawVerticalLine(std::int32_t x, std::int32_t y1, std::int32_t y2, std::uint32_t pixel, std::uint32_t op);
    virtual bool DrawVerticalLine(std::int32_t x, std::int32_t y1, std::int32_t y2, Colour const* colour, std::uint32_t op);
    virtual bool DrawVerticalLine(std::int32_t x, std::int32_t y1, std::int32_t y2);
    virtual bool DrawRectangle(Rect const* rect, std::uint32_t pixel, bool fill, std::uint32_t op);
    virtual bool DrawRectangle(Rect const* rect, Colour const* colour, bool fill, std::uint32_t op);
    virtual bool DrawRectangle(Rect const* rect);
    virtual bool DrawCircle(Point const* centre, std::int32_t radius, std::uint32_t pixel, bool fill, std::uint32_t op);
    virtual bool DrawCircle(Point const* centre, std::int32_t radius, Colour const* colour, bool fill, std::uint32_t op);
    virtual bool DrawCircle(Point const* centre, std::int32_t radius);
    virtual bool DrawShape(void const* shape, std::uint32_t pixel, bool fill, std::uint32_t op);
    virtual bool DrawShape(void const* shape, Colour const* colour, bool fill, std::uint32_t op);
    virtual bool DrawShape(void const* shape);

    // Clipping for callers that prepare blits and lines: each changes its arguments in
    // place and answers whether anything is left. They need a handle (else ResourceSystem
    // 31 and false) but do not use it.

    // The line from p to q against the rectangle.
    virtual bool Clip(Point* p, Point* q, Rect const* rect);
    // A stretched blit against the destination's clip rectangle.
    virtual bool Clip(Rect* destination, Rect* source, Rect const* clip);
    // A stretched blit against the source picture's size.
    virtual bool Clip(Rect* destination, Rect* source, Point const* sourceSize);
    // An unstretched blit against the destination's clip rectangle.
    virtual bool Clip(Point* destination, Rect* source, Rect const* clip);
    // An unstretched blit against the source picture's size.
    virtual bool Clip(Point* destination, Rect* source, Point const* sourceSize);

    virtual std::uint32_t ColourToPixel(Colour const* colour);
    virtual Colour NearestColour(Colour const* colour);
    virtual bool PaletteColour(Colour const* colour, std::uint32_t index);
    virtual Colour PaletteColour(std::uint32_t index);
    virtual bool PaletteEntry(std::uint32_t const* value, std::uint32_t index);
    virtual std::uint32_t PaletteEntry(std::uint32_t index);
    virtual bool PixelColour(Colour const* colour, Point const* point);
    virtual Colour PixelColour(Point const* point);
    virtual bool Pixel(std::uint32_t pixel, Point const* point);
    virtual std::uint32_t Pixel(Point const* point);
    virtual bool CombinePixel(std::uint32_t pixel, Point const* point, std::uint32_t op);
    virtual bool Alpha(std::uint32_t value, Point const* point);
    virtual std::uint32_t Alpha(Point const* point);
    virtual bool SetAlphaGraphic(Graphic* graphic, std::uint32_t offset);
    virtual bool SetAlphaGraphic(Graphic* graphic);
    virtual Graphic* GetAlphaGraphic(std::uint32_t* offset);

    // The pixel lock of the handle.
    bool Lock() override;
    bool Unlock() override;
    bool IsLocked() const override;
    virtual bool IsLost();
    virtual bool Restore();

    // Dispatches the event to this Graphic's hook.
    virtual void HandleEvent(GraphicEvent& event);
    // The picture's surface was restored or made anew. A Graphic that redraws its
    // picture sets handled; when none does, the sender clears it. Nothing here.
    virtual void OnRestored(bool* handled);

private:
    // Reports ResourceSystemError::kNoHandle and returns the answer of a Graphic without a
    // handle.
    template <class Answer>
    static Answer NoHandle(Answer answer)
    {
        ReportNoHandle();
        return answer;
    }
    // Reports ResourceSystemError::kAlreadyOpen when a handle is attached, kNoSystem when
    // system is null.
    bool CanOpen(GraphicSystem const* system) const;
    bool OpenWith(GraphicSystem* system, GraphicSearchCriterion& criterion, std::uint32_t const& engineId);
    // The handle of a blit's source; reports ResourceSystemError::kNoHandle when it has
    // none.
    GraphicHandle* SourceHandle(Graphic* source);

    GraphicHandle* m_graphicHandle = nullptr;
};

}
