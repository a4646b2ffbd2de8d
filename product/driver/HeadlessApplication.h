#pragma once

#include "engine/ControlServices.h"
#include "engine/MessengerApplication.h"
#include "framework/core/ApplicationServices.h"
#include "framework/core/BasicDeque.h"
#include "framework/core/BasicMap.h"
#include "framework/core/BasicVector.h"
#include "framework/core/NameLess.h"
#include "app/ApplicationSystems.h"
#include "product/driver/Showcase.h"

#include <cstdint>
#include <memory>

class ReplayControl;
class TextLocale;

namespace Ravo::Omk {
class ErrorSystem;
}

// Runs a title's state graph in place of the multimedia application: its start-up makes
// the error system, then the resource systems, engines, hooks and main window in the
// application's order, and opens the Showcase with the media of the game folder's
// "Media" folder ("Showcase.mov", "Tone.wav", "Picture.bmp"). It reads "config.ini" and
// "Vorlund.loc" from the game folder (HD0:/), makes the graph that "[App] Graph" names,
// and the controls of its screens as ReplayControls, which send the events of
// "replay.ini" to their screens one per graph update. Every step is written as a line of
// text, grouped by the graph update it happens in, so that a reader can follow the
// screens. Each frame updates the systems and the graph, then draws the showcase. The run
// ends when the graph stands in an end state (with the argument "--until-closed", only
// once the showcase's window is closed as well), when the window is closed, or after
// kMaxUpdates graph updates without an end.
class HeadlessApplication : public MessengerApplication,
                            public Ravo::Omk::ApplicationServices,
                            public ControlServices {
public:
    // Graph updates after which a run that has not ended is stopped.
    static constexpr std::uint32_t kMaxUpdates = 200;

    explicit HeadlessApplication(Ravo::Omk::String const& name);
    // Deletes the locale tables.
    ~HeadlessApplication() override;

    // Notes "--until-closed" among the words of the command line, then starts as the
    // application does.
    bool Initialise(Ravo::Omk::BasicVector<Ravo::Omk::String> const& arguments) override;

    // Looks the name up in the game folder HD0:/ and then on the disc CD0:/, or only in the
    // one its location argument names («HD» or «CD»). False after
    // MessengerError::kGeneralFailure (context: the name) when no such file exists.
    bool FindFile(Fragment const& name, Ravo::Omk::Path& path) override;
    // The locale table of that file name, loaded on first use and kept; null after
    // MessengerError::kGeneralFailure (context: the name) when it cannot be found or
    // loaded.
    TextLocale* GetTextLocale(Fragment const& name);

    // Writes the line of the run's trace; the base writes it to the standard output.
    virtual void Print(Ravo::Omk::String const& line);
    // Adds a line to the block of the current step, which is printed under its heading.
    void Trace(Ravo::Omk::String const& line);
    // The messages of the next replayed event when it belongs to the control and no event
    // has been taken in this graph update; false otherwise.
    bool TakeEvent(ReplayControl const& control, Ravo::Omk::BasicVector<Fragment>& messages);

    Ravo::Omk::ErrorSystem* GetErrorSystem() override { return m_systems.GetErrorSystem(); }
    Ravo::Omk::StorageSystem* GetStorageSystem() override { return m_systems.GetStorageSystem(); }
    Ravo::Omk::TimerSystem* GetTimerSystem() override { return m_systems.GetTimerSystem(); }
    Ravo::Omk::GraphicSystem* GetGraphicSystem() override { return m_systems.GetGraphicSystem(); }
    Ravo::Omk::ImageSystem* GetImageSystem() override { return m_systems.GetImageSystem(); }
    Ravo::Omk::MovieSystem* GetMovieSystem() override { return m_systems.GetMovieSystem(); }
    Ravo::Omk::SoundSystem* GetSoundSystem() override { return m_systems.GetSoundSystem(); }
    Ravo::Omk::InputDeviceSystem* GetInputDeviceSystem() override { return m_systems.GetInputDeviceSystem(); }

    Showcase& GetShowcase() { return m_showcase; }

    // The headless run stands in for a viewport without a drawing tree.
    bool HasViewport() override { return true; }
    GraphicalControl* GetRootControl() override { return nullptr; }
    // Makes each control that the key's values name from the script, as the multimedia
    // application does, without a drawing tree. False after MessengerError::kGeneralFailure
    // when a value cannot be read or names no control.
    bool CreateChildControls(Script* script, Ravo::Omk::String const& section, Ravo::Omk::String const& key,
                             Messenger* parent, Ravo::Omk::BasicVector<Control*>& controls,
                             GraphicalControl* drawingParent) override;

    // The application's frame step and the showcase's frame, then the end of the run when
    // the graph stands in an end state (after MessengerError::kGeneralFailure for the
    // built-in one), the updates are used up or the showcase's window was closed.
    void RunFrame() override;

protected:
    // The error system with an engine that traces every report, the services installed,
    // the resource systems with the storage engines, the Win32 engine hook, the media
    // hooks, main window and engines, then the showcase.
    bool CreateSystems() override;
    // Prints what is left of the trace, then takes everything down again.
    bool DestroySystems() override;
    // Loads the locale, the replayed events and the graph that config.ini names.
    bool CreateStateGraph() override;
    // Every system, in the application's order.
    void UpdateSystems() override;
    // One graph update, printed as a block of its own; none once the graph has ended.
    void UpdateGraph() override;

private:
    class TraceErrorEngine;
    using Locales = Ravo::Omk::BasicMap<Ravo::Omk::String, std::unique_ptr<TextLocale>, Ravo::Omk::NameLess>;

    bool ReadEvents();
    // Opens the showcase with the media that can be found.
    void OpenShowcase();
    // Traces the end state the graph stands in; true when it does.
    bool TraceGraphEnd();
    // Prints the heading and the lines of the step when there are any.
    void Flush(Ravo::Omk::String const& heading);

    ApplicationSystems m_systems;
    Showcase m_showcase;
    bool m_untilClosed = false;
    bool m_graphEnded = false;
    Ravo::Omk::ApplicationServices* m_previousServices = nullptr;
    ControlServices* m_previousControlServices = nullptr;
    bool m_servicesInstalled = false;
    Locales m_locales;
    Ravo::Omk::BasicDeque<Ravo::Omk::BasicVector<Fragment>> m_events;
    bool m_eventTaken = false;
    std::uint32_t m_updates = 0;
    Ravo::Omk::BasicVector<Ravo::Omk::String> m_lines;
};
