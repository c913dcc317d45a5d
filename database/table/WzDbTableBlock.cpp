// The table's "*T" block made anew from its rows, columns and cells: the
// cell properties the older layouts resolve (cell, then table by row type,
// then table style), content measurement, fitting, fills, contents, grid
// lines and fragments, the refill that keeps the block's ids, and the
// drawing and cell queries built on it.

#include <algorithm>
#include <cmath>
#include <vector>

#include "database/blockref/WzDbBlockReference.h"
#include "database/blockref/WzDbBlockReferenceImpl.h"
#include "database/curves/WzDbLine.h"
#include "database/meshes/WzDbSolid.h"
#include "database/mtext/WzDbMText.h"
#include "database/mtext/WzDbMTextImpl.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/scene/WzDbTableStyle.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockRefill.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/table/WzDbTable.h"
#include "database/table/WzDbTableImpl.h"
#include "database/table/WzTableCellLook.h"
#include "database/table/WzTableGridLineEnds.h"
#include "database/table/WzTableGridLooks.h"
#include "database/table/WzTableLayout.h"
#include "database/table/WzTableMultipleContents.h"
#include "database/tablevalues/tabledata/WzDbTableContent.h"
#include "database/tablevalues/tabledata/WzLinkedTableRecords.h"
#include "geometry/base/WzGeExtents3d.h"
#include "gi/WzGiGeometry.h"
#include "gi/WzGiWorldDraw.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzCachedCast.h"

namespace
{
// The offset of a text's insertion point from the cell's top-left corner
// for an attachment, unrotated (x right, y up).
WzGeVector3d textOffsetInCell(std::int32_t a, double w, double h, double mL, double mT)
{
    if (a < 1 || a > 9) return WzGeVector3d();
    const std::int32_t col = (a - 1) % 3;
    const std::int32_t row = (a - 1) / 3;
    const double x = col == 0 ? mL : col == 1 ? w / 2.0 : w - mL;
    const double y = row == 0 ? -mT : row == 1 ? -h / 2.0 : -(h - mT);
    return WzGeVector3d(x, y, 0.0);
}

// Measures the text of cell (r, c) laid out in a cell of w x h (cell mode:
// the margins count, the offset follows the alignment). A text measured
// before at the same width (pBefore) is laid out as it was: only its offset
// follows the height.
void measureTableText(const WzTableCellLook& look, WzDbDatabase* pDb, std::int32_t r, std::int32_t c, double w,
                      double h, WzCellContentLayout& out, bool coveredAsEmpty = false,
                      const WzCellContentLayout* pBefore = nullptr)
{
    if (look.span(r, c).covered && coveredAsEmpty)
    {
        const double t = look.textHeight(r, c);
        out.valid = false;
        out.width = t + 2.0 * look.marginH();
        out.height = t * 4.0 / 3.0 + 2.0 * look.marginV();
        return;
    }
    if (look.span(r, c).covered)
    {
        out.height = out.width = 0.0;
        out.valid = false;
        return;
    }
    const double mL = look.marginH();
    const double mT = look.marginV();
    const WzTableLegacyCell* pCell = look.cell(r, c);
    const WzString text = pCell ? pCell->valueText() : WzString();
    const double t = look.textHeight(r, c);
    if (text.isEmpty())
    {
        out.valid = false;
        out.width = t + 2.0 * mL;
        out.height = t * 4.0 / 3.0 + 2.0 * mT;
        return;
    }
    WzSmartPtr<WzDbMText> pText;
    if (pBefore && pBefore->valid && pBefore->entity)
        pText = WzSmartPtr<WzDbMText>(wzCachedDynamicCast<WzDbMText>(pBefore->entity.get()));
    const std::int32_t a = look.alignment(r, c);
    if (!pText)
    {
        pText = WzDbMText::createObject();
        if (pDb) pText->applyDatabaseDefaults(pDb);
        if (!look.textStyle(r, c).isNull()) pText->setTextStyle(look.textStyle(r, c));
        pText->setTextHeight(t);
        pText->setColor(look.contentColor(r, c));
        pText->setAttachment(a >= 1 && a <= 9 ? a : 1);
        pText->setWidth(std::max(0.0, w - 2.0 * mL));
        pText->setContents(text);
    }
    double th = pText->actualHeight();
    if (!std::isfinite(th)) th = 0.0;
    out.height = th + 2.0 * mT;
    out.width = t + 2.0 * mL;
    WzGeVector3d offset = textOffsetInCell(a, w, h, mL, mT);
    if (look.flow() == 1) offset.y += h;
    // A single line needs room below its base line too.
    if (!(th - t > 1e-10)) out.height += t / 3.0;
    out.entity = WzSmartPtr<WzDbEntity>(pText.get());
    out.valid = true;
    out.offset = offset;
}

// Whether cell (r, c) holds several contents: only the table content keeps
// them, the older records hold one.
bool hasSeveralContents(const WzDbTableImpl* p, std::int32_t r, std::int32_t c)
{
    return p->content && r < p->content->numRows() && c < p->content->numColumns() &&
           p->content->numContents(r, c) > 1;
}

// Whether cell (r, c) shows one block: the table content holds the block,
// the older records only once they are rebuilt from it.
bool hasOneBlockContent(const WzDbTableImpl* p, std::int32_t r, std::int32_t c)
{
    return p->content && r < p->content->numRows() && c < p->content->numColumns() &&
           p->content->numContents(r, c) == 1 && p->content->contentType(r, c, 0) == WzCellContent::kBlock;
}


// How a cell's content is measured: as the text of its older record, as
// several contents, or as one block.
enum class CellContentKind : std::uint8_t
{
    kText,
    kSeveral,
    kBlock
};

// The kinds of the cells, row by row, as the first measurement found them.
using CellContentKinds = std::vector<CellContentKind>;

// The kind of cell (r, c) from the table content: the content's size is
// asked once, and each cell's count of contents once, as the queries check
// the content's open state each time.
CellContentKind contentKindOf(const WzDbTableImpl* p, std::int32_t contentRows, std::int32_t contentColumns,
                              std::int32_t r, std::int32_t c)
{
    const std::int32_t contents = r < contentRows && c < contentColumns ? p->content->numContents(r, c) : 0;
    if (contents > 1) return CellContentKind::kSeveral;
    if (contents == 1 && p->content->contentType(r, c, 0) == WzCellContent::kBlock) return CellContentKind::kBlock;
    return CellContentKind::kText;
}

// The cells' contents measured at the sizes given, into grid. With the
// column widths of a measurement made before (pWidthsBefore), grid holds
// that measurement and is measured again in place: a text cell whose width
// has not changed keeps its measured text. The first measurement records
// each cell's kind in kinds; a measurement made again reads them there, as
// nothing between the two changes the table's content.
void measureTableCells(const WzDbTable* pTable, const WzTableCellLook& look, WzDbDatabase* pDb,
                       const WzArray<double>& rowHeights, const WzArray<double>& columnWidths,
                       WzTableContentGrid& grid, WzTableContentBlocks& blocks, CellContentKinds& kinds,
                       const WzArray<double>* pWidthsBefore = nullptr)
{
    const WzDbTableImpl* p = static_cast<const WzDbTableImpl*>(WzDbObjectImpl::getImpl(pTable));
    // Only the content holds cells of blocks and of several contents.
    const bool anySeveral = p->content && p->content->numRows() > 0;
    const std::int32_t contentRows = anySeveral ? p->content->numRows() : 0;
    const std::int32_t contentColumns = anySeveral ? p->content->numColumns() : 0;
    const std::size_t columns = std::size_t(look.columns());
    const bool again = pWidthsBefore && grid.size() == std::size_t(look.rows()) &&
                       std::all_of(grid.begin(), grid.end(), [&](const auto& row) { return row.size() == columns; });
    const bool kindsKnown = kinds.size() == std::size_t(look.rows()) * columns;
    if (!kindsKnown) kinds.assign(std::size_t(look.rows()) * columns, CellContentKind::kText);
    if (!again) grid.assign(std::size_t(look.rows()), std::vector<WzCellContentLayout>(columns));
    // The first measurement's contents that the new one does not keep go
    // together after it, in cell order, as a grid of them would.
    std::vector<WzSmartPtr<WzDbEntity>> replaced;
    const auto measureCell = [&](std::int32_t r, std::int32_t c, const WzTableCellSpan& s, CellContentKind kind,
                                 WzCellContentLayout& out, const WzCellContentLayout* pFirst) {
        if (kind == CellContentKind::kSeveral)
        {
            wzMeasureTableMultipleContents(pTable, r, c, wzTableSpanSum(columnWidths, c, s.columns),
                                           wzTableSpanSum(rowHeights, r, s.rows), out, blocks);
            return;
        }
        if (kind == CellContentKind::kBlock)
        {
            wzMeasureTableBlockCell(pTable, r, c, wzTableSpanSum(columnWidths, c, s.columns),
                                    wzTableSpanSum(rowHeights, r, s.rows), out);
            return;
        }
        const WzTableLegacyCell* pCell = look.cell(r, c);
        // A block cell the content does not hold shows nothing.
        if (pCell && pCell->cellType != 1) return;
        const double w = wzTableSpanSum(columnWidths, c, s.columns);
        const WzCellContentLayout* pMeasured =
            pFirst && wzTableSpanSum(*pWidthsBefore, c, s.columns) == w ? pFirst : nullptr;
        measureTableText(look, pDb, r, c, w, wzTableSpanSum(rowHeights, r, s.rows), out, false, pMeasured);
    };
    for (std::int32_t r = 0; r < look.rows(); ++r)
        for (std::int32_t c = 0; c < look.columns(); ++c)
        {
            const WzTableCellSpan& s = look.span(r, c);
            if (s.covered) continue;
            CellContentKind& kind = kinds[std::size_t(r) * columns + std::size_t(c)];
            if (!kindsKnown) kind = contentKindOf(p, contentRows, contentColumns, r, c);
            WzCellContentLayout& out = grid[std::size_t(r)][std::size_t(c)];
            if (!again)
            {
                measureCell(r, c, s, kind, out, nullptr);
                continue;
            }
            WzCellContentLayout first = std::move(out);
            out = WzCellContentLayout();
            measureCell(r, c, s, kind, out, &first);
            if (first.entity && first.entity.get() != out.entity.get()) replaced.push_back(std::move(first.entity));
        }
}

// The entities of a generation in block order, and the line pieces that go
// after them once joined, with the looks they name.
struct GeneratedTableBlock
{
    std::vector<WzSmartPtr<WzDbEntity>> entities;
    std::vector<WzTableGridPiece> lines;
    WzTableGridLooks looks;
};

class TableBlockBuilder
{
public:
    TableBlockBuilder(const WzDbTable* pTable, const WzTableCellLook& look, const WzArray<double>& rowHeights,
                      const WzArray<double>& columnWidths, WzTableContentGrid& grid, const WzGeVector3d& x,
                      const WzGeVector3d& y, double angle, GeneratedTableBlock& out)
        : m_table(pTable), m_look(look), m_rows(rowHeights), m_columns(columnWidths), m_grid(grid), m_x(x), m_y(y),
          m_angle(angle), m_out(out), m_lineStyles(pTable, look.rows(), look.columns())
    {
    }

    void drawRow(WzGePoint3d& p, std::int32_t r, bool copyPlacement)
    {
        drawFillsAndContents(p, r, copyPlacement);
        const WzGePoint3d right = drawTopAndLeftLines(p, r);
        drawRightLine(right, r);
        p += rowHeightOf(r) * m_y;
    }

    void drawBottomLine(const WzGePoint3d& p, std::int32_t r)
    {
        double s = 0.0;
        for (std::int32_t i = 0; i < m_look.columns(); ++i)
        {
            const double w = columnWidthOf(i);
            piece(p + s * m_x, p + (s + w) * m_x, m_look.edgeLook(r, i, r == m_look.rows() - 1 ? 4u : 2u), r, i, 4u);
            s += w;
        }
    }

private:
    double rowHeightOf(std::int32_t r) const { return wzTableSpanSum(m_rows, r, 1); }
    double columnWidthOf(std::int32_t c) const { return wzTableSpanSum(m_columns, c, 1); }

    // A piece of edge e of cell (r, c): two lines where that edge is double,
    // the ends of either kind moved to the double lines they meet.
    void piece(const WzGePoint3d& a, const WzGePoint3d& b, WzTableGridLine look, std::int32_t r, std::int32_t c,
               std::uint32_t e)
    {
        look.start = a;
        look.end = b;
        if (m_lineStyles.anyDouble())
        {
            if (m_lineStyles.isDouble(r, c, e))
            {
                WzTableGridLine second = look;
                wzDoubleGridLineEnds(m_lineStyles, r, c, e, m_y, m_x, look.start, look.end, second.start, second.end);
                add(look);
                add(second);
                return;
            }
            wzGridLineEnds(m_lineStyles, r, c, e, m_y, m_x, look.start, look.end);
        }
        add(look);
    }

    void add(const WzTableGridLine& line)
    {
        m_out.lines.push_back(WzTableGridPiece{line.start, line.end, m_out.looks.indexOf(line)});
    }

    void drawFillsAndContents(const WzGePoint3d& p, std::int32_t r, bool copyPlacement)
    {
        WzGePoint3d corner = p;
        for (std::int32_t c = 0; c < m_look.columns(); ++c)
        {
            const WzTableCellSpan& s = m_look.span(r, c);
            if (!s.covered)
            {
                if (!m_look.backgroundNone(r, c))
                {
                    const double w = wzTableSpanSum(m_columns, c, s.columns);
                    const double h = wzTableSpanSum(m_rows, r, s.rows);
                    const WzSmartPtr<WzDbSolid> pFill = WzDbSolid::createObject();
                    pFill->copyPropertiesFrom(m_table, true);
                    pFill->setColor(m_look.backgroundColor(r, c));
                    pFill->setPointAt(0, corner);
                    pFill->setPointAt(1, corner + w * m_x);
                    pFill->setPointAt(2, corner + h * m_y);
                    pFill->setPointAt(3, corner + w * m_x + h * m_y);
                    m_out.entities.push_back(pFill);
                }
                placeContent(corner, r, c, copyPlacement);
            }
            corner += columnWidthOf(c) * m_x;
        }
    }

    void placeContent(const WzGePoint3d& corner, std::int32_t r, std::int32_t c, bool copyPlacement)
    {
        WzCellContentLayout& rec = m_grid[std::size_t(r)][std::size_t(c)];
        if (!rec.valid || !rec.entity) return;
        // Cached: every cell asks the same two casts of its content.
        if (wzCachedDynamicCast<WzDbBlockReference>(rec.entity.get()))
        {
            placeBlockContent(corner, rec, r, c);
            return;
        }
        WzSmartPtr<WzDbMText> pText(wzCachedDynamicCast<WzDbMText>(rec.entity.get()));
        if (!pText) throw WzError(eNotThatKindOfClass);
        // A repeated label row placed again gets a copy; every placement
        // sets location, direction and colour from the measured values (the
        // measured text runs along X), so a copy of a placed text lands the
        // same as one of the measured text.
        if (copyPlacement)
        {
            const WzRxObjectPtr pCopy = pText->cloneObject();
            pText = WzSmartPtr<WzDbMText>(dynamic_cast<WzDbMText*>(pCopy.get()));
            if (!pText) throw WzError(eNotThatKindOfClass);
        }
        WzGeVector3d offset = rec.offset;
        offset.rotateBy(m_angle, WzGeVector3d::kZAxis);
        WzGeVector3d direction = WzGeVector3d::kXAxis;
        direction.rotateBy(m_angle, WzGeVector3d::kZAxis);
        const WzCmColor color = m_look.contentColor(r, c);
        pText->copyPropertiesFrom(m_table, true);
        // The measured layout moves with the text rather than being made
        // again for its extents and drawing.
        WzDbMTextImpl::placeKeepingLayout(pText.get(), corner + offset, direction);
        pText->setColor(color);
        m_out.entities.push_back(pText);
    }

    // A block content (the cell's block, or the block of a cell of several
    // contents): moved to its place at the record's scale and turned with
    // the table. The measured reference stays as measured, so a repeated
    // label row places it the same again; the block gets a copy each time.
    void placeBlockContent(const WzGePoint3d& corner, const WzCellContentLayout& rec, std::int32_t r, std::int32_t c)
    {
        const WzRxObjectPtr pCopy = rec.entity->cloneObject();
        const WzSmartPtr<WzDbBlockReference> pReference(dynamic_cast<WzDbBlockReference*>(pCopy.get()));
        if (!pReference) throw WzError(eNotThatKindOfClass);
        WzGeVector3d offset = rec.offset;
        offset.rotateBy(m_angle, WzGeVector3d::kZAxis);
        WzGeMatrix3d scaling;
        scaling.setToScaling(std::isfinite(rec.scale) && std::fabs(rec.scale) > 1e-10 ? rec.scale : 1.0);
        const WzGeMatrix3d placement = WzGeMatrix3d::translation((corner + offset) - WzGePoint3d::kOrigin) * scaling *
                                       WzGeMatrix3d::rotation(m_angle, WzGeVector3d::kZAxis);
        pReference->copyPropertiesFrom(m_table, true);
        pReference->setColor(m_look.contentColor(r, c));
        pReference->transformBy(placement);
        m_out.entities.push_back(WzSmartPtr<WzDbEntity>(pReference.get()));
    }

    WzGePoint3d drawTopAndLeftLines(const WzGePoint3d& p, std::int32_t r)
    {
        WzGePoint3d corner = p;
        for (std::int32_t i = 0; i < m_look.columns(); ++i)
        {
            const WzTableCellSpan& s = m_look.span(r, i);
            if (!s.covered)
            {
                const std::uint32_t topEdge = r == 0 || m_look.rowType(r) != m_look.rowType(r - 1) ? 1u : 2u;
                double offset = 0.0;
                for (std::int32_t j = i; j < i + s.columns && j < m_look.columns(); ++j)
                {
                    const double w = columnWidthOf(j);
                    piece(corner + offset * m_x, corner + (offset + w) * m_x, m_look.edgeLook(r, i, topEdge), r, j, 1u);
                    offset += w;
                }
                double down = 0.0;
                const WzTableGridLine leftLook = i == 0 ? m_look.edgeLook(r, 0, 8u) : m_look.edgeLook(r, i, 16u);
                for (std::int32_t k = r; k < r + s.rows && k < m_look.rows(); ++k)
                {
                    const double h = rowHeightOf(k);
                    piece(corner + down * m_y, corner + (down + h) * m_y, leftLook, k, i, 8u);
                    down += h;
                }
            }
            corner += columnWidthOf(i) * m_x;
        }
        return corner;
    }

    void drawRightLine(const WzGePoint3d& right, std::int32_t r)
    {
        piece(right, right + rowHeightOf(r) * m_y, m_look.edgeLook(r, m_look.columns() - 1, 32u), r,
              m_look.columns() - 1, 32u);
    }

    const WzDbTable* m_table;
    const WzTableCellLook& m_look;
    const WzArray<double>& m_rows;
    const WzArray<double>& m_columns;
    WzTableContentGrid& m_grid;
    WzGeVector3d m_x, m_y;
    double m_angle;
    GeneratedTableBlock& m_out;
    WzTableLineStyles m_lineStyles;
};
} // namespace

namespace
{
// Far more cells than any drawn table holds (a 2,000 x 100 table).
constexpr std::int64_t kMaxGeneratedCells = 200000;

// The grid pieces the block's list gathers before a join: about 230 KB, the
// pieces of some 2,000 cells.
constexpr std::size_t kJoinBatchPieces = std::size_t(1) << 12;

// For each row, the last row of the merge group that starts there: the
// merged ranges beginning in the row, followed through every row they cover.
std::vector<std::int32_t> mergeGroupLastRows(const WzTableCellLook& look)
{
    std::vector<std::int32_t> own(std::size_t(look.rows()), 0);
    for (std::int32_t r = 0; r < look.rows(); ++r)
    {
        own[std::size_t(r)] = r;
        for (std::int32_t c = 0; c < look.columns(); ++c)
            if (!look.span(r, c).covered)
                own[std::size_t(r)] = std::max(own[std::size_t(r)], r + look.span(r, c).rows - 1);
    }
    std::vector<std::int32_t> out(own.size(), 0);
    for (std::int32_t r = 0; r < look.rows(); ++r)
    {
        std::int32_t l = own[std::size_t(r)];
        for (std::int32_t k = r + 1; k <= l && k < look.rows(); ++k) l = std::max(l, own[std::size_t(k)]);
        out[std::size_t(r)] = std::min(l, look.rows() - 1);
    }
    return out;
}

// The column direction in the plane of the normal, the row direction and
// the table's turn about Z.
void tableBlockDirections(const WzDbTableImpl* p, std::int32_t flow, WzGeVector3d& x, WzGeVector3d& y, double& angle)
{
    x = p->horizontalDirection;
    x.transformBy(WzGeMatrix3d::worldToPlane(p->m_normal));
    x.z = 0.0;
    WzGeStatus status;
    x.normalize(WzGeSettings::defaultTolerance, status);
    if (status != kGeOk || !(std::isfinite(x.x) && std::isfinite(x.y))) x = WzGeVector3d::kXAxis;
    y = flow == 1 ? WzGeVector3d::kZAxis.crossProduct(x) : x.crossProduct(WzGeVector3d::kZAxis);
    y.normalize(WzGeSettings::defaultTolerance, status);
    angle = WzGeVector3d::kXAxis.angleTo(x, WzGeVector3d::kZAxis);
}

WzTableBreakInput breakInputOf(const WzDbTableImpl* p, const WzTableCellLook& look, const WzArray<double>& rowHeights,
                               const WzArray<double>& columnWidths, const WzGeVector3d& x, const WzGeVector3d& y)
{
    WzTableBreakInput in;
    for (std::int32_t r = 0; r < look.rows(); ++r) in.rowHeights.append(wzTableSpanSum(rowHeights, r, 1));
    in.totalWidth = wzTableSpanSum(columnWidths, 0, look.columns());
    in.x = x;
    in.y = y;
    in.breakOptions = p->breakOptions;
    in.breakFlowDirection = p->breakFlowDirection;
    in.breakHeights = p->breakHeights;
    in.breakSpacing = p->breakSpacing;
    wzTableRepeatedLabelRows(look.rowTypes(), p->breakOptions, in.topLabelRows, in.bottomLabelRows);
    in.mergeGroupLastRow = mergeGroupLastRows(look);
    return in;
}

// The entities of the table's block, from the sizes given (grown to fit the
// contents when fit is set), in block order: fills and contents row by row,
// then the joined grid lines. Hidden grid lines go on the layer given.
std::vector<WzSmartPtr<WzDbEntity>> generateTableEntities(const WzDbTable* pTable, const WzDbTableImpl* p,
                                                          WzDbDatabase* pDb, WzArray<double>& rowHeights,
                                                          WzArray<double>& columnWidths, bool fit,
                                                          const WzDbObjectId& hiddenLayerId,
                                                          WzArray<WzTableBreakRowRange>* pFragments,
                                                          WzTableContentBlocks& blocks)
{
    const WzTableCellLook look(pTable, p);
    GeneratedTableBlock out;
    // A hostile count of cells makes no block rather than unbounded work.
    if (look.rows() == 0 || look.columns() == 0 || std::int64_t(look.rows()) * look.columns() > kMaxGeneratedCells)
        return out.entities;
    WzTableContentGrid grid;
    CellContentKinds kinds;
    measureTableCells(pTable, look, pDb, rowHeights, columnWidths, grid, blocks, kinds);
    if (fit)
    {
        const WzArray<double> widthsBefore = columnWidths;
        if (wzFitTableRowsAndColumns(grid, look.spans(), rowHeights, columnWidths))
            measureTableCells(pTable, look, pDb, rowHeights, columnWidths, grid, blocks, kinds, &widthsBefore);
    }
    WzGeVector3d x, y;
    double angle = 0.0;
    tableBlockDirections(p, look.flow(), x, y, angle);
    TableBlockBuilder builder(pTable, look, rowHeights, columnWidths, grid, x, y, angle, out);
    const std::int32_t numRows = look.rows();
    std::int32_t top = 0, bottom = 0;
    WzArray<WzTableBreakRowRange> fragments;
    if (p->breakOptions & 0x1)
    {
        fragments = wzComputeTableBreakRowRanges(breakInputOf(p, look, rowHeights, columnWidths, x, y));
        wzTableRepeatedLabelRows(look.rowTypes(), p->breakOptions, top, bottom);
    }
    WzGePoint3d at = WzGePoint3d::kOrigin;
    std::uint32_t f = 0;
    std::size_t joinedPieces = 0;
    for (std::int32_t n = 0; n < numRows; ++n)
    {
        if ((p->breakOptions & 0x1) && n + bottom < numRows && f < fragments.length() &&
            n > fragments[f].lastRow && f + 1 < fragments.length())
        {
            ++f;
            if (bottom > 0)
            {
                for (std::int32_t r = numRows - bottom; r < numRows; ++r) builder.drawRow(at, r, true);
                builder.drawBottomLine(at, numRows - 1);
            }
            else
                builder.drawBottomLine(at, n - 1);
            at = WzGePoint3d::kOrigin + fragments[f].offset;
            for (std::int32_t r = 0; r < top; ++r) builder.drawRow(at, r, true);
        }
        builder.drawRow(at, n, false);
        // Joined as the rows come, the list holds about a piece per column
        // and row rather than two per cell; the pieces meet in list order as
        // in one join at the end. A list that joins little is joined again
        // only once it has doubled, so the joins cost no more than one; and
        // not before it holds a batch of pieces, as each join visits every
        // piece already joined (a join a row made the joins of a wide table
        // cost about twice one).
        if (out.lines.size() >= std::max(2 * joinedPieces, kJoinBatchPieces))
        {
            wzJoinCollinearTablePieces(out.lines);
            joinedPieces = out.lines.size();
        }
    }
    builder.drawBottomLine(at, numRows - 1);
    // The measured records are placed: their room goes before the join's.
    WzTableContentGrid().swap(grid);
    wzJoinCollinearTablePieces(out.lines);
    for (const WzTableGridPiece& joined : out.lines)
    {
        WzTableGridLine piece = out.looks[joined.look];
        piece.start = joined.start;
        piece.end = joined.end;
        const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
        pLine->setStartPoint(piece.start);
        pLine->setEndPoint(piece.end);
        pLine->copyPropertiesFrom(pTable, true);
        pLine->setLineWeight(piece.lineWeight, true);
        pLine->setColor(piece.color, true);
        if (!piece.linetype.isNull()) pLine->setLinetype(piece.linetype, true);
        if (piece.hidden)
        {
            if (!hiddenLayerId.isNull()) pLine->setLayer(hiddenLayerId, true, false);
            pLine->setColorIndex(8, true);
            pLine->setLineWeight(0, true);
        }
        out.entities.push_back(pLine);
    }
    if (pFragments) *pFragments = fragments;
    return out.entities;
}

} // namespace

void WzDbTableImpl::addFragmentExtents(const WzDbTable* pTable, WzGeExtents3d& extents) const
{
    const WzTableCellLook look(pTable, this);
    const std::int32_t n = look.rows();
    if (n == 0 || look.columns() == 0) return;
    WzGeVector3d x, y;
    double angle = 0.0;
    tableBlockDirections(this, look.flow(), x, y, angle);
    // Laid out on a copy: a query changes nothing the table keeps.
    const WzArray<WzTableBreakRowRange> fragments =
        wzComputeTableBreakRowRanges(breakInputOf(this, look, rowHeights, columnWidths, x, y));
    std::int32_t top = 0, bottom = 0;
    wzTableRepeatedLabelRows(look.rowTypes(), breakOptions, top, bottom);
    const auto heightOf = [&](std::int32_t r) { return r >= 0 && r < n ? wzTableSpanSum(rowHeights, r, 1) : 0.0; };
    double labels = 0.0;
    if (top >= 1) labels += heightOf(0);
    if (top > 1) labels += heightOf(1);
    if (bottom >= 1) labels += heightOf(n - 1);
    if (bottom > 1) labels += heightOf(n - 2);
    const double w = wzTableSpanSum(columnWidths, 0, look.columns());
    // Block coordinates lie in the plane of the normal.
    const WzGeMatrix3d toWorld = WzGeMatrix3d::translation(m_position - WzGePoint3d::kOrigin) *
                                 WzGeMatrix3d::planeToWorld(m_normal);
    for (const WzTableBreakRowRange& f : fragments)
    {
        double h = labels;
        for (std::int32_t r = std::max(0, f.firstRow); r <= f.lastRow && r < n; ++r) h += heightOf(r);
        const WzGePoint3d q = WzGePoint3d::kOrigin + f.offset;
        for (const WzGePoint3d& corner : {q, q + x * w, q + x * w + y * h, q + y * h})
            extents.addPoint(WzGePoint3d(corner).transformBy(toWorld));
    }
}

void WzDbTableImpl::computeBreakRowRanges(const WzDbTable* pTable)
{
    if (!(breakOptions & 0x1)) return;
    const WzTableCellLook look(pTable, this);
    WzGeVector3d x, y;
    double angle = 0.0;
    tableBlockDirections(this, look.flow(), x, y, angle);
    breakRowRanges = wzComputeTableBreakRowRanges(breakInputOf(this, look, rowHeights, columnWidths, x, y));
}

bool sameLineProperties(const WzDbEntity* pFirst, const WzDbEntity* pSecond)
{
    return pFirst->lineWeight() == pSecond->lineWeight() &&
           pFirst->colorWithColorBook() == pSecond->colorWithColorBook() &&
           pFirst->linetypeId() == pSecond->linetypeId();
}

namespace
{
// A block this table alone may refill: an anonymous "*T" block that no
// other entity inserts. A damaged table may name any block, even a layout.
bool isOwnTableBlock(WzDbBlockTableRecord* pBlock, const WzDbObjectId& tableId)
{
    if (pBlock->isLayout() || !pBlock->isAnonymous()) return false;
    const WzString prefix = pBlock->getName().left(2);
    if (prefix != WzString(u"*T") && prefix != WzString(u"*t")) return false;
    for (const WzDbObjectId& id : pBlock->blockReferenceIds())
        if (!id.isNull() && id != tableId) return false;
    return true;
}

WzDbTableImpl* tableImplOf(const WzDbTable* pTable) { return static_cast<WzDbTableImpl*>(WzDbObjectImpl::getImpl(pTable)); }

// A reference of a table's block to the "*U" block of a cell of several
// contents.
struct ContentBlockUse
{
    WzDbObjectId reference;
    WzDbObjectId block;
};

bool isContentBlock(const WzDbObjectId& id)
{
    WzDbObjectPtr pObject;
    if (id.isNull() || id.openObject(pObject, WzDb::kForRead, false) != eOk) return false;
    const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pObject.get());
    if (!pBlock || pBlock->isLayout() || !pBlock->isAnonymous()) return false;
    const WzString prefix = pBlock->getName().left(2);
    return prefix == WzString(u"*U") || prefix == WzString(u"*u");
}

// The attributes and sequence end of a block reference in the drawing.
void addAttributeObjectsOf(const WzDbBlockReference* pReference, std::vector<WzDbObjectId>& out)
{
    const auto* pImpl = static_cast<const WzDbBlockReferenceImpl*>(WzDbObjectImpl::getImpl(pReference));
    if (!pImpl->holdsIds()) return;
    for (WzDbObjectIteratorPtr a = pReference->attributeIterator(); !a->done(); a->step()) out.push_back(a->objectId());
    if (!pImpl->sequenceEndId().isNull()) out.push_back(pImpl->sequenceEndId());
}

// What the block references of a table's block hold: the "*U" blocks of
// cells of several contents they insert, and their attributes and
// sequence ends (sorted).
struct ReferenceUses
{
    std::vector<ContentBlockUse> contentBlocks;
    std::vector<WzDbObjectId> attributes;
};

ReferenceUses referenceUsesOf(const WzDbBlockTableRecord* pBlock)
{
    ReferenceUses out;
    for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
    {
        WzDbObjectPtr pObject;
        if (it->objectId().openObject(pObject, WzDb::kForRead, false) != eOk) continue;
        const auto* pReference = dynamic_cast<const WzDbBlockReference*>(pObject.get());
        if (!pReference) continue;
        const WzDbObjectId blockId = pReference->blockTableRecord();
        if (isContentBlock(blockId)) out.contentBlocks.push_back(ContentBlockUse{it->objectId(), blockId});
        addAttributeObjectsOf(pReference, out.attributes);
    }
    std::sort(out.attributes.begin(), out.attributes.end());
    return out;
}

// Whether a live reference inserts the block.
bool isInserted(const WzDbObjectId& blockId)
{
    WzDbObjectPtr pObject;
    if (blockId.openObject(pObject, WzDb::kForRead, false) != eOk) return false;
    const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pObject.get());
    if (!pBlock) return false;
    for (const WzDbObjectId& id : pBlock->blockReferenceIds())
    {
        WzDbObjectPtr pReference;
        if (id.isNull() || id.openObject(pReference, WzDb::kForRead, false) != eOk) continue;
        const auto* pRef = dynamic_cast<const WzDbBlockReference*>(pReference.get());
        if (pRef && pRef->blockTableRecord() == blockId) return true;
    }
    return false;
}

// Erases the object of the id: a block, or what a block held.
void eraseObject(const WzDbObjectId& id)
{
    WzDbObjectPtr pObject;
    if (id.openObject(pObject, WzDb::kForWrite, false) == eOk && pObject) pObject->erase(true);
}

// The blocks a table keeps whether or not its block inserts them: the one
// holding the table, and those its cells show (a cell may show an
// anonymous block directly, which a stored block inserts). Sorted.
std::vector<WzDbObjectId> blocksTheTableUses(const WzDbTable* pTable)
{
    std::vector<WzDbObjectId> out{pTable->ownerId()};
    const WzDbTableImpl* p = static_cast<const WzDbTableImpl*>(WzDbObjectImpl::getImpl(pTable));
    if (p->content)
        for (std::int32_t r = 0; r < p->content->numRows(); ++r)
            for (std::int32_t c = 0; c < p->content->numColumns(); ++c)
                for (std::int32_t i = 0, n = p->content->numContents(r, c); i < n; ++i)
                    out.push_back(p->content->blockTableRecordId(r, c, i));
    for (const auto& row : p->legacyCells)
        for (const WzTableLegacyCell& cell : row) out.push_back(cell.contentId);
    std::sort(out.begin(), out.end());
    return out;
}

// After the refill: the references placed now are listed by the blocks they
// insert (a reference that took over the identity of one inserting another
// block is listed there no more), and the "*U" blocks of earlier
// generations and of a first measuring that nothing inserts any longer go.
void settleContentBlocks(const WzDbTable* pTable, const std::vector<WzSmartPtr<WzDbEntity>>& entities,
                         const std::vector<ContentBlockUse>& before, const std::vector<WzDbObjectId>& made)
{
    for (const WzSmartPtr<WzDbEntity>& pEntity : entities)
        if (auto* pReference = wzCachedDynamicCast<WzDbBlockReference>(pEntity.get()))
        {
            const WzDbObjectId blockId = pReference->blockTableRecord();
            pReference->setBlockTableRecord(WzDbObjectId());
            pReference->setBlockTableRecord(blockId);
            // The attributes of a cell's block were made with its reference
            // outside the drawing: they join it with the reference.
            auto* pImpl = static_cast<WzDbBlockReferenceImpl*>(WzDbObjectImpl::getImpl(pReference));
            if (!pImpl->holdsIds())
            {
                pImpl->attachToDatabase();
                if (pImpl->needsSequenceEnd()) pImpl->ensureSequenceEnd(pReference);
            }
        }
    std::vector<WzDbObjectId> candidates = made;
    for (const ContentBlockUse& use : before)
    {
        candidates.push_back(use.block);
        WzDbObjectPtr pObject;
        const bool stillInserts =
            use.reference.openObject(pObject, WzDb::kForRead, false) == eOk &&
            dynamic_cast<const WzDbBlockReference*>(pObject.get()) &&
            static_cast<const WzDbBlockReference*>(pObject.get())->blockTableRecord() == use.block;
        if (!stillInserts) WzDbBlockTableRecord::removeBlockReferenceFromRecord(use.block, use.reference);
    }
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    const std::vector<WzDbObjectId> used = before.empty() ? std::vector<WzDbObjectId>() : blocksTheTableUses(pTable);
    for (const WzDbObjectId& id : candidates)
    {
        if (isInserted(id) || std::binary_search(used.begin(), used.end(), id)) continue;
        eraseObject(id);
    }
}
} // namespace

bool wzEraseFragmentTable(const WzDbTable* pTable, const WzDbObjectId& id)
{
    if (id.isNull() || id == pTable->objectId()) return true;
    WzDbObjectPtr pObject;
    if (id.openObject(pObject, WzDb::kForWrite, false) != eOk) return true;
    auto* pFragment = dynamic_cast<WzDbTable*>(pObject.get());
    // Only a table beside this one in its block is a fragment of it.
    if (!pFragment || pFragment->ownerId() != pTable->ownerId()) return false;
    const WzDbObjectId blockId = pFragment->blockTableRecord();
    pFragment->erase(true);
    // Its generated block, and the "*U" blocks of its cells, go with it
    // unless something else inserts them.
    WzDbObjectPtr pBlockObject;
    if (blockId.isNull() || blockId.openObject(pBlockObject, WzDb::kForWrite, false) != eOk) return true;
    auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pBlockObject.get());
    if (!pBlock || !isOwnTableBlock(pBlock, id)) return true;
    const ReferenceUses uses = referenceUsesOf(pBlock);
    pBlock->erase(true);
    for (const ContentBlockUse& use : uses.contentBlocks)
        if (!isInserted(use.block)) eraseObject(use.block);
    return true;
}

WzResult WzDbTable::recomputeTableBlock(bool force)
{
    WzDbTableImpl* p = tableImplOf(this);
    if (!force && !isModified()) return eOk;
    if (p->content && !p->content->tableStyleId().isNull()) p->tableStyleId = p->content->tableStyleId();
    if (p->tableStyleId.isNull() && isNewlyCreated()) return eOk;
    if (!p->tableStyleId.isValid()) return eInvalidInput;
    WzDbDatabase* pDb = database() ? database() : p->tableStyleId.resolvedDatabase();
    if (!pDb) return eInvalidInput;
    requireWriteOpen(true, true);
    const std::int32_t flow = flowDirection();
    p->tableValueFlags = 6 | (isTitleSuppressed() ? 0x20 : 0) | (flow == 0 ? 0x10 : 0);

    WzSmartPtr<WzDbBlockTableRecord> pBlock;
    const WzDbObjectId blockId = blockTableRecord();
    if (!objectId().isNull() && !blockId.isNull())
    {
        WzDbObjectPtr pObject;
        if (blockId.openObject(pObject, WzDb::kForWrite, false) == eOk && pObject)
        {
            pBlock = WzSmartPtr<WzDbBlockTableRecord>(dynamic_cast<WzDbBlockTableRecord*>(pObject.get()));
            if (!pBlock) throw WzError(eNotThatKindOfClass);
            if (!isOwnTableBlock(pBlock.get(), objectId())) pBlock = nullptr;
        }
    }
    const ReferenceUses before = pBlock ? referenceUsesOf(pBlock.get()) : ReferenceUses();
    // A table outside the drawing adds no "*U" blocks to it.
    WzTableContentBlocks contentBlocks{objectId().isNull() ? nullptr : pDb, {}};
    std::vector<WzSmartPtr<WzDbEntity>> entities;
    try
    {
        entities = generateTableEntities(this, p, pDb, p->rowHeights, p->columnWidths, true,
                                         pDb->defpointsLayerId(true), &p->breakRowRanges, contentBlocks);
    }
    catch (...)
    {
        // A cell that cannot be measured (its block is gone) leaves no "*U"
        // blocks of the cells before it behind.
        for (const WzDbObjectId& id : contentBlocks.made) eraseObject(id);
        throw;
    }
    // The reference's scale would enlarge the table a second time.
    const WzGeScale3d s = scaleFactors();
    WzGeMatrix3d unscale;
    unscale.setToScaling(s);
    unscale = unscale.inverse();
    if (std::fabs(unscale.scale() - 1.0) > 1e-10)
        for (const WzSmartPtr<WzDbEntity>& pEntity : entities) pEntity->transformBy(unscale);

    if (objectId().isNull())
    {
        p->cachedEntities = entities;
        return eOk;
    }
    if (!pBlock)
    {
        const WzDbObjectPtr pTableObject = pDb->blockTableId().openOrThrow(WzDb::kForWrite);
        const WzSmartPtr<WzDbBlockTable> pTable = checkedCast<WzDbBlockTable>(pTableObject.get());
        pBlock = WzDbBlockTableRecord::createObject();
        pBlock->setName(WzString(u"*T"));
        const WzDbObjectId newId = pTable->add(pBlock.get());
        setBlockTableRecord(newId);
    }
    wzRefillBlockInOrder(pBlock.get(), entities);
    settleContentBlocks(this, entities, before.contentBlocks, contentBlocks.made);
    // The attributes of references that handed their place to new ones
    // belong to no reference any more.
    if (!before.attributes.empty())
    {
        std::vector<WzDbObjectId> kept;
        for (const WzSmartPtr<WzDbEntity>& pEntity : entities)
            if (const auto* pReference = dynamic_cast<const WzDbBlockReference*>(pEntity.get()))
                addAttributeObjectsOf(pReference, kept);
        std::sort(kept.begin(), kept.end());
        for (const WzDbObjectId& id : before.attributes)
            if (!std::binary_search(kept.begin(), kept.end(), id)) eraseObject(id);
    }
    return eOk;
}

bool WzDbTable::subWorldDraw(WzGiWorldDraw* pWd)
{
    WzDbTableImpl* p = tableImplOf(this);
    if (!pWd) return true;
    // A resident table draws its stored block as it is; one whose block is
    // missing draws what its cells would generate, without storing it.
    if (!objectId().isNull())
    {
        WzDbObjectPtr pObject;
        const WzDbObjectId blockId = blockTableRecord();
        if (!blockId.isNull() && blockId.openObject(pObject, WzDb::kForRead, false) == eOk &&
            dynamic_cast<WzDbBlockTableRecord*>(pObject.get()))
            return WzDbBlockReference::subWorldDraw(pWd);
        if (p->cachedEntities.empty())
        {
            WzArray<double> rows = p->rowHeights;
            WzArray<double> columns = p->columnWidths;
            WzDbDatabase* pDb = database();
            // Drawing writes nothing to the drawing: no "*U" blocks either.
            WzTableContentBlocks noBlocks;
            p->cachedEntities = generateTableEntities(this, p, pDb, rows, columns, true,
                                                      pDb ? pDb->defpointsLayerId(false) : WzDbObjectId(), nullptr,
                                                      noBlocks);
        }
    }
    else if (p->cachedEntities.empty())
        recomputeTableBlock(true);
    if (p->cachedEntities.empty()) return true;
    const WzGeMatrix3d xform = blockTransform();
    const bool push = !xform.isEqualTo(WzGeMatrix3d::kIdentity);
    if (push) pWd->geometry().pushModelTransform(xform);
    for (const WzSmartPtr<WzDbEntity>& pEntity : p->cachedEntities) pWd->geometry().draw(pEntity.get());
    if (push) pWd->geometry().popModelTransform();
    return true;
}

std::uint64_t WzDbTable::ownContentDraws() const
{
    const WzDbTableImpl* p = tableImplOf(this);
    std::uint64_t draws = 0;
    for (const WzArray<WzTableLegacyCell>& row : p->legacyCells)
        for (const WzTableLegacyCell& cell : row)
        {
            std::uint64_t characters = std::uint64_t(
                std::max(cell.value.text.getLength(), cell.value.formattedText.getLength()));
            for (const WzTableAttributeValue& attribute : cell.attributeValues)
                characters += std::uint64_t(attribute.text.getLength());
            draws += kDrawsPerCell + characters;
        }
    return draws;
}

double WzDbTable::minimumColumnWidth(std::uint32_t column) const
{
    const WzDbTableImpl* p = tableImplOf(this);
    requireReadOpen();
    const WzTableCellLook look(this, p);
    if (column >= std::uint32_t(look.columns())) return look.textHeight(-1, -1) + 2.0 * look.marginH();
    double result = 0.0;
    WzCellContentLayout rec;
    for (std::int32_t r = 0; r < look.rows(); ++r)
    {
        const WzTableLegacyCell* pCell = look.cell(r, std::int32_t(column));
        // A cell of several contents measures nothing here: the record keeps
        // the width of the last cell measured. A cell a merge covers needs
        // the room of an empty cell of its row, as the stored minimum sizes
        // show.
        const bool covered = look.span(r, std::int32_t(column)).covered;
        const bool several = !covered && hasSeveralContents(p, r, std::int32_t(column));
        if (!covered && hasOneBlockContent(p, r, std::int32_t(column)))
            wzMeasureTableBlockCell(this, r, std::int32_t(column), 0.0, 0.0, rec);
        else if (!several && (!pCell || pCell->cellType == 1))
            measureTableText(look, database(), r, std::int32_t(column), 0.0, 0.0, rec, true);
        result = std::max(result, rec.width);
    }
    return result;
}

double WzDbTable::minimumRowHeight(std::uint32_t row) const
{
    const WzDbTableImpl* p = tableImplOf(this);
    requireReadOpen();
    const WzTableCellLook look(this, p);
    if (row >= std::uint32_t(look.rows())) return look.textHeight(-1, -1) * 4.0 / 3.0 + 2.0 * look.marginV();
    double result = 0.0;
    WzCellContentLayout rec;
    for (std::int32_t c = 0; c < look.columns(); ++c)
    {
        const WzTableCellSpan& s = look.span(std::int32_t(row), c);
        const double w = s.covered ? 0.0 : wzTableSpanSum(p->columnWidths, c, s.columns);
        const double h = s.covered ? 0.0 : wzTableSpanSum(p->rowHeights, std::int32_t(row), s.rows);
        const WzTableLegacyCell* pCell = look.cell(std::int32_t(row), c);
        // A cell of several contents measures nothing here, as for columns.
        const bool several = !s.covered && hasSeveralContents(p, std::int32_t(row), c);
        if (!s.covered && hasOneBlockContent(p, std::int32_t(row), c))
            wzMeasureTableBlockCell(this, std::int32_t(row), c, w, h, rec);
        else if (!several && (!pCell || pCell->cellType == 1))
            measureTableText(look, database(), std::int32_t(row), c, w, h, rec, true);
        result = std::max(result, rec.height);
    }
    return result;
}

double WzDbTable::minimumTableWidth() const
{
    requireReadOpen();
    // Columns past the stored cells all need an empty cell's room: counted
    // once, so that a claimed count costs no work of its size.
    const std::int32_t stored = WzTableCellLook(this, tableImplOf(this)).columns();
    double sum = 0.0;
    for (std::int32_t c = 0; c < stored; ++c) sum += minimumColumnWidth(std::uint32_t(c));
    if (numColumns() > stored) sum += double(numColumns() - stored) * minimumColumnWidth(std::uint32_t(stored));
    return sum;
}

double WzDbTable::minimumTableHeight() const
{
    requireReadOpen();
    const std::int32_t stored = WzTableCellLook(this, tableImplOf(this)).rows();
    double sum = 0.0;
    for (std::int32_t r = 0; r < stored; ++r) sum += minimumRowHeight(std::uint32_t(r));
    if (numRows() > stored) sum += double(numRows() - stored) * minimumRowHeight(std::uint32_t(stored));
    return sum;
}

void WzDbTable::getCellExtents(std::uint32_t row, std::uint32_t column, bool isOuterCell,
                               WzArray<WzGePoint3d>& points) const
{
    const WzDbTableImpl* p = tableImplOf(this);
    requireReadOpen();
    const WzTableCellLook look(this, p);
    if (row >= std::uint32_t(look.rows()) || column >= std::uint32_t(look.columns())) throw WzError(eInvalidInput);
    if (points.length() < 4) throw WzError(eInvalidIndex);
    WzGePoint3d corners[4];
    wzTableCellCorners(p->rowHeights, p->columnWidths, (p->breakOptions & 0x1) ? p->breakRowRanges
                                                                                : WzArray<WzTableBreakRowRange>(),
                       look.flow(), std::int32_t(row), std::int32_t(column), look.span(std::int32_t(row), std::int32_t(column)),
                       corners);
    if (!isOuterCell)
    {
        const double m = look.marginH(), e = look.marginV();
        corners[0] += WzGeVector3d(m, -e, 0.0);
        corners[1] += WzGeVector3d(-m, -e, 0.0);
        corners[2] += WzGeVector3d(m, e, 0.0);
        corners[3] += WzGeVector3d(-m, e, 0.0);
    }
    const WzGeMatrix3d toWorld = p->tableTransform(look.flow());
    for (std::uint32_t i = 0; i < 4; ++i) points[i] = corners[i].transformBy(toWorld);
}

WzGePoint3d WzDbTable::getCellAttachmentPoint(std::uint32_t row, std::uint32_t column) const
{
    const WzDbTableImpl* p = tableImplOf(this);
    requireReadOpen();
    const WzTableCellLook look(this, p);
    if (row >= std::uint32_t(look.rows()) || column >= std::uint32_t(look.columns())) throw WzError(eInvalidInput);
    WzGePoint3d c[4];
    wzTableCellCorners(p->rowHeights, p->columnWidths, (p->breakOptions & 0x1) ? p->breakRowRanges
                                                                                : WzArray<WzTableBreakRowRange>(),
                       look.flow(), std::int32_t(row), std::int32_t(column), look.span(std::int32_t(row), std::int32_t(column)), c);
    const std::int32_t a = look.alignment(std::int32_t(row), std::int32_t(column));
    WzGePoint3d at = WzGePoint3d::kOrigin;
    if (a >= 1 && a <= 9)
    {
        const double m = look.marginH(), e = look.marginV();
        const std::int32_t col = (a - 1) % 3, line = (a - 1) / 3;
        at.x = col == 1 ? (c[0].x + c[1].x) / 2.0 : col == 2 ? c[1].x - m : c[0].x + m;
        at.y = line == 1 ? (c[0].y + c[2].y) / 2.0 : line == 2 ? c[2].y + e : c[0].y - e;
    }
    return at.transformBy(p->tableTransform(look.flow()));
}
