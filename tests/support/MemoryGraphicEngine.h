#pragma once

#include "framework/core/Rect.h"
#include "framework/graphics/GraphicEngine.h"
#include "framework/graphics/GraphicHandle.h"

#include <cstdint>
#include <vector>

namespace Ravo::Omk {

// One drawing step as a memory graphic received it, already clipped. The destination
// holds the figure: a blit's copied area, a line's two ends (x1, y1, x2, y2), a
// horizontal line's (x1, y, x2, y), a vertical line's (x, y1, x, y2), a rectangle, a
// circle's (x, y, radius, 0); source the blit's source rectangle. Its printer is in
// GraphicPrinters.h.
struct DrawCall {
    enum Kind { StretchedBlit, Blit, Clear, Line, HorizontalLine, VerticalLine, Rectangle, Circle, Shape };

    Kind kind;
    Rect destination = {};
    Rect source = {};
    std::uint32_t pixel = 0;
    std::uint32_t op = 0;
    bool fill = false;

    bool operator==(DrawCall const&) const = default;
};

// A picture in memory, in any pixel format: its own rows (or the caller's), a palette
// of up to 256 entries for the indexed formats, nested locks that are counted, and a
// record of every Do step. Blits, lines and circles draw through the software effects;
// stretched blits of one depth draw nearest-neighbour, as an engine's would; shapes are
// only recorded.
class MemoryGraphicHandle : public GraphicHandle {
public:
    // A picture of the size and format in rows of its own (pitch rounded up to 4 bytes,
    // all zero), or on the caller's bits with the caller's pitch. The clip rectangle is
    // the whole picture.
    MemoryGraphicHandle(ResourceEngine* engine, std::uint32_t width, std::uint32_t height, PixelFormat const& format,
        std::uint32_t colourModel = kRGBColourModel, GraphicSystem::Memory memory = GraphicSystem::System,
        void* bits = nullptr, std::int32_t pitch = 0);

    bool IsValid() const override { return true; }
    bool Lock() override;
    bool Unlock() override;
    bool IsLocked() const override { return m_lockDepth > 0; }
    bool SetPaletteEntry(std::uint32_t const* value, std::uint32_t index) override;
    std::uint32_t GetPaletteEntry(std::uint32_t index) override;

    // While set, Lock fails.
    void FailLocks(bool fail) { m_failLocks = fail; }
    // Blits, lines and columns take their generic routines while not 0.
    using GraphicHandle::SetGenericOnly;
    // What the recorded-only step (shape) answers; true at first.
    void SetRecordedResult(bool result) { m_recordedResult = result; }
    std::uint32_t LockCount() const { return m_lockCount; }
    std::uint32_t UnlockCount() const { return m_unlockCount; }
    std::uint32_t LockDepth() const { return m_lockDepth; }
    std::vector<DrawCall> const& Calls() const { return m_calls; }
    // While off, no calls are recorded (for measurements); on at first.
    void SetRecording(bool recording) { m_recording = recording; }
    void ClearCalls() { m_calls.clear(); }

    // The raw pixel at (x, y), without lock or clip.
    std::uint32_t PixelAt(std::int32_t x, std::int32_t y) const;
    void SetPixelAt(std::int32_t x, std::int32_t y, std::uint32_t pixel);
    // The memory of row y.
    std::uint8_t* Row(std::int32_t y) const { return m_memory + std::int64_t(m_rowPitch) * y; }
    std::int32_t RowPitch() const { return m_rowPitch; }

protected:
    bool DoBlit(Rect const* destination, GraphicHandle* source, Rect const* sourceRect, std::uint32_t op) override;
    bool DoBlit(Point const* destination, GraphicHandle* source, Rect const* sourceRect, std::uint32_t op) override;
    bool DoClear() override;
    bool DoLine(Point const* p, Point const* q, std::uint32_t pixel, std::uint32_t op) override;
    bool DoHorizontalLine(std::int32_t x1, std::int32_t x2, std::int32_t y, std::uint32_t pixel, std::uint32_t op) override;
    bool DoVerticalLine(std::int32_t x, std::int32_t y1, std::int32_t y2, std::uint32_t pixel, std::uint32_t op) override;
    bool DoRectangle(Rect const* rect, std::uint32_t pixel, bool fill, std::uint32_t op) override;
    bool DoCircle(Point const* centre, std::int32_t radius, std::uint32_t pixel, bool fill, std::uint32_t op) override;
    bool DoShape(void const* shape, std::uint32_t pixel, bool fill, std::uint32_t op) override;

private:
    void Combine(std::int32_t x, std::int32_t y, std::uint32_t pixel, std::uint32_t op);
    void Record(DrawCall const& call);
    MemoryGraphicHandle* AsMemory(GraphicHandle* handle) const;

    std::vector<std::uint8_t> m_ownRows;
    std::uint8_t* m_memory = nullptr;
    std::int32_t m_rowPitch = 0;
    std::vector<std::uint32_t> m_palette;
    std::uint32_t m_lockDepth = 0;
    std::uint32_t m_lockCount = 0;
    std::uint32_t m_unlockCount = 0;
    bool m_failLocks = false;
    bool m_recordedResult = true;
    bool m_recording = true;
    std::vector<DrawCall> m_calls;
};

// A graphic engine (0x10000F0, "Memory Graphic Engine") that makes a MemoryGraphicHandle
// for every graphic criterion: the size, format, colour model, memory and caller's bits
// it gives, the rest from the source handle, else 1 by 1 pixel, format 5-6-5, RGB,
// system memory. A depth code without a format gives the code's indexed format, 5-6-5,
// 8-8-8 or x8-8-8-8. Viewport criteria get no handle.
class MemoryGraphicEngine : public GraphicEngine {
public:
    static constexpr std::uint32_t kId = 0x10000F0;

    MemoryGraphicEngine();

    ResourceHandle* NewHandle(ResourceSearchCriterion const& criterion, Resource* resource) override;
};

}
