/*
 * Keeps a table of typed values as an array of columns, each with its own cells, and files it to
 * DWG and DXF. Row calls walk all columns at one index and take the row count from column 0, so
 * edits have to keep the columns equally long. The table's public calls check the open state
 * before they touch the shared implementation object, and most refuse a bad index by throwing.
 * Filing goes through one record that refers to that object: the counts are refreshed from the
 * arrays before a write, and the columns follow with type, name and cells. A DXF read collects
 * cells in a current column, which joins the table when the next one starts or the data ends.
 */
#include "database/tablevalues/WzDbDataTable.h"

#include <algorithm>

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/tablevalues/WzDbDataTableImpl.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbDataCell, WzRxObject, WzDbDataCell)
WZ_DB_DEFINE_CREATOR(WzDbDataCell, &WzDbDataCell::pseudoConstructor)
WZ_DB_DEFINE_MEMBERS(WzDbDataColumn, WzRxObject, WzDbDataColumn)
WZ_DB_DEFINE_CREATOR(WzDbDataColumn, &WzDbDataColumn::pseudoConstructor)
WZ_DB_DEFINE_MEMBERS(WzDbDataTable, WzDbObject, AcDbDataTable)
WZ_DB_DEFINE_CREATOR(AcDbDataTable, &WzDbDataTable::pseudoConstructor)

// ---- cells ----------------------------------------------------------------

WzRxObjectPtr WzDbDataCell::pseudoConstructor()
{
    return WzRxObjectPtr(WzRxObjectImpl<WzDbDataCell>::createObject().get());
}

namespace
{
namespace data_table1
{
// The array again over a private buffer of the same capacity with another
// grow length.
template <class T>
void setArrayGrowLength(WzArray<T>& a, int n)
{
    // The new buffer keeps the larger of capacity and length, so nothing reserved is lost. The
    // elements are copied as they are; for arrays of counted pointers both arrays refer to the
    // same objects until the old buffer goes.
    WzArray<T> b(a.physicalLength() > a.length() ? a.physicalLength() : a.length(), n);
    for (const T& x : a) b.append(x);
    a = b;
}

template <class T>
WzSmartPtr<T> createThroughDescriptor(WzRxClass* pClass)
{
    // A class without a descriptor and an object of an unexpected class end in the same error, so
    // callers get either a usable object or an exception, never null.
    if (!pClass) throw WzError(eNotInitializedYet);
    const WzRxObjectPtr p = rxCreateObjectOf(pClass);
    auto* pTyped = dynamic_cast<T*>(p.get());
    if (!pTyped) throw WzError(eNotInitializedYet);
    return WzSmartPtr<T>(pTyped);
}
} // namespace data_table1
} // namespace

WzSmartPtr<WzDbDataCell> WzDbDataCell::createInstance()
{
    using namespace data_table1;
    return createThroughDescriptor<WzDbDataCell>(desc());
}

void WzDbDataCell::set(const WzDbObjectId& id, std::int32_t idType)
{
    using namespace data_table1;
    m_value.setObjectId(id);
    // Accepts the id kinds 5 to 9 and files everything else as a plain object id: 8 stays 8, while
    // 4 or 12 becomes 5.
    m_type = idType >= kObjectId && idType <= kSoftPtrId ? idType : kObjectId;
}

// Has its own name and shares the variant's point storage, so a vector and a point differ in the
// cell type alone. getVector makes the way back by reading a point.
void WzDbDataCell::setVector(const WzGeVector3d& vector)
{
    using namespace data_table1;
    m_value.setPoint3d(WzGePoint3d(vector.x, vector.y, vector.z));
    m_type = kVector;
}

void WzDbDataCell::set(const WzGePoint3d& point)
{
    using namespace data_table1;
    m_value.setPoint3d(point);
    m_type = kPoint;
}

// Callers must pass a WzString: a bare character pointer converts to bool by a standard
// conversion, which the language prefers to building a string, and would pick set(bool).
void WzDbDataCell::set(const WzString& text)
{
    using namespace data_table1;
    m_value.setString(text);
    m_type = kCharPtr;
}

void WzDbDataCell::set(double value)
{
    using namespace data_table1;
    m_value.setDouble(value);
    m_type = kDouble;
}

void WzDbDataCell::set(std::int32_t value)
{
    using namespace data_table1;
    m_value.setInt32(value);
    m_type = kInteger;
}

void WzDbDataCell::set(bool value)
{
    using namespace data_table1;
    m_value.setBool(value);
    m_type = kBool;
}

WzDbObjectId WzDbDataCell::getObjectId() const { return m_value.asObjectId(); }
WzGeVector3d WzDbDataCell::getVector() const
{
    using namespace data_table1;
    const WzGePoint3d& p = m_value.asPoint3d();
    return WzGeVector3d(p.x, p.y, p.z);
}
WzGePoint3d WzDbDataCell::getPoint() const { return m_value.asPoint3d(); }
WzString WzDbDataCell::getString() const { return m_value.asString(); }
double WzDbDataCell::getDouble() const { return m_value.asDouble(); }
std::int32_t WzDbDataCell::getInteger() const { return m_value.asInt32(); }
bool WzDbDataCell::getBool() const { return m_value.asBool(); }

// ---- columns --------------------------------------------------------------

WzRxObjectPtr WzDbDataColumn::pseudoConstructor()
{
    using namespace data_table1;
    return WzRxObjectPtr(WzRxObjectImpl<WzDbDataColumn>::createObject().get());
}

WzSmartPtr<WzDbDataColumn> WzDbDataColumn::createInstance()
{
    using namespace data_table1;
    return createThroughDescriptor<WzDbDataColumn>(desc());
}

void WzDbDataColumn::setCapacity(std::uint32_t n)
{
    using namespace data_table1;
    // Since the new slots are filled, the cell count rises along with the capacity: a column of 3
    // cells set to 5 has 5 cells afterwards, and set to 2 it stays at 3.
    if (m_cells.length() >= n) return;
    m_cells.setPhysicalLength(n);
    while (m_cells.length() < n) m_cells.append(WzDbDataCell::createInstance());
}

void WzDbDataColumn::setGrowLength(int n)
{
    using namespace data_table1;
    // A grow length of 0 is ignored and the old one stays in force.
    if (n == 0) return;
    setArrayGrowLength(m_cells, n);
}

WzDbDataCellPtr WzDbDataColumn::getCellAt(std::uint32_t row) const
{
    using namespace data_table1;
    // The pointer returned shares the stored cell, so a change made through it shows in the
    // column.
    return row < m_cells.length() ? m_cells[row] : WzDbDataCellPtr();
}

void WzDbDataColumn::setCellAt(std::uint32_t row, const WzDbDataCellPtr& cell)
{
    using namespace data_table1;
    if (row < m_cells.length()) m_cells[row] = cell;
}

void WzDbDataColumn::appendCell(const WzDbDataCellPtr& cell) { m_cells.append(cell); }

void WzDbDataColumn::insertCellAt(std::uint32_t row, const WzDbDataCellPtr& cell)
{
    using namespace data_table1;
    // An index equal to the count inserts nothing; appendCell is the way to add at the end.
    if (row < m_cells.length()) m_cells.insertAt(row, cell);
}

void WzDbDataColumn::removeCellAt(std::uint32_t row)
{
    using namespace data_table1;
    if (row < m_cells.length()) m_cells.removeAt(row);
}

// ---- the table ------------------------------------------------------------

namespace
{
namespace data_table2
{
// Hands out a changeable implementation even for a const table, so the open-state check has to
// come from each caller before it reads or writes through the pointer.
WzDbDataTableImpl* dataTableImpl(const WzDbDataTable* p)
{
    return static_cast<WzDbDataTableImpl*>(WzDbObjectImpl::getImpl(p));
}

// Leaves by throwing, which the callers rely on: the statement after a refused check indexes the
// array without testing again.
void refuse() { throw WzError(eInvalidInput); }

// Column 0's cell count, which every row operation keeps for all columns.
std::uint32_t liveRows(const WzDbDataTableImpl* p)
{
    return p->m_columns.isEmpty() ? 0 : p->m_columns[0]->numCells();
}

WzDbDataColumnPtr newColumn(std::int32_t type, const WzString& name, std::uint32_t cells)
{
    WzDbDataColumnPtr column = WzDbDataColumn::createInstance();
    column->setColumnType(type);
    column->setColumnName(name);
    // Each slot gets a cell object of its own. As cells are held by counted pointers, one shared
    // object would change in all rows at once.
    for (std::uint32_t i = 0; i < cells; ++i) column->appendCell(WzDbDataCell::createInstance());
    return column;
}

// These are the types whose cells carry data in a file. Type 0 and foreign types are kept on the
// column, but their cells file nothing.
bool knownColumnType(std::int32_t type) { return type >= 1 && type <= 11; }
// Empty cells of unknown types a record may make whatever its size.
constexpr std::uint64_t kMaxUnfiledCells = std::uint64_t(1) << 18;
} // namespace data_table2
} // namespace

WzDbDataTable::WzDbDataTable(WzDbDataTableImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbDataTable> WzDbDataTable::createObject()
{
    using namespace data_table1; using namespace data_table2;
    return wzCreateObjectWithImpl<WzDbDataTable, WzDbDataTableImpl>();
}

WzRxObjectPtr WzDbDataTable::pseudoConstructor()
{
    using namespace data_table1; using namespace data_table2;
    return WzRxObjectPtr(createObject());
}

std::uint32_t WzDbDataTable::numColumns() const
{
    using namespace data_table1; using namespace data_table2;
    // The open state is tested before the implementation is looked at; the other readers follow
    // the same order, and the writers ask for write access in its place.
    requireReadOpen();
    return dataTableImpl(this)->m_columns.length();
}

std::uint32_t WzDbDataTable::numRows() const
{
    using namespace data_table1; using namespace data_table2;
    requireReadOpen();
    return liveRows(dataTableImpl(this));
}

void WzDbDataTable::setRowCapacity(std::uint32_t n)
{
    using namespace data_table1; using namespace data_table2;
    requireWriteOpen();
    // Raises the row count too, because columns fill their new slots with empty cells: 3 rows and
    // n = 5 give 5 rows. A table without columns has nowhere to keep the number and stays
    // unchanged.
    for (const WzDbDataColumnPtr& c : dataTableImpl(this)->m_columns) c->setCapacity(n);
}

void WzDbDataTable::setRowGrowLength(int n)
{
    using namespace data_table1; using namespace data_table2;
    requireWriteOpen();
    for (const WzDbDataColumnPtr& c : dataTableImpl(this)->m_columns) c->setGrowLength(n);
}

std::uint32_t WzDbDataTable::rowCapacity() const
{
    using namespace data_table1; using namespace data_table2;
    requireReadOpen();
    const WzDbDataTableImpl* p = dataTableImpl(this);
    return p->m_columns.isEmpty() ? 0 : p->m_columns[0]->capacity();
}

int WzDbDataTable::rowGrowLength() const
{
    using namespace data_table1; using namespace data_table2;
    requireReadOpen();
    const WzDbDataTableImpl* p = dataTableImpl(this);
    return p->m_columns.isEmpty() ? 0 : p->m_columns[0]->growLength();
}

void WzDbDataTable::setColumnCapacity(std::uint32_t n)
{
    using namespace data_table1; using namespace data_table2;
    requireWriteOpen();
    WzDbDataTableImpl* p = dataTableImpl(this);
    if (n == 0)
    {
        // Zero drops all columns, and with them the row count, by putting a fresh array in their
        // place.
        p->m_columns = WzArray<WzDbDataColumnPtr>();
        return;
    }
    const std::uint32_t rows = liveRows(p);
    // Unlike the row capacity, a smaller number cuts: 4 columns set to 2 lose the last two with
    // their cells. The surplus goes first, so that the length does not exceed the capacity set
    // next.
    if (p->m_columns.length() > n) p->m_columns.setLogicalLength(n);
    p->m_columns.setPhysicalLength(n);
    while (p->m_columns.length() < n) p->m_columns.append(newColumn(0, WzString(), rows));
}

void WzDbDataTable::setColumnGrowLength(int n)
{
    using namespace data_table1; using namespace data_table2;
    requireWriteOpen();
    if (n != 0) setArrayGrowLength(dataTableImpl(this)->m_columns, n);
}

std::uint32_t WzDbDataTable::columnCapacity() const
{
    using namespace data_table1; using namespace data_table2;
    requireReadOpen();
    return dataTableImpl(this)->m_columns.physicalLength();
}

int WzDbDataTable::columnGrowLength() const
{
    using namespace data_table1; using namespace data_table2;
    requireReadOpen();
    return dataTableImpl(this)->m_columns.growLength();
}

WzString WzDbDataTable::tableName() const
{
    using namespace data_table1; using namespace data_table2;
    requireReadOpen();
    return dataTableImpl(this)->m_name;
}

void WzDbDataTable::setTableName(const WzString& name)
{
    using namespace data_table1; using namespace data_table2;
    requireWriteOpen();
    dataTableImpl(this)->m_name = name;
}

std::int16_t WzDbDataTable::flags() const
{
    using namespace data_table1; using namespace data_table2;
    requireReadOpen();
    return dataTableImpl(this)->m_flags;
}

WzDbDataColumnPtr WzDbDataTable::getColumnAt(std::uint32_t index) const
{
    using namespace data_table1; using namespace data_table2;
    requireReadOpen();
    const WzDbDataTableImpl* p = dataTableImpl(this);
    // Out of range gives null here, whereas the name and type queries throw. The column returned
    // is the stored one, so cells added or removed through it change that column alone and bypass
    // the table's equal row counts.
    return index < p->m_columns.length() ? p->m_columns[index] : WzDbDataColumnPtr();
}

WzString WzDbDataTable::columnNameAt(std::uint32_t index) const
{
    using namespace data_table1; using namespace data_table2;
    requireReadOpen();
    const WzDbDataTableImpl* p = dataTableImpl(this);
    if (index >= p->m_columns.length()) refuse();
    return p->m_columns[index]->columnName();
}

std::int32_t WzDbDataTable::columnTypeAt(std::uint32_t index) const
{
    using namespace data_table1; using namespace data_table2;
    requireReadOpen();
    const WzDbDataTableImpl* p = dataTableImpl(this);
    if (index >= p->m_columns.length()) refuse();
    return p->m_columns[index]->columnType();
}

void WzDbDataTable::appendColumn(std::int32_t type, const WzString& name)
{
    using namespace data_table1; using namespace data_table2;
    requireWriteOpen();
    WzDbDataTableImpl* p = dataTableImpl(this);
    // The new column is filled with empty cells up to the present row count, so it is as long as
    // the others from the start. In a table without columns that count is 0.
    p->m_columns.append(newColumn(type, name, liveRows(p)));
}

void WzDbDataTable::insertColumnAt(std::uint32_t index, std::int32_t type, const WzString& name)
{
    using namespace data_table1; using namespace data_table2;
    requireWriteOpen();
    WzDbDataTableImpl* p = dataTableImpl(this);
    // An index equal to the column count is refused; a column at the end is added with
    // appendColumn.
    if (index >= p->m_columns.length()) refuse();
    p->m_columns.insertAt(index, newColumn(type, name, liveRows(p)));
}

void WzDbDataTable::removeColumnAt(std::uint32_t index)
{
    using namespace data_table1; using namespace data_table2;
    requireWriteOpen();
    WzDbDataTableImpl* p = dataTableImpl(this);
    if (index >= p->m_columns.length()) refuse();
    // When column 0 goes, the next column becomes the measure of the row count; when the last one
    // goes, the table has no rows.
    p->m_columns.removeAt(index);
}

void WzDbDataTable::getRowAt(std::uint32_t row, WzArray<WzDbDataCellPtr>& cells) const
{
    using namespace data_table1; using namespace data_table2;
    requireReadOpen();
    const WzDbDataTableImpl* p = dataTableImpl(this);
    if (p->m_columns.isEmpty() || row >= liveRows(p)) refuse();
    // Adds to the caller's array without emptying it, so a reused array keeps its earlier cells in
    // front. The cells are shared with the table, and a column shorter than the first contributes
    // a null.
    for (const WzDbDataColumnPtr& c : p->m_columns) cells.append(c->getCellAt(row));
}

void WzDbDataTable::setRowAt(std::uint32_t row, const WzArray<WzDbDataCellPtr>& cells)
{
    using namespace data_table1; using namespace data_table2;
    requireWriteOpen();
    WzDbDataTableImpl* p = dataTableImpl(this);
    // All conditions are tested before the first column changes, so a refused call leaves the row
    // whole. The array must hold exactly one cell per column.
    if (p->m_columns.isEmpty() || row >= liveRows(p) || cells.length() != p->m_columns.length()) refuse();
    for (std::uint32_t i = 0; i < cells.length(); ++i) p->m_columns[i]->setCellAt(row, cells[i]);
}

void WzDbDataTable::appendRow(const WzArray<WzDbDataCellPtr>& cells)
{
    using namespace data_table1; using namespace data_table2;
    requireWriteOpen();
    WzDbDataTableImpl* p = dataTableImpl(this);
    // Three columns take exactly three cells. A table without columns accepts just an empty array,
    // and the call then changes nothing.
    if (cells.length() != p->m_columns.length()) refuse();
    for (std::uint32_t i = 0; i < cells.length(); ++i) p->m_columns[i]->appendCell(cells[i]);
}

void WzDbDataTable::insertRowAt(std::uint32_t row, const WzArray<WzDbDataCellPtr>& cells)
{
    using namespace data_table1; using namespace data_table2;
    requireWriteOpen();
    WzDbDataTableImpl* p = dataTableImpl(this);
    // Inserts before an existing row. The row count itself is refused as an index, so a row at the
    // end goes through appendRow.
    if (p->m_columns.isEmpty() || row >= liveRows(p) || cells.length() != p->m_columns.length()) refuse();
    for (std::uint32_t i = 0; i < cells.length(); ++i) p->m_columns[i]->insertCellAt(row, cells[i]);
}

void WzDbDataTable::removeRowAt(std::uint32_t row)
{
    using namespace data_table1; using namespace data_table2;
    requireWriteOpen();
    WzDbDataTableImpl* p = dataTableImpl(this);
    if (p->m_columns.isEmpty() || row >= liveRows(p)) refuse();
    // The row leaves all columns in one pass; taking it from some of them would shift their later
    // cells against the rest.
    for (const WzDbDataColumnPtr& c : p->m_columns) c->removeCellAt(row);
}

WzDbDataCellPtr WzDbDataTable::getCellAt(std::uint32_t row, std::uint32_t column) const
{
    using namespace data_table1; using namespace data_table2;
    requireReadOpen();
    const WzDbDataTableImpl* p = dataTableImpl(this);
    // Tests the length of the column asked for, not that of column 0. In a table of 5 rows, a
    // column with 2 cells refuses row 3, although getRowAt would return a null for it.
    if (column >= p->m_columns.length() || row >= p->m_columns[column]->numCells()) refuse();
    return p->m_columns[column]->getCellAt(row);
}

void WzDbDataTable::setCellAt(std::uint32_t row, std::uint32_t column, const WzDbDataCellPtr& cell)
{
    using namespace data_table1; using namespace data_table2;
    requireWriteOpen();
    WzDbDataTableImpl* p = dataTableImpl(this);
    if (column >= p->m_columns.length() || row >= p->m_columns[column]->numCells()) refuse();
    p->m_columns[column]->setCellAt(row, cell);
}

const WzRxClass* WzDbDataTable::filedStateClass() const
{
    using namespace data_table1; using namespace data_table2;
    return filedThrough(WzDbObject::filedStateClass(), WzDbObject::desc(), desc());
}

// ---- filing ---------------------------------------------------------------

namespace
{
namespace data_table3
{
// The column's type picks the format, not the cell's own. The value held must be of that kind, as
// the getters throw on another one. The cases here, in writeDwgEmptyCell and in readDwgCell have
// to agree, or a reader loses its place in the data.
void writeDwgCell(WzDbDwgFiler* pFiler, std::int32_t type, const WzDbDataCell* pCell)
{
    switch (type)
    {
    case 1: pFiler->writeInt32(pCell->getInteger()); break;
    case 2: pFiler->writeDouble(pCell->getDouble()); break;
    case 3: pFiler->writeString(pCell->getString()); break;
    case 4: pFiler->writePoint3d(pCell->getPoint()); break;
    // Types 5 and 8 share one kind of reference; the column type, filed ahead of the cells, keeps
    // them apart when read back.
    case 5: case 8: pFiler->writeHardPointerId(pCell->getObjectId()); break;
    case 6: pFiler->writeHardOwnershipId(pCell->getObjectId()); break;
    case 7: pFiler->writeSoftOwnershipId(pCell->getObjectId()); break;
    case 9: pFiler->writeSoftPointerId(pCell->getObjectId()); break;
    case 10: pFiler->writeBool(pCell->getBool()); break;
    case 11: pFiler->writeVector3d(pCell->getVector()); break;
    default: break;
    }
}

// The place of a cell a column lacks (a DXF read may leave columns short of
// the first one): the empty value of the column's type, so that every column
// files as many cells as the table has rows.
void writeDwgEmptyCell(WzDbDwgFiler* pFiler, std::int32_t type)
{
    // Fills each place with the same kind of data as a real cell, so the reader needs no sign for
    // a missing one; an id column gets a null id.
    switch (type)
    {
    case 1: pFiler->writeInt32(0); break;
    case 2: pFiler->writeDouble(0.0); break;
    case 3: pFiler->writeString(WzString()); break;
    case 4: pFiler->writePoint3d(WzGePoint3d()); break;
    case 5: case 8: pFiler->writeHardPointerId(WzDbObjectId()); break;
    case 6: pFiler->writeHardOwnershipId(WzDbObjectId()); break;
    case 7: pFiler->writeSoftOwnershipId(WzDbObjectId()); break;
    case 9: pFiler->writeSoftPointerId(WzDbObjectId()); break;
    case 10: pFiler->writeBool(false); break;
    case 11: pFiler->writeVector3d(WzGeVector3d()); break;
    default: break;
    }
}

WzDbDataCellPtr readDwgCell(WzDbDwgFiler* pFiler, std::int32_t type)
{
    // An unknown type takes nothing from the filer and gives an empty cell, matching the writers,
    // which put nothing there.
    WzDbDataCellPtr cell = WzDbDataCell::createInstance();
    switch (type)
    {
    case 1: cell->set(pFiler->readInt32()); break;
    case 2: cell->set(pFiler->readDouble()); break;
    case 3: cell->set(pFiler->readString()); break;
    case 4: cell->set(pFiler->readPoint3d()); break;
    // Called without an id type, set marks the cell as kObjectId for all four of these branches.
    // The kind of reference is kept by the column's type, which is also what the writers go by.
    case 5: case 8: cell->set(pFiler->readHardPointerId()); break;
    case 6: cell->set(pFiler->readHardOwnershipId()); break;
    case 7: cell->set(pFiler->readSoftOwnershipId()); break;
    case 9: cell->set(pFiler->readSoftPointerId()); break;
    case 10: cell->set(pFiler->readBool()); break;
    case 11: cell->setVector(pFiler->readVector3d()); break;
    default: break;
    }
    return cell;
}

int dxfCodeOfType(std::int32_t type)
{
    // Indexed by the cell type; entry 0 stands for no group. typeOfDxfCode is the inverse and has
    // to change with it: type 5 gives 331, and 331 gives 5 again.
    static const int kCodes[12] = {0, 93, 40, 3, 10, 331, 360, 350, 340, 330, 71, 11};
    return type >= 1 && type <= 11 ? kCodes[type] : 0;
}

std::int32_t typeOfDxfCode(int code)
{
    switch (code)
    {
    case 93: return 1;
    case 40: return 2;
    case 3: return 3;
    case 10: return 4;
    case 331: return 5;
    case 360: return 6;
    case 350: return 7;
    case 340: return 8;
    case 330: return 9;
    case 71: return 10;
    case 11: return 11;
    // Zero tells readDxf that the group is no cell, and it then reports the group as not taken.
    default: return 0;
    }
}

bool markerByClassName(const WzDbFiler* pFiler)
{
    // Asked by both the DXF writer and the reader, so a given file version leads both to the same
    // spelling of the marker. AC1015 itself still takes the upper-case one.
    return pFiler->fileVersion() > dwgCode(WzDwgVersion::AC1015);
}
} // namespace data_table3
} // namespace

void WzDbDataTableImpl::decomposeForSave(WzDbObject* pObject, int format, int version)
{
    // Such targets get no data table: it is erased in place of being converted. For R14 that
    // happens with format 1, while with another format the table passes on to the base class.
    if (before(version, WzDwgVersion::R13) || (format == 1 && before(version, WzDwgVersion::R2000)))
    {
        // Erasing needs write access, which a table met during a save may not have yet.
        if (!pObject->isWriteEnabled()) pObject->upgradeOpen();
        const WzResult erased = pObject->erase(true);
        if (erased != eOk) throw WzError(erased);
        return;
    }
    // The qualified name calls the base version directly. A virtual call would come back through
    // the override below and never end.
    WzDbObjectImpl::decomposeEntryForSave(pObject, format, version);
}

void WzDbDataTableImpl::decomposeEntryForSave(WzDbObject* pObject, int format, int version)
{
    decomposeForSave(pObject, format, version);
}

namespace
{
// What the data table's table files: its record, and for a DXF read the
// column its groups fill.
struct DataTableFiling
{
    // Holds the table by reference, so even a const record can change it; refresh relies on this.
    // The current column and the first-type flag serve the DXF read alone.
    explicit DataTableFiling(WzDbDataTableImpl& table) : t(table) {}
    WzDbDataTableImpl& t;
    WzDbDataColumnPtr current;
    bool firstType = true;
    const WzDbObjectImpl* filedObject() const noexcept { return &t; }
};

// The counts filed are those of the columns and live rows held; a DWG read
// starts from no columns.
struct DataTableCounts
{
    // Old columns are dropped before the read, since the columns' read appends and would otherwise
    // add to what the table held.
    static void readDwg(WzDbDwgFiler*, DataTableFiling& r) { r.t.m_columns.setLogicalLength(0); }
    static void refresh(const DataTableFiling& r)
    {
        // Derives both counts from the arrays, so they need no upkeep while the table is edited.
        // The column writers loop up to m_numRows and therefore depend on this having run first.
        r.t.m_numColumns = static_cast<std::int32_t>(r.t.m_columns.length());
        r.t.m_numRows = static_cast<std::int32_t>(data_table2::liveRows(&r.t));
    }
    static void writeDwg(WzDbDwgFiler*, const DataTableFiling& r) { refresh(r); }
    static void writeDxf(WzDbDxfFiler*, const DataTableFiling& r) { refresh(r); }
};

// Each column: its type and name, then its cells (DXF: by the group of the
// type; a 92 starts the next column).
struct DataTableColumns
{
    static void readDwg(WzDbDwgFiler* pFiler, DataTableFiling& r)
    {
        WzDbDataTableImpl* p = &r.t;
        // A negative count turns into a very large one here and is then caught by the bounds
        // below: -1 becomes 4294967295, and doubled in 64 bits it is 8589934590, where 32 bits
        // would have wrapped.
        const auto columns = static_cast<std::uint32_t>(p->m_numColumns);
        const auto rows = static_cast<std::uint32_t>(p->m_numRows);
        // Every column takes bits for its type and name, every cell of a
        // known type at least one: the counts are checked in 64 bits before
        // anything is made. Ids are filed apart from the data (in the handle
        // part of newer records), so their columns are bounded by the reads
        // themselves, which fail at the end of the data; empty cells of
        // unknown types are bounded by the data as well.
        const std::uint64_t bits = pFiler->bitsLeft();
        if (std::uint64_t(columns) * 2 > bits) throw WzError(eObjectImproperlyRead);
        std::uint64_t emptyCells = 0;
        for (std::uint32_t i = 0; i < columns; ++i)
        {
            const std::int32_t type = pFiler->readInt32();
            WzDbDataColumnPtr column = WzDbDataColumn::createInstance();
            column->setColumnType(type);
            column->setColumnName(pFiler->readString());
            const bool idType = type >= WzDbDataCell::kObjectId && type <= WzDbDataCell::kSoftPtrId;
            if (data_table2::knownColumnType(type))
            {
                // Tested per column against what is left now, not at the start: 1000 rows of
                // integers with 500 bits left fail before a single cell is made.
                if (!idType && std::uint64_t(rows) > pFiler->bitsLeft()) throw WzError(eObjectImproperlyRead);
            }
            else
            {
                // Cells of unknown types file nothing: their number is
                // bounded by the data, and by a floor that any table written
                // here stays within, so that what was written reads back.
                emptyCells += rows;
                // The sum runs over all columns of unknown type. With 8000 bits of data the limit
                // is 262144, so three such columns of 100000 rows fail at the third, when the sum
                // reaches 300000.
                if (emptyCells > std::max<std::uint64_t>(bits, data_table2::kMaxUnfiledCells))
                    throw WzError(eObjectImproperlyRead);
            }
            for (std::uint32_t row = 0; row < rows; ++row) column->appendCell(data_table3::readDwgCell(pFiler, type));
            // Joined to the table after all its cells are read, so a read that throws leaves no
            // half-filled column behind.
            p->m_columns.append(column);
        }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const DataTableFiling& r)
    {
        const WzDbDataTableImpl* p = &r.t;
        for (const WzDbDataColumnPtr& c : p->m_columns)
        {
            pFiler->writeInt32(c->columnType());
            pFiler->writeString(c->columnName());
            for (std::uint32_t row = 0; row < static_cast<std::uint32_t>(p->m_numRows); ++row)
            {
                // A place past the column's end and a stored null come out the same and are
                // written as empty cells, which gives each column exactly m_numRows places. Cells
                // beyond that number are not written.
                const WzDbDataCellPtr cell = row < c->numCells() ? c->getCellAt(row) : WzDbDataCellPtr();
                if (cell)
                    data_table3::writeDwgCell(pFiler, c->columnType(), cell.get());
                else
                    data_table3::writeDwgEmptyCell(pFiler, c->columnType());
            }
        }
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, DataTableFiling& r)
    {
        // Returns true for a group it has used and false for one it leaves alone, so the caller
        // can tell whose group it is. Name and cells go to the column most recently started.
        if (code == 2)
        {
            r.current->setColumnName(pFiler->readStringValue());
            return true;
        }
        if (code == 92)
        {
            // The first 92 types the column prepared by readDxfFields; each later one stores the
            // finished column and opens another. For the groups 92, 93, 93, 92, 40 the second 92
            // stores a column of two integers, and the second column is still current at the end.
            if (!r.firstType)
            {
                r.t.m_columns.append(r.current);
                r.current = WzDbDataColumn::createInstance();
            }
            r.firstType = false;
            r.current->setColumnType(pFiler->readInt32());
            return true;
        }
        const std::int32_t type = data_table3::typeOfDxfCode(code);
        if (!type) return false;
        // The cell's kind follows from its group code, not from the current column's type. For ids
        // the type is passed on, so the cell keeps the exact kind of reference.
        WzDbDataCellPtr cell = WzDbDataCell::createInstance();
        switch (type)
        {
        case 1: cell->set(pFiler->readInt32()); break;
        case 2: cell->set(pFiler->readDouble()); break;
        case 3: cell->set(pFiler->readStringValue()); break;
        case 4: cell->set(pFiler->readPoint3d()); break;
        case 10: cell->set(pFiler->readInt16() != 0); break;
        case 11: cell->setVector(pFiler->readVector3d()); break;
        default: cell->set(pFiler->readObjectId(), type); break;
        }
        r.current->appendCell(cell);
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const DataTableFiling& r)
    {
        const WzDbDataTableImpl* p = &r.t;
        for (const WzDbDataColumnPtr& c : p->m_columns)
        {
            const std::int32_t type = c->columnType();
            pFiler->writeInt32(92, type);
            pFiler->writeString(2, c->columnName());
            const int code = data_table3::dxfCodeOfType(type);
            // A column of an unknown type files its type and name and no cells, as there is no
            // group code to write them under.
            if (!code) continue;
            for (std::uint32_t row = 0; row < static_cast<std::uint32_t>(p->m_numRows); ++row)
            {
                const WzDbDataCellPtr cell = c->getCellAt(row);
                // A missing cell gets no group at all, unlike in DWG, so the column reads back
                // with fewer cells than the table had rows.
                if (!cell) continue;
                switch (type)
                {
                case 1: pFiler->writeInt32(code, cell->getInteger()); break;
                case 2: pFiler->writeDouble(code, cell->getDouble()); break;
                case 3: pFiler->writeString(code, cell->getString()); break;
                case 4: pFiler->writePoint3d(code, cell->getPoint()); break;
                case 10: pFiler->writeInt16(code, cell->getBool() ? 1 : 0); break;
                case 11: pFiler->writeVector3d(code, cell->getVector()); break;
                default: pFiler->writeObjectId(code, cell->getObjectId()); break;
                }
            }
        }
    }
};

// The rows of WzDbDataTable.fields.def as one visit.
#define WZ_ROWS DataTableRows
#define WZ_ROWS_TABLE "database/tablevalues/WzDbDataTable.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

namespace
{
// The data table's DWG filing (WzDbFiledClass.h): the rows visit its filing
// record.
struct DataTableFiledClass
{
    using Impl = WzDbDataTableImpl;
    using Rows = DataTableRows;
    static constexpr bool kLeavesFailedRead = true;
    static DataTableFiling filed(const WzDbDataTableImpl* p)
    {
        // One record type serves reading and writing, so the const is taken off here; even a write
        // stores the refreshed counts in the table.
        return DataTableFiling(*const_cast<WzDbDataTableImpl*>(p));
    }
};
} // namespace

WZ_FILED_OBJECT_DWG(WzDbDataTable, WzDbObject, DataTableFiledClass)

void WzDbDataTable::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    requireReadOpen();
    WzDbObject::writeDxfFields(pFiler);
    const DataTableFiling filing(*data_table2::dataTableImpl(this));
    // The base class's groups come before this marker and the table's own groups after it, the
    // order in which readDxfFields expects them.
    pFiler->writeString(100, WzString(data_table3::markerByClassName(pFiler) ? u"AcDbDataTable" : u"ACDBDATATABLE"));
    wzfields::writeDxfTable(pFiler, filing, DataTableRows{});
}

WzResult WzDbDataTable::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbObject::readDxfFields(pFiler);
    if (result != eOk) return result;
    if (data_table3::markerByClassName(pFiler))
    {
        // Without the table's marker the read ends well and the columns stay as they were; they
        // are cleared further down, once the marker has been found.
        if (!pFiler->atSubclassData(WzString(u"AcDbDataTable"))) return eOk;
    }
    else
    {
        // A group that is no marker is handed back, so whoever reads next still finds it.
        if (pFiler->nextGroupCode() != 100) { pFiler->pushBackGroup(); return eOk; }
        if (pFiler->readStringValue() != WzString(u"ACDBDATATABLE")) return eOk;
    }
    DataTableFiling filing(*data_table2::dataTableImpl(this));
    filing.t.m_columns.setLogicalLength(0);
    // Must exist before the first group is read, because name, type and cells are written to it
    // without a null test.
    filing.current = WzDbDataColumn::createInstance();
    while (!pFiler->isAtEndOfData())
        wzfields::readDxfGroupRows(pFiler, pFiler->nextGroupCode(), filing, DataTableRows{});
    // No further 92 follows the last column to store it, so it is added here.
    filing.t.m_columns.append(filing.current);
    return eOk;
}
