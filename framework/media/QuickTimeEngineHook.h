#pragma once

#include "framework/core/ErrorFacilities.h"
#include "framework/core/ResourceEngineHook.h"
#include "framework/graphics/directx/WindowPortAssociations.h"

#include <quicktime/qt.h>
#include <win32/base.h>

#include <memory>

namespace Ravo::Omk {

class String;

// Codes of the QuickTimeEngineHook facility; none has a context.
namespace QuickTimeEngineHookError {
// Start-up on a hook whose library is initialised already.
inline constexpr ErrorId kAlreadyInitialised = MakeErrorId(kQuickTimeEngineHookFacility, 1);
inline constexpr ErrorId kInitializeFailed = MakeErrorId(kQuickTimeEngineHookFacility, 2);
inline constexpr ErrorId kEnterMoviesFailed = MakeErrorId(kQuickTimeEngineHookFacility, 3);
inline constexpr ErrorId kGestaltFailed = MakeErrorId(kQuickTimeEngineHookFacility, 4);
// The services are older than 4.0.
inline constexpr ErrorId kTooOld = MakeErrorId(kQuickTimeEngineHookFacility, 5);
inline constexpr ErrorId kNoWindow = MakeErrorId(kQuickTimeEngineHookFacility, 6);
inline constexpr ErrorId kNoPort = MakeErrorId(kQuickTimeEngineHookFacility, 7);
inline constexpr ErrorId kDirectDrawObjectFailed = MakeErrorId(kQuickTimeEngineHookFacility, 8);
inline constexpr ErrorId kPrimarySurfaceFailed = MakeErrorId(kQuickTimeEngineHookFacility, 9);
// Building or starting the keep-alive sound failed (after the failing step's code).
inline constexpr ErrorId kKeepAliveFailed = MakeErrorId(kQuickTimeEngineHookFacility, 10);
// A step of disposing of the keep-alive sound failed (after its code).
inline constexpr ErrorId kKeepAliveDisposeFailed = MakeErrorId(kQuickTimeEngineHookFacility, 11);
inline constexpr ErrorId kFileSpecFailed = MakeErrorId(kQuickTimeEngineHookFacility, 12);
inline constexpr ErrorId kCreateMovieFileFailed = MakeErrorId(kQuickTimeEngineHookFacility, 13);
inline constexpr ErrorId kNoTrack = MakeErrorId(kQuickTimeEngineHookFacility, 14);
inline constexpr ErrorId kNoMedia = MakeErrorId(kQuickTimeEngineHookFacility, 15);
inline constexpr ErrorId kAddSampleFailed = MakeErrorId(kQuickTimeEngineHookFacility, 16);
// No controller: reported after kControllerMissing.
inline constexpr ErrorId kNoController = MakeErrorId(kQuickTimeEngineHookFacility, 17);
inline constexpr ErrorId kStartFailed = MakeErrorId(kQuickTimeEngineHookFacility, 18);
inline constexpr ErrorId kNoMemoryHandle = MakeErrorId(kQuickTimeEngineHookFacility, 19);
inline constexpr ErrorId kHandleSizeFailed = MakeErrorId(kQuickTimeEngineHookFacility, 20);
inline constexpr ErrorId kBeginEditsFailed = MakeErrorId(kQuickTimeEngineHookFacility, 21);
inline constexpr ErrorId kAddMediaSampleFailed = MakeErrorId(kQuickTimeEngineHookFacility, 22);
inline constexpr ErrorId kEndEditsFailed = MakeErrorId(kQuickTimeEngineHookFacility, 23);
inline constexpr ErrorId kInsertMediaFailed = MakeErrorId(kQuickTimeEngineHookFacility, 24);
inline constexpr ErrorId kAddMovieResourceFailed = MakeErrorId(kQuickTimeEngineHookFacility, 25);
// No controller: reported first.
inline constexpr ErrorId kControllerMissing = MakeErrorId(kQuickTimeEngineHookFacility, 26);
inline constexpr ErrorId kScaleFailed = MakeErrorId(kQuickTimeEngineHookFacility, 27);
inline constexpr ErrorId kCloseMovieFileFailed = MakeErrorId(kQuickTimeEngineHookFacility, 28);
inline constexpr ErrorId kDisposeControllerFailed = MakeErrorId(kQuickTimeEngineHookFacility, 29);
inline constexpr ErrorId kDisposeMovieFailed = MakeErrorId(kQuickTimeEngineHookFacility, 30);
inline constexpr ErrorId kDeleteMovieFileFailed = MakeErrorId(kQuickTimeEngineHookFacility, 31);
// The keep-alive movie's file exists already: another run of the program on the same
// title made it (or one that ended without removing it did). Context: its path. The
// start goes on without the keep-alive sound, and the file is left as it is.
inline constexpr ErrorId kKeepAliveFileInUse = MakeErrorId(kQuickTimeEngineHookFacility, 32);
}

// The process-wide set-up of the movie services: the library, the port of the main window,
// and a near-silent sound that loops from start-up to shut-down, written to a movie file at
// a path the application gives. The file is made only when no file of that name exists,
// and removed only by the run that made it. The movie and sound engines are made only while it is
// installed; the frame loop gives the services their time through Idle. While it runs it
// gives the viewports' windows their ports.
class QuickTimeEngineHook : public ResourceEngineHook, public WindowPortAssociations {
public:
    // Runs no shut-down step.
    ~QuickTimeEngineHook() override;

    // Starts the services, associates the window's port and starts the keep-alive sound;
    // false (reported) at the first failing step, having released what it set up.
    bool OnInstall() override;
    // Undoes every step that start-up took; every step runs, false (reported) when one failed.
    bool OnUninstall() override;

    // A port of the services for the window; QuickTimeEngineHookError::kNoPort when none.
    bool Associate(HWND window) override;
    void Dissociate(HWND window) override;

    // Services every active movie once, when a hook is installed and has entered the
    // movie services; otherwise nothing.
    static void Idle();
    // The installed hook (not owned), or null.
    static QuickTimeEngineHook* Instance() { return s_instance; }

private:
    friend class ResourceEngineHook;
    friend bool CreateQuickTimeEngineHook(HWND, void*, void*, String const*);
    friend bool DestroyQuickTimeEngineHook();

    QuickTimeEngineHook(HWND window, void* directDrawObject, void* primarySurface, String const* keepAlivePath);

    bool StartUp();
    bool BuildKeepAliveSound();
    bool AddKeepAliveSample(QT::Track track, QT::Media media);
    bool EditKeepAliveSample(QT::Track track, QT::Media media, QT::Handle data, QT::Handle description);
    bool StartKeepAliveSound();
    // The shut-down steps; reports only when report is set.
    bool TearDown(bool report);
    bool DisposeKeepAliveSound(bool report);
    void DisposeKeepAliveMovie();

    bool m_qtmlInitialised = false;
    bool m_moviesEntered = false;
    bool m_directDrawHandedOver = false;
    QT::CGrafPtr m_windowPort = nullptr;
    HWND m_window = nullptr;
    void* m_directDrawObject = nullptr;
    void* m_primarySurface = nullptr;
    String const* m_keepAlivePath = nullptr;
    std::unique_ptr<QT::FSSpec> m_keepAliveSpec;
    short m_keepAliveFileRef = 0;
    QT::Movie m_keepAliveMovie = nullptr;
    QT::MovieController m_keepAliveController = nullptr;

    static QuickTimeEngineHook* s_instance;
};

// Installs the hook for the main window; the DirectDraw object and primary surface are
// handed to the services only when both are given; keepAlivePath (read during the call
// only; null for no keep-alive sound) names the keep-alive movie file. False (reported)
// when a hook is installed already (it stays) or start-up fails.
bool CreateQuickTimeEngineHook(HWND window, void* directDrawObject, void* primarySurface, String const* keepAlivePath);

// Shuts the installed hook down and deletes it; false (reported) without a hook or when
// shut-down failed, the hook being gone all the same.
bool DestroyQuickTimeEngineHook();

}
