/*
 * Turns a face name, weight and slant into a font file through fontconfig, and remembers the
 * answers. MatchFace goes through one process-wide cache, whose mutex guards both the answers and
 * the lazily loaded configuration. A miss applies the "fonts" setting, runs the match and stores
 * the result, even an empty one. A reset clears the answers but keeps the configuration.
 */
#include "fonts/Matcher.h"

#include "core/CodePage.h"
#include "core/Settings.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <mutex>
#include <tuple>

namespace plat::fonts {

namespace {

// Matching reads the font configuration, which takes milliseconds: each request is
// answered once.
class Matches {
public:
    static Matches& Current()
    {
        static Matches matches;
        return matches;
    }

    // The lock is held through Match as well, so Config cannot load twice and two threads cannot
    // match the same request at once.
    FaceFile Find(std::string_view name, bool bold, bool italic)
    {
        std::lock_guard const lock(m_mutex);
        auto const key = std::make_tuple(std::string(name), bold, italic);
        auto const found = m_answers.find(key);
        if (found != m_answers.end())
            return found->second;
        FaceFile const file = Match(name, bold, italic);
        m_answers.emplace(key, file);
        return file;
    }

    void Clear()
    {
        std::lock_guard const lock(m_mutex);
        m_answers.clear();
    }

private:
    Matches()
    {
        // The answers depend on the settings read in Match, so they are dropped on a reset.
        RegisterReset([] { Current().Clear(); });
    }

    ~Matches()
    {
        // Our reference to the configuration goes before FcFini tears the library down.
        if (m_config != nullptr)
            FcConfigDestroy(m_config);
        FcFini();
    }

    FcConfig* Config()
    {
        if (m_config == nullptr)
            m_config = FcInitLoadConfigAndFonts();
        return m_config;
    }

    FaceFile Match(std::string_view name, bool bold, bool italic)
    {
        FcConfig* const config = Config();
        if (config == nullptr)
            return {};
        std::string family = Settings::Current().Get("fonts", name, {});
        // Without a substitute the ANSI name is converted, because fontconfig takes UTF-8.
        if (family.empty())
            family = AnsiToUtf8(name);
        FcPattern* const pattern = FcPatternCreate();
        if (pattern == nullptr)
            return {};
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<FcChar8 const*>(family.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        // Both substitutions must precede FcFontMatch: they apply the configured aliases and fill
        // in properties the pattern left open.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* const match = FcFontMatch(config, pattern, &result);
        FcPatternDestroy(pattern);
        FaceFile file;
        if (match == nullptr)
            return file;
        FcChar8* path = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr) {
            // Copies the path, which belongs to the match and goes with FcPatternDestroy.
            file.path = reinterpret_cast<char const*>(path);
            int value = 0;
            if (FcPatternGetInteger(match, FC_INDEX, 0, &value) == FcResultMatch)
                file.index = value;
            // The style found may differ from the one asked for; Strike::Size compares the two.
            // Demi-bold counts as bold, and oblique as italic.
            if (FcPatternGetInteger(match, FC_WEIGHT, 0, &value) == FcResultMatch)
                file.bold = value >= FC_WEIGHT_DEMIBOLD;
            if (FcPatternGetInteger(match, FC_SLANT, 0, &value) == FcResultMatch)
                file.italic = value != FC_SLANT_ROMAN;
        }
        FcPatternDestroy(match);
        return file;
    }

    std::mutex m_mutex;
    FcConfig* m_config = nullptr;
    std::map<std::tuple<std::string, bool, bool>, FaceFile> m_answers;
};

}

FaceFile MatchFace(std::string_view name, bool bold, bool italic)
{
    return Matches::Current().Find(name, bold, italic);
}

}
