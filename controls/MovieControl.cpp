/*
 * Builds one movie out of the files a script names and plays it through an off-screen controller
 * whose graphic is stretched into the control. m_movie owns the built movie together with its
 * source records, while m_controller is handed only a pointer to that movie, so the controller
 * goes or lets go first. Files are opened as records, then joined and mixed, then attached;
 * joining or mixing into a movie record detaches the shown movie, and Play or AttachMovie puts it
 * back. m_playing carries the playback state from tick to tick, which lets Tick notice a stop and
 * tell the parent.
 */
#include "controls/MovieControl.h"

#include "app/display/GraphicalControlManager.h"
#include "controls/MediaScript.h"
#include "engine/ClassRegistrar.h"
#include "engine/FragmentStream.h"
#include "engine/KeywordIds.h"
#include "engine/MessengerError.h"
#include "engine/Script.h"
#include "engine/ScriptKeyFragmentStreamEnumerator.h"
#include "framework/core/Error.h"
#include "framework/graphics/Graphic.h"
#include "framework/graphics/RasterOp.h"
#include "framework/media/MovieController.h"
#include "framework/media/MovieControllerGraphic.h"
#include "framework/media/MovieControllerHandle.h"
#include "framework/media/MovieHandle.h"
#include "framework/media/MovieSystem.h"
#include "framework/media/QuickTimeMovieHandle.h"
#include "framework/storage/Path.h"

#include <quicktime/qt.h>

#include <algorithm>
#include <utility>

using Ravo::Omk::BasicVector;
using Ravo::Omk::Colour;
using Ravo::Omk::Graphic;
using Ravo::Omk::Movie;
using Ravo::Omk::MovieController;
using Ravo::Omk::MovieHandle;
using Ravo::Omk::Path;
using Ravo::Omk::Point;
using Ravo::Omk::Rect;
using Ravo::Omk::String;

namespace {

String const& MovieControlClassName()
{
    // A local static is built on first use, so the name is ready for s_registrar during static
    // initialisation.
    static String const name("MovieControl");
    return name;
}

ClassRegistrar const s_registrar(MovieControlClassName(), &CreateMovieControl);

enum class Message : int {
    Play = 0,
    Pause = 1,
    Stop = 2,
    Continue = 3,
    Fwd = 4,
    Rwd = 5,
    Loop = 6,
    ToBeginning = 7,
    ToEnd = 8,
    Clear = 9,
    ClearMovie = 10,
    Movie = 11,
    Audio = 12,
    CreateController = 13,
    DestroyController = 14,
    Volume = 15,
    Other = -1
};

KeywordIds<Message> const& Messages()
{
    // Filled once, on the first message. A text that is not in the table gets the default id
    // Other, which HandleMessage passes on to the base class. A new message needs its enumerator,
    // its entry here and its case there.
    static KeywordIds<Message> const table = [] {
        KeywordIds<Message> messages;
        messages.Add("Play", Message::Play);
        messages.Add("Pause", Message::Pause);
        messages.Add("Stop", Message::Stop);
        messages.Add("Continue", Message::Continue);
        messages.Add("Fwd", Message::Fwd);
        messages.Add("Rwd", Message::Rwd);
        messages.Add("Loop", Message::Loop);
        messages.Add("ToBeginning", Message::ToBeginning);
        messages.Add("ToEnd", Message::ToEnd);
        messages.Add("Clear", Message::Clear);
        messages.Add("ClearMovie", Message::ClearMovie);
        messages.Add("Movie", Message::Movie);
        messages.Add("Audio", Message::Audio);
        messages.Add("CreateController", Message::CreateController);
        messages.Add("DestroyController", Message::DestroyController);
        messages.Add("Volume", Message::Volume);
        messages.SetDefaultId(Message::Other);
        return messages;
    }();
    return table;
}

constexpr std::int32_t kOwnUnits = MovieHandle::kOwnUnits;
constexpr std::int32_t kMilliseconds = MovieHandle::kMilliseconds;

// The source coordinate under a local one of a picture stretched over `length` pixels.
std::int32_t Stretched(std::int32_t local, std::int32_t sourceLength, std::int32_t length)
{
    // A control with no width or height has no source pixel to name; this also keeps the division
    // below from dividing by zero.
    if (length == 0)
        return 0;
    // Multiplied in 64 bits so that large coordinates cannot overflow. For example, local 100 in a
    // length of 640 over a source of 320 gives 100 * 320 / 640 = 50.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(local) * sourceLength / length);
}

// Opens the named file as the movie: found through the application, streamed, closed once
// the movie is made. False after a report.
bool OpenNamedMovie(Fragment const& name, Movie& movie)
{
    Path path;
    if (!FindScriptFile(name, path))
        return MessengerError::Fail();
    if (!movie.Open(path, false, true, Ravo::Omk::MovieSystem::kId))
        return MessengerError::Fail();
    return true;
}

}

// --- MyMovie ---------------------------------------------------------------------------

bool MovieControl::MyMovie::StretchLastFrames(std::uint32_t target)
{
    // Tracks are reached through the native QuickTime movie, so a handle of another engine, or
    // none, ends here without a report.
    auto* const handle = dynamic_cast<Ravo::Omk::QuickTimeMovieHandle*>(GetMovieHandle());
    if (handle == nullptr)
        return false;
    QT::Movie const movie = handle->NativeMovie();
    // Read once, before the loop: stretching a track lengthens the movie, and the other tracks
    // that ended with it would then look as if they ended early and be skipped.
    QT::TimeValue const duration = QT::GetMovieDuration(movie);
    for (long index = 1;; ++index) {
        QT::Track const track = QT::GetMovieIndTrackType(movie, index, QT::VisualMediaCharacteristic,
            QT::movieTrackCharacteristic | QT::movieTrackEnabledOnly);
        if (track == nullptr)
            break;
        // The track's end in movie time, its offset included; only the tracks that end the
        // movie are held, each from the start of its own last frame to the target.
        QT::TimeValue const end = QT::GetTrackDuration(track);
        if (end < duration || static_cast<std::uint32_t>(end) >= target)
            continue;
        QT::TimeValue last = 0;
        // Searches backwards (rate -1) from the track's end for the start of its last sample. A
        // negative result means none was found, and the track is left as it is.
        QT::GetTrackNextInterestingTime(track, QT::nextTimeStep, end, -QT::fixed1, &last, nullptr);
        if (last < 0)
            continue;
        // Scaling only the last frame's segment holds the picture without slowing what comes
        // before. With last 90, end 100 and target 150, the 10 units from 90 on become 60, so the
        // track now ends at 150.
        QT::ScaleTrackSegment(track, last, end - last, static_cast<QT::TimeValue>(target) - last);
    }
    return true;
}

bool MovieControl::MyMovie::IsEditable() const
{
    // A movie without a handle counts as editable here; MixAudio tests for the handle itself
    // before it asks.
    MovieHandle* const handle = GetMovieHandle();
    if (handle != nullptr && handle->ReferenceCount() > 1)
        return MessengerError::Fail();
    return true;
}

bool MovieControl::MyMovie::MixAudio(Movie& audio)
{
    MovieHandle* const handle = GetMovieHandle();
    MovieHandle* const audioHandle = audio.GetMovieHandle();
    if (handle == nullptr || audioHandle == nullptr || !IsEditable())
        return MessengerError::Fail();
    // Each file counts time in units of its own: the durations meet in milliseconds.
    std::int32_t const audioLength = audio.GetDuration(kMilliseconds);
    if (audioLength > GetDuration(kMilliseconds)) {
        // The hold reaches at least to the audio's end.
        std::int32_t target = handle->MillisecondsToTime(audioLength);
        // The conversion to the movie's units may land short of the audio's end, so one unit is
        // added. At 24 units a second, 1010 ms lies between 24 units (1000 ms) and 25 (about 1042
        // ms); a result of 24 is raised to 25.
        if (handle->TimeToMilliseconds(target) < audioLength)
            ++target;
        StretchLastFrames(static_cast<std::uint32_t>(target));
    }
    // Measured again because the hold may have lengthened the movie, or may have done nothing, as
    // its result is not checked. If the movie is still the shorter one, the audio is cut to the
    // movie's length.
    std::int32_t const movieLength = GetDuration(kMilliseconds);
    // Whole audio is taken by its exact duration in its own units, which avoids a rounding loss.
    // Only a cut goes through milliseconds, converted by the audio's handle because the duration
    // passed on counts in the audio's units.
    std::int32_t const sourceDuration = movieLength >= audioLength ? audio.GetDuration(kOwnUnits)
                                                                    : audioHandle->MillisecondsToTime(movieLength);
    return InsertAudioSegment(audio, 0, 0, sourceDuration, kOwnUnits);
}

MovieControl::AudioRecord::~AudioRecord()
{
    // The copied files go first; the movie they were mixed into is a member and so outlives this
    // body.
    mixed.clear();
}

MovieControl::MovieRecord::~MovieRecord()
{
    // The sources are released before the movie built from them, which is destroyed after this
    // body.
    joined.clear();
    audio.clear();
}

// --- MovieControl ----------------------------------------------------------------------

MovieControl::MovieControl(String const& name, Messenger* parent, Script* script)
    : GraphicalControl(name, parent, script)
{
}

MovieControl::~MovieControl()
{
    // DestroyController reports an error when there is no controller, hence the test. The
    // controller goes before ClearMovie because it may still point to the movie that ClearMovie
    // deletes.
    if (m_controller != nullptr)
        DestroyController();
    ClearMovie();
    Invalidate();
}

String const& MovieControl::GetClassName() const
{
    return MovieControlClassName();
}

bool MovieControl::Init()
{
    if (!GraphicalControl::Init())
        return MessengerError::Fail();
    return true;
}

bool MovieControl::HandleMessage(Fragment const& message, Messenger* sender)
{
    FragmentStream arguments(message.Children());
    switch (Messages().Find(message.Text())) {
    case Message::Play: {
        // The last direction is the starting value, so a toggle is taken relative to the way the
        // movie was last played.
        bool forward = m_forward;
        bool fromCurrent = false;
        arguments.ReadBoolOrToggle(forward).ReadBool(fromCurrent);
        return Play(forward, fromCurrent);
    }
    case Message::Pause:
        return Pause();
    case Message::Stop: {
        bool rewind = false;
        arguments.ReadBool(rewind);
        return Stop(rewind);
    }
    case Message::Continue:
        return Continue();
    case Message::Fwd:
        return StepForward();
    case Message::Rwd:
        return StepBackward();
    case Message::Loop:
        return SetLoop(LoopArgument(message, IsLooping()));
    case Message::ToBeginning:
        return ToBeginning();
    case Message::ToEnd:
        return ToEnd();
    case Message::Clear:
        return Clear();
    case Message::ClearMovie:
        return ClearMovie();
    case Message::Movie:
        return SetMovie(arguments);
    case Message::Audio:
        return AddAudio(arguments);
    case Message::CreateController: {
        Point size(0, 0);
        arguments.ReadPoint(size);
        if (size.x < 0 || size.y < 0)
            return MessengerError::Fail();
        // Only a size of exactly (0, 0) asks for the movie's natural size; a size with a single
        // zero is passed on as given.
        return CreateController(size == Point(0, 0) ? nullptr : &size);
    }
    case Message::DestroyController:
        return DestroyController();
    case Message::Volume: {
        unsigned volume = GetVolume();
        arguments.ReadUnsigned(volume);
        return SetVolume(volume);
    }
    case Message::Other:
        break;
    }
    return GraphicalControl::HandleMessage(message, sender);
}

void MovieControl::Tick()
{
    // The frame may change at each tick, so the control is repainted for as long as the controller
    // plays. Setting the flag here also picks up playback that Continue started.
    if (HasAttachedMovie() && m_controller->IsPlaying()) {
        Invalidate();
        m_playing = true;
        return;
    }
    // The flag is still set only on the first tick after playback ended, which is what makes the
    // steps below run once per stop.
    if (!m_playing)
        return;
    // The movie may have been detached or cleared while it played; then nothing is sent, and the
    // control is only repainted and the flag dropped.
    if (HasAttachedMovie()) {
        Activate(false);
        if (m_controller->IsAtEnd())
            SendMessage(String("AtEnd"), String());
        else if (m_controller->IsAtStart())
            SendMessage(String("AtBeginning"), String());
    }
    Invalidate();
    m_playing = false;
}

bool MovieControl::Attach(GraphicalControl* parent, GraphicalControl* after)
{
    if (!GraphicalControl::Attach(parent, after))
        return MessengerError::Fail();
    Script* const script = GetDefiningScript();
    if (script == nullptr)
        return true;
    // The order matters: the movies are joined before the audio is mixed, so the "Audio" values
    // are laid over the whole joined movie from its start rather than over its first part.
    if (!LoadMovies(*script, GetName(), String("Movie")))
        return MessengerError::Fail();
    // LoadAudio reports an error without a movie, so a section that names no movie has its audio
    // skipped instead of failing.
    if (m_movie != nullptr && !LoadAudio(*script, GetName(), String("Audio")))
        return MessengerError::Fail();
    BasicVector<Fragment>* colour = nullptr;
    if (script->GetFragments(GetName(), String("TransparentColor"), colour)) {
        if (colour->size() > 3)
            return MessengerError::Fail();
        // The components start at 0 for a value that lists fewer than three numbers.
        unsigned char red = 0;
        unsigned char green = 0;
        unsigned char blue = 0;
        FragmentStream(*colour).ReadByte(red).ReadByte(green).ReadByte(blue);
        SetTransparentColor(Colour::FromRGB(red, green, blue));
        SetTransparent(true);
    }
    // Comes before the size test, so a control that takes its size from the movie gets its
    // controller here as well.
    TakeMovieSize();
    if (GetSize() != Point(0, 0)) {
        Point const size = GetSize();
        if (!CreateController(&size))
            return MessengerError::Fail();
    }
    // AttachMovie fails when either part is absent, which is no error here. A movie without a
    // controller waits for Play, which creates one.
    if (m_controller != nullptr && m_movie != nullptr && !AttachMovie())
        return MessengerError::Fail();
    return true;
}

void MovieControl::SetTransparent(bool transparent)
{
    if (transparent != IsTransparent()) {
        GraphicalControl::SetTransparent(transparent);
        Invalidate();
    }
    // Done even when the flag did not change, so that the graphic's colour key agrees with the
    // flag after each call.
    if (Graphic* const graphic = ControllerGraphic())
        graphic->ColourKeyEnabled(transparent);
}

bool MovieControl::HitTest(Point const& point)
{
    // Without a graphic there is no picture to test against, and an opaque control is hit
    // everywhere.
    Graphic* const graphic = ControllerGraphic();
    if (graphic == nullptr || !IsTransparent())
        return true;
    Point const size = GetSize();
    Point const graphicSize = graphic->GetSize();
    // Draw stretches the graphic over the control, so the point is scaled back to the pixel it
    // shows. In a 640 by 480 control over a 320 by 240 graphic, (100, 60) tests pixel (50, 30).
    Point const at(Stretched(point.x, graphicSize.x, size.x), Stretched(point.y, graphicSize.y, size.y));
    // The colour is mapped by the graphic first, so that both sides are pixel values of the same
    // format.
    return graphic->Pixel(&at) != graphic->MapColour(&m_transparentColour);
}

void MovieControl::Draw(Rect const& clip)
{
    // With no controller there is no frame to show, so the area is filled; a controller without a
    // graphic leaves the area as it was.
    if (m_controller == nullptr) {
        FillRect(clip, 0, true, Ravo::Omk::kRasterOpCopy);
        return;
    }
    Graphic* const graphic = ControllerGraphic();
    if (graphic == nullptr)
        return;
    Point const size = GetSize();
    Point const graphicSize = graphic->GetSize();
    DrawGraphic(Rect(0, 0, size.x, size.y), graphic, Rect(0, 0, graphicSize.x, graphicSize.y),
        Ravo::Omk::kRasterOpCopy);
}

void MovieControl::OnEnabled()
{
    // The enabled state can change while the mouse stays still, so no enter or exit would queue
    // the pointer.
    if (IsMouseInside())
        QueuePointer();
}

void MovieControl::OnDisabled()
{
    if (IsMouseInside())
        QueuePointer();
}

void MovieControl::OnMouseEnter(Point const& point)
{
    GraphicalControl::OnMouseEnter(point);
    QueuePointer();
}

void MovieControl::OnMouseExit(Point const& point)
{
    GraphicalControl::OnMouseExit(point);
    QueuePointer();
}

bool MovieControl::ReloadGraphics()
{
    if (GetManager() == nullptr) {
        Clear();
        return true;
    }
    if (m_controller == nullptr)
        return true;
    // The state is read out before the reset below, as it lives in the controller that is about to
    // go. The position is taken in the movie's own units so that it returns without a conversion.
    bool const attached = HasAttachedMovie();
    std::int32_t const position = attached ? m_controller->Position(kOwnUnits) : 0;
    bool const playing = attached && m_controller->IsPlaying();
    bool const looping = attached && m_controller->IsLooping();
    bool const active = attached && m_controller->IsActive();
    float const balance = attached ? m_controller->Balance() : 0.0f;
    std::uint8_t const volume = attached ? m_controller->Volume() : 255;
    Rect const bounds = attached ? m_controller->Bounds() : Rect();
    Graphic* const graphic = ControllerGraphic();
    // The graphic's size is kept rather than the control's, since a controller may have been
    // created with a size of its own.
    Point const size = graphic != nullptr ? graphic->GetSize() : GetSize();

    // CreateController refuses while a controller exists, so the old one goes first. If the new
    // one does not open, the control is left without a controller but keeps its movie.
    m_controller.reset();
    if (!CreateController(&size))
        return MessengerError::Fail();
    if (!attached || m_movie == nullptr)
        return true;
    // Attached directly instead of through AttachMovie, which would set the bounds to the whole
    // graphic; the saved bounds are put back below.
    m_controller->AttachMovie(&m_movie->movie, true);
    m_controller->SetLooping(m_loop, false, false, false);
    m_controller->Position(position, kOwnUnits);
    // The looping state read from the old controller has the last word, even where it differs from
    // m_loop.
    m_controller->SetLooping(looping, false, false, false);
    m_controller->SetActive(active);
    m_controller->Balance(balance);
    m_controller->Volume(volume);
    m_controller->Bounds(bounds);
    // Playing resumes last, once position, volume and bounds are back. m_playing is not touched,
    // so Tick sees no stop in between.
    if (playing)
        m_controller->Play(m_forward);
    return true;
}

bool MovieControl::Play(bool forward, bool fromCurrent)
{
    // Stored even if the call fails later; it is the direction ReloadGraphics resumes in and the
    // one the next "Play" message starts from.
    m_forward = forward;
    if (m_controller == nullptr) {
        if (m_movie == nullptr || !CreateController(nullptr))
            return MessengerError::Fail();
        TakeMovieSize();
    }
    // Also the way back for a movie that was detached because something was joined or mixed into
    // it.
    if (!HasAttachedMovie() && !AttachMovie())
        return MessengerError::Fail();
    Activate(true);
    if (!fromCurrent) {
        // Backward playback has to begin at the end, since at the start there would be nothing
        // left to play.
        if (forward)
            m_controller->Rewind();
        else
            m_controller->GoToEnd();
        m_controller->Idle();
    }
    if (!m_controller->Play(forward))
        return MessengerError::Fail();
    Invalidate();
    // Set at once rather than left to Tick, so a movie so short that it ends before the next tick
    // is still noticed as stopped.
    m_playing = true;
    return true;
}

bool MovieControl::Pause()
{
    if (!RequireMovie())
        return false;
    // A movie that is not playing is already paused, which counts as success. m_playing stays set
    // after a real pause, and the next tick clears it.
    if (!m_controller->IsPlaying())
        return true;
    bool const paused = m_controller->Pause();
    Invalidate();
    Activate(false);
    return paused;
}

bool MovieControl::Stop(bool rewind)
{
    // Unlike Pause and Continue, stopping with nothing attached is not an error and makes no
    // report.
    if (!HasAttachedMovie() || m_movie == nullptr)
        return true;
    bool const stopped = m_controller->Stop(rewind);
    Invalidate();
    Activate(false);
    return stopped;
}

bool MovieControl::Continue()
{
    if (!RequireMovie())
        return false;
    // Pause and Stop deactivate the controller, so it is activated again before it resumes.
    Activate(true);
    bool const resumed = m_controller->Resume();
    m_controller->Idle();
    Invalidate();
    return resumed;
}

template <typename Operation> bool MovieControl::Stepped(Operation operation)
{
    if (!RequireMovie())
        return false;
    Invalidate();
    // The earlier activity is restored afterwards. A paused movie, for example, is inactive: it is
    // activated for the step, Idle draws the new frame, and it is deactivated again, while a
    // playing movie simply stays active.
    bool const wasActive = m_controller->IsActive();
    Activate(true);
    bool const done = operation(*m_controller);
    // Runs whether or not the operation succeeded; the operation's own result is what the caller
    // gets.
    m_controller->Idle();
    if (!wasActive)
        Activate(false);
    return done;
}

bool MovieControl::StepForward()
{
    return Stepped([](MovieController& controller) { return controller.StepForward(); });
}

bool MovieControl::StepBackward()
{
    return Stepped([](MovieController& controller) { return controller.StepBackward(); });
}

bool MovieControl::ToBeginning()
{
    return Stepped([](MovieController& controller) { return controller.Rewind(); });
}

bool MovieControl::ToEnd()
{
    return Stepped([](MovieController& controller) { return controller.GoToEnd(); });
}

bool MovieControl::SetPosition(std::uint32_t value, std::uint32_t unit)
{
    // The value is counted in the given unit, such as kOwnUnits or kMilliseconds, and the move
    // goes through Stepped so that the frame at the new position is drawn even while paused.
    return Stepped([value, unit](MovieController& controller) {
        return controller.Position(static_cast<std::int32_t>(value), static_cast<std::int32_t>(unit));
    });
}

std::uint32_t MovieControl::GetPosition(std::uint32_t unit)
{
    if (!HasAttachedMovie())
        return 0;
    return static_cast<std::uint32_t>(m_controller->Position(static_cast<std::int32_t>(unit)));
}

bool MovieControl::IsAtBeginning()
{
    return HasAttachedMovie() && m_controller->IsAtStart();
}

bool MovieControl::IsAtEnd()
{
    return HasAttachedMovie() && m_controller->IsAtEnd();
}

bool MovieControl::IsPlaying()
{
    return HasAttachedMovie() && m_controller->IsPlaying();
}

bool MovieControl::WasPlaying()
{
    return m_playing;
}

bool MovieControl::SetLoop(bool loop)
{
    // Kept before the test: without a movie the call returns false, yet the flag is remembered and
    // AttachMovie applies it later.
    m_loop = loop;
    if (!HasAttachedMovie())
        return false;
    return m_controller->SetLooping(loop, false, false, false);
}

bool MovieControl::IsLooping()
{
    return HasAttachedMovie() && m_controller->IsLooping();
}

bool MovieControl::SetVolume(std::uint32_t volume)
{
    if (!HasAttachedMovie())
        return false;
    // Clamped before the cast, because a plain cast to 8 bits would wrap: 256 would become 0,
    // where it now becomes 255. The volume is not stored in the control, so a call without a movie
    // has no later effect.
    return m_controller->Volume(static_cast<std::uint8_t>(std::min<std::uint32_t>(volume, 255)));
}

std::uint8_t MovieControl::GetVolume()
{
    if (!HasAttachedMovie())
        return 255;
    return m_controller->Volume();
}

void MovieControl::SetTransparentColor(Colour const& colour)
{
    // The member outlasts each controller; CreateController hands it to the new graphic.
    m_transparentColour = colour;
    if (Graphic* const graphic = ControllerGraphic())
        graphic->ColourKey(&m_transparentColour);
    Invalidate();
}

Colour MovieControl::GetTransparentColor()
{
    return m_transparentColour;
}

bool MovieControl::Clear()
{
    // Two separate statements, so the movie is cleared even when there was no controller to
    // destroy; in that case the result is still false.
    bool const destroyed = DestroyController();
    bool const cleared = ClearMovie();
    Invalidate();
    return destroyed && cleared;
}

bool MovieControl::ClearMovie()
{
    // The controller has to let go before the movie it points to is deleted. Having no controller
    // counts as detached.
    bool const detached = m_controller == nullptr || m_controller->DetachMovie();
    m_movie.reset();
    Invalidate();
    return detached;
}

MovieController* MovieControl::GetController()
{
    return m_controller.get();
}

bool MovieControl::CreateController(Point const* size)
{
    // An existing controller is never replaced silently; a caller that wants a new one destroys
    // the old one first, as ReloadGraphics does.
    if (m_controller != nullptr)
        return MessengerError::Fail();
    Point extent;
    if (size != nullptr)
        extent = *size;
    else if (m_movie != nullptr)
        extent = m_movie->movie.GetBox();
    else
        return MessengerError::Fail();
    GraphicalControlManager* const manager = GetManager();
    // The format comes from the display of the manager; outside a manager 0 is passed.
    auto const format = manager != nullptr ? static_cast<std::int32_t>(manager->GetDisplayFormat().Id()) : 0;
    auto controller = std::make_unique<MovieController>();
    // A controller that does not open is not kept.
    if (!controller->Open(extent, format, 0, 0, Ravo::Omk::MovieSystem::kId))
        return MessengerError::Fail();
    m_controller = std::move(controller);
    // A new graphic knows neither the key colour nor whether keying is on, so both are handed over
    // from the control's stored state.
    SetTransparentColor(GetTransparentColor());
    if (Graphic* const graphic = ControllerGraphic())
        graphic->ColourKeyEnabled(IsTransparent());
    Invalidate();
    return true;
}

bool MovieControl::DestroyController()
{
    if (m_controller == nullptr)
        return MessengerError::Fail();
    // The movie itself stays in m_movie, so a later Play can create a controller and attach it
    // again.
    m_controller.reset();
    Invalidate();
    return true;
}

bool MovieControl::AttachMovie()
{
    if (m_controller == nullptr || m_movie == nullptr)
        return MessengerError::Fail();
    if (!m_controller->AttachMovie(&m_movie->movie, true))
        return MessengerError::Fail();
    // The looping flag may have been set while no movie was attached, so it is applied on each
    // attachment.
    m_controller->SetLooping(m_loop, false, false, false);
    if (Graphic* const graphic = ControllerGraphic()) {
        Point const size = graphic->GetSize();
        m_controller->Bounds(Rect(0, 0, size.x, size.y));
    }
    // Draws the first frame into the graphic, so the control shows a picture before playback
    // starts.
    m_controller->Idle();
    Invalidate();
    return true;
}

// --- Movie building --------------------------------------------------------------------

bool MovieControl::DetachMovie()
{
    // Nothing attached counts as success, so builders can call this without checking. It does not
    // attach again after the edit.
    if (!HasAttachedMovie())
        return true;
    if (!m_controller->DetachMovie())
        return MessengerError::Fail();
    Invalidate();
    return true;
}

bool MovieControl::LoadMovieKey(Script& script, String const& section, String const& key, MovieRecord* parent)
{
    ScriptKeyFragmentStreamEnumerator values;
    if (!CollectKeyValues(script, section, key, values))
        return MessengerError::Fail();
    // With a null parent and no current movie, the first value becomes the movie and the later
    // ones are appended to it: values A, B, C give A with B and C in its joined list.
    for (FragmentStream& value : values.Streams()) {
        if (!LoadMovieValue(value, parent))
            return MessengerError::Fail();
    }
    return true;
}

bool MovieControl::LoadMovieValue(FragmentStream& stream, MovieRecord* parent)
{
    // The value's own audio is mixed in before the record is joined, so that audio starts with its
    // own part and not with the whole movie.
    std::unique_ptr<MovieRecord> record = OpenMovieValue(stream);
    if (record == nullptr || !AddMovieRecord(std::move(record), parent))
        return MessengerError::Fail();
    return true;
}

bool MovieControl::AddMovieRecord(std::unique_ptr<MovieRecord> record, MovieRecord* parent)
{
    if (parent == nullptr)
        parent = m_movie.get();
    // The first movie needs no edit: the record is taken over as it is.
    if (parent == nullptr) {
        m_movie = std::move(record);
        return true;
    }
    // The order is needed: the controller lets go, then sharing is ruled out, and only then are
    // tracks appended. On failure the new record is deleted on return, and the movie stays
    // detached.
    if (!DetachMovie() || !parent->movie.IsEditable() || !parent->movie.AppendSegment(record->movie))
        return MessengerError::Fail();
    parent->joined.push_back(std::move(record));
    return true;
}

bool MovieControl::LoadMovies(Script& script, String const& section, String const& key)
{
    return LoadMovieKey(script, section, key, nullptr);
}

bool MovieControl::SetMovie(FragmentStream& stream)
{
    return LoadMovieValue(stream, nullptr);
}

bool MovieControl::LoadAudio(Script& script, String const& section, String const& key)
{
    if (m_movie == nullptr || !LoadAudioKey(script, section, key, *m_movie))
        return MessengerError::Fail();
    return true;
}

bool MovieControl::AddAudio(FragmentStream& stream)
{
    if (m_movie == nullptr || !AddAudioValue(stream, *m_movie))
        return MessengerError::Fail();
    return true;
}

std::unique_ptr<MovieControl::MovieRecord> MovieControl::OpenMovieValue(FragmentStream& stream)
{
    Fragment const* name = nullptr;
    // The first name is the movie; reading it moves the stream on, so AddAudioValue sees only the
    // names after it. A value without a name fails.
    stream.Next(name);
    std::unique_ptr<MovieRecord> record = name != nullptr ? OpenMovieRecord(*name) : nullptr;
    if (record == nullptr || !AddAudioValue(stream, *record)) {
        MessengerError::Fail();
        return nullptr;
    }
    return record;
}

std::unique_ptr<MovieControl::MovieRecord> MovieControl::OpenMovieRecord(Fragment const& name)
{
    auto record = std::make_unique<MovieRecord>();
    if (!OpenNamedMovie(name, record->movie)) {
        MessengerError::Fail();
        return nullptr;
    }
    return record;
}

std::unique_ptr<MovieControl::AudioRecord> MovieControl::OpenAudioMix(FragmentStream& stream)
{
    std::unique_ptr<AudioRecord> result;
    // Stops at the end of the stream. With no names left the result is null without a report,
    // which is why AddAudioValue looks ahead before calling.
    for (Fragment const* name = nullptr; stream.Next(name), name != nullptr;) {
        std::unique_ptr<AudioRecord> audio = OpenAudioRecord(*name);
        if (audio == nullptr) {
            MessengerError::Fail();
            return nullptr;
        }
        if (result == nullptr) {
            result = std::move(audio);
            continue;
        }
        // The longer file is the base, the first of equal ones; durations meet in
        // milliseconds, and each file is copied in its own units for its whole length.
        if (result->movie.GetDuration(kMilliseconds) < audio->movie.GetDuration(kMilliseconds))
            std::swap(result, audio);
        if (!result->movie.IsEditable()
            || !result->movie.InsertAudioSegment(audio->movie, 0, 0, audio->movie.GetDuration(kOwnUnits), kOwnUnits)) {
            MessengerError::Fail();
            return nullptr;
        }
        // Moved only after the copy succeeded; from here on the source lives as long as the mix.
        result->mixed.push_back(std::move(audio));
    }
    return result;
}

std::unique_ptr<MovieControl::AudioRecord> MovieControl::OpenAudioRecord(Fragment const& name)
{
    auto record = std::make_unique<AudioRecord>();
    if (!OpenNamedMovie(name, record->movie)) {
        MessengerError::Fail();
        return nullptr;
    }
    return record;
}

bool MovieControl::LoadAudioKey(Script& script, String const& section, String const& key, MovieRecord& movie)
{
    ScriptKeyFragmentStreamEnumerator values;
    if (!CollectKeyValues(script, section, key, values))
        return MessengerError::Fail();
    for (FragmentStream& value : values.Streams()) {
        if (!AddAudioValue(value, movie))
            return MessengerError::Fail();
    }
    return true;
}

bool MovieControl::AddAudioValue(FragmentStream& stream, MovieRecord& movie)
{
    Fragment const* next = nullptr;
    // Looks ahead on a copy, so the first name is still unread in the caller's stream when
    // OpenAudioMix starts. A movie named without audio is normal and succeeds.
    FragmentStream(stream).Next(next);
    if (next == nullptr)
        return true;
    std::unique_ptr<AudioRecord> mix = OpenAudioMix(stream);
    if (mix == nullptr || !AttachAudio(std::move(mix), movie))
        return MessengerError::Fail();
    return true;
}

bool MovieControl::AttachAudio(std::unique_ptr<AudioRecord> audio, MovieRecord& movie)
{
    // Detaches whatever the controller shows, even when the audio is meant for a record that is
    // not yet the current movie.
    if (!DetachMovie() || !movie.movie.MixAudio(audio->movie))
        return MessengerError::Fail();
    movie.audio.push_back(std::move(audio));
    return true;
}

// --- Helpers ---------------------------------------------------------------------------

bool MovieControl::RequireMovie()
{
    // The report is made only when the first test fails, so callers can return false without
    // reporting again.
    return HasAttachedMovie() || MessengerError::Fail();
}

bool MovieControl::HasAttachedMovie() const
{
    // Asks the controller rather than m_movie, since a loaded movie may be detached while it is
    // being built.
    return m_controller != nullptr && m_controller->GetMovie() != nullptr;
}

Graphic* MovieControl::ControllerGraphic() const
{
    // The graphic belongs to the controller, so the pointer must not be kept across creating or
    // destroying one.
    if (m_controller == nullptr || m_controller->GetControllerHandle() == nullptr)
        return nullptr;
    return m_controller->GetControllerHandle()->Graphic();
}

void MovieControl::TakeMovieSize()
{
    // A size set earlier wins; only exactly (0, 0) is replaced, so repeated calls do no harm.
    if (m_movie != nullptr && GetSize() == Point(0, 0))
        SetSize(m_movie->movie.GetBox());
}

void MovieControl::Activate(bool active)
{
    // Callers must have made sure that a controller exists, as it is used here without a test.
    if (m_controller->IsActive() != active)
        m_controller->SetActive(active);
}

Messenger* CreateMovieControl(String const& name, Messenger* parent, Script* script)
{
    auto control = std::make_unique<MovieControl>(name, parent, script);
    if (!control->Init())
        return nullptr;
    // The caller takes over the object here; after a failed Init the unique_ptr has deleted it
    // instead.
    return control.release();
}
