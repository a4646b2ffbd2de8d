// What the launcher's buttons do: the processes it starts, the shell requests and the
// message boxes, for each action as one table, and the version comparison.

#include "tests/launcher/LauncherFixture.h"

#include "launcher/LauncherRegistry.h"
#include "launcher/LauncherResources.h"

#include <win32/shell.h>

namespace {

class LauncherActionsTest : public LauncherFixture { };

// One expected process start. The arguments leave out the program itself, and started is compared
// with whether the record has a process id.
struct Start {
    std::string program;
    std::string folder;
    std::vector<std::string> arguments;
    bool started;
};

struct Box {
    std::string text;
    std::string title;
    UINT type;
};

using Prepare = std::function<void(LauncherFixture&)>;

// The registry of an installed product, its main program's folder C:\Base and the
// uninstaller the uninstall key names.
void Installed(LauncherFixture& test)
{
    // The path contains a space and is quoted, so the uninstall case expects the quoted part as
    // the program and "/remove" and "all" as two separate arguments.
    test.SetValue(kUninstallKey, "UninstallString", "\"C:\\Program Files\\Ravo\\uninstall.exe\" /remove all");
    // The empty name writes the default value of the key, which holds the program, while "Path"
    // holds its folder.
    test.SetValue(std::string(kAppPaths) + "Vorlund.exe", "", "C:\\Base\\Products\\Vorlund\\Vorlund.exe");
    test.SetValue(std::string(kAppPaths) + "Vorlund.exe", "Path", "C:\\Base");
    // The files must exist for a start to succeed. Copying them again for each case also restores
    // a program that an earlier case removed.
    test.InstallStandIn(test.hardDisc / "Program Files" / "Ravo" / "uninstall.exe");
    test.InstallStandIn(test.hardDisc / "Base" / "Products" / "Vorlund" / "Vorlund.exe");
}

// Adds an updater to an installed product. The default value of the version key is the installed
// version, and "Version" under the updater's key is the one on offer.
void Updater(LauncherFixture& test, char const* installed, char const* offered)
{
    test.SetValue(kVersionKey, "", installed);
    test.SetValue(kUpdaterKey, "", "C:\\Updater\\update.exe");
    test.SetValue(kUpdaterKey, "Path", "C:\\Updater");
    // A null offer leaves the value out altogether, which is a different case from an empty text.
    if (offered != nullptr)
        test.SetValue(kUpdaterKey, "Version", offered);
    test.InstallStandIn(test.hardDisc / "Updater" / "update.exe");
}

std::string const kVorlund = "C:\\Base\\Products\\Vorlund\\Vorlund.exe";
// The launcher gives the folder with its last backslash; the layer records it without.
std::string const kVorlundFolder = "C:\\Base\\Products\\Vorlund";

TEST_F(LauncherActionsTest, EachActionStartsOpensAndSaysWhatItShould)
{
    // The clicks are button ids pressed in order, and ends tells whether the launcher has closed
    // after the last of them. The settings are extra lines for Apply and must begin with their own
    // section name.
    struct Case {
        char const* name;
        Prepare prepare;
        std::vector<int> clicks;
        std::vector<Start> starts;
        std::vector<std::string> opened;
        std::vector<Box> boxes;
        bool ends;
        std::vector<std::string> settings = {};
    };
    auto const setup = [](LauncherFixture& test) { test.InstallStandIn(test.disc / "setup.exe"); };
    // The table's texts are the English ones.
    RegisterLauncherResources();
    // LauncherText is evaluated while the table below is being built, so the language must be set
    // before it.
    AfxSetResourceLanguage(1033);
    // What an id does depends on the registry and on the clicks before it: 1000 installs when
    // nothing is installed and runs the program when it is, while after 1008 it opens the ReadMe.
    // A shell request is listed even when it fails, so the cases with a missing file expect both
    // the request and a message box.
    Case const cases[] = {
        { "install without the robotics programs", setup, { 1000 }, { { "D:\\setup.exe", "C:\\", {}, true } }, {},
            { { LauncherText(88).Str(), "Vorlund", MB_OK } }, true },
        { "install beside Cogsuite",
            [&](LauncherFixture& test) {
                // One of the two robotics programs in the registry is enough to suppress the
                // message with text 88, and the other stays absent.
                setup(test);
                test.SetValue(std::string(kAppPaths) + "CGS2.exe", "", "C:\\Cogsuite\\CGS2.exe");
            },
            { 1000 }, { { "D:\\setup.exe", "C:\\", {}, true } }, {}, {}, true },
        { "install beside Detecta",
            [&](LauncherFixture& test) {
                setup(test);
                test.SetValue(std::string(kAppPaths) + "Detecta.exe", "", "C:\\Detecta\\Detecta.exe");
            },
            { 1000 }, { { "D:\\setup.exe", "C:\\", {}, true } }, {}, {}, true },
        { "install without an installer", [](LauncherFixture& test) { std::filesystem::remove(test.disc / "setup.exe"); }, { 1000 }, {}, {},
            { { LauncherText(88).Str(), "Vorlund", MB_OK }, { LauncherText(23).Str(), "Vorlund", MB_OK } }, false },
        { "run", Installed, { 1000 }, { { kVorlund, kVorlundFolder, {}, true } }, {}, {}, true },
        { "run with a newer updater", [](LauncherFixture& test) { Installed(test); Updater(test, "3", "4"); }, { 1000 },
            { { "C:\\Updater\\update.exe", "C:\\Updater", {}, true } }, {}, {}, true },
        { "run with an updater of the installed version", [](LauncherFixture& test) { Installed(test); Updater(test, "4", "4"); },
            { 1000 }, { { kVorlund, kVorlundFolder, {}, true } }, {}, {}, true },
        { "run with an updater without a version", [](LauncherFixture& test) { Installed(test); Updater(test, "3", nullptr); },
            { 1000 }, { { kVorlund, kVorlundFolder, {}, true } }, {}, {}, true },
        { "run with an updater that does not start",
            [](LauncherFixture& test) {
                // The registry offers a newer updater whose file is gone. The launcher must report
                // that with text 56 and still start the main program.
                Installed(test);
                Updater(test, "3", "4");
                std::filesystem::remove(test.hardDisc / "Updater" / "update.exe");
            },
            { 1000 }, { { kVorlund, kVorlundFolder, {}, true } }, {},
            { { LauncherText(56).Str(), "Vorlund", MB_OK } }, true },
        { "run without the main program's default value",
            [](LauncherFixture& test) {
                // The uninstall value alone makes the product count as installed, but without the
                // default value there is no program to start. Nothing starts, no message appears
                // and the launcher stays open.
                test.SetValue(kUninstallKey, "UninstallString", "C:\\uninstall.exe");
                test.SetValue(std::string(kAppPaths) + "Vorlund.exe", "Path", "C:\\Base");
            },
            { 1000 }, {}, {}, {}, false },
        { "run with the main program missing",
            [](LauncherFixture& test) {
                // Here the registry is complete and only the file is missing, which unlike the
                // case before gives a message.
                Installed(test);
                std::filesystem::remove(test.hardDisc / "Base" / "Products" / "Vorlund" / "Vorlund.exe");
            },
            { 1000 }, {}, {}, { { LauncherText(7).Str(), "Vorlund", MB_OK } }, false },
        { "run on 16 colours", Installed, { 1000 }, {}, {},
            { { LauncherText(80).Str(), "Vorlund", MB_OK | MB_ICONEXCLAMATION } }, false, { "[display]", "desktop = 1024x768x4" } },
        { "run on 256 colours", Installed, { 1000 }, { { kVorlund, kVorlundFolder, {}, true } }, {}, {}, true,
            { "[display]", "desktop = 1024x768x8" } },
        { "uninstall", Installed, { 1005 },
            { { "C:\\Program Files\\Ravo\\uninstall.exe", "C:\\", { "/remove", "all" }, true } }, {}, {}, true },
        { "uninstall by a line that names no program",
            [](LauncherFixture& test) {
                // The same program as in the working case, but without quotes around a path that
                // contains a space. It must not be started, and text 26 is shown.
                Installed(test);
                test.SetValue(kUninstallKey, "UninstallString", "C:\\Program Files\\Ravo\\uninstall.exe /remove");
            },
            { 1005 }, {}, {},
            { { LauncherText(26).Str(), "Vorlund", MB_OK } }, false },
        { "uninstall without the value",
            [](LauncherFixture& test) { test.SetValue(kUninstallKey, "DisplayName", "Vorlund"); }, { 1005 }, {}, {},
            { { LauncherText(26).Str(), "Vorlund", MB_OK } }, false },
        { "the ReadMe",
            [](LauncherFixture& test) { WriteTestFile(test.disc / "EnglishSupport" / "ReadMe.txt", "Read me."); },
            { 1008, 1000 }, {}, { "D:\\EnglishSupport\\ReadMe.txt" }, {}, false },
        { "the ReadMe missing", [](LauncherFixture&) {}, { 1008, 1000 }, {}, { "D:\\EnglishSupport\\ReadMe.txt" },
            { { LauncherText(8).Str(), "Ravo Kinetra Launcher", MB_OK | MB_ICONEXCLAMATION } }, false },
        { "the ReadMe without a viewer",
            [](LauncherFixture& test) { WriteTestFile(test.disc / "EnglishSupport" / "ReadMe.txt", "Read me."); },
            { 1008, 1000 }, {}, { "D:\\EnglishSupport\\ReadMe.txt" },
            { { LauncherText(9).Str(), "Ravo Kinetra Launcher", MB_OK | MB_ICONEXCLAMATION } }, false, { "[shell]", ".txt =" } },
        { "the FAQ missing", [](LauncherFixture&) {}, { 1008, 1002 }, {}, { "D:\\EnglishSupport\\FAQ.txt" },
            { { LauncherText(92).Str(), "Ravo Kinetra Launcher", MB_OK | MB_ICONEXCLAMATION } }, false },
        { "the technical support page", [](LauncherFixture&) {}, { 1008, 1008 }, {}, { "http://support.ravokinetra.example/" },
            {}, false },
        { "the home page", Installed, { 1002, 1000 }, {}, { "http://www.ravokinetra.example/" }, {}, false },
        { "the registration page", Installed, { 1002, 1008 }, {}, { "http://www.ravokinetra.example/register/" }, {}, false },
        { "the maker's page", Installed, { 1002, 1005 }, {}, { "http://www.ravo.example/" }, {}, false },
        { "back and exit", Installed, { 1002, 1004, 1004 }, {}, {}, {}, true },
    };
    // Takes back the language that was set for the table, so the launcher runs do not start from
    // it.
    AfxSetResourceLanguage(0);
    for (Case const& each : cases) {
        // Values left by the case before would turn an install case into a run case.
        std::filesystem::remove(registryFile);
        // A ReadMe from an earlier case would break the cases where it is missing. The installer
        // on the disc is not cleared here, so the case without one removes it itself.
        std::filesystem::remove_all(disc / "EnglishSupport");
        // This must come before prepare, which writes its values through the registry that Apply
        // sets up.
        Apply(1033, each.settings);
        each.prepare(*this);
        std::vector<std::function<void()>> steps;
        for (int const id : each.clicks)
            steps.push_back([this, id] { Click(id); });
        bool open = false;
        // The extra step runs only if the launcher is still there after the last click. If a click
        // closed it, open stays false and ends must be true.
        steps.push_back([&] { open = true; });
        RunLauncher(steps);
        EXPECT_EQ(!open, each.ends) << each.name;

        auto const starts = plat::test::ProcessStarts();
        // A program that is not there is never started, and so not in the list.
        EXPECT_EQ(starts.size(), each.starts.size()) << each.name;
        // The smaller count keeps the loop inside both lists when the sizes differ, which has
        // already been reported above.
        for (std::size_t i = 0; i < std::min(starts.size(), each.starts.size()); ++i) {
            EXPECT_EQ(starts[i].program, each.starts[i].program) << each.name;
            EXPECT_EQ(starts[i].folder, each.starts[i].folder) << each.name;
            // The first recorded argument is the program, so the comparison begins at the second.
            // The check keeps begin() + 1 from passing the end of an empty list.
            if (!starts[i].arguments.empty()) {
                EXPECT_EQ(std::vector<std::string>(starts[i].arguments.begin() + 1, starts[i].arguments.end()), each.starts[i].arguments)
                    << each.name;
            }
            EXPECT_EQ(starts[i].processId != 0, each.starts[i].started) << each.name;
        }
        auto const opens = plat::test::ShellOpens();
        EXPECT_EQ(opens.size(), each.opened.size()) << each.name;
        for (std::size_t i = 0; i < std::min(opens.size(), each.opened.size()); ++i) {
            EXPECT_EQ(opens[i].verb, "open") << each.name;
            EXPECT_EQ(opens[i].file, each.opened[i]) << each.name;
            EXPECT_EQ(opens[i].showCommand, SW_SHOWNORMAL) << each.name;
        }
        auto const boxes = plat::test::MessageBoxes();
        EXPECT_EQ(boxes.size(), each.boxes.size()) << each.name;
        // The order of the boxes counts too: without an installer, text 88 comes before text 23.
        for (std::size_t i = 0; i < std::min(boxes.size(), each.boxes.size()); ++i) {
            EXPECT_EQ(boxes[i].text, each.boxes[i].text) << each.name;
            EXPECT_EQ(boxes[i].title, each.boxes[i].title) << each.name;
            EXPECT_EQ(boxes[i].type, each.boxes[i].type) << each.name;
        }
    }
}

TEST_F(LauncherActionsTest, VersionsReadTheirLeadingDigitsAsUnsignedNumbers)
{
    struct Case {
        char const* installed;
        char const* offered;
        bool updates;
    };
    // An update is due only when the offered number is greater. "7a" reads as 7, so 8 updates it
    // and 7 does not, and "x" and the empty text read as 0. 99999999999 is held at 4294967295, the
    // largest unsigned 32-bit number, and so equals that offer.
    Case const cases[] = {
        { "3", "4", true },
        { "4", "4", false },
        { "7a", "8", true },
        { "7a", "7", false },
        { "x", "1", true },
        { "", "0", false },
        // Beyond the signed 16-bit numbers the versions stay in order.
        { "32767", "40000", true },
        { "40000", "32767", false },
        { "99999999999", "4294967295", false },
    };
    for (Case const& each : cases) {
        std::filesystem::remove(registryFile);
        Apply();
        Installed(*this);
        // Both programs are in place, so one of them starts whatever the comparison says, and the
        // first start shows which way it went.
        Updater(*this, each.installed, each.offered);
        RunLauncher({ [this] { Click(1000); } });
        auto const starts = plat::test::ProcessStarts();
        // The next line reads starts[0], so an empty list must end the test here.
        ASSERT_FALSE(starts.empty()) << each.installed << " " << each.offered;
        EXPECT_EQ(starts[0].program == "C:\\Updater\\update.exe", each.updates) << each.installed << " " << each.offered;
    }
    // Reading stops at the first character that is not a digit, and a number one above the 32-bit
    // limit stays at the limit instead of wrapping to 0.
    EXPECT_EQ(LeadingNumber("12.5"), 12u);
    EXPECT_EQ(LeadingNumber("4294967296"), 4294967295u);
    EXPECT_EQ(LeadingNumber(""), 0u);
    // The scheme is matched without regard to case, and schemes that would open a local file or
    // run a script do not count as web addresses.
    EXPECT_TRUE(IsWebAddress("HTTPS://www.ravo.example/"));
    EXPECT_FALSE(IsWebAddress("file:///etc/passwd"));
    EXPECT_FALSE(IsWebAddress("javascript:alert(1)"));
}

}
