/*
 * Turns image files, raster images, procedural textures and dither levels into 32-bit pixels and
 * hands them to a data object of the class the caller names. A load from a material map or a
 * texture is passed on to the loader for its kind. That loader asks the texture manager first, if
 * there is one, and on a hit takes over its data. Otherwise it creates new data, fills it and,
 * when the data says it is valid, stores it with the manager. The dither pattern uses no manager.
 */
#include "gi/texture/WzGiMaterialTextureEntryImpl.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "gi/WzGiContext.h"
#include "gi/WzGiRasterImageLoader.h"
#include "gi/raster/WzGiRasterImageBGRA32.h"
#include "gi/raster/WzGiRasterImageDesc.h"
#include "gi/raster/WzRasterConvertPE.h"
#include "gi/texture/WzGiMaterialTextureLoadPE.h"
#include "gi/texture/WzGiMaterialTextureManager.h"
#include "gi/texture/WzGiProceduralGenerator.h"
#include "gi/texture/WzGiProceduralGeneratorImpl.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzFileSearch.h"

namespace
{
// Row y, column x: the lowest pattern row (of 100) at which the pixel is white.
constexpr std::uint8_t kDitherThresholds[8][8] = {
    {2, 51, 14, 64, 5, 54, 17, 67},  {76, 27, 89, 39, 79, 30, 92, 42}, {20, 70, 8, 58, 23, 73, 11, 61},
    {95, 45, 82, 33, 98, 48, 86, 36}, {6, 56, 19, 68, 3, 53, 16, 65},  {81, 31, 93, 44, 78, 28, 90, 40},
    {25, 75, 13, 62, 22, 72, 9, 59},  {99, 50, 87, 37, 96, 47, 84, 34}};

// The size a texture may have: positive sides within the pixel cap.
bool textureSizeAllowed(std::int64_t width, std::int64_t height)
{
    // Both sides are tested for sign before the casts to unsigned. Callers pass 32-bit sizes, so
    // the product fits in 64 bits. The cap itself is allowed: 16384 x 16384 is exactly 2^28.
    return width > 0 && height > 0 && std::uint64_t(width) * std::uint64_t(height) <= kWzGiMaxTexturePixels;
}

// Tells whether the pixel bytes lie as blue, green, red, with or without a fourth byte, the order
// the copy loop in imageToData() reads. The format's own bit count must agree with the colour
// depth.
bool isBlueGreenRed(const WzGiRasterImage::PixelFormat& f, std::uint32_t depth)
{
    return f.blueOffset == 0 && f.numBlueBits == 8 && f.greenOffset == 8 && f.numGreenBits == 8 &&
           f.redOffset == 16 && f.numRedBits == 8 && (depth == 24 || depth == 32) && f.bitsPerPixel == depth;
}

// 1, 2, 4 or 8 bits per pixel with a palette of at most 2^bits entries.
bool isPaletteImage(const WzGiRasterImage& image)
{
    const std::uint32_t depth = image.colorDepth();
    // The upper bound keeps a palette within its indices: 4 bits allow 16 colours, and 8 bits
    // allow 256, which fills the table in imageToData(). An image without colours is no palette
    // image.
    return (depth == 1 || depth == 2 || depth == 4 || depth == 8) && image.numColors() > 0 &&
           image.numColors() <= (1u << depth);
}

// 0xFF, red, green, blue of a texture colour: a true colour's own, an
// index's table colour; other methods the fallback.
std::uint32_t proceduralColor(const WzGiTextureColor& color, std::uint32_t fallback)
{
    const WzCmEntityColor& c = color.m_color;
    switch (c.colorMethod())
    {
    // The mask drops the top byte, so alpha comes from the constant alone and the colour is
    // opaque.
    case WzCmEntityColor::kByColor: return 0xFF000000u | (c.color() & 0xFFFFFFu);
    case WzCmEntityColor::kByACI:
    case WzCmEntityColor::kLayerFrozen:
        return 0xFF000000u | WzCmEntityColor::indexToRgb(std::uint8_t(c.colorIndex() & 0xFF));
    default: return 0xFF000000u | fallback;
    }
}

WzGiRasterImagePtr textureImageOfFile(const WzString& fileName, WzGiContext* pContext)
{
    WzSmartPtr<WzGiRasterImageLoader> pLoader;
    if (WzGiRasterImageLoader::desc()) pLoader = createInstance<WzGiRasterImageLoader>();
    // Also reached when the class is there but its creation gave nothing, so a loader is at hand
    // either way.
    if (!pLoader) pLoader = WzRxObjectImpl<WzGiRasterImageLoader>::createObject();
    return pLoader->load(fileName, pContext, kTextureMapFile);
}
}  // namespace

WzRxObjectPtr wzGiCreateMaterialTextureEntry()
{
    return rxCreateCounted<WzGiMaterialTextureEntryImpl>();
}

void WzGiMaterialTextureEntryImpl::setTextureData(WzGiMaterialTextureData* pData)
{
    // Nothing changes when the entry already holds this data.
    if (pData == m_pData.get()) return;
    m_pData = WzGiMaterialTextureDataPtr(pData);
}

WzGiMaterialTextureData* WzGiMaterialTextureEntryImpl::createData(const WzRxClass* pDataClass)
{
    // Without a class the data held before stays in place. Once an object is made it replaces that
    // data, even if the load that asked for it fails later.
    if (!pDataClass) return nullptr;
    const WzRxObjectPtr pObject = rxCreateObjectOf(pDataClass);
    if (!pObject) return nullptr;
    setTextureData(checkedCast<WzGiMaterialTextureData>(pObject.get()).get());
    return m_pData.get();
}

bool WzGiMaterialTextureEntryImpl::imageToData(TextureDeviceInfo info, const WzGiRasterImage& image)
{
    const std::uint32_t w = image.pixelWidth(), h = image.pixelHeight();
    // Size and target are checked first, so no conversion or allocation is done for an image that
    // cannot be kept.
    if (!textureSizeAllowed(w, h) || !m_pData) return false;
    WzGiRasterImagePtr pPixels;
    // With the raster processor, other layouts are brought to 32-bit blue-green-red-alpha and
    // palettes are resolved to colours, so the copy below has few layouts to know.
    if (hasProtocol<WzRasterConvertPE>(&image))
    {
        const WzSmartPtr<WzGiRasterImageDesc> pTarget = WzGiRasterImageDesc::create(w, h);
        pTarget->setColorDepth(32);
        pTarget->pixelFormatRef() = WzGiRasterImageBGRA32::bgraFormat();
        WzRasterConvertSettings settings;
        settings.paletteToColors = true;
        settings.pDescription = pTarget.get();
        pPixels = convertRasterImage(&image, settings);
    }
    else if (isBlueGreenRed(image.pixelFormat(), image.colorDepth()) || isPaletteImage(image))
    {
        // Without the raster processor, images in blue-green-red order and
        // palette images are taken as they are.
        pPixels = WzGiRasterImagePtr(const_cast<WzGiRasterImage*>(&image));
    }
    // The loops below run over w and h of the source image, so a converted image of another size
    // would be read outside its rows.
    if (!pPixels || pPixels->pixelWidth() != w || pPixels->pixelHeight() != h) return false;
    const std::uint32_t depth = pPixels->colorDepth();
    const bool palette = isPaletteImage(*pPixels);
    if (depth != 24 && depth != 32 && !palette) return false;
    // All 256 places start as 0, so an index past the palette's end gives transparent black: with
    // 10 colours at 4 bits, index 12 reads 0.
    std::uint32_t colors[256] = {};
    if (palette)
        for (std::uint32_t i = 0; i < pPixels->numColors() && i < 256; ++i)
        {
            // Palette entries answer red in the low byte.
            const std::uint32_t c = pPixels->color(i);
            // Swaps red and blue to match the output: 0x0000FF, pure red in the palette, becomes
            // 0xFFFF0000.
            colors[i] = 0xFF000000u | (c & 0xFFu) << 16 | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
        }
    // A row must hold all its pixels, or the copy would run past it. Ten pixels of 4 bits need 40
    // bits, so at least 5 bytes; longer, padded rows are fine.
    const std::uint64_t line = pPixels->scanLineSize();
    if (line * 8 < std::uint64_t(w) * depth) return false;
    std::vector<std::uint32_t> out;
    std::vector<std::uint8_t> row;
    try
    {
        out.resize(std::size_t(std::uint64_t(w) * h));
        row.resize(std::size_t(line));
    }
    catch (const std::bad_alloc&)
    {
        // Callers get the library's own error instead of the standard one.
        throw WzError(eOutOfMemory);
    }
    // When the image gives no pointer to its rows, each one is fetched into the row buffer just
    // before it is read.
    const std::uint8_t* pDirect = pPixels->scanLinesPointer();
    for (std::uint32_t y = 0; y < h; ++y)
    {
        const std::uint8_t* pRow = pDirect ? pDirect + line * y : row.data();
        if (!pDirect) pPixels->scanLines(row.data(), y, 1);
        for (std::uint32_t x = 0; x < w; ++x)
        {
            if (palette)
            {
                const std::uint64_t bit = std::uint64_t(x) * depth;
                // The leftmost pixel sits in the highest bits of a byte. At 4 bits, x = 3 starts
                // at bit 12: byte 1, shift 8 - 4 - 4 = 0, so the low half of that byte.
                const std::uint32_t index = (pRow[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1u);
                out[std::size_t(std::uint64_t(w) * y + x)] = colors[index];
                continue;
            }
            const std::uint8_t* p = pRow + std::uint64_t(x) * (depth / 8);
            // Only 32-bit pixels carry alpha; 24-bit ones become opaque. Blue ends in the low byte
            // and alpha in the high one.
            const std::uint32_t alpha = depth == 32 ? p[3] : 0xFFu;
            out[std::size_t(std::uint64_t(w) * y + x)] = p[0] | p[1] << 8 | p[2] << 16 | alpha << 24;
        }
    }
    // The view points into a local buffer, so the data has to take its pixels before the call
    // returns.
    m_pData->setTextureData(std::move(info), BgraImageView{out.data(), w, h});
    return true;
}

bool WzGiMaterialTextureEntryImpl::loadFromFile(TextureDeviceInfo info, const WzRxClass* pDataClass,
                                                WzGiContext* pContext, const WzString& fileName,
                                                WzGiMaterialTextureManager* pManager)
{
    if (fileName.isEmpty()) return false;
    // The manager gets a copy of info, since the record is still needed below when it has nothing
    // to give. A hit sends no notices from here.
    if (pManager)
        if (const WzGiMaterialTextureDataPtr pData = pManager->loadByFileName(info, pDataClass, pContext, this, fileName))
        {
            setTextureData(pData.get());
            return true;
        }
    if (!createData(pDataClass)) return false;
    WzDbDatabase* pDatabase = pContext ? pContext->database() : nullptr;
    // The notices are optional: without the extension the load runs the same way. The database
    // passed to them is null when there is no context.
    const WzSmartPtr<WzGiMaterialTextureLoadPE> pNotices = tryCast<WzGiMaterialTextureLoadPE>(this);
    if (pNotices) pNotices->startTextureLoading(fileName, pDatabase);
    const WzGiRasterImagePtr pImage = textureImageOfFile(fileName, pContext);
    if (!pImage)
    {
        if (pNotices) pNotices->textureLoadingFailed(fileName, pDatabase);
        return false;
    }
    // Sent once the file has given an image, before its pixels are converted.
    if (pNotices) pNotices->textureLoaded(fileName, pDatabase);
    imageToData(std::move(info), *pImage);
    if (pManager && isValid()) pManager->storeByFileName(fileName, m_pData.get());
    // The data object has the last word on success, and the same test decides whether the manager
    // gets it.
    return isValid();
}

bool WzGiMaterialTextureEntryImpl::loadFromTexture(TextureDeviceInfo info, const WzRxClass* pDataClass,
                                                   WzGiContext* pContext, const WzGiMaterialTexture* pTexture,
                                                   WzGiMaterialTextureManager* pManager)
{
    if (!pTexture) return false;
    // Procedural and file textures go on before the manager is asked here, because their loaders
    // ask it themselves, the file loader by file name and not by texture.
    if (const WzSmartPtr<WzGiProceduralTexture> pProcedural = tryCast<WzGiProceduralTexture>(pTexture))
        return loadProcedural(std::move(info), pDataClass, *pProcedural, pManager, pContext);
    if (const WzSmartPtr<WzGiImageFileTexture> pFile = tryCast<WzGiImageFileTexture>(pTexture))
        return loadFromFile(std::move(info), pDataClass, pContext, pFile->sourceFileName(), pManager);
    const WzSmartPtr<WzGiRasterImageTexture> pRaster = tryCast<WzGiRasterImageTexture>(pTexture);
    if (!pRaster) return false;
    if (pManager)
        if (const WzGiMaterialTextureDataPtr pData = pManager->loadByTexture(info, pDataClass, pContext, this, pTexture))
        {
            setTextureData(pData.get());
            return true;
        }
    if (!createData(pDataClass)) return false;
    const WzGiRasterImage* pImage = pRaster->rasterImage();
    if (!pImage) return false;
    imageToData(std::move(info), *pImage);
    if (pManager && isValid()) pManager->storeByTexture(pTexture, m_pData.get());
    return isValid();
}

bool WzGiMaterialTextureEntryImpl::loadProcedural(TextureDeviceInfo info, const WzRxClass* pDataClass,
                                                  const WzGiProceduralTexture& texture,
                                                  WzGiMaterialTextureManager* pManager, WzGiContext* pContext)
{
    if (pManager)
        if (const WzGiMaterialTextureDataPtr pData = pManager->loadByTexture(info, pDataClass, pContext, this, &texture))
        {
            setTextureData(pData.get());
            return true;
        }
    if (!createData(pDataClass)) return false;
    // Width and height are set freely by callers, so zero, negative or too large sizes are stopped
    // here, before the casts to unsigned.
    if (!textureSizeAllowed(m_width, m_height)) return false;
    WzGiProceduralGeneratorPtr pGenerator;
    if (WzGiProceduralGenerator::desc()) pGenerator = createInstance<WzGiProceduralGenerator>();
    if (!pGenerator) pGenerator = WzRxObjectImpl<WzGiProceduralGeneratorImpl, WzGiProceduralGenerator>::createObject();
    std::vector<std::uint32_t> pixels;
    try
    {
        pixels.resize(std::size_t(std::uint64_t(m_width) * std::uint64_t(m_height)));
    }
    catch (const std::bad_alloc&)
    {
        throw WzError(eOutOfMemory);
    }
    const BgraImageView view{pixels.data(), std::uint32_t(m_width), std::uint32_t(m_height)};
    // An extension gets the first try at any procedural texture. Only when it declines are wood
    // and marble generated here; other kinds then fail.
    bool generated = pGenerator->generateByExtension(&texture, view, m_patternScale);
    if (!generated)
    {
        if (const WzSmartPtr<WzGiWoodTexture> pWood = tryCast<WzGiWoodTexture>(&texture))
        {
            // A colour whose method has no direct value falls back to black for the first and
            // white for the second, so the grain still shows. Marble does the same.
            pGenerator->generateWood(proceduralColor(pWood->color1(), 0x000000u),
                                     proceduralColor(pWood->color2(), 0xFFFFFFu), pWood->woodParam1(),
                                     pWood->woodParam2(), pWood->woodParam3(), view, m_patternScale);
            generated = true;
        }
        else if (const WzSmartPtr<WzGiMarbleTexture> pMarble = tryCast<WzGiMarbleTexture>(&texture))
        {
            pGenerator->generateMarble(proceduralColor(pMarble->color1(), 0x000000u),
                                       proceduralColor(pMarble->color2(), 0xFFFFFFu), pMarble->marbleParam1(),
                                       pMarble->marbleParam2(), view, m_patternScale);
            generated = true;
        }
    }
    if (!generated) return false;
    m_pData->setTextureData(std::move(info), view);
    if (pManager && isValid()) pManager->storeByTexture(&texture, m_pData.get());
    return isValid();
}

bool WzGiMaterialTextureEntryImpl::loadFromMaterialMap(TextureDeviceInfo info, const WzRxClass* pDataClass,
                                                       WzGiContext* pContext, const WzGiMaterialMapRecord& map,
                                                       WzGiMaterialTextureManager* pManager)
{
    // The source is checked before the texture, so a map of another source loads nothing even if
    // it carries one. A texture present wins over the file name.
    if (map.m_source != WzGiMaterialMapRecord::kFile && map.m_source != WzGiMaterialMapRecord::kProcedural)
        return false;
    if (map.m_pTexture) return loadFromTexture(std::move(info), pDataClass, pContext, map.m_pTexture.get(), pManager);
    if (map.m_source == WzGiMaterialMapRecord::kFile && !map.m_fileName.isEmpty())
        return loadFromFile(std::move(info), pDataClass, pContext, map.m_fileName, pManager);
    return false;
}

bool WzGiMaterialTextureEntryImpl::makeDitherPatternTexture(TextureDeviceInfo info, const WzRxClass* pDataClass,
                                                            WzGiContext*, double level)
{
    if (!createData(pDataClass)) return false;
    // Clamped before any conversion; a NaN level counts as 0.
    double row = 3.0 - std::trunc((std::isnan(level) ? 0.0 : level) * -100.0);
    // Level 0 gives row 3, 0.5 gives 53, and 1 gives 103, cut to 99, where every pixel is white.
    // Below row 2 all are black. The clamp also makes the conversion to int defined for huge or
    // infinite levels.
    row = std::fmin(std::fmax(row, 0.0), 99.0);
    const int rowIndex = int(row);
    std::uint32_t pixels[64];
    // Black pixels are written as 0, so their alpha is 0 too, while white ones are opaque.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) pixels[y * 8 + x] = rowIndex >= kDitherThresholds[y][x] ? 0xFFFFFFFFu : 0u;
    m_pData->setTextureData(std::move(info), BgraImageView{pixels, 8, 8});
    return isValid();
}
