// Data tables and table geometry made by hand: the grid operations and their
// refusals, capacities that never leave empty slots, DWG and DXF round trips,
// and hostile counts that are refused before anything is sized.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../CommonDataFixture.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/tablevalues/WzDbDataTable.h"
#include "database/tablevalues/WzDbTableGeometry.h"
#include "runtime/values/WzResBuf.h"
#include "support/WzTestSupport.h"

namespace data_table_test
{
using common_data_test::KindDwgFiler;
using wztest::thrownCode;

// The tests share one pattern: build a table or geometry by hand, file it to bytes or DXF groups,
// read the result into a second object and compare. The fixture supplies the cells, the rows and a
// database to live in, and it keeps the needed classes registered for the whole suite, since
// objects are created, read and erased in all the tests.
class DataTableTest : public common_data_test::CommonDataTest
{
protected:
    static void SetUpTestSuite()
    {
        // The base suite is set up before these classes are registered, and the tear-down undoes
        // the steps in exactly the opposite order.
        CommonDataTest::SetUpTestSuite();
        for (WzDbClass::Id id : {WzDbClass::WzDbDataCell, WzDbClass::WzDbDataColumn, WzDbClass::AcDbDataTable,
                                 WzDbClass::AcDbTableGeometry})
            wzDbRegisterClass(id);
    }
    static void TearDownTestSuite()
    {
        for (WzDbClass::Id id : {WzDbClass::AcDbTableGeometry, WzDbClass::AcDbDataTable, WzDbClass::WzDbDataColumn,
                                 WzDbClass::WzDbDataCell})
            wzDbUnregisterClass(id);
        CommonDataTest::TearDownTestSuite();
    }
    // A literal 0 lands here and not in the string overload: int is an exact match, while the
    // pointer would need a null pointer conversion.
    static WzDbDataCellPtr cellOf(std::int32_t v)
    {
        WzDbDataCellPtr c = WzDbDataCell::createInstance();
        c->set(v);
        return c;
    }
    static WzDbDataCellPtr cellOf(const char16_t* s)
    {
        WzDbDataCellPtr c = WzDbDataCell::createInstance();
        c->set(WzString(s));
        return c;
    }
    // Cells are given in column order, and appendRow and insertRowAt refuse a row whose length
    // differs from the number of columns.
    static WzArray<WzDbDataCellPtr> row(std::initializer_list<WzDbDataCellPtr> cells)
    {
        WzArray<WzDbDataCellPtr> out;
        for (const WzDbDataCellPtr& c : cells) out.append(c);
        return out;
    }
    // Hands back the pointer it was given, so that a test can create an object, add it to the
    // database and name it in one expression.
    template <class T>
    WzSmartPtr<T> resident(const WzSmartPtr<T>& p)
    {
        m_pDb->addObject(p.get());
        return p;
    }
};

TEST_F(DataTableTest, GridOperationsKeepColumnsEvenAndRefuseBadIndexes)
{
    const WzDbDataTablePtr t = resident(WzDbDataTable::createObject());
    EXPECT_EQ(t->numColumns(), 0u);
    EXPECT_EQ(t->numRows(), 0u);
    // A row of no cells fits a table of no columns, so this is accepted, yet it leaves no row
    // behind that getRowAt(0) could return.
    t->appendRow(WzArray<WzDbDataCellPtr>());
    WzArray<WzDbDataCellPtr> out;
    EXPECT_EQ(thrownCode([&] { t->getRowAt(0, out); }), eInvalidInput);
    t->appendColumn(1, WzString(u"a"));
    t->appendColumn(1, WzString(u"b"));
    t->appendRow(row({cellOf(1), cellOf(2)}));
    EXPECT_EQ(t->numRows(), 1u);
    // The table already has a row, so the new column must get a cell for it or the columns would
    // differ in length. That cell has type 0 although the column is of type 3.
    t->appendColumn(3, WzString(u"c"));
    ASSERT_EQ(t->getColumnAt(2)->numCells(), 1u);
    EXPECT_EQ(t->getCellAt(0, 2)->cellType(), 0);
    // Inserting needs the index of a column that exists. With three columns the highest is 2, and
    // adding at the end is left to appendColumn.
    EXPECT_EQ(thrownCode([&] { t->insertColumnAt(3, 1, WzString()); }), eInvalidInput);
    // Inserting in front moves "a", "b" and "c" to indexes 1, 2 and 3. The checks below count on
    // that.
    t->insertColumnAt(0, 2, WzString(u"first"));
    EXPECT_EQ(wztest::narrow(t->columnNameAt(0)), "first");
    EXPECT_EQ(t->getColumnAt(0)->numCells(), 1u);
    // Four cells match the four columns, so it is the index that is refused: 1 equals the number
    // of rows. The next line has the opposite fault, one cell for four columns.
    EXPECT_EQ(thrownCode([&] { t->insertRowAt(1, row({cellOf(0), cellOf(0), cellOf(0), cellOf(0)})); }), eInvalidInput);
    EXPECT_EQ(thrownCode([&] { t->appendRow(row({cellOf(0)})); }), eInvalidInput);
    EXPECT_EQ(thrownCode([&] { t->getCellAt(1, 0); }), eInvalidInput);
    // The table throws for a row out of range, but the column answers the same index with null, so
    // callers that go through a column have to test the pointer.
    EXPECT_EQ(t->getColumnAt(0)->getCellAt(1), nullptr);
    EXPECT_EQ(thrownCode([&] { t->columnTypeAt(9); }), eInvalidInput);
    // The new row pushes the old one down: column "a" now holds 8 above 1, and removing row 0
    // brings the 1 back to the top.
    t->insertRowAt(0, row({cellOf(7), cellOf(8), cellOf(9), cellOf(u"x")}));
    EXPECT_EQ(t->numRows(), 2u);
    EXPECT_EQ(t->getCellAt(0, 1)->getInteger(), 8);
    t->removeRowAt(0);
    EXPECT_EQ(t->getCellAt(0, 1)->getInteger(), 1);
    t->removeColumnAt(0);
    EXPECT_EQ(t->numColumns(), 3u);
    // Capacities fill new slots, so walks over every cell meet no null.
    t->setColumnCapacity(5);
    EXPECT_EQ(t->numColumns(), 5u);
    EXPECT_EQ(t->getColumnAt(4)->numCells(), 1u);
    // As with columns, the capacity becomes the count itself: one row turns into three.
    t->setRowCapacity(3);
    EXPECT_EQ(t->numRows(), 3u);
    for (std::uint32_t c = 0; c < t->numColumns(); ++c)
        for (std::uint32_t r = 0; r < t->numRows(); ++r) EXPECT_NE(t->getCellAt(r, c), nullptr);
    t->setColumnGrowLength(16);
    EXPECT_EQ(t->columnGrowLength(), 16);
    // A smaller capacity cuts the table down, here to no columns at all.
    t->setColumnCapacity(0);
    EXPECT_EQ(t->numColumns(), 0u);
}

TEST_F(DataTableTest, CellsKeepTheirValueAfterTheirTypeIsCleared)
{
    WzDbDataCellPtr c = WzDbDataCell::createInstance();
    c->set(2.5);
    EXPECT_EQ(c->cellType(), WzDbDataCell::kDouble);
    // A double is not converted when asked for as an integer; the getter throws.
    EXPECT_EQ(thrownCode([&] { c->getInteger(); }), 68);
    // Clearing resets the type alone. The stored 2.5 stays, and getDouble still answers it with
    // type 0.
    c->clearType();
    EXPECT_EQ(c->cellType(), 0);
    EXPECT_EQ(c->getDouble(), 2.5);
    c->set(true);
    EXPECT_EQ(c->getInteger(), 1);  // a bool reads as an integer too
    // The caller states which kind of id it stores, and the cell reports that kind as its type.
    c->set(WzDbObjectId(), WzDbDataCell::kSoftPtrId);
    EXPECT_EQ(c->cellType(), WzDbDataCell::kSoftPtrId);
}

TEST_F(DataTableTest, RoundTripsInDwgAndDxf)
{
    const WzDbDataTablePtr t = resident(WzDbDataTable::createObject());
    t->setTableName(WzString(u"grid"));
    t->appendColumn(1, WzString(u"n"));
    t->appendColumn(3, WzString(u"s"));
    t->appendColumn(9, WzString(u"ref"));
    WzDbDataCellPtr ref = WzDbDataCell::createInstance();
    ref->set(m_layerA, WzDbDataCell::kSoftPtrId);
    t->appendRow(row({cellOf(-4), cellOf(u"text"), ref}));
    // The two versions lie on either side of the change of the DXF subclass marker tested below.
    for (int version : {23, 27})
    {
        SCOPED_TRACE(version);
        WzUInt8Array bytes;
        KindDwgFiler w(WzDbFiler::FileFiler, version, m_pDb.get());
        w.openWrite(bytes);
        t->writeDwgFields(&w);
        w.closeWrite();
        const WzDbDataTablePtr d = resident(WzDbDataTable::createObject());
        // The reader gets the version the bytes were written with, because the layout is read
        // according to it.
        KindDwgFiler r(WzDbFiler::FileFiler, version, m_pDb.get());
        r.openRead(bytes);
        ASSERT_EQ(d->readDwgFields(&r), 0);
        EXPECT_EQ(wztest::narrow(d->tableName()), "grid");
        ASSERT_EQ(d->numColumns(), 3u);
        EXPECT_EQ(d->columnTypeAt(2), 9);
        EXPECT_EQ(d->getCellAt(0, 0)->getInteger(), -4);
        EXPECT_EQ(wztest::narrow(d->getCellAt(0, 1)->getString()), "text");
        EXPECT_EQ(d->getCellAt(0, 2)->getObjectId(), m_layerA);
        EXPECT_EQ(d->getCellAt(0, 2)->cellType(), WzDbDataCell::kObjectId);  // DWG keeps the plain id

        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.setFileVersion(version);
        t->writeDxfFields(&f);
        // Other 100 groups may precede the table's own, so one match among them is enough. At
        // version 23 the marker is all capitals, at 27 it is in mixed case.
        bool marker = false;
        for (const WzResBufPtr& g : f.groups())
            if (g->typeCode() == 100)
                marker = marker || g->stringValue() == WzString(version > 23 ? u"AcDbDataTable" : u"ACDBDATATABLE");
        EXPECT_TRUE(marker);
        // Writing leaves the filer at its end; without the rewind the read would not start at the
        // first group.
        f.rewind();
        const WzDbDataTablePtr x = resident(WzDbDataTable::createObject());
        ASSERT_EQ(x->readDxfFields(&f), 0);
        ASSERT_EQ(x->numColumns(), 3u);
        // Unlike DWG, DXF brings back the kind of id that was set, soft pointer included.
        EXPECT_EQ(x->getCellAt(0, 2)->cellType(), WzDbDataCell::kSoftPtrId);
        EXPECT_EQ(wztest::narrow(x->columnNameAt(1)), "s");
    }
}

TEST_F(DataTableTest, HostileCountsAreRefusedBeforeAnythingIsMade)
{
    struct Case
    {
        std::int32_t columns, rows, type;
    };
    // The first three cases overstate one count, the third with a column type of 77. The last has
    // a header for each of its 200 columns but claims 200 * 8388607 = 1677721400 cells, a product
    // that still fits a signed 32-bit integer, so a check for overflow alone would not catch it.
    const Case cases[] = {{0x7FFFFFFF, 1, 1}, {1, 0x7FFFFFFF, 1}, {1, 0x7FFFFFFF, 77}, {200, 0x7FFFFF, 0}};
    for (const Case& c : cases)
    {
        WzUInt8Array bytes;
        KindDwgFiler w(WzDbFiler::FileFiler, 27, m_pDb.get());
        w.openWrite(bytes);
        // The qualified call bypasses the virtual one and writes just the base object's part. The
        // values after it then stand where the table's own fields would be.
        WzDbDataTable::createObject()->WzDbObject::writeDwgFields(&w);
        w.writeInt16(2);
        w.writeInt32(c.columns);
        w.writeInt32(c.rows);
        w.writeString(WzString());
        // Headers for 200 columns follow and then the record ends: no cell is ever written.
        for (int i = 0; i < 200; ++i)
        {
            w.writeInt32(c.type);
            w.writeString(WzString());
        }
        w.closeWrite();
        const WzDbDataTablePtr d = resident(WzDbDataTable::createObject());
        KindDwgFiler r(WzDbFiler::FileFiler, 27, m_pDb.get());
        r.openRead(bytes);
        // The exact code matters: running out of memory while sizing the table would not count as
        // a refusal.
        EXPECT_EQ(thrownCode([&] { d->readDwgFields(&r); }), eObjectImproperlyRead) << c.columns << " " << c.rows;
    }
    // DXF: cells before any 92 belong to one column of type 0.
    WzDxfGroupFiler f;
    f.setDatabase(m_pDb.get());
    // Groups appended this way are read without a rewind, unlike those written through the filer's
    // write calls.
    f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbDataTable")));
    f.append(WzResBuf::newInt32Buffer(90, 0x7FFFFFFF));
    f.append(WzResBuf::newInt32Buffer(91, 0x7FFFFFFF));
    f.append(WzResBuf::newInt32Buffer(93, 1));
    f.append(WzResBuf::newStringBuffer(3, WzString(u"a")));
    const WzDbDataTablePtr x = resident(WzDbDataTable::createObject());
    ASSERT_EQ(x->readDxfFields(&f), 0);
    ASSERT_EQ(x->numColumns(), 1u);
    EXPECT_EQ(x->columnTypeAt(0), 0);
    // The two cells come from the 93 and the 3 group. The announced 2147483647 rows and columns
    // size nothing.
    EXPECT_EQ(x->getColumnAt(0)->numCells(), 2u);
}

TEST_F(DataTableTest, TableGeometryFilesItsGridInRowMajorOrder)
{
    const WzDbTableGeometryPtr g = resident(WzDbTableGeometry::createObject());
    g->setSize(2, 3);
    for (std::uint32_t r = 0; r < 2; ++r)
        for (std::uint32_t c = 0; c < 3; ++c)
        {
            WzTableCellGeometry cell;
            // Numbers the cells row by row, so cell (1, 2) gets 1 * 3 + 2 = 5 and the filed order
            // can be read off the 93 groups.
            cell.value93 = int(r * 3 + c);
            cell.value40 = 0.5 * (r + 1);
            // Content goes into the middle column, which leaves a plain cell after it. That cell
            // reads back right only if the reader stops exactly at the end of the content.
            if (c == 1)
            {
                WzTableContentGeometry k;
                k.vector10 = WzGeVector3d(1, 2, 3);
                k.value46 = -7.25;
                k.value95 = 4;
                cell.contents.append(k);
            }
            g->setCellAt(r, c, cell);
        }
    EXPECT_EQ(thrownCode([&] { g->cellAt(2, 0); }), eInvalidIndex);
    WzDxfGroupFiler f;
    f.setDatabase(m_pDb.get());
    g->writeDxfFields(&f);
    std::vector<int> order;
    for (const WzResBufPtr& grp : f.groups())
    {
        if (grp->typeCode() == 92)
        {
            // The 92 group holds the number of cells, 2 * 3.
            EXPECT_EQ(grp->int32Value(), 6);
        }
        if (grp->typeCode() == 93) order.push_back(grp->int32Value());
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    f.rewind();
    const WzDbTableGeometryPtr x = resident(WzDbTableGeometry::createObject());
    ASSERT_EQ(x->readDxfFields(&f), 0);
    ASSERT_EQ(x->numRows(), 2);
    EXPECT_EQ(x->cellAt(1, 2).value93, 5);
    // The count was never set by hand on the source cell; it follows from the one content
    // appended.
    ASSERT_EQ(x->cellAt(0, 1).count94, 1);
    EXPECT_EQ(x->cellAt(0, 1).contents[0].value46, -7.25);
    EXPECT_EQ(x->cellAt(0, 1).contents[0].value95, 0);  // DXF does not carry it
    EXPECT_EQ(x->cellAt(0, 2).value93, 2);               // the cell after one with content

    WzUInt8Array bytes;
    KindDwgFiler w(WzDbFiler::FileFiler, 27, m_pDb.get());
    w.openWrite(bytes);
    g->writeDwgFields(&w);
    w.closeWrite();
    const WzDbTableGeometryPtr d = resident(WzDbTableGeometry::createObject());
    KindDwgFiler r(WzDbFiler::FileFiler, 27, m_pDb.get());
    r.openRead(bytes);
    ASSERT_EQ(d->readDwgFields(&r), 0);
    EXPECT_EQ(d->cellAt(0, 1).contents[0].value95, 4);
    EXPECT_EQ(d->cellAt(0, 1).contents[0].vector10.z, 3);

    // Rows times columns, and a content count, beyond the data; a grid of
    // 2^31 by 2^30 cells, whose bits wrap to 0 in 64 bits.
    for (auto [rows, columns, contents] : {std::tuple{0x10000, 0x10000, 0}, std::tuple{1, 1, 0x7FFFFFFF},
                                           std::tuple{std::int32_t(0x80000000), 0x40000000, 0}})
    {
        // In the first case 65536 * 65536 is 2^32, which is 0 in 32 bits. In the last, the
        // negative row count has the bits of 2^31, and 2^31 * 2^30 = 2^61 cells reach 2^64 once
        // multiplied by 8. The product therefore has to be checked without wrapping.
        WzUInt8Array hostile;
        KindDwgFiler hw(WzDbFiler::FileFiler, 27, m_pDb.get());
        hw.openWrite(hostile);
        WzDbTableGeometry::createObject()->WzDbObject::writeDwgFields(&hw);
        // After the two grid counts comes a single cell, ending in its content count, so the
        // record holds one cell whatever the grid claims.
        hw.writeInt32(rows);
        hw.writeInt32(columns);
        hw.writeInt32(0);
        hw.writeInt32(0);
        hw.writeDouble(0);
        hw.writeDouble(0);
        hw.writeSoftPointerId(WzDbObjectId());
        hw.writeInt32(contents);
        hw.closeWrite();
        const WzDbTableGeometryPtr h = resident(WzDbTableGeometry::createObject());
        KindDwgFiler hr(WzDbFiler::FileFiler, 27, m_pDb.get());
        hr.openRead(hostile);
        EXPECT_EQ(thrownCode([&] { h->readDwgFields(&hr); }), eObjectImproperlyRead);
    }
}
// A DXF geometry that announces more rows and columns than its cells give
// keeps what came; written to DWG it reads back whole, its grid as held.
TEST_F(DataTableTest, APartlyReadGeometryWritesTheGridItHolds)
{
    WzDxfGroupFiler f;
    f.setDatabase(m_pDb.get());
    f.writeString(100, WzString(u"AcDbTableGeometry"));
    // Announces 13 by 6, that is 78 cells, of which the loop below gives three.
    f.writeInt32(90, 13);
    f.writeInt32(91, 6);
    f.writeInt32(92, 78);
    for (int k = 0; k < 3; ++k)
    {
        f.writeInt32(93, k);
        f.writeDouble(40, 1.5);
        f.writeDouble(41, 2.5);
        f.writeInt32(94, 0);
    }
    f.rewind();
    const WzDbTableGeometryPtr x = resident(WzDbTableGeometry::createObject());
    ASSERT_EQ(x->readDxfFields(&f), 0);
    WzUInt8Array bytes;
    KindDwgFiler w(WzDbFiler::FileFiler, 27, m_pDb.get());
    w.openWrite(bytes);
    // If the announced 78 cells were filed as the count over three cells of data, the read below
    // would run past them and be refused.
    x->writeDwgFields(&w);
    w.closeWrite();
    const WzDbTableGeometryPtr d = resident(WzDbTableGeometry::createObject());
    KindDwgFiler r(WzDbFiler::FileFiler, 27, m_pDb.get());
    r.openRead(bytes);
    // Starts as a failure, so that eOk can only come from the read itself. The thrown code and the
    // returned one are checked apart, as a read can fail either way.
    WzResult result = eInvalidInput;
    ASSERT_EQ(thrownCode([&] { result = d->readDwgFields(&r); }), eOk);
    ASSERT_EQ(result, eOk);
    for (std::uint32_t c = 0; c < 3; ++c)
    {
        EXPECT_EQ(d->cellAt(0, c).value93, int(c));
        EXPECT_EQ(d->cellAt(0, c).value41, 2.5);
    }
}
// What a DXF read leaves, written to DWG, reads back: columns short of the
// first one file empty cells of their type, and columns of unknown types as
// many empty cells as the table has rows, more than the record has bits.
TEST_F(DataTableTest, ShortAndUnknownColumnsReadBackFromDwg)
{
    WzDxfGroupFiler f;
    f.setDatabase(m_pDb.get());
    f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbDataTable")));
    f.append(WzResBuf::newInt32Buffer(90, 5));
    f.append(WzResBuf::newInt32Buffer(91, 300));
    f.append(WzResBuf::newInt32Buffer(92, 10));
    f.append(WzResBuf::newStringBuffer(2, WzString(u"flags")));
    // The values alternate from 0, so the last cell, 299, is 1 and must read back as true.
    for (int i = 0; i < 300; ++i) f.append(WzResBuf::newInt16Buffer(71, std::int16_t(i % 2)));
    for (const char16_t* name : {u"u1", u"u2", u"u3"})
    {
        // Three columns of type 77 without cells stand for 3 * 300 = 900 empty cells, which a
        // check of cell count against remaining data must not mistake for a damaged record.
        f.append(WzResBuf::newInt32Buffer(92, 77));
        f.append(WzResBuf::newStringBuffer(2, WzString(name)));
    }
    f.append(WzResBuf::newInt32Buffer(92, 1));
    f.append(WzResBuf::newStringBuffer(2, WzString(u"short")));
    // The only cell of the last column; rows 1 to 299 are missing.
    f.append(WzResBuf::newInt32Buffer(93, 42));
    const WzDbDataTablePtr x = resident(WzDbDataTable::createObject());
    ASSERT_EQ(x->readDxfFields(&f), 0);
    ASSERT_EQ(x->numColumns(), 5u);
    ASSERT_EQ(x->numRows(), 300u);
    for (int version : {23, 27, 33})
    {
        SCOPED_TRACE(version);
        WzUInt8Array bytes;
        KindDwgFiler w(WzDbFiler::FileFiler, version, m_pDb.get());
        w.openWrite(bytes);
        x->writeDwgFields(&w);
        w.closeWrite();
        const WzDbDataTablePtr d = resident(WzDbDataTable::createObject());
        KindDwgFiler r(WzDbFiler::FileFiler, version, m_pDb.get());
        r.openRead(bytes);
        WzResult result = eInvalidInput;
        ASSERT_EQ(thrownCode([&] { result = d->readDwgFields(&r); }), eOk);
        ASSERT_EQ(result, eOk);
        ASSERT_EQ(d->numColumns(), 5u);
        EXPECT_EQ(d->numRows(), 300u);
        EXPECT_EQ(d->getCellAt(299, 0)->getBool(), true);
        EXPECT_EQ(d->getCellAt(0, 4)->getInteger(), 42);
        // A filled-in cell carries its column's type, so getInteger answers 0 here and does not
        // throw.
        EXPECT_EQ(d->getCellAt(299, 4)->getInteger(), 0);
        EXPECT_EQ(d->getColumnAt(2)->numCells(), 300u);
    }
}
} // namespace data_table_test

namespace data_table_test
{
// Releases before 13, and DXF before 2000, have no data tables: a save to
// them erases the table; every other save keeps it.
TEST_F(DataTableTest, SavesToReleasesWithoutDataTablesEraseIt)
{
    struct Case
    {
        int format, version;
        bool erased;
    };
    // Each limit is tested from both sides: format 0 erases at 16 and keeps from 17, while format
    // 1, the DXF one, still erases at 21 and keeps from 22.
    const Case cases[] = {{0, 16, true},  {1, 16, true},  {0, 17, false}, {1, 17, true},
                          {1, 21, true},  {0, 21, false}, {1, 22, false}, {0, 33, false}, {1, 33, false}};
    for (const Case& c : cases)
    {
        // A new table for each case, since one erased by an earlier case would spoil the next. It
        // must be in the database, because the erased state is read from its object id.
        const WzDbDataTablePtr p = resident(WzDbDataTable::createObject());
        WzDbObjectImpl::getImpl(p.get())->decomposeEntryForSave(p.get(), c.format, c.version);
        EXPECT_EQ(p->objectId().isErased(), c.erased) << "format " << c.format << ", version " << c.version;
    }
}
} // namespace data_table_test
