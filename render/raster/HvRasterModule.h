#pragma once
// The raster services module "RxRasterServices": image files read into
// memory images, BMP by our own reader and the other permitted formats
// through FreeImage, every file held to the image caps.

#include <cstddef>
#include <cstdint>

#include "platform/imagefile/WzImageDecode.h"
#include "render/raster/WzHvGiRasterImage.h"
#include "graphics/gi/raster/WzRxRasterServices.h"

// The image caps of the services' interface as the readers take them.
constexpr wz::platform::WzImageCaps kRasterImageCaps{kRasterMaxFileBytes, kRasterMaxSide, kRasterMaxPixels,
                                                     kRasterMaxBlockBytes};

// Options of a load.
struct HvRasterLoadOptions
{
    bool noExifTurn = false;  // "NTFR": a TIFF keeps its stored orientation
};

// The image the bytes hold, or null (unreadable, not permitted, past the caps).
WzSmartPtr<WzHvGiRasterImage> hvLoadImageFromMemory(const std::uint8_t* pData, std::size_t size,
                                                    const HvRasterLoadOptions& options = {});
// The image of a regular file within the size cap, or null; never throws.
// Its source is 0 and its source file name the path.
WzSmartPtr<WzHvGiRasterImage> hvLoadImageFromFile(const WzString& path, const HvRasterLoadOptions& options = {});

class HvRasterModule : public WzRxRasterServices
{
public:
    static constexpr const char16_t* kModuleName = u"RxRasterServices";

    void initApp() override {}
    void uninitApp() override {}
    WzRxObjectPtr loadRasterImage(const WzString& path) override;
    // BMP, PNG, JPEG and GIF are read and written.
    bool isTypeSupported(std::uint32_t type) const override;
    // Reads at most the file cap from the stream's position (null past it).
    WzGiRasterImagePtr loadImageFromStream(WzStreamBuf* pStream) override;
    bool saveImageToStream(const WzGiRasterImage* pImage, std::uint32_t type, WzStreamBuf* pDestination) override;
    bool transcodeStream(WzStreamBuf* pSource, WzStreamBuf* pDestination, std::uint32_t type) override;
};

// The image's pixels as BMP file rows hold them: palette images of 1, 4 or
// 8 bits and blue-first 24- and 32-bit images as they are, any other kind
// the raster interface describes as 24-bit blue, green, red. False for an
// image past the caps or of a kind no pixel can be read from.
bool hvImageToDecoded(const WzGiRasterImage& image, wz::platform::WzDecodedImage& out);
