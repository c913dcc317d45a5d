#include "database/tablevalues/WzDbDataTable.h"

#include <algorithm>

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
    WzArray<T> b(a.physicalLength() > a.length() ? a.physicalLength() : a.length(), n);
    for (const T& x : a) b.append(x);
    a = b;
}

template <class T>
WzSmartPtr<T> createThroughDescriptor(WzRxClass* pClass)
{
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
    m_type = idType >= kObjectId && idType <= kSoftPtrId ? idType : kObjectId;
}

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
    if (m_cells.length() >= n) return;
    m_cells.setPhysicalLength(n);
    while (m_cells.length() < n) m_cells.append(WzDbDataCell::createInstance());
}

void WzDbDataColumn::setGrowLength(int n)
{
    using namespace data_table1;
    if (n == 0) return;
    setArrayGrowLength(m_cells, n);
}

WzDbDataCellPtr WzDbDataColumn::getCellAt(std::uint32_t row) const
{
    using namespace data_table1;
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
WzDbDataTableImpl* dataTableImpl(const WzDbDataTable* p)
{
    return static_cast<WzDbDataTableImpl*>(WzDbObjectImpl::getImpl(p));
}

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
    for (std::uint32_t i = 0; i < cells; ++i) column->appendCell(WzDbDataCell::createInstance());
    return column;
}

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
        p->m_columns = WzArray<WzDbDataColumnPtr>();
        return;
    }
    const std::uint32_t rows = liveRows(p);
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
    p->m_columns.append(newColumn(type, name, liveRows(p)));
}

void WzDbDataTable::insertColumnAt(std::uint32_t index, std::int32_t type, const WzString& name)
{
    using namespace data_table1; using namespace data_table2;
    requireWriteOpen();
    WzDbDataTableImpl* p = dataTableImpl(this);
    if (index >= p->m_columns.length()) refuse();
    p->m_columns.insertAt(index, newColumn(type, name, liveRows(p)));
}

void WzDbDataTable::removeColumnAt(std::uint32_t index)
{
    using namespace data_table1; using namespace data_table2;
    requireWriteOpen();
    WzDbDataTableImpl* p = dataTableImpl(this);
    if (index >= p->m_columns.length()) refuse();
    p->m_columns.removeAt(index);
}

void WzDbDataTable::getRowAt(std::uint32_t row, WzArray<WzDbDataCellPtr>& cells) const
{
    using namespace data_table1; using namespace data_table2;
    requireReadOpen();
    const WzDbDataTableImpl* p = dataTableImpl(this);
    if (p->m_columns.isEmpty() || row >= liveRows(p)) refuse();
    for (const WzDbDataColumnPtr& c : p->m_columns) cells.append(c->getCellAt(row));
}

void WzDbDataTable::setRowAt(std::uint32_t row, const WzArray<WzDbDataCellPtr>& cells)
{
    using namespace data_table1; using namespace data_table2;
    requireWriteOpen();
    WzDbDataTableImpl* p = dataTableImpl(this);
    if (p->m_columns.isEmpty() || row >= liveRows(p) || cells.length() != p->m_columns.length()) refuse();
    for (std::uint32_t i = 0; i < cells.length(); ++i) p->m_columns[i]->setCellAt(row, cells[i]);
}

void WzDbDataTable::appendRow(const WzArray<WzDbDataCellPtr>& cells)
{
    using namespace data_table1; using namespace data_table2;
    requireWriteOpen();
    WzDbDataTableImpl* p = dataTableImpl(this);
    if (cells.length() != p->m_columns.length()) refuse();
    for (std::uint32_t i = 0; i < cells.length(); ++i) p->m_columns[i]->appendCell(cells[i]);
}

void WzDbDataTable::insertRowAt(std::uint32_t row, const WzArray<WzDbDataCellPtr>& cells)
{
    using namespace data_table1; using namespace data_table2;
    requireWriteOpen();
    WzDbDataTableImpl* p = dataTableImpl(this);
    if (p->m_columns.isEmpty() || row >= liveRows(p) || cells.length() != p->m_columns.length()) refuse();
    for (std::uint32_t i = 0; i < cells.length(); ++i) p->m_columns[i]->insertCellAt(row, cells[i]);
}

void WzDbDataTable::removeRowAt(std::uint32_t row)
{
    using namespace data_table1; using namespace data_table2;
    requireWriteOpen();
    WzDbDataTableImpl* p = dataTableImpl(this);
    if (p->m_columns.isEmpty() || row >= liveRows(p)) refuse();
    for (const WzDbDataColumnPtr& c : p->m_columns) c->removeCellAt(row);
}

WzDbDataCellPtr WzDbDataTable::getCellAt(std::uint32_t row, std::uint32_t column) const
{
    using namespace data_table1; using namespace data_table2;
    requireReadOpen();
    const WzDbDataTableImpl* p = dataTableImpl(this);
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
void writeDwgCell(WzDbDwgFiler* pFiler, std::int32_t type, const WzDbDataCell* pCell)
{
    switch (type)
    {
    case 1: pFiler->writeInt32(pCell->getInteger()); break;
    case 2: pFiler->writeDouble(pCell->getDouble()); break;
    case 3: pFiler->writeString(pCell->getString()); break;
    case 4: pFiler->writePoint3d(pCell->getPoint()); break;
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
    WzDbDataCellPtr cell = WzDbDataCell::createInstance();
    switch (type)
    {
    case 1: cell->set(pFiler->readInt32()); break;
    case 2: cell->set(pFiler->readDouble()); break;
    case 3: cell->set(pFiler->readString()); break;
    case 4: cell->set(pFiler->readPoint3d()); break;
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
    default: return 0;
    }
}

bool markerByClassName(const WzDbFiler* pFiler)
{
    return pFiler->fileVersion() > dwgCode(WzDwgVersion::AC1015);
}
} // namespace data_table3
} // namespace

void WzDbDataTableImpl::decomposeForSave(WzDbObject* pObject, int format, int version)
{
    if (before(version, WzDwgVersion::R13) || (format == 1 && before(version, WzDwgVersion::R2000)))
    {
        if (!pObject->isWriteEnabled()) pObject->upgradeOpen();
        const WzResult erased = pObject->erase(true);
        if (erased != eOk) throw WzError(erased);
        return;
    }
    WzDbObjectImpl::decomposeEntryForSave(pObject, format, version);
}

void WzDbDataTableImpl::decomposeEntryForSave(WzDbObject* pObject, int format, int version)
{
    decomposeForSave(pObject, format, version);
}

void WzDbDataTable::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    using namespace data_table1; using namespace data_table2; using namespace data_table3;
    requireReadOpen();
    WzDbObject::writeDwgFields(pFiler);
    WzDbDataTableImpl* p = dataTableImpl(this);
    p->m_numColumns = static_cast<std::int32_t>(p->m_columns.length());
    p->m_numRows = static_cast<std::int32_t>(liveRows(p));
    pFiler->writeInt16(p->m_flags);
    pFiler->writeInt32(p->m_numColumns);
    pFiler->writeInt32(p->m_numRows);
    pFiler->writeString(p->m_name);
    for (const WzDbDataColumnPtr& c : p->m_columns)
    {
        pFiler->writeInt32(c->columnType());
        pFiler->writeString(c->columnName());
        for (std::uint32_t r = 0; r < static_cast<std::uint32_t>(p->m_numRows); ++r)
        {
            const WzDbDataCellPtr cell = r < c->numCells() ? c->getCellAt(r) : WzDbDataCellPtr();
            if (cell)
                writeDwgCell(pFiler, c->columnType(), cell.get());
            else
                writeDwgEmptyCell(pFiler, c->columnType());
        }
    }
}

WzResult WzDbDataTable::readDwgFields(WzDbDwgFiler* pFiler)
{
    using namespace data_table1; using namespace data_table2; using namespace data_table3;
    requireWriteOpen(true, true);
    const WzResult result = WzDbObject::readDwgFields(pFiler);
    if (result != eOk) return result;
    WzDbDataTableImpl* p = dataTableImpl(this);
    p->m_columns.setLogicalLength(0);
    p->m_flags = pFiler->readInt16();
    p->m_numColumns = pFiler->readInt32();
    p->m_numRows = pFiler->readInt32();
    p->m_name = pFiler->readString();
    const auto columns = static_cast<std::uint32_t>(p->m_numColumns);
    const auto rows = static_cast<std::uint32_t>(p->m_numRows);
    // Every column takes bits for its type and name, every cell of a known
    // type at least one: the counts are checked in 64 bits before anything is
    // made. Ids are filed apart from the data (in the handle part of newer
    // records), so their columns are bounded by the reads themselves, which
    // fail at the end of the data; empty cells of unknown types are bounded
    // by the data as well.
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
        if (knownColumnType(type))
        {
            if (!idType && std::uint64_t(rows) > pFiler->bitsLeft()) throw WzError(eObjectImproperlyRead);
        }
        else
        {
            // Cells of unknown types file nothing: their number is bounded
            // by the data, and by a floor that any table written here stays
            // within, so that what was written reads back.
            emptyCells += rows;
            if (emptyCells > std::max<std::uint64_t>(bits, kMaxUnfiledCells)) throw WzError(eObjectImproperlyRead);
        }
        for (std::uint32_t r = 0; r < rows; ++r) column->appendCell(readDwgCell(pFiler, type));
        p->m_columns.append(column);
    }
    return eOk;
}

void WzDbDataTable::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    using namespace data_table1; using namespace data_table2; using namespace data_table3;
    requireReadOpen();
    WzDbObject::writeDxfFields(pFiler);
    WzDbDataTableImpl* p = dataTableImpl(this);
    p->m_numColumns = static_cast<std::int32_t>(p->m_columns.length());
    p->m_numRows = static_cast<std::int32_t>(liveRows(p));
    pFiler->writeString(100, WzString(markerByClassName(pFiler) ? u"AcDbDataTable" : u"ACDBDATATABLE"));
    pFiler->writeInt16(70, p->m_flags);
    pFiler->writeInt32(90, p->m_numColumns);
    pFiler->writeInt32(91, p->m_numRows);
    pFiler->writeString(1, p->m_name);
    for (const WzDbDataColumnPtr& c : p->m_columns)
    {
        const std::int32_t type = c->columnType();
        pFiler->writeInt32(92, type);
        pFiler->writeString(2, c->columnName());
        const int code = dxfCodeOfType(type);
        if (!code) continue;
        for (std::uint32_t r = 0; r < static_cast<std::uint32_t>(p->m_numRows); ++r)
        {
            const WzDbDataCellPtr cell = c->getCellAt(r);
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

WzResult WzDbDataTable::readDxfFields(WzDbDxfFiler* pFiler)
{
    using namespace data_table1; using namespace data_table2; using namespace data_table3;
    requireWriteOpen(true, true);
    const WzResult result = WzDbObject::readDxfFields(pFiler);
    if (result != eOk) return result;
    if (markerByClassName(pFiler))
    {
        if (!pFiler->atSubclassData(WzString(u"AcDbDataTable"))) return eOk;
    }
    else
    {
        if (pFiler->nextGroupCode() != 100) { pFiler->pushBackGroup(); return eOk; }
        if (pFiler->readStringValue() != WzString(u"ACDBDATATABLE")) return eOk;
    }
    WzDbDataTableImpl* p = dataTableImpl(this);
    p->m_columns.setLogicalLength(0);
    WzDbDataColumnPtr current = WzDbDataColumn::createInstance();
    bool firstType = true;
    while (!pFiler->isAtEndOfData())
    {
        const int code = pFiler->nextGroupCode();
        switch (code)
        {
        case 1: p->m_name = pFiler->readStringValue(); break;
        case 2: current->setColumnName(pFiler->readStringValue()); break;
        case 70: p->m_flags = pFiler->readInt16(); break;
        case 90: p->m_numColumns = pFiler->readInt32(); break;
        case 91: p->m_numRows = pFiler->readInt32(); break;
        case 92:
            if (!firstType)
            {
                p->m_columns.append(current);
                current = WzDbDataColumn::createInstance();
            }
            firstType = false;
            current->setColumnType(pFiler->readInt32());
            break;
        default:
        {
            const std::int32_t type = typeOfDxfCode(code);
            if (!type) break;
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
            current->appendCell(cell);
            break;
        }
        }
    }
    p->m_columns.append(current);
    return eOk;
}
