// Font creation and the metrics of the font selected into a context.

#include "fonts/Font.h"

#include "core/Fail.h"
#include "core/Settings.h"

#include <algorithm>
#include <cstring>
#include <string_view>

using plat::fonts::Font;
using plat::gdi::Objects;

namespace plat::fonts {

namespace {

// Larger glyphs would take more memory than any text of a title needs.
constexpr long kLargestSize = 2048;

// Holds the default font between calls. It starts as a null pointer, and SelectedFont fills it
// when a context without a font of its own first needs one.
std::shared_ptr<Font>& DefaultFont()
{
    // Never destroyed (core/Process.h).
    static std::shared_ptr<Font>& font = *new std::shared_ptr<Font>;
    return font;
}

// The comma expression runs RegisterReset while statics are initialised and yields true for the
// constant. A reset empties the default font, so the next SelectedFont that needs it matches and
// opens it afresh.
bool const s_registered = (RegisterReset([] { DefaultFont().reset(); }), true);

}

// Starts from the strike's shared metrics and overlays what belongs to this request. The copy
// matters: fonts of differing weight or underline can share one strike, so its record must stay
// unchanged.
TEXTMETRICA Font::Metrics() const
{
    TEXTMETRICA metrics = strike->Metrics();
    // Reports the weight asked for, not the one drawn: 600 is returned as 600 although the strike
    // knows just bold or regular.
    metrics.tmWeight = request.lfWeight == FW_DONTCARE ? FW_NORMAL : request.lfWeight;
    metrics.tmItalic = request.lfItalic != 0;
    metrics.tmUnderlined = request.lfUnderline != 0;
    metrics.tmStruckOut = request.lfStrikeOut != 0;
    return metrics;
}

std::shared_ptr<Font> MakeFont(LOGFONTA const& request)
{
    // Checks the magnitude because a height may be negative, which asks for a character height
    // instead of a cell height.
    if (std::labs(request.lfHeight) > kLargestSize || std::labs(request.lfWidth) > kLargestSize)
        return Fail(ERROR_INVALID_PARAMETER, nullptr);
    // A name that fills all LF_FACESIZE bytes has no terminator, so the length is bounded by the
    // array.
    std::string_view const face(request.lfFaceName, strnlen(request.lfFaceName, LF_FACESIZE));
    // Reduces the weight scale to two cases: 500 matches a regular face, 600 a bold one.
    bool const bold = request.lfWeight > 550;
    bool const italic = request.lfItalic != 0;
    // The height keeps its sign, since Strike::Size reads cell or character height from it; the
    // width's sign carries no meaning there and is dropped.
    StrikeRequest const strikeRequest { MatchFace(face, bold, italic), request.lfHeight, std::abs(request.lfWidth), bold,
        italic, request.lfQuality == NONANTIALIASED_QUALITY };
    // Strike::Open returns an existing strike for an equal request, so fonts that differ just in
    // underline or strike-out share glyphs.
    auto strike = Strike::Open(strikeRequest);
    if (!strike)
        return Fail(ERROR_FILE_NOT_FOUND, nullptr);
    // The font keeps a copy whose name is terminated, so later readers may treat it as a C string.
    LOGFONTA stored = request;
    stored.lfFaceName[LF_FACESIZE - 1] = '\0';
    return std::make_shared<Font>(stored, std::move(strike));
}

// The returned pointer is borrowed: the context or the static default owns the font. The cast
// yields null for a selected object of another type, which leads to the default.
Font* SelectedFont(gdi::Context const& context)
{
    // The stock font stands for the default font.
    if (auto* font = dynamic_cast<Font*>(context.font.get()))
        return font;
    auto& font = DefaultFont();
    if (!font) {
        LOGFONTA request {};
        request.lfHeight = 16;
        request.lfWeight = FW_BOLD;
        std::strcpy(request.lfFaceName, "System");
        // On failure the default stays null, so the next call tries again.
        font = MakeFont(request);
    }
    return font.get();
}

}

HFONT WINAPI CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
    DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
    DWORD pitchAndFamily, LPCSTR face)
{
    LOGFONTA request {};
    request.lfHeight = height;
    request.lfWidth = width;
    request.lfEscapement = escapement;
    request.lfOrientation = orientation;
    request.lfWeight = weight;
    // Compared with zero before narrowing: a flag of 256 would become 0 as a BYTE.
    request.lfItalic = static_cast<BYTE>(italic != 0);
    request.lfUnderline = static_cast<BYTE>(underline != 0);
    request.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
    request.lfCharSet = static_cast<BYTE>(charSet);
    request.lfOutPrecision = static_cast<BYTE>(outPrecision);
    request.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    request.lfQuality = static_cast<BYTE>(quality);
    request.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    // Copies at most LF_FACESIZE - 1 characters into a zeroed record, so a terminator remains. A
    // null face leaves the name empty.
    if (face != nullptr)
        std::strncpy(request.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectA(&request);
}

HFONT WINAPI CreateFontIndirectA(const LOGFONTA* request)
{
    if (request == nullptr)
        return plat::Fail(ERROR_INVALID_PARAMETER, HFONT(nullptr));
    auto font = plat::fonts::MakeFont(*request);
    // MakeFont has already set the last error.
    if (!font)
        return nullptr;
    return reinterpret_cast<HFONT>(Objects::Current().Add(std::move(font)));
}

namespace {

// The font selected into a context; null for a context that does not exist.
Font* FontOf(HDC handle)
{
    auto const* context = Objects::Current().FindContext(handle);
    return context == nullptr ? nullptr : plat::fonts::SelectedFont(*context);
}

bool IsIdentity(MAT2 const& matrix)
{
    auto const is = [](FIXED value, SHORT whole) { return value.value == whole && value.fract == 0; };
    return is(matrix.eM11, 1) && is(matrix.eM12, 0) && is(matrix.eM21, 0) && is(matrix.eM22, 1);
}

}

BOOL WINAPI GetTextMetricsA(HDC handle, TEXTMETRICA* metrics)
{
    Font const* font = FontOf(handle);
    if (font == nullptr || metrics == nullptr)
        return plat::Fail(ERROR_INVALID_PARAMETER, FALSE);
    *metrics = font->Metrics();
    return TRUE;
}

DWORD WINAPI GetGlyphOutlineA(HDC handle, UINT code, UINT format, GLYPHMETRICS* metrics, DWORD, void*, const MAT2* matrix)
{
    Font* const font = FontOf(handle);
    if (font == nullptr || format != GGO_METRICS || metrics == nullptr || matrix == nullptr || !IsIdentity(*matrix))
        return plat::Fail(ERROR_INVALID_PARAMETER, DWORD(GDI_ERROR));
    // Codes outside the reported character range are refused, which also keeps the cast to
    // unsigned char from losing bits.
    TEXTMETRICA const& range = font->strike->Metrics();
    if (code < range.tmFirstChar || code > range.tmLastChar)
        return plat::Fail(ERROR_INVALID_PARAMETER, DWORD(GDI_ERROR));
    auto const& glyph = font->strike->GlyphOf(static_cast<unsigned char>(code));
    bool const blank = glyph.width == 0;
    // A glyph without ink is reported with a black box of 1 by 1 instead of 0 by 0.
    metrics->gmBlackBoxX = blank ? 1 : static_cast<UINT>(glyph.width);
    metrics->gmBlackBoxY = blank ? 1 : static_cast<UINT>(glyph.rows);
    metrics->gmptGlyphOrigin = POINT { glyph.left, glyph.top };
    metrics->gmCellIncX = static_cast<SHORT>(glyph.advance);
    metrics->gmCellIncY = 0;
    return 1;
}

BOOL WINAPI GetCharABCWidthsA(HDC handle, UINT first, UINT last, ABC* widths)
{
    Font* const font = FontOf(handle);
    // Capping last at 0xFF keeps the codes within one byte; the caller's array must hold last -
    // first + 1 entries.
    if (font == nullptr || widths == nullptr || first > last || last > 0xFF)
        return plat::Fail(ERROR_INVALID_PARAMETER, FALSE);
    for (UINT code = first; code <= last; ++code) {
        auto const& glyph = font->strike->GlyphOf(static_cast<unsigned char>(code));
        ABC& abc = widths[code - first];
        // A blank glyph is one empty column wide, as GDI has it.
        abc.abcA = glyph.width == 0 ? 0 : glyph.left;
        abc.abcB = glyph.width == 0 ? 1 : static_cast<UINT>(glyph.width);
        // C is what remains, so A + B + C equals the advance. Advance 9, left 1 and width 7 give
        // 1, 7, 1; an overhang makes C negative, as advance 5, left -1 and width 8 give -2.
        abc.abcC = glyph.advance - abc.abcA - static_cast<int>(abc.abcB);
    }
    return TRUE;
}

DWORD WINAPI GetKerningPairsA(HDC handle, DWORD count, KERNINGPAIR* pairs)
{
    Font* const font = FontOf(handle);
    if (font == nullptr)
        return plat::Fail(ERROR_INVALID_PARAMETER, DWORD(0));
    auto const& kerning = font->strike->KerningPairs();
    // Without a buffer the call answers how many pairs there are, so a caller can size its array
    // and call again.
    if (count == 0 || pairs == nullptr)
        return static_cast<DWORD>(kerning.size());
    DWORD const copied = std::min<DWORD>(count, static_cast<DWORD>(kerning.size()));
    std::copy_n(kerning.begin(), copied, pairs);
    return copied;
}
