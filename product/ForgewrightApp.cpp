/*
 * Gives the multimedia application base its product-specific answers: fixed names, each held in a
 * function static so that the returned reference stays valid, and a prefix test on the ident text.
 */
#include "product/ForgewrightApp.h"

#include <cctype>
#include <cstring>

using Ravo::Omk::String;

namespace {

constexpr char kClassName[] = "ForgewrightApp";
constexpr char kProductMark[] = "Art. 6152";

}

ForgewrightApp::ForgewrightApp()
    : MultimediaApplication(String(kClassName))
{
    SetProductName(String("Vorlund"));
}

ForgewrightApp::~ForgewrightApp() = default;

String const& ForgewrightApp::GetClassName() const
{
    static String const name(kClassName);
    return name;
}

String const& ForgewrightApp::GetConfigScriptName() const
{
    static String const name("config.ini");
    return name;
}

String const& ForgewrightApp::GetTextLocaleName() const
{
    static String const name("Vorlund.loc");
    return name;
}

bool ForgewrightApp::MatchesProductIdent(String const& text) const
{
    std::size_t const length = std::strlen(kProductMark);
    // Keeps the loop inside the text; a text shorter than the mark cannot match.
    if (text.Length() < length)
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        // std::tolower is undefined for negative values other than EOF, which a signed char above
        // 127 would give.
        auto const ours = static_cast<unsigned char>(kProductMark[i]);
        auto const theirs = static_cast<unsigned char>(text.CStr()[i]);
        if (std::tolower(ours) != std::tolower(theirs))
            return false;
    }
    return true;
}
