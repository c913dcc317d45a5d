#pragma once
// The interface of the raster services module ("RxRasterServices"): image
// files and streams read into raster images, and images written into
// streams. The module lives with the image readers; code below them finds it
// by name and asks through this interface only.

#include <cstdint>

#include "gi/WzGiRasterImage.h"
#include "runtime/objects/WzRxModule.h"

class WzString;
class WzStreamBuf;

// The one set of image caps: past any of them a load answers null.
constexpr std::uint64_t kRasterMaxFileBytes = std::uint64_t(256) << 20;
constexpr std::uint32_t kRasterMaxSide = 65535;
constexpr std::uint64_t kRasterMaxPixels = std::uint64_t(1) << 28;
constexpr std::uint64_t kRasterMaxBlockBytes = std::uint64_t(1) << 30;

class WzRxRasterServices : public WzRxModule
{
    WZ_RX_DECLARE_MEMBERS(WzRxRasterServices)

    // Image types: four letters, the first in the low byte.
    static constexpr std::uint32_t kTypeBmp = 0x20504D42u;  // "BMP "
    static constexpr std::uint32_t kTypePng = 0x20474E50u;  // "PNG "

    // The loaded image (a raster image object), or null.
    virtual WzRxObjectPtr loadRasterImage(const WzString& path) = 0;
    // The stream operations below; a module that only loads files answers
    // that it supports no type.
    // Whether images of the type are read and written.
    virtual bool isTypeSupported(std::uint32_t) const { return false; }
    // The image the stream holds from its position on, or null.
    virtual WzGiRasterImagePtr loadImageFromStream(WzStreamBuf*) { return WzGiRasterImagePtr(); }
    // Writes the image as a file of the type at the stream's position.
    virtual bool saveImageToStream(const WzGiRasterImage*, std::uint32_t, WzStreamBuf*) { return false; }
    // Reads the source's image and writes it to the destination as the type;
    // the destination is rewound on success.
    virtual bool transcodeStream(WzStreamBuf*, WzStreamBuf*, std::uint32_t) { return false; }
};
