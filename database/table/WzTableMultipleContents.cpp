// Cells of several contents in the table's block: every content measured on
// its own, arranged stacked, side by side or flowing in lines inside a "*U"
// block, and one block reference to that block measured as the cell's
// content.

#include "database/table/WzTableMultipleContents.h"

#include <algorithm>
#include <cmath>

#include "database/blockref/WzDbBlockReference.h"
#include "database/mtext/WzDbMText.h"
#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/table/WzDbTable.h"
#include "database/table/WzDbTableImpl.h"
#include "database/tablevalues/WzValue.h"
#include "database/tablevalues/tabledata/WzDbTableContent.h"
#include "database/tablevalues/tabledata/WzLinkedTableRecords.h"
#include "database/text/WzDbAttribute.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/errors/WzError.h"

// Named apart: in a unity build the neighbours' own helpers share the
// translation unit.
namespace wz_multiple_contents
{
namespace
{
// Content layouts of a cell: 2 side by side, 4 stacked, any other flowing.
constexpr std::int32_t kSideBySide = 2;
constexpr std::int32_t kStacked = 4;

// Keeps a NaN or infinite number out of the sums and comparisons that follow; one such value from
// a margin or an extent would otherwise spread through every position computed after it.
double finiteOrZero(double v) { return std::isfinite(v) ? v : 0.0; }

// Yields null for a table that holds no content. The entry points below test for that and return
// early, so the casts and reads after the test can count on a content.
const WzDbTableContent* tableContentOf(const WzDbTable* pTable)
{
    return static_cast<const WzDbTableImpl*>(WzDbObjectImpl::getImpl(pTable))->content.get();
}

// Where a content lies across and down its line: the alignment's column
// (0 left, 1 centre, 2 right) and row (0 top, 1 middle, 2 bottom).
struct Placement
{
    std::int32_t column = 0;
    std::int32_t row = 0;
};

Placement placementOf(std::uint32_t alignment)
{
    // The range is tested before 1 is subtracted, because an unsigned 0 would wrap around to a
    // huge number. Anything outside 1 to 9 is placed top left. Alignment 6 gives column (6 - 1) %
    // 3 = 2 and row (6 - 1) / 3 = 1: right, middle.
    if (alignment < 1 || alignment > 9) return Placement{};
    return Placement{std::int32_t((alignment - 1) % 3), std::int32_t((alignment - 1) / 3)};
}

// The margins and spacings a cell of several contents reads (1 top, 2 left,
// 4 bottom, 8 right, 16 and 32 the spacings between contents).
struct CellMargins
{
    // Borrowed, not owned: the content must outlive this reader, which looks each margin up again
    // on every call.
    const WzDbTableContent* pContent;
    std::int32_t row, column;
    double operator()(std::uint32_t kind) const { return finiteOrZero(pContent->margin(row, column, kind)); }
};

// A scale of zero is the mark measureBlock leaves on a block whose size is still open. Its width
// and height are then the unscaled ones, and applyFitScale must run before they are used as room.
bool isAutoFit(const WzCellContentLayout& r) { return r.valid && std::fabs(r.scale) <= 1e-10; }

// Builds a real MText from the content's style, height, colour, rotation and alignment, lets it
// wrap at width w and reads back the size it takes. The same object becomes the record's entity,
// so what is measured is also what is placed later.
void measureText(const WzDbTable* pTable, const WzDbTableContent* pContent, std::int32_t row, std::int32_t column,
                 std::int32_t i, double w, WzCellContentLayout& out)
{
    WzDbDatabase* pDb = pTable->database();
    const CellMargins margin{pContent, row, column};
    const double t = finiteOrZero(pContent->textHeight(row, column, i));
    const WzString text = pContent->value(row, column, i).formattedText(pDb);
    if (text.isEmpty() || text.charAt(0) == 0)
    {
        // An empty text keeps the room of one line but gets no entity, and the invalid mark makes
        // the arrangements pass over it. With a text height of 0.18 and margins of 0.06 the height
        // is 0.24 + 0.12 = 0.36.
        out.valid = false;
        out.width = t + 2.0 * margin(2);
        out.height = t * 4.0 / 3.0 + 2.0 * margin(1);
        return;
    }
    const WzSmartPtr<WzDbMText> pText = WzDbMText::createObject();
    if (pDb) pText->applyDatabaseDefaults(pDb);
    const WzDbObjectId style = pContent->textStyle(row, column, i);
    if (!style.isNull()) pText->setTextStyle(style);
    // A height the text cannot take measures as the default cell text.
    pText->setTextHeight(std::isfinite(t) && t > 1e-10 ? t : 0.18);
    pText->setColor(pContent->contentColor(row, column, i));
    const double rotation = pContent->rotation(row, column, i);
    // The remainder brings the angle into the range from -pi to pi, so that 450 degrees is set as
    // 90. A rotation near zero or not finite leaves the text as it was created.
    if (std::isfinite(rotation) && std::fabs(rotation) > 1e-10) pText->setRotation(std::remainder(rotation, 2.0 * M_PI));
    const std::uint32_t a = pContent->alignment(row, column);
    // The attachment decides which point of the text its location means. The layouts below compute
    // that point from the same alignment, with the same fallback to top left, so the two have to
    // stay in step.
    pText->setAttachment(a >= 1 && a <= 9 ? int(a) : 1);
    pText->setWidth(std::max(0.0, finiteOrZero(w)));
    pText->setContents(text);
    out.height = finiteOrZero(pText->actualHeight());
    out.width = finiteOrZero(pText->actualWidth());
    // Must follow the two reads above, as it changes the width they were measured at. The frame
    // closes to the measured width plus a slack of 0.1, while out.width keeps the value without
    // the slack for the arrangement.
    pText->setWidth(out.width + 0.1);
    out.entity = WzSmartPtr<WzDbEntity>(pText.get());
    out.valid = true;
}

// The block a block content shows: null for none, for an object of another
// class, for the table's own block (which would show itself) and for a
// layout's block, which no reference may insert.
WzSmartPtr<WzDbBlockTableRecord> blockOfContent(const WzDbTable* pTable, const WzDbObjectId& id)
{
    // The table's own block is ruled out by its id alone, before anything is opened.
    if (id.isNull() || id == pTable->blockTableRecord()) return WzSmartPtr<WzDbBlockTableRecord>();
    const WzDbObjectPtr pObject = id.openOrThrow(WzDb::kForRead);
    WzSmartPtr<WzDbBlockTableRecord> pBlock(dynamic_cast<WzDbBlockTableRecord*>(pObject.get()));
    WzDbDatabase* pDb = pTable->database();
    if (pBlock && (pBlock->isLayout() || (pDb && (id == pDb->modelSpaceBlockId() || id == pDb->paperSpaceBlockId()))))
        return WzSmartPtr<WzDbBlockTableRecord>();
    return pBlock;
}

// The reference showing block content i at the origin, turned by the
// content's rotation about the block's origin and holding the block's
// attributes with the content's texts, and the extents of both (empty for a
// block of no extents); null for a content of no block.
WzSmartPtr<WzDbBlockReference> turnedBlockReference(const WzDbTable* pTable, const WzDbTableContent* pContent,
                                                    std::int32_t row, std::int32_t column, std::int32_t i,
                                                    WzGeExtents3d& box)
{
    // Cleared first, so that a caller reusing a box sees empty extents when the content turns out
    // to have no block.
    box = WzGeExtents3d();
    const WzDbObjectId id = pContent->blockTableRecordId(row, column, i);
    const WzSmartPtr<WzDbBlockTableRecord> pBlock = blockOfContent(pTable, id);
    if (!pBlock) return WzSmartPtr<WzDbBlockReference>();
    WzDbDatabase* pDb = pTable->database();
    const WzSmartPtr<WzDbBlockReference> pReference = WzDbBlockReference::createObject();
    if (pDb) pReference->applyDatabaseDefaults(pDb);
    pReference->setBlockTableRecord(id);
    // Measured before the reference is turned; the box is then turned by the same matrix. The
    // result encloses the turned box, not the turned drawing: a box of 2 x 1 at 45 degrees becomes
    // about 2.12 x 2.12.
    if (pReference->getGeomExtents(box) != eOk || !box.isValidExtents()) box = WzGeExtents3d();
    const WzGePoint3d origin = pBlock->origin();
    const double angle = pContent->rotation(row, column, i);
    const WzGeMatrix3d turn = WzGeMatrix3d::rotation(std::isfinite(angle) ? std::remainder(angle, 2.0 * M_PI) : 0.0,
                                                     WzGeVector3d::kZAxis, origin);
    if (box.isValidExtents()) box.transformBy(turn);
    pReference->transformBy(turn);
    if (pBlock->hasAttributeDefinitions())
    {
        // Moves the block's origin to the world origin, which puts the attributes, defined in
        // block coordinates, where the freshly created reference shows the block.
        const WzGeMatrix3d toOrigin = WzGeMatrix3d::translation(WzGePoint3d::kOrigin - origin);
        for (const WzDbObjectIteratorPtr it = pBlock->newIterator(true, true); !it->done(); it->step(true, true))
        {
            WzDbObjectPtr pEntity;
            // A definition that cannot be opened is passed over, so one bad entity does not cost
            // the cell its whole block.
            if (it->objectId().openObject(pEntity, WzDb::kForRead) != eOk) continue;
            const auto* pDefinition = dynamic_cast<const WzDbAttributeDefinition*>(pEntity.get());
            if (!pDefinition) continue;
            const WzSmartPtr<WzDbAttribute> pAttribute = WzDbAttribute::createObject();
            if (pDb) pAttribute->applyDatabaseDefaults(pDb);
            pAttribute->setAttributeFromBlock(pDefinition, toOrigin);
            // The text is looked up by the definition's object id, so two definitions with the
            // same tag still get their own values.
            pAttribute->setTextString(pContent->blockAttributeValue(row, column, i, it->objectId()));
            WzGeExtents3d extents;
            // The attribute is measured with its text set but before it is turned; its extents and
            // the attribute itself then take the same turn as the reference, which keeps all three
            // in one position.
            if (pAttribute->getGeomExtents(extents) == eOk && extents.isValidExtents())
            {
                extents.transformBy(turn);
                box.addExtents(extents);
            }
            pAttribute->transformBy(turn);
            pReference->appendAttribute(pAttribute.get());
        }
    }
    // A box of no finite size is none.
    if (box.isValidExtents() && !(std::isfinite(box.maxPoint().x - box.minPoint().x) &&
                                  std::isfinite(box.maxPoint().y - box.minPoint().y) &&
                                  std::isfinite(box.minPoint().z)))
        box = WzGeExtents3d();
    return pReference;
}

// Fills a record from the turned reference. The offset is the vector from the insertion point to
// the lower corner of the extents, which the layouts subtract to bring that corner to a wanted
// place.
void measureBlock(const WzDbTable* pTable, const WzDbTableContent* pContent, std::int32_t row, std::int32_t column,
                  std::int32_t i, WzCellContentLayout& out)
{
    WzGeExtents3d box;
    const WzSmartPtr<WzDbBlockReference> pReference = turnedBlockReference(pTable, pContent, row, column, i, box);
    if (!pReference)
    {
        // Just the size is set here; validity and entity stay as the caller had them, and the
        // layouts skip a record without an entity.
        out.height = out.width = 0.0;
        return;
    }
    const bool autoScale = pContent->contentOption(row, column, i);
    const double s = finiteOrZero(pContent->scale(row, column, i));
    const bool valid = box.isValidExtents();
    out.height = valid ? box.maxPoint().y - box.minPoint().y : 0.0;
    out.width = valid ? box.maxPoint().x - box.minPoint().x : 0.0;
    out.offset = valid ? box.minPoint() - WzGePoint3d::kOrigin : WzGeVector3d();
    out.entity = WzSmartPtr<WzDbEntity>(pReference.get());
    out.valid = true;
    if (autoScale)
    {
        // The room depends on the other contents, which are not all measured yet, so size and
        // offset stay unscaled and the zero defers the choice to the arrangement.
        out.scale = 0.0;
        return;
    }
    // Size and offset must be scaled together. A block 4 wide whose lower corner lies at x = 1
    // becomes, at scale 0.5, 2 wide with an offset of 0.5.
    out.height *= s;
    out.width *= s;
    out.offset *= s;
    out.scale = s;
}

// The scale of an automatically scaled block filling room x high; an extent
// too small to divide by leaves that direction at 1. Where the other
// contents leave no room the block keeps its own size: a scale of no size
// or below would lose it or turn it over.
double fitScale(double room, double high, const WzCellContentLayout& r)
{
    // The smaller of the two ratios wins, so the block fits in both directions without distortion.
    // A 3 x 4 block in a room of 6 x 2 gives 2 and 0.5, hence 0.5; a room of -1 ends at the
    // fallback of 1.
    const double sx = std::fabs(r.width) > 1e-10 ? room / r.width : 1.0;
    const double sy = std::fabs(r.height) > 1e-10 ? high / r.height : 1.0;
    const double s = std::min(sx, sy);
    return std::isfinite(s) && s > 1e-10 ? s : 1.0;
}

// An automatically scaled block takes its scale: its room and offset grow
// with it.
void applyFitScale(WzCellContentLayout& r, double s)
{
    // Works once per record, since it multiplies in place. The new scale is no longer zero, so
    // isAutoFit turns false and the layouts will not apply it again. The entity itself is not
    // touched until placeBlock.
    r.scale = s;
    r.height *= s;
    r.width *= s;
    r.offset *= s;
}

// The block of a content lands with its insertion point at the position
// given and at the record's scale. Its attributes follow: they were placed
// for the measured position and scale.
void placeBlock(const WzCellContentLayout& r, const WzGePoint3d& position)
{
    auto* pReference = dynamic_cast<WzDbBlockReference*>(r.entity.get());
    if (!pReference) throw WzError(eNotThatKindOfClass);
    const WzGePoint3d from = pReference->position();
    WzGeMatrix3d scaling;
    // The scaling is fixed on the insertion point and, standing on the right of the product, acts
    // before the translation. Swapped, a block going from 0 to 10 at scale 2 would land at 20.
    scaling.setToScaling(std::fabs(r.scale) > 1e-10 && std::isfinite(r.scale) ? r.scale : 1.0, from);
    pReference->transformBy(WzGeMatrix3d::translation(position - from) * scaling);
}

// The point given is the text's attachment point, not its lower left corner; callers have already
// moved it by half or all of the width and height as the alignment asks.
void placeText(const WzCellContentLayout& r, double x, double y)
{
    auto* pText = dynamic_cast<WzDbMText*>(r.entity.get());
    if (!pText) throw WzError(eNotThatKindOfClass);
    pText->setLocation(WzGePoint3d(x, y, 0.0));
}

bool isText(const WzCellContentLayout& r) { return dynamic_cast<WzDbMText*>(r.entity.get()) != nullptr; }

// Goes down from y = 0, the top edge of the next content. The first content with a width sets the
// reference width, and later ones are centred or set right against it, so the column's left edge
// is that first content's.
void layoutStacked(const CellMargins& margin, const Placement& at, double usableWidth, double room,
                   std::vector<WzCellContentLayout>& records)
{
    double y = 0.0;
    double reference = 0.0;
    const double gap = margin(32);
    for (WzCellContentLayout& r : records)
    {
        if (!r.valid || !r.entity) continue;
        if (isText(r))
        {
            double x = 0.0;
            // The first text has no reference yet and uses its own width, which puts its left edge
            // at x = 0. Behind a content 6 wide, a centred text is attached at x = 3.
            if (at.column == 1) x = reference != 0.0 ? reference / 2.0 : r.width / 2.0;
            if (at.column == 2) x = reference != 0.0 ? reference : r.width;
            const double ty = at.row == 0 ? y : at.row == 1 ? y - r.height / 2.0 : y - r.height;
            placeText(r, x, ty);
        }
        else
        {
            if (isAutoFit(r)) applyFitScale(r, fitScale(usableWidth, room, r));
            WzGeVector3d offset = r.offset;
            // Adding the height turns the offset of the lower corner into that of the upper edge,
            // so the block hangs from y. With a corner at y = 1, a height of 2 and y = -3, the
            // insertion point is -6 and the box runs from -5 to -3.
            offset.y += r.height;
            if (reference != 0.0 && at.column == 1) offset.x += (r.width - reference) / 2.0;
            if (reference != 0.0 && at.column == 2) offset.x += r.width - reference;
            placeBlock(r, WzGePoint3d(-offset.x, y - offset.y, -offset.z));
        }
        // Set after placing, so a content is not aligned to itself through this value. A content
        // of zero width leaves the reference open for the next one.
        if (reference == 0.0) reference = r.width;
        y -= r.height + gap;
    }
}

// Goes right from x = 0, the left edge of the next content. Here the reference is the height of
// the first content that has one, and the row of the alignment decides how later contents stand
// against it.
void layoutSideBySide(const CellMargins& margin, const Placement& at, double room, double usableHeight,
                      std::vector<WzCellContentLayout>& records)
{
    double x = 0.0;
    double reference = 0.0;
    const double gap = margin(16);
    for (WzCellContentLayout& r : records)
    {
        if (!r.valid || !r.entity) continue;
        if (isText(r))
        {
            // Shifts the attachment point so that the text's left edge falls on x whatever the
            // column of the alignment.
            const double tx = x + (at.column == 1 ? r.width / 2.0 : at.column == 2 ? r.width : 0.0);
            double ty = 0.0;
            if (at.row == 0) ty = reference;
            if (at.row == 1) ty = reference != 0.0 ? reference / 2.0 : r.height / 2.0;
            placeText(r, tx, ty);
        }
        else
        {
            if (isAutoFit(r)) applyFitScale(r, fitScale(room, usableHeight, r));
            WzGeVector3d offset = r.offset;
            if (reference != 0.0 && at.row == 0) offset.y += r.height - reference;
            // Centres the block on the reference: with a reference of 4 and a block 2 high the
            // offset drops by 1, so the box runs from 1 to 3 around the middle at 2.
            if (reference != 0.0 && at.row == 1) offset.y += (r.height - reference) / 2.0;
            placeBlock(r, WzGePoint3d(x - offset.x, -offset.y, -offset.z));
        }
        if (reference == 0.0) reference = r.height;
        x += r.width + gap;
    }
}

// Sets contents along a line and starts a new one when a text finds too little room. The opening
// of a line is never triggered by a block, which goes on at x whatever its width. The y of a line
// and the height used so far decide where the next line begins.
void layoutFlow(const WzDbTable* pTable, const CellMargins& margin, const Placement& at, double room,
                std::vector<WzCellContentLayout>& records)
{
    const WzDbTableImpl* p = static_cast<const WzDbTableImpl*>(WzDbObjectImpl::getImpl(pTable));
    const double usableWidth = wzTableSpanSum(p->columnWidths, margin.column, 1) - margin(2) - margin(8);
    const double usableHeight = wzTableSpanSum(p->rowHeights, margin.row, 1) - margin(1) - margin(4);
    const double gap = margin(32);
    double x = 0.0, y = 0.0;
    std::int32_t line = 0;
    double first = 0.0;
    double lineHeight = 0.0;
    for (WzCellContentLayout& r : records)
    {
        if (!r.valid || !r.entity) continue;
        if (auto* pText = dynamic_cast<WzDbMText*>(r.entity.get()))
        {
            if (x + r.width > usableWidth)
            {
                const double rest = usableWidth - x;
                // Below two text heights the rest of the line is too narrow and the text moves
                // down; otherwise it is narrowed to the rest. With 10 usable and a text height of
                // 1, a text 5 wide at x = 7 is narrowed to 3, but at x = 9 it starts a new line.
                if (rest < 2.0 * pText->textHeight())
                {
                    if (line == 0)
                    {
                        // The step down needs just the part of the first line that lies below y. A
                        // text opening that line is centred on y for middle alignment, so half its
                        // height counts, and stands on y for bottom alignment, so none does.
                        if (at.row == 1) lineHeight /= 2.0;
                        if (at.row == 2) lineHeight = 0.0;
                    }
                    y -= gap + lineHeight;
                    lineHeight = pText->textHeight();
                    x = 0.0;
                    ++line;
                    first = 0.0;
                }
                else
                {
                    r.width = rest;
                    pText->setWidth(rest);
                }
            }
            const double tx = x + (at.column == 1 ? r.width / 2.0 : at.column == 2 ? r.width : 0.0);
            double ty = y;
            if (at.row == 1)
            {
                // Lines after the first hang from y, their upper edge: the attachment point goes
                // down by half the height for middle alignment and, further on, by the full height
                // for bottom alignment.
                if (line > 0)
                    ty -= r.height / 2.0;
                else if (first != 0.0)
                    ty += first / 2.0;
            }
            if (at.row == 2 && line > 0) ty -= r.height;
            if (at.row == 0 && first != 0.0) ty += first;
            placeText(r, tx, ty);
        }
        else
        {
            if (isAutoFit(r)) applyFitScale(r, fitScale(room, usableHeight, r));
            WzGeVector3d offset = r.offset;
            // A block that opens a line stands with its lower edge on y. Behind another content it
            // hangs from y for top alignment and is centred on y for middle alignment.
            if (first != 0.0 && at.row == 0) offset.y += r.height;
            if (first != 0.0 && at.row == 1) offset.y += r.height / 2.0;
            placeBlock(r, WzGePoint3d(x - offset.x, y - offset.y, -offset.z));
        }
        if (first == 0.0) first = r.height;
        lineHeight = std::max(lineHeight, r.height);
        x += r.width + gap;
    }
}
} // namespace
} // namespace wz_multiple_contents

void wzMeasureTableContent(const WzDbTable* pTable, std::int32_t row, std::int32_t column, std::int32_t i, double w,
                           double /*h*/, WzCellContentLayout& out)
{
    using namespace wz_multiple_contents;
    // A table without a content leaves the record as the caller passed it.
    const WzDbTableContent* pContent = tableContentOf(pTable);
    if (!pContent) return;
    if (pContent->contentType(row, column, i) == WzCellContent::kBlock)
        measureBlock(pTable, pContent, row, column, i, out);
    else
        measureText(pTable, pContent, row, column, i, w, out);
}

void wzMeasureTableBlockCell(const WzDbTable* pTable, std::int32_t row, std::int32_t column, double w, double h,
                             WzCellContentLayout& out)
{
    using namespace wz_multiple_contents;
    const WzDbTableContent* pContent = tableContentOf(pTable);
    if (!pContent) return;
    WzGeExtents3d box;
    // A cell of one block reads its content at index 0 and goes through the same helper as the
    // blocks of a mixed cell, so rotation and attributes are treated alike.
    const WzSmartPtr<WzDbBlockReference> pReference = turnedBlockReference(pTable, pContent, row, column, 0, box);
    if (!pReference)
    {
        out.height = out.width = 0.0;
        return;
    }
    const CellMargins margin{pContent, row, column};
    w = finiteOrZero(w);
    h = finiteOrZero(h);
    // A block of no extents is measured as a point at its insertion point.
    WzGePoint3d lo = WzGePoint3d::kOrigin, hi = WzGePoint3d::kOrigin;
    if (box.isValidExtents())
    {
        lo = box.minPoint();
        hi = box.maxPoint();
    }
    const bool autoScale = pContent->contentOption(row, column, 0);
    double s = 1.0;
    if (autoScale)
    {
        // A throwaway record that just carries the unscaled size into fitScale, so both kinds of
        // cell choose their scale by one rule.
        WzCellContentLayout unscaled;
        unscaled.width = hi.x - lo.x;
        unscaled.height = hi.y - lo.y;
        s = fitScale(w - 2.0 * margin(2), h - 2.0 * margin(1), unscaled);
    }
    else
    {
        // The placement draws a scale of no size at 1: so is it measured.
        const double stored = pContent->scale(row, column, 0);
        if (std::isfinite(stored) && std::fabs(stored) > 1e-10) s = stored;
    }
    const WzGePoint3d a(lo.x * s, lo.y * s, lo.z * s), b(hi.x * s, hi.y * s, hi.z * s);
    // A negative scale mirrors the box and swaps its corners, so they are put in order again:
    // corners 1 and 3 at scale -2 become -2 and -6, and the lower one is -6.
    const WzGePoint3d scaledLo(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
    const WzGePoint3d scaledHi(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
    const WzGeVector3d offset =
        wzContentOffsetInCell(std::int32_t(pContent->alignment(row, column)), pTable->flowDirection(),
                              WzTableCellMargins{margin(1), margin(2), margin(4), margin(8)}, w, h, scaledLo, scaledHi);
    // A block that scales itself fits whatever cell it is in.
    out.height = autoScale ? 0.0 : finiteOrZero(scaledHi.y - scaledLo.y) + 2.0 * margin(1);
    out.width = autoScale ? 0.0 : finiteOrZero(scaledHi.x - scaledLo.x) + 2.0 * margin(2);
    out.entity = WzSmartPtr<WzDbEntity>(pReference.get());
    out.valid = true;
    // The reference in the record is still at its own scale; s travels beside it for whoever
    // places the cell.
    out.scale = s;
    out.offset = WzGeVector3d(finiteOrZero(offset.x), finiteOrZero(offset.y), 0.0);
}

void wzMeasureTableContents(const WzDbTable* pTable, std::int32_t row, std::int32_t column, double w,
                            double /*h*/, WzTableMeasuredContents& out)
{
    using namespace wz_multiple_contents;
    // Reset before the early returns, so a table without content or a cell without contents yields
    // no records, which arrangeContents takes as nothing to do.
    out = WzTableMeasuredContents();
    const WzDbTableContent* pContent = tableContentOf(pTable);
    if (!pContent) return;
    const CellMargins margin{pContent, row, column};
    const std::int32_t n = pContent->numContents(row, column);
    if (n < 1) return;
    out.layout = pContent->layoutCode(row, column);
    out.spacing = margin(out.layout == kStacked ? 16 : 32);
    out.marginTop = margin(1);
    out.marginLeft = margin(2);
    out.records.resize(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i)
    {
        WzCellContentLayout& r = out.records[std::size_t(i)];
        if (pContent->contentType(row, column, i) == WzCellContent::kBlock)
        {
            measureBlock(pTable, pContent, row, column, i, r);
            // A block that scales itself is counted, not summed: its size is not known until the
            // room left by the others has been divided.
            if (isAutoFit(r))
                ++out.autoBlocks;
            else if (r.valid)
            {
                out.sumHeight += r.height;
                out.sumWidth += r.width;
            }
            continue;
        }
        // Side by side, the contents wrap at equal parts of the width: three contents in a cell 12
        // wide get 4 each. In other layouts each one may use the full width.
        const double width = out.layout == kSideBySide ? w / n : w;
        measureText(pTable, pContent, row, column, i, width, r);
        if (r.valid) ++out.texts;
    }
}

bool wzIsAutoFitTableContent(const WzCellContentLayout& r) { return wz_multiple_contents::isAutoFit(r); }

double wzTableAutoFitScale(double room, double high, const WzCellContentLayout& r)
{
    return wz_multiple_contents::fitScale(room, high, r);
}

namespace wz_multiple_contents
{
namespace
{
// Measures and arranges the contents of the cell in the coordinates of its
// "*U" block; false for a cell of no contents.
bool arrangeContents(const WzDbTable* pTable, std::int32_t row, std::int32_t column, double w, double h,
                     WzTableMeasuredContents& m)
{
    const WzDbTableContent* pContent = tableContentOf(pTable);
    if (!pContent) return false;
    wzMeasureTableContents(pTable, row, column, w, h, m);
    const std::int32_t n = std::int32_t(m.records.size());
    if (n < 1) return false;
    const CellMargins margin{pContent, row, column};
    const Placement at = placementOf(pContent->alignment(row, column));
    // The free room is divided among the self-scaling blocks and the valid texts. A free width of
    // 12 with two such blocks and one text leaves 4 for each. The divisor cannot be zero, as it is
    // used just when there is such a block.
    const auto share = [&](double free) { return m.autoBlocks > 0 ? free / double(m.autoBlocks + m.texts) : free; };
    // Fixed blocks are subtracted by their size, while texts take part through the divisor. With w
    // = 20, three contents, a spacing of 1, fixed blocks of 4 and a left margin of 1, the free
    // width is 20 - 2 - 4 - 2 = 12.
    const double across = share(w - (n - 1) * m.spacing - m.sumWidth - 2.0 * margin(2));
    if (m.layout == kSideBySide)
        layoutSideBySide(margin, at, across, h - 2.0 * margin(1), m.records);
    else if (m.layout == kStacked)
        layoutStacked(margin, at, w - 2.0 * margin(2),
                      share(h - (n - 1) * m.spacing - m.sumHeight - 2.0 * margin(1)), m.records);
    else if (across < 2.0 * finiteOrZero(pContent->textHeight(row, column)))
        // Too narrow to flow: the contents go one below the other.
        layoutStacked(margin, at, w - 2.0 * margin(2), h - (n - 1) * m.spacing - m.sumHeight - 2.0 * margin(1),
                      m.records);
    else
        layoutFlow(pTable, margin, at, across, m.records);
    return true;
}
} // namespace
} // namespace wz_multiple_contents

void wzMeasureTableMultipleContents(const WzDbTable* pTable, std::int32_t row, std::int32_t column, double w,
                                    double h, WzCellContentLayout& out, WzTableContentBlocks& blocks)
{
    using namespace wz_multiple_contents;
    WzTableMeasuredContents m;
    // The arrangement is finished on entities that belong to no block yet, so a cell without
    // contents leaves the drawing untouched.
    if (!arrangeContents(pTable, row, column, w, h, m)) return;
    // Without a drawing to hold the "*U" block the cell shows nothing.
    if (!blocks.pDb) return;
    const WzDbTableContent* pContent = tableContentOf(pTable);
    const CellMargins margin{pContent, row, column};
    const WzDbObjectPtr pTableObject = blocks.pDb->blockTableId().openOrThrow(WzDb::kForWrite);
    const WzSmartPtr<WzDbBlockTable> pBlockTable = checkedCast<WzDbBlockTable>(pTableObject.get());
    const WzSmartPtr<WzDbBlockTableRecord> pBlock = WzDbBlockTableRecord::createObject();
    pBlock->setName(WzString(u"*U"));
    const WzDbObjectId blockId = pBlockTable->add(pBlock.get());
    // Noted as soon as the block is in the drawing, ahead of the steps that can still return or
    // throw, so the caller can find and erase it in any case.
    blocks.made.push_back(blockId);
    for (WzCellContentLayout& r : m.records)
        if (r.valid && r.entity) pBlock->appendEntity(r.entity.get());

    const WzSmartPtr<WzDbBlockReference> pReference = WzDbBlockReference::createObject();
    pReference->applyDatabaseDefaults(blocks.pDb);
    pReference->setBlockTableRecord(blockId);
    WzGeExtents3d box;
    // Contents that show nothing give no extents. The record then stays as it was, and the new
    // block remains listed for the caller to clear away.
    if (pReference->getGeomExtents(box) != eOk || !box.isValidExtents()) return;
    const WzGeVector3d offset =
        wzContentOffsetInCell(std::int32_t(pContent->alignment(row, column)), pTable->flowDirection(),
                              WzTableCellMargins{margin(1), margin(2), margin(4), margin(8)}, w, h, box.minPoint(),
                              box.maxPoint());
    out.valid = true;
    out.height = finiteOrZero(box.maxPoint().y - box.minPoint().y);
    out.width = finiteOrZero(box.maxPoint().x - box.minPoint().x);
    // The contents were scaled when they were placed inside the block, so the reference to it is
    // shown at its own size.
    out.scale = 1.0;
    out.entity = WzSmartPtr<WzDbEntity>(pReference.get());
    out.offset = WzGeVector3d(offset.x, offset.y, 0.0);
}
