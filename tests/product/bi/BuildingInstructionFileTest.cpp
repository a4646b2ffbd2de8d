/*
 * Checks how a building instruction is found, read and refused. The identifier and path tests
 * stand alone; the others write a file into a shared folder in memory, load it with a new
 * instruction and look at the steps, the reports and the movie display's log. A load turns the
 * identifier into a file name, reads the file's tokens into steps and then attaches the first
 * step's movie, so it can fail at each of these stages. A failed load may leave the steps read so
 * far, which is why the tables count them for failures too.
 */
#include "engine/MessengerError.h"
#include "product/bi/BuildingStep.h"
#include "product/bi/RavoSharedBuildingInstructionIdent.h"
#include "tests/product/bi/BuildingInstructionFixture.h"

#include <string>
#include <vector>

using Ravo::Omk::String;

namespace {

// Accepted lengths are 19 and then every five characters more: the "-9999" row has 24, the one
// ending in "xabcdefghi" 29, and both lose their tail when formatted. The row with "00045" has 20
// and is refused. The short rows of 4, 9 and 14 characters also end on a full group but have too
// few groups, and a sign does not count as a digit.
TEST(RavoSharedBuildingInstructionIdentTest, ParsesFourGroupsOfFourDigitsAndFormatsThemBack)
{
    struct Case {
        char const* text;
        bool accepted;
        char const* formatted;
    };
    for (Case const& c : {
             Case { "0001-0002-0003-0004", true, "0001-0002-0003-0004" },
             Case { "1234-0000-0007-0042", true, "1234-0000-0007-0042" },
             Case { "9999-9999-9999-9999", true, "9999-9999-9999-9999" },
             // Whatever follows the fourth group, in a text of 24, 29, ... characters.
             Case { "0001-0002-0003-0004-9999", true, "0001-0002-0003-0004" },
             Case { "0001-0002-0003-0004xabcdefghi", true, "0001-0002-0003-0004" },
             Case { "0001-0002-0003-00045", false, nullptr },
             Case { "1-2-3-4", false, nullptr },
             Case { "0001-0002-0003-000a", false, nullptr },
             Case { "0001-0002-0003 0004", false, nullptr },
             Case { "-001-0002-0003-0004", false, nullptr },
             Case { "0001", false, nullptr },
             Case { "0001-0002", false, nullptr },
             Case { "0001-0002-0003", false, nullptr },
             Case { "", false, nullptr },
         }) {
        SCOPED_TRACE(c.text);
        RavoSharedBuildingInstructionIdent ident;
        ASSERT_EQ(ident.Parse(String(c.text)), c.accepted);
        if (c.accepted) {
            EXPECT_STREQ(ident.Format().CStr(), c.formatted);
        }
    }
    RavoSharedBuildingInstructionIdent ident;
    ASSERT_TRUE(ident.Parse(String("0001-0002-0003-0004")));
    // Groups count from 0 and are numbers, so "0001" reads as 1.
    EXPECT_EQ(ident.Group(0), 1);
    EXPECT_EQ(ident.Group(3), 4);
    // Four digits are the least width, not the greatest: 12 is padded to 0012, while 12345 keeps
    // its five digits.
    EXPECT_STREQ(RavoSharedBuildingInstructionIdent(12, 0, 12345, 7).Format().CStr(), "0012-0000-12345-0007");
}

// An empty name gives an empty path even when there is a base. A step without a picture or movie
// therefore stays without one, instead of naming the folder itself.
TEST(JoinGamePathTest, JoinsWithOneSlashAndTurnsBackslashesIntoSlashes)
{
    struct Case {
        char const* base;
        char const* name;
        char const* joined;
    };
    for (Case const& c : {
             Case { "data\\bi", "step\\m1.mov", "data/bi/step/m1.mov" },
             Case { "data/", "x", "data/x" },
             Case { "", "x.mov", "x.mov" },
             Case { "data", "", "" },
             Case { "", "", "" },
             // Neither a name that begins with "\" nor one that holds "\\" makes a "//",
             // which the message syntax reads as a comment.
             Case { "data/", "\\step.mov", "data/step.mov" },
             Case { "data\\", "\\step.mov", "data/step.mov" },
             Case { "data", "a\\\\b.mov", "data/a/b.mov" },
             Case { "data", "a.mov(Shared)", "data/a.mov(Shared)" },
         }) {
        SCOPED_TRACE(std::string(c.base) + " + " + c.name);
        EXPECT_STREQ(JoinGamePath(String(c.base), String(c.name)).CStr(), c.joined);
    }
}

// One file and whether it loads, with the number of steps read.
struct FileCase {
    char const* name;
    std::string text;
    bool loads;
    // Counted after failures as well. A step is in the list before its texts are complete: an end
    // inside the first step's movie name leaves 1, an end after the first step's comma leaves 2,
    // and an error before the "{" leaves 0.
    std::size_t steps;
};

// As a std::string the opening can be joined to literals with "+", which two character arrays
// cannot.
std::string Opening()
{
    return BuildingInstructionTest::kOpening;
}

std::string Repeated(std::string const& text, std::size_t times)
{
    std::string result;
    for (std::size_t i = 0; i < times; ++i)
        result += text;
    return result;
}

TEST_F(BuildingInstructionTest, ReadsTheFileTokenByToken)
{
    // The four texts of a step are its picture, its movie, its transition and one more; the last
    // two may be empty.
    std::string const step = "\"p.bmp\" \"a.mov\" \"\" \"\"";
    // The rows come in pairs around each limit: texts of 4096 and 4097 characters, 10,000 and
    // 10,001 steps, integers of 2147483647 and 2147483648, files of 1048576 bytes and one more.
    // For the file sizes the opening has 37 characters, the step 21 and the braces 2, which leaves
    // 1048516 spaces to add. White space may split even the magic word and the numbers, but case
    // matters. A comma before "}" begins another, empty step, while one before "]" is an error.
    std::vector<FileCase> const cases = {
        { "no white space", "RavoModule10010103\"N\"[\"s\"]{\"p.bmp\"\"a.mov\"\"\"\"\"}", true, 1 },
        { "letters over lines", "R a v o\r\nM o d\tu l e\n1 0\n0 1\f0 1 0 3\v\"N\"\n[ \"s\" ,\n\"t\" ]\n{ " + step + " }",
            true, 1 },
        { "lower-case magic", "ravomodule 1001 0103 \"N\" [\"s\"] {" + step + "}", false, 0 },
        { "another mark", "RavoModule 1001 0104 \"N\" [\"s\"] {" + step + "}", false, 0 },
        { "empty file", "", false, 0 },
        { "text after the end", Opening() + "{" + step + "} \"unread {[", true, 1 },
        { "a comma before the end", Opening() + "{" + step + ",}", true, 2 },
        { "no step", Opening() + "{}", false, 1 },
        { "the end after a comma", Opening() + "{" + step + ",", false, 2 },
        { "the end inside the list", Opening().substr(0, Opening().find('[')) + "[\"a\",", false, 0 },
        { "the end inside a text", Opening() + "{\"p.bmp\" \"a.mov", false, 1 },
        { "four integers", Opening() + "{\"p.bmp\" \"a.mov\" \"\" \"x\" 1 -2 +3 2147483647}", true, 1 },
        { "three integers", Opening() + "{\"p.bmp\" \"a.mov\" \"\" \"x\" 1 2 3}", false, 1 },
        { "the end after four integers", Opening() + "{\"p.bmp\" \"a.mov\" \"\" \"x\" 1 2 3 4", false, 1 },
        { "an integer out of range", Opening() + "{\"p.bmp\" \"a.mov\" \"\" \"x\" 1 2 3 2147483648}", false, 1 },
        { "the lowest integer", Opening() + "{\"p.bmp\" \"a.mov\" \"\" \"x\" -2147483648 0 0 0}", true, 1 },
        { "steps without commas", Opening() + "{" + step + " " + step + "}", false, 1 },
        { "an empty list", "RavoModule 1001 0103 \"N\" [] {" + step + "}", false, 0 },
        { "a comma before the list's end", "RavoModule 1001 0103 \"N\" [\"s\",] {" + step + "}", false, 0 },
        { "an empty name", "RavoModule 1001 0103 \"\" [\"s\"] {" + step + "}", false, 0 },
        { "no name", "RavoModule 1001 0103 [\"s\"] {" + step + "}", false, 0 },
        { "a text of 4 KiB", Opening() + "{\"" + std::string(4096, 'x') + "\" \"a.mov\" \"\" \"\"}", true, 1 },
        { "a text above 4 KiB", Opening() + "{\"" + std::string(4097, 'x') + "\" \"a.mov\" \"\" \"\"}", false, 1 },
        { "10,000 steps", Opening() + "{" + Repeated(step + ",", 9999) + step + "}", true, 10000 },
        { "10,001 steps", Opening() + "{" + Repeated(step + ",", 10000) + step + "}", false, 10000 },
        { "1 MiB", Opening() + "{" + step + "}" + std::string(1024 * 1024 - Opening().size() - step.size() - 2, ' '),
            true, 1 },
        { "above 1 MiB",
            Opening() + "{" + step + "}" + std::string(1024 * 1024 + 1 - Opening().size() - step.size() - 2, ' '), false,
            0 },
    };
    // A load attaches the first step's movie, so a file that reads well would still fail if the
    // display did not know this name.
    m_movies.AddMovie("a.mov", 5);
    for (FileCase const& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(c.text);
        // Load makes a new instruction for each row, since one that has loaded refuses to load
        // again.
        EXPECT_EQ(Load(), c.loads);
        EXPECT_EQ(m_instruction->GetSteps().size(), c.steps);
        // A failed load is reported once.
        EXPECT_TRUE(m_services.TakeReports(c.loads ? std::vector<Ravo::Omk::RecordedReport> {}
                                                   : std::vector<Ravo::Omk::RecordedReport> { MessengerError::kGeneralFailure }));
        if (c.loads) {
            EXPECT_EQ(m_instruction->GetPosition(), 1U);
            EXPECT_EQ(m_instruction->GetPlayState(), BuildingInstruction::kReady);
        }
    }
}

TEST_F(BuildingInstructionTest, KeepsTheNameTheTextsAndTheStepsJoinedToTheGameKey)
{
    WriteFile("RavoModule 1001 0103 \"Castle\" [\"one\", \"t w o\"] {\"p1.bmp\" \"m1.mov\" \"t1.mov\" \"\","
              "\"\" \"sub\\m2.mov\" \"\" \"\"}");
    // Only the first step's movie is made known, under its joined name; the load does not need
    // those of later steps.
    m_movies.AddMovie("data/bi/m1.mov", 5);
    ASSERT_TRUE(Load("", "data\\bi"));
    EXPECT_STREQ(m_instruction->GetName().CStr(), "Castle");
    ASSERT_EQ(m_instruction->GetStrings().size(), 2U);
    // White space between tokens is dropped, but inside quotes it belongs to the text.
    EXPECT_STREQ(m_instruction->GetStrings()[1].CStr(), "t w o");
    auto const& steps = m_instruction->GetSteps();
    ASSERT_EQ(steps.size(), 2U);
    EXPECT_STREQ(steps[0].picture.CStr(), "data/bi/p1.bmp");
    EXPECT_STREQ(steps[0].movie.CStr(), "data/bi/m1.mov");
    EXPECT_STREQ(steps[0].transition.CStr(), "data/bi/t1.mov");
    EXPECT_STREQ(steps[1].picture.CStr(), "");
    EXPECT_STREQ(steps[1].movie.CStr(), "data/bi/sub/m2.mov");
    EXPECT_STREQ(steps[1].transition.CStr(), "");
    // The movie just attached stands at its beginning already.
    EXPECT_EQ(m_movies.TakeLog(), (std::vector<std::string> { "Controller(320,240)", "Clear", "Set(data/bi/m1.mov)",
                                      "Attach", "Stop(0)" }));
    // The file's text holds no identifier; this one comes from the constructor's argument.
    EXPECT_EQ(m_instruction->GetIdent().Group(1), 2);
}

TEST_F(BuildingInstructionTest, FindsTheFileInTheSharedKeysFolderThroughTheStorageSystem)
{
    // The same file is put in three places, the folder Instructions, a folder inside the archive
    // Pack and the shared folder itself, so each key that should load has its own copy.
    std::string const file = StepsFile({ { "", "a.mov" } });
    m_files.data->AddFolder("Instructions").AddFile("1234-0000-0007-0042", std::vector<unsigned char>(file.begin(), file.end()));
    m_files.data->AddArchive("Pack").AddFolder("Inside").AddFile(
        "1234-0000-0007-0042", std::vector<unsigned char>(file.begin(), file.end()));
    WriteFile(file, "1234-0000-0007-0042");
    struct Case {
        char const* sharedKey;
        bool loads;
    };
    // "Instructions/../Instructions" would lead back to a folder that has the file. That it fails
    // shows that ".." is refused as such, not merely found to lead nowhere.
    for (Case const& c : {
             Case { "", true },
             Case { "Instructions", true },
             Case { "Instructions/", true },
             // A folder inside an archive of the shared folder.
             Case { "Pack/Inside", true },
             Case { "Missing", false },
             // No name leaves the drive's folders.
             Case { "../Data", false },
             Case { "Instructions/../Instructions", false },
         }) {
        SCOPED_TRACE(c.sharedKey);
        EXPECT_EQ(Load(c.sharedKey, "", "1234-0000-0007-0042"), c.loads);
        if (!c.loads) {
            EXPECT_FALSE(m_services.Reports().empty());
        }
        m_services.ClearReports();
    }
}

TEST_F(BuildingInstructionTest, ALoadFailsOnceWithOneReportForEachOfItsSteps)
{
    WriteFile(StepsFile({ { "", "a.mov" } }));
    // Both identifiers are malformed, and the empty log shows that the load gives up before it
    // touches the movie display.
    for (char const* ident : { "1-2-3-4", "0001-0002-0003" }) {
        SCOPED_TRACE(ident);
        EXPECT_FALSE(Load("", "", ident));
        EXPECT_TRUE(m_services.TakeReports({ MessengerError::kGeneralFailure }));
        EXPECT_EQ(m_movies.TakeLog(), std::vector<std::string> {});
    }
    // The controller that cannot be made: its own report, then the load's.
    m_movies.refuseController = true;
    EXPECT_FALSE(Load());
    EXPECT_TRUE(m_services.TakeReports({ MessengerError::kGeneralFailure, MessengerError::kGeneralFailure }));
    m_movies.refuseController = false;

    // A loaded instruction does not load again.
    ASSERT_TRUE(Load());
    // Empties the log of the successful load, so that the check below sees only what the second
    // attempt does.
    m_movies.TakeLog();
    EXPECT_FALSE(m_instruction->Load(SharedFolder(), String(), String(), String(), Ravo::Omk::Point(320, 240)));
    EXPECT_TRUE(m_services.TakeReports({ MessengerError::kGeneralFailure }));
    EXPECT_EQ(m_movies.TakeLog(), std::vector<std::string> {});
    EXPECT_EQ(m_instruction->GetPlayState(), BuildingInstruction::kReady);

    // Without an application there is no shared folder.
    BuildingInstruction orphan(String(kIdent), &m_movies, &m_elementDisplay, &m_elementState);
    // This overload takes no folder path and must get the shared folder from the application; the
    // calls above pass it themselves.
    EXPECT_FALSE(orphan.Load(String(), String(), String(), Ravo::Omk::Point(320, 240)));
    EXPECT_TRUE(m_services.TakeReports({ MessengerError::kGeneralFailure }));
}

}
