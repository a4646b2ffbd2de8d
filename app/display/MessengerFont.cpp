/*
 * Supplies the defaults that a font kind inherits, Load refusing and Reload succeeding with
 * nothing to do, and clamps text ranges for the kinds.
 */
#include "app/display/MessengerFont.h"

using Ravo::Omk::GraphicSystem;
using Ravo::Omk::PixelFormat;
using Ravo::Omk::String;

MessengerFont::MessengerFont(String const& name, Messenger* parent, Script* script)
    : Messenger(name, parent, script)
{
}

MessengerFont::~MessengerFont() = default;

String const& MessengerFont::GetClassName() const
{
    static String const name("Font");
    return name;
}

bool MessengerFont::Load(PixelFormat const*, GraphicSystem::Memory)
{
    return false;
}

void MessengerFont::Unload() {}

bool MessengerFont::Reload(PixelFormat const*)
{
    return true;
}

std::uint32_t MessengerFont::RangeEnd(String const& text, std::uint32_t start, std::uint32_t count)
{
    std::uint32_t const length = text.Length();
    if (start >= length)
        return start;
    // Compares with the rest of the text because start + count would wrap for kToEnd: length 10
    // and start 4 give 10.
    return count >= length - start ? length : start + count;
}
