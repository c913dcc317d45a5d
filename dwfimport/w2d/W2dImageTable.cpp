/*
 * Turns the bytes of an embedded image into a raster image definition in the drawing's image
 * dictionary and records what the save needs later. The bytes are decoded first, and the decoded
 * size is charged to a pixel budget shared by the whole import. When decoding fails or the budget
 * is short, the definition gets only its columns and rows.
 */
#include "dwfimport/w2d/W2dImageTable.h"

#include <new>

#include "database/objects/WzDbDictionary.h"
#include "database/raster/WzDbRasterImageDef.h"
#include "database/registry/WzDbDatabase.h"
#include "dwfimport/DwfEventReactor.h"
#include "gi/raster/WzGiRasterImageDesc.h"
#include "render/raster/HvRasterModule.h"

namespace HV_DWF_IMPORT {

W2dEmbeddedImage& W2dImageTable::makeEmbeddedImageDef(WzDbDatabase* pDb,
                                                      std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                                                      std::uint32_t columns, std::uint32_t rows, bool stableNames,
                                                      std::u16string extension, const std::u16string* pImageName)
{
    WzDbObjectId dictionaryId = WzDbRasterImageDef::imageDictionary(pDb);
    if (dictionaryId.isNull()) dictionaryId = WzDbRasterImageDef::createImageDictionary(pDb);
    const WzSmartPtr<WzDbDictionary> pDictionary =
        checkedCast<WzDbDictionary>(dictionaryId.openOrThrow(WzDb::kForWrite).get());
    WzString key;
    for (;;)
    {
        // The counter lives on between calls, so the search resumes after the last key given;
        // has() skips keys the drawing already held.
        key = WzString().format(u"Image%d", m_keyCounter++);
        if (!pDictionary->has(key)) break;
    }
    WzSmartPtr<WzDbRasterImageDef> pDef = WzDbRasterImageDef::createObject();
    // The decoder sees the bytes only through its capped entry point, and
    // not at all once the import's pixels are spent.
    WzSmartPtr<WzHvGiRasterImage> pImage;
    if (bytes && !bytes->empty() && pixelsDecoded < pixelLimit)
    {
        try
        {
            pImage = hvLoadImageFromMemory(bytes->data(), bytes->size());
        }
        catch (const std::bad_alloc&)
        {
            pImage = nullptr;
        }
    }
    if (pImage)
    {
        const std::uint64_t pixels = std::uint64_t(pImage->pixelWidth()) * pImage->pixelHeight();
        // The subtraction cannot wrap, since decoding ran only with pixelsDecoded below
        // pixelLimit. With 500000000 of 536870912 pixels spent, an image of 8000 by 8000
        // (64000000) is dropped and charges nothing, so a smaller one may still fit.
        if (pixels > pixelLimit - pixelsDecoded)
        {
            pImage = nullptr;
            m_pixelLimitReached = true;
        }
        else
        {
            pixelsDecoded += pixels;
        }
    }
    else if (bytes && !bytes->empty() && pixelsDecoded >= pixelLimit)
    {
        m_pixelLimitReached = true;
    }
    if (pImage)
        pDef->setImage(pImage.get());
    else
        pDef->setImage(WzGiRasterImageDesc::create(columns, rows).get());
    const WzDbObjectId id = pDictionary->setAt(key, pDef.get());
    W2dEmbeddedImage image;
    image.definitionId = id;
    image.extension = std::move(extension);
    if (pImageName)
        image.imageName = *pImageName;
    else if (stableNames)
        image.imageName.assign(key.chars(), static_cast<std::size_t>(key.getLength()));
    image.bytes = std::move(bytes);
    // Registration must come before the move below, which empties `image`.
    if (DwfEventReactor* pReactor = DwfEventReactor::reactorFor(pDb)) pReactor->registerImage(image);
    embedded.push_back(std::move(image));
    // The reference holds until `embedded` next grows or is reset.
    return embedded.back();
}

} // namespace HV_DWF_IMPORT
