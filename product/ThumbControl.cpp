/*
 * Turns pointer positions into values, and values into a thumb rectangle, along one axis. A press
 * sets the dragging flag and runs the move handler, which hands the result of ValueAt to the
 * deriving class's SetValue; Draw then places the picture from the stored value through
 * GetThumbRect. Both directions rest on ThumbLength and TrackLength, so a change to one direction
 * needs the matching change in the other, or the thumb no longer follows the pointer. The helpers
 * that measure the picture use the bitmap unchecked, so their callers test for one first.
 */
#include "product/ThumbControl.h"

#include "app/display/Bitmap.h"
#include "engine/FragmentStream.h"
#include "engine/KeywordIds.h"
#include "engine/MessengerError.h"
#include "engine/Script.h"
#include "framework/graphics/RasterOp.h"

#include <algorithm>

using Ravo::Omk::BasicVector;
using Ravo::Omk::Point;
using Ravo::Omk::Rect;
using Ravo::Omk::String;

namespace {

KeywordIds<ThumbControl::Message> const& Messages()
{
    // Built once, on the first call, and shared by all controls of the class.
    static KeywordIds<ThumbControl::Message> const table = [] {
        KeywordIds<ThumbControl::Message> messages;
        messages.Add("MaxValue", ThumbControl::Message::MaxValue);
        messages.Add("Value", ThumbControl::Message::Value);
        messages.Add("Strech", ThumbControl::Message::Stretch);
        messages.Add("Offset", ThumbControl::Message::Offset);
        messages.SetDefaultId(ThumbControl::Message::Other);
        return messages;
    }();
    return table;
}

}

ThumbControl::ThumbControl(String const& name, Messenger* parent, Script* script, Axis axis)
    : ImageControl(name, parent, script)
    , m_axis(axis)
{
}

ThumbControl::~ThumbControl() = default;

ThumbControl::Message ThumbControl::FindMessage(Fragment const& message)
{
    return Messages().Find(message.Text());
}

bool ThumbControl::Attach(GraphicalControl* parent, GraphicalControl* after)
{
    if (!ImageControl::Attach(parent, after))
        return MessengerError::Fail();
    Script* const script = GetDefiningScript();
    if (script == nullptr)
        return MessengerError::Fail();
    BasicVector<Fragment>* value = nullptr;
    if (script->GetFragments(GetName(), String("Value"), value) && !value->empty()) {
        int number = 0;
        FragmentStream(*value).ReadInt(number);
        // The number is read as signed and then converted, so -1 in the script reaches SetValue as
        // 4294967295.
        SetValue(static_cast<std::uint32_t>(number));
    }
    if (script->GetFragments(GetName(), String("Strech"), value) && !value->empty()) {
        // Starts from the current flag, so a read that leaves the variable alone changes nothing.
        bool stretch = m_stretch;
        FragmentStream(*value).ReadBool(stretch);
        SetStretch(stretch);
    }
    SetTransparent(true);
    return true;
}

bool ThumbControl::ReloadGraphics()
{
    return true;
}

bool ThumbControl::CreateBitmap(FragmentStream const& description)
{
    // The image control makes an opaque picture's control opaque; the track around the
    // thumb would then never be painted.
    bool const created = ImageControl::CreateBitmap(description);
    SetTransparent(true);
    return created;
}

bool ThumbControl::HitTest(Point const&)
{
    return true;
}

void ThumbControl::Draw(Rect const& clip)
{
    Bitmap* const picture = GetBitmap();
    if (picture == nullptr) {
        FillRect(clip, 0, true, Ravo::Omk::kRasterOpCopy);
        return;
    }
    Point const size = picture->SourceRect().Size();
    DrawGraphic(GetThumbRect(), picture, Rect(0, 0, size.x, size.y), Ravo::Omk::kRasterOpCopy);
}

void ThumbControl::OnMouseDown(Point const& point, std::uint32_t)
{
    m_dragging = true;
    OnMouseMove(point);
}

void ThumbControl::OnMouseUp(Point const&, std::uint32_t)
{
    m_dragging = false;
}

void ThumbControl::OnMouseMove(Point const& point)
{
    // The button state is tested as well as the flag: a move with the left button up changes
    // nothing, even while the flag is still set.
    if (!m_dragging || GetBitmap() == nullptr || (GetPressedButtons() & 1u) == 0)
        return;
    SetValue(ValueAt(point));
    Invalidate();
}

std::uint32_t ThumbControl::GetMaxValue() const
{
    return m_maximum;
}

std::uint32_t ThumbControl::GetValue() const
{
    return m_value;
}

bool ThumbControl::GetStretch() const
{
    return m_stretch;
}

bool ThumbControl::SetMaxValue(std::uint32_t maximum)
{
    // Stored before SetValue runs, so that a rule that consults GetMaxValue sees the new limit.
    m_maximum = maximum;
    SetValue(m_value);
    return true;
}

bool ThumbControl::SetStretch(bool stretch)
{
    m_stretch = stretch;
    return true;
}

bool ThumbControl::AddToValue(int step)
{
    // Unsigned addition: 5 with a step of -2 gives 3, but 1 with a step of -2 gives 4294967295,
    // which the deriving SetValue has to deal with.
    SetValue(m_value + static_cast<std::uint32_t>(step));
    return true;
}

std::int64_t ThumbControl::TrackLength() const
{
    return m_axis == Axis::Horizontal ? GetSize().x : GetSize().y;
}

std::int64_t ThumbControl::PictureAlong() const
{
    Point const size = GetBitmap()->SourceRect().Size();
    return m_axis == Axis::Horizontal ? size.x : size.y;
}

std::int64_t ThumbControl::PictureAcross() const
{
    Point const size = GetBitmap()->SourceRect().Size();
    return m_axis == Axis::Horizontal ? size.y : size.x;
}

std::int64_t ThumbControl::ThumbLength() const
{
    // With stretch, a track of 100 and a maximum of 20 give a thumb of 80, which leaves 20 pixels
    // for 20 steps. A maximum of 150 gives -50, and the picture's length wins.
    if (!m_stretch)
        return PictureAlong();
    if (m_maximum == 0)
        return TrackLength();
    // Signed: a maximum above the track's length leaves the picture's own length.
    return std::max(PictureAlong(), TrackLength() - std::int64_t(m_maximum));
}

Rect ThumbControl::GetThumbRect() const
{
    if (GetBitmap() == nullptr)
        return Rect();
    std::int64_t const length = ThumbLength();
    std::int64_t start = 0;
    // Also keeps the division below from a zero maximum.
    if (m_maximum > 0) {
        // A picture longer than the track stays at the start.
        std::int64_t const room = std::max<std::int64_t>(0, TrackLength() - length);
        // The product is taken in 64 bits and before the division, so rounding down happens once.
        // With a track of 100, a thumb of 20 and value 3 of 10, the start is 80 * 3 / 10 = 24.
        // StoreValue checks no range, hence the limit on the value here.
        start = room * std::min(m_value, m_maximum) / m_maximum;
    }
    auto const along0 = static_cast<std::int32_t>(start);
    auto const along1 = static_cast<std::int32_t>(start + length);
    auto const across = static_cast<std::int32_t>(PictureAcross());
    if (m_axis == Axis::Horizontal)
        return Rect(along0, 0, along1, across);
    return Rect(0, along0, across, along1);
}

std::uint32_t ThumbControl::ValueAt(Point const& point) const
{
    if (GetBitmap() == nullptr)
        return 0;
    // The thumb's length as drawn, so that the thumb follows the pointer with stretch too.
    std::int64_t const length = ThumbLength();
    std::int64_t const room = TrackLength() - length;
    std::int64_t const offset = (m_axis == Axis::Horizontal ? point.x : point.y) - length / 2;
    // Leaves before the division when the thumb fills the track or is longer than it.
    if (room <= 0 || offset <= 0)
        return 0;
    // The inverse of GetThumbRect, rounded down. With a track of 100, a thumb of 20 and a maximum
    // of 10, a pointer at 54 has the offset 44 and gives 440 / 80 = 5; at 99 it gives 11, which is
    // cut to 10.
    return static_cast<std::uint32_t>(std::min<std::int64_t>(m_maximum, m_maximum * offset / room));
}
