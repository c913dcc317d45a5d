#pragma once
// A layout's preview in its two forms: the bitmap form (a 40-byte bitmap
// information header, its colour table and the rows, no file header) and a
// PNG file. Each conversion makes one form from the other through the raster
// services module, looked up by name each time; after a conversion exactly
// one form is held.

#include <cstdint>

#include "runtime/objects/WzArray.h"

// True when the bitmap form was made from the PNG form (which is then
// emptied). Without the module, or when the PNG does not load, false with
// the bitmap form empty and the PNG form as it was. WzError 63 when the
// module is of another class.
bool convertPreviewPngToBitmap(WzArray<std::uint8_t>& bitmap, WzArray<std::uint8_t>& png);

// True when the PNG form was made from the bitmap form (which is then
// emptied). A bitmap form whose header, sizes or depth do not describe a
// picture within the image caps gives false with both forms unchanged;
// without the module, or when the conversion fails, false with the PNG form
// empty and the bitmap form as it was. WzError 63 as above.
bool convertPreviewBitmapToPng(WzArray<std::uint8_t>& bitmap, WzArray<std::uint8_t>& png);
