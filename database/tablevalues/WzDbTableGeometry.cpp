#include "database/tablevalues/WzDbTableGeometry.h"

#include <algorithm>
#include <cmath>

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/errors/WzError.h"

class WzDbTableGeometryImpl : public WzDbObjectImpl
{
public:
    std::int32_t m_numRows = 0;
    std::int32_t m_numColumns = 0;
    WzArray<WzArray<WzTableCellGeometry>> m_cells;
};

WZ_DB_DEFINE_MEMBERS(WzDbTableGeometry, WzDbObject, AcDbTableGeometry)
WZ_DB_DEFINE_CREATOR(AcDbTableGeometry, &WzDbTableGeometry::pseudoConstructor)

namespace
{
namespace table_geometry1
{
WzDbTableGeometryImpl* geometryImpl(const WzDbTableGeometry* p)
{
    return static_cast<WzDbTableGeometryImpl*>(WzDbObjectImpl::getImpl(p));
}

void sizeGeometryGrid(WzDbTableGeometryImpl* p, std::uint32_t rows, std::uint32_t columns)
{
    p->m_cells = WzArray<WzArray<WzTableCellGeometry>>();
    // A grid without cells holds no rows either: no count sizes anything
    // that no data pays for.
    if (rows == 0 || columns == 0) return;
    for (std::uint32_t r = 0; r < rows; ++r)
    {
        WzArray<WzTableCellGeometry> row;
        row.setLogicalLength(columns);
        p->m_cells.append(row);
    }
}

// A cell record's least size in the data bits: four numbers of 2 bits (its
// handle is filed apart in newer records).
constexpr std::uint64_t kLeastCellBits = 8;
// A content record's: six 2-bit doubles times three, four doubles, a long.
constexpr std::uint64_t kLeastContentBits = 10;

// A DXF group value that cannot be a finite number reads as 0.
double finiteOrZero(double x) { return std::isfinite(x) ? x : 0.0; }
// The coordinates of a group read as a point (the point readers take the
// 20 and 30 groups only when they follow).
WzGeVector3d vectorOfPoint(const WzGePoint3d& p) { return WzGeVector3d(p.x, p.y, p.z); }
WzGeVector3d finiteOrZero(const WzGeVector3d& v)
{
    return WzGeVector3d(finiteOrZero(v.x), finiteOrZero(v.y), finiteOrZero(v.z));
}
// --- the geometry's field table (WzDbTableGeometry.fields.def) -----------------------------------

// What the geometry's table files: its record.
struct GeometryFiling
{
    explicit GeometryFiling(WzDbTableGeometryImpl& geometry) : g(geometry) {}
    WzDbTableGeometryImpl& g;
    const WzDbObjectImpl* filedObject() const noexcept { return &g; }
};

// The grid held: rows, columns (the longest row) and their product.
std::uint32_t heldColumns(const WzDbTableGeometryImpl& g)
{
    std::uint32_t columns = 0;
    for (const auto& row : g.m_cells) columns = std::max<std::uint32_t>(columns, row.length());
    return columns;
}

// DWG: the counts of the grid held; a read takes the counts and makes the
// cell count again from them.
struct GeometryGridCounts
{
    static void readDwg(WzDbDwgFiler* pFiler, GeometryFiling& r)
    {
        r.g.m_numRows = pFiler->readInt32();
        r.g.m_numColumns = pFiler->readInt32();
        pFiler->readInt32();  // the cell count, made again from rows and columns
    }
    // The record holds rows x columns cells: the grid held is written, its
    // short rows completed with empty cells, so that what a partial DXF read
    // left reads back (the counts it announced may exceed what came).
    static void writeDwg(WzDbDwgFiler* pFiler, const GeometryFiling& r)
    {
        const std::uint32_t rows = r.g.m_cells.length();
        const std::uint32_t columns = heldColumns(r.g);
        pFiler->writeInt32(static_cast<std::int32_t>(rows));
        pFiler->writeInt32(static_cast<std::int32_t>(columns));
        pFiler->writeInt32(static_cast<std::int32_t>(std::uint64_t(rows) * columns));
    }
};

// DXF: a content record's groups up to its 95 of 0.
void readGeometryContentDxf(WzDbDxfFiler* pFiler, WzTableContentGeometry& content)
{
    while (!pFiler->isAtEndOfData())
    {
        switch (pFiler->nextGroupCode())
        {
        case 10: content.vector10 = finiteOrZero(vectorOfPoint(pFiler->readPoint3d())); break;
        case 11: content.vector11 = finiteOrZero(vectorOfPoint(pFiler->readPoint3d())); break;
        case 43: content.value43 = finiteOrZero(pFiler->readDouble()); break;
        case 44: content.value44 = finiteOrZero(pFiler->readDouble()); break;
        case 45: content.value45 = finiteOrZero(pFiler->readDouble()); break;
        case 46: content.value46 = finiteOrZero(pFiler->readDouble()); break;
        case 95:
            if (pFiler->readInt32() == 0) return;
            break;
        default: break;
        }
    }
}

// DXF: a cell record's groups up to its contents (94 and their records).
void readGeometryCellDxf(WzDbDxfFiler* pFiler, WzTableCellGeometry& cell)
{
    while (!pFiler->isAtEndOfData())
    {
        switch (pFiler->nextGroupCode())
        {
        case 93: cell.value93 = pFiler->readInt32(); break;
        case 40: cell.value40 = finiteOrZero(pFiler->readDouble()); break;
        case 41: cell.value41 = finiteOrZero(pFiler->readDouble()); break;
        case 330: cell.id330 = pFiler->readObjectId(); break;
        case 94:
        {
            const std::int32_t n = pFiler->readInt32();
            cell.count94 = 0;
            for (std::int32_t k = 0; k < n && !pFiler->isAtEndOfData(); ++k)
            {
                WzTableContentGeometry content;
                readGeometryContentDxf(pFiler, content);
                cell.contents.append(content);
                ++cell.count94;
            }
            return;
        }
        default: break;
        }
    }
}

// The cells, row by row. DXF announces their number (92); the grid grows
// with the records read, never from the counts alone: a row or cell is made
// only when its first group has come.
struct GeometryCells
{
    static void readDwg(WzDbDwgFiler* pFiler, GeometryFiling& r)
    {
        WzDbTableGeometryImpl* p = &r.g;
        const auto rows = static_cast<std::uint32_t>(p->m_numRows);
        const auto columns = static_cast<std::uint32_t>(p->m_numColumns);
        // The grid is checked against the data left before it is sized (the
        // cells, not their bits, are compared: those can pass 64 bits).
        if (std::uint64_t(rows) * columns > pFiler->bitsLeft() / kLeastCellBits) throw WzError(eObjectImproperlyRead);
        sizeGeometryGrid(p, rows, columns);
        // A grid without cells sized no rows: its row count runs no loop.
        for (std::uint32_t row = 0; row < p->m_cells.length(); ++row)
            for (std::uint32_t c = 0; c < columns; ++c)
            {
                WzTableCellGeometry& cell = p->m_cells[row][c];
                cell.value93 = pFiler->readInt32();
                cell.value40 = pFiler->readDouble();
                cell.value41 = pFiler->readDouble();
                cell.id330 = pFiler->readSoftPointerId();
                cell.count94 = pFiler->readInt32();
                const auto n = static_cast<std::uint32_t>(cell.count94);
                if (std::uint64_t(n) * kLeastContentBits > pFiler->bitsLeft()) throw WzError(eObjectImproperlyRead);
                for (std::uint32_t k = 0; k < n; ++k)
                {
                    WzTableContentGeometry content;
                    content.vector10 = pFiler->readVector3d();
                    content.vector11 = pFiler->readVector3d();
                    content.value43 = pFiler->readDouble();
                    content.value44 = pFiler->readDouble();
                    content.value45 = pFiler->readDouble();
                    content.value46 = pFiler->readDouble();
                    content.value95 = pFiler->readInt32();
                    cell.contents.append(content);
                }
            }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const GeometryFiling& r)
    {
        const std::uint32_t columns = heldColumns(r.g);
        const WzTableCellGeometry empty;
        for (const auto& row : r.g.m_cells)
            for (std::uint32_t c = 0; c < columns; ++c)
            {
                const WzTableCellGeometry& cell = c < row.length() ? row[c] : empty;
                pFiler->writeInt32(cell.value93);
                pFiler->writeDouble(cell.value40);
                pFiler->writeDouble(cell.value41);
                pFiler->writeHardPointerId(cell.id330);
                pFiler->writeInt32(static_cast<std::int32_t>(cell.contents.length()));
                for (const WzTableContentGeometry& content : cell.contents)
                {
                    pFiler->writeVector3d(content.vector10);
                    pFiler->writeVector3d(content.vector11);
                    pFiler->writeDouble(content.value43);
                    pFiler->writeDouble(content.value44);
                    pFiler->writeDouble(content.value45);
                    pFiler->writeDouble(content.value46);
                    pFiler->writeInt32(content.value95);
                }
            }
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, GeometryFiling& r)
    {
        if (code != 92) return false;
        WzDbTableGeometryImpl* p = &r.g;
        pFiler->readInt32();
        p->m_cells = WzArray<WzArray<WzTableCellGeometry>>();
        const auto rows = static_cast<std::uint32_t>(std::max(p->m_numRows, 0));
        const auto columns = static_cast<std::uint32_t>(std::max(p->m_numColumns, 0));
        if (columns == 0) return true;
        for (std::uint32_t row = 0; row < rows && !pFiler->isAtEndOfData(); ++row)
        {
            WzArray<WzTableCellGeometry> line;
            for (std::uint32_t c = 0; c < columns && !pFiler->isAtEndOfData(); ++c)
            {
                WzTableCellGeometry cell;
                readGeometryCellDxf(pFiler, cell);
                line.append(cell);
            }
            p->m_cells.append(line);
        }
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const GeometryFiling& r)
    {
        std::uint32_t cells = 0;
        for (const auto& row : r.g.m_cells) cells += row.length();
        pFiler->writeInt32(92, static_cast<std::int32_t>(cells));
        for (const auto& row : r.g.m_cells)
            for (const WzTableCellGeometry& cell : row)
            {
                pFiler->writeInt32(93, cell.value93);
                pFiler->writeDouble(40, cell.value40);
                pFiler->writeDouble(41, cell.value41);
                pFiler->writeObjectId(330, cell.id330);
                pFiler->writeInt32(94, static_cast<std::int32_t>(cell.contents.length()));
                for (const WzTableContentGeometry& content : cell.contents)
                {
                    pFiler->writeVector3d(10, content.vector10);
                    pFiler->writeVector3d(11, content.vector11);
                    pFiler->writeDouble(43, content.value43);
                    pFiler->writeDouble(44, content.value44);
                    pFiler->writeDouble(45, content.value45);
                    pFiler->writeDouble(46, content.value46);
                    pFiler->writeInt32(95, 0);
                }
            }
    }
};

// The rows of WzDbTableGeometry.fields.def as one visit.
#define WZ_ROWS GeometryRows
#define WZ_ROWS_TABLE "database/tablevalues/WzDbTableGeometry.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace table_geometry1
} // namespace

WzDbTableGeometry::WzDbTableGeometry(WzDbTableGeometryImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbTableGeometry> WzDbTableGeometry::createObject()
{
    using namespace table_geometry1;
    return wzCreateObjectWithImpl<WzDbTableGeometry, WzDbTableGeometryImpl>();
}

WzRxObjectPtr WzDbTableGeometry::pseudoConstructor()
{
    using namespace table_geometry1;
    return WzRxObjectPtr(createObject());
}

std::int32_t WzDbTableGeometry::numRows() const
{
    using namespace table_geometry1;
    requireReadOpen();
    return geometryImpl(this)->m_numRows;
}

std::int32_t WzDbTableGeometry::numColumns() const
{
    using namespace table_geometry1;
    requireReadOpen();
    return geometryImpl(this)->m_numColumns;
}

const WzTableCellGeometry& WzDbTableGeometry::cellAt(std::uint32_t row, std::uint32_t column) const
{
    using namespace table_geometry1;
    requireReadOpen();
    const WzDbTableGeometryImpl* p = geometryImpl(this);
    if (row >= p->m_cells.length() || column >= p->m_cells[row].length()) throw WzError(eInvalidIndex);
    return p->m_cells[row][column];
}

void WzDbTableGeometry::setSize(std::uint32_t rows, std::uint32_t columns)
{
    using namespace table_geometry1;
    requireWriteOpen();
    WzDbTableGeometryImpl* p = geometryImpl(this);
    p->m_numRows = static_cast<std::int32_t>(rows);
    p->m_numColumns = static_cast<std::int32_t>(columns);
    sizeGeometryGrid(p, rows, columns);
}

void WzDbTableGeometry::setCellAt(std::uint32_t row, std::uint32_t column, const WzTableCellGeometry& cell)
{
    using namespace table_geometry1;
    requireWriteOpen();
    WzDbTableGeometryImpl* p = geometryImpl(this);
    if (row >= p->m_cells.length() || column >= p->m_cells[row].length()) throw WzError(eInvalidIndex);
    WzTableCellGeometry copy = cell;
    copy.count94 = static_cast<std::int32_t>(copy.contents.length());
    p->m_cells[row][column] = copy;
}

const WzRxClass* WzDbTableGeometry::filedStateClass() const
{
    using namespace table_geometry1;
    return filedThrough(WzDbObject::filedStateClass(), WzDbObject::desc(), desc());
}

namespace
{
namespace table_geometry1
{
// The table geometry's DWG filing (WzDbFiledClass.h): the rows visit its
// filing record.
struct GeometryFiledClass
{
    using Impl = WzDbTableGeometryImpl;
    using Rows = GeometryRows;
    static constexpr const char16_t* kMarker = u"AcDbTableGeometry";
    // Groups no row or step takes are passed over.
    static constexpr bool kDxfReadsToEnd = true;
    static constexpr bool kLeavesFailedRead = true;
    static GeometryFiling filed(const WzDbTableGeometryImpl* p)
    {
        return GeometryFiling(*const_cast<WzDbTableGeometryImpl*>(p));
    }
};
} // namespace table_geometry1
} // namespace

WZ_FILED_OBJECT(WzDbTableGeometry, WzDbObject, table_geometry1::GeometryFiledClass)

