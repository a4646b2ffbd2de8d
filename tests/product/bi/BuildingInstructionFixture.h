#pragma once
// Building instructions read from a shared folder in memory (HD0:/Data) and played on a movie
// display whose movies are frame counts, with an element display that has no manager (its
// pictures are only described) and the player's default element display state.

#include "controls/ImageControl.h"
#include "engine/Fragment.h"
#include "framework/storage/Path.h"
#include "product/bi/BuildingInstruction.h"
#include "tests/support/FrameCountingMovieDisplay.h"
#include "tests/support/MemoryDataFolder.h"
#include "tests/support/TestServices.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class BuildingInstructionTest : public testing::Test {
public:
    static constexpr char kIdent[] = "0001-0002-0003-0004";
    // The file's opening up to its step list.
    static constexpr char kOpening[] = "RavoModule 1001 0103 \"Name\" [\"Text\"] ";

protected:
    // One step of an instruction written by the test.
    struct Step {
        Step(std::string picture, std::string movie, std::uint32_t frames = 10, std::string transition = {},
             std::uint32_t transitionFrames = 4)
            : picture(std::move(picture))
            , movie(std::move(movie))
            , frames(frames)
            , transition(std::move(transition))
            , transitionFrames(transitionFrames)
        {
        }
        std::string picture;
        std::string movie;
        std::uint32_t frames = 10;
        std::string transition;
        std::uint32_t transitionFrames = 4;
    };

    // The shared folder's path.
    Ravo::Omk::Path SharedFolder() const
    {
        Ravo::Omk::Path folder;
        EXPECT_TRUE(folder.Parse(Ravo::Omk::String(Ravo::Omk::MemoryDataFolder::kFolder)));
        return folder;
    }

    // Writes the file of the identifier into the shared folder.
    void WriteFile(std::string const& text, char const* name = kIdent) { m_files.Put(name, text); }

    // The file of the steps, each movie added to the display with its frames.
    std::string StepsFile(std::vector<Step> const& steps)
    {
        std::string text = std::string(kOpening) + "{";
        for (std::size_t i = 0; i < steps.size(); ++i) {
            Step const& step = steps[i];
            m_movies.AddMovie(step.movie, step.frames);
            if (!step.transition.empty())
                m_movies.AddMovie(step.transition, step.transitionFrames);
            text += (i == 0 ? "\"" : ",\r\n\"") + step.picture + "\" \"" + step.movie + "\" \"" + step.transition
                + "\" \"\"";
        }
        return text + "}";
    }

    // A new instruction of the identifier, loaded from the shared folder at 320 by 240.
    bool Load(char const* sharedKey = "", char const* gameKey = "", char const* ident = kIdent)
    {
        m_instruction = std::make_unique<BuildingInstruction>(
            Ravo::Omk::String(ident), &m_movies, &m_elementDisplay, &m_elementState);
        return m_instruction->Load(SharedFolder(), Ravo::Omk::String(sharedKey), Ravo::Omk::String(gameKey),
            Ravo::Omk::String(), Ravo::Omk::Point(320, 240));
    }

    // Writes and loads the instruction of the steps; the display's log is emptied.
    void LoadSteps(std::vector<Step> const& steps)
    {
        WriteFile(StepsFile(steps));
        ASSERT_TRUE(Load());
        m_movies.TakeLog();
    }

    // Advances the playing movie to its end (or beginning), polling after each frame.
    void PlayOut()
    {
        for (int i = 0; i < 1000 && m_movies.IsPlaying(); ++i) {
            m_movies.Advance();
            m_instruction->Poll();
        }
        m_instruction->Poll();
    }

    // The element display's picture description's first text; empty for none.
    std::string Picture() const
    {
        auto const& description = m_elementDisplay.GetDescription();
        return description.empty() ? std::string() : std::string(description.front().Text().ToString().CStr());
    }

    Ravo::Omk::TestServices m_services;
    Ravo::Omk::MemoryDataFolder m_files { m_services };
    FrameCountingMovieDisplay m_movies;
    ImageControl m_elementDisplay { Ravo::Omk::String("ElementDisplay"), nullptr, nullptr };
    ElementDisplayState m_elementState;
    std::unique_ptr<BuildingInstruction> m_instruction;
};
