// The crossing of a line with what a drawable draws, kept farthest along the
// line's direction: squares, circles and arcs around the origin, directions
// of any length, geometry behind the origin, nesting that runs into itself.

#include "VectorizerFixture.h"

#include <cmath>

#include "graphics/vectorizer/WzGiDrawEntityForIntersection.h"

namespace vect_test
{
class LineIntersectionTest : public VectorizerTest
{
protected:
    WzGePoint3d meet(FakeDrawable& d, const WzGePoint3d& origin, const WzGeVector3d& direction)
    {
        return wzGiIntersectLineWithDrawable(&d, &context, origin, direction);
    }
    static void expectPoint(const WzGePoint3d& got, const WzGePoint3d& expected)
    {
        EXPECT_NEAR(got.x, expected.x, 1e-9);
        EXPECT_NEAR(got.y, expected.y, 1e-9);
        EXPECT_NEAR(got.z, expected.z, 1e-9);
    }
};

TEST_F(LineIntersectionTest, SquareAndCircleAroundTheOriginGiveTheFarCrossingForAnyDirectionLength)
{
    // The centre lies away from the world origin, so a result measured from the wrong point would
    // show.
    const WzGePoint3d o(3.0, -2.0, 1.0);
    FakeDrawable square;
    square.draw = [&](WzGiWorldDraw& wd) {
        // The first corner is repeated to close the square. A line through the centre then crosses
        // it once ahead and once behind, and only the crossing ahead is expected.
        const WzGePoint3d pts[5] = {o + WzGeVector3d(-1, -1, 0), o + WzGeVector3d(1, -1, 0), o + WzGeVector3d(1, 1, 0),
                                    o + WzGeVector3d(-1, 1, 0), o + WzGeVector3d(-1, -1, 0)};
        wd.geometry().polyline(5, pts);
    };
    FakeDrawable circle;
    circle.draw = [&](WzGiWorldDraw& wd) { wd.geometry().circle(o, 1.0, WzGeVector3d(0, 0, 1)); };
    // Lengths 2 and 0.25 must still give points at distance 1, so the length of the direction may
    // not scale the result. Direction (3, 4) meets the top edge at y = 1, where x = 3/4 = 0.75,
    // and meets the unit circle at (3/5, 4/5) = (0.6, 0.8).
    struct Case
    {
        WzGeVector3d direction;
        WzGePoint3d square, circle;
    } cases[] = {
        {WzGeVector3d(1, 0, 0), o + WzGeVector3d(1, 0, 0), o + WzGeVector3d(1, 0, 0)},
        {WzGeVector3d(2, 0, 0), o + WzGeVector3d(1, 0, 0), o + WzGeVector3d(1, 0, 0)},
        {WzGeVector3d(0, -0.25, 0), o + WzGeVector3d(0, -1, 0), o + WzGeVector3d(0, -1, 0)},
        {WzGeVector3d(3, 4, 0), o + WzGeVector3d(0.75, 1, 0), o + WzGeVector3d(0.6, 0.8, 0)},
    };
    for (const Case& k : cases)
    {
        // The sum names the failing case, as it differs for each: 1, 2, -2.5 and 43.
        SCOPED_TRACE(k.direction.x + 10 * k.direction.y);
        expectPoint(meet(square, o, k.direction), k.square);
        expectPoint(meet(circle, o, k.direction), k.circle);
    }
}

TEST_F(LineIntersectionTest, GeometryBehindTheOriginOrMissingGivesTheOrigin)
{
    const WzGePoint3d o(0.0, 0.0, 0.0);
    FakeDrawable behind;
    behind.draw = [](WzGiWorldDraw& wd) {
        // The line of the x axis meets the segment at x = -5 and the circle at x = -10 and -8, all
        // behind the origin.
        const WzGePoint3d pts[2] = {WzGePoint3d(-5, -1, 0), WzGePoint3d(-5, 1, 0)};
        wd.geometry().polyline(2, pts);
        wd.geometry().circle(WzGePoint3d(-9, 0, 0), 1.0, WzGeVector3d(0, 0, 1));
    };
    FakeDrawable nothing;
    FakeDrawable aside;  // an arc whose circle the line crosses, but not the arc
    aside.draw = [](WzGiWorldDraw& wd) {
        // The arc starts at angle 1.571 and sweeps 1, so it ends at 2.571, short of the 3.142
        // where the line meets the circle at (4, 0). The other crossing, (6, 0), is at angle 0.
        wd.geometry().circularArc(WzGePoint3d(5, 0, 0), 1.0, WzGeVector3d(0, 0, 1), WzGeVector3d(0, 1, 0), 1.0);
    };
    expectPoint(meet(behind, o, WzGeVector3d(1, 0, 0)), o);
    expectPoint(meet(nothing, o, WzGeVector3d(1, 0, 0)), o);
    expectPoint(meet(aside, o, WzGeVector3d(1, 0, 0)), o);
    // The same arc swept the other way does reach the line at (4, 0).
    FakeDrawable across;
    across.draw = [](WzGiWorldDraw& wd) {
        // With a sweep of 2 the arc ends at 3.571 and so passes 3.142.
        wd.geometry().circularArc(WzGePoint3d(5, 0, 0), 1.0, WzGeVector3d(0, 0, 1), WzGeVector3d(0, 1, 0), 2.0);
    };
    expectPoint(meet(across, o, WzGeVector3d(1, 0, 0)), WzGePoint3d(4, 0, 0));
    // A zero direction has nothing in front of the origin.
    expectPoint(meet(behind, WzGePoint3d(-10, 0, 0), WzGeVector3d(0, 0, 0)), WzGePoint3d(-10, 0, 0));
}

TEST_F(LineIntersectionTest, NestedDrawablesCountAndADrawableInsideItselfEnds)
{
    FakeDrawable line;
    line.draw = [](WzGiWorldDraw& wd) {
        const WzGePoint3d pts[2] = {WzGePoint3d(2, -1, 0), WzGePoint3d(2, 1, 0)};
        wd.geometry().polyline(2, pts);
    };
    FakeDrawable self;
    int drawn = 0;
    self.draw = [&](WzGiWorldDraw& wd) {
        ++drawn;
        wd.geometry().pushModelTransform(WzGeMatrix3d::translation(WzGeVector3d(1, 0, 0)));
        wd.geometry().draw(&line);
        wd.geometry().draw(&self);
        wd.geometry().popModelTransform();
    };
    // The line at x = 2 is moved by 1 to x = 3. A second round through the drawable would move it
    // to x = 4, which is farther and would win.
    expectPoint(meet(self, WzGePoint3d::kOrigin, WzGeVector3d(1, 0, 0)), WzGePoint3d(3, 0, 0));
    EXPECT_EQ(drawn, 1);
}
} // namespace vect_test
