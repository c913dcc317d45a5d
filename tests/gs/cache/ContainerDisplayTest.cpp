// A container plays its recorded children for a view: only those within the
// redrawn rectangles and in drawing order, highlighted ones last, resuming a
// pass that was stopped, everything when the device asks for it; the query
// shapes of a parallel view.

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "geometry/base/WzGeSettings.h"
#include "gi/WzGiWorldDraw.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "gs/support/GsNodeDrawable.h"
#include "gs/vectorizer/VectorizerFixture.h"

namespace gstest
{
using CdDrawable = GsNodeDrawable;
using CdDrawablePtr = GsNodeDrawablePtr;

// Nine children in a row, child k a short line from (-45 + 10k, 0) to
// (-41 + 10k, 4) in colour k + 1, at device x 10 + 20k to 18 + 20k and y 92
// to 100; the last one is moved out of the view when asked.
class ContainerDisplayTest : public VectorizerTest
{
protected:
    void SetUp() override
    {
        VectorizerTest::SetUp();
        const WzSmartPtr<WzGsModel> m = device->createModel();
        model = WzGsBaseModelPtr(dynamic_cast<WzGsBaseModel*>(m.get()));
        block = CdDrawablePtr(WzRxObjectImpl<CdDrawable>::createObject());
        block->attributes = WzGiDrawable::kDrawableUsesNesting;
        for (int k = 0; k < 9; ++k)
        {
            children.push_back(CdDrawablePtr(WzRxObjectImpl<CdDrawable>::createObject()));
            children.back()->fn = [this, k](WzGiWorldDraw* w)
            {
                const double x = (k == 8 && lastOutside) ? 300.0 : -45.0 + 10.0 * k;
                const WzGePoint3d p[2] = {{x, 0, 0}, {x + 4, 4, 0}};
                // A long diagonal from device (30, 94) to (180, 180) when asked.
                const WzGePoint3d diagonal[2] = {{-35, 3, 0}, {40, -40, 0}};
                w->subEntityTraits().setColor(std::uint16_t(k + 1));
                w->geometry().polyline(2, (k == 1 && longSecond) ? diagonal : p, nullptr, -1);
                if (k == abortAfter && armed) context.abort = true;
            };
            block->children.push_back(children.back().get());
        }
    }
    void TearDown() override
    {
        view->eraseAllDrawables();
        children.clear();
        block = nullptr;
        model = nullptr;
        VectorizerTest::TearDown();
    }
    void show()
    {
        view->addDrawable(block.get(), model.get());
        view->invalidate();
        device->update();
    }
    WzGsContainerNode* container() const { return static_cast<WzGsContainerNode*>(WzGsNode::cast(block->node)); }
    WzGsEntityNode* child(int k) const { return static_cast<WzGsEntityNode*>(WzGsNode::cast(children[std::size_t(k)]->node)); }
    // The children played, by their place in the row.
    std::vector<int> played() const
    {
        std::vector<int> out;
        for (const GsPrimitive& p : view->primitives())
            if (p.kind == "polyline" && !p.points.empty())
                out.push_back(static_cast<int>(std::lround((p.points[0].x - 10.0) / 20.0)));
        return out;
    }
    void screenPassOnly()
    {
        view->primitives().clear();
        view->screenPass();
    }

    WzGsBaseModelPtr model;
    CdDrawablePtr block;
    std::vector<CdDrawablePtr> children;
    int abortAfter = -1;
    bool armed = false;
    bool lastOutside = false;
    bool longSecond = false;
};

TEST_F(ContainerDisplayTest, TwoRectanglesPlayTheirChildrenOnceInListOrder)
{
    view->displayLists = true;
    longSecond = true;
    show();
    ASSERT_EQ(played(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    // Far apart: one over child 0 and the start of child 1, one over the end
    // of child 1 only.
    view->invalidate(WzGsDCRect{{5, 90}, {40, 95}});
    view->invalidate(WzGsDCRect{{150, 160}, {200, 200}});
    ASSERT_EQ(device->invalidRects(device->overlayOf(model.get())).size(), 2u);
    screenPassOnly();
    EXPECT_EQ(played(), (std::vector<int>{0, 1}));
    // Every bit is set again after the complete pass.
    for (int k = 0; k < 9; ++k) EXPECT_EQ(child(k)->visibilityMask() & 1u, 1u) << k;
}

TEST_F(ContainerDisplayTest, OneRectanglePlaysWhatItCovers)
{
    view->displayLists = true;
    show();
    view->invalidate(WzGsDCRect{{45, 80}, {95, 120}});
    screenPassOnly();
    EXPECT_EQ(played(), (std::vector<int>{2, 3, 4}));
}

TEST_F(ContainerDisplayTest, TheDeviceCanAskForEveryChild)
{
    view->displayLists = true;
    show();
    view->invalidate(WzGsDCRect{{5, 90}, {40, 95}});
    device->setFlags(device->flags() | kGsDeviceDisplayAll);
    screenPassOnly();
    EXPECT_EQ(played(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    device->setFlags(device->flags() & ~kGsDeviceDisplayAll);
}

TEST_F(ContainerDisplayTest, HighlightedChildrenComeAfterTheOthers)
{
    view->displayLists = true;
    show();
    container()->setFlagBits(WzGsNode::kHighlighted, true);
    child(2)->highlight(true, false);
    child(5)->highlight(true, false);
    screenPassOnly();
    EXPECT_EQ(played(), (std::vector<int>{0, 1, 3, 4, 6, 7, 8, 2, 5}));
    // Only the highlighted flag of the container orders them.
    container()->setFlagBits(WzGsNode::kHighlighted, false);
    screenPassOnly();
    EXPECT_EQ(played(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(ContainerDisplayTest, APassStoppedAtTheFifthChildResumesWithEveryChild)
{
    // Drawn directly on display, so a child can stop the pass while it plays.
    view->displayLists = false;
    lastOutside = true;
    show();
    abortAfter = 3;
    armed = true;
    view->invalidate(WzGsDCRect{{0, 80}, {200, 120}});
    screenPassOnly();
    device->clearInvalidRects(kGsAllOverlays);
    armed = false;
    context.abort = false;
    EXPECT_EQ(played(), (std::vector<int>{0, 1, 2, 3}));
    // The children from the fifth on still carry cleared bits.
    EXPECT_EQ(child(4)->visibilityMask() & 1u, 0u);
    // The next pass first sets them again: a rectangle over children 0 to 2
    // plays those only.
    view->invalidate(WzGsDCRect{{5, 85}, {60, 120}});
    screenPassOnly();
    EXPECT_EQ(played(), (std::vector<int>{0, 1, 2}));
    for (int k = 0; k < 9; ++k) EXPECT_EQ(child(k)->visibilityMask() & 1u, 1u) << k;
}

TEST_F(ContainerDisplayTest, RectanglesGrowByHalfTheLargestLineweightInPixels)
{
    WzGsContainerNode::VpData record;
    view->setLineweightToDcScale(0.1);
    struct Row
    {
        std::int32_t lineweight;
        std::int32_t grow;
    };
    for (const Row& r : {Row{50, 3}, Row{40, 2}, Row{10, 0}, Row{0, 0}, Row{-3, 0}})
    {
        record.maxChildLineweight = r.lineweight;
        std::int32_t rect[4] = {10, -20, 30, 40};
        WzGsContainerNode::inflateByLineweight(rect, *view, record);
        EXPECT_EQ(rect[0], 10 - r.grow) << r.lineweight;
        EXPECT_EQ(rect[1], -20 - r.grow) << r.lineweight;
        EXPECT_EQ(rect[2], 30 + r.grow) << r.lineweight;
        EXPECT_EQ(rect[3], 40 + r.grow) << r.lineweight;
    }
    // A huge lineweight on a rectangle at the device limits saturates there instead of wrapping round.
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    view->setLineweightToDcScale(1.0e6);
    record.maxChildLineweight = kMax;
    {
        std::int32_t rect[4] = {kMin + 5, -20, kMax - 5, 40};
        WzGsContainerNode::inflateByLineweight(rect, *view, record);
        EXPECT_EQ(rect[0], kMin);
        EXPECT_EQ(rect[1], -20 - (kMax / 2 + 1));
        EXPECT_EQ(rect[2], kMax);
        EXPECT_EQ(rect[3], 40 + (kMax / 2 + 1));
    }
    // A lineweight past the view's own table widens nothing.
    const std::uint8_t widths[3] = {1, 2, 3};
    view->setLineweightEnum(3, widths);
    record.maxChildLineweight = 7;
    std::int32_t rect[4] = {1, 2, 3, 4};
    WzGsContainerNode::inflateByLineweight(rect, *view, record);
    EXPECT_EQ(rect[0], 1);
    EXPECT_EQ(rect[3], 4);
}

TEST_F(ContainerDisplayTest, QueryShapesOfAParallelView)
{
    const WzGeTolerance tol = WzGeSettings::defaultTolerance;
    WzGsContainerNode::QueryShapeStorage storage;
    // Extents within the view: the view's block contains them.
    const WzGeExtents3d inside(WzGePoint3d(-10, -10, -1), WzGePoint3d(10, 10, 1));
    const WzSiShape* pWhole = WzGsContainerNode::buildQueryShape(*view, inside, nullptr, storage);
    EXPECT_TRUE(pWhole->contains(inside, false, tol));
    // Reaching past the view: intersected, not contained.
    const WzGeExtents3d wide(WzGePoint3d(-10, -10, 0), WzGePoint3d(400, 10, 0));
    const WzSiShape* pPart = WzGsContainerNode::buildQueryShape(*view, wide, nullptr, storage);
    EXPECT_FALSE(pPart->contains(wide, false, tol));
    EXPECT_TRUE(pPart->intersects(wide, false, tol));
    // A rectangle one pixel high still finds what lies on its row: device
    // row 100 is world y 0.
    const std::int32_t row[4] = {0, 100, 200, 101};
    const WzSiShape* pRow = WzGsContainerNode::buildQueryShape(*view, wide, row, storage);
    EXPECT_TRUE(pRow->intersects(WzGeExtents3d(WzGePoint3d(0, -0.1, 0), WzGePoint3d(1, 0.1, 0)), false, tol));
    EXPECT_FALSE(pRow->intersects(WzGeExtents3d(WzGePoint3d(0, 5, 0), WzGePoint3d(1, 6, 0)), false, tol));
    // Empty extents: everything; clipped away in depth: nothing.
    EXPECT_EQ(WzGsContainerNode::buildQueryShape(*view, WzGeExtents3d(), nullptr, storage), &WzSi::overallSpace());
    view->setEnableFrontClip(true);
    view->setFrontClip(-5);
    EXPECT_EQ(WzGsContainerNode::buildQueryShape(*view, inside, nullptr, storage), &WzSi::noSpace());
    view->setEnableBackClip(true);
    view->setBackClip(0);
    EXPECT_EQ(WzGsContainerNode::buildQueryShape(*view, inside, nullptr, storage), &WzSi::noSpace());
}

TEST_F(ContainerDisplayTest, QueryBlocksShrinkToTheExtentsTheyMeet)
{
    const WzGeTolerance tol = WzGeSettings::defaultTolerance;
    WzGsContainerNode::QueryShapeStorage storage;
    // Contained extents come back as their own box.
    const WzGeExtents3d inside(WzGePoint3d(-10, -7, -1), WzGePoint3d(10, 3, 1));
    const WzSiShape* pInside = WzGsContainerNode::buildQueryShape(*view, inside, nullptr, storage);
    ASSERT_EQ(pInside, &storage);
    EXPECT_TRUE(storage.isBox());
    EXPECT_TRUE(storage.minPoint().isEqualTo(inside.minPoint(), tol));
    EXPECT_TRUE(storage.maxPoint().isEqualTo(inside.maxPoint(), tol));
    // A plan view reaching past the view: a box along the axes from the
    // extents to the view's edge and one pixel (half a unit) beyond it.
    const WzGeExtents3d wide(WzGePoint3d(-10, -10, 0), WzGePoint3d(400, 10, 0));
    ASSERT_EQ(WzGsContainerNode::buildQueryShape(*view, wide, nullptr, storage), &storage);
    EXPECT_TRUE(storage.isBox());
    EXPECT_TRUE(storage.minPoint().isEqualTo(WzGePoint3d(-10, -10, 0), WzGeTolerance(1e-9, 1e-9)));
    EXPECT_TRUE(storage.maxPoint().isEqualTo(WzGePoint3d(50.5, 10, 0), WzGeTolerance(1e-9, 1e-9)));
    // A view turned by 30 degrees: an oriented block, within the view's own
    // and still meeting what lies on screen.
    view->setView(WzGePoint3d(0, 0, 10), WzGePoint3d(0, 0, 0), WzGeVector3d(-0.5, std::sqrt(0.75), 0), 100, 100);
    ASSERT_EQ(WzGsContainerNode::buildQueryShape(*view, wide, nullptr, storage), &storage);
    EXPECT_FALSE(storage.isBox());
    EXPECT_TRUE(storage.intersects(WzGeExtents3d(WzGePoint3d(30, 5, 0), WzGePoint3d(31, 6, 0)), false, tol));
    EXPECT_FALSE(storage.intersects(WzGeExtents3d(WzGePoint3d(100, 0, 0), WzGePoint3d(101, 1, 0)), false, tol));
    // On screen but beyond the extents along the view's up axis: cut off.
    EXPECT_FALSE(storage.intersects(WzGeExtents3d(WzGePoint3d(0, 40, 0), WzGePoint3d(1, 41, 0)), false, tol));
}

TEST_F(ContainerDisplayTest, OnlyThePartOfAViewOnTheDeviceIsQueried)
{
    // The view is twice the device's size with the device's corner at its
    // centre: 4 pixels a unit, device x = 4 x and y = -4 y, so the device
    // shows x 0 to 50 and y -50 to 0.
    view->setViewport(WzGsDCRect{{-200, 200}, {200, -200}});
    WzGsContainerNode::QueryShapeStorage storage;
    const WzGeTolerance tol(1e-9, 1e-9);
    const WzGeExtents3d within(WzGePoint3d(-40, -5, 0), WzGePoint3d(40, 5, 0));
    ASSERT_EQ(WzGsContainerNode::buildQueryShape(*view, within, nullptr, storage), &storage);
    EXPECT_TRUE(storage.isBox());
    EXPECT_TRUE(storage.minPoint().isEqualTo(WzGePoint3d(-0.25, -5, 0), tol));
    EXPECT_TRUE(storage.maxPoint().isEqualTo(WzGePoint3d(40, 0.25, 0), tol));
    // A rectangle given within the device keeps its own part.
    const std::int32_t rect[4] = {40, 0, 80, 20};
    ASSERT_EQ(WzGsContainerNode::buildQueryShape(*view, within, rect, storage), &storage);
    EXPECT_TRUE(storage.minPoint().isEqualTo(WzGePoint3d(9.75, -5, 0), tol));
    EXPECT_TRUE(storage.maxPoint().isEqualTo(WzGePoint3d(20.25, 0.25, 0), tol));
    // A view within the device is not cut.
    view->setViewport(WzGsDCRect{{0, 200}, {200, 0}});
    ASSERT_EQ(WzGsContainerNode::buildQueryShape(*view, within, nullptr, storage), &storage);
    EXPECT_TRUE(storage.minPoint().isEqualTo(within.minPoint(), tol));
    EXPECT_TRUE(storage.maxPoint().isEqualTo(within.maxPoint(), tol));
}

TEST_F(ContainerDisplayTest, ClippingABlockToABox)
{
    const WzGeTolerance tol(1e-9, 1e-9);
    struct Case
    {
        const char* name;
        WzGeExtents3d box;
        WzGePoint3d lo, hi;  // the block's box afterwards
    };
    const Case cases[] = {
        {"inside", {{1, 2, 3}, {4, 5, 6}}, {0, 0, 0}, {10, 10, 10}},
        {"overlapping", {{5, -5, 2}, {20, 5, 3}}, {5, 0, 2}, {10, 5, 3}},
        {"touching", {{10, 0, 0}, {12, 10, 10}}, {10, 0, 0}, {10, 10, 10}},
        {"disjoint", {{20, 20, 20}, {30, 30, 30}}, {0, 0, 0}, {10, 10, 10}},
        {"empty", {}, {0, 0, 0}, {10, 10, 10}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WzSi::BBox block(WzGeBoundBlock3d(WzGePoint3d(0, 0, 0), WzGePoint3d(10, 10, 10)));
        WzGsContainerNode::clipBlockToExtents(block, c.box);
        EXPECT_TRUE(block.isBox());
        EXPECT_TRUE(block.minPoint().isEqualTo(c.lo, tol));
        EXPECT_TRUE(block.maxPoint().isEqualTo(c.hi, tol));
    }
    // An oriented block, its axes turned by 30 degrees about z: a point p
    // lies at ((p - base) . u / 10, (p - base) . v / 10, p.z / 10) of it.
    const double co = std::sqrt(0.75), si = 0.5;
    const WzGeVector3d u(10 * co, 10 * si, 0), v(-10 * si, 10 * co, 0), w(0, 0, 10);
    auto oriented = [&] { return WzSi::BBox(WzGeBoundBlock3d(WzGePoint3d(0, 0, 0), u, v, w)); };
    auto sides = [](const WzSi::BBox& b)
    {
        WzGePoint3d base;
        WzGeVector3d s[3];
        b.get(base, s[0], s[1], s[2]);
        return std::vector<double>{base.x, base.y, base.z, s[0].length(), s[1].length(), s[2].length()};
    };
    const std::vector<double> whole = sides(oriented());
    // A box holding the whole block and one that misses it leave it.
    for (const WzGeExtents3d& box : {WzGeExtents3d({-20, -20, -20}, {20, 20, 20}), WzGeExtents3d({50, 50, 0}, {60, 60, 1})})
    {
        WzSi::BBox b = oriented();
        WzGsContainerNode::clipBlockToExtents(b, box);
        EXPECT_EQ(sides(b), whole);
    }
    // A flat square (3, 3) to (4, 4) at z 5 within it: the block spans the
    // square's corners along u and v and has no depth left.
    WzSi::BBox b = oriented();
    WzGsContainerNode::clipBlockToExtents(b, WzGeExtents3d({3, 3, 5}, {4, 4, 5}));
    WzGePoint3d base;
    WzGeVector3d s[3];
    b.get(base, s[0], s[1], s[2]);
    const double u0 = 3 * (co + si), u1 = 4 * (co + si);  // (3, 3) and (4, 4) along u
    const double v0 = -4 * si + 3 * co, v1 = -3 * si + 4 * co;  // (4, 3) and (3, 4) along v
    EXPECT_NEAR(s[0].length(), u1 - u0, 1e-9);
    EXPECT_NEAR(s[1].length(), v1 - v0, 1e-9);
    EXPECT_NEAR(s[2].length(), 0.0, 1e-9);
    EXPECT_TRUE(base.isEqualTo(WzGePoint3d(0, 0, 5) + u * (u0 / 10) + v * (v0 / 10), tol));
    for (const WzGePoint3d& p : {WzGePoint3d(3, 3, 5), WzGePoint3d(4, 4, 5), WzGePoint3d(3.5, 3.2, 5)})
        EXPECT_TRUE(b.WzGeBoundBlock3d::contains(p, WzGeTolerance(1e-9, 1e-9)));
    // A square reaching out of the block along v is cut where the block ends.
    WzSi::BBox c = oriented();
    WzGsContainerNode::clipBlockToExtents(c, WzGeExtents3d({1, 1, 5}, {2, 2, 5}));
    c.get(base, s[0], s[1], s[2]);
    EXPECT_NEAR(s[1].length(), -si + 2 * co, 1e-9);  // from 0 to (1, 2) along v
    EXPECT_TRUE(base.isEqualTo(WzGePoint3d(0, 0, 5) + u * ((co + si) / 10), tol));
}

TEST_F(ContainerDisplayTest, AViewThatCannotBeMappedBackQueriesEverything)
{
    WzGsContainerNode::QueryShapeStorage storage;
    const WzGeExtents3d wide(WzGePoint3d(-10, -10, 0), WzGePoint3d(400, 10, 0));
    view->setViewport(WzGePoint2d(0.5, 0.5), WzGePoint2d(0.5, 0.5));
    const std::int32_t rect[4] = {0, 0, 10, 10};
    EXPECT_EQ(WzGsContainerNode::buildQueryShape(*view, wide, nullptr, storage), &WzSi::overallSpace());
    EXPECT_EQ(WzGsContainerNode::buildQueryShape(*view, wide, rect, storage), &WzSi::overallSpace());
}
}  // namespace gstest

namespace gstest
{
// The fixture's view turned perspective with a focal length of 100: the eye
// at world (0, 0, 100) looks down -z through the field of the target plane,
// so at world depth z the view's half-width is 50 (100 - z) / 100.
class PerspectiveQueryTest : public ContainerDisplayTest
{
protected:
    void SetUp() override
    {
        ContainerDisplayTest::SetUp();
        view->setView(WzGePoint3d(0, 0, 10), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 100, 100, 1);
        view->setLensLength(42.0 * 100.0 / std::hypot(100.0, 100.0));
        ASSERT_NEAR(view->focalLength(), 100.0, 1e-9);
    }
    static WzGeExtents3d box(double x0, double y0, double z0, double x1, double y1, double z1)
    {
        return WzGeExtents3d(WzGePoint3d(x0, y0, z0), WzGePoint3d(x1, y1, z1));
    }
    const WzGeTolerance tol = WzGeSettings::defaultTolerance;
    const WzGeExtents3d wide = box(-400, -400, -200, 400, 400, 90);
    WzGsContainerNode::QueryShapeStorage storage;
};

TEST_F(PerspectiveQueryTest, TheFrustumWidensWithDepthAndEndsAtTheEye)
{
    const WzSiShape* p = WzGsContainerNode::buildQueryShape(*view, wide, nullptr, storage);
    ASSERT_EQ(p, &storage.frustum);
    struct Case
    {
        const char* what;
        WzGeExtents3d b;
        bool met;
    };
    const Case cases[] = {
        {"deep, within the widened field", box(90, 0, -100, 95, 1, -100), true},
        {"deep, past it", box(101, 0, -100, 105, 1, -100), false},
        {"on the target plane, inside", box(49, 49, 0, 49.5, 49.5, 0), true},
        {"on the target plane, outside", box(50.5, 0, 0, 51, 1, 0), false},
        {"near the eye, within the narrowed field", box(-24, -1, 50, -23, 1, 50), true},
        {"near the eye, past it", box(-26, -1, 50, -25.5, 1, 50), false},
        {"behind the eye, wider than the field there", box(-300, -300, 120, 300, 300, 130), false},
    };
    for (const Case& c : cases) EXPECT_EQ(p->intersects(c.b, false, tol), c.met) << c.what;
    // Extents that lie wholly inside give their own box: the caller sees
    // containment and skips the query.
    const WzGeExtents3d inside = box(-10, -10, -1, 10, 10, 1);
    ASSERT_EQ(WzGsContainerNode::buildQueryShape(*view, inside, nullptr, storage), &storage);
    EXPECT_TRUE(storage.isBox());
    EXPECT_TRUE(storage.minPoint().isEqualTo(inside.minPoint(), tol));
    EXPECT_TRUE(storage.maxPoint().isEqualTo(inside.maxPoint(), tol));
    // Extents the frustum misses: nothing.
    EXPECT_EQ(WzGsContainerNode::buildQueryShape(*view, box(200, 200, -1, 210, 210, 1), nullptr, storage),
              &WzSi::noSpace());
}

TEST_F(PerspectiveQueryTest, ClipPlanesCutTheFrustumAcrossTheViewDirection)
{
    view->setEnableFrontClip(true);
    view->setFrontClip(20);
    view->setEnableBackClip(true);
    view->setBackClip(-50);
    const WzSiShape* p = WzGsContainerNode::buildQueryShape(*view, wide, nullptr, storage);
    ASSERT_EQ(p, &storage.frustum);
    EXPECT_TRUE(p->intersects(box(-1, -1, 15, 1, 1, 16), false, tol));
    EXPECT_FALSE(p->intersects(box(-1, -1, 25, 1, 1, 26), false, tol));
    EXPECT_TRUE(p->intersects(box(-1, -1, -45, 1, 1, -44), false, tol));
    EXPECT_FALSE(p->intersects(box(-1, -1, -61, 1, 1, -60), false, tol));
    // A front clip beyond the eye is taken at the eye: what lies behind it
    // is not seen at all.
    view->setEnableBackClip(false);
    view->setFrontClip(500);
    EXPECT_EQ(WzGsContainerNode::buildQueryShape(*view, box(-1, -1, 150, 1, 1, 160), nullptr, storage),
              &WzSi::noSpace());
    const WzGeExtents3d past = box(-400, -400, -200, 400, 400, 300);
    ASSERT_EQ(WzGsContainerNode::buildQueryShape(*view, past, nullptr, storage), &storage.frustum);
    EXPECT_TRUE(storage.frustum.intersects(box(-0.1, -0.1, 99, 0.1, 0.1, 99.5), false, tol));
    EXPECT_FALSE(storage.frustum.intersects(box(-0.1, -0.1, 100.5, 0.1, 0.1, 101), false, tol));
}

TEST_F(PerspectiveQueryTest, ScreenRectanglesGiveTheFrustumThroughTheirCorners)
{
    // Device columns 150 to 160 and rows 90 to 110 are eye x 25 to 30 and
    // y -5 to 5 on the target plane, twice that at depth -100; off the
    // view's axis, so the corners must be met exactly.
    const std::int32_t r[4] = {150, 90, 160, 110};
    const WzSiShape* p = WzGsContainerNode::buildQueryShape(*view, wide, r, storage);
    ASSERT_EQ(p, &storage.frustum);
    EXPECT_TRUE(p->intersects(box(52, 0, -100, 53, 1, -100), false, tol));
    EXPECT_TRUE(p->intersects(box(59.9, 9.9, -100, 59.95, 9.95, -100), false, tol));
    EXPECT_FALSE(p->intersects(box(60.1, 0, -100, 60.2, 1, -100), false, tol));
    EXPECT_FALSE(p->intersects(box(40, 0, -100, 41, 1, -100), false, tol));
    EXPECT_FALSE(p->intersects(box(55, 10.1, -100, 56, 10.2, -100), false, tol));
    // A rectangle of no height still covers its row, one pixel (half a
    // unit on the target plane) high.
    const std::int32_t row[4] = {150, 100, 160, 100};
    p = WzGsContainerNode::buildQueryShape(*view, wide, row, storage);
    ASSERT_EQ(p, &storage.frustum);
    EXPECT_TRUE(p->intersects(box(55, 0.3, -100, 56, 0.4, -100), false, tol));
    EXPECT_FALSE(p->intersects(box(55, 0.6, -100, 56, 0.7, -100), false, tol));
}

TEST_F(PerspectiveQueryTest, AnOddViewMeetsWhatItsProjectionShows)
{
    // Points in front of the eye of a view from an odd direction: those the
    // view's own projection puts on its screen rectangle are met, those it
    // puts well outside are not.
    view->setView(WzGePoint3d(30, -40, 25), WzGePoint3d(3, 5, -2), WzGeVector3d(0.2, 0.1, 1), 60, 40, 1);
    const WzSiShape* p = WzGsContainerNode::buildQueryShape(*view, wide, nullptr, storage);
    ASSERT_EQ(p, &storage.frustum);
    WzGsDCRect screen;
    view->screenRectInt(screen);
    const double x0 = std::min(screen.m_min.x, screen.m_max.x), x1 = std::max(screen.m_min.x, screen.m_max.x);
    const double y0 = std::min(screen.m_min.y, screen.m_max.y), y1 = std::max(screen.m_min.y, screen.m_max.y);
    const WzGeMatrix3d toDevice = view->worldToDeviceMatrix(0u);
    const WzGeMatrix3d& toEye = view->worldToEye();
    int in = 0, out = 0;
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j)
            for (int k = 0; k < 6; ++k)
            {
                const WzGePoint3d w(-120 + 12.5 * i, -110 + 12.5 * j, -60 + 20.0 * k);
                if (toEye.multiplyPoint(w).z > view->focalLength() - 1.0) continue;
                const WzGePoint3d d = toDevice.multiplyPoint(w);
                const WzGeExtents3d b(w - WzGeVector3d(1e-3, 1e-3, 1e-3), w + WzGeVector3d(1e-3, 1e-3, 1e-3));
                if (d.x > x0 + 1 && d.x < x1 - 1 && d.y > y0 + 1 && d.y < y1 - 1)
                {
                    ++in;
                    EXPECT_TRUE(p->intersects(b, false, tol)) << w.x << " " << w.y << " " << w.z;
                }
                else if (d.x < x0 - 1 || d.x > x1 + 1 || d.y < y0 - 1 || d.y > y1 + 1)
                {
                    ++out;
                    EXPECT_FALSE(p->intersects(b, false, tol)) << w.x << " " << w.y << " " << w.z;
                }
            }
    EXPECT_GT(in, 50);
    EXPECT_GT(out, 50);
}

TEST_F(PerspectiveQueryTest, ARedrawnRectanglePlaysOnlyTheChildrenInItsFrustum)
{
    // The children lie on the target plane, where the perspective view puts
    // them where the parallel one did.
    view->displayLists = true;
    show();
    ASSERT_EQ(played(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    view->invalidate(WzGsDCRect{{45, 80}, {95, 120}});
    screenPassOnly();
    EXPECT_EQ(played(), (std::vector<int>{2, 3, 4}));
}
}  // namespace gstest
