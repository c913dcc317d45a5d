// Which of the several contents of a cell lies under the last picked
// point: each content is measured as the block generation measures the
// contents of such a cell (texts at their share of the cell, blocks from
// their extents and scale), then walked in the cell's content layout.

#include <algorithm>
#include <cmath>
#include <vector>

#include "database/blockref/WzDbBlockReference.h"
#include "database/mtext/WzDbMText.h"
#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/scene/WzDbTableStyle.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/table/WzDbTable.h"
#include "database/table/WzDbTableImpl.h"
#include "database/table/WzTableLayout.h"
#include "database/tablevalues/tabledata/WzDbLinkedTableDataImpl.h"
#include "database/text/WzDbAttribute.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/errors/WzError.h"

namespace
{
// Content layouts of a cell.
constexpr std::uint32_t kSideBySide = 2;
constexpr std::uint32_t kStacked = 4;

double finiteOrZero(double v) { return std::isfinite(v) ? v : 0.0; }

// A margin of the cell (1 top, 2 left, 16 and 32 the spacings): the first
// format from the cell over its row to the table that holds its own
// margins, else the cell style's, else 0.06.
double cellMargin(WzDbLinkedTableDataImpl* d, std::int32_t row, std::int32_t column, std::uint32_t kind)
{
    const int k = gridKindIndex(kind);
    if (k < 0) return 0.0;
    const WzLinkedTableCell* pCell = d->cellAt(row, column);
    const WzLinkedTableRow* pRow = d->rowAt(row);
    for (const WzTableFormat* f : {pCell ? &pCell->m_format : nullptr, pRow ? &pRow->m_format : nullptr,
                                   static_cast<const WzTableFormat*>(&d->m_tableFormat)})
        if (f && f->m_marginOverride != 0) return finiteOrZero(f->m_margins[k]);
    const std::int32_t styleId = pCell && pCell->m_cellStyleId != 0 ? pCell->m_cellStyleId
                                 : pRow                            ? pRow->m_cellStyleId
                                                                   : 0;
    if (styleId == 0 || d->m_tableStyleId.isNull()) return 0.06;
    WzDbObjectPtr pObject;
    if (d->m_tableStyleId.openObject(pObject, WzDb::kForRead) != eOk) return 0.06;
    const auto* pStyle = dynamic_cast<const WzDbTableStyle*>(pObject.get());
    if (!pStyle) return 0.06;
    const WzString name = pStyle->cellStyleName(std::uint32_t(styleId));
    return name.isEmpty() ? 0.06 : finiteOrZero(pStyle->cellMargin(kind, name));
}

// A text content laid out at a width: its actual size; an empty text
// measures by its height and counts as no text.
void measureText(const WzDbTable* pTable, const WzDbTableContent* pContent, std::int32_t row, std::int32_t column,
                 std::int32_t index, double width, double mL, double mT, WzCellContentLayout& out)
{
    const double t = finiteOrZero(pContent->textHeight(row, column, index));
    WzValue value = pContent->value(row, column, index);
    const WzString text = value.formattedText(pTable->database());
    if (text.isEmpty())
    {
        out.valid = false;
        out.width = t + 2.0 * mL;
        out.height = t * 4.0 / 3.0 + 2.0 * mT;
        return;
    }
    const WzSmartPtr<WzDbMText> pText = WzDbMText::createObject();
    if (WzDbDatabase* pDb = pTable->database()) pText->applyDatabaseDefaults(pDb);
    const WzDbObjectId styleId = pContent->textStyle(row, column, index);
    if (!styleId.isNull()) pText->setTextStyle(styleId);
    if (t > 0.0) pText->setTextHeight(t);
    pText->setWidth(std::max(0.0, finiteOrZero(width)));
    pText->setContents(text);
    out.height = finiteOrZero(pText->actualHeight());
    out.width = finiteOrZero(pText->actualWidth());
    out.valid = true;
}

// The texts the block's attribute definitions show for the content, placed
// from the block's origin: they widen the block's box.
void addAttributeTexts(const WzCellContent& content, const WzGeMatrix3d& turn, WzGeExtents3d& box)
{
    WzDbObjectPtr pObject;
    if (content.m_objectId.openObject(pObject, WzDb::kForRead) != eOk) return;
    const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pObject.get());
    if (!pBlock || !pBlock->hasAttributeDefinitions()) return;
    const WzGeMatrix3d toOrigin = WzGeMatrix3d::translation(WzGePoint3d::kOrigin - pBlock->origin());
    for (const WzDbObjectIteratorPtr it = pBlock->newIterator(true, true); !it->done(); it->step(true, true))
    {
        WzDbObjectPtr pEntity;
        if (it->objectId().openObject(pEntity, WzDb::kForRead) != eOk) continue;
        const auto* pDefinition = dynamic_cast<const WzDbAttributeDefinition*>(pEntity.get());
        if (!pDefinition) continue;
        const WzSmartPtr<WzDbAttribute> pAttribute = WzDbAttribute::createObject();
        // The block's drawing gives the text its style, so that it measures.
        if (WzDbDatabase* pDb = pBlock->database()) pAttribute->applyDatabaseDefaults(pDb);
        pAttribute->setAttributeFromBlock(pDefinition, toOrigin);
        for (const WzCellAttributeValue& v : content.m_attributeValues)
            if (v.m_attributeDefinitionId == it->objectId())
            {
                pAttribute->setTextString(v.m_text);
                break;
            }
        WzGeExtents3d extents;
        if (pAttribute->getGeomExtents(extents) != eOk || !extents.isValidExtents()) continue;
        extents.transformBy(turn);
        box.addExtents(extents);
    }
}

// A block content: its reference's extents times its scale; a block whose
// stored scale is 0 is fitted by the layout (scale 0 here).
void measureBlock(const WzDbTable* pTable, const WzCellContent& content, WzCellContentLayout& out)
{
    out.height = out.width = 0.0;
    if (content.m_objectId.isNull()) return;
    const WzSmartPtr<WzDbBlockReference> pReference = WzDbBlockReference::createObject();
    if (WzDbDatabase* pDb = pTable->database()) pReference->applyDatabaseDefaults(pDb);
    if (pReference->setBlockTableRecord(content.m_objectId) != eOk) return;
    // Turned by the content's rotation (the box's size does not depend on
    // the point it turns about).
    const double rotation = content.m_format.m_rotation;
    const WzGeMatrix3d turn = WzGeMatrix3d::rotation(std::isfinite(rotation) ? std::remainder(rotation, 2.0 * M_PI) : 0.0,
                                                     WzGeVector3d::kZAxis);
    WzGeExtents3d box;
    if (pReference->getGeomExtents(box) != eOk || !box.isValidExtents())
        box = WzGeExtents3d();
    else
        box.transformBy(turn);
    addAttributeTexts(content, turn, box);
    if (!box.isValidExtents()) return;
    const double s = finiteOrZero(content.m_format.m_blockScale);
    const bool autoFit = std::fabs(s) <= 1e-10;
    out.height = finiteOrZero(box.maxPoint().y - box.minPoint().y) * (autoFit ? 1.0 : s);
    out.width = finiteOrZero(box.maxPoint().x - box.minPoint().x) * (autoFit ? 1.0 : s);
    out.scale = autoFit ? 0.0 : s;
    out.valid = true;
}

bool isAutoFit(const WzCellContentLayout& r) { return r.valid && std::fabs(r.scale) <= 1e-10; }
} // namespace

std::int32_t WzDbTableImpl::contentIndexAt(const WzDbTable* pTable, std::int32_t row, std::int32_t column, double w,
                                           double h, const WzGePoint3d& origin) const
{
    if (!content) return 0;
    WzDbLinkedTableDataImpl* d = WzDbLinkedTableDataImpl::of(content.get());
    const WzLinkedTableCell* pCell = d->cellAt(row, column);
    if (!pCell) return 0;
    const std::int32_t n = std::int32_t(pCell->m_contents.length());
    if (n <= 1) return 0;
    const std::uint32_t layout = pCell->m_format.m_contentLayout;
    const double mTop = cellMargin(d, row, column, 1);
    const double mLeft = cellMargin(d, row, column, 2);
    const double spacing = cellMargin(d, row, column, layout == kStacked ? 16 : 32);

    // Measure every content as a cell of several contents is measured.
    std::vector<WzCellContentLayout> records(static_cast<std::size_t>(n));
    double sh = 0.0, sw = 0.0;
    std::int32_t autoBlocks = 0, texts = 0;
    for (std::int32_t i = 0; i < n; ++i)
    {
        WzCellContentLayout& r = records[std::size_t(i)];
        const WzCellContent& c = pCell->m_contents[std::uint32_t(i)];
        if (c.m_contentType == WzCellContent::kBlock)
        {
            measureBlock(pTable, c, r);
            if (!r.valid) continue;
            if (isAutoFit(r))
                ++autoBlocks;
            else
                sh += r.height, sw += r.width;
            continue;
        }
        const double width = layout == kSideBySide ? w / n : w;
        measureText(pTable, content.get(), row, column, i, width, mLeft, mTop, r);
        if (r.valid) ++texts;
    }

    const WzGePoint3d at = lastHitPoint;
    const auto shareOf = [&](double free) { return autoBlocks > 0 ? free / double(autoBlocks + texts) : free; };
    // Down (or across) the cell to the content under the point: auto-fit
    // blocks scaled to fit the room they have (wide x high), or to the free
    // room's width alone.
    const auto walk = [&](bool across, double wide, double high, bool fitToWidthOnly) -> std::int32_t {
        double reached = across ? origin.x : origin.y;
        const double target = across ? at.x : at.y;
        const double free = across ? wide : high;
        for (std::int32_t i = 0; i < n; ++i)
        {
            const WzCellContentLayout& r = records[std::size_t(i)];
            double extent = across ? r.width : r.height;
            if (isAutoFit(r) && r.width > 1e-10 && r.height > 1e-10)
                extent *= fitToWidthOnly ? free / r.width : std::min(wide / r.width, high / r.height);
            if (reached + extent > target) return i;
            reached += extent + spacing;
        }
        return n - 1;
    };
    const auto walkDown = [&](double usableWidth, double free, bool fitToWidthOnly) {
        return walk(false, usableWidth, free, fitToWidthOnly);
    };
    const auto walkAcross = [&](double free, double usableHeight, bool fitToWidthOnly) {
        return walk(true, free, usableHeight, fitToWidthOnly);
    };

    const double acrossFree = shareOf(w - (n - 1) * spacing - sw - 2.0 * mLeft);
    if (layout == kStacked)
        return walkDown(w - 2.0 * mLeft, shareOf(h - (n - 1) * spacing - sh - 2.0 * mTop), false);
    if (layout == kSideBySide) return walkAcross(acrossFree, h - 2.0 * mTop, false);
    // Flowing: one line along x unless the room is too narrow for the
    // cell's text, then down the cell.
    const double textHeight = finiteOrZero(content->textHeight(row, column));
    if (acrossFree < 2.0 * textHeight) return walkDown(0.0, w - 2.0 * mLeft, true);
    return walkAcross(acrossFree, 0.0, true);
}
