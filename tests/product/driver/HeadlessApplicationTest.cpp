/*
 * Runs the demo title from start to exit code without a user and judges the run by the trace it
 * prints. The fixture installs the title on temporary drives, so a test can alter a script or
 * configuration file there before the run. A test constructs a CollectingApplication first and
 * then calls Run, which goes through the same RunApplication as the program; the application
 * gathers the printed lines and can ask the showcase window to close. The tests then compare the
 * trace, whole or in part, and the exit code.
 */
#include "product/driver/HeadlessApplication.h"

#include "framework/core/Win32Application.h"
#include "tests/support/TemporaryDrives.h"

#include <plat/codepage.h>
#include <plat/test.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using Ravo::Omk::String;

namespace {

// A headless run that keeps its trace, in UTF-8 as the program prints it.
class CollectingApplication : public HeadlessApplication {
public:
    CollectingApplication()
        : HeadlessApplication(String("Vorlund"))
    {
    }
    // The length is passed on explicitly, so the text does not end at an embedded null. Each line
    // gets one "\n", which the expected traces rely on.
    void Print(String const& line) override
    {
        trace += plat::AnsiToUtf8(std::string(line.CStr(), line.Length())) + "\n";
    }

    // Asks the showcase's window to close once that many frames have run; 0: never.
    void RunFrame() override
    {
        // The frame's own work comes first, so a request made after frame 2 can take effect in a
        // later frame at the earliest. The count is raised before the comparison, so a closeAfter
        // of 0 does not match the first frame, and the equality sends the request once.
        HeadlessApplication::RunFrame();
        if (++frames == closeAfter)
            plat::test::RequestClose(GetShowcase().Window());
    }

    std::string trace;
    std::uint32_t frames = 0;
    std::uint32_t closeAfter = 0;
};

// The demo title on fresh drives: its installed files on the fixed drive C: with the
// generated media and the temporary folder, its disc in the CD-ROM drive D:.
class HeadlessApplicationTest : public testing::Test {
protected:
    // Both drives are filled before Apply puts them into effect. The title is copied rather than
    // used in place, so the changes a test makes do not reach the demo folder.
    HeadlessApplicationTest()
    {
        fs::path const demo = VORLUND_DEMO_FOLDER;
        m_installed = m_drives.Add('C', "fixed");
        fs::copy(demo / "Installed", m_installed, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::create_directories(m_installed / "Temp");
        fs::create_directories(m_installed / "Media");
        for (char const* name : { "Showcase.mov", "Tone.wav", "Picture.bmp" })
            fs::copy_file(fs::path(VORLUND_SHOWCASE_MEDIA) / name, m_installed / "Media" / name,
                fs::copy_options::overwrite_existing);
        fs::copy(demo / "Disc", m_drives.Add('D', "cdrom"), fs::copy_options::recursive);
        m_drives.Apply();
    }

    // Runs the application as the program entry does, with that command line; its exit code.
    int Run(char const* commandLine = "Vorlund")
    {
        Ravo::Omk::StartValues() = { reinterpret_cast<HINSTANCE>(0x400000), nullptr, 5 };
        Ravo::Omk::BasicVector<String> arguments;
        // The whole command line travels as a single argument, program name, quotes and switches
        // included; it is not split here.
        arguments.push_back(String(commandLine));
        // The application is not passed in, so one must already be constructed when Run is called.
        return Ravo::Omk::RunApplication(arguments);
    }

    // Replaces the first occurrence of a text in a file of the installed title.
    void Change(char const* file, std::string const& from, std::string const& to)
    {
        std::string text = ReadTestFile(m_installed / file);
        auto const at = text.find(from);
        // A text that is not found would otherwise make replace throw. The assertion leaves only
        // this function, with the file unchanged, and the calling test goes on as failed.
        ASSERT_NE(at, std::string::npos) << from;
        WriteTestFile(m_installed / file, text.replace(at, from.size(), to));
    }

    TemporaryDrives m_drives;
    fs::path m_installed;
};

// The trace must equal the stored one in full, so a change to any traced line needs a new stored
// trace.
TEST_F(HeadlessApplicationTest, TheDemoTitleRunsThroughItsScreensToItsEnd)
{
    CollectingApplication application;
    EXPECT_EQ(Run(), 0);
    fs::path const golden = fs::path(VORLUND_DRIVER_TEST_FOLDER) / "demo-title.trace";
    EXPECT_EQ(application.trace, ReadTestFile(golden)) << "the trace of the run:\n" << application.trace;
}

TEST_F(HeadlessApplicationTest, AnEventWithoutATransitionEndsInTheBuiltInEndStateAfterAReport)
{
    // No transition waits for the changed event. The run reports an error and still exits with 0,
    // because the built-in end state counts as an end.
    Change("Scripts/Title.ini", "Progress(2)", "Progress(7)");
    CollectingApplication application;
    EXPECT_EQ(Run(), 0);
    std::string const& trace = application.trace;
    EXPECT_NE(trace.find("end\n  error MessengerError::kGeneralFailure\n  the graph ends in its built-in end state\n"),
              std::string::npos)
        << trace;
}

TEST_F(HeadlessApplicationTest, ARunThatCannotStartOrNeverEndsFails)
{
    // The traced text has two uses: it must occur in the trace, and its beginning decides which
    // exit code is expected.
    struct Row {
        char const* name;
        char const* file;
        char const* from;
        char const* to;
        char const* traced;
    };
    Row const rows[] = {
        {"an event for a control of no screen", "replay.ini", "Event = Back", "Event = Nobody",
         "no end state after 200 updates"},
        {"a screen whose open action fails", "Scripts/Title.ini", "OpenAction = Message(Relay(GetVar(SoundIs, Sound(Options))))",
         "OpenAction = Message(Nowhere(Play))", "the graph ends in its built-in end state"},
        {"a start screen whose open action fails", "Scripts/Title.ini", "OpenAction = SetVar(Sound(Options), on)",
         "OpenAction = Message(Nowhere(Play))", "error StateGraphError::kStartFailed"},
        {"a graph that names no section", "config.ini", "Graph = Title", "Graph = Nowhere",
         "error MessengerFactoryError::kNoClassKey \"HD0:/config.ini\",\"Nowhere\""},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one installed title, so the original text is kept and written back after
        // the run. Otherwise a later row would also carry the earlier changes.
        std::string const original = ReadTestFile(m_installed / row.file);
        Change(row.file, row.from, row.to);
        // A new application for each row starts with an empty trace; a message left from an
        // earlier run could satisfy the search.
        CollectingApplication application;
        int const code = Run();
        // Of the four rows only the second, whose traced text starts with "the graph ends",
        // expects 0; the others expect 2.
        EXPECT_NE(application.trace.find(row.traced), std::string::npos) << application.trace;
        // Only a built-in end is an orderly one.
        EXPECT_EQ(code, std::string(row.traced).starts_with("the graph ends") ? 0 : 2);
        WriteTestFile(m_installed / row.file, original);
    }
}

TEST_F(HeadlessApplicationTest, ClosingTheShowcaseWindowEndsTheRunAndUntilClosedWaitsForIt)
{
    // The two rows with "--until-closed" close at frames 30 and 8, well after the graph's end, so
    // the run has to outlast it. The row without the switch closes at frame 2, before the graph
    // can end. The quoted path shows that the switch is also found after such a program name.
    struct Row {
        char const* commandLine;
        std::uint32_t closeAfter;
        bool graphEnds;
    };
    // The graph ends in the fifth frame.
    Row const rows[] = {
        { "Vorlund --until-closed", 30, true },
        { "Vorlund", 2, false },
        { "\"C:\\Vorlund.exe\" --until-closed", 8, true },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.commandLine);
        CollectingApplication application;
        application.closeAfter = row.closeAfter;
        EXPECT_EQ(Run(row.commandLine), 0);
        std::string const& trace = application.trace;
        EXPECT_EQ(trace.find("the graph ends in Bye") != std::string::npos, row.graphEnds) << trace;
        EXPECT_NE(trace.find("end\n  the showcase window was closed\n"), std::string::npos) << trace;
        // Closing the window is an ordinary end: exit code 0 and no error in the trace.
        EXPECT_EQ(trace.find("error"), std::string::npos) << trace;
        // The request passes the window's system command, then its close.
        EXPECT_LE(application.frames, row.closeAfter + 2);
        // The lower bound shows that the run did not stop early, for example with the graph when
        // the close comes only at frame 30.
        EXPECT_GE(application.GetShowcase().Frames(), row.closeAfter);
    }
}

}
