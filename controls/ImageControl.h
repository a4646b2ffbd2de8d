#pragma once

#include "controls/PointerControl.h"
#include "engine/Fragment.h"
#include "framework/core/BasicVector.h"

#include <cstdint>
#include <memory>

class Bitmap;
class FragmentStream;

// A control that shows one picture stretched into its rectangle. The key "Bitmap" and the
// message "Bitmap" give the picture's description (file name and load parameters); the
// message "Clear" removes picture and description. The picture is loaded only while the
// control is active (activation loads it, a picture that cannot be loaded refuses the
// activation; deactivation frees it; a new display format reloads it); the description is
// kept throughout. A picture with a transparent colour makes the control transparent, and
// its pixels of that colour do not count as inside the control for the mouse.
class ImageControl : public PointerControl {
public:
    // The control under the parent (not owned) from its script (not owned; may be null),
    // without a picture or description.
    ImageControl(Ravo::Omk::String const& name, Messenger* parent, Script* script);
    // Frees the picture and repaints the control's area.
    ~ImageControl() override;

    // "ImageControl".
    Ravo::Omk::String const& GetClassName() const override;
    // The control's Init; MessengerError::kGeneralFailure and false when it fails.
    bool Init() override;
    // "Bitmap" (SetBitmap at the current position and size) and "Clear" (always true); other
    // messages go to the control.
    bool HandleMessage(Fragment const& message, Messenger* sender) override;
    // Loads the picture; false (refusing the activation) when it cannot be loaded.
    bool OnActivate() override;
    // Frees the picture.
    void OnDeactivate() override;
    // The control's Attach, then the key "Bitmap", at the size read (the picture's own when
    // none). False after a report (MessengerError::kGeneralFailure) when either fails.
    bool Attach(GraphicalControl* parent, GraphicalControl* after) override;
    // True without a picture or when opaque; otherwise false where the picture's pixel under
    // the point (stretched to the control) has the transparent colour.
    bool HitTest(Ravo::Omk::Point const& point) override;
    // The picture stretched into the control; without one the clip filled with pixel 0.
    void Draw(Ravo::Omk::Rect const& clip) override;
    // An active control in a manager loads its picture again in the new format.
    bool ReloadGraphics() override;

    // Frees the picture, forgets the description and repaints; always true.
    virtual bool ClearBitmap();
    // Loads the stored description when no picture is loaded; a control of size (-1, -1)
    // then takes the picture's size. True without a description; false after a report when
    // the picture cannot be loaded.
    virtual bool LoadBitmap();
    // Stores the stream's remaining fragments as the description. Active: loads the new
    // picture, which replaces the old one only when it loads (false after a report
    // otherwise: the old picture and description stay), then sets the rectangle at the
    // position (the current one for null) of the size (the picture's for null). Inactive:
    // loads nothing and sets the rectangle of the size, (-1, -1) for null: the picture's size
    // at the next load.
    virtual bool SetBitmap(FragmentStream const& description, Ravo::Omk::Point const* position,
                           Ravo::Omk::Point const* size);
    // Loads the described picture in the manager's display format in place of the current
    // one, taking its transparent colour and transparency; false after a report (no picture
    // then).
    virtual bool CreateBitmap(FragmentStream const& description);
    // Frees the picture; the description stays.
    virtual void UnloadBitmap();

    // The picture loaded, or null.
    Bitmap* GetBitmap() const { return m_bitmap.get(); }
    // The stored description.
    Ravo::Omk::BasicVector<Fragment> const& GetDescription() const { return m_description; }

private:
    std::unique_ptr<Bitmap> m_bitmap;
    Ravo::Omk::BasicVector<Fragment> m_description;
    std::uint32_t m_transparentPixel = 0;
};
