#include "database/layouts/WzDbLayoutPreview.h"

#include <cstring>

#include "gi/raster/WzRxRasterServices.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/streams/WzStreamBuf.h"

namespace
{
constexpr std::uint32_t kPreviewPageSize = 2048;

std::uint32_t previewU32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

void previewPut32(std::uint8_t* p, std::uint32_t v)
{
    for (int k = 0; k < 4; ++k) p[k] = std::uint8_t(v >> (8 * k));
}

std::uint64_t previewRowBytes(std::uint64_t width, std::uint64_t bits)
{
    return (width * bits + 31) / 32 * 4;
}

// The raster services, or null without the module (WzError 63 for a module
// of another class).
WzSmartPtr<WzRxRasterServices> previewServices()
{
    WzRxDynamicLinker* pLinker = rxDynamicLinker();
    const WzRxModulePtr pModule = pLinker ? pLinker->loadModule(WzString(u"RxRasterServices"), true) : WzRxModulePtr();
    return checkedCast<WzRxRasterServices>(pModule.get());
}

// The whole stream, read from its start into the array.
bool previewStreamToArray(WzStreamBuf* pStream, WzArray<std::uint8_t>& bytes)
{
    const std::uint64_t size = pStream->size();
    if (!size || size > kRasterMaxBlockBytes) return false;
    WzArray<std::uint8_t> out;
    out.setLogicalLength(std::uint32_t(size));
    pStream->rewind();
    pStream->readBytes(out.asArrayPtr(), std::uint32_t(size));
    bytes = out;
    return true;
}
} // namespace

bool convertPreviewPngToBitmap(WzArray<std::uint8_t>& bitmap, WzArray<std::uint8_t>& png)
{
    if (png.isEmpty()) return false;
    bitmap.setLogicalLength(0);
    const WzSmartPtr<WzRxRasterServices> pServices = previewServices();
    if (!pServices || !pServices->isTypeSupported(WzRxRasterServices::kTypePng)) return false;
    const WzFlatMemStreamPtr pPng = newFlatMemStream(png.asArrayPtr(), png.length());
    WzGiRasterImagePtr pImage = pServices->loadImageFromStream(pPng.get());
    if (!pImage) return false;
    // Through a BMP file, so that the rows and palette are those a bitmap
    // holds whatever the PNG's pixel kind.
    const WzMemoryStreamPtr pBmp = newMemoryStream(kPreviewPageSize);
    if (!pServices->saveImageToStream(pImage.get(), WzRxRasterServices::kTypeBmp, pBmp.get())) return false;
    pBmp->rewind();
    pImage = pServices->loadImageFromStream(pBmp.get());
    if (!pImage) return false;
    const std::uint64_t rowBytes = pImage->scanLineSize(), height = pImage->pixelHeight();
    const std::uint32_t bits = pImage->colorDepth();
    // The header says "all colours of the depth": the table is filled up to
    // them, so that reading the form back finds the rows where they are.
    const std::uint64_t paletteBytes = bits <= 8 ? std::uint64_t(4) << bits : 0;
    const std::uint64_t imageBytes = rowBytes * height;
    if (pImage->paletteDataSize() > paletteBytes || imageBytes > kRasterMaxBlockBytes) return false;
    WzArray<std::uint8_t> out;
    out.setLogicalLength(std::uint32_t(40 + paletteBytes + imageBytes));
    std::uint8_t* p = out.asArrayPtr();
    std::memset(p, 0, std::size_t(40 + paletteBytes));
    previewPut32(p, 40);
    previewPut32(p + 4, pImage->pixelWidth());
    previewPut32(p + 8, std::uint32_t(height));
    p[12] = 1;
    p[14] = std::uint8_t(bits), p[15] = std::uint8_t(bits >> 8);
    previewPut32(p + 20, std::uint32_t(imageBytes));
    if (pImage->paletteDataSize()) pImage->paletteData(p + 40);
    if (imageBytes) pImage->scanLines(p + 40 + paletteBytes, 0, std::uint32_t(height));
    bitmap = out;
    png.setLogicalLength(0);
    return true;
}

bool convertPreviewBitmapToPng(WzArray<std::uint8_t>& bitmap, WzArray<std::uint8_t>& png)
{
    if (bitmap.isEmpty()) return false;
    // The header must describe a picture within the caps before anything is
    // built for it.
    const std::uint64_t length = bitmap.length();
    const std::uint8_t* p = bitmap.asArrayPtr();
    if (length < 16) return false;
    const std::uint32_t headerSize = previewU32(p);
    if (headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124)
        return false;
    const std::int64_t width = std::int32_t(previewU32(p + 4)), height = std::int32_t(previewU32(p + 8));
    const std::int16_t bits = std::int16_t(p[14] | p[15] << 8);
    if (width < 1 || height == 0 || width > std::int64_t(kRasterMaxSide) || height > std::int64_t(kRasterMaxSide) ||
        -height > std::int64_t(kRasterMaxSide))
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    const std::uint64_t rows = std::uint64_t(height < 0 ? -height : height);
    if (std::uint64_t(width) * rows > kRasterMaxPixels) return false;
    const std::uint64_t paletteBytes = bits <= 8 ? std::uint64_t(4) << bits : 0;
    const std::uint64_t pixelOffset = 14 + headerSize + paletteBytes;
    const std::uint64_t imageBytes = previewRowBytes(std::uint64_t(width), std::uint64_t(bits)) * rows;
    if (imageBytes > kRasterMaxBlockBytes || pixelOffset + imageBytes > 0xFFFFFFFFu ||
        length < headerSize + paletteBytes || length > 0xFFFFFFFFu - 14)
        return false;

    png.setLogicalLength(0);
    const WzSmartPtr<WzRxRasterServices> pServices = previewServices();
    if (!pServices || !pServices->isTypeSupported(WzRxRasterServices::kTypeBmp)) return false;
    const WzMemoryStreamPtr pFile = newMemoryStream(kPreviewPageSize);
    std::uint8_t fileHeader[14] = {'B', 'M'};
    previewPut32(fileHeader + 2, std::uint32_t(pixelOffset + imageBytes));
    previewPut32(fileHeader + 10, std::uint32_t(pixelOffset));
    pFile->writeBytes(fileHeader, 14);
    pFile->writeBytes(p, std::uint32_t(length));
    pFile->rewind();
    const WzMemoryStreamPtr pPng = newMemoryStream(kPreviewPageSize);
    if (!pServices->transcodeStream(pFile.get(), pPng.get(), WzRxRasterServices::kTypePng)) return false;
    if (!previewStreamToArray(pPng.get(), png)) return false;
    bitmap.setLogicalLength(0);
    return true;
}
