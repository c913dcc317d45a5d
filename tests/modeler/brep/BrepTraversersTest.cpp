// Walks over the mock bodies: the counts and orders of every traverser kind
// on the drawings' shapes, circular walks, restart, shared copies, the set
// statuses, and rings read from a file that never come back.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "modeler/brep/WzBrBrep.h"
#include "modeler/brep/WzBrBrepComplexTraverser.h"
#include "modeler/brep/WzBrBrepEdgeTraverser.h"
#include "modeler/brep/WzBrBrepFaceTraverser.h"
#include "modeler/brep/WzBrBrepVertexTraverser.h"
#include "modeler/brep/WzBrComplex.h"
#include "modeler/brep/WzBrComplexShellTraverser.h"
#include "modeler/brep/WzBrEdge.h"
#include "modeler/brep/WzBrEdgeLoopTraverser.h"
#include "modeler/brep/WzBrException.h"
#include "modeler/brep/WzBrFace.h"
#include "modeler/brep/WzBrFaceLoopTraverser.h"
#include "modeler/brep/WzBrLoop.h"
#include "modeler/brep/WzBrLoopEdgeTraverser.h"
#include "modeler/brep/WzBrLoopVertexTraverser.h"
#include "modeler/brep/WzBrShell.h"
#include "modeler/brep/WzBrShellFaceTraverser.h"
#include "modeler/brep/WzBrStatus.h"
#include "modeler/brep/WzBrVertex.h"
#include "modeler/brep/BrepMockBody.h"

namespace brep_traversers_test
{
using namespace brep_mock;

// The handle holds the address of the caller's body, so the body must stay alive as long as the
// handle, or a traverser set from it, is in use. The tests keep both in the same scope.
WzBrBrep bodyHandle(MockBody& body)
{
    WzBrBrep brep;
    brep.setImplementation(&body);
    return brep;
}

// The cases fill this by position, so the field order is part of the tables: {6, 12, 8, 6, 24}
// reads as 6 faces, 12 edges, 8 vertices, 6 loops and 24 coedges. Adding or moving a field shifts
// every expected row.
struct ShapeCounts
{
    int faces, edges, vertices, loops, coedges;
};

// Edges and vertices are counted straight from the body, so a shared one counts once. Faces, loops
// and coedges are counted on the way down from the complex, so an edge between two faces adds two
// coedges. The complex and shell walks are never advanced: only the first shell of the first
// complex is counted, which is enough for bodies of one shell.
ShapeCounts countShape(MockBody& body)
{
    ShapeCounts n{0, 0, 0, 0, 0};
    const WzBrBrep brep = bodyHandle(body);
    WzBrBrepEdgeTraverser edges;
    edges.setBrep(brep);
    for (; !edges.done(); edges.next()) ++n.edges;
    WzBrBrepVertexTraverser vertices;
    vertices.setBrep(brep);
    for (; !vertices.done(); vertices.next()) ++n.vertices;
    // Faces through the complex and shell, as a nested walk.
    WzBrBrepComplexTraverser complexes;
    // The fatal ASSERT macros need a function returning void, so this helper can only use EXPECT
    // and carries on after a failure.
    EXPECT_EQ(complexes.setBrep(brep), kWzBrOk);
    WzBrComplex complex;
    complexes.getComplex(complex);
    WzBrComplexShellTraverser shells;
    EXPECT_EQ(shells.setComplex(complex), kWzBrOk);
    WzBrShell shell;
    shells.getShell(shell);
    WzBrShellFaceTraverser faces;
    faces.setShell(shell);
    for (; !faces.done(); faces.next())
    {
        ++n.faces;
        WzBrFace face;
        faces.getFace(face);
        WzBrFaceLoopTraverser loops;
        loops.setFace(face);
        for (; !loops.done(); loops.next())
        {
            ++n.loops;
            WzBrLoop loop;
            loops.getLoop(loop);
            WzBrLoopEdgeTraverser coedges;
            // A loop without coedges is refused by setLoop. It has already been counted as a loop
            // by then and simply adds no coedges.
            if (coedges.setLoop(loop) != kWzBrOk) continue;
            for (; !coedges.done(); coedges.next()) ++n.coedges;
        }
    }
    return n;
}

TEST(BrepTraversersTest, WalksCountTheShapesOfTheDrawings)
{
    struct Case
    {
        const char* name;
        std::function<void(MockBody&)> build;
        ShapeCounts expected;
    };
    // The rows check each other. The box has 12 edges with two uses each, giving 24 coedges. The
    // prism has 10 loops on 8 faces, so a walk that stops at a face's first loop would give 8. The
    // band's 3 edges give 4 coedges because its seam is used twice by the same loop.
    const Case kCases[] = {
        {"TS1 box", [](MockBody& b) { buildBox(b, 2, 3.5, 1.25); }, {6, 12, 8, 6, 24}},
        {"TS1 region", [](MockBody& b) { buildRegion(b); }, {1, 4, 4, 1, 4}},
        {"2E1 prism with a hole", [](MockBody& b) { buildPrismWithHole(b, 2); }, {8, 18, 12, 10, 36}},
        {"Surface cylinder band", [](MockBody& b) { buildCylinderBand(b, 1.5, 4); }, {1, 3, 2, 1, 4}},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        MockBody body;
        c.build(body);
        const ShapeCounts n = countShape(body);
        EXPECT_EQ(n.faces, c.expected.faces);
        EXPECT_EQ(n.edges, c.expected.edges);
        EXPECT_EQ(n.vertices, c.expected.vertices);
        EXPECT_EQ(n.loops, c.expected.loops);
        EXPECT_EQ(n.coedges, c.expected.coedges);
    }
}

TEST(BrepTraversersTest, EdgeLoopWalksGoRoundEachEdge)
{
    // Box edges join two faces; the band's seam is used twice by one loop,
    // its circles once; a wire edge by none.
    MockBody box;
    buildBox(box, 1, 1, 1);
    // addEdge returns the new edge's index. It is compared with the walk's position below, so the
    // test also relies on edges being visited in the order they were added.
    const int wire = box.addEdge(0, 7);
    box.linkPartners();
    WzBrBrepEdgeTraverser edges;
    edges.setBrep(bodyHandle(box));
    int position = 0;
    for (; !edges.done(); edges.next(), ++position)
    {
        WzBrEdge edge;
        edges.getEdge(edge);
        WzBrEdgeLoopTraverser users;
        const std::int32_t status = users.setEdge(edge);
        if (position == wire)
        {
            EXPECT_EQ(status, kWzBrUnsuitable);
            EXPECT_TRUE(users.done());
            continue;
        }
        ASSERT_EQ(status, kWzBrOk);
        std::vector<const WzIBrEntity*> faces;
        for (; !users.done(); users.next())
        {
            WzBrLoop loop;
            WzBrFace face;
            // The getters fill the handle passed in and also return a handle, which lets the calls
            // be chained.
            users.getLoop(loop).getFace(face);
            // The handles are new in each round, so the faces are told apart by the entity behind
            // them.
            faces.push_back(face.implementation());
        }
        // The size must be asserted before the two elements are read. Different faces show that
        // the walk really moved to the partner coedge and did not give the same use twice.
        ASSERT_EQ(faces.size(), 2u) << "edge " << position;
        EXPECT_NE(faces[0], faces[1]);
    }

    MockBody band;
    buildCylinderBand(band, 1, 2);
    // Circle, seam, circle: the sum of 4 is the band's coedge count.
    const int expectedUses[] = {1, 2, 1};
    for (int e = 0; e < 3; ++e)
    {
        WzBrEdge edge;
        edge.setImplementation(band.edgeList[std::size_t(e)]);
        WzBrEdgeLoopTraverser users;
        ASSERT_EQ(users.setEdge(edge), kWzBrOk);
        int uses = 0;
        // The cap of 10 ends the loop even if done never turns true; the comparison then fails
        // with 10 uses.
        for (; !users.done() && uses < 10; users.next()) ++uses;
        EXPECT_EQ(uses, expectedUses[e]) << "edge " << e;
    }
}

TEST(BrepTraversersTest, WalksAreCircularRestartAndMoveWithTheirCopies)
{
    MockBody body;
    buildRegion(body);
    // The region brings one face, so these two make three. They have no loops, which a walk over
    // faces does not need.
    body.addFace();
    body.addFace();
    WzBrBrepFaceTraverser faces;
    ASSERT_EQ(faces.setBrep(bodyHandle(body)), kWzBrOk);
    std::vector<const WzIBrEntity*> order;
    for (; !faces.done(); faces.next())
    {
        WzBrFace face;
        order.push_back(faces.getFace(face).implementation());
    }
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], body.faceList[0]);
    EXPECT_EQ(order[2], body.faceList[2]);
    // Past done the walk goes round again.
    faces.next();
    // Three steps went 0, 1, 2 and back to 0, where done was true; the fourth stands on face 1 and
    // done is false again. After restart the walk is on face 0 too, yet not done, so done means
    // having come round to the start and not merely standing on it.
    EXPECT_FALSE(faces.done());
    WzBrFace face;
    EXPECT_EQ(faces.getFace(face).implementation(), body.faceList[1]);
    faces.restart();
    EXPECT_FALSE(faces.done());
    EXPECT_EQ(faces.getFace(face).implementation(), body.faceList[0]);

    // A copy shares the walk: next on either moves both.
    WzBrBrepFaceTraverser copy(faces);
    EXPECT_TRUE(copy.isEqualTo(faces));
    copy.next();
    EXPECT_EQ(faces.getFace(face).implementation(), body.faceList[1]);
    EXPECT_TRUE(copy.isEqualTo(faces));
    // This walk was set on its own and stands on face 0, while the shared one stands on face 1.
    // The same body alone does not make two traversers equal.
    WzBrBrepFaceTraverser other;
    other.setBrep(bodyHandle(body));
    EXPECT_FALSE(other.isEqualTo(faces));
}

TEST(BrepTraversersTest, SetOperationsReportTheirStatuses)
{
    MockBody empty;
    WzBrBrepFaceTraverser noFaces;
    // A body with no faces gives kWzBrNotSet, while the null brep further down gives
    // kWzBrUnrecoverable, so callers can tell nothing to walk from nothing to ask.
    EXPECT_EQ(noFaces.setBrep(bodyHandle(empty)), kWzBrNotSet);
    EXPECT_TRUE(noFaces.done());
    WzBrFace none;
    // Asking an unset face walk for its face gives a null handle without an exception, unlike the
    // coedge queries below, which throw.
    EXPECT_TRUE(noFaces.getFace(none).isNull());

    MockBody body;
    buildRegion(body);
    WzBrFace face;
    face.setImplementation(body.faceList[0]);
    // A loop handle is made to hold a face. setLoop has to look at the kind of the entity, since
    // the handle's type says nothing about it.
    WzBrLoop notALoop;
    notALoop.setImplementation(body.faceList[0]);
    WzBrLoopEdgeTraverser coedges;
    EXPECT_EQ(coedges.setLoop(notALoop), kWzBrUnrecoverable);
    // Both calls fail and leave the traverser unset, which the exception checks on coedges below
    // depend on. A successful setLoop must not be put before them.
    EXPECT_EQ(coedges.setLoop(WzBrLoop()), kWzBrUnrecoverable);
    WzBrBrepFaceTraverser faces;
    EXPECT_EQ(faces.setBrep(WzBrBrep()), kWzBrUnrecoverable);

    // Never set: the coedge queries have nothing to stand on.
    const auto statusOf = [](const std::function<void()>& f) {
        try
        {
            f();
        }
        catch (const WzBrException& e)
        {
            return e.status();
        }
        return 0;
    };
    WzBrEdge edge;
    EXPECT_EQ(statusOf([&] { coedges.getEdge(edge); }), kWzBrEmptyHandle);
    EXPECT_EQ(statusOf([&] { coedges.getCoedgeSense(); }), kWzBrEmptyHandle);
    WzBrEdgeLoopTraverser users;
    WzBrLoop loop;
    EXPECT_EQ(statusOf([&] { users.getLoop(loop); }), kWzBrEmptyHandle);
    EXPECT_EQ(statusOf([&] { coedges.setFromEdgeLoop(users); }), kWzBrEmptyHandle);

    // A first coedge without edge, or whose other-kind edge gives no curve.
    struct LoopCase
    {
        const char* name;
        std::function<void(MockBody&)> spoil;
        std::int32_t status;
    };
    const LoopCase kLoops[] = {
        {"plain", [](MockBody&) {}, kWzBrOk},
        {"coedge without edge", [](MockBody& b) { b.coedgeList[0]->pEdge = nullptr; }, kWzBrUnsuitable},
        {"other curve, none given",
         [](MockBody& b) {
             b.edgeList[0]->kind = kExternalCurve3d;
             b.edgeList[0]->pCurve.reset();
         },
         kWzBrUnsuitable},
        {"no coedge", [](MockBody& b) { b.loopList[0]->coedges.clear(); }, kWzBrUnsuitable},
    };
    for (const LoopCase& c : kLoops)
    {
        SCOPED_TRACE(c.name);
        MockBody b;
        buildRegion(b);
        c.spoil(b);
        WzBrLoop l;
        l.setImplementation(b.loopList[0]);
        WzBrLoopEdgeTraverser walk;
        EXPECT_EQ(walk.setLoop(l), c.status);
        // After a refused set the walk must already be done, so that a for loop over it runs no
        // round.
        EXPECT_EQ(walk.done(), c.status != kWzBrOk);
    }

    // setFromEdgeLoop / setFromLoopEdge start at the other walk's coedge.
    WzBrLoop regionLoop;
    regionLoop.setImplementation(body.loopList[0]);
    ASSERT_EQ(coedges.setLoop(regionLoop), kWzBrOk);
    // One step puts the walk on coedge 1. The position is then handed to the edge's walk and back
    // to a new loop walk, and must still be coedge 1.
    coedges.next();
    ASSERT_EQ(users.setFromLoopEdge(coedges), kWzBrOk);
    WzBrLoopEdgeTraverser again;
    ASSERT_EQ(again.setFromEdgeLoop(users), kWzBrOk);
    EXPECT_EQ(again.currentCoedge(), body.coedgeList[1]);
    int steps = 0;
    // The walk ends where it began and not at the loop's first coedge: 1, 2, 3, 0 and back to 1
    // makes four steps.
    for (; !again.done(); again.next()) ++steps;
    EXPECT_EQ(steps, 4);
}

TEST(BrepTraversersTest, RingsThatNeverReturnEndWithUnsuitable)
{
    struct Case
    {
        const char* name;
        std::function<void(MockBody&)> breakRing;
        std::function<void(MockBody&)> walk;
    };
    // An ASSERT that fails in here leaves only the lambda. The caller then sees a normal return
    // and reports a missing error as well.
    const auto walkLoop = [](MockBody& b) {
        WzBrLoop loop;
        loop.setImplementation(b.loopList[0]);
        WzBrLoopEdgeTraverser coedges;
        ASSERT_EQ(coedges.setLoop(loop), kWzBrOk);
        for (; !coedges.done(); coedges.next()) {}
    };
    // Each row closes a ring behind its start. Links {1, 2, 1, 0} lead 0, 1, 2, 1, 2 and so on,
    // and face links {1, 2, 3, 1, 0, 0} lead 0, 1, 2, 3, 1. The start is never met again, so
    // comparing with it cannot end the walk.
    const Case kCases[] = {
        // a -> b -> c -> b ...
        {"coedge ring", [](MockBody& b) { b.loopList[0]->links = {1, 2, 1, 0}; }, walkLoop},
        {"face list", [](MockBody& b) { b.faceLinks = {1, 2, 3, 1, 0, 0}; },
         [](MockBody& b) {
             WzBrBrepFaceTraverser faces;
             faces.setBrep(bodyHandle(b));
             for (; !faces.done(); faces.next()) {}
         }},
        {"partner ring",
         [](MockBody& b) {
             // The first edge's two coedges, then a coedge of another edge
             // that points back into the ring past the start.
             MockEdge* e = b.edgeList[0];
             const int first = e->firstCoedgeIndex, second = b.coedgeList[std::size_t(first)]->partnerIndex;
             // The ring becomes first, second, 5, second, 5: the first coedge is left once and
             // never reached again. Coedge 5 must belong to another edge for this to hold.
             b.coedgeList[std::size_t(second)]->partnerIndex = 5;
             b.coedgeList[5]->partnerIndex = second;
         },
         [](MockBody& b) {
             WzBrEdge edge;
             edge.setImplementation(b.edgeList[0]);
             WzBrEdgeLoopTraverser users;
             ASSERT_EQ(users.setEdge(edge), kWzBrOk);
             for (; !users.done(); users.next()) {}
         }},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        MockBody body;
        buildBox(body, 1, 2, 3);
        c.breakRing(body);
        // The steady clock does not jump when the system time is changed, so the difference is a
        // true duration.
        const auto start = std::chrono::steady_clock::now();
        try
        {
            c.walk(body);
            ADD_FAILURE() << "the walk ended without an error";
        }
        catch (const WzBrException& e)
        {
            // The error must come as an exception, since next is called in a plain for loop that
            // looks at no status.
            EXPECT_EQ(e.status(), kWzBrUnsuitable);
            EXPECT_EQ(e.code(), eInvalidInput);
        }
        // Read after the walk is over, this bounds how long it may go round before it gives up.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    }
}

TEST(BrepTraversersTest, LoopVertexWalkGivesOneVertexPerCoedge)
{
    MockBody body;
    buildRegion(body);
    // A loop of one vertex: a face whose loop holds no coedge.
    const int face = body.addFace();
    // The region already owns loop 0, so this one is loopList[1].
    body.addLoop(face, {});
    WzBrLoop loop;
    loop.setImplementation(body.loopList[0]);
    WzBrLoopVertexTraverser vertices;
    ASSERT_EQ(vertices.setLoop(loop), kWzBrOk);
    std::vector<WzGePoint3d> points;
    for (; !vertices.done(); vertices.next())
    {
        WzBrVertex v;
        points.push_back(vertices.getVertex(v).getPoint());
    }
    ASSERT_EQ(points.size(), 4u);
    // Each coedge gives the vertex it starts from. The first runs from the origin to (3, 0.5, 0),
    // so that point comes second; a walk giving end vertices would have it at index 0.
    EXPECT_TRUE(points[1].isEqualTo(WzGePoint3d(3, 0.5, 0)));
    WzBrLoop bare;
    bare.setImplementation(body.loopList[1]);
    // The same bare loop gets a different status from each walk: kWzBrNotSet for vertices,
    // kWzBrUnsuitable for coedges. Code that handles loops of one vertex must know which walk it
    // asked.
    EXPECT_EQ(vertices.setLoop(bare), kWzBrNotSet);
    WzBrLoopEdgeTraverser coedges;
    EXPECT_EQ(coedges.setLoop(bare), kWzBrUnsuitable);
}
} // namespace brep_traversers_test
