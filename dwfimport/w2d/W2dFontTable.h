#pragma once
// The fonts of the W2D reader: one text style per distinct font (name, bold,
// italic and flags), with the ratio of the W2D font height to the style's
// text height, and which one is current (-1 for none).

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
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
    // Above the last number a "style" name was tried with: a drawing that has
    // many such names is not searched through again for each new font.
    std::int64_t nextStyleNumber = 0;
    // The entry of each typeface (the W2D name, or the embedded face it
    // maps to), bold, italic and flags (the fonts that share a style), so
    // that a stream of many fonts finds its own at once.
    std::map<std::tuple<std::u16string, std::uint8_t, std::uint8_t, std::uint32_t>, std::size_t> entryOf;

    void reset() noexcept { currentFont = -1; }
    // The import's start: the styles of another drawing are forgotten.
    void clear() noexcept
    {
        fontEntries.clear();
        entryOf.clear();
        nextStyleNumber = 0;
        currentFont = -1;
    }
    // The font's text style becomes the current one (made when new).
    void selectW2dFont(DwfImporter& importer, const DwfKit::DwfKitFont& font);
    // The current font's style; the drawing's TEXTSTYLE before any font.
    WzDbObjectId currentStyle(const DwfImporter& importer) const;
    // TEXTSTYLE becomes the current font's style, once the stream is read
    // (each setting of it looks through the whole table).
    void storeCurrentStyle(const DwfImporter& importer) const;
    // A logical height as the text height of the current style.
    double textHeightFor(const DwfImporter& importer, double logicalHeight) const;
};

} // namespace HV_DWF_IMPORT
