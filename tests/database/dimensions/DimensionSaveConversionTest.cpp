// The save-time conversion of dimensions by release, and its meeting with
// the load-time one: arrows by handle become named for R14 and older with
// DIMUNIT and DIMFIT written, the 2007 properties go to "ACAD_DSTYLE_..."
// entries for R2000 and R2004, strike-through codes and dimensional
// constraints leave round-trip records that a load takes back; and the text
// of older files is decoded in its font's code page.

#include <functional>
#include <utility>

#include "DimensionFixture.h"

#include "database/dimensions/WzDbDimStyleTableRecord.h"
#include "database/dimensions/WzDbDimensionImpl.h"
#include "database/dimensions/WzDbDimensionXData.h"
#include "database/dimensions/kinds/WzDbArcDimension.h"
#include "database/dimensions/kinds/WzDbDimensionKindsImpl.h"
#include "database/dimensions/kinds/WzDbRadialDimensionLarge.h"
#include "database/dimensions/kinds/WzDbRotatedDimension.h"
#include "database/dimensions/overrides/WzDimVarOverrides.h"
#include "database/filing/helpers/WzDbArrowheadBlocks.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/curves/WzDbLine.h"
#include "gi/WzGiDrawObjectForExplode.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/values/WzResBuf.h"

namespace dimension_save_conversion_test
{
constexpr int kR14 = 21, kR2004 = 25, kR2007 = 27, kR2010 = 29;

class DimensionSaveConversionTest : public dimension_test::DimensionDrawingTest
{
protected:
    WzSmartPtr<WzDbRotatedDimension> newDimension(const WzDbObjectId& style)
    {
        const WzSmartPtr<WzDbRotatedDimension> p = WzDbRotatedDimension::createObject();
        m_pDb->addObject(p.get(), m_pDb->modelSpaceBlockId());
        p->setDimensionStyle(style);
        return p;
    }
    // A dimension on the constraints' layer, which is hidden: taken only
    // when asked for.
    WzSmartPtr<WzDbRotatedDimension> newConstraint()
    {
        WzDbObjectId layer;
        {
            const WzSmartPtr<WzDbLayerTableRecord> pLayer = WzDbLayerTableRecord::createObject();
            pLayer->setName(WzString(u"*ADSK_CONSTRAINTS"));
            WzDbObjectPtr pTable = m_pDb->layerTableId().openOrThrow(WzDb::kForWrite);
            layer = checkedCast<WzDbSymbolTable>(pTable.get())->add(pLayer.get());
        }
        const WzSmartPtr<WzDbRotatedDimension> p = newDimension(m_pDb->firstDimStyleId());
        EXPECT_EQ(p->setLayer(layer, true, true), eOk);
        return p;
    }
    static WzDbDimensionImpl* rec(const WzDbDimension* p)
    {
        return static_cast<WzDbDimensionImpl*>(WzDbObjectImpl::getImpl(p));
    }
    static void save(WzDbDimension* p, int format, int version) { rec(p)->decomposeForSave(p, format, version); }
    static void load(WzDbDimension* p, int format, int version) { rec(p)->restoreAfterLoad(p, format, version); }
    // The items after the 1001 item of an application's entry.
    static std::vector<std::pair<int, double>> entry(const WzDbObject* p, const char16_t* pApp)
    {
        std::vector<std::pair<int, double>> out;
        const WzResBufPtr pChain = p->xData(WzString(pApp));
        for (WzResBufPtr q = pChain ? pChain->next() : WzResBufPtr(); q; q = q->next())
            out.emplace_back(q->typeCode(), q->typeCode() == 1040 ? q->doubleValue()
                                            : q->typeCode() == 1070 ? double(q->int16Value())
                                                                    : 0.0);
        return out;
    }
    static WzResBufPtr roundTrip(const WzDbObject* p)
    {
        WzDbObjectPtr pDictionary;
        if (p->extensionDictionary().isNull() ||
            p->extensionDictionary().openObject(pDictionary, WzDb::kForRead, false) != eOk)
            return WzResBufPtr();
        WzDbObjectId id;
        if (!checkedCast<WzDbDictionary>(pDictionary.get())->getAt(WzString(u"ACAD_XREC_ROUNDTRIP"), id))
            return WzResBufPtr();
        return checkedCast<WzDbXrecord>(id.openOrThrow(WzDb::kForRead).get())->dataChain();
    }
};

// R14 and older: arrows named by block handle become the named overrides
// (the block name without "_", upper case), DIMLUNIT/DIMFRAC give DIMUNIT
// and DIMATFIT/DIMTMOVE give DIMFIT; a load takes the units back.
TEST_F(DimensionSaveConversionTest, R14SavesNameArrowsAndWriteDimunitAndDimfit)
{
    const WzSmartPtr<WzDbRotatedDimension> p = newDimension(m_pDb->firstDimStyleId());
    p->setDimblk(getOrCreateArrowheadBlock(WzString(u"_Dot"), m_pDb.get()));
    // A second arrow whose override holds no handle stays as it is.
    const WzResBufPtr pOdd = WzResBuf::newStringBuffer(1000, WzString(u"odd"));
    setDimVarOverride(p.get(), 343, pOdd.get());
    p->setDimlunit(5);
    p->setDimfrac(2);
    p->setDimatfit(1);
    save(p.get(), 0, kR14);
    EXPECT_FALSE(getDimVarOverride(p.get(), 342));
    const WzResBufPtr pName = getDimVarOverride(p.get(), 5);
    ASSERT_TRUE(pName);
    EXPECT_EQ(pName->stringValue(), WzString(u"DOT"));
    ASSERT_TRUE(getDimVarOverride(p.get(), 343));
    EXPECT_FALSE(getDimVarOverride(p.get(), 6));
    const WzResBufPtr pUnit = getDimVarOverride(p.get(), 270);
    ASSERT_TRUE(pUnit);
    EXPECT_EQ(pUnit->int16Value(), 7);
    EXPECT_TRUE(getDimVarOverride(p.get(), 287));

    // Read back by an R14 load: DIMUNIT 7 is DIMLUNIT 5 with DIMFRAC 2.
    removeDimVarOverride(p.get(), 277);
    removeDimVarOverride(p.get(), 276);
    load(p.get(), 0, kR14);
    EXPECT_FALSE(getDimVarOverride(p.get(), 270));
    EXPECT_EQ(p->getDimlunit(), 5);
    EXPECT_EQ(p->getDimfrac(), 2);
}

// R2000 and R2004: each 2007 property that differs from the style gets its
// entry; the load of such a file turns them back into overrides.
TEST_F(DimensionSaveConversionTest, R2004SavesThe2007PropertiesThatDifferFromTheStyle)
{
    const WzSmartPtr<WzDbRotatedDimension> p = newDimension(m_pDb->firstDimStyleId());
    p->setDimfxlon(true);
    p->setDimfxl(2.5);
    p->setDimtfill(1);
    p->setSecondArrowFlipped(true);
    save(p.get(), 0, kR2004);
    using E = std::vector<std::pair<int, double>>;
    EXPECT_EQ(entry(p.get(), u"ACAD_DSTYLE_DIMEXT_ENABLED"), (E{{1070, 383}, {1070, 1}}));
    EXPECT_EQ(entry(p.get(), u"ACAD_DSTYLE_DIMEXT_LENGTH"), (E{{1070, 378}, {1040, 2.5}}));
    EXPECT_EQ(entry(p.get(), u"ACAD_DSTYLE_DIMTEXT_FILL"), (E{{1070, 376}, {1070, 1}}));
    EXPECT_EQ(entry(p.get(), u"ACAD_DSTYLE_DIMFLIPARROW_WHICH_SYMBOL"), (E{{1070, 386}, {1070, 2}}));
    // Equal to the style: nothing.
    EXPECT_TRUE(entry(p.get(), u"ACAD_DSTYLE_DIMJOGGED_JOGANGLE_SYMBOL").empty());
    EXPECT_TRUE(entry(p.get(), u"ACAD_DSTYLE_DIM_LINETYPE").empty());

    // The length alone, with fixed extension lines off, is not written.
    const WzSmartPtr<WzDbRotatedDimension> pOff = newDimension(m_pDb->firstDimStyleId());
    pOff->setDimfxl(2.5);
    save(pOff.get(), 0, kR2004);
    EXPECT_TRUE(entry(pOff.get(), u"ACAD_DSTYLE_DIMEXT_LENGTH").empty());

    // Loaded back as an R2004 drawing.
    removeDimVarOverride(p.get(), 290);
    removeDimVarOverride(p.get(), 69);
    rec(p.get())->m_flipArrow2 = false;
    load(p.get(), 0, kR2004);
    EXPECT_TRUE(p->getDimfxlon());
    EXPECT_EQ(p->getDimtfill(), 1);
    EXPECT_TRUE(p->isSecondArrowFlipped());
    EXPECT_TRUE(entry(p.get(), u"ACAD_DSTYLE_DIMEXT_ENABLED").empty());
}

// 2010: the strike-through codes go, an escaped backslash before K stays,
// and the full text waits in the round-trip record; an unedited text comes
// back on load, an edited one is kept.
TEST_F(DimensionSaveConversionTest, StrikeThroughCodesLeaveARoundTripRecordTheLoadTakesBack)
{
    const WzString full(u"A \\Kword\\k and \\\\K");
    const WzString shortened(u"A word and \\\\K");
    for (const bool edited : {false, true})
    {
        SCOPED_TRACE(edited ? "edited" : "unedited");
        const WzSmartPtr<WzDbRotatedDimension> p = newDimension(m_pDb->firstDimStyleId());
        p->setDimensionText(full);
        save(p.get(), 0, kR2010);
        EXPECT_EQ(p->dimensionText(), shortened);
        const WzResBufPtr pData = roundTrip(p.get());
        ASSERT_TRUE(pData);
        EXPECT_EQ(pData->stringValue(), WzString(u"ACAD_STRIKETHROUGH_RT"));
        ASSERT_TRUE(pData->next() && pData->next()->next());
        EXPECT_EQ(pData->next()->doubleValue(), dimensionTextWeight(shortened));
        EXPECT_EQ(pData->next()->next()->stringValue(), full);
        if (edited) p->setDimensionText(WzString(u"B"));
        load(p.get(), 0, kR2010);
        EXPECT_EQ(p->dimensionText(), edited ? WzString(u"B") : full);
        EXPECT_FALSE(roundTrip(p.get()));
    }
}

// 2007 and older: a constraint is saved invisible with "ISDYNAMIC", and the
// load makes it visible again without the record.
TEST_F(DimensionSaveConversionTest, AConstraintIsSavedHiddenAndLoadedVisible)
{
    const WzSmartPtr<WzDbRotatedDimension> p = newConstraint();
    save(p.get(), 0, kR2007);
    EXPECT_EQ(p->visibility(), 1);
    const WzResBufPtr pData = roundTrip(p.get());
    ASSERT_TRUE(pData && pData->next());
    EXPECT_EQ(pData->stringValue(), WzString(u"ISDYNAMIC"));
    EXPECT_EQ(pData->next()->int16Value(), 1);
    load(p.get(), 0, kR2007);
    EXPECT_EQ(p->visibility(), 0);
    EXPECT_FALSE(roundTrip(p.get()));

    // Not a constraint: nothing hidden, no record.
    const WzSmartPtr<WzDbRotatedDimension> pPlain = newDimension(m_pDb->firstDimStyleId());
    save(pPlain.get(), 0, kR2007);
    EXPECT_EQ(pPlain->visibility(), 0);
    EXPECT_FALSE(roundTrip(pPlain.get()));
}

// A constraint with strike-through text saved for 2007 keeps both in the
// one record, the full text first; the load takes both back.
TEST_F(DimensionSaveConversionTest, AConstraintsStrikeThroughTextSurvivesASaveFor2007)
{
    const WzString full(u"A \\Kword\\k");
    const WzSmartPtr<WzDbRotatedDimension> p = newConstraint();
    p->setDimensionText(full);
    save(p.get(), 0, kR2007);
    EXPECT_EQ(p->dimensionText(), WzString(u"A word"));
    EXPECT_EQ(p->visibility(), 1);
    std::vector<int> codes;
    for (WzResBufPtr q = roundTrip(p.get()); q; q = q->next()) codes.push_back(q->typeCode());
    EXPECT_EQ(codes, (std::vector<int>{102, 40, 1, 102, 70}));
    // A second save does not add the constraint's groups again.
    save(p.get(), 0, kR2007);
    codes.clear();
    for (WzResBufPtr q = roundTrip(p.get()); q; q = q->next()) codes.push_back(q->typeCode());
    EXPECT_EQ(codes, (std::vector<int>{102, 40, 1, 102, 70}));
    load(p.get(), 0, kR2007);
    EXPECT_EQ(p->dimensionText(), full);
    EXPECT_EQ(p->visibility(), 0);
    EXPECT_FALSE(roundTrip(p.get()));
}

// Stands for the graphics conveyor's explode: one line per drawable, and the
// kinds asked for.
std::vector<WzGiDrawObjectForExplode::Kind> g_explodeKinds;
class OneLineCollector : public WzGiDrawObjectForExplode
{
public:
    WzResult explodeEntity(WzGiDrawable*, WzArray<WzRxObjectPtr>& entities) override
    {
        entities.append(WzRxObjectPtr(WzDbLine::createObject().get()));
        return eOk;
    }
    static std::unique_ptr<WzGiDrawObjectForExplode> make(Kind kind, WzRxObject*, double)
    {
        g_explodeKinds.push_back(kind);
        return std::unique_ptr<WzGiDrawObjectForExplode>(new OneLineCollector());
    }
};

// The jogged radial and arc-length kinds, which R12 and R14 DXF records
// cannot hold, are saved for R12 and older, and for R14 and older DXF, as
// what they draw in their owner; a later save keeps them.
TEST_F(DimensionSaveConversionTest, JoggedRadialAndArcLengthBecomeWhatTheyDrawForOlderFiles)
{
    struct Case
    {
        int format, version;
        bool exploded;
    };
    const Case cases[] = {{0, 16, true}, {1, 16, true}, {1, kR14, true}, {0, kR14, false}, {1, 22, false}};
    WzGiDrawObjectForExplode::setFactory(&OneLineCollector::make);
    struct Reset
    {
        ~Reset() { WzGiDrawObjectForExplode::setFactory(nullptr); }
    } reset;
    const auto jogged = [this] {
        const WzSmartPtr<WzDbRadialDimensionLarge> p = WzDbRadialDimensionLarge::createObject();
        m_pDb->addObject(p.get(), m_pDb->modelSpaceBlockId());
        p->setDimensionStyle(m_pDb->firstDimStyleId());
        p->setCenter(WzGePoint3d(0, 0, 0));
        p->setChordPoint(WzGePoint3d(10, 0, 0));
        p->setCenterOverride(WzGePoint3d(5, 5, 0));
        p->setJogPoint(WzGePoint3d(7, 2, 0));
        return WzSmartPtr<WzDbDimension>(p.get());
    };
    const auto arc = [this] {
        const WzSmartPtr<WzDbArcDimension> p = WzDbArcDimension::createObject();
        m_pDb->addObject(p.get(), m_pDb->modelSpaceBlockId());
        p->setDimensionStyle(m_pDb->firstDimStyleId());
        auto* r = static_cast<WzDbArcDimensionImpl*>(WzDbObjectImpl::getImpl(p.get()));
        r->m_arcCenter = WzGePoint3d(0, 0, 0);
        r->m_extLine1Origin = WzGePoint3d(10, 0, 0);
        r->m_extLine2Origin = WzGePoint3d(0, 10, 0);
        p->setArcPoint(WzGePoint3d(9, 9, 0));
        return WzSmartPtr<WzDbDimension>(p.get());
    };
    const std::pair<const char*, std::function<WzSmartPtr<WzDbDimension>()>> kinds[] = {{"jogged", jogged},
                                                                                          {"arc", arc}};
    for (const auto& [name, make] : kinds)
        for (const Case& c : cases)
        {
            WzSmartPtr<WzDbDimension> p = make();
            SCOPED_TRACE(testing::Message() << name << " " << c.format << " " << c.version);
            const WzDbObjectId id = p->objectId();
            const auto count = [this] {
                int n = 0;
                const WzDbObjectPtr pSpace = m_pDb->modelSpaceBlockId().openOrThrow(WzDb::kForRead);
                for (WzDbObjectIteratorPtr it = checkedCast<WzDbBlockTableRecord>(pSpace.get())->newIterator(); !it->done();
                     it->step())
                {
                    WzDbObjectPtr pEntity;
                    if (it->objectId().openObject(pEntity, WzDb::kForRead, false) == eOk &&
                        dynamic_cast<const WzDbLine*>(pEntity.get()))
                        ++n;
                }
                return n;
            };
            const int before = count();
            g_explodeKinds.clear();
            save(p.get(), c.format, c.version);
            p = nullptr;
            EXPECT_EQ(id.isErased(), c.exploded);
            // The line takes the dimension's place; R12 gets R12's entities.
            EXPECT_EQ(count(), before + (c.exploded ? 1 : 0));
            if (c.exploded)
            {
                EXPECT_EQ(g_explodeKinds, (std::vector<WzGiDrawObjectForExplode::Kind>{
                                              c.version <= 16 ? WzGiDrawObjectForExplode::kAsR12
                                                              : WzGiDrawObjectForExplode::kPlain}));
            }
        }
}

// Text of a DWG before 2007, read 8-bit in the drawing's page, is decoded
// again in the page its text style's font needs; DXF and 2007 text and
// plain ASCII stay as read.
TEST_F(DimensionSaveConversionTest, OlderDwgTextIsDecodedInItsFontsCodePage)
{
    const WzSmartPtr<WzDbRotatedDimension> p = newDimension(m_pDb->firstDimStyleId());
    p->setDimensionText(WzString(u"12.5"));
    load(p.get(), 0, kR2004);
    EXPECT_EQ(p->dimensionText(), WzString(u"12.5"));
    // An empty text writes nothing 8-bit.
    p->setDimensionText(WzString());
    EXPECT_TRUE(rec(p.get())->legacyText(p.get()).isEmpty());
    // The round trip through the 8-bit form keeps a text of the page.
    p->setDimensionText(WzString(u"\u00e9t\u00e9 <>"));
    const WzString legacy = rec(p.get())->legacyText(p.get());
    EXPECT_EQ(legacy, WzString(u"\u00e9t\u00e9 <>"));
    // Outside a drawing there is no font to encode for: the text stands.
    const WzSmartPtr<WzDbRotatedDimension> pLoose = WzDbRotatedDimension::createObject();
    pLoose->setDimensionText(WzString(u"\u00e9t\u00e9"));
    EXPECT_EQ(rec(pLoose.get())->legacyText(pLoose.get()), WzString(u"\u00e9t\u00e9"));
}
} // namespace dimension_save_conversion_test
