/*
 * Plays one or more movies, joined into one, over a screen-wide cover and signals the graph when
 * playing ends. Init turns the script's file names into paths once; each Enter opens those paths
 * afresh, puts up two nested controls and starts a controller. The controls do not end the state
 * themselves: they set m_skip through Skip, and Update, which also watches the controller, turns
 * that into the end signal. Leave frees what Enter built, users before the things they use, and
 * the destructor runs it too.
 */
#include "controls/FullscreenMovieState.h"

#include "app/MultimediaApplication.h"
#include "app/display/Cursor.h"
#include "app/display/MessengerViewport.h"
#include "controls/MediaScript.h"
#include "engine/ClassRegistrar.h"
#include "engine/FragmentStream.h"
#include "engine/KeywordIds.h"
#include "engine/MessengerError.h"
#include "engine/MessengerStateGraph.h"
#include "engine/Script.h"
#include "engine/ScriptKeyFragmentStreamEnumerator.h"
#include "framework/graphics/Graphic.h"
#include "framework/graphics/RasterOp.h"
#include "framework/media/MovieController.h"
#include "framework/media/MovieSystem.h"

using Ravo::Omk::BasicVector;
using Ravo::Omk::Path;
using Ravo::Omk::Point;
using Ravo::Omk::Rect;
using Ravo::Omk::String;

namespace {

String const& FullscreenMovieStateClassName()
{
    // A function-local static is built on the first call, so the name exists when s_registrar asks
    // for it during static initialisation.
    static String const name("FullscreenMovieState");
    return name;
}

ClassRegistrar const s_registrar(FullscreenMovieStateClassName(), &CreateFullscreenMovieState);

using Mode = FullscreenMovieState::Mode;

KeywordIds<Mode> const& Modes()
{
    static KeywordIds<Mode> const table = [] {
        KeywordIds<Mode> modes;
        modes.Add("Normal", Mode::Normal);
        modes.Add("Double", Mode::Double);
        modes.Add("Half", Mode::Half);
        modes.Add("Full", Mode::Full);
        // The same mode that Enter uses when the key "Mode" is absent or empty.
        modes.SetDefaultId(Mode::Normal);
        return modes;
    }();
    return table;
}

// The key that ends the movie: Space in the DirectInput numbering.
constexpr std::uint32_t kSpaceKey = 57;
constexpr std::uint32_t kLeftButton = 0;
// The graph's event of the state's end, as "Progress(0)" signals it.
constexpr std::uint32_t kEndSignal = 0 + MessengerStateGraph::kEventKeyOffset;

}

// --- MyGraphicalControl ----------------------------------------------------------------

FullscreenMovieState::MyGraphicalControl::MyGraphicalControl(String const& name, FullscreenMovieState& owner, bool fill)
    : GraphicalControl(name, &owner, nullptr)
    , m_owner(owner)
    , m_fill(fill)
{
}

bool FullscreenMovieState::MyGraphicalControl::Attach(GraphicalControl* parent, GraphicalControl* after)
{
    if (!GraphicalControl::Attach(parent, after))
        return false;
    SetCursor(Cursor::None);
    return true;
}

bool FullscreenMovieState::MyGraphicalControl::HitTest(Point const&)
{
    return true;
}

void FullscreenMovieState::MyGraphicalControl::Draw(Rect const& clip)
{
    // Only the background is built with fill set; the movie control leaves its area to the
    // controller, which draws the frames.
    if (m_fill)
        FillRect(clip, 0, true, Ravo::Omk::kRasterOpCopy);
}

void FullscreenMovieState::MyGraphicalControl::OnEnabled()
{
    // Covers a mouse that is already inside; one that comes in later is caught by OnMouseEnter.
    if (IsMouseInside())
        SetCursor(Cursor::None);
}

void FullscreenMovieState::MyGraphicalControl::OnDisabled()
{
    if (IsMouseInside())
        SetCursor(Cursor::None);
}

void FullscreenMovieState::MyGraphicalControl::OnMouseDown(Point const& point, std::uint32_t button)
{
    GraphicalControl::OnMouseDown(point, button);
    // Comes after the base handler so that None is the last cursor set here.
    SetCursor(Cursor::None);
}

void FullscreenMovieState::MyGraphicalControl::OnMouseUp(Point const& point, std::uint32_t button)
{
    GraphicalControl::OnMouseUp(point, button);
    SetCursor(Cursor::None);
    // Skip only raises a flag, so this control still exists when the handler returns; Leave frees
    // it later.
    if (button == kLeftButton)
        m_owner.Skip();
}

void FullscreenMovieState::MyGraphicalControl::OnMouseEnter(Point const& point)
{
    GraphicalControl::OnMouseEnter(point);
    SetCursor(Cursor::None);
}

void FullscreenMovieState::MyGraphicalControl::OnMouseExit(Point const& point)
{
    GraphicalControl::OnMouseExit(point);
    SetCursor(Cursor::None);
}

// Overridden empty, so a key press does not reach the base handler; only the release in OnKeyUp
// acts.
void FullscreenMovieState::MyGraphicalControl::OnKeyDown(std::uint32_t, bool)
{
}

void FullscreenMovieState::MyGraphicalControl::OnKeyUp(std::uint32_t key)
{
    if (key == kSpaceKey)
        m_owner.Skip();
}

// --- FullscreenMovieState --------------------------------------------------------------

FullscreenMovieState::MovieRecord::~MovieRecord()
{
    // This body runs before the member `movie` is destroyed, so the audio mixed into it goes
    // first, the last one added leading.
    while (!audio.empty())
        audio.pop_back();
}

// Right and bottom are left and top plus the full length, so rounding can shift the picture by a
// pixel but does not change its size. A 321 wide movie on a 640 wide screen in Normal runs from
// 320 - 160 = 160 to 160 + 321 = 481. A movie larger than the screen gets a negative left or top:
// 800 wide gives -80 to 720.
Rect FullscreenMovieState::MovieRect(Mode mode, Point const& screen, Point const& movie)
{
    std::int32_t const w = movie.x;
    std::int32_t const h = movie.y;
    switch (mode) {
    case Mode::Double:
        // Half of the doubled width is w itself: 320 by 240 on 640 by 480 gives (0, 0, 640, 480).
        return Rect(screen.x / 2 - w, screen.y / 2 - h, screen.x / 2 - w + 2 * w, screen.y / 2 - h + 2 * h);
    case Mode::Half:
        // Half of the halved width is w / 4: 320 by 240 on 640 by 480 gives (240, 180, 400, 300).
        return Rect(screen.x / 2 - w / 4, screen.y / 2 - h / 4, screen.x / 2 - w / 4 + w / 2,
            screen.y / 2 - h / 4 + h / 2);
    case Mode::Full:
        // The movie's own size plays no part here, so its proportions are not kept.
        return Rect(0, 0, screen.x, screen.y);
    case Mode::Normal:
        break;
    }
    return Rect(screen.x / 2 - w / 2, screen.y / 2 - h / 2, screen.x / 2 - w / 2 + w, screen.y / 2 - h / 2 + h);
}

FullscreenMovieState::FullscreenMovieState(String const& name, MessengerStateGraph* graph, Script* script)
    : MessengerState(name, graph, script)
{
}

FullscreenMovieState::~FullscreenMovieState()
{
    // Leave may run twice, once from the graph and once here: resetting null pointers and emptying
    // empty lists does nothing.
    Leave();
}

String const& FullscreenMovieState::GetClassName() const
{
    return FullscreenMovieStateClassName();
}

bool FullscreenMovieState::Init()
{
    if (!MessengerState::Init())
        return MessengerError::Fail();
    if (GetDefiningScript() == nullptr)
        return true;
    if (!LoadMoviePaths())
        return MessengerError::Fail();
    // Without a movie there is nothing to mix the audio into, so the key "Audio" is not even read.
    if (!m_moviePaths.empty() && !LoadAudioPaths())
        return MessengerError::Fail();
    return true;
}

bool FullscreenMovieState::LoadMoviePaths()
{
    ScriptKeyFragmentStreamEnumerator values;
    if (!CollectKeyValues(*GetDefiningScript(), GetName(), String("Movie"), values))
        return MessengerError::Fail();
    for (FragmentStream& value : values.Streams()) {
        Fragment const* name = nullptr;
        value.Next(name);
        MoviePath paths;
        // The first fragment is the movie and must be there; an empty value fails the whole Init.
        if (name == nullptr || !FindScriptFile(*name, paths.movie))
            return MessengerError::Fail();
        // The remaining fragments are audio for this movie alone: a value of three names gives one
        // movie path and two audio paths.
        for (value.Next(name); name != nullptr; value.Next(name)) {
            paths.audio.emplace_back();
            if (!FindScriptFile(*name, paths.audio.back()))
                return MessengerError::Fail();
        }
        m_moviePaths.push_back(std::move(paths));
    }
    return true;
}

bool FullscreenMovieState::LoadAudioPaths()
{
    ScriptKeyFragmentStreamEnumerator values;
    if (!CollectKeyValues(*GetDefiningScript(), GetName(), String("Audio"), values))
        return MessengerError::Fail();
    for (FragmentStream& value : values.Streams()) {
        // The loop ends on the null pointer, not on what Next returns. All values run into one
        // flat list, and an empty value simply adds nothing.
        for (Fragment const* name = nullptr; value.Next(name), name != nullptr;) {
            m_audioPaths.emplace_back();
            if (!FindScriptFile(*name, m_audioPaths.back()))
                return MessengerError::Fail();
        }
    }
    return true;
}

bool FullscreenMovieState::OpenPath(Path const& path, Ravo::Omk::Movie& movie)
{
    if (!movie.Open(path, false, true, Ravo::Omk::MovieSystem::kId))
        return MessengerError::Fail();
    return true;
}

std::unique_ptr<FullscreenMovieState::MyMovie> FullscreenMovieState::MixedAudio(Path const& path, MyMovie& movie)
{
    auto audio = std::make_unique<MyMovie>();
    // On failure the audio movie is freed on return; on success the caller must keep it, and both
    // callers hold it until Leave.
    if (!OpenPath(path, *audio) || !movie.MixAudio(*audio)) {
        MessengerError::Fail();
        return nullptr;
    }
    return audio;
}

bool FullscreenMovieState::OpenMovies()
{
    for (MoviePath const& paths : m_moviePaths) {
        auto record = std::make_unique<MovieRecord>();
        if (!OpenPath(paths.movie, record->movie))
            return MessengerError::Fail();
        for (Path const& path : paths.audio) {
            std::unique_ptr<MyMovie> audio = MixedAudio(path, record->movie);
            if (audio == nullptr)
                return MessengerError::Fail();
            record->audio.push_back(std::move(audio));
        }
        // The first record is the one that plays; later ones are appended to it, after their own
        // audio has been mixed in. With three paths, records 1 and 2 become segments of record 0.
        // The first movie must be editable only when there is a second.
        if (!m_records.empty()) {
            MyMovie& first = m_records.front()->movie;
            if (!first.IsEditable() || !first.AppendSegment(record->movie))
                return MessengerError::Fail();
        }
        m_records.push_back(std::move(record));
    }
    return true;
}

bool FullscreenMovieState::OpenAudio()
{
    for (Path const& path : m_audioPaths) {
        // Needs at least one record, which Enter checks before calling. Running after OpenMovies,
        // it mixes into the movie with its segments already joined.
        std::unique_ptr<MyMovie> audio = MixedAudio(path, m_records.front()->movie);
        if (audio == nullptr)
            return MessengerError::Fail();
        m_audioMovies.push_back(std::move(audio));
    }
    return true;
}

bool FullscreenMovieState::Enter()
{
    // Clears a skip left from an earlier run, which would otherwise end this one at its first
    // Update.
    m_skip = false;
    Script* const script = GetDefiningScript();
    if (script == nullptr)
        return true;
    if (!OpenMovies())
        return MessengerError::Fail();
    // No controller exists on this path, so the next Update signals the end.
    if (m_records.empty())
        return true;
    if (!OpenAudio())
        return MessengerError::Fail();

    auto* const application = MultimediaApplication::GetApplication();
    auto* const viewport
        = application != nullptr ? dynamic_cast<MessengerViewport*>(application->GetViewport()) : nullptr;
    if (viewport == nullptr)
        return MessengerError::Fail();
    GraphicalControl* const root = viewport->GetRootControl();
    Rect const screen(Point(0, 0), root->GetSize());

    m_background = std::make_unique<MyGraphicalControl>(String("FullscreenMovieBG"), *this, true);
    if (!m_background->Init() || !m_background->Attach(root, nullptr)) {
        m_background.reset();
        return MessengerError::Fail();
    }
    m_background->SetRectangle(screen);
    m_background->RequestFocus();
    // A child of the background, so it must be freed before it; Leave keeps that order.
    m_movieControl = std::make_unique<MyGraphicalControl>(String("FullscreenMovie"), *this, false);
    if (!m_movieControl->Init() || !m_movieControl->Attach(m_background.get(), nullptr)) {
        m_movieControl.reset();
        return MessengerError::Fail();
    }
    BasicVector<Fragment>* modeValue = nullptr;
    Mode const mode = script->GetFragments(GetName(), String("Mode"), modeValue) && !modeValue->empty()
        ? Modes().Find(modeValue->front().Text())
        : Mode::Normal;
    MyMovie& movie = m_records.front()->movie;
    m_movieControl->SetRectangle(MovieRect(mode, root->GetSize(), movie.GetBox()));

    auto controller = std::make_unique<Ravo::Omk::MovieController>();
    if (!controller->Open(&viewport->GetViewport(), Ravo::Omk::MovieSystem::kId))
        return MessengerError::Fail();
    // Stored only once open, so Update does not poll a controller that failed to open.
    m_controller = std::move(controller);
    if (!m_controller->AttachMovie(&movie, true))
        return MessengerError::Fail();
    // Read after SetRectangle, since the controller draws on the viewport and needs the final
    // place in screen coordinates.
    Rect const bounds = m_movieControl->GetScreenRect();
    // Nothing paints the movie's rectangle: it is cleared at once, so that the screen left
    // behind does not show there until the first frame.
    viewport->GetBackGraphic().DrawRectangle(&bounds, 0u, true, Ravo::Omk::kRasterOpCopy);
    // Place, activation and rewind come before Play, so that playing begins at the movie's start
    // and in its rectangle.
    m_controller->Bounds(bounds);
    m_controller->SetActive(true);
    m_controller->Rewind();
    m_controller->Play(true);
    return true;
}

void FullscreenMovieState::Update()
{
    // Playing on takes all three: a controller, no skip and a movie still running. Nothing records
    // that the signal was sent, so a further Update sends it again.
    if (m_controller != nullptr && !m_skip && m_controller->IsPlaying())
        return;
    Signal(kEndSignal);
}

bool FullscreenMovieState::Leave()
{
    // The controller goes first because it is attached to the first record's movie by plain
    // pointer.
    m_controller.reset();
    m_movieControl.reset();
    m_background.reset();
    while (!m_audioMovies.empty())
        m_audioMovies.pop_back();
    // Freed from the back, so the first movie, to which the others were appended, goes last.
    while (!m_records.empty())
        m_records.pop_back();
    return true;
}

Messenger* CreateFullscreenMovieState(String const& name, Messenger* parent, Script* script)
{
    return CreateStateOfClass<FullscreenMovieState>(name, parent, script);
}
