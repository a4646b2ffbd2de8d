/*
 * Ties a control to a shared font of the font cache and turns alignment words into enum values.
 * Open finds the cache through the installed DisplayServices, and the cache itself fills in the
 * handle's font and cache pointers; drawing and measuring then pass straight to that font. The
 * destructor hands the reference back through the cache pointer, so the cache must outlive its
 * open handles.
 */
#include "app/display/Font.h"

#include "app/display/DisplayServices.h"
#include "app/display/FontCache.h"
#include "engine/KeywordIds.h"
#include "engine/MessengerError.h"
#include "framework/core/Error.h"

using Ravo::Omk::Graphic;
using Ravo::Omk::GraphicSystem;
using Ravo::Omk::PixelFormat;
using Ravo::Omk::Point;
using Ravo::Omk::Rect;
using Ravo::Omk::String;

namespace {

// Lies outside the alignment values, which run from 0 to 3, so a failed lookup cannot be mistaken
// for Left or Top, both 0.
constexpr std::int32_t kUnknownWord = -1;

KeywordIds<std::int32_t> const& HorizontalWords()
{
    static KeywordIds<std::int32_t> const table = [] {
        KeywordIds<std::int32_t> words;
        words.Add("Left", std::int32_t(Font::HorizontalAlignment::Left));
        words.Add("Right", std::int32_t(Font::HorizontalAlignment::Right));
        words.Add("Center", std::int32_t(Font::HorizontalAlignment::Center));
        words.Add("Justified", std::int32_t(Font::HorizontalAlignment::Justified));
        words.SetDefaultId(kUnknownWord);
        return words;
    }();
    return table;
}

// Kept apart from the horizontal words because the ids overlap: 1 is Right there and Bottom here.
KeywordIds<std::int32_t> const& VerticalWords()
{
    static KeywordIds<std::int32_t> const table = [] {
        KeywordIds<std::int32_t> words;
        words.Add("Top", std::int32_t(Font::VerticalAlignment::Top));
        words.Add("Bottom", std::int32_t(Font::VerticalAlignment::Bottom));
        words.Add("Center", std::int32_t(Font::VerticalAlignment::Center));
        words.SetDefaultId(kUnknownWord);
        return words;
    }();
    return table;
}

template <typename Alignment>
bool ParseWord(KeywordIds<std::int32_t> const& words, SubString const& word, Alignment& alignment)
{
    std::int32_t const id = words.Find(word);
    if (id == kUnknownWord)
        return false;
    alignment = Alignment(id);
    return true;
}


}

Font::Font() = default;

Font::~Font()
{
    // FontCache::Get sets both pointers together, and only once it can no longer fail, so a handle
    // whose open failed has nothing to give back.
    if (m_font != nullptr && m_cache != nullptr)
        m_cache->Release(m_font);
    m_font = nullptr;
    m_cache = nullptr;
}

bool Font::Open(String const& name, PixelFormat const* format, GraphicSystem::Memory memory)
{
    // A second open would overwrite the pointer to the first font, whose reference could then not
    // be given back.
    if (m_font != nullptr)
        return MessengerError::Fail();
    DisplayServices* const services = DisplayServices::Current();
    FontCache* const cache = services != nullptr ? services->GetFontCache() : nullptr;
    if (cache == nullptr)
        return MessengerError::Fail();
    return cache->Get(name, *this, format, memory, false);
}

bool Font::DrawText(Graphic& target, Rect const& box, String const& text, VerticalAlignment vertical,
    HorizontalAlignment horizontal, std::uint32_t start, std::uint32_t count)
{
    if (m_font == nullptr)
        return MessengerError::Fail();
    return m_font->DrawText(target, box, std::int32_t(vertical), std::int32_t(horizontal), text, start, count);
}

Point Font::MeasureText(String const& text, Point const& wrap, std::uint32_t start, std::uint32_t count)
{
    if (m_font == nullptr) {
        MessengerError::Fail();
        return Point(0, 0);
    }
    return m_font->MeasureText(wrap, text, start, count);
}

bool Font::ParseHorizontal(SubString const& word, HorizontalAlignment& alignment)
{
    return ParseWord(HorizontalWords(), word, alignment);
}

bool Font::ParseVertical(SubString const& word, VerticalAlignment& alignment)
{
    return ParseWord(VerticalWords(), word, alignment);
}
