/*
 * Gives W2D renditions their linetypes and draws open point sets as lines or polylines.
 * linetypeFor reduces a rendition to one integer key, looks it up in `linetypes`, and only for a
 * new key finds or makes a table record, whose dashes w2dMakeLinetypePattern scales to drawing
 * units. Records and entities are made only after the importer's takeRecord agrees, so a spent
 * record budget yields a null id or no entity.
 */
#include "dwfimport/w2d/W2dLinetypeTable.h"

#include <cmath>

#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPolyline.h"
#include "database/symboltables/WzDbLinetypeTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "dwfimport/DwfImporter.h"
#include "dwfimport/toolkit/DwfKitRendition.h"

namespace HV_DWF_IMPORT {
namespace {

struct W2dStandardPattern
{
    // Relative lengths, dash and gap in turn starting with a dash; a dash of 0 is a dot. Only
    // their proportions count, as w2dMakeLinetypePattern rescales them.
    const char16_t* name;
    std::vector<std::int16_t> lengths;
};

// The standard W2D line patterns by key (0 to 35); keys 0 and 32 to 35 have
// no name or dashes of their own and draw continuous.
const W2dStandardPattern& w2dStandardPattern(std::int32_t key)
{
    // The position in this array is the key, 0 to 31, so entries may not be reordered or left out:
    // key 4 is Dash_Dot, key 23 ISO_Dot.
    static const W2dStandardPattern kPatterns[] = {
        {u"CONTINUOUS", {}},
        {u"CONTINUOUS", {}},
        {u"Dashed", {47, 12}},
        {u"Dotted", {0, 24}},
        {u"Dash_Dot", {36, 12, 0, 12}},
        {u"Short_Dash", {36, 72}},
        {u"Medium_Dash", {48, 48}},
        {u"Long_Dash", {72, 12}},
        {u"Short_Dash_X2", {36, 144}},
        {u"Medium_Dash_X2", {48, 72}},
        {u"Long_Dash_X2", {72, 24}},
        {u"Medium_Long_Dash", {64, 24}},
        {u"Medium_Dash_Short_Dash_Short_Dash", {36, 12, 24, 12, 24, 12}},
        {u"Long_Dash_Short_Dash", {72, 12, 24, 12}},
        {u"Long_Dash_Dot_Dot", {72, 12, 0, 12, 0, 12}},
        {u"Long_Dash_Dot", {72, 12, 0, 12}},
        {u"Medium_Dash_Dot_Short_Dash_Dot", {48, 12, 0, 12, 24, 12, 0, 12}},
        {u"Sparse_Dot", {0, 72}},
        {u"ISO_Dash", {47, 12}},
        {u"ISO_Dash_Space", {47, 71}},
        {u"ISO_Long_Dash_Dot", {94, 12, 0, 12}},
        {u"ISO_Long_Dash_Double_Dot", {94, 12, 0, 12, 0, 12}},
        {u"ISO_Long_Dash_Triple_Dot", {94, 12, 0, 12, 0, 12, 0, 12}},
        {u"ISO_Dot", {0, 79}},
        {u"ISO_Long_Dash_Short_Dash", {94, 12, 24, 12}},
        {u"ISO_Long_Dash_Double_Short_Dash", {94, 12, 24, 12, 24, 12}},
        {u"ISO_Dash_Dot", {47, 12, 0, 12}},
        {u"ISO_Double_Dash_Dot", {47, 12, 47, 12, 0, 12}},
        {u"ISO_Dash_Double_Dot", {47, 12, 0, 12, 0, 12}},
        {u"ISO_Double_Dash_Double_Dot", {47, 12, 47, 12, 0, 12, 0, 12}},
        {u"ISO_Dash_Triple_Dot", {47, 12, 0, 12, 0, 12, 0, 12}},
        {u"ISO_Double_Dash_Triple_Dot", {47, 12, 47, 12, 0, 12, 0, 12, 0, 12}},
    };
    constexpr std::int32_t kCount = std::int32_t(sizeof(kPatterns) / sizeof(kPatterns[0]));
    return key >= 0 && key < kCount ? kPatterns[key] : kPatterns[1];
}

// The most dashes a linetype holds.
constexpr std::size_t kW2dMaxDashes = 127;

} // namespace

void w2dMakeLinetypePattern(WzDbLinetypeTableRecord& linetype, const std::vector<std::int16_t>& lengths,
                            double patternLength)
{
    // Written as a negated comparison so that NaN is turned away too. Returning here leaves the
    // record without dashes.
    if (!(patternLength > 0.0) || !std::isfinite(patternLength) || lengths.empty() || lengths.size() > kW2dMaxDashes)
        return;
    double sum = 0.0;
    for (std::int16_t l : lengths) sum += l;
    if (!(sum > 0.0)) return;
    linetype.setDashCount(static_cast<std::uint32_t>(lengths.size()));
    linetype.setPatternLength(patternLength);
    for (std::size_t j = 0; j < lengths.size(); ++j)
    {
        // Gaps are stored negative. Lengths 36, 12, 0, 12 add up to 60, so a patternLength of 30
        // gives 18, -6, 0, -6.
        const double dash = lengths[j] * patternLength / sum;
        linetype.setDashLengthAt(static_cast<std::uint32_t>(j), j % 2 == 1 ? -dash : dash);
    }
}

// The key alone decides which linetype is returned: the first rendition with a key fixes the dash
// sizes, and later ones share that record whatever their patternScale.
WzDbObjectId W2dLinetypeTable::linetypeFor(DwfImporter& importer, const DwfKit::DwfKitRendition& rendition)
{
    // A dashPattern of -1 means none is set; any other value takes precedence over linePattern.
    // Both kinds share one key range, split at kW2dFirstDashPattern.
    const bool dashed = rendition.dashPattern != -1;
    std::int32_t key = dashed ? rendition.dashPattern : rendition.linePattern;
    const double length = importer.paperMapping.scaleToPaper(rendition.patternScale);
    std::vector<std::int16_t> lengths = dashed ? rendition.dashLengths : std::vector<std::int16_t>{};
    // A pattern of no length, one whose dashes add up to nothing, and the
    // patterns without dashes of their own draw continuous.
    if (!(length > 0.0) || !std::isfinite(length)) key = 1;
    if (key >= kW2dFirstDashPattern)
    {
        double sum = 0.0;
        for (std::int16_t l : lengths) sum += l;
        // The same limit as kW2dMaxDashes. Without this test a longer list would get a "LineType"
        // record of its own that holds no dashes.
        if (!(sum > 0.0) || lengths.size() > 127) key = 1;
    }
    else if (key < 2 || key > 31)
    {
        // All continuous cases fold into key 1 before the lookup, so they share one map entry.
        key = 1;
    }
    const auto found = linetypes.find(key);
    // Looked up before takeRecord, so reusing a linetype costs no record.
    if (found != linetypes.end()) return found->second;
    WzDbDatabase* pDb = importer.database.get();
    if (!pDb) return WzDbObjectId();
    const WzSmartPtr<WzDbSymbolTable> pTable =
        checkedCast<WzDbSymbolTable>(pDb->linetypeTableId().openOrThrow(WzDb::kForWrite).get());
    WzDbObjectId id;
    if (key >= kW2dFirstDashPattern)
    {
        // Refusal returns before the map is written, so the null id is not remembered for this
        // key.
        if (!importer.takeRecord()) return WzDbObjectId();
        WzSmartPtr<WzDbLinetypeTableRecord> pLinetype = WzDbLinetypeTableRecord::createObject();
        w2dMakeLinetypePattern(*pLinetype, lengths, length);
        WzString name;
        // Names already in the table are skipped; nameCounter keeps its place for the next
        // pattern.
        do
            name = WzString().format(u"LineType%d", nameCounter++);
        while (pTable->has(name));
        pLinetype->setName(name);
        id = pTable->add(pLinetype.get());
    }
    else
    {
        const W2dStandardPattern& pattern = w2dStandardPattern(key);
        const WzString name(pattern.name);
        // A linetype of this name already in the drawing is used as it stands, with its own
        // dashes, and takes no record.
        if (pTable->has(name))
            id = pTable->getAt(name);
        else
        {
            if (!importer.takeRecord()) return WzDbObjectId();
            WzSmartPtr<WzDbLinetypeTableRecord> pLinetype = WzDbLinetypeTableRecord::createObject();
            w2dMakeLinetypePattern(*pLinetype, pattern.lengths, length);
            pLinetype->setName(name);
            id = pTable->add(pLinetype.get());
        }
    }
    linetypes[key] = id;
    return id;
}

void W2dLinetypeTable::makeLinesOrPolyline(DwfImporter& importer, const std::vector<DwfKit::DwfKitPoint>& points,
                                           const DwfKit::DwfKitRendition& rendition)
{
    // The empty test comes first, so an empty set uses up no record.
    if (points.empty() || !importer.takeRecord()) return;
    const W2dPaperMapping& mapping = importer.paperMapping;
    // With one point, front and back are the same, which gives a line of zero length.
    if (points.size() <= 2)
    {
        WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
        pLine->setStartPoint(mapping.toPaper(points.front().x, points.front().y));
        pLine->setEndPoint(mapping.toPaper(points.back().x, points.back().y));
        importer.entityContext.applyW2dProperties(pLine.get(), rendition);
        return;
    }
    WzSmartPtr<WzDbPolyline> pPolyline = WzDbPolyline::createObject();
    importer.entityContext.applyW2dProperties(pPolyline.get(), rendition);
    std::uint32_t i = 0;
    for (const DwfKit::DwfKitPoint& p : points)
    {
        // A matrix mapping may yield a z, but the polyline's vertices take x and y only.
        const WzGePoint3d q = mapping.toPaper(p.x, p.y);
        pPolyline->addVertexAt(i++, WzGePoint2d(q.x, q.y), 0.0, -1.0, -1.0);
    }
}

} // namespace HV_DWF_IMPORT
