/*
 * Holds the settings and flags that decide whether the element display is open, together with the
 * effect that opens and closes it. The values come from constructor arguments or, in the derived
 * type, from two script sections. BuildingInstruction then updates the flags as steps change.
 */
#include "product/bi/ElementDisplayState.h"

#include "engine/FragmentStream.h"
#include "engine/MessengerError.h"
#include "engine/Script.h"
#include "framework/core/TextHelpers.h"

using Ravo::Omk::Point;
using Ravo::Omk::String;

ElementDisplayState::ElementDisplayState() = default;

ElementDisplayState::ElementDisplayState(Point const& size, int openType, int hidden, int stayIfActive, int inactive,
                                         int unavailable)
    : stayIfActive(stayIfActive)
    , hidden(hidden)
    , inactive(inactive)
    , unavailable(unavailable)
{
    // A size that is not positive both ways leaves the member unset, and LoadElementDisplayImage
    // then passes null for it.
    if (size.x > 0 && size.y > 0)
        this->size = size;
    SetOpenType(openType);
}

// The transparent colour is not carried over, so a copy starts without one; assignment clears it
// likewise.
ElementDisplayState::ElementDisplayState(ElementDisplayState const& other)
    : size(other.size)
    , stayIfActive(other.stayIfActive)
    , hidden(other.hidden)
    , inactive(other.inactive)
    , unavailable(other.unavailable)
    , m_openType(other.m_openType)
    , m_effect(other.m_effect)
{
}

ElementDisplayState& ElementDisplayState::operator=(ElementDisplayState const& other)
{
    if (this != &other) {
        size = other.size;
        stayIfActive = other.stayIfActive;
        hidden = other.hidden;
        inactive = other.inactive;
        unavailable = other.unavailable;
        transparentColour.reset();
        m_openType = other.m_openType;
        m_effect = other.m_effect;
    }
    return *this;
}

ElementDisplayState::~ElementDisplayState() = default;

bool ElementDisplayState::IsConsistent() const
{
    // With inactive 0 and unavailable 1 the display should not show, so only a nonzero hidden is
    // consistent.
    bool const shouldShow = inactive == 0 && unavailable == 0;
    return shouldShow == (hidden == 0);
}

void ElementDisplayState::SetOpenType(int type)
{
    // The number and the effect's type have to change together, so both are set here.
    m_openType = type;
    m_effect.SetType(type);
}

namespace {

// Whether the key's whole value in the section is the word, in any case; a missing key is
// an empty value.
bool ValueIs(Script const& script, String const& section, char const* key, char const* word)
{
    String value;
    script.GetValue(section, String(key), value);
    return Ravo::Omk::CompareNoCase(value.CStr(), word) == 0;
}

}

bool ElementDisplayStateWithScriptKnowHow::Load(Script* script, String const& ownerSection,
                                                String const& displaySection)
{
    if (script == nullptr)
        return false;
    m_ownerSection = ownerSection;
    m_displaySection = displaySection;

    // Any other value, or a missing key, selects the other choice: popup here, then stayIfActive
    // 1, hidden 1 and inactive 0 below.
    SetOpenType(ValueIs(*script, ownerSection, "ElementDisplayOpenType", "SlideFromLeft") ? OpenEffect::kSlideFromLeft
                                                                                         : OpenEffect::kPopup);
    stayIfActive = ValueIs(*script, ownerSection, "ElementDisplayOnNextStep", "AlwaysHide") ? 0 : 1;
    hidden = ValueIs(*script, ownerSection, "ElementDisplayShow", "Showing") ? 0 : 1;
    inactive = ValueIs(*script, ownerSection, "ElementDisplayActivationLevelType", "Inactive") ? 1 : 0;

    Ravo::Omk::BasicVector<Fragment>* fragments = nullptr;
    // Size is read from the display's own section, the other keys from the owner's.
    if (script->GetFragments(displaySection, String("Size"), fragments) && fragments != nullptr) {
        Point read(0, 0);
        FragmentStream(*fragments).ReadPoint(read);
        // A size such as 320 by 0 is reported, but the earlier size stays and Load still returns
        // true.
        if (read.x > 0 && read.y > 0)
            size = read;
        else
            MessengerError::Fail();
    }

    String colour;
    if (script->GetValue(ownerSection, String("ElementDisplayTransparentColor"), colour) && !colour.IsEmpty())
        transparentColour = colour;
    return true;
}
