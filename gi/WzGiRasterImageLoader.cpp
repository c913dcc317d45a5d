/*
 * Turns a file name into a raster image by finding a loading extension, running it and narrowing
 * the object it returns.
 */
#include "gi/WzGiRasterImageLoader.h"

#include "gi/WzGiContext.h"
#include "gi/WzGiRasterImageLoaderPE.h"
#include "runtime/text/WzString.h"

WzGiRasterImagePtr WzGiRasterImageLoader::load(const WzString& fileName, WzGiContext* pContext, std::int32_t hint)
{
    if (fileName.isEmpty()) return WzGiRasterImagePtr();
    WzSmartPtr<WzGiRasterImageLoaderPE> pExtension = tryCast<WzGiRasterImageLoaderPE>(this);
    // The context is asked only when the loader has no extension of its own, so the loader's one
    // wins when both exist.
    if (!pExtension && pContext) pExtension = tryCast<WzGiRasterImageLoaderPE>(pContext);
    if (!pExtension) return WzGiRasterImagePtr();
    const WzRxObjectPtr pLoaded =
        pExtension->loadImageFile(fileName, pContext ? reinterpret_cast<WzRxObject*>(pContext->database()) : nullptr,
                                  hint);
    // pLoaded holds the object during the cast; one that is not a raster image gives null.
    return tryCast<WzGiRasterImage>(pLoaded.get());
}

WzRxObjectPtr wzGiCreateRasterImageLoader()
{
    return rxCreateCounted<WzGiRasterImageLoader>();
}
