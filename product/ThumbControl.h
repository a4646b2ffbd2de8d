#pragma once

#include "controls/ImageControl.h"
#include "framework/core/Rect.h"

#include <cstdint>

// The draggable thumb of a track: an image control whose picture is drawn along its own
// rectangle, horizontally or vertically, at the place of a value between 0 and a maximum.
// With stretch the thumb is lengthened so that each step of the value moves it by one pixel
// (never shorter than its picture). Dragging with the left button puts the thumb's middle
// under the pointer. The control is transparent whatever its picture: only the thumb is
// drawn, and what lies behind shows through the rest of the track. It reads the keys
// "Value" and "Strech" (spelled so) when attached. What a new value means is the deriving
// class's: it decides in SetValue.
class ThumbControl : public ImageControl {
public:
    enum class Axis { Horizontal, Vertical };
    // The messages that sliders and scroll tabs share; Other for every other name.
    enum class Message : int { MaxValue = 0, Value = 1, Stretch = 2, Offset = 3, Other = -1 };

    // The control under the parent (not owned) from its script (not owned; may be null),
    // moving along the axis; value, maximum and stretch 0.
    ThumbControl(Ravo::Omk::String const& name, Messenger* parent, Script* script, Axis axis);
    ~ThumbControl() override;

    // The image control's Attach, then the keys "Value" (through SetValue) and "Strech";
    // the control becomes transparent. False after a report (MessengerError::kGeneralFailure)
    // when the image control's Attach fails or the control has no script.
    bool Attach(GraphicalControl* parent, GraphicalControl* after) override;
    // The picture stays as it was loaded; always true.
    bool ReloadGraphics() override;
    // The picture as the image control loads it; the control stays transparent.
    bool CreateBitmap(FragmentStream const& description) override;
    // The whole track is the thumb's.
    bool HitTest(Ravo::Omk::Point const& point) override;
    // The picture into GetThumbRect, scaled; without a picture the clip filled with pixel 0.
    void Draw(Ravo::Omk::Rect const& clip) override;
    // Any button starts a drag and moves the thumb under the pointer (the left one only
    // moves it; see OnMouseMove).
    void OnMouseDown(Ravo::Omk::Point const& point, std::uint32_t button) override;
    // Ends the drag.
    void OnMouseUp(Ravo::Omk::Point const& point, std::uint32_t button) override;
    // While dragging with the left button held on the control, and with a picture: the
    // value under the pointer through SetValue, then a repaint.
    void OnMouseMove(Ravo::Omk::Point const& point) override;

    // The fields.
    virtual std::uint32_t GetMaxValue() const;
    virtual std::uint32_t GetValue() const;
    virtual bool GetStretch() const;
    // Stores the maximum, then applies the value again through SetValue (which lowers it to
    // the new maximum when it is larger). True.
    virtual bool SetMaxValue(std::uint32_t maximum);
    // The deriving class's rule for a new value; true.
    virtual bool SetValue(std::uint32_t value) = 0;
    // Stores the flag; true.
    virtual bool SetStretch(bool stretch);
    // SetValue of the value plus the step, wrapping around below 0 and above 2^32 - 1. True.
    virtual bool AddToValue(int step);

    // Where Draw puts the thumb, in local coordinates: along the axis at
    // (track - thumb) * value / maximum, at the start with maximum 0 (then the whole track
    // with stretch); across it the picture's extent. Empty without a picture.
    Ravo::Omk::Rect GetThumbRect() const;
    // The value whose thumb has its middle at the local point, as a drag takes it: 0 left of
    // the middle of the first place, at most the maximum; 0 without a picture or room to move.
    std::uint32_t ValueAt(Ravo::Omk::Point const& point) const;
    Axis GetAxis() const { return m_axis; }

protected:
    // The shared message of the name.
    static Message FindMessage(Fragment const& message);
    // Stores the value without further ado: for SetValue.
    void StoreValue(std::uint32_t value) { m_value = value; }

private:
    // The thumb's length along the axis, as drawn at the current settings.
    std::int64_t ThumbLength() const;
    // The track's length along the axis and the picture's extents along and across it.
    std::int64_t TrackLength() const;
    std::int64_t PictureAlong() const;
    std::int64_t PictureAcross() const;

    std::uint32_t m_value = 0;
    std::uint32_t m_maximum = 0;
    bool m_stretch = false;
    bool m_dragging = false;
    Axis m_axis;
};
