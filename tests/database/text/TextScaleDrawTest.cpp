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
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "runtime/values/WzResBuf.h"

namespace text_scale_draw_test
{
using text_entity_test::kEntityPi;
using text_entity_test::TextEntityTest;
using wztest::narrow;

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
    // The drawing's own current scale: in paper space the variable by name
    // would go to the active viewport.
    void setCurrentScale(const char16_t* name) { m_pDb->storeCANNOSCALE(scale(name).get()); }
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
TEST_F(TextScaleDrawTest, AnAnnotativeTextLeavesDisplaysToTheViewportsButDrawsForExtents)
{
    setCurrentScale(u"1:1");
    const WzDbTextPtr annotative = annotativeText();
    const WzDbTextPtr plain = newText();
    plain->setTextString(WzString(u"abc"));
    plain->setHeight(2.0);
    struct Case
    {
        WzDbText* text;
        WzGiRegenType regen;
        bool done;
    } cases[] = {{annotative.get(), kWzGiStandardDisplay, false}, {annotative.get(), kWzGiForProxyGraphics, false},
                 {annotative.get(), kWzGiForExtents, true},       {plain.get(), kWzGiStandardDisplay, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.regen));
        curve_test::RecordingWorldDraw wd;
        wd.ctx.pDb = m_pDb.get();
        wd.regen = c.regen;
        EXPECT_EQ(c.text->subWorldDraw(&wd), c.done);
        EXPECT_EQ(wd.geometry_.prims.size(), c.done ? 1u : 0u);
    }
}

TEST_F(TextScaleDrawTest, APaperOrientedTextTurnsBackAboutItsAlignmentPoint)
{
    // Model space: a centred text turned by 30 degrees about its alignment
    // point A = (10, 5) from the position P = (6, 3).
    m_pImpl->setTileModeRaw(1);
    setCurrentScale(u"1:1");
    const WzDbTextPtr p = annotativeText();
    p->setHorizontalMode(1);
    p->setAlignmentPoint(WzGePoint3d(10.0, 5.0, 0.0));
    p->setPosition(WzGePoint3d(6.0, 3.0, 0.0));
    const double turn = kEntityPi / 6.0;
    p->setRotation(turn);
    registerRegApp(m_pDb.get(), WzString(u"AcadAnnoPO"));
    for (const int flag : {0, 1})
    {
        SCOPED_TRACE(flag);
        WzResBufPtr pXData = WzResBuf::newStringBuffer(1001, WzString(u"AcadAnnoPO"));
        pXData->setNextBuffer(WzResBuf::newInt16Buffer(1070, std::int16_t(flag)).get());
        p->setXData(pXData.get());
        curve_test::RecordingViewportDraw vd;
        vd.ctx.pDb = m_pDb.get();
        p->subViewportDraw(&vd);
        const auto& prims = vd.geometry_.prims;
        ASSERT_EQ(prims.size(), 1u);
        if (flag == 0)
        {
            // Drawn as placed.
            EXPECT_TRUE(prims[0].points[0].isEqualTo(WzGePoint3d(6.0, 3.0, 0.0)));
            EXPECT_NEAR(prims[0].direction.x, std::cos(turn), 1e-12);
            EXPECT_NEAR(prims[0].direction.y, std::sin(turn), 1e-12);
            continue;
        }
        // A minus (A - P) turned back by 30 degrees; unrotated, flat on the screen.
        const double dx = 4.0, dy = 2.0, c = std::cos(-turn), s = std::sin(-turn);
        EXPECT_NEAR(prims[0].points[0].x, 10.0 - (dx * c - dy * s), 1e-12);
        EXPECT_NEAR(prims[0].points[0].y, 5.0 - (dx * s + dy * c), 1e-12);
        EXPECT_TRUE(prims[0].direction.isEqualTo(WzGeVector3d(1.0, 0.0, 0.0)));
        EXPECT_TRUE(prims[0].normal.isEqualTo(WzGeVector3d(0.0, 0.0, 1.0)));
        // The distance to the alignment point is kept.
        EXPECT_NEAR(prims[0].points[0].distanceTo(WzGePoint3d(10.0, 5.0, 0.0)), std::hypot(dx, dy), 1e-12);
    }
}

TEST_F(TextScaleDrawTest, AShapeFileStyleIsReplacedByTheFirstTextStyle)
{
    const WzDbTextPtr p = newText();
    p->setTextString(WzString(u"abc"));
    p->setHeight(2.0);
    const WzDbObjectPtr pShapeObject =
        checkedCast<WzDbObject>(wzDbClassDesc(WzDbClass::AcDbTextStyleTableRecord)->createObject().get());
    checkedCast<WzDbTextStyleTableRecord>(pShapeObject.get())->setIsShapeFile(true);
    const WzDbObjectId shapes = addSymbolRecord(m_pDb->textStyleTableId(), checkedCast<WzDbSymbolTableRecord>(pShapeObject.get()).get(), WzString(u"shapes"));
    ASSERT_FALSE(shapes.isNull());
    p->setTextStyle(shapes);
    curve_test::RecordingWorldDraw wd;
    wd.ctx.pDb = m_pDb.get();
    p->subWorldDraw(&wd);
    ASSERT_EQ(wd.geometry_.prims.size(), 1u);
    EXPECT_EQ(narrow(wd.geometry_.prims[0].style.styleName()), narrow(symbolRecordName(m_pDb->firstTextStyleId())));
    EXPECT_EQ(p->textStyle(), shapes);
}
} // namespace text_scale_draw_test
