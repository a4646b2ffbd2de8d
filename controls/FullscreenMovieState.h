#pragma once

#include "app/display/GraphicalControl.h"
#include "controls/MovieControl.h"
#include "engine/MessengerState.h"
#include "framework/storage/Path.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Ravo::Omk {
class MovieController;
}

// A state of a script graph that plays a movie over a black screen: on entering it covers
// the screen with the control "FullscreenMovieBG" (which takes the keyboard focus), marks
// the movie's rectangle with the control "FullscreenMovie", hides the pointer and plays the
// movie built from its keys "Movie" and "Audio" through a controller drawing on the
// viewport, at the size its key "Mode" names (Normal, Double, Half, Full). It signals key
// 256 when the movie has stopped, on a release of the left button or of Space.
class FullscreenMovieState : public MessengerState {
public:
    using MyMovie = MovieControl::MyMovie;

    // A "Movie" value resolved: the movie file and its audio files.
    struct MoviePath {
        Ravo::Omk::Path movie;
        std::vector<Ravo::Omk::Path> audio;
    };

    // A movie opened at Enter, with the audio files mixed into it.
    struct MovieRecord {
        ~MovieRecord();
        MyMovie movie;
        std::vector<std::unique_ptr<MyMovie>> audio;
    };

    // The two controls of the state: the black background, and the movie's rectangle, which
    // draws nothing. Both hide the pointer whenever it moves over them and tell the state
    // of the releases that end the movie.
    class MyGraphicalControl : public GraphicalControl {
    public:
        MyGraphicalControl(Ravo::Omk::String const& name, FullscreenMovieState& owner, bool fill);

        // The control's Attach, then the pointer hidden.
        bool Attach(GraphicalControl* parent, GraphicalControl* after) override;
        // Always hit.
        bool HitTest(Ravo::Omk::Point const& point) override;
        // The clip filled with pixel 0 when filling, else nothing.
        void Draw(Ravo::Omk::Rect const& clip) override;
        // Each hides the pointer after the default.
        void OnEnabled() override;
        void OnDisabled() override;
        void OnMouseDown(Ravo::Omk::Point const& point, std::uint32_t button) override;
        // The left button ends the movie.
        void OnMouseUp(Ravo::Omk::Point const& point, std::uint32_t button) override;
        void OnMouseEnter(Ravo::Omk::Point const& point) override;
        void OnMouseExit(Ravo::Omk::Point const& point) override;
        void OnKeyDown(std::uint32_t key, bool repeat) override;
        // Space (key 57) ends the movie.
        void OnKeyUp(std::uint32_t key) override;

    private:
        FullscreenMovieState& m_owner;
        bool m_fill;
    };

    // The movie's size and place: its natural size, twice or half of it, centred, or the
    // whole screen.
    enum class Mode : int { Normal = 0, Double = 1, Half = 2, Full = 3 };
    // The movie's rectangle for a screen of W by H and a movie of w by h, each term divided
    // on its own (truncating).
    static Ravo::Omk::Rect MovieRect(Mode mode, Ravo::Omk::Point const& screen, Ravo::Omk::Point const& movie);

    // A state under the graph (not owned) from its script (not owned; may be null).
    FullscreenMovieState(Ravo::Omk::String const& name, MessengerStateGraph* graph, Script* script);
    ~FullscreenMovieState() override;

    // "FullscreenMovieState".
    Ravo::Omk::String const& GetClassName() const override;
    // The state's Init, then the "Movie" and "Audio" files found; false after a report
    // (MessengerError::kGeneralFailure) when one is missing.
    bool Init() override;
    // Opens the movies, covers the screen and starts playing; true without a movie (the next
    // Update leaves). False after a report at the first step that fails.
    bool Enter() override;
    // Signals 256 unless the movie plays on and nothing asked to end it.
    void Update() override;
    // Frees the controller, the controls and the movies; the paths stay.
    bool Leave() override;

    // The steps of Init and Enter.
    virtual bool LoadMoviePaths();
    virtual bool OpenMovies();
    virtual bool LoadAudioPaths();
    virtual bool OpenAudio();

    // Asks the state to end the movie at the next update.
    void Skip() { m_skip = true; }
    Ravo::Omk::MovieController* GetController() const { return m_controller.get(); }
    MyGraphicalControl* GetMovieControl() const { return m_movieControl.get(); }

private:
    // Opens a file found at Init; false after a report.
    static bool OpenPath(Ravo::Omk::Path const& path, Ravo::Omk::Movie& movie);
    // The audio file opened and mixed into the movie; null after a report.
    static std::unique_ptr<MyMovie> MixedAudio(Ravo::Omk::Path const& path, MyMovie& movie);

    bool m_skip = false;
    std::unique_ptr<Ravo::Omk::MovieController> m_controller;
    std::unique_ptr<MyGraphicalControl> m_background;
    std::unique_ptr<MyGraphicalControl> m_movieControl;
    std::vector<std::unique_ptr<MovieRecord>> m_records;
    std::vector<std::unique_ptr<MyMovie>> m_audioMovies;
    std::vector<MoviePath> m_moviePaths;
    std::vector<Ravo::Omk::Path> m_audioPaths;
};

// The creator of the class "FullscreenMovieState": only under a state graph; the state after
// its Init, or null after the reports.
Messenger* CreateFullscreenMovieState(Ravo::Omk::String const& name, Messenger* parent, Script* script);
