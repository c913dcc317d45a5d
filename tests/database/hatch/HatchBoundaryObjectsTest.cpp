// Hatch loops from boundary entities (each kind projected into the hatch
// plane, text boxes, the association with the entities), loops moved by
// matrices that are no similarity, and the hatch's answers that keep its
// per-scale data, dashes and database defaults in line.

#include "../annotation/PerClassDataFixture.h"
#include "../blockref/BlockRefDrawingFixture.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "database/annotation/WzDbAnnotativeObjectPE.h"
#include "database/annotation/WzDbContextDataSet.h"
#include "database/annotation/WzDbHatchContextData.h"
#include "database/annotation/WzDbObjectContext.h"
#include "database/annotation/WzDbObjectContextPE.h"
#include "database/curves/WzDb2dPolyline.h"
#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbCircle.h"
#include "database/curves/WzDbEllipse.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPolyline.h"
#include "database/curves/WzDbSpline.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/hatch/WzDbHatch.h"
#include "database/hatch/WzDbHatchBoundaryObjects.h"
#include "database/hatch/WzDbHatchImpl.h"
#include "database/meshes/WzDbFace.h"
#include "database/mtext/WzDbMText.h"
#include "database/objectmodel/WzDbCloneFilers.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/objectmodel/WzDbSubentityPath.h"
#include "database/raster/WzDbRasterImage.h"
#include "database/raster/WzDbRasterImageImpl.h"
#include "database/raster/WzDbWipeout.h"
#include "database/text/WzDbAttribute.h"
#include "database/text/WzDbText.h"
#include "geometry/base/WzGeMatrix2d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "gi/WzGiDrawObjectForExplode.h"
#include "runtime/values/WzResBuf.h"

namespace hatch_boundary_objects_test
{
using per_class_data_test::PerClassDataTest;
using wztest::thrownCode;

constexpr double kBoundaryTestPi = std::numbers::pi;

WzDbHatchImpl* hrec(const WzDbHatch* p) { return static_cast<WzDbHatchImpl*>(WzDbObjectImpl::getImpl(p)); }

// A point of an edge at fraction f of its sweep, from the files' rules
// (clockwise arcs count their angles clockwise).
WzGePoint2d edgePoint(const WzDbHatchEdge& e, double f)
{
    switch (e.m_type)
    {
    case WzDbHatchEdge::kLine: return e.m_start + (e.m_end - e.m_start) * f;
    case WzDbHatchEdge::kCircularArc:
    {
        const double t = e.m_startAngle + (e.m_endAngle - e.m_startAngle) * f;
        const double side = e.m_ccw ? 1.0 : -1.0;
        return WzGePoint2d(e.m_start.x + e.m_radius * std::cos(t), e.m_start.y + side * e.m_radius * std::sin(t));
    }
    default:
    {
        const double t = e.m_startAngle + (e.m_endAngle - e.m_startAngle) * f;
        const WzGeVector2d a = e.m_majorAxis;
        const double side = e.m_ccw ? e.m_radius : -e.m_radius;
        const WzGeVector2d b(-a.y * side, a.x * side);
        return e.m_start + a * std::cos(t) + b * std::sin(t);
    }
    }
}

void expectNear(const WzGePoint2d& a, const WzGePoint2d& b, double tol = 1e-9)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

// A stretch by 3 along x and 0.5 along y, sheared and moved: no similarity.
WzGeMatrix2d skew()
{
    WzGeMatrix2d m;
    m(0, 0) = 3.0;
    m(0, 1) = 0.7;
    m(0, 2) = -2.0;
    m(1, 0) = 0.2;
    m(1, 1) = 0.5;
    m(1, 2) = 4.0;
    return m;
}

WzDbHatchEdge arcEdge(double cx, double cy, double r, double a0, double a1, bool ccw)
{
    WzDbHatchEdge e;
    e.m_type = WzDbHatchEdge::kCircularArc;
    e.m_start = WzGePoint2d(cx, cy);
    e.m_radius = r;
    e.m_startAngle = a0;
    e.m_endAngle = a1;
    e.m_ccw = ccw;
    return e;
}

// Every point of each edge lands where the matrix sends it: circular arcs
// (either way round) and elliptical arcs become the elliptical arcs of
// their images, lines stay lines.
TEST(HatchLoopTransformTest, ArcsBecomeTheEllipsesOfTheirImages)
{
    WzDbHatchEdge ellipse;
    ellipse.m_type = WzDbHatchEdge::kEllipticalArc;
    ellipse.m_start = WzGePoint2d(5, -1);
    ellipse.m_majorAxis = WzGeVector2d(2, 1);
    ellipse.m_radius = 0.4;
    ellipse.m_startAngle = 0.3;
    ellipse.m_endAngle = 4.0;
    WzDbHatchEdge clockwiseEllipse = ellipse;
    clockwiseEllipse.m_ccw = false;
    WzDbHatchEdge line;
    line.m_start = WzGePoint2d(-1, 2);
    line.m_end = WzGePoint2d(7, 3);
    const WzDbHatchEdge before[] = {arcEdge(1, 2, 3, 0.5, 2.5, true), arcEdge(-4, 1, 0.5, 1.0, 5.0, false), ellipse,
                                    clockwiseEllipse, line};
    WzDbHatchLoop loop;
    loop.m_hasGeometry = true;
    loop.m_edges.assign(std::begin(before), std::end(before));
    const WzGeMatrix2d m = skew();
    loop.transformBy(m, false);
    ASSERT_EQ(loop.m_edges.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        const WzDbHatchEdge& after = loop.m_edges[i];
        EXPECT_EQ(after.m_type, i < 4 ? WzDbHatchEdge::kEllipticalArc : WzDbHatchEdge::kLine);
        if (after.m_type == WzDbHatchEdge::kEllipticalArc)
        {
            EXPECT_GT(after.m_radius, 0.0);
            EXPECT_LE(after.m_radius, 1.0);
        }
        for (double f : {0.0, 0.25, 0.5, 0.9, 1.0}) expectNear(edgePoint(after, f), m.multiplyPoint(edgePoint(before[i], f)));
    }
}

// A bulged polyline loop under such a matrix becomes edges (kPolyline
// cleared): lines where it was straight, arcs where it bulged, the closing
// segment too, following the vertex order for negative bulges. Without
// bulges, or asked to keep polylines, it stays a polyline; a similarity
// leaves every edge a circle.
TEST(HatchLoopTransformTest, BulgedPolylinesBecomeEdgesUnlessKept)
{
    WzDbHatchLoop polyline;
    polyline.m_loopType = WzDbHatchLoop::kPolyline | WzDbHatchLoop::kExternal;
    polyline.m_hasGeometry = true;
    polyline.m_closed = true;
    polyline.m_hasBulges = true;
    for (const WzGePoint2d& v : {WzGePoint2d(0, 0), WzGePoint2d(4, 0), WzGePoint2d(4, 3)}) polyline.m_vertices.append(v);
    for (double b : {0.0, -0.5, 1.0}) polyline.m_bulges.append(b);
    const WzGeMatrix2d m = skew();

    WzDbHatchLoop edges = polyline;
    edges.transformBy(m, false);
    EXPECT_EQ(edges.m_loopType, WzDbHatchLoop::kExternal);
    ASSERT_EQ(edges.m_edges.size(), 3u);
    EXPECT_TRUE(edges.m_vertices.isEmpty());
    EXPECT_EQ(edges.m_edges[0].m_type, WzDbHatchEdge::kLine);
    EXPECT_EQ(edges.m_edges[1].m_type, WzDbHatchEdge::kEllipticalArc);
    EXPECT_EQ(edges.m_edges[2].m_type, WzDbHatchEdge::kEllipticalArc);
    // Each segment runs from its vertex to the next; a bulge b puts the arc's
    // middle b times half the chord to the right of the chord's direction.
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const WzGePoint2d a = polyline.m_vertices[i], b = polyline.m_vertices[(i + 1) % 3];
        const WzGeVector2d chord = b - a;
        const WzGeVector2d right(chord.y / 2.0, -chord.x / 2.0);
        const WzGePoint2d middle = a + chord / 2.0 + right * polyline.m_bulges[i];
        expectNear(edgePoint(edges.m_edges[i], 0.0), m.multiplyPoint(a));
        expectNear(edgePoint(edges.m_edges[i], 1.0), m.multiplyPoint(b));
        expectNear(edgePoint(edges.m_edges[i], 0.5), m.multiplyPoint(middle));
    }

    WzDbHatchLoop kept = polyline;
    kept.transformBy(m, true);
    EXPECT_TRUE(kept.isPolyline());
    EXPECT_TRUE(kept.m_edges.empty());
    expectNear(kept.m_vertices[2], m.multiplyPoint(WzGePoint2d(4, 3)));
    EXPECT_EQ(kept.m_bulges[1], -0.5);

    WzDbHatchLoop straight = polyline;
    straight.m_bulges.setLogicalLength(0);
    straight.transformBy(m, false);
    EXPECT_TRUE(straight.isPolyline());
    expectNear(straight.m_vertices[1], m.multiplyPoint(WzGePoint2d(4, 0)));

    WzDbHatchLoop arcs;
    arcs.m_hasGeometry = true;
    arcs.m_edges.push_back(arcEdge(1, 1, 2, 0.0, 1.0, true));
    WzGeMatrix2d turn;
    turn.setToRotation(0.7, WzGePoint2d(3, 3));
    arcs.transformBy(turn, false);
    EXPECT_EQ(arcs.m_edges[0].m_type, WzDbHatchEdge::kCircularArc);
}

TEST(HatchLoopTransformTest, EdgeListRefusesPolylinesAndStartsAnEmptyOne)
{
    WzDbHatchLoop polyline;
    polyline.m_loopType = WzDbHatchLoop::kPolyline;
    EXPECT_EQ(thrownCode([&] { polyline.edgeList(); }), eInvalidInput);
    WzDbHatchLoop bare;
    EXPECT_TRUE(bare.edgeList().empty());
    EXPECT_TRUE(bare.m_hasGeometry);
}

class HatchBoundaryObjectsTest : public PerClassDataTest
{
protected:
    // A resident entity set up and closed again; its id.
    template <class T, class Setup>
    WzDbObjectId entity(Setup setup)
    {
        WzSmartPtr<T> p = resident<T>();
        setup(p.get());
        return p->objectId();
    }
    WzDbObjectId line(double x0, double y0, double x1, double y1)
    {
        return entity<WzDbLine>([&](WzDbLine* p) {
            p->setStartPoint(WzGePoint3d(x0, y0, 0));
            p->setEndPoint(WzGePoint3d(x1, y1, 0));
        });
    }
    WzDbObjectId circle(const WzGePoint3d& centre, double radius, const WzGeVector3d& normal)
    {
        return entity<WzDbCircle>([&](WzDbCircle* p) {
            p->setCenter(centre);
            p->setRadius(radius);
            p->setNormal(normal);
        });
    }
    WzDbObjectId text(const WzGePoint3d& at)
    {
        return entity<WzDbText>([&](WzDbText* p) {
            p->setPosition(at);
            p->setHeight(2.0);
            p->setTextString(WzString(u"AB"));
        });
    }
    // A resident hatch, closed once so it is no longer new, open for write.
    WzSmartPtr<WzDbHatch> storedHatch(bool solid = false)
    {
        WzDbObjectId id;
        {
            WzSmartPtr<WzDbHatch> p = resident<WzDbHatch>();
            if (solid) hrec(p.get())->m_solidFill = 1;
            id = p->objectId();
        }
        return checkedCast<WzDbHatch>(id.openOrThrow(WzDb::kForWrite).get());
    }
    static WzDbObjectIdArray ids(std::initializer_list<WzDbObjectId> list)
    {
        WzDbObjectIdArray out;
        for (const WzDbObjectId& id : list) out.append(id);
        return out;
    }
};

// Each kind in the hatch plane: lines stay lines, a circle seen face on
// stays a circle, seen obliquely it becomes the ellipse of its projection;
// polylines give lines and arcs in their vertex order (negative bulges
// too), a bulged segment of no length gives a zero-length line in a
// lightweight polyline and nothing in a 2D polyline.
TEST_F(HatchBoundaryObjectsTest, EachKindGivesItsEdgesInTheHatchPlane)
{
    const WzDbObjectId faceOn = circle(WzGePoint3d(3, 4, 7), 2.0, WzGeVector3d(0, 0, 1));
    const double tilt = 0.6;
    const WzDbObjectId oblique = circle(WzGePoint3d(1, 1, 0), 2.0, WzGeVector3d(std::sin(tilt), 0, std::cos(tilt)));
    const WzDbObjectId light = entity<WzDbPolyline>([&](WzDbPolyline* p) {
        p->addVertexAt(0, WzGePoint2d(0, 0), 0.0);
        p->addVertexAt(1, WzGePoint2d(4, 0), -1.0);
        p->addVertexAt(2, WzGePoint2d(4, 4), 0.3);
        p->addVertexAt(3, WzGePoint2d(4, 4), 0.0);
        p->setClosed(true);
    });
    const WzDbObjectId heavy = entity<WzDb2dPolyline>([&](WzDb2dPolyline* p) {
        for (const WzGePoint3d& v : {WzGePoint3d(0, 0, 0), WzGePoint3d(4, 0, 0), WzGePoint3d(4, 0, 0), WzGePoint3d(4, 4, 0)})
        {
            WzSmartPtr<WzDb2dVertex> pVertex = WzDb2dVertex::createObject();
            pVertex->setPosition(v);
            pVertex->setBulge(0.5);
            p->appendVertex(pVertex.get());
        }
    });
    WzSmartPtr<WzDbHatch> pHatch = storedHatch();
    pHatch->appendLoop(WzDbHatchLoop::kExternal, ids({line(0, 0, 5, 0), faceOn, oblique}));
    pHatch->appendLoop(WzDbHatchLoop::kExternal | WzDbHatchLoop::kPolyline, ids({light}));
    pHatch->appendLoop(0, ids({heavy}));
    const WzDbHatchImpl* r = hrec(pHatch.get());
    ASSERT_EQ(r->m_loops.size(), 3u);

    const std::vector<WzDbHatchEdge>& first = r->m_loops[0].m_edges;
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(r->m_loops[0].m_loopType, WzDbHatchLoop::kExternal);
    EXPECT_EQ(first[0].m_type, WzDbHatchEdge::kLine);
    expectNear(first[0].m_end, WzGePoint2d(5, 0));
    EXPECT_EQ(first[1].m_type, WzDbHatchEdge::kCircularArc);
    expectNear(first[1].m_start, WzGePoint2d(3, 4));
    EXPECT_NEAR(first[1].m_radius, 2.0, 1e-12);
    EXPECT_NEAR(first[1].m_endAngle - first[1].m_startAngle, 2 * kBoundaryTestPi, 1e-12);
    // Seen along z, the tilted circle is an ellipse with axes 2 and 2 cos t.
    EXPECT_EQ(first[2].m_type, WzDbHatchEdge::kEllipticalArc);
    EXPECT_NEAR(first[2].m_majorAxis.length(), 2.0, 1e-12);
    EXPECT_NEAR(first[2].m_radius, std::cos(tilt), 1e-12);
    EXPECT_NEAR(std::fabs(first[2].m_majorAxis.y), 2.0, 1e-12);

    // Lightweight: line, clockwise half circle from (4, 0) to (4, 4), a
    // bulged arc from (4, 4) to itself as a zero-length line, the closing line.
    const WzDbHatchLoop& second = r->m_loops[1];
    EXPECT_EQ(second.m_loopType, WzDbHatchLoop::kExternal);
    ASSERT_EQ(second.m_edges.size(), 4u);
    EXPECT_EQ(second.m_edges[1].m_type, WzDbHatchEdge::kCircularArc);
    EXPECT_FALSE(second.m_edges[1].m_ccw);
    expectNear(edgePoint(second.m_edges[1], 0.0), WzGePoint2d(4, 0));
    expectNear(edgePoint(second.m_edges[1], 0.5), WzGePoint2d(2, 2));
    expectNear(edgePoint(second.m_edges[1], 1.0), WzGePoint2d(4, 4));
    EXPECT_EQ(second.m_edges[2].m_type, WzDbHatchEdge::kLine);
    expectNear(second.m_edges[2].m_start, second.m_edges[2].m_end);
    expectNear(second.m_edges[3].m_end, WzGePoint2d(0, 0));

    // 2D: the repeated vertex gives nothing; open, so no closing segment.
    const WzDbHatchLoop& third = r->m_loops[2];
    ASSERT_EQ(third.m_edges.size(), 2u);
    expectNear(edgePoint(third.m_edges[0], 0.5), WzGePoint2d(2, -1));
    expectNear(edgePoint(third.m_edges[1], 1.0), WzGePoint2d(4, 4));
}

// Refusals leave the hatch as it was; an empty list appends a bare loop; a
// text first in the list marks the loop as a text box, second it does not;
// a solid hatch chains its edges.
TEST_F(HatchBoundaryObjectsTest, FlagsRefusalsAndTheChainOfASolidHatch)
{
    WzSmartPtr<WzDbHatch> pHatch = storedHatch();
    const WzDbObjectId emptyPolyline = entity<WzDbPolyline>([](WzDbPolyline*) {});
    EXPECT_EQ(thrownCode([&] { pHatch->appendLoop(0, ids({emptyPolyline})); }), eDegenerateGeometry);
    EXPECT_EQ(thrownCode([&] { pHatch->appendLoop(0, ids({m_pDb->layerZeroId()})); }), eNotThatKindOfClass);
    EXPECT_EQ(pHatch->numLoops(), 0u);

    pHatch->appendLoop(WzDbHatchLoop::kExternal, WzDbObjectIdArray());
    ASSERT_EQ(pHatch->numLoops(), 1u);
    EXPECT_EQ(hrec(pHatch.get())->m_loops[0].m_loopType, 0);
    EXPECT_FALSE(hrec(pHatch.get())->m_loops[0].m_hasGeometry);

    const WzDbObjectId label = text(WzGePoint3d(10, 10, 0));
    pHatch->appendLoop(WzDbHatchLoop::kExternal, ids({label}));
    pHatch->appendLoop(WzDbHatchLoop::kExternal, ids({line(0, 0, 1, 0), label}));
    EXPECT_EQ(hrec(pHatch.get())->m_loops[1].m_loopType, WzDbHatchLoop::kExternal | WzDbHatchLoop::kTextbox);
    EXPECT_EQ(hrec(pHatch.get())->m_loops[2].m_loopType, WzDbHatchLoop::kExternal);
    // The text box: four sides round the text, a third of the height out.
    const std::vector<WzDbHatchEdge>& box = hrec(pHatch.get())->m_loops[1].m_edges;
    ASSERT_EQ(box.size(), 4u);
    EXPECT_NEAR(box[0].m_start.x, 10.0 - 2.0 / 3.0, 1e-6);
    expectNear(box[3].m_end, box[0].m_start);

    // Solid: three sides given out of order and one reversed close up.
    WzSmartPtr<WzDbHatch> pSolid = storedHatch(true);
    pSolid->appendLoop(WzDbHatchLoop::kExternal, ids({line(0, 0, 4, 0), line(0, 3, 0, 0), line(4, 0, 0, 3)}));
    const std::vector<WzDbHatchEdge>& chain = hrec(pSolid.get())->m_loops[0].m_edges;
    expectNear(chain[1].m_start, WzGePoint2d(4, 0));
    expectNear(chain[2].m_end, WzGePoint2d(0, 0));
    EXPECT_EQ(thrownCode([&] { pSolid->appendLoop(0, ids({line(0, 0, 1, 0)})); }), eInvalidInput);
    EXPECT_EQ(pSolid->numLoops(), 1u);
}

// An associative hatch keeps the ids and becomes each object's persistent
// reactor; switching association off unlinks them and empties the lists,
// and switching it on again brings nothing back.
TEST_F(HatchBoundaryObjectsTest, AssociationLinksAndUnlinksTheBoundaryObjects)
{
    WzSmartPtr<WzDbHatch> pHatch = storedHatch();
    const WzDbObjectId a = line(0, 0, 2, 0), b = line(2, 0, 0, 0);
    pHatch->appendLoop(WzDbHatchLoop::kExternal, ids({a, b}));
    EXPECT_EQ(hrec(pHatch.get())->m_loops[0].m_sourceIds.length(), 2u);
    EXPECT_TRUE(a.openOrThrow(WzDb::kForRead)->hasPersistentReactor(pHatch->objectId()));
    // A second loop over the same object adds no second reactor.
    pHatch->appendLoop(WzDbHatchLoop::kExternal, ids({a}));
    EXPECT_EQ(a.openOrThrow(WzDb::kForRead)->persistentReactors().length(), 1u);

    // A changed boundary object reaches the hatch (open for notify) and
    // leaves its loops as they were.
    const WzGePoint2d endBefore = hrec(pHatch.get())->m_loops[0].m_edges[0].m_end;
    const WzDbObjectId hatchId = pHatch->objectId();
    pHatch = WzSmartPtr<WzDbHatch>();
    checkedCast<WzDbLine>(a.openOrThrow(WzDb::kForWrite).get())->setEndPoint(WzGePoint3d(9, 9, 0));
    pHatch = checkedCast<WzDbHatch>(hatchId.openOrThrow(WzDb::kForWrite).get());
    expectNear(hrec(pHatch.get())->m_loops[0].m_edges[0].m_end, endBefore);

    pHatch->setAssociative(false);
    EXPECT_FALSE(a.openOrThrow(WzDb::kForRead)->hasPersistentReactor(pHatch->objectId()));
    EXPECT_FALSE(b.openOrThrow(WzDb::kForRead)->hasPersistentReactor(pHatch->objectId()));
    pHatch->setAssociative(true);
    for (const WzDbHatchLoop& loop : hrec(pHatch.get())->m_loops) EXPECT_TRUE(loop.m_sourceIds.isEmpty());

    // A new hatch links when it is first closed.
    WzDbObjectId newId;
    {
        WzSmartPtr<WzDbHatch> pNew = resident<WzDbHatch>();
        pNew->appendLoop(WzDbHatchLoop::kExternal, ids({b}));
        EXPECT_FALSE(b.openOrThrow(WzDb::kForRead)->hasPersistentReactor(pNew->objectId()));
        newId = pNew->objectId();
    }
    EXPECT_TRUE(b.openOrThrow(WzDb::kForRead)->hasPersistentReactor(newId));
}

// A new hatch whose boundary object is gone when it closes stops being
// associative; a clone made without its boundary objects does too.
TEST_F(HatchBoundaryObjectsTest, AssociationEndsWithoutTheBoundaryObjects)
{
    const WzDbObjectId gone = line(0, 0, 3, 0);
    WzDbObjectId newId;
    {
        WzSmartPtr<WzDbHatch> pNew = resident<WzDbHatch>();
        pNew->appendLoop(WzDbHatchLoop::kExternal, ids({gone}));
        ASSERT_EQ(gone.openOrThrow(WzDb::kForWrite)->erase(), eOk);
        newId = pNew->objectId();
    }
    {
        const WzSmartPtr<WzDbHatch> pClosed = checkedCast<WzDbHatch>(newId.openOrThrow(WzDb::kForRead).get());
        EXPECT_FALSE(pClosed->associative());
        EXPECT_TRUE(hrec(pClosed.get())->m_loops[0].m_sourceIds.isEmpty());
    }

    WzSmartPtr<WzDbHatch> pSource = storedHatch();
    const WzDbObjectId kept = line(0, 0, 0, 3);
    pSource->appendLoop(WzDbHatchLoop::kExternal, ids({kept}));
    const WzDbObjectId sourceId = pSource->objectId();
    pSource = WzSmartPtr<WzDbHatch>();
    WzDbIdMappingImpl mapping;
    mapping.setSourceDatabase(m_pDb.get());
    mapping.setCloneContext(WzDbIdMapping::kDcCopy);
    {
        const WzDbObjectPtr pSpace = m_pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        ASSERT_TRUE(sourceId.openOrThrow()->deepClone(mapping, pSpace.get(), true));
    }
    WzStaticRxObject<WzDbXlateFilerImpl> xlate;
    xlate.translateAll(mapping);
    WzDbIdPair pair;
    pair.m_key = sourceId;
    ASSERT_TRUE(mapping.lookup(pair));
    {
        // The clone joins its owner, as the cloning step appends it.
        const WzDbObjectPtr pOpen = pair.m_value.openOrThrow(WzDb::kForWrite);
        const WzDbObjectPtr pSpace = m_pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        pOpen->appendToOwner(pair, pSpace.get(), mapping);
    }
    const WzSmartPtr<WzDbHatch> pClone = checkedCast<WzDbHatch>(pair.m_value.openOrThrow(WzDb::kForRead).get());
    EXPECT_FALSE(pClone->associative());
    EXPECT_TRUE(hrec(pClone.get())->m_loops[0].m_sourceIds.isEmpty());
    // The source keeps its association.
    const WzSmartPtr<WzDbHatch> pStill = checkedCast<WzDbHatch>(sourceId.openOrThrow(WzDb::kForRead).get());
    EXPECT_TRUE(pStill->associative());
    EXPECT_EQ(hrec(pStill.get())->m_loops[0].m_sourceIds.length(), 1u);
}

TEST_F(HatchBoundaryObjectsTest, DropBlockReferenceIdsKeepsOnlyTheFirst)
{
    const WzDbObjectId first = entity<WzDbBlockReference>([](WzDbBlockReference*) {});
    const WzDbObjectId later = entity<WzDbBlockReference>([](WzDbBlockReference*) {});
    const WzDbObjectId plain = line(0, 0, 1, 1);
    WzArray<WzDbObjectId> list = ids({first, plain, later, plain});
    dropBlockReferenceIds(list);
    ASSERT_EQ(list.length(), 3u);
    EXPECT_EQ(list[0], first);
    EXPECT_EQ(list[2], plain);
    WzArray<WzDbObjectId> none;
    dropBlockReferenceIds(none);
    EXPECT_TRUE(none.isEmpty());
}

// The per-scale data follow the hatch: pattern lines divided by each scale
// (and marked not evaluated), directions turned with the pattern angle,
// and a hatch takes the lines of a scale's data.
TEST_F(HatchBoundaryObjectsTest, PerScaleDataFollowThePattern)
{
    WzSmartPtr<WzDbHatch> pHatch = storedHatch();
    WzHatchPatternLine line;
    line.basePoint = WzGePoint2d(1, 2);
    line.offset = WzGeVector2d(0, 0.5);
    line.dashes.append(0.25);
    hrec(pHatch.get())->m_patternLines = {line};
    const WzDbObjectContextInterfacePtr pInterface = queryObjectContextInterface(pHatch.get());
    ASSERT_EQ(pInterface->addContext(pHatch.get(), scale(u"1:4").get()), eOk);
    const WzDbContextDataList* pList = wzContextDataSet(pHatch.get())->findCollection(WzString(kWzAnnotationScalesCollection));
    const auto pData = checkedCast<WzDbHatchScaleContextData>(pList->entry(0).m_pData.get());
    pData->setStrokes(WzArray<WzGePoint2d>(), WzArray<WzGePoint2d>());
    hrec(pHatch.get())->pushPatternLinesToContextData();
    EXPECT_FALSE(pData->strokesValid());
    EXPECT_TRUE(pData->patternLines()[0].basePoint.isEqualTo(WzGePoint2d(1, 2)));
    EXPECT_TRUE(pData->patternLines()[0].offset.isEqualTo(WzGeVector2d(0, 2)));
    EXPECT_NEAR(pData->patternLines()[0].dashes[0], 1.0, 1e-12);

    pData->setPatternDirection(WzGeVector3d(1, 0, 0));
    hrec(pHatch.get())->m_patternName = WzString(u"_USER");
    pHatch->setPatternAngle(kBoundaryTestPi / 2.0);
    EXPECT_TRUE(pData->patternDirection().isEqualTo(WzGeVector3d(0, 1, 0)));

    WzHatchPatternLine other = line;
    other.angle = 1.25;
    pData->setPatternLines({other});
    hrec(pHatch.get())->applyContextData(pHatch.get(), pData.get(), nullptr);
    EXPECT_EQ(hrec(pHatch.get())->m_patternLines[0].angle, 1.25);
}

// A group list of an annotative hatch fills the data of the current scale
// with its loops and pattern (the hatch keeps its own) and is written from
// them; at the default scale the hatch's own are read and written.
TEST_F(HatchBoundaryObjectsTest, AGroupListOfAnAnnotativeHatchCarriesTheCurrentScale)
{
    WzSmartPtr<WzDbHatch> pHatch = storedHatch();
    WzDbHatchLoop own;
    own.m_loopType = WzDbHatchLoop::kPolyline;
    own.m_hasGeometry = true;
    own.m_closed = true;
    for (const WzGePoint2d& v : {WzGePoint2d(0, 0), WzGePoint2d(1, 0), WzGePoint2d(1, 1)}) own.m_vertices.append(v);
    hrec(pHatch.get())->m_loops = {own};
    const auto* pAnnotative = static_cast<const WzDbAnnotativeObjectPE*>(wzAnnotativeEntityPE());
    ASSERT_EQ(pAnnotative->setAnnotative(pHatch.get(), true), eOk);
    ASSERT_EQ(queryObjectContextInterface(pHatch.get())->addContext(pHatch.get(), scale(u"1:4").get()), eOk);
    m_pDb->setCANNOSCALE(scale(u"1:4").get());
    ASSERT_TRUE(pHatch->isAnnotative());

    WzDxfGroupFiler f;
    f.setDatabase(m_pDb.get());
    f.setFileVersion(33);
    f.setKind(WzDbFiler::BagFiler);
    f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbEntity")));
    f.append(WzResBuf::newStringBuffer(8, WzString(u"0")));
    f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbHatch")));
    f.append(WzResBuf::newStringBuffer(2, WzString(u"USER")));
    f.append(WzResBuf::newInt16Buffer(71, 0));
    f.append(WzResBuf::newInt32Buffer(91, 1));
    f.append(WzResBuf::newInt32Buffer(92, 1));
    f.append(WzResBuf::newInt32Buffer(93, 1));
    f.append(WzResBuf::newInt16Buffer(72, 1));
    f.append(WzResBuf::newPointBuffer(10, 5.0, 6.0, 0.0));
    f.append(WzResBuf::newPointBuffer(11, 7.0, 8.0, 0.0));
    f.append(WzResBuf::newInt32Buffer(97, 0));
    f.append(WzResBuf::newInt16Buffer(78, 1));
    for (int code : {53, 43, 44, 45, 46}) f.append(WzResBuf::newDoubleBuffer(code, code == 46 ? 3.0 : 0.0));
    f.append(WzResBuf::newInt16Buffer(79, 0));
    // The fields alone: a whole bag would carry the hatch's extended data
    // (its annotative mark among them) before them.
    ASSERT_EQ(pHatch->readDxfFields(&f), eOk);
    const WzDbContextDataList* pList = wzContextDataSet(pHatch.get())->findCollection(WzString(kWzAnnotationScalesCollection));
    const WzDbHatchScaleContextData* pQuarter = nullptr;
    for (std::size_t i = 0; i < pList->size(); ++i)
        if (!pList->entry(i).m_pData->isDefault())
            pQuarter = dynamic_cast<const WzDbHatchScaleContextData*>(pList->entry(i).m_pData.get());
    ASSERT_TRUE(pQuarter);
    const auto* q = static_cast<const WzDbHatchScaleContextDataImpl*>(WzDbObjectImpl::getImpl(pQuarter));
    ASSERT_EQ(q->m_loops.size(), 1u);
    expectNear(q->m_loops[0].m_edges[0].m_end, WzGePoint2d(7, 8));
    ASSERT_EQ(q->m_patternLines.size(), 1u);
    EXPECT_EQ(q->m_patternLines[0].offset.y, 3.0);
    ASSERT_EQ(hrec(pHatch.get())->m_loops.size(), 1u);
    EXPECT_TRUE(hrec(pHatch.get())->m_loops[0].isPolyline());

    // Written from the scale's data.
    WzDxfGroupFiler out;
    out.setDatabase(m_pDb.get());
    out.setFileVersion(33);
    out.setKind(WzDbFiler::BagFiler);
    pHatch->writeDxfFields(&out);
    bool edgeWritten = false;
    for (const WzResBufPtr& pItem : out.groups())
    {
        double x = 0.0, y = 0.0, z = 0.0;
        if (pItem->typeCode() != 11) continue;
        pItem->point3dValue(x, y, z);
        edgeWritten = edgeWritten || (x == 7.0 && y == 8.0);
    }
    EXPECT_TRUE(edgeWritten);
}

// After an append from objects every scale's data gets one loop per hatch
// loop: a loop flagged kAnnotative made again from its objects, the others
// without geometry (they stand for the hatch's own). A hatch records no
// proxy picture of itself.
TEST_F(HatchBoundaryObjectsTest, EveryScaleGetsItsLoopsAfterAnAppend)
{
    WzSmartPtr<WzDbHatch> pHatch = storedHatch();
    const auto* pAnnotative = static_cast<const WzDbAnnotativeObjectPE*>(wzAnnotativeEntityPE());
    ASSERT_EQ(pAnnotative->setAnnotative(pHatch.get(), true), eOk);
    ASSERT_EQ(queryObjectContextInterface(pHatch.get())->addContext(pHatch.get(), scale(u"1:4").get()), eOk);
    pHatch->appendLoop(WzDbHatchLoop::kExternal, ids({line(0, 0, 2, 0), line(2, 0, 0, 0)}));
    pHatch->appendLoop(WzDbHatchLoop::kAnnotative, ids({line(5, 5, 6, 6)}));
    const WzDbContextDataList* pList = wzContextDataSet(pHatch.get())->findCollection(WzString(kWzAnnotationScalesCollection));
    ASSERT_EQ(pList->size(), 2u);
    for (std::size_t i = 0; i < pList->size(); ++i)
    {
        const auto* q = static_cast<const WzDbHatchScaleContextDataImpl*>(WzDbObjectImpl::getImpl(pList->entry(i).m_pData.get()));
        ASSERT_EQ(q->m_loops.size(), 2u);
        EXPECT_EQ(q->m_loops[0].m_loopType, WzDbHatchLoop::kExternal);
        EXPECT_FALSE(q->m_loops[0].m_hasGeometry);
        EXPECT_EQ(q->m_loops[1].m_loopType, WzDbHatchLoop::kAnnotative);
        ASSERT_EQ(q->m_loops[1].m_edges.size(), 1u);
        expectNear(q->m_loops[1].m_edges[0].m_end, WzGePoint2d(6, 6));
    }
    WzArray<std::uint8_t> picture;
    hrec(pHatch.get())->makeProxyGraphics(pHatch.get(), picture, 33);
    EXPECT_TRUE(picture.isEmpty());
}

// Dashes named by markers: 5 for a solid fill, 28 outside 1 to the dash
// count, 189 for a face; the dash as a world line through the hatch plane.
TEST_F(HatchBoundaryObjectsTest, MarkersNameDashesAndGiveThemAsLines)
{
    WzSmartPtr<WzDbHatch> pHatch = storedHatch();
    WzDbHatchImpl* r = hrec(pHatch.get());
    r->m_normal = WzGeVector3d(0, 1, 0);
    r->m_elevation = 2.0;
    r->m_strokeStarts.append(WzGePoint2d(1, 0));
    r->m_strokeEnds.append(WzGePoint2d(3, 0));
    r->m_strokesValid = true;
    WzArray<std::int64_t> markers;
    auto path = [&](int kind, std::int64_t index) { return WzDbSubentityPath(pHatch->objectId(), WzDbSubentityId(kind, index)); };
    EXPECT_EQ(pHatch->getGsMarkersAtSubentPath(path(WzDbSubentityId::kEdge, 0), markers), eInvalidIndex);
    EXPECT_EQ(pHatch->getGsMarkersAtSubentPath(path(WzDbSubentityId::kEdge, 2), markers), eInvalidIndex);
    EXPECT_EQ(pHatch->getGsMarkersAtSubentPath(path(WzDbSubentityId::kFace, 1), markers), eWrongSubentityType);
    ASSERT_EQ(pHatch->getGsMarkersAtSubentPath(path(WzDbSubentityId::kEdge, 1), markers), eOk);
    ASSERT_EQ(markers.length(), 1u);
    EXPECT_EQ(markers[0], 1);

    const WzSmartPtr<WzDbEntity> pDash = pHatch->getSubentity(path(WzDbSubentityId::kEdge, 1));
    const auto* pLine = dynamic_cast<const WzDbLine*>(pDash.get());
    ASSERT_TRUE(pLine);
    const WzGeMatrix3d toWorld = WzGeMatrix3d::planeToWorld(WzGeVector3d(0, 1, 0)) *
                                 WzGeMatrix3d::translation(WzGeVector3d(0, 0, 2));
    EXPECT_TRUE(pLine->startPoint().isEqualTo(WzGePoint3d(1, 0, 0).transformBy(toWorld)));
    EXPECT_TRUE(pLine->endPoint().isEqualTo(WzGePoint3d(3, 0, 0).transformBy(toWorld)));
    EXPECT_FALSE(pHatch->getSubentity(path(WzDbSubentityId::kEdge, 2)));
    WzGeMatrix3d ecs;
    pHatch->getEcs(ecs);
    EXPECT_TRUE(ecs.isEqualTo(WzGeMatrix3d::planeToWorld(WzGeVector3d(0, 1, 0))));

    r->m_solidFill = 1;
    EXPECT_EQ(pHatch->getGsMarkersAtSubentPath(path(WzDbSubentityId::kEdge, 1), markers), eInvalidInput);
    EXPECT_FALSE(pHatch->getSubentity(path(WzDbSubentityId::kEdge, 1)));
}

// The hatch settings of the database defaults: HPLAYER "." keeps the
// current layer, a layer it names that does not exist is made; HPCOLOR
// replaces the current colour.
TEST_F(HatchBoundaryObjectsTest, DatabaseDefaultsTakeTheHatchSettings)
{
    WzSmartPtr<WzDbHatch> pKept = WzDbHatch::createObject();
    pKept->applyDatabaseDefaults(m_pDb.get());
    EXPECT_EQ(pKept->layerId(), m_pDb->getCLAYER());

    m_pDb->setHPLAYER(WzString(u"HATCHING"));
    WzCmColor red;
    red.setColorIndex(1);
    m_pDb->setHPCOLOR(red);
    WzSmartPtr<WzDbHatch> pMoved = WzDbHatch::createObject();
    pMoved->applyDatabaseDefaults(m_pDb.get());
    EXPECT_EQ(pMoved->layerName(), WzString(u"HATCHING"));
    EXPECT_EQ(pMoved->colorIndex(), 1);
}

// A copy by a matrix that is no similarity carries its arcs as ellipses.
TEST_F(HatchBoundaryObjectsTest, ATransformedCopyStretchesItsArcs)
{
    WzSmartPtr<WzDbHatch> pHatch = storedHatch();
    WzDbHatchLoop loop;
    loop.m_loopType = WzDbHatchLoop::kExternal;
    loop.m_hasGeometry = true;
    loop.m_edges.push_back(arcEdge(0, 0, 1, 0, 2 * kBoundaryTestPi, true));
    hrec(pHatch.get())->m_loops.push_back(loop);
    WzGeMatrix3d stretch;
    stretch(0, 0) = 3.0;
    WzDbEntityPtr pCopy;
    ASSERT_EQ(pHatch->getTransformedCopy(stretch, pCopy), eOk);
    const WzDbHatchEdge& e = hrec(checkedCast<WzDbHatch>(pCopy.get()).get())->m_loops[0].m_edges[0];
    EXPECT_EQ(e.m_type, WzDbHatchEdge::kEllipticalArc);
    EXPECT_NEAR(e.m_majorAxis.length(), 3.0, 1e-12);
    EXPECT_NEAR(e.m_radius, 1.0 / 3.0, 1e-12);
}

// A call that fails changes nothing: an annotative hatch whose per-scale
// loops cannot be made again (a boundary object erased) keeps its loops and
// its data, becomes no reactor of the new objects, and the database keeps
// its TILEMODE and annotation scale.
TEST_F(HatchBoundaryObjectsTest, AFailedAppendLeavesTheHatchAndItsObjects)
{
    const WzDbObjectId a = line(0, 0, 2, 0);
    WzSmartPtr<WzDbHatch> pHatch = storedHatch();
    const auto* pAnnotative = static_cast<const WzDbAnnotativeObjectPE*>(wzAnnotativeEntityPE());
    ASSERT_EQ(pAnnotative->setAnnotative(pHatch.get(), true), eOk);
    ASSERT_EQ(queryObjectContextInterface(pHatch.get())->addContext(pHatch.get(), scale(u"1:4").get()), eOk);
    const WzDbObjectId gone = line(5, 5, 6, 6);
    pHatch->appendLoop(WzDbHatchLoop::kAnnotative, ids({gone}));
    ASSERT_EQ(gone.openOrThrow(WzDb::kForWrite)->erase(), eOk);
    ASSERT_EQ(m_pDb->setTILEMODE(false), eOk);
    const WzDbAnnotationScalePtr pBefore = m_pDb->currentAnnotationScale();
    ASSERT_TRUE(pBefore);
    EXPECT_NE(thrownCode([&] { pHatch->appendLoop(WzDbHatchLoop::kExternal, ids({a})); }), eOk);
    EXPECT_EQ(pHatch->numLoops(), 1u);
    EXPECT_FALSE(a.openOrThrow(WzDb::kForRead)->hasPersistentReactor(pHatch->objectId()));
    const WzDbContextDataList* pList = wzContextDataSet(pHatch.get())->findCollection(WzString(kWzAnnotationScalesCollection));
    for (std::size_t i = 0; i < pList->size(); ++i)
        EXPECT_EQ(static_cast<const WzDbHatchScaleContextDataImpl*>(WzDbObjectImpl::getImpl(pList->entry(i).m_pData.get()))
                      ->m_loops.size(),
                  1u);
    EXPECT_FALSE(m_pDb->getTILEMODE());
    EXPECT_EQ(m_pDb->currentAnnotationScale()->name(), pBefore->name());
}

// A hatch given as its own boundary is refused: it would listen to itself
// and be drawn from its own pattern.
TEST_F(HatchBoundaryObjectsTest, AHatchIsNoBoundaryOfItself)
{
    WzSmartPtr<WzDbHatch> pHatch = storedHatch();
    pHatch->appendLoop(WzDbHatchLoop::kExternal, ids({line(0, 0, 4, 0), line(4, 0, 4, 4), line(4, 4, 0, 0)}));
    EXPECT_EQ(thrownCode([&] { pHatch->appendLoop(WzDbHatchLoop::kExternal, ids({pHatch->objectId()})); }),
              eInvalidInput);
    EXPECT_EQ(pHatch->numLoops(), 1u);
    EXPECT_FALSE(pHatch->hasPersistentReactor(pHatch->objectId()));
}

// A turned text gets its box along the text: sides along and across its
// direction, every corner of the text inside by a third of its height.
TEST_F(HatchBoundaryObjectsTest, ATurnedTextGetsItsBoxAlongTheText)
{
    const double turn = 0.5;
    const WzDbObjectId label = entity<WzDbText>([&](WzDbText* p) {
        p->setPosition(WzGePoint3d(7, -3, 0));
        p->setHeight(2.0);
        p->setRotation(turn);
        p->setTextString(WzString(u"ABC"));
    });
    WzArray<WzGePoint3d> corners;
    checkedCast<WzDbText>(label.openOrThrow(WzDb::kForRead).get())->getBoundingPoints(corners);
    ASSERT_EQ(corners.length(), 4u);
    WzSmartPtr<WzDbHatch> pHatch = storedHatch();
    pHatch->appendLoop(WzDbHatchLoop::kExternal, ids({label}));
    const std::vector<WzDbHatchEdge>& box = hrec(pHatch.get())->m_loops[0].m_edges;
    ASSERT_EQ(box.size(), 4u);
    const WzGeVector2d along(std::cos(turn), std::sin(turn)), across(-std::sin(turn), std::cos(turn));
    for (std::size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const WzGeVector2d side = box[i].m_end - box[i].m_start;
        EXPECT_NEAR(side.x * (i % 2 ? across : along).x + side.y * (i % 2 ? across : along).y, 0.0, 1e-9);
        expectNear(box[i].m_end, box[(i + 1) % 4].m_start);
    }
    // In the text's frame the box runs from (x0 - m, y0 - m) to (x1 + m, y1 + m).
    const WzGePoint2d origin = box[0].m_start;
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (const WzGePoint3d& c : corners)
    {
        const WzGeVector2d d(c.x - origin.x, c.y - origin.y);
        const double u = d.x * along.x + d.y * along.y, v = d.x * across.x + d.y * across.y;
        lo[0] = std::min(lo[0], u), lo[1] = std::min(lo[1], v);
        hi[0] = std::max(hi[0], u), hi[1] = std::max(hi[1], v);
    }
    EXPECT_NEAR(lo[0], 2.0 / 3.0, 1e-9);
    EXPECT_NEAR(lo[1], 2.0 / 3.0, 1e-9);
    EXPECT_NEAR((box[2].m_start - origin).length(), std::hypot(hi[0] + 2.0 / 3.0, hi[1] + 2.0 / 3.0), 1e-9);
}

// Arcs and ellipses, also with a reversed or tilted normal, give edges
// that run through the entity's own points seen along the hatch normal.
TEST_F(HatchBoundaryObjectsTest, ArcsAndEllipsesFollowTheirEntities)
{
    const WzGeVector3d tilted = WzGeVector3d(0.3, -0.2, 1.0).normal();
    const WzDbObjectId curves[] = {
        entity<WzDbArc>([](WzDbArc* p) {
            p->setCenter(WzGePoint3d(2, 1, 0));
            p->setRadius(3.0);
            p->setNormal(WzGeVector3d(0, 0, -1));
            p->setStartAngle(0.4);
            p->setEndAngle(2.0);
        }),
        entity<WzDbArc>([&](WzDbArc* p) {
            p->setCenter(WzGePoint3d(-1, 4, 2));
            p->setRadius(1.5);
            p->setNormal(tilted);
            p->setStartAngle(5.5);
            p->setEndAngle(1.0);
        }),
        entity<WzDbEllipse>([](WzDbEllipse* p) {
            p->set(WzGePoint3d(4, -2, 0), WzGeVector3d(0, 0, -1), WzGeVector3d(2, 2, 0), 0.3, 0.5, 4.0);
        }),
        entity<WzDbEllipse>([&](WzDbEllipse* p) {
            const WzGeVector3d major = tilted.perpVector().normal() * 2.5;
            p->set(WzGePoint3d(1, 1, 1), tilted, major, 0.6, 5.0, 2.0);
        }),
    };
    for (std::size_t k = 0; k < std::size(curves); ++k)
    {
        SCOPED_TRACE(k);
        WzSmartPtr<WzDbHatch> pHatch = storedHatch();
        pHatch->appendLoop(WzDbHatchLoop::kExternal, ids({curves[k]}));
        const std::vector<WzDbHatchEdge>& edges = hrec(pHatch.get())->m_loops[0].m_edges;
        ASSERT_EQ(edges.size(), 1u);
        const WzDbObjectPtr pObject = curves[k].openOrThrow(WzDb::kForRead);
        const auto* pCurve = checkedCast<WzDbCurve>(pObject.get()).get();
        double t0 = 0.0, t1 = 0.0;
        ASSERT_EQ(pCurve->getStartParam(t0), eOk);
        ASSERT_EQ(pCurve->getEndParam(t1), eOk);
        if (t1 < t0) t1 += 2 * kBoundaryTestPi;
        for (double f : {0.0, 0.3, 0.5, 1.0})
        {
            WzGePoint3d q;
            ASSERT_EQ(pCurve->getPointAtParam(t0 + (t1 - t0) * f, q), eOk);
            expectNear(edgePoint(edges[0], f), WzGePoint2d(q.x, q.y), 1e-9);
        }
    }
}

// Every changing call refuses a hatch opened for read, as the setters do,
// and leaves it and its boundary objects as they were.
TEST_F(HatchBoundaryObjectsTest, AHatchOpenForReadTakesNoLoopAndKeepsItsAssociation)
{
    const WzDbObjectId a = line(0, 0, 2, 0);
    WzDbObjectId id;
    {
        WzSmartPtr<WzDbHatch> pHatch = storedHatch();
        pHatch->appendLoop(WzDbHatchLoop::kExternal, ids({line(0, 0, 4, 0), line(4, 0, 0, 0)}));
        id = pHatch->objectId();
    }
    WzDbObjectPtr pRead = id.open(WzDb::kForRead);
    auto* pHatch = static_cast<WzDbHatch*>(pRead.get());
    ASSERT_TRUE(pHatch->associative());
    EXPECT_EQ(thrownCode([&] { pHatch->appendLoop(WzDbHatchLoop::kExternal, ids({a})); }), eNotOpenedForWrite);
    EXPECT_EQ(thrownCode([&] { pHatch->appendLoop(WzDbHatchLoop::kExternal, WzDbObjectIdArray()); }),
              eNotOpenedForWrite);
    EXPECT_EQ(thrownCode([&] { pHatch->setAssociative(false); }), eNotOpenedForWrite);
    EXPECT_EQ(pHatch->numLoops(), 1u);
    EXPECT_TRUE(pHatch->associative());
    EXPECT_EQ(hrec(pHatch)->m_loops[0].m_sourceIds.length(), 2u);
    EXPECT_FALSE(a.openOrThrow(WzDb::kForRead)->hasPersistentReactor(id));
}

// A circle seen edge on projects to a line of no width: a degenerate
// ellipse (147), and the hatch keeps its loops.
TEST_F(HatchBoundaryObjectsTest, ACircleSeenEdgeOnIsDegenerate)
{
    WzSmartPtr<WzDbHatch> pHatch = storedHatch();
    const WzDbObjectId edgeOn = circle(WzGePoint3d(1, 2, 0), 3.0, WzGeVector3d(1, 0, 0));
    EXPECT_EQ(thrownCode([&] { pHatch->appendLoop(WzDbHatchLoop::kExternal, ids({edgeOn})); }), eDegenerateGeometry);
    EXPECT_EQ(pHatch->numLoops(), 0u);
    EXPECT_FALSE(edgeOn.openOrThrow(WzDb::kForRead)->hasPersistentReactor(pHatch->objectId()));
}

// The frames and curves of splines, multiline texts, images, wipeouts and
// 3D faces, seen along the hatch normal (Z): their points with z dropped.
TEST_F(HatchBoundaryObjectsTest, SplinesTextsImagesAndFacesGiveTheirOutlines)
{
    WzSmartPtr<WzDbHatch> pHatch = storedHatch();
    auto loop = [&](const WzDbObjectId& id) -> const std::vector<WzDbHatchEdge>& {
        pHatch->appendLoop(WzDbHatchLoop::kExternal, ids({id}));
        return hrec(pHatch.get())->m_loops.back().m_edges;
    };
    // Consecutive lines through the points, as the plane sees them.
    auto expectLines = [](const std::vector<WzDbHatchEdge>& edges, std::initializer_list<WzGePoint2d> through) {
        const std::vector<WzGePoint2d> p(through);
        ASSERT_EQ(edges.size() + 1, p.size());
        for (std::size_t i = 0; i < edges.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(edges[i].m_type, WzDbHatchEdge::kLine);
            expectNear(edges[i].m_start, p[i]);
            expectNear(edges[i].m_end, p[i + 1]);
        }
    };

    {
        SCOPED_TRACE("rational spline rising out of the plane");
        const WzGePoint3d points[] = {{0, 0, 0}, {1, 2, 1}, {3, 3, 2}, {4, 0, 3}};
        const WzDbObjectId id = entity<WzDbSpline>([&](WzDbSpline* p) {
            WzArray<WzGePoint3d> control;
            for (const WzGePoint3d& q : points) control.append(q);
            WzArray<double> knots, weights;
            for (double k : {0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0}) knots.append(k);
            for (double w : {1.0, 2.0, 2.0, 1.0}) weights.append(w);
            p->setNurbsData(3, true, false, false, control, knots, weights, 0.0);
        });
        const std::vector<WzDbHatchEdge>& edges = loop(id);
        ASSERT_EQ(edges.size(), 1u);
        const WzDbHatchEdge& e = edges[0];
        EXPECT_EQ(e.m_type, WzDbHatchEdge::kSpline);
        EXPECT_EQ(e.m_degree, 3);
        EXPECT_TRUE(e.m_rational);
        EXPECT_FALSE(e.m_periodic);
        ASSERT_EQ(e.m_controlPoints.length(), 4u);
        for (std::uint32_t i = 0; i < 4; ++i) expectNear(e.m_controlPoints[i], WzGePoint2d(points[i].x, points[i].y));
        ASSERT_EQ(e.m_knots.length(), 8u);
        EXPECT_DOUBLE_EQ(e.m_knots[3], 0.0);
        EXPECT_DOUBLE_EQ(e.m_knots[4], 1.0);
        ASSERT_EQ(e.m_weights.length(), 4u);
        EXPECT_DOUBLE_EQ(e.m_weights[1], 2.0);
    }
    {
        SCOPED_TRACE("multiline text: its text a quarter of the height out, round the left side last");
        const WzDbObjectId id = entity<WzDbMText>([](WzDbMText* p) {
            p->setLocation(WzGePoint3d(5, 5, 0));
            p->setTextHeight(2.0);
            p->setWidth(20.0);
            p->setContents(WzString(u"AB"));
        });
        WzArray<WzGePoint3d> tight;  // top left, top right, bottom left, bottom right
        checkedCast<WzDbMText>(id.openOrThrow(WzDb::kForRead).get())->getActualBoundingPoints(tight);
        ASSERT_EQ(tight.length(), 4u);
        const double m = 0.5;
        const WzGePoint2d topLeft(tight[0].x - m, tight[0].y + m), topRight(tight[1].x + m, tight[1].y + m);
        const WzGePoint2d bottomLeft(tight[2].x - m, tight[2].y - m), bottomRight(tight[3].x + m, tight[3].y - m);
        expectLines(loop(id), {topLeft, topRight, bottomRight, bottomLeft, topLeft});
        EXPECT_TRUE(hrec(pHatch.get())->m_loops.back().m_loopType & WzDbHatchLoop::kTextbox);
    }
    {
        SCOPED_TRACE("raster image: its frame from origin, u and v");
        const WzDbObjectId id = entity<WzDbRasterImage>([](WzDbRasterImage* p) {
            auto* pImpl = static_cast<WzDbRasterImageImpl*>(WzDbObjectImpl::getImpl(p));
            pImpl->m_imageSize[0] = 100.0;
            pImpl->m_imageSize[1] = 50.0;
            ASSERT_TRUE(p->setOrientation(WzGePoint3d(1, 1, 0), WzGeVector3d(4, 0, 2), WzGeVector3d(0, 3, 0)));
        });
        expectLines(loop(id), {{1, 1}, {5, 1}, {5, 4}, {1, 4}, {1, 1}});
    }
    {
        SCOPED_TRACE("wipeout: its boundary as given, not closed by the hatch");
        const WzDbObjectId id = entity<WzDbWipeout>([](WzDbWipeout* p) {
            WzArray<WzGePoint3d> points;
            for (const WzGePoint3d& q : {WzGePoint3d(1, 1, 2), WzGePoint3d(5, 1, 2), WzGePoint3d(5, 4, 2)})
                points.append(q);
            p->setFrom(points);
            p->setDisplayOption(WzDbRasterImage::kClip, true);
        });
        expectLines(loop(id), {{1, 1}, {5, 1}, {5, 4}});
    }
    {
        SCOPED_TRACE("3D face: vertex 0 to 1, 1 to 2, 2 to 3, 3 to 0");
        const WzDbObjectId id = entity<WzDbFace>([](WzDbFace* p) {
            const WzGePoint3d corners[] = {{0, 0, 0}, {4, 0, 1}, {4, 3, 2}, {0, 3, 3}};
            for (std::uint16_t i = 0; i < 4; ++i) ASSERT_EQ(p->setVertexAt(i, corners[i]), eOk);
        });
        expectLines(loop(id), {{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}});
    }
}

// Stands in for the drawing's explode: a transformed copy of each entity of
// the reference's block.
class BlockCopyCollector : public WzGiDrawObjectForExplode
{
public:
    WzResult explodeEntity(WzGiDrawable* pDrawable, WzArray<WzRxObjectPtr>& entities) override
    {
        auto* pReference = dynamic_cast<WzDbBlockReference*>(pDrawable);
        if (!pReference) return eCanNotExplodeEntity;
        const WzDbObjectPtr pBlockObject = pReference->blockTableRecord().openOrThrow();
        const auto pBlock = checkedCast<WzDbBlockTableRecord>(pBlockObject.get());
        for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
        {
            const WzDbObjectPtr pObject = it->entity(WzDb::kForRead, false);
            WzSmartPtr<WzDbEntity> pCopy;
            if (checkedCast<WzDbEntity>(pObject.get())->getTransformedCopy(pReference->blockTransform(), pCopy) == eOk)
                entities.append(WzRxObjectPtr(pCopy.get()));
        }
        return entities.isEmpty() ? eCanNotExplodeEntity : eOk;
    }
    static std::unique_ptr<WzGiDrawObjectForExplode> make(Kind, WzRxObject*, double)
    {
        return std::unique_ptr<WzGiDrawObjectForExplode>(new BlockCopyCollector());
    }
};

class HatchBoundaryBlocksTest : public blockref_drawing_test::BlockRefDrawingTest
{
protected:
    void SetUp() override
    {
        BlockRefDrawingTest::SetUp();
        m_savedFactory = WzGiDrawObjectForExplode::factory();
        WzGiDrawObjectForExplode::setFactory(&BlockCopyCollector::make);
    }
    void TearDown() override
    {
        WzGiDrawObjectForExplode::setFactory(m_savedFactory);
        BlockRefDrawingTest::TearDown();
    }
    WzGiDrawObjectForExplode::Factory m_savedFactory = nullptr;
};

// A block reference gives its block's geometry (attribute definitions give
// nothing) and a text box per attribute; a reference inside its own block
// gives nothing more, so the conversion ends.
TEST_F(HatchBoundaryBlocksTest, ABlockGivesItsGeometryAndItsAttributesOnce)
{
    const WzDbObjectId block = addBlock(u"Tag", WzGePoint3d::kOrigin, false);
    auto append = [&](WzDbEntity* pEntity) {
        WzDbObjectPtr pObject = block.openOrThrow(WzDb::kForWrite);
        checkedCast<WzDbBlockTableRecord>(pObject.get())->appendEntity(pEntity);
    };
    {
        const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
        pLine->setStartPoint(WzGePoint3d(0, 0, 0));
        pLine->setEndPoint(WzGePoint3d(2, 0, 0));
        append(pLine.get());
        const WzSmartPtr<WzDbAttributeDefinition> pDefinition = WzDbAttributeDefinition::createObject();
        pDefinition->setTag(WzString(u"T"));
        pDefinition->setHeight(1.0);
        append(pDefinition.get());
        const WzDbBlockReferencePtr pInner = WzDbBlockReference::createObject();
        pInner->setBlockTableRecord(block);
        pInner->setPosition(WzGePoint3d(50, 50, 0));
        append(pInner.get());
    }
    WzDbObjectId referenceId;
    {
        const WzDbBlockReferencePtr p = newReference(block);
        p->setPosition(WzGePoint3d(10, 0, 0));
        const WzSmartPtr<WzDbAttribute> pAttribute = WzDbAttribute::createObject();
        pAttribute->setTextString(WzString(u"ID"));
        pAttribute->setPosition(WzGePoint3d(20, 5, 0));
        pAttribute->setHeight(1.5);
        p->appendAttribute(pAttribute.get());
        referenceId = p->objectId();
    }
    WzDbObjectId hatchId;
    {
        const WzSmartPtr<WzDbHatch> pNew = WzDbHatch::createObject();
        hatchId = m_pDb->addObject(pNew.get(), m_pDb->modelSpaceBlockId());
    }
    const WzSmartPtr<WzDbHatch> pHatch = checkedCast<WzDbHatch>(hatchId.openOrThrow(WzDb::kForWrite).get());
    WzDbObjectIdArray list;
    list.append(referenceId);
    pHatch->appendLoop(WzDbHatchLoop::kExternal, list);
    const std::vector<WzDbHatchEdge>& edges = hrec(pHatch.get())->m_loops[0].m_edges;
    ASSERT_EQ(edges.size(), 5u);
    EXPECT_EQ(edges[0].m_type, WzDbHatchEdge::kLine);
    expectNear(edges[0].m_start, WzGePoint2d(10, 0));
    expectNear(edges[0].m_end, WzGePoint2d(12, 0));
    // The attribute's box starts a third of its height left of the text.
    EXPECT_NEAR(edges[1].m_start.x, 20.0 - 0.5, 1e-6);
    expectNear(edges[4].m_end, edges[1].m_start);
    // Block references are no text: the loop is no text box.
    EXPECT_EQ(hrec(pHatch.get())->m_loops[0].m_loopType, WzDbHatchLoop::kExternal);
}

// A chain of blocks each inserting the next one twice doubles its work at
// every step: 30 deep it would give 2^29 copies of the last block. The
// conversion stops at its budget of work with an error and changes nothing.
TEST_F(HatchBoundaryBlocksTest, ABlockChainThatDoublesAtEachStepIsRefused)
{
    constexpr int kDepth = 30;
    std::vector<WzDbObjectId> blocks;
    for (int i = 0; i < kDepth; ++i)
    {
        const char16_t name[] = {u'C', char16_t(u'A' + i % 26), char16_t(u'A' + i / 26), 0};
        blocks.push_back(addBlock(name, WzGePoint3d::kOrigin, false));
    }
    auto append = [&](const WzDbObjectId& block, WzDbEntity* pEntity) {
        WzDbObjectPtr pObject = block.openOrThrow(WzDb::kForWrite);
        checkedCast<WzDbBlockTableRecord>(pObject.get())->appendEntity(pEntity);
    };
    for (int i = 0; i + 1 < kDepth; ++i)
        for (double x : {0.0, 1.0})
        {
            const WzDbBlockReferencePtr pInner = WzDbBlockReference::createObject();
            pInner->setBlockTableRecord(blocks[i + 1]);
            pInner->setPosition(WzGePoint3d(x, 0, 0));
            append(blocks[i], pInner.get());
        }
    {
        // The last block: one polyline of many sides, so that the budget is
        // reached after a few copies of it.
        const WzSmartPtr<WzDbPolyline> pRing = WzDbPolyline::createObject();
        for (std::uint32_t k = 0; k < (1u << 17); ++k)
            pRing->addVertexAt(k, WzGePoint2d(std::cos(k * 1e-4), std::sin(k * 1e-4)));
        pRing->setClosed(true);
        append(blocks.back(), pRing.get());
    }
    const WzDbObjectId referenceId = newReference(blocks[0])->objectId();
    WzDbObjectId hatchId;
    {
        const WzSmartPtr<WzDbHatch> pNew = WzDbHatch::createObject();
        hatchId = m_pDb->addObject(pNew.get(), m_pDb->modelSpaceBlockId());
    }
    const WzSmartPtr<WzDbHatch> pHatch = checkedCast<WzDbHatch>(hatchId.openOrThrow(WzDb::kForWrite).get());
    WzDbObjectIdArray list;
    list.append(referenceId);
    EXPECT_EQ(thrownCode([&] { pHatch->appendLoop(WzDbHatchLoop::kExternal, list); }), eTooManyVertices);
    EXPECT_EQ(pHatch->numLoops(), 0u);
    EXPECT_FALSE(referenceId.openOrThrow(WzDb::kForRead)->hasPersistentReactor(hatchId));
}
} // namespace hatch_boundary_objects_test
