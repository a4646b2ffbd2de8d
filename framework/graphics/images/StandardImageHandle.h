#pragma once

#include "framework/core/ErrorId.h"
#include "framework/graphics/images/ImageHandle.h"
#include "framework/storage/File.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Ravo::Omk {

class AccessStatus;
class PixelRowWriter;
class StandardImageEngine;
class StandardImageHandle;

// The file of a standard image handle; the handle reads and writes its picture only
// through it.
class StandardImageFile : public File {
public:
    explicit StandardImageFile(StandardImageHandle* owner)
        : m_owner(owner)
    {
    }

    StandardImageHandle* Owner() const { return m_owner; }

private:
    StandardImageHandle* m_owner;
};

// A picture file of the standard image engine: its bytes while loaded, where its pixel
// data lies in them, its size, format and palette, and its file. Each codec derives the
// handle of its format, which reads the header and decodes.
class StandardImageHandle : public ImageHandle {
public:
    // The largest width and height a codec takes, and the largest number of pixels.
    static constexpr std::int32_t kMaxDimension = 32767;
    static constexpr std::uint64_t kMaxPixels = 1ull << 26;
    // Whether neither side is above kMaxDimension and the area not above kMaxPixels.
    static constexpr bool WithinSizeLimits(std::uint64_t width, std::uint64_t height)
    {
        return width <= std::uint64_t(kMaxDimension) && height <= std::uint64_t(kMaxDimension)
            && width * height <= kMaxPixels;
    }

    explicit StandardImageHandle(StandardImageEngine* engine);
    // Releases the pending read and deletes the file.
    ~StandardImageHandle() override;

    std::int32_t GetWidth() override { return m_width; }
    std::int32_t GetHeight() override { return m_height; }
    std::uint32_t GetDepth() override { return m_pixelFormat.depthCode; }
    std::uint32_t GetColourModel() override { return m_colourModel; }
    bool HasPalette() override { return m_pixelFormat.paletteSize != 0; }
    PixelFormat GetPixelFormat() override { return m_pixelFormat; }
    // Reads the whole file (opened from the path when the handle has none) and its
    // header; true at once when the bytes are in memory.
    bool Load() override;
    // Writes the bytes to the file (created at the path when the handle has none) and
    // makes the file exactly that long.
    bool Save(bool replaceExisting) override;
    void Unload() override { Release(true); }

    // Drops the bytes the handle owns with their palette (a caller's block stays with
    // its palette), and the pending read; the file too when closeFile and the handle
    // opened it itself.
    virtual void Release(bool closeFile);
    // Reads the header of the bytes: size, format, palette, where the pixels lie. False
    // in the base.
    virtual bool ParseHeader();

    // Makes the palette n entries long, every entry 0 (black), unless it is that long.
    void EnsurePalette(std::uint32_t n);

    // Set up by the engine.
    // The bytes of a file read, which the handle then owns.
    void TakeRead(AccessStatus* read);
    // The caller's block, which stays the caller's.
    void UseMemory(void const* data, std::uint32_t length);
    // The handle's own file on the same file as the open one, and the path from it.
    bool AttachFile(File const& file, bool opened);
    // A new file at the path for writing, emptied: read and write, not shared.
    bool CreateFile(Path const& path, bool replaceExisting);
    void SetColourModel(std::uint32_t model) { m_colourModel = model; }
    // The format of a picture to be written.
    void SetFormat(std::uint32_t formatId) { m_pixelFormat.SetFormat(formatId); }

    std::uint8_t const* Data() const { return m_data; }
    std::uint32_t DataLength() const { return m_dataLength; }
    bool OwnsData() const { return m_ownsData; }
    std::uint8_t const* Pixels() const { return m_pixels; }
    std::uint32_t PixelsLength() const { return m_pixelsLength; }
    std::uint32_t const* Palette() const { return m_palette.data(); }
    std::uint32_t PaletteSize() const { return std::uint32_t(m_palette.size()); }
    StandardImageFile* GetFile() const { return m_file.get(); }
    bool OpenedFile() const { return m_openedFile; }
    StandardImageEngine* GetEngine() const { return m_engine; }

protected:
    // Opens the container's graphic for a decode: the back-link set, the graphic
    // attached, writable, not generic-only, of the RGB model and at least the image's
    // size, and the pixels present. The graphic's pixel format; null otherwise.
    PixelFormat const* OpenDecodeGraphic(Graphic& graphic);
    // Opens the container's graphic for an encode: the back-link set, the graphic
    // attached, not generic-only and of the RGB model. False otherwise.
    bool OpenEncodeGraphic(Graphic& graphic);
    // Gives an indexed graphic the image's palette, and black up to 2 to the power of
    // bits entries.
    void CopyPalette(Graphic& graphic, std::uint32_t bits);
    // Sets the writer's key colour, in the order of the source's bytes (red first, or
    // blue first).
    static void SetWriterKey(PixelRowWriter& writer, Colour const& keyColour, bool blueFirst);
    // Reports a bad file: the file's name (when known), ": " and what is wrong; false.
    bool ReportBadFile(ErrorId code, char const* what) const;

    std::uint8_t const* m_data = nullptr;
    std::uint32_t m_dataLength = 0;
    bool m_ownsData = false;
    std::uint8_t const* m_pixels = nullptr;
    std::uint32_t m_pixelsLength = 0;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::uint32_t m_colourModel = 0;
    PixelFormat m_pixelFormat;
    // Colour values, red in bits 0-7, green 8-15, blue 16-23.
    std::vector<std::uint32_t> m_palette;
    // Bytes an encoder made (owned, when not those of m_status).
    std::unique_ptr<std::uint8_t[]> m_ownBytes;

private:
    std::unique_ptr<StandardImageFile> m_file;
    AccessStatus* m_status = nullptr;
    bool m_openedFile = false;
    StandardImageEngine* m_engine;
};

}
