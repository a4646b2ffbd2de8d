#pragma once
// Win32 GDI: device contexts on windows, the screen, memory bitmaps and DirectDraw
// surfaces; DIB sections, brushes, clip regions and raster-operation blits.

#include <win32/base.h>

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    // Positive for rows stored bottom-up, negative for top-down.
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};

struct CIEXYZ {
    LONG ciexyzX;
    LONG ciexyzY;
    LONG ciexyzZ;
};

struct CIEXYZTRIPLE {
    CIEXYZ ciexyzRed;
    CIEXYZ ciexyzGreen;
    CIEXYZ ciexyzBlue;
};

// The first fields are those of BITMAPINFOHEADER; the masks count with BI_BITFIELDS.
struct BITMAPV4HEADER {
    DWORD bV4Size;
    LONG bV4Width;
    LONG bV4Height;
    WORD bV4Planes;
    WORD bV4BitCount;
    DWORD bV4V4Compression;
    DWORD bV4SizeImage;
    LONG bV4XPelsPerMeter;
    LONG bV4YPelsPerMeter;
    DWORD bV4ClrUsed;
    DWORD bV4ClrImportant;
    DWORD bV4RedMask;
    DWORD bV4GreenMask;
    DWORD bV4BlueMask;
    DWORD bV4AlphaMask;
    DWORD bV4CSType;
    CIEXYZTRIPLE bV4Endpoints;
    DWORD bV4GammaRed;
    DWORD bV4GammaGreen;
    DWORD bV4GammaBlue;
};

// The header, then the colour table (or, with BI_BITFIELDS and a plain header, the three masks).
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

inline constexpr DWORD BI_RGB = 0;
inline constexpr DWORD BI_BITFIELDS = 3;
inline constexpr UINT DIB_RGB_COLORS = 0;

// Ternary raster operations.
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr DWORD SRCPAINT = 0x00EE0086;
inline constexpr DWORD SRCAND = 0x008800C6;
inline constexpr DWORD SRCINVERT = 0x00660046;
inline constexpr DWORD SRCERASE = 0x00440328;
inline constexpr DWORD NOTSRCCOPY = 0x00330008;
inline constexpr DWORD NOTSRCERASE = 0x001100A6;
inline constexpr DWORD MERGECOPY = 0x00C000CA;
inline constexpr DWORD MERGEPAINT = 0x00BB0226;
inline constexpr DWORD PATCOPY = 0x00F00021;
inline constexpr DWORD PATPAINT = 0x00FB0A09;
inline constexpr DWORD PATINVERT = 0x005A0049;
inline constexpr DWORD DSTINVERT = 0x00550009;
inline constexpr DWORD BLACKNESS = 0x00000042;
inline constexpr DWORD WHITENESS = 0x00FF0062;

// Stock objects.
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEFAULT_PALETTE = 15;

// GetDeviceCaps indices.
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;

// Region kinds, as SelectClipRgn and SelectObject answer them.
inline constexpr int ERROR = 0;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;

// Background modes.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

inline constexpr int MM_TEXT = 1;

inline constexpr UINT TA_LEFT = 0;
inline constexpr UINT TA_TOP = 0;

// Stretch modes.
inline constexpr int BLACKONWHITE = 1;
inline constexpr int WHITEONBLACK = 2;
inline constexpr int COLORONCOLOR = 3;
inline constexpr int HALFTONE = 4;

inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
inline constexpr UINT GDI_ERROR = 0xFFFFFFFF;
inline HGDIOBJ const HGDI_ERROR = reinterpret_cast<HGDIOBJ>(static_cast<LONG_PTR>(-1));

// A device context on a window's client area (the whole screen for null); each drawing
// through it lands on the emulated screen.
HDC WINAPI GetDC(HWND window);
// Gives back a context of GetDC; 1 when released, 0 otherwise.
int WINAPI ReleaseDC(HWND window, HDC context);
// A memory context with a 1x1 monochrome bitmap selected, to draw into the bitmaps
// selected into it later. Null on failure.
HDC WINAPI CreateCompatibleDC(HDC context);
// Deletes a memory context; FALSE for other contexts.
BOOL WINAPI DeleteDC(HDC context);

// A bitmap in memory the caller reads and writes through *bits: 1, 4, 8, 16 (555, or the
// masks of BI_BITFIELDS), 24 or 32 bits, rows 4-byte aligned, top-down for a negative
// height. Null (and *bits null) on a header it cannot take.
HBITMAP WINAPI CreateDIBSection(HDC context, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
// A brush of one colour (the low 24 bits); freed by DeleteObject.
HBRUSH WINAPI CreateSolidBrush(COLORREF colour);
// A region of the rectangle, its corners put in order; an empty rectangle makes an empty
// region. Freed by DeleteObject.
HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom);
// A stock brush, pen or font, which DeleteObject leaves; null for an unknown index.
HGDIOBJ WINAPI GetStockObject(int index);
// Selects a bitmap, brush or font and returns the one it replaces; a region becomes the
// clip region (the answer is then the region kind). Null on failure.
HGDIOBJ WINAPI SelectObject(HDC context, HGDIOBJ object);
// Deletes a brush, bitmap, region or font; stock objects stay. Contexts that still hold
// the object keep it until they let it go.
BOOL WINAPI DeleteObject(HGDIOBJ object);

// Clips drawing to a copy of the region, in the context's coordinates; null removes the
// clip. Returns the region kind, or ERROR.
int WINAPI SelectClipRgn(HDC context, HRGN region);

// Copies or combines a rectangle by a raster operation without a pattern, clipped to both
// contexts; TRUE for an empty rectangle, FALSE for a negative size, an unknown context or
// a raster operation with a brush.
BOOL WINAPI BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop);
// Nearest-neighbour stretch (colour on colour) with the same raster operations.
BOOL WINAPI StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
    int sourceWidth, int sourceHeight, DWORD rop);
// Keeps the mode (BLACKONWHITE to HALFTONE) and returns the previous one; every mode
// stretches by the nearest neighbour. 0 for an unknown context or mode.
int WINAPI SetStretchBltMode(HDC context, int mode);
// Fills the rectangle (right and bottom excluded) with the brush; 0 on failure.
int WINAPI FillRect(HDC context, const RECT* rect, HBRUSH brush);

// LOGPIXELSX/Y from "[display] dpi", BITSPIXEL the target's depth, PLANES 1, HORZRES and
// VERTRES the target's size; 0 for other indices.
int WINAPI GetDeviceCaps(HDC context, int index);

// Text state of a context; each returns the previous value (CLR_INVALID, 0 or GDI_ERROR on failure).
COLORREF WINAPI SetTextColor(HDC context, COLORREF colour);
// The colour behind opaque text; CLR_INVALID for an unknown context.
COLORREF WINAPI SetBkColor(HDC context, COLORREF colour);
// TRANSPARENT or OPAQUE; 0 for an unknown context or mode.
int WINAPI SetBkMode(HDC context, int mode);
// The TA_ alignment of TextOutA; GDI_ERROR for an unknown context.
UINT WINAPI SetTextAlign(HDC context, UINT align);
// Only MM_TEXT is kept.
int WINAPI SetMapMode(HDC context, int mode);
// Extra pixels after each character; 0x80000000 for an unknown context.
int WINAPI SetTextCharacterExtra(HDC context, int extra);
// Only no justification (extra 0) is carried out: FALSE for any other, or an unknown context.
BOOL WINAPI SetTextJustification(HDC context, int extra, int count);

// Fonts and text. Texts are bytes of the ANSI code page; a font covers the codes
// 0x20 to 0xFF, and a code without a glyph in the face draws the face's default glyph.

inline constexpr int LF_FACESIZE = 32;

struct LOGFONTA {
    // Positive: the cell height (ascent + descent); negative: the character height (the
    // em size); 0: a cell of 16 pixels.
    LONG lfHeight;
    // 0: the face's own proportions; else the average character width.
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[LF_FACESIZE];
};

struct TEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    // TMPF_FIXED_PITCH set means a variable pitch.
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};

struct FIXED {
    WORD fract;
    SHORT value;
};

struct MAT2 {
    FIXED eM11;
    FIXED eM12;
    FIXED eM21;
    FIXED eM22;
};

struct GLYPHMETRICS {
    UINT gmBlackBoxX;
    UINT gmBlackBoxY;
    // The ink box's top left: x from the pen, y up from the baseline.
    POINT gmptGlyphOrigin;
    SHORT gmCellIncX;
    SHORT gmCellIncY;
};

struct ABC {
    int abcA;
    UINT abcB;
    int abcC;
};

struct KERNINGPAIR {
    WORD wFirst;
    WORD wSecond;
    int iKernAmount;
};

inline constexpr LONG FW_DONTCARE = 0;
inline constexpr LONG FW_NORMAL = 400;
inline constexpr LONG FW_BOLD = 700;

inline constexpr BYTE ANSI_CHARSET = 0;
inline constexpr BYTE DEFAULT_CHARSET = 1;
inline constexpr BYTE SYMBOL_CHARSET = 2;

inline constexpr BYTE OUT_DEFAULT_PRECIS = 0;
inline constexpr BYTE CLIP_DEFAULT_PRECIS = 0;

inline constexpr BYTE DEFAULT_QUALITY = 0;
inline constexpr BYTE DRAFT_QUALITY = 1;
inline constexpr BYTE PROOF_QUALITY = 2;
inline constexpr BYTE NONANTIALIASED_QUALITY = 3;
inline constexpr BYTE ANTIALIASED_QUALITY = 4;

inline constexpr BYTE DEFAULT_PITCH = 0;
inline constexpr BYTE FIXED_PITCH = 1;
inline constexpr BYTE VARIABLE_PITCH = 2;
inline constexpr BYTE FF_DONTCARE = 0x00;
inline constexpr BYTE FF_ROMAN = 0x10;
inline constexpr BYTE FF_SWISS = 0x20;
inline constexpr BYTE FF_MODERN = 0x30;

inline constexpr BYTE TMPF_FIXED_PITCH = 0x01;
inline constexpr BYTE TMPF_VECTOR = 0x02;
inline constexpr BYTE TMPF_TRUETYPE = 0x04;

inline constexpr UINT GGO_METRICS = 0;

inline constexpr UINT TA_NOUPDATECP = 0;
inline constexpr UINT TA_UPDATECP = 1;
inline constexpr UINT TA_RIGHT = 2;
inline constexpr UINT TA_CENTER = 6;
inline constexpr UINT TA_BOTTOM = 8;
inline constexpr UINT TA_BASELINE = 24;

// DrawTextA formats.
inline constexpr UINT DT_TOP = 0x0000;
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_RIGHT = 0x0002;
inline constexpr UINT DT_VCENTER = 0x0004;
inline constexpr UINT DT_BOTTOM = 0x0008;
inline constexpr UINT DT_WORDBREAK = 0x0010;
inline constexpr UINT DT_SINGLELINE = 0x0020;
inline constexpr UINT DT_EXPANDTABS = 0x0040;
inline constexpr UINT DT_NOCLIP = 0x0100;
inline constexpr UINT DT_CALCRECT = 0x0400;
inline constexpr UINT DT_NOPREFIX = 0x0800;

// The face is looked up in "[fonts]" first (a substitute family for the name), then
// by fontconfig with the family, weight and slant; some face always matches, and a
// style the face lacks is synthesised. Null on a bad argument.
HFONT WINAPI CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
    DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
    DWORD pitchAndFamily, LPCSTR face);
// CreateFontA of the record's fields; null with ERROR_INVALID_PARAMETER for a null record.
HFONT WINAPI CreateFontIndirectA(const LOGFONTA* font);

// The metrics of the font selected into the context (the default font when none is).
BOOL WINAPI GetTextMetricsA(HDC context, TEXTMETRICA* metrics);
// Only GGO_METRICS with the identity matrix; GDI_ERROR otherwise and for a code outside
// the font's range.
DWORD WINAPI GetGlyphOutlineA(HDC context, UINT code, UINT format, GLYPHMETRICS* metrics, DWORD size, void* buffer,
    const MAT2* matrix);
// A = left bearing, B = ink width, C = the rest of the advance; a blank glyph has B = 1.
BOOL WINAPI GetCharABCWidthsA(HDC context, UINT first, UINT last, ABC* widths);
// The face's kerning pairs over the font's codes: with a null array or a count of 0 how
// many there are, else how many were copied.
DWORD WINAPI GetKerningPairsA(HDC context, DWORD count, KERNINGPAIR* pairs);

// Draws the text from (x, y) by the text alignment, blending the glyphs (grey or
// monochrome, by the font's quality) in the text colour over the target; OPAQUE mode
// fills the text's cells with the background colour first.
BOOL WINAPI TextOutA(HDC context, int x, int y, LPCSTR text, int length);
// Lays the text out in the rectangle: lines break at CR, LF and CR LF, and with
// DT_WORDBREAK before a word that would pass the right edge (a word wider than the box
// stays whole on its line); lines are tmHeight apart. Without DT_NOPREFIX "&x" draws x
// underlined and "&&" draws '&'. DT_CALCRECT draws nothing and sets right to the widest
// line and bottom to the height of the lines. A length of -1 reads up to the NUL.
// Returns the height of the text, 0 on failure.
int WINAPI DrawTextA(HDC context, LPCSTR text, int length, RECT* rect, UINT format);

// Draws a part of a DIB held by the caller (1, 4, 8, 16 as 5-5-5, 24 or 32 bits, BI_RGB,
// the colour table after the header; bottom-up rows unless the height is negative)
// stretched nearest-neighbour into the rectangle, with SRCCOPY only. The source
// rectangle counts from the picture's top-left corner. Returns the number of rows
// drawn, 0 on failure. Mirroring by negative sizes is not carried out.
int WINAPI StretchDIBits(HDC context, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
    int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);

// Palettes. The emulated display is true colour: a selected palette is kept, realising
// it maps nothing (0), and the nearest colour of a true-colour target is the colour that
// its pixels show (the colour itself at 24 and 32 bits).
struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
};
// palVersion 0x300 and 1 to 256 entries; null otherwise.
HPALETTE WINAPI CreatePalette(const LOGPALETTE* palette);
// Returns the palette it replaces; null on failure.
HPALETTE WINAPI SelectPalette(HDC context, HPALETTE palette, BOOL forceBackground);
// The number of entries mapped into the system palette: 0 on true-colour targets, the
// selected palette's entries on a palette target; GDI_ERROR on failure.
UINT WINAPI RealizePalette(HDC context);
// CLR_INVALID on failure.
COLORREF WINAPI GetNearestColor(HDC context, COLORREF colour);

// Icons: a colour picture and a mask (1 keeps what is behind) of one size, copied from
// two bitmaps (the mask's rows may be monochrome).
struct ICONINFO {
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;
    HBITMAP hbmColor;
};
// Null when either bitmap is not a DIB section or their sizes differ.
HICON WINAPI CreateIconIndirect(const ICONINFO* info);
// FALSE for a handle that is not an icon.
BOOL WINAPI DestroyIcon(HICON icon);
// Draws the icon with its top-left corner at (x, y): the mask ANDed, then the colour
// XORed over the target.
BOOL WINAPI DrawIcon(HDC context, int x, int y, HICON icon);
