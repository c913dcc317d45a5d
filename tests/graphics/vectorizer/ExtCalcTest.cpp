// Extents by drawing: boxes of what hand-made drawables draw, explicit
// extents that stop the drawing, layers that do not hide anything, and
// drawables that insert themselves.

#include "VectorizerFixture.h"

#include "graphics/vectorizer/WzGiExtCalc.h"

namespace vect_test
{
class ExtCalcTest : public VectorizerTest
{
protected:
    static void expectBox(const WzGeExtents3d& e, const WzGePoint3d& lo, const WzGePoint3d& hi)
    {
        EXPECT_NEAR(e.minPoint().x, lo.x, 1e-9);
        EXPECT_NEAR(e.minPoint().y, lo.y, 1e-9);
        EXPECT_NEAR(e.minPoint().z, lo.z, 1e-9);
        EXPECT_NEAR(e.maxPoint().x, hi.x, 1e-9);
        EXPECT_NEAR(e.maxPoint().y, hi.y, 1e-9);
        EXPECT_NEAR(e.maxPoint().z, hi.z, 1e-9);
    }
};

TEST_F(ExtCalcTest, BoxOfWhatIsDrawnWithThicknessAndNesting)
{
    // A circle in a tilted plane with thickness, and a block reference moving a line.
    FakeLayer& off = layer(1, "L1");
    off.off = true;
    off.frozen = true;
    FakeDrawable circle;
    circle.attributes = [&](WzGiSubEntityTraits& t) {
        t.setLayer(id(1));
        t.setThickness(2.0);
    };
    circle.draw = [](WzGiWorldDraw& wd) { wd.geometry().circle(WzGePoint3d(1, 2, 3), 2.0, WzGeVector3d(1, 0, 0)); };
    FakeDrawable line = VectorizerTest::line(id(1));
    FakeDrawable block;
    block.flags = 0x5;
    block.draw = [&](WzGiWorldDraw& wd) {
        wd.geometry().pushModelTransform(WzGeMatrix3d::translation(WzGeVector3d(0, 0, -10)));
        wd.geometry().draw(&line);
        wd.geometry().popModelTransform();
    };
    WzGiExtCalc calc;
    calc.setContext(&context);
    EXPECT_EQ(calc.regenType(), kWzGiForExtents);
    WzGeExtents3d box;
    EXPECT_FALSE(calc.getExtents(box));
    calc.draw(&circle);
    ASSERT_TRUE(calc.getExtents(box));
    // The circle spans y and z by its radius; the thickness sweeps x by 2.
    expectBox(box, WzGePoint3d(1, 0, 1), WzGePoint3d(3, 4, 5));
    calc.draw(&block);
    ASSERT_TRUE(calc.getExtents(box));
    // The line (1,2,3)-(4,6,3) moved down by 10; the layer is off and
    // frozen, yet everything counts.
    expectBox(box, WzGePoint3d(1, 0, -7), WzGePoint3d(4, 6, 5));
    WzGiForObliqueExtCalc oblique;
    EXPECT_EQ(oblique.regenType(), kWzGiObliqueExtentsCalc);
}

TEST_F(ExtCalcTest, ExplicitExtentsStopTheDrawableButNotTheNextOne)
{
    int after = 0;
    FakeDrawable known;
    known.draw = [&](WzGiWorldDraw& wd) {
        wd.geometry().setExtents(WzGeExtents3d(WzGePoint3d(-1, -2, -3), WzGePoint3d(1, 2, 3)));
        EXPECT_TRUE(wd.regenAbort());
        // Drawing on after the box is known adds nothing.
        wd.geometry().circle(WzGePoint3d(100, 100, 100), 1.0, WzGeVector3d(0, 0, 1));
        ++after;
    };
    FakeDrawable line = VectorizerTest::line(WzDbObjectId());
    WzGiExtCalc calc;
    calc.draw(&known);
    EXPECT_FALSE(calc.regenAbort());
    calc.draw(&line);
    WzGeExtents3d box;
    ASSERT_TRUE(calc.getExtents(box));
    expectBox(box, WzGePoint3d(-1, -2, -3), WzGePoint3d(4, 6, 3));
    EXPECT_EQ(after, 1);
}

TEST_F(ExtCalcTest, SelfInsertingDrawableEnds)
{
    FakeDrawable self;
    self.ident = id(3);
    self.draw = [&](WzGiWorldDraw& wd) {
        const WzGePoint3d p[2] = {WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 1)};
        wd.geometry().polyline(2, p);
        wd.geometry().draw(&self);
    };
    WzGiExtCalc calc;
    calc.draw(&self);
    EXPECT_EQ(self.drawn, 1);
    EXPECT_EQ(calc.skippedCycles(), 1u);
    WzGeExtents3d box;
    ASSERT_TRUE(calc.getExtents(box));
    expectBox(box, WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 1));
}
} // namespace vect_test
