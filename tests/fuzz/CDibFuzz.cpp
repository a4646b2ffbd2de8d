// Reads outside bytes as the launcher's "bitmap.bmp" and draws the picture stretched into
// a small buffer: whatever the bytes say, this must end with "Read error" or a picture,
// and never read outside the file's bytes or the picture's, allocate without bound or
// crash.

#include "launcher/Dib.h"
#include "tests/support/TemporaryDrives.h"

#include <plat/test.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    TemporaryDrives drives;
    auto const folder = drives.Add('C', "fixed");
    drives.Apply();
    WriteTestFile(folder / "bitmap.bmp", std::string(reinterpret_cast<char const*>(data), size));
    CFile file;
    if (!file.Open("C:\\bitmap.bmp", CFile::modeRead | CFile::shareDenyWrite))
        return 0;
    CDib dib;
    if (!dib.Read(file))
        return 0;
    BITMAPINFO info {};
    info.bmiHeader = BITMAPINFOHEADER { sizeof(BITMAPINFOHEADER), 64, -48, 1, 32, BI_RGB, 0, 0, 0, 0, 0 };
    void* bits = nullptr;
    HDC const context = CreateCompatibleDC(nullptr);
    HBITMAP const bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    SelectObject(context, bitmap);
    CDC dc;
    dc.Attach(context);
    SIZE const picture = dib.GetSize();
    dib.Draw(dc, 0, 0, 64, 48);
    dib.Draw(dc, -5, -5, picture.cx, picture.cy);
    dib.ApplyPalette(dc, TRUE);
    dc.Detach();
    DeleteDC(context);
    DeleteObject(bitmap);
    return 0;
}
