/*
 * Makes one text style per distinct W2D font and keeps which one is current. selectW2dFont looks
 * the font up in entryOf and only on a miss adds a style, measures it and stores the height ratio
 * by which textHeightFor later divides. currentFont and the values of entryOf are indexes into
 * fontEntries, so entries may only be added at the end until clear empties all of them together.
 * The drawing's own TEXTSTYLE is changed by storeCurrentStyle alone, not at each font.
 */
#include "dwfimport/w2d/W2dFontTable.h"

#include <algorithm>
#include <cmath>

#include "database/registry/WzDbClassTree.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "dwfimport/DwfImporter.h"
#include "gi/WzGiTextStyle.h"
#include "render/text/WzFont.h"

namespace HV_DWF_IMPORT {
namespace {

// Radians per W2D angle unit, with 65536 units to the full turn: 16384 is pi/2.
constexpr double kW2dFontTurn = 2.0 * 3.14159265358979323846 / 65536.0;

WzString w2dFontText(const std::u16string& text) { return WzString(text.c_str(), static_cast<int>(text.size())); }

// W2D font height per text-style height, from the metrics of the style's
// font: (height - internal leading) / ascent. A font without metrics (no
// ascent, or a ratio that is no positive number) counts as 1.
double w2dHeightRatio(const WzDbObjectId& styleId)
{
    WzGiTextStyle style;
    if (!fillGiTextStyleFromId(styleId, style)) return 1.0;
    const WzFont* pFont = dynamic_cast<const WzFont*>(style.loadedFont().get());
    if (!pFont) return 1.0;
    const double ascent = pFont->heightAbove();
    // Written as a negated test so that a NaN ascent also counts as 1.
    if (!(ascent > 0.0) || !std::isfinite(ascent)) return 1.0;
    // With a full height of 1.2, a leading of 0.2 and an ascent of 0.8 the ratio is 1.25.
    const double ratio = (pFont->fullHeight() - pFont->leadingWithin()) / ascent;
    return ratio > 0.0 && std::isfinite(ratio) ? ratio : 1.0;
}

} // namespace

void W2dFontTable::selectW2dFont(DwfImporter& importer, const DwfKit::DwfKitFont& font)
{
    WzDbDatabase* pDb = importer.database.get();
    if (!pDb) return;
    // Fonts are told apart by the typeface they draw with: one W2D name that
    // two sheets map to their own embedded faces makes two styles.
    std::u16string typeface = font.name;
    if (!importer.dwfxInput)
    {
        const auto mapped = importer.embeddedFontNames.find(typeface);
        if (mapped != importer.embeddedFontNames.end()) typeface = mapped->second;
    }
    // Height, width and slant are not in the key: fonts that differ only there share the style
    // made for the first of them.
    const auto key = std::make_tuple(typeface, font.bold, font.italic, font.flags);
    const auto found = entryOf.find(key);
    if (found != entryOf.end())
    {
        currentFont = static_cast<std::int32_t>(found->second);
        return;
    }
    // When no record is left, the font selected before stays current.
    if (!importer.takeRecord()) return;
    const WzSmartPtr<WzDbSymbolTable> pTable =
        checkedCast<WzDbSymbolTable>(pDb->textStyleTableId().openOrThrow(WzDb::kForWrite).get());
    const WzSmartPtr<WzDbTextStyleTableRecord> pStyle =
        checkedCast<WzDbTextStyleTableRecord>(wzDbCreate_AcDbTextStyleTableRecord().get());
    WzString name;
    // From the number of entries up; the numbers tried before are taken.
    for (std::int64_t n = std::max(std::int64_t(fontEntries.size()), nextStyleNumber);; ++n)
    {
        // With two entries and nothing tried yet the first name is "style2"; if the drawing has
        // it, "style3" follows and nextStyleNumber becomes 4.
        name = WzString().format(u"style%lld", static_cast<long long>(n));
        nextStyleNumber = n + 1;
        if (!pTable->has(name)) break;
    }
    pStyle->setName(name);
    pStyle->setIsShapeFile(false);
    // Added to the table before it is measured, since w2dHeightRatio finds the style by its id.
    const WzDbObjectId styleId = pTable->add(pStyle.get());
    W2dFontEntry entry{font, styleId, 1.0};

    pStyle->setFont(w2dFontText(typeface), font.bold != 0, font.italic != 0, font.charset, font.pitch | font.family);

    const double h = double(font.height) * importer.paperMapping.scale;
    // The style stands at height 100 only while the ratio is measured; one of the two branches
    // below replaces it.
    pStyle->setTextHeight(100.0);
    entry.heightRatio = w2dHeightRatio(styleId);
    // A paper height of 12 with a ratio of 1.25 gives a style height of 9.6. A zero, negative or
    // infinite result stores 0 instead.
    if (std::isfinite(h / entry.heightRatio) && h / entry.heightRatio > 0.0)
        pStyle->setTextHeight(h / entry.heightRatio);
    else
        pStyle->setTextHeight(0.0);
    if ((font.flags & DwfKit::DwfKitFont::kPlaceByBounds) == 0)
    {
        // A width scale of 1024 is factor 1, so 512 gives 0.5. Fonts placed by their bounds skip
        // this block and keep the new style's defaults.
        pStyle->setWidthFactor(double(font.widthScale) / 1024.0);
        pStyle->setObliquingAngle(double(font.oblique) * kW2dFontTurn);
        pStyle->setIsVertical((font.flags & DwfKit::DwfKitFont::kVertical) != 0);
        pStyle->setBackwards((font.flags & DwfKit::DwfKitFont::kBackward) != 0);
        pStyle->setUpsideDown((font.flags & DwfKit::DwfKitFont::kUpsideDown) != 0);
    }
    // The size before the push is the index the new entry gets, so this line must stay ahead of
    // push_back.
    entryOf.emplace(key, fontEntries.size());
    fontEntries.push_back(entry);
    currentFont = static_cast<std::int32_t>(fontEntries.size() - 1);
}

WzDbObjectId W2dFontTable::currentStyle(const DwfImporter& importer) const
{
    if (currentFont >= 0 && std::size_t(currentFont) < fontEntries.size())
        return fontEntries[std::size_t(currentFont)].styleId;
    return importer.database ? importer.database->getTEXTSTYLE() : WzDbObjectId();
}

void W2dFontTable::storeCurrentStyle(const DwfImporter& importer) const
{
    WzDbDatabase* pDb = importer.database.get();
    // Before any font has been selected, the drawing keeps its TEXTSTYLE.
    if (!pDb || currentFont < 0) return;
    const WzDbObjectId styleId = currentStyle(importer);
    if (!styleId.isNull() && pDb->getTEXTSTYLE() != styleId) pDb->setTEXTSTYLE(styleId);
}

double W2dFontTable::textHeightFor(const DwfImporter& importer, double logicalHeight) const
{
    const double h = importer.paperMapping.scaleToPaper(logicalHeight);
    // Without a current font there is no ratio, and the paper height is used as it is.
    if (currentFont < 0 || std::size_t(currentFont) >= fontEntries.size()) return h;
    return h / fontEntries[std::size_t(currentFont)].heightRatio;
}

} // namespace HV_DWF_IMPORT
