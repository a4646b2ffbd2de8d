// Opens outside bytes as a BMP image through the image system and decodes it into a
// memory graphic (ImageFuzz.h); the codec's test of the bytes runs on them first.

#include "framework/graphics/images/BmpCodec.h"
#include "tests/fuzz/ImageFuzz.h"

using namespace Ravo::Omk;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    String const extension("bmp");
    BMPStandardImageCodec(nullptr).Accept(data, std::uint32_t(size), size, nullptr, &extension);
    fuzz::DecodeFuzzedPicture(data, size);
    return 0;
}
