#pragma once
// A movie display for the tests of building instructions whose movies are frame counts: each
// movie name that the test adds has its number of frames, the frame shown is a number from
// 0 to that count (the count being the end), and a playing movie moves one frame each time
// the test advances it. Every operation is written to a log.

#include "product/bi/StepMovieDisplay.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class FrameCountingMovieDisplay : public StepMovieDisplay {
public:
    // A movie of that name (the first fragment of a description) and number of frames.
    void AddMovie(std::string const& name, std::uint32_t frames) { m_movies[name] = frames; }
    // Moves a playing movie the frames on (forward) or back, stopping at its end or beginning.
    void Advance(std::uint32_t frames = 1);

    bool CreateController(Ravo::Omk::Point const& size) override;
    bool ClearMovie() override;
    bool SetMovie(FragmentStream const& description) override;
    bool AttachMovie() override;
    bool Play(bool forward, bool fromCurrent) override;
    bool Pause() override;
    bool Stop(bool rewind) override;
    bool StepForward() override;
    bool StepBackward() override;
    bool ToBeginning() override;
    bool ToEnd() override;
    bool ShowFrame(std::uint32_t frame) override;
    bool IsAtBeginning() override;
    bool IsAtEnd() override;
    std::uint32_t GetFrameCount() override;
    std::uint32_t GetFrame() override;
    void Refresh() override;

    // The attached movie's name; empty for none.
    std::string const& Attached() const { return m_attached; }
    bool IsPlaying() const { return m_playing; }
    bool IsPlayingForward() const { return m_forward; }
    // Takes the log: "Controller(w,h)", "Clear", "Set(name)", "Attach", "Play(forward,fromCurrent)",
    // "Pause", "Stop(rewind)", "StepForward", "StepBackward", "ToBeginning", "ToEnd",
    // "ShowFrame(n)", "Refresh".
    std::vector<std::string> TakeLog();

    // A controller that cannot be made.
    bool refuseController = false;

private:
    // Whether a movie is attached; reports MessengerError::kGeneralFailure otherwise.
    bool HasMovie() const;
    std::uint32_t Frames() const;

    std::map<std::string, std::uint32_t> m_movies;
    bool m_controller = false;
    std::string m_current;
    std::string m_attached;
    std::uint32_t m_frame = 0;
    bool m_playing = false;
    bool m_forward = true;
    std::vector<std::string> m_log;
};
