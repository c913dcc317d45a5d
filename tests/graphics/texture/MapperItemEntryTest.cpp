// The mapper entry's projections against closed forms, its seam and pole
// rules, its transform chain and automatic modes, and the mapper items that
// build entries from the material traits channel by channel.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graphics/conveyor/GiModuleFixture.h"
#include "gi/WzGiMaterialTraits.h"
#include "gi/texture/WzGiMapperItem.h"
#include "gi/texture/WzGiMapperItemEntry.h"
#include "support/WzTestSupport.h"

namespace mapper_item_entry_test
{
using wztest::thrownCode;
constexpr double kPi = 3.14159265358979323846;

// Shared helpers for the entry tests and the mapper item tests below; the helpers are static and
// keep no state between tests.
class MapperEntryTest : public GiModuleTest
{
protected:
    // Builds an entry from a projection code, a mode and a mapper transform, leaving the other
    // record fields at their defaults. updateTransforms runs once here, so a test that sets an
    // object transform afterwards calls it again.
    static WzGiMapperItemEntryPtr entryWith(std::int32_t projection, std::int32_t autoTransform = 1,
                                            const WzGeMatrix3d& transform = WzGeMatrix3d::kIdentity)
    {
        WzGiMapperItemEntryPtr e = createInstance<WzGiMapperItemEntry>();
        WzGiMapperRecord m;
        m.m_projection = projection;
        m.m_autoTransform = autoTransform;
        m.m_transform = transform;
        e->setMapper(m);
        e->updateTransforms();
        return e;
    }
    // The (u, v) of one point with a normal through mapPoints (three copies).
    static std::pair<double, double> one(WzGiMapperItemEntry& e, const WzGePoint3d& p, const WzGeVector3d& n)
    {
        // Three coincident points span no plane, so the normal has to come from the caller; the
        // projections that choose by normal depend on it.
        const WzGePoint3d pts[3] = {p, p, p};
        double uv[6] = {};
        // EXPECT_EQ is needed because this helper returns a value, and ASSERT_EQ expands to a
        // plain return that compiles only in a void function.
        EXPECT_EQ(e.mapPoints(pts, n, uv), eOk);
        return {uv[0], uv[1]};
    }
    // The turn is a fraction of a full circle from the +x axis, so 0.25 gives (0, r, z). Turns
    // 0.95 and 0.05 lie a tenth of a turn apart, on either side of the seam.
    static WzGePoint3d onCircle(double turn, double r, double z)
    {
        return {r * std::cos(2 * kPi * turn), r * std::sin(2 * kPi * turn), z};
    }
};

TEST_F(MapperEntryTest, NewEntryHasCodesOneAndIdentities)
{
    const WzGiMapperItemEntryPtr e = createInstance<WzGiMapperItemEntry>();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->mapper().m_projection, 1);
    EXPECT_EQ(e->mapper().m_autoTransform, 1);
    EXPECT_EQ(e->inputTransform(), WzGeMatrix3d::kIdentity);
    EXPECT_FALSE(e->hasSeparateMappers());
    EXPECT_TRUE(e->takesInputOrigin());
    EXPECT_TRUE(e->needsVertexData());
}

TEST_F(MapperEntryTest, PlanarSquareGivesItsXAndY)
{
    const WzGiMapperItemEntryPtr e = entryWith(WzGiMapperItemEntry::kPlanar);
    const WzGePoint3d square[4] = {{0.25, -3, 7}, {2, -3, 7}, {2, 5.5, 7}, {0.25, 5.5, 7}};
    // A shell face list puts the corner count before the indices: 4 announces the corners 0, 1, 2,
    // 3, which makes five list items for four vertices.
    const std::int32_t list[5] = {4, 0, 1, 2, 3};
    double uv[8] = {};
    ASSERT_EQ(e->mapCoords(4, square, uv, 5, list, WzGiMapperItemEntry::kShellFaceList, nullptr, nullptr, nullptr),
              eOk);
    for (int i = 0; i < 4; ++i)
    {
        // The uv pairs are stored by vertex index, so vertex i owns uv[2i] and uv[2i + 1]. The
        // constant z of 7 leaves no trace in them.
        EXPECT_DOUBLE_EQ(uv[2 * i], square[i].x);
        EXPECT_DOUBLE_EQ(uv[2 * i + 1], square[i].y);
    }
}

TEST_F(MapperEntryTest, BoxTakesTheDominantAxisOfTheNormal)
{
    // Expected values for the point (0.1, 0.2, 0.3). An x-dominant normal reads (y, z), a
    // y-dominant one (x, z) and a z-dominant one (x, y). The first coordinate is mirrored to one
    // minus itself for -x, +y and -z: normal (-0.9, 0.3, -0.2) gives u = 1 - 0.2 = 0.8, and (0.1,
    // 0.8, 0.3) gives u = 1 - 0.1 = 0.9.
    struct Case
    {
        WzGeVector3d n;
        double u, v;
    } const cases[] = {
        {{0.9, 0.3, -0.2}, 0.2, 0.3},  {{-0.9, 0.3, -0.2}, 0.8, 0.3}, {{0.1, 0.8, 0.3}, 0.9, 0.3},
        {{0.1, -0.8, 0.3}, 0.1, 0.3},  {{0.1, 0.5, 0.7}, 0.1, 0.2},   {{0.1, 0.5, -0.7}, 0.9, 0.2},
        {{0.2, 0.1, 0.6}, 0.1, 0.2},
    };
    const WzGePoint3d p(0.1, 0.2, 0.3);
    // Both codes have to give the same box result for each normal in the table.
    for (std::int32_t code : {2, 7})
    {
        const WzGiMapperItemEntryPtr e = entryWith(code);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "code " << code << " n " << c.n.x << " " << c.n.y << " " << c.n.z);
            const auto [u, v] = one(*e, p, c.n);
            EXPECT_NEAR(u, c.u, 1e-12);
            EXPECT_NEAR(v, c.v, 1e-12);
        }
    }
}

TEST_F(MapperEntryTest, CylinderAndSphereMatchClosedForms)
{
    const WzGiMapperItemEntryPtr cyl = entryWith(WzGiMapperItemEntry::kCylinder);
    const WzGiMapperItemEntryPtr sph = entryWith(WzGiMapperItemEntry::kSphere);
    // The last corner is at most at turn 0.74, so no face reaches the seam at 1. The turn 0.7 lies
    // where atan2 is negative (-0.3 of a turn), which checks that u is brought into the range from
    // 0 to 1.
    for (double turn : {0.1, 0.3, 0.45, 0.7})
    {
        // A face within half a turn: no seam.
        const WzGePoint3d pts[3] = {onCircle(turn, 2, -1), onCircle(turn + 0.02, 2, 1), onCircle(turn + 0.04, 2, 0.5)};
        // The normal points outward at the middle corner and has no z part, so the cylinder treats
        // the face as a side and not as a cap.
        const WzGeVector3d n = WzGePoint3d(onCircle(turn + 0.02, 1, 0)) - WzGePoint3d::kOrigin;
        double uv[6] = {};
        ASSERT_EQ(cyl->mapPoints(pts, n, uv), eOk);
        for (int i = 0; i < 3; ++i)
        {
            // u depends on the angle alone: the radius of 2 does not enter it, and v is the plain
            // height.
            EXPECT_NEAR(uv[2 * i], turn + 0.02 * i, 1e-12);
            EXPECT_NEAR(uv[2 * i + 1], pts[i].z, 1e-12);
        }
        ASSERT_EQ(sph->mapPoints(pts, n, uv), eOk);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(uv[2 * i], turn + 0.02 * i, 1e-12);
            // The angle down from +z, with 4 as the squared radius of the circle. v runs from 0 at
            // the south pole to 1 at the north pole; z = 1 gives an angle of about 1.107 and v of
            // about 0.648.
            const double polar = std::acos(pts[i].z / std::sqrt(4.0 + pts[i].z * pts[i].z));
            EXPECT_NEAR(uv[2 * i + 1], 1.0 - polar / kPi, 1e-12);
        }
    }
}

TEST_F(MapperEntryTest, SeamFacesContinuePastOneAndPolesTakeTheAverage)
{
    const WzGiMapperItemEntryPtr cyl = entryWith(WzGiMapperItemEntry::kCylinder);
    // The plain turns are 0.95, 0.05 and 0.05. Left so, the face would stretch over 0.9 of the
    // texture; raising the two low corners by one gives 0.95 to 1.05, a width of 0.1.
    const WzGePoint3d seam[3] = {onCircle(0.95, 1, 0), onCircle(0.05, 1, 0), onCircle(0.05, 1, 2)};
    double uv[6] = {};
    ASSERT_EQ(cyl->mapTriangle(seam, uv), eOk);
    EXPECT_NEAR(uv[0], 0.95, 1e-12);
    EXPECT_NEAR(uv[2], 1.05, 1e-12);
    EXPECT_NEAR(uv[4], 1.05, 1e-12);

    // A sphere face touching the north pole, crossing the seam as well.
    const WzGiMapperItemEntryPtr sph = entryWith(WzGiMapperItemEntry::kSphere);
    // The corner on the axis has no angle of its own. Its u is averaged after the seam shift: 0.2
    // becomes 1.2, and (0.9 + 1.2) / 2 = 1.05. Averaging the unshifted turns would give 0.55, on
    // the far side of the sphere.
    const WzGePoint3d pole[3] = {{0, 0, 1}, onCircle(0.9, 0.5, 0.8), onCircle(0.2, 0.5, 0.8)};
    ASSERT_EQ(sph->mapTriangle(pole, uv), eOk);
    EXPECT_NEAR(uv[2], 0.9, 1e-12);
    EXPECT_NEAR(uv[4], 1.2, 1e-12);
    EXPECT_NEAR(uv[0], (0.9 + 1.2) / 2, 1e-12);
    EXPECT_NEAR(uv[1], 1.0, 1e-12);
}

TEST_F(MapperEntryTest, CylinderCapsMapFlatAndShellFacesMapOneByOne)
{
    const WzGiMapperItemEntryPtr cyl = entryWith(WzGiMapperItemEntry::kCylinder);
    // Two faces of one shell: a cap facing +z and a side face over the seam.
    const WzGePoint3d v[6] = {{0.5, 0.25, 3}, {-0.5, 0.25, 3}, {0, -0.5, 3},
                              onCircle(0.97, 1, 0), onCircle(0.02, 1, 0), onCircle(0.02, 1, 1)};
    // Two triangles, each with its own count of 3. They share no vertex, so each uv pair is
    // decided by one face only.
    const std::int32_t list[8] = {3, 0, 1, 2, 3, 3, 4, 5};
    // One normal per face, in list order: the first selects the flat cap mapping, the second the
    // side mapping.
    const WzGeVector3d normals[2] = {WzGeVector3d::kZAxis, WzGeVector3d(1, 0, 0)};
    // The fill value lies outside the expected results, so a pair that was not written fails the
    // checks below.
    std::vector<double> uv(12, -7.0);
    ASSERT_EQ(cyl->mapCoords(6, v, uv.data(), 8, list, WzGiMapperItemEntry::kShellFaceList, nullptr, normals, nullptr),
              eOk);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_DOUBLE_EQ(uv[2 * i], v[i].x);
        EXPECT_DOUBLE_EQ(uv[2 * i + 1], v[i].y);
    }
    // Vertex 3 starts at uv[6]. The seam rule works within the side face: 0.97 stays and 0.02
    // becomes 1.02, while the cap face is left alone.
    EXPECT_NEAR(uv[6], 0.97, 1e-12);
    EXPECT_NEAR(uv[8], 1.02, 1e-12);
    EXPECT_NEAR(uv[10], 1.02, 1e-12);
    EXPECT_NEAR(uv[11], 1.0, 1e-12);
}

TEST_F(MapperEntryTest, NormalAlignedPlanarKeepsDistancesWithinTheFace)
{
    // Skew, axis-parallel and nearly vertical directions, not all of unit length. They reach
    // mapPoints unscaled, so the result must not depend on the length of the normal.
    const WzGeVector3d dirs[] = {{0.3, -0.7, 0.2}, {0, 0, -1}, {-1, 0, 0}, {0.1, 0.2, 5}};
    for (const std::int32_t code : {50, 51})
        for (const WzGeVector3d& d : dirs)
        {
            SCOPED_TRACE(testing::Message() << "code " << code << " n " << d.x << " " << d.y << " " << d.z);
            const WzGiMapperItemEntryPtr e = entryWith(code);
            const WzGeVector3d n = d * (1.0 / d.length());
            // a and b are perpendicular unit vectors in the plane of the face, so the factors used
            // for the points are true lengths: the sides come to 2, sqrt(2.5) and sqrt(4.5).
            const WzGeVector3d a = n.perpVector().normal(), b = n.crossProduct(a);
            const WzGePoint3d o(1, 2, 3);
            const WzGePoint3d pts[3] = {o, o + a * 2.0, o + b * 1.5 + a * 0.5};
            double uv[6] = {};
            ASSERT_EQ(e->mapPoints(pts, d, uv), eOk);
            for (int i = 0; i < 3; ++i)
                for (int j = i + 1; j < 3; ++j)
                    EXPECT_NEAR(std::hypot(uv[2 * i] - uv[2 * j], uv[2 * i + 1] - uv[2 * j + 1]),
                                pts[i].distanceTo(pts[j]), 1e-9);
        }
}

TEST_F(MapperEntryTest, UnrolledProjectionsMatchClosedForms)
{
    const WzGePoint3d p(-1.2, 0.7, 0.4);
    const double r = std::hypot(p.x, p.y);
    const WzGiMapperItemEntryPtr cyl = entryWith(WzGiMapperItemEntry::kUnrolledCylinder);
    auto [u, v] = one(*cyl, p, WzGeVector3d::kXAxis);
    // u is an arc length, radius times angle, and not a fraction of a turn. Here r is about 1.389
    // and the angle about 2.614, so u is about 3.63.
    EXPECT_NEAR(u, r * std::atan2(std::fabs(p.y), p.x), 1e-12);
    EXPECT_NEAR(v, p.z, 1e-12);
    const WzGiMapperItemEntryPtr caps = entryWith(WzGiMapperItemEntry::kUnrolledCylinderPlanarCaps);
    // The normal points down and has length 2. The cap still gives plain (x, y), without the
    // mirroring that the box projection applies for -z.
    std::tie(u, v) = one(*caps, p, WzGeVector3d(0, 0, -2));
    EXPECT_DOUBLE_EQ(u, p.x);
    EXPECT_DOUBLE_EQ(v, p.y);
    const WzGiMapperItemEntryPtr sph = entryWith(WzGiMapperItemEntry::kUnrolledSphere);
    std::tie(u, v) = one(*sph, p, WzGeVector3d::kXAxis);
    // Both coordinates scale with the distance from the origin, about 1.446. u is that distance
    // times half the longitude, about 1.89; v is the distance times the angle up from the south
    // pole, about 2.68.
    const double len = std::sqrt(r * r + p.z * p.z);
    const double turn = std::atan2(p.y, p.x) / (2 * kPi);
    EXPECT_NEAR(u, len * turn * kPi, 1e-12);
    EXPECT_NEAR(v, len * (kPi - std::atan2(r, p.z)), 1e-12);
}

TEST_F(MapperEntryTest, ObjectExtentsPlaceTheUnitBoxAndFlatAxesScaleByOne)
{
    const WzGiMapperItemEntryPtr e = entryWith(WzGiMapperItemEntry::kPlanar, WzGiMapperItemEntry::kObjectExtents);
    EXPECT_TRUE(e->fitsObjectExtents());
    EXPECT_TRUE(e->needsVertexData());
    EXPECT_FALSE(e->takesInputOrigin());
    // The points span 2 to 6 in x and 1 to 5 in y, with z fixed at 4. The object transform takes
    // the unit box to this box: scale (4, 4, 1), moved by the lowest corner (2, 1, 4).
    const WzGePoint3d pts[3] = {{2, 5, 4}, {6, 1, 4}, {3, 3, 4}};
    e->setObjectPoints(3, pts);
    const WzGeMatrix3d& obj = e->objectTransform();
    EXPECT_DOUBLE_EQ(obj.entry[0][0], 4.0);
    EXPECT_DOUBLE_EQ(obj.entry[1][1], 4.0);
    // A flat axis gets scale 1 instead of its extent 0, which keeps the object transform
    // invertible for flat objects.
    EXPECT_DOUBLE_EQ(obj.entry[2][2], 1.0);
    EXPECT_EQ(obj.translation(), WzGeVector3d(2, 1, 4));
    // entryWith updated the transforms before these points were known, so the update is repeated
    // ahead of the mapping.
    e->updateTransforms();
    double uv[6] = {};
    ASSERT_EQ(e->mapPoints(pts, WzGeVector3d::kZAxis, uv), eOk);
    // Each point is measured from the lowest corner and divided by the extent: (3, 3) gives ((3 -
    // 2) / 4, (3 - 1) / 4) = (0.25, 0.5).
    const double expected[6] = {0.0, 1.0, 1.0, 0.0, 0.25, 0.5};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(uv[i], expected[i], 1e-12);
}

TEST_F(MapperEntryTest, SeparateMappersTakeTheMaterialsCodesAndTransform)
{
    const WzGiMapperItemEntryPtr e = createInstance<WzGiMapperItemEntry>();
    WzGiMapperRecord own, material;
    // Zero in the own record means that the material's value is taken. The vertical tiling of 3 is
    // not zero, so it wins over the material's 6.
    own.m_projection = 0;
    own.m_uTiling = 0;
    own.m_vTiling = 3;
    own.m_autoTransform = 0;
    own.m_transform = WzGeMatrix3d::translation({1, 2, 0});
    material.m_projection = 4;
    material.m_uTiling = 5;
    material.m_vTiling = 6;
    material.m_autoTransform = 4;
    material.m_transform.setToScaling(2.0);
    e->setMappers(own, material);
    EXPECT_TRUE(e->hasSeparateMappers());
    EXPECT_FALSE(e->takesInputOrigin());
    EXPECT_EQ(e->mapper().m_projection, 4);
    EXPECT_EQ(e->mapper().m_uTiling, 5);
    EXPECT_EQ(e->mapper().m_vTiling, 3);
    EXPECT_EQ(e->mapper().m_autoTransform, 4);
    // The two transforms are not merged: the material's becomes the mapper transform, while the
    // own one enters the input side inverted, so (1, 2, 0) turns into (-1, -2, 0).
    EXPECT_EQ(e->mapper().m_transform, material.m_transform);
    EXPECT_EQ(e->inputTransform(), WzGeMatrix3d::translation({-1, -2, 0}));
    // setMapper is one mapper: the flag goes.
    e->setMapper(own);
    EXPECT_FALSE(e->hasSeparateMappers());
}

TEST_F(MapperEntryTest, ModelAndOutputTransformsEnterTheChain)
{
    const WzGiMapperItemEntryPtr e = entryWith(WzGiMapperItemEntry::kPlanar);
    // The model transform enters inverted and the output transform as it stands: x = 12 becomes
    // (12 - 10) * 0.5 = 1 and y = 4 becomes 2. Neither setter needs a further updateTransforms
    // before mapping.
    e->setModelTransform(WzGeMatrix3d::translation({10, 0, 0}));
    WzGeMatrix3d out;
    out.setToScaling(0.5);
    e->setOutputTransform(out);
    const auto [u, v] = one(*e, {12, 4, 0}, WzGeVector3d::kZAxis);
    EXPECT_DOUBLE_EQ(u, 1.0);
    EXPECT_DOUBLE_EQ(v, 2.0);
    // Mode 0 places the output through the object transform.
    const WzGiMapperItemEntryPtr inherit = entryWith(WzGiMapperItemEntry::kPlanar, 0);
    inherit->setObjectTransform(WzGeMatrix3d::translation({0, 1, 0}));
    inherit->updateTransforms();
    EXPECT_EQ(inherit->outputTransform(), WzGeMatrix3d::translation({0, 1, 0}));
}

TEST_F(MapperEntryTest, TextureCoordinatesTurnVOver)
{
    const WzGiMapperItemEntryPtr e = entryWith(WzGiMapperItemEntry::kPlanar);
    // Two (u, v) pairs; the last argument of transformTextureCoords counts pairs, not numbers.
    const double in[4] = {0.25, 0.1, 1.0, 1.0};
    double out[4] = {};
    ASSERT_EQ(e->transformTextureCoords(in, out, 2), eOk);
    EXPECT_DOUBLE_EQ(out[0], 0.25);
    EXPECT_DOUBLE_EQ(out[1], 0.9);
    EXPECT_DOUBLE_EQ(out[2], 1.0);
    EXPECT_DOUBLE_EQ(out[3], 0.0);
    // A scaled, moved mapper: translation scaled back by the inverse's axes.
    WzGeMatrix3d t;
    t.setToScaling(2.0);
    t.setTranslation({3, 4, 0});
    const WzGiMapperItemEntryPtr s = entryWith(WzGiMapperItemEntry::kPlanar, 1, t);
    ASSERT_EQ(s->transformTextureCoords(in, out, 1), eOk);
    // The translation 3 is first scaled by the inverse's 0.5 to 1.5, then added to u and scaled by
    // 2, which gives 3.5. v is turned over before this: 2 * (0.9 + 2) = 5.8.
    EXPECT_DOUBLE_EQ(out[0], 2.0 * (0.25 + 1.5));
    EXPECT_DOUBLE_EQ(out[1], 2.0 * (0.9 + 2.0));
}

TEST_F(MapperEntryTest, SingularTransformsAndBadListsWriteNothing)
{
    WzGeMatrix3d flat;
    flat.entry[2][2] = 0.0;
    // Regular by its determinant (2e-300), but its inverse overflows.
    WzGeMatrix3d nearlyFlat;
    // The reciprocal of 2e-310 is 5e309, beyond the largest double, while the product of the
    // diagonal is still a nonzero 2e-300. A test of the determinant against zero would let this
    // matrix through.
    nearlyFlat.entry[0][0] = 2e-310;
    nearlyFlat.entry[1][1] = 1e5;
    nearlyFlat.entry[2][2] = 1e5;
    const WzGePoint3d pts[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const std::int32_t good[3] = {0, 1, 2};
    struct Case
    {
        const char* what;
        WzGeMatrix3d mapper, model;
        // The index goes into the third list slot, after two good ones. With three points, 3 is
        // the first index out of range.
        std::int32_t index;
        std::int32_t kind;
        WzResult result;
    } const cases[] = {
        {"singular mapper", flat, WzGeMatrix3d::kIdentity, 2, 1, eDegenerateGeometry},
        {"singular model", WzGeMatrix3d::kIdentity, flat, 2, 1, eDegenerateGeometry},
        {"mapper with an overflowing inverse", nearlyFlat, WzGeMatrix3d::kIdentity, 2, 1, eDegenerateGeometry},
        {"model with an overflowing inverse", WzGeMatrix3d::kIdentity, nearlyFlat, 2, 1, eDegenerateGeometry},
        {"index past the count", WzGeMatrix3d::kIdentity, WzGeMatrix3d::kIdentity, 3, 1, eInvalidIndex},
        {"negative index", WzGeMatrix3d::kIdentity, WzGeMatrix3d::kIdentity, -1, 2, eInvalidIndex},
        {"unknown list kind", WzGeMatrix3d::kIdentity, WzGeMatrix3d::kIdentity, 2, 3, eInvalidInput},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Building the entry with a singular mapper does not fail; the error is reported when
        // something is mapped.
        const WzGiMapperItemEntryPtr e = entryWith(WzGiMapperItemEntry::kCylinder, 1, c.mapper);
        e->setModelTransform(c.model);
        const std::int32_t list[3] = {good[0], good[1], c.index};
        double uv[6] = {-7, -7, -7, -7, -7, -7};
        EXPECT_EQ(e->mapCoords(3, pts, uv, 3, list, c.kind, nullptr, nullptr, nullptr), c.result);
        // Exact comparison is right here, since the output must be untouched. The bad index comes
        // last, so the check cannot be left until earlier corners have been written.
        for (double x : uv) EXPECT_EQ(x, -7.0);
    }
    const WzGiMapperItemEntryPtr e = entryWith(WzGiMapperItemEntry::kPlanar, 1, flat);
    double uv[6] = {-7, -7, -7, -7, -7, -7};
    EXPECT_EQ(e->mapTriangle(pts, uv), eDegenerateGeometry);
    EXPECT_EQ(e->transformTextureCoords(uv, uv, 1), eDegenerateGeometry);
    // A regular mapper afterwards maps again.
    e->setMapper(WzGiMapperRecord());
    // The failed state does not stick: setting a regular mapper is enough to map again, without a
    // call to updateTransforms.
    EXPECT_EQ(e->mapTriangle(pts, uv), eOk);
}

TEST_F(MapperEntryTest, InputOriginsAndCopies)
{
    const WzGiMapperItemEntryPtr e = entryWith(WzGiMapperItemEntry::kPlanar);
    const WzGePoint3d pts[3] = {{2, 5, 4}, {6, -1, 4}, {3, 3, -4}};
    e->setInputOriginFromPoints(3, pts);
    // The lowest corner of the points is (2, -1, -4), taken axis by axis and not from one point.
    // The input transform moves it to the origin, hence the negated (-2, 1, 4).
    EXPECT_EQ(e->inputTransform(), WzGeMatrix3d::translation({-2, 1, 4}));
    const WzRxObjectPtr pClone = e->cloneObject();
    const auto* pCopy = dynamic_cast<const WzGiMapperItemEntry*>(pClone.get());
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->inputTransform(), e->inputTransform());
    // With no points there is no corner to move, and the earlier origin is dropped rather than
    // kept.
    e->setInputOriginFromPoints(0, pts);
    EXPECT_EQ(e->inputTransform(), WzGeMatrix3d::kIdentity);
    const WzGiMapperItemPtr pItem = createInstance<WzGiMapperItem>();
    EXPECT_EQ(thrownCode([&] { e->copyContentsFrom(pItem.get()); }), eNotApplicable);
}

// --- mapper items -------------------------------------------------------------------

WzGiMaterialTraitsData traitsWith(std::int32_t channels)
{
    // The records are filled whatever the flags say, so the flags alone decide which channels
    // yield an entry. The projection codes differ from map to map, which lets a test see the map
    // an entry came from.
    WzGiMaterialTraitsData t;
    t.m_channelFlags = channels;
    t.m_diffuseMap.m_mapper.m_projection = 3;
    t.m_diffuseMap.m_mapper.m_autoTransform = 4;
    t.m_specularMap.m_mapper.m_projection = 4;
    t.m_specularMap.m_mapper.m_autoTransform = 2;
    t.m_bumpMap.m_mapper.m_projection = 2;
    t.m_extraMap.m_mapper.m_projection = 54;
    return t;
}

TEST_F(MapperEntryTest, ItemBuildsTheFirstChannelAndRemembersItsSources)
{
    const WzGiMapperItemPtr item = createInstance<WzGiMapperItem>();
    ASSERT_TRUE(item);
    // These are the answers of an item that has no entry yet.
    EXPECT_TRUE(item->hasSeparateMappers());
    EXPECT_FALSE(item->fitsObjectMatrix());
    // Only the address of this variable serves as the key; its value is not used by the test.
    int key = 0;
    const WzGeMatrix3d object = WzGeMatrix3d::translation({1, 1, 1});
    item->setMapping(traitsWith(0x1), object, &key);
    ASSERT_TRUE(item->entry());
    EXPECT_EQ(item->entry()->mapper().m_projection, 3);
    EXPECT_TRUE(item->fitsObjectMatrix());
    // Mode 4 of the diffuse map brings in the object matrix, inverted on the input side.
    EXPECT_EQ(item->entry()->inputTransform(), WzGeMatrix3d::translation({-1, -1, -1}));
    EXPECT_TRUE(item->isSameKeyAndMatrix(&key, object));
    EXPECT_TRUE(item->isSameMapping(nullptr, &key, object));
    WzGiMapperRecord own;
    // A default record is not the same as no record: the item was built without one, so passing
    // one counts as a different mapping.
    EXPECT_FALSE(item->isSameMapping(&own, &key));
    item->setMapping(&own, traitsWith(0x1), &key);
    EXPECT_TRUE(item->isSameMapping(&own, &key));
    EXPECT_FALSE(item->isSameMapping(nullptr, &key));
    // The overload without a matrix resets the remembered one to identity; the earlier (1, 1, 1)
    // does not linger.
    EXPECT_TRUE(item->isSameMatrix(WzGeMatrix3d::kIdentity));
    own.m_uTiling = 2;
    // The item compares with the record's contents as they were at setMapping, so editing the
    // caller's record afterwards makes the mapping differ.
    EXPECT_FALSE(item->isSameMapping(&own, &key));
    // The object matrix applies only to an entry that fits one.
    const WzGeMatrix3d moved = WzGeMatrix3d::translation({0, 3, 0});
    item->setMapping(traitsWith(0x1), &key);
    item->setObjectMatrix(moved, true);
    EXPECT_TRUE(item->isSameMatrix(moved));
    EXPECT_EQ(item->entry()->inputTransform(), WzGeMatrix3d::translation({0, -3, 0}));
    item->setObjectExtents(WzGeExtents3d({0, 0, 0}, {2, 2, 2}), true);
    EXPECT_TRUE(item->isSameMatrix(moved));
    // A channel the traits lack releases the entry.
    item->setChannel(traitsWith(0x2));
    EXPECT_FALSE(item->entry());
}

TEST_F(MapperEntryTest, RenderItemFollowsTheChannelBits)
{
    const WzGiMapperRenderItemPtr item = createInstance<WzGiMapperRenderItem>();
    ASSERT_TRUE(item);
    int key = 0;
    // Channel c is present when bit 1 << c is set: 0x2, 0x10 and 0x80 give channels 1, 4 and 7,
    // while 0x1 belongs to the item's first entry.
    item->setMapping(traitsWith(0x1 | 0x2 | 0x10 | 0x80), &key);
    ASSERT_TRUE(item->entry());
    for (int c = 1; c <= WzGiMapperRenderItem::kChannelCount; ++c)
        EXPECT_EQ(static_cast<bool>(item->channelEntry(c)), c == 1 || c == 4 || c == 7) << "channel " << c;
    EXPECT_EQ(item->channelEntry(1)->mapper().m_projection, 4);
    EXPECT_EQ(item->channelEntry(7)->mapper().m_projection, 54);
    // The item answers for its entries together: the first entry uses mode 4 and fits the matrix,
    // channel 1 uses mode 2 and fits the extents.
    EXPECT_TRUE(item->fitsObjectExtents());
    EXPECT_TRUE(item->fitsObjectMatrix());
    EXPECT_FALSE(item->hasSeparateMappers());
    // Extents reach only the entry that fits them.
    item->setObjectExtents(WzGeExtents3d({1, 1, 1}, {3, 5, 1}), true);
    // The y extent runs from 1 to 5, which gives the scale 4.
    EXPECT_EQ(item->channelEntry(1)->objectTransform().entry[1][1], 4.0);
    EXPECT_EQ(item->channelEntry(4)->objectTransform(), WzGeMatrix3d::kIdentity);
    EXPECT_EQ(item->entry()->objectTransform(), WzGeMatrix3d::kIdentity);
    EXPECT_EQ(thrownCode([&] { item->channelEntry(8); }), eInvalidIndex);
    // Channel 0 is refused as well: the numbered channels start at 1, and the first entry is
    // reached through entry().
    EXPECT_EQ(thrownCode([&] { item->setChannel(0, traitsWith(1)); }), eInvalidIndex);

    const WzRxObjectPtr pClone = item->cloneObject();
    auto* pCopy = dynamic_cast<WzGiMapperRenderItem*>(pClone.get());
    ASSERT_NE(pCopy, nullptr);
    ASSERT_TRUE(pCopy->channelEntry(4));
    // The clone owns entries of its own, so remapping the original below removes channel 4 there
    // and leaves it in the clone. A channel that was absent stays absent in the clone.
    EXPECT_NE(pCopy->channelEntry(4).get(), item->channelEntry(4).get());
    EXPECT_FALSE(pCopy->channelEntry(2));
    EXPECT_TRUE(pCopy->isSameKey(&key));
    item->setMapping(traitsWith(0x1), &key);
    EXPECT_FALSE(item->channelEntry(4));
    EXPECT_TRUE(pCopy->channelEntry(4));
}
}  // namespace mapper_item_entry_test
