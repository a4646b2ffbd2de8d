// The main program's application object, registered before the entry runs.

#include "framework/core/Win32Application.h"

namespace {

// For now the title player runs one frame of the message pump and ends.
class VorlundApplication : public Ravo::Omk::Win32Application {
public:
    VorlundApplication()
        : Win32Application(Ravo::Omk::String("Vorlund"))
    {
    }

protected:
    void UpdateSystems() override { Quit(); }
};

VorlundApplication s_application;

}
