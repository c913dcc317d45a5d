/*
 * Works out which cell edges are double lines and moves the ends of grid lines so that they meet
 * cleanly at such edges. WzTableLineStyles reads the edges of the table content once, into a byte
 * of bits per cell, and answers isDouble from it; halfSpacing asks the table on each call. The two
 * free functions use both answers to move the end points they are given: wzDoubleGridLineEnds for
 * the pair of lines of a double edge, wzGridLineEnds for a single line. In both, d points towards
 * higher rows and rr towards higher columns, and both must have length 1 for the spacing to come
 * out right.
 */
#include "database/table/WzTableGridLineEnds.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "database/scene/WzDbTableStyle.h"
#include "database/table/WzDbTable.h"
#include "database/table/WzDbTableImpl.h"
#include "database/tablevalues/tabledata/WzDbLinkedTableDataImpl.h"
#include "runtime/errors/WzError.h"

namespace
{
// The same edge values as in WzTableCellLook. The inside kinds 2 and 16 have no place here, and
// isDouble answers false for them.
constexpr std::uint32_t kEdgeTop = 1, kEdgeBottom = 4, kEdgeLeft = 8, kEdgeRight = 32;

// Packs the four edges into bits 0 to 3: a cell with double top and left edges stores 1 + 4 = 5.
// The order differs from legacyEdge in WzTableCellLook, so the two indexes cannot be exchanged.
int lineStyleBit(std::uint32_t e)
{
    switch (e)
    {
    case kEdgeTop: return 0;
    case kEdgeBottom: return 1;
    case kEdgeLeft: return 2;
    case kEdgeRight: return 3;
    default: return -1;
    }
}
// A line style counts only when bit 0x1 marks it as overridden; a 2 without that bit is passed
// over.
bool ownDoubleLine(const WzTableFormat& f)
{
    for (const WzGridFormat& g : f.m_gridFormats)
        if ((g.m_overrideFlags & 0x1) != 0 && g.m_lineStyle == 2) return true;
    return false;
}

// Whether any edge can be double: a line can only take style 2 from a line
// record marked with it or from a cell style the rows and cells use. This
// keeps the per-edge reads (which open the table style each) away from the
// common tables of single lines.
bool mayDrawDoubleLines(const WzDbTableContent* pContent)
{
    const WzDbLinkedTableDataImpl* d = WzDbLinkedTableDataImpl::of(pContent);
    std::set<std::int32_t> styleIds;
    for (const WzLinkedTableRow& row : d->m_rows)
    {
        if (ownDoubleLine(row.m_format)) return true;
        styleIds.insert(row.m_cellStyleId);
        for (const WzLinkedTableCell& cell : row.m_cells)
        {
            if (ownDoubleLine(cell.format())) return true;
            styleIds.insert(cell.m_cellStyleId);
        }
    }
    // Id 0 is not looked up as a style, so a table that uses no other id is done without opening
    // the table style.
    styleIds.erase(0);
    if (styleIds.empty() || d->m_tableStyleId.isNull()) return false;
    WzDbObjectPtr pObject;
    if (d->m_tableStyleId.openObject(pObject, WzDb::kForRead, false) != eOk) return false;
    const auto* pStyle = dynamic_cast<const WzDbTableStyle*>(pObject.get());
    if (!pStyle) return false;
    for (const std::int32_t id : styleIds)
    {
        const WzString name = pStyle->cellStyleName(std::uint32_t(id));
        if (name.isEmpty()) continue;
        for (const std::uint32_t e : {kEdgeTop, kEdgeBottom, kEdgeLeft, kEdgeRight})
            if (pStyle->cellGridLineStyle(e, name) == 2) return true;
    }
    return false;
}
} // namespace

WzTableLineStyles::WzTableLineStyles(const WzDbTable* pTable, std::int32_t rows, std::int32_t columns)
    : m_table(pTable)
{
    const auto* p = static_cast<const WzDbTableImpl*>(WzDbObjectImpl::getImpl(pTable));
    if (!p->hasCellContent() || rows <= 0 || columns <= 0 || !mayDrawDoubleLines(p->content.get())) return;
    // The caller's grid may be larger than the content; edges past the content are not read and
    // count as single.
    m_rows = std::min(rows, p->content->numRows());
    m_columns = std::min(columns, p->content->numColumns());
    m_double.assign(std::size_t(m_rows) * std::size_t(m_columns), 0);
    try
    {
        for (std::int32_t r = 0; r < m_rows; ++r)
            for (std::int32_t c = 0; c < m_columns; ++c)
            {
                std::uint8_t bits = 0;
                for (const std::uint32_t e : {kEdgeTop, kEdgeBottom, kEdgeLeft, kEdgeRight})
                    if (pTable->gridLineStyle(r, c, e) == 2) bits = std::uint8_t(bits | (1u << lineStyleBit(e)));
                // Stored row by row: with 4 columns, cell (2, 1) is at index 9. isDouble uses the
                // same formula.
                m_double[std::size_t(r) * std::size_t(m_columns) + std::size_t(c)] = bits;
                m_anyDouble = m_anyDouble || bits != 0;
            }
    }
    catch (const WzError&)
    {
        // A content whose table style does not open (a damaged file) gives
        // no line styles: every edge draws single, as the inline records
        // alone would draw it.
        m_anyDouble = false;
        // With zero counts isDouble and halfSpacing turn away every index before the emptied array
        // is touched, and edges read before the error are dropped too.
        m_rows = m_columns = 0;
        m_double.clear();
    }
}

bool WzTableLineStyles::isDouble(std::int32_t r, std::int32_t c, std::uint32_t e) const
{
    const int bit = lineStyleBit(e);
    // Indexes outside the grid are no error: the edge simply is not double.
    if (bit < 0 || r < 0 || c < 0 || r >= m_rows || c >= m_columns) return false;
    return (m_double[std::size_t(r) * std::size_t(m_columns) + std::size_t(c)] & (1u << bit)) != 0;
}

// The distance of each line from the edge itself: a spacing of 0.1 gives 0.05. Whether the edge is
// double is not checked here, so callers ask isDouble where that matters. A spacing that is not
// finite gives 0, which leaves points where they are.
double WzTableLineStyles::halfSpacing(std::int32_t r, std::int32_t c, std::uint32_t e) const
{
    if (r < 0 || c < 0 || r >= m_rows || c >= m_columns) return 0.0;
    const double spacing = m_table->gridDoubleLineSpacing(r, c, e);
    return std::isfinite(spacing) ? spacing * 0.5 : 0.0;
}

// Moves the points in place: a1 to b1 is the first line, a2 to b2 the second, with a at the left
// or top end. Each line is first shifted off the edge, then its ends are shortened or lengthened
// to meet double edges that cross there.
void wzDoubleGridLineEnds(const WzTableLineStyles& s, std::int32_t r, std::int32_t c, std::uint32_t e,
                          const WzGeVector3d& d, const WzGeVector3d& rr, WzGePoint3d& a1, WzGePoint3d& b1,
                          WzGePoint3d& a2, WzGePoint3d& b2)
{
    const auto dbl = [&](std::int32_t i, std::int32_t j, std::uint32_t k) { return s.isDouble(i, j, k); };
    const auto half = [&](std::int32_t i, std::int32_t j, std::uint32_t k) { return s.halfSpacing(i, j, k); };
    const auto shift = [](WzGePoint3d& from, WzGePoint3d& to, const WzGeVector3d& v) {
        from += v;
        to += v;
    };
    switch (e)
    {
    case kEdgeTop:
    {
        const double k = half(r, c, kEdgeTop);
        shift(a1, b1, -k * d);
        shift(a2, b2, k * d);
        const bool lu = r > 0 && dbl(r - 1, c, kEdgeLeft);
        const bool ru = r > 0 && dbl(r - 1, c, kEdgeRight);
        const bool l = dbl(r, c, kEdgeLeft);
        const bool rt = dbl(r, c, kEdgeRight);
        // The upper line belongs to the cell above: if that cell's left edge is double, the line
        // stops at its inner line; if only this cell's is, it runs out to the outer one. The lower
        // line takes the opposite view. With half spacings of 0.05 and only this cell's left edge
        // double, a1 moves by -0.05 and a2 by +0.05.
        if (lu) a1 += half(r - 1, c, kEdgeLeft) * rr;
        if (l && !lu) a1 -= half(r, c, kEdgeLeft) * rr;
        if (l)
            a2 += half(r, c, kEdgeLeft) * rr;
        else if (lu)
            a2 -= half(r - 1, c, kEdgeLeft) * rr;
        if (ru) b1 -= half(r - 1, c, kEdgeRight) * rr;
        if (rt && !ru) b1 += half(r, c, kEdgeRight) * rr;
        if (rt)
            b2 -= half(r, c, kEdgeRight) * rr;
        else if (ru)
            b2 += half(r - 1, c, kEdgeRight) * rr;
        break;
    }
    case kEdgeBottom:
    {
        // The bottom edge's own half spacing serves its end moves too.
        const double k = half(r, c, kEdgeBottom);
        shift(a1, b1, -k * d);
        shift(a2, b2, k * d);
        if (dbl(r, c, kEdgeLeft)) a1 += k * rr, a2 -= k * rr;
        if (dbl(r, c, kEdgeRight)) b1 -= k * rr, b2 += k * rr;
        break;
    }
    case kEdgeLeft:
    {
        const double k = half(r, c, kEdgeLeft);
        shift(a1, b1, -k * rr);
        shift(a2, b2, k * rr);
        if (c == 0)
        {
            if (dbl(r, 0, kEdgeTop)) a1 -= k * d, a2 += k * d;
            if (dbl(r, 0, kEdgeBottom)) b1 += k * d, b2 -= k * d;
            break;
        }
        const bool u = dbl(r, c - 1, kEdgeTop), v = dbl(r, c, kEdgeTop);
        const bool w = dbl(r, c - 1, kEdgeBottom), x = dbl(r, c, kEdgeBottom);
        if (u)
            a1 += k * d;
        else if (v)
            a1 -= k * d;
        if (v)
            a2 += k * d;
        else if (u)
            a2 -= k * d;
        if (w)
            b1 -= k * d;
        else if (x)
            b1 += k * d;
        if (x)
            b2 -= k * d;
        else if (w)
            b2 += k * d;
        break;
    }
    case kEdgeRight:
    {
        // The half spacing of the same cell's left edge, as the stored
        // blocks have it.
        const double k = half(r, c, kEdgeLeft);
        shift(a1, b1, k * rr);
        shift(a2, b2, -k * rr);
        if (dbl(r, c, kEdgeTop)) a1 -= k * d, a2 += k * d;
        if (dbl(r, c, kEdgeBottom)) b1 += k * d, b2 -= k * d;
        break;
    }
    default: break;
    }
}

void wzGridLineEnds(const WzTableLineStyles& s, std::int32_t r, std::int32_t c, std::uint32_t e,
                    const WzGeVector3d& d, const WzGeVector3d& rr, WzGePoint3d& a, WzGePoint3d& b)
{
    const auto dbl = [&](std::int32_t i, std::int32_t j, std::uint32_t k) { return s.isDouble(i, j, k); };
    const auto half = [&](std::int32_t i, std::int32_t j, std::uint32_t k) { return s.halfSpacing(i, j, k); };
    // The edge below a cell: the next row's top, the last row's own bottom.
    const auto belowIsDouble = [&](std::int32_t column) {
        return r + 1 < s.rows() ? dbl(r + 1, column, kEdgeTop) : dbl(r, column, kEdgeBottom);
    };
    switch (e)
    {
    case kEdgeTop:
        // In row 0 the start moves outward to the outer left line, in lower rows inward to the
        // inner one: -0.05 or +0.05 for a half spacing of 0.05.
        if (dbl(r, c, kEdgeLeft))
            a += (r == 0 ? -1.0 : 1.0) * half(r, c, kEdgeLeft) * rr;
        else if (r > 0 && dbl(r - 1, c, kEdgeLeft))
            a += half(r - 1, c, kEdgeLeft) * rr;
        if (dbl(r, c, kEdgeRight))
            b -= half(r, c, kEdgeRight) * rr;
        else if (r > 0 && dbl(r - 1, c, kEdgeRight))
            b -= half(r - 1, c, kEdgeRight) * rr;
        break;
    case kEdgeLeft:
    case kEdgeRight:
    {
        // A left edge past column 0 is shared, so a double line in either cell shortens it; a
        // right edge looks at its own cell only.
        const bool neighbours = e == kEdgeLeft && c > 0;
        const bool top = dbl(r, c, kEdgeTop) || (neighbours && dbl(r, c - 1, kEdgeTop));
        const bool bottom = belowIsDouble(c) || (neighbours && belowIsDouble(c - 1));
        // The distance is read from this cell even when the neighbour's edge made the test true.
        if (top) a += half(r, c, kEdgeTop) * d;
        if (bottom) b -= half(r, c, kEdgeBottom) * d;
        break;
    }
    case kEdgeBottom:
        if (dbl(r, c, kEdgeLeft)) a += half(r, c, kEdgeLeft) * rr;
        if (dbl(r, c, kEdgeRight)) b -= half(r, c, kEdgeRight) * rr;
        break;
    default: break;
    }
}
