// Records made by the builders' helpers: a planar face lump on a loop, and a
// coedge's parameter curve taken from an intcurve.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/surfaces/WzGePlane.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/AcisTestSupport.h"
#include "modeler/acis/geometry/curves/Intcurve.h"
#include "modeler/acis/geometry/curves/PCurve.h"
#include "modeler/acis/records/Body.h"
#include "modeler/acis/records/Coedge.h"
#include "modeler/acis/records/Edge.h"
#include "modeler/acis/records/Face.h"
#include "modeler/acis/records/Loop.h"
#include "modeler/acis/records/Lump.h"
#include "modeler/acis/records/Shell.h"
#include "modeler/acis/records/Vertex.h"

namespace acis_record_builders_test
{
using namespace acistest;

// A closed ring of edges through the points, in order.
ACIS::Loop* ringThrough(ACIS::File& file, const std::vector<WzGePoint3d>& points,
                        std::vector<ACIS::Coedge*>* pCoedges = nullptr)
{
    // One vertex per point, so neighbouring edges share it: four points give four vertices, not
    // eight.
    std::vector<ACIS::Vertex*> vertices;
    for (const WzGePoint3d& p : points) vertices.push_back(ACIS::makeVertexAt(&file, p));
    std::vector<ACIS::Coedge*> coedges;
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        // The modulo closes the ring: with four points, the edge at i = 3 runs from vertex 3 back
        // to vertex 0. An empty list never gets as far as the modulo. The edges carry no curve.
        auto* pEdge = new ACIS::Edge(nullptr, vertices[i], vertices[(i + 1) % points.size()], 0);
        // Senses alternate 0, 1, 0, ..., so any ring of two or more edges has coedges of both
        // senses.
        coedges.push_back(new ACIS::Coedge(pEdge, i % 2));
    }
    if (pCoedges) *pCoedges = coedges;
    return new ACIS::Loop(coedges.data(), coedges.size());
}

TEST(AcisRecordBuilders, PlanarFaceLumpMakesARegionThatWritesAndReadsBack)
{
    ACIS::File file;
    auto* pBody = new ACIS::Body(&file);
    // A 3 by 5 rectangle at z = 3, so all four corners lie in the plane given below.
    ACIS::Loop* pLoop = ringThrough(file, {{1, 2, 3}, {4, 2, 3}, {4, 7, 3}, {1, 7, 3}});
    const WzGePlane plane(WzGePoint3d(1, 2, 3), WzGeVector3d(0, 0, 1));
    ACIS::Lump* pLump = pBody->makePlanarFaceLump(pLoop, plane);
    ASSERT_NE(pLump, nullptr);
    EXPECT_EQ(pBody->lump(), pLump);
    EXPECT_EQ(pLump->body(), pBody);
    ASSERT_NE(pLump->shell(), nullptr);
    ACIS::Face* pFace = pLump->shell()->face();
    ASSERT_NE(pFace, nullptr);
    EXPECT_EQ(pFace->loop(), pLoop);
    EXPECT_EQ(pLoop->face(), pFace);
    EXPECT_TRUE(pFace->isDoubleSided());
    EXPECT_FALSE(pFace->isReversed());
    EXPECT_TRUE(pFace->isPlanar());
    // The counts below are taken after both of these passes have run over the finished model.
    file.renumberRecords();
    file.buildSubentityIndex();
    EXPECT_EQ(file.faceList().size(), 1u);
    EXPECT_EQ(file.edgeList().size(), 4u);
    EXPECT_EQ(file.vertexList().size(), 4u);
    // Kind 3 is a planar sheet: here one lump with one shell of one planar face.
    EXPECT_EQ(file.bodyKind(), 3);

    ACIS::File again;
    // The format word joins the text flag with version 700. Nothing renumbers or indexes the
    // second file here, so reading alone must leave its lists filled.
    ASSERT_TRUE(readModel(again, writeModel(file, ACIS::File::kFormatSat | 700)));
    EXPECT_EQ(again.bodyKind(), 3);
    EXPECT_EQ(again.faceList().size(), 1u);
    EXPECT_EQ(again.vertexList().size(), 4u);
}

TEST(AcisRecordBuilders, ParameterCurveFollowsTheCoedgeSense)
{
    ACIS::File file;
    std::vector<ACIS::Coedge*> coedges;
    ringThrough(file, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, &coedges);
    auto* pIntcurve = new ACIS::Intcurve(&file);
    // Three edges give senses 0, 1, 0, so the expected reference kinds are 1, -1, 1, all on the
    // one shared intcurve.
    for (ACIS::Coedge* pCoedge : coedges)
    {
        ACIS::PCurve* pCurve = pCoedge->makePCurve(pIntcurve);
        ASSERT_NE(pCurve, nullptr);
        EXPECT_EQ(pCoedge->pcurve(), pCurve);
        EXPECT_EQ(pCurve->refKind(), pCoedge->isReversed() ? -1 : 1);
        EXPECT_EQ(pCurve->curveRef().get(), pIntcurve);
    }
}
} // namespace acis_record_builders_test
