// The class library: strings by language, files, run-time classes, and a modal dialog
// with push buttons driven by scripted input.

#include <mfc/afx.h>
#include <plat/test.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Id 2 has no German entry, so loading it under 1031 has to fall back to the 1033 table. Id 3 is
// in neither table and stands for a failed load.
AfxStringResource const kEnglish[] = { { 1, "Hello" }, { 2, "Only English" } };
AfxStringResource const kGerman[] = { { 1, "Hallo" } };
AfxStringTable const kStrings[] = { { 1033, kEnglish }, { 1031, kGerman } };

// Rectangles are left, top, right, bottom in the dialog's client area, so each button is 100 wide
// and 30 high. The tests depend on these values: the order of the rows is the order Tab follows,
// (20, 20) lies in the first button, (20, 60) in the second, and (150, 140) in none.
AfxControlTemplate const kControls[] = {
    { 10, "BUTTON", "First", WS_TABSTOP, { 10, 10, 110, 40 } },
    { 11, "BUTTON", "Second", WS_TABSTOP, { 10, 50, 110, 80 } },
    { 12, "BUTTON", "Third", WS_TABSTOP, { 10, 90, 110, 120 } },
};
// Both templates share id 7 and the same controls, so the resource language alone decides which
// caption the dialog gets.
AfxDialogTemplate const kDialogs[] = {
    { 7, 1033, "Test Dialog", "MS Sans Serif", 8, 200, 150, kControls },
    { 7, 1031, "Testdialog", "MS Sans Serif", 8, 200, 150, kControls },
};

void Register()
{
    AfxRegisterResources(AfxResources { kStrings, kDialogs, {}, {} });
}

class ClassLibraryTest : public testing::Test {
protected:
    void SetUp() override
    {
        plat::test::Reset();
        plat::test::UseVirtualClock();
        Register();
        AfxSetResourceLanguage(1033);
    }
    void TearDown() override
    {
        // The callback RunScripted installs refers to that function's own locals, so it has to be
        // dropped before anything else can run a modal loop.
        afx::test::SetModalIdle({});
        AfxSetResourceLanguage(0);
    }
};

TEST_F(ClassLibraryTest, StringsComeFromTheLanguagesTableElseEnglish)
{
    CString text;
    AfxSetResourceLanguage(1031);
    EXPECT_TRUE(text.LoadString(1));
    EXPECT_EQ(text, "Hallo");
    EXPECT_TRUE(text.LoadString(2));
    EXPECT_EQ(text, "Only English");
    // A failed load also empties the string, which still held "Only English" from the load before.
    EXPECT_FALSE(text.LoadString(3));
    EXPECT_TRUE(text.IsEmpty());
    // No table is registered for 1036, so the whole lookup goes to English. This differs from id 2
    // above, where the German table exists but lacks the entry.
    AfxSetResourceLanguage(1036);
    EXPECT_TRUE(text.LoadString(1));
    EXPECT_EQ(text, "Hello");

    CString const path("C:\\Disc\\LaunchVLD.exe");
    // ReverseFind gives 7, the index of the last backslash, and Left(7) keeps "C:\Disc" without
    // it. That is why the appended name brings its own backslash.
    EXPECT_EQ(path.Left(path.ReverseFind('\\')) + "\\bitmap.bmp", "C:\\Disc\\bitmap.bmp");
    EXPECT_EQ(CString("Not found!").CompareNoCase("NOT FOUND!"), 0);
    EXPECT_NE(CString("Not found").CompareNoCase("Not found!"), 0);
}

class Shape : public CObject {
    // This declares the run-time class and the creation function that the IMPLEMENT_DYNCREATE line
    // below defines. FromName and CreateObject need both halves.
    DECLARE_DYNCREATE(Shape)
};
IMPLEMENT_DYNCREATE(Shape, CObject)

TEST_F(ClassLibraryTest, CreatableClassesAreFoundByName)
{
    CRuntimeClass const* found = CRuntimeClass::FromName("Shape");
    ASSERT_EQ(found, RUNTIME_CLASS(Shape));
    // CreateObject hands over a new object that the caller must delete. Deleting it through
    // CObject works because that base has a virtual destructor.
    std::unique_ptr<CObject> const made(found->CreateObject());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(Shape)));
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_EQ(CRuntimeClass::FromName("Circle"), nullptr);
}

TEST_F(ClassLibraryTest, FilesThrowWhenTheyCannotBeOpenedAndReadWhatIsThere)
{
    // The process id keeps test runs going on at the same time out of each other's folder.
    auto const folder = std::filesystem::temp_directory_path() / ("mfc-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // Drive C is mapped to the temporary folder, so C:\data.bin is the data.bin written on the
    // next line.
    plat::test::Reset("[drives]\nC = fixed " + folder.string() + "\n");
    // The stream is a temporary that is destroyed at the end of this statement, so the five bytes
    // are flushed and the file closed before CFile opens it.
    std::ofstream(folder / "data.bin", std::ios::binary) << "12345";
    CFile file("C:\\data.bin", CFile::modeRead | CFile::shareDenyWrite);
    char buffer[8] = {};
    // Asking for 8 bytes of a 5-byte file returns 5: reaching the end early is a short count, not
    // an exception.
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 5u);
    EXPECT_EQ(file.GetLength(), 5u);
    file.Close();
    try {
        CFile missing("C:\\missing.bin", CFile::modeRead);
        ADD_FAILURE() << "a missing file opened";
    } catch (CFileException const& error) {
        EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
        EXPECT_NE(error.GetErrorMessage().find("C:\\missing.bin"), std::string::npos);
    }
    std::filesystem::remove_all(folder);
}

// A button that records the state changes its window procedure sees.
class RecordingButton : public CButton {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The state is noted before the base class handles the message. A nonzero wParam means
        // pushed, so one full press adds true and then false.
        if (message == BM_SETSTATE)
            states.push_back(wParam != 0);
        if (message == WM_SETFOCUS)
            ++focusGained;
        return CButton::WindowProc(message, wParam, lParam);
    }
    std::vector<bool> states;
    int focusGained = 0;
};

class TestDialog : public CDialog {
public:
    TestDialog()
        : CDialog(7)
    {
    }
    RecordingButton first;
    RecordingButton second;
    RecordingButton third;
    std::vector<int> clicks;
    bool painted = false;

protected:
    // DDX_Control ties each member to the window of its control. Until that has happened,
    // RecordingButton's WindowProc sees no messages and the members' m_hWnd is not set.
    void DoDataExchange(CDataExchange* exchange) override
    {
        DDX_Control(exchange, 10, first);
        DDX_Control(exchange, 11, second);
        DDX_Control(exchange, 12, third);
    }
    void OnPaint()
    {
        // Constructing the CPaintDC begins the paint and its destructor ends it, which validates
        // the window. Without it WM_PAINT would stay pending.
        CPaintDC dc(this);
        painted = true;
    }
    void OnFirst() { clicks.push_back(10); }
    void OnSecond() { clicks.push_back(11); }
    // This is the one handler that closes the dialog, and 42 becomes the result of DoModal. A
    // script that never clicks the third button ends with -1 instead.
    void OnThird() { clicks.push_back(12); EndDialog(42); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestDialog, CDialog)
    ON_WM_PAINT()
    ON_BN_CLICKED(10, OnFirst)
    ON_BN_CLICKED(11, OnSecond)
    ON_BN_CLICKED(12, OnThird)
END_MESSAGE_MAP()

// Runs the dialog with a script of steps, one each time its queue is empty.
INT_PTR RunScripted(CDialog& dialog, std::vector<std::function<void()>> steps)
{
    std::size_t next = 0;
    afx::test::SetModalIdle([&] {
        // Returning false once the steps are used up ends the modal loop, and DoModal then returns
        // -1.
        if (next == steps.size())
            return false;
        // The index moves on before the step runs, so a step that came back to this callback would
        // get the following step and not itself again.
        steps[next++]();
        return true;
    });
    return dialog.DoModal();
}

TEST_F(ClassLibraryTest, ADialogTakesItsTemplatesCaptionAndPlacesItsButtons)
{
    TestDialog dialog;
    HWND window = nullptr;
    RECT client {};
    RECT button {};
    char caption[64] = {};
    // The window exists only while DoModal runs, so the step copies what the checks need into
    // locals. Afterwards m_hWnd is null again, and the saved handle is used to show that the
    // window is gone.
    INT_PTR const result = RunScripted(dialog, { [&] {
        window = dialog.m_hWnd;
        GetWindowTextA(window, caption, sizeof caption);
        GetClientRect(window, &client);
        GetWindowRect(dialog.second.m_hWnd, &button);
    } });
    EXPECT_EQ(result, -1);
    EXPECT_STREQ(caption, "Test Dialog");
    EXPECT_EQ(client.right, 200);
    EXPECT_EQ(client.bottom, 150);
    EXPECT_EQ(button.right - button.left, 100);
    EXPECT_TRUE(dialog.painted);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_EQ(dialog.first.m_hWnd, nullptr);

    AfxSetResourceLanguage(1031);
    TestDialog german;
    RunScripted(german, { [&] { GetWindowTextA(german.m_hWnd, caption, sizeof caption); } });
    EXPECT_STREQ(caption, "Testdialog");
}

TEST_F(ClassLibraryTest, TabMovesTheFocusAndSpacePressesAndClicks)
{
    TestDialog dialog;
    std::vector<int> focus;
    // The keys a step posts are handled before the next step runs, so the focus read at the start
    // of a step shows what the previous one did: 10 at first, 11 after Tab, 10 after Shift+Tab.
    INT_PTR const result = RunScripted(dialog, {
        [&] { focus.push_back(GetDlgCtrlID(GetFocus())); plat::test::Key(VK_TAB, true); plat::test::Key(VK_TAB, false); },
        [&] {
            focus.push_back(GetDlgCtrlID(GetFocus()));
            plat::test::Key(VK_SHIFT, true);
            plat::test::Key(VK_TAB, true);
            plat::test::Key(VK_TAB, false);
            plat::test::Key(VK_SHIFT, false);
        },
        [&] { focus.push_back(GetDlgCtrlID(GetFocus())); plat::test::Key(VK_SPACE, true); plat::test::Key(VK_SPACE, true, true); },
        [&] { plat::test::Key(VK_SPACE, false); },
        [&] { plat::test::Key(VK_RETURN, true); plat::test::Key(VK_RETURN, false); },
        [&] { plat::test::Key(VK_TAB, true); plat::test::Key(VK_TAB, true, true); plat::test::Key(VK_RETURN, true); },
    });
    EXPECT_EQ(focus, (std::vector<int> { 10, 11, 10 }));
    EXPECT_EQ(result, 42);
    // Space gives the first 10 when it is released, and Enter the second. Tab and its repeat then
    // move the focus by two, from 10 to 12, where Enter clicks the third button and closes the
    // dialog with 42.
    EXPECT_EQ(dialog.clicks, (std::vector<int> { 10, 10, 12 }));
    // Space pressed and released once, whatever its repeats; Enter clicks without a press.
    EXPECT_EQ(dialog.first.states, (std::vector<bool> { true, false }));
    EXPECT_TRUE(dialog.third.states.empty());
}

}

namespace {

TEST_F(ClassLibraryTest, APressLetGoOutsideItsButtonDoesNotClick)
{
    TestDialog dialog;
    INT_PTR const result = RunScripted(dialog, {
        [&] {
            plat::test::MouseMove(dialog.m_hWnd, 20, 20);
            plat::test::MouseButton(dialog.m_hWnd, 1, true);
        },
        [&] {
            // The pressed button holds the capture, so it goes on receiving mouse moves outside
            // its rectangle and can change how it is drawn.
            EXPECT_EQ(GetCapture(), dialog.first.m_hWnd);
            // Off the button the press shows as let go, back on it as pushed again.
            plat::test::MouseMove(dialog.m_hWnd, 150, 140);
        },
        [&] { plat::test::MouseMove(dialog.m_hWnd, 25, 25); },
        [&] { plat::test::MouseMove(dialog.m_hWnd, 150, 140); },
        [&] { plat::test::MouseButton(dialog.m_hWnd, 1, false); },
        [&] {
            // Letting go outside gives up the capture even though no click follows, so the second
            // button can then take a press of its own.
            EXPECT_EQ(GetCapture(), nullptr);
            plat::test::MouseMove(dialog.m_hWnd, 20, 60);
            plat::test::MouseButton(dialog.m_hWnd, 1, true);
            plat::test::MouseButton(dialog.m_hWnd, 1, false);
        },
    });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(dialog.clicks, (std::vector<int> { 11 }));
    // Pressed, moved off, moved back, moved off again. The release outside finds the button
    // already up and adds no fifth entry.
    EXPECT_EQ(dialog.first.states, (std::vector<bool> { true, false, true, false }));
    EXPECT_EQ(dialog.second.states, (std::vector<bool> { true, false }));
}

}
