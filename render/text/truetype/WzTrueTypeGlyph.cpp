/*
 * Turns glyph outlines into closed contours, sorts out which contours are holes, and sends the
 * result to a conveyor or a draw context as a shell or a typed path. The builder fills the
 * outline; then tessellateCurves, coarsePolygons or pathPolygons rewrites the polygons from it and
 * clears the face list and vertex count. nestContours has to run after that and before drawing,
 * because renderGlyph draws nothing while the vertex count is 0. The three forms share one outline
 * walk, and a non-empty pointTypes tells the later steps that the polygons are in path form.
 */
#include "render/text/truetype/WzTrueTypeGlyph.h"

#include <algorithm>
#include <cmath>

#include "geometry/base/WzGeTolerance.h"
#include "geometry/tess/WzGePolygonPredicates.h"
#include "gi/WzGiShellData.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiWorldDraw.h"
#include "gi/conveyor/WzGiConveyorGeometry.h"
#include "runtime/objects/WzArray.h"

namespace
{
// Compared with twice a contour's area, since the sum in nestContours is not halved.
constexpr double kGlyphZeroArea = 1e-10;
// Pieces of one curve segment at most (a segment longer than the glyph box
// times this would come from a broken outline).
constexpr std::size_t kMaxSegmentPieces = 4096;

WzGePoint3d lerp(const WzGePoint3d& a, const WzGePoint3d& b, double t)
{
    return WzGePoint3d(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, 0.0);
}

// Length of a - 2b + c, which is 0 when b is the midpoint of a and c. The flatteners scale it by 2
// or 6 to bound the second derivative.
double secondDifference(const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c)
{
    return std::hypot(a.x - 2.0 * b.x + c.x, a.y - 2.0 * b.y + c.y);
}

std::size_t piecesFor(double bound, double d)
{
    // A curve whose second derivative stays below `bound` strays at most
    // bound * h^2 / 8 from the chord over a parameter step h.
    if (!(bound > 0.0) || !(d > 0.0)) return 1;
    const double n = std::ceil(std::sqrt(bound / (8.0 * d)));
    // An infinite or NaN quotient has no integer value, so it is caught before the conversion and
    // becomes a single chord.
    if (!std::isfinite(n) || n < 1.0) return 1;
    return std::min<std::size_t>(kMaxSegmentPieces, std::size_t(n));
}

// One contour during nesting. `first` and `count` select its points in the polygon array, while
// `parent` indexes the sorted record list, -1 for none. `isHole` starts as the winding direction
// and ends as the nesting result.
struct NestRecord
{
    double area;
    bool isHole;
    std::int32_t first;
    std::int32_t count;
    std::int32_t parent;
};
}  // namespace

// ---- building an outline ----

bool WzGlyphOutlineBuilder::room(std::size_t points)
{
    // A failure sticks: once a cap is passed, later calls add no points, and ok() stays false.
    if (!m_ok) return false;
    if (m_outline.points.size() + points > kMaxGlyphOutlinePoints) m_ok = false;
    return m_ok;
}

void WzGlyphOutlineBuilder::moveTo(const WzGePoint3d& p)
{
    // The previous contour is finished first, so the contour count tested below already includes
    // it.
    close();
    if (!m_ok) return;
    if (m_outline.counts.size() >= kMaxGlyphContours)
    {
        m_ok = false;
        return;
    }
    if (!room(1)) return;
    // Set only once the point is sure to be stored. After a refusal it stays -1, and the segment
    // calls that follow are ignored.
    m_start = std::int32_t(m_outline.points.size());
    m_outline.points.push_back(p);
}

void WzGlyphOutlineBuilder::lineTo(const WzGePoint3d& p)
{
    if (m_start < 0 || !room(1)) return;
    const WzGePoint3d& last = m_outline.points.back();
    // A line of no length is dropped. `last` refers into the vector, so it is read before the push
    // that may move the points.
    if (std::fabs(last.x - p.x) <= 1e-10 && std::fabs(last.y - p.y) <= 1e-10) return;
    m_outline.points.push_back(p);
}

void WzGlyphOutlineBuilder::quadTo(const WzGePoint3d& c, const WzGePoint3d& p)
{
    if (m_start < 0 || !room(2)) return;
    // The segment starts at the point already stored last, so neighbouring segments share it: two
    // quadratics after a moveTo store points 0 to 4 and the starts 0 and 2. Repeated points are
    // kept here, because dropping one would shift the control points the start index relies on.
    m_outline.curveStarts.push_back(std::int32_t(m_outline.points.size() - 1));
    m_outline.points.push_back(c);
    m_outline.points.push_back(p);
}

void WzGlyphOutlineBuilder::cubicTo(const WzGePoint3d& c1, const WzGePoint3d& c2, const WzGePoint3d& p)
{
    // All three points are reserved at once, so a cap never leaves half a segment behind.
    if (m_start < 0 || !room(3)) return;
    m_outline.cubicStarts.push_back(std::int32_t(m_outline.points.size() - 1));
    m_outline.points.push_back(c1);
    m_outline.points.push_back(c2);
    m_outline.points.push_back(p);
}

void WzGlyphOutlineBuilder::close()
{
    if (m_start < 0) return;
    const std::int32_t start = m_start;
    // Cleared before the contour is judged, so a second close, or the one at the head of moveTo,
    // does nothing.
    m_start = -1;
    const std::int32_t n = std::int32_t(m_outline.points.size()) - start;
    if (n < 3)
    {
        // Too few points for an area: the contour goes with its segments.
        m_outline.points.resize(std::size_t(start));
        // Both lists ascend, so the dropped contour's segments are at the back. Left in place,
        // their indices would be taken for segments of the next contour, which reuses the same
        // point positions.
        while (!m_outline.curveStarts.empty() && m_outline.curveStarts.back() >= start)
            m_outline.curveStarts.pop_back();
        while (!m_outline.cubicStarts.empty() && m_outline.cubicStarts.back() >= start)
            m_outline.cubicStarts.pop_back();
        return;
    }
    if (!room(1)) return;
    const WzGePoint3d first = m_outline.points[std::size_t(start)];
    // The start is repeated even when the last point already equals it. dropRepeats removes the
    // extra copy from the flattened forms, and pathPolygons skips it in its lineTo.
    m_outline.points.push_back(first);
    m_outline.counts.push_back(n + 1);
}

// ---- flattening ----

void flattenQuadratic(const WzGePoint3d& p0, const WzGePoint3d& p1, const WzGePoint3d& p2, double d,
                      std::vector<WzGePoint3d>& out)
{
    // B'' = 2 (p0 - 2 p1 + p2), constant.
    const std::size_t n = piecesFor(2.0 * secondDifference(p0, p1, p2), d);
    for (std::size_t i = 0; i <= n; ++i)
    {
        // The parameter comes from the index, not from a running sum, so the last sample has t = 1
        // exactly and lands on p2 without drift. Contours therefore stay closed.
        const double t = double(i) / double(n), u = 1.0 - t;
        out.emplace_back(u * u * p0.x + 2.0 * u * t * p1.x + t * t * p2.x,
                         u * u * p0.y + 2.0 * u * t * p1.y + t * t * p2.y, 0.0);
    }
}

void flattenCubic(const WzGePoint3d& p0, const WzGePoint3d& p1, const WzGePoint3d& p2, const WzGePoint3d& p3,
                  double d, std::vector<WzGePoint3d>& out)
{
    // B'' = 6 ((1 - t) (p0 - 2 p1 + p2) + t (p1 - 2 p2 + p3)): its largest
    // length is at an end.
    const double bound = 6.0 * std::max(secondDifference(p0, p1, p2), secondDifference(p1, p2, p3));
    // For (0,0), (0,100), (100,100), (100,0) both second differences are about 141.4 and the bound
    // about 848.5; with d = 0.5 this gives 15 pieces and 16 samples.
    const std::size_t n = piecesFor(bound, d);
    for (std::size_t i = 0; i <= n; ++i)
    {
        const double t = double(i) / double(n), u = 1.0 - t;
        const double a = u * u * u, b = 3.0 * u * u * t, c = 3.0 * u * t * t, e = t * t * t;
        out.emplace_back(a * p0.x + b * p1.x + c * p2.x + e * p3.x, a * p0.y + b * p1.y + c * p2.y + e * p3.y,
                         0.0);
    }
}

namespace
{
// Walks the outline contour by contour; `segment` gets (kind, index of the
// segment's start) for every curve, `point` every other point.
template <class Point, class Segment, class EndContour>
void walkOutline(const WzPolyCurve3d& o, Point&& point, Segment&& segment, EndContour&& endContour)
{
    // The two cursors only move forward through the segment lists, which works because both lists
    // and the walk ascend.
    std::size_t q = 0, c = 0;
    std::int32_t first = 0;
    for (std::int32_t count : o.counts)
    {
        const std::int32_t end = first + count;
        for (std::int32_t i = first; i < end;)
        {
            while (q < o.curveStarts.size() && o.curveStarts[q] < i) ++q;
            while (c < o.cubicStarts.size() && o.cubicStarts[c] < i) ++c;
            // The control and end point must lie inside this contour; otherwise the start is
            // treated as a plain point.
            if (q < o.curveStarts.size() && o.curveStarts[q] == i && i + 2 < end)
            {
                segment(2, i);
                // The step stops on the segment's end point, not past it, since that point may
                // start the next segment. If it does not, it is reported again as a plain point,
                // which the callers must expect.
                i += 2;
            }
            else if (c < o.cubicStarts.size() && o.cubicStarts[c] == i && i + 3 < end)
            {
                segment(3, i);
                i += 3;
            }
            else
            {
                point(i);
                ++i;
            }
        }
        endContour();
        first = end;
    }
}
// A segment's ends repeat the points beside it: each contour keeps one of
// any run of equal points.
void dropRepeats(WzPolyPolygon3d& poly)
{
    std::vector<WzGePoint3d> clean;
    clean.reserve(poly.points.size());
    std::size_t at = 0;
    for (std::int32_t& n : poly.counts)
    {
        // Comparison starts afresh in each contour, so a contour may begin where the previous one
        // ended. The closing point survives, because it is compared with its neighbour and not
        // with the start.
        const std::size_t begin = clean.size();
        for (std::int32_t k = 0; k < n; ++k, ++at)
        {
            const WzGePoint3d& p = poly.points[at];
            if (clean.size() > begin && std::fabs(clean.back().x - p.x) <= 1e-10 &&
                std::fabs(clean.back().y - p.y) <= 1e-10)
                continue;
            clean.push_back(p);
        }
        // The counts are rewritten along with the points, so their sum still equals the number of
        // points.
        n = std::int32_t(clean.size() - begin);
    }
    poly.points = std::move(clean);
}
}  // namespace

bool tessellateCurves(WzTrueTypeGlyph& glyph, double d)
{
    // Clearing the face list makes nestContours build a new one, and clearing the point types
    // takes the glyph out of path form.
    glyph.deviation = d;
    glyph.polygons.clear();
    glyph.faceList.clear();
    glyph.vertexCount = 0;
    glyph.pointTypes.clear();
    const WzPolyCurve3d& o = glyph.outline;
    std::vector<WzGePoint3d>& pts = glyph.polygons.points;
    std::size_t contourStart = 0;
    bool ok = true;
    walkOutline(
        o, [&](std::int32_t i) { pts.push_back(o.points[std::size_t(i)]); },
        [&](int kind, std::int32_t i) {
            const WzGePoint3d* p = &o.points[std::size_t(i)];
            if (kind == 2)
                flattenQuadratic(p[0], p[1], p[2], d, pts);
            else
                flattenCubic(p[0], p[1], p[2], p[3], d, pts);
            // The walk cannot be stopped from here, so the failure is only noted and dealt with
            // after it.
            if (pts.size() > kMaxGlyphFlatPoints) ok = false;
        },
        [&]() {
            glyph.polygons.counts.push_back(std::int32_t(pts.size() - contourStart));
            contourStart = pts.size();
        });
    // The size is tested again because plain points after the last curve are not checked during
    // the walk.
    if (!ok || pts.size() > kMaxGlyphFlatPoints)
    {
        glyph.polygons.clear();
        return false;
    }
    dropRepeats(glyph.polygons);
    return true;
}

void coarsePolygons(WzTrueTypeGlyph& glyph)
{
    // The path form stores the same 2.0; neither form measures a distance while it is built.
    glyph.deviation = 2.0;
    glyph.polygons.clear();
    glyph.faceList.clear();
    glyph.vertexCount = 0;
    glyph.pointTypes.clear();
    const WzPolyCurve3d& o = glyph.outline;
    std::vector<WzGePoint3d>& pts = glyph.polygons.points;
    std::size_t contourStart = 0;
    walkOutline(
        o, [&](std::int32_t i) { pts.push_back(o.points[std::size_t(i)]); },
        [&](int kind, std::int32_t i) {
            const WzGePoint3d* p = &o.points[std::size_t(i)];
            pts.push_back(p[0]);
            if (kind == 2)
            {
                // The chord between the two midpoints touches the curve at t = 0.5: for (0,0),
                // (50,100), (100,0) it runs from (25,50) to (75,50) and meets the curve at
                // (50,50).
                pts.push_back(lerp(p[0], p[1], 0.5));
                pts.push_back(lerp(p[1], p[2], 0.5));
                pts.push_back(p[2]);
            }
            else
            {
                // Unlike the quadratic's leg midpoints, these two samples lie on the curve itself.
                for (double t : {1.0 / 3.0, 2.0 / 3.0})
                {
                    const double u = 1.0 - t;
                    const double a = u * u * u, b = 3.0 * u * u * t, c = 3.0 * u * t * t, e = t * t * t;
                    pts.emplace_back(a * p[0].x + b * p[1].x + c * p[2].x + e * p[3].x,
                                     a * p[0].y + b * p[1].y + c * p[2].y + e * p[3].y, 0.0);
                }
                pts.push_back(p[3]);
            }
        },
        [&]() {
            glyph.polygons.counts.push_back(std::int32_t(pts.size() - contourStart));
            contourStart = pts.size();
        });
    dropRepeats(glyph.polygons);
}

void pathPolygons(WzTrueTypeGlyph& glyph)
{
    glyph.deviation = 2.0;
    glyph.polygons.clear();
    glyph.faceList.clear();
    glyph.vertexCount = 0;
    glyph.pointTypes.clear();
    const WzPolyCurve3d& o = glyph.outline;
    std::vector<WzGePoint3d>& pts = glyph.polygons.points;
    std::vector<std::uint8_t>& types = glyph.pointTypes;
    std::size_t contourStart = 0;
    // A line to the point unless the path already stands there.
    auto lineTo = [&](const WzGePoint3d& p) {
        // The first point of a contour is its move-to; `contourStart` moves on after each contour,
        // so the test holds again for the next one.
        if (pts.size() == contourStart)
        {
            pts.push_back(p);
            types.push_back(6);
            return;
        }
        if (std::fabs(pts.back().x - p.x) <= 1e-10 && std::fabs(pts.back().y - p.y) <= 1e-10) return;
        pts.push_back(p);
        types.push_back(2);
    };
    walkOutline(
        o, [&](std::int32_t i) { lineTo(o.points[std::size_t(i)]); },
        [&](int kind, std::int32_t i) {
            const WzGePoint3d* p = &o.points[std::size_t(i)];
            // Opens the contour when it begins with a curve. Otherwise the path usually stands
            // here already and nothing is added.
            lineTo(p[0]);
            if (kind == 2)
            {
                // Raising the degree is exact: each new control lies two thirds of the way from an
                // end to the old control. (0,0), (50,100), (100,0) gives controls near (33.3,66.7)
                // and (66.7,66.7).
                pts.emplace_back(p[0].x / 3.0 + 2.0 * p[1].x / 3.0, p[0].y / 3.0 + 2.0 * p[1].y / 3.0, 0.0);
                pts.emplace_back(p[2].x / 3.0 + 2.0 * p[1].x / 3.0, p[2].y / 3.0 + 2.0 * p[1].y / 3.0, 0.0);
                pts.push_back(p[2]);
            }
            else
            {
                pts.push_back(p[1]);
                pts.push_back(p[2]);
                pts.push_back(p[3]);
            }
            // Both branches added three points, so three types keep the two arrays parallel.
            // dropRepeats is not used on this form because it would remove points but not their
            // types.
            types.insert(types.end(), 3, std::uint8_t(4));
        },
        [&]() {
            if (pts.size() > contourStart)
            {
                // The close is a point of its own, after the line back to the start: a triangle
                // gets the types 6, 2, 2, 2, 3.
                const WzGePoint3d start = pts[contourStart];
                pts.push_back(start);
                types.push_back(3);
            }
            glyph.polygons.counts.push_back(std::int32_t(pts.size() - contourStart));
            contourStart = pts.size();
        });
}

// ---- nesting ----

bool pointInContour(const WzGePoint3d& p, const WzGePoint3d* pts, std::int32_t n)
{
    // No edge is formed from the last point to the first, so the contour has to repeat its start
    // point.
    if (n < 2) return false;
    bool inside = false;
    for (std::int32_t i = 0; i + 1 < n; ++i)
    {
        const WzGePoint3d& a = pts[i];
        const WzGePoint3d& b = pts[i + 1];
        // The half-open ranges count a vertex shared by a rising and the next rising edge once.
        // They also skip horizontal edges, which keeps the division below from having a zero
        // divisor.
        if (!((p.y >= a.y && p.y < b.y) || (p.y >= b.y && p.y < a.y))) continue;
        const double x = b.x + (a.x - b.x) * (p.y - b.y) / (a.y - b.y);
        if (std::fabs(x - p.x) <= 1e-10) return true;
        // Only crossings to the right of the point count. In a square from 0 to 10, the point
        // (5,5) meets x = 10 but not x = 0, so one flip leaves it inside.
        if (x > p.x) inside = !inside;
    }
    return inside;
}

namespace
{
// The crossing search tests every pair of a contour's edges: contours
// above this many points, and those past this many pair tests in one
// glyph, are drawn as they are (real outlines seldom cross themselves).
constexpr std::int64_t kMaxSplitContour = 2048;
// A contour of 2048 points costs 2^22 tests, so four of them use up the budget of one glyph.
constexpr std::int64_t kMaxSplitPairs = std::int64_t(1) << 24;

// Splits the self-crossings of every contour in place.
void splitCrossings(WzPolyPolygon3d& polygons)
{
    WzArray<WzGePoint3d> all;
    for (const WzGePoint3d& p : polygons.points) all.append(p);
    std::int64_t first = 0, pairs = 0;
    const WzGeTolerance tol;
    for (std::int32_t& count : polygons.counts)
    {
        const std::int64_t n = count;
        // A contour that does not fit is passed over without ending the loop, so a smaller one
        // after it can still be split.
        if (n <= kMaxSplitContour && pairs + n * n <= kMaxSplitPairs)
        {
            pairs += n * n;
            count = std::int32_t(insertSelfCrossings(all, first, count, tol));
        }
        // `count` now includes the inserted crossings, so this reaches the next contour at its
        // shifted position.
        first += count;
    }
    polygons.points.assign(all.begin(), all.end());
}
}  // namespace

void nestContours(WzTrueTypeGlyph& glyph)
{
    WzPolyPolygon3d& poly = glyph.polygons;
    // An existing face list is kept, so repeated calls cost nothing and the crossings are not
    // split twice.
    if (poly.counts.empty() || !glyph.faceList.empty()) return;
    const bool pathForm = !glyph.pointTypes.empty();
    // Crossing points inserted into the path form would have no point type.
    if (!pathForm) splitCrossings(poly);
    // A lone contour is an outer one whichever way it is wound, so its face is its count followed
    // by the indices 0 to n - 1.
    if (poly.counts.size() == 1)
    {
        const std::int32_t n = poly.counts[0];
        glyph.vertexCount = std::uint32_t(n);
        glyph.faceList.push_back(n);
        for (std::int32_t i = 0; i < n; ++i) glyph.faceList.push_back(i);
        return;
    }

    std::vector<NestRecord> records;
    WzGePoint3d lo(1e50, 1e50, 0.0), hi(-1e50, -1e50, 0.0);
    std::int32_t first = 0;
    for (std::int32_t count : poly.counts)
    {
        const WzGePoint3d* p = poly.points.data() + first;
        double s = 0.0;
        for (std::int32_t i = 0; i < count; ++i)
        {
            const WzGePoint3d& a = p[i];
            const WzGePoint3d& b = p[(i + 1) % count];
            // The sum is negative for a counter-clockwise contour: the square (0,0), (10,0),
            // (10,10), (0,10) gives -200. The wrap-around edge adds nothing when the start point
            // is repeated.
            s += b.x * a.y - a.x * b.y;
            lo.x = std::min(lo.x, a.x);
            lo.y = std::min(lo.y, a.y);
            hi.x = std::max(hi.x, a.x);
            hi.y = std::max(hi.y, a.y);
        }
        if (std::fabs(s) > kGlyphZeroArea || pathForm)
        {
            const NestRecord r{std::fabs(s), s < 0.0, first, count, -1};
            // Keeps the records in descending order of area, so a container comes before what it
            // holds; the parent search and the face output both depend on this.
            auto at = std::find_if(records.begin(), records.end(),
                                   [&](const NestRecord& q) { return q.area < r.area; });
            records.insert(at, r);
        }
        first += count;
    }
    // Points of contours left out of the records are counted too, because face indices refer to
    // the whole point array.
    glyph.vertexCount = std::uint32_t(first);
    if (records.empty()) return;
    glyph.extentsMin = lo;
    glyph.extentsMax = hi;
    // The largest contour is an outer one; a hole is one wound against it.
    if (records[0].isHole)
        for (NestRecord& r : records) r.isHole = !r.isHole;

    const std::int32_t m = std::int32_t(records.size());
    // Tests two sample points, the first and the middle one, so a contour that merely touches the
    // outer one at its start is not taken as inside on that alone.
    auto contains = [&](const NestRecord& outer, const NestRecord& inner) {
        const WzGePoint3d* p = poly.points.data() + inner.first;
        const WzGePoint3d* q = poly.points.data() + outer.first;
        return pointInContour(p[0], q, outer.count) && pointInContour(p[inner.count / 2], q, outer.count);
    };
    for (std::int32_t k = m - 1; k >= 1; --k)
    {
        // With more than eight contours the winding decides which ones are holes, and only those
        // look for a parent. Up to eight, the position decides and the winding is overridden.
        if (m > 8 && !records[std::size_t(k)].isHole) continue;
        // Searching from the nearest larger contour downwards finds the tightest container first.
        for (std::int32_t j = k - 1; j >= 0; --j)
        {
            if (!contains(records[std::size_t(j)], records[std::size_t(k)])) continue;
            records[std::size_t(k)].parent = j;
            if (m <= 8)
            {
                records[std::size_t(k)].isHole = true;
                records[std::size_t(j)].isHole = false;
            }
            break;
        }
    }
    for (NestRecord& r : records)
    {
        // Runs from the largest down, so a parent is settled before its children. With A around B
        // around C, B stays a hole in A, and C, whose parent is a hole, becomes an outer contour:
        // an island.
        if (r.parent < 0 || records[std::size_t(r.parent)].isHole) r.isHole = false;
    }
    auto appendFace = [&](const NestRecord& r, bool hole) {
        glyph.faceList.push_back(hole ? -r.count : r.count);
        for (std::int32_t i = 0; i < r.count; ++i) glyph.faceList.push_back(r.first + i);
    };
    // Holes come after their parent in the order, so the search starts at i + 1. A ring of two
    // contours with 5 points each gives 5, 0 to 4, -5, 5 to 9.
    for (std::int32_t i = 0; i < m; ++i)
    {
        if (records[std::size_t(i)].isHole) continue;
        appendFace(records[std::size_t(i)], false);
        for (std::int32_t k = i + 1; k < m; ++k)
            if (records[std::size_t(k)].isHole && records[std::size_t(k)].parent == i)
                appendFace(records[std::size_t(k)], true);
    }
}

// ---- drawing ----

void renderGlyph(const WzTrueTypeGlyph& glyph, WzGiConveyorGeometry& geometry, std::uint16_t flags,
                 const WzTrueTypeGlyph* pPrevious, double internalLeading)
{
    if (!glyph.hasContours() || glyph.vertexCount == 0) return;
    const WzGePoint3d* pPoints = glyph.polygons.points.data();
    std::vector<WzGePoint3d> raised;
    if (pPrevious && std::fabs(glyph.advance.x) <= 1e-10 && std::fabs(pPrevious->advance.x) <= 1e-10)
    {
        // A previous mark 200 high with an internal leading of 100 lifts this one by 225. The
        // points are raised in a copy, so the cached glyph is unchanged for its next use.
        const double lift = (pPrevious->extentsMax.y - pPrevious->extentsMin.y) + 0.25 * internalLeading;
        raised.assign(pPoints, pPoints + glyph.vertexCount);
        for (WzGePoint3d& p : raised) p.y += lift;
        pPoints = raised.data();
    }
    const std::int32_t* pFaces = glyph.faceList.empty() ? nullptr : glyph.faceList.data();
    const std::int32_t faceSize = std::int32_t(glyph.faceList.size());
    const bool path = !glyph.pointTypes.empty();
    // With this flag the glyph goes out without normals, and an empty face list is passed as null;
    // without the flag, a glyph with no faces is not drawn.
    if (flags & WzGlyphDrawOptions::kTrueTypeSwitch1)
    {
        if (path)
            geometry.ttfPolyDrawProc(glyph.vertexCount, pPoints, std::uint32_t(faceSize), pFaces,
                                     glyph.pointTypes.data(), nullptr);
        else
            geometry.shellProc(glyph.vertexCount, pPoints, faceSize, pFaces, nullptr, nullptr, nullptr);
        return;
    }
    if (!pFaces) return;
    // One normal for each contour is enough, since a contour gives at most one face. The vector
    // must live until the draw call returns.
    std::vector<WzGeVector3d> normals(glyph.polygons.counts.size(), WzGeVector3d(0.0, 0.0, 1.0));
    WzGiFaceData faceData;
    faceData.setNormals(normals.data());
    if (path)
        geometry.ttfPolyDrawProc(glyph.vertexCount, pPoints, std::uint32_t(faceSize), pFaces, glyph.pointTypes.data(),
                                 &faceData);
    else
        geometry.shellProc(glyph.vertexCount, pPoints, faceSize, pFaces, nullptr, &faceData, nullptr);
}

void drawGlyphShell(const WzTrueTypeGlyph& glyph, WzGiCommonDraw& draw)
{
    if (!glyph.hasContours() || glyph.faceList.empty()) return;
    WzGiGeometry* pGeometry = draw.rawGeometry();
    if (!pGeometry) return;
    WzGiSubEntityTraits& traits = draw.subEntityTraits();
    // The caller's fill type is saved and put back after the shell, so later geometry is not
    // affected. The early returns above happen before it is changed.
    const std::int32_t fill = traits.fillType();
    traits.setFillType(1);
    pGeometry->shell(glyph.vertexCount, glyph.polygons.points.data(), std::uint32_t(glyph.faceList.size()),
                     glyph.faceList.data());
    traits.setFillType(fill);
}
