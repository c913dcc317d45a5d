/*
 * Answers scan lines from the accessor's private bytes, calling fetchPixels first when there are
 * none yet, so that an override of it can fill them on demand.
 */
#include "gi/raster/WzGiRasterImagePixelsEditor.h"

#include <cstring>

#include "runtime/errors/WzError.h"
void WzGiRasterImagePixelsEditor::scanLines(std::uint8_t* pDestination, std::uint32_t first,
                                            std::uint32_t count) const
{
    if (!hasOwnBytes()) fetchPixels();
    // Added in 64 bits, since first + count may pass the 32-bit range.
    if (std::uint64_t(first) + count > pixelHeight()) throw WzError(eInvalidInput);
    const std::uint8_t* pData = pixelData();
    // An empty layout has no bytes to copy.
    if (!pData || !count) return;
    std::memcpy(pDestination, pData + std::uint64_t(first) * scanLineSize(), std::uint64_t(count) * scanLineSize());
}

const std::uint8_t* WzGiRasterImagePixelsEditor::scanLinesPointer() const
{
    if (!hasOwnBytes()) fetchPixels();
    return pixelData();
}

WzRxObjectPtr WzGiRasterImagePixelsEditor::cloneObject() const
{
    auto pClone = WzRxObjectImpl<WzGiRasterImagePixelsEditor>::createObject();
    pClone->setOriginal(wrappedImage());
    copyAccessorState(*pClone);
    return WzRxObjectPtr(pClone.get());
}
