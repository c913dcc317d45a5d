// The model section node: transparent until a section is set, then clipping
// in the section's plane and handing the pieces back in model coordinates.

#include <gtest/gtest.h>

#include "gi/WzGiClipBoundary.h"
#include "gi/conveyor/WzGiModelSection.h"
#include "tests/graphics/conveyor/ConveyorTestSink.h"
#include "tests/graphics/conveyor/GiModuleFixture.h"

namespace
{
// The inner nodes are made through the registered classes.
class ModelSectionTest : public GiModuleTest
{
};

// Puts an entry point in front of the node and a recording sink behind it. The destructor body
// unhooks the entry while the node still exists; after that the members go in reverse order, the
// node first, then the sink it points to and the entry.
struct ModelSectionRig
{
    ModelSectionRig()
    {
        node = WzRxObjectImpl<WzGiModelSectionImpl>::createObject();
        node->input().addSource(entry);
        node->output().setDestination(sink);
    }
    ~ModelSectionRig() { node->input().removeSource(entry); }
    WzGiConveyorGeometry& in() { return entry.geometry(); }
    WzGiConveyorEntryPoint entry;
    RecordingSink sink;
    WzSmartPtr<WzGiModelSectionImpl> node;
};

// A square of side 2 centred on the origin. Its points are 2D coordinates in the section's plane,
// so the same four corners serve whatever normal is passed.
WzGiClipBoundary modelSectionSquare(const WzGeVector3d& normal)
{
    WzGiClipBoundary b;
    b.m_vNormal = normal;
    for (const auto& p : {WzGePoint2d(-1, -1), WzGePoint2d(1, -1), WzGePoint2d(1, 1), WzGePoint2d(-1, 1)})
        b.m_Points.append(p);
    return b;
}
}  // namespace

TEST_F(ModelSectionTest, TransparentUntilASectionIsSet)
{
    ModelSectionRig rig;
    EXPECT_EQ(rig.node->isEnabled(), 0);
    const WzGeVector3d n = WzGeVector3d(0, 1, 1).normal();
    rig.in().circleProc(WzGePoint3d(5, 5, 5), 20, n);
    ASSERT_EQ(rig.sink.calls.size(), 1u);
    // One call with the same primitive and radius shows that the circle was neither cut into
    // pieces nor rebuilt as a curve of another kind.
    EXPECT_EQ(rig.sink.calls[0].op, "circle");
    EXPECT_EQ(rig.sink.calls[0].value, 20.0);
    // Null only clears the enabled value.
    rig.node->setEnabled(1);
    rig.node->setSection(nullptr);
    EXPECT_EQ(rig.node->isEnabled(), 0);
    // No section was given at any point here, so the transform into the plane is still the
    // identity.
    EXPECT_TRUE(rig.node->toPlane().transform().isEqualTo(WzGeMatrix3d()));
}

TEST_F(ModelSectionTest, ClipsInTheSectionPlaneAndComesBack)
{
    // Each line is 10 long and crosses the square off centre, so it must be cut at both ends.
    // Where it lies along the normal does not matter: the first runs at z = 3 and the second at x
    // = 7, and both are clipped as if in the plane. The third tilts the plane, so the way back has
    // to undo a real rotation.
    struct Row
    {
        WzGeVector3d normal;
        WzGePoint3d a, b;
    };
    const Row rows[] = {
        {WzGeVector3d(0, 0, 1), WzGePoint3d(-5, 0.5, 3), WzGePoint3d(5, 0.5, 3)},
        {WzGeVector3d(1, 0, 0), WzGePoint3d(7, -5, 0.25), WzGePoint3d(7, 5, 0.25)},
        {WzGeVector3d(0, 1, 1).normal(), WzGePoint3d(-5, 0.1, -0.1), WzGePoint3d(5, 0.1, -0.1)},
    };
    for (const Row& r : rows)
    {
        ModelSectionRig rig;
        const WzGiClipBoundary b = modelSectionSquare(r.normal);
        rig.node->setSection(&b);
        EXPECT_EQ(rig.node->isEnabled(), 1);
        EXPECT_TRUE(rig.node->sectionNormal().isEqualTo(r.normal));
        // For the Z axis the node keeps the identity; for other normals it takes worldToPlane().
        const WzGeMatrix3d expected =
            r.normal.isEqualTo(WzGeVector3d::kZAxis) ? WzGeMatrix3d() : WzGeMatrix3d::worldToPlane(r.normal);
        EXPECT_TRUE(rig.node->toPlane().transform().isEqualTo(expected));
        const WzGePoint3d line[2] = {r.a, r.b};
        rig.in().polylineProc(2, line, nullptr, nullptr, -1);
        ASSERT_EQ(rig.sink.calls.size(), 1u);
        const ConveyorCall& c = rig.sink.calls[0];
        ASSERT_EQ(c.points.size(), 2u);
        // The piece across the square, on the line it came from.
        EXPECT_NEAR((c.points[1] - c.points[0]).length(), 2.0, 1e-9);
        const WzGeVector3d d = (r.b - r.a).normal();
        // Takes away the part of p - a that runs along the line; what is left is the distance from
        // it. In the first row a piece starting at (-1, 0.5, 3) gives (4, 0, 0), all of it along
        // the line, so 0 remains.
        for (const WzGePoint3d& p : c.points)
            EXPECT_NEAR(((p - r.a) - d * (p - r.a).dotProduct(d)).length(), 0.0, 1e-9);
    }
}
