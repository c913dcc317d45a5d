// The save-time conversion for older versions and its restore: what each
// version keeps in blocks, the strike-through codes of 2010 and older, the
// contents rebuilt for 2000 and older, a frame as polylines and a text in
// three columns saved as three texts and loaded back as one. Glyph boxes
// are one text size per character.

#include "../text/FixedBoxesMeasurer.h"
#include "MTextDrawings.h"
#include "MTextFixture.h"

#include <cmath>
#include <string>
#include <vector>

#include "database/curves/WzDbPolyline.h"
#include "database/fields/WzDbField.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "runtime/text/WzCharMapper.h"
#include "runtime/values/WzResBuf.h"

namespace mtext_save_test
{
class MTextSaveTest : public mtext_test::MTextTest
{
protected:
    static void SetUpTestSuite()
    {
        MTextTest::SetUpTestSuite();
        s_classes.registerMissing({WzDbClass::AcDbXrecord, WzDbClass::AcDbBlockTable,
                                   WzDbClass::AcDbBlockTableRecord, WzDbClass::AcDbPolyline, WzDbClass::AcDbField,
                                   WzDbClass::AcDbFieldList});
    }
    void SetUp() override
    {
        MTextTest::SetUp();
        // The conversion adds entities to the text's block.
        if (m_pDb->blockTableId().isNull())
            m_pDb->impl()->m_blockTableId = m_pDb->addObject(WzDbBlockTable::createObject().get());
        const WzDbBlockTableRecordPtr pBlock = WzDbBlockTableRecord::createObject();
        pBlock->setName(WzString(u"Sheet"));
        m_block = checkedCast<WzDbBlockTable>(m_pDb->blockTableId().openOrThrow(WzDb::kForWrite).get())->add(pBlock.get());
    }
    static void TearDownTestSuite()
    {
        s_classes.unregister();
        MTextTest::TearDownTestSuite();
    }
    static inline common_data_test::SuiteClasses s_classes;

    WzSmartPtr<WzDbMText> textOf(const char16_t* contents, int attachment = 1)
    {
        WzSmartPtr<WzDbMText> p = WzDbMText::createObject();
        checkedCast<WzDbBlockTableRecord>(m_block.openOrThrow(WzDb::kForWrite).get())->appendEntity(p.get());
        p->setContents(WzString(contents));
        p->setTextHeight(1.0);
        p->setTextStyle(m_standard);
        p->setAttachment(attachment);
        p->setLocation(WzGePoint3d(100.0, 50.0, 0.0));
        return p;
    }
    static void save(WzDbMText* p, int version)
    {
        static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(p))->decomposeForSave(p, 0, version);
    }
    static void load(WzDbMText* p, int format, int version)
    {
        WzDbObjectImpl::getImpl(p)->restoreAfterLoad(p, format, version);
    }
    // The handles of the text's "ACAD" data, in order.
    static std::vector<WzDbObjectId> acadHandles(const WzDbMText* p, WzDbDatabase* pDb)
    {
        std::vector<WzDbObjectId> out;
        const WzResBufPtr pChain = p->xData(WzString(u"ACAD"));
        for (const WzResBuf* q = pChain.get(); q; q = q->next().get())
            if (q->typeCode() == 1005) out.push_back(q->objectId(pDb));
        return out;
    }
    // The data of the contents record under the key; empty without one.
    std::vector<WzResBufPtr> record(const WzDbMText* p, const char16_t* key)
    {
        std::vector<WzResBufPtr> out;
        // A load erases the dictionary its last record leaves empty.
        if (p->extensionDictionary().isNull() || p->extensionDictionary().isErased()) return out;
        WzDbObjectPtr pObject;
        EXPECT_EQ(p->extensionDictionary().openObject(pObject, WzDb::kForRead, false), eOk);
        const WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(pObject.get());
        WzDbObjectId id;
        if (!pDict || !pDict->getAt(WzString(key), id)) return out;
        const WzSmartPtr<WzDbXrecord> pRecord = checkedCast<WzDbXrecord>(id.openOrThrow(WzDb::kForRead).get());
        for (WzResBufPtr q = pRecord->dataChain(); q; q = q->next()) out.push_back(q);
        return out;
    }
    text_test::FixedBoxesInUse m_boxes;
    WzDbObjectId m_block;
};

using mtext_test::acadStrings;
using Strings = std::vector<std::string>;

// Each version writes the blocks of what it cannot hold; after the values
// are lost as an older file loses them, the load gives them back.
TEST_F(MTextSaveTest, BlocksOfEachVersionComeBackOnLoad)
{
    struct Case
    {
        const char* name;
        int version;
        Strings blocks;
    } cases[] = {
        {"R14", 21,
         {"MTEXTBEGIN", "MTEXTEND", "ACAD_MTEXT_BBRT", "", "", "ACAD_MTEXT_BERT", "ACAD_MTEXT_DEFINED_HEIGHT_BEGIN",
          "ACAD_MTEXT_DEFINED_HEIGHT_END"}},
        {"R2000", 23,
         {"ACAD_MTEXT_BBRT", "", "", "ACAD_MTEXT_BERT", "ACAD_MTEXT_DEFINED_HEIGHT_BEGIN",
          "ACAD_MTEXT_DEFINED_HEIGHT_END"}},
        {"2004", 25, {"ACAD_MTEXT_DEFINED_HEIGHT_BEGIN", "ACAD_MTEXT_DEFINED_HEIGHT_END"}},
        {"2013", 31, {"ACAD_MTEXT_DEFINED_HEIGHT_BEGIN", "ACAD_MTEXT_DEFINED_HEIGHT_END"}},
        {"2018", 33, {}},
    };
    for (const Case& c : cases)
    {
        const auto p = textOf(u"ab");
        WzDbMTextImpl* r = rec(p.get());
        r->m_lineSpacingStyle = 2;
        r->m_lineSpacingFactor = 1.5;
        r->editBackground().m_backgroundFlags = WzMTextBackgroundData::kFillOn;
        r->editBackground().m_backgroundScaleFactor = 2.5;
        r->editBackground().m_backgroundTransparency = 7;
        r->m_definedHeight = 4.25;
        save(p.get(), c.version);
        EXPECT_EQ(acadStrings(p.get()), c.blocks) << c.name;
        EXPECT_EQ(rec(p.get())->m_contents, WzString(u"ab")) << c.name;
        // What the older version keeps in its main fields stays; the rest is lost.
        if (c.version <= 21) r->m_lineSpacingStyle = 1, r->m_lineSpacingFactor = 1.0;
        if (c.version <= 23) r->editBackground().m_backgroundFlags = 0, r->editBackground().m_backgroundScaleFactor = 1.5, r->editBackground().m_backgroundTransparency = 0;
        if (c.version <= 25) r->m_definedHeight = 0.0;
        load(p.get(), 0, c.version);
        EXPECT_EQ(r->m_lineSpacingStyle, 2) << c.name;
        EXPECT_EQ(r->m_lineSpacingFactor, 1.5) << c.name;
        EXPECT_EQ(r->background().m_backgroundFlags, WzMTextBackgroundData::kFillOn) << c.name;
        EXPECT_EQ(r->background().m_backgroundScaleFactor, 2.5) << c.name;
        EXPECT_EQ(r->background().m_backgroundTransparency, 7u) << c.name;
        EXPECT_EQ(r->m_definedHeight, 4.25) << c.name;
        EXPECT_TRUE(acadStrings(p.get()).empty()) << c.name;
    }
}

TEST_F(MTextSaveTest, StrikeThroughCodesGoIntoARecordUpTo2010)
{
    struct Case
    {
        const char* name;
        const char16_t* contents;
        int version;
        const char16_t* saved;  // null: no record
    } cases[] = {
        {"codes 2010", u"a\\Kword\\kb", 29, u"awordb"},
        {"grouped 2007", u"{\\Kx}\\\\K", 27, u"{x}\\\\K"},
        {"codes 2013", u"a\\Kword\\kb", 31, nullptr},
        {"escaped backslash only", u"a\\\\Kb", 29, nullptr},
    };
    for (const Case& c : cases)
    {
        const auto p = textOf(c.contents);
        save(p.get(), c.version);
        const std::vector<WzResBufPtr> data = record(p.get(), u"ACAD_MTEXT_2013_RT");
        if (!c.saved)
        {
            EXPECT_TRUE(data.empty()) << c.name;
            EXPECT_EQ(rec(p.get())->m_contents, WzString(c.contents)) << c.name;
            continue;
        }
        EXPECT_EQ(rec(p.get())->m_contents, WzString(c.saved)) << c.name;
        ASSERT_EQ(data.size(), 2u) << c.name;
        EXPECT_EQ(data[0]->typeCode(), 40) << c.name;
        EXPECT_DOUBLE_EQ(data[0]->doubleValue(), textChecksumWide(WzString(c.saved))) << c.name;
        EXPECT_EQ(data[1]->stringValue(), WzString(c.contents)) << c.name;
        // Loaded again, the full contents return and the record goes.
        load(p.get(), 0, c.version);
        EXPECT_EQ(rec(p.get())->m_contents, WzString(c.contents)) << c.name;
        EXPECT_TRUE(record(p.get(), u"ACAD_MTEXT_2013_RT").empty()) << c.name;
    }
}

// A paragraph with a tab and a line feed is rebuilt for release 2000; the
// full contents travel in a record whose checksum is that of the rebuilt
// 8-bit text, and come back on load. Long contents are cut into pieces of
// 250 units.
TEST_F(MTextSaveTest, ContentsRebuiltFor2000ComeBackFromTheirRecord)
{
    const std::u16string tail(600, u'x');
    const std::u16string full = u"a\tb\\pxi2;c " + tail;
    const auto p = textOf(full.c_str());
    save(p.get(), 23);
    const WzString saved = rec(p.get())->m_contents;
    EXPECT_NE(saved, WzString(full.c_str()));
    EXPECT_LT(saved.find(u"\\p"), 0) << wztest::narrow(saved);
    EXPECT_LT(saved.find(u"\t"), 0) << wztest::narrow(saved);
    const std::vector<WzResBufPtr> data = record(p.get(), u"ACAD_MTEXT_RT");
    ASSERT_EQ(data.size(), 4u);
    WzString joined;
    for (std::size_t i = 1; i < data.size(); ++i)
    {
        EXPECT_EQ(data[i]->typeCode(), 1);
        EXPECT_LE(data[i]->stringValue().getLength(), 250);
        joined += data[i]->stringValue();
    }
    EXPECT_EQ(joined, WzString(full.c_str()));
    const WzAnsiString k(saved, WzCodePageId(m_pDb->getDWGCODEPAGE()));
    EXPECT_DOUBLE_EQ(data[0]->doubleValue(), textChecksum(k));
    load(p.get(), 0, 23);
    EXPECT_EQ(rec(p.get())->m_contents, WzString(full.c_str()));
    EXPECT_TRUE(record(p.get(), u"ACAD_MTEXT_RT").empty());
}

// The save converts a text open for write and then closes it: a text shown
// through its "TEXT" field keeps the contents made for the older file.
TEST_F(MTextSaveTest, FieldTextKeepsTheContentsOfTheSaveAtClose)
{
    WzDbObjectId id;
    {
        const auto p = textOf(u"{\\Kab}c");
        id = p->objectId();
        const WzDbFieldPtr pField = WzDbField::createObject();
        pField->setFieldCode(WzString(u"{\\Kab}c"), WzDbField::kTextField);
        p->setField(WzString(u"TEXT"), pField.get());
    }
    WzString saved;
    {
        const WzSmartPtr<WzDbMText> p = checkedCast<WzDbMText>(id.openOrThrow(WzDb::kForWrite).get());
        save(p.get(), 29);
        saved = rec(p.get())->m_contents;
        ASSERT_LT(saved.find(u"\\K"), 0) << wztest::narrow(saved);
    }
    const WzSmartPtr<WzDbMText> p = checkedCast<WzDbMText>(id.openOrThrow(WzDb::kForRead).get());
    EXPECT_EQ(rec(p.get())->m_contents, saved) << wztest::narrow(rec(p.get())->m_contents);
}

TEST_F(MTextSaveTest, FrameBecomesClosedPolylinesOfTheTextsBlock)
{
    const auto p = textOf(u"abcd", 5);
    rec(p.get())->editBackground().m_backgroundFlags = WzMTextBackgroundData::kTextFrame;
    rec(p.get())->editBackground().m_backgroundScaleFactor = 1.0;
    save(p.get(), 31);
    EXPECT_EQ(acadStrings(p.get()), (Strings{"ACAD_MTEXT_TEXT_BORDERS_BEGIN", "ACAD_MTEXT_TEXT_BORDERS_END"}));
    const std::vector<WzDbObjectId> ids = acadHandles(p.get(), m_pDb.get());
    ASSERT_EQ(ids.size(), 1u);
    {
        const auto pLine = checkedCast<WzDbPolyline>(ids[0].openOrThrow(WzDb::kForRead).get());
        EXPECT_TRUE(pLine->isClosed());
        ASSERT_EQ(pLine->numVerts(), 4u);
        EXPECT_EQ(pLine->ownerId(), p->ownerId());
        // Four characters of size 1 centred at the location: x 98 .. 102.
        double minX = 1e300, maxX = -1e300;
        for (std::uint32_t i = 0; i < 4; ++i)
        {
            WzGePoint2d v;
            pLine->getPointAt(i, v);
            minX = std::min(minX, v.x);
            maxX = std::max(maxX, v.x);
        }
        // The frame encloses the text (glyphs may start a little left of the pen).
        EXPECT_NEAR(p->actualWidth(), 4.0, 1e-9);
        EXPECT_LE(minX, 98.0);
        EXPECT_GE(minX, 97.8);
        EXPECT_GE(maxX, 102.0);
        EXPECT_LE(maxX, 102.2);
    }
    load(p.get(), 0, 31);
    EXPECT_TRUE(ids[0].isErased());
    EXPECT_EQ(rec(p.get())->background().m_backgroundFlags, WzMTextBackgroundData::kTextFrame);
}

// Three columns of two lines each (defined height 3, lines 1 + 5/3): saved
// for 2013 the text keeps column 1 and two new texts hold the others, each
// at its column's place; loaded again it is the one text it was.
TEST_F(MTextSaveTest, ThreeColumnTextSavedAsThreeTextsLoadsAsOne)
{
    struct Case
    {
        const char* name;
        int attachment;
        bool dynamic;
        double firstX;  // of column 1 once saved
    } cases[] = {
        {"static top left", 1, false, 100.0},
        {"static centre", 5, false, 100.0 - 6.0},
        {"dynamic bottom right", 9, true, 100.0 - 12.0},
    };
    const char16_t* const contents = u"aa\\Pbb\\Pcc\\Pdd\\Pee";
    for (const Case& c : cases)
    {
        const auto p = textOf(contents, c.attachment);
        if (c.dynamic)
        {
            p->setDynamicColumns(5.0, 1.0, false);
            rec(p.get())->editColumns().m_columnHeights = {3.0, 3.0, 3.0};
            rec(p.get())->editColumns().m_columnCount = 3;
            // Files hold the column width as the width of dynamic columns.
            rec(p.get())->m_width = 5.0;
        }
        else
        {
            p->setStaticColumns(5.0, 1.0, 3);
            p->setDefinedHeight(3.0);
        }
        const WzMTextRendererData before = *rec(p.get());
        save(p.get(), 31);
        const WzDbMTextImpl* r = rec(p.get());
        EXPECT_EQ(r->m_contents, WzString(u"aa\\Pbb\\P")) << c.name;
        EXPECT_NEAR(r->m_location.x, c.firstX, 1e-9) << c.name;
        const std::vector<WzDbObjectId> ids = acadHandles(p.get(), m_pDb.get());
        ASSERT_EQ(ids.size(), 2u) << c.name;
        const char16_t* const columnTexts[] = {u"cc\\Pdd\\P", u"ee"};
        for (std::size_t i = 0; i < 2; ++i)
        {
            const auto pColumn = checkedCast<WzDbMText>(ids[i].openOrThrow(WzDb::kForRead).get());
            EXPECT_EQ(pColumn->contents(), WzString(columnTexts[i])) << c.name;
            EXPECT_EQ(pColumn->columnType(), 0) << c.name;
            // Nor a background part: the text has no fill or frame.
            EXPECT_EQ(static_cast<WzDbMTextImpl*>(WzDbObjectImpl::getImpl(pColumn.get()))->backgroundIfAny(), nullptr)
                << c.name;
            EXPECT_EQ(pColumn->ownerId(), p->ownerId()) << c.name;
            EXPECT_NEAR(pColumn->location().x, c.firstX + 6.0 * double(i + 1), 1e-9) << c.name;
            EXPECT_NEAR(pColumn->location().y, 50.0, 1e-9) << c.name;
        }
        load(p.get(), 0, 31);
        EXPECT_EQ(r->m_contents, WzString(contents)) << c.name;
        EXPECT_NEAR(r->m_location.x, before.m_location.x, 1e-9) << c.name;
        EXPECT_EQ(r->columns().m_columnCount, 3) << c.name;
        EXPECT_EQ(r->columns().m_columnType, c.dynamic ? 2 : 1) << c.name;
        EXPECT_TRUE(ids[0].isErased() && ids[1].isErased()) << c.name;
        EXPECT_TRUE(acadStrings(p.get()).empty()) << c.name;
    }
}
} // namespace mtext_save_test
