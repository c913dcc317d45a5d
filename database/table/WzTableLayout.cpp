// The database-free steps of a table's block layout: fitting, fragments,
// cell corners and the join of grid line pieces.

#include "database/table/WzTableLayout.h"

#include <algorithm>
#include <cmath>

#include "database/entities/WzDbEntity.h"
#include "geometry/base/WzGeSettings.h"

double wzTableSpanSum(const WzArray<double>& values, std::int64_t first, std::int64_t count)
{
    double sum = 0.0;
    const std::int64_t n = std::int64_t(values.length());
    // Indices before the first value add nothing: the walk starts at it.
    for (std::int64_t k = std::max<std::int64_t>(first, 0); k < first + count && k < n; ++k)
        sum += values[std::uint32_t(k)];
    return sum;
}

WzGeVector3d wzContentOffsetInCell(std::int32_t alignment, std::int32_t flow, const WzTableCellMargins& margins,
                                   double w, double h, const WzGePoint3d& lo, const WzGePoint3d& hi)
{
    if (alignment < 1 || alignment > 9) return WzGeVector3d();
    const std::int32_t column = (alignment - 1) % 3;
    const std::int32_t row = (alignment - 1) / 3;
    double x = 0.0;
    if (column == 1)
        x = (w - (hi.x - lo.x)) * 0.5 - lo.x;
    else if (column == 2)
        x = (w - hi.x) - margins.right;
    else
        x = margins.left - lo.x;
    const double m = (h - (hi.y - lo.y)) * 0.5;
    double y = 0.0;
    if (row == 0)
        y = flow == 1 ? h - (margins.top + hi.y) : -hi.y - margins.top;
    else if (row == 1)
        y = flow == 1 ? m - lo.y : -(m + hi.y);
    else
        y = flow == 1 ? margins.bottom - lo.y : -((h + lo.y) - margins.bottom);
    return WzGeVector3d(x, y, 0.0);
}

namespace
{
// A size the measurement may have left non-finite counts as nothing.
double fitRoomOf(double v) { return std::isfinite(v) ? v : 0.0; }
} // namespace

bool wzFitTableRowsAndColumns(const WzTableContentGrid& grid, const WzTableSpanGrid& spans,
                              WzArray<double>& rowHeights, WzArray<double>& columnWidths)
{
    bool changed = false;
    const std::size_t rows = std::min<std::size_t>(grid.size(), spans.size());
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < grid[r].size() && c < spans[r].size(); ++c)
        {
            const WzTableCellSpan& s = spans[r][c];
            if (s.covered || s.rows < 1) continue;
            const double need = fitRoomOf(grid[r][c].height);
            const double have = wzTableSpanSum(rowHeights, std::int64_t(r), s.rows);
            if (!(need > have)) continue;
            const double add = (need - have) / s.rows;
            for (std::int64_t k = std::int64_t(r); k < std::int64_t(r) + s.rows && k < std::int64_t(rowHeights.length()); ++k)
                rowHeights[std::uint32_t(k)] += add;
            changed = true;
        }
    const std::size_t columns = grid.empty() ? 0 : grid[0].size();
    for (std::size_t c = 0; c < columns; ++c)
        for (std::size_t r = 0; r < rows; ++r)
        {
            if (c >= grid[r].size() || c >= spans[r].size()) continue;
            const WzTableCellSpan& s = spans[r][c];
            if (s.covered || s.columns < 1) continue;
            const double need = fitRoomOf(grid[r][c].width);
            const double have = wzTableSpanSum(columnWidths, std::int64_t(c), s.columns);
            if (!(need > have)) continue;
            const double add = (need - have) / s.columns;
            for (std::int64_t k = std::int64_t(c);
                 k < std::int64_t(c) + s.columns && k < std::int64_t(columnWidths.length()); ++k)
                columnWidths[std::uint32_t(k)] += add;
            changed = true;
        }
    return changed;
}

void wzTableRepeatedLabelRows(const std::vector<std::uint32_t>& rowTypes, std::int32_t breakOptions,
                              std::int32_t& top, std::int32_t& bottom)
{
    top = bottom = 0;
    const std::size_t n = rowTypes.size();
    const auto isLabel = [](std::uint32_t t) { return t == 2 || t == 4; };
    if ((breakOptions & 0x2) && n > 0 && isLabel(rowTypes[0]))
    {
        top = 1;
        if (n > 1 && rowTypes[1] == 4) top = 2;
    }
    if ((breakOptions & 0x4) && n > std::size_t(top) && isLabel(rowTypes[n - 1]))
    {
        bottom = 1;
        if (n > std::size_t(top) + 1 && rowTypes[n - 2] == 4) bottom = 2;
    }
}

WzArray<WzTableBreakRowRange> wzComputeTableBreakRowRanges(const WzTableBreakInput& in)
{
    WzArray<WzTableBreakRowRange> out;
    if (!(in.breakOptions & 0x1)) return out;
    const std::int32_t numRows = std::int32_t(in.rowHeights.length());
    const std::int32_t first = std::max(0, std::min(in.topLabelRows, numRows));
    const std::int32_t last = std::max(first, numRows - std::max(0, in.bottomLabelRows));
    const double labelHeight = wzTableSpanSum(in.rowHeights, 0, first) +
                               wzTableSpanSum(in.rowHeights, last, numRows - last);
    bool labelsPending = std::fabs(labelHeight) > 1e-10;
    const auto heightOf = [&](std::uint32_t k) { return k < in.breakHeights.length() ? in.breakHeights[k].height : 0.0; };
    double h = heightOf(0);
    double acc = labelHeight;
    std::int32_t start = first;
    WzGeVector3d offset;
    std::uint32_t k = 0;
    std::int32_t j = first;
    while (j < last)
    {
        std::int32_t l = j;
        if (std::size_t(j) < in.mergeGroupLastRow.size()) l = std::max(j, in.mergeGroupLastRow[std::size_t(j)]);
        l = std::min(l, numRows - 1);
        const double rows = wzTableSpanSum(in.rowHeights, j, l - j + 1);
        acc += rows;
        if (acc - h > 1e-10)
        {
            if (labelsPending)
            {
                // The first overflow does not break: the labels alone may
                // not leave a fragment without rows.
                labelsPending = false;
                ++j;
                continue;
            }
            ++k;
            if (j != 0)
            {
                out.append(WzTableBreakRowRange{offset, start, j - 1});
                start = j;
                if ((in.breakOptions & 0x8) && k < in.breakHeights.length() && (in.breakHeights[k].flags & 0x1))
                    offset = in.breakHeights[k].offset;
                else if (in.breakFlowDirection == 1)
                    offset += (in.breakSpacing + in.totalWidth) * in.x;
                else if (in.breakFlowDirection == 4)
                    offset -= (in.breakSpacing + in.totalWidth) * in.x;
                else if (in.breakFlowDirection == 2)
                    offset += (in.breakSpacing + (acc - rows)) * in.y;
            }
            acc = rows + labelHeight;
            h = ((in.breakOptions & 0x10) && k < in.breakHeights.length() && !(std::fabs(heightOf(k)) <= 1e-10))
                    ? heightOf(k)
                    : heightOf(0);
        }
        j = l + 1;
    }
    out.append(WzTableBreakRowRange{offset, start, j - 1});
    return out;
}

void wzTableCellCorners(const WzArray<double>& rowHeights, const WzArray<double>& columnWidths,
                        const WzArray<WzTableBreakRowRange>& fragments, std::int32_t flow, std::int32_t row,
                        std::int32_t column, const WzTableCellSpan& span, WzGePoint3d corners[4])
{
    double x0 = 0.0, y0 = 0.0;
    std::int32_t startRow = 0;
    if (fragments.length() > 1)
        for (const WzTableBreakRowRange& f : fragments)
            if (f.firstRow <= row && row <= f.lastRow)
            {
                startRow = f.firstRow;
                x0 = f.offset.x;
                y0 = f.offset.y;
                break;
            }
    const double above = wzTableSpanSum(rowHeights, startRow, row - startRow);
    y0 += flow == 1 ? above : -above;
    x0 += wzTableSpanSum(columnWidths, 0, column);
    const double h = span.covered ? 0.0 : wzTableSpanSum(rowHeights, row, span.rows);
    const double w = span.covered ? 0.0 : wzTableSpanSum(columnWidths, column, span.columns);
    const double top = flow == 1 ? y0 + h : y0;
    corners[0] = WzGePoint3d(x0, top, 0.0);
    corners[1] = WzGePoint3d(x0 + w, top, 0.0);
    corners[2] = WzGePoint3d(x0, top - h, 0.0);
    corners[3] = WzGePoint3d(x0 + w, top - h, 0.0);
}

bool wzSameTableLineProperties(const WzTableGridLine& a, const WzTableGridLine& b)
{
    return a.lineWeight == b.lineWeight && a.color == b.color && a.linetype == b.linetype && a.hidden == b.hidden;
}

namespace
{
// Points closer than the equal-point tolerance fall into the same or a
// neighbouring cell of this grid.
constexpr double kJoinCellsPerUnit = 1e6;

struct JoinKey
{
    std::int64_t x, y, z;
    bool operator==(const JoinKey& o) const noexcept { return x == o.x && y == o.y && z == o.z; }
};

struct JoinKeyHash
{
    std::size_t operator()(const JoinKey& k) const noexcept
    {
        std::uint64_t h = std::uint64_t(k.x) * 0x9E3779B97F4A7C15ull;
        h ^= std::uint64_t(k.y) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
        h ^= std::uint64_t(k.z) + 0x94D049BB133111EBull + (h << 6) + (h >> 2);
        // Grid coordinates are multiples of a few powers of two: mixed down
        // again, the low bits that choose a bucket depend on every bit.
        h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
        h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
        return std::size_t(h ^ (h >> 31));
    }
};

// Far and non-finite coordinates share one cell each way: such points
// still compare exactly below. The cells only need to grow with the
// coordinate: a product rather than a quotient (the join takes several per
// piece), and shifted by half a cell, so that the round coordinates of a
// grid lie in the middle of a cell and an end is looked for in one cell
// rather than in the eight around a corner of cells.
std::int64_t joinCellOf(double v)
{
    const double q = std::floor(v * kJoinCellsPerUnit + 0.5);
    if (!(q > -4.0e18)) return INT64_MIN / 2;
    if (!(q < 4.0e18)) return INT64_MAX / 2;
    return std::int64_t(q);
}

JoinKey joinKeyOf(const WzGePoint3d& p) { return JoinKey{joinCellOf(p.x), joinCellOf(p.y), joinCellOf(p.z)}; }

// The cells, relative to the one of v, that a coordinate within the
// equal-point tolerance of v can lie in: a neighbour only where v is that
// close to its side (the cell of a coordinate never falls as it grows).
// Most points look in their own cell alone rather than in all 27.
void joinCellRange(double v, std::int64_t own, double tolerance, std::int64_t& from, std::int64_t& to)
{
    from = std::max<std::int64_t>(-1, joinCellOf(v - tolerance) - own);
    to = std::min<std::int64_t>(1, joinCellOf(v + tolerance) - own);
    if (from > 0) from = 0;
    if (to < 0) to = 0;
}

// The pieces by the cell of their start point, in flat arrays: a table of
// a power of two buckets, each a run of piece indices in list order. A
// node-based map allocated a node and a list for every point, and its
// scattered nodes made the join of a large table slower per piece than
// that of a small one. Each index is kept with the cell of its piece's
// start, which the join never moves: a look-up compares the cells in the
// bucket's run instead of working each candidate's out again (the table's
// block joins its pieces a batch at a time, so the cells cost little
// room). Indices are 32-bit (a join takes fewer pieces, see
// kMaxJoinPieces).
template <class Piece>
class JoinStartIndex
{
public:
    explicit JoinStartIndex(const std::vector<Piece>& lines)
    {
        const std::size_t n = lines.size();
        std::size_t buckets = 1;
        while (buckets < 2 * n) buckets <<= 1;
        m_mask = buckets - 1;
        std::vector<JoinKey> keys(n);
        std::vector<std::uint32_t> bucket(n);
        // Counted, summed to each bucket's end, then filled from the back:
        // every end moves down to its bucket's start.
        m_first.assign(buckets + 1, 0);
        for (std::size_t i = 0; i < n; ++i)
        {
            keys[i] = joinKeyOf(lines[i].start);
            bucket[i] = std::uint32_t(bucketOf(keys[i]));
            ++m_first[bucket[i]];
        }
        for (std::size_t b = 1; b < buckets; ++b) m_first[b] += m_first[b - 1];
        m_first[buckets] = std::uint32_t(n);
        m_entries.resize(n);
        for (std::size_t i = n; i-- > 0;) m_entries[--m_first[bucket[i]]] = Entry{keys[i], std::uint32_t(i)};
    }

    // Calls f with every piece starting in cell k, in list order.
    template <class F>
    void forEachStartingIn(const JoinKey& k, F&& f) const
    {
        const std::size_t b = bucketOf(k);
        for (std::size_t j = m_first[b]; j < m_first[b + 1]; ++j)
            if (m_entries[j].start == k) f(m_entries[j].index);
    }

private:
    struct Entry
    {
        JoinKey start;
        std::uint32_t index;
    };

    std::size_t bucketOf(const JoinKey& k) const { return JoinKeyHash()(k) & m_mask; }

    std::size_t m_mask = 0;
    std::vector<std::uint32_t> m_first;
    std::vector<Entry> m_entries;
};

// Far more pieces than the largest table generated has (two or three per
// cell); a longer list is left as it is.
constexpr std::size_t kMaxJoinPieces = std::size_t(1) << 30;

// The join of either kind of piece; same(a, b) tells whether two pieces
// have the same properties.
template <class Piece, class Same>
void joinCollinearPieces(std::vector<Piece>& lines, Same&& same)
{
    const std::size_t n = lines.size();
    if (n < 2 || n > kMaxJoinPieces) return;
    const JoinStartIndex<Piece> byStart(lines);
    std::vector<bool> absorbed(n, false);
    // Beyond the tolerance of the comparison below, so that the rounding of
    // v +- reach cannot leave out a coordinate within the tolerance of v.
    const double reach = 4.0 * WzGeSettings::defaultTolerance.pointValue;
    const auto nextOf = [&](std::size_t i, const WzGeVector3d& d) -> std::size_t {
        const WzGePoint3d& end = lines[i].end;
        const JoinKey k = joinKeyOf(end);
        std::int64_t x0, x1, y0, y1, z0, z1;
        joinCellRange(end.x, k.x, reach, x0, x1);
        joinCellRange(end.y, k.y, reach, y0, y1);
        joinCellRange(end.z, k.z, reach, z0, z1);
        std::size_t best = n;
        for (std::int64_t dx = x0; dx <= x1; ++dx)
            for (std::int64_t dy = y0; dy <= y1; ++dy)
                for (std::int64_t dz = z0; dz <= z1; ++dz)
                    byStart.forEachStartingIn(JoinKey{k.x + dx, k.y + dy, k.z + dz}, [&](std::size_t m) {
                        if (m == i || absorbed[m] || m >= best) return;
                        // A piece that starts elsewhere is told first.
                        if (!lines[m].start.isEqualTo(lines[i].end)) return;
                        const WzGeVector3d dm = lines[m].end - lines[m].start;
                        if (dm.length() > 0.0 && dm.isCodirectionalTo(d) && same(lines[i], lines[m])) best = m;
                    });
        return best;
    };
    bool changed = true;
    while (changed)
    {
        changed = false;
        for (std::size_t i = 0; i < n; ++i)
        {
            if (absorbed[i]) continue;
            const WzGeVector3d d = lines[i].end - lines[i].start;
            if (!(d.length() > 0.0)) continue;
            // Each step moves the end on by a piece it absorbs, so a chain
            // ends after at most n steps.
            for (std::size_t m = nextOf(i, d); m < n; m = nextOf(i, d))
            {
                lines[i].end = lines[m].end;
                absorbed[m] = true;
                changed = true;
            }
        }
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (!absorbed[i]) lines[kept++] = lines[i];
    lines.resize(kept);
}
} // namespace

void wzJoinCollinearTableLines(std::vector<WzTableGridLine>& lines)
{
    joinCollinearPieces(lines, [](const WzTableGridLine& a, const WzTableGridLine& b) {
        return wzSameTableLineProperties(a, b);
    });
}

void wzJoinCollinearTablePieces(std::vector<WzTableGridPiece>& pieces)
{
    joinCollinearPieces(pieces, [](const WzTableGridPiece& a, const WzTableGridPiece& b) { return a.look == b.look; });
}
