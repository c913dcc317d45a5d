/*
 * Drives a symbol table's name index directly and checks when it sorts, what it does with bad
 * positions and missing records, and which values new records and tables start with. The add
 * helper puts a record in the fixture's database, appends its id and position to the table's own
 * arrays and clears the sorted flag. Sorting starts from that state, and sortedNames reads the
 * result back through the index. The open count is static and shared by the tests, so it is
 * compared before and after a call, not with a fixed number.
 */
#include "database/ObjectModelFixture.h"

#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "support/WzTestSupport.h"

namespace symbol_table_impl_test
{
// A record whose opens are counted.
class CountedRecord : public WzDbSymbolTableRecord
{
    WZ_RX_DECLARE_MEMBERS(CountedRecord)

    CountedRecord() : WzDbSymbolTableRecord(new WzDbSymbolTableRecordImpl()) {}
    WzResult subOpen(int) override
    {
        ++s_opens;
        return 0;
    }
    static int s_opens;
};
WZ_RX_DEFINE_MEMBERS(CountedRecord, WzDbSymbolTableRecord)
int CountedRecord::s_opens = 0;

class SymbolTableImpl : public ObjectModelTest
{
protected:
    // The parent record class is registered before CountedRecord, which names it as its base, and
    // teardown undoes both in reverse order.
    static void SetUpTestSuite()
    {
        ObjectModelTest::SetUpTestSuite();
        WzDbSymbolTableRecord::rxInit();
        CountedRecord::rxInit();
    }
    static void TearDownTestSuite()
    {
        CountedRecord::rxUninit();
        WzDbSymbolTableRecord::rxUninit();
        ObjectModelTest::TearDownTestSuite();
    }

    void add(WzDbSymbolTableImpl& table, const char16_t* name)
    {
        WzSmartPtr<CountedRecord> p(new CountedRecord(), kWzAttach);
        static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(p.get()))->assignName(WzString(name));
        const WzDbObjectId id = m_pDb->addObject(p.get());
        // The inner append returns the position of the new id, and that position is what the index
        // stores, not the id itself.
        table.m_sortedIndex.append(table.m_recordIds.append(id));
        table.m_bSorted = false;
    }

    static std::vector<std::string> sortedNames(const WzDbSymbolTableImpl& table)
    {
        std::vector<std::string> names;
        for (std::uint32_t p : table.m_sortedIndex)
            names.push_back(wztest::narrow(symbolRecordNameOf(table.m_recordIds[p])));
        return names;
    }
};

TEST_F(SymbolTableImpl, SortsByNameIgnoringCaseAndOnlyWhenNeeded)
{
    WzDbSymbolTableImpl table;
    EXPECT_TRUE(table.isSorted());
    add(table, u"b");
    add(table, u"A");
    add(table, u"c");
    EXPECT_FALSE(table.isSorted());
    table.sortIndex();
    EXPECT_TRUE(table.isSorted());
    // Adding b, A, c gives the index 0, 1, 2; sorting turns it into 1, 0, 2.
    EXPECT_EQ(sortedNames(table), (std::vector<std::string>{"A", "b", "c"}));
    // The ids keep the order they were added in.
    EXPECT_EQ(wztest::narrow(symbolRecordNameOf(table.m_recordIds[0])), "b");

    const int opens = CountedRecord::s_opens;
    // The index is already sorted here, so the second call must open no record: the count stays
    // where it was.
    table.sortIndex();
    EXPECT_EQ(CountedRecord::s_opens, opens);

    // Position 1 holds "A" and position 0 holds "b". Position 3 is one past the three ids and
    // throws.
    EXPECT_TRUE(recordNameLess(table.m_recordIds, 1, 0));
    EXPECT_FALSE(recordNameLess(table.m_recordIds, 0, 1));
    EXPECT_EQ(thrownCode([&] { recordNameLess(table.m_recordIds, 0, 3); }), eInvalidIndex);
}

TEST_F(SymbolTableImpl, BadIndexThrowsAndStaysUnsorted)
{
    WzDbSymbolTableImpl table;
    add(table, u"x");
    // Position 7 has no id behind it. The sorted flag must stay clear after the throw, so that the
    // index is not taken for sorted.
    table.m_sortedIndex.append(7);
    EXPECT_EQ(thrownCode([&] { table.sortIndex(); }), eInvalidIndex);
    EXPECT_FALSE(table.isSorted());
}

TEST_F(SymbolTableImpl, MissingRecordSortsFirstWithEmptyName)
{
    WzDbSymbolTableImpl table;
    add(table, u"m");
    // The null id takes position 1, yet its empty name sorts ahead of "m".
    table.m_sortedIndex.append(table.m_recordIds.append(WzDbObjectId()));
    table.m_bSorted = false;
    table.sortIndex();
    EXPECT_EQ(sortedNames(table), (std::vector<std::string>{"", "m"}));
    // A plain object is no record: empty name.
    EXPECT_TRUE(symbolRecordNameOf(addClosed()).isEmpty());
}

TEST_F(SymbolTableImpl, DefaultsAndRecordNames)
{
    WzDbSymbolTableRecordImpl record;
    EXPECT_EQ(record.flags(), 0);
    EXPECT_TRUE(record.nameCopy().isEmpty());
    EXPECT_FALSE(record.isAnnotative());
    record.setFlags(0x41);
    EXPECT_EQ(record.flags(), 0x41);

    const WzDbDimStyleTableRecordImpl dimStyle;
    EXPECT_EQ(dimStyle.m_changeStamp, 0);
    EXPECT_FALSE(dimStyle.m_bVariablesChanged);
    EXPECT_EQ(dimStyle.flags(), 0);
    EXPECT_TRUE(dimStyle.nameCopy().isEmpty());
    EXPECT_EQ(dimStyle.m_DIMSCALE, WzDimensionInfo().m_DIMSCALE);

    EXPECT_EQ(std::u16string(WzDbSymbolTableImpl().tableName()), u"SYMBOL_TABLE_RECORD");
    EXPECT_EQ(std::u16string(WzDbBlockTableImpl().tableName()), u"BLOCK_RECORD");
    EXPECT_EQ(std::u16string(WzDbDimStyleTableImpl().tableName()), u"DIMSTYLE");
}
} // namespace symbol_table_impl_test
