#pragma once
// The raster services module "RxRasterServices": image files read into
// memory images, BMP by our own reader and the other permitted formats
// through FreeImage, every file held to the image caps.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/imagefile/WzImageDecode.h"
#include "render/raster/WzHvGiRasterImage.h"
#include "gi/raster/WzRxRasterServices.h"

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

// A FreeImage format number and the save flags a type code asks for.
struct HvRasterSaveFormat
{
    int format = -1;  // -1: the type has none
    std::uint32_t flags = 0;
};

// The type code of a FreeImage format number, or 0xFFFFFFFF.
std::uint32_t hvTypeOfFreeImageFormat(int format);
// The save format of a type under the options: (key, value) pairs of
// four-letter codes ended by a key of 0 ("JQTY" quality, "TCMP" TIFF
// compression); the first pair of a key counts. pOptions may be null.
HvRasterSaveFormat hvFormatOfTypeCode(std::uint32_t type, const std::uint32_t* pOptions = nullptr);

class HvRasterModule : public WzRxRasterServices
{
public:
    static constexpr const char16_t* kModuleName = u"RxRasterServices";

    void initApp() override {}
    void uninitApp() override {}
    WzRxObjectPtr loadRasterImage(const WzString& path) override;
    // "BMP ", then every format FreeImage has enabled.
    std::vector<std::uint32_t> supportedTypes() const;
    bool isTypeSupported(std::uint32_t type) const override;
    // The type's default extension (".png"); the file-dialog filter text in
    // pFilter when given. Empty for a type without a FreeImage format.
    WzString typeFilter(std::uint32_t type, WzString* pFilter = nullptr) const;
    // The type a file name's extension names, or 0xFFFFFFFF.
    std::uint32_t typeOfFileName(const WzString& name) const;
    // The type the stream's bytes show from its position, which is kept; or
    // 0xFFFFFFFF.
    std::uint32_t typeOfStream(WzStreamBuf* pStream) const;
    // The type a regular file's first bytes show, or 0xFFFFFFFF.
    std::uint32_t typeOfFile(const WzString& path) const;
    // Reads at most the file cap from the stream's position (null past it).
    WzGiRasterImagePtr loadImageFromStream(WzStreamBuf* pStream) override;
    // BMP, PNG, JPEG, GIF and TIFF are written.
    bool saveImageToStream(const WzGiRasterImage* pImage, std::uint32_t type, WzStreamBuf* pDestination) override;
    // The same under save options (see hvFormatOfTypeCode).
    bool saveImageToStream(const WzGiRasterImage* pImage, std::uint32_t type, WzStreamBuf* pDestination,
                           const std::uint32_t* pOptions);
    // Writes the image as the type to the path: whole (through a temporary
    // file beside it, renamed over it) or not at all; false on any failure.
    bool saveImageToFile(const WzGiRasterImage* pImage, const WzString& path, std::uint32_t type,
                         const std::uint32_t* pOptions = nullptr);
    // The same with the type the path's extension names (".bmp" in any case
    // is BMP); false when it names none.
    bool saveImageByExtension(const WzGiRasterImage* pImage, const WzString& path,
                              const std::uint32_t* pOptions = nullptr);
    bool transcodeStream(WzStreamBuf* pSource, WzStreamBuf* pDestination, std::uint32_t type) override;
};

// The image's pixels as BMP file rows hold them: palette images of 1, 4 or
// 8 bits and blue-first 24- and 32-bit images as they are, any other kind
// the raster interface describes as 24-bit blue, green, red. False for an
// image past the caps or of a kind no pixel can be read from.
bool hvImageToDecoded(const WzGiRasterImage& image, wz::platform::WzDecodedImage& out);
