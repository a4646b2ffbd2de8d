#pragma once

#include <cstdint>

namespace Ravo::Omk {

class Graphic;

// What a graphic handle tells its Graphics; the sender makes it on its stack and hands
// it to GraphicHandle::NotifyGraphics, which dispatches it to each Graphic in turn.
class GraphicEvent {
public:
    virtual ~GraphicEvent();
    // Calls the Graphic's hook for the event; nothing in the base.
    virtual void Dispatch(Graphic* graphic);
};

// The picture got a new or restored surface. A Graphic that redraws its picture marks
// the event handled; when none does, the sender clears the picture.
class RestoredGraphicEvent : public GraphicEvent {
public:
    // Calls Graphic::OnRestored with the handled flag.
    void Dispatch(Graphic* graphic) override;

    bool handled = false;
};

}
