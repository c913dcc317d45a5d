// The polygon with loops: its loop operations, drawing, explode, transform,
// audit, and its DWG and DXF forms.

#include "database/hatch/WzDbMPolygon.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "database/audit/WzAuditInfo.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/curves/WzDb2dPolyline.h"
#include "database/curves/WzDbCircle.h"
#include "database/curves/WzDbPolyline.h"
#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiler.h"
#include "database/hatch/WzDbHatchBoundaryFiling.h"
#include "database/hatch/WzDbHatchImpl.h"
#include "database/hatch/WzDbMPolygonImpl.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbDictionaryVar.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "geometry/base/WzGeMatrix2d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/curves/WzGeCircArc2d.h"
#include "geometry/curves/WzGeLinearEnt2d.h"
#include "gi/WzGiGeometry.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiWorldDraw.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

using wzcurves::readable;

// Keeps a polygon's loops, plane and fill in a hatch held by the polygon's record, which adds a
// flag per loop, an offset vector and a count of degenerate loops. Loop edits change the hatch's
// loop list and the flag list together and then reset the hatch's caches. The ways of adding a
// loop end in the plain insertLoopAt, after an optional crossing test. Filing works on
// MPolygonFiled, a flat copy filled from the present values, read or written through one table of
// fields, and given back to polygon and hatch once the field reading has ended without an error.
WZ_DB_DEFINE_MEMBERS(WzDbMPolygon, WzDbEntity, AcDbMPolygon)
WZ_DB_DEFINE_CREATOR(AcDbMPolygon, &WzDbMPolygon::pseudoConstructor)

WzDbMPolygonImpl::WzDbMPolygonImpl() : m_hatch(WzDbHatch::createObject())
{
    // Loops of this polygon are filled in the normal hatch style from the start. takeFiledValues
    // sets the same style after a read, since the style is not among the filed values.
    static_cast<WzDbHatchImpl*>(WzDbObjectImpl::getImpl(m_hatch.get()))->m_hatchStyle = WzDbHatchImpl::kNormal;
}

namespace
{
// The cast is unchecked, so p must be a WzDbMPolygon. It also gives a writable record from a const
// object; the callers see to the open state themselves with requireWriteOpen, requireReadOpen or
// readable.
WzDbMPolygonImpl* mpolygonRecord(const WzDbObject* p)
{
    return static_cast<WzDbMPolygonImpl*>(WzDbObjectImpl::getImpl(p));
}
// Most of the polygon's state sits in this inner hatch record: loops, normal, elevation, pattern
// and gradient. The pointer belongs to the hatch that p holds, so it is good for as long as that
// hatch is not replaced.
WzDbHatchImpl* mpolygonHatch(const WzDbMPolygonImpl* p)
{
    return static_cast<WzDbHatchImpl*>(WzDbObjectImpl::getImpl(p->m_hatch.get()));
}

// The signed area of a closed polyline with bulges: the polygon of its
// vertices plus each arc's segment (positive counter-clockwise).
double mpolygonSignedArea(const WzArray<WzGePoint2d>& v, const WzArray<double>& bulges)
{
    const std::uint32_t n = v.length();
    double area = 0.0;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        const WzGePoint2d& a = v[i];
        const WzGePoint2d& b = v[(i + 1) % n];
        // Half the cross product of the two ends, summed round the loop. The unit square (0,0),
        // (1,0), (1,1), (0,1) adds 0, 0.5, 0.5 and 0, which gives 1; walked the other way it gives
        // -1.
        area += (a.x * b.y - b.x * a.y) * 0.5;
        const double bulge = i < bulges.length() ? bulges[i] : 0.0;
        if (std::fabs(bulge) <= 1e-10) continue;
        const double chord = std::hypot(b.x - a.x, b.y - a.y);
        // A bulge is the tangent of a quarter of the arc's angle, so theta carries the bulge's
        // sign. For a circle of radius 2 kept as two vertices with bulges of 1, theta is pi, the
        // chord 4 and the radius 2; the vertices alone have no area, and each arc adds 0.5 * 4 *
        // pi, together 4 * pi.
        const double theta = 4.0 * std::atan(bulge);
        const double s = std::sin(theta * 0.5);
        if (s == 0.0) continue;
        const double radius = chord / (2.0 * std::fabs(s));
        // The segment between chord and arc, signed like the bulge.
        area += 0.5 * radius * radius * (theta - std::sin(theta));
    }
    return area;
}

// Gives 1 for a clockwise loop and 0 for a counter-clockwise one. A loop without area, such as a
// single vertex, counts as 1 whichever way it is walked. The value 2 of loopDirection comes from
// the loop's flag and is not worked out here.
std::int32_t computedDirection(const WzDbHatchLoop& loop)
{
    return mpolygonSignedArea(loop.m_vertices, loop.m_bulges) <= 0.0 ? 1 : 0;
}

// Makes a closed polyline loop in the one form the rest of the code expects: no repeated closing
// vertex, and either no bulges at all or as many bulges as vertices. Both the loop calls and the
// file readers build their loops here.
WzDbHatchLoop polygonLoop(const WzArray<WzGePoint2d>& vertices, const WzArray<double>& bulges)
{
    WzDbHatchLoop loop;
    loop.m_loopType = WzDbHatchLoop::kPolyline;
    loop.m_hasGeometry = true;
    loop.m_closed = true;
    loop.m_vertices = vertices;
    loop.m_hasBulges = false;
    for (std::uint32_t i = 0; i < bulges.length() && i < vertices.length(); ++i)
        loop.m_hasBulges = loop.m_hasBulges || bulges[i] != 0.0;
    // Bulges that are all 0 are dropped, so that a straight loop carries an empty list. Otherwise
    // the list is cut or lengthened to the vertex count, because entry i belongs to the segment
    // from vertex i to the next.
    if (loop.m_hasBulges)
    {
        loop.m_bulges = bulges;
        loop.m_bulges.setLogicalLength(vertices.length());
    }
    const WzGeTolerance& tol = WzGeSettings::defaultTolerance;
    const std::uint32_t n = loop.m_vertices.length();
    // The closing segment is implied by the wrap from the last vertex to the first, so a repeated
    // start point would add a segment of no length. A square given as five points with the first
    // repeated is kept as four, and the fifth bulge goes with its vertex. The bulges were brought
    // to the vertex count above, so both lists are cut alike.
    if (n > 1 && loop.m_vertices[n - 1].isEqualTo(loop.m_vertices[0], tol))
    {
        loop.m_vertices.setLogicalLength(n - 1);
        if (loop.m_hasBulges) loop.m_bulges.setLogicalLength(n - 1);
    }
    return loop;
}

// The display mode of the drawing's "POLYDISPLAY" variable: 0 without it.
int polyDisplayMode(WzDbDatabase* pDb)
{
    if (!pDb) return 0;
    WzDbDictionaryVarPtr pVar;
    try
    {
        pVar = openDictionaryVariable(pDb, WzString(u"POLYDISPLAY"), WzDb::kForRead);
    }
    catch (const WzError&)
    {
        // An entry of another class under that name holds no mode.
        return 0;
    }
    if (!pVar) return 0;
    const WzString text = pVar->value();
    long value = 0;
    bool any = false;
    // Reads the leading digits and stops at the first other character: "2" gives 2, "1x" gives 1,
    // while "-1" and an empty text give 0. Stopping once the value is above 1000 keeps a long row
    // of digits from overflowing.
    for (const char16_t* pc = text.chars(); pc && *pc; ++pc)
    {
        const char16_t c = *pc;
        if (c < u'0' || c > u'9') break;
        value = value * 10 + (c - u'0');
        any = true;
        if (value > 1000) break;
    }
    return any ? int(value) : 0;
}

// The plane matrix of the polygon: none for the Z axis.
bool polygonPlane(const WzDbHatchImpl& h, WzGeMatrix3d& toWorld)
{
    // When the normal is the Z axis within 1e-10, the result is false and toWorld is left as it
    // was, so a caller may use the matrix only after true.
    const WzGeVector3d z(0.0, 0.0, 1.0);
    if (std::fabs(h.m_normal.x - z.x) <= 1e-10 && std::fabs(h.m_normal.y - z.y) <= 1e-10 &&
        std::fabs(h.m_normal.z - z.z) <= 1e-10)
        return false;
    toWorld = WzGeMatrix3d::planeToWorld(h.m_normal);
    return true;
}
} // namespace

// Turns a loop round while keeping its shape. The order of the vertices is reversed, and each
// bulge moves to the segment that now joins the same two vertices and changes sign, since an arc
// walked backwards bends the other way. A bulge list of another length, such as the empty one of a
// straight loop, is left alone.
void wzReverseLoop(WzArray<WzGePoint2d>& vertices, WzArray<double>& bulges)
{
    const std::uint32_t n = vertices.length();
    if (n == 0) return;
    WzArray<WzGePoint2d> v;
    for (std::uint32_t i = n; i-- > 0;) v.append(vertices[i]);
    if (bulges.length() == n)
    {
        // Old segment i (vertex i to i+1) starts at the new position of
        // vertex i+1, that is n-1-(i+1), across the wrap for the last one.
        WzArray<double> b;
        b.setLogicalLength(n);
        for (std::uint32_t i = 0; i < n; ++i)
        {
            const std::uint32_t next = (i + 1) % n;
            // With vertices A, B, C the new order is C, B, A. The bulge of A to B (i = 0, next =
            // 1) lands at 1, where B now starts; that of B to C lands at 0; that of C to A (next =
            // 0) lands at 2, the closing segment from A to C.
            b[n - 1 - next] = -bulges[i];
        }
        bulges = b;
    }
    vertices = v;
}

WzDbMPolygon::WzDbMPolygon(WzDbMPolygonImpl* pImpl) noexcept : WzDbEntity(pImpl) {}
WzSmartPtr<WzDbMPolygon> WzDbMPolygon::createObject()
{
    return wzCreateObjectWithImpl<WzDbMPolygon, WzDbMPolygonImpl>();
}
WzRxObjectPtr WzDbMPolygon::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

// Hands out the polygon's own hatch and not a copy, so changes made through it change the polygon;
// this is why write access is required even to get it. Loops added or removed that way do not
// touch the polygon's loop flags.
WzSmartPtr<WzDbHatch> WzDbMPolygon::hatch()
{
    requireWriteOpen();
    return mpolygonRecord(this)->m_hatch;
}

double WzDbMPolygon::elevation() const { return mpolygonHatch(readable<WzDbMPolygonImpl>(this))->m_elevation; }
void WzDbMPolygon::setElevation(double elevation)
{
    requireWriteOpen();
    WzDbHatchImpl* h = mpolygonHatch(mpolygonRecord(this));
    h->m_elevation = elevation;
    // Caches built for the old elevation no longer fit, so they are dropped after the change. The
    // loops are plane coordinates and stay as they are.
    h->resetCaches();
}
WzGeVector3d WzDbMPolygon::normal() const { return mpolygonHatch(readable<WzDbMPolygonImpl>(this))->m_normal; }
void WzDbMPolygon::setNormal(const WzGeVector3d& normal)
{
    requireWriteOpen();
    WzDbHatchImpl* h = mpolygonHatch(mpolygonRecord(this));
    // The normal is stored as given, without being brought to unit length. Loop coordinates are
    // not converted, so the polygon turns with its plane and does not stay where it was in the
    // world.
    h->m_normal = normal;
    h->resetCaches();
}
WzGeVector2d WzDbMPolygon::getOffsetVector() const { return readable<WzDbMPolygonImpl>(this)->m_offset; }
std::int32_t WzDbMPolygon::numLoops() const
{
    return std::int32_t(mpolygonHatch(readable<WzDbMPolygonImpl>(this))->m_loops.size());
}
// A stored number and not a count made from the loops: it comes from the file, and audit puts it
// back to 0 when it is negative or above the number of loops.
std::int32_t WzDbMPolygon::degenerateLoops() const { return readable<WzDbMPolygonImpl>(this)->m_degenerateLoops; }

WzResult WzDbMPolygon::getLoopAt(int index, WzArray<WzGePoint2d>& vertices, WzArray<double>& bulges) const
{
    const WzDbHatchImpl* h = mpolygonHatch(readable<WzDbMPolygonImpl>(this));
    if (index < 0 || std::size_t(index) >= h->m_loops.size()) return eInvalidInput;
    const WzDbHatchLoop& loop = h->m_loops[std::size_t(index)];
    // The vertices come back as they are kept, in plane coordinates and without the offset vector
    // that drawing and exploding add.
    vertices = loop.m_vertices;
    if (loop.m_hasBulges) bulges = loop.m_bulges;
    return eOk;
}

WzResult WzDbMPolygon::appendLoop(const WzArray<WzGePoint2d>& vertices, const WzArray<double>& bulges)
{
    requireWriteOpen();
    return insertLoopAt(numLoops(), vertices, bulges);
}

// The plain insertion that the other ways of adding a loop end in. An index equal to the number of
// loops appends; beyond that, or with no vertices, nothing is changed. It makes no crossing test.
WzResult WzDbMPolygon::insertLoopAt(int index, const WzArray<WzGePoint2d>& vertices, const WzArray<double>& bulges)
{
    requireWriteOpen();
    WzDbMPolygonImpl* p = mpolygonRecord(this);
    WzDbHatchImpl* h = mpolygonHatch(p);
    if (index < 0 || std::size_t(index) > h->m_loops.size()) return eInvalidIndex;
    if (vertices.isEmpty()) return eInvalidIndex;
    h->m_loops.insert(h->m_loops.begin() + index, polygonLoop(vertices, bulges));
    // The flags may be fewer than the loops, so they are first brought to the count before the
    // insertion and then given a 0 at the same index. With 3 loops, 1 flag and an insertion at 2,
    // the flags grow from 1 to 3 and then to 4. Inserting without the resize could put the
    // position past the end.
    p->m_loopFlags.resize(h->m_loops.size() - 1, 0);
    p->m_loopFlags.insert(p->m_loopFlags.begin() + index, std::uint8_t(0));
    h->resetCaches();
    return eOk;
}

namespace
{
// One segment of a polyline loop: straight, or the arc of its bulge. A
// segment whose ends meet is taken as straight (no arc has a zero chord).
struct LoopSegment
{
    bool isArc = false;
    WzGeLineSeg2d line;
    WzGeCircArc2d arc;
};

LoopSegment loopSegment(const WzArray<WzGePoint2d>& v, const WzArray<double>& bulges, std::uint32_t i)
{
    // Segment i runs from vertex i to the next one, and the last wraps to vertex 0. A bulge
    // missing from the list counts as 0, so an empty list gives straight segments. With a single
    // vertex both ends are the same point and the line has no length.
    LoopSegment s;
    const WzGePoint2d& a = v[i];
    const WzGePoint2d& b = v[(i + 1) % v.length()];
    const double bulge = i < bulges.length() ? bulges[i] : 0.0;
    // The ends are compared with a tolerance of zero, so just an exact coincidence turns an arc
    // into a line; a very short arc remains an arc. insideLoop relies on this test too, since it
    // divides by the bulge for segments marked as arcs.
    s.isArc = std::fabs(bulge) > 1e-10 && !a.isEqualTo(b, WzGeTolerance(0.0, 0.0));
    if (s.isArc)
        s.arc.set(a, b, bulge, false);
    else
        s.line.set(a, b);
    return s;
}

bool segmentsMeet(const LoopSegment& s, const LoopSegment& t, const WzGeTolerance& tol)
{
    // The intersection points themselves are thrown away; what counts is whether there is one. For
    // a line and an arc the call is made on the arc, whichever of s and t it is.
    int n = 0;
    WzGePoint2d p1, p2;
    if (s.isArc && t.isArc) return s.arc.intersectWith(t.arc, n, p1, p2, tol) && n > 0;
    if (s.isArc) return s.arc.intersectWith(t.line, n, p1, p2, tol) && n > 0;
    if (t.isArc) return t.arc.intersectWith(s.line, n, p1, p2, tol) && n > 0;
    return s.line.intersectWith(t.line, p1, tol);
}

// The comparison with 0 also lets a tolerance of exactly 0 through, which asks for exact contact.
// Infinite and NaN values fail here, before they can reach the geometry calls.
bool usableTolerance(double tolerance) { return std::isfinite(tolerance) && tolerance >= 0.0; }

// A world point in the polygon's plane (the loops' coordinates).
WzGePoint2d pointInLoopPlane(const WzDbHatchImpl& h, const WzGePoint3d& point)
{
    // The depth along the normal is dropped, so a point above or below the polygon is judged by
    // its projection onto the plane. The elevation plays no part.
    const WzGePoint3d p = WzGePoint3d(point).transformBy(WzGeMatrix3d::worldToPlane(h.m_normal));
    return WzGePoint2d(p.x, p.y);
}

bool onLoop(const WzDbHatchLoop& loop, const WzGePoint2d& point, const WzGeTolerance& tol)
{
    const std::uint32_t n = loop.m_vertices.length();
    // A single vertex is compared as a point, because its one segment would be a line without
    // length. A loop without vertices holds no point and gives false.
    if (n == 1) return loop.m_vertices[0].isEqualTo(point, tol);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        const LoopSegment s = loopSegment(loop.m_vertices, loop.m_bulges, i);
        if (s.isArc ? s.arc.isOn(point, tol) : s.line.isOn(point, tol)) return true;
    }
    return false;
}

// Counts the loop's crossings of the ray from the point along +x: inside
// when odd. A vertex level with the point counts as below it, so a ray
// through a vertex or through the joint of two arcs meets the boundary once
// where it passes there and not at all where it only touches; a ray
// tangent to an arc crosses nothing. nearest takes the smallest x of a
// crossing.
bool insideLoop(const WzDbHatchLoop& loop, const WzGePoint2d& point, double& nearest)
{
    const std::uint32_t n = loop.m_vertices.length();
    // Fewer than two vertices enclose nothing. Two are enough, since two arcs can make a full
    // circle.
    if (n < 2) return false;
    std::uint32_t crossings = 0;
    const auto cross = [&](double x) {
        // A crossing must lie strictly to the right of the point, so one that falls on the point
        // itself is not counted. Callers that care about the boundary ask onLoop first. Written as
        // a negation, the test also turns away a NaN.
        if (!(x > point.x)) return;
        ++crossings;
        nearest = std::fmin(nearest, x);
    };
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        const WzGePoint2d& a = loop.m_vertices[i];
        const WzGePoint2d& b = loop.m_vertices[(i + 1) % n];
        if (!loopSegment(loop.m_vertices, loop.m_bulges, i).isArc)
        {
            // Ends on the same side of the ray's line give no crossing, and horizontal edges fall
            // out here as well, so the division below has a divisor other than 0. For the point
            // (0,1) and edges (2,0) to (2,1) and (2,1) to (2,2), the vertex at height 1 counts as
            // below: the first edge is skipped and the second crosses once.
            if ((a.y > point.y) == (b.y > point.y)) continue;
            cross(a.x + (point.y - a.y) * (b.x - a.x) / (b.y - a.y));
            continue;
        }
        // The arc of the bulge: its centre, radius, start angle and sweep
        // (counter-clockwise for a positive bulge).
        const double bulge = loop.m_bulges[i];
        const WzGeVector2d chord = b - a;
        // The centre lies on the chord's perpendicular bisector. A bulge of 1 makes the factor 0
        // and puts it at the middle of the chord. For a quarter circle from (0,0) to (1,0) the
        // bulge is about 0.4142 and the factor 0.5, so the centre is (0.5, 0.5) and the arc hangs
        // below the chord.
        const WzGePoint2d centre =
            a + chord * 0.5 + WzGeVector2d(-chord.y, chord.x) * ((1.0 - bulge * bulge) / (4.0 * bulge));
        const double radius = (a - centre).length();
        const double dy = point.y - centre.y;
        // Lines that miss the circle or touch it at its top or bottom are left out, which also
        // keeps the square root below from a negative number.
        if (!(std::fabs(dy) < radius)) continue;
        const double dx = std::sqrt(radius * radius - dy * dy);
        const double sense = bulge > 0.0 ? 1.0 : -1.0;
        const double sweep = 4.0 * std::atan(std::fabs(bulge));
        const double start = std::atan2(a.y - centre.y, a.x - centre.x);
        // An end is met within a millionth of the sweep, so that a nearly
        // straight arc keeps its crossings near its ends.
        const double angleTolerance = std::fmax(1e-14, std::fmin(1e-9, 1e-6 * sweep));
        for (const double side : {1.0, -1.0})
        {
            // Where the circle crosses the ray's line, measured from the
            // start along the arc, and whether a line a hair higher meets
            // the circle further along the arc there.
            double t = std::fmod(sense * (std::atan2(dy, side * dx) - start), kTwoPi);
            if (t < 0.0) t += kTwoPi;
            // Rounding can put the arc's own start just short of a full turn. Taking the turn off
            // makes it a small negative angle that the next test sees as the start, rather than a
            // place far past the arc's end.
            if (t > kTwoPi - angleTolerance) t -= kTwoPi;
            const bool forward = side * sense > 0.0;
            // At an end of the arc the crossing counts if the arc lies above the ray's line there,
            // as for straight edges. Take the circle of radius 2 about (0,0), vertices (2,0) and
            // (-2,0), and the point (0,0): the first arc rises from (2,0), so forward counts x =
            // 2; the second comes up to (2,0) from below and adds nothing. One crossing means
            // inside.
            const bool on = std::fabs(t) <= angleTolerance           ? forward
                            : std::fabs(t - sweep) <= angleTolerance ? !forward
                                                                      : t > 0.0 && t < sweep;
            if (on) cross(centre.x + side * dx);
        }
    }
    return crossings % 2 == 1;
}

// A world point in loop coordinates: in the plane, less the offset vector
// that the drawing adds to every vertex.
WzGePoint2d pointInLoopCoordinates(const WzDbMPolygonImpl& p, const WzGePoint3d& point)
{
    return pointInLoopPlane(*mpolygonHatch(&p), point) - p.m_offset;
}
} // namespace

// Tests each segment of the new loop against each segment of the loops given. Contact within the
// tolerance counts as crossing, so a loop that shares a corner with another is reported, while one
// lying wholly inside another without touching is not. The new loop is not tested against itself.
bool wzLoopsCross(const std::vector<WzDbHatchLoop>& loops, const WzArray<WzGePoint2d>& vertices,
                  const WzArray<double>& bulges, double tolerance)
{
    const WzGeTolerance tol(tolerance, tolerance);
    const std::uint32_t m = vertices.length();
    for (const WzDbHatchLoop& loop : loops)
    {
        const std::uint32_t n = loop.m_vertices.length();
        for (std::uint32_t k = 0; k < n; ++k)
        {
            const LoopSegment s = loopSegment(loop.m_vertices, loop.m_bulges, k);
            for (std::uint32_t l = 0; l < m; ++l)
                if (segmentsMeet(s, loopSegment(vertices, bulges, l), tol)) return true;
        }
    }
    return false;
}

WzResult WzDbMPolygon::appendLoop(const WzArray<WzGePoint2d>& vertices, const WzArray<double>& bulges,
                                  bool excludeCrossing, double tolerance)
{
    requireWriteOpen();
    return insertLoopAt(numLoops(), vertices, bulges, excludeCrossing, tolerance);
}

// Checks everything before the polygon changes, so a refused loop leaves it as it was. An empty
// vertex list passes these checks, cannot cross anything, and is turned down by the plain
// insertLoopAt with eInvalidIndex.
WzResult WzDbMPolygon::insertLoopAt(int index, const WzArray<WzGePoint2d>& vertices, const WzArray<double>& bulges,
                                    bool excludeCrossing, double tolerance)
{
    requireWriteOpen();
    const WzDbHatchImpl* h = mpolygonHatch(mpolygonRecord(this));
    if (index < 0 || std::size_t(index) > h->m_loops.size()) return eInvalidIndex;
    if (!usableTolerance(tolerance)) return eInvalidInput;
    for (const WzGePoint2d& v : vertices)
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) return eInvalidInput;
    for (double b : bulges)
        if (!std::isfinite(b)) return eInvalidInput;
    // The new loop must already be in loop coordinates, because it is compared directly with the
    // loops as they are kept.
    if (excludeCrossing && wzLoopsCross(h->m_loops, vertices, bulges, tolerance)) return eAmbiguousInput;
    return insertLoopAt(index, vertices, bulges);
}

namespace
{
// Vertices of a boundary in its own plane (normal, elevation) taken into
// the polygon's plane; unchanged when the normals agree.
void boundaryToLoopCoordinates(const WzDbHatchImpl& h, WzArray<WzGePoint2d>& vertices, const WzGeVector3d& normal,
                               double elevation)
{
    // With equal normals the coordinates of both planes have the same axes, so no conversion is
    // needed, even when the elevations differ.
    if (normal.isEqualTo(h.m_normal)) return;
    const WzGeMatrix3d toLoops = WzGeMatrix3d::worldToPlane(h.m_normal) * WzGeMatrix3d::planeToWorld(normal);
    for (std::uint32_t i = 0; i < vertices.length(); ++i)
    {
        // The boundary's elevation has to go in as z: between tilted planes it shifts the result
        // in x and y. The z that comes out is dropped, which projects the boundary onto the
        // polygon's plane.
        const WzGePoint3d p = WzGePoint3d(vertices[i].x, vertices[i].y, elevation).transformBy(toLoops);
        vertices[i] = WzGePoint2d(p.x, p.y);
    }
}
} // namespace

WzResult WzDbMPolygon::appendLoopFromBoundary(const WzDb2dPolyline* pBoundary, bool excludeCrossing, double tolerance)
{
    if (!pBoundary) return eNullObjectPointer;
    WzArray<WzGePoint2d> vertices;
    WzArray<double> bulges;
    for (WzDbObjectIteratorPtr it = pBoundary->vertexIterator(); !it->done(); it->step())
    {
        const WzDbObjectPtr pObject = it->entity(WzDb::kForRead);
        const auto* pVertex = dynamic_cast<const WzDb2dVertex*>(pObject.get());
        // Objects of the sequence that are no 2D vertices are passed over. Position and bulge are
        // appended together, so the two lists keep the same length.
        if (!pVertex) continue;
        const WzGePoint3d p = pVertex->position();
        vertices.append(WzGePoint2d(p.x, p.y));
        bulges.append(pVertex->bulge());
    }
    boundaryToLoopCoordinates(*mpolygonHatch(mpolygonRecord(this)), vertices, pBoundary->normal(),
                              pBoundary->elevation());
    return appendLoop(vertices, bulges, excludeCrossing, tolerance);
}

WzResult WzDbMPolygon::appendLoopFromBoundary(const WzDbPolyline* pBoundary, bool excludeCrossing, double tolerance)
{
    if (!pBoundary) return eNullObjectPointer;
    WzArray<WzGePoint2d> vertices;
    WzArray<double> bulges;
    for (std::uint32_t i = 0; i < pBoundary->numVerts(); ++i)
    {
        WzGePoint2d v;
        pBoundary->getPointAt(i, v);
        vertices.append(v);
        bulges.append(pBoundary->getBulgeAt(i));
    }
    // The conversion comes before the insertion, since the crossing test and the kept loop both
    // work in the polygon's plane. The bulges are passed on as read.
    boundaryToLoopCoordinates(*mpolygonHatch(mpolygonRecord(this)), vertices, pBoundary->normal(),
                              pBoundary->elevation());
    return appendLoop(vertices, bulges, excludeCrossing, tolerance);
}

WzResult WzDbMPolygon::appendLoopFromBoundary(const WzDbCircle* pBoundary, bool excludeCrossing, double tolerance)
{
    if (!pBoundary) return eNullObjectPointer;
    const WzGePoint2d c = pointInLoopPlane(*mpolygonHatch(mpolygonRecord(this)), pBoundary->center());
    const double r = pBoundary->radius();
    WzArray<WzGePoint2d> vertices;
    // Two opposite vertices joined by bulges of 1 make two half circles, walked counter-clockwise.
    // A circle with radius 2 and its centre at (5,0) in the plane gives the vertices (7,0) and
    // (3,0).
    vertices.append(WzGePoint2d(c.x + r, c.y));
    vertices.append(WzGePoint2d(c.x - r, c.y));
    WzArray<double> bulges;
    bulges.append(1.0);
    bulges.append(1.0);
    return appendLoop(vertices, bulges, excludeCrossing, tolerance);
}

bool WzDbMPolygon::isPointOnLoopBoundary(const WzGePoint3d& point, int index, double tolerance) const
{
    const WzDbMPolygonImpl* p = readable<WzDbMPolygonImpl>(this);
    const WzDbHatchImpl* h = mpolygonHatch(p);
    if (index < 0 || std::size_t(index) >= h->m_loops.size() || !usableTolerance(tolerance)) return false;
    return onLoop(h->m_loops[std::size_t(index)], pointInLoopCoordinates(*p, point),
                  WzGeTolerance(tolerance, tolerance));
}

// Points on a boundary and points inside are answered differently: if the point lies on one or
// more loops, all of those are listed; otherwise at most one loop is, the innermost around the
// point. The array is emptied first, so it holds nothing old when the tolerance is refused or
// nothing is found.
std::int32_t WzDbMPolygon::getLoopsAtPoint(const WzGePoint3d& point, WzArray<std::int32_t>& indices,
                                           double tolerance) const
{
    indices.setLogicalLength(0);
    const WzDbMPolygonImpl* pRecord = readable<WzDbMPolygonImpl>(this);
    const WzDbHatchImpl* h = mpolygonHatch(pRecord);
    if (!usableTolerance(tolerance)) return 0;
    const WzGeTolerance tol(tolerance, tolerance);
    const WzGePoint2d p = pointInLoopCoordinates(*pRecord, point);
    for (std::size_t i = 0; i < h->m_loops.size(); ++i)
        if (onLoop(h->m_loops[i], p, tol)) indices.append(std::int32_t(i));
    if (!indices.isEmpty()) return std::int32_t(indices.length());
    // The innermost loop holding the point is the one met first to its right.
    double best = std::numeric_limits<double>::max();
    std::int32_t bestIndex = -1;
    for (std::size_t i = 0; i < h->m_loops.size(); ++i)
    {
        double nearest = std::numeric_limits<double>::max();
        // For an outer square from 0 to 10 and an inner one from 4 to 6, the point (5,5) meets the
        // outer at x = 10 and the inner at 6, so the inner one wins. At (2,5) the inner square is
        // crossed twice and drops out, although its nearest crossing at 4 is closer than 10. On a
        // tie the lower index stays.
        if (insideLoop(h->m_loops[i], p, nearest) && nearest < best)
        {
            best = nearest;
            bestIndex = std::int32_t(i);
        }
    }
    if (bestIndex >= 0) indices.append(bestIndex);
    return std::int32_t(indices.length());
}

WzResult WzDbMPolygon::removeLoopAt(int index)
{
    requireWriteOpen();
    WzDbMPolygonImpl* p = mpolygonRecord(this);
    WzDbHatchImpl* h = mpolygonHatch(p);
    if (index < 0 || std::size_t(index) >= h->m_loops.size()) return eInvalidIndex;
    h->m_loops.erase(h->m_loops.begin() + index);
    // The loop is already gone here, so the size plus 1 is the count from before. Flags missing
    // from a short list are filled with 0 first, so that the erase has an element to take out and
    // the later flags move down with their loops.
    p->m_loopFlags.resize(h->m_loops.size() + 1, 0);
    p->m_loopFlags.erase(p->m_loopFlags.begin() + index);
    h->resetCaches();
    return eOk;
}

WzResult WzDbMPolygon::loopDirection(int index, std::int32_t& direction) const
{
    const WzDbMPolygonImpl* p = readable<WzDbMPolygonImpl>(this);
    const WzDbHatchImpl* h = mpolygonHatch(p);
    if (index < 0 || std::size_t(index) >= h->m_loops.size()) return eInvalidInput;
    // A flag that is set wins over the geometry and gives 2. A flag list that is too short counts
    // as not set.
    if (std::size_t(index) < p->m_loopFlags.size() && p->m_loopFlags[std::size_t(index)] != 0)
        direction = 2;
    else
        direction = computedDirection(h->m_loops[std::size_t(index)]);
    return eOk;
}

WzResult WzDbMPolygon::setLoopDirection(int index, std::int32_t direction)
{
    if (index < 0) return eInvalidInput;
    requireWriteOpen();
    WzDbMPolygonImpl* p = mpolygonRecord(this);
    WzDbHatchImpl* h = mpolygonHatch(p);
    if (std::size_t(index) >= h->m_loops.size()) return eInvalidInput;
    // The flag list may be shorter than the loop list, so it is filled up with 0 before an entry
    // is written by index.
    p->m_loopFlags.resize(h->m_loops.size(), 0);
    if (direction == 2)
    {
        // Direction 2 is kept as a mark alone; vertices and caches are untouched, and the loop's
        // winding remains what it was.
        p->m_loopFlags[std::size_t(index)] = 1;
        return eOk;
    }
    p->m_loopFlags[std::size_t(index)] = 0;
    WzDbHatchLoop& loop = h->m_loops[std::size_t(index)];
    // The loop is turned only when its winding differs from the one asked for, so setting the same
    // direction twice leaves the vertices in place. A loop without area reads as 1 both before and
    // after a turn.
    if (direction != computedDirection(loop))
    {
        wzReverseLoop(loop.m_vertices, loop.m_bulges);
        h->resetCaches();
    }
    return eOk;
}

// --- drawing, explode, transform, audit

bool WzDbMPolygon::subWorldDraw(WzGiWorldDraw* pWd)
{
    requireReadOpen();
    WzDbMPolygonImpl* p = mpolygonRecord(this);
    WzDbHatchImpl* h = mpolygonHatch(p);
    // The mode picks what is drawn: 1 gives the fill alone, 2 the outlines alone, and 0 or another
    // number both. The fill comes first, so the outlines are drawn after it.
    const int mode = polyDisplayMode(database());
    WzGiWorldGeometry& geometry = pWd->geometry();
    WzGeMatrix3d toWorld;
    const bool tilted = polygonPlane(*h, toWorld);
    if (mode != 2)
    {
        pWd->subEntityTraits().setTrueColor(h->m_entityColor);
        const bool shifted = p->m_offset.x != 0.0 || p->m_offset.y != 0.0;
        if (shifted)
        {
            // The hatch draws its loops as kept; the offset moves them in
            // the plane.
            const WzGeMatrix3d plane = h->planeToWorld();
            // Reading from right to left, world points go into the plane, are moved by the offset
            // there, and go back out. A plain translation in world space would be wrong for a
            // tilted polygon. The matching pop must follow the hatch's drawing, or later geometry
            // would be moved as well.
            geometry.pushModelTransform(plane * WzGeMatrix3d::translation(WzGeVector3d(p->m_offset.x, p->m_offset.y, 0.0)) *
                                        plane.inverse());
        }
        p->m_hatch->subWorldDraw(pWd);
        if (shifted) geometry.popModelTransform();
    }
    if (mode != 1)
    {
        // The outlines use the polygon's own colour, while the fill above used the hatch's.
        pWd->subEntityTraits().setTrueColor(p->m_entityColor);
        for (const WzDbHatchLoop& loop : h->m_loops)
        {
            WzArray<WzGePoint2d> samples;
            WzDbHatchImpl::samplePoints(loop, 0.0, samples);
            if (samples.isEmpty()) continue;
            WzArray<WzGePoint3d> points;
            for (const WzGePoint2d& s : samples)
            {
                WzGePoint3d q(s.x + p->m_offset.x, s.y + p->m_offset.y, h->m_elevation);
                if (tilted) q.transformBy(toWorld);
                points.append(q);
            }
            // The samples may or may not end at the start point; the first point is repeated only
            // when they do not, so that the polyline closes without a doubled end.
            if (!points[0].isEqualTo(points[points.length() - 1], WzGeSettings::defaultTolerance))
                points.append(points[0]);
            geometry.polyline(points.length(), points.asArrayPtr(), nullptr, -1);
        }
    }
    return true;
}

// Gives one closed polyline per loop, with the polygon's properties and plane; the fill and its
// pattern yield nothing. New objects are appended, so what the array held before remains.
WzResult WzDbMPolygon::subExplode(WzArray<WzRxObjectPtr>& entities) const
{
    const WzDbMPolygonImpl* p = readable<WzDbMPolygonImpl>(this);
    const WzDbHatchImpl* h = mpolygonHatch(p);
    for (const WzDbHatchLoop& loop : h->m_loops)
    {
        WzSmartPtr<WzDbPolyline> pLine = WzDbPolyline::createObject();
        pLine->copyPropertiesFrom(this, true);
        pLine->setNormal(h->m_normal);
        pLine->setElevation(h->m_elevation);
        for (std::uint32_t k = 0; k < loop.m_vertices.length(); ++k)
        {
            const WzGePoint2d& v = loop.m_vertices[k];
            // Arcs are kept as bulges and not broken into chords. The offset is added to the
            // vertices below, so that the polylines lie where the polygon is drawn; moving both
            // ends alike leaves a bulge unchanged.
            const double bulge = loop.m_hasBulges && k < loop.m_bulges.length() ? loop.m_bulges[k] : 0.0;
            pLine->addVertexAt(k, WzGePoint2d(v.x + p->m_offset.x, v.y + p->m_offset.y), bulge, -1.0, -1.0);
        }
        pLine->setClosed(true);
        entities.append(WzRxObjectPtr(pLine));
    }
    return eOk;
}

WzResult WzDbMPolygon::subTransformBy(const WzGeMatrix3d& xform)
{
    requireWriteOpen();
    WzDbMPolygonImpl* p = mpolygonRecord(this);
    // The offset is taken into the loops first, so that the hatch's
    // transform carries it.
    if (p->m_offset.x != 0.0 || p->m_offset.y != 0.0)
    {
        for (WzDbHatchLoop& loop : mpolygonHatch(p)->m_loops)
            for (std::uint32_t i = 0; i < loop.m_vertices.length(); ++i)
                loop.m_vertices[i] = WzGePoint2d(loop.m_vertices[i].x + p->m_offset.x, loop.m_vertices[i].y + p->m_offset.y);
        // The offset is now part of the vertices, and drawing adds it again to each of them. A
        // vertex (1,0) with offset (2,0) has become (3,0); with the offset left standing it would
        // be drawn at (5,0).
        p->m_offset = WzGeVector2d();
    }
    if (!xform.isUniScaledOrtho()) return eCannotTransformByNonUniformScaling;
    const WzResult result = mpolygonHatch(p)->transformBy(xform);
    if (result != eOk) return result;
    transformXData(this, xform);
    return eOk;
}

void WzDbMPolygon::subSetDatabaseDefaults(WzDbDatabase* pDb, bool doSubents)
{
    WzDbEntity::subSetDatabaseDefaults(pDb, doSubents);
    WzDbDatabase* pTarget = pDb ? pDb : database();
    if (!pTarget) return;
    WzDbHatchImpl* h = mpolygonHatch(mpolygonRecord(this));
    // The inner hatch gets a database before it takes its defaults, and one it already has is
    // kept. With neither an argument nor a database of the polygon's own, the function has
    // returned above and the hatch is left alone.
    if (!h->m_pDatabase) h->m_pDatabase = pTarget;
    mpolygonRecord(this)->m_hatch->applyDatabaseDefaults(pTarget, doSubents);
}

void WzDbMPolygon::audit(WzAuditInfo* pAuditInfo)
{
    WzDbEntity::audit(pAuditInfo);
    if (!pAuditInfo || isErased()) return;
    WzDbMPolygonImpl* p = mpolygonRecord(this);
    const WzDbHatchImpl* h = mpolygonHatch(p);
    const bool fix = pAuditInfo->fixErrors();
    // Two conditions are audited. With loops present, the degenerate count must lie from 0 to the
    // number of loops, and fixing sets it to 0. Without loops there is nothing to repair, so
    // fixing erases the polygon. When fixing is off, the errors are counted and nothing changes.
    if (!h->m_loops.empty())
    {
        if (p->m_degenerateLoops <= std::int32_t(h->m_loops.size()) && p->m_degenerateLoops >= 0) return;
        pAuditInfo->errorsFound(1);
        if (!fix) return;
        if (!isWriteEnabled()) upgradeOpen();
        mpolygonRecord(this)->m_degenerateLoops = 0;
        pAuditInfo->errorsFixed(1);
        return;
    }
    pAuditInfo->errorsFound(1);
    pAuditInfo->reportError(this, WzString(messageText(eNoClosedHatchBoundaryLoops)), WzString(messageText(eInvalid)),
                            WzString(messageText(eRemoved)));
    if (!fix) return;
    pAuditInfo->errorsFixed(1);
    if (!isWriteEnabled()) upgradeOpen();
    erase();
}

// --- filing

namespace
{
// The polygon's values as the files hold them.
struct MPolygonFiled
{
    // Lets the field table reach the object behind the copied values. It stays null until
    // filedValuesOf sets it, and the record is not owned here.
    const WzDbObjectImpl* pImpl = nullptr;
    const WzDbObjectImpl* filedObject() const noexcept { return pImpl; }
    // Tells whether a file version has the gradient values, which begin with 2004. The DXF writers
    // for the gradient colours and for the fill colour ask it.
    static bool gradient(int v) { return since(v, WzDwgVersion::R2004); }

    std::int16_t m_version = 1;
    std::int32_t m_gradientFill = 0;
    std::int32_t m_reserved = 0;
    double m_patternAngle = 0.0;
    double m_gradientShift = 0.0;
    std::int32_t m_oneColorMode = 1;
    double m_gradientTint = 0.0;
    WzArray<WzCmColor> m_gradientColors;
    WzArray<double> m_gradientValues;
    WzString m_gradientName;
    double m_elevation = 0.0;
    WzGeVector3d m_normal = WzGeVector3d(0.0, 0.0, 1.0);
    WzString m_patternName;
    bool m_solidFill = false;
    std::vector<WzDbHatchLoop> m_loops;
    std::vector<std::uint8_t> m_loopFlags;
    std::int16_t m_patternType = 0;
    double m_patternScale = 1.0;
    bool m_patternDouble = false;
    std::vector<WzHatchPatternLine> m_patternLines;
    WzCmColor m_fillColor;
    WzGeVector2d m_offset;
    std::int32_t m_degenerateLoops = 0;
    // What only a DXF read gives: the hatch's pixel size, the seed points
    // (when their count came), whether the fill colour came, and whether a
    // list ended before its count (the record is then read short).
    double m_pixelSize = 0.0;
    // filedValuesOf does not fill the seeds, so m_seedsRead is what separates a file that gave no
    // seed points from one that gave a count of 0. In the first case the hatch's present seeds
    // remain.
    WzArray<WzGePoint2d> m_seeds;
    bool m_seedsRead = false;
    bool m_fillColorRead = false;
    bool m_readShort = false;
};

bool takeMPolygonGroup(WzDbDxfFiler* pFiler, int code);
bool readMPolygonLoopDxf(WzDbDxfFiler* pFiler, MPolygonFiled& r);
bool readMPolygonSeedsDxf(WzDbDxfFiler* pFiler, WzArray<WzGePoint2d>& seeds, std::int64_t count);
bool readMPolygonPatternDxf(WzDbDxfFiler* pFiler, MPolygonFiled& r, std::int64_t count);
constexpr int kMPolygonDxfDigits = 16;

// Least sizes in bits: a bit long or bit double takes two, a raw double 64.
constexpr std::uint64_t kLeastMPolygonLoopBits = 1 + 1 + 2;
// Two raw doubles of 64 bits for the point. readDwg adds 2 when bulges follow, so such a vertex is
// reckoned with at least 130 bits. These are lower bounds, so a change to the filed form must not
// leave them above what an element can really take.
constexpr std::uint64_t kLeastMPolygonVertexBits = 128;
constexpr std::uint64_t kLeastMPolygonColorBits = 2 + 2 + 8;

struct MPolygonGradientColors
{
    static void readDwg(WzDbDwgFiler* pFiler, MPolygonFiled& r)
    {
        // Both lists are emptied first, because r starts as a copy of the polygon's present values
        // and the stops are appended. Value and colour go in together, which keeps the lists
        // equally long.
        r.m_gradientColors.setLogicalLength(0);
        r.m_gradientValues.setLogicalLength(0);
        const std::uint32_t n = wzHatchFittingCount(pFiler, pFiler->readInt32(), kLeastMPolygonColorBits);
        for (std::uint32_t i = 0; i < n; ++i)
        {
            const double value = pFiler->readDouble();
            wzcurves::requireFinite(std::isfinite(value));
            WzCmColor color;
            color.readDwg(pFiler);
            r.m_gradientValues.append(value);
            r.m_gradientColors.append(color);
        }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const MPolygonFiled& r)
    {
        const std::uint32_t n = r.m_gradientColors.length();
        pFiler->writeInt32(std::int32_t(n));
        for (std::uint32_t i = 0; i < n; ++i)
        {
            // The number of colours decides how many stops are written. If the value list is
            // shorter, 0 is written in its place, so that the count and the stops that follow it
            // agree.
            pFiler->writeDouble(i < r.m_gradientValues.length() ? r.m_gradientValues[i] : 0.0);
            r.m_gradientColors[i].writeDwg(pFiler);
        }
    }
    // 453 counts the stops (the count is not used), each 463 a value; its
    // colour follows when a 63 comes.
    static bool readDxf(WzDbDxfFiler* pFiler, int code, MPolygonFiled& r)
    {
        if (code == 453)
        {
            r.m_gradientColors.setLogicalLength(0);
            r.m_gradientValues.setLogicalLength(0);
            pFiler->readInt32();
            return true;
        }
        if (code != 463) return false;
        const double value = pFiler->readDouble();
        if (!std::isfinite(value)) throw WzError(eObjectImproperlyRead);
        r.m_gradientValues.append(value);
        WzCmColor color;
        // The colour is read here, together with its stop, because a 63 on its own is the fill
        // colour to MPolygonFillColor. The group is handed back first since color.readDxf fetches
        // it itself. A stop without a 63 gets a default colour, so values and colours stay paired.
        if (takeMPolygonGroup(pFiler, 63))
        {
            pFiler->pushBackGroup();
            color.readDxf(pFiler, 1);
        }
        r.m_gradientColors.append(color);
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const MPolygonFiled& r)
    {
        if (!MPolygonFiled::gradient(pFiler->fileVersion())) return;
        pFiler->writeInt32(453, std::int32_t(r.m_gradientColors.length()));
        for (std::uint32_t i = 0; i < r.m_gradientColors.length(); ++i)
        {
            pFiler->writeDouble(463, i < r.m_gradientValues.length() ? r.m_gradientValues[i] : 0.0);
            r.m_gradientColors[i].writeDxf(pFiler, 1);
        }
    }
};

struct MPolygonLoops
{
    static void readDwg(WzDbDwgFiler* pFiler, MPolygonFiled& r)
    {
        r.m_loops.clear();
        r.m_loopFlags.clear();
        const std::uint32_t m = wzHatchFittingCount(pFiler, pFiler->readInt32(), kLeastMPolygonLoopBits);
        for (std::uint32_t i = 0; i < m; ++i)
        {
            const bool flag = pFiler->readBool();
            const bool withBulges = pFiler->readBool();
            // The least vertex size depends on the bulge flag read just before, so the order flag,
            // bulge flag, count is part of the format. writeDwg writes them in the same order.
            const std::uint32_t k = wzHatchFittingCount(pFiler, pFiler->readInt32(),
                                                        kLeastMPolygonVertexBits + (withBulges ? 2 : 0));
            WzArray<WzGePoint2d> vertices;
            WzArray<double> bulges;
            for (std::uint32_t j = 0; j < k; ++j)
            {
                const WzGePoint2d v = pFiler->readPoint2d();
                wzcurves::requireFinite(std::isfinite(v.x) && std::isfinite(v.y));
                vertices.append(v);
                if (!withBulges) continue;
                const double bulge = pFiler->readDouble();
                wzcurves::requireFinite(std::isfinite(bulge));
                bulges.append(bulge);
            }
            WzDbHatchLoop loop = polygonLoop(vertices, bulges);
            // Kept as filed, so that a loop written with bulges of 0 keeps
            // its form.
            if (withBulges && !loop.m_hasBulges)
            {
                // polygonLoop drops a list of zeros, and this puts it back. It also may have
                // removed a repeated closing vertex, so the list is cut to the loop's final vertex
                // count and not to the count in the file.
                loop.m_hasBulges = true;
                loop.m_bulges = bulges;
                loop.m_bulges.setLogicalLength(loop.m_vertices.length());
            }
            // Loop and flag are appended in the same pass, so entry i of one list belongs to entry
            // i of the other. A loop without vertices is kept here, whereas the DXF reader leaves
            // it out.
            r.m_loops.push_back(std::move(loop));
            r.m_loopFlags.push_back(flag ? 1 : 0);
        }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const MPolygonFiled& r)
    {
        pFiler->writeInt32(std::int32_t(r.m_loops.size()));
        for (std::size_t i = 0; i < r.m_loops.size(); ++i)
        {
            const WzDbHatchLoop& loop = r.m_loops[i];
            pFiler->writeBool(i < r.m_loopFlags.size() && r.m_loopFlags[i] != 0);
            pFiler->writeBool(loop.m_hasBulges);
            pFiler->writeInt32(std::int32_t(loop.m_vertices.length()));
            for (std::uint32_t j = 0; j < loop.m_vertices.length(); ++j)
            {
                pFiler->writePoint2d(loop.m_vertices[j]);
                // The bulge flag was written once for the whole loop, so a bulge must follow each
                // of its vertices. One missing from the list is written as 0, otherwise a reader
                // would lose its place.
                if (loop.m_hasBulges) pFiler->writeDouble(j < loop.m_bulges.length() ? loop.m_bulges[j] : 0.0);
            }
        }
    }
    // 91 counts the loops (passed over when read), each loop begins at 92.
    static bool readDxf(WzDbDxfFiler* pFiler, int code, MPolygonFiled& r)
    {
        // The value of the 92 itself is not read: polygonLoop makes each loop a polyline. The true
        // returned for 91 and 92 marks the group as taken, also when the loop was incomplete; that
        // case is remembered in m_readShort.
        if (code == 92 && !readMPolygonLoopDxf(pFiler, r)) r.m_readShort = true;
        return code == 91 || code == 92;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const MPolygonFiled& r)
    {
        pFiler->writeInt32(91, std::int32_t(r.m_loops.size()));
        for (std::size_t i = 0; i < r.m_loops.size(); ++i)
        {
            const WzDbHatchLoop& loop = r.m_loops[i];
            pFiler->writeInt32(92, loop.m_loopType);
            pFiler->writeInt16(73, i < r.m_loopFlags.size() && r.m_loopFlags[i] != 0 ? 1 : 0);
            pFiler->writeInt16(72, loop.m_hasBulges ? 1 : 0);
            pFiler->writeInt32(93, std::int32_t(loop.m_vertices.length()));
            for (std::uint32_t j = 0; j < loop.m_vertices.length(); ++j)
            {
                pFiler->writePoint2d(10, loop.m_vertices[j], kMPolygonDxfDigits);
                if (loop.m_hasBulges)
                    pFiler->writeDouble(42, j < loop.m_bulges.length() ? loop.m_bulges[j] : 0.0, kMPolygonDxfDigits);
            }
        }
    }
};

struct MPolygonPatternLines
{
    static void readDwg(WzDbDwgFiler* pFiler, MPolygonFiled& r) { wzReadHatchPatternLinesDwg(pFiler, r.m_patternLines); }
    static void writeDwg(WzDbDwgFiler* pFiler, const MPolygonFiled& r)
    {
        wzWriteHatchPatternLinesDwg(pFiler, r.m_patternLines);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, MPolygonFiled& r)
    {
        if (code != 78) return false;
        // The 16-bit count is taken as unsigned, so that counts above 32767 survive: 40000 arrives
        // as -25536 and becomes 40000 again. A count larger than the lines that follow ends at the
        // first missing group.
        if (!readMPolygonPatternDxf(pFiler, r, std::uint16_t(pFiler->readInt16()))) r.m_readShort = true;
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const MPolygonFiled& r)
    {
        // A solid fill writes no pattern lines to DXF, nor does an empty list write a count of 0.
        // The DWG form above passes the list on in either case.
        if (!r.m_solidFill && !r.m_patternLines.empty()) wzWriteHatchPatternLinesDxf(pFiler, r.m_patternLines);
    }
};

struct MPolygonFillColor
{
    static void readDwg(WzDbDwgFiler* pFiler, MPolygonFiled& r) { r.m_fillColor.readDwg(pFiler); }
    static void writeDwg(WzDbDwgFiler* pFiler, const MPolygonFiled& r) { r.m_fillColor.writeDwg(pFiler); }
    // DXF gives the colour's index (63), from 2004 on.
    static bool readDxf(WzDbDxfFiler* pFiler, int code, MPolygonFiled& r)
    {
        if (code != 63) return false;
        r.m_fillColor.setColorIndex(std::uint16_t(pFiler->readInt16()));
        // Noted so that a DXF record without a 63 leaves the hatch's colour alone; readDxfFields
        // hands this on to takeFiledValues.
        r.m_fillColorRead = true;
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const MPolygonFiled& r)
    {
        if (MPolygonFiled::gradient(pFiler->fileVersion()))
            pFiler->writeInt16(63, std::int16_t(r.m_fillColor.colorIndex()));
    }
};

struct MPolygonOffset
{
    static void readDwg(WzDbDwgFiler* pFiler, MPolygonFiled& r)
    {
        const WzGePoint2d v = pFiler->readPoint2d();
        wzcurves::requireFinite(std::isfinite(v.x) && std::isfinite(v.y));
        r.m_offset = WzGeVector2d(v.x, v.y);
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const MPolygonFiled& r)
    {
        pFiler->writePoint2d(WzGePoint2d(r.m_offset.x, r.m_offset.y));
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, MPolygonFiled& r)
    {
        if (code != 11) return false;
        const WzGePoint2d o = pFiler->readPoint2d();
        if (!std::isfinite(o.x) || !std::isfinite(o.y)) throw WzError(eObjectImproperlyRead);
        r.m_offset = WzGeVector2d(o.x, o.y);
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const MPolygonFiled& r)
    {
        pFiler->writePoint2d(11, WzGePoint2d(r.m_offset.x, r.m_offset.y));
    }
};

// The seed points of a DXF read: a count (98), then each point.
struct MPolygonSeedPoints
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, MPolygonFiled& r)
    {
        if (code != 98) return false;
        // The points go straight into r.m_seeds, so those read before a missing group are kept.
        // m_seedsRead is set in that case too, and the shorter list then replaces the hatch's
        // seeds.
        if (!readMPolygonSeedsDxf(pFiler, r.m_seeds, pFiler->readInt32())) r.m_readShort = true;
        r.m_seedsRead = true;
        return true;
    }
};

// The included file builds MPolygonFieldRows from the table named here. DWG reading and writing,
// DXF reading and writing and the check for finite numbers all go through these rows, so a change
// to the table reaches all five.
#define WZ_ROWS MPolygonFieldRows
#define WZ_ROWS_TABLE "database/hatch/WzDbMPolygon.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// Copies the present values for writing, and also as the starting point of a read, so that a value
// the file does not give keeps what the polygon had. Numbers used as switches are brought to 0 or
// 1 on the way.
MPolygonFiled filedValuesOf(const WzDbMPolygon* pPolygon, const WzDbMPolygonImpl* p)
{
    const WzDbHatchImpl* h = mpolygonHatch(p);
    MPolygonFiled r;
    r.pImpl = p;
    r.m_version = p->m_version;
    r.m_gradientFill = h->m_gradientFill != 0 ? 1 : 0;
    r.m_patternAngle = h->m_patternAngle;
    r.m_gradientShift = h->m_gradientShift;
    r.m_oneColorMode = h->m_gradientOneColorMode != 0 ? 1 : 0;
    r.m_gradientTint = h->m_gradientTint;
    r.m_gradientColors = h->m_gradientColors;
    r.m_gradientValues = h->m_gradientValues;
    r.m_gradientName = h->m_gradientName;
    r.m_elevation = h->m_elevation;
    r.m_normal = h->m_normal;
    r.m_patternName = h->m_patternName;
    r.m_solidFill = h->m_solidFill != 0;
    r.m_loops = h->m_loops;
    r.m_loopFlags = p->m_loopFlags;
    r.m_patternType = h->m_patternType;
    r.m_patternScale = h->m_patternScale;
    r.m_patternDouble = h->m_patternDouble != 0;
    r.m_patternLines = h->m_patternLines;
    r.m_fillColor = p->m_hatch->colorWithColorBook();
    r.m_offset = p->m_offset;
    r.m_degenerateLoops = p->m_degenerateLoops;
    r.m_pixelSize = h->m_pixelSize;
    (void)pPolygon;
    return r;
}

// Gives the values back to the polygon and its hatch. Loops, flags and pattern lines are moved out
// of r, so those members must not be used afterwards; the seeds and the read marks stay readable,
// and readDxfFields still needs them.
void takeFiledValues(WzDbMPolygon* pPolygon, WzDbMPolygonImpl* p, MPolygonFiled& r, bool withFillColor)
{
    WzDbHatchImpl* h = mpolygonHatch(p);
    p->m_version = r.m_version;
    h->m_gradientFill = r.m_gradientFill != 0 ? 1 : 0;
    h->m_patternAngle = r.m_patternAngle;
    h->m_gradientShift = r.m_gradientShift;
    h->m_gradientOneColorMode = r.m_oneColorMode != 0 ? 1 : 0;
    h->m_gradientTint = r.m_gradientTint;
    h->m_gradientColors = r.m_gradientColors;
    h->m_gradientValues = r.m_gradientValues;
    h->m_gradientName = r.m_gradientName;
    h->m_elevation = r.m_elevation;
    h->m_normal = r.m_normal;
    h->m_patternName = r.m_patternName;
    h->m_solidFill = r.m_solidFill ? 1 : 0;
    h->m_loops = std::move(r.m_loops);
    p->m_loopFlags = std::move(r.m_loopFlags);
    // Loops and flags can come from the file in different numbers, and from here on one flag per
    // loop is expected. Missing flags become 0 and surplus ones are dropped.
    p->m_loopFlags.resize(h->m_loops.size(), 0);
    h->m_hatchStyle = WzDbHatchImpl::kNormal;
    h->m_patternType = r.m_patternType;
    h->m_patternScale = r.m_patternScale;
    h->m_patternDouble = r.m_patternDouble ? 1 : 0;
    h->m_patternLines = std::move(r.m_patternLines);
    p->m_offset = r.m_offset;
    p->m_degenerateLoops = r.m_degenerateLoops;
    h->m_pixelSize = r.m_pixelSize;
    h->m_pDatabase = pPolygon->database();
    // Strokes and fill prepared from the former values would no longer match, so the caches are
    // reset after the new values are in place. The colour follows separately, and only when the
    // caller says that one was read.
    h->resetCaches();
    if (withFillColor) p->m_hatch->setColor(r.m_fillColor, true);
}

// Filers that only carry references file none of the polygon's values.
bool filesNoPolygonFields(WzDbFiler::Kind kind)
{
    return kind == WzDbFiler::IdTranslationFiler || kind == WzDbFiler::IdFiler || kind == WzDbFiler::PurgeFiler;
}

// The next group when it has the code; otherwise the group is handed back
// and the value is missing.
bool takeMPolygonGroup(WzDbDxfFiler* pFiler, int code)
{
    // A code of -1 means there is no further group, so there is nothing to hand back. Another code
    // is pushed back so that the main reading loop finds it as its next group; without that, the
    // group after a short list would be lost.
    const int next = pFiler->nextGroupCode();
    if (next == code) return true;
    if (next != -1) pFiler->pushBackGroup();
    return false;
}

// A loop's groups after its 92: 73 flag, 72 bulges, 93 count, 10 (and 42)
// per vertex; false when a group is missing (what came is kept).
bool readMPolygonLoopDxf(WzDbDxfFiler* pFiler, MPolygonFiled& r)
{
    // The header groups must come in this order. If one is missing there is no loop to keep, and
    // false is returned before anything is added to r.
    if (!takeMPolygonGroup(pFiler, 73)) return false;
    const bool flag = pFiler->readInt16() != 0;
    if (!takeMPolygonGroup(pFiler, 72)) return false;
    const bool withBulges = pFiler->readInt16() != 0;
    if (!takeMPolygonGroup(pFiler, 93)) return false;
    const std::int64_t count = pFiler->readInt32();
    WzArray<WzGePoint2d> vertices;
    WzArray<double> bulges;
    bool complete = true;
    for (std::int64_t j = 0; j < count; ++j)
    {
        if (!takeMPolygonGroup(pFiler, 10))
        {
            complete = false;
            break;
        }
        const WzGePoint2d v = pFiler->readPoint2d();
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) throw WzError(eObjectImproperlyRead);
        vertices.append(v);
        if (!withBulges) continue;
        if (!takeMPolygonGroup(pFiler, 42))
        {
            // The vertex is already in the list, so a 0 stands in for its missing bulge and the
            // lists remain equally long. If the third of four vertices lacks its 42, the loop is
            // kept with three vertices, the last bulge 0, and the result is false.
            bulges.append(0.0);
            complete = false;
            break;
        }
        const double b = pFiler->readDouble();
        if (!std::isfinite(b)) throw WzError(eObjectImproperlyRead);
        bulges.append(b);
    }
    // A count of 0 or less leaves no vertices. The loop is then left out together with its flag,
    // and the result is still true, since no group was missing.
    if (!vertices.isEmpty())
    {
        r.m_loops.push_back(polygonLoop(vertices, bulges));
        r.m_loopFlags.push_back(flag ? 1 : 0);
    }
    return complete;
}

// Seed points after their 98 count, each a 10; false when one is missing.
bool readMPolygonSeedsDxf(WzDbDxfFiler* pFiler, WzArray<WzGePoint2d>& seeds, std::int64_t count)
{
    seeds.setLogicalLength(0);
    for (std::int64_t j = 0; j < count; ++j)
    {
        // The points read so far stay in the list when one is missing. A count below 0 skips the
        // loop, which gives an empty list and true.
        if (!takeMPolygonGroup(pFiler, 10)) return false;
        const WzGePoint2d v = pFiler->readPoint2d();
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) throw WzError(eObjectImproperlyRead);
        seeds.append(v);
    }
    return true;
}

// Pattern lines after the 78 count: 53, 43, 44, 45, 46, 79 and a 49 per
// dash; false when a group is missing.
bool readMPolygonPatternDxf(WzDbDxfFiler* pFiler, MPolygonFiled& r, std::int64_t count)
{
    r.m_patternLines.clear();
    static constexpr int kLineCodes[5] = {53, 43, 44, 45, 46};
    for (std::int64_t i = 0; i < count; ++i)
    {
        double values[5];
        for (int c = 0; c < 5; ++c)
        {
            // A line that breaks off within its five values or before its 79 is left out, because
            // it is added to the list further down. The lines completed before it are kept.
            if (!takeMPolygonGroup(pFiler, kLineCodes[c])) return false;
            values[c] = c == 0 ? pFiler->readAngle() : pFiler->readDouble();
            if (!std::isfinite(values[c])) throw WzError(eObjectImproperlyRead);
        }
        WzHatchPatternLine line;
        line.angle = values[0];
        line.basePoint = WzGePoint2d(values[1], values[2]);
        line.offset = WzGeVector2d(values[3], values[4]);
        if (!takeMPolygonGroup(pFiler, 79)) return false;
        const std::int64_t dashes = std::uint16_t(pFiler->readInt16());
        bool complete = true;
        for (std::int64_t k = 0; k < dashes; ++k)
        {
            if (!takeMPolygonGroup(pFiler, 49))
            {
                complete = false;
                break;
            }
            const double d = pFiler->readDouble();
            if (!std::isfinite(d)) throw WzError(eObjectImproperlyRead);
            line.dashes.append(d);
        }
        // The line is added even when its dashes ended early, with those that came. The false that
        // follows then stops the reading of further lines.
        r.m_patternLines.push_back(std::move(line));
        if (!complete) return false;
    }
    return true;
}
} // namespace

WzResult WzDbMPolygon::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbEntity::readDwgFields(pFiler);
    if (result != eOk) return result;
    if (filesNoPolygonFields(pFiler->kind())) return eOk;
    WzDbMPolygonImpl* p = mpolygonRecord(this);
    // The values are read into a copy, and takeFiledValues runs after the whole table has been
    // read. A failure in between returns with the polygon's loops and hatch as they were.
    MPolygonFiled r = filedValuesOf(this, p);
    const WzResult read = wzfields::readDwgRows(pFiler, r, MPolygonFieldRows{});
    if (read != eOk) return read;
    takeFiledValues(this, p, r, true);
    return eOk;
}

void WzDbMPolygon::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    requireReadOpen();
    WzDbEntity::writeDwgFields(pFiler);
    // Follows the base class's fields, as in readDwgFields. Both sides must leave out the values
    // for the same kinds of filer, or reading and writing would get out of step.
    if (filesNoPolygonFields(pFiler->kind())) return;
    const MPolygonFiled r = filedValuesOf(this, mpolygonRecord(this));
    wzfields::writeDwgTable(pFiler, r, MPolygonFieldRows{});
}

WzResult WzDbMPolygon::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbEntity::readDxfFields(pFiler);
    if (result != eOk) return result;
    if (!pFiler->atSubclassData(WzString(u"AcDbMPolygon"))) return eOk;
    WzDbMPolygonImpl* p = mpolygonRecord(this);
    MPolygonFiled r = filedValuesOf(this, p);
    // DXF loops are appended one at a time as each 92 comes, and the 91 does not clear the list,
    // so the polygon's present loops must go first or they would be joined with the file's. The
    // gradient lists need no clearing here, as their 453 does it.
    r.m_loops.clear();
    r.m_loopFlags.clear();
    r.m_patternLines.clear();
    try
    {
        wzfields::DxfGroupReader reader(pFiler, p);
        while (!pFiler->atEndOfSubclass())
        {
            const int code = pFiler->nextGroupCode();
            if (code == -1) break;
            reader.setCode(code);
            // The current group is offered to the rows of the table, which may take further groups
            // with it, such as a whole loop after its 92. A group that no row takes goes to the
            // record's general reader.
            MPolygonFieldRows{}(reader, r);
            if (!reader.taken()) p->readDxfGroup(this, pFiler, code, nullptr);
        }
    }
    catch (const WzError& e)
    {
        // An error while reading becomes the result code. The copy r is given up, so the polygon's
        // loops, plane and fill stay as they were.
        return e.code();
    }
    wzfields::DxfFiniteCheck check;
    MPolygonFieldRows{}(check, r);
    // Looks over the table's values once more before they are handed on, so that an infinite or
    // NaN number turns the whole record down.
    if (!check.finite()) return eObjectImproperlyRead;
    takeFiledValues(this, p, r, r.m_fillColorRead);
    // Seeds go directly to the hatch because takeFiledValues does not carry them. This comes after
    // that call, so its cache reset has already been done.
    if (r.m_seedsRead) mpolygonHatch(p)->m_seedPoints = r.m_seeds;
    // The group that ended a loop or line is read next; the loader counts
    // the record as read short.
    return r.m_readShort ? eObjectImproperlyRead : eOk;
}

void WzDbMPolygon::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    requireReadOpen();
    WzDbEntity::writeDxfFields(pFiler);
    // The values are copied to r and written from there, after the subclass marker that
    // readDxfFields looks for before it takes any of them.
    const MPolygonFiled r = filedValuesOf(this, mpolygonRecord(this));
    pFiler->writeSubclassMarker(WzString(u"AcDbMPolygon"));
    wzfields::writeDxfTable(pFiler, r, MPolygonFieldRows{});
}
