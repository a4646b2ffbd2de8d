/*
 * Starts QuickTime for a window, optionally hands it the DirectDraw objects and loops a nearly
 * silent sound, and later takes all of this down. StartUp records its progress in members, and
 * TearDown reads them to decide what to undo, both after a failed start and on uninstalling. The
 * order matters: the services must be entered before any movie call and left after the last one.
 * While the hook is installed, Idle must be called regularly to give the movies time.
 */
#include "framework/media/QuickTimeEngineHook.h"

#include "framework/core/Error.h"
#include "framework/core/String.h"
#include "framework/media/QuickTimeControllers.h"

#include <cstdint>
#include <cstring>

namespace Ravo::Omk {

namespace {

namespace Hook = QuickTimeEngineHookError;

// The first version with everything the engines use: 4.0.
constexpr std::int32_t kLeastVersion = 0x04000000;
constexpr long kQtmlFlags = QT::kInitializeQTMLUseGDIFlag | QT::kInitializeQTMLDisableDirectSound;

// The keep-alive sound: 32 unsigned 8-bit samples one step below silence, at 64 samples
// per second in a media of 0x400000 units per second, stretched a thousand times.
constexpr QT::TimeScale kKeepAliveScale = 0x400000;
constexpr long kKeepAliveSamples = 32;
// The 32 samples of 4096 units make 131072 units, which is 1/32 of a second at 0x400000 units per
// second, before the stretch.
constexpr QT::TimeValue kKeepAliveSampleDuration = 4096;
constexpr unsigned char kKeepAliveLevel = 0x7F;
constexpr QT::TimeValue kKeepAliveStretch = 1000;
// Must equal the bytes that WriteSoundDescription puts out, since it writes into a handle of this
// size without a bounds check: five fields of 4 bytes and eight of 2 make 36.
constexpr std::size_t kSoundDescriptionSize = 36;
using QuickTimeControllers::ActionValue;

// The sound description of the samples, its fields big-endian in the order of the
// services' SoundDescription record: size, format, two reserved fields, data reference
// index, version, revision, vendor, channels, sample size, compression id, packet size,
// sample rate (16.16).
void WriteSoundDescription(unsigned char* out)
{
    std::size_t at = 0;
    // Writes the highest byte first whatever the byte order of the machine: put(8, 2) shifts by 8
    // and then by 0, giving the bytes 0x00 and 0x08.
    auto put = [&](std::uint32_t value, int bytes) {
        for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
            out[at++] = static_cast<unsigned char>(value >> shift);
    };
    put(kSoundDescriptionSize, 4);
    put(QT::FourCC("raw "), 4);
    put(0, 4);
    put(0, 2);
    put(1, 2);
    put(0, 2);
    put(0, 2);
    put(0, 4);
    put(1, 2);
    put(8, 2);
    put(0, 2);
    put(0, 2);
    // The upper 16 bits are the whole part, 0x0040 or 64 samples per second; the lower 16 are the
    // fraction, here 0.
    put(0x00400000, 4);
}

// A memory handle of the size; null when it cannot be had (reported).
QT::Handle SizedHandle(QT::Size size)
{
    QT::Handle handle = QT::NewHandle(4);
    if (!handle)
        return ReportFailureNull(Hook::kNoMemoryHandle);
    QT::SetHandleSize(handle, size);
    // SetHandleSize returns nothing, so its outcome has to be read from MemError before another
    // memory call replaces it.
    if (QT::MemError() != QT::noErr) {
        QT::DisposeHandle(handle);
        return ReportFailureNull(Hook::kHandleSizeFailed);
    }
    return handle;
}

// Reports the code when report is set; false.
bool Fail(bool report, ErrorId code)
{
    // TearDown passes its flag down to here. After a failed start the flag is false, so undoing
    // adds no errors to the one already reported.
    return report ? ReportFailure(code) : false;
}

}

// The two free functions at the end pass this to InstallHook and UninstallHook; Idle does nothing
// while it is null.
QuickTimeEngineHook* QuickTimeEngineHook::s_instance = nullptr;

// Only stores the arguments; the services are first touched in OnInstall. The path is kept as a
// pointer, so the caller's string must live until start-up has used it.
QuickTimeEngineHook::QuickTimeEngineHook(HWND window, void* directDrawObject, void* primarySurface,
    String const* keepAlivePath)
    : m_window(window)
    , m_directDrawObject(directDrawObject)
    , m_primarySurface(primarySurface)
    , m_keepAlivePath(keepAlivePath)
{
}

QuickTimeEngineHook::~QuickTimeEngineHook() = default;

bool QuickTimeEngineHook::OnInstall()
{
    if (StartUp()) {
        // Registered only after start-up succeeded, so that no other window asks for a port before
        // the services run.
        WindowPortAssociations::Install(this);
        return true;
    }
    // What start-up did is undone at once: the caller deletes the hook without a shut-down.
    TearDown(false);
    return false;
}

bool QuickTimeEngineHook::StartUp()
{
    if (m_qtmlInitialised)
        return ReportFailure(Hook::kAlreadyInitialised);
    if (QT::InitializeQTML(kQtmlFlags) != QT::noErr)
        return ReportFailure(Hook::kInitializeFailed);
    // Set straight after the call succeeds, so that a failure in any later step makes TearDown end
    // QTML, while a failed initialisation does not.
    m_qtmlInitialised = true;
    if (QT::EnterMovies() != QT::noErr)
        return ReportFailure(Hook::kEnterMoviesFailed);
    m_moviesEntered = true;
    long version = 0;
    if (QT::Gestalt(QT::gestaltQuickTime, &version) != QT::noErr)
        return ReportFailure(Hook::kGestaltFailed);
    // The major version sits in the top byte, so a plain comparison works: 0x03000000 is refused,
    // 0x05000000 passes.
    if (static_cast<std::int32_t>(version) < kLeastVersion)
        return ReportFailure(Hook::kTooOld);
    if (!m_window)
        return ReportFailure(Hook::kNoWindow);
    // The port asks for no idle events, so the movies depend on Idle for their time.
    m_windowPort = QT::CreatePortAssociation(m_window, nullptr, QT::kQTMLNoIdleEvents);
    m_window = nullptr;
    if (!m_windowPort)
        return ReportFailure(Hook::kNoPort);
    // Both are needed: with only one of them given, neither is handed over and start-up still goes
    // on.
    if (m_directDrawObject && m_primarySurface) {
        if (QT::QTSetDDObject(m_directDrawObject) != QT::noErr)
            return ReportFailure(Hook::kDirectDrawObjectFailed);
        if (QT::QTSetDDPrimarySurface(m_primarySurface, 0) != QT::noErr)
            return ReportFailure(Hook::kPrimarySurfaceFailed);
        m_directDrawHandedOver = true;
    }
    m_directDrawObject = nullptr;
    m_primarySurface = nullptr;
    // Without a path there is no keep-alive sound, and start-up is complete.
    if (!m_keepAlivePath)
        return true;
    if (!BuildKeepAliveSound())
        return ReportFailure(Hook::kKeepAliveFailed);
    m_keepAlivePath = nullptr;
    return true;
}

// Builds the sound in steps: movie file, track, sound media, samples, then a hidden controller
// that loops it. A failure after the file is made disposes of the movie here, but leaves the open
// file and its specification in their members, from which TearDown closes and deletes the file.
bool QuickTimeEngineHook::BuildKeepAliveSound()
{
    auto spec = std::make_unique<QT::FSSpec>();
    QT::OSErr const found = QT::NativePathNameToFSSpec(m_keepAlivePath->CStr(), spec.get(), 0);
    // Not found is the expected answer, because the file is only about to be made.
    if (found != QT::noErr && found != QT::fnfErr)
        return ReportFailure(Hook::kFileSpecFailed);
    // Never over another run's file; the file specification is kept, for the file's removal,
    // only once this run made it.
    QT::OSErr const created = QT::CreateMovieFile(
        spec.get(), QT::FourCC("TVOD"), QT::smCurrentScript, 0, &m_keepAliveFileRef, &m_keepAliveMovie);
    // The creation flags of 0 do not ask to replace an existing file, so a taken name ends here.
    // It is reported but counts as success: start-up goes on without the sound, and
    // m_keepAliveSpec stays null, so TearDown does not delete a file this hook did not make.
    if (created == QT::dupFNErr) {
        ReportFailure(Hook::kKeepAliveFileInUse, *m_keepAlivePath);
        return true;
    }
    if (created != QT::noErr)
        return ReportFailure(Hook::kCreateMovieFileFailed);
    m_keepAliveSpec = std::move(spec);
    // A sound track has no picture, hence the size 0 by 0. The volume is an 8.8 number, so 0x0100
    // is 1.0, full volume.
    QT::Track const track = QT::NewMovieTrack(m_keepAliveMovie, 0, 0, 0x0100);
    if (!track) {
        DisposeKeepAliveMovie();
        return ReportFailure(Hook::kNoTrack);
    }
    QT::Media const media = QT::NewTrackMedia(track, QT::SoundMediaType, kKeepAliveScale, nullptr, 0);
    if (!media) {
        DisposeKeepAliveMovie();
        return ReportFailure(Hook::kNoMedia);
    }
    if (!AddKeepAliveSample(track, media)) {
        DisposeKeepAliveMovie();
        return ReportFailure(Hook::kAddSampleFailed);
    }
    m_keepAliveController = QT::NewMovieController(
        m_keepAliveMovie, &QuickTimeControllers::kHiddenBox, QuickTimeControllers::kHiddenFlags);
    if (!m_keepAliveController) {
        ReportFailure(Hook::kControllerMissing);
        DisposeKeepAliveMovie();
        return ReportFailure(Hook::kNoController);
    }
    QT::MCDoAction(m_keepAliveController, QT::mcActionSetLooping, ActionValue(1));
    QT::MCDoAction(m_keepAliveController, QT::mcActionSetKeysEnabled, ActionValue(0));
    QT::MCDoAction(m_keepAliveController, QT::mcActionSetFlags, ActionValue(QT::mcFlagsDontInvalidate));
    QT::MCDoAction(m_keepAliveController, QT::mcActionActivate, nullptr);
    if (!StartKeepAliveSound()) {
        DisposeKeepAliveMovie();
        return ReportFailure(Hook::kStartFailed);
    }
    return true;
}

bool QuickTimeEngineHook::AddKeepAliveSample(QT::Track track, QT::Media media)
{
    QT::Handle const description = SizedHandle(kSoundDescriptionSize);
    if (!description)
        return false;
    QT::Handle const data = SizedHandle(kKeepAliveSamples);
    if (!data) {
        QT::DisposeHandle(description);
        return false;
    }
    // Both handles are allocated before either is dereferenced, because an allocation may move an
    // unlocked block and leave an earlier pointer stale.
    WriteSoundDescription(reinterpret_cast<unsigned char*>(*description));
    std::memset(*data, kKeepAliveLevel, kKeepAliveSamples);
    QT::HLock(data);
    bool const added = EditKeepAliveSample(track, media, data, description);
    // The services have copied the samples and their description by now, so both handles are
    // released whether or not the edit worked.
    QT::DisposeHandle(description);
    QT::HUnlock(data);
    QT::DisposeHandle(data);
    if (added)
        QT::SetMovieActive(m_keepAliveMovie, true);
    return added;
}

bool QuickTimeEngineHook::EditKeepAliveSample(QT::Track track, QT::Media media, QT::Handle data,
    QT::Handle description)
{
    if (QT::BeginMediaEdits(media) != QT::noErr)
        return ReportFailure(Hook::kBeginEditsFailed);
    // Each sample is one byte, so kKeepAliveSamples serves both as the size of the data and as the
    // number of samples.
    bool const sampled = QT::AddMediaSample(media, data, 0, kKeepAliveSamples, kKeepAliveSampleDuration, description,
                             kKeepAliveSamples, 0, nullptr)
        == QT::noErr;
    if (!sampled)
        ReportFailure(Hook::kAddMediaSampleFailed);
    // The edits are ended after a failed sample too.
    bool const ended = QT::EndMediaEdits(media) == QT::noErr;
    if (!ended)
        ReportFailure(Hook::kEndEditsFailed);
    if (!sampled || !ended)
        return false;
    // So far the samples are only in the media. The track plays nothing until the media's whole
    // length is placed at its start, at the normal rate of 1.0.
    if (QT::InsertMediaIntoTrack(track, 0, 0, QT::GetMediaDuration(media), QT::fixed1) != QT::noErr)
        return ReportFailure(Hook::kInsertMediaFailed);
    // Stores the movie's description in the data fork, so that it lies in the same file as the
    // samples.
    short resourceId = QT::movieInDataForkResID;
    if (QT::AddMovieResource(m_keepAliveMovie, m_keepAliveFileRef, &resourceId, nullptr) != QT::noErr)
        return ReportFailure(Hook::kAddMovieResourceFailed);
    return true;
}

bool QuickTimeEngineHook::StartKeepAliveSound()
{
    // Stretching the whole movie to a thousand times its length makes 1/32 of a second last about
    // half a minute, so the loop starts over far less often. The length is approximate because the
    // duration is rounded to the movie's own time scale.
    QT::TimeValue const duration = QT::GetMovieDuration(m_keepAliveMovie);
    if (QT::ScaleMovieSegment(m_keepAliveMovie, 0, duration, duration * kKeepAliveStretch) != QT::noErr)
        return ReportFailure(Hook::kScaleFailed);
    QT::MCDoAction(m_keepAliveController, QT::mcActionSetLooping, ActionValue(1));
    // The rate is a 16.16 number carried in the pointer itself: 0x00010000 means normal speed.
    QT::MCDoAction(m_keepAliveController, QT::mcActionPlay, ActionValue(QT::GetMoviePreferredRate(m_keepAliveMovie)));
    return true;
}

void QuickTimeEngineHook::DisposeKeepAliveMovie()
{
    QT::DisposeMovie(m_keepAliveMovie);
    // Cleared so that DisposeKeepAliveSound, which runs later in TearDown, does not dispose of the
    // movie a second time.
    m_keepAliveMovie = nullptr;
}

bool QuickTimeEngineHook::Associate(HWND window)
{
    return QT::CreatePortAssociation(window, nullptr, QT::kQTMLNoIdleEvents) || ReportFailure(Hook::kNoPort);
}

void QuickTimeEngineHook::Dissociate(HWND window)
{
    // Associate does not keep the port it makes, so it is looked up again from the window. A
    // window without a port is passed over.
    if (QT::GrafPtr port = QT::GetNativeWindowPort(window))
        QT::DestroyPortAssociation(port);
}

bool QuickTimeEngineHook::OnUninstall()
{
    return TearDown(true);
}

// Carries on after a failed step, so one error does not keep the rest from being released; the
// result only remembers that something failed. Each member is cleared once it is dealt with, so a
// second call finds nothing left to undo.
bool QuickTimeEngineHook::TearDown(bool report)
{
    bool result = true;
    // Withdrawn first, so that no window is associated while the services go down. Another
    // object's registration is left alone.
    if (WindowPortAssociations::Installed() == this)
        WindowPortAssociations::Install(nullptr);
    if (m_directDrawHandedOver) {
        // Taken back in reverse of start-up: the surface first, then the object it belongs to.
        if (QT::QTSetDDPrimarySurface(nullptr, 0) != QT::noErr)
            result = Fail(report, Hook::kPrimarySurfaceFailed);
        if (QT::QTSetDDObject(nullptr) != QT::noErr)
            result = Fail(report, Hook::kDirectDrawObjectFailed);
        m_directDrawHandedOver = false;
    }
    if (m_windowPort) {
        QT::DestroyPortAssociation(m_windowPort);
        m_windowPort = nullptr;
    }
    // Must come before ExitMovies, since disposing of the sound still calls the movie services.
    if (m_keepAliveSpec && !DisposeKeepAliveSound(report))
        result = Fail(report, Hook::kKeepAliveDisposeFailed);
    if (m_moviesEntered) {
        QT::ExitMovies();
        m_moviesEntered = false;
    }
    if (m_qtmlInitialised) {
        QT::TerminateQTML();
        m_qtmlInitialised = false;
    }
    return result;
}

bool QuickTimeEngineHook::DisposeKeepAliveSound(bool report)
{
    bool result = true;
    // The file is closed first because it can be deleted only at the end, once nothing holds it.
    // The controller goes before the movie it is attached to.
    if (m_keepAliveFileRef != 0) {
        if (QT::CloseMovieFile(m_keepAliveFileRef) != QT::noErr)
            result = Fail(report, Hook::kCloseMovieFileFailed);
        m_keepAliveFileRef = 0;
    }
    if (m_keepAliveController) {
        QT::DisposeMovieController(m_keepAliveController);
        // The dispose call returns nothing, so its failure shows only in GetMoviesError, which is
        // read before the next movie call.
        if (QT::GetMoviesError() != QT::noErr)
            result = Fail(report, Hook::kDisposeControllerFailed);
        m_keepAliveController = nullptr;
    }
    if (m_keepAliveMovie) {
        QT::DisposeMovie(m_keepAliveMovie);
        if (QT::GetMoviesError() != QT::noErr)
            result = Fail(report, Hook::kDisposeMovieFailed);
        m_keepAliveMovie = nullptr;
    }
    if (m_keepAliveSpec) {
        if (QT::DeleteMovieFile(m_keepAliveSpec.get()) != QT::noErr)
            result = Fail(report, Hook::kDeleteMovieFileFailed);
        m_keepAliveSpec.reset();
    }
    return result;
}

void QuickTimeEngineHook::Idle()
{
    // The second test keeps MoviesTask from running before EnterMovies or after ExitMovies. The
    // null movie means all active movies, and the time of 0 serves each of them once, so the call
    // returns quickly.
    if (s_instance && s_instance->m_moviesEntered)
        QT::MoviesTask(nullptr, 0);
}

bool CreateQuickTimeEngineHook(HWND window, void* directDrawObject, void* primarySurface, String const* keepAlivePath)
{
    return QuickTimeEngineHook::InstallHook(
        QuickTimeEngineHook::s_instance, window, directDrawObject, primarySurface, keepAlivePath);
}

bool DestroyQuickTimeEngineHook()
{
    return QuickTimeEngineHook::UninstallHook(QuickTimeEngineHook::s_instance);
}

}
