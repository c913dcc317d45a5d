// Plane, cone, sphere, torus and null surface definitions: their fields by
// version read and written to the same tokens, the kinds a cone takes, the
// surfaces and exact NURBS patches they hand out against the analytic
// surfaces off the coordinate axes, the external-surface adaptor, and
// hostile values kept without geometry while the model still reads.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "geometry/base/WzGeNotImplemented.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/surfaces/WzGeCylinder.h"
#include "geometry/surfaces/WzGeExternalBoundedSurface.h"
#include "geometry/surfaces/WzGeNurbSurface.h"
#include "geometry/surfaces/WzGePointOnSurface.h"
#include "geometry/surfaces/WzGeSphere.h"
#include "modeler/acis/ABException.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/geometry/AcisDefinitionFixtures.h"
#include "modeler/acis/geometry/surfaces/ABSurface_ExternalImpl.h"
#include "modeler/acis/geometry/surfaces/Cone.h"
#include "modeler/acis/geometry/surfaces/Plane.h"
#include "modeler/acis/geometry/surfaces/Sphere.h"
#include "modeler/acis/geometry/surfaces/Torus.h"
#include "runtime/text/WzString.h"

namespace acis_surface_definitions_test
{
using namespace acistest;
constexpr double kPi = 3.14159265358979323846;

// A coordinate that is not a number makes the comparison false, so such a point counts as not
// near.
bool near(const WzGePoint3d& a, const WzGePoint3d& b, double tol = 1e-9)
{
    return a.distanceTo(b) <= tol;
}

// T is the class the caller expects, and callers check the pointer before using it. The file is
// passed in because it keeps the count of definitions that got no geometry, which the tests read
// afterwards.
template <class T>
std::unique_ptr<T> readSurface(ACIS::File& file, const std::string& text, std::int32_t version)
{
    return readAs<T>(ACIS::kSurfaceDefinition, file, text, version);
}

// Points of the patch at a grid of its parameters, with its knot ranges.
std::vector<WzGePoint3d> patchPoints(const WzGeNurbSurface& nurbs, int steps = 6)
{
    WzGeKnotVector ku, kv;
    nurbs.getUKnots(ku);
    nurbs.getVKnots(kv);
    std::vector<WzGePoint3d> out;
    for (int i = 0; i <= steps; ++i)
        for (int j = 0; j <= steps; ++j)
        {
            // The product is formed before the division and is already a double, so i / steps is
            // not cut to an integer.
            const double u = ku.startParam() + (ku.endParam() - ku.startParam()) * i / steps;
            const double v = kv.startParam() + (kv.endParam() - kv.startParam()) * j / steps;
            out.push_back(nurbs.evalPoint(WzGePoint2d(u, v)));
        }
    return out;
}

// The check may be null when the round trip of the text is enough. The casts inside the checks are
// static, so the first word of the text must name the class that its check casts to.
struct Case
{
    std::int32_t version;
    const char* text; // written back the same
    std::function<void(ACIS::SurfaceDef&)> check;
};

TEST(AcisSurfaceDefinitionsTest, EachKindReadsItsFieldsByVersionAndWritesTheSameTokens)
{
    const Case kCases[] = {
        // Before 103 root and normal only; a normal along x keeps no u
        // direction along it.
        {102, "plane 1 2 3 1 0 0 ",
         [](ACIS::SurfaceDef& s) {
             // The normal lies along x, the same direction that the u direction has by default
             // before 103, so using that default unchanged would leave no v axis. The length test
             // below excludes a zero vector, which would pass a test for a right angle.
             auto& p = static_cast<ACIS::PlaneDef&>(s);
             EXPECT_NEAR(p.uAxis().dotProduct(p.normal()), 0.0, 1e-12);
             EXPECT_GT(p.vAxis().length(), 0.5);
         }},
        // A zero u direction is replaced for the geometry, kept for writing.
        {103, "plane 1 2 3 0 0 1 0 0 0 0 ",
         [](ACIS::SurfaceDef& s) {
             auto& p = static_cast<ACIS::PlaneDef&>(s);
             // The direction as read and the axis used for geometry are separate values: the first
             // stays zero for the write, the second is a usable perpendicular.
             EXPECT_TRUE(p.storedUDirection().isZeroLength());
             EXPECT_NEAR(p.uAxis().dotProduct(p.normal()), 0.0, 1e-12);
             EXPECT_GT(p.uAxis().length(), 0.5);
         }},
        {105, "plane 0 0 0 0 0 1 1 0 0 1 ",
         [](ACIS::SurfaceDef& s) {
             auto& p = static_cast<ACIS::PlaneDef&>(s);
             EXPECT_TRUE(p.isReverseV());
             // Normal z and u direction x give y for their cross product; the reversal flag turns
             // it to -y.
             EXPECT_TRUE(p.vAxis().isEqualTo(WzGeVector3d(0, -1, 0)));
             WzGeInterval u, v;
             s.ranges(u, v);
             EXPECT_TRUE(u.isUnbounded() && v.isUnbounded());
         }},
        {106, "plane 0 0 0 0 0 1 1 0 0 0 0 0 0 0 ", nullptr},
        {400, "plane 0 0 0 0 0 1 1 0 0 reverse_v F 0 F 2 F -1 F 1 ",
         [](ACIS::SurfaceDef& s) {
             WzGeInterval u, v;
             s.ranges(u, v);
             // The four bounds of the text are 0, 2, -1 and 1, so 2 closes the u range and -1
             // opens the v range.
             EXPECT_EQ(u.upperBound(), 2.0);
             EXPECT_EQ(v.lowerBound(), -1.0);
         }},
        {700, "plane 1 2 3 0 0 1 1 0 0 forward_v I I I I ", nullptr},
        {21800, "plane 1 2 3 0 0 1 1 0 0 forward_v I I I I ", nullptr},
        // Cone: base ellipse, sine, cosine, u scale from 400, reversal from 103.
        {102, "cone 0 0 0 0 0 1 2 0 0 1 0 1 ",
         [](ACIS::SurfaceDef& s) {
             auto& c = static_cast<ACIS::ConeDef&>(s);
             // Without a field for the scale in this version, the length 2 of the major axis (2,
             // 0, 0) serves as the u scale.
             EXPECT_EQ(c.uScale(), 2.0);
             EXPECT_EQ(c.geKind(), kCylinder);
         }},
        {105, "cone 0 0 0 0 0 1 2 0 0 1 0.59999999999999998 0.80000000000000004 1 ",
         [](ACIS::SurfaceDef& s) {
             auto& c = static_cast<ACIS::ConeDef&>(s);
             // The last 1 of the text is the reversal flag. The sine is not zero and the radius
             // ratio is 1, which makes a circular cone.
             EXPECT_TRUE(c.isReversed());
             EXPECT_EQ(c.geKind(), kCone);
         }},
        {106, "cone 0 0 0 0 0 1 2 0 0 0.5 0 0 0 1 0 0 0 0 0 ",
         [](ACIS::SurfaceDef& s) { EXPECT_EQ(s.geKind(), kEllipCylinder); }},
        {400, "cone 0 0 0 0 0 1 2 0 0 0.5 I I 0.59999999999999998 0.80000000000000004 3 forward I I I I ",
         [](ACIS::SurfaceDef& s) {
             auto& c = static_cast<ACIS::ConeDef&>(s);
             // The scale 3 comes from its own field here and differs from the major radius 2, so
             // falling back on the radius would be noticed.
             EXPECT_EQ(c.uScale(), 3.0);
             EXPECT_EQ(c.geKind(), kEllipCone);
         }},
        {700, "cone 0 0 0 0 0 1 2 0 0 1 I I 1 1.0000000000000001e-009 2 forward I I I I ",
         [](ACIS::SurfaceDef& s) { EXPECT_EQ(s.geKind(), kPlane); }},
        {21800, "cone 0 0 0 0 0 1 2 0 0 1 I I 0 -1 2 reversed I I F 0 F 1 ",
         [](ACIS::SurfaceDef& s) { EXPECT_EQ(s.geKind(), kCylinder); }},
        // Sphere: centre, signed radius, axes and reversal from 103.
        {102, "sphere 1 2 3 -2 ",
         [](ACIS::SurfaceDef& s) {
             auto& p = static_cast<ACIS::SphereDef&>(s);
             // A negative radius means that the normal points inwards. The sphere keeps the
             // absolute value 2 as its radius, while the write has to give back -2.
             EXPECT_FALSE(p.sphere().isOuterNormal());
             EXPECT_DOUBLE_EQ(p.sphere().radius(), 2.0);
         }},
        {105, "sphere 1 2 3 2 1 0 0 0 0 1 0 ",
         [](ACIS::SurfaceDef& s) { EXPECT_TRUE(static_cast<ACIS::SphereDef&>(s).sphere().isOuterNormal()); }},
        {106, "sphere 1 2 3 2 1 0 0 0 0 1 1 0 0 0 0 ",
         [](ACIS::SurfaceDef& s) { EXPECT_TRUE(static_cast<ACIS::SphereDef&>(s).sphere().isReverseV()); }},
        {400, "sphere 1 2 3 -2 1 0 0 0 0 1 forward_v I I I I ", nullptr},
        {700, "sphere 0 0 0 5 0 1 0 1 0 0 reverse_v I I I I ", nullptr},
        {21800, "sphere 0 0 0 5 0 1 0 1 0 0 forward_v I I I I ", nullptr},
        // Torus: centre, axis, radii, reference and reversal from 103.
        {102, "torus 0 0 0 0 0 1 3 1 ",
         [](ACIS::SurfaceDef& s) {
             double a, b;
             static_cast<ACIS::TorusDef&>(s).tubeAngles(a, b);
             EXPECT_DOUBLE_EQ(a, -kPi);
             EXPECT_DOUBLE_EQ(b, kPi);
         }},
        // A zero reference axis: the unit perpendicular of the axis.
        {103, "torus 0 0 0 0 0 1 3 1 0 0 0 0 ",
         [](ACIS::SurfaceDef& s) {
             const WzGeVector3d ref = static_cast<ACIS::TorusDef&>(s).torus().refAxis();
             // Which perpendicular is chosen is left open: with the axis along z, a unit vector
             // with z = 0 is accepted.
             EXPECT_NEAR(ref.length(), 1.0, 1e-12);
             EXPECT_NEAR(ref.z, 0.0, 1e-12);
         }},
        // Lemon.
        {106, "torus 0 0 0 0 0 1 -1 2 1 0 0 0 0 0 0 0 ",
         [](ACIS::SurfaceDef& s) {
             double a, b;
             static_cast<ACIS::TorusDef&>(s).tubeAngles(a, b);
             EXPECT_NEAR(a, -std::acos(0.5), 1e-12);
             EXPECT_NEAR(b, std::acos(0.5), 1e-12);
         }},
        // Apple.
        {400, "torus 0 0 0 0 0 1 1 2 1 0 0 forward_v I I I I ",
         [](ACIS::SurfaceDef& s) {
             double a, b;
             static_cast<ACIS::TorusDef&>(s).tubeAngles(a, b);
             EXPECT_NEAR(a, std::acos(0.5) - kPi, 1e-12);
             EXPECT_NEAR(b, kPi - std::acos(0.5), 1e-12);
         }},
        // Doughnut.
        {700, "torus 1 2 3 0 1 0 3 -1 0 0 1 reverse_v I I I I ",
         [](ACIS::SurfaceDef& s) {
             double a, b;
             static_cast<ACIS::TorusDef&>(s).tubeAngles(a, b);
             // The tube is a full turn although the minor radius is negative; just the width is
             // checked, not where the turn starts.
             EXPECT_DOUBLE_EQ(b - a, 2 * kPi);
         }},
        {21800, "torus 1 2 3 0 1 0 3 1 0 0 1 forward_v I I I I ", nullptr},
        {21800, "null_surface ",
         [](ACIS::SurfaceDef& s) {
             EXPECT_EQ(s.geKind(), kExternalBoundedSurface);
             // A null surface hands out a null pointer and refuses to project, so callers have to
             // test both results before using them.
             EXPECT_EQ(s.makeGeSurface(), nullptr);
             WzGePoint3d p;
             EXPECT_FALSE(s.projectPoint(WzGePoint3d(1, 2, 3), p));
         }},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.version));
        ACIS::File file;
        auto p = readSurface<ACIS::SurfaceDef>(file, c.text, c.version);
        ASSERT_TRUE(p);
        // The null surface is the one case here that has no geometry, and it is let through by its
        // kind.
        EXPECT_TRUE(p->hasGeometry() || p->geKind() == kExternalBoundedSurface);
        if (c.check) c.check(*p);
        // This compares the whole string, not tokens, so blanks and the number format count as
        // well. That is why 0.6 is written as 0.59999999999999998 in the cases.
        EXPECT_EQ(writeDefinitionText(*p, c.version), c.text);
        // Having no geometry by nature is not a degenerate value: the null surface must leave this
        // count at 0 too.
        EXPECT_EQ(file.degenerateGeometryCount(), 0);
    }
}

TEST(AcisSurfaceDefinitionsTest, NamesMatchWithoutRegardToCase)
{
    ACIS::File file;
    EXPECT_TRUE(readSurface<ACIS::PlaneDef>(file, "PLANE 0 0 0 0 0 1 1 0 0 forward_v I I I I ", 700));
    // The 9 after the name does not belong to the definition. Reading it next shows that a null
    // surface takes its name from the stream and nothing more.
    TextReader reader("NULL_Surface 9 ", 700);
    EXPECT_TRUE(dynamic_cast<ACIS::Null_surfaceDef*>(ACIS::readDefinition(ACIS::kSurfaceDefinition, file,
                                                                           reader.stream).get()));
    std::int32_t next = 0;
    reader.stream.readLong(next);
    EXPECT_EQ(next, 9);
    // A name that belongs to no surface definition ends the read with kAbUnresolved; a cylinder is
    // written as a cone with sine 0, not under a name of its own.
    EXPECT_EQ(abCode([&] { readDefinitionText(ACIS::kSurfaceDefinition, file, "cylinder 1 ", 700); }),
              ACIS::kAbUnresolved);
}

TEST(AcisSurfaceDefinitionsTest, PlanesEvaluateProjectAndGiveTheirBilinearPatch)
{
    // Off the axes: normal (2, -1, 2) / 3, u direction (1, 2, 0) / sqrt 5.
    const std::string text =
        "plane 1 -2 0.5 0.66666666666666663 -0.33333333333333331 0.66666666666666663 0.44721359549995793 "
        "0.89442719099991586 0 reverse_v I I I I ";
    ACIS::File file;
    auto p = readSurface<ACIS::PlaneDef>(file, text, 700);
    ASSERT_TRUE(p);
    const WzGeVector3d n(2.0 / 3, -1.0 / 3, 2.0 / 3), u = WzGeVector3d(1, 2, 0) / std::sqrt(5.0);
    // The reversal flag of the text gives v as the negative of normal cross u. With that sign, u
    // cross v points along -n.
    const WzGeVector3d v = -n.crossProduct(u);
    std::unique_ptr<WzGeSurface> pSurface(p->makeGeSurface());
    ASSERT_TRUE(pSurface);
    // The fixed seed gives the same points in each run, so a failure can be repeated.
    std::mt19937 random(3);
    std::uniform_real_distribution<double> x(-20, 20);
    for (int i = 0; i < 10; ++i)
    {
        const double a = x(random), b = x(random);
        const WzGePoint3d expected = WzGePoint3d(1, -2, 0.5) + u * a + v * b;
        WzArray<WzGeVector3d> derivatives;
        WzGeVector3d normal;
        // Since u cross v is -n on this plane, a normal taken from the derivatives alone would
        // have the wrong sign; the evaluation has to correct it.
        EXPECT_TRUE(near(pSurface->evalPoint(WzGePoint2d(a, b), 1, derivatives, normal), expected));
        // The normal of the face stays the stored one.
        EXPECT_TRUE(normal.normal().isEqualTo(n)) << normal.x << " " << normal.y << " " << normal.z;
        const WzGePoint2d back = pSurface->paramOf(expected);
        EXPECT_NEAR(back.x, a, 1e-9);
        EXPECT_NEAR(back.y, b, 1e-9);
        WzGePoint3d projected;
        // The point is lifted 3.5 along the normal and must fall back to where it was. The second
        // call starts on the plane and must leave the point as it is.
        ASSERT_TRUE(p->projectPoint(expected + n * 3.5, projected));
        EXPECT_TRUE(near(projected, expected));
        ASSERT_TRUE(p->projectPoint(expected, projected));
        EXPECT_TRUE(near(projected, expected));
    }
    WzGeNurbSurface nurbs;
    // A plane has no limits of its own, so an open interval in v cannot give a patch. The refusal
    // must also leave the output surface as it was, here without control points.
    EXPECT_FALSE(p->toNurbSurface(nurbs, WzGeInterval(0, 2), WzGeInterval()));
    EXPECT_EQ(nurbs.numControlPointsInU(), 0);
    ASSERT_TRUE(p->toNurbSurface(nurbs, WzGeInterval(0, 2), WzGeInterval(-1, 1)));
    EXPECT_EQ(nurbs.degreeInU(), 1);
    EXPECT_EQ(nurbs.propertiesInU(), 17);
    WzGeKnotVector ku, kv;
    nurbs.getUKnots(ku);
    nurbs.getVKnots(kv);
    // Degree 1 puts the knots at 0, 0, 2, 2 in u and -1, -1, 1, 1 in v, so index 3 and index 2
    // both fall on an upper end.
    EXPECT_EQ(ku[0], 0.0);
    EXPECT_EQ(ku[3], 2.0);
    EXPECT_EQ(kv[0], -1.0);
    EXPECT_EQ(kv[2], 1.0);
    // The four corners are reached with the plane's own parameters, so the patch keeps the
    // parametrisation of the plane and not just its shape.
    for (double a : {0.0, 2.0})
        for (double b : {-1.0, 1.0})
            EXPECT_TRUE(near(nurbs.evalPoint(WzGePoint2d(a, b)), WzGePoint3d(1, -2, 0.5) + u * a + v * b));
}

TEST(AcisSurfaceDefinitionsTest, PlanesWithASlantedUDirectionKeepTheirNormal)
{
    // The expected normal need not have unit length; it is normalised before use.
    struct SlantedPlane
    {
        std::int32_t version;
        const char* text;
        WzGeVector3d normal;
    };
    // Before 103 the u direction is (1, 0, 0), slanted to these normals.
    const SlantedPlane kPlanes[] = {
        {102, "plane 1 2 3 0.70710678118654757 0.70710678118654757 0 ", WzGeVector3d(1, 1, 0)},
        {102, "plane 1 2 3 0.25 0.5 1 ", WzGeVector3d(0.25, 0.5, 1)},
        {700, "plane 1 2 3 0 0 2 1 0 1 forward_v I I I I ", WzGeVector3d(0, 0, 1)},
        {700, "plane 1 2 3 0 1 0 1 -1 0 reverse_v I I I I ", WzGeVector3d(0, 1, 0)},
    };
    for (const SlantedPlane& k : kPlanes)
    {
        SCOPED_TRACE(k.text);
        ACIS::File file;
        auto p = readSurface<ACIS::PlaneDef>(file, k.text, k.version);
        ASSERT_TRUE(p);
        // The slanted direction is written back as it was read; making it perpendicular concerns
        // the geometry alone.
        EXPECT_EQ(writeDefinitionText(*p, k.version), k.text);
        const WzGeVector3d n = k.normal.normal();
        std::unique_ptr<WzGeSurface> pSurface(p->makeGeSurface());
        ASSERT_TRUE(pSurface);
        WzGeNurbSurface nurbs;
        // The ranges contain the sample values used below, so the patch and the plane can be
        // evaluated at the same parameters.
        ASSERT_TRUE(p->toNurbSurface(nurbs, WzGeInterval(-2, 3), WzGeInterval(-1, 4)));
        for (double a : {-2.0, 0.5, 3.0})
            for (double b : {-1.0, 4.0})
            {
                WzArray<WzGeVector3d> derivatives;
                WzGeVector3d normal;
                const WzGePoint3d onPlane = pSurface->evalPoint(WzGePoint2d(a, b), 1, derivatives, normal);
                // The offset from the root, taken along the normal, must vanish. This fixes the
                // plane but says nothing about where on it the point lies.
                EXPECT_NEAR((onPlane - WzGePoint3d(1, 2, 3)).dotProduct(n), 0.0, 1e-12);
                EXPECT_TRUE(normal.normal().isEqualTo(n)) << normal.x << " " << normal.y << " " << normal.z;
                EXPECT_NEAR((nurbs.evalPoint(WzGePoint2d(a, b)) - WzGePoint3d(1, 2, 3)).dotProduct(n), 0.0, 1e-12);
            }
    }
}

// The flag for the direction of the normal is compared for cylinders and not for the other kinds.
struct ConeKind
{
    double sine, cosine, ratio;
    WzGeEntityKind kind;
    bool outward;
};

TEST(AcisSurfaceDefinitionsTest, ConesTakeTheirKindAndScaleTheirU)
{
    // Sine 0 gives a cylinder, whose normal points inwards when the cosine is negative. A cosine
    // of 0 opens the cone flat into a plane. Otherwise it is a cone, and a ratio other than 1
    // makes the cone or cylinder elliptic.
    const ConeKind kKinds[] = {
        {0, 1, 1, kCylinder, true},       {0, -1, 1, kCylinder, false},     {0.6, 0.8, 1, kCone, true},
        {0.6, 0.8, 0.5, kEllipCone, true}, {0, 1, 0.5, kEllipCylinder, true}, {1, 1e-9, 1, kPlane, true},
        {-1, 0, 1, kPlane, true},
    };
    for (const ConeKind& k : kKinds)
    {
        SCOPED_TRACE(std::to_string(k.sine) + " " + std::to_string(k.cosine) + " " + std::to_string(k.ratio));
        ACIS::File file;
        const std::string text = "cone 1 2 3 0 0.6 0.8 2 0 0 " + std::to_string(k.ratio) + " I I " +
                                 std::to_string(k.sine) + " " + std::to_string(k.cosine) + " 2 forward I I I I ";
        auto c = readSurface<ACIS::ConeDef>(file, text, 700);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->geKind(), k.kind);
        std::unique_ptr<WzGeSurface> pSurface(c->makeGeSurface());
        ASSERT_TRUE(pSurface);
        // The surface handed out wraps the real one, so its kind is asked through the wrapper's
        // own queries. The static cast relies on makeGeSurface giving such a wrapper for these
        // cones.
        auto& bounded = static_cast<WzGeExternalBoundedSurface&>(*pSurface);
        EXPECT_EQ(bounded.isPlane(), k.kind == kPlane);
        EXPECT_EQ(bounded.isCone(), k.kind == kCone);
        EXPECT_EQ(bounded.isCylinder(), k.kind == kCylinder);
        if (k.kind == kCylinder)
        {
            // geSurface gives the inner library surface without the wrapper. Casting it to a
            // cylinder is valid because the kind has just been tested.
            EXPECT_EQ(static_cast<const WzGeCylinder*>(c->geSurface())->isOuterNormal(), k.outward);
        }
        if (k.kind == kPlane)
        {
            // Through the base centre, spanned by the major and minor axes.
            EXPECT_TRUE(near(pSurface->evalPoint(WzGePoint2d(0, 0)), WzGePoint3d(1, 2, 3)));
            // The major axis is along x and the cone axis is (0, 0.6, 0.8), so the cone axis is
            // the normal of this plane and offsets from the centre have no part along it.
            EXPECT_NEAR((pSurface->evalPoint(WzGePoint2d(0.7, -0.4)) - WzGePoint3d(1, 2, 3)).dotProduct(
                            WzGeVector3d(0, 0.6, 0.8)),
                        0.0, 1e-12);
        }
    }
    // The u scale relative to the major radius, negated when reversed.
    const std::pair<const char*, double> kScales[] = {
        {"cone 0 0 0 0 0 1 1 0 0 1 I I 0 1 2 reversed I I I I ", -2.0},
        {"cone 0 0 0 0 0 1 1 0 0 1 I I 0 1 1 forward I I I I ", 1.0},
        {"cone 0 0 0 0 0 1 1 0 0 1 I I 0 1 1 reversed I I I I ", -1.0},
    };
    for (const auto& [text, scale] : kScales)
    {
        ACIS::File file;
        auto c = readSurface<ACIS::ConeDef>(file, text, 700);
        bool swap = false;
        double su = 1, sv = 1, ou = 0, ov = 0;
        const bool reparameterised = c->geSurface()->getReparameterization(swap, su, sv, ou, ov);
        // When the surface reports no reparameterisation the factor counts as 1, so the forward
        // case with scale 1 passes whether or not one is reported.
        EXPECT_EQ(reparameterised ? su : 1.0, scale) << text;
    }
    // Before 400 the u scale is the major radius: nothing to rescale.
    ACIS::File old;
    // This text has no number between the cosine and the word "forward", so the scale 3 must come
    // from the length of the major axis (3, 0, 0).
    auto c = readSurface<ACIS::ConeDef>(old, "cone 0 0 0 0 0 1 3 0 0 1 I I 0 1 forward I I I I ", 300);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->uScale(), 3.0);
    bool swap = false;
    double su = 1, sv = 1, ou = 0, ov = 0;
    // Either answer is accepted as long as u is not stretched: no reparameterisation, or one whose
    // u factor is 1. The write below must also not add a scale field.
    EXPECT_FALSE(c->geSurface()->getReparameterization(swap, su, sv, ou, ov) && su != 1.0);
    EXPECT_EQ(writeDefinitionText(*c, 300), "cone 0 0 0 0 0 1 3 0 0 1 I I 0 1 forward I I I I ");
}

// The cone of the test below: circles about the axis through c whose
// radius grows by sine / cosine per unit along the axis, 0 at the apex.
double coneResidue(const WzGePoint3d& p)
{
    const WzGeVector3d n(0, 0.6, 0.8), d = p - WzGePoint3d(1, 2, 3);
    const double along = d.dotProduct(n);
    const double radius = 2 + along * 0.6 / 0.8;
    return std::fabs((d - n * along).length() - std::fabs(radius));
}

TEST(AcisSurfaceDefinitionsTest, ConePatchesLieOnTheConeAndEndAtTheApex)
{
    // Axis (0, 0.6, 0.8), major radius 2 along x, half angle with sine 0.6;
    // the apex is at axial value 2 / 0.6.
    const std::string text = "cone 1 2 3 0 0.6 0.8 2 0 0 1 I I 0.6 0.8 2 forward I I I I ";
    ACIS::File file;
    auto c = readSurface<ACIS::ConeDef>(file, text, 700);
    ASSERT_TRUE(c);
    // The library's cone is the same cone.
    for (double u : {-1.0, 0.0, 0.7})
        for (double v : {-2.0, 0.4, 3.0}) EXPECT_LT(coneResidue(c->geSurface()->evalPoint(WzGePoint2d(u, v))), 1e-9);
    WzGeNurbSurface nurbs;
    // The cone has no end of its own in u, so a patch needs limits there. The v direction may stay
    // open, as in the calls below, where it means the full circle.
    EXPECT_FALSE(c->toNurbSurface(nurbs, WzGeInterval(), WzGeInterval()));
    EXPECT_EQ(nurbs.numControlPointsInU(), 0);
    struct Range
    {
        double low, high;
        std::int32_t propsU;
    };
    // The range from -2 to 1 runs past the apex, and its patch has to stop there, which is also
    // why its property value differs from the other two. The last range ends just below 0 and must
    // be treated like an ordinary one.
    const Range kRanges[] = {{-1.0, 0.5, 17}, {-2.0, 1.0, 33}, {-1.0, -1e-6, 17}};
    for (const Range& r : kRanges)
    {
        SCOPED_TRACE(std::to_string(r.low) + " " + std::to_string(r.high));
        ASSERT_TRUE(c->toNurbSurface(nurbs, WzGeInterval(r.low, r.high), WzGeInterval()));
        EXPECT_EQ(nurbs.propertiesInU(), r.propsU);
        EXPECT_EQ(nurbs.degreeInV(), 2);
        // A full circle of degree 2 is made of four quarter arcs, which share their end points: 4
        // * 2 + 1 = 9 control points.
        EXPECT_EQ(nurbs.numControlPointsInV(), 9);
        for (const WzGePoint3d& p : patchPoints(nurbs))
            EXPECT_LT(coneResidue(p), 1e-9) << p.x << " " << p.y << " " << p.z;
    }
    // The degenerate row is the apex.
    ASSERT_TRUE(c->toNurbSurface(nurbs, WzGeInterval(-2.0, 1.0), WzGeInterval()));
    // The radius falls by 0.6 / 0.8 per unit along the axis, so it reaches 0 from 2 after 2 * 0.8
    // / 0.6, about 2.667, against the axis direction.
    const WzGePoint3d apex = WzGePoint3d(1, 2, 3) - WzGeVector3d(0, 0.6, 0.8) * (2 * 0.8 / 0.6);
    WzArray<WzGePoint3d> points;
    nurbs.getControlPoints(points);
    // Two different control points must fall on the same place, since the circle has shrunk to a
    // point at the apex.
    EXPECT_TRUE(near(points[0], apex));
    EXPECT_TRUE(near(points[4], apex));
}

// |p - c| = r.
double sphereResidue(const WzGePoint3d& p, const WzGePoint3d& c, double r)
{
    return std::fabs(p.distanceTo(c) - r);
}

// The distance from the tube circle through the spine point on either side.
double torusResidue(const WzGePoint3d& p, const WzGePoint3d& c, const WzGeVector3d& axis, double major, double minor)
{
    // The offset is split into its parts along and across the axis, and w is the direction across.
    // With major 3, minor 1, the axis z and p = (4, 0, 0) from the centre, w is x, the spine point
    // is (3, 0, 0) and the residue is 0. The far side is measured too because a lemon's tube
    // circle has its centre across the axis. The signs of the radii play no part, so this cannot
    // tell a lemon from an apple.
    const WzGeVector3d d = p - c;
    WzGeVector3d w = d - axis * d.dotProduct(axis);
    // A point on the axis has no direction across it. The torus is the same all round, so an
    // arbitrary perpendicular serves.
    if (w.isZeroLength()) w = axis.perpVector();
    w.normalize();
    const double a = std::fabs(p.distanceTo(c + w * std::fabs(major)) - std::fabs(minor));
    const double b = std::fabs(p.distanceTo(c - w * std::fabs(major)) - std::fabs(minor));
    return std::fmin(a, b);
}

TEST(AcisSurfaceDefinitionsTest, SpheresAndToriGiveNurbsOnTheirSurfaceAndProjectPoints)
{
    ACIS::File file;
    // Off the axes: north (0, 0.6, 0.8), reference x.
    auto s = readSurface<ACIS::SphereDef>(file, "sphere 1 -2 3 -2.5 1 0 0 0 0.6 0.8 reverse_v I I I I ", 700);
    ASSERT_TRUE(s);
    WzGeNurbSurface nurbs;
    ASSERT_TRUE(s->toNurbSurface(nurbs, WzGeInterval(), WzGeInterval()));
    EXPECT_EQ(nurbs.degreeInU(), 2);
    EXPECT_EQ(nurbs.degreeInV(), 2);
    // In u the sphere is a half circle from pole to pole, two quarter arcs with 2 * 2 + 1 = 5
    // points; in v it is the full circle with 9.
    EXPECT_EQ(nurbs.numControlPointsInU(), 5);
    EXPECT_EQ(nurbs.numControlPointsInV(), 9);
    for (const WzGePoint3d& p : patchPoints(nurbs)) EXPECT_LT(sphereResidue(p, WzGePoint3d(1, -2, 3), 2.5), 1e-9);
    std::unique_ptr<WzGeSurface> pSphere(s->makeGeSurface());
    // The values of u stay within a quarter turn to either side, inside the range from pole to
    // pole.
    for (double u : {-1.2, 0.0, 0.9})
        for (double v : {-3.0, 0.5, 2.0})
            EXPECT_LT(sphereResidue(pSphere->evalPoint(WzGePoint2d(u, v)), WzGePoint3d(1, -2, 3), 2.5), 1e-9);
    // A reference slanted to the north axis still gives the sphere.
    for (const char* slanted : {"sphere 1 -2 3 2.5 1 0 1 0 0 1 forward_v I I I I ",
                                "sphere 1 -2 3 2.5 1 1 0 0 0.6 0.8 reverse_v I I I I "})
    {
        SCOPED_TRACE(slanted);
        auto d = readSurface<ACIS::SphereDef>(file, slanted, 700);
        ASSERT_TRUE(d);
        std::unique_ptr<WzGeSurface> pSlanted(d->makeGeSurface());
        ASSERT_TRUE(pSlanted);
        for (double u : {-1.2, 0.0, 0.9})
            for (double v : {-3.0, 0.5, 2.0})
                EXPECT_LT(sphereResidue(pSlanted->evalPoint(WzGePoint2d(u, v)), WzGePoint3d(1, -2, 3), 2.5), 1e-9);
        ASSERT_TRUE(d->toNurbSurface(nurbs, WzGeInterval(), WzGeInterval()));
        for (const WzGePoint3d& p : patchPoints(nurbs)) EXPECT_LT(sphereResidue(p, WzGePoint3d(1, -2, 3), 2.5), 1e-9);
    }
    WzGePoint3d projected;
    // From the centre the whole sphere is equally near, so there is no single projection and the
    // call must return false.
    EXPECT_FALSE(s->projectPoint(WzGePoint3d(1, -2, 3), projected));
    ASSERT_TRUE(s->projectPoint(WzGePoint3d(1, -2, 13), projected));
    // The point is 10 above the centre along z and the radius is 2.5, so it lands at z = 3 + 2.5.
    EXPECT_TRUE(near(projected, WzGePoint3d(1, -2, 5.5)));

    struct TorusCase
    {
        const char* text;
        double major, minor;
    };
    // The radii are repeated with their signs next to the text and must agree with it. The axis is
    // shared by the cases and stands separately below.
    const TorusCase kTori[] = {
        {"torus 1 2 3 0 0.6 0.8 3 1 1 0 0 forward_v I I I I ", 3, 1},
        {"torus 1 2 3 0 0.6 0.8 3 -1 1 0 0 reverse_v I I I I ", 3, -1},
        {"torus 1 2 3 0 0.6 0.8 -1 2 1 0 0 forward_v I I I I ", -1, 2}, // lemon
        {"torus 1 2 3 0 0.6 0.8 1 2 1 0 0 forward_v I I I I ", 1, 2},   // apple
        // References slanted to the axis.
        {"torus 1 2 3 0 0.6 0.8 3 1 1 0.5 0 forward_v I I I I ", 3, 1},
        {"torus 1 2 3 0 0.6 0.8 -1 2 0 1 -1 reverse_v I I I I ", -1, 2},
    };
    const WzGeVector3d axis(0, 0.6, 0.8);
    for (const TorusCase& t : kTori)
    {
        SCOPED_TRACE(t.text);
        auto d = readSurface<ACIS::TorusDef>(file, t.text, 700);
        ASSERT_TRUE(d);
        ASSERT_TRUE(d->toNurbSurface(nurbs, WzGeInterval(), WzGeInterval()));
        EXPECT_EQ(nurbs.numControlPointsInV(), 9);
        for (const WzGePoint3d& p : patchPoints(nurbs))
            EXPECT_LT(torusResidue(p, WzGePoint3d(1, 2, 3), axis, t.major, t.minor), 1e-9);
        std::unique_ptr<WzGeSurface> pTorus(d->makeGeSurface());
        ASSERT_TRUE(pTorus);
        // The values of u remain inside the tube range of the lemon, which ends at acos(0.5),
        // about 1.047.
        for (double u : {-0.5, 0.0, 0.5})
            for (double v : {-2.0, 0.3, 1.5})
                EXPECT_LT(torusResidue(pTorus->evalPoint(WzGePoint2d(u, v)), WzGePoint3d(1, 2, 3), axis, t.major,
                                       t.minor),
                          1e-9);
        WzGePoint3d q;
        // The point is 7 out along x, which is perpendicular to the axis, and 0.5 up, so it has a
        // clear direction across the axis.
        const WzGePoint3d off = WzGePoint3d(1, 2, 3) + WzGeVector3d(1, 0, 0) * 7 + axis * 0.5;
        ASSERT_TRUE(d->projectPoint(off, q));
        EXPECT_LT(torusResidue(q, WzGePoint3d(1, 2, 3), axis, t.major, t.minor), 1e-9);
        // On the axis the nearest points form a whole circle, so no single one can be given and
        // the projection is refused.
        EXPECT_FALSE(d->projectPoint(WzGePoint3d(1, 2, 3) + axis * 2, q)); // on the axis
    }
    // A negative major radius without a lemon: the nearest tube is on the
    // point's side.
    auto negative = readSurface<ACIS::TorusDef>(file, "torus 1 2 3 0 0.6 0.8 -3 1 1 0 0 forward_v I I I I ", 700);
    ASSERT_TRUE(negative);
    WzGePoint3d q;
    ASSERT_TRUE(negative->projectPoint(WzGePoint3d(1, 2, 3) + WzGeVector3d(7, 0, 0), q));
    // The spine point on the side of the given point is 3 from the centre and the tube adds 1, so
    // the nearest point is at 4. Following the sign of the radius to the other side would give a
    // point much farther away.
    EXPECT_TRUE(near(q, WzGePoint3d(1, 2, 3) + WzGeVector3d(4, 0, 0)));
}

TEST(AcisSurfaceDefinitionsTest, RevolvedNurbsFormsOfTheToolkitAreExactOffTheAxes)
{
    ACIS::File file;
    // The two directions (0.6, 0.8, 0) and (-0.8, 0.6, 0) are unit vectors at right angles and
    // neither lies on a coordinate axis.
    auto s = readSurface<ACIS::SphereDef>(file, "sphere 0 0 0 1 0.6 0.8 0 -0.8 0.6 0 forward_v I I I I ", 700);
    ASSERT_TRUE(s);
    WzGeNurbSurface nurbs;
    ASSERT_TRUE(s->toNurbSurface(nurbs, WzGeInterval(), WzGeInterval()));
    std::mt19937 random(5);
    std::uniform_real_distribution<double> x(0, 1);
    WzGeKnotVector ku, kv;
    nurbs.getUKnots(ku);
    nurbs.getVKnots(kv);
    // Random parameters fall inside the spans, where wrong weights would bend the arcs; a grid
    // also lands on the knots, where they would not show. The tolerance is 1e-12, tighter than the
    // 1e-9 used for the grids, because a rational patch represents the sphere exactly.
    for (int i = 0; i < 30; ++i)
    {
        const double u = ku.startParam() + x(random) * (ku.endParam() - ku.startParam());
        const double v = kv.startParam() + x(random) * (kv.endParam() - kv.startParam());
        EXPECT_LT(sphereResidue(nurbs.evalPoint(WzGePoint2d(u, v)), WzGePoint3d(0, 0, 0), 1.0), 1e-12);
    }
}

// An adaptor of another kind, for operator =.
class ForeignSurface : public WzIGeExternalSurface
{
public:
    // The answers below are the least that makes the class usable as an object. The test depends
    // on its type being a different one from the adaptor's, not on the values it returns.
    std::int32_t externalSurfaceKind() const override { return 0; }
    bool isPlane() const override { return false; }
    bool isSphere() const override { return false; }
    bool isCylinder() const override { return false; }
    bool isCone() const override { return false; }
    bool isEllipCylinder() const override { return false; }
    bool isEllipCone() const override { return false; }
    bool isTorus() const override { return false; }
    bool isOwnerOfSurface() const override { return false; }
    void getEnvelope(WzGeInterval&, WzGeInterval&) const override {}
    bool isClosedInU(const WzGeTolerance&) const override { return false; }
    bool isClosedInV(const WzGeTolerance&) const override { return false; }
    WzGePoint3d evalPoint(const WzGePoint2d&, int, WzArray<WzGeVector3d>&, WzGeVector3d&) const override { return {}; }
    WzGePoint3d evalPoint(const WzGePoint2d&, int, WzArray<WzGeVector3d>&) const override { return {}; }
    WzGePoint3d evalPoint(const WzGePoint2d&) const override { return {}; }
    WzGePoint2d paramOf(const WzGePoint3d&, const WzGeTolerance&) const override { return {}; }
    bool isNormalReversed() const override { return false; }
    bool isOn(const WzGePoint3d&, WzGePoint2d&, const WzGeTolerance&) const override { return false; }
    WzGePoint3d closestPointTo(const WzGePoint3d& p, const WzGeTolerance&) const override { return p; }
    double distanceTo(const WzGePoint3d&, const WzGeTolerance&) const override { return 0; }
    void reverseNormal() override {}
    void getClosestPointTo(const WzGePoint3d&, WzGePointOnSurface&, const WzGeTolerance&) const override {}
    WzGeEntityKind type() const override { return kExternalSurface; }
    bool isKindOf(WzGeEntityKind kind) const override { return kind == kExternalSurface; }
    bool project(const WzGePoint3d&, WzGePoint3d&, const WzGeTolerance&) const override { return false; }
    bool isNurbs() const override { return false; }
    bool isDefined() const override { return false; }
    bool getBaseSurface(WzGeSurface*&) const override { return false; }
    // Returns a new object that the caller has to delete.
    WzIGeExternalSurface* clone() const override { return new ForeignSurface; }
};

TEST(AcisSurfaceDefinitionsTest, TheAdaptorForwardsCopiesAndRefusesForeignAdaptors)
{
    const WzGeSphere sphere(2.0, WzGePoint3d(1, 2, 3), WzGeVector3d(0, 0.6, 0.8), WzGeVector3d(1, 0, 0), -kPi / 2,
                            kPi / 2, -kPi, kPi);
    auto pFirst = std::make_unique<ACIS::ABSurface_ExternalImpl>();
    // A new adaptor holds no surface, yet it already answers with its own type.
    EXPECT_FALSE(pFirst->isDefined());
    EXPECT_EQ(pFirst->type(), kExternalSurface);
    EXPECT_TRUE(pFirst->isKindOf(kExternalSurface));
    // The const_cast is needed because the parameter is not const. The flag asks for ownership,
    // and the adaptor meets that with a surface of its own, as the pointer comparison below shows;
    // deleting this local sphere would be an error.
    pFirst->set(const_cast<WzGeSphere*>(&sphere), true);
    EXPECT_TRUE(pFirst->isSphere());
    EXPECT_FALSE(pFirst->isNurbs());
    EXPECT_TRUE(pFirst->isOwnerOfSurface());
    EXPECT_NE(pFirst->surface(), &sphere);
    const WzGePoint2d at(0.3, -1.1);
    const WzGePoint3d expected = sphere.evalPoint(at);
    // The copy comes back as a raw pointer that the caller owns.
    std::unique_ptr<ACIS::ABSurface_ExternalImpl> pCopy(pFirst->copy());
    EXPECT_NE(pCopy->surface(), pFirst->surface());
    // The first adaptor is destroyed before the copy is used. A copy that still referred to the
    // first one's surface would now point at freed memory.
    pFirst.reset();
    EXPECT_TRUE(near(pCopy->evalPoint(at), expected));
    // The parameters are checked by evaluating them again and not by comparing numbers, because on
    // a closed surface different parameters can give the same point.
    const WzGePoint2d back = pCopy->paramOf(expected, WzGeTolerance());
    EXPECT_TRUE(near(pCopy->evalPoint(back), expected));

    ACIS::ABSurface_ExternalImpl other;
    other = *pCopy;
    EXPECT_TRUE(near(other.evalPoint(at), expected));
    ForeignSurface foreign;
    try
    {
        // The cast to the interface picks the assignment that takes an adaptor of unknown kind. It
        // can tell that the kind is foreign just at run time and answers with an exception.
        other = static_cast<const WzIGeExtSurface&>(foreign);
        FAIL() << "expected the not-implemented error";
    }
    catch (const WzError_GeNotImplemted& e)
    {
        // The text must name the operator that refused, so that the error can be traced to it. The
        // length is passed along with the characters when the string is built.
        const WzString text = e.description();
        const std::u16string s(text.chars(), std::size_t(text.getLength()));
        EXPECT_NE(s.find(u"ACIS::ABSurface_ExternalImpl::operator ="), std::u16string::npos);
    }
    // Unchanged by the refused assignment.
    EXPECT_TRUE(near(other.evalPoint(at), expected));

    // A surface handed out stays valid after its definition is gone.
    std::unique_ptr<WzGeSurface> pHanded;
    {
        // The file and the definition live in this block and are gone at its end. The surface must
        // therefore own what it needs and not point back into the definition.
        ACIS::File file;
        auto d = readSurface<ACIS::SphereDef>(file, "sphere 1 2 3 2 1 0 0 0 0.6 0.8 forward_v I I I I ", 700);
        pHanded.reset(d->makeGeSurface());
    }
    ASSERT_TRUE(pHanded);
    EXPECT_LT(sphereResidue(pHanded->evalPoint(at), WzGePoint3d(1, 2, 3), 2.0), 1e-9);
}

// Puts a complete SAT text around the records. The number after @ is the length of the string
// behind it, 8 for "ACIS 7.0", and must change with the string. The records have to bring their
// own line ends, since the end mark follows them directly.
Bytes model(std::int32_t version, const std::string& records)
{
    return std::to_string(version) + " 0 1 0 \n@4 test @8 ACIS 7.0 @4 date \n1 9.9999999999999995e-007 1e-010 \n" +
           records + "End-of-ACIS-data \n";
}

TEST(AcisSurfaceDefinitionsTest, HostileValuesGiveNoGeometryWhileTheModelReads)
{
    // The rows have zero lengths, parallel directions, or values such as 1e+308 whose square
    // exceeds the range of a double and becomes infinite. No row states which outcome it expects:
    // the checks below accept a definition without geometry as well as one with finite points.
    const char* const kRecords[] = {
        "plane-surface $-1 -1 $-1 0 0 0 0 0 0 1 0 0 forward_v I I I I #",
        "plane-surface $-1 -1 $-1 0 0 0 1e+308 1e+308 1e+308 1 0 0 forward_v I I I I #",
        "cone-surface $-1 -1 $-1 0 0 0 0 0 1 0 0 0 1 I I 0 1 1 forward I I I I #",
        "cone-surface $-1 -1 $-1 0 0 0 0 0 1 1e+308 0 0 1 I I 0.5 0.5 1 forward I I I I #",
        "cone-surface $-1 -1 $-1 0 0 0 0 0 1 1 0 0 1 I I 1e+308 1e+308 1 forward I I I I #",
        "cone-surface $-1 -1 $-1 0 0 0 0 0 1 1 0 0 1 I I 0.6 0.8 0 forward I I I I #",
        "sphere-surface $-1 -1 $-1 0 0 0 0 1 0 0 0 0 1 forward_v I I I I #",
        "sphere-surface $-1 -1 $-1 0 0 0 2 0 0 1 0 0 1 forward_v I I I I #",
        "torus-surface $-1 -1 $-1 0 0 0 0 0 1 3 0 1 0 0 forward_v I I I I #",
        "torus-surface $-1 -1 $-1 0 0 0 0 0 0 3 1 1 0 0 forward_v I I I I #",
        "torus-surface $-1 -1 $-1 0 0 0 0 0 1 1e+308 1 1 0 0 forward_v I I I I #",
    };
    for (const char* record : kRecords)
    {
        SCOPED_TRACE(record);
        ACIS::File file;
        ASSERT_TRUE(readModel(file, model(700, std::string(record) + "\n")));
        // The surface is record 1 when the file has more than one record and record 0 otherwise.
        auto* pSurface = dynamic_cast<ACIS::Surface*>(file.recordAt(file.recordCount() > 1 ? 1 : 0));
        ASSERT_TRUE(pSurface);
        ACIS::SurfaceDef& d = pSurface->definition();
        std::unique_ptr<WzGeSurface> pGe(d.makeGeSurface());
        WzGeNurbSurface nurbs;
        const bool hasNurbs = d.toNurbSurface(nurbs, WzGeInterval(0, 1), WzGeInterval(0, 1));
        // Without geometry three things must agree: the file has counted it, no surface is handed
        // out, and no patch is made. A half-built surface from a refused definition would fail
        // here.
        if (!d.hasGeometry())
        {
            EXPECT_GE(file.degenerateGeometryCount(), 1);
            EXPECT_EQ(pGe, nullptr);
            EXPECT_FALSE(hasNurbs);
        }
        else if (pGe)
        {
            // An infinite or undefined number from the hostile values would spread into the
            // evaluated point, so checking its three coordinates is enough to notice it.
            const WzGePoint3d p = pGe->evalPoint(WzGePoint2d(0.25, 0.5));
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        }
        if (hasNurbs)
        {
            // Two steps give nine points: the corners, the middles of the sides and the centre.
            for (const WzGePoint3d& p : patchPoints(nurbs, 2))
                EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        }
        // Written back as read.
        const Bytes written = writeModel(file, ACIS::File::kFormatSat | 700);
        // The name before the first blank is left out and the next 30 characters are searched for.
        // For the first record that is "$-1 -1 $-1 0 0 0 0 0 0 1 0 0 f", so the numbers are
        // covered even where no geometry came of them.
        EXPECT_NE(written.find(std::string(record).substr(std::string(record).find(' ') + 1, 30)), std::string::npos);
    }
}
} // namespace acis_surface_definitions_test

namespace acis_surface_definitions_test
{
TEST(AcisSurfaceDefinitionsTest, RecordsCarryALongOnlyOutsideTheCompactForm)
{
    // The 7 is the extra number between the common head of the record and the root point of the
    // plane.
    const std::string fields = "$-1 -1 $-1 7 0 0 0 0 0 1 1 0 0 forward_v I I I I ";
    for (bool compact : {false, true})
    {
        SCOPED_TRACE(compact);
        ACIS::Plane plane(nullptr);
        TextReader reader(compact ? "$-1 -1 $-1 0 0 0 0 0 1 1 0 0 forward_v I I I I " : fields, 700);
        // The form must be set before the read, because nothing in the text tells the two apart.
        // Read the wrong way, the compact text would lose its first 0 to the extra number, and the
        // normal would come out as (0, 1, 1).
        reader.stream.setCompactForm(compact);
        plane.readFrom(reader.stream);
        // In the compact form the number is not in the stream and stays 0.
        EXPECT_EQ(plane.extraLong(), compact ? 0 : 7);
        // This shows that the fields after the extra number are in step. Had the 7 been taken for
        // the first coordinate, the normal would be (0, 0, 0).
        EXPECT_TRUE(plane.definition().normal().isEqualTo(WzGeVector3d(0, 0, 1)));
        TextWriter writer(700);
        // The writer keeps its own setting, apart from the reader's; without this line the compact
        // case would be written with the extra number.
        writer.stream.setCompactForm(compact);
        plane.writeTo(writer.stream);
        EXPECT_EQ(writer.bytes(), compact ? "$-1 -1 $-1 0 0 0 0 0 1 1 0 0 forward_v I I I I " : fields);
        EXPECT_EQ(plane.recordName(700), "plane-surface");
    }
}
} // namespace acis_surface_definitions_test
