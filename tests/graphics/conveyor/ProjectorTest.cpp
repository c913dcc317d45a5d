// The XY and plane projectors: what each primitive becomes on the plane.

#include <gtest/gtest.h>

#include <cmath>

#include "../conveyor/ConveyorTestSink.h"
#include "geometry/curves/WzGeBoundBlock3d.h"
#include "gi/conveyor/WzGiProjectorImpl.h"

namespace
{
// Adds the bounding block callback to the recording sink. It keeps the flags as they arrive,
// before anything after it could change them, together with the block's base point and first side.
class BlockSink : public RecordingSink
{
public:
    std::uint32_t seenFlags = 0;
    WzGePoint3d base;
    WzGeVector3d side1;
    void boundaryInfoProc(const WzGeBoundBlock3d& block, std::uint32_t& flags) override
    {
        seenFlags = flags;
        WzGeVector3d s2, s3;
        block.get(base, side1, s2, s3);
    }
};

// Wires an entry point, the projector under test and a sink together and switches the projector
// on, since a disabled one passes geometry through as it is. The destructor unhooks the entry
// while the node still exists.
template <class TImpl>
struct ProjectorRig
{
    ProjectorRig()
    {
        node = WzRxObjectImpl<TImpl>::createObject();
        node->input().addSource(entry);
        node->output().setDestination(sink);
        node->enable();
    }
    ~ProjectorRig() { node->input().removeSource(entry); }
    WzGiConveyorGeometry& in() { return entry.geometry(); }
    WzGiConveyorEntryPoint entry;
    BlockSink sink;
    WzSmartPtr<TImpl> node;
};

// Compares exactly and tells 0.0 from -0.0, which == treats as equal; hence the signbit checks.
bool sameVector(const WzGeVector3d& a, const WzGeVector3d& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && std::signbit(a.x) == std::signbit(b.x) &&
           std::signbit(a.y) == std::signbit(b.y) && std::signbit(a.z) == std::signbit(b.z);
}
}  // namespace

TEST(XYProjectorTest, CirclesByTheirNormal)
{
    ProjectorRig<WzGiXYProjectorImpl> rig;
    const WzGePoint3d c(1, 2, 3);
    // The four circles cover the cases in turn: normal along -Z, normal along Z within tolerance,
    // seen edge-on, and radius 0.
    rig.in().circleProc(c, 2, WzGeVector3d(0, 0, -1));
    rig.in().circleProc(c, 2, WzGeVector3d(1e-12, 0, 1));
    rig.in().circleProc(c, 2, WzGeVector3d(0, 1, 0));
    rig.in().circleProc(c, 0, WzGeVector3d(0, 1, 1));
    ASSERT_EQ(rig.sink.calls.size(), 4u);
    EXPECT_EQ(rig.sink.calls[0].op, "circle");
    EXPECT_EQ(rig.sink.calls[0].points[0].z, 0.0);
    // A downward normal stays downward; it is not turned to +Z.
    EXPECT_EQ(rig.sink.calls[0].normal->z, -1.0);
    EXPECT_EQ(rig.sink.calls[1].op, "circle");
    EXPECT_EQ(rig.sink.calls[1].normal->z, 1.0);
    const ConveyorCall& e = rig.sink.calls[2];
    // Edge-on, the circle is sent as an elliptical arc that closes on itself, so its two recorded
    // points coincide.
    EXPECT_EQ(e.op, "ellipArc");
    EXPECT_EQ(e.arcType, 2);
    ASSERT_EQ(e.points.size(), 2u);
    EXPECT_TRUE(e.points[0].isEqualTo(e.points[1]));
    EXPECT_EQ(e.points[0].z, 0.0);
    // With radius 0 the direction of the normal no longer matters: the centre goes out as a
    // polyline of one point.
    EXPECT_EQ(rig.sink.calls[3].op, "polyline");
    EXPECT_EQ(rig.sink.calls[3].points.size(), 1u);
}

TEST(XYProjectorTest, ThreePointCirclesAndExtrusions)
{
    ProjectorRig<WzGiXYProjectorImpl> rig;
    // Extrusions are flattened too. (0, 0, 5) becomes zero and is dropped, while (1, 0, 5) becomes
    // (1, 0, 0) and is kept.
    const WzGeVector3d up(0, 0, 5), slanted(1, 0, 5);
    // The first three points lie on one straight line, so no circle passes through them and they
    // go out as a polyline. The second three coincide and shrink to one point; the third set is a
    // proper circle.
    rig.in().circle3ptProc({0, 0, 1}, {1, 1, 2}, {2, 2, 3}, &up);
    rig.in().circle3ptProc({1, 1, 1}, {1, 1, 1}, {1, 1, 1}, &slanted);
    rig.in().circle3ptProc({0, 0, 1}, {2, 0, 1}, {1, 1, 1}, nullptr);
    ASSERT_EQ(rig.sink.calls.size(), 3u);
    EXPECT_EQ(rig.sink.calls[0].op, "polyline");
    EXPECT_EQ(rig.sink.calls[0].points.size(), 3u);
    EXPECT_FALSE(rig.sink.calls[0].extrusion.has_value());
    EXPECT_EQ(rig.sink.calls[1].points.size(), 1u);
    ASSERT_TRUE(rig.sink.calls[1].extrusion.has_value());
    EXPECT_TRUE(rig.sink.calls[1].extrusion->isEqualTo(WzGeVector3d(1, 0, 0)));
    EXPECT_EQ(rig.sink.calls[2].op, "ellipArc");
    EXPECT_EQ(rig.sink.calls[2].arcType, 2);
}

TEST(XYProjectorTest, BoxesFlagsAndFaceNormals)
{
    ProjectorRig<WzGiXYProjectorImpl> rig;
    // The corners are given out of order, with y from 5 to 2 and z from 3 to -1. The projected box
    // is sorted again, so y runs from 2 to 5, and is flat at z = 0.
    rig.in().extentsProc(WzGeExtents3d(WzGePoint3d(1, 5, 3), WzGePoint3d(4, 2, -1)), true);
    const ConveyorCall& box = rig.sink.last();
    EXPECT_TRUE(box.box.minPoint().isEqualTo(WzGePoint3d(1, 2, 0)));
    EXPECT_TRUE(box.box.maxPoint().isEqualTo(WzGePoint3d(4, 5, 0)));
    std::uint32_t flags = 8;
    WzGeBoundBlock3d block;
    block.set(WzGePoint3d(1, 1, 1), WzGePoint3d(3, 4, 5));
    rig.in().boundaryInfoProc(block, flags);
    // The incoming 8 is kept and the three lower bits are added: 8 + 7 = 15.
    EXPECT_EQ(rig.sink.seenFlags, 15u);
    EXPECT_EQ(rig.sink.base.z, 0.0);
    // One outer loop and a hole: one face normal, replaced by -Z.
    const WzGePoint3d v[7] = {{0, 0, 1}, {4, 0, 1}, {4, 4, 1}, {0, 4, 1}, {1, 1, 1}, {2, 1, 1}, {1, 2, 1}};
    // A count of 4 opens a face with vertices 0 to 3, and the negative count -3 adds vertices 4 to
    // 6 as a hole in that same face. A hole takes no normal of its own, so the array of one normal
    // is long enough.
    const std::int32_t list[9] = {4, 0, 1, 2, 3, -3, 4, 5, 6};
    const WzGeVector3d normals[1] = {WzGeVector3d(0.2, 0.1, -0.9)};
    WzGiFaceData faces;
    faces.setNormals(normals);
    rig.in().shellProc(7, v, 9, list, nullptr, &faces, nullptr);
    const ConveyorCall& shell = rig.sink.last();
    ASSERT_EQ(shell.faceNormals.size(), 1u);
    // The given normal has z = -0.9, so the flattened face looks down the Z axis; the sign of z
    // picks the side.
    EXPECT_TRUE(shell.faceNormals[0].isEqualTo(WzGeVector3d(0, 0, -1)));
    for (const WzGePoint3d& p : shell.points)
        EXPECT_EQ(p.z, 0.0);
    // Disabled: a tilted circle passes as it is.
    rig.node->disable();
    rig.in().circleProc(WzGePoint3d(1, 1, 1), 1, WzGeVector3d(0, 1, 1).normal());
    EXPECT_EQ(rig.sink.last().op, "circle");
    EXPECT_EQ(rig.sink.last().points[0].z, 1.0);
}

TEST(PlaneProjectorTest, PointsVectorsAndNormalsOnAPlane)
{
    ProjectorRig<WzGiPlaneProjectorImpl> rig;
    ASSERT_TRUE(rig.node->setPlane(WzGePoint3d(0, 0, 10), WzGeVector3d(0, 0, 1)));
    // The point slides along the normal onto z = 10. The vector loses its part along the normal,
    // and the plane's origin has no effect on it.
    EXPECT_TRUE(rig.node->projectPoint(WzGePoint3d(1, 2, 3)).isEqualTo(WzGePoint3d(1, 2, 10)));
    EXPECT_TRUE(rig.node->projectVector(WzGeVector3d(1, 2, 3)).isEqualTo(WzGeVector3d(1, 2, 0)));
    // A bad plane is refused and the old one kept.
    EXPECT_FALSE(rig.node->setPlane(WzGePoint3d(), WzGeVector3d(0, 0, 0)));
    EXPECT_FALSE(rig.node->setPlane(WzGePoint3d(), WzGeVector3d(NAN, 0, 1)));
    // Both refused calls passed the default origin, so a z of 10 shows that neither wrote part of
    // its input.
    EXPECT_EQ(rig.node->planeOrigin().z, 10.0);
    ASSERT_TRUE(rig.node->setPlane(WzGePoint3d(), WzGeVector3d(1, 0, 0)));
    rig.in().circleProc(WzGePoint3d(5, 1, 1), 1, WzGeVector3d(-1, 0, 0));
    ASSERT_EQ(rig.sink.last().op, "circle");
    // The circle's normal is opposite to the plane's, so the result is the plane's normal times
    // -1. This makes the zero components -0.0, which sameVector() tells apart from 0.0.
    EXPECT_TRUE(sameVector(*rig.sink.last().normal, WzGeVector3d(-1, -0.0, -0.0)));
    EXPECT_EQ(rig.sink.last().points[0].x, 0.0);
    // The normal lies in the plane now, so the circle is seen edge-on and becomes an elliptical
    // arc with its centre moved to x = 0.
    rig.in().circleProc(WzGePoint3d(5, 1, 1), 1, WzGeVector3d(0, 0, 1));
    ASSERT_EQ(rig.sink.last().op, "ellipArc");
    EXPECT_NEAR(rig.sink.last().ellipse->center().x, 0.0, 1e-12);
    // A text direction along the normal flattens to nothing; so does its
    // extrusion, which is dropped.
    const WzGeVector3d along(3, 0, 0);
    rig.in().textProc(WzGePoint3d(2, 2, 2), along, WzGeVector3d(0, 1, 0), u"a", 1, false, nullptr, &along);
    EXPECT_TRUE(rig.sink.last().vector1.isEqualTo(WzGeVector3d(0, 0, 0)));
    EXPECT_FALSE(rig.sink.last().extrusion.has_value());
}

TEST(PlaneProjectorTest, DefaultPlaneMatchesTheXYProjector)
{
    ProjectorRig<WzGiXYProjectorImpl> xy;
    // setPlane() is not called on this one, so it runs on its starting plane, which must give the
    // same points as projecting to XY.
    ProjectorRig<WzGiPlaneProjectorImpl> plane;
    const WzGePoint3d pts[3] = {{1, 2, 3}, {-4, 5, 6}, {7, -8, 9}};
    const WzGeVector3d tilt = WzGeVector3d(0.3, -0.5, 0.8).normal();
    for (WzGiConveyorGeometry* g : {&xy.in(), &plane.in()})
    {
        g->polylineProc(3, pts, &tilt, &tilt, 4);
        g->circArcProc(pts[0], 2, tilt, tilt.perpVector(), 1.5, 0, nullptr);
        g->rowOfDotsProc(3, pts[1], tilt);
    }
    // Checked before the loop, which uses one index for both lists; the point counts are checked
    // first for the same reason.
    ASSERT_EQ(xy.sink.calls.size(), plane.sink.calls.size());
    for (std::size_t i = 0; i < xy.sink.calls.size(); ++i)
    {
        const ConveyorCall &a = xy.sink.calls[i], &b = plane.sink.calls[i];
        EXPECT_EQ(a.op, b.op);
        ASSERT_EQ(a.points.size(), b.points.size());
        for (std::size_t k = 0; k < a.points.size(); ++k)
            EXPECT_TRUE(a.points[k].isEqualTo(b.points[k]));
    }
}
