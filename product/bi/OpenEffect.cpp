/*
 * Shows and hides a control through an exchangeable effect. OpenEffect owns one effect, chosen by
 * SetType, and forwards Open, Close and Tick to it; copies get a clone, so two holders never share
 * an effect or its running state.
 */
#include "product/bi/OpenEffect.h"

#include "app/display/GraphicalControl.h"
#include "product/bi/SlideFromLeftEffect.h"

IOpenEffect::~IOpenEffect() = default;

bool PopupEffect::Open(GraphicalControl& control)
{
    control.SetVisible(true);
    return true;
}

bool PopupEffect::Close(GraphicalControl& control)
{
    control.SetVisible(false);
    return true;
}

bool PopupEffect::Tick(GraphicalControl&)
{
    return true;
}

std::unique_ptr<IOpenEffect> PopupEffect::Clone() const
{
    return std::make_unique<PopupEffect>();
}

OpenEffect::OpenEffect(int type)
{
    SetType(type);
}

OpenEffect::OpenEffect(OpenEffect const& other)
    : m_effect(other.m_effect ? other.m_effect->Clone() : nullptr)
    , m_type(other.m_type)
{
}

OpenEffect& OpenEffect::operator=(OpenEffect const& other)
{
    // Without this test a self-assignment would replace the held effect by a fresh clone, and a
    // slide under way would be lost.
    if (this != &other) {
        m_effect = other.m_effect ? other.m_effect->Clone() : nullptr;
        m_type = other.m_type;
    }
    return *this;
}

OpenEffect::~OpenEffect() = default;

bool OpenEffect::SetType(int type)
{
    m_effect.reset();
    // The value is recorded as given, even when it selects the popup by default: type 7 makes a
    // popup and GetType still answers 7.
    m_type = type;
    if (type == kSlideFromLeft)
        m_effect = std::make_unique<SlideFromLeftEffect>();
    else
        m_effect = std::make_unique<PopupEffect>();
    return m_effect != nullptr;
}

bool OpenEffect::Open(GraphicalControl& control)
{
    return m_effect && m_effect->Open(control);
}

bool OpenEffect::Close(GraphicalControl& control)
{
    return m_effect && m_effect->Close(control);
}

bool OpenEffect::Tick(GraphicalControl& control)
{
    return m_effect && m_effect->Tick(control);
}

std::unique_ptr<IOpenEffect> OpenEffect::Clone() const
{
    return std::make_unique<OpenEffect>(*this);
}
