// Tables through older files: the 8-bit cell texts of older DWG files read
// again in their fonts' code pages, the text checksum, the round-trip
// record a save for an older release writes and the conversion after a read
// that applies it (content, breaks, typed cell values), hostile records, and
// the round-trip records of the test drawings.

#include "fileio/DwgLoadFixture.h"

#include <random>
#include <string>
#include <utility>

#include "database/blockref/WzDbBlockReference.h"
#include "database/curves/WzDbLine.h"
#include "database/filing/WzDwgInController.h"
#include "database/objectmodel/WzDbOwnerIdUpdateFiler.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "database/table/WzDbTable.h"
#include "database/table/WzDbTableImpl.h"
#include "database/tablevalues/WzDbDataCell.h"
#include "database/tablevalues/WzDbDataTable.h"
#include "database/tablevalues/WzDbTableGeometry.h"
#include "database/tablevalues/WzValue.h"
#include "database/tablevalues/tabledata/WzDbTableContent.h"
#include "database/tablevalues/tabledata/WzLinkedTableRecords.h"
#include "runtime/text/WzCharMapper.h"
#include "runtime/values/WzResBuf.h"

namespace table_round_trip_test
{
WzDbTableImpl* implOf(const WzDbTable* pTable) { return static_cast<WzDbTableImpl*>(WzDbObjectImpl::getImpl(pTable)); }

std::u16string wide(const WzString& s) { return std::u16string(s.chars(), std::size_t(s.getLength())); }

WzString ascii(const std::string& s)
{
    const std::u16string w(s.begin(), s.end());
    return WzString(w.c_str(), int(w.size()));
}

class TableRoundTripTest : public DwgLoadFixture
{
protected:
    void SetUp() override
    {
        DwgLoadFixture::SetUp();
        m_pDb = newDrawing();
    }

    // A table in model space whose content has rows x columns cells "r.c"
    // (cell 1,1 a double), its inline records rebuilt from it.
    WzDbTablePtr tableInModelSpace(std::int32_t rows, std::int32_t columns)
    {
        const WzDbTablePtr pTable = WzDbTable::createObject();
        WzDbTableImpl* p = implOf(pTable.get());
        const WzDbTableContentPtr pContent = WzDbTableContent::createObject();
        pContent->setSize(rows, columns);
        pContent->setTableStyleId(m_pDb->currentTableStyleId());
        for (std::int32_t r = 0; r < rows; ++r)
            for (std::int32_t c = 0; c < columns; ++c)
            {
                pContent->createContent(r, c, -1);
                WzValue v;
                if (r == 1 && c == 1)
                    v.setDouble(2.5);
                else
                    v.setString(ascii(std::to_string(r) + "." + std::to_string(c)));
                pContent->setValue(r, c, 0, v);
            }
        p->content = pContent;
        p->tableStyleId = m_pDb->currentTableStyleId();
        p->updateLegacyCellsFromContent(false);
        appendToModelSpace(pTable.get());
        return pTable;
    }

    void appendToModelSpace(WzDbEntity* pEntity)
    {
        const WzDbObjectPtr pBlock = m_pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        static_cast<WzDbBlockTableRecord*>(pBlock.get())->appendEntity(pEntity);
    }

    // The round-trip record of the table; null when it has none.
    WzDbXrecordPtr roundTripRecord(const WzDbTable* pTable)
    {
        WzDbObjectPtr pObject;
        const WzDbObjectId dictId = pTable->extensionDictionary();
        if (dictId.isNull() || dictId.openObject(pObject, WzDb::kForRead, false) != eOk) return WzDbXrecordPtr();
        const WzSmartPtr<WzDbDictionary> pDict = tryCast<WzDbDictionary>(pObject.get());
        const WzDbObjectId id = pDict ? pDict->getAt(WzString(u"ACAD_XREC_ROUNDTRIP")) : WzDbObjectId();
        if (id.isNull() || id.openObject(pObject, WzDb::kForRead, false) != eOk) return WzDbXrecordPtr();
        return tryCast<WzDbXrecord>(pObject.get());
    }

    // The group codes of the record's chain, with the texts of 102 groups.
    std::string chainCodes(const WzDbTable* pTable)
    {
        const WzDbXrecordPtr pRecord = roundTripRecord(pTable);
        std::string out;
        for (WzResBufPtr p = pRecord ? pRecord->dataChain() : WzResBufPtr(); p; p = p->next())
        {
            out += std::to_string(p->typeCode());
            if (p->typeCode() == 102) out += ":" + wztest::narrow(p->stringValue());
            if (p->typeCode() == 70 || p->typeCode() == 90 || p->typeCode() == 91)
                out += "=" + std::to_string(p->typeCode() == 70 ? p->int16Value() : p->int32Value());
            out += " ";
        }
        return out;
    }

    // The load-time conversion as a read of the format and version runs it.
    static void loadAgain(WzDbTable* pTable, int format, int version)
    {
        implOf(pTable)->loadConverted = false;
        implOf(pTable)->composeTableForLoad(pTable, format, version);
    }

    WzDbDatabasePtr m_pDb;
};

// The checksum of a cell text sums (position + 1) times each signed byte of
// its 8-bit form.
TEST_F(TableRoundTripTest, TextChecksumSumsTheSignedBytesOfTheEightBitForm)
{
    ASSERT_EQ(m_pDb->getDWGCODEPAGE(), int(kCodePageAnsi1252));
    EXPECT_EQ(wzTableTextChecksum(WzString(u"abc"), m_pDb.get()), 590.0);
    EXPECT_EQ(wzTableTextChecksum(WzString(u"\u00e9"), m_pDb.get()), -23.0);
    EXPECT_EQ(wzTableTextChecksum(WzString(u"x\u00e9"), m_pDb.get()), 120.0 - 46.0);
    EXPECT_EQ(wzTableTextChecksum(WzString(), m_pDb.get()), 0.0);
}

// Loading an older DWG reads text cells again in the page of their text
// style's font; newer files, DXF and field cells keep what they read.
TEST_F(TableRoundTripTest, OlderDwgCellTextsAreReadAgainInTheirFontsCodePages)
{
    if (!WzCharMapper::isCodePageAvailable(kCodePageAnsi936)) GTEST_SKIP() << "no GB code page on this machine";
    const WzDbObjectId style = m_pDb->getTEXTSTYLE();
    {
        WzDbObjectPtr pObject = style.openOrThrow(WzDb::kForWrite);
        static_cast<WzDbTextStyleTableRecord*>(pObject.get())->setFileName(WzString(u"gbcbig.shx"));
    }
    const WzString asRead("\xb7\xbf\xbc\xe4", kCodePageAnsi1252);
    struct Case
    {
        const char* name;
        int format, version;
        std::u16string expected;
    } cases[] = {
        {"R2000 DWG", 0, 23, u"\u623f\u95f4"},
        {"2004 DWG", 0, 25, u"\u623f\u95f4"},
        {"2007 DWG", 0, 27, wide(asRead)},
        {"R2000 DXF", 1, 23, wide(asRead)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const WzDbTablePtr pTable = WzDbTable::createObject();
        WzDbTableImpl* p = implOf(pTable.get());
        p->tableStyleId = m_pDb->currentTableStyleId();
        p->numRows = 1;
        p->numColumns = 2;
        p->resizeLegacyCells(1, 2);
        for (std::uint32_t c = 0; c < 2; ++c)
        {
            p->legacyCells[0][c].value.setString(asRead);
            p->legacyCells[0][c].setOverride(134, WzTableOverrideValue::ofId(style));
        }
        // A field cell shows its field's text: nothing to read again.
        WzDbObjectId fieldId = m_pDb->currentTableStyleId();
        p->legacyCells[0][1].contentId = fieldId;
        appendToModelSpace(pTable.get());
        loadAgain(pTable.get(), c.format, c.version);
        EXPECT_EQ(wide(p->legacyCells[0][0].valueText()), c.expected);
        EXPECT_EQ(wide(p->legacyCells[0][1].valueText()), wide(asRead));
        // The content built after the conversion shows the decoded text.
        ASSERT_TRUE(p->content);
        EXPECT_EQ(wide(p->content->value(0, 0, 0).stringValue()), c.expected);
    }
}

// A cell text style naming an object the file does not hold (a damaged
// file) is left to the style: the table keeps its editable cells.
TEST_F(TableRoundTripTest, ADanglingCellTextStyleLeavesTheCellsEditable)
{
    const WzDbObjectId dangling = m_pDb->getObjectId(true, WzDbHandle(0xFFFF1));
    ASSERT_FALSE(dangling.isNull());
    ASSERT_FALSE(dangling.isValid());
    for (const int format : {0, 1})
    {
        SCOPED_TRACE(format);
        const WzDbTablePtr pTable = WzDbTable::createObject();
        WzDbTableImpl* p = implOf(pTable.get());
        p->tableStyleId = m_pDb->currentTableStyleId();
        p->numRows = 1;
        p->numColumns = 2;
        p->resizeLegacyCells(1, 2);
        for (std::uint32_t c = 0; c < 2; ++c) p->legacyCells[0][c].value.setString(WzString(u"kept"));
        p->legacyCells[0][0].setOverride(134, WzTableOverrideValue::ofId(dangling));
        p->legacyCells[0][0].overrideFlags |= 0x10;
        appendToModelSpace(pTable.get());
        loadAgain(pTable.get(), format, 25);
        ASSERT_TRUE(p->content);
        ASSERT_EQ(p->content->numColumns(), 2);
        EXPECT_EQ(wztest::narrow(p->content->value(0, 1, 0).stringValue()), "kept");
        EXPECT_EQ(wztest::narrow(pTable->textString(0, 0)), "kept");
    }
}

// A save for release 2004 keeps the content and break data in the 2008
// section and each cell's typed value in the pre-2007 one; the next load
// applies them: the content comes back, the cells take their typed values
// while their texts still have the checksum kept, and the record's content
// copy goes.
TEST_F(TableRoundTripTest, ASaveForRelease2004ComesBackOnLoading)
{
    const WzDbTablePtr pTable = tableInModelSpace(3, 2);
    WzDbTableImpl* p = implOf(pTable.get());
    p->decomposeForSave(pTable.get(), 0, 25);
    EXPECT_EQ(chainCodes(pTable.get()),
              "102:ACAD_ROUNDTRIP_2008_TABLE_ENTITY 360 70=2 90=1 10 90=0 90=2 361 "
              "102:ACAD_ROUNDTRIP_PRE2007_TABLE 90=3 91=2 102:ACAD_ROUNDTRIP_PRE2007_TABLECELL 360 ");
    ASSERT_FALSE(p->contentObjectId.isNull());
    ASSERT_FALSE(p->tableGeometryId.isNull());
    const WzDbObjectId copyId = p->contentObjectId;
    bool listed = false;
    for (const WzDbObjectId& id : m_pDb->impl()->m_recomposeIds) listed = listed || id == pTable->objectId();
    EXPECT_TRUE(listed);
    // The data table: one row per cell, four columns.
    const WzResBufPtr pLast = WzResBuf::lastInChain(roundTripRecord(pTable.get())->dataChain().get());
    WzDbObjectPtr pObject;
    ASSERT_EQ(pLast->objectId(m_pDb.get()).openObject(pObject, WzDb::kForRead, false), eOk);
    const WzSmartPtr<WzDbDataTable> pData = tryCast<WzDbDataTable>(pObject.get());
    ASSERT_TRUE(pData);
    EXPECT_EQ(pData->numColumns(), 4u);
    EXPECT_EQ(pData->numRows(), 6u);
    EXPECT_EQ(pData->getCellAt(0, 0)->getDouble(), wzTableTextChecksum(WzString(u"0.0"), m_pDb.get()));
    const WzDbObjectId dataId = pData->objectId();
    const WzDbObjectId valueId = pData->getCellAt(0, 3)->getObjectId();
    const WzDbObjectId recordId = roundTripRecord(pTable.get())->objectId();
    pObject = WzDbObjectPtr();

    // What an older file gives back: texts only, and a text an older
    // release edited (its checksum no longer matches).
    for (std::uint32_t r = 0; r < p->legacyCells.length(); ++r)
        for (std::uint32_t c = 0; c < p->legacyCells[r].length(); ++c)
        {
            WzTableLegacyCell& cell = p->legacyCells[r][c];
            const WzString shown = cell.valueText();
            cell.value = WzTableLegacyValue();
            cell.value.setString(shown);
            cell.extendedFlags = 0;
        }
    p->legacyCells[2][0].value.setString(WzString(u"edited"));
    p->content = WzDbTableContentPtr();
    // The save listed the table: its content is applied, the walk ends at
    // the 2008 section.
    m_pDb->impl()->writeRecomposeData();
    loadAgain(pTable.get(), 0, 25);
    EXPECT_TRUE(p->contentObjectId.isNull());
    EXPECT_TRUE(copyId.isErased());
    ASSERT_TRUE(p->content);
    EXPECT_EQ(p->content->numRows(), 3);
    // The geometry matches: the records follow the content again.
    EXPECT_EQ(p->legacyCells[1][1].value.dataType, WzValue::kDataDouble);
    EXPECT_EQ(p->content->value(1, 1, 0).doubleValue(), 2.5);
    EXPECT_EQ(wztest::narrow(p->content->value(2, 0, 0).stringValue()), "2.0");
    // The record goes; the cell data and the geometry it owned pass to the
    // table.
    EXPECT_FALSE(roundTripRecord(pTable.get()));
    EXPECT_TRUE(recordId.isErased());
    ASSERT_FALSE(dataId.isErased());
    EXPECT_EQ(dataId.openOrThrow()->ownerId(), pTable->objectId());
    ASSERT_FALSE(valueId.isErased());
    EXPECT_EQ(valueId.openOrThrow()->ownerId(), dataId);
    EXPECT_TRUE(pTable->extensionDictionary().isNull() || pTable->extensionDictionary().isErased());
    ASSERT_FALSE(p->tableGeometryId.isErased());
    EXPECT_EQ(p->tableGeometryId.openOrThrow()->ownerId(), pTable->objectId());
}

// The same record applied as DXF: the content is built from the cells, the
// typed values coming from the pre-2007 section except where the text was
// edited, and the record stays while the table is not listed.
TEST_F(TableRoundTripTest, TheCellDataTableGivesTypedValuesUnlessTheTextWasEdited)
{
    const WzDbTablePtr pTable = tableInModelSpace(3, 2);
    WzDbTableImpl* p = implOf(pTable.get());
    p->decomposeForSave(pTable.get(), 0, 25);
    m_pDb->impl()->m_recomposeIds.clear();
    for (std::uint32_t r = 0; r < p->legacyCells.length(); ++r)
        for (std::uint32_t c = 0; c < p->legacyCells[r].length(); ++c)
        {
            WzTableLegacyCell& cell = p->legacyCells[r][c];
            const WzString shown = cell.valueText();
            cell.value = WzTableLegacyValue();
            cell.value.setString(shown);
        }
    p->legacyCells[2][0].value.setString(WzString(u"edited"));
    p->legacyCells[1][1].extendedFlags = 0;
    p->content = WzDbTableContentPtr();
    loadAgain(pTable.get(), 1, 25);
    EXPECT_EQ(p->legacyCells[1][1].value.dataType, WzValue::kDataDouble);
    EXPECT_EQ(p->legacyCells[1][1].value.doubleValue, 2.5);
    EXPECT_EQ(p->legacyCells[2][0].value.dataType, WzValue::kDataString);
    EXPECT_EQ(wztest::narrow(p->legacyCells[2][0].valueText()), "edited");
    ASSERT_TRUE(p->content);
    EXPECT_EQ(wztest::narrow(p->content->value(2, 0, 0).stringValue()), "edited");
    EXPECT_EQ(p->content->value(1, 1, 0).doubleValue(), 2.5);
    EXPECT_TRUE(roundTripRecord(pTable.get()));
}

// Records that do not fit are not applied and nothing throws: counts that
// differ from the table's, a content id naming another class, fragment ids
// naming an entity that is no fragment of the table.
TEST_F(TableRoundTripTest, RecordsThatDoNotFitLeaveTheTableAsRead)
{
    const WzDbTablePtr pTable = tableInModelSpace(2, 2);
    WzDbTableImpl* p = implOf(pTable.get());
    const WzDbLinePtr pLine = WzDbLine::createObject();
    appendToModelSpace(pLine.get());
    const WzDbXrecordPtr pRecord = getOrCreateExtensionXrecord(pTable.get(), WzString(u"ACAD_XREC_ROUNDTRIP"), 1);
    auto id = [](std::int32_t code, const WzDbObjectId& v) {
        const WzResBufPtr b = WzResBuf::newBuffer(code);
        b->setObjectId(v);
        return b;
    };
    // The 2008 section names the line as content and as fragment (70 = 2:
    // breaking off, one row range); the pre-2007 section claims 5 rows.
    const WzResBufPtr pHead = WzResBuf::newStringBuffer(102, WzString(u"ACAD_ROUNDTRIP_2008_TABLE_ENTITY"));
    WzResBuf* t = pHead.get();
    for (const WzResBufPtr& b :
         {id(360, pLine->objectId()), WzResBuf::newInt16Buffer(70, 2), WzResBuf::newInt32Buffer(90, 1),
          WzResBuf::newPointBuffer(10, 0, 0, 0), WzResBuf::newInt32Buffer(90, 0), WzResBuf::newInt32Buffer(90, 1),
          id(330, pLine->objectId()), WzResBuf::newStringBuffer(102, WzString(u"ACAD_ROUNDTRIP_PRE2007_TABLE")),
          WzResBuf::newInt32Buffer(90, 5), WzResBuf::newInt32Buffer(91, 2),
          WzResBuf::newStringBuffer(102, WzString(u"ACAD_ROUNDTRIP_PRE2007_TABLECELL")), id(360, pLine->objectId())})
        t = t->setNextBuffer(b.get()).get();
    pRecord->setDataChain(pHead.get());
    const WzArray<WzArray<WzTableLegacyCell>> before = p->legacyCells;
    p->breakSpacing = 0.5;
    p->content = WzDbTableContentPtr();
    EXPECT_NO_THROW(loadAgain(pTable.get(), 1, 25));
    EXPECT_FALSE(pLine->objectId().isErased());
    // A record whose content is of another class is not the table's: its
    // break data is not applied either.
    EXPECT_EQ(p->breakSpacing, 0.5);
    EXPECT_TRUE(p->breakRowRanges.isEmpty());
    ASSERT_EQ(p->legacyCells.length(), before.length());
    for (std::uint32_t r = 0; r < before.length(); ++r)
        for (std::uint32_t c = 0; c < before[r].length(); ++c)
            EXPECT_EQ(wztest::narrow(p->legacyCells[r][c].valueText()), wztest::narrow(before[r][c].valueText()));
    // The content came from the cells, not from the line.
    ASSERT_TRUE(p->content);
    EXPECT_EQ(p->content->numRows(), 2);
}

// A record whose 360 or 361 names an object of another class applies
// nothing: the tables its fragment ids name beside this one stay.
TEST_F(TableRoundTripTest, ARecordNamingAnotherClassErasesNoFragments)
{
    const WzDbTablePtr pTable = tableInModelSpace(2, 2);
    WzDbTableImpl* p = implOf(pTable.get());
    const WzDbLinePtr pLine = WzDbLine::createObject();
    appendToModelSpace(pLine.get());
    for (const std::int32_t code : {360, 361})
    {
        SCOPED_TRACE(code);
        const WzDbObjectId other = tableInModelSpace(2, 1)->objectId();
        const WzResBufPtr pHead = WzResBuf::newStringBuffer(102, WzString(u"ACAD_ROUNDTRIP_2008_TABLE_ENTITY"));
        const WzResBufPtr pWrong = WzResBuf::newBuffer(code);
        pWrong->setObjectId(pLine->objectId());
        const WzResBufPtr pFragment = WzResBuf::newBuffer(330);
        pFragment->setObjectId(other);
        pHead->setNextBuffer(pWrong.get())->setNextBuffer(WzResBuf::newInt16Buffer(70, 1).get())
            ->setNextBuffer(pFragment.get());
        getOrCreateExtensionXrecord(pTable.get(), WzString(u"ACAD_XREC_ROUNDTRIP"), 1)->setDataChain(pHead.get());
        p->breakSpacing = 0.5;
        p->content = WzDbTableContentPtr();
        EXPECT_NO_THROW(loadAgain(pTable.get(), 0, 25));
        EXPECT_FALSE(other.isErased());
        EXPECT_FALSE(pLine->objectId().isErased());
        EXPECT_EQ(p->breakSpacing, 0.5);
        // The geometry the content built from the cells asks for, not the line.
        EXPECT_NE(p->tableGeometryId, pLine->objectId());
        ASSERT_TRUE(p->content);
        EXPECT_EQ(p->content->numRows(), 2);
    }
}

// A record whose content copy belongs to another table's record (a
// repeated handle in a damaged file) applies nothing: the table keeps its
// own cells and the other record its copy.
TEST_F(TableRoundTripTest, AContentCopyOfAnotherRecordIsNotApplied)
{
    const WzDbTablePtr pOther = tableInModelSpace(3, 2);
    WzDbTableImpl* o = implOf(pOther.get());
    WzValue marked;
    marked.setString(WzString(u"other"));
    o->content->setValue(0, 0, 0, marked);
    o->decomposeForSave(pOther.get(), 0, 25);
    const WzDbObjectId otherCopy = o->contentObjectId;
    const WzDbTablePtr pTable = tableInModelSpace(3, 2);
    WzDbTableImpl* p = implOf(pTable.get());
    p->decomposeForSave(pTable.get(), 0, 25);
    const WzDbXrecordPtr pRecord = roundTripRecord(pTable.get());
    ASSERT_TRUE(pRecord);
    WzDbObjectPtr pWrite = pRecord->objectId().openOrThrow(WzDb::kForWrite);
    const WzResBufPtr pChain = pRecord->dataChain();
    for (WzResBuf* b = pChain.get(); b; b = b->next().get())
        if (b->typeCode() == 360)
        {
            b->setObjectId(otherCopy);
            break;
        }
    static_cast<WzDbXrecord*>(pWrite.get())->setDataChain(pChain.get());
    pWrite = WzDbObjectPtr();
    p->content = WzDbTableContentPtr();
    EXPECT_NO_THROW(loadAgain(pTable.get(), 0, 25));
    ASSERT_TRUE(p->content);
    EXPECT_EQ(wztest::narrow(p->content->value(0, 0, 0).stringValue()), "0.0");
    EXPECT_FALSE(otherCopy.isErased());
}

// Round-trip objects that another table's record owns, or that no record
// owns, are not this table's to erase or re-own: a record named by this
// table's dictionary but owned by another table's, another table's
// extension dictionary, and a content copy without owner that two records
// name. Each table ends with its own
// content, and the objects stay for the table they were made for.
TEST_F(TableRoundTripTest, RoundTripObjectsOfOtherTablesAreNotErased)
{
    WzValue marked;
    marked.setString(WzString(u"first"));
    const WzDbTablePtr pFirst = tableInModelSpace(3, 2);
    WzDbTableImpl* a = implOf(pFirst.get());
    a->content->setValue(0, 0, 0, marked);
    a->decomposeForSave(pFirst.get(), 0, 25);
    const WzDbObjectId firstCopy = a->contentObjectId;
    const WzDbObjectId firstRecord = roundTripRecord(pFirst.get())->objectId();
    const WzDbObjectId firstDict = pFirst->extensionDictionary();
    const WzDbObjectId firstGeometry = a->tableGeometryId;
    m_pDb->impl()->writeRecomposeData();
    {
        SCOPED_TRACE("a record another table's dictionary owns");
        const WzDbTablePtr pSecond = tableInModelSpace(3, 2);
        WzDbTableImpl* b = implOf(pSecond.get());
        static_cast<void>(getOrCreateExtensionXrecord(pSecond.get(), WzString(u"OTHER"), 1));
        {
            const WzDbObjectPtr pDict = pSecond->extensionDictionary().openOrThrow(WzDb::kForWrite);
            const WzDbObjectPtr pRecord = firstRecord.openOrThrow(WzDb::kForWrite);
            static_cast<WzDbDictionary*>(pDict.get())->setAt(WzString(u"ACAD_XREC_ROUNDTRIP"), pRecord.get());
        }
        WzDbObjectIdArray ids;
        ids.append(firstRecord);
        OwnerIdUpdateFiler::setOwnerOf(ids, firstDict);
        m_pDb->impl()->m_recomposeIds.append(pSecond->objectId());
        b->content = WzDbTableContentPtr();
        EXPECT_NO_THROW(loadAgain(pSecond.get(), 0, 25));
        EXPECT_FALSE(firstRecord.isErased());
        EXPECT_FALSE(firstCopy.isErased());
        EXPECT_EQ(firstGeometry.openOrThrow()->ownerId(), firstRecord);
        ASSERT_TRUE(b->content);
        EXPECT_EQ(wztest::narrow(b->content->value(0, 0, 0).stringValue()), "0.0");
    }
    {
        SCOPED_TRACE("the extension dictionary of another table");
        const WzDbTablePtr pSecond = tableInModelSpace(3, 2);
        WzDbTableImpl* b = implOf(pSecond.get());
        b->m_extDictId = firstDict;
        m_pDb->impl()->m_recomposeIds.append(pSecond->objectId());
        m_pDb->impl()->writeRecomposeData();
        b->content = WzDbTableContentPtr();
        EXPECT_NO_THROW(loadAgain(pSecond.get(), 0, 25));
        EXPECT_FALSE(firstRecord.isErased());
        EXPECT_FALSE(firstCopy.isErased());
        EXPECT_FALSE(firstDict.isErased());
        ASSERT_TRUE(b->content);
        EXPECT_EQ(wztest::narrow(b->content->value(0, 0, 0).stringValue()), "0.0");
        b->m_extDictId = WzDbObjectId();
    }
    {
        SCOPED_TRACE("a content copy without owner that two records name");
        const WzDbTablePtr pSecond = tableInModelSpace(3, 2);
        WzDbTableImpl* b = implOf(pSecond.get());
        b->decomposeForSave(pSecond.get(), 0, 25);
        const WzDbObjectId secondCopy = b->contentObjectId;
        const WzDbXrecordPtr pRecord = roundTripRecord(pSecond.get());
        WzDbObjectPtr pWrite = pRecord->objectId().openOrThrow(WzDb::kForWrite);
        const WzResBufPtr pChain = pRecord->dataChain();
        for (WzResBuf* p = pChain.get(); p; p = p->next().get())
            if (p->typeCode() == 360)
            {
                p->setObjectId(firstCopy);
                break;
            }
        static_cast<WzDbXrecord*>(pWrite.get())->setDataChain(pChain.get());
        pWrite = WzDbObjectPtr();
        WzDbObjectIdArray ids;
        ids.append(firstCopy);
        OwnerIdUpdateFiler::setOwnerOf(ids, WzDbObjectId());
        m_pDb->impl()->writeRecomposeData();
        a->content = WzDbTableContentPtr();
        b->content = WzDbTableContentPtr();
        EXPECT_NO_THROW(loadAgain(pSecond.get(), 0, 25));
        EXPECT_FALSE(firstCopy.isErased()) << "no record owns it";
        EXPECT_FALSE(secondCopy.isErased()) << "its record no longer names it";
        EXPECT_NO_THROW(loadAgain(pFirst.get(), 0, 25));
        for (const WzDbTableImpl* p : {a, b})
        {
            ASSERT_TRUE(p->content);
            EXPECT_EQ(wztest::narrow(p->content->value(0, 0, 0).stringValue()), "first");
        }
        EXPECT_TRUE(firstRecord.isErased());
    }
}

// A table whose grid claims more cells than its records hold (a DXF file's
// 91 and 92 of 100,000 with three cells) gets a geometry object no larger
// than the cells it holds: memory follows the file.
TEST_F(TableRoundTripTest, AClaimedGridSizesNoGeometryBeyondTheCells)
{
    const WzDbTablePtr pTable = tableInModelSpace(1, 3);
    WzDbTableImpl* p = implOf(pTable.get());
    // As the DXF reader leaves such a table: the counts as read, one row of
    // the cells that came.
    p->numRows = 100000;
    p->numColumns = 100000;
    p->content = WzDbTableContentPtr();
    p->tableGeometryId = WzDbObjectId();
    EXPECT_NO_THROW(loadAgain(pTable.get(), 1, 33));
    ASSERT_TRUE(p->content);
    EXPECT_EQ(p->content->numRows(), 1);
    EXPECT_EQ(p->content->numColumns(), 3);
    WzDbObjectPtr pObject;
    ASSERT_EQ(p->tableGeometryId.openObject(pObject, WzDb::kForRead, false), eOk);
    const auto* pGeometry = dynamic_cast<const WzDbTableGeometry*>(pObject.get());
    ASSERT_TRUE(pGeometry);
    EXPECT_EQ(pGeometry->numRows(), 1);
    EXPECT_EQ(pGeometry->numColumns(), 3);
}

// A recompose list the drawing names as an object of another class (a
// damaged file) lists nothing: the table still converts, its record applied
// as for a table not listed.
TEST_F(TableRoundTripTest, ARecomposeListOfAnotherClassListsNothing)
{
    const WzDbTablePtr pTable = tableInModelSpace(3, 2);
    WzDbTableImpl* p = implOf(pTable.get());
    p->decomposeForSave(pTable.get(), 0, 25);
    m_pDb->impl()->m_recomposeIds.clear();
    {
        const WzDbObjectPtr pNamed = m_pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForWrite);
        const WzDbDictionaryPtr pWrong = WzDbDictionary::createObject();
        static_cast<WzDbDictionary*>(pNamed.get())->setAt(WzString(u"ACDB_RECOMPOSE_DATA"), pWrong.get());
    }
    p->content = WzDbTableContentPtr();
    EXPECT_NO_THROW(loadAgain(pTable.get(), 0, 25));
    ASSERT_TRUE(p->content);
    EXPECT_EQ(p->content->numRows(), 3);
    EXPECT_EQ(p->content->value(1, 1, 0).doubleValue(), 2.5);
    EXPECT_TRUE(roundTripRecord(pTable.get())) << "a record not listed stays";
}

// Arbitrary chains of the record's items, hostile counts among them, end
// in a table whose two copies of the cells agree, without a throw; the
// model-space line they name as content, fragment or cell data stays.
TEST_F(TableRoundTripTest, ArbitraryRecordChainsEndBounded)
{
    const WzDbTablePtr pTable = tableInModelSpace(2, 3);
    WzDbTableImpl* p = implOf(pTable.get());
    const WzDbLinePtr pLine = WzDbLine::createObject();
    appendToModelSpace(pLine.get());
    const WzDbObjectId ids[] = {pLine->objectId(), pTable->objectId(), m_pDb->currentTableStyleId(), WzDbObjectId()};
    const char16_t* const names[] = {u"ACAD_ROUNDTRIP_2008_TABLE_ENTITY", u"ACAD_ROUNDTRIP_PRE2007_TABLE",
                                     u"ACAD_ROUNDTRIP_PRE2007_TABLECELL", u"OTHER"};
    const std::int32_t counts[] = {0, 1, 2, 3, -1, 0x7FFFFFFF, 6};
    std::mt19937 random(7);
    auto pick = [&](std::size_t n) { return std::size_t(random() % n); };
    for (int round = 0; round < 150; ++round)
    {
        SCOPED_TRACE(round);
        const WzResBufPtr pHead = WzResBuf::newStringBuffer(102, WzString(names[pick(2)]));
        WzResBuf* t = pHead.get();
        const int length = 1 + int(pick(24));
        for (int k = 0; k < length; ++k)
        {
            WzResBufPtr b;
            switch (pick(9))
            {
            case 0: b = WzResBuf::newStringBuffer(pick(2) ? 102 : 2, WzString(names[pick(4)])); break;
            case 1:
            case 2:
            {
                static const std::int32_t kIdCodes[] = {360, 361, 330};
                b = WzResBuf::newBuffer(kIdCodes[pick(3)]);
                b->setObjectId(ids[pick(4)]);
                break;
            }
            case 3: b = WzResBuf::newInt16Buffer(70, std::int16_t(pick(3))); break;
            case 4: b = WzResBuf::newInt32Buffer(90 + std::int32_t(pick(8)), counts[pick(7)]); break;
            case 5: b = WzResBuf::newDoubleBuffer(40, 0.5); break;
            case 6: b = WzResBuf::newPointBuffer(10, 1.0, 2.0, 0.0); break;
            case 7: b = WzResBuf::newStringBuffer(1 + std::int32_t(pick(3)), WzString(u"%lu2")); break;
            default: b = WzResBuf::newInt32Buffer(90, std::int32_t(pick(3))); break;
            }
            t = t->setNextBuffer(b.get()).get();
        }
        getOrCreateExtensionXrecord(pTable.get(), WzString(u"ACAD_XREC_ROUNDTRIP"), 1)->setDataChain(pHead.get());
        p->content = WzDbTableContentPtr();
        EXPECT_NO_THROW(loadAgain(pTable.get(), std::int32_t(pick(2)), pick(2) ? 25 : 31));
        EXPECT_FALSE(pLine->objectId().isErased());
        EXPECT_FALSE(pTable->objectId().isErased());
        if (p->content && p->content->numRows() > 0)
        {
            EXPECT_EQ(p->content->numRows(), p->numRows);
        }
        // Break data a chain brought stays as bounded as the chain.
        EXPECT_LE(p->breakRowRanges.length(), 24u);
        EXPECT_LE(p->breakHeights.length(), 24u);
    }
}

// Breaks kept in a 2008 section with fragment tables replace the table's,
// and only tables beside it in its block go.
TEST_F(TableRoundTripTest, FragmentTablesOfAnEarlierSaveGo)
{
    const WzDbTablePtr pTable = tableInModelSpace(4, 1);
    WzDbTableImpl* p = implOf(pTable.get());
    for (std::int32_t r = 0; r < 4; ++r) p->content->setRowHeight(r, 1.0);
    p->content->setColumnWidth(0, 10.0);
    p->updateLegacyCellsFromContent(false);
    // Fragments two rows high; the save lays them out and makes the second
    // a table of its own.
    p->breakOptions = 1;
    p->breakSpacing = 0.25;
    WzTableBreakHeight height;
    height.height = 2.0;
    p->breakHeights.append(height);
    p->decomposeForSave(pTable.get(), 0, 25);
    const std::string kept = "102:ACAD_ROUNDTRIP_2008_TABLE_ENTITY 360 70=1 90=1 90=1 40 90=0 90=0 90=1 10 40 90=0 90=2 10 "
                             "90=0 90=1 10 90=2 90=3 90=1 330 361 102:ACAD_ROUNDTRIP_PRE2007_TABLE";
    EXPECT_EQ(chainCodes(pTable.get()).substr(0, kept.size()), kept);
    ASSERT_EQ(p->fragmentTableIds.length(), 1u);
    const WzDbObjectId fragmentId = p->fragmentTableIds[0];
    p->breakSpacing = 0.99;
    p->breakRowRanges.clear();
    p->fragmentTableIds.clear();
    m_pDb->impl()->m_recomposeIds.clear();
    loadAgain(pTable.get(), 0, 25);
    EXPECT_TRUE(fragmentId.isErased());
    EXPECT_EQ(p->breakSpacing, 0.25);
    ASSERT_EQ(p->breakRowRanges.length(), 2u);
    EXPECT_EQ(p->breakRowRanges[1].firstRow, 2);
    EXPECT_TRUE(p->breakRowRanges[1].offset.isEqualTo(WzGeVector3d(10.25, 0.0, 0.0)));
    EXPECT_TRUE(p->fragmentTableIds.isEmpty());
}

// Releases before R13, DXF before release 2000 and, with the host's
// SAVEROUNDTRIP off, files up to release 2000 hold no tables: the table
// becomes a block reference of its block, under the table's id. Otherwise
// it stays a table.
TEST_F(TableRoundTripTest, OldReleasesGetABlockReferenceInPlaceOfTheTable)
{
    struct Case
    {
        int format, version;
        bool roundTrip, replaced;
    };
    for (const Case& c : {Case{0, 16, true, true}, Case{1, 21, true, true}, Case{0, 21, true, false},
                          Case{0, 23, false, true}, Case{0, 25, false, false}, Case{1, 23, true, false}})
    {
        SCOPED_TRACE(std::to_string(c.format) + " " + std::to_string(c.version) + " " + std::to_string(c.roundTrip));
        m_services.setSAVEROUNDTRIP(c.roundTrip);
        const WzDbTablePtr pTable = tableInModelSpace(2, 2);
        pTable->setPosition(WzGePoint3d(3.0, 4.0, 0.0));
        const WzDbObjectId id = pTable->objectId();
        const WzDbObjectId block = pTable->blockTableRecord();
        implOf(pTable.get())->decomposeForSave(pTable.get(), c.format, c.version);
        WzDbObjectPtr pObject;
        ASSERT_EQ(id.openObject(pObject, WzDb::kForRead, false), eOk);
        EXPECT_EQ(dynamic_cast<WzDbTable*>(pObject.get()) == nullptr, c.replaced);
        const auto* pReference = dynamic_cast<WzDbBlockReference*>(pObject.get());
        ASSERT_TRUE(pReference);
        EXPECT_EQ(pReference->blockTableRecord(), block);
        EXPECT_TRUE(pReference->position().isEqualTo(WzGePoint3d(3.0, 4.0, 0.0)));
        // Only a table that stays keeps a round-trip record.
        if (!c.replaced)
        {
            EXPECT_EQ(roundTripRecord(pTable.get()) != nullptr, c.roundTrip && !(c.format == 1 && c.version == 23));
        }
    }
    m_services.setSAVEROUNDTRIP(true);
}

// The test drawings: TS1 keeps only the pre-2007 section; the example
// tables keep both sections and are listed for recomposing, so their content
// copy is applied. Either way the record goes once applied with the content
// copy, the cell data table and geometry object it owned pass to the table,
// and every table names a geometry object of its size (the file's, or one
// made when the content is built). Both copies of the cells agree in size.
TEST_F(TableRoundTripTest, TestDrawingsApplyTheirRoundTripRecords)
{
    struct Case
    {
        const char* drawing;
        std::uint64_t handle;
    };
    for (const Case& c : {Case{"2000/TS1.dwg", 0x236}, Case{"2000/TS1.dxf", 0x236}, Case{"example_2000.dwg", 0x4F2},
                          Case{"example_2000.dxf", 0x4F2}, Case{"example_2004.dwg", 0x4F2}})
    {
        SCOPED_TRACE(c.drawing);
        const WzDbDatabasePtr pDb = sharedRead(testdata() + "/drawings/" + c.drawing);
        ASSERT_TRUE(pDb);
        WzDbObjectPtr pObject;
        ASSERT_EQ(pDb->getObjectId(false, WzDbHandle(c.handle)).openObject(pObject, WzDb::kForRead, false), eOk);
        const auto* pTable = dynamic_cast<WzDbTable*>(pObject.get());
        ASSERT_TRUE(pTable);
        const WzDbTableImpl* p = implOf(pTable);
        EXPECT_FALSE(roundTripRecord(pTable));
        EXPECT_TRUE(p->contentObjectId.isNull());
        const WzDbObjectId tableId = pTable->objectId();
        const auto left = objectsByHandle(pDb.get(), [tableId](WzDbObject* q) {
            return dynamic_cast<WzDbTableContent*>(q) || (dynamic_cast<WzDbDataTable*>(q) && q->ownerId() != tableId);
        });
        EXPECT_TRUE(left.empty()) << left.size() << " objects of the record left";
        ASSERT_TRUE(p->content);
        EXPECT_EQ(p->content->numRows(), p->numRows);
        EXPECT_EQ(p->content->numColumns(), p->numColumns);
        WzDbObjectPtr pGeometryObject;
        ASSERT_EQ(p->tableGeometryId.openObject(pGeometryObject, WzDb::kForRead, false), eOk);
        const auto* pGeometry = dynamic_cast<const WzDbTableGeometry*>(pGeometryObject.get());
        ASSERT_TRUE(pGeometry);
        EXPECT_EQ(pGeometry->numRows(), p->numRows);
        EXPECT_EQ(pGeometry->numColumns(), p->numColumns);
        // Made here it has no owner; read from the file it passed to the table.
        const WzDbObjectId geometryOwner = pGeometry->ownerId();
        EXPECT_TRUE(geometryOwner.isNull() || geometryOwner == pTable->objectId());
    }
}
// A table of the test drawings saved for release 2004 and loaded again
// comes back with the same cells: sizes, texts and merges.
TEST_F(TableRoundTripTest, DrawingTablesComeBackFromASaveFor2004)
{
    struct Case
    {
        const char* drawing;
        std::uint64_t handle;
    };
    for (const Case& c : {Case{"example_2010.dwg", 0x4F2}, Case{"2000/TS1.dxf", 0x236}})
    {
        SCOPED_TRACE(c.drawing);
        const WzDbDatabasePtr pDb = read(testdata() + "/drawings/" + c.drawing);
        ASSERT_TRUE(pDb);
        const WzDbObjectPtr pObject = pDb->getObjectId(false, WzDbHandle(c.handle)).openOrThrow(WzDb::kForWrite);
        auto* pTable = dynamic_cast<WzDbTable*>(pObject.get());
        ASSERT_TRUE(pTable);
        WzDbTableImpl* p = implOf(pTable);
        const auto describe = [pTable]() {
            std::string out = std::to_string(pTable->numRows()) + "x" + std::to_string(pTable->numColumns());
            for (std::int32_t r = 0; r < pTable->numRows(); ++r)
                for (std::int32_t col = 0; col < pTable->numColumns(); ++col)
                {
                    out += " [" + wztest::narrow(pTable->textString(r, col)) + "]";
                    if (pTable->isMergedCell(r, col)) out += "m";
                }
            return out;
        };
        const std::string before = describe();
        p->decomposeForSave(pTable, 0, 25);
        pDb->impl()->writeRecomposeData();
        p->content = WzDbTableContentPtr();
        loadAgain(pTable, 0, 25);
        EXPECT_EQ(describe(), before);
        EXPECT_FALSE(roundTripRecord(pTable));
    }
}

// Stands for a DWG read still in progress.
class DwgReadInProgress : public WzDwgFileController
{
};

// While a DWG loader reads the drawing, the 2008 section's content copy and
// geometry object join its queue of owned objects, each once; a DXF read
// reads every object anyway and queues nothing.
TEST_F(TableRoundTripTest, ADwgReadQueuesTheRecordsObjectsWithItsLoader)
{
    for (const int format : {0, 1})
    {
        SCOPED_TRACE(format);
        const WzDbTablePtr pTable = tableInModelSpace(2, 2);
        WzDbTableImpl* p = implOf(pTable.get());
        p->decomposeForSave(pTable.get(), 0, 27);
        const WzDbObjectId copyId = p->contentObjectId;
        const WzDbObjectId geometryId = p->tableGeometryId;
        ASSERT_FALSE(copyId.isNull());
        m_pDb->impl()->m_recomposeIds.clear();
        WzStaticRxObject<DwgReadInProgress> loader;
        loader.setDatabase(m_pDb.get());
        m_pDb->impl()->m_pFilerController = &loader;
        loadAgain(pTable.get(), format, 27);
        // A second look at the same ids queues nothing more.
        loader.handleReference(copyId, WzDb::kHardOwnershipRef);
        m_pDb->impl()->m_pFilerController = nullptr;
        std::vector<WzDbStub*> queued;
        for (const WzDbFilerController::QueuedId& q : loader.loadQueue()) queued.push_back(q.m_pStub);
        WzDbFilerController::clearStubMarks(m_pDb.get(), WzDbFilerController::kLoadMarks);
        if (format == 0)
        {
            ASSERT_EQ(queued.size(), 2u);
            EXPECT_EQ(queued[0], copyId.stub());
            EXPECT_EQ(queued[1], geometryId.stub());
        }
        else
        {
            EXPECT_EQ(queued.size(), 1u) << "only the id handed over by hand";
        }
    }
}

// A save of a broken table lays its fragments out anew from its sizes; the
// second and later become tables of their own beside it, the repeated label
// row above their rows, at the fragment's offset. The record names them and
// the load after the save erases them again; the older records of the table
// hold its first fragment.
TEST_F(TableRoundTripTest, ASaveSplitsABrokenTableIntoFragmentTables)
{
    const WzDbTablePtr pTable = tableInModelSpace(5, 2);
    WzDbTableImpl* p = implOf(pTable.get());
    for (std::int32_t r = 0; r < 5; ++r)
    {
        p->content->setRowHeight(r, 1.0);
        p->content->setCellStyle(r, -1, WzString(r == 0 ? u"_HEADER" : u"_DATA"));
    }
    for (std::int32_t c = 0; c < 2; ++c) p->content->setColumnWidth(c, 2.0);
    // The row styles decide the suppressed rows anew.
    p->tableOverrides.clear();
    p->updateLegacyCellsFromContent(false);
    ASSERT_FALSE(pTable->isHeaderSuppressed());
    pTable->setPosition(WzGePoint3d(3.0, 4.0, 0.0));
    // Breaking on, the top label row repeated, fragments 3 high.
    p->breakOptions = 0x3;
    WzTableBreakHeight height;
    height.height = 3.0;
    p->breakHeights.append(height);
    p->decomposeForSave(pTable.get(), 0, 25);

    ASSERT_EQ(p->breakRowRanges.length(), 2u);
    EXPECT_EQ(p->breakRowRanges[0].firstRow, 1);
    EXPECT_EQ(p->breakRowRanges[0].lastRow, 3);
    EXPECT_EQ(p->breakRowRanges[1].firstRow, 4);
    EXPECT_EQ(p->numRows, 4);
    ASSERT_EQ(p->fragmentTableIds.length(), 1u);
    const WzDbObjectId pieceId = p->fragmentTableIds[0];
    {
        WzDbObjectPtr pObject;
        ASSERT_EQ(pieceId.openObject(pObject, WzDb::kForRead, false), eOk);
        const auto* pPiece = dynamic_cast<const WzDbTable*>(pObject.get());
        ASSERT_TRUE(pPiece);
        EXPECT_EQ(pPiece->ownerId(), pTable->ownerId());
        EXPECT_EQ(pPiece->numRows(), 2);
        EXPECT_EQ(pPiece->numColumns(), 2);
        EXPECT_EQ(wztest::narrow(pPiece->textString(0, 0)), "0.0");
        EXPECT_EQ(wztest::narrow(pPiece->textString(1, 1)), "4.1");
        EXPECT_EQ(pPiece->tableStyle(), p->content->tableStyleId());
        EXPECT_TRUE(pPiece->position().isEqualTo(WzGePoint3d(3.0 + 0.99 + 4.0, 4.0, 0.0)));
        // Its own generated block, not the table's.
        EXPECT_FALSE(pPiece->blockTableRecord().isNull());
        EXPECT_NE(pPiece->blockTableRecord(), pTable->blockTableRecord());
        EXPECT_EQ(implOf(pPiece)->numRows, 2);
    }
    const std::string chain = chainCodes(pTable.get());
    EXPECT_NE(chain.find("90=1 330 361"), std::string::npos) << chain;

    // The load of that save: the fragment table goes, the breaks stay.
    loadAgain(pTable.get(), 0, 25);
    EXPECT_TRUE(pieceId.isErased());
    EXPECT_TRUE(p->fragmentTableIds.isEmpty());
    ASSERT_EQ(p->breakRowRanges.length(), 2u);
    EXPECT_EQ(p->breakRowRanges[1].firstRow, 4);
}

// The flow and the margins a content holds as its own answer for the table
// over the older records, and records rebuilt from it take them; a content
// holding none leaves the records' values. A content built from the
// records takes theirs.
TEST_F(TableRoundTripTest, FlowAndMarginsComeFromTheContentWhereItHoldsThem)
{
    const WzDbTablePtr pTable = tableInModelSpace(2, 2);
    WzDbTableImpl* p = implOf(pTable.get());
    ASSERT_EQ(pTable->flowDirection(), 0);
    p->setTableOverride(3, WzTableOverrideValue::ofInt16(1));
    p->setTableOverride(4, WzTableOverrideValue::ofDouble(0.2));
    p->setTableOverride(5, WzTableOverrideValue::ofDouble(0.3));
    EXPECT_EQ(pTable->flowDirection(), 1);
    EXPECT_EQ(pTable->horzCellMargin(), 0.2);
    EXPECT_EQ(pTable->vertCellMargin(), 0.3);
    p->updateLegacyCellsFromContent(false);
    EXPECT_EQ(pTable->horzCellMargin(), 0.2) << "records keep what the content does not hold";

    p->content->setMargin(-1, -1, 2 | 8, 0.5);
    p->content->setMargin(-1, -1, 1 | 4, 0.7);
    p->content->setTableFlag(false);
    p->content->setTableFlag(true);
    p->removeTableOverride(3);
    EXPECT_EQ(pTable->flowDirection(), 1);
    EXPECT_EQ(pTable->horzCellMargin(), 0.5);
    EXPECT_EQ(pTable->vertCellMargin(), 0.7);
    p->updateLegacyCellsFromContent(false);
    const auto overrideOf = [p](std::int32_t key) { return wzFindTableOverride(p->tableOverrides, key); };
    ASSERT_TRUE(overrideOf(3) && overrideOf(4) && overrideOf(5));
    EXPECT_EQ(overrideOf(3)->value.i16, 1);
    EXPECT_EQ(overrideOf(4)->value.d, 0.5);
    EXPECT_EQ(overrideOf(5)->value.d, 0.7);
    EXPECT_EQ(p->tableValueFlags & 0x10, 0);
    // A damaged file's negative margin reaches no record (their setters
    // refuse it) and the rest of the rebuild goes on.
    p->content->setMargin(-1, -1, 2 | 8, -0.5);
    EXPECT_NO_THROW(p->updateLegacyCellsFromContent(false));
    EXPECT_EQ(overrideOf(4)->value.d, 0.5);
    EXPECT_EQ(p->numRows, 2);
    p->content->setMargin(-1, -1, 2 | 8, 0.5);

    // As a DXF read leaves a table: records only.
    p->content = WzDbTableContentPtr();
    p->setTableOverride(4, WzTableOverrideValue::ofDouble(0.25));
    p->updateContentFromLegacyCells(pTable.get());
    ASSERT_TRUE(p->content);
    EXPECT_TRUE(p->content->hasOwnMargin(-1, -1, 2));
    EXPECT_EQ(p->content->margin(-1, -1, 8), 0.25);
    EXPECT_EQ(p->content->margin(-1, -1, 4), 0.7);
    EXPECT_TRUE(p->content->hasOwnTableFlag());
    EXPECT_TRUE(p->content->tableFlag());
    EXPECT_EQ(pTable->horzCellMargin(), 0.25);
    EXPECT_EQ(pTable->flowDirection(), 1);
}

// A content built again from the records takes their texts into locked
// cells as into free ones, and each cell keeps the state it had.
TEST_F(TableRoundTripTest, ContentBuiltAgainFromTheRecordsKeepsTheCellStates)
{
    const WzDbTablePtr pTable = tableInModelSpace(2, 2);
    WzDbTableImpl* p = implOf(pTable.get());
    WzDbTableContent* pContent = p->content.get();
    const std::int32_t states[2][2] = {{WzLinkedTableCell::kContentLocked, 0},
                                       {0, WzLinkedTableCell::kContentLocked | WzLinkedTableCell::kFormatLocked}};
    for (std::int32_t r = 0; r < 2; ++r)
        for (std::int32_t c = 0; c < 2; ++c)
        {
            pContent->setCellState(r, c, states[r][c]);
            p->legacyCells[std::uint32_t(r)][std::uint32_t(c)].value.setString(
                ascii("new " + std::to_string(r) + "." + std::to_string(c)));
        }
    ASSERT_NO_THROW(p->updateContentFromLegacyCells(pTable.get()));
    ASSERT_EQ(p->content.get(), pContent) << "a content of the records' size is kept";
    for (std::int32_t r = 0; r < 2; ++r)
        for (std::int32_t c = 0; c < 2; ++c)
        {
            SCOPED_TRACE(std::to_string(r) + "." + std::to_string(c));
            EXPECT_EQ(pContent->cellState(r, c), states[r][c]);
            EXPECT_EQ(pContent->value(r, c, 0).stringValue(), ascii("new " + std::to_string(r) + "." + std::to_string(c)));
        }
}

// The tables of the drawing's model space and the blocks of its block table.
std::pair<std::size_t, std::size_t> tablesAndBlocks(WzDbDatabase* pDb)
{
    std::pair<std::size_t, std::size_t> out{0, 0};
    {
        const WzDbObjectPtr pObject = pDb->modelSpaceBlockId().openOrThrow(WzDb::kForRead);
        const auto* pBlock = static_cast<const WzDbBlockTableRecord*>(pObject.get());
        for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
        {
            WzDbObjectPtr pEntity;
            if (it->objectId().openObject(pEntity, WzDb::kForRead, false) == eOk && dynamic_cast<WzDbTable*>(pEntity.get()))
                ++out.first;
        }
    }
    const WzDbObjectPtr pObject = pDb->blockTableId().openOrThrow(WzDb::kForRead);
    for (WzDbSymbolTableIteratorPtr it = static_cast<const WzDbSymbolTable*>(pObject.get())->newIterator(); !it->done();
         it->step())
        ++out.second;
    return out;
}

// Saved twice without a load between (edited between), a broken table
// keeps one fragment table, not one per save; the load that drops it drops its block too.
TEST_F(TableRoundTripTest, SavesAndTheLoadLeaveNoFragmentTablesOrBlocksBehind)
{
    const WzDbTablePtr pTable = tableInModelSpace(5, 2);
    WzDbTableImpl* p = implOf(pTable.get());
    for (std::int32_t r = 0; r < 5; ++r) p->content->setRowHeight(r, 1.0);
    for (std::int32_t c = 0; c < 2; ++c) p->content->setColumnWidth(c, 2.0);
    p->updateLegacyCellsFromContent(false);
    ASSERT_EQ(pTable->recomputeTableBlock(true), eOk);
    const auto before = tablesAndBlocks(m_pDb.get());
    p->breakOptions = 0x1;
    WzTableBreakHeight height;
    height.height = 3.0;
    p->breakHeights.append(height);
    p->decomposeForSave(pTable.get(), 0, 25);
    ASSERT_EQ(p->fragmentTableIds.length(), 1u);
    const WzDbObjectId first = p->fragmentTableIds[0];
    const auto once = tablesAndBlocks(m_pDb.get());
    EXPECT_EQ(once.first, before.first + 1);
    EXPECT_EQ(once.second, before.second + 1);
    // An edit's close step rebuilds the older records of every row.
    p->updateLegacyCellsFromContent(false);
    p->decomposeForSave(pTable.get(), 0, 25);
    ASSERT_EQ(p->fragmentTableIds.length(), 1u);
    EXPECT_TRUE(first.isErased());
    EXPECT_EQ(tablesAndBlocks(m_pDb.get()), once);

    loadAgain(pTable.get(), 0, 25);
    EXPECT_EQ(tablesAndBlocks(m_pDb.get()), before);
    // The table's own block stays.
    EXPECT_FALSE(pTable->blockTableRecord().isErased());
}
} // namespace table_round_trip_test
