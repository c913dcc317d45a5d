// Real drawings of one entity each, drawn through a view with the drawing's
// own context: what reaches the device is the entity's listed geometry
// mapped by the view's world-to-device matrix, whether the model space is
// drawn directly or through a graphics model's nodes.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "database/registry/WzDbDatabase.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "gs/support/GsVectorView.h"
#include "support/ListingSupport.h"
#include "tests/render/layout/LayoutFixture.h"

namespace layouttest
{
namespace
{
WzGiDrawablePtr ledOpen(WzDbObjectId id)
{
    WzDbObjectPtr p = id.open(WzDb::kForRead);
    return WzGiDrawablePtr(p.get());
}

// Listed values carry six significant digits.
void ledExpectNear(const WzGePoint3d& got, const WzGePoint3d& want, double tolerance, const char* what)
{
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

// The distance of a point from the line through a point along a direction.
double ledOffLine(const WzGePoint3d& p, const WzGePoint3d& on, const WzGeVector3d& dir)
{
    const WzGeVector3d d = dir.normal();
    const WzGeVector3d v = p - on;
    return (v - d * v.dotProduct(d)).length();
}
}  // namespace

class ListedEntitiesDrawnTest : public VectorViewsTest<LayoutHelperTest>, public ::testing::WithParamInterface<bool>
{
protected:
    // Draws the model space of the drawing in an 800 x 600 view zoomed to
    // its extents, through a model's nodes when asked; the primitives that
    // reached the device and the view's world-to-device matrix.
    void drawModelSpace(const std::string& name, bool throughNodes)
    {
        m_listing = wztest::readListingFile(std::string(WZ_TESTDATA) + "/drawings/2000/" + name + ".txt");
        ASSERT_FALSE(m_listing.empty()) << name;
        const WzDbDatabasePtr db = readDrawing("drawings/2000/" + name + ".dwg");
        ASSERT_TRUE(db) << name;
        const WzGiContextForDbDatabasePtr context = newContext(db.get());
        const WzGsDevicePtr device = newDevice(context.get());
        ASSERT_TRUE(device);
        auto* pDevice = dynamic_cast<WzGsBaseVectorizeDevice*>(device.get());
        ASSERT_NE(pDevice, nullptr);
        const WzSmartPtr<WzGsView> p = device->createView(nullptr, false);
        const WzSmartPtr<gstest::GsVectorView> view(dynamic_cast<gstest::GsVectorView*>(p.get()));
        ASSERT_TRUE(view);
        device->addView(view.get());
        device->onSize(WzGsDCRect{{0, 600}, {800, 0}});
        view->setView(WzGePoint3d(0, 0, 1), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 1, 1, 0);
        // Zoomed to the drawing's extents as saved; where the drawing saved
        // none, to the listed centre and radius.
        WzGePoint3d lo = db->getEXTMIN(), hi = db->getEXTMAX();
        if (!(lo.x <= hi.x && lo.y <= hi.y))
        {
            // An infinite line: its base point, 20 units around.
            const bool unbounded = !wztest::listedValue(m_listing, "BasePoint").empty();
            const WzGePoint3d c = wztest::listedPoint(m_listing, unbounded ? "BasePoint" : "Center");
            const double r = unbounded ? 20.0 : wztest::listedNumber(m_listing, "Radius");
            ASSERT_TRUE(std::isfinite(c.x + c.y + r)) << name;
            lo = c - WzGeVector3d(r, r, 0);
            hi = c + WzGeVector3d(r, r, 0);
        }
        view->zoomExtents(lo, hi);
        WzSmartPtr<WzGsModel> model;
        if (throughNodes)
        {
            model = pDevice->createModel();
            dynamic_cast<WzGsBaseModel*>(model.get())->setOpenDrawableFn(&ledOpen);
        }
        const WzDbObjectPtr pMs = db->modelSpaceBlockId().open(WzDb::kForRead);
        ASSERT_TRUE(pMs);
        view->addDrawable(pMs.get(), model.get());
        device->update();
        m_primitives = view->primitives();
        m_toDevice = view->worldToDeviceMatrix();
        m_scale = m_toDevice.multiplyVector(WzGeVector3d(1, 0, 0)).length();
        view->eraseAllDrawables();
        device->eraseView(view.get());
    }
    std::vector<gstest::GsPrimitive> ofKind(const std::string& kind) const
    {
        std::vector<gstest::GsPrimitive> out;
        for (const gstest::GsPrimitive& p : m_primitives)
            if (p.kind == kind) out.push_back(p);
        return out;
    }
    WzGePoint3d listedOnDevice(const std::string& key) const
    {
        return m_toDevice.multiplyPoint(wztest::listedPoint(m_listing, key));
    }
    // Listed to six digits: a few units of the sixth, in pixels.
    double tolerance() const { return 2e-4 * m_scale * 50.0; }

    // On the border of the 800 x 600 device rectangle.
    static bool onBorder(const WzGePoint3d& p)
    {
        const double t = 1e-6 * 800;
        return std::fabs(p.x) <= t || std::fabs(p.x - 800) <= t || std::fabs(p.y) <= t || std::fabs(p.y - 600) <= t;
    }

    std::string m_listing;
    std::vector<gstest::GsPrimitive> m_primitives;
    WzGeMatrix3d m_toDevice;
    double m_scale = 0.0;
};

TEST_P(ListedEntitiesDrawnTest, LineEndsAreTheListedPoints)
{
    drawModelSpace("Line", GetParam());
    const auto lines = ofKind("polyline");
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].points.size(), 2u);
    ledExpectNear(lines[0].points[0], listedOnDevice("StartPoint"), tolerance(), "start");
    ledExpectNear(lines[0].points[1], listedOnDevice("EndPoint"), tolerance(), "end");
    // The zoom to extents puts the line across the view: it is no dot.
    EXPECT_GT((lines[0].points[1] - lines[0].points[0]).length(), 100.0);
}

TEST_P(ListedEntitiesDrawnTest, CircleIsTheListedCentreAndRadius)
{
    drawModelSpace("circle", GetParam());
    const auto circles = ofKind("circle");
    ASSERT_EQ(circles.size(), 1u);
    ASSERT_EQ(circles[0].points.size(), 1u);
    ledExpectNear(circles[0].points[0], listedOnDevice("Center"), tolerance(), "centre");
    EXPECT_NEAR(circles[0].radius, wztest::listedNumber(m_listing, "Radius") * m_scale, tolerance());
    EXPECT_NEAR(wztest::listedNumber(m_listing, "Diameter"), 2 * wztest::listedNumber(m_listing, "Radius"), 1e-3);
}

TEST_P(ListedEntitiesDrawnTest, ArcRunsFromTheListedStartToTheListedEnd)
{
    drawModelSpace("Arc", GetParam());
    const auto arcs = ofKind("arc");
    ASSERT_EQ(arcs.size(), 1u);
    const gstest::GsPrimitive& a = arcs[0];
    ASSERT_EQ(a.points.size(), 1u);
    const WzGePoint3d c = a.points[0];
    ledExpectNear(c, listedOnDevice("Center"), tolerance(), "centre");
    const double r = wztest::listedNumber(m_listing, "Radius") * m_scale;
    EXPECT_NEAR(a.radius, r, tolerance());
    // Start on the start vector, end after the sweep about the normal.
    const WzGePoint3d start = c + a.startVector.normal() * a.radius;
    WzGeVector3d endDir = a.startVector.normal();
    endDir.rotateBy(a.sweep, a.normal.normal());
    const WzGePoint3d end = c + endDir * a.radius;
    ledExpectNear(start, listedOnDevice("StartPoint"), tolerance(), "start");
    ledExpectNear(end, listedOnDevice("EndPoint"), tolerance(), "end");
    // The listed length is the sweep times the radius.
    EXPECT_NEAR(std::fabs(a.sweep) * wztest::listedNumber(m_listing, "Radius"), wztest::listedNumber(m_listing, "ArcLength"), 1e-3);
}

TEST_P(ListedEntitiesDrawnTest, RayStartsAtItsBaseAndLeavesTheViewAlongItsDirection)
{
    drawModelSpace("RAY", GetParam());
    // Cut to the view, it reaches the device as a segment.
    const auto rays = ofKind("polyline");
    ASSERT_EQ(rays.size(), 1u);
    const gstest::GsPrimitive& r = rays[0];
    ASSERT_GE(r.points.size(), 2u);
    const WzGePoint3d base = listedOnDevice("BasePoint");
    const WzGeVector3d dir = m_toDevice.multiplyVector(wztest::listedPoint(m_listing, "DirectionVector") - WzGePoint3d());
    ledExpectNear(r.points.front(), base, tolerance(), "base");
    EXPECT_LE(ledOffLine(r.points.back(), base, dir), tolerance());
    // Leaves forwards, through the view's border.
    EXPECT_GT((r.points.back() - r.points.front()).dotProduct(dir), 0.0);
    EXPECT_TRUE(onBorder(r.points.back())) << r.points.back().x << " " << r.points.back().y;
}

TEST_P(ListedEntitiesDrawnTest, ConstructionLineCrossesTheWholeViewOnItsLine)
{
    drawModelSpace("ConstructionLine", GetParam());
    const auto xlines = ofKind("polyline");
    ASSERT_EQ(xlines.size(), 1u);
    const gstest::GsPrimitive& x = xlines[0];
    ASSERT_GE(x.points.size(), 2u);
    const WzGePoint3d base = listedOnDevice("BasePoint");
    const WzGeVector3d dir = m_toDevice.multiplyVector(wztest::listedPoint(m_listing, "DirectionVector") - WzGePoint3d());
    // The second listed point lies on the same line.
    EXPECT_LE(ledOffLine(listedOnDevice("SecondPoint"), base, dir), tolerance());
    for (const WzGePoint3d& p : {x.points.front(), x.points.back()})
    {
        EXPECT_LE(ledOffLine(p, base, dir), tolerance());
        EXPECT_TRUE(onBorder(p)) << p.x << " " << p.y;
    }
}

INSTANTIATE_TEST_SUITE_P(DirectAndThroughNodes, ListedEntitiesDrawnTest, ::testing::Bool());
}  // namespace layouttest
