// Rays and construction lines of real drawings (every release from 2000 on,
// and the 2007 DXF twins) read through the loader: base point, direction and
// second point as the property dumps list them; hand-made ones draw as the
// graphics interface's ray and xline, transform, and refuse what has no
// direction.

#include <algorithm>
#include <cmath>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>

#include "database/curves/WzDbRay.h"
#include "fileio/DwgLoadFixture.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "support/ListingSupport.h"

namespace
{
// A listed point of the property dump at the path.
WzGePoint3d rxlTriple(const std::string& path, const std::string& key)
{
    return wztest::listedPoint(wztest::readListingFile(path), key);
}

// The dump's six significant digits.
void rxlExpectDumped(const WzGePoint3d& ours, const WzGePoint3d& dumped, const std::string& where)
{
    for (int k = 0; k < 3; ++k)
    {
        const double a = k == 0 ? ours.x : k == 1 ? ours.y : ours.z;
        const double b = k == 0 ? dumped.x : k == 1 ? dumped.y : dumped.z;
        EXPECT_NEAR(a, b, 6e-6 * std::max(1.0, std::fabs(b))) << where << " coordinate " << k;
    }
}
}  // namespace

class RayXlineDrawingsTest : public DwgLoadFixture
{
protected:
    // The one entity of the drawing's model space, compared with its dump.
    template <class T>
    void checkDrawing(const std::string& dir, const std::string& name, const std::string& extension)
    {
        const std::string base = testdata() + "/drawings/" + dir + "/" + name;
        const WzDbDatabasePtr pDb = read(base + extension);
        ASSERT_TRUE(pDb) << base << extension;
        const std::vector<WzDbObjectPtr> entities = modelEntities(pDb.get());
        ASSERT_EQ(entities.size(), 1u) << base;
        const WzSmartPtr<T> p = tryCast<T>(entities[0].get());
        ASSERT_TRUE(p) << base << extension;
        const std::string dump = base + ".txt";
        const std::string where = dir + "/" + name + extension;
        rxlExpectDumped(p->basePoint(), rxlTriple(dump, "BasePoint"), where + " base");
        rxlExpectDumped(WzGePoint3d() + p->unitDir(), rxlTriple(dump, "DirectionVector"), where + " direction");
        rxlExpectDumped(p->secondPoint(), rxlTriple(dump, "SecondPoint"), where + " second point");
        EXPECT_NEAR(p->unitDir().length(), 1.0, 1e-12) << where;
        WzGeExtents3d box;
        EXPECT_EQ(p->getGeomExtents(box), eInvalidExtents) << where;
    }
};

TEST_F(RayXlineDrawingsTest, EveryReleaseReadsTheListedBaseAndDirection)
{
    for (const char* dir : {"2000", "2004", "2007", "2010", "2013", "2018"})
    {
        SCOPED_TRACE(dir);
        checkDrawing<WzDbRay>(dir, "RAY", ".dwg");
        checkDrawing<WzDbXline>(dir, "ConstructionLine", ".dwg");
    }
    checkDrawing<WzDbRay>("2007", "RAY", ".dxf");
    checkDrawing<WzDbXline>("2007", "ConstructionLine", ".dxf");
}

TEST_F(RayXlineDrawingsTest, DirectionsAreUnitAndNeverNone)
{
    const WzDbRayPtr p = WzDbRay::createObject();
    p->setUnitDir(WzGeVector3d(3, -4, 0));
    EXPECT_NEAR(p->unitDir().x, 0.6, 1e-15);
    EXPECT_NEAR(p->unitDir().y, -0.8, 1e-15);
    const struct
    {
        const char* what;
        WzGeVector3d v;
    } refused[] = {{"zero", {0, 0, 0}}, {"tiny", {1e-11, 0, 0}}, {"not a number", {NAN, 1, 0}},
                   {"infinite", {INFINITY, 0, 0}}};
    for (const auto& r : refused)
    {
        EXPECT_EQ(wztest::thrownCode([&] { p->setUnitDir(r.v); }), eInvalidInput) << r.what;
        EXPECT_NEAR(p->unitDir().x, 0.6, 1e-15) << r.what;
    }
    EXPECT_EQ(wztest::thrownCode([&] { p->setBasePoint(WzGePoint3d(NAN, 0, 0)); }), eInvalidInput);
    // A huge direction is still made a unit one (no overflow to infinity).
    p->setUnitDir(WzGeVector3d(1e300, 1e300, 0));
    EXPECT_NEAR(p->unitDir().x, std::sqrt(0.5), 1e-15);
}

TEST_F(RayXlineDrawingsTest, TransformsMoveTheBaseAndTurnTheDirection)
{
    const WzDbXlinePtr p = WzDbXline::createObject();
    p->setBasePoint(WzGePoint3d(1, 2, 0));
    p->setUnitDir(WzGeVector3d(1, 0, 0));
    // Scaled by 3 about the origin and turned a quarter about z.
    WzGeMatrix3d scale;
    for (int k = 0; k < 3; ++k) scale.entry[k][k] = 3.0;
    const WzGeMatrix3d m = WzGeMatrix3d::rotation(std::acos(-1.0) / 2, WzGeVector3d(0, 0, 1)) * scale;
    EXPECT_EQ(p->transformBy(m), eOk);
    EXPECT_NEAR(p->basePoint().x, -6, 1e-12);
    EXPECT_NEAR(p->basePoint().y, 3, 1e-12);
    EXPECT_NEAR(p->unitDir().x, 0, 1e-12);
    EXPECT_NEAR(p->unitDir().y, 1, 1e-12);
    // A transform that flattens the direction away is refused, nothing changed.
    WzGeMatrix3d flat;
    flat.entry[1][1] = 0;
    EXPECT_NE(p->transformBy(flat), eOk);
    EXPECT_NEAR(p->unitDir().y, 1, 1e-12);
}

// Parameters are distances from the base point: a ray has nothing behind it,
// a construction line runs both ways, neither has an end.
TEST_F(RayXlineDrawingsTest, CurveQueriesMeasureFromTheBasePoint)
{
    const WzDbRayPtr pRay = WzDbRay::createObject();
    const WzDbXlinePtr pLine = WzDbXline::createObject();
    // An odd direction through an odd base point.
    const WzGeVector3d u = WzGeVector3d(2, -3, 6).normal();
    const WzGePoint3d base(1, 2, 3);
    for (WzDbInfiniteLine* p : {static_cast<WzDbInfiniteLine*>(pRay.get()), static_cast<WzDbInfiniteLine*>(pLine.get())})
    {
        p->setBasePoint(base);
        p->setUnitDir(u);
    }
    struct Case
    {
        const char* what;
        double along;  // the point base + along * u (+ an offset across when off)
        bool off;
        WzResult ray, line;
    };
    const Case cases[] = {
        {"ahead", 4.0, false, eOk, eOk},
        {"behind", -2.0, false, eInvalidInput, eOk},
        {"the base point", 0.0, false, eOk, eOk},
        {"far ahead", 1e6, false, eOk, eOk},
        {"beside the line", 4.0, true, eInvalidInput, eInvalidInput},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WzGePoint3d at = base + u * c.along;
        if (c.off) at += u.perpVector() * 1e-3;
        double param = -99.0;
        EXPECT_EQ(pRay->getParamAtPoint(at, param), c.ray);
        if (c.ray == eOk)
        {
            EXPECT_NEAR(param, c.along, 1e-9 * std::max(1.0, c.along));
        }
        param = -99.0;
        EXPECT_EQ(pLine->getParamAtPoint(at, param), c.line);
        if (c.line == eOk)
        {
            EXPECT_NEAR(param, c.along, 1e-9 * std::max(1.0, c.along));
        }
    }
    double s = 0.0;
    WzGePoint3d p;
    EXPECT_EQ(pRay->getStartParam(s), eOk);
    EXPECT_EQ(pRay->getEndParam(s), eNotApplicable);
    EXPECT_EQ(pLine->getStartParam(s), eNotApplicable);
    EXPECT_EQ(pLine->getStartPoint(p), eNotApplicable);
    EXPECT_EQ(pRay->getPointAtParam(-1.0, p), eInvalidInput);
    EXPECT_EQ(pLine->getPointAtParam(-1.0, p), eOk);
    EXPECT_LT(p.distanceTo(base - u), 1e-12);
    double d = 0.0;
    EXPECT_EQ(pLine->getDistAtParam(-2.5, d), eOk);
    EXPECT_DOUBLE_EQ(d, 2.5);
    WzGePlane plane;
    int planarity = -1;
    EXPECT_EQ(pRay->getPlane(plane, planarity), eOk);
    EXPECT_EQ(planarity, 2);
    EXPECT_NEAR(plane.normal().dotProduct(u), 0.0, 1e-12);
    // A ray's geometry sets a ray, not a construction line.
    WzGeCurve3d* pCurve = nullptr;
    ASSERT_EQ(pRay->getGeCurve(pCurve), eOk);
    const std::unique_ptr<WzGeCurve3d> owned(pCurve);
    EXPECT_EQ(pLine->setFromGeCurve(*pCurve), eWrongObjectType);
    EXPECT_LT(pLine->basePoint().distanceTo(base), 1e-12);
    const WzDbRayPtr pOther = WzDbRay::createObject();
    EXPECT_EQ(pOther->setFromGeCurve(*pCurve), eOk);
    EXPECT_LT(pOther->basePoint().distanceTo(base), 1e-12);
    EXPECT_LT((pOther->unitDir() - u).length(), 1e-12);
}
