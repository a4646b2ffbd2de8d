/*
 * Checks how a timer control turns elapsed time into "Tick" messages to its parent screen. Make
 * writes a section to an in-memory file, loads it as a script and lets the factory build the
 * control; Send then passes it messages. No real time is waited for: AdvanceAndPoll moves the
 * fixture's clock and polls, and the ticks sent in that poll land in the screen's log. Ticks
 * counts and empties that log, so each count covers the time since the previous one.
 */
#include "controls/TimerControl.h"

#include "engine/MessengerError.h"
#include "engine/MessengerFactory.h"
#include "engine/Script.h"
#include "framework/core/Win32HighTimerHandle.h"
#include "framework/core/Win32LowTimerHandle.h"
#include "framework/core/Win32StandardTimerHandle.h"
#include "framework/storage/Path.h"
#include "tests/engine/RecordingMessenger.h"
#include "tests/support/MemoryDataFolder.h"
#include "tests/support/TimerFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using Ravo::Omk::Path;
using Ravo::Omk::RecordedReport;
using Ravo::Omk::String;
using Ravo::Omk::TimerSystem;

namespace {

// The screen that the timer sends to: it logs what it handles and runs the test's action on
// each "Tick".
class Screen : public RecordingMessenger {
public:
    explicit Screen(MessageLog& log)
        : RecordingMessenger("Screen", nullptr, log)
    {
    }

    // The message is logged before the action runs, so a tick whose action stops the timer is
    // still counted. The result is the base class's and the action cannot change it.
    bool HandleMessage(Fragment const& message, Messenger* sender) override
    {
        bool const handled = RecordingMessenger::HandleMessage(message, sender);
        if (onTick && message.Text().EqualsNoCase(SubString(String("Tick"))))
            onTick();
        return handled;
    }

    // May stay empty: HandleMessage tests it first, since calling an empty std::function throws.
    std::function<void()> onTick;
};

class TimerControlTest : public Ravo::Omk::TimerFixture {
protected:
    // The timer goes before the script it was made from, and both go before the base fixture is
    // torn down.
    ~TimerControlTest() override
    {
        m_timer.reset();
        m_script.reset();
    }

    // The control "Timer" made by the factory from the section's keys; null when it is not
    // made.
    TimerControl* Make(std::string const& keys)
    {
        // The old timer was built on the old script, so it is destroyed before that script is
        // replaced further down. A pointer from an earlier Make is invalid from here on.
        m_timer.reset();
        // The keys are appended as they stand, so each has to bring its own line end.
        m_files.Put("screen.ini", "[Timer]\r\nClass = TimerControl\r\n" + keys);
        m_script = std::make_unique<Script>();
        Path path;
        EXPECT_TRUE(path.Parse(String("HD0:/Data/screen.ini")));
        EXPECT_TRUE(m_script->Load(path, true));
        Messenger* const object = MessengerFactory::CreateFromScript(String("Timer"), &m_screen, m_script.get());
        // Ownership is taken before the cast, so an object of another class would still be freed.
        // The caller gets a borrowed pointer.
        m_timer.reset(object);
        return dynamic_cast<TimerControl*>(object);
    }

    // Needs a Make that succeeded, since m_timer is used without a check.
    bool Send(char const* message) { return m_timer->HandleMessage(MessageOf(message), &m_screen); }

    // The number of "Tick"s the screen got since the last call.
    std::size_t Ticks()
    {
        // A log line holds the receiver, the message and the sender; each match adds 1. Clearing
        // drops the other lines as well.
        std::size_t ticks = 0;
        for (std::string const& line : m_log.handled)
            ticks += line == "Screen Tick Timer";
        m_log.handled.clear();
        return ticks;
    }

    Ravo::Omk::MemoryDataFolder m_files{m_services};
    // Declared before m_screen, which is constructed with a reference to it.
    MessageLog m_log;
    Screen m_screen{m_log};
    std::unique_ptr<Script> m_script;
    std::unique_ptr<Messenger> m_timer;
};

// 350 ms hold three periods of 100 and leave 50. The next 40 ms make 90, still short of a period,
// and 10 more complete it.
TEST_F(TimerControlTest, APollOfThreePeriodsSendsThreeTicksAndCarriesTheRest)
{
    TimerControl* const timer = Make("Interval = 100\r\n");
    ASSERT_NE(timer, nullptr);
    AdvanceAndPoll(500ms);
    EXPECT_EQ(Ticks(), 0u) << "open but not running after Init";
    ASSERT_TRUE(Send("Start"));
    AdvanceAndPoll(350ms);
    EXPECT_EQ(m_log.handled, (std::vector<std::string>{"Screen Tick Timer", "Screen Tick Timer", "Screen Tick Timer"}));
    m_log.handled.clear();
    AdvanceAndPoll(40ms);
    EXPECT_EQ(Ticks(), 0u);
    AdvanceAndPoll(10ms);
    EXPECT_EQ(Ticks(), 1u);
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(TimerControlTest, WordsPickPrecisionAndTimeScaleWithDefaultsForOthers)
{
    enum Clock { High, Standard, Low };
    struct Row {
        char const* keys;
        Clock clock;
        TimerSystem::TimeScale timeScale;
    };
    // Words match in any case, and unknown ones such as "Highest" and "Minute" give Standard and
    // MilliSecond. In the last row just the name of the first item counts: "High(Low), Low" is
    // High.
    Row const rows[] = {
        {"", Standard, TimerSystem::MilliSecond},
        {"Precision = High\r\nTimeScale = MicroSecond\r\n", High, TimerSystem::MicroSecond},
        {"Precision = low\r\nTimeScale = SECOND\r\n", Low, TimerSystem::Second},
        {"Precision = Standard\r\nTimeScale = Native\r\n", Standard, TimerSystem::Native},
        {"Precision = Highest\r\nTimeScale = Minute\r\n", Standard, TimerSystem::MilliSecond},
        {"Precision = High(Low), Low\r\nTimeScale = Second, Native\r\n", High, TimerSystem::Second},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.keys);
        TimerControl* const timer = Make(row.keys);
        ASSERT_NE(timer, nullptr);
        Ravo::Omk::TimerHandle* const handle = timer->GetTimerHandle();
        // The precision shows in the class of the handle, so the casts tell which clock was
        // opened.
        bool const rightClock = row.clock == High ? dynamic_cast<Ravo::Omk::Win32HighTimerHandle*>(handle) != nullptr
            : row.clock == Low                    ? dynamic_cast<Ravo::Omk::Win32LowTimerHandle*>(handle) != nullptr
                                                  : dynamic_cast<Ravo::Omk::Win32StandardTimerHandle*>(handle) != nullptr;
        EXPECT_TRUE(rightClock);
        EXPECT_EQ(timer->TimeScale(), row.timeScale);
        EXPECT_FALSE(timer->IsRunning());
    }

    TimerControl* const timer = Make("");
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(Send("TimeScale(Second)"));
    EXPECT_EQ(timer->TimeScale(), TimerSystem::Second);
    // An unknown word is accepted and sets the default; it does not keep the Second sent before.
    EXPECT_TRUE(Send("TimeScale(Fortnight)"));
    EXPECT_EQ(timer->TimeScale(), TimerSystem::MilliSecond);
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(TimerControlTest, IntervalZeroIsSilentUntilAnIntervalIsSent)
{
    TimerControl* const timer = Make("");
    ASSERT_NE(timer, nullptr);
    ASSERT_TRUE(Send("Start"));
    AdvanceAndPoll(10s);
    EXPECT_EQ(Ticks(), 0u);
    // The periods count from the last counted moment, here the Start: without the Reset the
    // next poll would send a hundred "Tick"s at once.
    ASSERT_TRUE(Send("Interval(100)"));
    ASSERT_TRUE(Send("Reset"));
    EXPECT_EQ(timer->Period(), 100u);
    AdvanceAndPoll(250ms);
    // 250 ms hold two whole periods; the remaining 50 ms send nothing.
    EXPECT_EQ(Ticks(), 2u);
    ASSERT_TRUE(Send("Interval"));
    EXPECT_EQ(timer->Period(), 0u) << "a missing argument is 0";
    AdvanceAndPoll(1s);
    EXPECT_EQ(Ticks(), 0u);
}

TEST_F(TimerControlTest, StopStartAndResetRestartTheCounting)
{
    TimerControl* const timer = Make("Interval = 100\r\n");
    ASSERT_NE(timer, nullptr);
    ASSERT_TRUE(Send("Start"));
    // One tick is sent and 50 ms are left over. Stop and Start have to drop them, or the 90 ms
    // after the Start would make 140 and send a tick too early.
    AdvanceAndPoll(150ms);
    EXPECT_EQ(Ticks(), 1u);

    ASSERT_TRUE(Send("Stop"));
    AdvanceAndPoll(500ms);
    EXPECT_EQ(Ticks(), 0u);
    ASSERT_TRUE(Send("Start"));
    AdvanceAndPoll(90ms);
    EXPECT_EQ(Ticks(), 0u) << "counting starts again at the Start";
    AdvanceAndPoll(10ms);
    EXPECT_EQ(Ticks(), 1u);

    // 180 ms pass around the Reset without a tick, because the 90 before it are discarded.
    AdvanceAndPoll(90ms);
    ASSERT_TRUE(Send("Reset"));
    AdvanceAndPoll(90ms);
    EXPECT_EQ(Ticks(), 0u) << "the period runs from the Reset";
    AdvanceAndPoll(10ms);
    EXPECT_EQ(Ticks(), 1u);

    ASSERT_TRUE(Send("Active(0)"));
    EXPECT_FALSE(timer->IsActive());
    AdvanceAndPoll(100ms);
    EXPECT_EQ(Ticks(), 1u) << "the active state does not touch the timer";
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(TimerControlTest, AHandlerThatStopsTheTimerGetsNoMoreTicksOfThatPoll)
{
    TimerControl* const timer = Make("Interval = 100\r\n");
    ASSERT_NE(timer, nullptr);
    // The Stop is handled inside the poll, while two of the three due ticks are still to be sent;
    // they are dropped.
    m_screen.onTick = [this] { Send("Stop"); };
    ASSERT_TRUE(Send("Start"));
    AdvanceAndPoll(350ms);
    EXPECT_EQ(Ticks(), 1u);
    EXPECT_FALSE(timer->IsRunning());
}

TEST_F(TimerControlTest, ATickThatFailsDoesNotStopTheRest)
{
    ASSERT_NE(Make("Interval = 100\r\n"), nullptr);
    // Makes the screen refuse each "Tick". The refused ones are still logged, which is why Ticks
    // finds all three.
    m_screen.Fail("Tick");
    ASSERT_TRUE(Send("Start"));
    AdvanceAndPoll(300ms);
    EXPECT_EQ(Ticks(), 3u);
    RecordedReport const handling{MessengerError::kHandlingFailed, "\"Screen\""};
    RecordedReport const list{MessengerError::kListHandlingFailed, "\"Screen\""};
    RecordedReport const sending{MessengerError::kSendingFailed, "\"Timer\""};
    // Each failed tick leaves the same three reports, from the screen's handler outwards to the
    // timer's send, so three ticks give nine in this order.
    EXPECT_TRUE(m_services.TakeReports({handling, list, sending, handling, list, sending, handling, list, sending}));
}

// 100 ms at a period of 10 are counted as ten ticks, which TakeTicks hands over, yet no message
// reaches the screen even though it is the parent.
TEST_F(TimerControlTest, AControlWithoutScriptSendsNothing)
{
    std::unique_ptr<Messenger> object(CreateTimerControl(String("Bare"), &m_screen, nullptr));
    auto* const timer = dynamic_cast<TimerControl*>(object.get());
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->SetPeriod(10));
    EXPECT_TRUE(timer->Start());
    AdvanceAndPoll(100ms);
    EXPECT_EQ(timer->TakeTicks(), 10u);
    EXPECT_TRUE(m_log.handled.empty());
}

TEST_F(TimerControlTest, WithoutATimerSystemTheControlIsNotMade)
{
    // The system has to be gone before Make, as the control opens its timer while it is being
    // made. It is put back right after, before the fixture is torn down.
    m_services.SetTimerSystem(nullptr);
    EXPECT_EQ(Make("Interval = 100\r\n"), nullptr);
    m_services.SetTimerSystem(m_system);
    std::vector<RecordedReport> const& reports = m_services.Reports();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports[reports.size() - 2].code, MessengerError::kGeneralFailure);
    m_services.ClearReports();
}

}
