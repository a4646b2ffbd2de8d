#pragma once

#include <cstdint>

namespace Ravo::Omk {

class GraphicHandle;

// A short-lived drawing step on one picture: constructed by a Do operation of the
// handle, initialised with the clipped figure, drawn once, destroyed. The draw routine
// is chosen when the effect is constructed or initialised; it fails until then.
class GraphicEffect {
public:
    using Routine = bool (*)(GraphicEffect& effect);

    // The target is not owned; a null target makes every initialisation fail.
    explicit GraphicEffect(GraphicHandle* target);
    virtual ~GraphicEffect();
    GraphicEffect(GraphicEffect const&) = delete;
    GraphicEffect& operator=(GraphicEffect const&) = delete;

    GraphicHandle* Target() const { return m_target; }
    Routine DrawRoutine() const { return m_draw; }

    // Runs the draw routine once, when the target exists and is writable; false else
    // or when the routine fails.
    bool Draw();

    // The routine that touches nothing and answers false.
    static bool Failing(GraphicEffect& effect);

protected:
    void SetDrawRoutine(Routine routine) { m_draw = routine ? routine : &Failing; }

private:
    GraphicHandle* m_target;
    Routine m_draw = &Failing;
};

// A routine of a derived effect as a routine of the base.
template <class Effect, bool (*Function)(Effect&)>
bool AsRoutine(GraphicEffect& effect)
{
    return Function(static_cast<Effect&>(effect));
}

}
