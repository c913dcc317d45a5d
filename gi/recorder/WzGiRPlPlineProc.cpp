/*
 * Fills one list of segment records from either a live polyline or a recorded stream, and answers
 * the index queries from that list, so the source is not needed afterwards. Lookups pass through
 * at(), which checks the range. The 3D variants also send their flat points through lift(), which
 * adds the elevation and turns the polyline's plane into world space.
 */
#include "gi/recorder/WzGiRPlPlineProc.h"

#include <cmath>

#include "geometry/base/WzGeInterval.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/curves/WzGeCircArc2d.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeLineSeg2d.h"
#include "geometry/curves/WzGeLineSeg3d.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzStreamBuf.h"

namespace
{
// Recorded widths up to and including this size count as zero.
constexpr double kRecordedWidthZero = 1e-10;

// Copies raw bytes into T, so T must be trivially copyable and the stream must hold it in this
// machine's layout and byte order.
template <class T>
T readValue(WzStreamBuf& stream)
{
    T value;
    stream.readBytes(&value, sizeof(T));
    return value;
}
}  // namespace

void WzGiRPlPlineProc::fillFrom(const WzGiPolyline& source)
{
    m_closed = source.isClosed();
    m_normal = source.normal();
    m_thickness = source.thickness();
    m_constantWidth = source.constantWidth();
    m_plinegen = source.hasPlinegen();
    m_elevation = source.elevation();
    m_hasWidth = source.hasWidth();
    // Emptied before the vertex count is looked at, so refilling from a polyline without vertices
    // leaves no old records behind.
    m_segments.setLogicalLength(0);
    const std::uint32_t n = source.numVerts();
    if (n == 0) return;
    m_segments.reserve(n);
    // n is at least 1 here, so n - 1 cannot wrap. Four vertices give four records when closed, or
    // three plus the closing one below when open; either way the record count equals the vertex
    // count that numVerts() reports.
    const std::uint32_t segments = m_closed ? n : n - 1;
    // Lives outside the loop because the carry-over of points below depends on it; type and widths
    // are still refreshed on each pass.
    WzGiRecordedSegment record;
    WzGeLineSeg2d line;
    for (std::uint32_t i = 0; i < segments; ++i)
    {
        record.type = source.segType(i);
        if (record.type == kLine || record.type == kArc)
        {
            source.getLineSegAt(i, line);
            record.start = line.startPoint();
            record.end = line.endPoint();
            record.bulge = record.type == kArc ? source.getBulgeAt(i) : 0.0;
        }
        else if (record.type == kCoincident || record.type == kPoint)
        {
            source.getPointAt(i, record.start);
            record.end = record.start;
            record.bulge = 0.0;
        }
        // Any other type keeps the points of the segment before.
        source.getWidthsAt(i, record.startWidth, record.endWidth);
        m_segments.append(record);
    }
    if (!m_closed)
    {
        // Keeps its default type, bulge and widths; getPointAt(n - 1) needs its start to return
        // the last vertex.
        WzGiRecordedSegment closing;
        source.getPointAt(n - 1, closing.start);
        source.getPointAt(0, closing.end);
        m_segments.append(closing);
    }
}

void WzGiRPlPlineProc::readFrom(WzStreamBuf& stream, std::uint64_t end)
{
    // The order and sizes of these reads are the recorded format. The fields follow one another
    // without padding, so changing one type shifts everything after it.
    m_closed = readValue<std::uint8_t>(stream) != 0;
    m_normal = readValue<WzGeVector3d>(stream);
    m_thickness = readValue<double>(stream);
    m_constantWidth = readValue<double>(stream);
    m_plinegen = readValue<std::uint8_t>(stream) != 0;
    m_elevation = readValue<double>(stream);
    const std::uint32_t count = readValue<std::uint32_t>(stream);
    const std::uint64_t limit = std::min(end, stream.size());
    const std::uint64_t position = stream.position();
    // A position already past the limit yields 0 instead of wrapping to a huge value.
    const std::uint64_t left = limit > position ? limit - position : 0;
    // Dividing the space left keeps the comparison free of overflow: 130 bytes hold two records,
    // so a count of 3 throws.
    if (count > left / sizeof(WzGiRecordedSegment)) throw WzError(eInvalidInput);
    m_segments.setLogicalLength(count);
    if (count) stream.readBytes(m_segments.asArrayPtr(), count * std::uint32_t(sizeof(WzGiRecordedSegment)));
    // The recorded form has no width flag: the widths themselves tell.
    m_hasWidth = false;
    for (const WzGiRecordedSegment& s : m_segments)
        if (std::fabs(s.startWidth) > kRecordedWidthZero || std::fabs(s.endWidth) > kRecordedWidthZero)
        {
            m_hasWidth = true;
            break;
        }
}

const WzGiRecordedSegment& WzGiRPlPlineProc::at(std::uint32_t index) const
{
    if (index >= m_segments.length()) throw WzError(eInvalidIndex);
    return m_segments[index];
}

WzGePoint3d WzGiRPlPlineProc::lift(const WzGePoint2d& p) const
{
    WzGePoint3d q(p.x, p.y, m_elevation);
    // For a normal along +Z the plane and world axes coincide and no matrix is needed; the sign
    // test sends a -Z normal to the transform.
    if (m_normal.isParallelTo(WzGeVector3d(0, 0, 1)) && m_normal.z > 0) return q;
    return q.transformBy(WzGeMatrix3d::planeToWorld(m_normal));
}

WzGiPolyline::SegType WzGiRPlPlineProc::segType(std::uint32_t index) const
{
    return static_cast<SegType>(at(index).type);
}

void WzGiRPlPlineProc::getLineSegAt(std::uint32_t index, WzGeLineSeg2d& segment) const
{
    const WzGiRecordedSegment& s = at(index);
    segment.set(s.start, s.end);
}

void WzGiRPlPlineProc::getLineSegAt(std::uint32_t index, WzGeLineSeg3d& segment) const
{
    const WzGiRecordedSegment& s = at(index);
    segment.set(lift(s.start), lift(s.end));
}

void WzGiRPlPlineProc::getArcSegAt(std::uint32_t index, WzGeCircArc2d& arc) const
{
    const WzGiRecordedSegment& s = at(index);
    arc.set(s.start, s.end, s.bulge, false);
}

void WzGiRPlPlineProc::getArcSegAt(std::uint32_t index, WzGeCircArc3d& arc) const
{
    const WzGiRecordedSegment& s = at(index);
    // The bulge has a meaning only in the polyline's plane, so the arc is built flat first and
    // three of its points are lifted to define it in space. With a bulge of 1 over the chord (0,0)
    // to (2,0), the middle point lies one unit away from (1,0).
    WzGeCircArc2d flat;
    flat.set(s.start, s.end, s.bulge, false);
    WzGeInterval range;
    flat.getInterval(range);
    const WzGePoint2d middle = flat.evalPoint((range.lowerBound() + range.upperBound()) / 2);
    arc.set(lift(s.start), lift(middle), lift(s.end));
}

void WzGiRPlPlineProc::getPointAt(std::uint32_t index, WzGePoint2d& point) const
{
    point = at(index).start;
}

double WzGiRPlPlineProc::getBulgeAt(std::uint32_t index) const
{
    return at(index).bulge;
}

void WzGiRPlPlineProc::getWidthsAt(std::uint32_t index, double& startWidth, double& endWidth) const
{
    const WzGiRecordedSegment& s = at(index);
    startWidth = s.startWidth;
    endWidth = s.endWidth;
}
