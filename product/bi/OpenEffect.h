#pragma once

#include <memory>

class GraphicalControl;

// How an element display is shown and hidden. The effect does not own the control it is
// given.
class IOpenEffect {
public:
    virtual ~IOpenEffect();

    // Shows the control (or begins to); true unless the effect cannot act.
    virtual bool Open(GraphicalControl& control) = 0;
    // Hides the control (or begins to); true unless the effect cannot act.
    virtual bool Close(GraphicalControl& control) = 0;
    // Moves a running show or hide on; called once per frame with the same control.
    virtual bool Tick(GraphicalControl& control) = 0;
    // A new effect of the same kind and settings, owned by the caller.
    virtual std::unique_ptr<IOpenEffect> Clone() const = 0;
};

// Shows and hides the control at once.
class PopupEffect : public IOpenEffect {
public:
    // SetVisible(true), SetVisible(false) and nothing; each true.
    bool Open(GraphicalControl& control) override;
    bool Close(GraphicalControl& control) override;
    bool Tick(GraphicalControl& control) override;
    std::unique_ptr<IOpenEffect> Clone() const override;
};

// The holder of an element display's effect, itself an effect: it passes each call on to
// the effect of its type, and answers false while it holds none.
class OpenEffect : public IOpenEffect {
public:
    enum Type {
        kPopup = 0,
        kSlideFromLeft = 1,
    };

    // No effect held.
    OpenEffect() = default;
    // Holds the effect of the type (SetType).
    explicit OpenEffect(int type);
    // A clone of the other's effect, of its type.
    OpenEffect(OpenEffect const& other);
    OpenEffect& operator=(OpenEffect const& other);
    ~OpenEffect() override;

    // Drops the held effect (a running slide stops where it is) and makes the effect of the
    // type: a slide for kSlideFromLeft, a popup for any other value. True when one was made.
    bool SetType(int type);
    int GetType() const { return m_type; }
    // The held effect, or null.
    IOpenEffect* GetEffect() const { return m_effect.get(); }

    bool Open(GraphicalControl& control) override;
    bool Close(GraphicalControl& control) override;
    bool Tick(GraphicalControl& control) override;
    std::unique_ptr<IOpenEffect> Clone() const override;

private:
    std::unique_ptr<IOpenEffect> m_effect;
    int m_type = kPopup;
};
