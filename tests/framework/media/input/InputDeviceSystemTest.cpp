/*
 * Runs an input device system against an engine whose keyboards are scripted, and checks how
 * devices are shared, how failures are reported and how events travel. The fixture adds the engine
 * to the system and installs the system in the test services, through which front objects such as
 * RecordingKeyboard reach it when opened. A test then puts events into a handle's next list and
 * calls Update on the system. The events are polled, shown to the handle's filters and, if their
 * type survives, processed by the handle, which passes them to its front objects. Counters on the
 * engine and strings recorded by filters and front objects show what happened and in which order.
 */
#include "framework/core/ResourceEngine.h"
#include "framework/media/input/InputDeviceEngine.h"
#include "framework/media/input/InputDeviceEnumerators.h"
#include "framework/media/input/InputDeviceErrors.h"
#include "framework/media/input/InputDeviceSearchCriterion.h"
#include "framework/media/input/InputDeviceSystem.h"
#include "framework/media/input/JoystickHandle.h"
#include "framework/media/input/Keyboard.h"
#include "framework/media/input/KeyboardHandle.h"
#include "framework/media/input/Mouse.h"
#include "framework/media/input/MouseHandle.h"

#include "tests/support/TestServices.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace Ravo::Omk;

namespace {

// A keyboard whose poll appends the events the test scripts for the next update, and
// that keeps every event it processes.
class ScriptedKeyboardHandle : public KeyboardHandle {
public:
    ScriptedKeyboardHandle(ResourceEngine* engine, std::int32_t index, std::optional<std::string> name)
        : KeyboardHandle(engine)
        , m_index(index)
        , m_name(std::move(name))
    {
    }

    std::int32_t GetIndex() override { return m_index; }
    bool GetName(String& name) override
    {
        // False means the device has no name, and the caller's string is left untouched.
        if (!m_name)
            return false;
        name = String(m_name->c_str());
        return true;
    }

    void Poll(InputDeviceEventQueue& queue) override
    {
        // The base poll runs first, so anything it queues comes ahead of the scripted events.
        KeyboardHandle::Poll(queue);
        for (InputDeviceEvent const& event : next)
            queue.push_back(event);
        // A scripted event is delivered once; without this, every later update would queue it
        // again.
        next.clear();
    }

    // Keeps a copy of the event, then shows the key change to the front objects through the
    // visitor. This step is what makes a RecordingKeyboard hear a key, so an event that never gets
    // here leaves no trace in heard.
    void ProcessEvent(InputDeviceEvent& event) override
    {
        processed.push_back(event);
        KeyboardKeyEnumerator visitor(event.code, event.pressed != 0);
        EnumerateResources(visitor);
    }

    std::vector<InputDeviceEvent> next;
    std::vector<InputDeviceEvent> processed;

private:
    std::int32_t m_index;
    std::optional<std::string> m_name;
};

// The base engine with scripted keyboards; each open can be made to fail, and so can
// each delete.
class ScriptedEngine : public InputDeviceEngine {
public:
    ScriptedEngine()
        : InputDeviceEngine(kId, String("Input Device Engine"))
    {
    }

    // A missing index becomes 0. A missing name falls back to nextName, which is empty by default,
    // so such a keyboard reports no name.
    KeyboardHandle* OpenKeyboard(std::int32_t const* index, String const* name) override
    {
        // Counted before the failure check, so refused opens count too. A request served by
        // sharing an open device never gets here, which lets tests tell the two apart.
        ++keyboardOpens;
        if (failOpens)
            return nullptr;
        return new ScriptedKeyboardHandle(this, index ? *index : 0,
            name ? std::optional<std::string>(name->CStr()) : nextName);
    }
    MouseHandle* OpenMouse(std::int32_t const* index, String const* name) override
    {
        return failOpens ? nullptr : InputDeviceEngine::OpenMouse(index, name);
    }
    JoystickHandle* OpenJoystick(std::int32_t const* index, String const* name) override
    {
        return failOpens ? nullptr : InputDeviceEngine::OpenJoystick(index, name);
    }
    bool DeleteKeyboard(KeyboardHandle* handle) override
    {
        ++keyboardDeletes;
        // The base delete runs even when failDeletes is set, and its own result is dropped; the
        // flag changes only the answer given to the caller.
        InputDeviceEngine::DeleteKeyboard(handle);
        return !failDeletes;
    }

    // Applies to keyboards, mice and joysticks alike, whereas failDeletes affects keyboards only.
    bool failOpens = false;
    bool failDeletes = false;
    std::optional<std::string> nextName;
    int keyboardOpens = 0;
    int keyboardDeletes = 0;
};

// A filter that records the type of every event it sees and may clear it, and that
// tells when it is destroyed.
class RecordingFilter : public InputDeviceFilter {
public:
    // The log may be null for tests that care only about which filters are installed.
    RecordingFilter(std::uint32_t key, std::vector<std::string>* log, bool swallows = false)
        : InputDeviceFilter(key)
        , m_log(log)
        , m_swallows(swallows)
    {
    }
    ~RecordingFilter() override
    {
        if (destroyed)
            *destroyed = true;
    }

    void Filter(InputDeviceEvent& event) override
    {
        // Written as "key:type" before the type may be cleared, so a swallowing filter logs the
        // type it received, and a filter running after it logs 0.
        if (m_log)
            m_log->push_back(std::to_string(OrderKey()) + ":" + std::to_string(event.type));
        if (m_swallows)
            event.type = InputDeviceEvent::kNone;
    }

    // Optional flag set by the destructor. What it points to must still exist when the filter is
    // destroyed, unless the pointer is reset to null first.
    bool* destroyed = nullptr;

private:
    std::vector<std::string>* m_log;
    bool m_swallows;
};

class RecordingKeyboard : public Keyboard {
public:
    // Codes are written in decimal, so key 0x1E is heard as "down 30".
    void OnKeyDown(std::uint32_t code) override { heard.push_back("down " + std::to_string(code)); }
    void OnKeyUp(std::uint32_t code) override { heard.push_back("up " + std::to_string(code)); }

    std::vector<std::string> heard;
};

class RecordingMouse : public Mouse {
public:
    void OnButtonDown(std::uint32_t button) override { heard.push_back("down " + std::to_string(button)); }
    void OnButtonUp(std::uint32_t button) override { heard.push_back("up " + std::to_string(button)); }
    void OnAxisMoved(std::uint32_t axis, std::int32_t delta) override
    {
        heard.push_back("axis " + std::to_string(axis) + " " + std::to_string(delta));
    }

    std::vector<std::string> heard;
};

InputDeviceEvent KeyEvent(std::uint32_t code, bool pressed)
{
    InputDeviceEvent event;
    event.type = InputDeviceEvent::kKey;
    event.code = code;
    event.pressed = pressed ? 1 : 0;
    return event;
}

class InputDeviceSystemTest : public ::testing::Test {
protected:
    InputDeviceSystemTest()
    {
        m_system = CreateInputDeviceSystem(nullptr);
        m_engine = new ScriptedEngine;
        // Given an existing engine, the create function must return that same engine rather than
        // make another.
        EXPECT_EQ(CreateInputDeviceEngine(m_engine), m_engine);
        EXPECT_TRUE(m_system->AddEngine(m_engine));
        m_services.SetInputDeviceSystem(m_system);
    }
    // The system is taken out of the services before it is destroyed, so they are not left
    // pointing at it. Locals of a test body are gone by now, so its front objects have already
    // closed their handles while the system still existed.
    ~InputDeviceSystemTest() override
    {
        m_services.SetInputDeviceSystem(nullptr);
        DestroyResourceSystem(m_system);
    }

    ScriptedKeyboardHandle* HandleOf(Keyboard const& keyboard)
    {
        // Gives null when the handle is null or of another class, so a caller should check it
        // before use.
        return dynamic_cast<ScriptedKeyboardHandle*>(keyboard.GetKeyboardHandle());
    }

    TestServices m_services;
    InputDeviceSystem* m_system = nullptr;
    ScriptedEngine* m_engine = nullptr;
};

TEST_F(InputDeviceSystemTest, NamesAndIdsOfTheFamily)
{
    EXPECT_EQ(m_system->Id(), 0x1020000u);
    EXPECT_STREQ(m_system->Name().CStr(), "Input Device System");
    // An engine created from null belongs to no system here, so the test has to destroy it itself.
    InputDeviceEngine* plain = CreateInputDeviceEngine(nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->Id(), 0x1020000u);
    EXPECT_STREQ(plain->Name().CStr(), "Input Device Engine");
    DestroyResourceEngine(plain);
}

// Device 0 is open and could be shared, but a request that names nothing must not pick it up.
TEST_F(InputDeviceSystemTest, AnOpenWithoutIndexOrNameFailsEvenWhenADeviceWouldMatch)
{
    std::int32_t const index = 0;
    RecordingKeyboard first;
    ASSERT_TRUE(first.Open(&index, nullptr));
    RecordingKeyboard second;
    EXPECT_FALSE(second.Open(nullptr, nullptr));
    EXPECT_TRUE(m_services.TakeReports({ { InputDeviceSystemError::kNoIndexOrName },
        { ResourceSystemError::kOpenFailed } }));
    // The refused request neither reached the engine nor took a reference on the open device.
    EXPECT_EQ(m_engine->keyboardOpens, 1);
    EXPECT_EQ(first.Handle()->ReferenceCount(), 1u);
}

// An equal index or an equal name is enough on its own, even if the other one differs. Names are
// compared with regard to case.
TEST_F(InputDeviceSystemTest, AnOpenSharesTheFirstDeviceOfItsKindWhoseIndexOrNameMatches)
{
    std::int32_t const zero = 0;
    String const keys("Keys");
    RecordingKeyboard open;
    ASSERT_TRUE(open.Open(&zero, &keys));

    struct Case {
        char const* what;
        std::optional<std::int32_t> index;
        std::optional<std::string> name;
        bool shared;
    };
    Case const cases[] = {
        { "the index", 0, std::nullopt, true },
        { "the name", std::nullopt, "Keys", true },
        { "another index, the name", 1, "Keys", true },
        { "the index, another name", 0, "Other", true },
        { "another index", 1, std::nullopt, false },
        { "the name in other case", std::nullopt, "keys", false },
    };
    for (Case const& test : cases) {
        SCOPED_TRACE(test.what);
        std::int32_t const index = test.index.value_or(0);
        String const name(test.name.value_or("").c_str());
        RecordingKeyboard keyboard;
        // The locals above give the pointers something to refer to; null is passed for whatever
        // the case leaves out. The keyboard closes at the end of each pass, so a device opened for
        // one case cannot be matched by the next.
        ASSERT_TRUE(keyboard.Open(test.index ? &index : nullptr, test.name ? &name : nullptr));
        EXPECT_EQ(keyboard.Handle() == open.Handle(), test.shared);
    }
    // One open for the first keyboard and one for each of the two cases that do not share: index 1
    // alone, and "keys" in lower case.
    EXPECT_EQ(m_engine->keyboardOpens, 3);

    // A mouse never shares a keyboard's handle.
    RecordingMouse mouse;
    ASSERT_TRUE(mouse.Open(&zero, &keys));
    EXPECT_NE(mouse.Handle(), open.Handle());
    EXPECT_TRUE(m_services.ReportsAre({}));
}

// The first keyboard is opened without a name, so its GetName returns false and writes nothing.
// The search must take that as no match instead of comparing a string that was never filled in.
TEST_F(InputDeviceSystemTest, ANameIsComparedOnlyWhenTheHandleGivesOne)
{
    std::int32_t const zero = 0;
    RecordingKeyboard open;
    ASSERT_TRUE(open.Open(&zero, nullptr));
    String const empty("");
    RecordingKeyboard other;
    ASSERT_TRUE(other.Open(nullptr, &empty));
    EXPECT_NE(other.Handle(), open.Handle());
}

// Each front object holds one reference on the shared handle. Closing the first lowers the count
// from 2 to 1 and leaves the handle listed; closing the second deletes it and removes it from the
// lists of both system and engine.
TEST_F(InputDeviceSystemTest, ASharedDeviceIsDeletedWithItsLastFrontObject)
{
    std::int32_t const zero = 0;
    auto first = std::make_unique<RecordingKeyboard>();
    auto second = std::make_unique<RecordingKeyboard>();
    ASSERT_TRUE(first->Open(&zero, nullptr));
    ASSERT_TRUE(second->Open(&zero, nullptr));
    ASSERT_EQ(first->Handle(), second->Handle());
    EXPECT_EQ(first->Handle()->ReferenceCount(), 2u);
    ASSERT_EQ(m_system->Handles().size(), 1u);
    ASSERT_EQ(m_engine->Handles().size(), 1u);

    first.reset();
    EXPECT_EQ(m_engine->keyboardDeletes, 0);
    EXPECT_EQ(m_system->Handles().size(), 1u);
    second.reset();
    EXPECT_EQ(m_engine->keyboardDeletes, 1);
    EXPECT_TRUE(m_system->Handles().empty());
    EXPECT_TRUE(m_engine->Handles().empty());
    EXPECT_TRUE(m_services.ReportsAre({}));
}

// One failure produces a chain of reports from the inside out: the engine's specific cause, the
// engine's general failure, then the system's two. Only the first differs by device kind.
TEST_F(InputDeviceSystemTest, EachDeviceKindHasItsOwnOpenFailure)
{
    m_engine->failOpens = true;
    struct Case {
        std::int32_t kind;
        ErrorId code;
    };
    Case const cases[] = {
        { InputDeviceSearchCriterion::kKeyboard, InputDeviceEngineError::kOpenKeyboardFailed },
        { InputDeviceSearchCriterion::kMouse, InputDeviceEngineError::kOpenMouseFailed },
        { InputDeviceSearchCriterion::kJoystick, InputDeviceEngineError::kOpenJoystickFailed },
        { 0, InputDeviceEngineError::kUnknownDeviceKind },
        { 4, InputDeviceEngineError::kUnknownDeviceKind },
    };
    for (Case const& test : cases) {
        SCOPED_TRACE(test.kind);
        std::int32_t const zero = 0;
        InputDeviceSearchCriterion const criterion(test.kind, &zero, nullptr);
        EXPECT_EQ(m_system->Open(criterion, nullptr), nullptr);
        EXPECT_TRUE(m_services.TakeReports({ { test.code },
            { ResourceEngineError::kNewHandleFailed, "Input Device Engine" },
            { ResourceSystemError::kEngineOpenFailed, "Input Device Engine" },
            { ResourceSystemError::kOpenFailed, "Input Device System" } }));
    }
    // A failed open must leave no half-made handle in either list.
    EXPECT_TRUE(m_system->Handles().empty());
    EXPECT_TRUE(m_engine->Handles().empty());
}

TEST_F(InputDeviceSystemTest, AFailedDeleteIsReported)
{
    std::int32_t const zero = 0;
    auto keyboard = std::make_unique<RecordingKeyboard>();
    ASSERT_TRUE(keyboard->Open(&zero, nullptr));
    // Set after the open, so only the close is affected.
    m_engine->failDeletes = true;
    keyboard.reset();
    EXPECT_EQ(m_engine->keyboardDeletes, 1);
    EXPECT_TRUE(m_services.TakeReports({ { InputDeviceEngineError::kDeleteFailed },
        { ResourceEngineError::kDeleteHandleFailed, "Input Device Engine" },
        { ResourceSystemError::kEngineCloseFailed, "Input Device Engine" },
        { ResourceSystemError::kCloseFailed, "Input Device System" } }));
    // The handle leaves the system's list even though its delete was reported as failed.
    EXPECT_TRUE(m_system->Handles().empty());
}

TEST_F(InputDeviceSystemTest, EventsPassEveryFilterInKeyOrderAndAClearedTypeIsNotProcessed)
{
    // The filters outlive the keyboard, whose handle holds them.
    std::vector<std::string> log;
    // Locals are destroyed in reverse order, so declaring the filters ahead of the keyboard is
    // what makes them outlive it.
    RecordingFilter late(30, &log);
    RecordingFilter swallowing(20, &log, true);
    RecordingFilter early(10, &log);
    std::int32_t const zero = 0;
    RecordingKeyboard keyboard;
    ASSERT_TRUE(keyboard.Open(&zero, nullptr));
    ScriptedKeyboardHandle* handle = HandleOf(keyboard);
    ASSERT_NE(handle, nullptr);
    // Key 30 is added before key 10, yet the log has 10 first: the key decides the order, not the
    // time of adding.
    handle->AddFilter(&late);
    handle->AddFilter(&early);

    // A poll without device events: the filters see the type-0 event, nothing is processed.
    m_system->Update();
    EXPECT_EQ(log, (std::vector<std::string> { "10:0", "30:0" }));
    EXPECT_TRUE(handle->processed.empty());

    log.clear();
    handle->next = { KeyEvent(0x1E, true), KeyEvent(0x30, true) };
    m_system->Update();
    // Each event goes through the whole chain before the next one starts. The leading type-0 pair
    // is there again, followed by one pair for each key event.
    EXPECT_EQ(log, (std::vector<std::string> { "10:0", "30:0", "10:1", "30:1", "10:1", "30:1" }));
    // Three events passed the filters but only the two with a type were processed. The assertion
    // also guards the indexing below.
    ASSERT_EQ(handle->processed.size(), 2u);
    EXPECT_EQ(handle->processed[0].code, 0x1Eu);
    EXPECT_EQ(handle->processed[1].code, 0x30u);
    EXPECT_EQ(keyboard.heard, (std::vector<std::string> { "down 30", "down 48" }));

    // A filter that clears the type swallows the event; the later filter still sees it.
    log.clear();
    handle->AddFilter(&swallowing);
    handle->next = { KeyEvent(0x1E, false) };
    m_system->Update();
    // Filter 20 receives type 1 and clears it, so filter 30 logs 0 for the same event.
    EXPECT_EQ(log, (std::vector<std::string> { "10:0", "20:0", "30:0", "10:1", "20:1", "30:0" }));
    // Both lists still hold the two entries of the previous update, so the released key was
    // neither processed nor heard.
    EXPECT_EQ(handle->processed.size(), 2u);
    EXPECT_EQ(keyboard.heard.size(), 2u);
}

// Lookups go by a filter's key, not by its address, so a filter that was never installed can stand
// for one with the same key.
TEST_F(InputDeviceSystemTest, FiltersAreKeptByTheirKeys)
{
    KeyboardHandle handle(m_engine);
    RecordingFilter first(5, nullptr);
    RecordingFilter sameKey(5, nullptr);
    RecordingFilter larger(9, nullptr);
    RecordingFilter absent(7, nullptr);

    // Null asks for the first filter, and null comes back when there is none.
    EXPECT_EQ(handle.NextFilter(nullptr), nullptr);
    handle.AddFilter(&larger);
    handle.AddFilter(&first);
    // A second filter of an installed key leaves the first one installed.
    handle.AddFilter(&sameKey);
    EXPECT_EQ(handle.NextFilter(nullptr), &first);
    // Key 5 is found through sameKey, and the next larger installed key is 9.
    EXPECT_EQ(handle.NextFilter(&sameKey), &larger);
    EXPECT_EQ(handle.NextFilter(&larger), nullptr);
    // Key 7 would fall between 5 and 9, but it is not installed, so the answer is null and not the
    // filter of key 9.
    EXPECT_EQ(handle.NextFilter(&absent), nullptr);
    EXPECT_TRUE(handle.HasFilter(&sameKey));
    EXPECT_FALSE(handle.HasFilter(&absent));

    // Removing by any filter of the key removes the installed one.
    handle.RemoveFilter(&sameKey);
    EXPECT_FALSE(handle.HasFilter(&first));
    EXPECT_EQ(handle.NextFilter(nullptr), &larger);
    handle.RemoveFilter(&absent);
    EXPECT_EQ(handle.NextFilter(nullptr), &larger);
}

// NextFilter gives null for a key that is no longer installed, so a walk that looked up its
// successor only after running the filter would stop here. The "2:0" straight after "once" proves
// that the rest of the chain still ran.
TEST_F(InputDeviceSystemTest, AFilterMayTakeItselfOffWhileItRuns)
{
    struct OneShot : InputDeviceFilter {
        OneShot(InputDeviceHandle* on, std::vector<std::string>* seen)
            : InputDeviceFilter(1)
            , handle(on)
            , log(seen)
        {
        }
        void Filter(InputDeviceEvent&) override
        {
            log->push_back("once");
            handle->RemoveFilter(this);
        }
        InputDeviceHandle* handle;
        std::vector<std::string>* log;
    };
    std::vector<std::string> log;
    RecordingFilter after(2, &log);
    std::int32_t const zero = 0;
    RecordingKeyboard keyboard;
    ASSERT_TRUE(keyboard.Open(&zero, nullptr));
    ScriptedKeyboardHandle* handle = HandleOf(keyboard);
    // Needs the handle, so it is declared after the keyboard and destroyed before it. That works
    // because it has already removed itself during the update.
    OneShot once(handle, &log);
    handle->AddFilter(&once);
    handle->AddFilter(&after);
    handle->next = { KeyEvent(0x02, true) };
    m_system->Update();
    // The type-0 event meets both filters; by the time the key event arrives, only the filter of
    // key 2 is left.
    EXPECT_EQ(log, (std::vector<std::string> { "once", "2:0", "2:1" }));
}

// Filters belong to whoever made them. These live on the stack, so the handle must let go of them
// without deleting them.
TEST_F(InputDeviceSystemTest, TheLastCloseTakesEveryFilterOffWithoutDeletingIt)
{
    std::int32_t const zero = 0;
    auto keyboard = std::make_unique<RecordingKeyboard>();
    auto sharing = std::make_unique<RecordingKeyboard>();
    ASSERT_TRUE(keyboard->Open(&zero, nullptr));
    ASSERT_TRUE(sharing->Open(&zero, nullptr));
    ScriptedKeyboardHandle* handle = HandleOf(*keyboard);
    bool firstGone = false;
    bool secondGone = false;
    RecordingFilter first(1, nullptr);
    RecordingFilter second(2, nullptr);
    first.destroyed = &firstGone;
    second.destroyed = &secondGone;
    handle->AddFilter(&first);
    handle->AddFilter(&second);

    keyboard.reset();
    // The other keyboard still holds the handle, so this close leaves the filters installed.
    EXPECT_TRUE(handle->HasFilter(&first));
    // The handle is deleted here, so the local pointer must not be used any more; the checks below
    // look at the flags and the engine's counter instead.
    sharing.reset();
    EXPECT_FALSE(firstGone);
    EXPECT_FALSE(secondGone);
    EXPECT_EQ(m_engine->keyboardDeletes, 1);
    first.destroyed = nullptr;
    second.destroyed = nullptr;
}

// Calls the engine directly, where an open without index or name succeeds; refusing such a request
// is the system's rule. Each handle goes back through the delete of its own kind before the engine
// is destroyed.
TEST_F(InputDeviceSystemTest, TheBaseEngineMakesInertHandles)
{
    InputDeviceEngine* plain = CreateInputDeviceEngine(nullptr);
    KeyboardHandle* keyboard = plain->OpenKeyboard(nullptr, nullptr);
    MouseHandle* mouse = plain->OpenMouse(nullptr, nullptr);
    JoystickHandle* joystick = plain->OpenJoystick(nullptr, nullptr);
    EXPECT_EQ(keyboard->GetDeviceKind(), 1);
    EXPECT_EQ(mouse->GetDeviceKind(), 2);
    EXPECT_EQ(joystick->GetDeviceKind(), 3);
    EXPECT_TRUE(keyboard->IsKeyUp(0x1E));
    EXPECT_FALSE(keyboard->IsKeyDown(0x1E));
    EXPECT_EQ(keyboard->GetKeyCode(0x9C), 0x9Cu);
    EXPECT_TRUE(mouse->IsButtonUp(0));
    EXPECT_EQ(mouse->GetPosition(true), Point(0, 0));
    EXPECT_TRUE(joystick->IsButtonUp(0));
    EXPECT_EQ(joystick->GetPovDirection(0), -1);
    // The base handle's GetName returns true but leaves the string as it was, unlike the scripted
    // keyboard, which returns false when it has no name.
    String text("kept");
    EXPECT_TRUE(keyboard->GetName(text));
    EXPECT_STREQ(text.CStr(), "kept");
    EXPECT_TRUE(plain->DeleteKeyboard(keyboard));
    EXPECT_TRUE(plain->DeleteMouse(mouse));
    EXPECT_TRUE(plain->DeleteJoystick(joystick));
    DestroyResourceEngine(plain);
}

// Visitors are applied to the mouse directly, without system or handle. The movement (5, 0, -120)
// gives calls for axes 0 and 2 only, since axis 1 has a delta of zero.
TEST_F(InputDeviceSystemTest, TheMouseHearsOnlyTheAxesThatMoved)
{
    RecordingMouse mouse;
    MouseAxisEnumerator(5, 0, -120).Visit(&mouse);
    MouseButtonEnumerator(1, true).Visit(&mouse);
    MouseButtonEnumerator(1, false).Visit(&mouse);
    EXPECT_EQ(mouse.heard, (std::vector<std::string> { "axis 0 5", "axis 2 -120", "down 1", "up 1" }));
    // A keyboard is passed over by the mouse's visitors, and the other way round.
    RecordingKeyboard keyboard;
    MouseAxisEnumerator(1, 1, 1).Visit(&keyboard);
    KeyboardKeyEnumerator(2, true).Visit(&mouse);
    EXPECT_TRUE(keyboard.heard.empty());
    // Still the four entries from above, so the keyboard visitor added nothing.
    EXPECT_EQ(mouse.heard.size(), 4u);
}

}
