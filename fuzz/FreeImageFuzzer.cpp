// Feeds arbitrary bytes to the loading path of the formats other than BMP
// (our checks, then FreeImage from memory). Whatever loads must keep the
// caps, and its buffers must match its size and depth.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/imagefile/WzImageDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096) return 0;
    // Small caps keep each input quick; the rules are the same as the real ones.
    const wz::platform::WzImageCaps caps{1 << 16, 512, 1 << 16, 1 << 18};
    wz::platform::WzDecodedImage image;
    wz::platform::WzImageKind kind = wz::platform::WzImageKind::kUnknown;
    if (!wz::platform::decodeWithFreeImage(data, size, caps, false, image, &kind)) return 0;
    const std::uint64_t line = wz::platform::imageLineBytes(image.width, image.bitsPerPixel);
    const unsigned bpp = image.bitsPerPixel;
    if (kind == wz::platform::WzImageKind::kUnknown || kind == wz::platform::WzImageKind::kBmp ||
        kind == wz::platform::WzImageKind::kTiff || image.width < 1 || image.height < 1 ||
        image.width > caps.maxSide || image.height > caps.maxSide ||
        std::uint64_t(image.width) * image.height > caps.maxPixels || line != image.lineBytes ||
        image.pixels.size() != line * image.height || image.pixels.size() > caps.maxBlockBytes ||
        (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) || image.palette.size() > 1024 ||
        image.palette.size() % 4 != 0)
        std::abort();
    return 0;
}
