// Feeds arbitrary bytes to the BMP reader as a file ("BM" put in front, so
// that nearly every input reaches the header rules). Every picture read must
// keep the caps, and its buffers must match its size and depth.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "render/raster/HvRasterModule.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096) return 0;
    std::vector<std::uint8_t> file = {'B', 'M'};
    file.insert(file.end(), data, data + size);
    // Small caps keep each input quick; the rules are the same as the real ones.
    const wz::platform::WzImageCaps caps{1 << 20, 4096, 1 << 20, 1 << 22};
    wz::platform::WzDecodedImage image;
    if (!wz::platform::decodeBmp(file.data(), file.size(), caps, image)) return 0;
    const std::uint64_t line = wz::platform::imageLineBytes(image.width, image.bitsPerPixel);
    if (image.width < 1 || image.height < 1 || image.width > caps.maxSide || image.height > caps.maxSide ||
        std::uint64_t(image.width) * image.height > caps.maxPixels || line != image.lineBytes ||
        image.pixels.size() != line * image.height || image.pixels.size() > caps.maxBlockBytes ||
        image.palette.size() > 1024 || image.palette.size() % 4 != 0)
        std::abort();
    // The image class answers from the same buffers.
    const WzSmartPtr<WzHvGiRasterImage> pImage =
        WzRxObjectImpl<WzHvGiRasterImage>::createObject(std::move(image));
    if (pImage->scanLineSize() != line) std::abort();
    for (std::uint32_t i = 0; i < pImage->numColors(); ++i) (void)pImage->color(i);
    return 0;
}
