#pragma once

#include "framework/core/Point.h"
#include "framework/core/String.h"
#include "product/bi/OpenEffect.h"

#include <optional>

class Script;

// The settings and the recorded condition of a building instruction's element display (the
// picture of the parts a step needs), with the effect that shows and hides it. The flags
// hold 0 or 1; their names say what 1 means.
class ElementDisplayState {
public:
    // The player's defaults: no size, a popup, hidden, staying if active, inactive and
    // unavailable.
    ElementDisplayState();
    // The size is kept only when both values are above 0; the effect is made for the type.
    ElementDisplayState(Ravo::Omk::Point const& size, int openType, int hidden, int stayIfActive, int inactive,
                        int unavailable);
    // The size, the flags and the open type, with a clone of the effect; the transparent
    // colour is not carried over.
    ElementDisplayState(ElementDisplayState const& other);
    ElementDisplayState& operator=(ElementDisplayState const& other);
    virtual ~ElementDisplayState();

    // Whether the recorded condition fits the settings: an active, available display is
    // shown, any other one hidden.
    virtual bool IsConsistent() const;

    // Records the open type (OpenEffect::Type) and replaces the effect by one of that type.
    void SetOpenType(int type);
    int GetOpenType() const { return m_openType; }
    // The effect that opens and closes the display.
    OpenEffect& GetEffect() { return m_effect; }
    OpenEffect const& GetEffect() const { return m_effect; }

    // The size each step's picture is scaled to; none for the picture's own.
    std::optional<Ravo::Omk::Point> size;
    // 1: the display stays open over steps that have a picture while it is active
    // ("StayIfActive"); 0: every change of step closes it ("AlwaysHide").
    int stayIfActive = 1;
    // 1: the display is closed.
    int hidden = 1;
    // 1: the user has not opened the display.
    int inactive = 1;
    // 1: the current step's picture did not load.
    int unavailable = 1;
    // The text added to each picture's description as a load parameter; none for none.
    std::optional<Ravo::Omk::String> transparentColour;

private:
    int m_openType = OpenEffect::kPopup;
    OpenEffect m_effect { OpenEffect::kPopup };
};

// The element display's state with the reading of its settings from the player's script.
class ElementDisplayStateWithScriptKnowHow : public ElementDisplayState {
public:
    // Reads, from the owner's section: "ElementDisplayOpenType" ("SlideFromLeft" 1, else 0),
    // "ElementDisplayOnNextStep" ("AlwaysHide" 0, else 1), "ElementDisplayShow" ("Showing"
    // 0, else 1), "ElementDisplayActivationLevelType" ("Inactive" 1, else 0) and
    // "ElementDisplayTransparentColor" (kept when missing or empty), the words compared with
    // the whole value without regard to case; from the display's section, "Size" (a point
    // above 0 by 0; any other value is reported as MessengerError::kGeneralFailure and the
    // size stays). False only without a script.
    virtual bool Load(Script* script, Ravo::Omk::String const& ownerSection,
                      Ravo::Omk::String const& displaySection);

    // The sections that Load read.
    Ravo::Omk::String const& GetOwnerSection() const { return m_ownerSection; }
    Ravo::Omk::String const& GetDisplaySection() const { return m_displaySection; }

private:
    Ravo::Omk::String m_ownerSection;
    Ravo::Omk::String m_displaySection;
};
