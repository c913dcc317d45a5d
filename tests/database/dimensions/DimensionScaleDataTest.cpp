// What annotative dimensions keep per annotation scale: with a scale of its
// own current, text rotation, arrow flips and the five fit variables live in
// that scale's data; with the default scale current, in the dimension too.

#include "../annotation/PerClassDataFixture.h"
#include "../curves/CurveFixture.h"

#include "database/annotation/WzDbDimensionObjectContextData.h"
#include "database/dimensions/kinds/WzDbDimensionKindsImpl.h"
#include "database/dimensions/kinds/WzDbRotatedDimension.h"
#include "database/dimensions/overrides/WzDimVarOverrides.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/header/WzSysVarErrors.h"
#include "runtime/values/WzResBuf.h"

namespace dimension_scale_data_test
{
class DimensionScaleDataTest : public per_class_data_test::PerClassDataTest
{
protected:
    // A rotated dimension with data for 1:1 (the default) and 1:2.
    WzSmartPtr<WzDbRotatedDimension> annotative()
    {
        const WzSmartPtr<WzDbRotatedDimension> p = resident<WzDbRotatedDimension>();
        p->setDimensionStyle(m_pDb->firstDimStyleId());
        for (const char16_t* name : {u"1:1", u"1:2"})
        {
            const WzDbAlignedDimensionObjectContextDataPtr pData = WzDbAlignedDimensionObjectContextData::createInstance();
            pData->copyContentsFrom(p.get());
            pData->setContext(scale(name).get());
            pData->setIsDefault(name[2] == u'1');
            WzDbContextDataSet* pSet = wzContextDataSet(p.get());
            const WzString collection(kWzAnnotationScalesCollection);
            if (!pSet->findCollection(collection))
                pSet->addCollection(std::make_unique<WzDbContextDataList>(collection));
            pSet->findCollection(collection)->add(pData.get());
            m_data.push_back(pData);
        }
        return p;
    }
    static WzDbDimensionImpl* rec(const WzDbDimension* p)
    {
        return static_cast<WzDbDimensionImpl*>(WzDbObjectImpl::getImpl(p));
    }
    std::vector<WzDbAlignedDimensionObjectContextDataPtr> m_data;
};

TEST_F(DimensionScaleDataTest, AScaleOfItsOwnKeepsItsValuesTheDefaultScaleSharesThem)
{
    const WzSmartPtr<WzDbRotatedDimension> p = annotative();
    setCurrentScale(u"1:2");
    p->setTextRotation(0.5);
    p->setSecondArrowFlipped(true);
    EXPECT_EQ(p->textRotation(), 0.5);
    EXPECT_TRUE(p->isSecondArrowFlipped());
    EXPECT_EQ(rec(p.get())->m_textRotation, 0.0);
    EXPECT_FALSE(rec(p.get())->m_flipArrow2);
    EXPECT_EQ(m_data[1]->textRotation(), 0.5);

    setCurrentScale(u"1:1");
    EXPECT_EQ(p->textRotation(), 0.0);
    EXPECT_FALSE(p->isSecondArrowFlipped());
    p->setTextRotation(0.25);
    EXPECT_EQ(rec(p.get())->m_textRotation, 0.25);
    EXPECT_EQ(m_data[0]->textRotation(), 0.25);
    EXPECT_EQ(m_data[1]->textRotation(), 0.5);
}

TEST_F(DimensionScaleDataTest, FitVariablesOfAScaleOfItsOwnLeaveTheOverridesAlone)
{
    const WzSmartPtr<WzDbRotatedDimension> p = annotative();
    setCurrentScale(u"1:2");
    p->setDimatfit(2);
    EXPECT_TRUE(m_data[1]->hasOverride(WzDbDimensionObjectContextDataImpl::kDimatfit));
    EXPECT_EQ(m_data[1]->dimatfit(), 2);
    EXPECT_FALSE(hasDimatfitOverride(p.get()));
    EXPECT_EQ(p->getDimatfit(), 2);
    // Refused with the context's bounds; nothing stored.
    try
    {
        p->setDimtmove(3);
        ADD_FAILURE() << "DIMTMOVE 3 was taken";
    }
    catch (const WzError_InvalidSysvarValue& error)
    {
        EXPECT_EQ(WzString(error.description()), WzString(u"Requires an integer between 0 and 2."));
    }
    EXPECT_FALSE(m_data[1]->hasOverride(WzDbDimensionObjectContextDataImpl::kDimtmove));

    setCurrentScale(u"1:1");
    EXPECT_EQ(p->getDimatfit(), 3);  // the style's
    p->setDimtix(1);
    EXPECT_TRUE(hasDimtixOverride(p.get()));
    EXPECT_TRUE(m_data[0]->dimtix());
    EXPECT_FALSE(m_data[1]->hasOverride(WzDbDimensionObjectContextDataImpl::kDimtix));
}

TEST_F(DimensionScaleDataTest, APlainDimensionUsesItsOwnFields)
{
    const WzSmartPtr<WzDbRotatedDimension> p = resident<WzDbRotatedDimension>();
    auto* r = rec(p.get());
    r->m_normal = WzGeVector3d(0, -0.6, 0.8);
    const WzGePoint3d world(3, -1, 2);
    p->setTextPosition(world);
    const WzGePoint3d back = p->textPosition();
    EXPECT_NEAR(back.distanceTo(world), 0.0, 1e-12);
    EXPECT_NE(r->m_elevation, 0.0);
    p->setFirstArrowFlipped(true);
    EXPECT_TRUE(r->m_flipArrow1);
    p->useSetTextPosition();
    EXPECT_FALSE(p->isUsingDefaultTextPosition());
    p->setDimtmove(1);
    EXPECT_TRUE(hasDimtmoveOverride(p.get()));
}
// A bag filer files the current scale's data: block, dimension line point
// (group 10), text rotation, arrow flips and text-position flag; reading the
// groups back stores them into that scale's data and leaves the fields.
TEST_F(DimensionScaleDataTest, ABagFilerFilesTheCurrentScalesData)
{
    const WzSmartPtr<WzDbRotatedDimension> p = annotative();
    rec(p.get())->m_definitionPoint = WzGePoint3d(1, 2, 0);
    m_data[1]->setDimLinePoint(WzGePoint3d(7, 8, 0));
    setCurrentScale(u"1:2");
    p->setTextRotation(0.5);
    p->setSecondArrowFlipped(true);
    p->useSetTextPosition();
    const auto groupsOf = [&](WzDbFiler::Kind kind) {
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.setKind(kind);
        p->writeDxfFields(&f);
        return f.groups();
    };
    const auto value = [](const WzArray<WzResBufPtr>& groups, int code) {
        for (const WzResBufPtr& g : groups)
            if (g->typeCode() == code) return g;
        return WzResBufPtr();
    };
    const WzArray<WzResBufPtr> bag = groupsOf(WzDbFiler::BagFiler);
    ASSERT_TRUE(value(bag, 10) && value(bag, 53) && value(bag, 75) && value(bag, 70));
    EXPECT_TRUE(value(bag, 10)->point3dValue<WzGePoint3d>().isEqualTo(WzGePoint3d(7, 8, 0)));
    EXPECT_EQ(value(bag, 75)->int16Value(), 1);
    EXPECT_EQ(value(bag, 70)->int16Value() & 128, 128);
    const WzArray<WzResBufPtr> file = groupsOf(WzDbFiler::FileFiler);
    ASSERT_TRUE(value(file, 10));
    EXPECT_TRUE(value(file, 10)->point3dValue<WzGePoint3d>().isEqualTo(WzGePoint3d(1, 2, 0)));
    EXPECT_FALSE(value(file, 53));
    // The dimension's own text stands at its home: no 128 (here no 70 at all).
    EXPECT_TRUE(!value(file, 70) || (value(file, 70)->int16Value() & 128) == 0);

    // Read back into a second dimension with the same scales.
    m_data.clear();
    const WzSmartPtr<WzDbRotatedDimension> q = annotative();
    WzDxfGroupFiler in;
    in.setDatabase(m_pDb.get());
    in.setKind(WzDbFiler::BagFiler);
    for (const WzResBufPtr& g : bag) in.append(g);
    in.rewind();
    ASSERT_EQ(q->readDxfFields(&in), eOk);
    EXPECT_NEAR(m_data[1]->textRotation(), 0.5, 1e-12);
    EXPECT_TRUE(m_data[1]->arrowSecondFlipped());
    EXPECT_FALSE(m_data[1]->useDefaultTextLocation());
    EXPECT_EQ(rec(q.get())->m_textRotation, 0.0);
    EXPECT_FALSE(rec(q.get())->m_flipArrow2);
    EXPECT_FALSE(rec(q.get())->m_userDefinedTextPosition);
}

// One scale's data become the dimension's: block, text place and rotation,
// flips, the dimension line point, and the fit variables the scale
// overrides as checked overrides.
TEST_F(DimensionScaleDataTest, ScaleDataAppliedBecomeTheDimensionsOwn)
{
    const WzSmartPtr<WzDbRotatedDimension> p = annotative();
    const WzDbAlignedDimensionObjectContextDataPtr& pData = m_data[1];
    pData->setDimLinePoint(WzGePoint3d(7, 8, 0));
    pData->setTextRotation(0.75);
    pData->setTextLocation(WzGePoint2d(3, 4));
    pData->setUseDefaultTextLocation(false);
    pData->setArrowFirstFlipped(true);
    pData->setDimatfit(1);
    pData->setOverride(WzDbDimensionObjectContextDataImpl::kDimatfit, true);
    rec(p.get())->applyContextData(p.get(), pData.get(), m_data[0].get());
    const WzDbDimensionImpl* r = rec(p.get());
    EXPECT_TRUE(r->m_definitionPoint.isEqualTo(WzGePoint3d(7, 8, 0)));
    EXPECT_EQ(r->m_textRotation, 0.75);
    EXPECT_EQ(r->m_textPosition.x, 3.0);
    EXPECT_EQ(r->m_textPosition.y, 4.0);
    EXPECT_TRUE(r->m_userDefinedTextPosition);
    EXPECT_TRUE(r->m_flipArrow1);
    EXPECT_EQ(r->m_dimBlockId, pData->dimensionBlockId());
    EXPECT_TRUE(hasDimatfitOverride(p.get()));
    EXPECT_FALSE(hasDimtmoveOverride(p.get()));
    // A refused value stops the copy with the variable's error.
    pData->setDimtmove(5);
    pData->setOverride(WzDbDimensionObjectContextDataImpl::kDimtmove, true);
    EXPECT_THROW(rec(p.get())->applyContextData(p.get(), pData.get(), nullptr), WzError_InvalidSysvarValue);
}
} // namespace dimension_scale_data_test
