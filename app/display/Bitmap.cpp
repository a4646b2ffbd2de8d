/*
 * Loads a script-described picture through the application's bitmap cache and blits it with a
 * colour key of its own. Load walks the parameters twice: ParseLoadParameter gathers what the
 * cache must know before decoding, and ApplyParameter then checks what depends on the picture's
 * size. Both passes meet the same fragments, so a subclass that adds a parameter must accept its
 * name in both. A held record counts as one share in the cache until ReleaseRecord gives it back.
 */
#include "app/display/Bitmap.h"

#include "app/display/DisplayServices.h"
#include "engine/FragmentStream.h"
#include "engine/KeywordIds.h"
#include "engine/MessengerError.h"
#include "framework/core/Error.h"

using Ravo::Omk::Colour;
using Ravo::Omk::Graphic;
using Ravo::Omk::GraphicSystem;
using Ravo::Omk::PixelFormat;
using Ravo::Omk::Rect;

namespace {

enum class Parameter : int { TransparentColor = 0, Rect = 1, Memory = 2, Other = -1 };

KeywordIds<Parameter> const& Parameters()
{
    static KeywordIds<Parameter> const table = [] {
        KeywordIds<Parameter> parameters;
        parameters.Add("TransparentColor", Parameter::TransparentColor);
        parameters.Add("Rect", Parameter::Rect);
        parameters.Add("Memory", Parameter::Memory);
        parameters.SetDefaultId(Parameter::Other);
        return parameters;
    }();
    return table;
}

// An unknown kind maps to NoMemory, so a misspelt "Memory" argument means no preference and does
// not fail the load.
KeywordIds<GraphicSystem::Memory> const& MemoryKinds()
{
    static KeywordIds<GraphicSystem::Memory> const table = [] {
        KeywordIds<GraphicSystem::Memory> kinds;
        kinds.Add("Hardware", GraphicSystem::Hardware);
        kinds.Add("Accelerated", GraphicSystem::Accelerated);
        kinds.Add("System", GraphicSystem::System);
        kinds.SetDefaultId(GraphicSystem::NoMemory);
        return kinds;
    }();
    return table;
}


}

Bitmap::Bitmap() = default;

Bitmap::~Bitmap()
{
    ReleaseRecord();
}

// Clearing both pointers makes a second call harmless: the destructor runs this again after a
// failed Load has already given the share back.
void Bitmap::ReleaseRecord()
{
    if (m_record != nullptr)
        m_cache->Release(*m_record);
    m_cache = nullptr;
    m_record = nullptr;
}

bool Bitmap::OpenShared(Graphic const* other)
{
    if (!Graphic::OpenShared(other))
        return MessengerError::Fail();
    // A plain Graphic has no cache record, so only its picture is shared. From another Bitmap the
    // record pointer is copied too, and it needs its own Share because each bitmap releases
    // separately.
    if (auto const* const bitmap = dynamic_cast<Bitmap const*>(other)) {
        m_cache = bitmap->m_cache;
        m_record = bitmap->m_record;
        if (m_record != nullptr)
            m_cache->Share(*m_record);
        m_sourceRect = bitmap->m_sourceRect;
        m_hasColourKey = bitmap->m_hasColourKey;
        m_colourKey = bitmap->m_colourKey;
    }
    return true;
}

bool Bitmap::Load(FragmentStream const& stream, PixelFormat const* format, GraphicSystem::Memory memory,
    bool const* flag, Colour const* colourKey)
{
    FragmentStream parameters(stream);
    Fragment const* name = nullptr;
    parameters.Next(name);
    if (name == nullptr)
        return MessengerError::Fail();

    // The caller's colour key goes in before the parameters are parsed, which is what lets it win
    // over the script's.
    LoadParameters wanted;
    wanted.memory = memory;
    wanted.flag = flag != nullptr && *flag;
    if (colourKey != nullptr) {
        wanted.colourKey = *colourKey;
        wanted.hasColourKey = true;
    }
    // The copy starts behind the file name and is used up by the first pass; the original stays in
    // place for the second pass below.
    FragmentStream firstPass(parameters);
    for (Fragment const* parameter = nullptr; firstPass.Next(parameter), parameter != nullptr;) {
        if (!ParseLoadParameter(*parameter, wanted))
            return MessengerError::Fail();
    }

    BitmapCache* const cache = DisplayServices::Current() ? DisplayServices::Current()->GetBitmapCache() : nullptr;
    if (cache == nullptr
        || !cache->Load(*name, *this, format, wanted.memory, &wanted.flag,
            wanted.hasColourKey ? &wanted.colourKey : nullptr))
        return MessengerError::Fail();
    // The whole picture is the default; a "Rect" parameter in the second pass may narrow it.
    m_sourceRect = Rect(0, 0, std::int32_t(GetWidth()), std::int32_t(GetHeight()));
    if (wanted.hasColourKey) {
        m_colourKey = wanted.colourKey;
        m_hasColourKey = true;
    }

    for (Fragment const* parameter = nullptr; parameters.Next(parameter), parameter != nullptr;) {
        if (!ApplyParameter(*parameter)) {
            // A bitmap that failed to load holds nothing, so that its picture can age out.
            ReleaseRecord();
            ReleaseHandle();
            m_sourceRect = Rect();
            m_hasColourKey = false;
            m_colourKey = Colour();
            return MessengerError::Fail();
        }
    }
    return true;
}

// The rectangles are copied because Blit takes pointers to ones it may write to. The key object
// lives until the function returns, so the setting is put back only after the blit has run.
bool Bitmap::BlitOnto(Graphic& target, Rect const& destination, Rect const& from, std::uint32_t op)
{
    Rect to = destination;
    Rect source = from;
    DrawingKey const key(*this);
    return target.Blit(&to, this, &source, op);
}

// Blits key out the source's colour.
Bitmap::DrawingKey::DrawingKey(Bitmap& bitmap)
    : m_bitmap(bitmap)
    , m_wasOn(bitmap.ColourKeyEnabled())
    , m_previous(bitmap.ColourKey())
{
    // The old flag and colour were saved by the initialisers, before anything changes here.
    // Without a drawing key the colour stays as it is and keying is just switched off.
    if (bitmap.m_hasColourKey)
        bitmap.ColourKey(&bitmap.m_colourKey);
    bitmap.ColourKeyEnabled(bitmap.m_hasColourKey);
}

Bitmap::DrawingKey::~DrawingKey()
{
    m_bitmap.ColourKey(&m_previous);
    m_bitmap.ColourKeyEnabled(m_wasOn);
}

bool Bitmap::ParseLoadParameter(Fragment const& parameter, LoadParameters& parameters)
{
    FragmentStream arguments(parameter.Children());
    switch (Parameters().Find(parameter.Text())) {
    case Parameter::TransparentColor:
        // The first key wins: one from the caller or an earlier "TransparentColor" stays, and this
        // one's arguments are not read.
        if (!parameters.hasColourKey) {
            unsigned char red = 0;
            unsigned char green = 0;
            unsigned char blue = 0;
            arguments.ReadByte(red).ReadByte(green).ReadByte(blue);
            parameters.colourKey = Colour::FromRGB(red, green, blue);
            parameters.hasColourKey = true;
        }
        return true;
    case Parameter::Memory:
        // Unlike the colour key, the script's kind replaces the caller's, and the last "Memory"
        // counts. Without an argument the kind is left alone.
        if (!parameter.Children().empty())
            parameters.memory = MemoryKinds().Find(parameter.Children().front().Text());
        return true;
    // Cannot be judged before the picture's size is known, so ApplyParameter reads it.
    case Parameter::Rect:
        return true;
    default:
        return MessengerError::Fail();
    }
}

bool Bitmap::ApplyParameter(Fragment const& parameter)
{
    switch (Parameters().Find(parameter.Text())) {
    case Parameter::Rect: {
        Rect wanted;
        FragmentStream(parameter.Children()).ReadRect(wanted);
        Rect const whole(0, 0, std::int32_t(GetWidth()), std::int32_t(GetHeight()));
        // Zero width or height selects the whole picture, so Rect(0, 0, 0, 0) is valid.
        if (wanted.left == wanted.right || wanted.top == wanted.bottom) {
            m_sourceRect = whole;
            return true;
        }
        if (wanted.left > wanted.right || wanted.top > wanted.bottom)
            return MessengerError::Fail();
        // A rectangle reaching outside the picture fails. On a 32 by 32 picture, Rect(0, 0, 40,
        // 20) is cut to (0, 0, 32, 20), which differs from what was asked.
        m_sourceRect = wanted.Intersection(whole);
        return m_sourceRect == wanted || MessengerError::Fail();
    }
    case Parameter::TransparentColor:
    case Parameter::Memory:
        return true;
    default:
        return MessengerError::Fail();
    }
}
