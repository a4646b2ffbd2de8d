/*
 * Shows one picture stretched over a control, keeping its description apart from the loaded bitmap
 * so that the bitmap can be dropped and loaded again. Descriptions arrive through SetBitmap, from
 * the script in Attach or from a message; activation and ReloadGraphics load the stored one
 * through LoadBitmap. Both ways end in CreateBitmap, which sets the bitmap, its transparent pixel
 * and the control's transparency together, and HitTest relies on these three matching. A size of
 * (-1, -1) stands for "not known until the picture is loaded".
 */
#include "controls/ImageControl.h"

#include "app/display/Bitmap.h"
#include "app/display/GraphicalControlManager.h"
#include "engine/ClassRegistrar.h"
#include "engine/FragmentStream.h"
#include "engine/KeywordIds.h"
#include "engine/MessengerError.h"
#include "engine/Script.h"
#include "framework/core/Error.h"
#include "framework/graphics/RasterOp.h"

#include <utility>

using Ravo::Omk::BasicVector;
using Ravo::Omk::Point;
using Ravo::Omk::Rect;
using Ravo::Omk::ReportFailure;
using Ravo::Omk::String;

namespace {

String const& ImageControlClassName()
{
    static String const name("ImageControl");
    return name;
}

Messenger* CreateImageControl(String const& name, Messenger* parent, Script* script)
{
    auto control = std::make_unique<ImageControl>(name, parent, script);
    // A control whose Init fails is freed here by its unique_ptr; otherwise release hands it to
    // the caller.
    if (!control->Init())
        return nullptr;
    return control.release();
}

ClassRegistrar const s_registrar(ImageControlClassName(), &CreateImageControl);

enum class Message : unsigned { Bitmap, Clear };

KeywordIds<unsigned> const& Messages()
{
    static KeywordIds<unsigned> const table = [] {
        KeywordIds<unsigned> messages;
        messages.Add("Bitmap", unsigned(Message::Bitmap));
        messages.Add("Clear", unsigned(Message::Clear));
        return messages;
    }();
    return table;
}


// The source coordinate under a local one of a picture stretched over `length` pixels.
std::int32_t Stretched(std::int32_t local, std::int32_t sourceLength, std::int32_t length)
{
    // Guards the division below when the control has no extent.
    if (length == 0)
        return 0;
    // The product is taken in 64 bits, as 50000 * 50000 would overflow 32. Local 50 of 100 over a
    // source of 200 gives 100; a local in 0 to length - 1 stays below sourceLength.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(local) * sourceLength / length);
}

}

ImageControl::ImageControl(String const& name, Messenger* parent, Script* script)
    : PointerControl(name, parent, script)
{
}

ImageControl::~ImageControl()
{
    m_bitmap.reset();
    m_description.clear();
    Invalidate();
}

String const& ImageControl::GetClassName() const
{
    return ImageControlClassName();
}

bool ImageControl::Init()
{
    if (!GraphicalControl::Init())
        return MessengerError::Fail();
    return true;
}

bool ImageControl::HandleMessage(Fragment const& message, Messenger* sender)
{
    switch (Message(Messages().Find(message.Text()))) {
    case Message::Bitmap: {
        // Passing the present size keeps the rectangle, so the new picture is stretched into it
        // instead of resizing the control.
        Point const position = GetPosition();
        Point const size = GetSize();
        return SetBitmap(FragmentStream(message.Children()), &position, &size);
    }
    case Message::Clear:
        ClearBitmap();
        return true;
    }
    return GraphicalControl::HandleMessage(message, sender);
}

bool ImageControl::OnActivate()
{
    return LoadBitmap();
}

void ImageControl::OnDeactivate()
{
    UnloadBitmap();
}

bool ImageControl::Attach(GraphicalControl* parent, GraphicalControl* after)
{
    if (!GraphicalControl::Attach(parent, after))
        return MessengerError::Fail();
    Script* const script = GetDefiningScript();
    BasicVector<Fragment>* value = nullptr;
    // A missing script or key is no failure: the control simply starts without a picture.
    if (script == nullptr || !script->GetFragments(GetName(), String("Bitmap"), value))
        return true;
    Point const position = GetPosition();
    Point const size = GetSize();
    // A size of (0, 0) counts as none given. An inactive control then gets the size (-1, -1),
    // which LoadBitmap replaces with the picture's own.
    if (!SetBitmap(FragmentStream(*value), &position, size == Point(0, 0) ? nullptr : &size))
        return MessengerError::Fail();
    return true;
}

bool ImageControl::HitTest(Point const& point)
{
    if (m_bitmap == nullptr || !IsTransparent())
        return true;
    Rect const& source = m_bitmap->SourceRect();
    Point const size = GetSize();
    // Maps the point back into the picture: with a source from 10 to 42 and a control 64 wide, x =
    // 20 gives 10 + 20 * 32 / 64 = 20.
    Point const at(source.left + Stretched(point.x, source.right - source.left, size.x),
        source.top + Stretched(point.y, source.bottom - source.top, size.y));
    return m_bitmap->Pixel(&at) != m_transparentPixel;
}

void ImageControl::Draw(Rect const& clip)
{
    if (m_bitmap == nullptr) {
        FillRect(clip, 0, true, Ravo::Omk::kRasterOpCopy);
        return;
    }
    Rect const& source = m_bitmap->SourceRect();
    Point const size = GetSize();
    DrawGraphic(Rect(0, 0, size.x, size.y), m_bitmap.get(),
        Rect(0, 0, source.right - source.left, source.bottom - source.top), Ravo::Omk::kRasterOpCopy);
}

bool ImageControl::ReloadGraphics()
{
    if (GetManager() == nullptr) {
        UnloadBitmap();
        return true;
    }
    if (!IsActive())
        return true;
    // Must come first, because LoadBitmap returns at once while a picture is loaded and would keep
    // the old format.
    UnloadBitmap();
    return LoadBitmap();
}

bool ImageControl::ClearBitmap()
{
    m_bitmap.reset();
    m_description.clear();
    Invalidate();
    return true;
}

bool ImageControl::LoadBitmap()
{
    if (m_bitmap != nullptr || m_description.empty())
        return true;
    if (!CreateBitmap(FragmentStream(m_description)))
        return MessengerError::Fail();
    // The size was left open by SetBitmap while inactive; any other size stays and the picture is
    // stretched to it.
    if (GetSize() == Point(-1, -1)) {
        Rect const& source = m_bitmap->SourceRect();
        SetSize(Point(source.right - source.left, source.bottom - source.top));
    }
    return true;
}

bool ImageControl::SetBitmap(FragmentStream const& description, Point const* position, Point const* size)
{
    BasicVector<Fragment> fragments;
    // Reads through a copy of the stream, so `description` keeps its position for CreateBitmap.
    // The fragments are also gathered before m_description is replaced.
    FragmentStream(description).ReadAll(fragments);
    Point const at = position != nullptr ? *position : GetPosition();
    Point extent(-1, -1);
    if (IsActive()) {
        // A picture that does not load leaves the one shown and its description in place.
        std::unique_ptr<Bitmap> old = std::move(m_bitmap);
        // The old picture is moved aside because CreateBitmap empties m_bitmap before loading. Its
        // pixel and transparency are kept with it, as HitTest would otherwise test it against
        // another picture's values.
        std::uint32_t const oldPixel = m_transparentPixel;
        bool const wasTransparent = IsTransparent();
        if (!CreateBitmap(description)) {
            m_bitmap = std::move(old);
            m_transparentPixel = oldPixel;
            SetTransparent(wasTransparent);
            return MessengerError::Fail();
        }
        Invalidate();
        Rect const& source = m_bitmap->SourceRect();
        extent = size != nullptr ? *size : Point(source.right - source.left, source.bottom - source.top);
    } else if (size != nullptr) {
        extent = *size;
    }
    // Reached only after a successful load or while inactive, so a failed load does not touch the
    // description or the rectangle.
    m_description = std::move(fragments);
    SetRectangle(Rect(at.x, at.y, at.x + extent.x, at.y + extent.y));
    return true;
}

bool ImageControl::CreateBitmap(FragmentStream const& description)
{
    m_bitmap.reset();
    auto picture = std::make_unique<Bitmap>();
    GraphicalControlManager* const manager = GetManager();
    if (!picture->Load(description, manager != nullptr ? &manager->GetDisplayFormat() : nullptr,
            Ravo::Omk::GraphicSystem::NoMemory, nullptr, nullptr))
        return MessengerError::Fail();
    Ravo::Omk::Colour const key = picture->DrawingColourKey();
    // The key colour becomes a pixel value of this bitmap, so that HitTest can compare it directly
    // with Pixel; it must be worked out again at each load.
    m_transparentPixel = picture->MapColour(&key);
    bool const transparent = picture->HasDrawingColourKey();
    m_bitmap = std::move(picture);
    SetTransparent(transparent);
    return true;
}

void ImageControl::UnloadBitmap()
{
    m_bitmap.reset();
}
