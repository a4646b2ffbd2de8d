/*
 * Holds one picture file's bytes, palette and file for the codec handles derived from it. Load
 * opens the file if none is attached, has the engine read it whole and lets ParseHeader find the
 * picture in the bytes; Save sends the bytes back. The bytes belong to a read kept in m_status, to
 * m_ownBytes or to the caller, and m_ownsData tells the caller's block from the other two.
 */
#include "framework/graphics/images/StandardImageHandle.h"

#include "framework/core/Error.h"
#include "framework/graphics/Graphic.h"
#include "framework/graphics/GraphicHandle.h"
#include "framework/graphics/images/ImageContainerHandle.h"
#include "framework/graphics/images/StandardImageEngine.h"
#include "framework/storage/AccessStatus.h"
#include "framework/storage/AccessStyle.h"

namespace Ravo::Omk {

StandardImageHandle::StandardImageHandle(StandardImageEngine* engine)
    : ImageHandle(engine)
    , m_engine(engine)
{
}

StandardImageHandle::~StandardImageHandle()
{
    if (m_status)
        m_status->Release();
    m_file.reset();
}

bool StandardImageHandle::Load()
{
    if (m_data)
        return true;
    // Marks a file opened by this very call: only that one is closed again on failure, while a
    // file attached earlier stays for another try.
    bool opened = false;
    if (!m_file) {
        if (m_path.FullText(true, false).IsEmpty())
            return false;
        auto file = std::make_unique<StandardImageFile>(this);
        if (!file->Open(m_path, AccessStyle(), false))
            return false;
        m_file = std::move(file);
        m_openedFile = true;
        opened = true;
    }
    AccessStatus* read = m_engine->ReadWholeFile(*m_file);
    if (read) {
        TakeRead(read);
        if (ParseHeader())
            return true;
        // Undoes TakeRead completely. With m_data left set, the next Load would return true at
        // once over a released buffer.
        m_status->Release();
        m_status = nullptr;
        m_data = nullptr;
        m_dataLength = 0;
        m_ownsData = false;
        m_pixels = nullptr;
        m_pixelsLength = 0;
    }
    if (opened) {
        m_file.reset();
        m_openedFile = false;
    }
    return false;
}

bool StandardImageHandle::Save(bool replaceExisting)
{
    if (!m_data)
        return false;
    // A file already attached is written as it is, so replaceExisting counts only when the file is
    // created here.
    if (!m_file && !CreateFile(m_path, replaceExisting))
        return false;
    AccessStatus* written = m_file->Write(0, m_dataLength, m_data);
    if (!written)
        return false;
    bool const complete = written->IsComplete();
    written->Release();
    // The write starts at 0 and need not cover an older, longer file: 600 bytes over 1,000 would
    // leave 400 stale ones at the end, which SetSize(600) cuts off.
    return complete && m_file->SetSize(m_dataLength);
}

void StandardImageHandle::Release(bool closeFile)
{
    // The palette goes with the bytes: a caller's block stays, and Load then reads no
    // header again.
    if (m_ownsData || !m_data) {
        m_palette.clear();
        m_palette.shrink_to_fit();
    }
    // Owned bytes lie in m_ownBytes or in the read behind m_status, so both are let go. Clearing
    // m_data makes a later Load read the file again.
    if (m_ownsData) {
        m_ownBytes.reset();
        m_data = nullptr;
        m_dataLength = 0;
        m_ownsData = false;
        m_pixels = nullptr;
        m_pixelsLength = 0;
    }
    if (m_status) {
        m_status->Release();
        m_status = nullptr;
    }
    if (closeFile && m_openedFile) {
        m_file.reset();
        m_openedFile = false;
    }
}

bool StandardImageHandle::ParseHeader()
{
    return false;
}

void StandardImageHandle::EnsurePalette(std::uint32_t n)
{
    // Length alone decides: a palette already n long keeps its colours, any other is replaced
    // whole by zeros, not extended.
    if (m_palette.size() != n)
        m_palette.assign(n, 0);
}

// Expects m_status to be null, since it is overwritten without a release. The read is kept because
// m_data points into its buffer.
void StandardImageHandle::TakeRead(AccessStatus* read)
{
    m_status = read;
    m_data = static_cast<std::uint8_t const*>(read->m_data);
    m_dataLength = read->m_length;
    m_ownsData = true;
}

void StandardImageHandle::UseMemory(void const* data, std::uint32_t length)
{
    m_data = static_cast<std::uint8_t const*>(data);
    m_dataLength = length;
    m_ownsData = false;
}

bool StandardImageHandle::AttachFile(File const& file, bool opened)
{
    auto own = std::make_unique<StandardImageFile>(this);
    if (!own->Attach(file))
        return false;
    m_path.AssignFile(*own);
    m_file = std::move(own);
    m_openedFile = opened;
    return true;
}

bool StandardImageHandle::CreateFile(Path const& path, bool replaceExisting)
{
    if (path.FullText(true, false).IsEmpty())
        return false;
    if (&path != &m_path)
        m_path.Assign(path);
    auto file = std::make_unique<StandardImageFile>(this);
    if (!file->Create(m_path, AccessStyle(true, true, false, false), replaceExisting) || !file->SetSize(0))
        return false;
    m_file = std::move(file);
    m_openedFile = true;
    return true;
}

bool StandardImageHandle::OpenDecodeGraphic(Graphic& graphic)
{
    if (!m_container || !m_container->GetGraphic(graphic))
        return false;
    GraphicHandle* handle = graphic.GetGraphicHandle();
    if (!handle || handle->IsReadOnly() || handle->GenericOnly() != 0 || handle->ColourModel() != kRGBColourModel)
        return false;
    // The sides are tested for zero and below before the casts, as -1 would turn into
    // 4,294,967,295.
    if (m_width <= 0 || m_height <= 0 || handle->Width() < std::uint32_t(m_width)
        || handle->Height() < std::uint32_t(m_height))
        return false;
    return m_pixels != nullptr;
}

bool StandardImageHandle::OpenEncodeGraphic(Graphic& graphic)
{
    if (!m_container || !m_container->GetGraphic(graphic))
        return false;
    GraphicHandle* handle = graphic.GetGraphicHandle();
    return handle && handle->GenericOnly() == 0 && handle->ColourModel() == kRGBColourModel;
}

void StandardImageHandle::CopyPalette(Graphic& graphic, std::uint32_t bits)
{
    // With bits 8 and a palette of 16, entries 0 to 15 get its colours and 16 to 255 get 0. bits
    // must stay below 32 for the shift.
    std::uint32_t const entries = 1u << bits;
    for (std::uint32_t index = 0; index < entries; ++index) {
        std::uint32_t const value = index < m_palette.size() ? m_palette[index] : 0;
        graphic.PaletteEntry(&value, index);
    }
}

bool StandardImageHandle::ReportBadFile(ErrorId code, char const* what) const
{
    String text = m_path.FullText(true, false);
    if (!text.IsEmpty())
        text += ": ";
    text += what;
    return ReportFailure(code, text);
}

}
