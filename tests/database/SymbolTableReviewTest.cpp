// Symbol tables under strain: short release-14 names whose suffixes meet
// names already tried, look-ups after mixed renames, erases, un-erases and
// undo checked against a scan of the records.

#include "SymbolTableFixture.h"

#include <random>
#include <string>
#include <vector>

namespace symbol_table_review_test
{
using symbol_table_test::SymbolTableTest;

class SymbolTableReviewTest : public SymbolTableTest
{
protected:
    static WzDbSymbolTableRecordImpl* recordImpl(const WzDbObject* p)
    {
        return static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(p));
    }
    WzSmartPtr<WzDbSymbolTable> ucsTable(int mode = WzDb::kForWrite) { return table(m_pDb->ucsTableId(), mode); }
    WzDbObjectId addUcs(const std::u16string& name)
    {
        const WzSmartPtr<WzDbSymbolTableRecord> p =
            checkedCast<WzDbSymbolTableRecord>(wzDbCreate_AcDbUCSTableRecord().get());
        recordImpl(p.get())->assignName(WzString(name.c_str()));
        return ucsTable()->add(p.get());
    }
    void shorten(const WzDbObjectId& id)
    {
        const WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
        recordImpl(p.get())->decomposeForSave(p.get(), 1, 21);  // DXF: no round-trip entry
    }
};

// A 26-character short name whose 25th character is "0": the two-digit
// suffixes "00".."0Z" give the same names as the one-digit ones, so they are
// taken too; the first free name is the one with "10", however few records
// the table holds.
TEST_F(SymbolTableReviewTest, Release14SuffixesThatRepeatEarlierNamesAreNotCountedAsFreeOnes)
{
    const std::u16string stem = u"ABCDEFGHIJKLMNOPQRSTUVWX0";  // 25 characters, the last "0"
    const char16_t digits[] = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (int i = 0; i < 36; ++i) addUcs(stem + digits[i]);
    const WzDbObjectId id = addUcs(stem + u"Q_with_a_long_tail");
    ASSERT_EQ(codeOf([&] { shorten(id); }), eOk);
    EXPECT_EQ(nameOf(id), "ABCDEFGHIJKLMNOPQRSTUVWX10");
    EXPECT_EQ(ucsTable(WzDb::kForRead)->getAt(WzString(u"abcdefghijklmnopqrstuvwx10")), id);
}

// Random adds, renames (often only in case), erases, un-erases and undos;
// after every step each name answers what a scan of the live records finds.
TEST_F(SymbolTableReviewTest, LookupsAgreeWithAScanThroughRenamesErasesAndUndo)
{
    m_pDb->suspendUndoRecording(false);
    ASSERT_TRUE(m_pDb->undoFiler(true));
    std::mt19937 random(26);
    const std::vector<std::u16string> pool = {u"Walls", u"WALLS", u"walls ", u"Doors", u"doors", u"A", u"a",
                                              u"Zeta", u"zeta", u"M\u00fcller", u"M\u00dcLLER", u"x|y"};
    std::vector<WzDbObjectId> ids;
    const auto scan = [&](const WzString& name) {
        WzDbObjectId live;
        const WzDbSymbolTableIteratorPtr pIt = ucsTable(WzDb::kForRead)->newIterator(true, true);
        for (; !pIt->done(); pIt->step(true, true))
        {
            const WzDbObjectId id = pIt->getRecordId();
            if (symbolRecordName(id).compareNoCase(name) == 0) live = id;
        }
        return live;
    };
    for (int step = 0; step < 400; ++step)
    {
        m_pDb->startUndoRecord();
        const std::u16string& name = pool[random() % pool.size()];
        const int what = int(random() % 5);
        if (what == 0 || ids.empty())
        {
            try
            {
                ids.push_back(addUcs(name));
            }
            catch (const WzError& e)
            {
                EXPECT_EQ(e.code(), eDuplicateRecordName);
            }
        }
        else if (what == 3)
            m_pDb->undo();
        else if (const WzDbObjectPtr p = ids[random() % ids.size()].open(WzDb::kForWrite, true))
        {
            if (what == 1)
            {
                const WzResult code =
                    codeOf([&] { static_cast<WzDbSymbolTableRecord*>(p.get())->setName(WzString(name.c_str())); });
                // The blank at the end is refused by the name rules.
                const bool valid = name.back() != u' ';
                EXPECT_TRUE(valid ? code == eOk || code == eDuplicateRecordName : code == eInvalidSymbolTableName)
                    << code;
            }
            else
            {
                const WzResult code = p->erase(!p->isErased());
                EXPECT_TRUE(code == eOk || code == eDuplicateRecordName) << code;
            }
        }
        for (const std::u16string& probe : pool)
        {
            const WzString asked(probe.c_str());
            SCOPED_TRACE(std::to_string(step) + " " + wztest::narrow(asked));
            EXPECT_EQ(ucsTable(WzDb::kForRead)->getAt(asked), scan(asked));
        }
    }
}

} // namespace symbol_table_review_test

namespace symbol_table_review_test
{
// Renaming an ordinary linetype to "ByLayer" or "ByBlock" (in any case) while
// that place holds a live record is refused as adding such a record is: the
// holder is named, and the record keeps its name.
TEST_F(SymbolTableReviewTest, LinetypesAreNotRenamedOntoALivePlace)
{
    const WzDbObjectId byLayer = addLinetype(u"ByLayer");
    const WzDbObjectId byBlock = addLinetype(u"ByBlock");
    const WzDbObjectId dashed = addLinetype(u"Dashed");
    for (const auto& [name, holder] : {std::pair<const char16_t*, WzDbObjectId>{u"BYLAYER", byLayer},
                                       {u"bylayer", byLayer},
                                       {u"ByBlock", byBlock}})
    {
        SCOPED_TRACE(wztest::narrow(WzString(name)));
        const WzSmartPtr<WzDbLinetypeTableRecord> p = linetype(dashed);
        try
        {
            p->setName(WzString(name));
            ADD_FAILURE() << "renamed onto the place";
        }
        catch (const WzError& e)
        {
            EXPECT_EQ(e.code(), eDuplicateRecordName);
            EXPECT_EQ(WzError_DuplicateRecordName::holderOf(e), holder);
        }
        EXPECT_EQ(p->getName(), WzString(u"Dashed"));
    }
    EXPECT_EQ(linetypes()->getAt(WzString(u"dashed")), dashed);
    EXPECT_EQ(linetypes()->getAt(WzString(u"bylayer")), byLayer);
}
} // namespace symbol_table_review_test

namespace symbol_table_review_test
{
// A ByLayer place that names a record of another class (a layer, as a damaged
// file's reference may) is one bad place, not a failed audit: it is reported,
// and fixing fills the place with a new ByLayer record; the layer is left as
// it is and the walk over the linetypes opens no layer as a linetype.
TEST_F(SymbolTableReviewTest, APlaceHoldingAnotherClassIsRepairedNotThrown)
{
    addLinetype(u"ByBlock");
    addLinetype(u"Continuous");
    const WzDbObjectId layer = addLayer(u"Walls");
    static_cast<WzDbLinetypeTableImpl*>(implOf(linetypes().get()))->m_byLayerId = layer;
    for (const bool fix : {false, true})
    {
        SCOPED_TRACE(fix ? "fixing" : "checking");
        WzDbAuditInfo audit;
        audit.setFixErrors(fix);
        ASSERT_EQ(codeOf([&] { linetypes()->audit(&audit); }), eOk);
        EXPECT_EQ(audit.errorCount(), 1);
    }
    const WzDbObjectId byLayer = linetypes()->byLayerId();
    ASSERT_FALSE(byLayer.isNull());
    EXPECT_NE(byLayer, layer);
    EXPECT_EQ(nameOf(byLayer), "ByLayer");
    EXPECT_TRUE(hasProtocol<WzDbLinetypeTableRecord>(byLayer.openOrThrow().get()));
    EXPECT_EQ(nameOf(layer), "Walls");
    EXPECT_EQ(layers()->getAt(WzString(u"walls")), layer);
    WzDbAuditInfo again;
    again.setFixErrors(true);
    linetypes()->audit(&again);
    EXPECT_EQ(again.errorCount(), 0);
}
} // namespace symbol_table_review_test

namespace symbol_table_review_test
{
// A model space naming an object of another class and a paper space whose
// object is gone are reported by the block table's audit, never thrown;
// fixing makes each space a new block of the reserved name.
TEST_F(SymbolTableReviewTest, SpacesThatOpenNoBlockAreReportedAndMadeAnew)
{
    const WzDbObjectId layer = addLayer(u"Walls");
    const WzDbObjectId gone = blocks()->add(newBlock(u"Gone").get());
    ASSERT_EQ(gone.openOrThrow(WzDb::kForWrite)->erase(true), eOk);  // dropped at once: no undo
    blocks()->modelSpaceIdRef() = layer;
    blocks()->paperSpaceIdRef() = gone;
    for (const bool fix : {false, true})
    {
        SCOPED_TRACE(fix ? "fixing" : "checking");
        WzDbAuditInfo audit;
        audit.setFixErrors(fix);
        ASSERT_EQ(codeOf([&] { blocks()->audit(&audit); }), eOk);
        EXPECT_EQ(audit.errorCount(), 2);
    }
    const WzDbObjectId model = blocks()->modelSpaceIdRef();
    const WzDbObjectId paper = blocks()->paperSpaceIdRef();
    ASSERT_TRUE(hasProtocol<WzDbBlockTableRecord>(model.openOrThrow().get()));
    ASSERT_TRUE(hasProtocol<WzDbBlockTableRecord>(paper.openOrThrow().get()));
    EXPECT_EQ(nameOf(model), "*Model_Space");
    EXPECT_EQ(nameOf(paper), "*Paper_Space");
    EXPECT_EQ(m_pDb->impl()->m_modelSpaceId, model);
    EXPECT_EQ(nameOf(layer), "Walls");
    WzDbAuditInfo again;
    again.setFixErrors(true);
    blocks()->audit(&again);
    EXPECT_EQ(again.errorCount(), 0);
}
} // namespace symbol_table_review_test

namespace symbol_table_review_test
{
// An entry that is no record at all (a table's own id, as a damaged file's
// reference may give) is one bad entry: a check reports it once and goes on
// to the names, a fix removes it; neither throws.
TEST_F(SymbolTableReviewTest, AnEntryThatIsNoRecordIsReportedNotThrown)
{
    addLayer(u"0");
    const WzDbObjectId walls = addLayer(u"Walls");
    const WzDbObjectId doors = addLayer(u"Doors");
    WzDbSymbolTableImpl* pImpl = implOf(layers().get());
    pImpl->insertEntry(m_pDb->linetypeTableId(), 0);
    pImpl->m_bSorted = false;
    // A case duplicate as well, so that the name pass has work to do.
    recordImpl(doors.openOrThrow(WzDb::kForWrite).get())->assignName(WzString(u"WALLS"));
    for (const bool fix : {false, true})
    {
        SCOPED_TRACE(fix ? "fixing" : "checking");
        WzDbAuditInfo audit;
        audit.setFixErrors(fix);
        ASSERT_EQ(codeOf([&] { layers()->audit(&audit); }), eOk);
        EXPECT_EQ(audit.errorCount(), 2);
    }
    EXPECT_EQ(layers()->getAt(WzString(u"walls")), walls);
    EXPECT_FALSE(layers()->has(m_pDb->linetypeTableId()));
}
} // namespace symbol_table_review_test
