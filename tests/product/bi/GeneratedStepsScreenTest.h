#pragma once
// The screen kit of the building instructions on generated movies: the movie controls' kit,
// the generated step movies in the game folder (step S of 8 frames at 40 movie units a frame,
// red 60 * S and, in frame N, green 16 * N; steps 1 and 3 with transitions of 4 frames, blue
// 200), and their four-step instruction "0001-0000-0000-0042" in the shared folder's
// "Instructions".

#include "tests/controls/MediaScreenTest.h"

#include <filesystem>
#include <fstream>

class GeneratedStepsScreenTest : public MediaScreenTest {
protected:
    static constexpr char kIdent[] = "0001-0000-0000-0042";

    GeneratedStepsScreenTest()
    {
        std::filesystem::path const media(VORLUND_MOVIE_MEDIA);
        for (char const* name :
            { "step1.mov", "step2.mov", "step3.mov", "step4.mov", "transition1.mov", "transition3.mov" })
            std::filesystem::copy_file(media / name, m_game / name);
        std::filesystem::create_directories(m_c / "Shared" / "Instructions");
        std::ofstream(m_c / "Shared" / "Instructions" / kIdent)
            << "RavoModule 1001 0103 \"Generated\" [\"four steps\"] {\n"
               "\"\" \"step1.mov\" \"transition1.mov\" \"\",\n\"\" \"step2.mov\" \"\" \"\",\n"
               "\"\" \"step3.mov\" \"transition3.mov\" \"\",\n\"\" \"step4.mov\" \"\" \"\"}\n";
    }
};
