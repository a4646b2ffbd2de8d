// Message boxes under test: answers come from the queue, then the settings; every box
// is written down.

#include "WindowRecorder.h"
#include "tests/support/TemporaryDrives.h"

#include <plat/test.h>
#include <win32/user.h>

#include <gtest/gtest.h>

namespace {

using test::CreateRecorded;
using test::WindowRecorder;

// Two cancels are queued for three boxes. The first is spent on the box that has OK alone, the
// second answers the OK and Cancel box, and the third box finds the queue empty.
TEST(MessageBoxTest, AnswersFromTheQueueAndLogsEveryBox)
{
    WindowRecorder::Current().Start();
    HWND const owner = CreateRecorded(WS_OVERLAPPEDWINDOW, 0, 0, 200, 100);
    SetWindowTextA(owner, "Vorlund");
    HWND const child = CreateRecorded(WS_CHILD, 0, 0, 10, 10, owner);
    plat::test::QueueMessageBoxAnswer(IDCANCEL);
    plat::test::QueueMessageBoxAnswer(IDCANCEL);

    struct Row {
        HWND owner;
        char const* text;
        char const* caption;
        UINT type;
        int answer;
        // The owner that the record should show. A child window given as owner is replaced by its
        // top-level parent, so the second row passes child and expects owner.
        HWND shownOwner;
    };
    Row const rows[] = {
        // The first queued answer goes to a box of OK alone, which answers IDOK all the same.
        { nullptr, "This program will only run under Windows 95 or later or Windows 2000 or later.",
            "Problem detected!", MB_OK, IDOK, nullptr },
        { child, "Please insert the Vorlund CD into your CD-ROM drive.", "Insert CD!", MB_OKCANCEL | MB_ICONEXCLAMATION,
            IDCANCEL, owner },
        // With the queue used up, the default button.
        { owner, "again", nullptr, MB_OKCANCEL, IDOK, owner },
    };
    for (Row const& row : rows)
        EXPECT_EQ(MessageBoxA(row.owner, row.text, row.caption, row.type), row.answer) << row.text;

    auto const shown = plat::test::MessageBoxes();
    ASSERT_EQ(shown.size(), std::size(rows));
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown[i].owner, rows[i].shownOwner);
        EXPECT_EQ(shown[i].text, rows[i].text);
        // A null caption is shown under the title "Error".
        EXPECT_EQ(shown[i].title, rows[i].caption != nullptr ? rows[i].caption : "Error");
        EXPECT_EQ(shown[i].type, rows[i].type);
        EXPECT_EQ(shown[i].answer, rows[i].answer);
    }

    // Boxes the layer cannot show are refused and not shown.
    EXPECT_EQ(MessageBoxA(nullptr, "x", "y", 4 /* MB_YESNO */), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // A handle that belongs to no window is refused, where a null owner is accepted.
    EXPECT_EQ(MessageBoxA(reinterpret_cast<HWND>(0x7777770), "x", "y", MB_OK), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    // The count must still be that of the rows, three, after the two refused calls.
    EXPECT_EQ(plat::test::MessageBoxes().size(), std::size(rows));
}

TEST(MessageBoxTest, AWholeProgramTakesItsAnswersFromTheSettingsAndLogsToAFile)
{
    TemporaryDrives drives;
    auto const log = drives.Root() / "boxes.log";
    drives.AddSetting("[message_box]");
    // Commas and blanks both separate answers, so this line holds three: cancel, ok, cancel.
    drives.AddSetting("answers = cancel, ok cancel");
    drives.AddSetting("log = " + log.string());
    drives.Apply();
    // Queued after the settings are applied, this answer waits behind the three from the settings.
    // Were it taken first, the box "first" would return IDOK and not IDCANCEL.
    plat::test::QueueMessageBoxAnswer(IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, "first", "T", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(MessageBoxA(nullptr, "second", "T", MB_OKCANCEL), IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, "line one\r\nline \"two\"", "T", MB_OKCANCEL | MB_ICONEXCLAMATION), IDCANCEL);
    EXPECT_EQ(MessageBoxA(nullptr, "queued last", "T", MB_OKCANCEL), IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, "default", "T", MB_OKCANCEL), IDOK);
    // The log has one line for each box. Line breaks and quotes in the text are written as
    // escapes, so that a text of two lines does not break this format.
    EXPECT_EQ(ReadTestFile(log),
        "message box: title=\"T\" text=\"first\" buttons=ok,cancel icon=none owner=none answer=cancel\n"
        "message box: title=\"T\" text=\"second\" buttons=ok,cancel icon=none owner=none answer=ok\n"
        "message box: title=\"T\" text=\"line one\\r\\nline \\\"two\\\"\" buttons=ok,cancel icon=exclamation owner=none "
        "answer=cancel\n"
        "message box: title=\"T\" text=\"queued last\" buttons=ok,cancel icon=none owner=none answer=ok\n"
        "message box: title=\"T\" text=\"default\" buttons=ok,cancel icon=none owner=none answer=ok\n");
}

}
