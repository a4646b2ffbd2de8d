// Opens outside bytes as a PCX image through the image system and decodes it into a
// memory graphic (ImageFuzz.h); the codec's test of the bytes and the scan-line decoder
// run on them first.

#include "framework/graphics/images/PcxCodec.h"
#include "tests/fuzz/ImageFuzz.h"

#include <vector>

using namespace Ravo::Omk;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    String const extension("pcx");
    PCXStandardImageCodec(nullptr).Accept(data, std::uint32_t(size), size, nullptr, &extension);
    // A line as long as the first byte says, from the codes after it.
    std::vector<std::uint8_t> line(data[0] + 1u);
    std::uint32_t position = 1;
    DecodePcxScanline(data, std::uint32_t(size), position, line.data(), std::uint32_t(line.size()));
    fuzz::DecodeFuzzedPicture(data, size);
    return 0;
}
