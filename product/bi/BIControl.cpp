/*
 * Turns the parent's messages into calls on one loaded BuildingInstruction and reports that
 * instruction's state back from Tick. Attach builds things in the order they depend on each other:
 * movie display, element display with its state, path keys, and last the instruction, which
 * borrows the displays and the state. Numbers travel through "BIConfig" variables, written before
 * the message that announces them. Loading and removing raise m_notificationReset, so the next
 * Tick disables everything, clears m_told and lets TellChanges report from scratch.
 */
#include "product/bi/BIControl.h"

#include "controls/MovieControl.h"
#include "engine/ClassRegistrar.h"
#include "engine/FragmentStream.h"
#include "engine/KeywordIds.h"
#include "engine/MessengerError.h"
#include "engine/MessengerFactory.h"
#include "engine/Script.h"
#include "framework/core/TextHelpers.h"
#include "product/bi/BIConfig.h"
#include "product/FloaterControl.h"
#include "product/bi/ElementDisplayState.h"
#include "product/bi/MovieControlStepDisplay.h"
#include "product/bi/OpenEffect.h"

using Ravo::Omk::BasicVector;
using Ravo::Omk::String;

namespace {

String const& BIControlClassName()
{
    // Built at the first call, so the name is ready when s_registrar needs it during static
    // initialization.
    static String const name("BIControl");
    return name;
}

ClassRegistrar const s_registrar(BIControlClassName(), &CreateBIControl);

// The values are also indexes into the name list in Messages: LoadScript is 0, Play 1, Quit 16. A
// new entry must take the same place in both, ahead of Other.
enum class Message : int {
    LoadScript,
    Play,
    PlayBack,
    Stop,
    Fwd,
    Rwd,
    FwdFast,
    RwdFast,
    Next,
    Prev,
    NextFast,
    PrevFast,
    GotoStep,
    InitializeWithStep,
    PositionStep,
    Refresh,
    Quit,
    RequestBILength,
    RequestStepLength,
    RequestBIPosition,
    ShowElementDisplay,
    HideElementDisplay,
    RequestElementDisplayAvailibilityForCurrentStep,
    Other = -1
};

KeywordIds<Message> const& Messages()
{
    static KeywordIds<Message> const table = [] {
        KeywordIds<Message> messages;
        char const* const names[] = { "LoadScript", "Play", "PlayBack", "Stop", "Fwd", "Rwd", "FwdFast", "RwdFast",
            "Next", "Prev", "NextFast", "PrevFast", "GotoStep", "InitializeWithStep", "PositionStep", "Refresh", "Quit",
            "RequestBILength", "RequestStepLength", "RequestBIPosition", "ShowElementDisplay", "HideElementDisplay",
            "RequestElementDisplayAvailibilityForCurrentStep" };
        int id = 0;
        for (char const* name : names)
            messages.Add(name, Message(id++));
        messages.SetDefaultId(Message::Other);
        return messages;
    }();
    return table;
}

// The first value's text of the key in the section; false when the key has no value.
bool ReadKeyText(Script& script, String const& section, char const* key, String& text)
{
    BasicVector<Fragment>* value = nullptr;
    // The pointer starts as null, so it is looked at only after GetFragments succeeds. On false
    // the caller's text is left as it was.
    if (!script.GetFragments(section, String(key), value) || value->empty())
        return false;
    FragmentStream(*value).ReadString(text);
    return true;
}

}

BIControl::BIControl(String const& name, Messenger* parent, Script* script)
    : GraphicalControl(name, parent, script)
{
}

BIControl::~BIControl()
{
    // The instruction was given raw pointers to the step display, the element display and the
    // state, so it goes first; the step display was built over the movie control, so it goes
    // before m_movieDisplay. In a destructor this call reaches this class's RemoveInstruction, not
    // an override.
    RemoveInstruction();
    m_elementDisplay.reset();
    m_stepDisplay.reset();
    m_movieDisplay.reset();
    m_elementDisplayState.reset();
}

String const& BIControl::GetClassName() const
{
    return BIControlClassName();
}

bool BIControl::Init()
{
    if (!GraphicalControl::Init())
        return MessengerError::Fail();
    return true;
}

bool BIControl::HandleMessage(Fragment const& message, Messenger* sender)
{
    switch (Messages().Find(message.Text())) {
    case Message::LoadScript:
        return OnLoadScript(message);
    case Message::Play:
        return Run(&BuildingInstruction::Play);
    case Message::PlayBack:
        return Run(&BuildingInstruction::PlayBack);
    case Message::Stop:
        return Run(&BuildingInstruction::Stop);
    case Message::Fwd:
        return Run(&BuildingInstruction::Fwd);
    case Message::Rwd:
        return Run(&BuildingInstruction::Rwd);
    case Message::FwdFast:
        return Run(&BuildingInstruction::FwdFast, message, "FwdFast");
    case Message::RwdFast:
        return Run(&BuildingInstruction::RwdFast, message, "RwdFast");
    case Message::Next:
        return Run(&BuildingInstruction::Next);
    case Message::Prev:
        return Run(&BuildingInstruction::Prev);
    case Message::NextFast:
        return Run(&BuildingInstruction::NextFast, message, "NextFast");
    case Message::PrevFast:
        return Run(&BuildingInstruction::PrevFast, message, "PrevFast");
    case Message::GotoStep:
        return Run(&BuildingInstruction::GotoStep, message, "GotoStep");
    case Message::InitializeWithStep:
        return OnInitializeWithStep(message);
    case Message::PositionStep:
        return Run(&BuildingInstruction::PositionStep, message, "PositionStep");
    case Message::Refresh:
        return Run(&BuildingInstruction::Refresh);
    case Message::Quit:
        RemoveInstruction();
        Tell("OnEnd");
        return true;
    // Without an instruction the three requests still publish, with the value 0.
    case Message::RequestBILength:
        return Publish("BILength", m_instruction ? m_instruction->GetLength() : 0);
    case Message::RequestStepLength:
        return Publish("StepLength", m_instruction ? m_instruction->GetStepLength() : 0);
    case Message::RequestBIPosition:
        return Publish("BIPosition", m_instruction ? m_instruction->GetPosition() : 0);
    case Message::ShowElementDisplay:
    case Message::HideElementDisplay:
        if (m_instruction == nullptr)
            return MessengerError::Fail();
        return m_instruction->ShowElementDisplay(Messages().Find(message.Text()) == Message::ShowElementDisplay, 1);
    case Message::RequestElementDisplayAvailibilityForCurrentStep:
        SendElementDisplayEvents();
        return true;
    case Message::Other:
        break;
    }
    return GraphicalControl::HandleMessage(message, sender);
}

// The reset has to come before TellChanges: the parent gets the disabling messages first and, in
// the same tick, whatever a newly loaded instruction enables. After a removal only the disabling
// messages go out.
void BIControl::Tick()
{
    if (m_elementDisplay != nullptr)
        m_elementDisplay->Tick();
    if (m_movieDisplay != nullptr) {
        // Repainted at every tick, whether the movie moved or not.
        m_movieDisplay->Invalidate();
        m_movieDisplay->Tick();
    }
    if (m_notificationReset) {
        for (char const* text : { "DisablePlay", "DisableFwd", "DisableRwd", "DisableNext", "DisablePrev",
                 "DisableElementDisplayForCurrentStep" })
            Tell(text);
        // Step and stepPosition return to kNone, so both are published again even if the new
        // instruction stands at the same step as the old one.
        m_told = Told();
        m_notificationReset = false;
    }
    if (m_instruction != nullptr)
        TellChanges();
}

void BIControl::TellChanges()
{
    m_instruction->Poll();
    BuildingInstruction::ButtonStates const buttons = m_instruction->GetButtonStates();
    struct Button {
        std::uint8_t now;
        std::uint8_t told;
        char const* enable;
        char const* disable;
    };
    // Each row sets the current state beside the one last told. If play goes from 0 to 1 and the
    // rest stay, only "EnablePlay" is sent.
    Button const changes[] = {
        { buttons.play, m_told.buttons.play, "EnablePlay", "DisablePlay" },
        { buttons.fwd, m_told.buttons.fwd, "EnableFwd", "DisableFwd" },
        { buttons.rwd, m_told.buttons.rwd, "EnableRwd", "DisableRwd" },
        { buttons.next, m_told.buttons.next, "EnableNext", "DisableNext" },
        { buttons.prev, m_told.buttons.prev, "EnablePrev", "DisablePrev" },
    };
    for (Button const& button : changes) {
        if (button.now != button.told)
            Tell(button.now != 0 ? button.enable : button.disable);
    }
    m_told.buttons = buttons;

    std::uint32_t const step = m_instruction->GetPosition();
    if (step != m_told.step) {
        // The element display's events follow the step, so they are sent again with it. A failed
        // write is not repeated at the next tick, because m_told.step is updated regardless.
        Publish("BIPosition", step);
        SendElementDisplayEvents();
        m_told.step = step;
    }
    std::uint32_t const stepPosition = m_instruction->GetStepPosition();
    if (stepPosition != m_told.stepPosition) {
        Publish("StepPosition", stepPosition);
        m_told.stepPosition = stepPosition;
    }
    // With a step length of 30, frame 29 sends nothing, while frames 30 and 31 do.
    if (stepPosition >= m_instruction->GetStepLength())
        Tell("AtStepEnd");
}

bool BIControl::Attach(GraphicalControl* parent, GraphicalControl* after)
{
    if (!GraphicalControl::Attach(parent, after))
        return MessengerError::Fail();
    // Both must succeed before LoadInstruction, which fails without a step display and an element
    // display.
    if (!CreateMovieDisplay() || !SetUpElementDisplay())
        return MessengerError::Fail();
    Script* const script = GetDefiningScript();
    if (script == nullptr)
        return true;
    // Each key is optional and cleared first, so no path survives from an earlier attach. They are
    // read ahead of "LoadScript" because LoadInstruction hands them to Load.
    for (auto [key, text] : { std::pair { "SharedPath", &m_sharedKey }, std::pair { "GamePath", &m_gameKey },
             std::pair { "DataPath", &m_dataKey } }) {
        *text = String();
        ReadKeyText(*script, GetName(), key, *text);
    }
    String identifier;
    if (ReadKeyText(*script, GetName(), "LoadScript", identifier) && !LoadInstruction(identifier))
        return MessengerError::Fail();
    SetVisible(true);
    return true;
}

bool BIControl::CreateMovieDisplay()
{
    auto display = std::make_unique<MovieControl>(String("BuildDisplay"), this, nullptr);
    if (!display->Init() || !display->Attach(this, nullptr) || !display->SetSize(GetSize()))
        return MessengerError::Fail();
    display->SetVisible(true);
    // The step display refers to the MovieControl itself, which stays at its address when the
    // unique_ptr is moved. An earlier step display is dropped here before the movie control under
    // it.
    m_stepDisplay = CreateStepDisplay(*display);
    m_movieDisplay = std::move(display);
    return true;
}

std::unique_ptr<StepMovieDisplay> BIControl::CreateStepDisplay(MovieControl& control)
{
    return std::make_unique<MovieControlStepDisplay>(control);
}

bool BIControl::SetUpElementDisplay()
{
    Script* const script = GetDefiningScript();
    String name;
    if (script != nullptr && ReadKeyText(*script, GetName(), "ElementDisplayControlName", name)) {
        std::unique_ptr<Messenger> made(MessengerFactory::CreateFromScript(name, this, script));
        // Only an ImageControl is accepted, and made then gives up ownership to m_elementDisplay.
        // An object of another class is deleted with made at the end of the block, and the floater
        // serves instead.
        if (auto* const image = dynamic_cast<ImageControl*>(made.get())) {
            made.release();
            m_elementDisplay.reset(image);
        }
    }
    if (m_elementDisplay == nullptr) {
        auto floater = std::make_unique<FloaterControl>(String("ElementDisplay"), this, script);
        if (!floater->Init())
            return MessengerError::Fail();
        m_elementDisplay = std::move(floater);
    }
    if (!m_elementDisplay->Attach(this, nullptr))
        return MessengerError::Fail();
    m_elementDisplay->SetVisible(false);
    // The result is ignored, so settings that cannot be read do not fail the attach.
    CreateElementDisplayState(name);
    return true;
}

bool BIControl::CreateElementDisplayState(String const& elementDisplayName)
{
    m_elementDisplayState = std::make_unique<ElementDisplayStateWithScriptKnowHow>();
    if (GetDefiningScript() == nullptr)
        return true;
    return m_elementDisplayState->Load(GetDefiningScript(), GetName(), elementDisplayName);
}

bool BIControl::LoadInstruction(String const& identifier)
{
    if (m_elementDisplay == nullptr || m_stepDisplay == nullptr)
        return MessengerError::Fail();
    RemoveInstruction();
    // The pointers are borrowed: the displays and the state must stay in place for as long as this
    // instruction exists.
    auto instruction = std::make_unique<BuildingInstruction>(identifier, m_stepDisplay.get(), m_elementDisplay.get(),
        m_elementDisplayState.get());
    if (!instruction->Load(m_sharedKey, m_gameKey, m_dataKey, GetSize()))
        return MessengerError::Fail();
    // Stored only after a successful load and before "BIInitialized", so a parent that answers
    // with "Play" reaches the new instruction.
    m_instruction = std::move(instruction);
    Tell("BIInitialized");
    m_notificationReset = true;
    return true;
}

bool BIControl::RemoveInstruction()
{
    if (m_instruction == nullptr)
        return true;
    // Deleted before the message goes out, so a parent that answers "BIRemoved" finds no
    // instruction.
    m_instruction.reset();
    Tell("BIRemoved");
    m_notificationReset = true;
    return true;
}

void BIControl::SendElementDisplayEvents()
{
    if (m_instruction == nullptr)
        return;
    ElementDisplayState const state = m_instruction->GetElementDisplayState();
    // The flags are negative: 0 in unavailable sends "Enable", 0 in inactive sends "Activate".
    Tell(state.unavailable == 0 ? "EnableElementDisplayForCurrentStep" : "DisableElementDisplayForCurrentStep");
    Tell(state.inactive == 0 ? "ActivateElementDisplayForCurrentStep" : "DeactivateElementDisplayForCurrentStep");
}

bool BIControl::Run(void (BuildingInstruction::*command)())
{
    if (m_instruction != nullptr)
        (m_instruction.get()->*command)();
    return true;
}

bool BIControl::Run(void (BuildingInstruction::*command)(std::uint32_t), Fragment const& message, char const* variable)
{
    std::uint32_t number = 0;
    // TakeNumber is evaluated first, so the variable is used up even when no instruction is loaded
    // to receive the number.
    if (TakeNumber(message, variable, number) && m_instruction != nullptr)
        (m_instruction.get()->*command)(number);
    return true;
}

bool BIControl::TakeNumber(Fragment const& message, char const* variable, std::uint32_t& number)
{
    if (!message.Children().empty()) {
        int argument = 0;
        FragmentStream(message.Children()).ReadInt(argument);
        // An argument leaves the variable untouched. The conversion to unsigned wraps, so -1
        // becomes 4294967295.
        number = std::uint32_t(argument);
        return true;
    }
    String text;
    if (!BIConfig::ReadIfSet(variable, text))
        return false;
    // Taken once: a repeated message without an argument does nothing.
    RemVar(String(BIConfig::kSection), String(variable));
    number = Ravo::Omk::ParseDecimal(text.CStr());
    return true;
}

bool BIControl::OnLoadScript(Fragment const& message)
{
    String identifier;
    if (!message.Children().empty()) {
        identifier = message.Children().front().Text().ToString();
    } else if (BIConfig::ReadIfSet("LoadScript", identifier)) {
        RemVar(String(BIConfig::kSection), String("LoadScript"));
    }
    // An empty identifier stops here, and the loaded instruction stays. One that LoadInstruction
    // cannot load costs the player its old instruction as well.
    if (identifier.IsEmpty() || !LoadInstruction(identifier))
        return MessengerError::Fail();
    return true;
}

bool BIControl::OnInitializeWithStep(Fragment const& message)
{
    std::uint32_t step = 0;
    // With a length of 12, step 12 becomes 1, while 5 is passed on as it is.
    if (TakeNumber(message, "GotoStep", step) && m_instruction != nullptr)
        m_instruction->GotoStep(step == m_instruction->GetLength() ? 1 : step);
    return true;
}

bool BIControl::Publish(char const* name, std::uint32_t value)
{
    // The message carries only the name, so the variable must hold the value before the receiver
    // reads it.
    if (!BIConfig::Write(*this, name, value))
        return false;
    Tell(name);
    return true;
}

void BIControl::Tell(char const* text)
{
    SendMessage(String(text), String());
}

Messenger* CreateBIControl(String const& name, Messenger* parent, Script* script)
{
    auto control = std::make_unique<BIControl>(name, parent, script);
    if (!control->Init())
        return nullptr;
    return control.release();
}
