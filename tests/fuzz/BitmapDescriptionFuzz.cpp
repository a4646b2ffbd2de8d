// Fuzz target of the picture descriptions that scripts give (a file name, then load
// parameters with their arguments): the input is parsed in the message syntax and loaded as
// a Bitmap, a ButtonBitmap and a SelectionMask through a bitmap cache, from the memory drive
// of FuzzStorage holding small BMPs. The whole list is one description and every fragment
// with arguments another. A load may fail, but a loaded bitmap's source rectangle lies inside
// its picture, a failed one holds nothing, and sharing and releasing keep the cache's counts.

#include "app/display/Bitmap.h"
#include "app/display/BitmapCache.h"
#include "app/display/SelectionMask.h"
#include "engine/FragmentParser.h"
#include "engine/FragmentStream.h"
#include "tests/fuzz/FuzzStorage.h"
#include "tests/support/BmpWriter.h"
#include "tests/support/MemoryGraphicEngine.h"
#include "tests/support/TestDisplayServices.h"
#include "tests/support/TestSystems.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

using namespace Ravo::Omk;

namespace {

constexpr char kTarget[] = "BitmapDescription";

// The storage, graphic, image and timer systems, without an error system: reports go nowhere.
class DescriptionFuzzServices : public TestSystems {
public:
    DescriptionFuzzServices()
        : m_storage(FuzzStorage::Get(kTarget))
    {
        SetStorageSystem(m_storage.system);
        AddMemoryGraphics();
        AddImages();
        AddTimers();
        m_storage.folder->AddFile("a.bmp", Bytes(BmpFile::Stored(24, {{0xFF0000, 0x00FF00, 0x0000FF, 0}, {1, 2, 3, 4}, {5, 6, 7, 8}})));
        m_storage.folder->AddFile("b.bmp", Bytes(BmpFile::Stored(8, {{0, 1}, {1, 0}}, {0x000000, 0xFFFFFF})));
        m_storage.folder->AddFile("c.bmp", Bytes(BmpFile::Stored(4, {{1}}, {0x102030, 0x405060})));
        m_display.SetFolder("", "HD0:/Data");
        m_display.SetFolder("HD", "HD0:/Data");
    }

    TestDisplayServices& Display() { return m_display; }

private:
    static std::vector<unsigned char> Bytes(BmpFile const& file)
    {
        std::vector<std::uint8_t> const bytes = file.Bytes();
        return {bytes.begin(), bytes.end()};
    }

    FuzzStorage& m_storage;
    TestDisplayServices m_display;
};

std::uint32_t Shares(BitmapCache const& cache)
{
    std::uint32_t shares = 0;
    for (BitmapCache::Record const* record : cache.GetRecords())
        shares += record->count;
    return shares;
}

// Loads the description into the bitmap and checks what a load leaves.
void LoadOne(Bitmap& bitmap, BasicVector<Fragment> const& description, PixelFormat const* format,
    Colour const* key)
{
    if (!bitmap.Load(FragmentStream(description), format, GraphicSystem::NoMemory, nullptr, key)) {
        if (bitmap.GetRecord() != nullptr || bitmap.IsOpen())
            FuzzFault(kTarget, "a failed load holds its picture");
        return;
    }
    Rect const& source = bitmap.SourceRect();
    if (!source.HasArea() || source.left < 0 || source.top < 0 || source.right > std::int32_t(bitmap.GetWidth())
        || source.bottom > std::int32_t(bitmap.GetHeight()))
        FuzzFault(kTarget, "the source rectangle leaves the picture");
    if (bitmap.GetRecord() == nullptr || bitmap.GetRecord()->count == 0)
        FuzzFault(kTarget, "a loaded bitmap holds no share");
}

void LoadAll(BasicVector<Fragment> const& description, std::uint8_t choice)
{
    PixelFormat format;
    format.SetFormat((choice & 1) ? PixelFormat::kRGB565 : PixelFormat::kXRGB8888);
    Colour const key(0x00FF00FF);
    BitmapCache cache;
    cache.Init();
    static_cast<DescriptionFuzzServices*>(ApplicationServices::Current())->Display().SetBitmapCache(&cache);
    {
        Bitmap bitmap;
        ButtonBitmap button;
        SelectionMask mask;
        LoadOne(bitmap, description, (choice & 2) ? &format : nullptr, (choice & 4) ? &key : nullptr);
        LoadOne(button, description, &format, nullptr);
        LoadOne(mask, description, nullptr, nullptr);
        Bitmap copy;
        if (bitmap.IsOpen() && copy.OpenShared(&bitmap) && copy.GetRecord() != bitmap.GetRecord())
            FuzzFault(kTarget, "a shared bitmap has another record");
        std::uint32_t const loaded = std::uint32_t(bitmap.GetRecord() != nullptr) + (copy.GetRecord() != nullptr)
            + (button.GetRecord() != nullptr) + (mask.GetRecord() != nullptr);
        if (Shares(cache) != loaded)
            FuzzFault(kTarget, "the cache's counts differ from the bitmaps that hold a share");
    }
    if (Shares(cache) != 0 || cache.GetIdleRecords().size() != cache.GetRecords().size())
        FuzzFault(kTarget, "released records are not all idle");
    cache.AgeIdleRecords(5);
    if (!cache.GetRecords().empty() || !cache.GetIdleRecords().empty())
        FuzzFault(kTarget, "aged records stay");
    static_cast<DescriptionFuzzServices*>(ApplicationServices::Current())->Display().SetBitmapCache(nullptr);
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    // Made once and kept to the end: the systems outlive every input.
    [[maybe_unused]] static DescriptionFuzzServices& services = *new DescriptionFuzzServices;
    if (size == 0 || size > 4096)
        return 0;
    std::string const text(reinterpret_cast<char const*>(data), size - 1);
    if (text.find('\0') != std::string::npos)
        return 0;
    BasicVector<Fragment> fragments;
    if (!ParseFragments(String(text.c_str()), fragments))
        return 0;
    std::uint8_t const choice = data[size - 1];
    LoadAll(fragments, choice);
    for (Fragment const& fragment : fragments) {
        if (!fragment.Children().empty())
            LoadAll(fragment.Children(), choice);
    }
    return 0;
}
