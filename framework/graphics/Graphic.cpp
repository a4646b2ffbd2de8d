/*
 * Gives callers picture operations on top of a graphic handle that the graphic system supplies.
 * The create and open forms check their arguments, describe the wanted picture in a
 * GraphicSearchCriterion and pass it to OpenThrough; sharing skips the criterion and passes an
 * existing handle to ShareThrough. Attach keeps a typed view of the handle in m_graphicHandle, and
 * the later drawing, colour, palette and lock calls test that pointer before forwarding to it.
 * Colour mapping for unpaletted formats and the preparation of clipping are worked out here
 * instead of in the handle. Pen, clip and lock state belongs to the handle, so Graphics on one
 * handle share it.
 */
#include "framework/graphics/Graphic.h"

#include "framework/core/ApplicationServices.h"
#include "framework/core/Error.h"
#include "framework/core/ResourceSystem.h"
#include "framework/graphics/Clipping.h"
#include "framework/graphics/GraphicErrors.h"
#include "framework/graphics/GraphicEvent.h"
#include "framework/graphics/GraphicHandle.h"
#include "framework/graphics/GraphicSearchCriterion.h"
#include "framework/graphics/RasterOp.h"
#include "framework/graphics/ViewportHandle.h"

namespace Ravo::Omk {

namespace {

// The clip rectangle of a Graphic without a handle.
Rect const kNoClipRect;

// Serves both as the colour answered without a handle and as the replacement for a null colour in
// MapColour.
Colour const kBlack(0, kRGBColourModel);

}

Graphic::Graphic() = default;

Graphic::~Graphic()
{
    // Closed here, while this is still a Graphic, so that the graphic system takes it
    // off the handle's list of Graphics.
    ReleaseHandle();
}

// Both tests matter: a handle of another kind leaves Handle() set but m_graphicHandle null. Such a
// Graphic answers false here, yet CanOpen still refuses to open it again, because that looks at
// Handle() alone.
bool Graphic::HasHandle() const
{
    return Handle() && m_graphicHandle;
}

// The one place that sets m_graphicHandle after construction. The cast gives null for a null
// handle as well as for one of another kind, so the view cannot keep pointing at an earlier
// handle.
void Graphic::Attach(ResourceHandle* handle)
{
    GraphicSystemResource::Attach(handle);
    m_graphicHandle = dynamic_cast<GraphicHandle*>(handle);
}

// An attached handle is reported ahead of an absent system, and the first failure returns at once,
// so the caller gets a single report.
bool Graphic::CanOpen(GraphicSystem const* system) const
{
    if (Handle())
        return ReportFailure(ResourceSystemError::kAlreadyOpen);
    if (!system)
        return ReportFailure(ResourceSystemError::kNoSystem);
    return true;
}

// For the family's id the filter is left unset, so the search is not narrowed to one engine.
// engineId is a reference to the caller's own parameter, whose address goes into the filter and
// stays valid until OpenThrough has returned.
bool Graphic::OpenWith(GraphicSystem* system, GraphicSearchCriterion& criterion, std::uint32_t const& engineId)
{
    // The family's own id stands for any graphic engine.
    if (engineId != GraphicSystem::kId)
        criterion.SetEngineFilter(&engineId);
    return OpenThrough(system, criterion);
}

// The strictest of the create forms: the engine cannot choose the layout of pixels that exist
// already, so a width, height, colour model or memory of 0 is an error here, where the forms below
// read it as not given. The checks run in a fixed order and stop at the first failure.
bool Graphic::Create(void* bits, std::uint32_t width, std::uint32_t height, PixelFormat const* format,
    std::int32_t pitch, GraphicSystem::Memory memory, std::uint32_t colourModel, std::uint32_t engineId)
{
    GraphicSystem* system = ApplicationServices::CurrentGraphicSystem();
    if (!CanOpen(system))
        return false;
    if (width == 0)
        return ReportFailure(GraphicSystemError::kNoWidth);
    if (height == 0)
        return ReportFailure(GraphicSystemError::kNoHeight);
    if (colourModel == 0)
        return ReportFailure(GraphicSystemError::kBadColourModel);
    if (memory == GraphicSystem::NoMemory)
        return ReportFailure(GraphicSystemError::kBadMemory);
    // Compares in pixels, not bytes: the pitch is turned into the number of pixels a row can hold
    // at the format's depth. For a width of 100, a pitch with room for 96 pixels is refused and
    // one with room for exactly 100 passes. Without a format the depth code is kNoDepth.
    if (pitch != 0 && PixelsForBytes(pitch, format ? format->depthCode : kNoDepth) < width)
        return ReportFailure(GraphicSystemError::kBadPitch);
    GraphicSearchCriterion criterion(GraphicSearchCriterion::kGraphic);
    // The criterion takes addresses of this call's parameters, not copies of their values, so it
    // must not be used after Create returns.
    criterion.width = &width;
    criterion.height = &height;
    criterion.colourModel = &colourModel;
    criterion.memory = &memory;
    criterion.pixelFormat = format;
    // This is the address of the pointer, so the field is set in this form whatever value bits
    // has.
    criterion.bits = &bits;
    if (pitch != 0)
        criterion.pitch = &pitch;
    return OpenWith(system, criterion, engineId);
}

// Reports come in the order already open, no handle on the other, no system. CanOpen repeats the
// first test and adds the last.
bool Graphic::Create(GraphicSystemResource const* other, std::uint32_t width, std::uint32_t height,
    GraphicSystem::Memory memory, std::uint32_t engineId)
{
    if (Handle())
        return ReportFailure(ResourceSystemError::kAlreadyOpen);
    if (!other || !other->Handle())
        return ReportNoHandle();
    GraphicSystem* system = ApplicationServices::CurrentGraphicSystem();
    if (!CanOpen(system))
        return false;
    GraphicSearchCriterion criterion(GraphicSearchCriterion::kGraphic);
    criterion.source = other->Handle();
    // Only sizes that were given go into the criterion. With a width of 64 and a height of 0,
    // width is set and height stays unset, to be taken from the source.
    if (width != 0)
        criterion.width = &width;
    if (height != 0)
        criterion.height = &height;
    if (memory != GraphicSystem::NoMemory)
        criterion.memory = &memory;
    // The family's id is replaced by the engine of the other's handle, so the filter is set in
    // either case and OpenThrough is called directly, not through OpenWith, which would leave it
    // unset for that id. The value needs a named local because the filter takes its address.
    std::uint32_t const engine = engineId == GraphicSystem::kId ? other->Handle()->EngineId() : engineId;
    criterion.SetEngineFilter(&engine);
    return OpenThrough(system, criterion);
}

// Nothing about the picture itself is checked here: a 0 leaves its field unset and a null format
// is passed on as null, which leaves the choice to the engine.
bool Graphic::Create(std::uint32_t width, std::uint32_t height, PixelFormat const* format,
    GraphicSystem::Memory memory, std::uint32_t colourModel, std::uint32_t engineId)
{
    GraphicSystem* system = ApplicationServices::CurrentGraphicSystem();
    if (!CanOpen(system))
        return false;
    GraphicSearchCriterion criterion(GraphicSearchCriterion::kGraphic);
    if (width != 0)
        criterion.width = &width;
    if (height != 0)
        criterion.height = &height;
    if (colourModel != 0)
        criterion.colourModel = &colourModel;
    if (memory != GraphicSystem::NoMemory)
        criterion.memory = &memory;
    criterion.pixelFormat = format;
    return OpenWith(system, criterion, engineId);
}

bool Graphic::Create(std::uint32_t width, std::uint32_t height, std::uint32_t depth, GraphicSystem::Memory memory,
    PixelFormat::AlphaInfo alphaInfo, std::uint32_t colourModel, std::uint32_t engineId)
{
    GraphicSystem* system = ApplicationServices::CurrentGraphicSystem();
    if (!CanOpen(system))
        return false;
    GraphicSearchCriterion criterion(GraphicSearchCriterion::kGraphic);
    if (width != 0)
        criterion.width = &width;
    if (height != 0)
        criterion.height = &height;
    if (depth != 0)
        criterion.depth = &depth;
    if (memory != GraphicSystem::NoMemory)
        criterion.memory = &memory;
    if (colourModel != 0)
        criterion.colourModel = &colourModel;
    // Set on every call, unlike the fields above, since no value of alphaInfo is treated as not
    // given.
    criterion.alphaInfo = &alphaInfo;
    return OpenWith(system, criterion, engineId);
}

bool Graphic::Open(GraphicSystemResource const* viewport, std::uint32_t index, bool alternate)
{
    if (Handle())
        return ReportFailure(ResourceSystemError::kAlreadyOpen);
    // A null viewport, one without a handle and one whose handle is of another kind, such as a
    // picture's, all end as null here and get the same report.
    auto* viewportHandle = viewport ? dynamic_cast<ViewportHandle*>(viewport->Handle()) : nullptr;
    if (!viewportHandle)
        return ReportNoHandle();
    // An index equal to the count is valid, because 0 is the front surface and the back surfaces
    // follow from 1. With a count of 2, the indexes 0, 1 and 2 pass and 3 is refused.
    if (index > viewportHandle->GetGraphicCount())
        return ReportFailure(GraphicSystemError::kGraphicIndexTooHigh);
    GraphicSystem* system = ApplicationServices::CurrentGraphicSystem();
    if (!CanOpen(system))
        return false;
    GraphicSearchCriterion criterion(GraphicSearchCriterion::kGraphic);
    criterion.viewport = viewportHandle;
    criterion.graphicIndex = &index;
    criterion.alternate = &alternate;
    return OpenThrough(system, criterion);
}

// Needs no criterion, since the wanted handle is already known. The handle passed on is the
// general one, so its kind is sorted out by the cast in Attach.
bool Graphic::OpenShared(Graphic const* other)
{
    if (Handle())
        return ReportFailure(ResourceSystemError::kAlreadyOpen);
    if (!other || !other->Handle())
        return ReportNoHandle();
    return ShareThrough(ApplicationServices::CurrentGraphicSystem(), other->Handle());
}

std::uint32_t Graphic::GetWidth()
{
    return m_graphicHandle ? m_graphicHandle->Width() : NoHandle(0);
}

std::uint32_t Graphic::GetHeight()
{
    return m_graphicHandle ? m_graphicHandle->Height() : NoHandle(0);
}

// Reads the handle directly instead of calling GetWidth and GetHeight, which would report a
// missing handle twice.
Point Graphic::GetSize()
{
    if (!m_graphicHandle)
        return NoHandle(Point());
    return Point(std::int32_t(m_graphicHandle->Width()), std::int32_t(m_graphicHandle->Height()));
}

std::uint32_t Graphic::GetDepth()
{
    return m_graphicHandle ? m_graphicHandle->Format().depthCode : NoHandle(kNoDepth);
}

std::uint32_t Graphic::GetColourModel()
{
    return m_graphicHandle ? m_graphicHandle->ColourModel() : NoHandle(kRGBColourModel);
}

GraphicSystem::Memory Graphic::GetMemory()
{
    return m_graphicHandle ? m_graphicHandle->Memory() : NoHandle(GraphicSystem::NoMemory);
}

std::int32_t Graphic::GetPitch()
{
    return m_graphicHandle ? m_graphicHandle->GetPitch() : NoHandle(0);
}

std::uint8_t* Graphic::GetBits()
{
    // NoHandle(nullptr) yields a std::nullptr_t, which converts to the pointer type of the other
    // branch, so no cast is needed.
    return m_graphicHandle ? m_graphicHandle->GetBits() : NoHandle(nullptr);
}

// False has two meanings here, as in the other yes-or-no queries: the pixels are not read-only, or
// there is no handle. Ask HasHandle first where the difference matters.
bool Graphic::IsReadOnly()
{
    return m_graphicHandle ? m_graphicHandle->IsReadOnly() : ReportNoHandle();
}

std::uint32_t Graphic::IsGenericOnly()
{
    return m_graphicHandle ? m_graphicHandle->GenericOnly() : NoHandle(0);
}

bool Graphic::IsPaletted()
{
    return m_graphicHandle ? m_graphicHandle->Format().IsPaletted() : ReportNoHandle();
}

// The pointer leads into the handle, so it must not be kept beyond the handle's life.
PixelFormat const* Graphic::GetPixelFormat()
{
    return m_graphicHandle ? &m_graphicHandle->Format() : NoHandle(nullptr);
}

std::uint32_t Graphic::MapColour(Colour const* colour)
{
    if (!m_graphicHandle)
        return NoHandle(0);
    PixelFormat const& format = m_graphicHandle->Format();
    // A paletted pixel is an index, not packed colour channels, so only the handle, which has the
    // palette, can find it. A null colour goes to the handle unchanged on this path.
    if (format.IsPaletted())
        return m_graphicHandle->ColourToPixel(colour);
    Colour const& given = colour ? *colour : kBlack;
    // The value is brought into the picture's colour model before packing, because the format
    // packs bare numbers and knows nothing of the model they came from.
    return format.PixelFromColourValue(
        ColourValueInModel(given.colourModel, given.value, m_graphicHandle->ColourModel()));
}

// The reverse of MapColour, with the same split: a palette lookup by index, or unpacking by the
// format. The unpacked value is labelled with the handle's model, since the pixel does not carry
// one.
Colour Graphic::MapPixel(std::uint32_t pixel)
{
    if (!m_graphicHandle)
        return NoHandle(kBlack);
    PixelFormat const& format = m_graphicHandle->Format();
    if (format.IsPaletted())
        return m_graphicHandle->GetPaletteColour(pixel);
    return Colour(format.ColourValueFromPixel(pixel), m_graphicHandle->ColourModel());
}

bool Graphic::ClipRect(Rect const* rect)
{
    return m_graphicHandle ? m_graphicHandle->SetClipRect(rect) : ReportNoHandle();
}

// Never null, so callers can read through the result without a test. It is a view and not a copy:
// a later change of the clip rectangle shows through a pointer obtained earlier.
Rect const* Graphic::ClipRect()
{
    return m_graphicHandle ? &m_graphicHandle->ClipRect() : NoHandle(&kNoClipRect);
}

// This and the settings below are stored by the handle, which is not told which Graphic is
// calling. A change made through one Graphic therefore shows in every other that shares the
// handle; code that needs its own pen must set it before drawing.
bool Graphic::PenColour(Colour const* colour)
{
    return m_graphicHandle ? m_graphicHandle->SetPenColour(colour) : ReportNoHandle();
}

Colour Graphic::PenColour()
{
    return m_graphicHandle ? m_graphicHandle->GetPenColour() : NoHandle(kBlack);
}

bool Graphic::PenPixel(std::uint32_t pixel)
{
    return m_graphicHandle ? m_graphicHandle->SetPenPixel(pixel) : ReportNoHandle();
}

std::uint32_t Graphic::PenPixel()
{
    return m_graphicHandle ? m_graphicHandle->PenPixel() : NoHandle(0);
}

bool Graphic::Fill(bool fill)
{
    return m_graphicHandle ? m_graphicHandle->SetFill(fill) : ReportNoHandle();
}

bool Graphic::Fill()
{
    return m_graphicHandle ? m_graphicHandle->Fill() : ReportNoHandle();
}

bool Graphic::ColourKeyEnabled(bool enabled)
{
    return m_graphicHandle ? m_graphicHandle->SetColourKeyEnabled(enabled) : ReportNoHandle();
}

bool Graphic::ColourKeyEnabled()
{
    return m_graphicHandle ? m_graphicHandle->IsColourKeyEnabled() : ReportNoHandle();
}

bool Graphic::ColourKey(Colour const* colour)
{
    return m_graphicHandle ? m_graphicHandle->SetColourKey(colour) : ReportNoHandle();
}

Colour Graphic::ColourKey()
{
    return m_graphicHandle ? m_graphicHandle->GetColourKey() : NoHandle(kBlack);
}

bool Graphic::ColourKeyPixel(std::uint32_t pixel)
{
    return m_graphicHandle ? m_graphicHandle->SetColourKeyPixel(pixel) : ReportNoHandle();
}

std::uint32_t Graphic::ColourKeyPixel()
{
    return m_graphicHandle ? m_graphicHandle->ColourKeyPixel() : NoHandle(0);
}

bool Graphic::PenWidth(std::int32_t width)
{
    return m_graphicHandle ? m_graphicHandle->SetPenWidth(width) : ReportNoHandle();
}

std::int32_t Graphic::PenWidth()
{
    return m_graphicHandle ? m_graphicHandle->PenWidth() : NoHandle(1);
}

bool Graphic::RasterOp(std::uint32_t op)
{
    return m_graphicHandle ? m_graphicHandle->SetRasterOp(op) : ReportNoHandle();
}

std::uint32_t Graphic::RasterOp()
{
    return m_graphicHandle ? m_graphicHandle->RasterOp() : NoHandle(kRasterOpCopy);
}

// A null source and a source without a graphic handle are treated alike. The report is made here,
// so the blits only have to stop on null.
GraphicHandle* Graphic::SourceHandle(Graphic* source)
{
    GraphicHandle* handle = source ? source->m_graphicHandle : nullptr;
    if (!handle)
        ReportNoHandle();
    return handle;
}

bool Graphic::Blit(Rect const* destination, Graphic* source, Rect const* sourceRect, std::uint32_t op)
{
    // The destination is tested before the source, so a blit in which neither side has a handle
    // makes one report, not two.
    if (!m_graphicHandle)
        return ReportNoHandle();
    GraphicHandle* from = SourceHandle(source);
    // The short circuit keeps a null source from reaching the handle; SourceHandle has reported it
    // by then.
    return from && m_graphicHandle->Blit(destination, from, sourceRect, op);
}

bool Graphic::Blit(Rect const* destination, Graphic* source, std::uint32_t op)
{
    if (!m_graphicHandle)
        return ReportNoHandle();
    GraphicHandle* from = SourceHandle(source);
    return from && m_graphicHandle->Blit(destination, from, op);
}

bool Graphic::Blit(Point const* destination, Graphic* source, Rect const* sourceRect, std::uint32_t op)
{
    if (!m_graphicHandle)
        return ReportNoHandle();
    GraphicHandle* from = SourceHandle(source);
    return from && m_graphicHandle->Blit(destination, from, sourceRect, op);
}

bool Graphic::Blit(Point const* destination, Graphic* source, std::uint32_t op)
{
    if (!m_graphicHandle)
        return ReportNoHandle();
    GraphicHandle* from = SourceHandle(source);
    return from && m_graphicHandle->Blit(destination, from, op);
}

bool Graphic::Clear()
{
    return m_graphicHandle ? m_graphicHandle->Clear() : ReportNoHandle();
}

// A literal 0 for the pixel is ambiguous between this form and the Colour one, as it converts
// equally well to a number and to a null pointer. Write 0u for the pixel or nullptr for the
// colour. The same holds for the other shapes with this pair of forms.
bool Graphic::DrawLine(Point const* p, Point const* q, std::uint32_t pixel, std::uint32_t op)
{
    return m_graphicHandle ? m_graphicHandle->DrawLine(p, q, pixel, op) : ReportNoHandle();
}

bool Graphic::DrawLine(Point const* p, Point const* q, Colour const* colour, std::uint32_t op)
{
    return m_graphicHandle ? m_graphicHandle->DrawLine(p, q, colour, op) : ReportNoHandle();
}

bool Graphic::DrawLine(Point const* p, Point const* q)
{
    return m_graphicHandle ? m_graphicHandle->DrawLine(p, q) : ReportNoHandle();
}

bool Graphic::DrawHorizontalLine(std::int32_t x1, std::int32_t x2, std::int32_t y, std::uint32_t pixel, std::uint32_t op)
{
    return m_graphicHandle ? m_graphicHandle->DrawHorizontalLine(x1, x2, y, pixel, op) : ReportNoHandle();
}

bool Graphic::DrawHorizontalLine(std::int32_t x1, std::int32_t x2, std::int32_t y, Colour const* colour, std::uint32_t op)
{
    return m_graphicHandle ? m_graphicHandle->DrawHorizontalLine(x1, x2, y, colour, op) : ReportNoHandle();
}

bool Graphic::DrawHorizontalLine(std::int32_t x1, std::int32_t x2, std::int32_t y)
{
    return m_graphicHandle ? m_graphicHandle->DrawHorizontalLine(x1, x2, y) : ReportNoHandle();
}

// The fixed coordinate comes first here but last in DrawHorizontalLine. All three have the same
// type, so the compiler does not notice a swapped order.
bool Graphic::DrawVerticalLine(std::int32_t x, std::int32_t y1, std::int32_t y2, std::uint32_t pixel, std::uint32_t op)
{
    return m_graphicHandle ? m_graphicHandle->DrawVerticalLine(x, y1, y2, pixel, op) : ReportNoHandle();
}

bool Graphic::DrawVerticalLine(std::int32_t x, std::int32_t y1, std::int32_t y2, Colour const* colour, std::uint32_t op)
{
    return m_graphicHandle ? m_graphicHandle->DrawVerticalLine(x, y1, y2, colour, op) : ReportNoHandle();
}

bool Graphic::DrawVerticalLine(std::int32_t x, std::int32_t y1, std::int32_t y2)
{
    return m_graphicHandle ? m_graphicHandle->DrawVerticalLine(x, y1, y2) : ReportNoHandle();
}

// fill is given per call and passed straight on; the Fill setting is not consulted here.
bool Graphic::DrawRectangle(Rect const* rect, std::uint32_t pixel, bool fill, std::uint32_t op)
{
    return m_graphicHandle ? m_graphicHandle->DrawRectangle(rect, pixel, fill, op) : ReportNoHandle();
}

bool Graphic::DrawRectangle(Rect const* rect, Colour const* colour, bool fill, std::uint32_t op)
{
    return m_graphicHandle ? m_graphicHandle->DrawRectangle(rect, colour, fill, op) : ReportNoHandle();
}

bool Graphic::DrawRectangle(Rect const* rect)
{
    return m_graphicHandle ? m_graphicHandle->DrawRectangle(rect) : ReportNoHandle();
}

bool Graphic::DrawCircle(Point const* centre, std::int32_t radius, std::uint32_t pixel, bool fill, std::uint32_t op)
{
    return m_graphicHandle ? m_graphicHandle->DrawCircle(centre, radius, pixel, fill, op) : ReportNoHandle();
}

bool Graphic::DrawCircle(Point const* centre, std::int32_t radius, Colour const* colour, bool fill, std::uint32_t op)
{
    return m_graphicHandle ? m_graphicHandle->DrawCircle(centre, radius, colour, fill, op) : ReportNoHandle();
}

bool Graphic::DrawCircle(Point const* centre, std::int32_t radius)
{
    return m_graphicHandle ? m_graphicHandle->DrawCircle(centre, radius) : ReportNoHandle();
}

// The shape is untyped and passed on untouched, so the compiler cannot check it: it must point to
// what the handle's DrawShape expects.
bool Graphic::DrawShape(void const* shape, std::uint32_t pixel, bool fill, std::uint32_t op)
{
    return m_graphicHandle ? m_graphicHandle->DrawShape(shape, pixel, fill, op) : ReportNoHandle();
}

bool Graphic::DrawShape(void const* shape, Colour const* colour, bool fill, std::uint32_t op)
{
    return m_graphicHandle ? m_graphicHandle->DrawShape(shape, colour, fill, op) : ReportNoHandle();
}

bool Graphic::DrawShape(void const* shape)
{
    return m_graphicHandle ? m_graphicHandle->DrawShape(shape) : ReportNoHandle();
}

bool Graphic::Clip(Point* p, Point* q, Rect const* rect)
{
    if (!m_graphicHandle)
        return ReportNoHandle();
    // A null argument gives false without a report. ClipLine receives the caller's points by
    // reference, so it works on them directly and not on copies.
    return p && q && rect && ClipLine(*p, *q, *rect);
}

// The early returns leave both rectangles as they were. Once clipping has run they are written
// back even when the answer is false, so a caller must not reuse them as the original blit.
bool Graphic::Clip(Rect* destination, Rect* source, Rect const* clip)
{
    if (!m_graphicHandle)
        return ReportNoHandle();
    if (!destination || !source || !clip)
        return false;
    ClipBox d(*destination);
    ClipBox s(*source);
    // The steps divide by the destination's size: an empty or inverted one has nothing left.
    if (d.IsEmpty())
        return false;
    // Both boxes go in together because a cut in the destination has to be matched in the source
    // at the blit's scale. With a source 100 wide stretched to 200, cutting 50 destination columns
    // corresponds to 25 source columns.
    bool const left = ClipStretchedToClip(d, s, ClipBox(*clip));
    *destination = d.ToRect();
    *source = s.ToRect();
    return left;
}

// The mirror of the form above: the source is what gets cut and the destination follows, so the
// emptiness test is on the source. With 100 stretched to 200, losing 10 source columns corresponds
// to 20 destination columns.
bool Graphic::Clip(Rect* destination, Rect* source, Point const* sourceSize)
{
    if (!m_graphicHandle)
        return ReportNoHandle();
    if (!destination || !source || !sourceSize)
        return false;
    ClipBox d(*destination);
    ClipBox s(*source);
    // The steps divide by the source's size.
    if (s.IsEmpty())
        return false;
    bool const left = ClipStretchedToSource(d, s, sourceSize->x, sourceSize->y);
    *destination = d.ToRect();
    *source = s.ToRect();
    return left;
}

// The destination is only a position, as an unstretched blit takes its size from the source
// rectangle. At a scale of one to one there is no size to divide by, so no emptiness test comes
// first.
bool Graphic::Clip(Point* destination, Rect* source, Rect const* clip)
{
    if (!m_graphicHandle)
        return ReportNoHandle();
    if (!destination || !source || !clip)
        return false;
    ClipPoint d(*destination);
    ClipBox s(*source);
    bool const left = ClipUnstretchedToClip(d, s, ClipBox(*clip));
    *destination = d.ToPoint();
    *source = s.ToRect();
    return left;
}

bool Graphic::Clip(Point* destination, Rect* source, Point const* sourceSize)
{
    if (!m_graphicHandle)
        return ReportNoHandle();
    if (!destination || !source || !sourceSize)
        return false;
    ClipPoint d(*destination);
    ClipBox s(*source);
    // The size travels as a Point, with x as the width and y as the height.
    bool const left = ClipUnstretchedToSource(d, s, sourceSize->x, sourceSize->y);
    *destination = d.ToPoint();
    *source = s.ToRect();
    return left;
}

// Leaves the whole conversion to the handle, whereas MapColour does so only for paletted formats.
std::uint32_t Graphic::ColourToPixel(Colour const* colour)
{
    return m_graphicHandle ? m_graphicHandle->ColourToPixel(colour) : NoHandle(0);
}

Colour Graphic::NearestColour(Colour const* colour)
{
    return m_graphicHandle ? m_graphicHandle->NearestColour(colour) : NoHandle(kBlack);
}

bool Graphic::PaletteColour(Colour const* colour, std::uint32_t index)
{
    return m_graphicHandle ? m_graphicHandle->SetPaletteColour(colour, index) : ReportNoHandle();
}

Colour Graphic::PaletteColour(std::uint32_t index)
{
    return m_graphicHandle ? m_graphicHandle->GetPaletteColour(index) : NoHandle(kBlack);
}

// The value comes first and by pointer, the index second. The one-argument form below reads an
// entry.
bool Graphic::PaletteEntry(std::uint32_t const* value, std::uint32_t index)
{
    return m_graphicHandle ? m_graphicHandle->SetPaletteEntry(value, index) : ReportNoHandle();
}

std::uint32_t Graphic::PaletteEntry(std::uint32_t index)
{
    return m_graphicHandle ? m_graphicHandle->GetPaletteEntry(index) : NoHandle(0);
}

bool Graphic::PixelColour(Colour const* colour, Point const* point)
{
    return m_graphicHandle ? m_graphicHandle->SetPixelColour(colour, point) : ReportNoHandle();
}

Colour Graphic::PixelColour(Point const* point)
{
    return m_graphicHandle ? m_graphicHandle->GetPixelColour(point) : NoHandle(kBlack);
}

bool Graphic::Pixel(std::uint32_t pixel, Point const* point)
{
    return m_graphicHandle ? m_graphicHandle->SetPixel(pixel, point) : ReportNoHandle();
}

// 0 can also be a real pixel value, so the answer alone does not show that the handle was absent.
std::uint32_t Graphic::Pixel(Point const* point)
{
    return m_graphicHandle ? m_graphicHandle->GetPixel(point) : NoHandle(0);
}

bool Graphic::CombinePixel(std::uint32_t pixel, Point const* point, std::uint32_t op)
{
    return m_graphicHandle ? m_graphicHandle->CombinePixel(pixel, point, op) : ReportNoHandle();
}

bool Graphic::Alpha(std::uint32_t value, Point const* point)
{
    return m_graphicHandle ? m_graphicHandle->SetAlpha(value, point) : ReportNoHandle();
}

std::uint32_t Graphic::Alpha(Point const* point)
{
    return m_graphicHandle ? m_graphicHandle->GetAlpha(point) : NoHandle(0);
}

// Passes the Graphic itself and not its handle, unlike the blits, so nothing is checked or
// reported here about the state of that Graphic.
bool Graphic::SetAlphaGraphic(Graphic* graphic, std::uint32_t offset)
{
    return m_graphicHandle ? m_graphicHandle->SetAlphaGraphic(graphic, offset) : ReportNoHandle();
}

bool Graphic::SetAlphaGraphic(Graphic* graphic)
{
    return m_graphicHandle ? m_graphicHandle->SetAlphaGraphic(graphic) : ReportNoHandle();
}

// Without a handle, offset is not written, so the caller should set it beforehand if it reads it
// regardless of the answer.
Graphic* Graphic::GetAlphaGraphic(std::uint32_t* offset)
{
    return m_graphicHandle ? m_graphicHandle->GetAlphaGraphic(offset) : NoHandle(nullptr);
}

// The lock is the handle's, so Graphics that share the handle see the same IsLocked answer. Lock
// before GetBits or GetPitch, which report an error while the pixels are not available.
bool Graphic::Lock()
{
    return m_graphicHandle ? m_graphicHandle->Lock() : ReportNoHandle();
}

bool Graphic::Unlock()
{
    return m_graphicHandle ? m_graphicHandle->Unlock() : ReportNoHandle();
}

// Although const, this still makes a report when there is no handle, so it is not a silent probe.
bool Graphic::IsLocked() const
{
    return m_graphicHandle ? m_graphicHandle->IsLocked() : ReportNoHandle();
}

bool Graphic::IsLost()
{
    return m_graphicHandle ? m_graphicHandle->IsLost() : ReportNoHandle();
}

bool Graphic::Restore()
{
    return m_graphicHandle ? m_graphicHandle->Restore() : ReportNoHandle();
}

// The event picks the hook, so this class needs no switch over event kinds. An override that does
// not call this version keeps the event from reaching the hooks.
void Graphic::HandleEvent(GraphicEvent& event)
{
    event.Dispatch(this);
}

// Leaves handled untouched, so this default never claims that the picture was redrawn.
void Graphic::OnRestored(bool* handled)
{
}

}
