// Transform and translation nodes: how matrices are classified, how the
// nodes link their sources, and what each primitive becomes, checked against
// the transformed input curves.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "geometry/base/WzGeScale3d.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "graphics/conveyor/ConveyorTestSink.h"
#include "graphics/conveyor/GiModuleFixture.h"
#include "gi/conveyor/WzGiTranslationXformImpl.h"
#include "gi/conveyor/WzGiXformImpl.h"

namespace xform_test
{
constexpr double kPi = 3.14159265358979323846;

// The matrix has no translation part, so callers that want a move multiply one in on the left,
// which applies it after the scaling. A negative factor makes a mirror, and a zero factor makes a
// degenerate matrix.
WzGeMatrix3d scaling(double x, double y, double z)
{
    WzGeMatrix3d m;
    m.setToScaling(WzGeScale3d(x, y, z));
    return m;
}

WzGeMatrix3d rotation(double angle, const WzGeVector3d& axis)
{
    return WzGeMatrix3d::rotation(angle, axis);
}

// The linear part stays the identity, and the bottom row alone makes w depend on z. A point at z =
// -20 gets w = 2 and lands at z = -10, while z = 20 gives w = 0 and has no finite image, so inputs
// must keep clear of that plane.
WzGeMatrix3d perspective()
{
    WzGeMatrix3d m;
    m(3, 2) = -0.05; // w = 1 - z/20
    return m;
}

// A node made through its class, feeding a recording sink.
struct Chain
{
    WzGiXformPtr node = createInstance<WzGiXform>();
    WzGiConveyorEntryPoint entry;
    RecordingSink sink;
    Chain()
    {
        // The entry is linked before the output has a destination, so setting the destination has
        // to reach a source that is already attached.
        node->input().addSource(entry);
        node->output().setDestination(sink);
    }
    // A destructor body runs before the members are destroyed, so node and entry both still exist
    // here. Without this step the entry, declared after the node, would be destroyed first while
    // still linked to it.
    ~Chain() { node->input().removeSource(entry); }
    // The cast is unchecked and relies on createInstance returning the implementation type. It
    // gives the tests the classification getters and the optimizer pointer.
    WzGiXformImpl& impl() { return static_cast<WzGiXformImpl&>(*node); }
    WzGiConveyorGeometry& in() { return entry.geometry(); }
};

// Compares per coordinate with an absolute tolerance, so a failure names the coordinate. The
// checks are non-fatal, and the calling test goes on after a mismatch.
void expectNear(const WzGePoint3d& a, const WzGePoint3d& b, double tol = 1e-9)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

class XformTest : public GiModuleTest
{
};

// Each row pairs a matrix with the classification expected of it. The kind depends on the linear
// part and the translation, while mirroring and perspective are separate flags: the perspective
// matrix is still kind 1, and so is a mirror with equal axis lengths.
TEST_F(XformTest, MatrixKindTable)
{
    WzGeMatrix3d skewXY;
    // Y becomes (0.5, 1, 0), which is no longer perpendicular to X, so the matrix is a skew
    // although it can still be inverted.
    skewXY(0, 1) = 0.5;
    WzGeMatrix3d parallel;
    // X and Y both map to (1, 0, 0). No column is zero, yet the determinant is, so looking for
    // zero-length axes would not be enough to find this degenerate case.
    parallel(0, 1) = 1.0;
    parallel(1, 1) = 0.0; // Y axis along X
    WzGeMatrix3d skewXZ; // unit axes, only X and Z skewed
    // Z becomes (0.6, 0, 0.8), whose length is sqrt(0.36 + 0.64) = 1. All three axes then have
    // equal lengths, and only the angle between X and Z (dot product 0.6) tells this matrix from a
    // rotation.
    skewXZ(0, 2) = 0.6;
    skewXZ(2, 2) = 0.8;
    WzGeMatrix3d nonFinite;
    // One NaN in the linear part is enough to expect the degenerate kind 4.
    nonFinite(0, 0) = std::nan("");
    const WzGeVector3d axis = WzGeVector3d(1, 2, 3).normal();
    struct Case
    {
        const char* what;
        WzGeMatrix3d m;
        int kind;
        bool mirrored;
        bool perspective;
        bool axisAligned;
        double scale;
    } cases[] = {
        {"identity", WzGeMatrix3d::kIdentity, 0, false, false, true, 1.0},
        {"translation", WzGeMatrix3d::translation({5, 0, 0}), 5, false, false, false, 1.0},
        {"rotation x2", rotation(0.7, axis) * scaling(2, 2, 2), 1, false, false, false, 2.0},
        {"uniform 3 + move", WzGeMatrix3d::translation({1, 2, 3}) * scaling(3, 3, 3), 1, false, false, true, 3.0},
        {"mirror x", scaling(-1, 1, 1), 1, true, false, true, 1.0},
        {"X x2", scaling(2, 1, 1), 2, false, false, false, 2.0},
        {"skew", skewXY, 3, false, false, false, 1.0},
        {"skew X/Z", skewXZ, 3, false, false, false, 1.0},
        {"zero axis", scaling(1, 1, 0), 4, false, false, false, 1.0},
        {"parallel axes", parallel, 4, false, false, false, 1.0},
        {"not finite", nonFinite, 4, false, false, false, 1.0},
        {"perspective", perspective(), 1, false, true, false, 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Chain chain;
        chain.node->setTransform(c.m);
        EXPECT_EQ(chain.impl().kind(), c.kind);
        EXPECT_EQ(chain.impl().isMirrored(), c.mirrored);
        EXPECT_EQ(chain.impl().isPerspective(), c.perspective);
        // Axis alignment and scale are compared for kind 1 alone. In rows of another kind those
        // two columns are placeholders that no check reads.
        if (c.kind == 1)
        {
            EXPECT_EQ(chain.impl().isAxisAligned(), c.axisAligned);
            EXPECT_NEAR(chain.impl().uniformScale(), c.scale, 1e-12);
        }
    }
}

// One node set to transform after transform (text sets one per glyph,
// alike but for the translation) tells each as a node made for it alone
// would: kind, mirror, perspective, axes, scale, where its source draws to,
// and the points it maps.
TEST_F(XformTest, ANodeSetAgainAndAgainClassifiesEachTransformAsAFreshNodeDoes)
{
    // The reused node carries state from step to step, while a fresh node has none, so a value
    // left over from an earlier transform shows up as a difference between the two.
    WzGeMatrix3d skewXY;
    skewXY(0, 1) = 0.5;
    WzGeMatrix3d nonFinite;
    nonFinite(0, 0) = std::nan("");
    const WzGeVector3d axis = WzGeVector3d(1, -2, 3).normal();
    const WzGeMatrix3d linears[] = {WzGeMatrix3d::kIdentity,  rotation(0.7, axis) * scaling(2, 2, 2),
                                    scaling(-1, 1, 1),         scaling(2, 1, 1),
                                    skewXY,                    scaling(1, 1, 0),
                                    nonFinite,                 perspective(),
                                    scaling(1e-12, 1e-12, 1e-12)};
    // The last move is nonzero but far below any practical tolerance, so it probes the border
    // between having a translation and having none, above all with the identity linear part.
    const WzGeVector3d moves[] = {{0, 0, 0}, {5, 0, 0}, {0.1, -7, 2}, {1e-300, 0, 0}};
    // The fixed seed makes a failing step repeatable. The distributions' mapping is left to the
    // standard library, so another library may give another sequence.
    std::mt19937 random(137);
    std::uniform_int_distribution<int> pickLinear(0, int(std::size(linears)) - 1);
    std::uniform_int_distribution<int> pickMove(0, int(std::size(moves)) - 1);
    Chain reused;
    int previous = -1;
    for (int step = 0; step < 400; ++step)
    {
        // Runs of the same linear part with other translations, then another.
        const int l = (previous >= 0 && step % 3 != 0) ? previous : pickLinear(random);
        // Steps 0, 1 and 2 share one linear part, step 3 draws again, and so on. The new draw may
        // pick the same one.
        previous = l;
        WzGeMatrix3d m = linears[l];
        const WzGeVector3d move = moves[pickMove(random)];
        // Column 3 holds the translation. The linear part and the bottom row are left as they
        // were, so within a run the matrices differ in these three numbers alone.
        m(0, 3) = move.x;
        m(1, 3) = move.y;
        m(2, 3) = move.z;
        SCOPED_TRACE(testing::Message() << "step " << step << ", linear " << l);
        reused.node->setTransform(m);
        Chain fresh;
        fresh.node->setTransform(m);
        // A differing kind ends the test, because the checks below use the fresh node's kind to
        // decide what to compare.
        ASSERT_EQ(reused.impl().kind(), fresh.impl().kind());
        EXPECT_EQ(reused.impl().isMirrored(), fresh.impl().isMirrored());
        EXPECT_EQ(reused.impl().isPerspective(), fresh.impl().isPerspective());
        EXPECT_EQ(reused.impl().isAxisAligned(), fresh.impl().isAxisAligned());
        const int kind = fresh.impl().kind();
        if (kind == 1 || kind == 2)
        {
            EXPECT_EQ(reused.impl().uniformScale(), fresh.impl().uniformScale());
        }
        // Each chain has its own sink, so the destinations cannot be compared with each other.
        // What must agree is whether the entry skips the node and feeds its own sink.
        const bool reusedDirect = &reused.entry.destination() == &reused.sink;
        const bool freshDirect = &fresh.entry.destination() == &fresh.sink;
        EXPECT_EQ(reusedDirect, freshDirect);
        const WzGePoint3d points[3] = {{1, 2, 3}, {-4, 0.5, 0}, {0, 0, -9}};
        // The reused sink keeps the calls of earlier steps, so its growth in this step is compared
        // with the fresh sink's total.
        const std::size_t before = reused.sink.calls.size();
        reused.in().polylineProc(3, points, nullptr, nullptr, -1);
        fresh.in().polylineProc(3, points, nullptr, nullptr, -1);
        ASSERT_EQ(reused.sink.calls.size() - before, fresh.sink.calls.size());
        // With no call made in this step, last() on the reused sink would return a call from an
        // earlier one.
        if (fresh.sink.calls.empty()) continue;
        const auto& a = reused.sink.last().points;
        const auto& b = fresh.sink.last().points;
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i)
        {
            // Bit for bit, NaN as NaN.
            EXPECT_EQ(std::memcmp(&a[i], &b[i], sizeof(WzGePoint3d)), 0) << "point " << i;
        }
        // The normal a polyline carries, the same one for two steps (a text
        // passes one per glyph), a zero one and one of negative zeros among
        // them, maps as the fresh node maps it, bit for bit.
        const WzGeVector3d normals[] = {{0, 0, 1}, WzGeVector3d(0.3, -0.4, 1).normal(), {-0.0, -0.0, 1}, {0, 0, 0}};
        // The normal changes every second step and the linear part can change every third. Steps 0
        // and 1 repeat a normal under the same linear part, while steps 2 and 3 repeat one across
        // a possible change, where a result kept from the previous step would be wrong.
        const WzGeVector3d& normal = normals[(step / 2) % std::size(normals)];
        reused.in().polylineProc(3, points, &normal, nullptr, -1);
        fresh.in().polylineProc(3, points, &normal, nullptr, -1);
        const std::optional<WzGeVector3d>& na = reused.sink.last().normal;
        const std::optional<WzGeVector3d>& nb = fresh.sink.last().normal;
        ASSERT_EQ(na.has_value(), nb.has_value());
        if (nb)
        {
            EXPECT_EQ(std::memcmp(&*na, &*nb, sizeof(WzGeVector3d)), 0);
        }
    }
}

// Checks the routing through the address the entry point feeds: the sink itself for the identity,
// the transform node for a scaling, and the translation node for a pure move.
TEST_F(XformTest, IdentityAndTranslationRelinkTheSources)
{
    Chain chain;
    // Identity at construction: the entry point feeds the sink straight.
    EXPECT_EQ(&chain.entry.destination(), &chain.sink);
    chain.node->setTransform(scaling(2, 2, 2));
    // The cast selects the geometry base of the implementation, whose address may differ from that
    // of the whole object.
    EXPECT_EQ(&chain.entry.destination(), static_cast<WzGiConveyorGeometry*>(&chain.impl()));
    chain.node->setTransform(WzGeMatrix3d::translation({5, 0, 0}));
    ASSERT_NE(chain.impl().optimizer(), nullptr);
    // The unchecked cast holds because the transform is a pure translation here, and the assertion
    // above has ruled out null.
    auto* pTranslation = static_cast<WzGiTranslationXformImpl*>(chain.impl().optimizer());
    EXPECT_EQ(&chain.entry.destination(), static_cast<WzGiConveyorGeometry*>(pTranslation));
    chain.in().circleProc({1, 2, 3}, 4.0, WzGeVector3d(0, 1, 1).normal());
    ASSERT_EQ(chain.sink.calls.size(), 1u);
    EXPECT_EQ(chain.sink.last().op, "circle");
    // 1 + 5 = 6 in x. The radius is compared exactly below, since a move must not touch it.
    expectNear(chain.sink.last().points[0], {6, 2, 3});
    EXPECT_EQ(chain.sink.last().value, 4.0);
    // The same translation node is attached again; a new destination reaches it.
    chain.node->setTransform(WzGeMatrix3d::translation({0, 1, 0}));
    EXPECT_EQ(chain.impl().optimizer(), pTranslation);
    RecordingSink other;
    // The destination is set on the transform node, yet the entry currently feeds the translation
    // node, so the change has to be passed on to that one.
    chain.node->output().setDestination(other);
    chain.in().xlineProc({0, 0, 0}, {1, 0, 0});
    ASSERT_EQ(other.calls.size(), 1u);
    expectNear(other.last().points[1], {1, 1, 0});
    // The second sink is declared after the chain and is destroyed before it, so the node is
    // pointed back at a sink that lives as long as it does.
    chain.node->output().setDestination(chain.sink);
    chain.node->setTransform(WzGeMatrix3d::kIdentity);
    EXPECT_EQ(&chain.entry.destination(), &chain.sink);
}

// One block per outcome for the same circle: a circle under a uniform scale, an elliptical arc
// under unequal scales, a single point for a zero radius and a polyline under perspective.
TEST_F(XformTest, CirclesByKind)
{
    const WzGePoint3d centre(1, -2, 0.5);
    const WzGeVector3d normal = WzGeVector3d(0.3, -0.4, 1).normal();
    {
        SCOPED_TRACE("rotation with scale 2 keeps a circle");
        Chain chain;
        const WzGeMatrix3d m = rotation(0.4, {0, 0, 1}) * scaling(2, 2, 2);
        chain.node->setTransform(m);
        EXPECT_FALSE(chain.impl().isAxisAligned());
        chain.in().circleProc(centre, 1.5, normal);
        ASSERT_EQ(chain.sink.last().op, "circle");
        EXPECT_NEAR(chain.sink.last().value, 3.0, 1e-12);
        expectNear(chain.sink.last().points[0], m.multiplyPoint(centre));
        EXPECT_NEAR(chain.sink.last().normal->length(), 1.0, 1e-12);
        // Mapping the normal like an ordinary vector is right only because the scale is uniform.
        // Unequal scales would need the inverse transpose to keep it perpendicular to the circle's
        // plane.
        EXPECT_TRUE(chain.sink.last().normal->isParallelTo(m.multiplyVector(normal)));
    }
    {
        SCOPED_TRACE("X x2 makes a closed elliptical arc");
        Chain chain;
        const WzGeMatrix3d m = scaling(2, 1, 1);
        chain.node->setTransform(m);
        chain.in().circleProc(centre, 1.5, normal);
        const ConveyorCall& c = chain.sink.last();
        ASSERT_EQ(c.op, "ellipArc");
        EXPECT_EQ(c.arcType, 2);
        ASSERT_EQ(c.points.size(), 2u);
        // The two recorded points are the ends of the arc, and they coincide because the sweep is
        // a full turn.
        expectNear(c.points[0], c.points[1]);
        // Every point of the transformed circle lies on the ellipse.
        WzGeCircArc3d circle(centre, normal, 1.5);
        // Steps of 30 degrees, from 0 to 330, go once round the circle without repeating the
        // start.
        for (int i = 0; i < 12; ++i)
            EXPECT_NEAR(c.ellipse->distanceTo(m.multiplyPoint(circle.evalPoint(i * kPi / 6))), 0.0, 1e-9);
    }
    {
        SCOPED_TRACE("zero radius under kind 2 is a point");
        Chain chain;
        chain.node->setTransform(scaling(2, 1, 1));
        chain.in().circleProc(centre, 0.0, normal);
        // An ellipse without extent has no usable axes, so the centre goes out as a one-point
        // polyline: (1, -2, 0.5) becomes (2, -2, 0.5).
        ASSERT_EQ(chain.sink.last().op, "polyline");
        ASSERT_EQ(chain.sink.last().points.size(), 1u);
        expectNear(chain.sink.last().points[0], {2, -2, 0.5});
    }
    {
        SCOPED_TRACE("perspective makes a closed polyline on the projected circle");
        Chain chain;
        const WzGeMatrix3d m = perspective();
        chain.node->setTransform(m);
        chain.in().circleProc(centre, 1.5, normal);
        const ConveyorCall& c = chain.sink.last();
        ASSERT_EQ(c.op, "polyline");
        ASSERT_GT(c.points.size(), 8u);
        // The comparison is exact: a last point that only comes close to the first through
        // rounding would not count as closed.
        EXPECT_EQ(c.points.front().x, c.points.back().x);
        EXPECT_EQ(c.points.front().y, c.points.back().y);
        WzGeMatrix3d inv; // undoes w = 1 - z/20
        // For z = -20 the projection gives -10. Here w = 1 + 0.05 * -10 = 0.5, and -10 / 0.5 = -20
        // again.
        inv(3, 2) = 0.05;
        for (const WzGePoint3d& p : c.points)
        {
            const WzGePoint3d q = inv.multiplyPoint(p);
            // The distance puts the point on a sphere and the dot product below puts it in the
            // circle's plane. Only both together place it on the circle.
            EXPECT_NEAR(q.distanceTo(centre), 1.5, 1e-7);
            EXPECT_NEAR((q - centre).dotProduct(normal), 0.0, 1e-7);
        }
    }
}

TEST_F(XformTest, ThreePointFormsUnderKindTwo)
{
    Chain chain;
    const WzGeMatrix3d m = scaling(2, 1, 1);
    chain.node->setTransform(m);
    // The three points are collinear, so no circle passes through them, and they go out
    // transformed as a polyline.
    chain.in().circle3ptProc({0, 0, 0}, {1, 1, 1}, {2, 2, 2});
    ASSERT_EQ(chain.sink.last().op, "polyline");
    EXPECT_EQ(chain.sink.last().points.size(), 3u);
    expectNear(chain.sink.last().points[2], {4, 2, 2});

    // A quarter of the unit circle. Doubling x gives an ellipse with half-axes 2 and 1, and the
    // middle point maps to about (1.414, 0.707), which satisfies (x/2)^2 + y^2 = 1.
    const WzGePoint3d s(1, 0, 0), mid(std::sqrt(0.5), std::sqrt(0.5), 0), e(0, 1, 0);
    chain.in().circArc3ptProc(s, mid, e, 0);
    const ConveyorCall& c = chain.sink.last();
    ASSERT_EQ(c.op, "ellipArc");
    ASSERT_EQ(c.points.size(), 2u);
    expectNear(c.points[0], {2, 0, 0});
    expectNear(c.points[1], {0, 1, 0});
    EXPECT_NEAR(c.ellipse->distanceTo(m.multiplyPoint(mid)), 0.0, 1e-9);

    // Collinear arc points: an open polyline, or a triangle for a filled arc.
    chain.in().circArc3ptProc({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, 0);
    EXPECT_EQ(chain.sink.last().op, "polyline");
    chain.in().circArc3ptProc({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, 1);
    EXPECT_EQ(chain.sink.last().op, "polygon");
}

// An arc whose normal already carries a scale (recorded at the output, played
// again under a placement) leaves as one given a unit normal: the normal
// counts by its direction, so transforms passed one after another do not
// scale it again each time, and a huge one stays finite.
TEST_F(XformTest, AnArcNormalCountsByItsDirectionOnly)
{
    const WzGeMatrix3d m = rotation(0.7, WzGeVector3d(0, 0, 1)) * scaling(-2, 2, 2);
    const WzGePoint3d centre(0.5, 0.25, 0);
    const WzGeVector3d v(15, 0, 0);
    WzGeVector3d unitOut;
    // The unit length has to come first because it sets the reference for the others. 225 is 15 *
    // 15, the length an output normal gets from this start vector at scale 1. Squaring 1e300
    // overflows a double, so a length taken from plain squares would become infinite.
    for (const double length : {1.0, 225.0, 1e300})
    {
        SCOPED_TRACE(length);
        Chain chain;
        chain.node->setTransform(m);
        chain.in().circArcProc(centre, 2.0, WzGeVector3d(0, 0, length), v, kPi / 2, 0);
        const ConveyorCall& c = chain.sink.last();
        ASSERT_EQ(c.op, "circArc");
        ASSERT_TRUE(c.normal);
        if (length == 1.0) unitOut = *c.normal;
        // (M V) x (M (N x V)) with a unit N: the square of |M V| = 30.
        EXPECT_NEAR(c.normal->length(), 900.0, 1e-9);
        // The difference vector compares direction and length at once, so a flipped normal of the
        // right length fails too.
        EXPECT_LE((*c.normal - unitOut).length(), 1e-9);
    }
}

TEST_F(XformTest, MirroringKeepsArcSenseAndReversesShellLoops)
{
    Chain chain;
    const WzGeMatrix3d m = scaling(-1, 1, 1);
    chain.node->setTransform(m);
    const WzGePoint3d centre(0.5, 0.25, 0);
    const WzGeVector3d n(0, 0, 1), v(1, 0, 0);
    chain.in().circArcProc(centre, 2.0, n, v, kPi / 2, 0);
    const ConveyorCall& c = chain.sink.last();
    ASSERT_EQ(c.op, "circArc");
    // The arc swept from the new start vector about the new normal meets the
    // mirrored arc's points.
    const WzGeVector3d n2 = c.normal->normal();
    const WzGeVector3d v2 = c.vector1.normal();
    for (double t : {0.0, 0.3, kPi / 4, kPi / 2})
    {
        const WzGePoint3d out = c.points[0] + (v2 * std::cos(t) + n2.crossProduct(v2) * std::sin(t)) * c.value;
        const WzGePoint3d in = centre + (v * std::cos(t) + n.crossProduct(v) * std::sin(t)) * 2.0;
        expectNear(out, m.multiplyPoint(in));
    }

    const WzGePoint3d verts[5] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 0}};
    // The 13 entries are three loops, each a count followed by its vertices: 5 + 4 + 4. The loop
    // with the negative count belongs to the face before it, so two face normals serve three
    // loops.
    const std::int32_t faces[] = {4, 0, 1, 2, 3, -3, 4, 1, 0, 3, 0, 2, 4};
    // One value per edge, 4 + 3 + 3 = 10, each different so that the order after the reversal can
    // be read off.
    const std::uint8_t vis[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const WzGeVector3d normals[2] = {{0, 0, 1}, {0, 1, 0}};
    WzGiEdgeData edges;
    edges.setVisibility(vis);
    WzGiFaceData faceData;
    faceData.setNormals(normals);
    chain.in().shellProc(5, verts, 13, faces, &edges, &faceData, nullptr);
    const ConveyorCall& s = chain.sink.last();
    ASSERT_EQ(s.op, "shell");
    // Each loop keeps its count and first vertex and reverses the rest: 0 1 2 3 becomes 0 3 2 1.
    EXPECT_EQ(s.faces, (std::vector<std::int32_t>{4, 0, 3, 2, 1, -3, 4, 0, 1, 3, 0, 4, 2}));
    // The edge values reverse completely within each loop. The first edge of 0 3 2 1 joins 0 and
    // 3, which was the fourth edge before, so its value 4 comes first.
    EXPECT_EQ(s.edgeVisibility, (std::vector<std::uint8_t>{4, 3, 2, 1, 7, 6, 5, 10, 9, 8}));
    ASSERT_EQ(s.faceNormals.size(), 2u);
    EXPECT_EQ(s.faceNormals[1].y, 1.0);
    expectNear(s.points[1], {-1, 0, 0});
}

TEST_F(XformTest, ExtentsFlattenTextAndBoundaryFlags)
{
    Chain chain;
    chain.node->setTransform(WzGeMatrix3d::translation({0, 0, 3}) * scaling(2, 1, 1));
    const WzGeExtents3d box({0, 0, 0}, {1, 1, 1});
    chain.in().extentsProc(box, false);
    // With false the box passes through untouched. With true the corner (1, 1, 1) becomes (2, 1, 1
    // + 3).
    EXPECT_EQ(chain.sink.last().box.maxPoint().x, 1.0);
    chain.in().extentsProc(box, true);
    expectNear(chain.sink.last().box.maxPoint(), {2, 1, 4});
    // An empty box has to stay empty. Mapping its corners as if they were points could turn it
    // into a valid box.
    chain.in().extentsProc(WzGeExtents3d(), true);
    EXPECT_FALSE(chain.sink.last().box.isValidExtents());

    chain.node->setFlattenToXY(true);
    const WzGePoint3d pts[2] = {{1, 2, 3}, {4, 5, 6}};
    chain.in().polylineProc(2, pts, nullptr, nullptr, 7);
    EXPECT_EQ(chain.sink.last().points[1].z, 0.0);
    EXPECT_EQ(chain.sink.last().arcType, 7);
    const std::int32_t face[] = {2, 0, 1};
    chain.in().shellProc(2, pts, 3, face, nullptr, nullptr, nullptr);
    // Flattening zeroes the polyline's z but leaves the shell alone, so its second point keeps 6 +
    // 3 = 9.
    EXPECT_EQ(chain.sink.last().points[1].z, 9.0);

    std::uint32_t flags = 0;
    chain.in().boundaryInfoProc(WzGeBoundBlock3d({0, 0, 0}, {1, 1, 1}), flags);
    EXPECT_EQ(chain.sink.last().flags, 3u);

    // A new chain is used because flattening is still switched on in the first one.
    Chain persp;
    persp.node->setTransform(perspective());
    persp.in().textProc({0, 0, -20}, {1, 0, 0}, {0, 1, 0}, u"A", 1, false, nullptr);
    ASSERT_EQ(persp.sink.last().op, "text");
    expectNear(persp.sink.last().points[0], {0, 0, -10});
}

TEST_F(XformTest, TranslationNodeOnItsOwn)
{
    WzGiTranslationXformPtr node = createInstance<WzGiTranslationXform>();
    auto& impl = static_cast<WzGiTranslationXformImpl&>(*node);
    WzGiConveyorEntryPoint entry;
    RecordingSink sink;
    node->input().addSource(entry);
    node->output().setDestination(sink);
    // A move this small counts as none: the call returns false and the entry is linked past the
    // node.
    EXPECT_FALSE(node->setTranslation({0, 0, 5e-11}));
    EXPECT_EQ(&entry.destination(), &sink);
    EXPECT_TRUE(node->setTranslation({1, 2, 3}));
    EXPECT_EQ(&entry.destination(), static_cast<WzGiConveyorGeometry*>(&impl));

    const WzGeVector3d n = WzGeVector3d(1, 1, 1).normal();
    entry.geometry().circleProc({0, 0, 0}, 2.5, n);
    expectNear(sink.last().points[0], {1, 2, 3});
    EXPECT_EQ(sink.last().value, 2.5);
    EXPECT_EQ(*sink.last().normal, n);

    WzGeEllipArc3d arc({0, 0, 0}, {2, 0, 0}, {0, 1, 0}, 2, 1, 0, kPi);
    const WzGePoint3d ends[2] = {{2, 0, 0}, {-2, 0, 0}};
    entry.geometry().ellipArcProc(arc, ends, 0, nullptr);
    expectNear(sink.last().points[0], {3, 2, 3});
    expectNear(sink.last().points[1], {-1, 2, 3});
    // The end points travel separately from the curve, so both must be moved or they would no
    // longer match.
    expectNear(sink.last().ellipse->center(), {1, 2, 3});

    std::uint32_t flags = 0;
    entry.geometry().boundaryInfoProc(WzGeBoundBlock3d({0, 0, 0}, {1, 1, 1}), flags);
    EXPECT_EQ(sink.last().flags, 1u);
    expectNear(sink.last().points[0], {1, 2, 3});
    node->setTranslation({0, 0, 0});
    flags = 0;
    // With a zero move the entry feeds the sink directly, so the node's own handling can only be
    // reached by calling it.
    impl.boundaryInfoProc(WzGeBoundBlock3d({0, 0, 0}, {1, 1, 1}), flags);
    EXPECT_EQ(sink.last().flags, 0u);
    // No Chain does the unlinking here, and the entry is destroyed before the node.
    node->input().removeSource(entry);
}

// Property: for random matrices of every kind, each output curve contains
// the transformed points of its input curve.
TEST_F(XformTest, TransformedCurvesContainTransformedSamples)
{
    std::mt19937 rng(20261217);
    std::uniform_real_distribution<double> u(-3.0, 3.0);
    // The order in which the three arguments are evaluated is unspecified, so compilers may assign
    // the drawn numbers to different coordinates in spite of the fixed seed.
    auto randomVector = [&]() { return WzGeVector3d(u(rng), u(rng), u(rng)); };
    auto randomMatrix = [&](int kind) {
        const WzGeMatrix3d r = rotation(u(rng), randomVector().normal());
        const WzGeMatrix3d t = WzGeMatrix3d::translation(randomVector());
        switch (kind)
        {
        // About half of these matrices are mirrors, so both orientations of kind 1 are covered.
        case 1: return t * r * scaling(1.5, 1.5, 1.5) * scaling(u(rng) < 0 ? -1 : 1, 1, 1);
        // X and Y scales lie between 0.5 and 3.5, which keeps the matrix clear of the degenerate
        // kind, and Z is fixed at 2.
        case 2: return t * r * scaling(0.5 + std::fabs(u(rng)), 0.5 + std::fabs(u(rng)), 2.0);
        case 3:
        {
            WzGeMatrix3d s;
            s(0, 1) = u(rng);
            s(1, 2) = u(rng);
            return t * r * s;
        }
        default: return t;
        }
    };
    for (int kind : {1, 2, 3, 5})
        for (int round = 0; round < 20; ++round)
        {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " round " << round);
            Chain chain;
            const WzGeMatrix3d m = randomMatrix(kind);
            chain.node->setTransform(m);
            // Confirms that the random matrix really is of the intended kind, so a case cannot
            // drift into another branch unnoticed.
            ASSERT_EQ(chain.impl().kind(), kind);
            const WzGePoint3d c(u(rng), u(rng), u(rng));
            const WzGeVector3d n = randomVector().normal();
            const WzGeVector3d ref = n.perpVector();
            const double r = 0.5 + std::fabs(u(rng));
            // The sweep lies between 0.2 and 3.2, so the arc stays well short of a full turn and
            // its ends matter.
            const double sweep = 0.2 + std::fabs(u(rng));
            chain.in().circArcProc(c, r, n, ref, sweep, 0);
            const ConveyorCall& out = chain.sink.last();
            const WzGeCircArc3d arc(c, n, ref, r, 0.0, sweep);
            for (int i = 0; i <= 8; ++i)
            {
                const WzGePoint3d p = m.multiplyPoint(arc.evalPoint(sweep * i / 8));
                if (out.op == "ellipArc")
                {
                    EXPECT_NEAR(out.ellipse->distanceTo(p), 0.0, 1e-8);
                }
                else
                {
                    ASSERT_EQ(out.op, "circArc");
                    // The recorded normal can carry a length other than 1, so it is normalized
                    // before the arc is rebuilt. Building it with the recorded sweep makes a
                    // sample beyond either end count as off the curve.
                    const WzGeCircArc3d got(out.points[0], out.normal->normal(), out.vector1, out.value, 0.0,
                                            out.sweep);
                    EXPECT_NEAR(got.distanceTo(p), 0.0, 1e-8);
                }
            }
        }
}

}  // namespace xform_test
