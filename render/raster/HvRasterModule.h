#pragma once
// The raster services module "RxRasterServices": image files read into
// memory images, BMP by our own reader and the other permitted formats
// through FreeImage, every file held to the image caps.

#include <cstddef>
#include <cstdint>

#include "platform/imagefile/WzImageDecode.h"
#include "render/raster/WzHvGiRasterImage.h"
#include "render/raster/WzRxRasterServices.h"

// The one set of image caps: past any of them a load answers null.
constexpr std::uint64_t kRasterMaxFileBytes = std::uint64_t(256) << 20;
constexpr std::uint32_t kRasterMaxSide = 65535;
constexpr std::uint64_t kRasterMaxPixels = std::uint64_t(1) << 28;
constexpr std::uint64_t kRasterMaxBlockBytes = std::uint64_t(1) << 30;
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
};
