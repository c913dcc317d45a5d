// The B-rep handles: empty handles, subentity paths, colours by attribute,
// the body transformation and the sharing of paths with traversers.

#include <gtest/gtest.h>

#include "geometry/base/WzGeMatrix3d.h"
#include "modeler/brep/WzBrBrep.h"
#include "modeler/brep/WzBrBrepEdgeTraverser.h"
#include "modeler/brep/WzBrEdge.h"
#include "modeler/brep/WzBrException.h"
#include "modeler/brep/WzBrFace.h"
#include "modeler/brep/WzBrLoop.h"
#include "modeler/brep/WzBrStatus.h"
#include "modeler/brep/WzBrVertex.h"
#include "modeler/brep/WzSubentityPath.h"
#include "modeler/brep/BrepMockBody.h"
#include "runtime/values/WzCmEntityColor.h"

namespace brep_handles_test
{
using namespace brep_mock;

// The two null ids are enough here, since the tests look at the length and identity of the id
// array and not at the ids. Against the mock, type 1 is a face, 2 an edge and 3 a vertex, with
// indices counted from 1; type 0 with index 0 is used for the body itself.
WzSubentityPath pathOf(std::int32_t type, std::int64_t index)
{
    WzSubentityPath path;
    path.objectIds.append(WzDbObjectId());
    path.objectIds.append(WzDbObjectId());
    path.subentityType = type;
    path.subentityIndex = index;
    return path;
}

// Empty handles fail in two ways that callers must tell apart: getSubentPath and getSurfaceType
// return a status, while getPoint, getColor and getTransformation throw.
TEST(BrepHandlesTest, EmptyHandlesAnswerWithoutThrowingOrThrow3021)
{
    WzBrVertex vertex;
    EXPECT_TRUE(vertex.isNull());
    EXPECT_TRUE(vertex.isEqualTo(WzBrVertex()));
    WzSubentityPath path;
    EXPECT_EQ(vertex.getSubentPath(path), kWzBrUnrecoverable);
    // The try block is written out because EXPECT_THROW would not let the test look at the code
    // and the description. ADD_FAILURE catches the case where getPoint simply returns.
    try
    {
        vertex.getPoint();
        ADD_FAILURE() << "no exception";
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eInvalidInput);
        EXPECT_EQ(e.description(), WzString(u"BREP error 3021"));
    }
    WzBrFace face;
    WzGeEntityKind kind = kPlane;
    EXPECT_EQ(face.getSurfaceType(kind), kWzBrEmptyHandle);
    WzCmEntityColor color;
    EXPECT_THROW(face.getColor(color), WzBrException);
    WzBrBrep brep;
    WzGeMatrix3d xfm;
    EXPECT_THROW(brep.getTransformation(xfm), WzBrException);
}

TEST(BrepHandlesTest, SubentityPathsFindItemsAndReportTheirKind)
{
    // A box has 12 edges and 6 faces, so edge index 12 is the last valid one and lands on
    // edgeList[11], while 13 is the first that finds nothing.
    MockBody body;
    buildBox(body, 1, 2, 3);
    WzBrBrep brep;
    brep.setImplementation(&body);

    WzBrEdge edge;
    EXPECT_EQ(edge.setSubentPath(brep, pathOf(2, 12)), kWzBrOk);
    EXPECT_EQ(edge.implementation(), body.edgeList[11]);
    // No such edge: 189, the handle empty, but the ids are taken.
    EXPECT_EQ(edge.setSubentPath(brep, pathOf(2, 13)), kWzBrWrongSubentityType);
    EXPECT_TRUE(edge.isNull());
    ASSERT_TRUE(edge.path());
    EXPECT_EQ(edge.path()->length(), 2u);
    // An unknown type keeps the item.
    WzBrFace face;
    // Gives the handle an item first, so the failing call after it has something to keep.
    ASSERT_EQ(face.setSubentPath(brep, pathOf(1, 3)), kWzBrOk);
    EXPECT_EQ(face.setSubentPath(brep, pathOf(7, 1)), kWzBrWrongSubentityType);
    EXPECT_EQ(face.implementation(), body.faceList[2]);

    WzSubentityPath out;
    // The answer comes from the item the handle holds, so type 1 and index 3 are expected although
    // the last path passed in asked for type 7 and index 1.
    EXPECT_EQ(face.getSubentPath(out), kWzBrOk);
    EXPECT_EQ(out.subentityType, 1);
    EXPECT_EQ(out.subentityIndex, 3);
    EXPECT_EQ(out.objectIds.length(), 2u);
}

TEST(BrepHandlesTest, LoopAndBodyPathsReportKindAndBody)
{
    MockBody body;
    buildBox(body, 1, 2, 3);
    WzBrBrep brep;
    brep.setImplementation(&body);
    WzBrLoop loop;
    // The type 0 path only supplies the ids; the loop item is attached by hand on the next line,
    // because findSubentity has no type for loops.
    ASSERT_EQ(loop.setSubentPath(brep, pathOf(0, 0)), kWzBrOk);
    loop.setImplementation(body.loopList[0]);
    WzSubentityPath out;
    // A mock loop is built with type -1, so its getSubentId returns false and there is no kind or
    // index to report.
    EXPECT_EQ(loop.getSubentPath(out), kWzBrWrongObjectType);
    WzBrBrep withPath;
    ASSERT_EQ(withPath.setSubentPath(brep, pathOf(0, 0)), kWzBrOk);
    // Fives are planted beforehand so that the zeros checked below must have been written by the
    // call.
    out.subentityType = 5;
    out.subentityIndex = 5;
    EXPECT_EQ(withPath.getSubentPath(out), kWzBrOk);
    EXPECT_EQ(out.subentityType, 0);
    EXPECT_EQ(out.subentityIndex, 0);
    // A loop reaches its face and the body.
    WzBrFace face;
    EXPECT_EQ(loop.getFace(face).implementation(), body.faceList[0]);
    EXPECT_EQ(face.path(), loop.path());
    WzBrBrep owner;
    EXPECT_TRUE(face.getBrep(owner));
    EXPECT_EQ(owner.implementation(), &body);
}

// Face 0 and edge 0 get the same values in each case, so both kinds of handle are held to one
// rule. The edge's attribute mask stays at -1, which means it claims just the attributes that have
// a value.
TEST(BrepHandlesTest, ColoursFollowTheAttributesTheItemsCarry)
{
    struct Case
    {
        const char* name;
        std::optional<std::uint32_t> trueColor;
        std::optional<std::uint16_t> index;
        bool faceHas, edgeHas;
        // Compared only when a colour is expected; the 0 in the last two rows is not checked.
        std::uint8_t method;
    };
    const std::uint32_t red = 0xC2FF0000u;
    const Case kCases[] = {
        {"true colour", red, std::nullopt, true, true, WzCmEntityColor::kByColor},
        {"index", std::nullopt, 3, true, true, WzCmEntityColor::kByACI},
        {"both: the true colour wins", red, 3, true, true, WzCmEntityColor::kByColor},
        {"index 256", std::nullopt, 256, true, true, WzCmEntityColor::kByLayer},
        {"index 257 is none", std::nullopt, 257, false, false, 0},
        {"nothing", std::nullopt, std::nullopt, false, false, 0},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // A new body for each case keeps the colours of one case out of the next.
        MockBody body;
        buildRegion(body);
        body.faceList[0]->trueColorValue = c.trueColor;
        body.faceList[0]->colorIndexValue = c.index;
        body.edgeList[0]->trueColorValue = c.trueColor;
        body.edgeList[0]->colorIndexValue = c.index;
        WzBrFace face;
        face.setImplementation(body.faceList[0]);
        WzBrEdge edge;
        edge.setImplementation(body.edgeList[0]);
        WzCmEntityColor fc, ec;
        EXPECT_EQ(face.getColor(fc), c.faceHas);
        EXPECT_EQ(edge.getColor(ec), c.edgeHas);
        if (c.faceHas)
        {
            EXPECT_EQ(fc.colorMethod(), c.method);
        }
        if (c.edgeHas)
        {
            EXPECT_EQ(ec.colorMethod(), c.method);
        }
    }
}

TEST(BrepHandlesTest, EdgeColourNeverFallsBackToTheOtherAttribute)
{
    // The mask has bit 1 for the index and bit 2 for the true colour, so 3 claims both and 0
    // claims neither. Both values are set on the edge in each case, which leaves the mask as the
    // only difference.
    struct Case
    {
        int attributes;
        bool has;
        std::uint8_t method;
    };
    // The edge answers both queries; what it says it carries decides.
    const Case kCases[] = {
        {1, true, WzCmEntityColor::kByACI},
        {2, true, WzCmEntityColor::kByColor},
        {3, true, WzCmEntityColor::kByColor},
        {0, true, WzCmEntityColor::kByColor},
    };
    for (const Case& c : kCases)
    {
        MockBody body;
        buildRegion(body);
        MockEdge* e = body.edgeList[0];
        e->attributes = c.attributes;
        e->trueColorValue = 0xC2336699u;
        e->colorIndexValue = 7;
        WzBrEdge edge;
        edge.setImplementation(e);
        WzCmEntityColor color;
        ASSERT_EQ(edge.getColor(color), c.has) << c.attributes;
        EXPECT_EQ(color.colorMethod(), c.method) << c.attributes;
        // Only a true-colour attribute, but no true colour: no index either.
        e->trueColorValue.reset();
        WzCmEntityColor other;
        // With the true colour gone, mask 2 must give no colour even though index 7 is still
        // there. Masks 0, 1 and 3 are still expected to give one.
        EXPECT_EQ(edge.getColor(other), c.attributes != 2) << c.attributes;
    }
}

TEST(BrepHandlesTest, BodyTransformationAndSharedPaths)
{
    MockBody body;
    buildRegion(body);
    WzBrBrep brep;
    WzSubentityPath path = pathOf(0, 0);
    // The handle serves as both body and target while it is still empty, which works for type 0;
    // the call is there to store the ids. The body is attached afterwards.
    ASSERT_EQ(brep.setSubentPath(brep, path), kWzBrOk);
    brep.setImplementation(&body);
    WzGeMatrix3d xfm;
    EXPECT_FALSE(brep.getTransformation(xfm));
    body.brep.transform = WzGeMatrix3d::translation(WzGeVector3d(1, 2, 3));
    ASSERT_TRUE(brep.getTransformation(xfm));
    EXPECT_EQ(xfm, *body.brep.transform);

    // An edge handle from a traverser holds the same path array as the body
    // handle; the body handle going first leaves it valid.
    WzBrEdge edge;
    {
        // A copy on the heap can be destroyed at a chosen moment, while the edge handle declared
        // outside the block lives on.
        auto owner = std::make_unique<WzBrBrep>(brep);
        WzBrBrepEdgeTraverser edges;
        ASSERT_EQ(edges.setBrep(*owner), kWzBrOk);
        // No step is taken first, so this is the edge the traverser starts on, edgeList[0] of the
        // region.
        edges.getEdge(edge);
        EXPECT_EQ(edge.path().get(), owner->path().get());
        owner.reset();
    }
    ASSERT_TRUE(edge.path());
    EXPECT_EQ(edge.path()->length(), 2u);
    WzBrVertex vertex;
    EXPECT_TRUE(edge.getVertex2(vertex));
    EXPECT_EQ(vertex.path().get(), edge.path().get());
    // Edge 0 of the region runs from vertex 0 to vertex 1 at (3, 0.5, 0), so this also shows that
    // getVertex2 gives the end vertex and not the start.
    EXPECT_TRUE(vertex.getPoint().isEqualTo(WzGePoint3d(3, 0.5, 0)));
    // An edge without an end vertex must make getVertex2 return false and leave the handle it was
    // given empty.
    body.edgeList[0]->pEnd = nullptr;
    WzBrVertex untouched;
    EXPECT_FALSE(edge.getVertex2(untouched));
    EXPECT_TRUE(untouched.isNull());
}
} // namespace brep_handles_test
