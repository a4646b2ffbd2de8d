#pragma once
// CDib: the launcher's device-independent bitmap. It reads a Windows BMP file into
// memory (BI_RGB pictures of 1, 4, 8, 16 (5-5-5), 24 or 32 bits, bottom-up or
// top-down), makes a palette of its colour table and draws it stretched into a device
// context; it can write itself back as a BMP file.

#include <mfc/afx.h>

#include <cstdint>
#include <vector>

class CDib : public CObject {
    DECLARE_DYNCREATE(CDib)

public:
    CDib() = default;
    ~CDib() override;
    CDib(CDib const&) = delete;
    CDib& operator=(CDib const&) = delete;

    // Reads the picture from the file's place on. Every size is checked against the file
    // and the header block; a file that is not such a picture shows "Read error", leaves
    // the picture empty and returns FALSE.
    BOOL Read(CFile& file);
    // Writes the file header, the header block and the pixels; "write error" and FALSE
    // when the file refuses them (or FALSE, silently, for an empty picture).
    BOOL Write(CFile& file);
    // Reads when the archive loads, else writes, on the archive's file.
    void Serialize(CArchive& archive) override;
    // Draws the whole picture stretched into the rectangle (colour on colour); FALSE for
    // an empty picture.
    BOOL Draw(CDC& dc, int x, int y, int width, int height);
    // Selects the palette (as a background palette when asked) and realises it; 0
    // without a palette.
    UINT ApplyPalette(CDC& dc, BOOL background);
    // The picture's width and height; 0 by 0 when empty.
    SIZE GetSize() const;
    // Lets go of the picture and its palette.
    void Clear();

    BITMAPINFOHEADER const* Header() const;
    std::vector<BYTE> const& Image() const { return m_image; }
    int ColourTableEntries() const { return m_nColorTableEntries; }
    HPALETTE Palette() const { return m_hPalette; }

private:
    // How the header block and the pixels are held.
    enum class Allocation { none, ordinary };

    void ReadOrThrow(CFile& file);
    void MakePalette();

    // The header block: the 40-byte info header, then the colour table.
    std::vector<BYTE> m_header;
    std::vector<BYTE> m_image;
    Allocation m_headerAllocation = Allocation::none;
    Allocation m_imageAllocation = Allocation::none;
    int m_nColorTableEntries = 0;
    HPALETTE m_hPalette = nullptr;
};
