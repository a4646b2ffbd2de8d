#pragma once

#include "engine/Control.h"
#include "engine/ControlServices.h"
#include "engine/MessengerError.h"
#include "engine/MessengerFactory.h"
#include "engine/Script.h"
#include "engine/ScriptKeyFragmentStreamEnumerator.h"
#include "framework/core/Error.h"
#include "tests/engine/RecordingMessenger.h"

#include <string>
#include <vector>

// What the test controls and the test control services did, in order.
using ControlTrace = std::vector<std::string>;

// A control that writes its ticks, the messages it handles and its deletion to the trace,
// and sends the texts it is given to its parent at its next tick.
class TraceControl : public Control {
public:
    TraceControl(Ravo::Omk::String const& name, Messenger* parent, Script* script, ControlTrace& trace)
        : Control(name, parent, script)
        , m_trace(trace)
    {
    }
    ~TraceControl() override { m_trace.push_back("delete " + Name()); }

    void Tick() override
    {
        m_trace.push_back("tick " + Name());
        std::vector<std::string> const texts = std::move(m_onTick);
        m_onTick.clear();
        for (std::string const& text : texts)
            SendMessage(Ravo::Omk::String(text.c_str()), Ravo::Omk::String());
    }

    bool HandleMessage(Fragment const& message, Messenger* sender) override
    {
        m_trace.push_back(Name() + " <- " + Written(message) + " from " + (sender ? sender->GetName().CStr() : "-"));
        return Control::HandleMessage(message, sender);
    }

    // Sends the text to the parent at the next tick.
    void SendOnTick(std::string const& text) { m_onTick.push_back(text); }

    // The trace of the controls that the creator makes; set by the test.
    static ControlTrace* s_trace;

private:
    std::string Name() const { return GetName().CStr(); }

    ControlTrace& m_trace;
    std::vector<std::string> m_onTick;
};

inline ControlTrace* TraceControl::s_trace = nullptr;

// The creator of the test class "TraceControl".
inline Messenger* CreateTraceControl(Ravo::Omk::String const& name, Messenger* parent, Script* script)
{
    auto* const control = new TraceControl(name, parent, script, *TraceControl::s_trace);
    if (!control->Init()) {
        delete control;
        return nullptr;
    }
    return control;
}

// The control services of a test, installed while they exist: a viewport whose drawing tree
// is a stand-in root, and control creation without a drawing tree, which writes each control
// it makes ("make Name", or "make Name behind Sibling") to the trace.
class TestControlServices : public ControlServices {
public:
    explicit TestControlServices(ControlTrace& trace)
        : m_trace(trace)
        , m_previous(Install(this))
    {
    }
    ~TestControlServices() override { Install(m_previous); }

    bool HasViewport() override { return viewport; }
    GraphicalControl* GetRootControl() override { return viewport ? Root() : nullptr; }

    bool CreateChildControls(Script* script, Ravo::Omk::String const& section, Ravo::Omk::String const& key,
                             Messenger* parent, Ravo::Omk::BasicVector<Control*>& controls,
                             GraphicalControl* drawingParent) override
    {
        drawingParents.push_back(drawingParent);
        ScriptKeyFragmentStreamEnumerator values;
        if (!script->EnumerateKey(section, key, values))
            return Ravo::Omk::ReportFailure(MessengerError::kGeneralFailure);
        for (FragmentStream& value : values.Streams()) {
            Ravo::Omk::String name;
            Ravo::Omk::String sibling;
            value.ReadString(name).ReadString(sibling);
            Messenger* const object = MessengerFactory::CreateFromScript(name, parent, script);
            auto* const control = dynamic_cast<Control*>(object);
            if (control == nullptr) {
                delete object;
                return Ravo::Omk::ReportFailure(MessengerError::kGeneralFailure);
            }
            m_trace.push_back("make " + std::string(name.CStr()) + (sibling.IsEmpty() ? "" : " behind ")
                              + sibling.CStr());
            controls.push_back(control);
        }
        return true;
    }

    // A stand-in for the viewport's root control; never dereferenced.
    static GraphicalControl* Root()
    {
        static char root;
        return reinterpret_cast<GraphicalControl*>(&root);
    }

    bool viewport = true;
    // The drawing parent of every creation, in order.
    std::vector<GraphicalControl*> drawingParents;

private:
    ControlTrace& m_trace;
    ControlServices* m_previous;
};
