#pragma once

#include "app/display/GraphicalControl.h"
#include "product/bi/BuildingInstruction.h"

#include <cstdint>
#include <memory>

class ElementDisplayStateWithScriptKnowHow;
class ImageControl;
class MovieControl;
class StepMovieDisplay;

// The player of building instructions. Attached, it makes its movie display, the movie
// control "BuildDisplay" at its own size, and in front of it the element display: the
// image control that the key "ElementDisplayControlName" names, or else a floater
// "ElementDisplay"; both are its children, so the element display is clipped to the
// player's rectangle as every child is. It reads "SharedPath" (the instructions' folder in
// the shared folder), "GamePath" (joined before every picture and movie name) and "DataPath",
// and loads the instruction that "LoadScript" names (a four-part identifier), whose failure
// fails the attach; the element display's settings come from the keys of
// ElementDisplayStateWithScriptKnowHow.
//
// Messages (any case): "LoadScript" [identifier], "Play", "PlayBack", "Stop", "Fwd", "Rwd",
// "FwdFast" [n], "RwdFast" [n], "Next", "Prev", "NextFast" [n], "PrevFast" [n], "GotoStep" [n],
// "InitializeWithStep" [n] (as GotoStep, the last step meaning the first), "PositionStep"
// [frame], "Refresh", "Quit" (the instruction removed, then "OnEnd"), "RequestBILength",
// "RequestStepLength", "RequestBIPosition", "ShowElementDisplay", "HideElementDisplay" and
// "RequestElementDisplayAvailibilityForCurrentStep"; others are the graphical control's. A
// missing argument is taken from the variable of the same name in "BIConfig" ("GotoStep"
// for "InitializeWithStep"), which is then removed; without one the message does nothing.
//
// To its parent it sends "BIInitialized" and "BIRemoved" as instructions come and go, and at
// each tick what changed since the last one: "Enable" or "Disable" with "Play", "Fwd",
// "Rwd", "Next" and "Prev"; "BIPosition" (the step's number, also in "BIConfig"/"BIPosition")
// with the element display's events; "StepPosition" (the frame shown, also in
// "BIConfig"/"StepPosition"); and "AtStepEnd" at every tick at which the movie stands at the
// step's end or beyond (so also at every tick while the player stays there). After a load or
// a removal the next tick first disables every button and the element display. What was
// last sent is kept by each player for itself.
class BIControl : public GraphicalControl {
public:
    // The player under the parent (not owned) from its script (not owned; may be null),
    // without displays or an instruction.
    BIControl(Ravo::Omk::String const& name, Messenger* parent, Script* script);
    // Removes the instruction ("BIRemoved"), then deletes the element display, the movie
    // display and the element display's state.
    ~BIControl() override;

    // "BIControl".
    Ravo::Omk::String const& GetClassName() const override;
    // The control's Init; MessengerError::kGeneralFailure and false when it fails.
    bool Init() override;
    // The player's messages above; false after a report (MessengerError::kGeneralFailure)
    // for a "LoadScript" without an identifier or whose load fails, a request whose variable
    // cannot be set, and "ShowElementDisplay" or "HideElementDisplay" without an instruction.
    bool HandleMessage(Fragment const& message, Messenger* sender) override;
    // Ticks the displays (the movie display repainted at every tick), then tells the parent
    // what changed.
    void Tick() override;
    // The control's Attach, the movie display, the element display, the keys, the instruction
    // of "LoadScript"; the player is then shown whatever its "Visible" key said. False after a
    // report (MessengerError::kGeneralFailure) when a part fails.
    bool Attach(GraphicalControl* parent, GraphicalControl* after) override;

    // Loads the instruction of the identifier in place of the one loaded ("BIRemoved"), then
    // sends "BIInitialized". False after a report without the displays or when it does not
    // load; the player then has no instruction.
    virtual bool LoadInstruction(Ravo::Omk::String const& identifier);
    // Deletes the instruction and sends "BIRemoved" when one is loaded. True.
    virtual bool RemoveInstruction();
    // "Enable" or "Disable", then "Activate" or "Deactivate", with
    // "ElementDisplayForCurrentStep", from the instruction's element display state; nothing
    // without an instruction.
    virtual void SendElementDisplayEvents();
    // Makes, attaches and hides the element display, then its state. False after a report
    // when the element display cannot be made or attached.
    virtual bool SetUpElementDisplay();
    // The element display's state with the player's defaults, then its keys read from the
    // player's section and the "Size" of the element display's section. False when the keys
    // cannot be read.
    virtual bool CreateElementDisplayState(Ravo::Omk::String const& elementDisplayName);

    // The instruction, the displays and the state; null when there is none.
    BuildingInstruction* GetInstruction() const { return m_instruction.get(); }
    MovieControl* GetMovieDisplay() const { return m_movieDisplay.get(); }
    ImageControl* GetElementDisplay() const { return m_elementDisplay.get(); }
    ElementDisplayStateWithScriptKnowHow* GetElementDisplayState() const { return m_elementDisplayState.get(); }
    // The keys read.
    Ravo::Omk::String const& GetSharedKey() const { return m_sharedKey; }
    Ravo::Omk::String const& GetGameKey() const { return m_gameKey; }
    Ravo::Omk::String const& GetDataKey() const { return m_dataKey; }

protected:
    // What the instruction plays its movies on, over the player's movie control; tests give
    // one of their own.
    virtual std::unique_ptr<StepMovieDisplay> CreateStepDisplay(MovieControl& control);

private:
    // What this player last told its parent; nothing yet after a load or a removal.
    struct Told {
        static constexpr std::uint32_t kNone = 0xFFFFFFFF;
        BuildingInstruction::ButtonStates buttons;
        std::uint32_t step = kNone;
        std::uint32_t stepPosition = kNone;
    };

    // Makes, attaches and sizes the movie display; false after a report.
    bool CreateMovieDisplay();
    // A command of the instruction; true, also without an instruction.
    bool Run(void (BuildingInstruction::*command)());
    // A command with a number: the message's first argument, else the variable of the name,
    // removed; nothing without either. True.
    bool Run(void (BuildingInstruction::*command)(std::uint32_t), Fragment const& message, char const* variable);
    // The number of a command: true with it from the message's first argument or the
    // variable (which is then removed), false when neither gives one.
    bool TakeNumber(Fragment const& message, char const* variable, std::uint32_t& number);
    bool OnLoadScript(Fragment const& message);
    bool OnInitializeWithStep(Fragment const& message);
    // Sets the variable of the name to the value and sends the message of the name; false
    // after a report when the variable cannot be set.
    bool Publish(char const* name, std::uint32_t value);
    // Sends the text to the parent.
    void Tell(char const* text);
    // The Tick's notifications of what changed.
    void TellChanges();

    Ravo::Omk::String m_sharedKey;
    Ravo::Omk::String m_gameKey;
    Ravo::Omk::String m_dataKey;
    std::unique_ptr<ImageControl> m_elementDisplay;
    std::unique_ptr<ElementDisplayStateWithScriptKnowHow> m_elementDisplayState;
    std::unique_ptr<MovieControl> m_movieDisplay;
    std::unique_ptr<StepMovieDisplay> m_stepDisplay;
    std::unique_ptr<BuildingInstruction> m_instruction;
    bool m_notificationReset = false;
    Told m_told;
};

// The creator of the class "BIControl": the control after its Init, or null after the
// Init's report. The caller owns the object; its parent owns it once it is linked.
Messenger* CreateBIControl(Ravo::Omk::String const& name, Messenger* parent, Script* script);
