// The face table of a body (positions counted over every face, adapters
// made and steered by the settings) and the loop tolerance of loops on
// NURBS faces: the narrowest gap between edges that do not follow each
// other, in an arbitrary frame.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "modeler/brep/BrepMockBody.h"
#include "modeler/brep/WzBrBrep.h"
#include "modeler/brep/WzBrLoop.h"
#include "modeler/brep/WzBrLoopEdgeTraverser.h"
#include "modeler/brep_render/tess/adapters/AdapterTestSupport.h"
#include "modeler/brep_render/tess/edges/wrFaceTableImpl.h"
#include "modeler/brep_render/tess/edges/wrLoopToleranceImpl.h"

namespace face_table_test
{
using namespace brep_mock;

TEST(FaceTableTest, FacesWithoutAdaptersAreLeftOutButCounted)
{
    MockBody body;
    buildBox(body, 2, 3, 4);
    // Face 0 has no surface; 1 and 3 are planes; 2 a cylinder; the rest none.
    body.faceList[1]->makeSurface = [] { return adapter_test::plane(); };
    body.faceList[2]->makeSurface = [] { return adapter_test::cylinder(2); };
    body.faceList[2]->sense = false;
    body.faceList[3]->makeSurface = [] { return adapter_test::plane(); };
    WzBrBrep brep;
    brep.setImplementation(&body);
    wrRenderSettings settings;
    wrFaceTable table;
    table.buildFaceTable(brep, &settings);
    ASSERT_EQ(table.size(), 3u);
    for (int f = 0; f < 6; ++f)
    {
        SCOPED_TRACE(f);
        WzBrFace face;
        face.setImplementation(body.faceList[std::size_t(f)]);
        const wrFaceInfo* info = table.findFaceInfo(face);
        if (f < 1 || f > 3)
        {
            EXPECT_EQ(info, nullptr);
            continue;
        }
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->faceIndex, f);
        EXPECT_TRUE(info->face.isEqualTo(face));
        ASSERT_NE(info->surface, nullptr);
        EXPECT_EQ(info->surface->renderSettings, &settings);
        EXPECT_FALSE(info->surface->isolineMode);
        EXPECT_EQ(info->surface->orientToSurface, f != 2);
        // The box's coedges carry no parameter curves.
        EXPECT_FALSE(info->paramCurvesUsable);
    }

    MockBody bare;
    buildBox(bare, 1, 1, 1);
    WzBrBrep bareBrep;
    bareBrep.setImplementation(&bare);
    wrFaceTable empty;
    empty.buildFaceTable(bareBrep, &settings);
    EXPECT_TRUE(empty.isEmpty());
}

// A loop through the points (x, y) of a frame tilted off every axis, one
// straight edge per side, on a face of the given surface kind.
struct TolLoopBody
{
    TolLoopBody(const std::vector<std::pair<double, double>>& corners, WzGeEntityKind kind)
    {
        const WzGeVector3d ex = adapter_test::tiltedRef();
        const WzGeVector3d ey = adapter_test::tiltedAxis().crossProduct(ex);
        std::vector<int> cycle;
        for (const auto& [x, y] : corners) cycle.push_back(body.addVertex(adapter_test::kCentre + ex * x + ey * y));
        const int face = body.addPolygonFace({cycle});
        body.faceList[std::size_t(face)]->kindValue = kind;
        body.linkPartners();
        loop.setImplementation(body.loopList[0]);
    }
    bool tolerance(double* pTol)
    {
        WzBrLoopEdgeTraverser walk;
        EXPECT_EQ(walk.setLoop(loop), 0);
        return wrLoopTolerance::computeLoopTolerance(walk, pTol);
    }
    MockBody body;
    WzBrLoop loop;
};

TEST(FaceTableTest, LoopToleranceIsAHundredthOfTheNarrowestGap)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<double, double>> corners;
        WzGeEntityKind kind;
        bool found;
        double tolerance;
    };
    const Case kCases[] = {
        // Opposite sides 2.0 apart (the 3.0 gap is wider).
        {"rectangle 3 x 2", {{0, 0}, {3, 0}, {3, 2}, {0, 2}}, kNurbSurface, true, 0.02},
        {"external surface counts as NURBS", {{0, 0}, {3, 0}, {3, 2}, {0, 2}}, kExternalSurface, true, 0.02},
        {"three edges", {{0, 0}, {3, 0}, {0, 2}}, kNurbSurface, false, 0.0},
        {"plane", {{0, 0}, {3, 0}, {3, 2}, {0, 2}}, kPlane, false, 0.0},
        {"cylinder", {{0, 0}, {3, 0}, {3, 2}, {0, 2}}, kCylinder, false, 0.0},
        // The third side starts on the first: they touch.
        {"touching sides", {{0, 0}, {9, 0}, {3, 0}, {5, 5}}, kNurbSurface, true, 1e-6},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        TolLoopBody loop(c.corners, c.kind);
        double tol = -1;
        EXPECT_EQ(loop.tolerance(&tol), c.found);
        EXPECT_NEAR(tol, c.tolerance, 1e-12);
    }
}

TEST(FaceTableTest, AnOverlongLoopGetsNoToleranceAndIsCounted)
{
    std::vector<std::pair<double, double>> corners;
    const int n = wrLoopTolerance::kMaxLoopEdges + 1;
    for (int i = 0; i < n; ++i)
    {
        const double a = 6.283185307179586 * i / n;
        corners.emplace_back(5 * std::cos(a), 5 * std::sin(a));
    }
    TolLoopBody loop(corners, kNurbSurface);
    const std::uint64_t before = wrLoopTolerance::loopsTooLong.load();
    double tol = -1;
    EXPECT_FALSE(loop.tolerance(&tol));
    EXPECT_EQ(tol, 0.0);
    EXPECT_EQ(wrLoopTolerance::loopsTooLong.load(), before + 1);
}
} // namespace face_table_test
