// The standard data-storage schemas built from the store's data, their search
// data, and the dictionary form a drawing keeps them in for older formats.

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "database/SysVarsFixture.h"
#include "database/filing/datastorage/WzDsDataStore.h"
#include "database/filing/datastorage/WzDsObjects.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"

namespace ds_standard_test
{
class DataStorageStandardTest : public SysVarsFixture
{
protected:
    void SetUp() override
    {
        SysVarsFixture::SetUp();
        // The default objects are created before each test, ahead of any schema building.
        m_pDb->createDefaultObjects(0);
    }
    // Returns a reference to the database's own store, so bytes put in through it are seen by the
    // build and the results can be read back the same way.
    WzDsDataStore& store() { return m_pDb->impl()->m_dataStore; }
};

TEST_F(DataStorageStandardTest, SixSchemasPairsAndSearchOfAnEmptyStore)
{
    m_pDb->buildDataStorageSchemas();
    const auto& schemas = store().m_schemas;
    // The position in this list is also the schema's id.
    const char* names[6] = {"AcDb_Thumbnail_Schema",         "AcDb3DSolid_ASM_Data",
                            "AcDbDs::TreatedAsObjectDataSchema", "AcDbDs::LegacySchema",
                            "AcDbDs::IndexedPropertySchema", "AcDbDs::HandleAttributeSchema"};
    ASSERT_EQ(schemas.size(), 6u);
    for (std::int32_t i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(schemas[std::size_t(i)]->m_id, i);
        EXPECT_EQ(wztest::narrow(schemas[std::size_t(i)]->m_name), names[i]);
        // The first two schemas hold data and have kinds 0 and 1 with four records each. The other
        // four describe attributes, have kind -1 and own no records.
        EXPECT_EQ(schemas[std::size_t(i)]->m_dataKind, i < 2 ? i : -1);
        EXPECT_EQ(schemas[std::size_t(i)]->m_records.size(), i < 2 ? 4u : 0u);
    }
    EXPECT_EQ(schemas[0]->m_indexValues, (std::vector<std::int64_t>{4, 5}));
    EXPECT_EQ(schemas[1]->m_indexValues, (std::vector<std::int64_t>{0, 1}));
    // The handle property's stored values: 8-byte little-endian 2 and 3.
    const auto& stored = schemas[1]->m_properties[0].m_storedValues;
    // Checked with an assertion because the next line indexes the second value.
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1], (std::vector<std::uint8_t>{3, 0, 0, 0, 0, 0, 0, 0}));
    const WzDs::SchemaProperty& attribute = schemas[5]->m_properties[0];
    EXPECT_EQ(attribute.m_type, 7);
    EXPECT_EQ(attribute.m_flags, 8);
    EXPECT_EQ(attribute.m_value8, 1);
    EXPECT_EQ(attribute.m_storedValues, (std::vector<std::vector<std::uint8_t>>{{0}}));
    ASSERT_TRUE(attribute.m_default.m_pValue);
    EXPECT_EQ(attribute.m_default.m_pValue->typeCode(), 284);
    // Eight pairs equal the four records of each of the two data schemas.
    EXPECT_EQ(store().m_pairs.size(), 8u);
    EXPECT_EQ(store().m_pairs[3], (std::array<std::int32_t, 3>{8, 0, 5}));
    ASSERT_EQ(store().m_search.size(), 2u);
    // An empty store still gives each search entry one group, and that group is empty. Code
    // walking the groups must not take one group to mean one stored item.
    for (const WzDs::SearchEntry& e : store().m_search)
    {
        EXPECT_TRUE(e.m_records.empty());
        ASSERT_EQ(e.m_groups.size(), 1u);
        EXPECT_TRUE(e.m_groups[0].empty());
    }
    // The search entries run opposite to the schemas: entry 0 serves schema 1 and entry 1 serves
    // schema 0. The next test relies on this order.
    EXPECT_EQ(store().m_search[0].m_schemaIndex, 1);
    EXPECT_EQ(store().m_search[1].m_schemaIndex, 0);
}

TEST_F(DataStorageStandardTest, SearchDataNumbersEntriesInHandleOrder)
{
    const std::uint8_t b[1] = {1};
    // The handles go in unsorted so that insertion order and handle order differ. 0x30 is stored
    // first but must come out last, with record number 2.
    for (std::uint64_t h : {0x30, 0x20, 0x2A}) store().putBytes(1, h, b, 1);
    // One item of the other kind shows that numbering starts again at 0 for each schema.
    store().putBytes(0, 0x99, b, 1);
    m_pDb->buildDataStorageSchemas();
    const WzDs::SearchEntry& models = store().m_search[0];
    EXPECT_EQ(models.m_records, (std::vector<std::int64_t>{0, 1, 2}));
    ASSERT_EQ(models.m_groups.size(), 1u);
    ASSERT_EQ(models.m_groups[0].size(), 3u);
    const std::uint64_t handles[3] = {0x20, 0x2A, 0x30};
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(models.m_groups[0][i].m_handle, handles[i]);
        EXPECT_EQ(models.m_groups[0][i].m_records, (std::vector<std::int64_t>{std::int64_t(i)}));
    }
    EXPECT_EQ(store().m_search[1].m_records, (std::vector<std::int64_t>{0}));
}

TEST_F(DataStorageStandardTest, DictionaryFormHoldsTheSchemasAsXrecords)
{
    // The entry names come from the clock, so the time is taken on both sides of the call; it may
    // move on while the call runs.
    const std::int64_t before = std::int64_t(std::time(nullptr));
    m_pDb->decomposeDataStorage();
    const std::int64_t after = std::int64_t(std::time(nullptr));

    // The object pointer is kept in a variable next to the cast one, since the raw dictionary
    // pointer owns nothing and depends on the object staying open.
    WzDbObjectPtr pNamedObject = m_pDb->namedObjectsDictionaryId().open(WzDb::kForRead);
    auto* pNamed = dynamic_cast<WzDbDictionary*>(pNamedObject.get());
    ASSERT_TRUE(pNamed);
    WzDbObjectPtr pTopObject = pNamed->openAt(WzString(u"AcDsDecomposeData"), WzDb::kForRead);
    auto* pTop = dynamic_cast<WzDbDictionary*>(pTopObject.get());
    ASSERT_TRUE(pTop);
    WzResBufPtr pXData = pTop->xData(WzString(u"ACAD"));
    // The value looked for is in the second buffer of the chain, so both links are checked before
    // it is read.
    ASSERT_TRUE(pXData && pXData->next());
    EXPECT_EQ(pXData->next()->typeCode(), 1070);
    EXPECT_EQ(pXData->next()->int16Value(), 2);
    WzDbObjectPtr pRecordsObject = pTop->openAt(WzString(u"AcDsRecords"), WzDb::kForRead);
    auto* pRecords = dynamic_cast<WzDbDictionary*>(pRecordsObject.get());
    ASSERT_TRUE(pRecords);
    // The records dictionary is made even though nothing was stored, and it stays empty.
    EXPECT_EQ(pRecords->numEntries(), 0u);
    WzDbObjectPtr pSchemasObject = pTop->openAt(WzString(u"AcDsSchemas"), WzDb::kForRead);
    auto* pSchemas = dynamic_cast<WzDbDictionary*>(pSchemasObject.get());
    ASSERT_TRUE(pSchemas);
    ASSERT_EQ(pSchemas->numEntries(), 6u);

    // Names: decimal numbers 16 apart, the first 16 above the time-derived base.
    std::vector<std::int64_t> numbers;
    std::vector<WzDbObjectId> ids;
    for (WzDbDictionaryIteratorPtr it = pSchemas->newIterator(1); !it->done(); it->next())
    {
        // The names exceed 32 bits, so they are parsed as 64-bit numbers.
        numbers.push_back(std::stoll(wztest::narrow(it->name())));
        ids.push_back(it->objectId());
    }
    ASSERT_EQ(numbers.size(), 6u);
    for (std::size_t k = 1; k < 6; ++k) EXPECT_EQ(numbers[k] - numbers[k - 1], 16);
    // Undoes the naming to get the base back. With a clock of 1003 the mask 0xFFFFF8 gives 1000,
    // and the first name would be 1000 + 0x7FFFF000000 + 16 = 8796076246008.
    const std::int64_t base = numbers[0] - 16 - 0x7FFFF000000;
    // The base is a multiple of 8 below 0x1000000, so no other bits may be set. The check also
    // fails if the fixed offset above is wrong.
    EXPECT_EQ(base & ~std::int64_t(0xFFFFF8), 0);
    // The masked times differ just when the run crosses an eight-second step, so either one is
    // accepted.
    EXPECT_TRUE(base == (before & 0xFFFFF8) || base == (after & 0xFFFFF8)) << base;

    // The ACIS schema's xrecord: name, two schema-level blocks, the handle
    // property with its two attached blocks, the data property.
    WzDbObjectPtr pXrecObject = ids[1].open(WzDb::kForRead);
    auto* pXrec = dynamic_cast<WzDbXrecord*>(pXrecObject.get());
    ASSERT_TRUE(pXrec);
    std::vector<int> codes;
    std::vector<std::string> texts;
    for (WzResBufPtr p = pXrec->dataChain(); p; p = p->next())
    {
        codes.push_back(p->typeCode());
        // Kinds 1 and 2 are the ones collected as text, which takes in the 102 brackets as well as
        // the names under codes 1 and 2.
        const int kind = dxfValueTypeOfGroupCode(p->typeCode());
        if (kind == 1 || kind == 2) texts.push_back(wztest::narrow(p->stringValue()));
    }
    // The code pattern of one attribute block. The 0 is a placeholder, not a group code: it marks
    // where the value stands, whose code depends on the attribute.
    const std::vector<int> block = {102, 341, 2, 280, 0, 102};
    std::vector<int> expected = {1};
    // Appends one block with the placeholder replaced, so addBlock(291) adds 102, 341, 2, 280,
    // 291, 102.
    auto addBlock = [&](int valueCode) {
        for (int c : block) expected.push_back(c == 0 ? valueCode : c);
    };
    addBlock(291);
    addBlock(291);
    for (int c : {2, 280, 91}) expected.push_back(c);
    addBlock(291);
    addBlock(282);
    for (int c : {2, 280, 91}) expected.push_back(c);
    EXPECT_EQ(codes, expected);
    EXPECT_EQ(texts, (std::vector<std::string>{"AcDb3DSolid_ASM_Data", "{ATTRRECORD", "AcDbDs::TreatedAsObjectData",
                                               "ATTRRECORD}", "{ATTRRECORD", "AcDbDs::Legacy", "ATTRRECORD}",
                                               "AcDbDs::ID", "{ATTRRECORD", "AcDs:Indexable", "ATTRRECORD}",
                                               "{ATTRRECORD", "AcDbDs::HandleAttribute", "ATTRRECORD}", "ASM_Data"}));
    // The blocks point at the attribute schemas' xrecords (records 2 to 5).
    const auto& records = store().m_schemas[1]->m_records;
    // Record r takes the id of dictionary entry r + 1, so r = 0 goes with ids[1] and r = 3 with
    // ids[4].
    for (std::size_t r = 0; r < 4; ++r) EXPECT_EQ(records[r].m_recordId, ids[r + 1]);
    // Two steps from the head: the name under code 1, the opening 102, then the 341 reference.
    WzResBufPtr p341 = pXrec->dataChain()->next()->next();
    ASSERT_EQ(p341->typeCode(), 341);
    EXPECT_EQ(p341->objectId(m_pDb.get()), ids[1]);
}
} // namespace ds_standard_test
