// What viewport entities draw and how they behave as geometry: the border
// rectangle and its traits, the overall viewport and clip entities that
// draw instead, extents, transformations and the viewport traits.

#include "../dwgload/DwgLoadFixture.h"

#include <cmath>

#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbViewport.h"
#include "database/curves/WzDbCircle.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "graphics/gi/WzGiDummyDraw.h"
#include "graphics/gi/WzGiViewportTraits.h"

namespace viewport_draw_test
{
using wztest::thrownCode;

// The polygons and traits a drawable hands over.
class BorderGeometry : public WzGiDummyWorldGeometry
{
public:
    using WzGiDummyWorldGeometry::polygon;
    void polygon(std::uint32_t count, const WzGePoint3d* pPoints) override
    {
        polygons.emplace_back(pPoints, pPoints + count);
    }
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }
    std::vector<std::vector<WzGePoint3d>> polygons;
};

class BorderTraits : public WzGiDummySubEntityTraits
{
public:
    void setLineType(WzDbObjectId id) override { linetype = id; }
    void setFillType(std::int32_t type) override { fill = type; }
    void setLineWeight(std::int32_t weight) override { lineweight = weight; }
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }
    WzDbObjectId linetype;
    std::int32_t fill = -1, lineweight = -99;
};

class BorderContext : public WzGiContext
{
public:
    WzDbDatabase* database() const override { return pDb; }
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }
    WzDbDatabase* pDb = nullptr;
};

class BorderDraw : public WzGiDummyCommonDraw<WzGiWorldDraw>
{
public:
    WzGiRegenType regenType() const override { return kWzGiStandardDisplay; }
    WzGiSubEntityTraits& subEntityTraits() const override { return traits; }
    WzGiGeometry* rawGeometry() const override { return &geometry_; }
    WzGiWorldGeometry& geometry() const override { return geometry_; }
    WzGiContext* context() override { return &ctx; }
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }
    mutable BorderTraits traits;
    mutable BorderGeometry geometry_;
    BorderContext ctx;
};

// Traits that are also viewport traits: the calls in order.
class ViewportTraitsLog : public WzGiDummySubEntityTraits, public WzGiViewportTraits
{
public:
    void setVisualStyle(WzDbStub*) override { calls.push_back("visualStyle"); }
    void setSun(WzDbStub*) override { calls.push_back("sun"); }
    void setBackground(WzDbStub*) override { calls.push_back("background"); }
    void setDefaultLightingOn(bool on) override { calls.push_back(on ? "lighting on" : "lighting off"); }
    void setDefaultLightingType(std::uint8_t type) override { calls.push_back("lightingType " + std::to_string(type)); }
    void setAmbientLightColor(const WzCmEntityColor& color) override { ambient = color.color(); calls.push_back("ambient"); }
    void setBrightness(double v) override { calls.push_back("brightness " + std::to_string(int(v))); }
    void setContrast(double v) override { calls.push_back("contrast " + std::to_string(int(v))); }
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }
    std::vector<std::string> calls;
    std::uint32_t ambient = 0;
};

class ViewportDrawFixture : public DwgLoadFixture
{
protected:
    void SetUp() override
    {
        DwgLoadFixture::SetUp();
        m_pDb = WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(m_services.createDatabase(true, 0).get()));
        m_pDb->createDefaultObjects(0);
        // The first viewport of a layout is its overall viewport.
        m_overall = addViewport(WzGePoint3d(5.0, 4.0, 0.0), 10.0, 8.0);
    }
    void TearDown() override
    {
        m_pDb = nullptr;
        DwgLoadFixture::TearDown();
    }
    WzDbObjectId addViewport(const WzGePoint3d& center, double width, double height)
    {
        const WzDbViewportPtr pViewport = WzDbViewport::createObject();
        pViewport->applyDatabaseDefaults(m_pDb.get());
        pViewport->setCenterPoint(center);
        pViewport->setWidth(width);
        pViewport->setHeight(height);
        const auto pBlock =
            checkedCast<WzDbBlockTableRecord>(m_pDb->paperSpaceBlockId().openOrThrow(WzDb::kForWrite).get());
        return pBlock->appendEntity(pViewport.get());
    }
    WzDbViewportPtr open(const WzDbObjectId& id, int mode = WzDb::kForRead)
    {
        return checkedCast<WzDbViewport>(id.openOrThrow(mode).get());
    }
    WzDbDatabasePtr m_pDb;
    WzDbObjectId m_overall;
};

bool samePoint(const WzGePoint3d& a, double x, double y, double z)
{
    return std::fabs(a.x - x) < 1e-12 && std::fabs(a.y - y) < 1e-12 && std::fabs(a.z - z) < 1e-12;
}

TEST_F(ViewportDrawFixture, BorderIsTheRectangleInThePaperPlane)
{
    const WzDbObjectId id = addViewport(WzGePoint3d(10.0, 20.0, 5.0), 4.0, 2.0);
    const WzDbViewportPtr pViewport = open(id);
    ASSERT_FALSE(pViewport->isOverallViewport());
    BorderDraw draw;
    EXPECT_TRUE(pViewport->worldDraw(&draw));
    ASSERT_EQ(draw.geometry_.polygons.size(), 1u);
    const std::vector<WzGePoint3d>& corners = draw.geometry_.polygons[0];
    ASSERT_EQ(corners.size(), 4u);
    EXPECT_TRUE(samePoint(corners[0], 8.0, 19.0, 0.0));
    EXPECT_TRUE(samePoint(corners[1], 8.0, 21.0, 0.0));
    EXPECT_TRUE(samePoint(corners[2], 12.0, 21.0, 0.0));
    EXPECT_TRUE(samePoint(corners[3], 12.0, 19.0, 0.0));
    // The viewport's own database without one from the context.
    EXPECT_EQ(draw.traits.linetype, m_pDb->continuousLinetypeId());
    EXPECT_FALSE(draw.traits.linetype.isNull());
    EXPECT_EQ(draw.traits.lineweight, 0);
    EXPECT_EQ(draw.traits.fill, 2);

    WzGeExtents3d box;
    ASSERT_EQ(pViewport->getGeomExtents(box), 0);
    EXPECT_TRUE(samePoint(box.minPoint(), 8.0, 19.0, 5.0));
    EXPECT_TRUE(samePoint(box.maxPoint(), 12.0, 21.0, 5.0));
}

TEST_F(ViewportDrawFixture, OverallViewportDrawsNothingAndHasNoExtents)
{
    const WzDbViewportPtr pOverall = open(m_overall);
    ASSERT_TRUE(pOverall->isOverallViewport());
    BorderDraw draw;
    EXPECT_TRUE(pOverall->worldDraw(&draw));
    EXPECT_TRUE(draw.geometry_.polygons.empty());
    WzGeExtents3d box;
    EXPECT_EQ(pOverall->getGeomExtents(box), 212);
    WzArray<WzRxObjectPtr> pieces;
    EXPECT_EQ(pOverall->explode(pieces), 153);
    EXPECT_TRUE(pieces.isEmpty());
}

TEST_F(ViewportDrawFixture, ALiveClipEntityDrawsTheBoundaryInstead)
{
    const WzDbObjectId id = addViewport(WzGePoint3d(3.0, 3.0, 0.0), 2.0, 2.0);
    const WzDbCirclePtr pCircle = WzDbCircle::createObject();
    pCircle->setCenter(WzGePoint3d(3.0, 3.0, 0.0));
    pCircle->setRadius(1.0);
    const WzDbObjectId circleId =
        checkedCast<WzDbBlockTableRecord>(m_pDb->paperSpaceBlockId().openOrThrow(WzDb::kForWrite).get())
            ->appendEntity(pCircle.get());
    {
        const WzDbViewportPtr p = open(id, WzDb::kForWrite);
        p->setNonRectClipEntityId(circleId);
        static_cast<WzDbViewportImpl*>(WzDbObjectImpl::getImpl(p.get()))->setStatus(WzDbViewportImpl::kNonRectClip, true);
    }
    auto polygonsDrawn = [&] {
        BorderDraw draw;
        open(id)->worldDraw(&draw);
        return draw.geometry_.polygons.size();
    };
    EXPECT_EQ(polygonsDrawn(), 0u);
    checkedCast<WzDbCircle>(circleId.openOrThrow(WzDb::kForWrite).get())->erase(true);
    EXPECT_EQ(polygonsDrawn(), 1u);
    // The bit alone draws the rectangle too.
    {
        const WzDbViewportPtr p = open(id, WzDb::kForWrite);
        p->setNonRectClipEntityId(WzDbObjectId());
    }
    EXPECT_EQ(polygonsDrawn(), 1u);
}

// Scaling by 2 about the origin doubles centre, width and height; the view
// stays, so the custom scale doubles too. Rotating keeps the size; a
// matrix that flattens the rectangle is refused and changes nothing.
TEST_F(ViewportDrawFixture, TransformMovesAndSizesTheRectangleButNotTheView)
{
    const WzDbObjectId id = addViewport(WzGePoint3d(10.0, 20.0, 0.0), 4.0, 2.0);
    {
        const WzDbViewportPtr p = open(id, WzDb::kForWrite);
        p->setViewHeight(8.0);
    }
    const double scaleBefore = open(id)->customScale();
    {
        const WzDbViewportPtr p = open(id, WzDb::kForWrite);
        ASSERT_EQ(p->transformBy(WzGeMatrix3d().setToScaling(2.0)), 0);
    }
    {
        const WzDbViewportPtr p = open(id);
        EXPECT_TRUE(samePoint(p->centerPoint(), 20.0, 40.0, 0.0));
        EXPECT_DOUBLE_EQ(p->width(), 8.0);
        EXPECT_DOUBLE_EQ(p->height(), 4.0);
        EXPECT_DOUBLE_EQ(p->viewHeight(), 8.0);
        EXPECT_DOUBLE_EQ(p->customScale(), 2.0 * scaleBefore);
    }
    {
        // A quarter turn about an arbitrary axis through a point: the
        // lengths of the rotated edge vectors stay 8 and 4.
        const WzDbViewportPtr p = open(id, WzDb::kForWrite);
        const WzGeMatrix3d turn =
            WzGeMatrix3d::rotation(0.7, WzGeVector3d(1.0, 2.0, 3.0).normal(), WzGePoint3d(1.0, -2.0, 0.5));
        ASSERT_EQ(p->transformBy(turn), 0);
        EXPECT_NEAR(p->width(), 8.0, 1e-12);
        EXPECT_NEAR(p->height(), 4.0, 1e-12);
    }
    const WzDbViewportPtr pBefore = open(id);
    const WzGePoint3d center = pBefore->centerPoint();
    const double width = pBefore->width();
    pBefore->downgradeOpen();
    {
        WzGeMatrix3d flatten;
        flatten.setToScaling(1.0);
        flatten(0, 0) = 0.0;
        flatten(1, 0) = 0.0;
        flatten(2, 0) = 0.0;
        const WzDbViewportPtr p = open(id, WzDb::kForWrite);
        EXPECT_EQ(p->transformBy(flatten), 5);
    }
    const WzDbViewportPtr pAfter = open(id);
    EXPECT_TRUE(samePoint(pAfter->centerPoint(), center.x, center.y, center.z));
    EXPECT_EQ(pAfter->width(), width);
}

TEST_F(ViewportDrawFixture, TransformedCopiesNeedAUniformOrthogonalMatrix)
{
    const WzDbObjectId id = addViewport(WzGePoint3d(1.0, 1.0, 0.0), 2.0, 2.0);
    const WzDbViewportPtr p = open(id);
    WzGeMatrix3d stretch;
    stretch.setToScaling(1.0);
    stretch(0, 0) = 3.0;
    WzSmartPtr<WzDbEntity> pCopy;
    EXPECT_EQ(p->getTransformedCopy(stretch, pCopy), 137);
    EXPECT_FALSE(pCopy);
}

TEST_F(ViewportDrawFixture, ViewportTraitsAreHandedOverInOrder)
{
    const WzDbObjectId id = addViewport(WzGePoint3d(1.0, 1.0, 0.0), 2.0, 2.0);
    {
        const WzDbViewportPtr p = open(id, WzDb::kForWrite);
        p->setBrightness(30.0);
        p->setContrast(-20.0);
        WzCmColor ambient;
        ambient.setRGB(10, 20, 30);
        p->setAmbientLightColor(ambient);
        p->setDefaultLightingOn(true);
        p->setDefaultLightingType(2);
    }
    ViewportTraitsLog log;
    open(id, WzDb::kForWrite)->setAttributes(static_cast<WzGiSubEntityTraits*>(&log));
    const std::vector<std::string> expected = {"lighting on", "lightingType 2", "ambient", "brightness 30",
                                               "contrast -20"};
    // A visual style may come first (new viewports get "2dWireframe" when
    // the dictionary has it).
    std::vector<std::string> calls = log.calls;
    if (!calls.empty() && calls.front() == "visualStyle") calls.erase(calls.begin());
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(log.ambient, (0xC2u << 24) | (10u << 16) | (20u << 8) | 30u);
    // Lighting off: no lighting type.
    open(id, WzDb::kForWrite)->setDefaultLightingOn(false);
    ViewportTraitsLog off;
    open(id, WzDb::kForWrite)->setAttributes(static_cast<WzGiSubEntityTraits*>(&off));
    EXPECT_EQ(std::count(off.calls.begin(), off.calls.end(), "lighting off"), 1);
    EXPECT_EQ(std::count_if(off.calls.begin(), off.calls.end(),
                            [](const std::string& s) { return s.rfind("lightingType", 0) == 0; }),
              0);
}
} // namespace viewport_draw_test
