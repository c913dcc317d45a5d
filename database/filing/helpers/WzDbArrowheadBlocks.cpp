// The table of standard arrowheads and the blocks made from it.

#include "database/filing/helpers/WzDbArrowheadBlocks.h"

#include <initializer_list>

#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbCircle.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPolyline.h"
#include "database/meshes/WzDbSolid.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "database/text/WzDbBlockBegin.h"
#include "database/text/WzDbBlockEnd.h"
#include "geometry/base/WzGePoint2d.h"
#include "runtime/errors/WzError.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;

// One entity of an arrowhead, in block units.
struct ArrowPart
{
    enum Kind
    {
        kLine,
        kCircle,
        kArc,
        kPolyline,       // open lightweight polyline
        kClosedPolyline,
        kSolid,
    } kind;
    // A part lists only the numbers its kind needs and the rest become 0. A circle gives three, so
    // a[3] to a[7] are 0 and go unread.
    double a[8];  // line: x1 y1 x2 y2; circle: cx cy r; arc: cx cy r start end (degrees);
                  // polyline: width x1 y1 bulge1 x2 y2 bulge2; solid: four corners
};

struct Arrowhead
{
    // Starts with "_" in every row. The lookup relies on that when it skips the first character to
    // compare the bare name.
    const char16_t* name;
    // An initializer_list does not own its elements. The arrays behind these lists live as long as
    // kArrowheads, which is initialised in place at namespace scope; an Arrowhead filled by
    // assignment from a temporary list would be left pointing at nothing.
    std::initializer_list<ArrowPart> parts;
};

using P = ArrowPart;
// In the order names are compared; the decimals are the stored values.
const Arrowhead kArrowheads[] = {
    {u"_None", {}},
    {u"_Closed",
     {{P::kLine, {-1, 0.166667, 0, 0}},
      {P::kLine, {0, 0, -1, -0.166667}},
      {P::kLine, {-1, 0.166667, -1, -0.166667}},
      {P::kLine, {0, 0, -1, 0}}}},
    {u"_Dot", {{P::kClosedPolyline, {0.5, -0.25, 0, 1, 0.25, 0, 1}}, {P::kLine, {-0.5, 0, -1, 0}}}},
    {u"_ClosedBlank",
     {{P::kLine, {-1, 0.166667, 0, 0}}, {P::kLine, {0, 0, -1, -0.166667}}, {P::kLine, {-1, 0.166667, -1, -0.166667}}}},
    {u"_Oblique", {{P::kLine, {-0.5, -0.5, 0.5, 0.5}}}},
    {u"_ArchTick", {{P::kPolyline, {0.15, -0.5, -0.5, 0, 0.5, 0.5, 0}}}},
    {u"_Open", {{P::kLine, {-1, 0.166667, 0, 0}}, {P::kLine, {-1, -0.166667, 0, 0}}, {P::kLine, {0, 0, -1, 0}}}},
    {u"_Origin", {{P::kCircle, {0, 0, 0.5}}, {P::kLine, {0, 0, -1, 0}}}},
    {u"_Origin2", {{P::kCircle, {0, 0, 0.5}}, {P::kCircle, {0, 0, 0.25}}, {P::kLine, {-0.5, 0, -1, 0}}}},
    {u"_Open90", {{P::kLine, {-0.5, 0.5, 0, 0}}, {P::kLine, {0, 0, -0.5, -0.5}}, {P::kLine, {0, 0, -1, 0}}}},
    {u"_Open30", {{P::kLine, {-1, 0.267949, 0, 0}}, {P::kLine, {0, 0, -1, -0.267949}}, {P::kLine, {0, 0, -1, 0}}}},
    {u"_DotBlank", {{P::kCircle, {0, 0, 0.5}}, {P::kLine, {-0.5, 0, -1, 0}}}},
    {u"_DotSmall", {{P::kClosedPolyline, {0.5, -0.0625, 0, 1, 0.0625, 0, 1}}}},
    {u"_BoxFilled", {{P::kSolid, {-0.5, 0.5, 0.5, 0.5, -0.5, -0.5, 0.5, -0.5}}, {P::kLine, {-0.5, 0, -1, 0}}}},
    {u"_BoxBlank",
     {{P::kLine, {-0.5, -0.5, 0.5, -0.5}},
      {P::kLine, {0.5, -0.5, 0.5, 0.5}},
      {P::kLine, {0.5, 0.5, -0.5, 0.5}},
      {P::kLine, {-0.5, 0.5, -0.5, -0.5}},
      {P::kLine, {-0.5, 0, -1, 0}}}},
    {u"_DatumFilled", {{P::kSolid, {0, 0.57735, -1, 0, 0, -0.57735, 0, -0.57735}}}},
    {u"_DatumBlank",
     {{P::kLine, {0, 0.57735, -1, 0}}, {P::kLine, {-1, 0, 0, -0.57735}}, {P::kLine, {0, -0.57735, 0, 0.57735}}}},
    {u"_Integral",
     {{P::kArc, {0.444888, -0.091335, 0.45416667, 102, 168}}, {P::kArc, {-0.444888, 0.091335, 0.45416667, 282, 348}}}},
    {u"_Small", {{P::kCircle, {0, 0, 0.25}}}},
};

// Maps a part to the class that append will create for it. Both polyline kinds share one class, as
// they differ only in the closed flag.
WzDbClass::Id rowOf(ArrowPart::Kind kind)
{
    switch (kind)
    {
    case ArrowPart::kLine: return WzDbClass::AcDbLine;
    case ArrowPart::kCircle: return WzDbClass::AcDbCircle;
    case ArrowPart::kArc: return WzDbClass::AcDbArc;
    case ArrowPart::kPolyline:
    case ArrowPart::kClosedPolyline: return WzDbClass::AcDbPolyline;
    // Leaves the switch for the return below, which gives the function a result on every path.
    case ArrowPart::kSolid: break;
    }
    return WzDbClass::AcDbSolid;
}

// Whether the part can be made as its real class here.
bool canMake(const ArrowPart& part)
{
    // A class counts only when it is registered and is not a placeholder.
    // getOrCreateArrowheadBlock asks this for each part before it builds anything.
    const WzDbClass::Id row = rowOf(part.kind);
    return wzDbClassDesc(row) && !wzDbClassIsPlaceholder(row);
}

template <class T>
WzSmartPtr<T> makeOf(WzDbClass::Id row)
{
    // A class that is not registered throws here, before any object exists. The object made by
    // createObject is held by a temporary that lasts until the return value has been built.
    WzRxClass* pClass = wzDbClassDesc(row);
    if (!pClass) throw WzError(eNotInitializedYet);
    return checkedCast<T>(pClass->createObject().get());
}

// The table keeps arc angles in degrees while the arc setters take radians: 102 becomes about
// 1.7802.
double radians(double degrees) { return degrees * kPi / 180.0; }

// The builder of one block: ByBlock linetype and colour on every entity,
// ByBlock lineweight on lines, circles and arcs (polylines and solids keep
// theirs).
class ArrowheadBlockBuilder
{
public:
    ArrowheadBlockBuilder(WzDbDatabase* pDb) : m_pDb(pDb), m_byBlockLinetypeId(pDb->byBlockLinetypeId()) {}

    // Makes the record, adds it to the block table and then fills it. The id comes from the add,
    // and an arrow with no parts, such as "_None", still yields a block, an empty one.
    WzDbObjectId build(const Arrowhead& arrow)
    {
        const WzSmartPtr<WzDbSymbolTable> pTable =
            checkedCast<WzDbSymbolTable>(m_pDb->blockTableId().openOrThrow(WzDb::kForWrite).get());
        // Created and named before the add, so a failure up to this point leaves the table without
        // a new record.
        m_pBlock = makeOf<WzDbBlockTableRecord>(WzDbClass::AcDbBlockTableRecord);
        m_pBlock->setName(WzString(arrow.name));
        const WzDbObjectId id = pTable->add(m_pBlock.get());
        m_pBlock->openBlockBegin(WzDb::kForWrite);
        m_pBlock->openBlockEnd(WzDb::kForWrite);
        for (const ArrowPart& part : arrow.parts) append(part);
        return id;
    }

private:
    // The last step for every part: sets the shared properties and only then appends the entity.
    // It needs m_pBlock, which build sets first.
    void finish(WzDbEntity* pEntity, bool byBlockWeight)
    {
        pEntity->setLinetype(m_byBlockLinetypeId);
        pEntity->setColorIndex(0);
        if (byBlockWeight) pEntity->setLineWeight(-2);
        m_pBlock->appendEntity(pEntity);
    }

    void append(const ArrowPart& part)
    {
        const double* a = part.a;
        switch (part.kind)
        {
        case ArrowPart::kLine:
        {
            const WzSmartPtr<WzDbLine> p = makeOf<WzDbLine>(WzDbClass::AcDbLine);
            p->setStartPoint(WzGePoint3d(a[0], a[1], 0.0));
            p->setEndPoint(WzGePoint3d(a[2], a[3], 0.0));
            finish(p.get(), true);
            break;
        }
        case ArrowPart::kCircle:
        {
            const WzSmartPtr<WzDbCircle> p = makeOf<WzDbCircle>(WzDbClass::AcDbCircle);
            p->setCenter(WzGePoint3d(a[0], a[1], 0.0));
            p->setRadius(a[2]);
            finish(p.get(), true);
            break;
        }
        case ArrowPart::kArc:
        {
            const WzSmartPtr<WzDbArc> p = makeOf<WzDbArc>(WzDbClass::AcDbArc);
            p->setCenter(WzGePoint3d(a[0], a[1], 0.0));
            p->setRadius(a[2]);
            p->setStartAngle(radians(a[3]));
            p->setEndAngle(radians(a[4]));
            finish(p.get(), true);
            break;
        }
        case ArrowPart::kPolyline:
        case ArrowPart::kClosedPolyline:
        {
            const WzSmartPtr<WzDbPolyline> p = makeOf<WzDbPolyline>(WzDbClass::AcDbPolyline);
            // A bulge is the tangent of a quarter of the arc's angle, so 1 is a half circle.
            // "_Dot" joins (-0.25, 0) and (0.25, 0) by two half circles of radius 0.25; its width
            // of 0.5 reaches 0.25 to either side, which fills a disc of radius 0.5.
            p->addVertexAt(0, WzGePoint2d(a[1], a[2]), a[3]);
            p->addVertexAt(1, WzGePoint2d(a[4], a[5]), a[6]);
            p->setConstantWidth(a[0]);
            // Closing adds the segment from the second vertex back to the first, and the second
            // bulge shapes it. For an open polyline such as "_ArchTick" that bulge has no segment
            // to act on.
            p->setClosed(part.kind == ArrowPart::kClosedPolyline);
            finish(p.get(), false);
            break;
        }
        case ArrowPart::kSolid:
        {
            const WzSmartPtr<WzDbSolid> p = makeOf<WzDbSolid>(WzDbClass::AcDbSolid);
            // Uses all eight numbers, the last pair being a[6] and a[7]. Corners run in zigzag
            // order: "_BoxFilled" gives top left, top right, bottom left, bottom right.
            // "_DatumFilled" repeats its third corner as the fourth and so draws a triangle.
            for (std::uint16_t i = 0; i < 4; ++i) p->setPointAt(i, WzGePoint3d(a[2 * i], a[2 * i + 1], 0.0));
            finish(p.get(), false);
            break;
        }
        }
    }

    WzDbDatabase* m_pDb;
    WzDbObjectId m_byBlockLinetypeId;
    // The block being filled, replaced by each call of build.
    WzSmartPtr<WzDbBlockTableRecord> m_pBlock;
};

bool sameNameNoCase(const WzString& a, const char16_t* b) { return a.compareNoCase(WzString(b)) == 0; }
} // namespace

// The exact name wins over the one with the underscore: "Dot" looks for a block "Dot" first and
// for "_Dot" only if there is none. A name that already begins with "_" gets a single lookup.
WzDbObjectId findArrowheadBlock(const WzString& name, WzDbDatabase* pDb)
{
    if (!pDb) throw WzError(eNoDatabase);
    // Has to come before the first character is looked at below, since an empty name has none.
    if (name.isEmpty() || name == u".") return WzDbObjectId();
    WzDbObjectId id = blockIdByName(name, pDb);
    if (id.isNull() && name.chars()[0] != u'_') id = blockIdByName(WzString(u"_") + name, pDb);
    return id;
}

WzDbObjectId getOrCreateArrowheadBlock(const WzString& name, WzDbDatabase* pDb)
{
    const WzDbObjectId found = findArrowheadBlock(name, pDb);
    // A null result from findArrowheadBlock has two meanings. The name tests separate "no
    // arrowhead asked for", which ends here, from "block not there yet", which goes on to the
    // table.
    if (!found.isNull() || name.isEmpty() || name == u".") return found;
    for (const Arrowhead& arrow : kArrowheads)
    {
        // Tries the table name with and without its underscore, so "_DOT" and "dot" both reach
        // "_Dot". The new block takes its name from the table and not from the caller's spelling.
        if (!sameNameNoCase(name, arrow.name) && !sameNameNoCase(name, arrow.name + 1)) continue;
        // All parts are checked before the builder starts. Checking them one by one while building
        // could leave a half-filled block in the drawing.
        for (const ArrowPart& part : arrow.parts)
            if (!canMake(part)) return WzDbObjectId();
        ArrowheadBlockBuilder builder(pDb);
        return builder.build(arrow);
    }
    return WzDbObjectId();
}

WzString arrowheadDisplayName(const WzDbObjectId& blockId)
{
    if (blockId.isNull()) return WzString();
    WzString name = symbolRecordName(blockId);
    // Removes one underscore only, so a block named "__X" is shown as "_X".
    if (!name.isEmpty() && name.chars()[0] == u'_') name = name.mid(1);
    return name;
}

bool isTickArrowheadName(const WzString& name)
{
    // Prefixes come off from the outside in: "plan|_Oblique" becomes "_Oblique" and then
    // "Oblique", and "plan$0$_Small" is cut after its last "$". Searching from the end handles
    // nested prefixes in one step.
    WzString rest = name;
    int bar = rest.findLast(u'|');
    if (bar >= 0) rest = rest.mid(bar + 1);
    bar = rest.findLast(u'$');
    if (bar >= 0) rest = rest.mid(bar + 1);
    // The empty test guards names that end in "|" or "$", where nothing is left after the cut.
    // They match no tick and give false.
    if (!rest.isEmpty() && rest.chars()[0] == u'_') rest = rest.mid(1);
    for (const char16_t* tick : {u"None", u"Oblique", u"ArchTick", u"DotSmall", u"Integral", u"Small"})
        if (sameNameNoCase(rest, tick)) return true;
    return false;
}
