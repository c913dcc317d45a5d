// Hatch loops made from boundary entities: each entity gives curves in world
// coordinates, which are projected into the hatch plane and become the
// loop's edges; an associative hatch remembers the entities and listens to
// them as their persistent reactor.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "database/annotation/WzDbContextDataSet.h"
#include "database/annotation/WzDbHatchContextData.h"
#include "database/annotation/WzDbObjectContext.h"
#include "database/annotation/WzDbObjectContextData.h"
#include "database/annotation/WzDbObjectContextPE.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/blockref/WzDbOle2Frame.h"
#include "database/curves/WzDb2dPolyline.h"
#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbCircle.h"
#include "database/curves/WzDbEllipse.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPolyline.h"
#include "database/curves/WzDbSpline.h"
#include "database/dimensions/WzDbDimension.h"
#include "database/hatch/WzDbHatch.h"
#include "database/hatch/WzDbHatchBoundaryObjects.h"
#include "database/hatch/WzDbHatchEdgeCurves.h"
#include "database/hatch/WzDbHatchImpl.h"
#include "database/layouts/WzDbViewport.h"
#include "database/leaders/WzDbFcf.h"
#include "database/meshes/WzDbFace.h"
#include "database/mtext/WzDbMText.h"
#include "database/objectmodel/WzDbEvalWatcherPE.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/raster/WzDbRasterImage.h"
#include "database/raster/WzDbWipeout.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/text/WzDbAttribute.h"
#include "database/text/WzDbText.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/errors/WzError.h"

namespace
{
constexpr double kBoundaryTwoPi = 2.0 * std::numbers::pi;
// The global point and vector tolerance.
constexpr double kBoundaryTolerance = 1e-10;
// Nested explodes (blocks in blocks, anything that explodes into more) stop
// this deep; a block already being converted gives nothing.
constexpr int kMaxBoundaryDepth = 32;
// The work one loop conversion may do: entities visited plus curves made.
// Blocks that insert each other several times multiply it at every level,
// so the depth alone does not bound it.
constexpr std::size_t kMaxBoundaryWork = 1000000;

// A boundary curve in world coordinates. Circular arcs are kept as the
// elliptical arcs they equal (major axis along the reference direction), so
// that one projection serves both.
struct WorldCurve
{
    enum Kind
    {
        kLine,
        kArc,
        kSpline,
    };
    Kind kind = kLine;
    WzGePoint3d from, to;  // line
    WzGePoint3d centre;    // arc
    WzGeVector3d major, minor;
    double start = 0.0, end = 0.0;
    int degree = 0;  // spline
    bool rational = false, periodic = false;
    WzArray<double> knots, weights;
    WzArray<WzGePoint3d> points;
};
using WorldCurves = std::vector<WorldCurve>;

struct ConvertScope
{
    WzDbObjectIdArray blocks;
    int depth = 0;
    std::size_t visited = 0;     // entities converted so far
    std::size_t earlierEdges = 0; // edges of the loop's earlier boundary objects

    // Refuses the conversion once it has done more than its share of work.
    void charge(const WorldCurves& out) const
    {
        if (visited + earlierEdges + out.size() > kMaxBoundaryWork) throw WzError(eTooManyVertices);
    }
};

void addLine(WorldCurves& out, const WzGePoint3d& from, const WzGePoint3d& to)
{
    WorldCurve c;
    c.kind = WorldCurve::kLine;
    c.from = from;
    c.to = to;
    out.push_back(c);
}

// Segments between the points in order, and back to the first when asked.
void addChain(WorldCurves& out, const WzArray<WzGePoint3d>& points, bool close)
{
    const std::uint32_t n = points.length();
    for (std::uint32_t i = 0; i + 1 < n; ++i) addLine(out, points[i], points[i + 1]);
    if (close && n > 1) addLine(out, points[n - 1], points[0]);
}

// A circular arc counter-clockwise about the normal from the X axis of its
// plane (the world X axis carried by the arbitrary-axis matrix).
void addCircularArc(WorldCurves& out, const WzGePoint3d& centre, const WzGeVector3d& normal, double radius,
                    double start, double end)
{
    const WzGeVector3d n = normal.isZeroLength() ? WzGeVector3d(0.0, 0.0, 1.0) : normal.normal();
    const WzGeMatrix3d frame = WzGeMatrix3d::planeToWorld(n);
    WorldCurve c;
    c.kind = WorldCurve::kArc;
    c.centre = centre;
    c.major = WzGeVector3d(radius, 0.0, 0.0).transformBy(frame);
    c.minor = WzGeVector3d(0.0, radius, 0.0).transformBy(frame);
    c.start = start;
    c.end = end;
    out.push_back(c);
}

// The segment from a to b of a polyline plane (points of the plane) with
// the bulge: an arc when the bulge is not straight and the chord not
// shorter than the vector tolerance, otherwise a line.
void addPlaneSegment(WorldCurves& out, const WzGeMatrix3d& plane, const WzGePoint2d& a, const WzGePoint2d& b,
                     double bulge)
{
    const WzGePoint3d from = WzGePoint3d(a.x, a.y, 0.0).transformBy(plane);
    const WzGePoint3d to = WzGePoint3d(b.x, b.y, 0.0).transformBy(plane);
    const double chord = std::hypot(b.x - a.x, b.y - a.y);
    if (!std::isfinite(bulge) || std::fabs(bulge) <= 1e-10 || !(chord > kBoundaryTolerance))
    {
        addLine(out, from, to);
        return;
    }
    const WzDbHatchEdge arc = wzHatchBulgeEdge(a, b, bulge);
    // A clockwise edge counts its angles clockwise: its minor axis points
    // the other way.
    const double side = arc.m_ccw ? arc.m_radius : -arc.m_radius;
    WorldCurve c;
    c.kind = WorldCurve::kArc;
    c.centre = WzGePoint3d(arc.m_start.x, arc.m_start.y, 0.0).transformBy(plane);
    c.major = WzGeVector3d(arc.m_radius, 0.0, 0.0).transformBy(plane);
    c.minor = WzGeVector3d(0.0, side, 0.0).transformBy(plane);
    c.start = arc.m_startAngle;
    c.end = arc.m_endAngle;
    out.push_back(c);
}

WzGeMatrix3d polylinePlane(const WzGeVector3d& normal, double elevation)
{
    const WzGeVector3d n = normal.isZeroLength() ? WzGeVector3d(0.0, 0.0, 1.0) : normal.normal();
    return WzGeMatrix3d::planeToWorld(n) * WzGeMatrix3d::translation(WzGeVector3d(0.0, 0.0, elevation));
}

void addLightweightPolyline(WorldCurves& out, const WzDbPolyline* p)
{
    const std::uint32_t n = p->numVerts();
    if (n == 0) throw WzError(eDegenerateGeometry);
    const WzGeMatrix3d plane = polylinePlane(p->normal(), p->elevation());
    const bool wrap = p->isClosed() || n == 1;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        if (i + 1 == n && !wrap) break;
        WzGePoint2d a, b;
        p->getPointAt(i, a);
        p->getPointAt((i + 1) % n, b);
        addPlaneSegment(out, plane, a, b, p->getBulgeAt(i));
    }
}

void add2dPolyline(WorldCurves& out, const WzDb2dPolyline* p)
{
    WzArray<WzGePoint2d> points;
    WzArray<double> bulges;
    for (WzDbObjectIteratorPtr it = p->vertexIterator(); !it->done(); it->step())
    {
        const WzDbObjectPtr pObject = it->entity(WzDb::kForRead);
        const auto* pVertex = dynamic_cast<const WzDb2dVertex*>(pObject.get());
        // Spline frame points shape the curve but are not on it.
        if (!pVertex || pVertex->vertexType() == 1) continue;
        const WzGePoint3d q = pVertex->position();
        points.append(WzGePoint2d(q.x, q.y));
        bulges.append(pVertex->bulge());
    }
    const std::uint32_t n = points.length();
    if (n == 0) throw WzError(eDegenerateGeometry);
    const WzGeMatrix3d plane = polylinePlane(p->normal(), p->elevation());
    const std::uint32_t pairs = p->isClosed() ? n : n - 1;
    for (std::uint32_t i = 0; i < pairs; ++i)
    {
        const WzGePoint2d& a = points[i];
        const WzGePoint2d& b = points[(i + 1) % n];
        if (std::fabs(a.x - b.x) <= kBoundaryTolerance && std::fabs(a.y - b.y) <= kBoundaryTolerance) continue;
        addPlaneSegment(out, plane, a, b, bulges[i]);
    }
}

// The rectangle around a single-line text, widened by a third of its height
// and laid out in the text's own frame when it is turned or tilted.
void addTextBox(WorldCurves& out, const WzDbText* pText)
{
    WzArray<WzGePoint3d> corners;
    pText->getBoundingPoints(corners);
    if (corners.length() < 4) return;
    WzGePoint3d lo = corners[2], hi = corners[1];
    const WzGeVector3d n = pText->normal();
    const double rotation = pText->rotation();
    const bool framed = std::fabs(n.x) > kBoundaryTolerance || std::fabs(n.y) > kBoundaryTolerance ||
                        std::fabs(n.z - 1.0) > kBoundaryTolerance || std::fabs(rotation) > 1e-10;
    WzGeMatrix3d frame;
    if (framed)
    {
        const WzGePoint3d at = pText->position();
        frame = WzGeMatrix3d::translation(WzGeVector3d(at.x, at.y, at.z)) *
                WzGeMatrix3d::planeToWorld(n.isZeroLength() ? WzGeVector3d(0.0, 0.0, 1.0) : n.normal()) *
                WzGeMatrix3d::rotation(rotation, WzGeVector3d(0.0, 0.0, 1.0), WzGePoint3d(0.0, 0.0, 0.0));
        const WzGeMatrix3d back = frame.inverse();
        lo.transformBy(back);
        hi.transformBy(back);
    }
    const double m = pText->height() / 3.0;
    WzArray<WzGePoint3d> box;
    box.append(WzGePoint3d(lo.x - m, lo.y - m, lo.z));
    box.append(WzGePoint3d(lo.x - m, hi.y + m, hi.z));
    box.append(WzGePoint3d(hi.x + m, hi.y + m, hi.z));
    box.append(WzGePoint3d(hi.x + m, lo.y - m, hi.z));
    if (framed)
        for (std::uint32_t i = 0; i < box.length(); ++i) box[i].transformBy(frame);
    addChain(out, box, true);
}

// The laid-out text of a multiline text with a quarter of its height round
// it: top left, top right, bottom right, bottom left.
void addMTextBox(WorldCurves& out, const WzDbMText* pText)
{
    const double margin = pText->textHeight() / 4.0;
    WzArray<WzGePoint3d> p;
    pText->getActualBoundingPoints(p, margin, margin);
    if (p.length() < 4) return;
    addLine(out, p[0], p[1]);
    addLine(out, p[1], p[3]);
    addLine(out, p[3], p[2]);
    addLine(out, p[2], p[0]);
}

bool convertEntity(const WzDbEntity* pEntity, WorldCurves& out, ConvertScope& scope);
bool convertOne(const WzDbEntity* pEntity, WorldCurves& out, ConvertScope& scope);

// The pieces an entity explodes into, each converted by the same rules;
// false when the explode gave none.
bool convertExploded(const WzDbEntity* pEntity, WorldCurves& out, ConvertScope& scope, bool skipAttributeDefinitions)
{
    if (scope.depth >= kMaxBoundaryDepth) return false;
    WzArray<WzRxObjectPtr> pieces;
    if (pEntity->explode(pieces) != eOk || pieces.isEmpty()) return false;
    ++scope.depth;
    for (std::uint32_t i = 0; i < pieces.length(); ++i)
    {
        const auto* pPiece = dynamic_cast<const WzDbEntity*>(pieces[i].get());
        if (!pPiece) continue;
        if (skipAttributeDefinitions && dynamic_cast<const WzDbAttributeDefinition*>(pPiece)) continue;
        convertEntity(pPiece, out, scope);
    }
    --scope.depth;
    return true;
}

bool convertEntity(const WzDbEntity* pEntity, WorldCurves& out, ConvertScope& scope)
{
    ++scope.visited;
    scope.charge(out);
    const bool converted = convertOne(pEntity, out, scope);
    scope.charge(out);
    return converted;
}

bool convertOne(const WzDbEntity* pEntity, WorldCurves& out, ConvertScope& scope)
{
    const std::size_t before = out.size();
    if (const auto* p = dynamic_cast<const WzDbLine*>(pEntity))
        addLine(out, p->startPoint(), p->endPoint());
    else if (const auto* p = dynamic_cast<const WzDbArc*>(pEntity))
    {
        double end = p->endAngle();
        if (end < p->startAngle()) end += kBoundaryTwoPi;
        addCircularArc(out, p->center(), p->normal(), p->radius(), p->startAngle(), end);
    }
    else if (const auto* p = dynamic_cast<const WzDbCircle*>(pEntity))
        addCircularArc(out, p->center(), p->normal(), p->radius(), 0.0, kBoundaryTwoPi);
    else if (const auto* p = dynamic_cast<const WzDbEllipse*>(pEntity))
    {
        WorldCurve c;
        c.kind = WorldCurve::kArc;
        c.centre = p->center();
        c.major = p->majorAxis();
        c.minor = p->minorAxis();
        if (p->getStartParam(c.start) != eOk || p->getEndParam(c.end) != eOk) throw WzError(eInvalidInput);
        if (c.end < c.start) c.end += kBoundaryTwoPi;
        out.push_back(c);
    }
    else if (const auto* p = dynamic_cast<const WzDbSpline*>(pEntity))
    {
        WorldCurve c;
        c.kind = WorldCurve::kSpline;
        bool closed = false;
        double pointTolerance = 0.0, knotTolerance = 0.0;
        p->getNurbsData(c.degree, c.rational, closed, c.periodic, c.points, c.knots, c.weights, pointTolerance,
                        knotTolerance);
        out.push_back(c);
    }
    else if (const auto* p = dynamic_cast<const WzDbText*>(pEntity))
        addTextBox(out, p);
    else if (const auto* p = dynamic_cast<const WzDbMText*>(pEntity))
        addMTextBox(out, p);
    else if (const auto* p = dynamic_cast<const WzDbPolyline*>(pEntity))
        addLightweightPolyline(out, p);
    else if (const auto* p = dynamic_cast<const WzDb2dPolyline*>(pEntity))
        add2dPolyline(out, p);
    else if (const auto* p = dynamic_cast<const WzDbViewport*>(pEntity))
    {
        const WzGePoint3d c = p->centerPoint();
        const double w = p->width() / 2.0, h = p->height() / 2.0;
        WzArray<WzGePoint3d> box;
        box.append(WzGePoint3d(c.x - w, c.y - h, 0.0));
        box.append(WzGePoint3d(c.x - w, c.y + h, 0.0));
        box.append(WzGePoint3d(c.x + w, c.y + h, 0.0));
        box.append(WzGePoint3d(c.x + w, c.y - h, 0.0));
        addChain(out, box, true);
    }
    else if (const auto* p = dynamic_cast<const WzDbWipeout*>(pEntity))
    {
        WzArray<WzGePoint3d> boundary;
        p->worldBoundary(boundary);
        addChain(out, boundary, false);
    }
    else if (const auto* p = dynamic_cast<const WzDbRasterImage*>(pEntity))
    {
        WzGePoint3d origin;
        WzGeVector3d u, v;
        p->getOrientation(origin, u, v);
        WzArray<WzGePoint3d> frame;
        frame.append(origin);
        frame.append(origin + u);
        frame.append(origin + u + v);
        frame.append(origin + v);
        addChain(out, frame, true);
    }
    else if (const auto* p = dynamic_cast<const WzDbFcf*>(pEntity))
    {
        WzArray<WzGePoint3d> frame;
        try
        {
            p->getBoundingPolyline(frame);
        }
        catch (const WzError&)
        {
            // A frame without rows has no points: the later rows decide.
            frame.setLogicalLength(0);
        }
        if (frame.isEmpty()) return convertExploded(pEntity, out, scope, false);
        addChain(out, frame, true);
    }
    else if (const auto* p = dynamic_cast<const WzDbFace*>(pEntity))
    {
        WzArray<WzGePoint3d> corners;
        for (std::uint16_t i = 0; i < 4; ++i)
        {
            WzGePoint3d q;
            if (p->getVertexAt(i, q) == eOk) corners.append(q);
        }
        addChain(out, corners, true);
    }
    else if (const auto* p = dynamic_cast<const WzDbOle2Frame*>(pEntity))
    {
        WzGePoint3d corners[4];
        p->position(corners);
        WzArray<WzGePoint3d> ring;
        for (int i : {2, 0, 1, 3}) ring.append(corners[i]);
        addChain(out, ring, true);
    }
    else if (dynamic_cast<const WzDbDimension*>(pEntity))
    {
        if (scope.depth >= kMaxBoundaryDepth) return false;
        WzArray<WzRxObjectPtr> pieces;
        if (pEntity->explode(pieces) == eOk)
            for (std::uint32_t i = 0; i < pieces.length(); ++i)
                if (const auto* pText = dynamic_cast<const WzDbMText*>(pieces[i].get())) addMTextBox(out, pText);
    }
    else if (const auto* p = dynamic_cast<const WzDbBlockReference*>(pEntity))
    {
        const WzDbObjectId block = p->blockTableRecord();
        if (!block.isNull() && scope.blocks.contains(block)) return false;
        scope.blocks.append(block);
        convertExploded(pEntity, out, scope, true);
        scope.blocks.removeLast();
        for (WzDbObjectIteratorPtr it = p->attributeIterator(); it && !it->done(); it->step(true, true))
        {
            const WzDbObjectPtr pObject = it->entity(WzDb::kForRead, false);
            if (const auto* pAttribute = dynamic_cast<const WzDbAttribute*>(pObject.get())) addTextBox(out, pAttribute);
        }
    }
    else
        return convertExploded(pEntity, out, scope, false);
    return out.size() > before;
}

// The principal axes of an arc given by conjugate semi-diameters a and b
// (point(t) = centre + a cos t + b sin t) as an edge of the plane; a circle
// becomes a circular arc.
WzDbHatchEdge planeArcEdge(const WzGePoint2d& centre, const WzGeVector2d& a, const WzGeVector2d& b, double start,
                           double end)
{
    WzDbHatchEdge e = wzHatchEllipseEdge(centre, a, b, start, end);
    const double major = std::hypot(e.m_majorAxis.x, e.m_majorAxis.y);
    // An arc seen edge on (no minor axis) is as degenerate as one of no size.
    if (!(major > kBoundaryTolerance) || !std::isfinite(major) || !(e.m_radius * major > kBoundaryTolerance))
        throw WzError(eDegenerateGeometry);
    if (std::fabs(e.m_radius - 1.0) * major > kBoundaryTolerance * std::max(1.0, major)) return e;
    // Counter-clockwise angles are those from the x axis plus the major
    // axis's angle; clockwise ones are counted the other way.
    const double phi = std::atan2(e.m_majorAxis.y, e.m_majorAxis.x);
    WzDbHatchEdge arc;
    arc.m_type = WzDbHatchEdge::kCircularArc;
    arc.m_start = centre;
    arc.m_radius = major;
    arc.m_ccw = e.m_ccw;
    arc.m_startAngle = e.m_ccw ? e.m_startAngle + phi : e.m_startAngle - phi;
    arc.m_endAngle = e.m_ccw ? e.m_endAngle + phi : e.m_endAngle - phi;
    const double turns = std::floor(arc.m_startAngle / kBoundaryTwoPi);
    arc.m_startAngle -= turns * kBoundaryTwoPi;
    arc.m_endAngle -= turns * kBoundaryTwoPi;
    return arc;
}

// The curves carried into the hatch plane as edges, in order.
void projectCurves(const WorldCurves& curves, const WzGeMatrix3d& worldToPlane, std::vector<WzDbHatchEdge>& edges)
{
    auto flat = [&](const WzGePoint3d& p) {
        const WzGePoint3d q = WzGePoint3d(p).transformBy(worldToPlane);
        return WzGePoint2d(q.x, q.y);
    };
    auto flatVector = [&](const WzGeVector3d& v) {
        const WzGeVector3d w = WzGeVector3d(v).transformBy(worldToPlane);
        return WzGeVector2d(w.x, w.y);
    };
    for (const WorldCurve& c : curves)
    {
        WzDbHatchEdge e;
        switch (c.kind)
        {
        case WorldCurve::kLine:
            e.m_type = WzDbHatchEdge::kLine;
            e.m_start = flat(c.from);
            e.m_end = flat(c.to);
            break;
        case WorldCurve::kArc:
            e = planeArcEdge(flat(c.centre), flatVector(c.major), flatVector(c.minor), c.start, c.end);
            break;
        case WorldCurve::kSpline:
            e.m_type = WzDbHatchEdge::kSpline;
            e.m_degree = c.degree;
            e.m_rational = c.rational;
            e.m_periodic = c.periodic;
            e.m_knots = c.knots;
            for (const WzGePoint3d& p : c.points) e.m_controlPoints.append(flat(p));
            if (c.rational) e.m_weights = c.weights;
            break;
        }
        // What the curve library would refuse stops here (5).
        wzHatchEdgeCurve(e);
        edges.push_back(e);
    }
}

bool isTextLike(const WzDbEntity* pEntity)
{
    return dynamic_cast<const WzDbText*>(pEntity) || dynamic_cast<const WzDbMText*>(pEntity) ||
           dynamic_cast<const WzDbFcf*>(pEntity);
}

// The hatch in every boundary object's persistent reactors (no repeats);
// objects that cannot be opened are passed over.
void linkBoundaryObjects(const WzArray<WzDbObjectId>& ids, const WzDbObjectId& hatchId)
{
    for (const WzDbObjectId& id : ids)
    {
        WzDbObjectPtr pObject;
        if (id.openObject(pObject, WzDb::kForRead, false) != eOk || !pObject) continue;
        if (pObject->hasPersistentReactor(hatchId)) continue;
        pObject = WzDbObjectPtr();
        if (id.openObject(pObject, WzDb::kForWrite, false) != eOk || !pObject) continue;
        pObject->addPersistentReactor(hatchId);
    }
}

void unlinkBoundaryObjects(const WzArray<WzDbObjectId>& ids, const WzDbObjectId& hatchId)
{
    for (const WzDbObjectId& id : ids)
    {
        WzDbObjectPtr pObject;
        if (id.openObject(pObject, WzDb::kForWrite, false) != eOk || !pObject) continue;
        pObject->removePersistentReactor(hatchId);
    }
}
} // namespace

WzDbHatchLoop wzHatchLoopFromObjects(const WzDbHatchImpl& hatch, std::int32_t startFlags, std::int32_t loopType,
                                     const WzArray<WzDbObjectId>& ids, bool openForWrite)
{
    WzDbHatchLoop loop;
    loop.m_loopType = startFlags;
    const WzGeMatrix3d worldToPlane = hatch.planeToWorld().inverse();
    bool firstTextLike = false;
    ConvertScope scope;
    for (std::uint32_t i = 0; i < ids.length(); ++i)
    {
        const WzDbObjectPtr pObject = ids[i].openOrThrow(openForWrite ? WzDb::kForWrite : WzDb::kForRead);
        const auto* pEntity = dynamic_cast<const WzDbEntity*>(pObject.get());
        if (!pEntity) throw WzError_NotThatKindOfClass(pObject ? pObject->dynamicClass() : nullptr, WzDbEntity::desc());
        WorldCurves curves;
        scope.earlierEdges = loop.m_edges.size();
        convertEntity(pEntity, curves, scope);
        projectCurves(curves, worldToPlane, loop.edgeList());
        if (loop.m_loopType & WzDbHatchLoop::kPolyline) throw WzError(eInvalidInput);
        if (i == 0) firstTextLike = isTextLike(pEntity);
    }
    if ((loop.m_loopType & WzDbHatchLoop::kPolyline) || loop.m_edges.empty()) throw WzError(eInvalidInput);
    if (hatch.m_solidFill != 0) loop.closeChain();
    loop.m_loopType = (loopType & ~WzDbHatchLoop::kPolyline) | (firstTextLike ? WzDbHatchLoop::kTextbox : 0);
    return loop;
}

void dropBlockReferenceIds(WzArray<WzDbObjectId>& ids)
{
    for (std::uint32_t i = ids.length(); i > 1; --i)
    {
        const WzDbObjectPtr pObject = ids[i - 1].openOrThrow(WzDb::kForRead);
        if (dynamic_cast<const WzDbBlockReference*>(pObject.get())) ids.removeAt(i - 1);
    }
}

void WzDbHatch::appendLoop(std::int32_t loopType, const WzDbObjectIdArray& ids)
{
    const auto* pRead = static_cast<const WzDbHatchImpl*>(requireReadOpen());
    // A new hatch links its boundary objects when it is first closed.
    const bool useOwnId = !isNewlyCreated() && !objectId().isNull();
    WzDbHatchLoop loop;
    bool link = false;
    if (!ids.isEmpty())
    {
        const bool associative = pRead->m_associative != 0;
        loop = wzHatchLoopFromObjects(*pRead, 0, loopType, ids, associative && useOwnId);
        if (associative)
        {
            loop.m_sourceIds = ids;
            link = useOwnId;
        }
    }
    requireWriteOpen();
    auto* p = static_cast<WzDbHatchImpl*>(WzDbObjectImpl::getImpl(this));
    p->resetCaches();
    p->m_loops.push_back(loop);
    try
    {
        wzUpdateHatchScaleLoops(this);
    }
    catch (const WzError&)
    {
        // Loops of a scale that cannot be made again (a boundary object
        // gone) fail the call, so the loop goes again with it.
        p->m_loops.pop_back();
        throw;
    }
    // Linked last: a failed call leaves no object listening to the hatch.
    if (link) linkBoundaryObjects(ids, objectId());
}

void WzDbHatch::setAssociative(bool associative)
{
    if ((static_cast<const WzDbHatchImpl*>(requireReadOpen())->m_associative != 0) == associative) return;
    requireWriteOpen();
    auto* p = static_cast<WzDbHatchImpl*>(WzDbObjectImpl::getImpl(this));
    p->m_associative = associative ? 1 : 0;
    if (associative) return;
    for (WzDbHatchLoop& loop : p->m_loops)
    {
        if (!objectId().isNull()) unlinkBoundaryObjects(loop.m_sourceIds, objectId());
        loop.m_sourceIds.setLogicalLength(0);
    }
}

void WzDbHatch::subClose()
{
    WzDbEntity::subClose();
    auto* p = static_cast<WzDbHatchImpl*>(WzDbObjectImpl::getImpl(this));
    WzDbDatabase* pDb = database();
    if (p->m_associative == 0 || (pDb && pDb->isReadingFile()) || isCloneInProgress()) return;
    if (isNewlyCreated())
    {
        if (objectId().isNull()) return;
        for (WzDbHatchLoop& loop : p->m_loops)
            for (const WzDbObjectId& id : loop.m_sourceIds)
            {
                WzDbObjectPtr pObject;
                if (id.openObject(pObject, WzDb::kForRead, false) != eOk || !pObject)
                {
                    // A boundary object that is gone ends the association.
                    p->m_associative = 0;
                    for (WzDbHatchLoop& each : p->m_loops) each.m_sourceIds.setLogicalLength(0);
                    return;
                }
            }
        for (const WzDbHatchLoop& loop : p->m_loops) linkBoundaryObjects(loop.m_sourceIds, objectId());
        return;
    }
    if (isModified() && !isUndoing() && !(pDb && pDb->suppressesDependentUpdates())) forwardToEvalWatcher(this, this);
}

void WzDbHatch::appendToOwner(WzDbIdPair& pair, WzDbObject* pOwner, WzDbIdMapping& mapping)
{
    WzDbEntity::appendToOwner(pair, pOwner, mapping);
    auto* p = static_cast<WzDbHatchImpl*>(WzDbObjectImpl::getImpl(this));
    if (p->m_associative == 0) return;
    WzDbObjectPtr pSource;
    if (pair.m_key.openObject(pSource, WzDb::kForRead, false) != eOk || !pSource) return;
    const auto* pSourceHatch = dynamic_cast<const WzDbHatch*>(pSource.get());
    if (!pSourceHatch) return;
    const auto* s = static_cast<const WzDbHatchImpl*>(WzDbObject::requireReadOpen(pSourceHatch));
    bool allCloned = true;
    for (const WzDbHatchLoop& loop : s->m_loops)
        for (const WzDbObjectId& id : loop.m_sourceIds)
        {
            WzDbIdPair boundary;
            boundary.m_key = id;
            if (!mapping.lookup(boundary) || !boundary.m_bCloned || boundary.m_value.isNull())
            {
                allCloned = false;
                continue;
            }
            // The clone hatch links its boundary clones again when it closes.
            WzDbObjectPtr pClone;
            if (boundary.m_value.openObject(pClone, WzDb::kForWrite, false) == eOk && pClone)
                pClone->removePersistentReactor(objectId());
        }
    if (allCloned) return;
    requireWriteOpen();
    p->m_associative = 0;
    for (WzDbHatchLoop& loop : p->m_loops) loop.m_sourceIds.setLogicalLength(0);
}

namespace
{
// TILEMODE on and the annotation scale of the data being made, each put back
// as it was however the update ends.
class ScaleLoopScope
{
public:
    explicit ScaleLoopScope(WzDbDatabase* pDb) : m_pDb(pDb ? WzDbDatabaseImpl::getImpl(pDb) : nullptr)
    {
        if (!m_pDb) return;
        m_tileMode = pDb->getTILEMODE() ? 1 : 0;
        m_pScale = pDb->currentAnnotationScale();
        m_pDb->setTileModeRaw(1);
    }
    ~ScaleLoopScope()
    {
        if (!m_pDb) return;
        m_pDb->setTileModeRaw(m_tileMode);
        m_pDb->setCurrentAnnotationScale(m_pScale.get());
    }
    ScaleLoopScope(const ScaleLoopScope&) = delete;
    ScaleLoopScope& operator=(const ScaleLoopScope&) = delete;

    void useScaleOf(const WzDbObjectContextData* pData)
    {
        if (!m_pDb || !pData) return;
        const WzDbObjectContextPtr pContext = pData->context();
        if (auto* pScale = dynamic_cast<WzDbAnnotationScale*>(pContext.get())) m_pDb->setCurrentAnnotationScale(pScale);
    }

private:
    WzDbDatabaseImpl* m_pDb;
    std::uint8_t m_tileMode = 1;
    WzDbAnnotationScalePtr m_pScale;
};

// The scales of the annotative boundary objects of kAnnotative loops, each
// once, given to the hatch through its class's context extension.
void addScalesOfBoundaryObjects(WzDbHatch* pHatch, const WzDbHatchImpl& hatch)
{
    const WzString scales(kWzAnnotationScalesCollection);
    std::vector<WzDbObjectContextPtr> found;
    for (const WzDbHatchLoop& loop : hatch.m_loops)
    {
        if ((loop.m_loopType & WzDbHatchLoop::kAnnotative) == 0) continue;
        for (const WzDbObjectId& id : loop.m_sourceIds)
        {
            WzDbObjectPtr pObject;
            if (id.openObject(pObject, WzDb::kForRead, false) != eOk || !pObject) continue;
            const WzDbContextDataSet* pSet = wzContextDataSet(pObject.get());
            const WzDbContextDataList* pList = pSet ? pSet->findCollection(scales) : nullptr;
            if (!pList) continue;
            for (std::size_t i = 0; i < pList->size(); ++i)
            {
                const WzDbObjectContextData* pData = pList->entry(i).m_pData.get();
                WzDbObjectContextPtr pContext = pData ? pData->context() : WzDbObjectContextPtr();
                if (!pContext) continue;
                bool known = false;
                for (const WzDbObjectContextPtr& each : found) known = known || each.get() == pContext.get();
                if (!known) found.push_back(pContext);
            }
        }
    }
    if (found.empty() || !WzDbObjectContextInterface::desc()) return;
    const WzRxObjectPtr pExt(pHatch->queryProtocol(WzDbObjectContextInterface::desc()), kWzAttach);
    const auto* pContexts = dynamic_cast<const WzDbObjectContextInterface*>(pExt.get());
    if (!pContexts) return;
    for (const WzDbObjectContextPtr& pContext : found)
        if (!pContexts->hasContext(pHatch, pContext.get())) pContexts->addContext(pHatch, pContext.get());
}
} // namespace

void wzUpdateHatchScaleLoops(WzDbHatch* pHatch)
{
    auto* p = static_cast<WzDbHatchImpl*>(WzDbObjectImpl::getImpl(pHatch));
    const WzString scales(kWzAnnotationScalesCollection);
    WzDbContextDataList* pList = p->contextDataSet() ? p->contextDataSet()->findCollection(scales) : nullptr;
    if (!pList || pList->isEmpty())
    {
        addScalesOfBoundaryObjects(pHatch, *p);
        pList = p->contextDataSet() ? p->contextDataSet()->findCollection(scales) : nullptr;
        if (!pList || pList->isEmpty()) return;
    }
    ScaleLoopScope scope(pHatch->database());
    // Every scale's loops are made before any data changes, so that one that
    // cannot be made leaves them all as they were.
    std::vector<std::pair<WzDbHatchScaleContextData*, std::vector<WzDbHatchLoop>>> made;
    for (std::size_t i = 0; i < pList->size(); ++i)
    {
        auto* pData = dynamic_cast<WzDbHatchScaleContextData*>(pList->entry(i).m_pData.get());
        if (!pData) continue;
        scope.useScaleOf(pData);
        std::vector<WzDbHatchLoop> loops;
        for (const WzDbHatchLoop& loop : p->m_loops)
        {
            if ((loop.m_loopType & WzDbHatchLoop::kAnnotative) && !loop.m_sourceIds.isEmpty())
            {
                WzArray<WzDbObjectId> ids = loop.m_sourceIds;
                dropBlockReferenceIds(ids);
                if (!ids.isEmpty())
                {
                    loops.push_back(wzHatchLoopFromObjects(*p, loop.m_loopType, loop.m_loopType, ids, false));
                    continue;
                }
            }
            // A loop without geometry stands for the hatch's own.
            WzDbHatchLoop stand;
            stand.m_loopType = loop.m_loopType;
            loops.push_back(stand);
        }
        made.emplace_back(pData, std::move(loops));
    }
    for (auto& [pData, loops] : made)
    {
        WzDbObject::requireWriteOpen(pData, false, false);
        static_cast<WzDbHatchScaleContextDataImpl*>(WzDbObjectImpl::getImpl(pData))->m_loops = std::move(loops);
    }
}
