/*
 * Writes and reads pattern lines and boundary loops of a hatch, in the binary DWG form and in the
 * DXF form of coded groups, and moves them by a matrix. A loop is either a polyline with bulges or
 * a list of edges, and curves of the geometry library are turned into such edges before writing
 * and set from them after reading. A writer and its reader must keep the same order of values,
 * because the binary form carries no tags and the DXF readers do not look at the codes. Counts
 * from a file are bounded by the data that remains.
 */
#include "database/hatch/WzDbHatchBoundaryFiling.h"

#include <cmath>
#include <numbers>

#include "database/filing/WzDbFiler.h"
#include "database/hatch/HatchXDataFiler.h"
#include "geometry/base/WzGeMatrix2d.h"
#include "geometry/curves/WzGeCircArc2d.h"
#include "geometry/curves/WzGeEllipArc2d.h"
#include "geometry/curves/WzGeLinearEnt2d.h"
#include "geometry/curves/WzGePolyline2d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve2d.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

namespace
{
constexpr double kHatchTwoPi = 2.0 * std::numbers::pi;
// Boundary values go out with 16 significant digits.
constexpr int kHatchDigits = 16;

// An angle or parameter computed from another: 0 and a full turn exactly
// where the source is within 1e-10 of them, otherwise moved by whole turns
// to within half a turn of the source (exactly half a turn moves up).
double nearSource(double value, double source)
{
    // The ends of a full ellipse must stay exactly 0 and a full turn, or the arc could shrink to
    // nothing after rounding.
    if (std::fabs(source) <= 1e-10) return 0.0;
    if (std::fabs(source - kHatchTwoPi) <= 1e-10) return kHatchTwoPi;
    if (!std::isfinite(value) || !std::isfinite(source)) return value;
    // For a source of 4.712 the arc tangent gives -1.571; the quotient plus a half is 1.5, so one
    // whole turn is added and the result is 4.712 again.
    const double turns = std::floor((source - value) / kHatchTwoPi + 0.5);
    return value + turns * kHatchTwoPi;
}

// Gives the direction, seen from the centre, of the ellipse point at parameter p, measured from
// the major axis. With p 0.785 and ratio 0.5 the point is (0.707, 0.354) in units of the major
// radius and the angle is 0.464.
double ellipseAngleOfParameter(double p, double ratio)
{
    return nearSource(std::atan2(std::sin(p) * ratio, std::cos(p)), p);
}

// The inverse of the function above: angle 0.464 with ratio 0.5 gives 0.785 again. The cosine is
// multiplied by the ratio instead of the sine being divided by it, so a ratio of 0 causes no
// division by zero.
double ellipseParameterOfAngle(double a, double ratio)
{
    return nearSource(std::atan2(std::sin(a), std::cos(a) * ratio), a);
}

// The next group's value is taken whatever its code; false at the end of
// the object's groups.
bool takeNext(WzDbDxfFiler* pFiler)
{
    if (pFiler->atEndOfObject()) return false;
    // A group code of -1 counts as the end too.
    return pFiler->nextGroupCode() != -1;
}

// These helpers move to the next group and read it. Past the end they give zero or a default
// point, so a record cut short yields zeros and not the previous group's value read again.
double nextDouble(WzDbDxfFiler* pFiler) { return takeNext(pFiler) ? pFiler->readDouble() : 0.0; }
double nextAngle(WzDbDxfFiler* pFiler) { return takeNext(pFiler) ? pFiler->readAngle() : 0.0; }
std::int32_t nextInt32(WzDbDxfFiler* pFiler) { return takeNext(pFiler) ? pFiler->readInt32() : 0; }
std::int16_t nextInt16(WzDbDxfFiler* pFiler) { return takeNext(pFiler) ? pFiler->readInt16() : 0; }
WzGePoint2d nextPoint2d(WzDbDxfFiler* pFiler) { return takeNext(pFiler) ? pFiler->readPoint2d() : WzGePoint2d(); }
WzGeVector2d nextVector2d(WzDbDxfFiler* pFiler)
{
    const WzGePoint2d p = nextPoint2d(pFiler);
    return WzGeVector2d(p.x, p.y);
}

// Writes the data of an edge without its type, which the caller has to write first where the
// reader needs it. The order here must match readEdgeDwg value for value.
void writeEdgeDwg(WzDbDwgFiler* pFiler, const WzDbHatchEdge& e)
{
    switch (e.m_type)
    {
    case WzDbHatchEdge::kLine:
        pFiler->writePoint2d(e.m_start);
        pFiler->writePoint2d(e.m_end);
        break;
    case WzDbHatchEdge::kCircularArc:
        // For both kinds of arc m_start holds the centre, not the first point.
        pFiler->writePoint2d(e.m_start);
        pFiler->writeDouble(e.m_radius);
        pFiler->writeDouble(e.m_startAngle);
        pFiler->writeDouble(e.m_endAngle);
        pFiler->writeBool(e.m_ccw);
        break;
    case WzDbHatchEdge::kEllipticalArc:
        pFiler->writePoint2d(e.m_start);
        pFiler->writeVector2d(e.m_majorAxis);
        // For an ellipse this is the ratio of the minor to the major radius. The two angles that
        // follow are ellipse parameters and go out as they are, unlike in the DXF form.
        pFiler->writeDouble(e.m_radius);
        pFiler->writeDouble(e.m_startAngle);
        pFiler->writeDouble(e.m_endAngle);
        pFiler->writeBool(e.m_ccw);
        break;
    default:
    {
        // The extended-data filer carries the degree as 16 bits and no fit data.
        const bool xdata = asHatchXDataFiler(pFiler) != nullptr;
        if (xdata)
            pFiler->writeInt16(std::int16_t(e.m_degree));
        else
            pFiler->writeInt32(e.m_degree);
        pFiler->writeBool(e.m_rational);
        pFiler->writeBool(e.m_periodic);
        pFiler->writeInt32(std::int32_t(e.m_knots.length()));
        pFiler->writeInt32(std::int32_t(e.m_controlPoints.length()));
        for (double k : e.m_knots) pFiler->writeDouble(k);
        for (std::uint32_t i = 0; i < e.m_controlPoints.length(); ++i)
        {
            pFiler->writePoint2d(e.m_controlPoints[i]);
            // A rational spline files a weight with each control point, as the reader expects;
            // where the array is too short the weight is 1.
            if (e.m_rational) pFiler->writeDouble(i < e.m_weights.length() ? e.m_weights[i] : 1.0);
        }
        // Fit data is part of the record from R2010 on; the reader stops under the same condition,
        // otherwise the values that follow would be read out of place.
        if (xdata || before(pFiler->fileVersion(), WzDwgVersion::R2010)) break;
        pFiler->writeInt32(std::int32_t(e.m_fitPoints.length()));
        // Without fit points the tangents are left out as well.
        if (e.m_fitPoints.isEmpty()) break;
        for (const WzGePoint2d& p : e.m_fitPoints) pFiler->writePoint2d(p);
        pFiler->writeVector2d(e.m_startTangent);
        pFiler->writeVector2d(e.m_endTangent);
        break;
    }
    }
}

// Reads what writeEdgeDwg writes. The caller must have set m_type, since it selects the layout,
// and must pass an edge with empty arrays, since values are appended to them.
void readEdgeDwg(WzDbDwgFiler* pFiler, WzDbHatchEdge& e)
{
    switch (e.m_type)
    {
    case WzDbHatchEdge::kLine:
        e.m_start = pFiler->readPoint2d();
        e.m_end = pFiler->readPoint2d();
        break;
    case WzDbHatchEdge::kCircularArc:
        e.m_start = pFiler->readPoint2d();
        e.m_radius = pFiler->readDouble();
        e.m_startAngle = pFiler->readDouble();
        e.m_endAngle = pFiler->readDouble();
        e.m_ccw = pFiler->readBool();
        break;
    case WzDbHatchEdge::kEllipticalArc:
        e.m_start = pFiler->readPoint2d();
        e.m_majorAxis = pFiler->readVector2d();
        e.m_radius = pFiler->readDouble();
        e.m_startAngle = pFiler->readDouble();
        e.m_endAngle = pFiler->readDouble();
        e.m_ccw = pFiler->readBool();
        break;
    default:
    {
        // The arrays grow while reading: a read past the record throws.
        const bool xdata = asHatchXDataFiler(pFiler) != nullptr;
        // The width has to follow the kind of filer exactly as on writing, or the values after it
        // are misread.
        e.m_degree = xdata ? pFiler->readInt16() : pFiler->readInt32();
        e.m_rational = pFiler->readBool();
        e.m_periodic = pFiler->readBool();
        // Each count is checked with the least space one item can take: 2 bits for a double, which
        // may be stored in short form, and 128 for a point of two raw doubles.
        const std::uint32_t knots = wzHatchFittingCount(pFiler, pFiler->readInt32(), 2);
        const std::uint32_t points = wzHatchFittingCount(pFiler, pFiler->readInt32(), 128);
        for (std::uint32_t i = 0; i < knots; ++i) e.m_knots.append(pFiler->readDouble());
        for (std::uint32_t i = 0; i < points; ++i)
        {
            e.m_controlPoints.append(pFiler->readPoint2d());
            if (e.m_rational) e.m_weights.append(pFiler->readDouble());
        }
        if (xdata || before(pFiler->fileVersion(), WzDwgVersion::R2010)) break;
        const std::uint32_t fit = wzHatchFittingCount(pFiler, pFiler->readInt32(), 128);
        if (fit == 0) break;
        for (std::uint32_t i = 0; i < fit; ++i) e.m_fitPoints.append(pFiler->readPoint2d());
        e.m_startTangent = pFiler->readVector2d();
        e.m_endTangent = pFiler->readVector2d();
        break;
    }
    }
}

// The bulge flag is worked out from the values and not taken from m_hasBulges, so a loop whose
// bulges are all close to zero is filed without them.
void writePolylineDwg(WzDbDwgFiler* pFiler, const WzDbHatchLoop& loop)
{
    const bool bulges = wzHatchLoopFilesBulges(loop);
    pFiler->writeBool(bulges);
    pFiler->writeBool(loop.m_closed);
    pFiler->writeInt32(std::int32_t(loop.m_vertices.length()));
    for (std::uint32_t i = 0; i < loop.m_vertices.length(); ++i)
    {
        pFiler->writePoint2d(loop.m_vertices[i]);
        if (bulges) pFiler->writeDouble(i < loop.m_bulges.length() ? loop.m_bulges[i] : 0.0);
    }
}

// A closed polyline repeating its first vertex at the end loses the repeat.
void dropRepeatedLastVertex(WzDbHatchLoop& loop)
{
    const std::uint32_t n = loop.m_vertices.length();
    // An open polyline may end where it began, so its last vertex is kept.
    if (!loop.m_closed || n < 2 || !loop.m_vertices[n - 1].isEqualTo(loop.m_vertices[0])) return;
    loop.m_vertices.removeLast();
    // n is the length before the removal. The bulge that goes with the vertex belonged to a
    // closing side of no length.
    if (loop.m_bulges.length() == n) loop.m_bulges.removeLast();
}
} // namespace

// Tells whether the bulges are worth filing: one of more than 1e-10 in size is enough. The DWG and
// DXF writers both ask here, so the two forms agree on it.
bool wzHatchLoopFilesBulges(const WzDbHatchLoop& loop)
{
    for (double b : loop.m_bulges)
        if (std::fabs(b) > 1e-10) return true;
    return false;
}

// Gives the filer as its extended-data kind, or null for another kind, a null filer or a class
// without a descriptor. Spline edges use the answer to choose their layout.
HatchXDataFiler* asHatchXDataFiler(WzDbDwgFiler* pFiler)
{
    if (!pFiler || !HatchXDataFiler::desc()) return nullptr;
    // The round-trip filer lives on its user's stack and counts no
    // references: the pointer outlives the query's.
    return tryCast<HatchXDataFiler>(pFiler).get();
}

// Turns a count read from a file into a loop bound, and throws before any array has grown if the
// count is negative or its items could not fit into the bits that remain. A hundred points at 128
// bits, for example, need 12800 bits. With minBits 0 the sign alone is checked.
std::uint32_t wzHatchFittingCount(WzDbDwgFiler* pFiler, std::int64_t count, std::uint64_t minBits)
{
    // The count is widened to 64 bits before the product is formed; counts of 32 bits with the
    // small sizes used here cannot overflow it.
    if (count < 0 || std::uint64_t(count) * minBits > pFiler->bitsLeft()) throw WzError_DwgObjectImproperlyRead();
    return std::uint32_t(count);
}

// --- pattern lines ---------------------------------------------------------------------------

void wzWriteHatchPatternLinesDwg(WzDbDwgFiler* pFiler, const std::vector<WzHatchPatternLine>& lines)
{
    pFiler->writeInt16(std::int16_t(lines.size()));
    for (const WzHatchPatternLine& l : lines)
    {
        pFiler->writeDouble(l.angle);
        pFiler->writeDouble(l.basePoint.x);
        pFiler->writeDouble(l.basePoint.y);
        pFiler->writeDouble(l.offset.x);
        pFiler->writeDouble(l.offset.y);
        pFiler->writeInt16(std::int16_t(l.dashes.length()));
        for (double d : l.dashes) pFiler->writeDouble(d);
    }
}

void wzReadHatchPatternLinesDwg(WzDbDwgFiler* pFiler, std::vector<WzHatchPatternLine>& lines)
{
    lines.clear();
    // Counts of a file: checked against the bits left, grown while reading.
    const std::uint32_t count = wzHatchFittingCount(pFiler, std::uint16_t(pFiler->readInt16()), 12);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        WzHatchPatternLine l;
        l.angle = pFiler->readDouble();
        l.basePoint.x = pFiler->readDouble();
        l.basePoint.y = pFiler->readDouble();
        l.offset.x = pFiler->readDouble();
        l.offset.y = pFiler->readDouble();
        // Each dash is a double, hence the least size of 2 bits.
        const std::uint32_t dashes = wzHatchFittingCount(pFiler, std::uint16_t(pFiler->readInt16()), 2);
        for (std::uint32_t k = 0; k < dashes; ++k) l.dashes.append(pFiler->readDouble());
        lines.push_back(std::move(l));
    }
}

// The DXF form of the same data. The codes are for other readers of the file; the reader below
// relies on the order.
void wzWriteHatchPatternLinesDxf(WzDbDxfFiler* pFiler, const std::vector<WzHatchPatternLine>& lines)
{
    pFiler->writeInt16(78, std::int16_t(lines.size()));
    for (const WzHatchPatternLine& l : lines)
    {
        pFiler->writeAngle(53, l.angle, kHatchDigits);
        pFiler->writeDouble(43, l.basePoint.x, kHatchDigits);
        pFiler->writeDouble(44, l.basePoint.y, kHatchDigits);
        pFiler->writeDouble(45, l.offset.x, kHatchDigits);
        pFiler->writeDouble(46, l.offset.y, kHatchDigits);
        pFiler->writeInt16(79, std::int16_t(l.dashes.length()));
        for (double d : l.dashes) pFiler->writeDouble(49, d, kHatchDigits);
    }
}

// The filer must already stand on the group with the number of lines, because that value is read
// without moving on first.
void wzReadHatchPatternLinesDxf(WzDbDxfFiler* pFiler, std::vector<WzHatchPatternLine>& lines)
{
    lines.clear();
    const std::uint16_t count = std::uint16_t(pFiler->readInt16());
    // The end of the object stops the loop whatever the count says. A line cut short there is
    // still added, with zeros for the values that were not found.
    for (std::uint16_t i = 0; i < count && !pFiler->atEndOfObject(); ++i)
    {
        WzHatchPatternLine l;
        l.angle = nextAngle(pFiler);
        l.basePoint.x = nextDouble(pFiler);
        l.basePoint.y = nextDouble(pFiler);
        l.offset.x = nextDouble(pFiler);
        l.offset.y = nextDouble(pFiler);
        const std::uint16_t dashes = std::uint16_t(nextInt16(pFiler));
        for (std::uint16_t k = 0; k < dashes && !pFiler->atEndOfObject(); ++k) l.dashes.append(nextDouble(pFiler));
        lines.push_back(std::move(l));
    }
}

// --- loops ---------------------------------------------------------------------------------------

void wzWriteHatchLoopDwg(WzDbDwgFiler* pFiler, const WzDbHatchLoop& loop)
{
    pFiler->writeInt32(loop.m_loopType);
    if (loop.isPolyline())
        writePolylineDwg(pFiler, loop);
    else
    {
        pFiler->writeInt32(std::int32_t(loop.m_edges.size()));
        for (const WzDbHatchEdge& e : loop.m_edges)
        {
            const bool known = e.m_type >= WzDbHatchEdge::kLine && e.m_type <= WzDbHatchEdge::kSpline;
            // An edge of an unknown kind still takes its place as the byte 255 without data, so
            // the number of edges written before stays right.
            pFiler->writeUInt8(known ? std::uint8_t(e.m_type) : 255);
            if (known) writeEdgeDwg(pFiler, e);
        }
    }
    // A file leaves out null and erased sources, while other filers get the list as it is.
    const bool file = pFiler->kind() == WzDbFiler::FileFiler;
    std::int32_t written = 0;
    for (const WzDbObjectId& id : loop.m_sourceIds)
        if (!file || (!id.isNull() && !id.isErased())) ++written;
    pFiler->writeInt32(written);
    for (const WzDbObjectId& id : loop.m_sourceIds)
        if (!file || (!id.isNull() && !id.isErased())) pFiler->writeSoftPointerId(id);
}

// These three give other files of the hatch the local functions above. The edge functions leave
// the type byte to their caller.
void wzReadHatchEdgeDwg(WzDbDwgFiler* pFiler, WzDbHatchEdge& edge) { readEdgeDwg(pFiler, edge); }
void wzWriteHatchEdgeDwg(WzDbDwgFiler* pFiler, const WzDbHatchEdge& edge) { writeEdgeDwg(pFiler, edge); }
void wzWriteHatchPolylineDwg(WzDbDwgFiler* pFiler, const WzDbHatchLoop& loop) { writePolylineDwg(pFiler, loop); }

// Fills the polyline part of a loop and leaves its type and source references alone, so it serves
// for whole loops and for single polylines alike.
void wzReadHatchPolylineDwg(WzDbDwgFiler* pFiler, WzDbHatchLoop& loop)
{
    loop.m_hasGeometry = true;
    loop.m_hasBulges = pFiler->readBool();
    loop.m_closed = pFiler->readBool();
    // A vertex takes two raw doubles, and a bulge at least 2 bits more.
    const std::uint32_t count = wzHatchFittingCount(pFiler, pFiler->readInt32(), loop.m_hasBulges ? 128 + 2 : 128);
    // The arrays are emptied first, so a loop that is read into a second time keeps no old
    // vertices.
    loop.m_vertices.setLogicalLength(0);
    loop.m_bulges.setLogicalLength(0);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        loop.m_vertices.append(pFiler->readPoint2d());
        if (loop.m_hasBulges) loop.m_bulges.append(pFiler->readDouble());
    }
    dropRepeatedLastVertex(loop);
}

void wzReadHatchLoopDwg(WzDbDwgFiler* pFiler, WzDbHatchLoop& loop)
{
    // Starts from a fresh loop, so nothing of the previous content survives.
    loop = WzDbHatchLoop();
    loop.m_loopType = pFiler->readInt32();
    loop.m_hasGeometry = true;
    if (loop.isPolyline())
        wzReadHatchPolylineDwg(pFiler, loop);
    else
    {
        // A type byte and at least two raw points (a line) per edge.
        const std::uint32_t count = wzHatchFittingCount(pFiler, pFiler->readInt32(), 8);
        for (std::uint32_t i = 0; i < count; ++i)
        {
            WzDbHatchEdge e;
            e.m_type = std::int16_t(pFiler->readUInt8());
            // An edge of an unknown type has no data and is dropped.
            if (e.m_type < WzDbHatchEdge::kLine || e.m_type > WzDbHatchEdge::kSpline) continue;
            readEdgeDwg(pFiler, e);
            loop.m_edges.push_back(std::move(e));
        }
    }
    const bool file = pFiler->kind() == WzDbFiler::FileFiler;
    // References may sit in a stream of their own: a read past its end throws.
    const std::uint32_t sources = wzHatchFittingCount(pFiler, pFiler->readInt32(), 0);
    for (std::uint32_t i = 0; i < sources; ++i)
    {
        const WzDbObjectId id = pFiler->readSoftPointerId();
        // Null references are dropped when they come from a file; other filers keep them, which
        // preserves the list position by position.
        if (!file || !id.isNull()) loop.m_sourceIds.append(id);
    }
}

// Writes the groups of one edge without the group for its type. An edge of an unknown kind writes
// nothing.
void wzWriteHatchEdgeDxf(WzDbDxfFiler* pFiler, const WzDbHatchEdge& e)
{
    switch (e.m_type)
    {
    case WzDbHatchEdge::kLine:
        pFiler->writePoint2d(10, e.m_start, kHatchDigits);
        pFiler->writePoint2d(11, e.m_end, kHatchDigits);
        break;
    case WzDbHatchEdge::kCircularArc:
        pFiler->writePoint2d(10, e.m_start, kHatchDigits);
        pFiler->writeDouble(40, e.m_radius, kHatchDigits);
        pFiler->writeAngle(50, e.m_startAngle, kHatchDigits);
        pFiler->writeAngle(51, e.m_endAngle, kHatchDigits);
        pFiler->writeInt16(73, e.m_ccw ? 1 : 0);
        break;
    case WzDbHatchEdge::kEllipticalArc:
        pFiler->writePoint2d(10, e.m_start, kHatchDigits);
        pFiler->writeVector2d(11, e.m_majorAxis, kHatchDigits);
        pFiler->writeDouble(40, e.m_radius, kHatchDigits);
        // DXF holds the angles as seen from the centre, while the edge holds ellipse parameters,
        // so both ends are converted with the ratio in m_radius.
        pFiler->writeAngle(50, ellipseAngleOfParameter(e.m_startAngle, e.m_radius), kHatchDigits);
        pFiler->writeAngle(51, ellipseAngleOfParameter(e.m_endAngle, e.m_radius), kHatchDigits);
        pFiler->writeInt16(73, e.m_ccw ? 1 : 0);
        break;
    case WzDbHatchEdge::kSpline:
    {
        pFiler->writeInt32(94, e.m_degree);
        pFiler->writeInt16(73, e.m_rational ? 1 : 0);
        pFiler->writeInt16(74, e.m_periodic ? 1 : 0);
        pFiler->writeInt32(95, std::int32_t(e.m_knots.length()));
        pFiler->writeInt32(96, std::int32_t(e.m_controlPoints.length()));
        for (double k : e.m_knots) pFiler->writeDouble(40, k, kHatchDigits);
        for (std::uint32_t i = 0; i < e.m_controlPoints.length(); ++i)
        {
            pFiler->writePoint2d(10, e.m_controlPoints[i], kHatchDigits);
            if (e.m_rational) pFiler->writeDouble(42, i < e.m_weights.length() ? e.m_weights[i] : 1.0, kHatchDigits);
        }
        // Older versions end the spline here, and the reader makes the same test.
        if (before(pFiler->fileVersion(), WzDwgVersion::R2010)) break;
        pFiler->writeInt32(97, std::int32_t(e.m_fitPoints.length()));
        if (e.m_fitPoints.isEmpty()) break;
        for (const WzGePoint2d& p : e.m_fitPoints) pFiler->writePoint2d(11, p, kHatchDigits);
        pFiler->writeVector2d(12, e.m_startTangent, kHatchDigits);
        pFiler->writeVector2d(13, e.m_endTangent, kHatchDigits);
        break;
    }
    default: break;
    }
}

// Reads the groups of one edge whose type the caller has already taken. An unknown type throws,
// since the number of groups that follow would not be known; a valid one clears the edge before it
// is filled.
void wzReadHatchEdgeDxf(WzDbDxfFiler* pFiler, std::int16_t type, WzDbHatchEdge& e)
{
    if (type < WzDbHatchEdge::kLine || type > WzDbHatchEdge::kSpline) throw WzError(eInvalidGroupCode);
    e = WzDbHatchEdge();
    e.m_type = type;
    switch (type)
    {
    case WzDbHatchEdge::kLine:
        e.m_start = nextPoint2d(pFiler);
        e.m_end = nextPoint2d(pFiler);
        break;
    case WzDbHatchEdge::kCircularArc:
        e.m_start = nextPoint2d(pFiler);
        e.m_radius = nextDouble(pFiler);
        e.m_startAngle = nextAngle(pFiler);
        e.m_endAngle = nextAngle(pFiler);
        e.m_ccw = nextInt16(pFiler) != 0;
        break;
    case WzDbHatchEdge::kEllipticalArc:
        e.m_start = nextPoint2d(pFiler);
        e.m_majorAxis = nextVector2d(pFiler);
        // The ratio has to be read before the two angles, because their conversion uses it.
        e.m_radius = nextDouble(pFiler);
        e.m_startAngle = ellipseParameterOfAngle(nextAngle(pFiler), e.m_radius);
        e.m_endAngle = ellipseParameterOfAngle(nextAngle(pFiler), e.m_radius);
        e.m_ccw = nextInt16(pFiler) != 0;
        break;
    default:
    {
        e.m_degree = nextInt32(pFiler);
        e.m_rational = nextInt16(pFiler) != 0;
        e.m_periodic = nextInt16(pFiler) != 0;
        // A negative count becomes a very large one here, and the loops below then run until the
        // object ends.
        const std::uint32_t knots = std::uint32_t(nextInt32(pFiler));
        const std::uint32_t points = std::uint32_t(nextInt32(pFiler));
        // One group per value: the groups there are bound the arrays.
        for (std::uint32_t i = 0; i < knots && !pFiler->atEndOfObject(); ++i) e.m_knots.append(nextDouble(pFiler));
        for (std::uint32_t i = 0; i < points && !pFiler->atEndOfObject(); ++i)
        {
            e.m_controlPoints.append(nextPoint2d(pFiler));
            if (e.m_rational) e.m_weights.append(nextDouble(pFiler));
        }
        if (before(pFiler->fileVersion(), WzDwgVersion::R2010)) break;
        const std::uint32_t fit = std::uint32_t(nextInt32(pFiler));
        // Zero also comes back when the object has no more groups, so a spline without fit data
        // ends here quietly.
        if (fit == 0) break;
        for (std::uint32_t i = 0; i < fit && !pFiler->atEndOfObject(); ++i) e.m_fitPoints.append(nextPoint2d(pFiler));
        e.m_startTangent = nextVector2d(pFiler);
        e.m_endTangent = nextVector2d(pFiler);
        break;
    }
    }
}

// Writes the two flags and the number of vertices, then a point for each vertex, followed by its
// bulge if bulges are filed. The bulge flag is decided as in the DWG form.
void wzWriteHatchPolylineDxf(WzDbDxfFiler* pFiler, const WzDbHatchLoop& loop)
{
    const bool bulges = wzHatchLoopFilesBulges(loop);
    pFiler->writeInt16(72, bulges ? 1 : 0);
    pFiler->writeInt16(73, loop.m_closed ? 1 : 0);
    pFiler->writeInt32(93, std::int32_t(loop.m_vertices.length()));
    for (std::uint32_t i = 0; i < loop.m_vertices.length(); ++i)
    {
        pFiler->writePoint2d(10, loop.m_vertices[i], kHatchDigits);
        if (bulges) pFiler->writeDouble(42, i < loop.m_bulges.length() ? loop.m_bulges[i] : 0.0, kHatchDigits);
    }
}

void wzReadHatchPolylineDxf(WzDbDxfFiler* pFiler, WzDbHatchLoop& loop)
{
    loop.m_hasGeometry = true;
    // Bulges are expected for the value 1 alone, whereas any value but 0 closes the loop.
    loop.m_hasBulges = nextInt16(pFiler) == 1;
    loop.m_closed = nextInt16(pFiler) != 0;
    const std::uint32_t count = std::uint32_t(nextInt32(pFiler));
    loop.m_vertices.setLogicalLength(0);
    loop.m_bulges.setLogicalLength(0);
    for (std::uint32_t i = 0; i < count && !pFiler->atEndOfObject(); ++i)
    {
        loop.m_vertices.append(nextPoint2d(pFiler));
        // The bulge is taken by its position after the point. Had the flag been misread, points
        // and bulges would fall out of step from the first vertex on.
        if (loop.m_hasBulges) loop.m_bulges.append(nextDouble(pFiler));
    }
    dropRepeatedLastVertex(loop);
}

// Writes the number of edges and then a type group before the data of each one.
void wzWriteHatchEdgesDxf(WzDbDxfFiler* pFiler, const WzDbHatchLoop& loop)
{
    pFiler->writeInt32(93, std::int32_t(loop.m_edges.size()));
    for (const WzDbHatchEdge& e : loop.m_edges)
    {
        const bool known = e.m_type >= WzDbHatchEdge::kLine && e.m_type <= WzDbHatchEdge::kSpline;
        pFiler->writeInt16(72, known ? e.m_type : std::int16_t(255));
        wzWriteHatchEdgeDxf(pFiler, e);
    }
}

// Adds the edges it reads to those already in the loop. The caller decides with passOverTypeZero
// whether an edge of type 0 is skipped or, like other unknown types, makes the edge reader throw.
void wzReadHatchEdgesDxf(WzDbDxfFiler* pFiler, WzDbHatchLoop& loop, bool passOverTypeZero)
{
    const std::int32_t count = nextInt32(pFiler);
    // The condition also moves the filer on to the type group, so the body can read it directly. A
    // negative count reads nothing.
    for (std::int32_t i = 0; i < count && takeNext(pFiler); ++i)
    {
        const std::int16_t type = pFiler->readInt16();
        if (type == 0 && passOverTypeZero) continue;
        WzDbHatchEdge e;
        wzReadHatchEdgeDxf(pFiler, type, e);
        loop.m_edges.push_back(std::move(e));
    }
}

// --- edges over the geometry library's objects -------------------------------------------
//
// Each goes through the record form of its kind above, so the hatch, its
// per-scale data and these files write and read one way.

namespace
{
bool finite(const WzGePoint2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool finite(const WzGeVector2d& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

template <class T>
bool allFinite(const WzArray<T>& values)
{
    for (const T& v : values)
        if (!finite(v)) return false;
    return true;
}

// Doubles have a version of their own, because the finite functions above take points and vectors.
template <>
bool allFinite(const WzArray<double>& values)
{
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// Every value an edge read may carry; the object is set only from an edge
// that passes.
void requireFiniteEdge(const WzDbHatchEdge& e)
{
    const bool ok = finite(e.m_start) && finite(e.m_end) && finite(e.m_majorAxis) && std::isfinite(e.m_radius) &&
                    std::isfinite(e.m_startAngle) && std::isfinite(e.m_endAngle) && allFinite(e.m_knots) &&
                    allFinite(e.m_controlPoints) && allFinite(e.m_weights) && allFinite(e.m_fitPoints) &&
                    finite(e.m_startTangent) && finite(e.m_endTangent);
    if (!ok) throw WzError(eInvalidInput);
}

WzDbHatchEdge edgeOf(const WzGeLineSeg2d& line)
{
    WzDbHatchEdge e;
    e.m_type = WzDbHatchEdge::kLine;
    e.m_start = line.startPoint();
    e.m_end = line.endPoint();
    return e;
}

WzDbHatchEdge edgeOf(const WzGeCircArc2d& arc)
{
    WzDbHatchEdge e;
    e.m_type = WzDbHatchEdge::kCircularArc;
    e.m_start = arc.center();
    e.m_radius = arc.radius();
    // The edge's angles are measured from the x axis, the arc's from its
    // reference vector (clockwise for a clockwise arc): turned by the
    // vector's angle, the edge keeps the arc's points.
    double turn = arc.isClockWise() ? -arc.refVec().angle() : arc.refVec().angle();
    // A whole turn is taken off or added when the start would leave the range from 0 to a full
    // turn: 5.5 with a turn of 1.571 would be 7.071 and becomes 0.788. A turn of exactly 0 leaves
    // the arc's angles untouched.
    if (turn != 0.0 && arc.startAng() + turn >= kHatchTwoPi) turn -= kHatchTwoPi;
    if (turn != 0.0 && arc.startAng() + turn < 0.0) turn += kHatchTwoPi;
    e.m_startAngle = arc.startAng() + turn;
    e.m_endAngle = arc.endAng() + turn;
    e.m_ccw = !arc.isClockWise();
    return e;
}

WzDbHatchEdge edgeOf(const WzGeEllipArc2d& arc)
{
    WzDbHatchEdge e;
    e.m_type = WzDbHatchEdge::kEllipticalArc;
    const double major = arc.majorRadius();
    e.m_start = arc.center();
    // The edge carries the major radius as the length of this vector, and the minor one as a ratio
    // to it.
    e.m_majorAxis = arc.majorAxis() * major;
    // A degenerate ellipse gets the ratio 0 instead of a division by zero.
    e.m_radius = major != 0.0 ? arc.minorRadius() / major : 0.0;
    e.m_startAngle = arc.startAng();
    e.m_endAngle = arc.endAng();
    e.m_ccw = !arc.isClockWise();
    return e;
}

WzDbHatchEdge edgeOf(const WzGeNurbCurve2d& curve)
{
    WzDbHatchEdge e;
    e.m_type = WzDbHatchEdge::kSpline;
    int degree = 0;
    WzGeKnotVector knots;
    // Knots come in the library's own type and are copied one by one below; flags, points and
    // weights go straight into the edge.
    curve.getDefinitionData(degree, e.m_rational, e.m_periodic, knots, e.m_controlPoints, e.m_weights);
    e.m_degree = degree;
    for (int i = 0; i < knots.length(); ++i) e.m_knots.append(knots[i]);
    // A spline that is not rational carries no weights, whatever the curve handed over.
    if (!e.m_rational) e.m_weights.setLogicalLength(0);
    const int fit = curve.numFitPoints();
    for (int i = 0; i < fit; ++i)
    {
        WzGePoint2d p;
        if (curve.getFitPointAt(i, p)) e.m_fitPoints.append(p);
    }
    // The tangents are filed together with fit points, so without points they are not asked for.
    if (!e.m_fitPoints.isEmpty()) curve.getFitTangents(e.m_startTangent, e.m_endTangent);
    return e;
}

// m_hasBulges stays unset here, which does no harm on writing because the writers decide from the
// bulges themselves.
WzDbHatchLoop loopOf(const WzGeSegmentChain2d& chain)
{
    WzDbHatchLoop loop;
    loop.m_loopType = WzDbHatchLoop::kPolyline;
    loop.m_hasGeometry = true;
    loop.m_closed = chain.isClosed();
    loop.m_vertices = chain.vertices();
    loop.m_bulges = chain.bulges();
    return loop;
}

void setFromEdge(WzGeLineSeg2d& line, const WzDbHatchEdge& e)
{
    requireFiniteEdge(e);
    line.set(e.m_start, e.m_end);
}

void setFromEdge(WzGeCircArc2d& arc, const WzDbHatchEdge& e)
{
    requireFiniteEdge(e);
    // The x axis is the reference vector, so the edge's angles apply directly. An arc written with
    // another vector comes back with the same points but measured from the x axis.
    arc.set(e.m_start, e.m_radius, e.m_startAngle, e.m_endAngle, WzGeVector2d::kXAxis, !e.m_ccw);
}

void setFromEdge(WzGeEllipArc2d& arc, const WzDbHatchEdge& e)
{
    requireFiniteEdge(e);
    const double majorRadius = e.m_majorAxis.length();
    const double minorRadius = majorRadius * e.m_radius;
    // Finite components can still give a length beyond the range of a double, so the radii are
    // tested once more.
    if (!std::isfinite(majorRadius) || !std::isfinite(minorRadius)) throw WzError(eInvalidInput);
    // A zero axis has no direction and falls back to the x axis, which avoids a division by zero.
    const WzGeVector2d major = majorRadius > 0.0 ? e.m_majorAxis / majorRadius : WzGeVector2d::kXAxis;
    // z x major for a counter-clockwise arc, major x z otherwise.
    const WzGeVector2d minor = e.m_ccw ? major.perpVector() : -major.perpVector();
    arc.set(e.m_start, major, minor, majorRadius, minorRadius, e.m_startAngle, e.m_endAngle);
}

void setFromEdge(WzGeNurbCurve2d& curve, const WzDbHatchEdge& e)
{
    requireFiniteEdge(e);
    // A spline stored by its fit points alone is built from them and the tangents. Where control
    // points are present they define the curve, and the fit points are not used.
    if (e.m_controlPoints.isEmpty() && !e.m_fitPoints.isEmpty())
    {
        WzGeNurbCurve2d fitted;
        fitted.setFitData(e.m_fitPoints, e.m_startTangent, e.m_endTangent);
        curve = fitted;
        return;
    }
    const WzArray<double> none;
    // Knots closer together than 1e-9 count as equal in the knot vector made here.
    curve = WzGeNurbCurve2d(e.m_degree, WzGeKnotVector(e.m_knots, 1e-9), e.m_controlPoints,
                            e.m_rational ? e.m_weights : none, e.m_periodic);
}

void setFromLoop(WzGeSegmentChain2d& chain, const WzDbHatchLoop& loop)
{
    // Both arrays are checked before the chain is changed, so a throw leaves it as it was.
    if (!allFinite(loop.m_vertices) || !allFinite(loop.m_bulges)) throw WzError(eInvalidInput);
    chain.vertices() = loop.m_vertices;
    // Without the flag the chain gets an empty array, which also removes bulges it had before.
    chain.bulges() = loop.m_hasBulges ? loop.m_bulges : WzArray<double>();
    chain.setClosed(loop.m_closed);
}

// Reads an edge and hands it to the setFromEdge that fits the curve's class. The type passed in
// must belong to that class, because it alone selects the layout; if reading or checking throws,
// the curve keeps its old value.
template <class Curve>
void readCurveDwg(WzDbDwgFiler* pFiler, Curve& curve, WzDbHatchEdge::Type type)
{
    WzDbHatchEdge e;
    e.m_type = type;
    readEdgeDwg(pFiler, e);
    setFromEdge(curve, e);
}

// The DXF counterpart; the edge reader clears the edge and sets its type itself.
template <class Curve>
void readCurveDxf(WzDbDxfFiler* pFiler, Curve& curve, WzDbHatchEdge::Type type)
{
    WzDbHatchEdge e;
    wzReadHatchEdgeDxf(pFiler, type, e);
    setFromEdge(curve, e);
}
} // namespace

// These pairs file a bare curve. No type goes into the data, so whoever reads must know from the
// context which kind of curve comes next.
void readLineSeg2dDwg(WzDbDwgFiler* pFiler, WzGeLineSeg2d& line) { readCurveDwg(pFiler, line, WzDbHatchEdge::kLine); }
void writeLineSeg2dDwg(WzDbDwgFiler* pFiler, const WzGeLineSeg2d& line) { writeEdgeDwg(pFiler, edgeOf(line)); }
void readCircArc2dDwg(WzDbDwgFiler* pFiler, WzGeCircArc2d& arc)
{
    readCurveDwg(pFiler, arc, WzDbHatchEdge::kCircularArc);
}
void writeCircArc2dDwg(WzDbDwgFiler* pFiler, const WzGeCircArc2d& arc) { writeEdgeDwg(pFiler, edgeOf(arc)); }
void readEllipArc2dDwg(WzDbDwgFiler* pFiler, WzGeEllipArc2d& arc)
{
    readCurveDwg(pFiler, arc, WzDbHatchEdge::kEllipticalArc);
}
void writeEllipArc2dDwg(WzDbDwgFiler* pFiler, const WzGeEllipArc2d& arc) { writeEdgeDwg(pFiler, edgeOf(arc)); }
// As for spline edges of a hatch, the layout depends on the kind of filer and on the file version,
// which must therefore agree between writing and reading.
void readNurbCurve2dDwg(WzDbDwgFiler* pFiler, WzGeNurbCurve2d& curve)
{
    readCurveDwg(pFiler, curve, WzDbHatchEdge::kSpline);
}
void writeNurbCurve2dDwg(WzDbDwgFiler* pFiler, const WzGeNurbCurve2d& curve) { writeEdgeDwg(pFiler, edgeOf(curve)); }

// Reads through a temporary loop, so a closed chain that repeats its first vertex at the end loses
// the repeat here too.
void readSegmentChain2dDwg(WzDbDwgFiler* pFiler, WzGeSegmentChain2d& chain)
{
    WzDbHatchLoop loop;
    wzReadHatchPolylineDwg(pFiler, loop);
    setFromLoop(chain, loop);
}
// The flags, vertices and bulges are written, but no loop type and no source references.
void writeSegmentChain2dDwg(WzDbDwgFiler* pFiler, const WzGeSegmentChain2d& chain)
{
    writePolylineDwg(pFiler, loopOf(chain));
}

// The DXF readers move to the next group before each value, so the filer has to stand just before
// the first group of the curve.
void readLineSeg2dDxf(WzDbDxfFiler* pFiler, WzGeLineSeg2d& line) { readCurveDxf(pFiler, line, WzDbHatchEdge::kLine); }
void writeLineSeg2dDxf(WzDbDxfFiler* pFiler, const WzGeLineSeg2d& line) { wzWriteHatchEdgeDxf(pFiler, edgeOf(line)); }
void readCircArc2dDxf(WzDbDxfFiler* pFiler, WzGeCircArc2d& arc)
{
    readCurveDxf(pFiler, arc, WzDbHatchEdge::kCircularArc);
}
void writeCircArc2dDxf(WzDbDxfFiler* pFiler, const WzGeCircArc2d& arc) { wzWriteHatchEdgeDxf(pFiler, edgeOf(arc)); }
void readEllipArc2dDxf(WzDbDxfFiler* pFiler, WzGeEllipArc2d& arc)
{
    readCurveDxf(pFiler, arc, WzDbHatchEdge::kEllipticalArc);
}
// The ellipse parameters are converted to angles on the way out and back to parameters in the
// reader above.
void writeEllipArc2dDxf(WzDbDxfFiler* pFiler, const WzGeEllipArc2d& arc)
{
    wzWriteHatchEdgeDxf(pFiler, edgeOf(arc));
}
void readNurbCurve2dDxf(WzDbDxfFiler* pFiler, WzGeNurbCurve2d& curve)
{
    readCurveDxf(pFiler, curve, WzDbHatchEdge::kSpline);
}
void writeNurbCurve2dDxf(WzDbDxfFiler* pFiler, const WzGeNurbCurve2d& curve)
{
    wzWriteHatchEdgeDxf(pFiler, edgeOf(curve));
}

// The first group taken is the bulge flag, so the filer must stand before it.
void readSegmentChain2dDxf(WzDbDxfFiler* pFiler, WzGeSegmentChain2d& chain)
{
    WzDbHatchLoop loop;
    loop.m_loopType = WzDbHatchLoop::kPolyline;
    wzReadHatchPolylineDxf(pFiler, loop);
    setFromLoop(chain, loop);
}
void writeSegmentChain2dDxf(WzDbDxfFiler* pFiler, const WzGeSegmentChain2d& chain)
{
    wzWriteHatchPolylineDxf(pFiler, loopOf(chain));
}

// --- transformation ----------------------------------------------------------------------------

void wzTransformHatchPatternLine(WzHatchPatternLine& line, const WzGeMatrix2d& xform) { line.transformBy(xform); }

// Moves a loop in place. A negative determinant means that the matrix mirrors, which reverses the
// sense of bulges and arcs. The arc cases assume a similarity, a matrix that scales equally in
// both directions.
void wzTransformHatchLoop(WzDbHatchLoop& loop, const WzGeMatrix2d& xform)
{
    const double det = xform(0, 0) * xform(1, 1) - xform(0, 1) * xform(1, 0);
    const bool mirrors = det < 0.0;
    for (std::uint32_t i = 0; i < loop.m_vertices.length(); ++i)
        loop.m_vertices[i] = xform.multiplyPoint(loop.m_vertices[i]);
    // A bulge depends on the arc's angle and not on its size, so scaling leaves it alone and
    // mirroring changes its sign.
    if (mirrors)
        for (std::uint32_t i = 0; i < loop.m_bulges.length(); ++i) loop.m_bulges[i] = -loop.m_bulges[i];
    for (WzDbHatchEdge& e : loop.m_edges)
    {
        switch (e.m_type)
        {
        case WzDbHatchEdge::kCircularArc:
        {
            // A similarity turns every angle by the image of the x axis; a
            // mirroring one sends the angle t to (turn - t), so the arc's
            // points run from (turn - end) to (turn - start).
            const double turn = std::atan2(xform(1, 0), xform(0, 0));
            // Both angles are saved first, since each new one may need the old value of the other.
            // Mirroring x gives a turn of pi, so a counter-clockwise arc from 0 to pi/2 becomes
            // one from pi/2 to pi.
            const double start = e.m_startAngle, end = e.m_endAngle;
            e.m_start = xform.multiplyPoint(e.m_start);
            // The root of the determinant is the scale of a similarity: a uniform scale of 3 has
            // determinant 9.
            e.m_radius *= std::sqrt(std::fabs(det));
            e.m_startAngle = mirrors ? turn - end : start + turn;
            e.m_endAngle = mirrors ? turn - start : end + turn;
            break;
        }
        case WzDbHatchEdge::kEllipticalArc:
        {
            // Under a mirroring matrix the minor axis turns over: parameter
            // t becomes -t.
            const double start = e.m_startAngle, end = e.m_endAngle;
            e.m_start = xform.multiplyPoint(e.m_start);
            // The axis is a direction with a length, so it is turned and scaled but not shifted.
            // The ratio of the radii stays the same under a similarity.
            e.m_majorAxis = xform.multiplyVector(e.m_majorAxis);
            if (mirrors)
            {
                // The ends change places along with the sign, so parameters 0 to 1 become -1 to 0.
                e.m_startAngle = -end;
                e.m_endAngle = -start;
            }
            break;
        }
        default: wzTransformLineOrSplineEdge(e, xform); break;
        }
    }
}

// Moves a line by its end points and a spline by its defining points. Arcs are left unchanged, so
// this does nothing for them if it is called directly.
void wzTransformLineOrSplineEdge(WzDbHatchEdge& e, const WzGeMatrix2d& xform)
{
    if (e.m_type == WzDbHatchEdge::kLine)
    {
        e.m_start = xform.multiplyPoint(e.m_start);
        e.m_end = xform.multiplyPoint(e.m_end);
    }
    else if (e.m_type != WzDbHatchEdge::kCircularArc && e.m_type != WzDbHatchEdge::kEllipticalArc)
    {
        // Moving the control points moves the whole curve, so knots and weights stay as they are.
        for (std::uint32_t i = 0; i < e.m_controlPoints.length(); ++i)
            e.m_controlPoints[i] = xform.multiplyPoint(e.m_controlPoints[i]);
        for (std::uint32_t i = 0; i < e.m_fitPoints.length(); ++i)
            e.m_fitPoints[i] = xform.multiplyPoint(e.m_fitPoints[i]);
        // The tangents are directions, so the shift in the matrix must not reach them.
        e.m_startTangent = xform.multiplyVector(e.m_startTangent);
        e.m_endTangent = xform.multiplyVector(e.m_endTangent);
    }
}
