// Selection through a view of example_2000's model space: a window around
// one of the circle inserts selects it alone, a crossing window and a fence
// report the lines whose segments cross them (computed here from the DXF
// twin's end points), a window polygon selects what lies inside it, and a
// pick on a line's midpoint finds that line. An oblique
// perspective view of it selects what its projection shows, computed here in
// closed form, and nothing behind its eye.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "database/registry/WzDbDatabase.h"
#include "gi/WzGiPathNode.h"
#include "gi/gsinterface/WzGsSelectionReactor.h"
#include "gi/select/WzGiSelectProc.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/cache/WzGsViewSelectionConveyor.h"
#include "gs/support/GsVectorView.h"
#include "runtime/errors/WzError.h"
#include "tests/render/layout/LayoutFixture.h"

namespace layouttest
{
namespace
{
WzGiDrawablePtr vsOpen(WzDbObjectId id)
{
    WzDbObjectPtr p = id.open(WzDb::kForRead);
    return WzGiDrawablePtr(p.get());
}

// Writes down the handles of the model-space entities told in the path
// form: paths one link below the model space, and, for every path told, the
// model-space entity it lies in (a crossing tells the part of a block
// reference that was hit).
class VsReactor : public WzRxObject, public WzGsSelectionReactor
{
public:
    std::uint32_t selected(const WzGiPathNode& path, const WzGiViewport*) override
    {
        if (!path.parent()) return kContinue;  // the probe
        const WzGiPathNode* p = &path;
        while (p->parent()->parent()) p = p->parent();
        if (p->persistentDrawableId().isNull()) return kContinue;
        const std::uint64_t h = p->persistentDrawableId().ownHandle().value();
        if (p == &path) handles.insert(h);
        if (within.insert(h).second) order.push_back(h);
        return kContinue;
    }
    std::set<std::uint64_t> within;
    // The entities in the order they were first told.
    std::vector<std::uint64_t> order;
    bool selectedDrawable(const WzGiDrawableDesc&) override { return true; }
    std::set<std::uint64_t> handles;
};

// A segment against an axis-parallel rectangle (Liang-Barsky).
bool vsSegmentMeetsBox(double x0, double y0, double x1, double y1, const double box[4])
{
    double t0 = 0, t1 = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - box[0], box[2] - x0, y0 - box[1], box[3] - y0};
    for (int i = 0; i < 4; ++i)
    {
        if (p[i] == 0)
        {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    return true;
}

// The DXF twin's LINE entities 250 to 256 (start, end).
struct VsLine
{
    std::uint64_t handle;
    double x0, y0, x1, y1;
};
const VsLine kVsLines[] = {
    {0x250, 8445.647190576812, 104.6775475821341, 8025.993874877313, -346.8962774037645},
    {0x251, 8735.804242404512, 81.17005841116043, 8316.150926705013, -370.4037665747383},
    {0x252, 9049.487506137856, 73.33421198940778, 8629.834190438357, -378.2396129964909},
    {0x253, 9276.90796157495, 73.33421198940778, 8857.254645875451, -378.2396129964909},
    {0x254, 10351.27317273602, 49.82672281842678, 9931.619857036523, -401.7471021674719},
    {0x255, 10006.22156384399, 57.66256924017944, 9586.568248144496, -393.9112557457193},
    {0x256, 9692.538300110653, 73.33421198940778, 9272.884984411154, -378.2396129964909},
};

// Two segments meet (proper crossings and touching ends alike).
bool vsSegmentsMeet(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy)
{
    const auto side = [](double px, double py, double qx, double qy, double rx, double ry)
    { return (qx - px) * (ry - py) - (qy - py) * (rx - px); };
    const double d1 = side(cx, cy, dx, dy, ax, ay), d2 = side(cx, cy, dx, dy, bx, by);
    const double d3 = side(ax, ay, bx, by, cx, cy), d4 = side(ax, ay, bx, by, dx, dy);
    return ((d1 <= 0 && d2 >= 0) || (d1 >= 0 && d2 <= 0)) && ((d3 <= 0 && d4 >= 0) || (d3 >= 0 && d4 <= 0));
}
}  // namespace

class ViewSelectionTest : public LayoutDrawingTest
{
protected:
    void SetUp() override
    {
        gstest::GsRecordingModule::s_vectorViews = true;
        LayoutDrawingTest::SetUp();
        device = newDevice(m_context.get());
        auto* pDevice = dynamic_cast<WzGsBaseVectorizeDevice*>(device.get());
        ASSERT_TRUE(pDevice);
        const WzSmartPtr<WzGsModel> m = pDevice->createModel();
        model = WzGsBaseModelPtr(dynamic_cast<WzGsBaseModel*>(m.get()));
        const WzSmartPtr<WzGsView> p = device->createView(nullptr, false);
        view = WzSmartPtr<gstest::GsVectorView>(dynamic_cast<gstest::GsVectorView*>(p.get()));
        ASSERT_TRUE(model && view);
        model->setOpenDrawableFn(&vsOpen);
        view->displayLists = true;
        device->addView(view.get());
        device->onSize(WzGsDCRect{{0, 600}, {800, 0}});
        view->setView(WzGePoint3d(0, 0, 1), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 1, 1, 0);
        modelSpace = m_db->modelSpaceBlockId().open(WzDb::kForRead);
        ASSERT_TRUE(modelSpace);
        view->addDrawable(modelSpace.get(), model.get());
    }
    // The view shows the box (z 0) on its 800 by 600 pixels.
    void show(double x0, double y0, double x1, double y1)
    {
        view->zoomExtents(WzGePoint3d(x0, y0, 0), WzGePoint3d(x1, y1, 0));
        device->update();
    }
    void TearDown() override
    {
        if (view) view->eraseAllDrawables();
        view = nullptr;
        model = nullptr;
        device = nullptr;
        modelSpace = nullptr;
        LayoutDrawingTest::TearDown();
        gstest::GsRecordingModule::s_vectorViews = false;
    }
    WzGsDCPoint toScreen(double x, double y) const
    {
        const WzGePoint3d s = view->worldToDeviceMatrix().multiplyPoint(WzGePoint3d(x, y, 0));
        return WzGsDCPoint{std::int32_t(std::lround(s.x)), std::int32_t(std::lround(s.y))};
    }
    // What the view tells: the entities themselves (window modes), or the
    // entities hit in any part (crossing modes).
    std::set<std::uint64_t> selectWorldBox(double x0, double y0, double x1, double y1, std::int32_t mode)
    {
        WzStaticRxObject<VsReactor> reactor;
        const WzGsDCPoint corners[2] = {toScreen(x0, y0), toScreen(x1, y1)};
        view->select(corners, 2, &reactor, mode);
        return mode == WzGiSelectProc::kWindow ? reactor.handles : reactor.within;
    }

    // What the view tells for the world points (z 0) taken to the screen:
    // the entities themselves (window modes), else the entities hit in any
    // part. The points are answered as the view took them back.
    std::set<std::uint64_t> selectWorldPoints(std::vector<WzGePoint3d>& points, std::int32_t mode)
    {
        WzStaticRxObject<VsReactor> reactor;
        std::vector<WzGsDCPoint> screen;
        const WzGeMatrix3d back = view->worldToDeviceMatrix().inverse();
        for (WzGePoint3d& p : points)
        {
            screen.push_back(toScreen(p.x, p.y));
            p = back.multiplyPoint(WzGePoint3d(screen.back().x, screen.back().y, 0));
        }
        view->select(screen.data(), std::int32_t(screen.size()), &reactor, mode);
        return mode == WzGiSelectProc::kWindow || mode == WzGiSelectProc::kWindowPolygon ? reactor.handles
                                                                                          : reactor.within;
    }

    WzGsDevicePtr device;
    WzGsBaseModelPtr model;
    WzSmartPtr<gstest::GsVectorView> view;
    WzDbObjectPtr modelSpace;
};

TEST_F(ViewSelectionTest, WindowAroundOneCircleInsertSelectsItAlone)
{
    // Insert 1D3 at (8894.98, -1381.34) of a circle of radius 130.049; its
    // neighbours' circles cross the window.
    const double cx = 8894.983899242856, cy = -1381.341268226861, r = 130.049 + 40;
    show(cx - 600, cy - 600, cx + 600, cy + 600);
    EXPECT_EQ(selectWorldBox(cx - r, cy - r, cx + r, cy + r, WzGiSelectProc::kWindow),
              (std::set<std::uint64_t>{0x1D3}));
    // Crossing the same window takes the neighbours as well.
    const std::set<std::uint64_t> crossing = selectWorldBox(cx - r, cy - r, cx + r, cy + r, WzGiSelectProc::kCrossing);
    EXPECT_TRUE(crossing.count(0x1D3));
    EXPECT_TRUE(crossing.count(0x1D1) && crossing.count(0x1D5) && crossing.count(0x1D4));
}

TEST_F(ViewSelectionTest, CrossingWindowReportsTheLinesThatCrossIt)
{
    const double boxes[][4] = {{8400, -250, 9200, -150}, {9500, -60, 10400, 0}, {8000, 60, 8300, 100}};
    show(7900, -500, 10500, 200);
    for (const auto& b : boxes)
    {
        // The box the view selects with: the screen corners taken back.
        const WzGsDCPoint s0 = toScreen(b[0], b[1]), s1 = toScreen(b[2], b[3]);
        const WzGeMatrix3d back = view->worldToDeviceMatrix().inverse();
        const WzGePoint3d w0 = back.multiplyPoint(WzGePoint3d(s0.x, s0.y, 0));
        const WzGePoint3d w1 = back.multiplyPoint(WzGePoint3d(s1.x, s1.y, 0));
        const double box[4] = {std::min(w0.x, w1.x), std::min(w0.y, w1.y), std::max(w0.x, w1.x), std::max(w0.y, w1.y)};
        std::set<std::uint64_t> expected;
        for (const VsLine& l : kVsLines)
            if (vsSegmentMeetsBox(l.x0, l.y0, l.x1, l.y1, box)) expected.insert(l.handle);
        EXPECT_FALSE(expected.empty() && &b != &boxes[2]);
        EXPECT_EQ(selectWorldBox(b[0], b[1], b[2], b[3], WzGiSelectProc::kCrossing), expected) << b[0];
    }
}

// A fence reports the lines its segments cross, computed from the end
// points; an octagon between the circle of insert 1D3 and the window around
// it selects the insert alone as a window polygon, and as a crossing
// polygon no more than the crossing window around it.
TEST_F(ViewSelectionTest, FencesAndPolygonsSelectWhatTheirEdgesAndInsidesHold)
{
    show(7900, -500, 10500, 200);
    std::vector<WzGePoint3d> fence = {{8420, -240, 0}, {8760, -160, 0}, {9180, -230, 0}};
    const std::set<std::uint64_t> fenced = selectWorldPoints(fence, WzGiSelectProc::kFence);
    std::set<std::uint64_t> crossed;
    for (std::size_t i = 0; i + 1 < fence.size(); ++i)
        for (const VsLine& l : kVsLines)
            if (vsSegmentsMeet(fence[i].x, fence[i].y, fence[i + 1].x, fence[i + 1].y, l.x0, l.y0, l.x1, l.y1))
                crossed.insert(l.handle);
    EXPECT_GE(crossed.size(), 2u);
    EXPECT_EQ(fenced, crossed);

    const double cx = 8894.983899242856, cy = -1381.341268226861, r = 130.049 + 40;
    show(cx - 600, cy - 600, cx + 600, cy + 600);
    // Inscribed radius 150 (beyond the circle's 130.05), corners at 162.4
    // (inside the window's 170).
    std::vector<WzGePoint3d> octagon;
    for (int k = 0; k < 8; ++k)
    {
        const double a = (k + 0.5) * M_PI / 4;
        octagon.emplace_back(cx + 150 / std::cos(M_PI / 8) * std::cos(a), cy + 150 / std::cos(M_PI / 8) * std::sin(a), 0);
    }
    std::vector<WzGePoint3d> again = octagon;
    EXPECT_EQ(selectWorldPoints(octagon, WzGiSelectProc::kWindowPolygon), (std::set<std::uint64_t>{0x1D3}));
    const std::set<std::uint64_t> crossingPolygon = selectWorldPoints(again, WzGiSelectProc::kCrossingPolygon);
    const std::set<std::uint64_t> crossingBox = selectWorldBox(cx - r, cy - r, cx + r, cy + r, WzGiSelectProc::kCrossing);
    EXPECT_TRUE(crossingPolygon.count(0x1D3));
    EXPECT_TRUE(std::includes(crossingBox.begin(), crossingBox.end(), crossingPolygon.begin(), crossingPolygon.end()));
}

// Degenerate shapes select what their plain forms select: a fence whose
// points repeat (segments of no length) what the fence without them does,
// a polygon with repeated and collinear points what the polygon without
// them does; a bow tie, points far off the screen and too few points
// answer without failing, and a window polygon of too few points holds
// nothing.
TEST_F(ViewSelectionTest, DegenerateFencesAndPolygonsSelectAsTheirPlainForms)
{
    show(7900, -500, 10500, 200);
    const auto select = [this](const std::vector<WzGsDCPoint>& points, std::int32_t mode)
    {
        WzStaticRxObject<VsReactor> reactor;
        view->select(points.data(), std::int32_t(points.size()), &reactor, mode);
        return mode == WzGiSelectProc::kWindowPolygon ? reactor.handles : reactor.within;
    };
    const WzGsDCPoint a = toScreen(8420, -240), b = toScreen(8760, -160), c = toScreen(9180, -230);
    const std::set<std::uint64_t> fenced = select({a, b, c}, WzGiSelectProc::kFence);
    EXPECT_FALSE(fenced.empty());
    EXPECT_EQ(select({a, a, b, b, b, c, c}, WzGiSelectProc::kFence), fenced);
    // A box around all the lines, as a polygon, with a corner repeated and
    // points on its edges.
    const WzGsDCPoint p0 = toScreen(7950, -450), p1 = toScreen(10450, -450), p2 = toScreen(10450, 150),
                      p3 = toScreen(7950, 150);
    const WzGsDCPoint mid{(p0.x + p1.x) / 2, p0.y}, mid2{p1.x, (p1.y + p2.y) / 2};
    for (std::int32_t mode : {WzGiSelectProc::kWindowPolygon, WzGiSelectProc::kCrossingPolygon})
    {
        SCOPED_TRACE(mode);
        const std::set<std::uint64_t> plain = select({p0, p1, p2, p3}, mode);
        EXPECT_TRUE(plain.count(0x250)) << "the box holds the lines";
        EXPECT_EQ(select({p0, mid, p1, p1, mid2, p2, p3, p3, p0}, mode), plain);
        // A bow tie and points far off the screen.
        select({p0, p2, p1, p3}, mode);
        select({WzGsDCPoint{INT32_MIN, INT32_MIN}, WzGsDCPoint{INT32_MAX, INT32_MIN}, WzGsDCPoint{INT32_MAX, INT32_MAX},
                WzGsDCPoint{INT32_MIN, INT32_MAX}},
               mode);
        // Too few points: a window polygon of one point (a pick) or two
        // holds nothing, not even what lies all around them.
        if (mode == WzGiSelectProc::kWindowPolygon)
        {
            EXPECT_TRUE(select({p0}, mode).empty());
            EXPECT_TRUE(select({p0, p2}, mode).empty());
            EXPECT_TRUE(select({a, b}, mode).empty());
        }
        select({p0}, mode);
        select({p0, p2}, mode);
        select({}, mode);
    }
    select({WzGsDCPoint{INT32_MIN, INT32_MIN}, WzGsDCPoint{INT32_MAX, INT32_MAX}}, WzGiSelectProc::kFence);
    select({a}, WzGiSelectProc::kFence);
    select({}, WzGiSelectProc::kFence);
}

TEST_F(ViewSelectionTest, DepthPicksInAShadedViewTellTheNearerFaceFirst)
{
    // The 3DFACEs 2D6 (at z 0) and 2D7 (at z 1, a triangle) share the edge
    // from a = (-54.05, 11789.65) to b = (-1359.80, 10344.69). The view looks
    // down the z axis, so 2D7 is nearer. The pick is a pixel the edge runs
    // through whose centre lies on 2D7's side: both are hit, 2D7 under the
    // pick's centre as well.
    const double ax = -54.05474532926746, ay = 11789.64909083308, bx = -1359.800396966195, by = 10344.68927305872;
    const double mx = (ax + bx) / 2, my = (ay + by) / 2;
    show(mx - 300, my - 225, mx + 300, my + 225);
    const WzGeMatrix3d toScreen = view->worldToDeviceMatrix();
    const WzGeMatrix3d fromScreen = toScreen.inverse();
    const double ex = bx - ax, ey = by - ay, el = std::hypot(ex, ey);
    // Signed distance from the edge line; the sign of 2D7's third vertex
    // (-473.76, 10344.69) marks its side.
    const auto side = [&](double x, double y) { return ((x - ax) * ey - (y - ay) * ex) / el; };
    const double third = side(-473.7587524534901, 10344.68927305872);
    const WzGePoint3d s = toScreen.multiplyPoint(WzGePoint3d(mx, my, 0));
    const double pixel = fromScreen.multiplyVector(WzGeVector3d(1, 0, 0)).length();
    WzGsDCPoint pick{0, 0};
    bool found = false;
    for (int dy = -2; dy <= 2 && !found; ++dy)
        for (int dx = -2; dx <= 2 && !found; ++dx)
        {
            const WzGsDCPoint p{std::int32_t(std::floor(s.x)) + dx, std::int32_t(std::floor(s.y)) + dy};
            const WzGePoint3d c = fromScreen.multiplyPoint(WzGePoint3d(p.x + 0.5, p.y + 0.5, 0));
            const double d = side(c.x, c.y) * (third > 0 ? 1 : -1);
            if (d > 0.1 * pixel && d < 0.4 * pixel)
            {
                pick = p;
                found = true;
            }
        }
    ASSERT_TRUE(found);
    const auto pickOrder = [&](std::int32_t renderMode) {
        view->setMode(renderMode);
        WzStaticRxObject<VsReactor> reactor;
        view->select(&pick, 1, &reactor, WzGiSelectProc::kPickDepth);
        std::vector<std::uint64_t> faces;
        for (const std::uint64_t h : reactor.order)
            if (h == 0x2D6 || h == 0x2D7) faces.push_back(h);
        return faces;
    };
    EXPECT_EQ(pickOrder(3), (std::vector<std::uint64_t>{0x2D7, 0x2D6}));
    // In a 2D view hits are told as they are drawn.
    EXPECT_EQ(pickOrder(0), (std::vector<std::uint64_t>{0x2D6, 0x2D7}));
}

TEST_F(ViewSelectionTest, PickOnALineMidpointFindsTheLine)
{
    // LINE 8B from (370.86, 730.63) to (450.04, 619.22).
    const double mx = (370.8586116534307 + 450.0397564202603) / 2, my = (730.6303035220437 + 619.219273076899) / 2;
    show(mx - 200, my - 150, mx + 200, my + 150);
    const WzGePoint3d s = view->worldToDeviceMatrix().multiplyPoint(WzGePoint3d(mx, my, 0));
    // The pixel whose corner lies just below the midpoint's screen position.
    const WzGsDCPoint pick{std::int32_t(std::floor(s.x - 0.5)), std::int32_t(std::floor(s.y - 0.5))};
    WzStaticRxObject<VsReactor> reactor;
    view->select(&pick, 1, &reactor, WzGiSelectProc::kCrossing);
    EXPECT_EQ(reactor.handles, (std::set<std::uint64_t>{0x8B}));
    // Far from everything: nothing.
    WzStaticRxObject<VsReactor> none;
    const WzGsDCPoint corner{1, 1};
    view->select(&corner, 1, &none, WzGiSelectProc::kCrossing);
    EXPECT_TRUE(none.handles.empty());
}
}  // namespace layouttest

namespace layouttest
{
// A view squeezed to no pixels cannot take screen points back to its eye
// plane: it selects nothing and says so, and selects again once it has
// pixels.
TEST_F(ViewSelectionTest, AViewWithoutAWayBackFromTheScreenSaysSo)
{
    const double mx = (370.8586116534307 + 450.0397564202603) / 2, my = (730.6303035220437 + 619.219273076899) / 2;
    show(mx - 200, my - 150, mx + 200, my + 150);
    device->onSize(WzGsDCRect{{0, 0}, {0, 0}});
    WzStaticRxObject<VsReactor> reactor;
    const WzGsDCPoint pick{0, 0};
    try
    {
        view->select(&pick, 1, &reactor, WzGiSelectProc::kCrossing);
        ADD_FAILURE() << "a view without pixels selected";
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eNotApplicable);
    }
    EXPECT_TRUE(reactor.within.empty());
    EXPECT_FALSE(view->flags() & kGsViewSelecting);
    device->onSize(WzGsDCRect{{0, 600}, {800, 0}});
    show(mx - 200, my - 150, mx + 200, my + 150);
    const WzGePoint3d s = view->worldToDeviceMatrix().multiplyPoint(WzGePoint3d(mx, my, 0));
    const WzGsDCPoint again{std::int32_t(std::floor(s.x - 0.5)), std::int32_t(std::floor(s.y - 0.5))};
    view->select(&again, 1, &reactor, WzGiSelectProc::kCrossing);
    EXPECT_EQ(reactor.within, (std::set<std::uint64_t>{0x8B}));
}
}  // namespace layouttest

namespace layouttest
{
namespace
{
// Writes down the vectorizer's flags word whenever a model-space entity is
// told.
class VsFlagsReactor : public WzRxObject, public WzGsSelectionReactor
{
public:
    explicit VsFlagsReactor(const WzGsCacheVectorizer& v) : vect(v) {}
    std::uint32_t selected(const WzGiPathNode& path, const WzGiViewport*) override
    {
        if (path.parent()) flagsAtHits.push_back(vect.gsFlags());
        return kContinue;
    }
    bool selectedDrawable(const WzGiDrawableDesc&) override { return true; }
    const WzGsCacheVectorizer& vect;
    std::vector<std::uint32_t> flagsAtHits;
};
}  // namespace

// Model space is a container: its entities are selected as the children of
// its spatial query, outside the drawing of nodes, and the flags word is
// given back as it was.
TEST_F(ViewSelectionTest, EntitiesOfAQueriedContainerAreSelectedAsItsChildren)
{
    const double mx = (370.8586116534307 + 450.0397564202603) / 2, my = (730.6303035220437 + 619.219273076899) / 2;
    show(mx - 200, my - 150, mx + 200, my + 150);
    const WzGePoint3d s = view->worldToDeviceMatrix().multiplyPoint(WzGePoint3d(mx, my, 0));
    const WzGsDCPoint pick{std::int32_t(std::floor(s.x - 0.5)), std::int32_t(std::floor(s.y - 0.5))};
    const WzGsCacheVectorizer& vect = *view;
    // Bits the pass must give back, set beforehand.
    view->setGsFlags(WzGsCacheVectorizer::kSelectionPass, true);
    const std::uint32_t before = vect.gsFlags();
    WzStaticRxObject<VsFlagsReactor> reactor(vect);
    view->select(&pick, 1, &reactor, WzGiSelectProc::kCrossing);
    ASSERT_FALSE(reactor.flagsAtHits.empty());
    for (const std::uint32_t f : reactor.flagsAtHits)
    {
        EXPECT_EQ(f & WzGsCacheVectorizer::kSelectionPass, 0u);
        EXPECT_EQ(f & (WzGsCacheVectorizer::kSpatialQuery | WzGsCacheVectorizer::kQueryChildren),
                  WzGsCacheVectorizer::kSpatialQuery | WzGsCacheVectorizer::kQueryChildren);
    }
    EXPECT_EQ(vect.gsFlags(), before);
    view->setGsFlags(WzGsCacheVectorizer::kSelectionPass, false);
}
}  // namespace layouttest

namespace layouttest
{
namespace
{
// The closed-form projection of a perspective view on 800 by 600 pixels: eye
// axes from the camera, the eye the focal length in front of the target,
// every eye point scaled by f / (f - z) onto the target plane.
struct VsPerspective
{
    WzGePoint3d target;
    WzGeVector3d xAxis, yAxis, zAxis;
    double focal = 0, fieldWidth = 0, fieldHeight = 0;
    bool toScreen(const WzGePoint3d& p, WzGePoint2d& s) const
    {
        const WzGeVector3d e = p - target;
        const double z = e.dotProduct(zAxis);
        if (!(z < focal)) return false;
        const double k = focal / (focal - z);
        s = WzGePoint2d(400 + e.dotProduct(xAxis) * k * 800 / fieldWidth, 300 - e.dotProduct(yAxis) * k * 600 / fieldHeight);
        return true;
    }
};

// A segment against a pixel box (x0, y0, x1, y1): meets it, lies inside it.
bool vsScreenSegmentMeets(const WzGePoint2d& a, const WzGePoint2d& b, const double box[4])
{
    return vsSegmentMeetsBox(a.x, a.y, b.x, b.y, box);
}
bool vsScreenInside(const WzGePoint2d& a, const double box[4])
{
    return a.x > box[0] && a.x < box[2] && a.y > box[1] && a.y < box[3];
}
}  // namespace

// An oblique perspective view of example_2000's model space selects what its
// projection shows: windows and picks in pixels find the lines and the
// circle insert whose end points and curves, projected in closed form, lie
// in or cross them.
class PerspectiveSelectionTest : public ViewSelectionTest
{
protected:
    void SetUp() override
    {
        ViewSelectionTest::SetUp();
        const WzGePoint3d target(9200, -600, 0);
        const WzGeVector3d dir = WzGeVector3d(-0.35, -0.6, 0.72).normal();
        view->setView(target + dir * 5000, target, WzGeVector3d(0, 0, 1), 3200, 2400, 1);
        device->update();
        ASSERT_TRUE(view->isPerspective());
        cam.target = target;
        cam.zAxis = dir;
        cam.xAxis = WzGeVector3d(0, 0, 1).crossProduct(dir).normal();
        cam.yAxis = dir.crossProduct(cam.xAxis);
        cam.fieldWidth = view->fieldWidth();
        cam.fieldHeight = view->fieldHeight();
        cam.focal = view->lensLength() / 42.0 * std::hypot(cam.fieldWidth, cam.fieldHeight);
    }
    WzGePoint2d project(double x, double y) const
    {
        WzGePoint2d s;
        EXPECT_TRUE(cam.toScreen(WzGePoint3d(x, y, 0), s));
        return s;
    }
    std::set<std::uint64_t> selectPixels(const double box[4], std::int32_t mode)
    {
        WzStaticRxObject<VsReactor> reactor;
        const WzGsDCPoint corners[2] = {{std::int32_t(box[0]), std::int32_t(box[1])},
                                        {std::int32_t(box[2]), std::int32_t(box[3])}};
        view->select(corners, 2, &reactor, mode);
        return mode == WzGiSelectProc::kWindow ? reactor.handles : reactor.within;
    }
    VsPerspective cam;
};

TEST_F(PerspectiveSelectionTest, TheClosedFormProjectionIsTheViews)
{
    const WzGeMatrix3d toScreen = view->worldToDeviceMatrix();
    for (const VsLine& l : kVsLines)
        for (const WzGePoint3d& p : {WzGePoint3d(l.x0, l.y0, 0), WzGePoint3d(l.x1, l.y1, 0)})
        {
            const WzGePoint3d d = toScreen.multiplyPoint(p);
            const WzGePoint2d s = project(p.x, p.y);
            EXPECT_NEAR(d.x, s.x, 1e-6);
            EXPECT_NEAR(d.y, s.y, 1e-6);
        }
}

TEST_F(PerspectiveSelectionTest, CrossingAndWindowBoxesFindTheProjectedLines)
{
    // Boxes around projected points of the lines: a small one on one line, a
    // wide one over several, one around the whole of a line and its
    // neighbours' ends.
    std::vector<std::array<double, 4>> boxes;
    const auto around = [&](const WzGePoint2d& c, double hw, double hh) {
        boxes.push_back({std::floor(c.x - hw), std::floor(c.y - hh), std::floor(c.x + hw), std::floor(c.y + hh)});
    };
    const VsLine& l2 = kVsLines[2];
    around(project((l2.x0 * 3 + l2.x1) / 4, (l2.y0 * 3 + l2.y1) / 4), 3, 3);
    around(project(9600, -150), 120, 6);
    const VsLine& l4 = kVsLines[4];
    const WzGePoint2d a4 = project(l4.x0, l4.y0), b4 = project(l4.x1, l4.y1);
    boxes.push_back({std::floor(std::min(a4.x, b4.x)) - 4, std::floor(std::min(a4.y, b4.y)) - 4,
                     std::ceil(std::max(a4.x, b4.x)) + 4, std::ceil(std::max(a4.y, b4.y)) + 4});
    for (const auto& b : boxes)
    {
        std::set<std::uint64_t> crossing, inside;
        for (const VsLine& l : kVsLines)
        {
            const WzGePoint2d a = project(l.x0, l.y0), e = project(l.x1, l.y1);
            if (vsScreenSegmentMeets(a, e, b.data())) crossing.insert(l.handle);
            if (vsScreenInside(a, b.data()) && vsScreenInside(e, b.data())) inside.insert(l.handle);
        }
        EXPECT_FALSE(crossing.empty());
        const std::set<std::uint64_t> crossed = selectPixels(b.data(), WzGiSelectProc::kCrossing);
        std::set<std::uint64_t> lines;
        for (const VsLine& l : kVsLines)
            if (crossed.count(l.handle)) lines.insert(l.handle);
        EXPECT_EQ(lines, crossing) << b[0] << ' ' << b[1];
        const std::set<std::uint64_t> windowed = selectPixels(b.data(), WzGiSelectProc::kWindow);
        lines.clear();
        for (const VsLine& l : kVsLines)
            if (windowed.count(l.handle)) lines.insert(l.handle);
        EXPECT_EQ(lines, inside) << b[0] << ' ' << b[1];
    }
}

TEST_F(PerspectiveSelectionTest, APickOnAProjectedLineFindsThatLine)
{
    // The projection of each line's midpoint lies on the projected line: the
    // pixel it falls in picks that line among its neighbours.
    for (const VsLine& l : kVsLines)
    {
        const WzGePoint2d s = project((l.x0 + l.x1) / 2, (l.y0 + l.y1) / 2);
        if (!(s.x > 1 && s.x < 799 && s.y > 1 && s.y < 599)) continue;
        const WzGsDCPoint pick{std::int32_t(std::floor(s.x)), std::int32_t(std::floor(s.y))};
        WzStaticRxObject<VsReactor> reactor;
        view->select(&pick, 1, &reactor, WzGiSelectProc::kCrossing);
        EXPECT_TRUE(reactor.handles.count(l.handle)) << std::hex << l.handle;
        for (const VsLine& other : kVsLines)
            if (&other != &l) { EXPECT_FALSE(reactor.handles.count(other.handle)) << std::hex << other.handle; }
    }
}

TEST_F(PerspectiveSelectionTest, AWindowAroundTheProjectedCircleInsertSelectsItAlone)
{
    // Insert 1D3's circle (centre (8894.98, -1381.34), radius 130.049) seen
    // obliquely is an ellipse on the screen: its box is sampled in closed
    // form. A window a few pixels wider takes it alone; one cutting a few
    // pixels off any side does not take it.
    const double cx = 8894.983899242856, cy = -1381.341268226861, r = 130.049;
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (int i = 0; i < 3600; ++i)
    {
        const double t = i * M_PI / 1800;
        const WzGePoint2d s = project(cx + r * std::cos(t), cy + r * std::sin(t));
        lo[0] = std::min(lo[0], s.x);
        lo[1] = std::min(lo[1], s.y);
        hi[0] = std::max(hi[0], s.x);
        hi[1] = std::max(hi[1], s.y);
    }
    const double around[4] = {std::floor(lo[0]) - 3, std::floor(lo[1]) - 3, std::ceil(hi[0]) + 3, std::ceil(hi[1]) + 3};
    EXPECT_EQ(selectPixels(around, WzGiSelectProc::kWindow), (std::set<std::uint64_t>{0x1D3}));
    for (int side = 0; side < 4; ++side)
    {
        double cut[4] = {around[0], around[1], around[2], around[3]};
        cut[side] = side < 2 ? std::ceil((side == 0 ? lo[0] : lo[1])) + 3 : std::floor(side == 2 ? hi[0] : hi[1]) - 3;
        EXPECT_FALSE(selectPixels(cut, WzGiSelectProc::kWindow).count(0x1D3)) << side;
        EXPECT_TRUE(selectPixels(cut, WzGiSelectProc::kCrossing).count(0x1D3)) << side;
    }
}

TEST_F(PerspectiveSelectionTest, NothingBehindTheEyeIsSelected)
{
    // A view so close that the eye stands among the lines: only their parts
    // in front of the front plane (0.95 times the focal length) can be hit,
    // and a line wholly behind it is never taken, although its end points
    // projected through the eye land on the screen.
    const WzGePoint3d target(9300, -150, 0);
    const WzGeVector3d dir = WzGeVector3d(-0.8, -0.1, 0.59).normal();
    view->setView(target + dir * 100, target, WzGeVector3d(0, 0, 1), 400, 300, 1);
    device->update();
    cam.target = target;
    cam.zAxis = dir;
    cam.xAxis = WzGeVector3d(0, 0, 1).crossProduct(dir).normal();
    cam.yAxis = dir.crossProduct(cam.xAxis);
    cam.fieldWidth = view->fieldWidth();
    cam.fieldHeight = view->fieldHeight();
    cam.focal = view->lensLength() / 42.0 * std::hypot(cam.fieldWidth, cam.fieldHeight);
    const double front = 0.95 * cam.focal;
    // The parts of the lines in front of the plane, on the screen.
    std::vector<std::pair<WzGePoint2d, WzGePoint2d>> parts(std::size(kVsLines));
    std::vector<bool> seen(std::size(kVsLines), false);
    int behind = 0;
    for (std::size_t i = 0; i < std::size(kVsLines); ++i)
    {
        const VsLine& l = kVsLines[i];
        WzGePoint3d a(l.x0, l.y0, 0), b(l.x1, l.y1, 0);
        const double za = (a - target).dotProduct(dir), zb = (b - target).dotProduct(dir);
        if (za >= front && zb >= front)
        {
            ++behind;
            continue;
        }
        if (za > front) a = a + (b - a) * ((za - front) / (za - zb));
        if (zb > front) b = b + (a - b) * ((zb - front) / (zb - za));
        ASSERT_TRUE(cam.toScreen(a, parts[i].first) && cam.toScreen(b, parts[i].second));
        seen[i] = true;
    }
    ASSERT_GT(behind, 0);
    // A crossing over the whole screen.
    const double screen[4] = {0, 0, 800, 600};
    std::set<std::uint64_t> expected;
    for (std::size_t i = 0; i < std::size(kVsLines); ++i)
        if (seen[i] && vsScreenSegmentMeets(parts[i].first, parts[i].second, screen))
            expected.insert(kVsLines[i].handle);
    ASSERT_GT(expected.size(), 2u);
    std::set<std::uint64_t> lines;
    for (const std::uint64_t h : selectPixels(screen, WzGiSelectProc::kCrossing))
        if (h >= 0x250 && h <= 0x256) lines.insert(h);
    EXPECT_EQ(lines, expected);
}

// The chain a view selects through: a parallel view that clips nowhere has
// the select procedure alone; one clipped at the front or back has the
// clipper with its planes as they are; a perspective view always clips in
// front, at 0.95 times its focal length or at its own front plane when that
// is nearer the target, and projects by its perspective matrix.
TEST_F(PerspectiveSelectionTest, TheSelectionConveyorClipsAndProjectsAsTheViewNeeds)
{
    const double f = cam.focal;
    struct Row
    {
        bool perspective, frontOn;
        double front;
        bool backOn;
        double back;
        bool clipper;
        double expectedFront;
    };
    const Row rows[] = {
        {false, false, 0, false, 0, false, 0},
        {false, true, 7.5, false, 0, true, 7.5},
        {false, false, 0, true, -3.25, true, 0},
        {true, false, 0, false, 0, true, 0.95 * f},
        {true, true, 0.5 * f, true, -0.25 * f, true, 0.5 * f},
        {true, true, 0.99 * f, false, 0, true, 0.95 * f},
    };
    const WzGePoint3d target = view->target(), position = view->position();
    const WzGeVector3d up = view->upVector();
    for (const Row& r : rows)
    {
        view->setView(position, target, up, 3200, 2400, r.perspective ? 1 : 0);
        view->setEnableFrontClip(r.frontOn);
        view->setFrontClip(r.front);
        view->setEnableBackClip(r.backOn);
        view->setBackClip(r.back);
        const WzGsViewSelectionConveyor conveyor(*view);
        ASSERT_EQ(conveyor.clipper() != nullptr, r.clipper) << r.perspective << r.front;
        EXPECT_EQ(conveyor.projection() != nullptr, r.perspective);
        if (conveyor.projection())
        {
            // The eye the focal length in front of the target: w = 1 - z / f.
            WzGeMatrix3d expected;
            expected(3, 2) = -1.0 / f;
            EXPECT_TRUE(conveyor.projection()->transform().isEqualTo(expected, WzGeTolerance(1e-15, 1e-15)));
        }
        if (!conveyor.clipper()) continue;
        WzArray<WzGePoint2d> boundary;
        bool backOn = false, frontOn = false;
        double back = 0, front = 0;
        conveyor.clipper()->getBoundary(boundary, backOn, back, frontOn, front);
        EXPECT_TRUE(boundary.isEmpty());
        EXPECT_EQ(frontOn, r.frontOn || r.perspective);
        if (frontOn) { EXPECT_NEAR(front, r.expectedFront, 1e-9 * f); }
        EXPECT_EQ(backOn, r.backOn);
        if (backOn) { EXPECT_EQ(back, r.back); }
    }
}
}  // namespace layouttest

namespace layouttest
{
// The nodes a perspective view records are boxed in the world, where the
// spatial index meets them: each line's node holds exactly its end points
// and stays flat like the drawing (a box measured in device coordinates and
// taken back through the matrix inverse, which keeps no perspective row,
// left parts of the lines out and stood hundreds of units off the plane),
// and a crossing of a few pixels near either end of a projected line finds
// that line.
TEST_F(PerspectiveSelectionTest, RecordedNodesBoxTheirLinesInTheWorld)
{
    for (const VsLine& l : kVsLines)
    {
        SCOPED_TRACE(l.handle);
        const WzDbObjectId id = m_db->getObjectId(false, WzDbHandle(l.handle));
        const WzDbObjectPtr pLine = id.open(WzDb::kForRead);
        ASSERT_TRUE(pLine);
        const auto* pNode = dynamic_cast<const WzGsEntityNode*>(pLine->gsNode());
        ASSERT_TRUE(pNode);
        WzGeExtents3d box;
        ASSERT_TRUE(pNode->extents(box));
        const WzGePoint3d &lo = box.minPoint(), &hi = box.maxPoint();
        const double tol = 1e-6;
        EXPECT_NEAR(lo.x, std::min(l.x0, l.x1), tol);
        EXPECT_NEAR(hi.x, std::max(l.x0, l.x1), tol);
        EXPECT_NEAR(lo.y, std::min(l.y0, l.y1), tol);
        EXPECT_NEAR(hi.y, std::max(l.y0, l.y1), tol);
        EXPECT_NEAR(lo.z, 0.0, tol);
        EXPECT_NEAR(hi.z, 0.0, tol);
        for (const double t : {0.003, 0.997})
        {
            const WzGePoint2d c = project(l.x0 + (l.x1 - l.x0) * t, l.y0 + (l.y1 - l.y0) * t);
            const double pixels[4] = {std::floor(c.x) - 1, std::floor(c.y) - 1, std::floor(c.x) + 2, std::floor(c.y) + 2};
            EXPECT_TRUE(selectPixels(pixels, WzGiSelectProc::kCrossing).count(l.handle)) << t;
        }
    }
}

// A view so close that the eye stands among the lines: a crossing of a few
// pixels on the part of a line in front of the front plane finds the line,
// however much of it lies behind the eye (with boxes taken back as boxes
// from device coordinates, 8 of these 56 crossings culled their line).
TEST_F(PerspectiveSelectionTest, CrossingsFindLinesReachingBehindTheEye)
{
    const WzGePoint3d target(9300, -150, 0);
    const WzGeVector3d dir = WzGeVector3d(-0.8, -0.1, 0.59).normal();
    view->setView(target + dir * 100, target, WzGeVector3d(0, 0, 1), 400, 300, 1);
    device->update();
    cam.target = target;
    cam.zAxis = dir;
    cam.xAxis = WzGeVector3d(0, 0, 1).crossProduct(dir).normal();
    cam.yAxis = dir.crossProduct(cam.xAxis);
    cam.fieldWidth = view->fieldWidth();
    cam.fieldHeight = view->fieldHeight();
    cam.focal = view->lensLength() / 42.0 * std::hypot(cam.fieldWidth, cam.fieldHeight);
    const double front = 0.95 * cam.focal;
    int tried = 0, missed = 0;
    for (const VsLine& l : kVsLines)
        for (int k = 1; k < 40; ++k)
        {
            const WzGePoint3d p(l.x0 + (l.x1 - l.x0) * k / 40.0, l.y0 + (l.y1 - l.y0) * k / 40.0, 0.0);
            if ((p - target).dotProduct(dir) > front - 1.0) continue;
            WzGePoint2d c;
            if (!cam.toScreen(p, c) || !(c.x > 3 && c.x < 797 && c.y > 3 && c.y < 597)) continue;
            const double pixels[4] = {std::floor(c.x) - 1, std::floor(c.y) - 1, std::floor(c.x) + 2, std::floor(c.y) + 2};
            ++tried;
            if (!selectPixels(pixels, WzGiSelectProc::kCrossing).count(l.handle)) ++missed;
        }
    EXPECT_GT(tried, 20);
    EXPECT_EQ(missed, 0);
}
}  // namespace layouttest

namespace layouttest
{
// Cameras the projection's inverse finds hard: lenses far too short and far
// too long, a view straight down z and one exactly along x, the up vector
// turned a quarter, and a target so far off that the drawing lies near or
// behind the eye. Every line's node keeps a finite box (or none), and a
// crossing of a few pixels on any visible part of a line finds that line.
TEST_F(PerspectiveSelectionTest, HardCamerasKeepFiniteBoxesAndFindTheLines)
{
    struct Camera
    {
        const char* name;
        WzGeVector3d dir, up;
        double lens, distance;
        WzGePoint3d target;
    };
    const Camera cameras[] = {
        {"short lens", WzGeVector3d(-0.35, -0.6, 0.72), WzGeVector3d(0, 0, 1), 1e-6, 5000, WzGePoint3d(9200, -150, 0)},
        {"long lens", WzGeVector3d(-0.35, -0.6, 0.72), WzGeVector3d(0, 0, 1), 1e6, 5000, WzGePoint3d(9200, -150, 0)},
        {"down z", WzGeVector3d(0, 0, 1), WzGeVector3d(0, 1, 0), 50, 5000, WzGePoint3d(9200, -150, 0)},
        {"along x", WzGeVector3d(1, 0, 0), WzGeVector3d(0, 0, 1), 50, 5000, WzGePoint3d(9200, -150, 0)},
        {"twist 90", WzGeVector3d(-0.35, -0.6, 0.72), WzGeVector3d(0.6, -0.35, 0), 50, 5000, WzGePoint3d(9200, -150, 0)},
        {"far target", WzGeVector3d(-0.35, -0.6, 0.72), WzGeVector3d(0, 0, 1), 50, 5000, WzGePoint3d(1e15, 1e15, 0)},
        {"eye on the lines", WzGeVector3d(0, 0.01, 1), WzGeVector3d(0, 1, 0), 50, 5000, WzGePoint3d(9200, -150, -100)},
    };
    for (const Camera& c : cameras)
    {
        SCOPED_TRACE(c.name);
        const WzGeVector3d dir = c.dir.normal();
        view->setView(c.target + dir * c.distance, c.target, c.up, 800, 600, 1);
        if (c.lens != view->lensLength()) view->setLensLength(c.lens);
        device->update();
        ASSERT_TRUE(view->isPerspective());
        const WzGeMatrix3d toScreen = view->worldToDeviceMatrix();
        const auto w = [&](const WzGePoint3d& p)
        { return toScreen(3, 0) * p.x + toScreen(3, 1) * p.y + toScreen(3, 2) * p.z + toScreen(3, 3); };
        const double wTarget = w(view->target());
        for (const VsLine& l : kVsLines)
        {
            SCOPED_TRACE(l.handle);
            const WzDbObjectPtr pLine = m_db->getObjectId(false, WzDbHandle(l.handle)).open(WzDb::kForRead);
            ASSERT_TRUE(pLine);
            if (const auto* pNode = dynamic_cast<const WzGsEntityNode*>(pLine->gsNode()))
            {
                WzGeExtents3d box;
                if (pNode->extents(box))
                {
                    for (const WzGePoint3d& p : {box.minPoint(), box.maxPoint()})
                    {
                        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
                    }
                }
            }
            for (int k = 1; k < 8; ++k)
            {
                const WzGePoint3d p(l.x0 + (l.x1 - l.x0) * k / 8.0, l.y0 + (l.y1 - l.y0) * k / 8.0, 0.0);
                if (!(w(p) / wTarget > 0.1)) continue;
                const WzGePoint3d s = toScreen.multiplyPoint(p);
                if (!(s.x > 3 && s.x < 797 && s.y > 3 && s.y < 597)) continue;
                const double pixels[4] = {std::floor(s.x) - 1, std::floor(s.y) - 1, std::floor(s.x) + 2, std::floor(s.y) + 2};
                EXPECT_TRUE(selectPixels(pixels, WzGiSelectProc::kCrossing).count(l.handle)) << k;
            }
        }
    }
}
}  // namespace layouttest

namespace layouttest
{
// Crossings through a perspective view meet through the spatial index what
// they meet with every drawn segment tested: a second view without a cache
// draws the whole model space for each window of a grid over the screen.
TEST_F(PerspectiveSelectionTest, IndexedCrossingsMatchEveryDrawnSegmentTested)
{
    const WzSmartPtr<WzGsView> p = device->createView(nullptr, false);
    const auto brute = WzSmartPtr<gstest::GsVectorView>(dynamic_cast<gstest::GsVectorView*>(p.get()));
    ASSERT_TRUE(brute);
    device->addView(brute.get());
    device->onSize(WzGsDCRect{{0, 600}, {800, 0}});
    brute->addDrawable(modelSpace.get(), nullptr);
    struct Camera
    {
        const char* name;
        WzGePoint3d target;
        WzGeVector3d dir, up;
        double distance, field;
    };
    const Camera cameras[] = {
        {"oblique", WzGePoint3d(9200, -600, 0), WzGeVector3d(-0.35, -0.6, 0.72), WzGeVector3d(0, 0, 1), 5000, 3200},
        {"among the lines", WzGePoint3d(9300, -150, 0), WzGeVector3d(-0.8, -0.1, 0.59), WzGeVector3d(0, 0, 1), 100, 400},
        {"twisted", WzGePoint3d(9200, -600, 0), WzGeVector3d(0.2, 0.1, 0.9), WzGeVector3d(1, 0, 0), 3000, 2000},
    };
    int found = 0;
    for (const Camera& c : cameras)
    {
        SCOPED_TRACE(c.name);
        const WzGeVector3d dir = c.dir.normal();
        for (gstest::GsVectorView* v : {view.get(), brute.get()})
            v->setView(c.target + dir * c.distance, c.target, c.up, c.field, c.field * 0.75, 1);
        device->update();
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 4; ++j)
            {
                const WzGsDCPoint corners[2] = {{i * 800 / 6, j * 150}, {(i + 1) * 800 / 6, j * 150 + 150}};
                WzStaticRxObject<VsReactor> indexed, tested;
                view->select(corners, 2, &indexed, WzGiSelectProc::kCrossing);
                brute->select(corners, 2, &tested, WzGiSelectProc::kCrossing);
                EXPECT_EQ(indexed.within, tested.within) << i << " " << j;
                found += int(tested.within.size());
            }
    }
    EXPECT_GT(found, 30);
    device->eraseView(brute.get());
}
}  // namespace layouttest
