#pragma once

#include "app/display/Bitmap.h"
#include "framework/core/Point.h"

// A button's picture: a bitmap with the load parameter "Offset(x, y)", where the button
// places the picture.
class ButtonBitmap : public Bitmap {
public:
    ButtonBitmap();
    ~ButtonBitmap() override;

    // "Offset" reads the offset; other names as the bitmap's.
    bool ParseLoadParameter(Fragment const& parameter, LoadParameters& parameters) override;
    bool ApplyParameter(Fragment const& parameter) override;

    // (0, 0) unless the description gave one.
    Ravo::Omk::Point const& Offset() const { return m_offset; }

private:
    Ravo::Omk::Point m_offset;
};
