/*
 * Keeps a planar polyline as 2D vertices at one elevation in the plane of a normal, with bulges,
 * widths and identifiers in side arrays that may be shorter than the vertex array. Small helpers
 * supply the missing entries and turn a segment into a closed-form line or arc; curve queries,
 * exploding and the drawn box build on them. Filing gathers a record in a PlineFiling and stores
 * it into the polyline once it was read; held-state records then overlay what that form drops.
 * Code that inserts, removes or reverses vertices must keep the side arrays aligned.
 */
#include "database/curves/WzDbPolyline.h"

#include <algorithm>

#include "database/audit/WzDbAuditInfo.h"
#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/curves/WzDbCurvesImpl.h"
#include "database/curves/WzDbDrawnBox.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPolylineFromGeCurve.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbHeldStateKinds.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/curves/WzGeCircArc2d.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeCompositeCurve3d.h"
#include "geometry/curves/WzGeLineSeg2d.h"
#include "geometry/curves/WzGeLineSeg3d.h"
#include "geometry/curves/WzGePolyline3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiPolyline.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiWorldDraw.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

using namespace wzcurves;

WZ_DB_DEFINE_MEMBERS(WzDbPolyline, WzDbCurve, AcDbPolyline)
WZ_DB_DEFINE_CREATOR(AcDbPolyline, &WzDbPolyline::pseudoConstructor)

WzDbPolyline::WzDbPolyline(WzDbPolylineImpl* pImpl) noexcept : WzDbCurve(pImpl) {}
WzSmartPtr<WzDbPolyline> WzDbPolyline::createObject()
{
    return wzCreateObjectWithImpl<WzDbPolyline, WzDbPolylineImpl>();
}
WzRxObjectPtr WzDbPolyline::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

namespace
{
using PlineImpl = WzDbPolylineImpl;

// Flag word bits of the DWG record.
constexpr std::uint16_t kPlHasNormal = 0x1;
constexpr std::uint16_t kPlHasThickness = 0x2;
// Set by plineWriting when there are no widths per vertex to file, so it and kPlHasWidths do not
// come together in a record written here.
constexpr std::uint16_t kPlHasConstWidth = 0x4;
constexpr std::uint16_t kPlHasElevation = 0x8;
constexpr std::uint16_t kPlHasBulges = 0x10;
constexpr std::uint16_t kPlHasWidths = 0x20;
// This bit and kPlClosed are the values themselves: readDwg takes plinegen and closed straight
// from them, so a record without the bit reads as off. The DXF flags of code 70 use other bits for
// the same two values.
constexpr std::uint16_t kPlPlinegen = 0x100;
constexpr std::uint16_t kPlClosed = 0x200;
// Has a meaning from R2010 on. Both readDwg and plineWriting test the version as well as this bit,
// so an older record carries no identifier count.
constexpr std::uint16_t kPlHasIds = 0x400;
// Bulges of this size or more are absurd.
constexpr double kMaxBulge = 1e16;
// DXF 90 is a reserve hint only: at most this many vertices are reserved.
constexpr std::uint32_t kMaxDxfReserve = 65536;

PlineImpl* plRead(const WzDbPolyline* p) { return readable<PlineImpl>(p); }
PlineImpl* plWrite(const WzDbPolyline* p) { return writable<PlineImpl>(p); }

std::uint32_t vertexCountOf(const PlineImpl* p) { return p->m_vertices.length(); }

// Accepts 0 to n - 1. The position just past the end, which addVertexAt allows for appending, is
// refused here, and an empty polyline refuses whatever index it is given.
void checkIndex(const PlineImpl* p, std::uint32_t i)
{
    if (i >= vertexCountOf(p)) throw WzError_InvalidIndex();
}

// A missing entry is a straight segment. With 4 vertices and bulges holding one value, segments 1
// to 3 answer 0. Code that reads m_bulges directly has to test the length itself.
double bulgeOf(const PlineImpl* p, std::uint32_t i) { return i < p->m_bulges.length() ? p->m_bulges[i] : 0.0; }

// A missing entry falls back to the constant width, not to zero. That is why setConstantWidth
// empties the array, and why a gap in it is filled with the constant width rather than with 0.
WzDbPolylineWidths widthsOf(const PlineImpl* p, std::uint32_t i)
{
    if (i < p->m_widths.length()) return p->m_widths[i];
    return WzDbPolylineWidths{p->m_constantWidth, p->m_constantWidth};
}

// Equal within the default tolerance, not bit for bit. A normal a hair off z takes the short way
// in toWorld and is left out of the DWG flag word; held-state records file it in full for that
// reason.
bool defaultNormal(const PlineImpl* p) { return p->m_normal.isEqualTo(WzGeVector3d(0.0, 0.0, 1.0)); }

// The world point of a 2D point at the elevation.
WzGePoint3d toWorld(const PlineImpl* p, const WzGePoint2d& v)
{
    // The elevation is applied in the plane's own axes, before the turn into the world, because it
    // is measured along the normal and not along the world's z.
    const WzGePoint3d q(v.x, v.y, p->m_elevation);
    if (defaultNormal(p)) return q;
    return transformed(WzGeMatrix3d::planeToWorld(p->m_normal), q);
}

// For directions and radii: the elevation is left out, which would otherwise bend a vector toward
// the normal.
WzGeVector3d vectorToWorld(const PlineImpl* p, const WzGeVector3d& v)
{
    if (defaultNormal(p)) return v;
    return transformed(WzGeMatrix3d::planeToWorld(p->m_normal), v);
}

// The index of the vertex that ends segment i.
std::uint32_t segmentEnd(const PlineImpl* p, std::uint32_t i) { return i + 1 < vertexCountOf(p) ? i + 1 : 0; }

WzDbPolyline::SegType segmentTypeOf(const PlineImpl* p, std::uint32_t i)
{
    const std::uint32_t n = vertexCountOf(p);
    // Comes before n - 1 is formed below. With no vertices that unsigned subtraction would wrap
    // round to a huge number.
    if (i >= n) return WzDbPolyline::kEmpty;
    // The last vertex of an open polyline starts no segment, and a lone vertex has none even when
    // the closed flag is set, so both count as points.
    if ((i == n - 1 && !p->m_closed) || n == 1) return WzDbPolyline::kPoint;
    const WzGePoint2d& a = p->m_vertices[i];
    const WzGePoint2d& b = p->m_vertices[segmentEnd(p, i)];
    // Tested before the bulge: coincident ends give no chord to bend an arc over, so such a
    // segment is coincident whatever its bulge says.
    if (a.isEqualTo(b)) return WzDbPolyline::kCoincident;
    return std::fabs(bulgeOf(p, i)) > 1e-10 ? WzDbPolyline::kArc : WzDbPolyline::kLine;
}

// Segment i in closed form: the chord, and for a bulge the arc's centre,
// radius, start angle and signed sweep.
struct BulgeSegment
{
    WzGePoint2d start, end;
    // Stays false for a negligible bulge and for a chord of no length, so length() and pointAt()
    // then work on the chord and the circle's fields are left at zero.
    bool isArc = false;
    WzGePoint2d center;
    double radius = 0.0, startAngle = 0.0, sweep = 0.0;

    // An arc's length is the radius times the sweep without its sign. For bulge 1 over a chord of
    // 2, the radius is 1 and the sweep pi, so the length is pi.
    double length() const
    {
        return isArc ? radius * std::fabs(sweep) : std::hypot(end.x - start.x, end.y - start.y);
    }
    // f runs from 0 at the start to 1 at the end. On an arc it divides the sweep evenly, so equal
    // steps of f are equal lengths along the path; getDistAtParam relies on this when it
    // multiplies a segment's length by f.
    WzGePoint2d pointAt(double f) const
    {
        if (!isArc) return WzGePoint2d(start.x + (end.x - start.x) * f, start.y + (end.y - start.y) * f);
        const double a = startAngle + sweep * f;
        return WzGePoint2d(center.x + radius * std::cos(a), center.y + radius * std::sin(a));
    }
};

BulgeSegment bulgeSegment(const PlineImpl* p, std::uint32_t i)
{
    BulgeSegment s;
    s.start = p->m_vertices[i];
    s.end = p->m_vertices[segmentEnd(p, i)];
    const double b = bulgeOf(p, i);
    // Written as a negated test so that a bulge that is not a number also leaves the segment
    // straight.
    if (!(std::fabs(b) > 1e-10)) return s;
    const double dx = s.end.x - s.start.x, dy = s.end.y - s.start.y;
    const double c = std::hypot(dx, dy);
    if (!(c > 0.0)) return s;
    s.isArc = true;
    // The bulge is the tangent of a quarter of the sweep, positive for counter-clockwise. Bulge
    // 0.5 over the chord (0,0) to (4,0) gives a sweep of about 1.854, a radius of 4 * 1.25 / 2 =
    // 2.5 and an offset of 4 * 0.75 / 2 = 1.5, so the centre is (2, 1.5).
    s.sweep = 4.0 * std::atan(b);
    s.radius = c * (1.0 + b * b) / (4.0 * std::fabs(b));
    // The centre lies left of the chord for a counter-clockwise arc of less
    // than half a turn.
    const double offset = c * (1.0 - b * b) / (4.0 * b);
    // (-dy, dx) / c is the unit vector to the left of the chord. The offset along it turns
    // negative for a clockwise arc, and changes sign again once the bulge passes 1 in size, since
    // the centre of an arc of more than half a turn lies on the other side. At exactly 1 it is the
    // middle of the chord.
    s.center = WzGePoint2d((s.start.x + s.end.x) / 2.0 - dy / c * offset, (s.start.y + s.end.y) / 2.0 + dx / c * offset);
    s.startAngle = std::atan2(s.start.y - s.center.y, s.start.x - s.center.x);
    return s;
}

// The number of segments the curve operations walk.
std::uint32_t segmentCount(const PlineImpl* p)
{
    const std::uint32_t n = vertexCountOf(p);
    // Keeps n - 1 from wrapping for an empty polyline, which would send the callers' loops over
    // billions of segments.
    if (n == 0) return 0;
    return p->m_closed ? n : n - 1;
}

// The end parameter (n closed, n - 1 open); 147 below two vertices.
WzResult endParamOf(const PlineImpl* p, double& param)
{
    const std::uint32_t n = vertexCountOf(p);
    // The vertex count is left in param even when the call fails: 0 or 1 with eDegenerateGeometry.
    param = double(n);
    if (n < 2) return eDegenerateGeometry;
    param = p->m_closed ? double(n) : double(n - 1);
    return eOk;
}

// Checks a parameter and chooses its segment and fraction (the last vertex of
// an open polyline is the end of the segment before it).
WzResult segmentOfParam(const PlineImpl* p, double param, std::uint32_t& segment, double& fraction, bool lastRule)
{
    // With 3 vertices, open, the parameter 2 becomes segment 1 at fraction 1 under lastRule, and
    // segment 2 at fraction 0 without it. Closed, the parameter 3 becomes segment 2 at fraction 1.
    // Without lastRule a caller has to expect a segment of type kPoint.
    double end = 0.0;
    const WzResult result = endParamOf(p, end);
    if (result != eOk) return result;
    // Finite is tested first because a parameter that is not a number would pass both comparisons.
    // Values up to 1e-10 outside the range are let in and pulled back to its ends in the next two
    // lines, so the conversion to an unsigned index does not meet a negative number.
    if (!std::isfinite(param) || param < -1e-10 || param > end + 1e-10) return eInvalidInput;
    if (param < 0.0) param = 0.0;
    if (param > end) param = end;
    const std::uint32_t n = vertexCountOf(p);
    std::uint32_t k = std::uint32_t(std::floor(param));
    double f = param - double(k);
    if (k >= n) k = n - 1, f = 1.0;
    // The last vertex of an open polyline has no segment of its own to give a direction or a
    // length, so the distance and derivative queries take the end of the one before it.
    if (lastRule && k == n - 1 && !p->m_closed && k > 0)
    {
        k -= 1;
        f = 1.0;
    }
    segment = k;
    fraction = f;
    return eOk;
}

// Inserts value at i of an array that may be shorter than the vertices:
// inserted when i lies inside it; else appended after filling up to i, unless
// the value is the default one.
template <class T>
void insertOptional(WzArray<T>& array, std::uint32_t i, const T& value, const T& fill, bool isDefault)
{
    // Inside the array even a default value has to be inserted. Leaving it out would shift the
    // values of the later vertices onto their neighbours.
    if (i < array.length())
    {
        array.insertAt(i, value);
        return;
    }
    // Past the end, a default value needs no entry, since a short array already reads that way.
    // For a bulge of 1 at index 3 of an array holding one value, two zeros are appended first and
    // the 1 then lands at index 3.
    if (isDefault) return;
    while (array.length() < i) array.append(fill);
    array.append(value);
}
} // namespace

// Gives a polyline at least the one segment the curve operations need. An empty one gets two
// vertices at the origin, one with a single vertex gets it doubled; the segment between them is
// then coincident. Two or more vertices are left untouched.
void wzcurves::ensureTwoVertices(WzDbPolylineImpl* p)
{
    if (p->m_vertices.isEmpty()) p->m_vertices.append(WzGePoint2d(0.0, 0.0));
    while (p->m_vertices.length() < 2)
    {
        // Taken as a copy, so that the value handed to append does not live in the array being
        // grown.
        const WzGePoint2d first = p->m_vertices[0];
        p->m_vertices.append(first);
    }
}

// --- the polyline view the pline primitive reads ---------------------------------------------------

// Answers the pline primitive from the polyline's current data; holds one
// reference on the polyline for its lifetime.
class WzGiPolylineImplForDbPolyline : public WzGiPolyline
{
public:
    // The smart pointer is built from a plain pointer, so the view shares the polyline instead of
    // copying its data. Changes made to the polyline while the view lives show in its answers.
    explicit WzGiPolylineImplForDbPolyline(const WzDbPolyline* pPolyline) : m_pPolyline(pPolyline) {}

    std::uint32_t numVerts() const override { return m_pPolyline->numVerts(); }
    bool isClosed() const override { return m_pPolyline->isClosed(); }
    WzGeVector3d normal() const override { return m_pPolyline->normal(); }
    double thickness() const override { return m_pPolyline->thickness(); }
    double constantWidth() const override { return m_pPolyline->constantWidth(); }
    // Answers for widths held per vertex. A polyline with nothing but a constant width says false
    // here, so a reader has to ask constantWidth() too.
    bool hasWidth() const override { return m_pPolyline->hasWidth(); }
    bool hasPlinegen() const override { return m_pPolyline->isPlinegen(); }
    double elevation() const override { return m_pPolyline->elevation(); }
    // A plain cast between the two enumerations: their values have to stay the same number for
    // number.
    SegType segType(std::uint32_t index) const override { return SegType(m_pPolyline->segType(index)); }
    void getLineSegAt(std::uint32_t i, WzGeLineSeg3d& s) const override { m_pPolyline->getLineSegAt(i, s); }
    void getLineSegAt(std::uint32_t i, WzGeLineSeg2d& s) const override { m_pPolyline->getLineSegAt(i, s); }
    void getArcSegAt(std::uint32_t i, WzGeCircArc3d& a) const override { m_pPolyline->getArcSegAt(i, a); }
    void getArcSegAt(std::uint32_t i, WzGeCircArc2d& a) const override { m_pPolyline->getArcSegAt(i, a); }
    void getPointAt(std::uint32_t i, WzGePoint2d& point) const override { m_pPolyline->getPointAt(i, point); }
    double getBulgeAt(std::uint32_t i) const override { return m_pPolyline->getBulgeAt(i); }
    void getWidthsAt(std::uint32_t i, double& s, double& e) const override { m_pPolyline->getWidthsAt(i, s, e); }
    WzGiDrawable* sourceDrawable() const override
    {
        // Hands out a reference of its own: the count is raised here and the receiver is the one
        // to release it. The const is cast away because the interface returns a pointer that can
        // be written through.
        WzDbPolyline* p = const_cast<WzDbPolyline*>(m_pPolyline.get());
        p->addReference();
        return p;
    }
    WzRxObjectPtr cloneObject() const override
    {
        // The clone is a second view on the same polyline, not a copy of its vertices. It adds its
        // own reference, so it can outlive the view it was made from.
        return WzRxObjectPtr(WzRxObjectImpl<WzGiPolylineImplForDbPolyline>::createObject(m_pPolyline.get()));
    }

private:
    WzSmartPtr<WzDbPolyline> m_pPolyline;
};

// --- data and accessors ------------------------------------------------------------------------------

std::uint32_t WzDbPolyline::numVerts() const { return vertexCountOf(plRead(this)); }
bool WzDbPolyline::isClosed() const { return plRead(this)->m_closed != 0; }
bool WzDbPolyline::isPeriodic() const { return isClosed(); }
// Closing adds a segment from the last vertex to the first without adding a vertex: the end
// parameter of 4 vertices goes from 3 to 4. The bulge and widths of the last vertex, idle while
// open, then shape that segment.
void WzDbPolyline::setClosed(bool closed) { plWrite(this)->m_closed = closed ? 1 : 0; }
bool WzDbPolyline::isPlinegen() const { return plRead(this)->m_plinegen != 0; }
void WzDbPolyline::setPlinegen(bool on) { plWrite(this)->m_plinegen = on ? 1 : 0; }
WzGeVector3d WzDbPolyline::normal() const { return plRead(this)->m_normal; }
void WzDbPolyline::setNormal(const WzGeVector3d& normal) { plWrite(this)->setNormal(normal); }
double WzDbPolyline::thickness() const { return plRead(this)->m_thickness; }
void WzDbPolyline::setThickness(double thickness) { plWrite(this)->m_thickness = thickness; }
double WzDbPolyline::elevation() const { return plRead(this)->m_elevation; }
void WzDbPolyline::setElevation(double elevation) { plWrite(this)->m_elevation = elevation; }
double WzDbPolyline::constantWidth() const { return plRead(this)->m_constantWidth; }

void WzDbPolyline::setConstantWidth(double width)
{
    // The negated test also refuses a width that is not a number. It runs before the polyline is
    // opened for writing, so a refused width changes nothing.
    if (!(width >= 0.0)) throw WzError(eInvalidInput);
    PlineImpl* p = plWrite(this);
    p->m_constantWidth = width;
    // Widths per vertex take precedence in widthsOf, so they have to go for the new constant width
    // to show.
    p->m_widths.setLogicalLength(0);
}

void WzDbPolyline::getPointAt(std::uint32_t index, WzGePoint2d& point) const
{
    const PlineImpl* p = plRead(this);
    checkIndex(p, index);
    point = p->m_vertices[index];
}

void WzDbPolyline::getPointAt(std::uint32_t index, WzGePoint3d& point) const
{
    const PlineImpl* p = plRead(this);
    checkIndex(p, index);
    point = toWorld(p, p->m_vertices[index]);
}

void WzDbPolyline::setPointAt(std::uint32_t index, const WzGePoint2d& point)
{
    PlineImpl* p = plWrite(this);
    checkIndex(p, index);
    p->m_vertices.setAt(index, point);
}

double WzDbPolyline::getBulgeAt(std::uint32_t index) const
{
    const PlineImpl* p = plRead(this);
    checkIndex(p, index);
    return bulgeOf(p, index);
}

void WzDbPolyline::setBulgeAt(std::uint32_t index, double bulge)
{
    PlineImpl* p = plWrite(this);
    // Fills up with straight segments as far as the index, so the value lands on its own vertex.
    // The array is extended even when the bulge given is 0.
    checkIndex(p, index);
    while (p->m_bulges.length() <= index) p->m_bulges.append(0.0);
    p->m_bulges.setAt(index, bulge);
}

void WzDbPolyline::getWidthsAt(std::uint32_t index, double& startWidth, double& endWidth) const
{
    const PlineImpl* p = plRead(this);
    checkIndex(p, index);
    const WzDbPolylineWidths w = widthsOf(p, index);
    startWidth = w.start;
    endWidth = w.end;
}

std::int32_t WzDbPolyline::getVertexIdentifierAt(std::uint32_t index) const
{
    const PlineImpl* p = plRead(this);
    checkIndex(p, index);
    return index < p->m_vertexIds.length() ? p->m_vertexIds[index] : 0;
}

// Looks at the width array alone and tells whether an entry differs from zero. An array holding
// nothing but zero pairs says false, although it still overrides the constant width.
bool WzDbPolyline::hasWidth() const
{
    const PlineImpl* p = plRead(this);
    for (const WzDbPolylineWidths& w : p->m_widths)
        if (!(w.start == 0.0) || !(w.end == 0.0)) return true;
    return false;
}

// An array of zeros counts as no bulges, as it does when a write decides whether to file them. A
// bulge that is not a number counts as one.
bool WzDbPolyline::hasBulges() const
{
    const PlineImpl* p = plRead(this);
    for (double b : p->m_bulges)
        if (!(b == 0.0)) return true;
    return false;
}

void WzDbPolyline::addVertexAt(std::uint32_t index, const WzGePoint2d& point, double bulge, double startWidth,
                               double endWidth, std::int32_t vertexId)
{
    PlineImpl* p = plWrite(this);
    // The index may equal the vertex count, which appends. The check comes before the first
    // insertion so that a refused index leaves the four arrays as they were.
    if (index > vertexCountOf(p)) throw WzError_InvalidIndex();
    p->m_vertices.insertAt(index, point);
    // The side arrays follow the vertices after the insertion: each is extended just when the new
    // vertex falls inside it or brings a value of its own.
    insertOptional(p->m_bulges, index, bulge, 0.0, !(std::fabs(bulge) > 1e-10));
    insertOptional(p->m_vertexIds, index, vertexId, 0, vertexId == 0);
    // A start and end width that are both not above zero mean that no widths were given. At a
    // position past the width array no entry is made, and the new vertex then reads as having the
    // constant width.
    const bool noWidths = !(startWidth > 0.0) && !(endWidth > 0.0);
    if (index >= p->m_widths.length() && noWidths) return;
    // Inside the array an entry is needed to keep the later ones in place, so a width not above
    // zero is stored as 0 there. For example a start of -1 and an end of 2 become the pair 0 and
    // 2.
    const WzDbPolylineWidths w{startWidth > 0.0 ? startWidth : 0.0, endWidth > 0.0 ? endWidth : 0.0};
    insertOptional(p->m_widths, index, w, WzDbPolylineWidths{p->m_constantWidth, p->m_constantWidth}, false);
}

void WzDbPolyline::removeVertexAt(std::uint32_t index)
{
    PlineImpl* p = plWrite(this);
    checkIndex(p, index);
    p->m_vertices.removeAt(index);
    // A side array that ends before the index has no entry to lose. One that reaches it has to
    // give up the same position, or the later vertices would take over the values of the removed
    // one.
    if (index < p->m_bulges.length()) p->m_bulges.removeAt(index);
    if (index < p->m_vertexIds.length()) p->m_vertexIds.removeAt(index);
    if (index < p->m_widths.length()) p->m_widths.removeAt(index);
}

void WzDbPolyline::reset(bool reuse, std::uint32_t count)
{
    PlineImpl* p = plWrite(this);
    p->m_closed = 0;
    // Without reuse the count is ignored and the polyline becomes empty. With it the vertex array
    // is set to the given length, longer or shorter than before. The normal, elevation, thickness
    // and constant width are kept in both cases.
    const std::uint32_t n = reuse ? count : 0;
    p->m_vertices.setLogicalLength(n);
    // The side arrays are cut to the new length but not extended: being shorter than the vertices
    // is allowed, being longer is what audit reports.
    if (p->m_bulges.length() > n) p->m_bulges.setLogicalLength(n);
    if (p->m_widths.length() > n) p->m_widths.setLogicalLength(n);
    if (p->m_vertexIds.length() > n) p->m_vertexIds.setLogicalLength(n);
}

// --- segments ----------------------------------------------------------------------------------------------

WzDbPolyline::SegType WzDbPolyline::segType(std::uint32_t index) const { return segmentTypeOf(plRead(this), index); }

namespace
{
void checkSegmentIndex(const PlineImpl* p, std::uint32_t i)
{
    const std::uint32_t n = vertexCountOf(p);
    // Stricter than checkIndex: the last vertex of an open polyline is a valid vertex but starts
    // no segment. For an empty polyline the first test already holds, so the wrapped n - 1 does
    // not matter.
    if (i >= n || (i == n - 1 && !p->m_closed)) throw WzError_InvalidIndex();
}
} // namespace

void WzDbPolyline::getLineSegAt(std::uint32_t index, WzGeLineSeg2d& segment) const
{
    const PlineImpl* p = plRead(this);
    checkSegmentIndex(p, index);
    // Made from the two ends whatever the bulge is, so for an arc segment this is its chord.
    // Callers that care ask segType first.
    segment.set(p->m_vertices[index], p->m_vertices[segmentEnd(p, index)]);
}

void WzDbPolyline::getLineSegAt(std::uint32_t index, WzGeLineSeg3d& segment) const
{
    const PlineImpl* p = plRead(this);
    checkSegmentIndex(p, index);
    segment.set(toWorld(p, p->m_vertices[index]), toWorld(p, p->m_vertices[segmentEnd(p, index)]));
}

void WzDbPolyline::getArcSegAt(std::uint32_t index, WzGeCircArc2d& arc) const
{
    const PlineImpl* p = plRead(this);
    checkSegmentIndex(p, index);
    const double b = bulgeOf(p, index);
    // A segment without a bulge has no circle and is refused rather than answered with an arc of
    // endless radius.
    if (!(std::fabs(b) > 1e-10)) throw WzError(eInvalidInput);
    arc.set(p->m_vertices[index], p->m_vertices[segmentEnd(p, index)], b, false);
}

void WzDbPolyline::getArcSegAt(std::uint32_t index, WzGeCircArc3d& arc) const
{
    const PlineImpl* p = plRead(this);
    // Drawing asks this for every bulge of a polyline: the flat arc is made
    // on one arc of the thread, not on one allocated and freed per segment.
    // It starts from a new arc's state each time, which a chord of no length
    // leaves as it found it.
    static const WzGeCircArc2d kNewArc;
    // One arc per thread, so threads drawing different polylines do not write into each other's.
    // It keeps its last value between calls, hence the reset on the next line.
    thread_local WzGeCircArc2d flat;
    flat = kNewArc;
    getArcSegAt(index, flat);
    const WzGePoint2d c = flat.center();
    const WzGeVector2d r = flat.refVec();
    WzGeVector3d n = p->m_normal;
    // A clockwise arc is counter-clockwise seen from the other side. With the normal turned over
    // and the same reference vector, the flat arc's start and end angles can be passed on
    // unchanged. The reference vector itself is still taken through the polyline's own normal, in
    // whose axes it was measured.
    if (flat.isClockWise()) n.negate();
    arc.set(toWorld(p, c), n, vectorToWorld(p, WzGeVector3d(r.x, r.y, 0.0)), flat.radius(), flat.startAng(),
            flat.endAng());
}

// The parameter counts from the start of the polyline: a point halfway along segment 2 gives 2.5.
// Segments that are points or coincident answer false, and param is then left as it was.
bool WzDbPolyline::onSegAt(std::uint32_t index, const WzGePoint2d& point, double& param) const
{
    const PlineImpl* p = plRead(this);
    const std::uint32_t n = vertexCountOf(p);
    if (index >= (p->m_closed ? n + 1 : n)) return false;
    const SegType type = segmentTypeOf(p, index);
    if (type == kLine)
    {
        WzGeLineSeg2d seg(p->m_vertices[index], p->m_vertices[segmentEnd(p, index)]);
        if (!seg.isOn(point)) return false;
        WzGeInterval iv;
        seg.getInterval(iv);
        param = index + (seg.paramOf(point) - iv.lowerBound()) / iv.length();
        return true;
    }
    if (type == kArc)
    {
        WzGeCircArc2d arc;
        getArcSegAt(index, arc);
        if (!arc.isOn(point)) return false;
        WzGeInterval iv;
        arc.getInterval(iv);
        // The arc's own interval is scaled to 0 to 1 before the index is added, so the result fits
        // getPointAtParam.
        param = index + (arc.paramOf(point) - iv.lowerBound()) / iv.length();
        return true;
    }
    return false;
}

// --- curve operations ----------------------------------------------------------------------------------------

WzResult WzDbPolyline::getStartParam(double& param) const
{
    plRead(this);
    param = 0.0;
    return eOk;
}

WzResult WzDbPolyline::getEndParam(double& param) const { return endParamOf(plRead(this), param); }

WzResult WzDbPolyline::getStartPoint(WzGePoint3d& point) const
{
    const PlineImpl* p = plRead(this);
    if (vertexCountOf(p) == 0) return eDegenerateGeometry;
    point = toWorld(p, p->m_vertices[0]);
    return eOk;
}

WzResult WzDbPolyline::getEndPoint(WzGePoint3d& point) const
{
    const PlineImpl* p = plRead(this);
    const std::uint32_t n = vertexCountOf(p);
    if (n == 0) return eDegenerateGeometry;
    // A closed polyline ends where it starts, so its end point is vertex 0 and not the last
    // vertex.
    point = toWorld(p, p->m_vertices[p->m_closed ? 0 : n - 1]);
    return eOk;
}

WzResult WzDbPolyline::getPointAtParam(double param, WzGePoint3d& point) const
{
    const PlineImpl* p = plRead(this);
    double end = 0.0;
    const WzResult result = endParamOf(p, end);
    if (result != eOk) return result;
    if (!std::isfinite(param) || param < -1e-10 || param > end + 1e-10) return eInvalidInput;
    // The end of a closed polyline is sent back to 0 so that the first vertex itself is answered,
    // not a point worked out from the last segment's arc with its rounding.
    if (p->m_closed && std::fabs(param - end) <= 1e-10) param = 0.0;
    std::uint32_t k = 0;
    double f = 0.0;
    // The result can be passed over, because the same checks were made above. The last-vertex rule
    // is off: at that vertex of an open polyline the segment is then a point, and the stored
    // vertex is answered exactly.
    segmentOfParam(p, param, k, f, false);
    const SegType type = segmentTypeOf(p, k);
    if (type == kLine || type == kArc)
        point = toWorld(p, bulgeSegment(p, k).pointAt(f));
    else
        point = toWorld(p, p->m_vertices[k]);
    return eOk;
}

WzResult WzDbPolyline::getParamAtPoint(const WzGePoint3d& point, double& param) const
{
    const PlineImpl* p = plRead(this);
    WzGeTolerance tol = WzGeSettings::defaultTolerance;
    // The tolerance is widened to at least 1e-6, so a point that went through the world and back
    // is still found on its segment.
    tol.vectorValue = std::max(tol.vectorValue, 1e-6);
    tol.pointValue = std::max(tol.pointValue, 1e-6);
    WzGePoint3d local = defaultNormal(p) ? point : transformed(WzGeMatrix3d::worldToPlane(p->m_normal), point);
    // The distance from the polyline's plane is judged first. The search below is flat and would
    // otherwise accept a point lying straight above the path.
    if (std::fabs(local.z - p->m_elevation) > tol.pointValue) return eInvalidInput;
    const WzGePoint2d q(local.x, local.y);
    const std::uint32_t segments = segmentCount(p);
    // The first segment that holds the point wins. Where the path crosses itself, the smaller
    // parameter is answered; the start of a closed polyline gives 0 and not n.
    for (std::uint32_t i = 0; i < segments; ++i)
    {
        const SegType type = segmentTypeOf(p, i);
        if (type == kLine)
        {
            WzGeLineSeg2d seg(p->m_vertices[i], p->m_vertices[segmentEnd(p, i)]);
            if (!seg.isOn(q, tol)) continue;
            // The fraction is the distance from the segment's start over its length. On a segment
            // of length 4, a point 1 away from vertex 2 gives 2.25. The length is not zero here,
            // since coincident ends are not of type kLine.
            param = i + std::hypot(q.x - p->m_vertices[i].x, q.y - p->m_vertices[i].y) / seg.length();
            return eOk;
        }
        if (type == kArc)
        {
            WzGeCircArc2d arc;
            getArcSegAt(i, arc);
            if (!arc.isOn(q, tol)) continue;
            WzGeInterval iv;
            arc.getInterval(iv);
            param = i + (arc.paramOf(q, tol) - iv.lowerBound()) / iv.length();
            return eOk;
        }
    }
    return eInvalidInput;
}

// Adds up whole segments before the one that holds the parameter and the fraction f of that one.
// With segments of length 3 and 4, the parameter 1.5 gives 3 + 4 * 0.5 = 5. Coincident segments
// add nothing. On failure dist is 0.
WzResult WzDbPolyline::getDistAtParam(double param, double& dist) const
{
    const PlineImpl* p = plRead(this);
    std::uint32_t c = 0;
    double f = 0.0;
    dist = 0.0;
    const WzResult result = segmentOfParam(p, param, c, f, true);
    if (result != eOk) return result;
    double sum = 0.0;
    for (std::uint32_t i = 0; i <= c; ++i)
    {
        const SegType type = segmentTypeOf(p, i);
        const double length = type == kLine || type == kArc ? bulgeSegment(p, i).length() : 0.0;
        sum += i == c ? length * f : length;
    }
    dist = sum;
    return eOk;
}

// Walks the segments and takes each length off the distance until one is longer than what remains.
// With lengths 3 and 4, a distance of 5 leaves 2 for segment 1 and gives 1 + 2 / 4 = 1.5, the
// reverse of getDistAtParam.
WzResult WzDbPolyline::getParamAtDist(double dist, double& param) const
{
    const PlineImpl* p = plRead(this);
    if (!std::isfinite(dist) || dist < -1e-10) return eInvalidInput;
    const std::uint32_t segments = segmentCount(p);
    double remaining = dist < 0.0 ? 0.0 : dist;
    for (std::uint32_t i = 0; i < segments; ++i)
    {
        const SegType type = segmentTypeOf(p, i);
        const double length = type == kLine || type == kArc ? bulgeSegment(p, i).length() : 0.0;
        // A distance that ends at a vertex goes on to the next segment with nothing remaining and
        // gives a whole parameter, 1 for the distance 3 above. A segment of no length does not
        // pass this test, so the division below does not meet a zero.
        if (length - remaining > 1e-10)
        {
            param = i + remaining / length;
            return eOk;
        }
        remaining -= length;
    }
    // The whole length was used up: the distance is the path's own length, which gives the end
    // parameter, or it lies beyond the end and is refused.
    if (std::fabs(remaining) <= 1e-10)
    {
        param = double(segments);
        return eOk;
    }
    return eInvalidInput;
}

WzResult WzDbPolyline::getFirstDeriv(double param, WzGeVector3d& deriv) const
{
    const PlineImpl* p = plRead(this);
    std::uint32_t k = 0;
    double f = 0.0;
    const WzResult result = segmentOfParam(p, param, k, f, true);
    if (result != eOk) return result;
    const SegType type = segmentTypeOf(p, k);
    const BulgeSegment s = bulgeSegment(p, k);
    // On a line the derivative is the whole chord, since the parameter grows by 1 from one vertex
    // to the next.
    if (type == kLine)
    {
        deriv = vectorToWorld(p, WzGeVector3d(s.end.x - s.start.x, s.end.y - s.start.y, 0.0));
        return eOk;
    }
    // A coincident segment has no direction to answer.
    if (type != kArc) return eNotApplicable;
    const WzGePoint2d at = s.pointAt(f);
    const double vx = at.x - s.center.x, vy = at.y - s.center.y;
    // On an arc the radius vector is turned a quarter of a turn toward the direction of travel,
    // left for a counter-clockwise arc and right for a clockwise one. The vector's length is the
    // radius. From the centre to (1, 0), this gives (0, 1) for a positive sweep and (0, -1) for a
    // negative one.
    deriv = vectorToWorld(p, s.sweep > 0.0 ? WzGeVector3d(-vy, vx, 0.0) : WzGeVector3d(vy, -vx, 0.0));
    return eOk;
}

WzResult WzDbPolyline::getSecondDeriv(double param, WzGeVector3d& deriv) const
{
    const PlineImpl* p = plRead(this);
    std::uint32_t k = 0;
    double f = 0.0;
    const WzResult result = segmentOfParam(p, param, k, f, true);
    if (result != eOk) return result;
    const SegType type = segmentTypeOf(p, k);
    if (type == kLine)
    {
        deriv = WzGeVector3d();
        return eOk;
    }
    if (type != kArc) return eNotApplicable;
    const BulgeSegment s = bulgeSegment(p, k);
    const WzGePoint2d at = s.pointAt(f);
    // Points from the curve to the centre, with the radius as its length, whichever way the arc
    // runs.
    deriv = vectorToWorld(p, WzGeVector3d(s.center.x - at.x, s.center.y - at.y, 0.0));
    return eOk;
}

// Fans triangles out from one anchor vertex and adds, for each arc, the piece between the arc and
// its chord. For the square (0,0), (2,0), (2,2), (0,2) the triangles are 2, 2 and 0, which makes
// 4. An open polyline is measured as if a straight line closed it, since the last vertex adds
// nothing.
WzResult WzDbPolyline::getArea(double& area) const
{
    const PlineImpl* p = plRead(this);
    const std::uint32_t n = vertexCountOf(p);
    area = 0.0;
    if (n <= 1) return eOk;
    // Coincident segments at the front are stepped over, so that the anchor is the start of a
    // segment with some length. If the polyline has no other kind, the area is 0.
    std::uint32_t a = 0;
    while (a < n && segmentTypeOf(p, a) == kCoincident) ++a;
    if (a >= n) return eOk;
    const auto bulgeArea = [&](std::uint32_t i) {
        const BulgeSegment s = bulgeSegment(p, i);
        double theta = std::fabs(s.sweep);
        if (theta >= kCurveTwoPi) theta = std::fmod(theta, kCurveTwoPi);
        // The area between an arc and its chord. It takes the sign of the sweep, so an arc that
        // bends inward is taken off. Two segments of bulge 1 over a chord of 2 give pi / 2 each:
        // the circle of radius 1.
        const double value = s.radius * s.radius * (theta - std::sin(theta)) / 2.0;
        return s.sweep < 0.0 ? -value : value;
    };
    double sum = 0.0;
    // The anchor's own segment has no triangle, because one of its ends is the anchor. An arc
    // there still counts with its bulge area.
    if (segmentTypeOf(p, a) == kArc) sum += bulgeArea(a);
    const WzGePoint2d& va = p->m_vertices[a];
    for (std::uint32_t j = a + 1; j < n; ++j)
    {
        const std::uint32_t h = j + 1 < n ? j + 1 : 0;
        const SegType type = segmentTypeOf(p, j);
        const WzGePoint2d& vj = p->m_vertices[j];
        const WzGePoint2d& vh = p->m_vertices[h];
        const double triangle = ((vj.x - va.x) * (vh.y - va.y) - (vh.x - va.x) * (vj.y - va.y)) / 2.0;
        if (type == kArc) sum += bulgeArea(j) + triangle;
        else if (type == kLine) sum += triangle;
    }
    // The sum is negative when the path runs clockwise; the sign is dropped only at the end, as
    // parts of opposite sign have to cancel first.
    area = std::fabs(sum);
    return eOk;
}

WzResult WzDbPolyline::reverseCurve()
{
    PlineImpl* p = plWrite(this);
    const std::uint32_t n = vertexCountOf(p);
    if (n < 2) return eOk;
    // The reversed data is built in new arrays and put in place afterwards: bulgeOf and widthsOf
    // still read the old order while the loops run.
    WzArray<WzGePoint2d> vertices{};
    WzArray<double> bulges{};
    WzArray<std::int32_t> ids{};
    WzArray<WzDbPolylineWidths> widths{};
    vertices.setLogicalLength(n);
    bulges.setLogicalLength(n);
    widths.setLogicalLength(n);
    const bool hasIds = !p->m_vertexIds.isEmpty();
    if (hasIds) ids.setLogicalLength(n);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        vertices.setAt(i, p->m_vertices[n - 1 - i]);
        if (hasIds) ids.setAt(i, n - 1 - i < p->m_vertexIds.length() ? p->m_vertexIds[n - 1 - i] : 0);
    }
    // New segment k takes old segment n - 2 - k; a closing segment stays the
    // closing one (old n - 1).
    for (std::uint32_t k = 0; k + 1 < n; ++k)
    {
        const std::uint32_t old = n - 2 - k;
        // Travelled the other way, an arc that turned left turns right, so the bulge changes sign,
        // and the start and end widths change places. With 4 vertices, new segment 0 takes old
        // segment 2, and 2 takes 0.
        bulges.setAt(k, -bulgeOf(p, old));
        const WzDbPolylineWidths w = widthsOf(p, old);
        widths.setAt(k, WzDbPolylineWidths{w.end, w.start});
    }
    const WzDbPolylineWidths last = widthsOf(p, n - 1);
    // The last entry belongs to the closing segment. It is carried over for an open polyline as
    // well, so the values are still there if it is closed later.
    bulges.setAt(n - 1, -bulgeOf(p, n - 1));
    widths.setAt(n - 1, WzDbPolylineWidths{last.end, last.start});
    const bool anyBulge = std::any_of(bulges.begin(), bulges.end(), [](double b) { return b != 0.0; });
    const bool anyWidth = !p->m_widths.isEmpty();
    p->m_vertices = vertices;
    // Arrays that say nothing are put back as empty. The bulge and width arrays were filled to n
    // entries above, so widths are kept just when there were some before; otherwise the constant
    // width would be frozen into each vertex.
    p->m_bulges = anyBulge ? bulges : WzArray<double>();
    p->m_widths = anyWidth ? widths : WzArray<WzDbPolylineWidths>();
    p->m_vertexIds = ids;
    return eOk;
}

// Builds a composite curve with one line or arc for each pair of neighbouring vertices that do not
// coincide. The curve comes from new and goes to the caller through pCurve, which is left as it
// was on failure.
WzResult WzDbPolyline::getGeCurve(WzGeCurve3d*& pCurve) const
{
    const PlineImpl* p = plRead(this);
    const std::uint32_t n = vertexCountOf(p);
    WzArray<WzSharedPtr<WzGeCurve3d>> pieces;
    // v is the vertex a segment ends at. A closed polyline takes one step more, with v equal to n
    // standing for vertex 0.
    const std::uint32_t visits = p->m_closed ? n + 1 : n;
    for (std::uint32_t v = 1; v < visits; ++v)
    {
        const std::uint32_t prev = v - 1, cur = v < n ? v : 0;
        if (p->m_vertices[prev].isEqualTo(p->m_vertices[cur])) continue;
        if (std::fabs(bulgeOf(p, prev)) > 1e-10)
        {
            auto* pArc = new WzGeCircArc3d();
            // The list takes the arc over before it is filled in, so the arc is released even if
            // getArcSegAt throws.
            pieces.append(WzSharedPtr<WzGeCurve3d>(pArc));
            getArcSegAt(prev, *pArc);
        }
        else
            pieces.append(WzSharedPtr<WzGeCurve3d>(
                new WzGeLineSeg3d(toWorld(p, p->m_vertices[prev]), toWorld(p, p->m_vertices[cur]))));
    }
    if (pieces.isEmpty()) return eDegenerateGeometry;
    pCurve = new WzGeCompositeCurve3d(pieces);
    return eOk;
}

WzResult WzDbPolyline::setFromGeCurve(const WzGeCurve3d& curve, const WzGeVector3d*)
{
    PlineImpl* p = plWrite(this);
    // A refused curve leaves the polyline as it was.
    WzPlanarPolylineData data;
    const WzResult result = planarPolylineFromGeCurve(curve, data);
    if (result != eOk) return result;
    // reset also opens the polyline again, so the vertices of the new curve are added to an empty
    // one. The constant width, thickness and plinegen are not touched and apply to the new path.
    reset(false, 0);
    p->m_bulges.setLogicalLength(0);
    p->m_widths.setLogicalLength(0);
    p->m_vertexIds.setLogicalLength(0);
    for (std::uint32_t i = 0; i < data.points.length(); ++i) addVertexAt(i, data.points[i], data.bulges[i]);
    p->setNormal(data.normal);
    p->m_elevation = data.elevation;
    return eOk;
}

// --- entity operations ----------------------------------------------------------------------------------------

WzResult WzDbPolyline::getPlane(WzGePlane& plane, int& planarity) const
{
    WzGePoint3d start;
    const WzResult result = getStartPoint(start);
    if (result != eOk) return result;
    // The plane goes through the first vertex, so an empty polyline has none and passes on the
    // failure of getStartPoint.
    plane.set(start, plRead(this)->m_normal);
    planarity = 1;
    return eOk;
}

WzResult WzDbPolyline::subTransformBy(const WzGeMatrix3d& xform)
{
    // A bulge can describe nothing but circular arcs. Under a scale that differs by axis they
    // would become ellipses, so such a matrix is refused before a change is made.
    if (!xform.isUniScaledOrtho()) return eCannotTransformByNonUniformScaling;
    PlineImpl* p = plWrite(this);
    // Kept before transformNormal replaces it: the vertices are still in the axes of the old
    // plane, and the matrix below has to start from there.
    const WzGeVector3d oldNormal = p->m_normal;
    p->transformNormal(xform);
    // Read from the right: out of the old plane into the world, through the transformation, and
    // into the axes of the new plane.
    const WzGeMatrix3d t = WzGeMatrix3d::worldToPlane(p->m_normal) * xform * WzGeMatrix3d::planeToWorld(oldNormal);
    const std::uint32_t n = vertexCountOf(p);
    double z = p->m_elevation;
    WzGePoint2d* pVertices = p->m_vertices.asArrayPtr();
    for (std::uint32_t i = 0; i < n; ++i)
    {
        // Lifted to the old elevation, which therefore must not be overwritten inside the loop.
        WzGePoint3d q(pVertices[i].x, pVertices[i].y, p->m_elevation);
        q.transformBy(t);
        pVertices[i] = WzGePoint2d(q.x, q.y);
        z = q.z;
    }
    // The vertices share a plane, so the z of the last one serves for them all. Without vertices
    // there is nothing to take it from and the elevation stays.
    if (n) p->m_elevation = z;
    const double s = xform.scale();
    // Widths are lengths and follow the scale. Bulges are ratios and keep their size.
    p->m_constantWidth *= s;
    if (!p->m_widths.isEmpty())
        for (WzDbPolylineWidths* w = p->m_widths.beginWritable(); w != p->m_widths.endWritable(); ++w)
        {
            w->start *= s;
            w->end *= s;
        }
    // Seen in the planes' own axes, the transformation may still mirror the path. The arcs then
    // run the other way round, which is a change of sign for every bulge.
    if (t.getCsXAxis().crossProduct(t.getCsYAxis()).z < 0.0 && !p->m_bulges.isEmpty())
        for (double* b = p->m_bulges.beginWritable(); b != p->m_bulges.endWritable(); ++b) *b = -*b;
    transformXData(this, xform);
    return eOk;
}

// --- sub-entities ------------------------------------------------------------------------------

namespace
{
// Graphics markers of the lightweight polyline are its vertex numbers 1 to n;
// they name the edge that starts at the vertex or the vertex itself.
bool plineMarkerNamesPart(int kind, std::int64_t marker, std::uint32_t n) noexcept
{
    return (kind == WzDbSubentityId::kEdge || kind == WzDbSubentityId::kVertex) && marker > 0 &&
           marker <= std::int64_t(n);
}
} // namespace

// Makes a free-standing line or arc for one segment, and a null pointer when the geometry cannot
// be taken over. The caller adds layer, colour and the like, as getSubentity does with
// copyPropertiesFrom.
WzDbEntityPtr wzcurves::polylineSegmentEntity(const WzDbPolyline* pPolyline, std::uint32_t segment)
{
    const PlineImpl* p = plRead(pPolyline);
    // Coincident ends make a line of no length, bulge or not.
    if (segmentTypeOf(p, segment) == WzDbPolyline::kArc)
    {
        WzGeCircArc3d arc;
        pPolyline->getArcSegAt(segment, arc);
        WzDbArcPtr pArc = WzDbArc::createObject();
        // The arc keeps the polyline's normal; a clockwise segment takes the
        // angles that run the same way round about it.
        if (pArc->setFromGeCurve(arc, &p->m_normal) != eOk) return nullptr;
        return WzDbEntityPtr(pArc.get());
    }
    WzGeLineSeg3d line;
    pPolyline->getLineSegAt(segment, line);
    WzDbLinePtr pLine = WzDbLine::createObject();
    if (pLine->setFromGeCurve(line, &p->m_normal) != eOk) return nullptr;
    return WzDbEntityPtr(pLine.get());
}

WzResult WzDbPolyline::getSubentPathsAtGsMarker(int kind, std::int64_t gsMarker, const WzGePoint3d&,
                                                const WzGeMatrix3d&, WzDbSubentityPathArray& paths,
                                                const WzDbObjectIdArray*) const
{
    if (!plineMarkerNamesPart(kind, gsMarker, vertexCountOf(plRead(this)))) return eInvalidInput;
    // The path is appended; what the caller already gathered in the array stays.
    paths.append(WzDbSubentityPath(objectId(), WzDbSubentityId(kind, gsMarker)));
    return eOk;
}

WzResult WzDbPolyline::getGsMarkersAtSubentPath(const WzDbSubentityPath& path, WzArray<std::int64_t>& markers) const
{
    const WzDbSubentityId& part = path.subentId();
    if (!plineMarkerNamesPart(part.type(), part.index(), vertexCountOf(plRead(this)))) return eInvalidInput;
    markers.append(part.index());
    return eOk;
}

WzDbEntityPtr WzDbPolyline::getSubentity(const WzDbSubentityPath& path) const
{
    const PlineImpl* p = plRead(this);
    const WzDbSubentityId& part = path.subentId();
    // Index 0 names no edge either (it would be the segment before the first).
    if (part.type() != WzDbSubentityId::kEdge || part.index() < 1 || part.index() > std::int64_t(vertexCountOf(p)))
        return nullptr;
    // The closing edge of an open polyline throws WzError_InvalidIndex here.
    WzDbEntityPtr pEdge = polylineSegmentEntity(this, std::uint32_t(part.index() - 1));
    if (pEdge) pEdge->copyPropertiesFrom(this);
    return pEdge;
}

// Breaks the polyline into lines and arcs in world coordinates, each with this entity's
// properties, thickness and normal. Widths are not handed on. A single vertex gives one line of no
// length, so exploding a polyline that has a vertex gives at least one piece.
WzResult WzDbPolyline::subExplode(WzArray<WzRxObjectPtr>& entities) const
{
    const PlineImpl* p = plRead(this);
    const std::uint32_t n = vertexCountOf(p);
    if (n == 0) return eDegenerateGeometry;
    // The rightmost factor acts first: a flat point is raised to the elevation and then turned
    // into the world. The other order would move it along the world's z.
    const WzGeMatrix3d m =
        WzGeMatrix3d::planeToWorld(p->m_normal) * WzGeMatrix3d::translation(WzGeVector3d(0.0, 0.0, p->m_elevation));
    const std::uint32_t segments = n == 1 ? 1 : (p->m_closed ? n : n - 1);
    for (std::uint32_t i = 0; i < segments; ++i)
    {
        const WzGePoint2d& a = p->m_vertices[i];
        const WzGePoint2d& b = p->m_vertices[n == 1 ? 0 : segmentEnd(p, i)];
        const double bulge = bulgeOf(p, i);
        const double halfChord = std::hypot(b.x - a.x, b.y - a.y) / 2.0;
        WzDbEntityPtr pPiece;
        // Coarser than segType: a bulge of 1e-7 is an arc there but becomes a line here, as do
        // ends closer together than twice the point tolerance.
        if (std::fabs(bulge) < 1e-6 || !(halfChord > WzGeSettings::defaultTolerance.pointValue))
        {
            WzDbLinePtr pLine = WzDbLine::createObject();
            pLine->setStartPoint(transformed(m, WzGePoint3d(a.x, a.y, 0.0)));
            pLine->setEndPoint(transformed(m, WzGePoint3d(b.x, b.y, 0.0)));
            pPiece = pLine.get();
        }
        else
        {
            const WzGeCircArc2d arc(a, b, bulge, false);
            // The flat arc counts its angles from its reference vector, the arc entity from the
            // plane's x axis. This is the angle between the two.
            const double ref = std::atan2(arc.refVec().y, arc.refVec().x);
            WzDbArcPtr pArc = WzDbArc::createObject();
            pArc->setCenter(transformed(m, WzGePoint3d(arc.center().x, arc.center().y, 0.0)));
            pArc->setRadius(arc.radius());
            if (arc.isClockWise())
            {
                // The arc entity runs counter-clockwise, so a clockwise segment is entered from
                // its end to its start, with the angles subtracted. With the reference at pi and
                // angles 0 to pi, it goes from pi - pi = 0 to pi - 0 = pi.
                pArc->setStartAngle(ref - arc.endAng());
                pArc->setEndAngle(ref - arc.startAng());
            }
            else
            {
                pArc->setStartAngle(ref + arc.startAng());
                pArc->setEndAngle(ref + arc.endAng());
            }
            pPiece = pArc.get();
        }
        pPiece->copyPropertiesFrom(this);
        // Set in the data directly, after the properties were copied. The centre and the end
        // points above are already world points, so giving the piece its normal does not move
        // them.
        if (auto* pPlanar = dynamic_cast<WzDb2dEntityImpl*>(WzDbObjectImpl::getImpl(pPiece.get())))
        {
            pPlanar->m_thickness = p->m_thickness;
            pPlanar->m_normal = p->m_normal;
        }
        entities.append(WzRxObjectPtr(pPiece.get()));
    }
    return eOk;
}

namespace
{
constexpr double kDrawnBoxMaxBulge = 1e10;

// The plane's matrix; the z axis's worked out once (most polylines lie in
// the world's plane).
WzGeMatrix3d drawnBoxPlane(const WzGeVector3d& normal)
{
    static const WzGeMatrix3d kOfZ = WzGeMatrix3d::planeToWorld(WzGeVector3d(0.0, 0.0, 1.0));
    // Compared exactly, unlike defaultNormal: a normal merely close to z gets its own matrix,
    // since the box has to hold what that slight tilt does far from the origin.
    if (normal.x == 0.0 && normal.y == 0.0 && normal.z == 1.0) return kOfZ;
    return WzGeMatrix3d::planeToWorld(normal);
}
} // namespace

bool WzDbPolyline::subDrawnBox(WzGeExtents3d& box, const WzGiDrawnBoxQuery& query) const
{
    // A class built on the polyline may draw otherwise; wide segments and
    // their joints reach beyond the path.
    if (dynamicClass() != WzDbPolyline::desc()) return false;
    const PlineImpl* p = plRead(this);
    // Also true for a width that is not a number, so the box is refused then too.
    if (p->m_constantWidth != 0.0) return false;
    for (std::uint32_t i = 0; i < p->m_widths.length(); ++i)
        if (p->m_widths[i].start != 0.0 || p->m_widths[i].end != 0.0) return false;
    const std::uint32_t n = vertexCountOf(p);
    if (n == 0 || !wzDbDrawsOnCurveOnly(this, query)) return false;
    // In the plane: an arc of bulge b over a chord of length c keeps within
    // |b| c / 2 (its sagitta, or its distance from the chord's middle when it
    // is more than half a circle) of the chord's ends.
    double x0 = p->m_vertices[0].x, x1 = x0, y0 = p->m_vertices[0].y, y1 = y0, radius = 0.0;
    // For a lone vertex no segment is walked, even if it is marked closed.
    const std::uint32_t segments = n == 1 ? 0 : (p->m_closed ? n : n - 1);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        const WzGePoint2d& v = p->m_vertices[i];
        // Has to be tested here. min and max would silently pass over a coordinate that is not a
        // number, and the box would look valid without that vertex.
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) return false;
        x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    }
    for (std::uint32_t i = 0; i < segments; ++i)
    {
        const double bulge = bulgeOf(p, i);
        // Tested against zero and not against 1e-10: the faintest bulge still counts, as its large
        // radius feeds the rounding margin.
        if (bulge == 0.0) continue;
        // Squares of larger ones overflow in the arc's centre and radius.
        if (!(std::fabs(bulge) <= kDrawnBoxMaxBulge)) return false;
        const WzGePoint2d& a = p->m_vertices[i];
        const WzGePoint2d& b = p->m_vertices[segmentEnd(p, i)];
        const double chord = std::hypot(b.x - a.x, b.y - a.y);
        // Bulge 0.5 over a chord of 4 gives 0.5 * 4 / 2 = 1, which is the sagitta of that arc:
        // radius 2.5 less the centre's distance of 1.5.
        const double reach = std::fabs(bulge) * chord / 2.0;
        if (!std::isfinite(reach)) return false;
        // A flat arc's points come from its far centre: their rounding
        // follows the radius.
        radius = std::max(radius, chord * (1.0 + bulge * bulge) / (4.0 * std::fabs(bulge)));
        // The reach is added on all four sides of the chord's box, without working out which way
        // the arc bends. The box may be larger than the arc but not smaller.
        x0 = std::min(x0, std::min(a.x, b.x) - reach), x1 = std::max(x1, std::max(a.x, b.x) + reach);
        y0 = std::min(y0, std::min(a.y, b.y) - reach), y1 = std::max(y1, std::max(a.y, b.y) + reach);
    }
    // Finite vertices can still overflow once a reach is added, so the limits are tested again.
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1) ||
        !std::isfinite(p->m_elevation))
        return false;
    const WzGeVector3d& normal = p->m_normal;
    if (!std::isfinite(normal.x) || !std::isfinite(normal.y) || !std::isfinite(normal.z) || normal.isZeroLength())
        return false;
    // The plane's rectangle taken to the world corner by corner holds its image.
    const WzGeMatrix3d m = drawnBoxPlane(normal);
    WzGeExtents3d own;
    for (const double x : {x0, x1})
        for (const double y : {y0, y1}) own.addPoint(transformed(m, WzGePoint3d(x, y, p->m_elevation)));
    // Arc segments of a normal equal to z within the tolerance are drawn in
    // the plane z = elevation (the lines in the plane of the normal): far
    // from the origin the two lie apart. Tilted by no more than the
    // tolerance, such an arc leaves that plane by less than the margin its
    // radius gives the axis.
    if (radius > 0.0 && defaultNormal(p))
        for (const double x : {x0, x1})
            for (const double y : {y0, y1}) own.addPoint(WzGePoint3d(x, y, p->m_elevation));
    // What each world axis is computed from: the plane's magnitudes through
    // the plane's matrix (exact zeros stay out).
    const double in[3] = {std::max(std::fabs(x0), std::fabs(x1)) + radius,
                          std::max(std::fabs(y0), std::fabs(y1)) + radius, std::fabs(p->m_elevation)};
    // Estimates of size, not positions: the entries of the matrix and the values go in without
    // their signs, so that nothing cancels out.
    double out[3];
    for (unsigned i = 0; i < 3; ++i)
        out[i] = std::fabs(m(i, 0)) * in[0] + std::fabs(m(i, 1)) * in[1] + std::fabs(m(i, 2)) * in[2] +
                 std::fabs(m(i, 3));
    // An arc's start is measured from a vector taken between points of the
    // world: the rounding of their largest coordinates turns the arc a little
    // within its plane, onto every axis along the plane. A normal along an
    // axis keeps that axis out of it.
    if (radius > 0.0)
    {
        const double n[3] = {normal.x, normal.y, normal.z};
        // Two zeros mean that the normal lies along an axis. The two axes in the plane then both
        // take the larger of their values, and the third keeps its own: sizes 10, 250 and 3 with a
        // normal along z become 250, 250 and 3. For a tilted normal the largest value goes to all
        // three.
        const int zeros = int(n[0] == 0.0) + int(n[1] == 0.0) + int(n[2] == 0.0);
        const double largest = std::max({out[0], out[1], out[2]});
        for (unsigned i = 0; i < 3; ++i)
            if (zeros != 2 || n[i] == 0.0)
                out[i] = zeros != 2 ? largest : std::max(out[i], std::max(n[(i + 1) % 3] == 0.0 ? out[(i + 1) % 3] : 0.0,
                                                                                 n[(i + 2) % 3] == 0.0 ? out[(i + 2) % 3] : 0.0));
    }
    // Arc segments lie in the plane: their reach is measured from its normal.
    const WzGeVector3d curve = radius > 0.0 ? wzDbNearAxisRadius(normal.normal(), radius) : WzGeVector3d();
    if (!wzDbFinishDrawnBox(own, normal, p->m_thickness, WzGeVector3d(out[0], out[1], out[2]), curve)) return false;
    // The caller's box is written just here, so a refusal at an earlier step leaves it unchanged.
    box = own;
    return true;
}

bool WzDbPolyline::subWorldDraw(WzGiWorldDraw* pWd)
{
    const PlineImpl* p = plRead(this);
    WzGiContext* pContext = pWd->context();
    WzDbDatabase* pDb = pContext ? pContext->database() : nullptr;
    WzGiSubEntityTraits& traits = pWd->subEntityTraits();
    // Without a context or a database the fill is treated as switched on.
    traits.setFillType(!pDb || pDb->impl()->m_FILLMODE ? 1 : 2);
    // The traits are given the address of the polyline's own normal, not a vector made for the
    // call. That is why the plane is taken back below before this method is left.
    traits.setFillPlane(&p->m_normal);
    WzStaticRxObject<WzGiPolylineImplForDbPolyline> view(this);
    struct ClearPlane
    {
        WzGiSubEntityTraits& traits;
        // Runs on the way out even if the primitive throws, so the traits do not keep a pointer
        // into the polyline after drawing. It is declared after the view and so is destroyed
        // before it.
        ~ClearPlane() { traits.setFillPlane(nullptr); }
    } clear{traits};
    pWd->geometry().pline(view, 0, 0);
    return true;
}

void WzDbPolyline::subViewportDraw(WzGiViewportDraw*) { plRead(this); }

void WzDbPolyline::audit(WzAuditInfo* pAuditInfo)
{
    WzDbEntity::audit(pAuditInfo);
    if (!pAuditInfo) return;
    auto* p = static_cast<PlineImpl*>(WzDbObjectImpl::getImpl(this));
    const std::uint32_t n = vertexCountOf(p);
    const bool fix = pAuditInfo->fixErrors();
    // Opened for writing before the first repair, since the repairs below change the arrays
    // directly and not through plWrite. A mere check leaves the open mode alone.
    if (fix) upgradeOpen();
    if (n < 2)
    {
        // An error counts as found whether or not it is repaired, and as fixed only after the
        // change was made.
        pAuditInfo->errorsFound(1);
        pAuditInfo->reportError(this, formatMessageArgs(eHasOnlyVertices, int(n)), formatMessageArgs(eNotAtLeast, 2),
                                formatMessageArgs(eVerticesAdded, int(2 - n)));
        if (fix)
        {
            ensureTwoVertices(p);
            pAuditInfo->errorsFixed(1);
        }
    }
    // Counted again, because the repair above may have added vertices. A polyline raised from 0 to
    // 2 vertices may rightly keep two bulges.
    const std::uint32_t count = vertexCountOf(p);
    const auto check = [&](std::uint32_t length, std::uint32_t value, std::uint32_t validation, std::uint32_t action,
                           auto&& cut) {
        // A side array shorter than the vertices is a normal state; one that is longer has entries
        // that belong to no vertex. With 3 vertices and 5 bulges, the last two are reported and
        // cut off.
        if (length <= count) return;
        pAuditInfo->errorsFound(1);
        pAuditInfo->reportError(this, formatMessageArgs(value, int(count), int(length)),
                                WzString(messageText(validation)), WzString(messageText(action)));
        if (fix)
        {
            cut();
            pAuditInfo->errorsFixed(1);
        }
    };
    check(p->m_bulges.length(), eHasVerticesButBulges, eMoreBulgesThanVertices, eSetNumBulgesToNumVertices,
          [&] { p->m_bulges.setLogicalLength(count); });
    check(p->m_widths.length(), eHasVerticesButWidths, eMoreWidthsThanVertices, eSetNumWidthsToNumVertices,
          [&] { p->m_widths.setLogicalLength(count); });
    check(p->m_vertexIds.length(), eHasVerticesButVertexIdentifiers, eMoreIdentifiersThanVertices,
          eSetNumIdentifiersToNumVertices, [&] { p->m_vertexIds.setLogicalLength(count); });
}

// The source is cast without a test, so it must be a polyline. The side arrays are copied at the
// length they have: a clone of a polyline with short arrays has equally short ones.
void WzDbPolyline::copyContentsFrom(const WzRxObject* pSource)
{
    copyEntityContents(pSource, this);
    PlineImpl* p = plWrite(this);
    const PlineImpl* s = plRead(static_cast<const WzDbPolyline*>(pSource));
    copyPlanarPart(p, s);
    p->m_vertices = s->m_vertices;
    p->m_bulges = s->m_bulges;
    p->m_vertexIds = s->m_vertexIds;
    p->m_widths = s->m_widths;
    p->m_elevation = s->m_elevation;
    p->m_constantWidth = s->m_constantWidth;
    p->m_closed = s->m_closed;
    p->m_plinegen = s->m_plinegen;
}

// --- filing ---------------------------------------------------------------------------------------------------

namespace
{
// The filer kinds that carry no polyline data.
bool skipsPolylineData(const WzDbFiler* pFiler)
{
    const int kind = pFiler->kind();
    return kind == 4 || kind == 7 || kind == 8;
}

// A count read from the record, checked against the bits left (a filer
// that cannot tell holds any number): each element takes at least minBits.
std::uint32_t checkedCount(WzDbDwgFiler* pFiler, std::int32_t count, std::uint64_t minBits, std::uint64_t& budget)
{
    if (count < 0) throw WzError_DwgObjectImproperlyRead();
    // Multiplied in 64 bits, so a large count cannot wrap round to a small need. A damaged count
    // is thus refused before memory is set aside for it.
    const std::uint64_t need = std::uint64_t(count) * minBits;
    // The budget is shared by the arrays of a record, so that the counts have to fit together and
    // not just one by one. It is lowered by the least each count can take.
    if (need > pFiler->bitsLeft() || need > budget) throw WzError_DwgObjectImproperlyRead();
    budget -= need;
    return std::uint32_t(count);
}

// What the rows and steps of WzDbPolyline.fields.def file: the values as
// filed, stored in the polyline only once the whole record was read; the DWG
// flag word that says which fields came; what a DXF read gathered vertex by
// vertex; and what a write decided about the widths.
struct PlineFiling
{
    // The polyline being filed. While reading, the steps collect in the other members and leave
    // this one to the store at the end; while writing, they read the vertices from here.
    PlineImpl& self;
    std::uint16_t flags = 0;
    double constantWidth = 0.0, elevation = 0.0, thickness = 0.0;
    WzGeVector3d normal{0.0, 0.0, 1.0};
    bool closed = false, plinegen = false;
    WzArray<WzGePoint2d> vertices{};
    WzArray<double> bulges{};
    WzArray<std::int32_t> ids{};
    WzArray<WzDbPolylineWidths> widths{};
    // A write: the counts filed and whether 43 is one width for all.
    std::uint32_t nBulges = 0, nIds = 0, nWidths = 0;
    bool perVertexWidths = false;
    double commonWidth = 0.0;
    // A DXF read: whether 43 came, the current vertex's widths (kept only
    // when both came) and whether a vertex was not finite.
    bool constantCame = false;
    double startWidth = 0.0, endWidth = 0.0;
    bool startCame = false, endCame = false;
    bool badVertex = false;

    // 38 is a row of this table, not the R12 elevation of points.
    static constexpr bool kTakesR12Elevation = false;
    const WzDbObjectImpl* filedObject() const noexcept { return &self; }
    bool has(std::uint16_t bit) const noexcept { return (flags & bit) != 0; }
    // Set for a bag filer, which is given the normal, the bulges, the widths and (from R2010) the
    // identifiers even where they have their default values.
    bool bag = false;
};

// A DXF read starts from the polyline's values; a DWG read from the defaults
// of the fields its flag word leaves out.
PlineFiling plineReading(PlineImpl* p, const WzDbFiler* pFiler, bool fromCurrent)
{
    PlineFiling r{*p};
    r.bag = pFiler->kind() == WzDbFiler::BagFiler;
    // The arrays are not taken over, so a DXF read replaces the vertices and what goes with them,
    // while a missing elevation or constant width keeps the polyline's value.
    if (fromCurrent)
    {
        r.constantWidth = p->m_constantWidth;
        r.elevation = p->m_elevation;
        r.thickness = p->m_thickness;
        r.normal = p->m_normal;
        r.closed = p->m_closed != 0;
        r.plinegen = p->m_plinegen != 0;
    }
    return r;
}

// What a write files: the flag word, the counts of the optional arrays
// (all or nothing) and the DXF width form.
PlineFiling plineWriting(const PlineImpl* pSelf, const WzDbFiler* pFiler)
{
    // The const is cast away because one structure serves both directions. The writing steps
    // receive it as const and do not change the polyline.
    PlineFiling r{*const_cast<PlineImpl*>(pSelf)};
    const PlineImpl* p = pSelf;
    r.bag = pFiler->kind() == WzDbFiler::BagFiler;
    r.constantWidth = p->m_constantWidth;
    r.elevation = p->m_elevation;
    r.thickness = p->m_thickness;
    r.normal = p->m_normal;
    const std::uint32_t n = vertexCountOf(p);
    const bool anyBulge = std::any_of(p->m_bulges.begin(), p->m_bulges.end(), [](double b) { return !(b == 0.0); });
    const bool anyWidth = std::any_of(p->m_widths.begin(), p->m_widths.end(),
                                      [](const WzDbPolylineWidths& w) { return !(w.start == 0.0) || !(w.end == 0.0); });
    const bool anyId = since(pFiler->fileVersion(), WzDwgVersion::R2010) &&
                       std::any_of(p->m_vertexIds.begin(), p->m_vertexIds.end(), [](std::int32_t id) { return id != 0; });
    // A filed array has one entry for each vertex even if the held one is shorter; bulgeOf and
    // widthsOf supply the rest at writing. A single bulge among 100 vertices files 100.
    r.nBulges = anyBulge ? n : 0;
    r.nWidths = anyWidth ? n : 0;
    r.nIds = anyId ? n : 0;
    std::uint16_t flags = 0;
    // Widths per vertex win over the constant width. Nothing is lost for vertices without an
    // entry, since the constant width is filed as their own pair.
    if (r.nWidths)
        flags |= kPlHasWidths;
    else if (p->m_constantWidth >= 1e-10)
        flags |= kPlHasConstWidth;
    // Elevation and thickness may be negative and are compared by size. A value under 1e-10 is
    // left out and reads back as the default of 0.
    if (std::fabs(p->m_elevation) >= 1e-10) flags |= kPlHasElevation;
    if (std::fabs(p->m_thickness) >= 1e-10) flags |= kPlHasThickness;
    if (!defaultNormal(p)) flags |= kPlHasNormal;
    if (r.nBulges) flags |= kPlHasBulges;
    if (p->m_plinegen) flags |= kPlPlinegen;
    if (p->m_closed) flags |= kPlClosed;
    if (r.nIds) flags |= kPlHasIds;
    r.flags = flags;
    // DXF: one width for all (the constant width, or a common per-vertex
    // width), or widths at every vertex.
    r.commonWidth = p->m_constantWidth;
    if (anyWidth)
    {
        // Exists, since anyWidth says that the array has an entry.
        const WzDbPolylineWidths first = p->m_widths[0];
        const double tol = WzGeSettings::defaultTolerance.pointValue;
        const bool allSame = std::all_of(p->m_widths.begin(), p->m_widths.end(), [&](const WzDbPolylineWidths& w) {
            return std::fabs(w.start - first.start) <= tol && std::fabs(w.end - first.end) <= tol;
        });
        // One width will do when the pairs agree, do not taper, and cover every vertex or match
        // the constant width that stands in for the missing ones. With 4 vertices, two pairs of 2
        // and a constant width of 0, the last two vertices have no width, so widths go to each
        // vertex.
        const bool uniform = allSame && std::fabs(first.start - first.end) <= 1e-10 &&
                             (p->m_widths.length() >= n || std::fabs(first.start - p->m_constantWidth) <= 1e-10);
        r.perVertexWidths = !uniform;
        r.commonWidth = first.start;
    }
    return r;
}

// DXF 90 (a reserve hint), 70 (closed, plinegen) and 43 (one width for all).
struct PlineDxfHeadStep
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, PlineFiling& r)
    {
        switch (code)
        {
        case 90:
        {
            const std::int32_t hint = pFiler->readInt32();
            // The count comes from the file and is not trusted: zero or less is ignored and a
            // large one is capped. More vertices than were reserved can still be appended.
            if (hint > 0) r.vertices.reserve(std::min<std::uint32_t>(std::uint32_t(hint), kMaxDxfReserve));
            return true;
        }
        case 70:
        {
            const std::int16_t flags = pFiler->readInt16();
            // A value of 129 sets both closed (1) and plinegen (128). A missing 70 leaves the two
            // as plineReading took them from the polyline.
            r.closed = (flags & 0x1) != 0;
            r.plinegen = (flags & 0x80) != 0;
            return true;
        }
        case 43:
            r.constantWidth = pFiler->readDouble();
            r.constantCame = true;
            return true;
        default: return false;
        }
    }
    static bool readR12(WzDbDxfFiler* pFiler, int code, PlineFiling& r) { return readDxf(pFiler, code, r); }
    static void writeDxf(WzDbDxfFiler* pFiler, const PlineFiling& r)
    {
        pFiler->writeInt32(90, std::int32_t(vertexCountOf(&r.self)));
        pFiler->writeInt16(70, std::int16_t((r.self.m_plinegen ? 128 : 0) + (r.self.m_closed ? 1 : 0)));
        // Left out when the vertices carry their own widths, which follow as 40 and 41.
        if (!r.perVertexWidths) pFiler->writeDouble(43, r.commonWidth);
    }
};

// The counted arrays. DWG: the counts (each checked against the bits left
// before anything is sized: a vertex takes at least 4 bits (two DD), the
// first 128, a bulge and an identifier 2, a width pair 4), then the
// vertices (raw before 2000, after the first as DD from the one before),
// bulges, identifiers (2010 on) and width pairs. DXF: 10 starts a vertex,
// 40, 41, 42 and 91 belong to the vertex before them. The record is stored
// once it was read whole.
struct PlineVerticesStep
{
    static void readDwg(WzDbDwgFiler* pFiler, PlineFiling& r)
    {
        const int version = pFiler->fileVersion();
        const bool ddVertices = since(version, WzDwgVersion::R2000);
        // The counts stand together ahead of the arrays, and which of them are present depends on
        // the flag word, so the flags have to be in r before this step runs.
        const std::int32_t rawVertices = pFiler->readInt32();
        const std::int32_t rawBulges = r.has(kPlHasBulges) ? pFiler->readInt32() : 0;
        const std::int32_t rawIds = since(version, WzDwgVersion::R2010) && r.has(kPlHasIds) ? pFiler->readInt32() : 0;
        const std::int32_t rawWidths = r.has(kPlHasWidths) ? pFiler->readInt32() : 0;
        std::uint64_t budget = pFiler->bitsLeft();
        const std::uint32_t nVertices = checkedCount(pFiler, rawVertices, ddVertices ? 4 : 128, budget);
        if (ddVertices && nVertices)
        {
            // The first vertex is stored raw and takes 128 bits, of which checkedCount has already
            // charged 4. With 200 bits left, 10 vertices use 40 + 124 and leave 36, so a count of
            // 20 bulges, needing 40, is refused.
            if (budget < 124) throw WzError_DwgObjectImproperlyRead();
            budget -= 124;
        }
        const std::uint32_t nBulges = checkedCount(pFiler, rawBulges, 2, budget);
        const std::uint32_t nIds = checkedCount(pFiler, rawIds, 2, budget);
        const std::uint32_t nWidths = checkedCount(pFiler, rawWidths, 4, budget);

        r.vertices.setLogicalLength(nVertices);
        WzGePoint2d* pV = r.vertices.asArrayPtr();
        for (std::uint32_t i = 0; i < nVertices; ++i)
        {
            if (ddVertices && i > 0)
            {
                // The vertex before is the default for this one, coordinate by coordinate. The
                // vertices can therefore be read in order alone, and an error in one would carry
                // on into the next.
                const double x = pFiler->readDoubleWithDefault(pV[i - 1].x);
                const double y = pFiler->readDoubleWithDefault(pV[i - 1].y);
                pV[i] = WzGePoint2d(x, y);
            }
            else
            {
                const double x = pFiler->readRawDouble();
                const double y = pFiler->readRawDouble();
                pV[i] = WzGePoint2d(x, y);
            }
            requireFinite(isFinite(pV[i]));
        }
        r.bulges.setLogicalLength(nBulges);
        for (std::uint32_t i = 0; i < nBulges; ++i)
        {
            const double b = pFiler->readDouble();
            requireFinite(isFinite(b));
            // An absurd bulge becomes a straight segment but keeps its place, so the bulges after
            // it stay with their own vertices.
            r.bulges.setAt(i, std::fabs(b) >= kMaxBulge ? 0.0 : b);
        }
        r.ids.setLogicalLength(nIds);
        for (std::uint32_t i = 0; i < nIds; ++i) r.ids.setAt(i, pFiler->readInt32());
        r.widths.setLogicalLength(nWidths);
        for (std::uint32_t i = 0; i < nWidths; ++i)
        {
            const double s = pFiler->readDouble();
            const double e = pFiler->readDouble();
            requireFinite(isFinite(s) && isFinite(e));
            r.widths.setAt(i, WzDbPolylineWidths{s, e});
        }
        r.closed = r.has(kPlClosed);
        r.plinegen = r.has(kPlPlinegen);
        // Checked when the record brought a normal; otherwise r still holds (0, 0, 1).
        if (r.has(kPlHasNormal)) r.normal = validatedNormal(r.normal, pFiler, &r.self);
        // Comes after the last read, so a record that breaks off or fails a check leaves the
        // polyline's vertices and side arrays as they were.
        store(r);
        // Done for records from a file alone. Undo, copies and the like get back exactly the
        // vertices that were written, even fewer than two.
        if (pFiler->kind() == WzDbFiler::FileFiler) ensureTwoVertices(&r.self);
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const PlineFiling& r)
    {
        // The order has to match readDwg item for item: counts first, then vertices, bulges,
        // identifiers and widths, each under the same flag and version tests.
        const PlineImpl* p = &r.self;
        const int version = pFiler->fileVersion();
        const std::uint32_t n = vertexCountOf(p);
        pFiler->writeInt32(std::int32_t(n));
        if (r.has(kPlHasBulges)) pFiler->writeInt32(std::int32_t(r.nBulges));
        if (since(version, WzDwgVersion::R2010) && r.has(kPlHasIds)) pFiler->writeInt32(std::int32_t(r.nIds));
        if (r.has(kPlHasWidths)) pFiler->writeInt32(std::int32_t(r.nWidths));
        const bool ddVertices = since(version, WzDwgVersion::R2000);
        for (std::uint32_t i = 0; i < n; ++i)
        {
            const WzGePoint2d& v = p->m_vertices[i];
            if (ddVertices && i > 0)
            {
                // The default given here must be the vertex just written, as the reader uses the
                // one it has just read. Where a coordinate repeats, as x does from (10, 5) to (10,
                // 8), it equals its default.
                pFiler->writeDoubleWithDefault(v.x, p->m_vertices[i - 1].x);
                pFiler->writeDoubleWithDefault(v.y, p->m_vertices[i - 1].y);
            }
            else
            {
                pFiler->writeRawDouble(v.x);
                pFiler->writeRawDouble(v.y);
            }
        }
        for (std::uint32_t i = 0; i < r.nBulges; ++i) pFiler->writeDouble(bulgeOf(p, i));
        for (std::uint32_t i = 0; i < r.nIds; ++i)
            pFiler->writeInt32(i < p->m_vertexIds.length() ? p->m_vertexIds[i] : 0);
        for (std::uint32_t i = 0; i < r.nWidths; ++i)
        {
            const WzDbPolylineWidths w = widthsOf(p, i);
            pFiler->writeDouble(w.start);
            pFiler->writeDouble(w.end);
        }
    }

    static bool readDxf(WzDbDxfFiler* pFiler, int code, PlineFiling& r)
    {
        switch (code)
        {
        case 10:
        {
            // Before the new vertex is appended, because the widths gathered so far belong to the
            // last one in the array. For the first vertex there is none, and flushWidths returns
            // without storing.
            flushWidths(r);
            r.startCame = r.endCame = false;
            const WzGePoint2d v = pFiler->readPoint2d();
            r.badVertex = r.badVertex || !isFinite(v);
            r.vertices.append(v);
            return true;
        }
        case 40:
            // Held back until the next vertex or the end of the record, as 40 and 41 make a pair
            // and count only when both came.
            r.startWidth = pFiler->readDouble();
            r.startCame = true;
            return true;
        case 41:
            r.endWidth = pFiler->readDouble();
            r.endCame = true;
            return true;
        case 42:
        {
            const double b = pFiler->readDouble();
            // An absurd bulge is passed over; one that is not a number is
            // kept so that the record reads as damaged.
            if (r.vertices.isEmpty() || std::fabs(b) >= kMaxBulge) return true;
            // The bulge goes to the vertex read last, with zeros for those before it that had
            // none. If 42 comes with the third vertex alone, the array becomes 0, 0 and the bulge.
            const std::uint32_t at = r.vertices.length() - 1;
            while (r.bulges.length() <= at) r.bulges.append(0.0);
            r.bulges.setAt(at, b);
            return true;
        }
        case 91:
        {
            const std::int32_t id = pFiler->readInt32();
            if (r.vertices.isEmpty()) return true;
            const std::uint32_t at = r.vertices.length() - 1;
            while (r.ids.length() <= at) r.ids.append(0);
            r.ids.setAt(at, id);
            return true;
        }
        default: return false;
        }
    }
    static bool readR12(WzDbDxfFiler* pFiler, int code, PlineFiling& r) { return readDxf(pFiler, code, r); }
    static WzResult endDxf(WzDbDxfFiler* pFiler, PlineFiling& r)
    {
        // No further 10 follows the last vertex, so its widths are stored here.
        flushWidths(r);
        const bool widthsBad = std::any_of(r.widths.begin(), r.widths.end(), [](const WzDbPolylineWidths& w) {
            return !isFinite(w.start) || !isFinite(w.end);
        });
        // The values were collected unchecked while the codes came in. They are judged before
        // store, so a damaged record is reported and the polyline's vertices and widths are not
        // replaced.
        if (r.badVertex || widthsBad || !isFinite(r.constantWidth) ||
            std::any_of(r.bulges.begin(), r.bulges.end(), [](double b) { return !isFinite(b); }))
            return eObjectImproperlyRead;
        store(r);
        if (pFiler->kind() == WzDbFiler::FileFiler) ensureTwoVertices(&r.self);
        return eOk;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const PlineFiling& r)
    {
        const PlineImpl* p = &r.self;
        const std::uint32_t n = vertexCountOf(p);
        for (std::uint32_t i = 0; i < n; ++i)
        {
            // The vertex comes before its widths, bulge and identifier, since the reader gives
            // those to the vertex it saw last.
            pFiler->writePoint2d(10, p->m_vertices[i]);
            if (r.perVertexWidths || r.bag)
            {
                const WzDbPolylineWidths w = widthsOf(p, i);
                pFiler->writeDouble(40, w.start);
                pFiler->writeDouble(41, w.end);
            }
            const double b = bulgeOf(p, i);
            // A missing 42 reads as a straight segment, so zeros are left out except to a bag.
            if (r.bag || b != 0.0) pFiler->writeDouble(42, b);
            if (since(pFiler->fileVersion(), WzDwgVersion::R2010))
            {
                const std::int32_t id = i < p->m_vertexIds.length() ? p->m_vertexIds[i] : 0;
                if (id != 0 || r.bag) pFiler->writeInt32(91, id);
            }
        }
    }

private:
    // The widths of the vertex read last, kept when both came and they are
    // not the constant width (a bag's 43 stands for every vertex).
    static void flushWidths(PlineFiling& r)
    {
        // A pair with one half missing is dropped as a whole; the vertex then has the constant
        // width.
        if (r.vertices.isEmpty() || !r.startCame || !r.endCame) return;
        if (r.bag && r.constantCame) return;
        if (std::fabs(r.startWidth - r.constantWidth) > 1e-10 || std::fabs(r.endWidth - r.constantWidth) > 1e-10)
        {
            // Vertices passed over because their widths equal the constant one get their entries
            // now, so that the pair lands on the right index. With a constant width of 0 and the
            // pair 1 and 2 at the third vertex alone, the array becomes (0,0), (0,0), (1,2).
            const std::uint32_t at = r.vertices.length() - 1;
            while (r.widths.length() < at) r.widths.append(WzDbPolylineWidths{r.constantWidth, r.constantWidth});
            r.widths.append(WzDbPolylineWidths{r.startWidth, r.endWidth});
        }
    }
    static void store(PlineFiling& r)
    {
        PlineImpl* p = &r.self;
        // Replaces the whole of the polyline's data, arrays included; an array that stayed empty
        // in r clears the one held.
        p->m_constantWidth = r.constantWidth;
        p->m_elevation = r.elevation;
        p->m_thickness = r.thickness;
        p->m_normal = r.normal;
        p->m_plinegen = r.plinegen ? 1 : 0;
        p->m_closed = r.closed ? 1 : 0;
        p->m_vertices = r.vertices;
        p->m_bulges = r.bulges;
        p->m_vertexIds = r.ids;
        p->m_widths = r.widths;
    }
};

// DXF 210, read whole and checked as a normal; written when it is not
// (0, 0, 1) or to a bag.
struct PlineDxfNormalStep
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, PlineFiling& r)
    {
        if (code != 210) return false;
        // Checked at once, so endDxf has no need to test the normal again.
        r.normal = validatedNormal(pFiler->readVector3d(), pFiler, &r.self);
        return true;
    }
    static bool readR12(WzDbDxfFiler* pFiler, int code, PlineFiling& r) { return readDxf(pFiler, code, r); }
    static void writeDxf(WzDbDxfFiler* pFiler, const PlineFiling& r)
    {
        if (r.bag || isNonDefaultNormal(r.normal)) pFiler->writeVector3d(210, r.normal);
    }
};

// The rows of WzDbPolyline.fields.def as visits.
// Undo and page records also carry what the file form leaves out or rounds
// away, as held: the constant width beside widths per vertex, an elevation,
// a thickness or a normal the flag word takes for the default, and the bulge
// and width arrays as they stand (each possibly shorter than the vertices).
// The identifiers go with the rows of the record's release.
bool filesHeldPline(int kind)
{
    return carriesHeldState(kind);
}
struct PlineHeldStateStep
{
    // Writes into the polyline directly and not into r. It therefore has to run after the step
    // that stores r, which would otherwise put the rounded values back over these.
    static void readDwg(WzDbDwgFiler* pFiler, PlineFiling& r)
    {
        const double constantWidth = pFiler->readDouble();
        const double elevation = pFiler->readDouble();
        const double thickness = pFiler->readDouble();
        const WzGeVector3d normal = pFiler->readVector3d();
        // A zero normal has no plane: refused, as the circle's held record does.
        requireFinite(isFinite(constantWidth) && isFinite(elevation) && isFinite(thickness) && isFinite(normal) &&
                      !normal.isZeroLength());
        // Taken after the fixed fields were read, so it covers what is left for the two arrays.
        std::uint64_t budget = pFiler->bitsLeft();
        WzArray<double> bulges;
        const std::uint32_t nBulges = checkedCount(pFiler, pFiler->readInt32(), 2, budget);
        for (std::uint32_t i = 0; i < nBulges; ++i)
        {
            const double b = pFiler->readDouble();
            requireFinite(isFinite(b));
            bulges.append(b);
        }
        WzArray<WzDbPolylineWidths> widths;
        const std::uint32_t nWidths = checkedCount(pFiler, pFiler->readInt32(), 4, budget);
        for (std::uint32_t i = 0; i < nWidths; ++i)
        {
            const double start = pFiler->readDouble();
            const double end = pFiler->readDouble();
            requireFinite(isFinite(start) && isFinite(end));
            widths.append(WzDbPolylineWidths{start, end});
        }
        // The polyline is changed from here on, when the whole part has been read and checked. A
        // throw further up leaves what the rows stored.
        PlineImpl* p = &r.self;
        p->m_constantWidth = constantWidth;
        p->m_elevation = elevation;
        p->m_thickness = thickness;
        p->m_normal = normal;
        p->m_bulges = std::move(bulges);
        p->m_widths = std::move(widths);
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const PlineFiling& r)
    {
        const PlineImpl* p = &r.self;
        pFiler->writeDouble(p->m_constantWidth);
        pFiler->writeDouble(p->m_elevation);
        pFiler->writeDouble(p->m_thickness);
        pFiler->writeVector3d(p->m_normal);
        // The held lengths are filed, not the vertex count: after an undo a short array is as
        // short as before.
        pFiler->writeInt32(std::int32_t(p->m_bulges.length()));
        for (const double b : p->m_bulges) pFiler->writeDouble(b);
        pFiler->writeInt32(std::int32_t(p->m_widths.length()));
        for (const WzDbPolylineWidths& w : p->m_widths)
        {
            pFiler->writeDouble(w.start);
            pFiler->writeDouble(w.end);
        }
    }
};

// Both names have to be defined ahead of the include, which builds PlineFieldRows from the table
// they name.
#define WZ_ROWS PlineFieldRows
#define WZ_ROWS_TABLE "database/curves/WzDbPolyline.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// A DXF read starts from the polyline's values, a DWG read from the
// defaults; a write files what plineWriting works out. Filer kinds that
// carry no polyline data file the entity's part alone.
struct PolylineFiledClass
{
    using Impl = PlineImpl;
    using Rows = PlineFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbPolyline";
    static PlineFiling filed(PlineImpl* p, WzDbPolyline*, const WzDbDwgFiler* pFiler)
    {
        return plineReading(p, pFiler, false);
    }
    static PlineFiling filed(PlineImpl* p, WzDbPolyline*, const WzDbDxfFiler* pFiler)
    {
        return plineReading(p, pFiler, true);
    }
    // Chosen by the const polyline, for DWG and DXF alike. The two overloads above take one that
    // can be changed, and so serve the reads.
    static PlineFiling filed(const PlineImpl* p, const WzDbPolyline*, const WzDbFiler* pFiler)
    {
        return plineWriting(p, pFiler);
    }
    static bool filesDwg(const WzDbDwgFiler* pFiler) { return !skipsPolylineData(pFiler); }
};
} // namespace

WZ_FILED_DWG(WzDbPolyline, WzDbEntity, PolylineFiledClass)
WZ_FILED_DXF(WzDbPolyline, WzDbEntity, PolylineFiledClass)
WZ_FILED_R12_READ(WzDbPolyline, PolylineFiledClass)

// Every step throws on a damaged record; none answers a result.
void WzDbPolyline::readOwnDwgFields(WzDbDwgFiler* pFiler)
{
    (void)wzfields::readDwgOwnPart<PolylineFiledClass>(this, pFiler);
}

void WzDbPolyline::writeOwnDwgFields(WzDbDwgFiler* pFiler) const
{
    wzfields::writeDwgOwnPart<PolylineFiledClass>(this, pFiler);
}
