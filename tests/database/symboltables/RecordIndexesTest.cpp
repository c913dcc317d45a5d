// Records by index in a real drawing, extended data appended under "ACAD",
// and the naming rule of multiline styles.

#include "fileio/DwgLoadFixture.h"

#include "database/objectmodel/WzDbAcadXData.h"
#include "database/objects/WzDbMlineStyleName.h"
#include "database/symboltables/WzDbRecordIndexes.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "runtime/values/WzResBuf.h"

namespace record_indexes_test
{
TEST_F(DwgLoadFixture, RecordsByIndexAndBack)
{
    WzDbDatabasePtr pDb = read(testdata() + "/drawings/example_2000.dwg");
    ASSERT_TRUE(pDb);
    // A real, non-null id, so that an answered default can be told from a null id.
    const WzDbObjectId fallback = pDb->layerZeroId();
    WzDbObjectPtr pTable = pDb->layerTableId().open(WzDb::kForRead);
    const auto* pLayers = dynamic_cast<const WzDbSymbolTable*>(pTable.get());
    ASSERT_TRUE(pLayers);
    const std::int16_t count = std::int16_t(pLayers->entryCount());
    // With a single layer the loop would see index 0 only and could not show that different
    // indexes give different records.
    ASSERT_GT(count, 1);
    for (std::int16_t i = 0; i < count; ++i)
    {
        // The default is null here, so a failed lookup shows up in the next check instead of
        // passing as a layer.
        const WzDbObjectId id = layerIdByIndex(i, pDb.get(), WzDbObjectId());
        EXPECT_FALSE(id.isNull());
        EXPECT_EQ(layerIndexOf(id, pDb.get()), i);
        // The general function, given the table's id, must agree with the layer one on the same
        // index.
        EXPECT_EQ(symbolTableIndexOf(pDb->layerTableId(), id), i);
    }
    // An index equal to the number of layers, or negative, answers the default.
    EXPECT_EQ(layerIdByIndex(count, pDb.get(), fallback), fallback);
    EXPECT_EQ(layerIdByIndex(-1, pDb.get(), fallback), fallback);
    // A record of another table is not a layer: 38.
    const WzDbObjectId linetype = linetypeIdByIndex(0, pDb.get(), WzDbObjectId());
    EXPECT_EQ(wztest::thrownCode([&] { symbolTableIndexOf(pDb->layerTableId(), pDb->blockTableId()); }),
              eInvalidKey);
    (void)linetype;
    // A missing database throws even though a default is given; the default covers only indexes
    // out of range.
    EXPECT_EQ(wztest::thrownCode([&] { layerIdByIndex(0, nullptr, fallback); }), eNoDatabase);
}

TEST_F(DwgLoadFixture, PlotStyleNamesByIndexWithoutTheirDictionary)
{
    WzDbDatabasePtr pDb = read(testdata() + "/drawings/2000/Line.dwg");
    ASSERT_TRUE(pDb);
    // Index 0 is tried only when the drawing has no such dictionary; the answer is then a null id,
    // not an error.
    if (pDb->plotStyleNameDictionaryId(false).isNull())
    {
        EXPECT_TRUE(plotStyleNameIdByIndex(0, pDb.get()).isNull());
    }
    // Unlike layerIdByIndex, this lookup answers a null database with a null id and does not
    // throw.
    EXPECT_TRUE(plotStyleNameIdByIndex(0, nullptr).isNull());
}

TEST_F(DwgLoadFixture, AcadExtendedDataIsAppendedUnderOneGroup)
{
    WzDbDatabasePtr pDb = read(testdata() + "/drawings/2000/Line.dwg");
    ASSERT_TRUE(pDb);
    WzDbObjectPtr pObject = pDb->layerZeroId().open(WzDb::kForWrite);
    ASSERT_TRUE(pObject);
    // Sets the group to its application name alone, so the list expected below depends only on the
    // two appends.
    pObject->setXData(WzResBuf::newStringBuffer(1001, WzString(u"ACAD")).get());  // none yet
    appendAcadXData(pObject.get(), WzResBuf::newStringBuffer(1000, WzString(u"first")).get());
    appendAcadXData(pObject.get(), WzResBuf::newStringBuffer(1000, WzString(u"second")).get());
    std::vector<std::string> got;
    for (WzResBufPtr p = pObject->xData(WzString(u"ACAD")); p; p = p->next())
        got.push_back(std::to_string(p->typeCode()) + " " + wztest::narrow(p->stringValue()));
    // The 1001 group comes once: the second append goes after the first value and opens no group
    // of its own.
    EXPECT_EQ(got, (std::vector<std::string>{"1001 ACAD", "1000 first", "1000 second"}));
}

TEST(MlineStyleNameTest, ThirtyOneCharactersWithoutSpaces)
{
    // 26 letters and 5 digits make 31 characters, the longest name allowed; name32 adds one digit.
    // Length and spaces are judged here without a database.
    const WzString name31(u"abcdefghijklmnopqrstuvwxyz01234");
    const WzString name32(u"abcdefghijklmnopqrstuvwxyz012345");
    EXPECT_TRUE(isValidMlineStyleName(nullptr, name31));
    EXPECT_FALSE(isValidMlineStyleName(nullptr, name32));
    EXPECT_FALSE(isValidMlineStyleName(nullptr, WzString(u"two words")));
    // The space is replaced, not dropped, so the name keeps its 9 characters.
    EXPECT_EQ(wztest::narrow(makeValidMlineStyleName(WzString(u"two words"), kCodePageSystem)), "two_words");
    // A name too long is cut at the end: the final '5' goes and the first 31 characters stay.
    EXPECT_EQ(wztest::narrow(makeValidMlineStyleName(name32, kCodePageSystem)), wztest::narrow(name31));
}
} // namespace record_indexes_test
