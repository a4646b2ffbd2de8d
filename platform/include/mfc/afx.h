#pragma once
// The application class library of the launcher: application object, modal dialogs
// from the program's own templates, push buttons, strings with string tables by
// language, files, fonts and device contexts, run-time classes and serialisation.
// It is built on the layer's Win32 calls only. Controls keep their behaviour (keys,
// focus, notifications) but not the look of 3-D controls, and dialog templates give
// their sizes in pixels, not dialog units.

#include <win32/base.h>
#include <win32/gdi.h>
#include <win32/kernel.h>
#include <win32/user.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

class CWnd;
class CDC;
class CFile;
class CArchive;
class CDataExchange;

// Resources compiled into the program, registered once at start-up (AfxRegisterResources).

struct AfxStringResource {
    UINT id;
    LPCSTR text;
};

struct AfxStringTable {
    LANGID language;
    std::span<AfxStringResource const> strings;
};

struct AfxControlTemplate {
    int id;
    // "BUTTON" for the push buttons of the class library.
    LPCSTR className;
    LPCSTR text;
    // Added to WS_CHILD | WS_VISIBLE.
    DWORD style;
    // Client coordinates of the dialog, in pixels.
    RECT rect;
};

struct AfxDialogTemplate {
    UINT id;
    LANGID language;
    LPCSTR caption;
    LPCSTR fontName;
    int pointSize;
    // The client area's size in pixels.
    int width;
    int height;
    std::span<AfxControlTemplate const> controls;
};

// A resource of raw bytes under a type name ("wave", ...) and a number.
struct AfxDataResource {
    LPCSTR type;
    UINT id;
    std::span<BYTE const> bytes;
};

// An icon: width * height colours 0xAARRGGBB, rows from the top; an alpha below 0x80
// lets what is behind show.
struct AfxIconResource {
    UINT id;
    int width;
    int height;
    std::span<std::uint32_t const> pixels;
};

struct AfxResources {
    std::span<AfxStringTable const> strings;
    std::span<AfxDialogTemplate const> dialogs;
    std::span<AfxDataResource const> data;
    std::span<AfxIconResource const> icons;
};

// The program's resources from now on (the tables must outlive their use).
void AfxRegisterResources(AfxResources const& resources);

// The language that texts and dialogs are chosen in: GetUserDefaultLangID, unless a
// program or test sets another (0 returns to the system's).
LANGID AfxGetResourceLanguage();
void AfxSetResourceLanguage(LANGID language);

// The Win32 resource calls over the registered data resources: the bytes stay where the
// program keeps them, so loading and locking cost nothing and need no freeing.
VORLUND_DECLARE_HANDLE(HRSRC);
using HGLOBAL = HANDLE;
// A resource by number (MAKEINTRESOURCEA) and type name (compared without regard to
// case); null when there is none.
HRSRC WINAPI FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC resource);
LPVOID WINAPI LockResource(HGLOBAL data);
DWORD WINAPI SizeofResource(HMODULE module, HRSRC resource);

// Run-time classes.

class CObject;

struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    // Null for a class that cannot be created by name.
    CObject* (*m_pfnCreateObject)();
    CRuntimeClass const* m_pBaseClass;

    // A new object of the class, owned by the caller; null when it is not creatable.
    CObject* CreateObject() const;
    BOOL IsDerivedFrom(CRuntimeClass const* base) const;
    // A class declared with IMPLEMENT_DYNCREATE, by name; null when none.
    static CRuntimeClass const* FromName(LPCSTR className);
};

// Makes a creatable class known by name (done by IMPLEMENT_DYNCREATE).
struct AfxClassInit {
    explicit AfxClassInit(CRuntimeClass const* runtimeClass);
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)                      \
public:                                                  \
    static CRuntimeClass const class##class_name;        \
    CRuntimeClass const* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* CreateObject();

#define IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, creator)                                           \
    CRuntimeClass const class_name::class##class_name { #class_name, static_cast<int>(sizeof(class_name)),     \
        creator, RUNTIME_CLASS(base_class_name) };                                                             \
    CRuntimeClass const* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                           \
    CObject* class_name::CreateObject() { return new class_name; }                 \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, class_name::CreateObject) \
    static AfxClassInit const s_init##class_name(RUNTIME_CLASS(class_name));

class CObject {
public:
    virtual ~CObject() = default;
    virtual CRuntimeClass const* GetRuntimeClass() const;
    virtual void Serialize(CArchive& archive);
    BOOL IsKindOf(CRuntimeClass const* runtimeClass) const;

    static CRuntimeClass const classCObject;

protected:
    CObject() = default;
};

// Exceptions of the class library: thrown by value, caught by reference.

class CException : public CObject {
public:
    // The text a message box shows for it.
    virtual std::string GetErrorMessage() const = 0;
};

class CFileException : public CException {
public:
    enum Cause {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };
    CFileException(int cause = none, LONG osError = -1, std::string fileName = {});
    std::string GetErrorMessage() const override;
    // The cause of a Win32 error number.
    static int OsErrorToException(LONG osError);

    int m_cause;
    LONG m_lOsError;
    std::string m_strFileName;
};

class CArchiveException : public CException {
public:
    enum Cause { none, genericException, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };
    explicit CArchiveException(int cause = none);
    std::string GetErrorMessage() const override;

    int m_cause;
};

// Throws a CFileException for a Win32 error number.
[[noreturn]] void AfxThrowFileException(int cause, LONG osError = -1, LPCSTR fileName = nullptr);
[[noreturn]] void AfxThrowArchiveException(int cause);

// Strings: ANSI bytes of the code page.

class CString {
public:
    CString() = default;
    CString(LPCSTR text);
    CString(std::string text);
    CString(char character, int repeat = 1);

    // The string of the id in the resource language (English when that table lacks it);
    // FALSE, and empty, when no table has it.
    BOOL LoadString(UINT id);

    int GetLength() const { return static_cast<int>(m_text.size()); }
    BOOL IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }
    operator LPCSTR() const { return m_text.c_str(); }
    std::string const& Str() const { return m_text; }

    // 0 when equal, below 0 when this comes first; without regard to case of A-Z and
    // the code page's letters.
    int Compare(LPCSTR other) const;
    int CompareNoCase(LPCSTR other) const;
    // The place of a character, or -1.
    int Find(char character) const;
    int ReverseFind(char character) const;
    CString Left(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;

    CString& operator=(LPCSTR text);
    CString& operator+=(LPCSTR text);
    CString& operator+=(CString const& text);
    CString& operator+=(char character);
    friend CString operator+(CString const& a, CString const& b);
    friend CString operator+(CString const& a, LPCSTR b);
    friend CString operator+(LPCSTR a, CString const& b);
    friend bool operator==(CString const& a, CString const& b) { return a.m_text == b.m_text; }
    friend bool operator==(CString const& a, LPCSTR b) { return a.Compare(b) == 0; }

private:
    std::string m_text;
};

// Files on the layer's Win32 files.

class CFile : public CObject {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile() = default;
    // Opens the file; throws CFileException when it cannot.
    CFile(LPCSTR fileName, UINT openFlags);
    ~CFile() override;
    CFile(CFile const&) = delete;
    CFile& operator=(CFile const&) = delete;

    // FALSE, with the reason in *error when given, when the file cannot be opened.
    virtual BOOL Open(LPCSTR fileName, UINT openFlags, CFileException* error = nullptr);
    // The bytes read (fewer at the end of the file); throws CFileException on a failure.
    virtual UINT Read(void* buffer, UINT count);
    // Throws CFileException unless every byte was written.
    virtual void Write(void const* buffer, UINT count);
    virtual ULONGLONG GetLength() const;
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    virtual void Close();
    CString GetFilePath() const { return m_strFileName; }

    HANDLE m_hFile = INVALID_HANDLE_VALUE;

private:
    CString m_strFileName;
};

// A stream of a file for an object's Serialize.
class CArchive {
public:
    enum Mode { store = 0, load = 1 };
    CArchive(CFile* file, UINT mode);
    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return (m_nMode & load) == 0; }
    CFile* GetFile() const { return m_pFile; }
    // The archive keeps no buffer of its own: there is nothing to write out.
    void Flush() { }
    UINT Read(void* buffer, UINT count);
    void Write(void const* buffer, UINT count);

private:
    CFile* m_pFile;
    UINT m_nMode;
};

// GDI objects.

class CGdiObject : public CObject {
public:
    ~CGdiObject() override;
    HGDIOBJ m_hObject = nullptr;
    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    BOOL Attach(HGDIOBJ object);
    HGDIOBJ Detach();
    BOOL DeleteObject();
};

class CFont : public CGdiObject {
public:
    BOOL CreateFontIndirect(LOGFONTA const* font);
    BOOL CreatePointFont(int pointSizeTenths, LPCSTR faceName, CDC* dc = nullptr);
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
};

// Device contexts.

class CDC : public CObject {
public:
    CDC() = default;
    ~CDC() override;
    CDC(CDC const&) = delete;
    CDC& operator=(CDC const&) = delete;

    HDC m_hDC = nullptr;
    HDC GetSafeHdc() const { return m_hDC; }
    BOOL Attach(HDC context);
    HDC Detach();

    // Selects the font and returns the one it replaced, as a font object that the context
    // keeps (valid until the next SelectObject of a font); null on failure.
    CFont* SelectObject(CFont* font);
    HPALETTE SelectPalette(HPALETTE palette, BOOL forceBackground);
    UINT RealizePalette();
    COLORREF SetTextColor(COLORREF colour);
    COLORREF SetBkColor(COLORREF colour);
    int SetBkMode(int mode);
    int SetStretchBltMode(int mode);
    COLORREF GetNearestColor(COLORREF colour) const;
    int GetDeviceCaps(int index) const;
    // Fills the rectangle (right and bottom excluded) with the colour.
    void FillSolidRect(LPCRECT rect, COLORREF colour);
    int DrawText(CString const& text, LPRECT rect, UINT format);
    BOOL DrawIcon(int x, int y, HICON icon);

private:
    CFont m_previousFont;
};

// A device context on a window's client area for painting (BeginPaint and EndPaint).
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* window);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps {};

private:
    HWND m_hWnd;
};

// A device context on a window's client area (GetDC and ReleaseDC).
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* window);
    ~CClientDC() override;

private:
    HWND m_hWnd;
};

// Message maps: a static table per class of (message, notification code, control id,
// handler), searched from the class up to CWnd before the default processing.

using AfxHandler = LRESULT (*)(CWnd& window, WPARAM wParam, LPARAM lParam);

struct AFX_MSGMAP_ENTRY {
    UINT message;
    UINT code;
    UINT id;
    AfxHandler handler;
};

struct AFX_MSGMAP {
    AFX_MSGMAP const* (*baseMap)();
    AFX_MSGMAP_ENTRY const* entries;
};

#define DECLARE_MESSAGE_MAP()                         \
protected:                                            \
    static AFX_MSGMAP const* GetThisMessageMap();     \
    AFX_MSGMAP const* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                     \
    AFX_MSGMAP const* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    AFX_MSGMAP const* theClass::GetThisMessageMap()                                \
    {                                                                              \
        using ThisClass = theClass;                                                \
        using TheBaseClass = baseClass;                                            \
        static AFX_MSGMAP_ENTRY const entries[] = {

#define END_MESSAGE_MAP()                                            \
    { 0, 0, 0, nullptr }                                             \
    }                                                                \
    ;                                                                \
    static AFX_MSGMAP const map { &TheBaseClass::GetThisMessageMap, entries }; \
    return &map;                                                     \
    }

#define ON_WM_PAINT() \
    { WM_PAINT, 0, 0, [](CWnd& window, WPARAM, LPARAM) -> LRESULT { static_cast<ThisClass&>(window).OnPaint(); return 0; } },
#define ON_WM_QUERYDRAGICON() \
    { WM_QUERYDRAGICON, 0, 0, [](CWnd& window, WPARAM, LPARAM) -> LRESULT { return reinterpret_cast<LRESULT>(static_cast<ThisClass&>(window).OnQueryDragIcon()); } },
#define ON_WM_CLOSE() \
    { WM_CLOSE, 0, 0, [](CWnd& window, WPARAM, LPARAM) -> LRESULT { static_cast<ThisClass&>(window).OnClose(); return 0; } },
#define ON_COMMAND(id, memberFunction) \
    { WM_COMMAND, 0, static_cast<UINT>(id), [](CWnd& window, WPARAM, LPARAM) -> LRESULT { static_cast<ThisClass&>(window).memberFunction(); return 0; } },
#define ON_BN_CLICKED(id, memberFunction) \
    { WM_COMMAND, BN_CLICKED, static_cast<UINT>(id), [](CWnd& window, WPARAM, LPARAM) -> LRESULT { static_cast<ThisClass&>(window).memberFunction(); return 0; } },

// Windows.

class CWnd : public CObject {
public:
    CWnd() = default;
    ~CWnd() override;
    CWnd(CWnd const&) = delete;
    CWnd& operator=(CWnd const&) = delete;

    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }
    // The object of a window of the class library, or null.
    static CWnd* FromHandlePermanent(HWND window);

    // Routes the window's messages through this object's WindowProc from now on, the
    // window's own procedure doing the default processing; FALSE when the window is
    // attached to an object already.
    BOOL SubclassWindow(HWND window);
    HWND UnsubclassWindow();

    BOOL ShowWindow(int command);
    void SetWindowText(LPCSTR text);
    void GetWindowText(CString& text) const;
    void SetFont(CFont* font, BOOL redraw = TRUE);
    CWnd* SetFocus();
    static CWnd* GetFocus();
    BOOL IsWindowVisible() const;
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
    CDC* GetDC();
    int ReleaseDC(CDC* dc);
    void GetClientRect(LPRECT rect) const;
    void GetWindowRect(LPRECT rect) const;
    BOOL IsIconic() const;
    // Sets the big or small icon (WM_SETICON); returns the previous one.
    HICON SetIcon(HICON icon, BOOL bigIcon);
    void Invalidate(BOOL erase = TRUE);
    void UpdateWindow();
    CWnd* GetDlgItem(int id) const;
    HWND GetDlgItemHandle(int id) const;
    int GetDlgCtrlID() const;
    CWnd* GetParent() const;
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL SetForegroundWindow();
    BOOL DestroyWindow();
    // A message box owned by the window; a null caption is the application's name.
    int MessageBox(LPCSTR text, LPCSTR caption = nullptr, UINT type = MB_OK);

    // Every message of the window: the message map, then DefWindowProc.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The default processing: the window's own procedure (subclassed windows) or
    // DefWindowProcA.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

protected:
    // The default processing of the message being handled.
    LRESULT Default();
    // The handler of the message map, when there is one; TRUE with its result then.
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual AFX_MSGMAP const* GetMessageMap() const;
    static AFX_MSGMAP const* GetThisMessageMap();
    // After the last message of the window (WM_NCDESTROY's place): the object lets go.
    virtual void PostNcDestroy() { }

    friend LRESULT CALLBACK AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    friend class CDialog;

private:
    WNDPROC m_pfnSuper = nullptr;
    MSG m_currentMessage {};
};

// The window procedure of every window of the class library.
LRESULT CALLBACK AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The push button of the built-in "BUTTON" class: a press (left button, or Space) sends
// BM_SETSTATE TRUE to the button, the release BM_SETSTATE FALSE and, when the press is
// let go over it, WM_COMMAND with BN_CLICKED to its parent.
class CButton : public CWnd {
public:
    // The registered name of the class library's button class.
    static constexpr char const* kClassName = "BUTTON";
    UINT GetState() const;
    void SetState(BOOL highlight);
};

// Dialog data exchange: binds controls of a dialog to their objects.
class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate);
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
};

// Binds the dialog's control to the object (SubclassWindow) when the data goes to the
// controls; a control missing from the template leaves the object without a window.
void DDX_Control(CDataExchange* exchange, int id, CWnd& control);

// A modal dialog from a registered template, in the resource language (English when the
// language has none). Tab and Shift+Tab move the focus among the visible controls with
// WS_TABSTOP, Enter clicks the focused push button (else IDOK), Escape is IDCANCEL, and
// closing the window is IDCANCEL.
class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);

    // Creates the dialog, runs it until EndDialog and returns EndDialog's result; -1 when
    // the template is missing or the window cannot be made, or when the window system
    // can deliver nothing more before the dialog ends.
    virtual INT_PTR DoModal();
    void EndDialog(int result);
    // Sends WM_INITDIALOG's work: binds the controls (UpdateData) and returns TRUE for the
    // focus to go to the first control.
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    virtual void DoDataExchange(CDataExchange* exchange) { }
    AFX_MSGMAP const* GetMessageMap() const override;
    static AFX_MSGMAP const* GetThisMessageMap();

private:
    // Carries out the dialog keys; TRUE when the message was one.
    BOOL PreTranslateDialogMessage(MSG const& message);
    void MoveFocus(bool forward);

    UINT m_templateId;
    CWnd* m_pParentWnd;
    bool m_endModal = false;
    int m_nModalResult = -1;
    HWND m_focusControl = nullptr;
    CFont m_dialogFont;
};

// The application object: one per program, constructed statically.

class CWinApp : public CObject {
public:
    explicit CWinApp(LPCSTR appName = nullptr);
    ~CWinApp() override;

    // The program's work; FALSE ends the program (through ExitInstance).
    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return 0; }
    // The message loop after a TRUE InitInstance; the exit code.
    virtual int Run();
    // The three-dimensional look of controls: a setting of the look, which the class
    // library does not draw; TRUE.
    BOOL Enable3dControlsStatic() { return TRUE; }
    // An icon resource; null when there is none.
    HICON LoadIcon(UINT id) const;

    HINSTANCE m_hInstance = nullptr;
    CWnd* m_pMainWnd = nullptr;
    LPCSTR m_pszAppName;

private:
    CWinApp* m_pPreviousApp;
};

CWinApp* AfxGetApp();
// The program's entry: the application's InitInstance, then its Run or ExitInstance.
int AfxWinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand);

// A message box owned by the main window, captioned with the application's name;
// MB_OK when the type is 0. The answer (IDOK, IDCANCEL, ...).
int AfxMessageBox(LPCSTR text, UINT type = 0);
int AfxMessageBox(UINT stringId, UINT type = 0);

namespace afx::test {

// While set, a modal dialog runs it each time its queue is empty, before it waits; the
// function returns false to end the dialog with -1. Tests script input and the clock
// from it.
void SetModalIdle(std::function<bool()> idle);

}
