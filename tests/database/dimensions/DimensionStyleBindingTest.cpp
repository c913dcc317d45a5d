// A dimension's bond with its style: the style's persistent reactors follow
// the dimension, a zero DIMSCALE becomes 1.0 when a new or changed dimension
// is closed, and the linetypes of the block rebuild fall back to the style.

#include "DimensionFixture.h"

#include "database/audit/WzDbAuditInfo.h"
#include "database/dimensions/WzDbDimStyleTableRecord.h"
#include "database/dimensions/WzDbDimensionImpl.h"
#include "database/dimensions/kinds/WzDbRotatedDimension.h"
#include "database/dimensions/overrides/WzDimVarOverrides.h"
#include "database/registry/WzDbClassTable.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "runtime/values/WzResBuf.h"

namespace dimension_style_binding_test
{
// Tests the link between a dimension and its style in a database: who reacts to whom, which values
// come from the style and what an audit repairs. The helpers put a style in the style table and a
// closed dimension in model space and hand back ids, and the tests reopen those ids in short
// blocks. The blocks matter, because reactor updates and the DIMSCALE repair happen on closing, so
// a result is read after the pointer is gone. The audit tests plant a bad id, run the audit with
// and without fixing, and compare its counts, its report lines and the state left behind.
class DimensionStyleBindingTest : public dimension_test::DimensionDrawingTest
{
protected:
    WzDbObjectId newStyle(const char16_t* name, double dimscale)
    {
        // The class descriptor returns a general object pointer, so the checked cast is needed
        // before the style's setters can be used.
        WzRxObjectPtr p = wzDbClassDesc(WzDbClass::AcDbDimStyleTableRecord)->createObject();
        const WzDbDimStyleTableRecordPtr pStyle = checkedCast<WzDbDimStyleTableRecord>(p.get());
        pStyle->setName(WzString(name));
        pStyle->setDIMSCALE(dimscale);
        WzDbObjectPtr pTable = m_pDb->dimStyleTableId().openOrThrow(WzDb::kForWrite);
        // The id exists once the table has taken the record; the table, opened for write, closes
        // on return.
        return checkedCast<WzDbSymbolTable>(pTable.get())->add(pStyle.get());
    }
    // A dimension of model space on a style, closed.
    WzDbObjectId newDimension(const WzDbObjectId& styleId)
    {
        // This is the last pointer to the dimension, so returning closes it and the closing work
        // is done before the caller sees the id.
        const WzSmartPtr<WzDbRotatedDimension> p = WzDbRotatedDimension::createObject();
        p->applyDatabaseDefaults(m_pDb.get());
        const WzDbObjectId id = m_pDb->addObject(p.get(), m_pDb->modelSpaceBlockId());
        // The style is set after the dimension has joined the database, so the style id and the
        // dimension belong to the same drawing.
        p->setDimensionStyle(styleId);
        return id;
    }
    static bool reacts(const WzDbObjectId& styleId, const WzDbObjectId& id)
    {
        return styleId.openOrThrow(WzDb::kForRead)->hasPersistentReactor(id);
    }
};

TEST_F(DimensionStyleBindingTest, TheStylesReactorsFollowTheDimension)
{
    const WzDbObjectId first = newStyle(u"First", 1.0), second = newStyle(u"Second", 1.0);
    const WzDbObjectId id = newDimension(first);
    // A new dimension joins its style when it is closed.
    EXPECT_TRUE(reacts(first, id));
    {
        // The reactor moves from the first style to the second by the time this block ends; both
        // styles are checked after it.
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
        checkedCast<WzDbDimension>(p.get())->setDimensionStyle(second);
    }
    EXPECT_FALSE(reacts(first, id));
    EXPECT_TRUE(reacts(second, id));
    {
        // The same style again changes nothing.
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
        checkedCast<WzDbDimension>(p.get())->setDimensionStyle(second);
        EXPECT_TRUE(reacts(second, id));
    }
    {
        // An id of another class is refused before anything changes.
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
        // A layer id is valid and opens, but its class is wrong; the throw must leave the second
        // style in place.
        EXPECT_THROW(checkedCast<WzDbDimension>(p.get())->setDimensionStyle(m_pDb->layerZeroId()), WzError);
        EXPECT_EQ(checkedCast<WzDbDimension>(p.get())->dimensionStyle(), second);
    }
    {
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
        // Erasing also ends the bond: once the block closes the dimension, the style no longer
        // lists it as a reactor.
        EXPECT_EQ(p->erase(), eOk);
    }
    EXPECT_FALSE(reacts(second, id));
}

TEST_F(DimensionStyleBindingTest, AZeroDimscaleBecomesOneWhenANewOrChangedDimensionCloses)
{
    const WzDbObjectId zero = newStyle(u"Zero", 0.0);
    const WzDbObjectId id = newDimension(zero);
    {
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForRead);
        // Group 40 is DIMSCALE. The 1.0 is looked up as an override on the dimension, not read
        // through the style, whose value was set to 0.0.
        const WzResBufPtr pOverride = getDimVarOverride(p.get(), 40);
        ASSERT_TRUE(pOverride);
        EXPECT_EQ(pOverride->doubleValue(), 1.0);
    }
    // A changed dimension gets it again when it closes.
    {
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
        // Without the override the style's 0.0 would count again; this change, made while open for
        // write, makes the close put 1.0 back.
        removeDimVarOverride(p.get(), 40);
    }
    {
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForRead);
        EXPECT_EQ(checkedCast<WzDbDimension>(p.get())->getDimscale(), 1.0);
    }
}

TEST_F(DimensionStyleBindingTest, RebuildLinetypesFallBackToTheStyle)
{
    const WzDbObjectId styleId = newStyle(u"Dashed", 1.0);
    const WzDbObjectId continuous = m_pDb->continuousLinetypeId();
    {
        WzDbObjectPtr p = styleId.openOrThrow(WzDb::kForWrite);
        // Only the first extension line gets a linetype in the style, so the dimension line shows
        // the null case and the first extension line the fallback.
        checkedCast<WzDbDimStyleTableRecord>(p.get())->setDIMLTEX1(continuous);
    }
    const WzDbObjectId id = newDimension(styleId);
    WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
    auto* pDim = checkedCast<WzDbDimension>(p.get()).get();
    EXPECT_TRUE(pDim->dimLineLinetype().isNull());
    EXPECT_EQ(pDim->extLine1Linetype(), continuous);
    // The dimension's own value is used for the second extension line, for which this test gave
    // the style no linetype.
    pDim->setDimltex2(m_pDb->byLayerLinetypeId());
    EXPECT_EQ(pDim->extLine2Linetype(), m_pDb->byLayerLinetypeId());
}
TEST_F(DimensionStyleBindingTest, AuditRepairsAnEffectiveTextStyleThatNamesNoTextStyle)
{
    const WzDbObjectId styleId = newStyle(u"NoText", 1.0);
    {
        WzDbObjectPtr p = styleId.openOrThrow(WzDb::kForWrite);
        // With a null text style here, a dimension without an override has a null effective text
        // style too.
        checkedCast<WzDbDimStyleTableRecord>(p.get())->setDIMTXSTY(WzDbObjectId());
    }
    // A layer as the text style override is refused by the override audit
    // too (fixing it to null first); the text style check then reports the
    // effective value it sees.
    struct Case
    {
        const char* what;
        bool layerOverride;
        bool fix;
        // A layer override counts 2, one from the override audit and one from the text style
        // check; a plain null counts 1.
        int errors;
        const char* text;
    };
    // The last message depends on fixing: an unfixed layer is still seen as a wrong class, while a
    // fixed one has already become null when the text style check runs.
    const Case cases[] = {
        {"null", false, false, 1, "Dimension TextStyle Id is Null"},
        {"null, fixed", false, true, 1, "Dimension TextStyle Id is Null"},
        {"a layer", true, false, 2, "Dimension TextStyleTableRecord"},
        {"a layer, fixed", true, true, 2, "Dimension TextStyle Id is Null"},
    };
    for (const Case& c : cases)
    {
        const WzDbObjectId id = newDimension(styleId);
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
        auto* pDim = checkedCast<WzDbDimension>(p.get()).get();
        // The override is planted after the dimension is reopened, so the audit below meets it on
        // the open object.
        if (c.layerOverride) setDimtxstyOverride(pDim, m_pDb->layerZeroId(), false);
        WzDbAuditInfo audit;
        audit.setFixErrors(c.fix);
        pDim->audit(&audit);
        EXPECT_EQ(audit.errorCount(), c.errors) << c.what;
        // Fixing must settle every reported error, so a fixed layer gives 2 errors and 2 fixes.
        EXPECT_EQ(audit.fixCount(), c.fix ? c.errors : 0) << c.what;
        ASSERT_EQ(audit.reportLines().size(), std::size_t(c.errors)) << c.what;
        // The text style check reports after the override audit, so its message is the last line.
        EXPECT_EQ(wztest::narrow(audit.reportLines().back().value), c.text) << c.what;
        // A fix ends at the drawing's first text style; without one the planted value stays,
        // either the layer id or null.
        const WzDbObjectId expected =
            c.fix ? m_pDb->firstTextStyleId() : (c.layerOverride ? m_pDb->layerZeroId() : WzDbObjectId());
        EXPECT_EQ(pDim->getDimtxsty(), expected) << c.what;
        // Once fixed, a second audit finds nothing.
        WzDbAuditInfo again;
        pDim->audit(&again);
        // An unfixed dimension still holds the bad id, so the second audit counts the same errors
        // again.
        EXPECT_EQ(again.errorCount(), c.fix ? 0 : c.errors) << c.what;
    }
}
TEST_F(DimensionStyleBindingTest, AuditReplacesAStyleIdThatOpensNoStyleAndKeepsTheDrawingsLook)
{
    m_pDb->setDIMASZ(0.7);  // the drawing's current value; the first style keeps its own
    const WzDbObjectId first = m_pDb->firstDimStyleId();
    WzString firstName;
    double firstDimasz = 0.0;
    {
        WzDbObjectPtr p = first.openOrThrow(WzDb::kForRead);
        const auto* pFirst = checkedCast<WzDbDimStyleTableRecord>(p.get()).get();
        firstName = pFirst->getName();
        firstDimasz = pFirst->dimasz();
    }
    // If both values were equal, the later check for 0.7 could not tell an override from the
    // style's own value.
    ASSERT_NE(firstDimasz, 0.7);
    const WzDbObjectId erased = newStyle(u"Gone", 1.0);
    // The temporary pointer closes at the end of the statement, leaving an id that is not null but
    // whose style is erased.
    erased.openOrThrow(WzDb::kForWrite)->erase();
    struct Case
    {
        const char* what;
        WzDbObjectId styleId;
        bool fix;
    };
    const Case cases[] = {
        {"a layer", m_pDb->layerZeroId(), false},
        {"a layer, fixed", m_pDb->layerZeroId(), true},
        {"erased, fixed", erased, true},
    };
    {
        // A null id stands for the first style: nothing to report.
        const WzDbObjectId id = newDimension(first);
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
        auto* pDim = checkedCast<WzDbDimension>(p.get()).get();
        // Writing the field directly bypasses setDimensionStyle; even with fixing on, the audit
        // must leave the null as it is.
        static_cast<WzDbDimensionImpl*>(WzDbObjectImpl::getImpl(pDim))->m_dimStyleId = WzDbObjectId();
        WzDbAuditInfo audit;
        audit.setFixErrors(true);
        pDim->audit(&audit);
        EXPECT_EQ(audit.errorCount(), 0);
        EXPECT_TRUE(pDim->dimensionStyle().isNull());
    }
    for (const Case& c : cases)
    {
        const WzDbObjectId id = newDimension(first);
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
        auto* pDim = checkedCast<WzDbDimension>(p.get()).get();
        // The setter refuses a layer id, as an earlier test shows, so the bad id goes straight
        // into the field.
        static_cast<WzDbDimensionImpl*>(WzDbObjectImpl::getImpl(pDim))->m_dimStyleId = c.styleId;
        WzDbAuditInfo audit;
        audit.setFixErrors(c.fix);
        pDim->audit(&audit);
        EXPECT_EQ(audit.errorCount(), 1) << c.what;
        EXPECT_EQ(audit.fixCount(), c.fix ? 1 : 0) << c.what;
        ASSERT_EQ(audit.reportLines().size(), 1u) << c.what;
        const auto& line = audit.reportLines()[0];
        EXPECT_EQ(wztest::narrow(line.value), "DimensionStyle " + wztest::narrow(WzDbObjectId::handleText(c.styleId)))
            << c.what;
        EXPECT_EQ(wztest::narrow(line.validation), "Invalid") << c.what;
        // The report names the first style as the replacement even when nothing is fixed.
        EXPECT_EQ(line.defaultValue, firstName) << c.what;
        EXPECT_EQ(pDim->dimensionStyle(), c.fix ? first : c.styleId) << c.what;
        // The remaining checks describe a repaired dimension, so the unfixed case stops here.
        if (!c.fix) continue;
        // The drawing's variables became overrides against the new style.
        EXPECT_EQ(pDim->getDimasz(), 0.7) << c.what;
        {
            WzDbObjectPtr pStyle = first.openOrThrow(WzDb::kForRead);
            // The 0.7 must live on the dimension alone; the shared style keeps its value, or other
            // dimensions using it would change.
            EXPECT_EQ(checkedCast<WzDbDimStyleTableRecord>(pStyle.get())->dimasz(), firstDimasz) << c.what;
        }
        // The dimension was first closed on this style, so the repair must leave that reactor in
        // place.
        EXPECT_TRUE(reacts(first, id)) << c.what;
        WzDbAuditInfo again;
        again.setFixErrors(true);
        pDim->audit(&again);
        EXPECT_EQ(again.errorCount(), 0) << c.what;
    }
}
} // namespace dimension_style_binding_test
