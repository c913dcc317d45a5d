// Annotative texts drawn per viewport in paper space: a viewport entity
// draws them at the annotation scale it remembers (position and size of that
// scale's data), and a scale without data for the text draws nothing unless
// the paper layout shows every annotative object.

#include <gtest/gtest.h>

#include "../curves/CurveFixture.h"
#include "TextEntityFixture.h"
#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbViewport.h"
#include "database/symboltables/WzDbBlockTableRecord.h"

namespace text_scale_draw_test
{
using text_entity_test::TextEntityTest;

// A display pass of a chosen viewport entity.
class EntityViewportDraw : public curve_test::RecordingViewportDraw
{
public:
    WzDbObjectId viewportObjectId() const override { return viewportId; }
    WzDbObjectId viewportId;
};

class TextScaleDrawTest : public TextEntityTest
{
protected:
    void SetUp() override
    {
        TextEntityTest::SetUp();
        // Paper space current (switching layouts is not built yet).
        m_pImpl->setTileModeRaw(0);
        const WzSmartPtr<WzDbViewport> pViewport = WzDbViewport::createObject();
        WzDbObjectPtr pBlock = m_pDb->paperSpaceBlockId().openOrThrow(WzDb::kForWrite);
        m_viewport = static_cast<WzDbBlockTableRecord*>(pBlock.get())->appendEntity(pViewport.get());
    }
    void setViewportScale(const char16_t* name)
    {
        WzDbObjectPtr p = m_viewport.openOrThrow(WzDb::kForWrite);
        ASSERT_EQ(static_cast<WzDbViewport*>(p.get())->setAnnotationScale(scale(name).get()), eOk);
    }
    // An annotative text of height 2 at (1, 2) whose default data are at 1:1.
    WzDbTextPtr annotativeText()
    {
        const WzDbTextPtr p = newText();
        p->setTextString(WzString(u"abc"));
        p->setHeight(2.0);
        p->setPosition(WzGePoint3d(1.0, 2.0, 0.0));
        writeAnnotativeXData(p.get(), true);
        addScaleData(p.get(), u"1:1", true);
        return p;
    }
    std::vector<curve_test::Primitive> drawnIn(WzDbText* p)
    {
        EntityViewportDraw vd;
        vd.ctx.pDb = m_pDb.get();
        vd.viewportId = m_viewport;
        p->subViewportDraw(&vd);
        return vd.geometry_.prims;
    }
    WzDbObjectId m_viewport;
};

TEST_F(TextScaleDrawTest, AViewportEntityDrawsAtTheScaleItRemembers)
{
    setCurrentScale(u"1:1");
    const WzDbTextPtr p = annotativeText();
    const WzDbTextObjectContextDataPtr pHalf = addScaleData(p.get(), u"1:2", false);
    pHalf->setPosition(WzGePoint2d(10.0, 20.0));
    // At the drawing's current scale (the default data): the record.
    auto prims = drawnIn(p.get());
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_TRUE(prims[0].points[0].isEqualTo(WzGePoint3d(1.0, 2.0, 0.0)));
    EXPECT_EQ(prims[0].style.textSize(), 2.0);
    // The viewport's own scale 1:2: that data, twice the size.
    setViewportScale(u"1:2");
    prims = drawnIn(p.get());
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_TRUE(prims[0].points[0].isEqualTo(WzGePoint3d(10.0, 20.0, 0.0)));
    EXPECT_EQ(prims[0].style.textSize(), 4.0);
}

TEST_F(TextScaleDrawTest, AScaleWithoutDataDrawsOnlyWhenTheLayoutShowsAll)
{
    setCurrentScale(u"1:1");
    const WzDbTextPtr p = annotativeText();
    setViewportScale(u"1:2");
    EXPECT_TRUE(drawnIn(p.get()).empty());
    {
        // The paper layout, made here when the drawing has none yet.
        WzDbObjectPtr pBlock = m_pDb->paperSpaceBlockId().openOrThrow(WzDb::kForWrite);
        auto* pRecord = static_cast<WzDbBlockTableRecord*>(pBlock.get());
        WzDbObjectId layoutId = pRecord->getLayoutId();
        if (layoutId.isNull())
        {
            const WzSmartPtr<WzDbLayout> pNew = WzDbLayout::createObject();
            layoutId = m_pDb->addObject(pNew.get());
            pNew->setBlockTableRecordId(m_pDb->paperSpaceBlockId());
            pRecord->setLayoutId(layoutId);
        }
        WzDbObjectPtr pLayout = layoutId.openOrThrow(WzDb::kForWrite);
        static_cast<WzDbLayout*>(pLayout.get())->setAnnotationAllVisible(true);
    }
    const auto prims = drawnIn(p.get());
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_TRUE(prims[0].points[0].isEqualTo(WzGePoint3d(1.0, 2.0, 0.0)));
}
} // namespace text_scale_draw_test
