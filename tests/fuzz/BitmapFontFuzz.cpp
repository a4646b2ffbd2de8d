// Fuzz target of the bitmap fonts that scripts define: every line of the input but the last
// is a key of the font's section (arbitrary "Char" and "Bitmap" values among them), the last
// line a text. The font is created from the section, loaded through a bitmap cache from the
// memory drive of FuzzStorage holding small BMPs, and the text is measured and drawn, whole
// and from an offset, into a small memory graphic. Creation or loading may fail; a font that
// loaded draws every text, and nothing is written outside the graphic.

#include "app/display/BitmapCache.h"
#include "app/display/MessengerBitmapFont.h"
#include "engine/MessengerFactory.h"
#include "engine/Script.h"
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

constexpr char kTarget[] = "BitmapFont";

// The storage, graphic, image and timer systems, without an error system: reports go nowhere.
class FontFuzzServices : public TestSystems {
public:
    FontFuzzServices()
        : m_storage(FuzzStorage::Get(kTarget))
    {
        SetStorageSystem(m_storage.system);
        AddMemoryGraphics();
        AddImages();
        AddTimers();
        m_display.SetFolder("", "HD0:/Data");
        m_display.SetFolder("HD", "HD0:/Data");
    }

    // Stores the section as "font.ini" beside the pictures.
    void PutSection(std::string const& section)
    {
        m_storage.PutInput("font.ini", reinterpret_cast<unsigned char const*>(section.data()), section.size());
        m_storage.folder->AddFile("a.bmp", Bytes(BmpFile::Stored(24, {{0xFF0000, 0x00FF00, 0x0000FF, 0}, {1, 2, 3, 4}, {5, 6, 7, 8}})));
        m_storage.folder->AddFile("b.bmp", Bytes(BmpFile::Stored(8, {{0, 1}, {1, 0}}, {0x000000, 0xFFFFFF})));
    }

    Path PathOf(char const* name) const { return m_storage.PathOf(name); }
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

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    // Made once and kept to the end: the systems outlive every input.
    static FontFuzzServices& services = *new FontFuzzServices;
    if (size > 4096)
        return 0;
    std::string const input(reinterpret_cast<char const*>(data), size);
    if (input.find('\0') != std::string::npos)
        return 0;
    std::size_t const lastLine = input.rfind('\n');
    std::string const keys = lastLine == std::string::npos ? std::string() : input.substr(0, lastLine);
    String const text(lastLine == std::string::npos ? input.c_str() : input.c_str() + lastLine + 1);
    services.PutSection("[Font]\r\nClass = BitmapFont\r\n" + keys + "\r\n");

    Script script;
    if (!script.Load(services.PathOf("font.ini"), false))
        return 0;
    BitmapCache cache;
    cache.Init();
    services.Display().SetBitmapCache(&cache);
    {
        std::unique_ptr<Messenger> object(MessengerFactory::CreateFromScript(String("Font"), nullptr, &script));
        auto* const font = dynamic_cast<MessengerBitmapFont*>(object.get());
        if (font != nullptr) {
            PixelFormat format;
            format.SetFormat(PixelFormat::kXRGB8888);
            Graphic target;
            if (!target.Create(16, 8, &format, GraphicSystem::System, kRGBColourModel, MemoryGraphicEngine::kId))
                FuzzFault(kTarget, "the target could not be made");
            font->MeasureText(Point(0, 0), text, 0, MessengerFont::kToEnd);
            font->MeasureText(Point(0, 0), text, 1, 3);
            bool const loaded = font->Load(&format, GraphicSystem::NoMemory);
            for (std::int32_t y : {-4, 0, 5})
                if (font->DrawText(target, Rect(-3, y, 0, 0), 0, 0, text, 0, MessengerFont::kToEnd) != loaded
                    && text.Length() != 0)
                    FuzzFault(kTarget, "a loaded font refused to draw, or an unloaded one drew");
            font->DrawTextRange(target, Point(2, 1), text, 2, MessengerFont::kToEnd);
            if (!font->Reload(&format))
                FuzzFault(kTarget, "a font that loaded once did not reload");
        }
    }
    services.Display().SetBitmapCache(nullptr);
    return 0;
}
