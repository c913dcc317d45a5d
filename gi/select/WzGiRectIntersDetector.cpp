/*
 * Tests incoming geometry against an upright rectangle in XY with optional Z limits and tells the
 * destination about hits. Points become region codes, and a table lookup on the two codes of a
 * segment settles most simple cases; undecided segments go through an orthogonal clipper whose
 * output feeds the same destination. Faces try their outline first and then their interior, which
 * catches a face that covers the whole rectangle. setRect() must keep the stored box and the
 * clipper's boundary in step, since both take part in one test. Extrusions that can change the
 * answer are left to the base simplifier.
 */
#include "gi/select/WzGiRectIntersDetector.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "geometry/base/WzGeSettings.h"
#include "geometry/tess/WzGePolygonPredicates.h"
#include "gi/WzGiDrawableDesc.h"
#include "gi/WzGiRasterImage.h"
#include "gi/clip/WzGiOrthoClipperImpl.h"
#include "gi/conveyor/WzGiConveyorContext.h"
#include "gi/select/WzGiSelector.h"
#include "runtime/errors/WzError.h"

WzRxObjectPtr wzGiCreateRectIntersDetector()
{
    return rxCreateCounted<WzGiRectIntersDetectorImpl>();
}

namespace
{
constexpr double kRidDegenerate = 1e-10;

// The 27 x 27 verdicts, by axis codes 0 below, 1 inside, 2 above.
std::array<std::uint8_t, 27 * 27> ridSegmentTable()
{
    // Indexed by start code * 27 + end code. The entries are cast straight to Verdict, so 0
    // (miss), 1 (undecided) and 2 (hit) have to agree with its enumerators.
    std::array<std::uint8_t, 27 * 27> t{};
    for (int a = 0; a < 27; ++a)
        for (int b = 0; b < 27; ++b)
        {
            // A code is three base-3 digits in the order x, y, z, matching regionCode(); 13 is
            // 1,1,1, inside on all axes.
            const int A[3] = {a / 9, (a / 3) % 3, a % 3}, B[3] = {b / 9, (b / 3) % 3, b % 3};
            bool sameSide = false, aInside = true, bInside = true, across = false;
            for (int k = 0; k < 3; ++k)
            {
                // Both ends beyond the same face of the box: the segment cannot reach it. Codes 1
                // (0,0,1) and 7 (0,2,1) are both below in x, so the verdict is 0.
                sameSide = sameSide || (A[k] == B[k] && A[k] != 1);
                aInside = aInside && A[k] == 1;
                bInside = bInside && B[k] == 1;
            }
            for (int k = 0; k < 3 && !across; ++k)
            {
                // A segment that runs from below to above on one axis while both ends are inside
                // on the other two must pass through the box. Codes 4 (0,1,1) and 22 (2,1,1) give
                // 2, whereas 4 and 16 (1,2,1) may cut past a corner and give 1.
                if (!((A[k] == 0 && B[k] == 2) || (A[k] == 2 && B[k] == 0))) continue;
                bool othersInside = true;
                for (int j = 0; j < 3; ++j)
                    if (j != k) othersInside = othersInside && A[j] == 1 && B[j] == 1;
                across = othersInside;
            }
            t[std::size_t(a * 27 + b)] = sameSide ? 0 : ((aInside || bInside || across) ? 2 : 1);
        }
    return t;
}

// Newell's normal, unit; false for a degenerate outline.
bool ridNormal(std::uint32_t n, const WzGePoint3d* p, WzGeVector3d& out)
{
    // Summing over the edges, the closing one included, also handles concave outlines, and the
    // sign follows the winding. The vector's length is twice the area: a unit square in XY sums to
    // z = 2 or -2.
    double x = 0, y = 0, z = 0;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        const WzGePoint3d& a = p[i];
        const WzGePoint3d& b = p[(i + 1) % n];
        x += (a.y - b.y) * (a.z + b.z);
        y += (a.z - b.z) * (a.x + b.x);
        z += (a.x - b.x) * (a.y + b.y);
    }
    const double len = std::sqrt(x * x + y * y + z * z);
    // The negated comparison also rejects NaN, which a plain len <= 1e-300 would let through.
    if (!(len > 1e-300) || !std::isfinite(len)) return false;
    out = WzGeVector3d(x / len, y / len, z / len);
    return true;
}

// Keeps the points of the outline where a*x + b*y + c >= 0.
std::vector<WzGePoint2d> ridClipHalfPlane(const std::vector<WzGePoint2d>& in, double a, double b, double c)
{
    std::vector<WzGePoint2d> out;
    const std::size_t n = in.size();
    for (std::size_t i = 0; i < n; ++i)
    {
        const WzGePoint2d& p = in[i];
        const WzGePoint2d& q = in[(i + 1) % n];
        const double fp = a * p.x + b * p.y + c, fq = a * q.x + b * q.y + c;
        // Points exactly on the border are kept. An empty outline passes through as an empty
        // result.
        if (fp >= 0) out.push_back(p);
        if ((fp >= 0) != (fq >= 0))
        {
            // The two values lie on different sides of zero, so the divisor cannot be 0. With fp =
            // 3 and fq = -1, t is 0.75 and the new point lies three quarters of the way to q.
            const double t = fp / (fp - fq);
            out.push_back(WzGePoint2d(p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t));
        }
    }
    return out;
}

// The two extreme points of points on one line.
struct RidFarthestPair
{
    // A positive product of the vectors from a and from b to p means p lies outside the pair; the
    // second product then tells which end to move. On a number line with a = 0 and b = 2, p = 5
    // replaces b and p = -1 replaces a, while p = 1 changes nothing. The count covers the points
    // added, duplicates included.
    void add(const WzGePoint3d& p)
    {
        if (count == 0)
            a = p;
        else if (count == 1)
            b = p;
        else if ((p - a).dotProduct(p - b) > 0)
        {
            if ((a - b).dotProduct(a - p) > 0)
                b = p;
            else
                a = p;
        }
        ++count;
    }
    WzGePoint3d a, b;
    int count = 0;
};
}  // namespace

WzGiRectIntersDetectorImpl::WzGiRectIntersDetectorImpl() : m_output(*this)
{
    const WzRxObjectPtr p = WzGiOrthoClipper::desc() ? WzGiOrthoClipper::desc()->createObject() : WzRxObjectPtr();
    m_pClipper = WzGiOrthoClipperPtr(dynamic_cast<WzGiOrthoClipper*>(p.get()));
    // One check covers an unregistered clipper class, a failed creation and an object of another
    // type, because each of them ends as a null pointer here.
    if (!m_pClipper) throw WzError(eNotInitializedYet);
    resyncInternalLinks();
}

WzGiRectIntersDetectorImpl::~WzGiRectIntersDetectorImpl()
{
    // Undoes the link made by resyncInternalLinks() while both ends still exist.
    m_pClipper->input().removeSource(m_connector.output());
}

void WzGiRectIntersDetectorImpl::Output::setDestination(WzGiConveyorGeometry& destination)
{
    // Hits found by lookup leave through the base output and clipped pieces through the clipper,
    // so both need the same destination. The qualified call picks the base class's output rather
    // than one this class may declare.
    m_node.NodeBase::output().setDestination(destination);
    m_node.m_pClipper->output().setDestination(destination);
}

WzGiRectIntersDetectorImpl::Verdict WzGiRectIntersDetectorImpl::segmentVerdict(int startCode, int endCode) noexcept
{
    // Built once, on the first call. Codes outside 0 to 26 get the undecided verdict, which leaves
    // the decision to the clipper.
    static const std::array<std::uint8_t, 27 * 27> kTable = ridSegmentTable();
    if (startCode < 0 || startCode > 26 || endCode < 0 || endCode > 26) return kNeedsClip;
    return Verdict(kTable[std::size_t(startCode * 27 + endCode)]);
}

bool WzGiRectIntersDetectorImpl::isTransparent() const noexcept
{
    // Both sides must have shrunk to nothing and both Z limits must be off; a rectangle of 5 by 0
    // is still a real one. setRect() refreshes the conveyor target whenever this answer flips.
    return std::fabs(m_max.x - m_min.x) <= kRidDegenerate && std::fabs(m_max.y - m_min.y) <= kRidDegenerate &&
           !m_clipLower && !m_clipUpper;
}

int WzGiRectIntersDetectorImpl::regionCode(const WzGePoint3d& p) const noexcept
{
    // Points on the border count as inside, and a Z limit that is off puts nothing outside on its
    // side. For a box of 0 to 10 in x and y without Z limits, the point (12, 5, z) gives 2 * 9 + 1
    // * 3 + 1 = 22.
    const int x = p.x < m_min.x ? 0 : (p.x > m_max.x ? 2 : 1);
    const int y = p.y < m_min.y ? 0 : (p.y > m_max.y ? 2 : 1);
    const int z = (m_clipLower && p.z < m_lowerZ) ? 0 : ((m_clipUpper && p.z > m_upperZ) ? 2 : 1);
    return x * 9 + y * 3 + z;
}

void WzGiRectIntersDetectorImpl::setDrawContext(WzGiConveyorContext* pContext)
{
    WzGiGeometrySimplifier::setDrawContext(pContext);
    m_pClipper->setDrawContext(pContext);
}

void WzGiRectIntersDetectorImpl::setRectFromArray(const WzArray<WzGePoint2d>& points, bool clipLower, double lowerZ,
                                                  bool clipUpper, double upperZ)
{
    // The first two points are the corners; further ones are ignored.
    if (points.length() < 2) throw WzError(eInvalidIndex);
    setRect(points[0], points[1], clipLower, lowerZ, clipUpper, upperZ);
}

void WzGiRectIntersDetectorImpl::setRect(const WzGePoint2d& a, const WzGePoint2d& b, bool clipLower, double lowerZ,
                                         bool clipUpper, double upperZ)
{
    // Has to be read before the members below change, or the flip could not be noticed at the end.
    const bool wasTransparent = isTransparent();
    const WzGePoint2d corners[2] = {a, b};
    m_pClipper->setBoundary(2, corners, clipLower, lowerZ, clipUpper, upperZ);
    // The corners may come in either diagonal order; regionCode() relies on the sorted pair.
    m_min = WzGePoint2d(std::min(a.x, b.x), std::min(a.y, b.y));
    m_max = WzGePoint2d(std::max(a.x, b.x), std::max(a.y, b.y));
    m_clipLower = clipLower;
    m_lowerZ = lowerZ;
    m_clipUpper = clipUpper;
    m_upperZ = upperZ;
    resyncInternalLinks();
    if (wasTransparent != isTransparent()) updateConveyorTarget();
}

void WzGiRectIntersDetectorImpl::getRect(WzArray<WzGePoint2d>& points, bool& clipLower, double& lowerZ,
                                         bool& clipUpper, double& upperZ) const
{
    // Returns the sorted corners, which may differ from those passed to setRect(). lowerZ and
    // upperZ are left untouched when their limit is off, so the flags must be looked at first.
    points.clear();
    points.append(m_min);
    points.append(m_max);
    clipLower = m_clipLower;
    clipUpper = m_clipUpper;
    if (m_clipLower) lowerZ = m_lowerZ;
    if (m_clipUpper) upperZ = m_upperZ;
}

void WzGiRectIntersDetectorImpl::resyncInternalLinks()
{
    // Runs again on every setRect(), so the old link is taken off before the new one is added.
    m_pClipper->input().removeSource(m_connector.output());
    m_pClipper->input().addSource(m_connector.output());
    m_pClipper->output().setDestination(destinationGeometry());
}

void WzGiRectIntersDetectorImpl::reportHit()
{
    // The call itself is the message: the polyline has no points, so a receiver must not skip an
    // empty one as nothing to draw.
    destinationGeometry().polylineProc(0, nullptr, nullptr, nullptr, -1);
}

bool WzGiRectIntersDetectorImpl::drawableHit() const
{
    // Lets testPolyline() notice a hit that came out of the clipper, by way of the mark on the
    // current drawable. Without a context or a drawable the answer is false and the remaining
    // segments are still clipped.
    const WzGiConveyorContext* pContext = drawContext();
    const WzGiDrawableDesc* pDesc = pContext ? pContext->currentDrawableDesc() : nullptr;
    return pDesc && (pDesc->m_selectionState & WzGiSelector::kReported);
}

bool WzGiRectIntersDetectorImpl::testPolyline(std::uint32_t count, const WzGePoint3d* pPoints, bool closed)
{
    // True means a hit was reported here or the drawable is already marked. False is weaker than
    // "no hit": clipped pieces may have gone to the destination without the drawable being marked.
    if (!count || !pPoints) return false;
    if (count == 1)
    {
        if (regionCode(pPoints[0]) != 13) return false;
        reportHit();
        return true;
    }
    // The extra step joins the last point to the first through k % count. Four closed points give
    // segments 0-1, 1-2, 2-3 and 3-0; four open ones stop at 2-3.
    const std::uint32_t n = closed ? count + 1 : count;
    // The whole outline is looked up before anything is clipped, so one certain hit spares all
    // clipper calls.
    for (std::uint32_t k = 1; k < n; ++k)
        if (segmentVerdict(regionCode(pPoints[k - 1]), regionCode(pPoints[k % count])) == kHits)
        {
            reportHit();
            return true;
        }
    for (std::uint32_t k = 1; k < n; ++k)
    {
        const WzGePoint3d seg[2] = {pPoints[k - 1], pPoints[k % count]};
        if (segmentVerdict(regionCode(seg[0]), regionCode(seg[1])) != kNeedsClip) continue;
        clipGeometry().polylineProc(2, seg, nullptr, nullptr, -1);
        if (drawableHit()) return true;
    }
    return false;
}

int WzGiRectIntersDetectorImpl::polygonsOverlap2d(const WzGePoint2d* pFirst, std::uint32_t firstCount,
                                                  const WzGePoint2d* pSecond, std::uint32_t secondCount)
{
    // Returns 0 for no overlap, 1 when a vertex of the first lies in the second or edges meet, and
    // 2 when the second's first vertex lies in the first. sectionOverlaps() needs just the
    // difference from 0.
    if (firstCount < 3 || secondCount < 3) return 0;
    const auto box = [](const WzGePoint2d* p, std::uint32_t n, double b[4]) {
        b[0] = b[2] = p[0].x;
        b[1] = b[3] = p[0].y;
        for (std::uint32_t i = 1; i < n; ++i)
        {
            b[0] = std::min(b[0], p[i].x);
            b[1] = std::min(b[1], p[i].y);
            b[2] = std::max(b[2], p[i].x);
            b[3] = std::max(b[3], p[i].y);
        }
    };
    double a[4], b[4];
    box(pFirst, firstCount, a);
    box(pSecond, secondCount, b);
    // The comparisons are strict, so boxes that merely touch go on to the exact tests.
    if (a[2] < b[0] || b[2] < a[0] || a[3] < b[1] || b[3] < a[1]) return 0;
    const WzGeTolerance& tol = WzGeSettings::defaultTolerance;
    for (std::uint32_t i = 0; i < firstCount; ++i)
        if (pointInPolygon(pFirst[i], pSecond, secondCount, tol) != 0) return 1;
    for (std::uint32_t i = 0; i + 1 < firstCount; ++i)
        for (std::uint32_t j = 0; j + 1 < secondCount; ++j)
            if (segmentsIntersect(pFirst[i], pFirst[i + 1], pSecond[j], pSecond[j + 1], tol)) return 1;
    if (pointInPolygon(pSecond[0], pFirst, firstCount, tol) != 0) return 2;
    return 0;
}

bool WzGiRectIntersDetectorImpl::sectionOverlaps(std::uint32_t count, const WzGePoint3d* pPoints,
                                                 const WzGeVector3d& normal) const
{
    // The plane as z = z0 - (nx (x - x0) + ny (y - y0)) / nz; in XY the part
    // inside the box is the rectangle cut where the plane leaves the Z range.
    std::vector<WzGePoint2d> section = {WzGePoint2d(m_min.x, m_min.y), WzGePoint2d(m_max.x, m_min.y),
                                        WzGePoint2d(m_max.x, m_max.y), WzGePoint2d(m_min.x, m_max.y)};
    // Callers must have turned away normals with a z near 0, as the slopes divide by it. The sign
    // and length of the normal cancel out, so the winding does not matter.
    const WzGePoint3d& o = pPoints[0];
    const double gx = -normal.x / normal.z, gy = -normal.y / normal.z;
    const double c0 = o.z - gx * o.x - gy * o.y;
    // Keeps the part of the rectangle where the plane is at or above the lower limit. With slope
    // gx = 0.75, gy = 0, c0 = 0 and a limit of 3, x must be at least 4, so a rectangle from 0 to
    // 10 shrinks to 4 to 10.
    if (m_clipLower) section = ridClipHalfPlane(section, gx, gy, c0 - m_lowerZ);
    if (m_clipUpper) section = ridClipHalfPlane(section, -gx, -gy, m_upperZ - c0);
    if (section.size() < 3) return false;
    std::vector<WzGePoint2d> face(count);
    for (std::uint32_t i = 0; i < count; ++i) face[i] = WzGePoint2d(pPoints[i].x, pPoints[i].y);
    return polygonsOverlap2d(face.data(), count, section.data(), std::uint32_t(section.size())) != 0;
}

bool WzGiRectIntersDetectorImpl::testPolygon(std::uint32_t count, const WzGePoint3d* pPoints)
{
    if (testPolyline(count, pPoints, true)) return true;
    WzGeVector3d normal;
    if (count < 3 || !ridNormal(count, pPoints, normal)) return false;
    if (std::fabs(normal.z) <= 1e-10)
    {
        // Seen edge-on: its footprint, cut to the Z range.
        RidFarthestPair pair;
        for (std::uint32_t i = 0; i + 1 < count; ++i)
        {
            WzGePoint3d p = pPoints[i], q = pPoints[i + 1];
            // Ordered by height, so that p can only need the lower cut and q the upper one.
            if (p.z > q.z) std::swap(p, q);
            if ((m_clipLower && q.z < m_lowerZ) || (m_clipUpper && p.z > m_upperZ)) continue;
            // Captures p and q by reference: the second cut starts from an already moved p, which
            // still lies on the same edge. A level edge has no height to divide by and uses t = 0.
            // For heights 0 to 10 and a lower limit of 4, t is 0.4.
            const auto at = [&](double z) {
                const double t = (q.z - p.z) > 0 ? (z - p.z) / (q.z - p.z) : 0.0;
                return p + (q - p) * t;
            };
            if (m_clipLower && p.z < m_lowerZ) p = at(m_lowerZ);
            if (m_clipUpper && q.z > m_upperZ) q = at(m_upperZ);
            pair.add(WzGePoint3d(p.x, p.y, 0));
            pair.add(WzGePoint3d(q.x, q.y, 0));
        }
        if (!pair.count) return false;
        // The footprint needs some height inside the Z range so that x and y alone decide the
        // test. Limits 4 and 10 give 7; with a single limit the height lies 1000 to its inner
        // side.
        double z = 0;
        if (m_clipLower && m_clipUpper)
            z = (m_lowerZ + m_upperZ) * 0.5;
        else if (m_clipLower)
            z = m_lowerZ + 1000;
        else if (m_clipUpper)
            z = m_upperZ - 1000;
        const WzGePoint3d foot[2] = {WzGePoint3d(pair.a.x, pair.a.y, z), WzGePoint3d(pair.b.x, pair.b.y, z)};
        return testPolyline(pair.count == 1 ? 1 : 2, foot, true);
    }
    if (!sectionOverlaps(count, pPoints, normal)) return false;
    reportHit();
    return true;
}

void WzGiRectIntersDetectorImpl::polylineProc(std::uint32_t numPoints, const WzGePoint3d* pPoints,
                                              const WzGeVector3d* pNormal, const WzGeVector3d* pExtrusion,
                                              std::int64_t baseSubEntMarker)
{
    // Sweeping along Z leaves the XY footprint as it was, so without Z limits such an extrusion
    // cannot change the answer and is dropped.
    if (!pExtrusion || (pExtrusion->x == 0 && pExtrusion->y == 0 && !m_clipLower && !m_clipUpper))
    {
        testPolyline(numPoints, pPoints, false);
        return;
    }
    WzGiGeometrySimplifier::polylineProc(numPoints, pPoints, pNormal, pExtrusion, baseSubEntMarker);
}

void WzGiRectIntersDetectorImpl::polygonProc(std::uint32_t numPoints, const WzGePoint3d* pPoints,
                                             const WzGeVector3d* pNormal, const WzGeVector3d* pExtrusion)
{
    if (!pExtrusion || (pExtrusion->x == 0 && pExtrusion->y == 0 && !m_clipLower && !m_clipUpper))
    {
        testPolygon(numPoints, pPoints);
        return;
    }
    WzGiGeometrySimplifier::polygonProc(numPoints, pPoints, pNormal, pExtrusion);
}

void WzGiRectIntersDetectorImpl::xlineProc(const WzGePoint3d& first, const WzGePoint3d& second)
{
    // A line without ends has no region codes to look up, so it goes straight to the clipper.
    clipGeometry().xlineProc(first, second);
}

void WzGiRectIntersDetectorImpl::rayProc(const WzGePoint3d& base, const WzGePoint3d& through)
{
    clipGeometry().rayProc(base, through);
}

void WzGiRectIntersDetectorImpl::boundaryInfoProc(const WzGeBoundBlock3d& box, std::uint32_t& flags)
{
    clipGeometry().boundaryInfoProc(box, flags);
}

void WzGiRectIntersDetectorImpl::extentsProc(const WzGeExtents3d& extents, bool transform)
{
    // Goes past the clipper, so the extents arrive uncut.
    destinationGeometry().extentsProc(extents, transform);
}

void WzGiRectIntersDetectorImpl::rasterProc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                                            const WzGiRasterImage* pImage, const WzGePoint2d* pBoundary,
                                            std::uint32_t numBoundaryPoints, bool, double, double, double)
{
    if (!pImage) return;
    const double w = pImage->pixelWidth(), h = pImage->pixelHeight();
    std::vector<WzGePoint2d> b;
    // Whole numbers are pixel centres, hence the half-pixel margin around the image. Two boundary
    // points are opposite corners of a rectangle.
    if (numBoundaryPoints == 0 || !pBoundary)
        b = {WzGePoint2d(-0.5, -0.5), WzGePoint2d(-0.5, h - 0.5), WzGePoint2d(w - 0.5, h - 0.5),
             WzGePoint2d(w - 0.5, -0.5)};
    else if (numBoundaryPoints == 2)
        b = {pBoundary[0], WzGePoint2d(pBoundary[0].x, pBoundary[1].y), pBoundary[1],
             WzGePoint2d(pBoundary[1].x, pBoundary[0].y)};
    else
        b.assign(pBoundary, pBoundary + numBoundaryPoints);
    // Pixel coordinates from the top left, y down.
    const WzGePoint3d top = origin + v * h;
    std::vector<WzGePoint3d> world(b.size());
    // Here u and v are steps of one pixel. In an image of 100 by 50, (-0.5, -0.5) lands on the top
    // left corner and (99.5, 49.5) on origin + u * 100.
    for (std::size_t i = 0; i < b.size(); ++i) world[i] = top + u * (b[i].x + 0.5) - v * (b[i].y + 0.5);
    testPolygon(std::uint32_t(world.size()), world.data());
}

void WzGiRectIntersDetectorImpl::metafileProc(const WzGePoint3d& origin, const WzGeVector3d& u,
                                              const WzGeVector3d& v, const WzGiMetafile*, bool, bool)
{
    // Tests the frame, with u and v as its full sides; the contents are not examined, so a hit on
    // a blank part counts.
    const WzGePoint3d p[4] = {origin, origin + u, origin + u + v, origin + v};
    testPolygon(4, p);
}

void WzGiRectIntersDetectorImpl::polylineOut(std::uint32_t count, const WzGePoint3d* pPoints)
{
    testPolyline(count, pPoints, false);
}

void WzGiRectIntersDetectorImpl::triangleOut(const std::int32_t indices[3], const WzGeVector3d*)
{
    const WzGePoint3d* pV = vertexList();
    const std::uint32_t nv = vertexCount();
    // A missing vertex list throws just like a bad index, unlike in shellFaceOut(), which returns
    // quietly.
    for (int k = 0; k < 3; ++k)
        if (!pV || indices[k] < 0 || std::uint32_t(indices[k]) >= nv) throw WzError(eInvalidIndex);
    const WzGePoint3d p[3] = {pV[indices[0]], pV[indices[1]], pV[indices[2]]};
    testPolygon(3, p);
}

void WzGiRectIntersDetectorImpl::shellFaceOut(std::int32_t entries, const std::int32_t* pFace,
                                              const WzGeVector3d* pNormal)
{
    const WzGePoint3d* pV = vertexList();
    const std::uint32_t nv = vertexCount();
    if (!pFace || entries < 1 || !pV) return;
    // The sign of the leading count is dropped, so a negative one is handled as an outline of its
    // own. A face of 4 takes 5 entries, which is why n must be less than entries.
    const std::int32_t n = std::abs(pFace[0]);
    if (n < 1 || n >= entries) throw WzError(eInvalidIndex);
    std::vector<WzGePoint3d> face(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i)
    {
        const std::int32_t k = pFace[i + 1];
        if (k < 0 || std::uint32_t(k) >= nv) throw WzError(eInvalidIndex);
        face[std::size_t(i)] = pV[k];
    }
    if (testPolyline(std::uint32_t(n), face.data(), true)) return;
    WzGeVector3d normal;
    // A supplied normal wins over the computed one and is brought to unit length for the edge-on
    // test. With neither usable, the outline test above was the last word.
    if (pNormal && pNormal->length() > 1e-300)
        normal = pNormal->normal();
    else if (!ridNormal(std::uint32_t(n), face.data(), normal))
        return;
    if (std::fabs(normal.z) <= 1e-10)
    {
        // An edge-on face goes to the clipper as a shell with this single face, so a hit shows up
        // at the destination rather than through reportHit().
        clipGeometry().shellProc(nv, pV, n + 1, pFace, nullptr, nullptr, nullptr);
        return;
    }
    if (sectionOverlaps(std::uint32_t(n), face.data(), normal)) reportHit();
}
