#pragma once
// The fonts of the W2D reader: one text style per distinct font (name, bold,
// italic and flags), with the ratio of the W2D font height to the style's
// text height, and which one is current (-1 for none).

#include <cstdint>
#include <vector>

#include "dwfimport/toolkit/DwfKitFont.h"
#include "runtime/values/WzDbObjectId.h"

namespace HV_DWF_IMPORT {

class DwfImporter;

struct W2dFontEntry
{
    DwfKit::DwfKitFont font;
    WzDbObjectId styleId;
    double heightRatio = 1.0;
};

struct W2dFontTable
{
    std::vector<W2dFontEntry> fontEntries;
    std::int32_t currentFont = -1;

    void reset() noexcept { currentFont = -1; }
    // The import's start: the styles of another drawing are forgotten.
    void clear() noexcept
    {
        fontEntries.clear();
        currentFont = -1;
    }
    // The font's text style becomes the drawing's TEXTSTYLE (made when new).
    void selectW2dFont(DwfImporter& importer, const DwfKit::DwfKitFont& font);
    // A logical height as the text height of the current style.
    double textHeightFor(const DwfImporter& importer, double logicalHeight) const;
};

} // namespace HV_DWF_IMPORT
