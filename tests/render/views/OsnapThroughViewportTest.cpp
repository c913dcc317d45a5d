// Point references whose path runs through a paper-space viewport: the
// model-space point lands where the viewport's view shows it on paper.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "database/blockref/WzDbBlockReference.h"
#include "database/curves/WzDbLine.h"
#include "database/layouts/WzDbViewport.h"
#include "database/leaders/WzDbDimAssoc.h"
#include "database/leaders/WzDbOsnapPointEval.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "geometry/base/WzGeScale3d.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "runtime/errors/WzError.h"
#include "tests/render/dbcontext/DbContextFixture.h"

namespace osnap_viewport_test
{
// These tests build a drawing in memory, put a viewport in paper space and geometry in model
// space, and ask evaluatePoint for the snap point of a reference that leads through both. The
// fixture's helpers do the building. Each returns the object id of what it appended, and refTo
// strings those ids into a path from the viewport inward to the entity. The expected paper point
// comes from plain arithmetic, either in paperPointOf or written out in the test, so viewport code
// is not checked against itself. Every test adds an overall viewport to the layout before the
// viewport it looks through.
class OsnapThroughViewportTest : public DbContextEngineTest
{
protected:
    // The block is opened for write just for this call, and a block that cannot be opened throws,
    // so a test does not go on with a null id.
    static WzDbObjectId append(const WzDbObjectId& block, WzDbEntity* pEntity)
    {
        WzDbObjectPtr p = block.openOrThrow(WzDb::kForWrite);
        return static_cast<WzDbBlockTableRecord*>(p.get())->appendEntity(pEntity);
    }
    static WzDbObjectId addLine(const WzDbObjectId& block, const WzGePoint3d& a, const WzGePoint3d& b)
    {
        const auto p = WzDbLine::createObject();
        p->setStartPoint(a);
        p->setEndPoint(b);
        return append(block, p.get());
    }
    // A paper viewport looking straight down at model space.
    static WzDbObjectId addViewport(WzDbDatabase* pDb, const WzGePoint3d& centre, double width, double height,
                                    const WzGePoint3d& target, const WzGePoint2d& viewCentre, double viewHeight)
    {
        const auto p = WzDbViewport::createObject();
        p->setCenterPoint(centre);
        p->setWidth(width);
        p->setHeight(height);
        p->setViewDirection(WzGeVector3d(0, 0, 1));
        p->setViewTarget(target);
        p->setViewCenter(viewCentre);
        p->setViewHeight(viewHeight);
        return append(pDb->paperSpaceBlockId(), p.get());
    }
    // The order of ids is the order of nesting, outermost first: the viewport, then a block
    // reference if there is one, then the curve whose point is wanted. The mode is a plain int so
    // that tests can loop over several snap modes.
    static WzDbOsnapPointRef refTo(std::initializer_list<WzDbObjectId> ids, int mode)
    {
        WzDbOsnapPointRef ref;
        ref.osnapMode = mode;
        for (const WzDbObjectId& id : ids) ref.mainPath.ids.append(id);
        return ref;
    }
};

// Where a model point shows on paper in a plan view: the view centre (taken
// from the target) sits at the viewport's centre, scaled by paper height over
// view height.
WzGePoint2d paperPointOf(const WzGePoint3d& model, const WzGePoint3d& centre, double height,
                         const WzGePoint3d& target, const WzGePoint2d& viewCentre, double viewHeight)
{
    // Height alone gives the scale; the width does not enter. With height 2 and view height 8, s
    // is 0.25, so the model point (21, 11) seen with view centre (20, 10) and centre (6, 5) shows
    // at 6 + 0.25 * 1 = 6.25 and 5 + 0.25 * 1 = 5.25. The view height divides, so it must not be
    // zero.
    const double s = height / viewHeight;
    return {centre.x + s * (model.x - target.x - viewCentre.x), centre.y + s * (model.y - target.y - viewCentre.y)};
}

TEST_F(OsnapThroughViewportTest, AModelPointLandsWhereTheViewportShowsIt)
{
    const WzDbDatabasePtr db = newDatabase();
    ASSERT_TRUE(db);
    // The layout's overall viewport comes first.
    addViewport(db.get(), {5, 4, 0}, 10, 8, {0, 0, 0}, {5, 4}, 8);
    // The rows separate the terms of the formula: a pure scale with a view centre, then a target
    // and view centre that both shift the point, then a width ten times the height, which would
    // show up at once if the scale were taken from the width.
    const struct
    {
        const char* name;
        WzGePoint3d centre;
        double width, height;
        WzGePoint3d target;
        WzGePoint2d viewCentre;
        double viewHeight;
    } cases[] = {
        {"scale 1/4, target at the origin", {6, 5, 0}, 4, 2, {0, 0, 0}, {20, 10}, 8},
        {"scale 2, target and view centre off", {3, 2, 0}, 3, 3, {7, -3, 0}, {-1.5, 2}, 1.5},
        {"wide viewport, scale 1", {12, 9, 0}, 10, 1, {100, 50, 0}, {0, 0}, 1},
    };
    // The mid point is worked out by hand from a and b: (18 + 24) / 2 = 21 and (9 + 13) / 2 = 11.
    // It has to be changed along with them.
    const WzGePoint3d a(18, 9, 0), b(24, 13, 0), mid(21, 11, 0);
    const WzDbObjectId line = addLine(db->modelSpaceBlockId(), a, b);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Viewports of earlier rows stay in the paper space. That does not disturb later rows,
        // because the path names the viewport to go through by its id.
        const WzDbObjectId vp =
            addViewport(db.get(), c.centre, c.width, c.height, c.target, c.viewCentre, c.viewHeight);
        // Two snap modes on the same line tell a wrong transform from a wrong choice of point. In
        // the second row the mid point goes to 3 + 2 * (21 - 7 + 1.5) = 34 and 2 + 2 * (11 + 3 -
        // 2) = 26, far outside a viewport 3 units wide, so the result must not be clipped to the
        // viewport's border.
        for (const auto& [mode, model] : {std::pair{int(WzDbOsnapPointRef::kMid), mid},
                                          std::pair{int(WzDbOsnapPointRef::kStart), a}})
        {
            WzGePoint3d out;
            // A failed evaluation ends the test here, since the coordinates compared below would
            // mean nothing.
            ASSERT_EQ(evaluatePoint(refTo({vp, line}, mode), out), eOk);
            const WzGePoint2d expected =
                paperPointOf(model, c.centre, c.height, c.target, c.viewCentre, c.viewHeight);
            EXPECT_NEAR(out.x, expected.x, 1e-9) << mode;
            EXPECT_NEAR(out.y, expected.y, 1e-9) << mode;
        }
    }
}

TEST_F(OsnapThroughViewportTest, ABlockReferenceInsideTheViewportAppliesFirst)
{
    const WzDbDatabasePtr db = newDatabase();
    ASSERT_TRUE(db);
    addViewport(db.get(), {5, 4, 0}, 10, 8, {0, 0, 0}, {5, 4}, 8);
    // The scale is 2 / 4 = 0.5 and the view centre is (10, 10), which is also where the line's mid
    // point would go if the reference's scale of 2 were dropped: 9 + 1 = 10 instead of 9 + 2 * 1 =
    // 11.
    const WzDbObjectId vp = addViewport(db.get(), {4, 3, 0}, 4, 2, {0, 0, 0}, {10, 10}, 4);
    WzDbObjectId block;
    {
        // The record has to be in the block table before the line is appended, because addLine
        // opens the block through the id that add returns. The inner scope lets go of the table
        // and the new record before that.
        const auto pBlock = WzDbBlockTableRecord::createObject();
        pBlock->setName(WzString(u"B"));
        const WzDbObjectPtr pTable = db->blockTableId().open(WzDb::kForWrite);
        block = checkedCast<WzDbSymbolTable>(pTable.get())->add(pBlock.get());
    }
    const WzDbObjectId line = addLine(block, {0, 0, 0}, {2, 2, 0});
    const auto pRef = WzDbBlockReference::createObject();
    pRef->setBlockTableRecord(block);
    pRef->setPosition({9, 9, 0});
    pRef->setScaleFactors(WzGeScale3d(2.0));
    const WzDbObjectId ref = append(db->modelSpaceBlockId(), pRef.get());
    WzGePoint3d out;
    // The path is walked from the inside out: the line's mid point through the reference into
    // model space, then through the viewport onto paper. The result is 4 + 0.5 * (11 - 10) = 4.5
    // and 3 + 0.5 * (11 - 10) = 3.5.
    ASSERT_EQ(evaluatePoint(refTo({vp, ref, line}, WzDbOsnapPointRef::kMid), out), eOk);
    // The mid point (1, 1) is (11, 11) in model space.
    const WzGePoint2d expected = paperPointOf({11, 11, 0}, {4, 3, 0}, 2, {0, 0, 0}, {10, 10}, 4);
    EXPECT_NEAR(out.x, expected.x, 1e-9);
    EXPECT_NEAR(out.y, expected.y, 1e-9);
}

TEST_F(OsnapThroughViewportTest, ALiveViewWithoutTheOverallViewsAnswersErased)
{
    const WzDbDatabasePtr db = newDatabase();
    ASSERT_TRUE(db);
    addViewport(db.get(), {5, 4, 0}, 10, 8, {0, 0, 0}, {5, 4}, 8);
    const WzDbObjectId vp = addViewport(db.get(), {4, 3, 0}, 4, 2, {0, 0, 0}, {0, 0}, 4);
    const WzDbObjectId line = addLine(db->modelSpaceBlockId(), {0, 0, 0}, {2, 2, 0});
    // The viewport is drawn, the layout's overall viewport is not: there is
    // no paper view to carry the point to.
    const WzSmartPtr<WzGsViewImpl> pView = WzRxObjectImpl<WzGsViewImpl>::createObject();
    {
        // Only the viewport on the path gets a view. The scope ends before the evaluation, so the
        // viewport is not still held open by the test when the path is resolved.
        WzDbObjectPtr p = vp.openOrThrow(WzDb::kForRead);
        static_cast<WzDbViewport*>(p.get())->setGsView(pView.get());
    }
    WzGePoint3d out(1, 2, 3);
    EXPECT_EQ(evaluatePoint(refTo({vp, line}, WzDbOsnapPointRef::kMid), out), eObjectWasErased);
    WzDbObjectPtr p = vp.openOrThrow(WzDb::kForRead);
    // The view is taken off the viewport while pView still holds it. pView is declared after db
    // and so is released first, and the viewport would otherwise enter the database's teardown
    // with a view attached.
    static_cast<WzDbViewport*>(p.get())->setGsView(nullptr);
}
// Viewports a file may hold whatever the setters refuse: each point through
// them is finite, or the reference answers 88; nothing hangs.
TEST_F(OsnapThroughViewportTest, OddViewportsGiveAFinitePointOrErased)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const WzDbDatabasePtr db = newDatabase();
    ASSERT_TRUE(db);
    addViewport(db.get(), {5, 4, 0}, 10, 8, {0, 0, 0}, {5, 4}, 8);
    const WzDbObjectId line = addLine(db->modelSpaceBlockId(), {18, 9, 0}, {24, 13, 0});
    const struct
    {
        const char* name;
        // Each function changes one group of properties on a viewport that is otherwise good, so a
        // failure points at that group. The two size rows push the quotient of height and view
        // height out of the range of a double: 1e-50 / 1e300 underflows to zero and 1e300 / 1e-50
        // overflows to infinity.
        std::function<void(WzDbViewport*)> spoil;
    } cases[] = {
        {"centre not a number", [&](WzDbViewport* p) { p->setCenterPoint({nan, 2, 0}); }},
        {"centre infinite", [&](WzDbViewport* p) { p->setCenterPoint({inf, -inf, 0}); }},
        {"target not a number", [&](WzDbViewport* p) { p->setViewTarget({0, nan, 0}); }},
        {"zero view direction", [&](WzDbViewport* p) { p->setViewDirection({0, 0, 0}); }},
        {"view direction not a number", [&](WzDbViewport* p) { p->setViewDirection({nan, 0, 1}); }},
        {"view direction infinite", [&](WzDbViewport* p) { p->setViewDirection({inf, 0, 0}); }},
        {"twist not a number", [&](WzDbViewport* p) { p->setTwistAngle(nan); }},
        {"twist 1e300", [&](WzDbViewport* p) { p->setTwistAngle(1e300); }},
        {"view centre not a number", [&](WzDbViewport* p) { p->setViewCenter({nan, nan}); }},
        {"smallest size, huge view", [&](WzDbViewport* p) { p->setWidth(1e-50); p->setHeight(1e-50); p->setViewHeight(1e300); }},
        {"huge size, smallest view", [&](WzDbViewport* p) { p->setWidth(1e300); p->setHeight(1e300); p->setViewHeight(1e-50); }},
        {"perspective, lens 0", [&](WzDbViewport* p) { p->setPerspectiveOn(); p->setLensLength(0.0); }},
        {"perspective, lens negative", [&](WzDbViewport* p) { p->setPerspectiveOn(); p->setLensLength(-50.0); }},
        {"perspective, lens not a number", [&](WzDbViewport* p) { p->setPerspectiveOn(); p->setLensLength(nan); }},
        {"perspective, point at the eye", [&](WzDbViewport* p) {
             // The target plus the view direction (0, 0, 1) is (21, 11, 0), which is the line's
             // mid point, so a perspective division there has a depth of zero. The start point
             // (18, 9, 0) lies in the same plane at zero depth but off the axis.
             p->setPerspectiveOn();
             p->setLensLength(50.0);
             p->setViewTarget({21, 11, -1});
         }},
        {"front and back clip not numbers", [&](WzDbViewport* p) {
             p->setFrontClipOn();
             p->setBackClipOn();
             p->setFrontClipDistance(nan);
             p->setBackClipDistance(-inf);
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const WzDbObjectId vp = addViewport(db.get(), {6, 5, 0}, 4, 2, {0, 0, 0}, {20, 10}, 8);
        {
            // The odd values go in after the viewport has been appended in a good state, and the
            // viewport is let go of before the path is resolved through it.
            WzDbObjectPtr p = vp.openOrThrow(WzDb::kForWrite);
            c.spoil(static_cast<WzDbViewport*>(p.get()));
        }
        for (const int mode : {int(WzDbOsnapPointRef::kMid), int(WzDbOsnapPointRef::kStart)})
        {
            WzGePoint3d out(1, 2, 3);
            const WzResult r = evaluatePoint(refTo({vp, line}, mode), out);
            // Which of the two answers a row gives is left open, because it depends on whether the
            // setter took the value. Any other error code fails.
            EXPECT_TRUE(r == eOk || r == eObjectWasErased) << r;
            if (r == eOk)
            {
                // Checked for success only: with the erased answer, the coordinates carry no
                // promise. The z value is checked too, though the other tests compare just x and
                // y.
                EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z))
                    << out.x << " " << out.y << " " << out.z;
            }
        }
    }
}

// Turned and tilted views against forms that need no view code. The view
// centre is given in the turned display axes: a point p shows at
// centre + s (R (p - target) - viewCentre) with R the turn. So a half turn
// mirrors p - target, a whole turn changes nothing, any turn keeps the
// distance to where the target shows, and every point on one line of sight
// lands on one paper point.
TEST_F(OsnapThroughViewportTest, TurnedAndTiltedViewsKeepTheirGeometry)
{
    const double pi = 3.14159265358979323846;
    const WzDbDatabasePtr db = newDatabase();
    ASSERT_TRUE(db);
    addViewport(db.get(), {5, 4, 0}, 10, 8, {0, 0, 0}, {5, 4}, 8);
    const WzGePoint3d centre(6, 5, 0), target(0, 0, 0);
    const WzGePoint2d viewCentre(20, 10);
    const double s = 2.0 / 8.0;
    const WzGePoint3d a(18, 9, 0), b(24, 13, 0), mid(21, 11, 0);
    const WzDbObjectId line = addLine(db->modelSpaceBlockId(), a, b);
    // Each call adds a fresh viewport, so a twist or direction does not carry over from one call
    // to the next. The scale stays at 2 / 8 and the view centre at (20, 10), as in the first row
    // of the plan view test.
    const auto through = [&](double twist, const WzGeVector3d& direction, const WzDbObjectId& entity, int mode) {
        const WzDbObjectId vp = addViewport(db.get(), centre, 4, 2, target, viewCentre, 8);
        {
            WzDbObjectPtr p = vp.openOrThrow(WzDb::kForWrite);
            auto* pViewport = static_cast<WzDbViewport*>(p.get());
            pViewport->setTwistAngle(twist);
            pViewport->setViewDirection(direction);
        }
        WzGePoint3d out;
        // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda has to
        // return a point. After a failure the comparisons below run on the default point and fail
        // as well.
        EXPECT_EQ(evaluatePoint(refTo({vp, entity}, mode), out), eOk);
        return out;
    };
    const WzGeVector3d up(0, 0, 1);
    // The half turn negates p - target before the view centre is subtracted: 6 + 0.25 * (-21 - 20)
    // = -4.25 and 5 + 0.25 * (-11 - 10) = -0.25. Turning the view centre along with the point
    // would give other numbers.
    const WzGePoint3d half = through(pi, up, line, WzDbOsnapPointRef::kMid);
    EXPECT_NEAR(half.x, centre.x + s * (-(mid.x - target.x) - viewCentre.x), 1e-9);
    EXPECT_NEAR(half.y, centre.y + s * (-(mid.y - target.y) - viewCentre.y), 1e-9);
    // The target is the centre of the turn, so its place on paper does not depend on the twist: 6
    // - 0.25 * 20 = 1 and 5 - 0.25 * 10 = 2.5.
    const WzGePoint2d targetShown(centre.x - s * viewCentre.x, centre.y - s * viewCentre.y);
    for (const double twist : {0.3, -1.1, 2.5})
    {
        SCOPED_TRACE(twist);
        const WzGePoint3d once = through(twist, up, line, WzDbOsnapPointRef::kMid);
        const WzGePoint3d again = through(twist + 2 * pi, up, line, WzDbOsnapPointRef::kMid);
        EXPECT_NEAR(once.x, again.x, 1e-9);
        EXPECT_NEAR(once.y, again.y, 1e-9);
        // The distance on paper is 0.25 * sqrt(21 * 21 + 11 * 11), about 5.927, for each twist.
        // This catches a wrong scale or a wrong pivot, but not a turn in the wrong direction.
        EXPECT_NEAR(std::hypot(once.x - targetShown.x, once.y - targetShown.y),
                    s * std::hypot(mid.x - target.x, mid.y - target.y), 1e-9);
    }
    // A view from (1, -2, 3): the start points of two lines whose starts lie
    // on one line of sight show on one paper point.
    const WzGeVector3d tilted(1, -2, 3);
    const WzDbObjectId near = addLine(db->modelSpaceBlockId(), mid, {0, 0, 0});
    // The start lies 7.5 view directions nearer to the viewer, at (28.5, -4, 22.5). The two starts
    // are 7.5 and 15 units apart in x and y, so they agree on paper only if the tilt is applied.
    // The end points play no part in the start snap.
    const WzDbObjectId far = addLine(db->modelSpaceBlockId(), mid + tilted * 7.5, {0, 0, 0});
    const WzGePoint3d p1 = through(0.4, tilted, near, WzDbOsnapPointRef::kStart);
    const WzGePoint3d p2 = through(0.4, tilted, far, WzDbOsnapPointRef::kStart);
    EXPECT_NEAR(p1.x, p2.x, 1e-9);
    EXPECT_NEAR(p1.y, p2.y, 1e-9);
}
} // namespace osnap_viewport_test
