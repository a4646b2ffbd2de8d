#pragma once

#include "controls/PointerControl.h"
#include "framework/graphics/Colour.h"
#include "framework/media/Movie.h"

#include <cstdint>
#include <memory>
#include <vector>

class FragmentStream;

namespace Ravo::Omk {
class MovieController;
}

// A control that shows a movie inside the control tree. Its movie is built from script
// values: the "Movie" values are joined one after the other, the audio files named with a
// movie and the "Audio" values are mixed in from time 0, and when the audio outlasts the
// pictures the last frame is held until it ends. One movie controller draws it off-screen,
// at the control's size (or the movie's natural size), and the control stretches that
// graphic into its rectangle, keyed out by the transparent colour when the control is
// transparent. The parent hears "AtEnd" or "AtBeginning" once, at the tick after a
// playback stops.
class MovieControl : public PointerControl {
public:
    // A movie that can hold the last frames of its pictures.
    class MyMovie : public Ravo::Omk::Movie {
    public:
        // Holds the last frame of every enabled visual track that ends at the movie's end
        // until the target, in the movie's own units; tracks that end earlier or reach the
        // target already stay. False when the movie is not one of the QuickTime engine.
        bool StretchLastFrames(std::uint32_t target);
        // Mixes the audible tracks of the audio in at time 0. The two durations are compared
        // in milliseconds: a longer audio first holds the last frames until it ends, and the
        // audio is taken for the shorter of the two. False after the engine's report when the
        // tracks cannot be copied, or after a report when the movie is not editable.
        bool MixAudio(Ravo::Omk::Movie& audio);
        // Whether this Movie is its movie's only user. The movie system gives every open of a
        // file the same movie, so a movie is edited only while nothing else shows it: a file
        // named twice in one build, or open elsewhere, would otherwise change under its other
        // users (and a movie joined onto itself again and again would double each time).
        // MessengerError::kGeneralFailure and false when it is not.
        bool IsEditable() const;
    };

    // An audio file opened as a movie, with the shorter audio files copied into it.
    struct AudioRecord {
        virtual ~AudioRecord();
        MyMovie movie;
        std::vector<std::unique_ptr<AudioRecord>> mixed;
    };

    // A movie file with the movies joined onto its end and the audio mixed into it; the
    // records keep every source open while the built movie lives.
    struct MovieRecord {
        virtual ~MovieRecord();
        MyMovie movie;
        std::vector<std::unique_ptr<MovieRecord>> joined;
        std::vector<std::unique_ptr<AudioRecord>> audio;
    };

    // The control under the parent (not owned) from its script (not owned; may be null),
    // without controller or movie, forward, not looping, the transparent colour black.
    MovieControl(Ravo::Omk::String const& name, Messenger* parent, Script* script);
    // Deletes the controller and the movie, and repaints the control's area.
    ~MovieControl() override;

    // "MovieControl".
    Ravo::Omk::String const& GetClassName() const override;
    // The control's Init; MessengerError::kGeneralFailure and false when it fails.
    bool Init() override;
    // "Play", "Pause", "Stop", "Continue", "Fwd", "Rwd", "Loop", "ToBeginning", "ToEnd",
    // "Clear", "ClearMovie", "Movie", "Audio", "CreateController", "DestroyController" and
    // "Volume", each with the result of its operation; other messages go to the control.
    bool HandleMessage(Fragment const& message, Messenger* sender) override;
    // Repaints while the movie plays; on the first tick after it stopped, deactivates the
    // controller and sends "AtEnd" at the end, "AtBeginning" at the start.
    void Tick() override;
    // The control's Attach, then the keys "Movie", "Audio" and "TransparentColor" (up to
    // three numbers); a control without size takes the movie's natural size; a control with
    // a size gets its controller, and the movie is attached. False after a report
    // (MessengerError::kGeneralFailure) at the first step that fails.
    bool Attach(GraphicalControl* parent, GraphicalControl* after) override;
    // Stores the flag and switches the controller graphic's colour key with it.
    void SetTransparent(bool transparent) override;
    // False only where a transparent control's current frame shows the transparent colour.
    bool HitTest(Ravo::Omk::Point const& point) override;
    // The controller's graphic stretched into the control; without a controller the clip
    // filled with pixel 0.
    void Draw(Ravo::Omk::Rect const& clip) override;
    // Opens the controller again in the new display format, keeping the attached movie, its
    // position, looping, activity, balance, volume, bounds and playing; outside a manager
    // the control is cleared.
    bool ReloadGraphics() override;

    // Playback. Each needs the controller with the movie attached, else a report and false.
    // Play creates the controller and attaches the movie as needed, and starts from the
    // start (forward) or the end (backward) unless fromCurrent.
    virtual bool Play(bool forward, bool fromCurrent);
    virtual bool Pause();
    // True without effect when there is nothing to stop.
    virtual bool Stop(bool rewind);
    virtual bool Continue();
    // The stepped operations draw the new frame, the controller active meanwhile.
    virtual bool StepForward();
    virtual bool StepBackward();
    virtual bool ToBeginning();
    virtual bool ToEnd();
    virtual bool SetPosition(std::uint32_t value, std::uint32_t unit);
    // Queries answer quietly without a movie: 0, false.
    virtual std::uint32_t GetPosition(std::uint32_t unit);
    virtual bool IsAtBeginning();
    virtual bool IsAtEnd();
    virtual bool IsPlaying();
    // Whether the movie was playing at the last tick.
    virtual bool WasPlaying();
    // Stores the flag; with a movie, hands it to the controller.
    virtual bool SetLoop(bool loop);
    virtual bool IsLooping();
    // The volume clamped to 255 (a negative value, taken as unsigned, too); false quietly
    // without a movie.
    virtual bool SetVolume(std::uint32_t volume);
    // 255 without a movie.
    virtual std::uint8_t GetVolume();
    virtual void SetTransparentColor(Ravo::Omk::Colour const& colour);
    virtual Ravo::Omk::Colour GetTransparentColor();

    // DestroyController and ClearMovie, both always; true when both succeed.
    virtual bool Clear();
    // Lets the controller go of the movie and deletes the movie with its sources.
    virtual bool ClearMovie();
    virtual Ravo::Omk::MovieController* GetController();
    // An off-screen controller of the size (the movie's natural size for null) in the
    // display's format; a report and false when one exists already, without size and movie,
    // or when it does not open (nothing kept then).
    virtual bool CreateController(Ravo::Omk::Point const* size);
    // A report and false without a controller.
    virtual bool DestroyController();
    // Attaches the current movie to the controller, looping as stored, drawn over the whole
    // graphic.
    virtual bool AttachMovie();

    // Movie building. Every failure is reported (MessengerError::kGeneralFailure) and gives
    // false or null; the records made in that call are deleted, those added before stay.
    // Lets the controller go of the movie that is about to change.
    virtual bool DetachMovie();
    // LoadMovieValue for every value of the key, in file order; the first failure stops.
    virtual bool LoadMovieKey(Script& script, Ravo::Omk::String const& section, Ravo::Omk::String const& key,
        MovieRecord* parent);
    // A movie file and its audio files, added to the parent (the current movie for null).
    virtual bool LoadMovieValue(FragmentStream& stream, MovieRecord* parent);
    // The record becomes the current movie when there is none; otherwise its tracks are
    // appended to the parent's (the current movie for null) and it joins the parent.
    virtual bool AddMovieRecord(std::unique_ptr<MovieRecord> record, MovieRecord* parent);
    virtual bool LoadMovies(Script& script, Ravo::Omk::String const& section, Ravo::Omk::String const& key);
    // The message "Movie".
    virtual bool SetMovie(FragmentStream& stream);
    // The key "Audio" on the current movie; a report and false without one.
    virtual bool LoadAudio(Script& script, Ravo::Omk::String const& section, Ravo::Omk::String const& key);
    // The message "Audio" on the current movie; a report and false without one.
    virtual bool AddAudio(FragmentStream& stream);
    // The first file of the stream as a movie, with the rest mixed into it.
    virtual std::unique_ptr<MovieRecord> OpenMovieValue(FragmentStream& stream);
    virtual std::unique_ptr<MovieRecord> OpenMovieRecord(Fragment const& name);
    // The remaining files mixed into the longest of them (the first of equal ones), each
    // from time 0.
    virtual std::unique_ptr<AudioRecord> OpenAudioMix(FragmentStream& stream);
    virtual std::unique_ptr<AudioRecord> OpenAudioRecord(Fragment const& name);
    // AddAudioValue for every value of the key, in file order.
    virtual bool LoadAudioKey(Script& script, Ravo::Omk::String const& section, Ravo::Omk::String const& key,
        MovieRecord& movie);
    // The remaining files as one mix attached to the movie; true when there are none.
    virtual bool AddAudioValue(FragmentStream& stream, MovieRecord& movie);
    // Mixes the audio into the movie and keeps it with the movie.
    virtual bool AttachAudio(std::unique_ptr<AudioRecord> audio, MovieRecord& movie);

    // The current movie, or null.
    MovieRecord* GetMovieRecord() const { return m_movie.get(); }

private:
    // Whether the controller has a movie attached, reporting when not.
    bool RequireMovie();
    // Whether the controller has a movie attached, quietly.
    bool HasAttachedMovie() const;
    // The controller's graphic, or null.
    Ravo::Omk::Graphic* ControllerGraphic() const;
    // Runs a controller operation with the controller active, then draws the new frame.
    template <typename Operation> bool Stepped(Operation operation);
    // The natural size of the current movie as the control's size when it has none.
    void TakeMovieSize();
    // Activates or deactivates the controller when it is not so already.
    void Activate(bool active);

    std::unique_ptr<Ravo::Omk::MovieController> m_controller;
    std::unique_ptr<MovieRecord> m_movie;
    Ravo::Omk::Colour m_transparentColour = Ravo::Omk::Colour(0);
    bool m_playing = false;
    bool m_forward = true;
    bool m_loop = false;
};

// The creator of the class "MovieControl": the control after its Init, or null after the
// Init's report. The caller owns the object; its parent owns it once it is linked.
Messenger* CreateMovieControl(Ravo::Omk::String const& name, Messenger* parent, Script* script);
