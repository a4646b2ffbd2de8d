#pragma once

#include "app/display/ButtonBitmap.h"
#include "framework/core/Point.h"

#include <cstdint>

// The picture whose pixels tell a button's inside from its outside: a button bitmap with the
// load parameter "HotSpot(x, y)", a point of the inside (counted before the offset is taken
// off), whose pixel value the button keeps as the selection pixel.
class SelectionMask : public ButtonBitmap {
public:
    SelectionMask();
    ~SelectionMask() override;

    // "HotSpot" is read once the picture is loaded; other names as the button bitmap's.
    bool ParseLoadParameter(Fragment const& parameter, LoadParameters& parameters) override;
    // "HotSpot" reads the point, which minus the offset must lie inside the picture (else
    // MessengerError::kGeneralFailure and false); other names as the button bitmap's.
    bool ApplyParameter(Fragment const& parameter) override;

    // (-1, -1) for none.
    Ravo::Omk::Point const& HotSpot() const { return m_hotSpot; }
    // The pixel value that marks the inside; 1 until the button sets it.
    std::uint32_t SelectionPixel() const { return m_selectionPixel; }
    void SetSelectionPixel(std::uint32_t pixel) { m_selectionPixel = pixel; }

private:
    Ravo::Omk::Point m_hotSpot{-1, -1};
    std::uint32_t m_selectionPixel = 1;
};
