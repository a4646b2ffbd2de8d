/*
 * Checks how sounds are opened, shared, created and closed through the sound system, with a fake
 * engine in place of real audio. A Sound asks the system found in the test's services; the system
 * picks an engine by its id and either hands out a handle that is already open or has the engine
 * make one. The tests compare handles, reference counts, the lists of open sounds and the engine's
 * log, and read the reports that a failure leaves. The last test does without the fixture and uses
 * the plain engine.
 */
#include "framework/core/Error.h"
#include "framework/media/Sound.h"
#include "framework/media/SoundEngine.h"
#include "framework/media/SoundErrors.h"
#include "framework/media/SoundHandle.h"
#include "framework/media/SoundSearchCriterion.h"
#include "framework/media/SoundSystem.h"
#include "framework/storage/AccessStyle.h"
#include "framework/storage/File.h"
#include "framework/storage/Path.h"

#include "tests/support/MemoryStorageTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Ravo::Omk;

namespace {

// A sound that answers from what it was opened with and counts what it is asked to do.
class FakeSoundHandle : public SoundHandle {
public:
    // The path goes to the base class, whose GetPath gives it back when the fake engine logs the
    // close.
    FakeSoundHandle(ResourceEngine* engine, Path const& path, bool fileOpen, bool streaming)
        : SoundHandle(engine, path)
        , m_fileOpen(fileOpen)
        , m_streaming(streaming)
    {
    }

    // The comma counts the call first and then answers true, so a test can tell that a Sound's
    // Play reached the handle.
    bool Play() override { return ++plays, true; }
    bool IsFileOpen() override { return m_fileOpen; }
    bool IsStreaming() override { return m_streaming; }
    // Milliseconds have a value of their own, so a test that gets 1500 knows that its unit was
    // passed on; other units give 900.
    std::uint32_t GetDuration(std::uint32_t unit) override { return unit == kMilliseconds ? 1500 : 900; }

    int plays = 0;

private:
    bool m_fileOpen;
    bool m_streaming;
};

// What the fake engine was asked for, in order.
struct EngineLog {
    // Tests compare the whole list, so an unwanted call is noticed as well as a missing one.
    // Entries carry the file name without its folder, so the two a.wav files look alike here.
    std::vector<std::string> calls;
};

// Makes FakeSoundHandles on request and deletes them in CloseSound. The overrides would hide the
// other overloads of the same names in the base class, hence the using declarations.
class FakeSoundEngine : public SoundEngine {
public:
    FakeSoundEngine(std::uint32_t id, char const* name, EngineLog& log)
        : SoundEngine(id, String(name))
        , m_log(log)
    {
    }

    using SoundEngine::CreateSound;
    using SoundEngine::OpenSound;

    SoundHandle* OpenSound(Path const& path, bool keepFileOpen, bool streaming) override
    {
        // The request is logged before refuseOpen is looked at, so a refused open leaves an entry
        // too.
        m_log.calls.push_back("open " + std::string(path.m_name.CStr()));
        return refuseOpen ? nullptr : new FakeSoundHandle(this, path, keepFileOpen, streaming);
    }
    SoundHandle* CreateSound() override
    {
        m_log.calls.push_back("create");
        return new FakeSoundHandle(this, Path(), false, false);
    }
    SoundHandle* CreateSound(Path const& path) override
    {
        m_log.calls.push_back("create " + std::string(path.m_name.CStr()));
        // A created handle answers that its file is open and that it does not stream, whatever a
        // later open of the same path asks for.
        return new FakeSoundHandle(this, path, true, false);
    }
    bool CloseSound(SoundHandle* handle) override
    {
        // The path has to be read before the delete, as the handle is the only source of the name
        // for the log.
        Path path;
        handle->GetPath(path);
        m_log.calls.push_back("close " + std::string(path.m_name.CStr()));
        delete handle;
        // The handle is deleted even when the close is refused. The false answer stands for an
        // error during the close and does not mean that the sound is still open.
        return !refuseClose;
    }

    // Switches with which a test makes the next opens or closes fail; they stay in force until the
    // test changes them back.
    bool refuseOpen = false;
    bool refuseClose = false;

private:
    // Held by reference, so the log has to be there for as long as the engine can still open or
    // close a sound.
    EngineLog& m_log;
};

// Two ids that differ from each other, so that a test with two engines can ask for one of them.
constexpr std::uint32_t kFakeId = 0x1010007;
constexpr std::uint32_t kOtherId = 0x1010008;

class SoundSystemTest : public MemoryStorageTest {
protected:
    SoundSystemTest()
    {
        // Both folders hold a file of the same name, so that two paths can differ in the directory
        // alone.
        m_hd0->AddFolder("Sounds").AddFile("a.wav", Bytes(4));
        m_hd0->AddFolder("Other").AddFile("a.wav", Bytes(4));
        m_sounds = CreateSoundSystem(nullptr);
        m_engine = new FakeSoundEngine(kFakeId, "Fake Sound Engine", m_log);
        // Given an engine, CreateSoundEngine works on that one; with null, as in the last test, it
        // makes a plain one. This comes before the engine is added to the system.
        EXPECT_TRUE(CreateSoundEngine(m_engine));
        EXPECT_TRUE(m_sounds->AddEngine(m_engine));
        m_services.SetSoundSystem(m_sounds);
    }

    ~SoundSystemTest() override
    {
        // The system is destroyed while m_log still exists, since members go only after this body
        // has run. A sound closed at this point could still be logged.
        DestroyResourceSystem(m_sounds);
        m_services.SetSoundSystem(nullptr);
    }

    SoundSystem* m_sounds = nullptr;
    FakeSoundEngine* m_engine = nullptr;
    EngineLog m_log;
};

// The rows differ in one property at most. A shared sound shows as one handle with two references,
// one entry in each list and one engine call; otherwise there are two handles with one reference
// each and two of everything else. Letter case counts as a difference, so a.wav and A.wav are two
// sounds.
TEST_F(SoundSystemTest, ASoundIsSharedOnlyByTheSamePathTextDirectoryAndFlags)
{
    struct Open {
        char const* path;
        bool keepFileOpen;
        bool streaming;
    };
    struct Row {
        char const* name;
        Open first;
        Open second;
        bool shared;
    };
    Row const rows[] = {
        { "same path and flags", { "HD0:/Sounds/a.wav", false, true }, { "HD0:/Sounds/a.wav", false, true }, true },
        { "other streaming flag", { "HD0:/Sounds/a.wav", false, true }, { "HD0:/Sounds/a.wav", false, false }, false },
        { "other keep-open flag", { "HD0:/Sounds/a.wav", false, true }, { "HD0:/Sounds/a.wav", true, true }, false },
        { "other letter case", { "HD0:/Sounds/a.wav", false, true }, { "HD0:/Sounds/A.wav", false, true }, false },
        { "other folder", { "HD0:/Sounds/a.wav", false, true }, { "HD0:/Other/a.wav", false, true }, false },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        Path const firstPath = ParsedPath(row.first.path);
        Path const secondPath = ParsedPath(row.second.path);
        {
            // Both Sounds close at the end of this block, so the lists can be checked for
            // leftovers right after it.
            Sound first;
            Sound second;
            ASSERT_TRUE(first.Open(firstPath, row.first.keepFileOpen, row.first.streaming, SoundSystem::kId));
            ASSERT_TRUE(second.Open(secondPath, row.second.keepFileOpen, row.second.streaming, SoundSystem::kId));
            EXPECT_EQ(first.GetSoundHandle() == second.GetSoundHandle(), row.shared);
            EXPECT_EQ(first.GetSoundHandle()->ReferenceCount(), row.shared ? 2U : 1U);
            EXPECT_EQ(m_sounds->OpenSounds().size(), row.shared ? 1U : 2U);
            EXPECT_EQ(m_engine->OpenSounds().size(), row.shared ? 1U : 2U);
            // Counted while both Sounds are open, because closing them adds entries of its own.
            EXPECT_EQ(m_log.calls.size(), row.shared ? 1U : 2U);
        }
        EXPECT_TRUE(m_sounds->OpenSounds().empty());
        EXPECT_TRUE(m_engine->OpenSounds().empty());
        // Removes this row's opens and closes, so that the next row counts from zero.
        m_log.calls.clear();
    }
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(SoundSystemTest, ASharedSoundPlaysForBothAndClosesAfterTheLast)
{
    Path const path = ParsedPath("HD0:/Sounds/a.wav");
    auto first = std::make_unique<Sound>();
    auto second = std::make_unique<Sound>();
    ASSERT_TRUE(first->Open(path, false, true, SoundSystem::kId));
    // The first Sound asked for any engine and this one names the fake by its id. Both lead to the
    // same engine, so with equal path and flags they get the same handle.
    ASSERT_TRUE(second->Open(path, false, true, kFakeId));
    // The cast holds because the fake engine is the only one added and makes no other kind of
    // handle.
    auto* handle = static_cast<FakeSoundHandle*>(second->GetSoundHandle());
    EXPECT_TRUE(first->Play());
    EXPECT_TRUE(second->Play());
    EXPECT_EQ(handle->plays, 2);
    // Dropping one of two users takes the count from 2 to 1 and must not reach the engine; the log
    // below therefore still has the open alone.
    first.reset();
    EXPECT_EQ(handle->ReferenceCount(), 1U);
    EXPECT_EQ(m_log.calls, (std::vector<std::string> { "open a.wav" }));
    EXPECT_TRUE(second->Play());
    EXPECT_EQ(handle->plays, 3);
    EXPECT_EQ(second->GetDuration(SoundHandle::kMilliseconds), 1500U);
    Path back;
    EXPECT_TRUE(second->GetPath(back));
    EXPECT_TRUE(SamePath(back, path));
    // With the last user gone the handle is deleted, so the pointer in handle must not be used
    // from here on.
    second.reset();
    EXPECT_EQ(m_log.calls, (std::vector<std::string> { "open a.wav", "close a.wav" }));
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(SoundSystemTest, AnOpenFileIsTakenAsItsPath)
{
    File file;
    ASSERT_TRUE(file.Open(ParsedPath("HD0:/Sounds/a.wav"), AccessStyle(), false));
    Sound fromFile;
    Sound fromPath;
    // Opened through the File first and through the path next, with equal flags. One handle and
    // one engine call show that the system looked up the file's path and did not treat the File as
    // another source.
    ASSERT_TRUE(fromFile.Open(file, true, false, SoundSystem::kId));
    ASSERT_TRUE(fromPath.Open(ParsedPath("HD0:/Sounds/a.wav"), true, false, SoundSystem::kId));
    EXPECT_EQ(fromFile.GetSoundHandle(), fromPath.GetSoundHandle());
    EXPECT_EQ(m_log.calls, (std::vector<std::string> { "open a.wav" }));
}

TEST_F(SoundSystemTest, CreationsMakeNewSoundsThatOpensDoNotShare)
{
    // This file is not on the drive, which does not matter here, as the fake engine never looks at
    // the storage.
    Path const path = ParsedPath("HD0:/Sounds/new.wav");
    Sound empty;
    Sound file;
    Sound again;
    Sound opened;
    ASSERT_TRUE(empty.Create(SoundSystem::kId));
    ASSERT_TRUE(file.Create(path, SoundSystem::kId));
    ASSERT_TRUE(again.Create(path, SoundSystem::kId));
    // The same path once more, now by an open. It gets a handle of its own although two created
    // sounds with that path are in the list, so all four stay separate.
    ASSERT_TRUE(opened.Open(path, false, true, SoundSystem::kId));
    EXPECT_NE(file.GetSoundHandle(), again.GetSoundHandle());
    EXPECT_NE(file.GetSoundHandle(), opened.GetSoundHandle());
    EXPECT_EQ(m_log.calls, (std::vector<std::string> { "create", "create new.wav", "create new.wav", "open new.wav" }));
    EXPECT_EQ(m_sounds->OpenSounds().size(), 4U);
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(SoundSystemTest, EveryForwarderWithoutAHandleReportsAndAnswersNothing)
{
    Sound closed;
    Sound open;
    ASSERT_TRUE(open.Open(ParsedPath("HD0:/Sounds/a.wav"), false, true, SoundSystem::kId));
    Path path;
    // Each row gives true if the call answered anything but false or zero, so one check serves
    // calls of different result types.
    struct Row {
        char const* name;
        std::function<bool()> answersSomething;
    };
    Row const rows[] = {
        { "Play", [&] { return closed.Play(); } },
        { "Pause", [&] { return closed.Pause(); } },
        { "Stop", [&] { return closed.Stop(true); } },
        { "Rewind", [&] { return closed.Rewind(); } },
        { "GoToEnd", [&] { return closed.GoToEnd(); } },
        { "Position set", [&] { return closed.Position(5, 1); } },
        { "Position", [&] { return closed.Position(1) != 0; } },
        { "IsAtStart", [&] { return closed.IsAtStart(); } },
        { "IsAtEnd", [&] { return closed.IsAtEnd(); } },
        { "IsPlaying", [&] { return closed.IsPlaying(); } },
        { "Idle", [&] { return closed.Idle(), false; } },
        { "SetLooping", [&] { return closed.SetLooping(true, 0, 0, 1); } },
        { "IsLooping", [&] { return closed.IsLooping(); } },
        { "SetActive", [&] { return closed.SetActive(true); } },
        { "IsActive", [&] { return closed.IsActive(); } },
        { "Balance set", [&] { return closed.Balance(0.5F); } },
        { "Balance", [&] { return closed.Balance() != 0.0F; } },
        { "GetFrameCount", [&] { return closed.GetFrameCount() != 0; } },
        { "GetDuration", [&] { return closed.GetDuration(1) != 0; } },
        { "Volume set", [&] { return closed.Volume(200); } },
        { "Volume", [&] { return closed.Volume() != 0; } },
        { "InsertSegment", [&] { return closed.InsertSegment(open, 0, 0, 10, 1); } },
        { "Append", [&] { return closed.Append(open); } },
        { "InsertSegment from a closed source", [&] { return open.InsertSegment(closed, 0, 0, 10, 1); } },
        { "Append of a closed source", [&] { return open.Append(closed); } },
        { "IsStreaming", [&] { return closed.IsStreaming(); } },
        { "IsFileOpen", [&] { return closed.IsFileOpen(); } },
        { "GetPath", [&] { return closed.GetPath(path); } },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(row.answersSomething());
        // TakeReports also empties the list, so each row must leave exactly this one report. It is
        // the only result that the Idle row can show, since Idle returns nothing and its lambda
        // always gives false.
        EXPECT_TRUE(m_services.TakeReports({ { ResourceSystemError::kNoHandle, "Sound" } }));
    }
}

TEST_F(SoundSystemTest, OpeningTwiceOrWithoutASystemOrEngineFails)
{
    Path const path = ParsedPath("HD0:/Sounds/a.wav");
    Sound sound;
    ASSERT_TRUE(sound.Open(path, false, true, SoundSystem::kId));
    SoundHandle* first = sound.GetSoundHandle();
    // Another file is named here, so if the refused open had replaced the handle, the comparison
    // with first below would notice it.
    EXPECT_FALSE(sound.Open(ParsedPath("HD0:/Other/a.wav"), false, true, SoundSystem::kId));
    EXPECT_FALSE(sound.Create(SoundSystem::kId));
    EXPECT_TRUE(m_services.TakeReports({ { ResourceSystemError::kAlreadyOpen }, { ResourceSystemError::kAlreadyOpen } }));
    EXPECT_EQ(sound.GetSoundHandle(), first);

    m_services.SetSoundSystem(nullptr);
    Sound orphan;
    EXPECT_FALSE(orphan.Open(path, false, true, SoundSystem::kId));
    EXPECT_TRUE(m_services.TakeReports({ { ResourceSystemError::kNoSystem } }));

    SoundSystem* bare = CreateSoundSystem(nullptr);
    m_services.SetSoundSystem(bare);
    // A system without engines leaves two reports per attempt: its own with its name, then that of
    // the Sound. The open and the create together make the four reports below.
    EXPECT_FALSE(orphan.Open(path, false, true, SoundSystem::kId));
    EXPECT_FALSE(orphan.Create(SoundSystem::kId));
    EXPECT_TRUE(m_services.TakeReports({ { ResourceSystemError::kNoEngine, "Sound System" },
        { ResourceSystemError::kOpenFailed }, { ResourceSystemError::kNoEngine, "Sound System" },
        { ResourceSystemError::kOpenFailed } }));
    EXPECT_FALSE(orphan.HasHandle());
    // orphan has no handle at this point, so no sound refers to the bare system when it goes.
    DestroyResourceSystem(bare);
    m_services.SetSoundSystem(m_sounds);
    // A failed open leaves the Sound free to be opened again.
    EXPECT_TRUE(orphan.Open(path, false, true, SoundSystem::kId));
}

TEST_F(SoundSystemTest, TheEngineIdPicksTheEngine)
{
    // Declared before the Sounds and so destroyed after them: closing chosen at the end of the
    // test still writes to this log.
    EngineLog otherLog;
    auto* other = new FakeSoundEngine(kOtherId, "Other Sound Engine", otherLog);
    ASSERT_TRUE(CreateSoundEngine(other));
    ASSERT_TRUE(m_sounds->AddEngine(other));
    Path const path = ParsedPath("HD0:/Sounds/a.wav");
    Sound any;
    Sound chosen;
    Sound foreign;
    // The three opens use different flags, so none could be met by a handle that is already open.
    // SoundSystem::kId accepts any engine and gives the one that was added first.
    ASSERT_TRUE(any.Open(path, false, false, SoundSystem::kId));
    ASSERT_TRUE(chosen.Open(path, false, true, kOtherId));
    EXPECT_EQ(any.GetSoundHandle()->Engine(), m_engine);
    EXPECT_EQ(chosen.GetSoundHandle()->Engine(), other);
    // Neither engine has this id, and the system does not fall back to another one.
    EXPECT_FALSE(foreign.Open(path, true, true, 0x2020001));
    EXPECT_TRUE(m_services.TakeReports({ { ResourceSystemError::kNoEngine, "Sound System" }, { ResourceSystemError::kOpenFailed } }));
}

TEST_F(SoundSystemTest, EngineFailuresAreReportedWithTheirCodes)
{
    Path const path = ParsedPath("HD0:/Sounds/a.wav");
    m_engine->refuseOpen = true;
    Sound sound;
    EXPECT_FALSE(sound.Open(path, false, true, SoundSystem::kId));
    auto const reports = m_services.Reports();
    ASSERT_FALSE(reports.empty());
    // Reports come from the inside out: the engine's own code is first and that of the Sound's
    // open is last. The ones between them are not checked here.
    EXPECT_EQ(reports.front(), RecordedReport(SoundEngineError::kOpenFailed));
    EXPECT_EQ(reports.back(), RecordedReport(ResourceSystemError::kOpenFailed));
    EXPECT_TRUE(m_sounds->OpenSounds().empty());
    m_services.ClearReports();

    m_engine->refuseOpen = false;
    m_engine->refuseClose = true;
    ASSERT_TRUE(sound.Open(path, false, true, SoundSystem::kId));
    SoundHandle* handle = sound.GetSoundHandle();
    // The handle is taken off the Sound and closed directly, so that the result of the close can
    // be seen. Without this the Sound would still hold the handle after it was deleted.
    sound.Attach(nullptr);
    EXPECT_FALSE(m_sounds->Close(handle, &sound));
    auto const closeReports = m_services.Reports();
    ASSERT_FALSE(closeReports.empty());
    EXPECT_EQ(closeReports.front(), RecordedReport(SoundEngineError::kCloseFailed));
    // The handle is gone all the same.
    EXPECT_TRUE(m_sounds->OpenSounds().empty());
    EXPECT_TRUE(m_engine->OpenSounds().empty());
}

TEST_F(SoundSystemTest, AnOpenThatNamesNothingIsRefused)
{
    // A criterion with neither a file nor a path. The system and the engine both refuse it, so
    // calling the engine directly does not get round the check.
    SoundSearchCriterion nothing;
    EXPECT_EQ(m_sounds->Open(nothing, nullptr), nullptr);
    EXPECT_TRUE(m_services.TakeReports({ { SoundSystemError::kNoFileOrPath } }));
    EXPECT_EQ(m_engine->NewHandle(nothing, nullptr), nullptr);
    EXPECT_TRUE(m_services.TakeReports({ { SoundSystemError::kNoFileOrPath } }));
}

TEST(SoundEngineTest, ThePlainEngineMakesPlainSoundsThatAnswerNothing)
{
    TestServices services;
    SoundSystem* system = CreateSoundSystem(nullptr);
    SoundEngine* engine = CreateSoundEngine(nullptr);
    ASSERT_NE(system, nullptr);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(system->Name().Compare("Sound System"), 0);
    EXPECT_EQ(engine->Name().Compare("Sound Engine"), 0);
    // The plain engine's own id is the value that elsewhere asks for any engine.
    EXPECT_EQ(engine->Id(), SoundSystem::kId);
    ASSERT_TRUE(system->AddEngine(engine));
    services.SetSoundSystem(system);
    {
        // The Sound has to close before the system is destroyed, hence the inner block.
        Sound sound;
        ASSERT_TRUE(sound.Create(SoundSystem::kId));
        // The plain handle refuses to play but leaves no report, unlike a Sound without a handle,
        // which reports kNoHandle.
        EXPECT_FALSE(sound.Play());
        EXPECT_EQ(sound.Balance(), 0.0F);
        // Without a time scale of its own the plain handle converts one to one, so 1234 stays 1234
        // both ways.
        EXPECT_EQ(sound.GetSoundHandle()->TimeToMilliseconds(1234), 1234U);
        EXPECT_EQ(sound.GetSoundHandle()->MillisecondsToTime(1234), 1234U);
    }
    EXPECT_TRUE(system->OpenSounds().empty());
    EXPECT_TRUE(services.ReportsAre({}));
    DestroyResourceSystem(system);
    services.SetSoundSystem(nullptr);
}

}
