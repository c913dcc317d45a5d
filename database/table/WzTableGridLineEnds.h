#pragma once
// Where the grid pieces of a table's block end when they meet double lines:
// the two lines of a double edge are offset by half its double-line spacing
// on either side, and the ends of a single or double piece move so that the
// lines join at the corners instead of crossing into each other.

#include <cstdint>
#include <vector>

#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"

class WzDbTable;

// Which outer edges (1 top, 4 bottom, 8 left, 32 right) of the cells are
// drawn double, read once from the table's content; a table without content,
// and an edge outside its grid, is single. Half spacings are read on demand.
class WzTableLineStyles
{
public:
    WzTableLineStyles(const WzDbTable* pTable, std::int32_t rows, std::int32_t columns);

    bool anyDouble() const { return m_anyDouble; }
    std::int32_t rows() const { return m_rows; }
    bool isDouble(std::int32_t r, std::int32_t c, std::uint32_t e) const;
    double halfSpacing(std::int32_t r, std::int32_t c, std::uint32_t e) const;

private:
    const WzDbTable* m_table;
    std::int32_t m_rows = 0;
    std::int32_t m_columns = 0;
    bool m_anyDouble = false;
    // Four bits per cell, in the order top, bottom, left, right.
    std::vector<std::uint8_t> m_double;
};

// The two lines of the double edge e of cell (r, c): on entry a1 = a2 and
// b1 = b2 are the piece's nominal ends; d points from a row to the next, rr
// from a column to the next. Other edge kinds leave the points.
void wzDoubleGridLineEnds(const WzTableLineStyles& styles, std::int32_t r, std::int32_t c, std::uint32_t e,
                          const WzGeVector3d& d, const WzGeVector3d& rr, WzGePoint3d& a1, WzGePoint3d& b1,
                          WzGePoint3d& a2, WzGePoint3d& b2);
// The ends of the single edge e of cell (r, c), moved to the double lines
// it meets.
void wzGridLineEnds(const WzTableLineStyles& styles, std::int32_t r, std::int32_t c, std::uint32_t e,
                    const WzGeVector3d& d, const WzGeVector3d& rr, WzGePoint3d& a, WzGePoint3d& b);
