// What annotative dimensions keep per annotation scale: with a scale of its
// own current, text rotation, arrow flips and the five fit variables live in
// that scale's data; with the default scale current, in the dimension too.

#include "../annotation/PerClassDataFixture.h"

#include "database/annotation/WzDbDimensionObjectContextData.h"
#include "database/dimensions/kinds/WzDbDimensionKindsImpl.h"
#include "database/dimensions/kinds/WzDbRotatedDimension.h"
#include "database/dimensions/overrides/WzDimVarOverrides.h"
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
} // namespace dimension_scale_data_test
