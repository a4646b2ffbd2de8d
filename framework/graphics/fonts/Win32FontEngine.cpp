/*
 * Fonts are opened as GDI fonts in a memory context of their own, measured glyph by glyph, and
 * later drawn into an atlas whose pixels GDI and the graphic share. OpenFont fills the descriptor
 * and glyphCopy alike; AttachFont then overwrites the descriptor's rectangles and increments with
 * atlas cells, and DetachFont puts them back from the copy. An atlas keeps a pointer to its
 * attached font and has it selected, so the font must be detached before CloseFont destroys it.
 * Fonts and bitmaps are taken out of their contexts before they are deleted.
 */
#include "framework/graphics/fonts/Win32FontEngine.h"

#include "framework/core/Error.h"
#include "framework/core/ResourceCreation.h"
#include "framework/core/TextHelpers.h"
#include "framework/core/Win32Calls.h"
#include "framework/graphics/GraphicSystem.h"
#include "framework/graphics/fonts/FontContainerHandle.h"

#include <memory>
#include <vector>

namespace Ravo::Omk {

namespace {

// GetGlyphOutlineA wants a transformation even for plain metrics. A FIXED holds its fraction first
// and its whole part second, so { 0, 1 } is 1.0 and glyphs keep their size.
MAT2 const kIdentity { { 0, 1 }, { 0, 0 }, { 0, 0 }, { 0, 1 } };

// The set-up of a font's or an atlas's context: every call is made, and the code of
// the last one that failed is kept (0 when none did).
ErrorId SetUpContext(HDC context, bool atlas)
{
    ErrorId failed = 0;
    // In MM_TEXT one logical unit is one pixel and y grows downwards, so metrics and cell
    // positions serve as pixels without conversion.
    if (SetMapMode(context, MM_TEXT) == 0)
        failed = Win32FontEngineError::kMapMode;
    if (atlas && SetBkColor(context, 0xFFFFFF) == CLR_INVALID)
        failed = Win32FontEngineError::kBackgroundColour;
    // In transparent mode TextOutA leaves the pixels around the ink alone, so a character box that
    // overlaps the neighbouring cell does not erase the glyph there.
    if (SetBkMode(context, TRANSPARENT) == 0)
        failed = Win32FontEngineError::kBackgroundMode;
    // This also means top alignment, whose bits are zero: the point given to TextOutA is the upper
    // left corner of the character cell, and AttachFont places glyphs by that corner.
    if (SetTextAlign(context, TA_LEFT) == GDI_ERROR)
        failed = Win32FontEngineError::kTextAlign;
    if (atlas && SetTextColor(context, 0) == CLR_INVALID)
        failed = Win32FontEngineError::kTextColour;
    // The failure value is 0x80000000 because 0 is an ordinary previous spacing.
    if (SetTextCharacterExtra(context, 0) == static_cast<int>(0x80000000u))
        failed = Win32FontEngineError::kCharacterExtra;
    if (!SetTextJustification(context, 0, 0))
        failed = Win32FontEngineError::kJustification;
    return failed;
}

// The pixel format of an atlas of the depth code; kNone for a code without a bitmap.
std::uint32_t AtlasFormat(std::uint32_t depth)
{
    switch (depth) {
    // An atlas asked for without a depth gets 32 bits.
    case kNoDepth:
    case kDepth32:
        return PixelFormat::kXRGB8888;
    case kDepth1:
        return PixelFormat::kIndexed1;
    case kDepth4:
        return PixelFormat::kIndexed4;
    case kDepth8:
        return PixelFormat::kIndexed8;
    case kDepth16:
        return PixelFormat::kXRGB1555;
    case kDepth24:
        return PixelFormat::kRGB888;
    default:
        return PixelFormat::kNone;
    }
}

// Graphics on caller memory want rows whose bytes are a multiple of 8: the bitmap is
// made wide enough for that, and only the asked width is shown.
constexpr std::uint32_t kRowAlignment = 8;

// The width grows until the row's bits divide by 64. At 16 bits, 101 pixels are 1616 bits, which
// leaves 16 over, so the result is 104 pixels (1664 bits, 208 bytes); 100 pixels fit as they are.
std::uint32_t AlignedRowPixels(std::uint32_t width, std::uint32_t bits)
{
    std::uint32_t pixels = width;
    while ((std::uint64_t(pixels) * bits) % (kRowAlignment * 8) != 0)
        ++pixels;
    return pixels;
}

// Takes the font out of its context and deletes both; what a failed open leaves.
void Discard(Win32FontHandle& font)
{
    // A font must not be deleted while it is selected, so the previous one goes back first. The
    // members are tested one by one because an open can fail before the font exists or before it
    // is selected.
    if (font.previous != nullptr)
        SelectObject(font.context, font.previous);
    if (font.font != nullptr)
        DeleteObject(font.font);
    if (font.context != nullptr)
        DeleteDC(font.context);
}

}

std::int32_t CharacterSetOf(BYTE gdiCharacterSet)
{
    // A value without a case, 255 for instance, gives kOther.
    switch (gdiCharacterSet) {
    case 178:
        return FontCharacterSet::kArabic;
    case 0:
        return FontCharacterSet::kAnsi;
    case 186:
        return FontCharacterSet::kBaltic;
    case 136:
        return FontCharacterSet::kChineseBig5;
    case 204:
        return FontCharacterSet::kRussian;
    case 238:
        return FontCharacterSet::kEastEuropean;
    case 161:
        return FontCharacterSet::kGreek;
    case 177:
        return FontCharacterSet::kHebrew;
    case 128:
        return FontCharacterSet::kShiftJis;
    case 2:
        return FontCharacterSet::kSymbol;
    case 222:
        return FontCharacterSet::kThai;
    case 162:
        return FontCharacterSet::kTurkish;
    case 163:
        return FontCharacterSet::kVietnamese;
    default:
        return FontCharacterSet::kOther;
    }
}

Win32FontHandle::Win32FontHandle(ResourceEngine* engine)
    : FontHandle(engine)
{
}

Win32FontEngine::Win32FontEngine()
    : FontEngine(kId, String(DefaultResourceName("Win32 Font Engine")))
{
}

FontHandle* Win32FontEngine::OpenFont(String const* face, std::int32_t size, std::int32_t width, bool cellHeight,
    bool sizeInPixels, FontStyle const* style, Colour const* textColour, Colour const* backgroundColour)
{
    auto font = std::make_unique<Win32FontHandle>(this);
    font->context = CreateCompatibleDC(nullptr);
    if (font->context == nullptr)
        return ReportFailureNull(Win32FontEngineError::kCreateContext);
    HDC const context = font->context;
    // The unique_ptr frees the handle but not its GDI objects, so once the context exists a
    // failure has to leave through here.
    auto const fail = [&](ErrorId code) {
        Discard(*font);
        return ReportFailureNull(code);
    };
    if (ErrorId const failed = SetUpContext(context, false))
        return fail(failed);

    // A point is 1/72 inch: 12 points at 96 pixels per inch give MulDiv(12, 96, 72) = 16 pixels.
    std::int32_t const pixels = sizeInPixels ? size : MulDiv(size, GetDeviceCaps(context, LOGPIXELSY), 72);
    // GDI reads a positive height as the whole cell and a negative one as the character height,
    // which is the cell without its internal leading. 16 pixels with cellHeight false are
    // therefore passed as -16.
    std::int32_t const height = cellHeight ? pixels : -pixels;
    // Width 0 is passed on as 0, which lets GDI choose the width that suits the height. Points are
    // converted with the horizontal resolution here, not the vertical one.
    std::int32_t const deviceWidth = width == 0 ? 0 : sizeInPixels ? width : MulDiv(width, GetDeviceCaps(context, LOGPIXELSX), 72);
    font->font = Win32::CreateFont(height, deviceWidth, 0, 0, style->bold ? FW_BOLD : FW_NORMAL, style->italic ? 1 : 0,
        style->underline ? 1 : 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
        style->antialiased ? ANTIALIASED_QUALITY : NONANTIALIASED_QUALITY, 0, *face);
    if (font->font == nullptr)
        return fail(Win32FontEngineError::kCreateFont);
    font->previous = SelectObject(context, font->font);
    if (font->previous == nullptr)
        return fail(Win32FontEngineError::kSelectObject);
    TEXTMETRICA metrics {};
    if (!GetTextMetricsA(context, &metrics))
        return fail(Win32FontEngineError::kTextMetrics);

    // The measurements below describe the font that GDI selected, which may be a substitute for
    // the face asked for. The name, the style's value and the two colours are those of the
    // request.
    FontDescriptor& descriptor = font->GetDescriptor();
    descriptor.name.Assign(*face);
    descriptor.lineHeight = metrics.tmHeight + metrics.tmExternalLeading;
    descriptor.ascent = metrics.tmAscent;
    descriptor.descent = metrics.tmDescent;
    descriptor.internalLeading = metrics.tmInternalLeading;
    descriptor.externalLeading = metrics.tmExternalLeading;
    descriptor.averageWidth = metrics.tmAveCharWidth;
    descriptor.maxWidth = metrics.tmMaxCharWidth;
    // Contrary to its name, TMPF_FIXED_PITCH is set for fonts of variable pitch, so a clear bit
    // means fixed.
    descriptor.fixedPitch = (metrics.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0 ? 1 : 0;
    // The limit lies between the two weights that are asked for, FW_NORMAL (400) and FW_BOLD
    // (700).
    descriptor.style.bold = metrics.tmWeight > 500 ? 1 : 0;
    descriptor.style.italic = metrics.tmItalic != 0 ? 1 : 0;
    descriptor.style.underline = metrics.tmUnderlined != 0 ? 1 : 0;
    descriptor.style.antialiased = 0;
    descriptor.style.value = style->value;
    descriptor.characterSet = CharacterSetOf(metrics.tmCharSet);
    descriptor.firstCharacter = metrics.tmFirstChar;
    descriptor.lastCharacter = metrics.tmLastChar;
    descriptor.atlasColourModel = kRGBColourModel;
    descriptor.atlasDepth = kDepth16;
    descriptor.textColour = *textColour;
    descriptor.backgroundColour = *backgroundColour;

    // Both limits come from byte fields, so the codes end at 255 at the latest and the counter
    // cannot wrap. One glyph that cannot be measured fails the whole open.
    for (std::uint32_t code = descriptor.firstCharacter; code <= descriptor.lastCharacter; ++code) {
        GLYPHMETRICS glyphMetrics {};
        if (GetGlyphOutlineA(context, code, GGO_METRICS, &glyphMetrics, 0, nullptr, &kIdentity) == GDI_ERROR)
            return fail(Win32FontEngineError::kGlyphMetrics);
        // ABC widths exist for TrueType fonts only, so a face that GDI answers with a raster font
        // is not opened.
        ABC abc {};
        if (!GetCharABCWidthsA(context, code, code, &abc))
            return fail(Win32FontEngineError::kCharacterWidths);
        POINT const origin = glyphMetrics.gmptGlyphOrigin;
        GlyphDescriptor const glyph { code, abc.abcA, abc.abcC, abc.abcB,
            Rect(origin.x, origin.y, origin.x + std::int32_t(glyphMetrics.gmBlackBoxX), origin.y + std::int32_t(glyphMetrics.gmBlackBoxY)),
            Point(glyphMetrics.gmCellIncX, glyphMetrics.gmCellIncY) };
        // Codes ascend, so each glyph goes at the end.
        descriptor.glyphs.insert(descriptor.glyphs.end(), glyph);
        // Atlases leave this second set alone; DetachFont restores the descriptor's glyphs from
        // it.
        font->glyphCopy.insert(font->glyphCopy.end(), glyph);
    }

    SetLastError(0);
    // Without a buffer the call returns the number of pairs. At 0 the kerning set stays empty and
    // the font still opens.
    DWORD const count = GetKerningPairsA(context, 0, nullptr);
    if (count != 0) {
        std::vector<KERNINGPAIR> pairs(count);
        if (GetKerningPairsA(context, count, pairs.data()) == 0)
            return fail(Win32FontEngineError::kKerningPairs);
        // A pair already present keeps its first amount. GDI gives the pairs in their
        // order as a rule, so each is tried at the end first.
        for (KERNINGPAIR const& pair : pairs)
            descriptor.kerningPairs.insert(descriptor.kerningPairs.end(), KerningPair { pair.wFirst, pair.wSecond, pair.iKernAmount });
    }
    // The caller owns the handle from here on, and CloseFont is what releases its context and
    // font.
    return font.release();
}

// Like the two descriptor overloads below, this one reports kNotSupported without looking at its
// arguments.
FontHandle* Win32FontEngine::OpenFont(Path const*)
{
    return ReportFailureNull(ResourceEngineError::kNotSupported);
}

FontHandle* Win32FontEngine::OpenFont(FontDescriptor const*, void*)
{
    return ReportFailureNull(ResourceEngineError::kNotSupported);
}

FontHandle* Win32FontEngine::OpenFont(FontDescriptor const*, std::int32_t)
{
    return ReportFailureNull(ResourceEngineError::kNotSupported);
}

FontContainerHandle* Win32FontEngine::OpenFontContainer(Point const* size, std::int32_t depth, std::int32_t memory,
    std::int32_t colourModel)
{
    auto graphic = std::make_unique<Win32FontContainerGraphic>();
    // A cause that CreateAtlas reports itself comes before kAtlasNotCreated, so one failure can
    // give two reports.
    if (!graphic->CreateAtlas(std::uint32_t(size->x), std::uint32_t(size->y), std::uint32_t(depth),
            GraphicSystem::Memory(memory), PixelFormat::AlphaInfo(), std::uint32_t(colourModel)))
        return ReportFailureNull(Win32FontEngineError::kAtlasNotCreated);
    return new Win32FontContainerHandle(this, std::move(graphic));
}

bool Win32FontEngine::CloseFont(FontHandle* handle)
{
    // The handle is destroyed on every way out, even when a GDI call fails, so the caller must not
    // use it again. A failed step does not stop the later ones, and one failure is enough for a
    // false result.
    std::unique_ptr<FontHandle> owned(handle);
    auto* font = dynamic_cast<Win32FontHandle*>(handle);
    if (font == nullptr)
        return true;
    bool closed = true;
    if (SelectObject(font->context, font->previous) == nullptr)
        closed = ReportFailure(Win32FontEngineError::kSelectObject);
    if (!DeleteObject(font->font))
        closed = ReportFailure(Win32FontEngineError::kDeleteObject);
    if (!DeleteDC(font->context))
        closed = ReportFailure(Win32FontEngineError::kDeleteContext);
    return closed;
}

bool Win32FontEngine::CloseFontContainer(FontContainerHandle* container)
{
    delete container;
    return true;
}

Win32FontContainerGraphic::Win32FontContainerGraphic() = default;

Win32FontContainerGraphic::~Win32FontContainerGraphic()
{
    // CreateAtlas sets the members only when it succeeds, so a null context means that there is
    // nothing to release.
    if (m_context == nullptr)
        return;
    // An attached font belongs to its own handle: it is deselected here but not deleted.
    if (m_previousFont != nullptr)
        SelectObject(m_context, m_previousFont);
    if (m_bitmap != nullptr) {
        SelectObject(m_context, m_previousBitmap);
        DeleteObject(m_bitmap);
    }
    DeleteDC(m_context);
}

bool Win32FontContainerGraphic::CreateAtlas(std::uint32_t width, std::uint32_t height, std::uint32_t depth,
    GraphicSystem::Memory memory, PixelFormat::AlphaInfo alphaInfo, std::uint32_t colourModel)
{
    if (!alphaInfo.IsNone())
        return ReportFailure(Win32FontEngineError::kAlphaAsked);
    if (colourModel > kRGBColourModel)
        return ReportFailure(Win32FontEngineError::kBadColourModel);
    if (memory == GraphicSystem::NoMemory)
        memory = GraphicSystem::System;
    std::uint32_t const formatId = AtlasFormat(depth);
    if (formatId == PixelFormat::kNone)
        return ReportFailure(Win32FontEngineError::kBadDepth);
    PixelFormat format;
    format.SetFormat(formatId);
    std::uint32_t const bits = BitsPerPixelFromDepth(format.depthCode);
    std::uint32_t const rowPixels = AlignedRowPixels(width, bits);

    // biClrUsed stays 0, which makes GDI expect a full colour table at 8 bits or fewer. BITMAPINFO
    // has room for one entry only, hence the 256 here.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info {};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = LONG(rowPixels);
    // A negative height makes the bitmap top-down: its memory begins with the top row, in line
    // with the positive pitch given to Create.
    info.header.biHeight = -LONG(height);
    info.header.biPlanes = 1;
    info.header.biBitCount = WORD(bits);
    info.header.biCompression = BI_RGB;

    HDC const context = CreateCompatibleDC(nullptr);
    if (context == nullptr)
        return ReportFailure(Win32FontEngineError::kCreateContext);
    if (ErrorId const failed = SetUpContext(context, true)) {
        DeleteDC(context);
        return ReportFailure(failed);
    }
    void* pixels = nullptr;
    HBITMAP const bitmap = CreateDIBSection(context, reinterpret_cast<BITMAPINFO const*>(&info), DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (bitmap == nullptr) {
        DeleteDC(context);
        return ReportFailure(Win32FontEngineError::kCreateBitmap);
    }
    HGDIOBJ const previousBitmap = SelectObject(context, bitmap);
    // 104 pixels at 16 bits give 208 bytes. A multiple of 8 is also a multiple of the 4 bytes to
    // which GDI pads rows, so this pitch agrees with the bitmap's own.
    std::int32_t const pitch = std::int32_t(std::uint64_t(rowPixels) * bits / 8);
    // The graphic gets the asked width, not the padded one, and works on the bitmap's own memory.
    // That memory goes with the bitmap, so the bitmap has to live as long as the pixels are used.
    if (!Create(pixels, width, height, &format, pitch, memory, kRGBColourModel, GraphicSystem::kId)) {
        SelectObject(context, previousBitmap);
        DeleteObject(bitmap);
        DeleteDC(context);
        return false;
    }
    m_context = context;
    m_bitmap = bitmap;
    m_previousBitmap = previousBitmap;
    return true;
}

bool Win32FontContainerGraphic::AttachFont(FontHandle* handle)
{
    auto* font = dynamic_cast<Win32FontHandle*>(handle);
    // The null test has to stand before the EngineId call.
    if (handle == nullptr || handle->EngineId() != Win32FontEngine::kId || font == nullptr)
        return ReportFailure(Win32FontEngineError::kForeignFont);
    std::uint32_t const width = GetWidth();
    std::uint32_t const height = GetHeight();
    // An empty point is the answer for a font that does not fit. The test comes before DetachFont,
    // so a font refused here leaves the current one attached, while the failures further down
    // leave the atlas without a font.
    if (font->GetAtlasSize(width, height) == Point())
        return ReportFailure(Win32FontEngineError::kGlyphsDoNotFit);
    if (m_font != nullptr)
        DetachFont();

    Colour const* text = font->GetTextColour();
    Colour const* background = font->GetBackgroundColour();
    std::uint32_t const textValue = ColourValueInModel(text->colourModel, text->value, kRGBColourModel);
    std::uint32_t const backgroundValue = ColourValueInModel(background->colourModel, background->value, kRGBColourModel);
    // The mask clears the top byte, because GDI takes some values there as a palette reference
    // instead of a plain colour.
    HBRUSH const brush = CreateSolidBrush(backgroundValue & 0xFFFFFF);
    if (brush == nullptr)
        return ReportFailure(Win32FontEngineError::kCreateBrush);
    RECT const all { 0, 0, LONG(width), LONG(height) };
    bool const filled = FillRect(m_context, &all, brush) != 0;
    // The brush is deleted before either result is looked at, so a failed fill does not leak it.
    bool const deleted = DeleteObject(brush) != FALSE;
    if (!filled)
        return ReportFailure(Win32FontEngineError::kFillRect);
    if (!deleted)
        return ReportFailure(Win32FontEngineError::kDeleteObject);
    // The key is the background as the picture stores it, read before any glyph can
    // cover the first pixel.
    Point const origin;
    // With 16 bits a channel keeps 5 of its 8 bits, so the stored colour can differ from
    // backgroundValue.
    Colour const key = PixelColour(&origin);
    ColourKey(&key);
    // The key is set but left off; TextOptions::transparent is the option that calls for it.
    ColourKeyEnabled(false);
    if (SetTextColor(m_context, textValue & 0xFFFFFF) == CLR_INVALID)
        return ReportFailure(Win32FontEngineError::kTextColour);
    // GDI allows a font to be selected into several contexts, so it stays in its own as well.
    m_previousFont = SelectObject(m_context, font->font);

    std::int32_t const lineHeight = font->GetLineHeight();
    std::int32_t x = 0;
    std::int32_t y = 0;
    GlyphDescriptor* previous = nullptr;
    for (std::uint32_t code = font->GetFirstCharacter(); code <= font->GetLastCharacter(); ++code) {
        GlyphDescriptor* glyph = font->FindGlyph(code);
        if (glyph == nullptr)
            continue;
        // With a width of 64, a glyph 8 wide at x = 60 would end at 68, so it starts the next line
        // at x = 0. Only ink widths are summed; bearings take no room in the atlas.
        if (std::uint64_t(x) + glyph->width > width) {
            y += lineHeight;
            x = 0;
        }
        char const character = static_cast<char>(code);
        // Subtracting the bearing puts the ink, not the pen, on the cell's left edge: with a
        // bearing of 2 and x = 10 the character is drawn at 8 and its ink starts at 10.
        TextOutA(m_context, x - glyph->leadingBearing, y, &character, 1);
        glyph->rect = Rect(x, y, x + std::int32_t(glyph->width), y + lineHeight);
        // The step can lead backwards: from a cell at (56, 0) to one at (0, 16) it is (-56, 16).
        // The last glyph has no successor and keeps its advance.
        if (previous != nullptr)
            previous->increment = Point(x - previous->rect.left, y - previous->rect.top);
        previous = glyph;
        x += std::int32_t(glyph->width);
    }
    // The font is recorded last, so an attempt that failed halfway does not count as attached.
    m_font = font;
    return true;
}

bool Win32FontContainerGraphic::DetachFont()
{
    auto* font = dynamic_cast<Win32FontHandle*>(m_font);
    if (font == nullptr)
        return true;
    // The drawn pixels stay in the bitmap; only the glyph records go back to GDI's values.
    for (std::uint32_t code = font->GetFirstCharacter(); code <= font->GetLastCharacter(); ++code) {
        GlyphDescriptor* glyph = font->FindGlyph(code);
        // The set is ordered by code alone, so a key with nothing else filled in finds the entry.
        GlyphDescriptor key;
        key.code = code;
        auto const copy = font->glyphCopy.find(key);
        if (glyph != nullptr && copy != font->glyphCopy.end()) {
            glyph->rect = copy->rect;
            glyph->increment = copy->increment;
        }
    }
    if (m_previousFont != nullptr) {
        // The font leaves this context so that CloseFont can delete it.
        SelectObject(m_context, m_previousFont);
        m_previousFont = nullptr;
    }
    m_font = nullptr;
    return true;
}

Win32FontEngine* CreateWin32FontEngine(Win32FontEngine* given)
{
    return CreateOnBase(given, [](Win32FontEngine* engine) { return CreateFontEngine(engine) != nullptr; });
}

}
