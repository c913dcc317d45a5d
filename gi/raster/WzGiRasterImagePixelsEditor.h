#pragma once
// A pixel accessor whose pixels can be written, and which answers its scan
// lines from its own bytes (fetched on first demand).

#include "gi/raster/WzGiRasterImagePixelsAccessor.h"

class WzGiRasterImagePixelsEditor : public WzGiRasterImagePixelsAccessor
{
public:
    // WzError 5 past the rows.
    void scanLines(std::uint8_t* pDestination, std::uint32_t first, std::uint32_t count) const override;
    const std::uint8_t* scanLinesPointer() const override;
    WzRxObjectPtr cloneObject() const override;

    // Nothing outside the image; for 1 and 4 bits the other pixels of the
    // byte stay.
    void setPixelAt(std::int64_t column, std::int64_t row, std::uint32_t value) noexcept
    {
        writePixel(column, row, value);
    }
};
