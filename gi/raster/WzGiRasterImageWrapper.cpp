/*
 * Gives the image interface its default line size, its crop and its change of source, and
 * implements the wrappers these hand out. A wrapper holds one image and forwards each query to it
 * through original(), and a derived wrapper replaces the few answers it changes. Cropping copies
 * no pixels: the crop cuts its lines out of the held image's when scanLines is called. The clones
 * in this code copy the held image too, so a cloned wrapper shares no image with the first one.
 */
#include "gi/raster/WzGiRasterImageWrapper.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "gi/raster/WzGiRasterImageCropWrapper.h"
#include "gi/raster/WzGiRasterImageSourceWithFileNameWrapper.h"
#include "gi/raster/WzGiRasterImageSourceWrapper.h"
#include "gi/raster/WzRasterConvertPE.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDynamicLinker.h"

// --- defaults of the interface ------------------------------------------------------

std::uint32_t WzGiRasterImage::scanLineSize() const
{
    // Bits are rounded up to bytes, then bytes to the alignment: 10 pixels of 1 bit take 2 bytes,
    // and 4 with an alignment of 4.
    const std::uint64_t bytes = (std::uint64_t(pixelWidth()) * colorDepth() + 7) / 8;
    // An alignment of 0 counts as 1, since it is divided by below.
    const std::uint64_t align = scanLinesAlignment() ? scanLinesAlignment() : 1;
    return static_cast<std::uint32_t>((bytes + align - 1) / align * align);
}

WzGiRasterImagePtr WzGiRasterImage::crop(std::uint32_t x, std::uint32_t y, std::uint32_t width,
                                         std::uint32_t height) const
{
    auto pCrop = WzRxObjectImpl<WzGiRasterImageCropWrapper>::createObject();
    pCrop->setCrop(this, x, y, width, height);
    return WzGiRasterImagePtr(pCrop.get());
}

// Tries the cheapest way first: the image as it is when it already answers these values, then its
// own setters, then a wrapper around it. The result may therefore be the given image itself,
// changed in place, and whoever else holds that image sees the new source. Without a file name the
// name is neither compared nor changed.
WzGiRasterImagePtr WzGiRasterImage::changeImageSource(WzGiRasterImage* pImage, std::int32_t source,
                                                      const WzString* pFileName)
{
    if (!pImage) return WzGiRasterImagePtr();
    if (pImage->imageSource() == source && (!pFileName || pImage->sourceFileName() == *pFileName))
        return WzGiRasterImagePtr(pImage);
    const WzSmartPtr<WzGiRasterImageParam> pParams = tryCast<WzGiRasterImageParam>(pImage);
    // All the needed parameters must be stored or none is set. With a file name the mask is 1 | 4
    // = 5; an image that stores just the source code answers 1 and gets a wrapper, so the two
    // values are never split.
    const std::uint32_t needed =
        WzGiRasterImageParam::kImageSource | (pFileName ? WzGiRasterImageParam::kSourceFileName : 0u);
    if (pParams && (pParams->supportedParams() & needed) == needed)
    {
        pParams->setImageSource(source);
        if (pFileName) pParams->setSourceFileName(*pFileName);
        return WzGiRasterImagePtr(pImage);
    }
    if (pFileName)
    {
        auto pWrapper = WzRxObjectImpl<WzGiRasterImageSourceWithFileNameWrapper>::createObject();
        pWrapper->setOriginal(pImage);
        pWrapper->setSource(source, *pFileName);
        return WzGiRasterImagePtr(pWrapper.get());
    }
    // This wrapper leaves the file name to the held image.
    auto pWrapper = WzRxObjectImpl<WzGiRasterImageSourceWrapper>::createObject();
    pWrapper->setOriginal(pImage);
    pWrapper->setSource(source);
    return WzGiRasterImagePtr(pWrapper.get());
}

std::uint32_t alignedScanLineSize(std::uint32_t width, std::uint32_t bitsPerPixel)
{
    // The same rounding as scanLineSize with a fixed alignment of 4: 5 pixels of 24 bits are 15
    // bytes, stored as 16.
    const std::uint64_t bytes = (std::uint64_t(width) * bitsPerPixel + 7) / 8;
    return static_cast<std::uint32_t>((bytes + 3) / 4 * 4);
}

WzGiRasterImagePtr convertRasterImage(const WzGiRasterImage* pImage, const WzRasterConvertSettings& settings)
{
    if (!pImage) return WzGiRasterImagePtr();
    // The processor attaches the extension when it loads; a missing module is
    // no error here, only a missing extension is.
    if (WzRxDynamicLinker* pLinker = rxDynamicLinker()) pLinker->loadModule(WzString(u"RasterProcessor"), true);
    // The cast comes after the load, because it is the loaded module that attaches what it looks
    // for.
    const WzSmartPtr<WzRasterConvertPE> pConvert = checkedCast<WzRasterConvertPE>(pImage);
    return pConvert->convertImage(pImage, settings);
}

// --- plain wrapper ---------------------------------------------------------------------

void WzGiRasterImageWrapper::setOriginal(const WzGiRasterImage* pImage)
{
    // The image is kept as non-const because the parameter setters below write through this
    // pointer.
    m_pOriginal = WzGiRasterImagePtr(const_cast<WzGiRasterImage*>(pImage));
}

const WzGiRasterImage& WzGiRasterImageWrapper::original() const
{
    // The forwarding queries all pass here, so a wrapper that holds nothing throws instead of
    // following a null pointer.
    if (!m_pOriginal) throw WzError(eInvalidInput);
    return *m_pOriginal;
}

WzGiRasterImagePtr WzGiRasterImageWrapper::cloneOriginal() const
{
    if (!m_pOriginal) return WzGiRasterImagePtr();
    // This pointer keeps the copy alive until the returned one refers to it.
    const WzRxObjectPtr pCopy = m_pOriginal->cloneObject();
    return checkedCast<WzGiRasterImage>(pCopy.get());
}

WzSmartPtr<WzGiRasterImageParam> WzGiRasterImageWrapper::originalParams() const
{
    return tryCast<WzGiRasterImageParam>(m_pOriginal.get());
}

std::uint32_t WzGiRasterImageWrapper::pixelWidth() const { return original().pixelWidth(); }
std::uint32_t WzGiRasterImageWrapper::pixelHeight() const { return original().pixelHeight(); }
std::int32_t WzGiRasterImageWrapper::defaultResolution(double& xPerUnit, double& yPerUnit) const
{
    return original().defaultResolution(xPerUnit, yPerUnit);
}
std::uint32_t WzGiRasterImageWrapper::colorDepth() const { return original().colorDepth(); }
std::uint32_t WzGiRasterImageWrapper::numColors() const { return original().numColors(); }
std::int32_t WzGiRasterImageWrapper::transparentIndex() const { return original().transparentIndex(); }
std::uint32_t WzGiRasterImageWrapper::color(std::uint32_t index) const { return original().color(index); }
std::uint32_t WzGiRasterImageWrapper::paletteDataSize() const { return original().paletteDataSize(); }
void WzGiRasterImageWrapper::paletteData(std::uint8_t* pBytes) const { original().paletteData(pBytes); }
std::uint32_t WzGiRasterImageWrapper::scanLineSize() const { return original().scanLineSize(); }
void WzGiRasterImageWrapper::scanLines(std::uint8_t* pDestination, std::uint32_t first, std::uint32_t count) const
{
    original().scanLines(pDestination, first, count);
}
const std::uint8_t* WzGiRasterImageWrapper::scanLinesPointer() const { return original().scanLinesPointer(); }
WzGiRasterImage::PixelFormat WzGiRasterImageWrapper::pixelFormat() const { return original().pixelFormat(); }
std::uint32_t WzGiRasterImageWrapper::scanLinesAlignment() const { return original().scanLinesAlignment(); }
std::int32_t WzGiRasterImageWrapper::imageSource() const { return original().imageSource(); }
WzString WzGiRasterImageWrapper::sourceFileName() const { return original().sourceFileName(); }
std::int32_t WzGiRasterImageWrapper::transparencyMode() const { return original().transparencyMode(); }

std::uint32_t WzGiRasterImageWrapper::supportedParams() const
{
    const WzSmartPtr<WzGiRasterImageParam> p = originalParams();
    // 0 makes changeImageSource put a wrapper around this one, since the setters below would drop
    // the value.
    return p ? p->supportedParams() : 0u;
}
void WzGiRasterImageWrapper::setImageSource(std::int32_t source)
{
    // The value is stored in the held image, so other holders of that image see it too; without
    // stored parameters the call does nothing.
    if (const WzSmartPtr<WzGiRasterImageParam> p = originalParams()) p->setImageSource(source);
}
void WzGiRasterImageWrapper::setSourceFileName(const WzString& fileName)
{
    if (const WzSmartPtr<WzGiRasterImageParam> p = originalParams()) p->setSourceFileName(fileName);
}
void WzGiRasterImageWrapper::setTransparencyMode(std::int32_t mode)
{
    if (const WzSmartPtr<WzGiRasterImageParam> p = originalParams()) p->setTransparencyMode(mode);
}

WzRxObjectPtr WzGiRasterImageWrapper::cloneObject() const
{
    auto pCopy = WzRxObjectImpl<WzGiRasterImageWrapper>::createObject();
    // Changes to the clone's parameters must not reach this wrapper's image, so the clone gets an
    // image of its own.
    pCopy->setOriginal(cloneOriginal().get());
    return WzRxObjectPtr(pCopy.get());
}

// --- crop ------------------------------------------------------------------------------

void WzGiRasterImageCropWrapper::setCrop(const WzGiRasterImage* pImage, std::uint32_t x, std::uint32_t y,
                                         std::uint32_t width, std::uint32_t height)
{
    setOriginal(pImage);
    // Without an image the size is 0 by 0, so the crop comes out empty.
    const std::uint32_t w = pImage ? pImage->pixelWidth() : 0, h = pImage ? pImage->pixelHeight() : 0;
    // The start is cut to the image first, so that w - m_x cannot wrap below 0. In an image 100
    // wide, x = 90 and width = 20 give 10 columns; x = 150 gives m_x = 100 and none.
    m_x = std::min(x, w);
    m_y = std::min(y, h);
    // In 64 bits: x + width may pass the 32-bit range.
    m_width = std::uint64_t(m_x) + width >= w ? w - m_x : width;
    m_height = std::uint64_t(m_y) + height >= h ? h - m_y : height;
}

void WzGiRasterImageCropWrapper::scanLines(std::uint8_t* pDestination, std::uint32_t first,
                                           std::uint32_t count) const
{
    // An empty crop, a null destination or a start past the last line leaves the destination
    // untouched.
    if (!m_width || !m_height || !pDestination || first >= m_height) return;
    // Lines past the crop's height are not the crop's: never read below it.
    count = std::min<std::uint32_t>(count, m_height - first);
    const WzGiRasterImage& image = original();
    const std::uint64_t lineSize = scanLineSize();
    const std::uint64_t sourceSize = image.scanLineSize();
    // The first column as whole bytes p and remaining bits k: column 3 at 1 bit gives p = 0, k =
    // 3; column 10 at 4 bits is bit 40 and gives p = 5, k = 0.
    const std::uint64_t bitOffset = std::uint64_t(m_x) * image.colorDepth();
    const std::uint64_t p = bitOffset / 8;
    const unsigned k = unsigned(bitOffset % 8);
    // The crop's padded line may reach past the end of the source line; n counts the bytes that
    // really exist there.
    const std::uint64_t end = std::min(p + lineSize, sourceSize);
    const std::uint64_t n = end > p ? end - p : 0;
    std::vector<std::uint8_t> line;
    try
    {
        line.resize(std::size_t(sourceSize));
    }
    catch (const std::bad_alloc&)
    {
        throw WzError(eOutOfMemory);
    }
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // The source writes its full line, which may be longer than the crop's, so it goes to a
        // scratch line and not to the destination.
        image.scanLines(line.data(), first + i + m_y, 1);
        std::uint8_t* pOut = pDestination + std::uint64_t(i) * lineSize;
        // The bytes past n are never written below, so they must be cleared here.
        std::memset(pOut, 0, std::size_t(lineSize));
        if (k == 0)
        {
            if (n) std::memcpy(pOut, line.data() + p, std::size_t(n));
            continue;
        }
        // Each output byte joins the rest of one source byte with the start
        // of the next one on the same line.
        for (std::uint64_t j = 0; j < n; ++j)
        {
            // The last source byte has no follower; 0 stands in for it.
            const std::uint8_t next = p + j + 1 < sourceSize ? line[std::size_t(p + j + 1)] : 0;
            // Here k is 1 to 7. With k = 3 the low five bits of one byte move up and the top three
            // of the next fill the gap.
            pOut[j] = std::uint8_t((line[std::size_t(p + j)] << k) | (next >> (8 - k)));
        }
    }
}

const std::uint8_t* WzGiRasterImageCropWrapper::scanLinesPointer() const
{
    const WzGiRasterImage* pImage = wrappedImage();
    // A crop of full size must start at 0, 0, because setCrop keeps start plus size within the
    // image, so the image's own lines fit it. Any narrower or lower crop answers null and has to
    // be read through scanLines.
    if (!pImage || m_width != pImage->pixelWidth() || m_height != pImage->pixelHeight()) return nullptr;
    return pImage->scanLinesPointer();
}

WzRxObjectPtr WzGiRasterImageCropWrapper::cloneObject() const
{
    auto pCopy = WzRxObjectImpl<WzGiRasterImageCropWrapper>::createObject();
    pCopy->setOriginal(cloneOriginal().get());
    // The bounds are already cut to the image, so they are copied and setCrop is not run again.
    pCopy->m_x = m_x, pCopy->m_y = m_y, pCopy->m_width = m_width, pCopy->m_height = m_height;
    return WzRxObjectPtr(pCopy.get());
}

// --- source wrappers -------------------------------------------------------------------

WzRxObjectPtr WzGiRasterImageSourceWrapper::cloneObject() const
{
    auto pCopy = WzRxObjectImpl<WzGiRasterImageSourceWrapper>::createObject();
    // The source code lives in the wrapper, not in the held image, so it is handed over
    // separately.
    pCopy->setOriginal(cloneOriginal().get());
    pCopy->setSource(m_source);
    return WzRxObjectPtr(pCopy.get());
}

WzRxObjectPtr WzGiRasterImageSourceWithFileNameWrapper::cloneObject() const
{
    auto pCopy = WzRxObjectImpl<WzGiRasterImageSourceWithFileNameWrapper>::createObject();
    pCopy->setOriginal(cloneOriginal().get());
    pCopy->setSource(m_source, m_fileName);
    return WzRxObjectPtr(pCopy.get());
}
