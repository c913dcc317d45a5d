// The topology records through the B-rep access: the traversers walk the
// drawings' models as the records link them, the children of each item wrap
// to the first, and the edges at a vertex come from an index, so that a
// large model is walked vertex by vertex in linear time.

#include <gtest/gtest.h>

#include <chrono>

#include "geometry/base/WzGeMatrix3d.h"
#include "modeler/acis/AcisBrepFile.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/AcisTestSupport.h"
#include "modeler/acis/AcisTopologyWalk.h"
#include "modeler/acis/records/Body.h"
#include "modeler/acis/records/Coedge.h"
#include "modeler/acis/records/Edge.h"
#include "modeler/acis/records/Face.h"
#include "modeler/acis/records/Loop.h"
#include "modeler/acis/records/Vertex.h"
#include "modeler/brep/WzBrBrep.h"
#include "modeler/brep/WzBrBrepComplexTraverser.h"
#include "modeler/brep/WzBrBrepEdgeTraverser.h"
#include "modeler/brep/WzBrBrepVertexTraverser.h"
#include "modeler/brep/WzBrComplex.h"
#include "modeler/brep/WzBrComplexShellTraverser.h"
#include "modeler/brep/WzBrFace.h"
#include "modeler/brep/WzBrFaceLoopTraverser.h"
#include "modeler/brep/WzBrLoop.h"
#include "modeler/brep/WzBrLoopEdgeTraverser.h"
#include "modeler/brep/WzBrShell.h"
#include "modeler/brep/WzBrShellFaceTraverser.h"
#include "modeler/brep/WzBrStatus.h"

namespace acis_brep_access_test
{
using namespace acistest;

// The edge and vertex tallies come from traversers set on the whole brep, the other three from the
// nested descent in traverse. A coedge is one use of an edge by a loop, so an edge used twice adds
// two to coedges.
struct Counts
{
    int faces = 0, loops = 0, coedges = 0, edges = 0, vertices = 0;
};

// Runs the public traversers over the file's own brep object, so that the result can be compared
// with the independent count of walkTopology.
Counts traverse(ACIS::File& file)
{
    Counts n;
    WzBrBrep brep;
    brep.setImplementation(&file.brepFile());
    WzBrBrepEdgeTraverser edges;
    // A traverser that refuses the brep leaves its count at zero instead of ending the function,
    // so a model without edges still gets its other counts.
    if (edges.setBrep(brep) == kWzBrOk)
        for (; !edges.done(); edges.next()) ++n.edges;
    WzBrBrepVertexTraverser vertices;
    if (vertices.setBrep(brep) == kWzBrOk)
        for (; !vertices.done(); vertices.next()) ++n.vertices;
    WzBrBrepComplexTraverser complexes;
    // Edges and vertices are already counted here, so a brep that yields no complexes still
    // returns them.
    if (complexes.setBrep(brep) != kWzBrOk) return n;
    for (; !complexes.done(); complexes.next())
    {
        WzBrComplex complex;
        complexes.getComplex(complex);
        WzBrComplexShellTraverser shells;
        // A refusal skips only this complex, and its siblings are still walked. The shell, face
        // and loop levels below do the same.
        if (shells.setComplex(complex) != kWzBrOk) continue;
        for (; !shells.done(); shells.next())
        {
            WzBrShell shell;
            shells.getShell(shell);
            WzBrShellFaceTraverser faces;
            if (faces.setShell(shell) != kWzBrOk) continue;
            for (; !faces.done(); faces.next())
            {
                // The face is counted before its loops are asked for, so a face without loops
                // still counts.
                ++n.faces;
                WzBrFace face;
                faces.getFace(face);
                WzBrFaceLoopTraverser loops;
                if (loops.setFace(face) != kWzBrOk) continue;
                for (; !loops.done(); loops.next())
                {
                    ++n.loops;
                    WzBrLoop loop;
                    loops.getLoop(loop);
                    WzBrLoopEdgeTraverser coedges;
                    if (coedges.setLoop(loop) != kWzBrOk) continue;
                    for (; !coedges.done(); coedges.next()) ++n.coedges;
                }
            }
        }
    }
    return n;
}

TEST(AcisBrepAccessTest, TraversersWalkTheDrawingsModelsAsTheRecordsLinkThem)
{
    for (const char* name : {"example_2000.dxf", "2000/TS1.dxf", "example_2004.dxf", "2004/Surface.dxf"})
        for (const DxfModel& m : satModelsOfDxf(std::string(WZ_TESTDATA) + "/drawings/" + name))
        {
            // One drawing can yield several models, so the handle is added to tell which one a
            // failure belongs to.
            const std::string what = std::string(name) + " " + m.handle;
            ACIS::File file;
            // An unreadable model ends the whole test, whereas the count checks below only record
            // a failure and go on to the next model.
            ASSERT_TRUE(readModel(file, m.sat)) << what;
            const TopologyWalk w = walkTopology(file);
            const Counts n = traverse(file);
            EXPECT_EQ(n.faces, w.faces) << what;
            EXPECT_EQ(n.loops, w.loops) << what;
            EXPECT_EQ(n.coedges, w.coedges) << what;
            EXPECT_EQ(n.edges, int(w.edges.size())) << what;
            EXPECT_EQ(n.vertices, int(w.vertices.size())) << what;
            // Each edge is met at each of its distinct vertices.
            int ends = 0, atVertices = 0;
            // A closed edge starts and ends at the same vertex and is met there once, any other
            // edge twice. One closed and two open edges give 1 + 2 + 2 = 5.
            for (ACIS::Edge* pEdge : w.edges) ends += pEdge->startVertex() == pEdge->endVertex() ? 1 : 2;
            for (ACIS::Vertex* pVertex : w.vertices)
            {
                // Two null arguments ask for the first edge. Later calls pass that first edge and
                // the current one. A vertex without edges gives null, and the loop body is not
                // entered.
                WzIBrEdge* pFirst = pVertex->nextEdge(nullptr, nullptr);
                for (WzIBrEdge* p = pFirst; p; p = pVertex->nextEdge(pFirst, p))
                {
                    ++atVertices;
                    EXPECT_TRUE(dynamic_cast<ACIS::Edge*>(p)->hasVertex(pVertex)) << what;
                    // The sequence wraps instead of ending in null, so the loop looks one step
                    // ahead and stops when the first edge would come again. A vertex with a single
                    // edge gets that edge back and stops after one visit.
                    if (pVertex->nextEdge(pFirst, p) == pFirst) break;
                }
                // Every loop met at the vertex touches it.
                WzIBrLoop* pLoop = pVertex->nextLoop(nullptr, nullptr);
                // A null loop stops the test here, before the next line uses the pointer.
                ASSERT_NE(pLoop, nullptr) << what;
                EXPECT_TRUE(dynamic_cast<ACIS::Loop*>(pLoop)->touchesVertex(pVertex)) << what;
            }
            EXPECT_EQ(atVertices, ends) << what;
        }
}

TEST(AcisBrepAccessTest, ChildrenWrapToTheFirstAndPartnersGoRound)
{
    ACIS::File file;
    auto* pFace = new ACIS::Face(&file);
    ACIS::Loop* loops[3] = {new ACIS::Loop(&file), new ACIS::Loop(&file), new ACIS::Loop(&file)};
    // Only the forward links are set: the face to loops[0], then on to loops[1] and loops[2]. The
    // last loop has no successor, so the wrap expected after loops[2] must come from nextLoop and
    // not from a stored link.
    pFace->loopRef().set(loops[0]);
    loops[0]->nextLoopRef().set(loops[1]);
    loops[1]->nextLoopRef().set(loops[2]);
    WzIBrLoop* pFirst = pFace->nextLoop(nullptr, nullptr);
    EXPECT_EQ(pFirst, loops[0]);
    EXPECT_EQ(pFace->nextLoop(pFirst, loops[0]), loops[1]);
    EXPECT_EQ(pFace->nextLoop(pFirst, loops[1]), loops[2]);
    EXPECT_EQ(pFace->nextLoop(pFirst, loops[2]), loops[0]);

    // A ring of four stored at its third coedge starts there.
    ACIS::Vertex* v[4];
    for (int i = 0; i < 4; ++i) v[i] = ACIS::makeVertexAt(&file, WzGePoint3d(i, i * i, 0.5));
    ACIS::Coedge* c[4];
    // Edge i runs from v[i] to v[i + 1], and the modulo takes the last one from v[3] back to v[0],
    // which closes the ring. The edges get no curve, which the checks on pEdge further down rely
    // on.
    for (int i = 0; i < 4; ++i) c[i] = new ACIS::Coedge(new ACIS::Edge(nullptr, v[i], v[(i + 1) % 4], 0), 0);
    auto* pLoop = new ACIS::Loop(c, 4);
    // The array order starts at c[0]. Moving the reference to c[2] and clearing the start makes
    // the walk begin in the middle of the array, so its order shows that the reference decides.
    pLoop->coedgeRef().set(c[2]);
    pLoop->clearStartCoedge();
    std::vector<WzIBrCoedge*> order;
    WzIBrCoedge* pStart = pLoop->nextCoedge(nullptr, nullptr);
    // The bound of eight, twice the ring, ends a walk that never returns to its start, which then
    // fails on the order instead of hanging.
    for (WzIBrCoedge* p = pStart; order.size() < 8; p = pLoop->nextCoedge(pStart, p))
    {
        // The first pass also has p equal to pStart, so the test for an empty order is what lets
        // the walk begin.
        if (!order.empty() && p == pStart) break;
        order.push_back(p);
    }
    EXPECT_EQ(order, (std::vector<WzIBrCoedge*>{c[2], c[3], c[0], c[1]}));
    // The vertices where its coedges start, then the first again.
    WzIBrVertex* pV = pLoop->nextVertex(nullptr, nullptr);
    EXPECT_EQ(pV, v[2]);
    EXPECT_EQ(pLoop->nextVertex(pV, v[2]), v[3]);
    // v[1] is where c[1] starts, the last coedge in this order, so its successor wraps to v[2].
    EXPECT_EQ(pLoop->nextVertex(pV, v[1]), v[2]);

    // Partners: with one coedge the edge's coedge itself; with two, each
    // the other.
    ACIS::Edge* pEdge = c[0]->edge();
    EXPECT_EQ(c[0]->nextPartner(), c[0]);
    // Constructing a second coedge on the same edge is enough to make the two partners; the test
    // sets no link between them.
    auto* pOther = new ACIS::Coedge(pEdge, 1);
    EXPECT_EQ(c[0]->nextPartner(), pOther);
    EXPECT_EQ(pOther->nextPartner(), c[0]);

    // Subentity numbers of faces only when given; loops have none.
    std::int32_t type = 0, index = 0;
    EXPECT_FALSE(pFace->getSubentId(type, index));
    pFace->setSubentityIndex(7);
    EXPECT_TRUE(pFace->getSubentId(type, index));
    EXPECT_EQ(type, 1);
    EXPECT_EQ(index, 7);
    EXPECT_FALSE(pLoop->getSubentId(type, index));
    // The type and index pair reported by getSubentId is also the key that finds the face again.
    // The cast goes through WzIBrFace so that the pointers compared are the entity part of the
    // face interface.
    EXPECT_EQ(file.brepFile().findSubentity(1, 7), static_cast<WzIBrEntity*>(static_cast<WzIBrFace*>(pFace)));
    EXPECT_EQ(pEdge->curveKind(), kExternalCurve3d);
    EXPECT_EQ(pEdge->curve(), nullptr);

    // A body scaled by 2 hands out the scaling, not the normalised matrix.
    auto* pBody = new ACIS::Body(&file);
    WzGeMatrix3d m, got;
    EXPECT_FALSE(pBody->getTransformation(got));
    // Scaling about (1, 2, 3) rather than the origin also moves the origin, to (-1, -2, -3), so
    // the comparison covers the translation as well as the factor.
    m.setToScaling(2.0, WzGePoint3d(1, 2, 3));
    pBody->transformBy(m);
    ASSERT_TRUE(pBody->getTransformation(got));
    EXPECT_TRUE(got.isEqualTo(m));
}

// A chain of 33,333 edges between 33,334 vertices and their points (100,001
// records): every vertex's edges in linear time.
TEST(AcisBrepAccessTest, ALargeModelIsWalkedVertexByVertexInLinearTime)
{
    ACIS::File file;
    const int n = 33333;
    std::vector<ACIS::Vertex*> v;
    // The bound is inclusive because n edges in a chain need n + 1 vertices; the last edge uses
    // v[n].
    for (int i = 0; i <= n; ++i) v.push_back(ACIS::makeVertexAt(&file, WzGePoint3d(i, 0, 0)));
    // The new edges are not kept here. The walk below reaches them only through their vertices.
    for (int i = 0; i < n; ++i) new ACIS::Edge(nullptr, v[std::size_t(i)], v[std::size_t(i) + 1], 0);
    // The clock starts after the model is built, so only the walk is timed.
    const auto t0 = std::chrono::steady_clock::now();
    long visits = 0;
    for (ACIS::Vertex* pVertex : v)
    {
        WzIBrEdge* pFirst = pVertex->nextEdge(nullptr, nullptr);
        for (WzIBrEdge* p = pFirst; p; p = pVertex->nextEdge(pFirst, p))
        {
            ++visits;
            if (pVertex->nextEdge(pFirst, p) == pFirst) break;
        }
    }
    // The two end vertices have one edge each and the 33,332 inner ones two: 2 + 66,664 = 66,666,
    // twice the number of edges.
    EXPECT_EQ(visits, 2L * n);
    // The limit is generous for a linear walk. Looking through every edge for every vertex would
    // take about 1.1 billion checks.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
}
} // namespace acis_brep_access_test
