// Cutting a planar polygon by the prism: in the polygon's own plane with the
// boundary projected into it, or, for a polygon seen edge-on, by vertical
// strips over the inside parts of its trace; then by the Z planes.

#include <algorithm>
#include <cmath>

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "geometry/surfaces/WzGePlaneOfPoints.h"
#include "geometry/tess/WzGeNestedLoops.h"
#include "geometry/tess/WzGePolygonSplit.h"
#include "gi/clip/WzGiClippedFaceHelpers.h"
#include "gi/clip/WzGiOrthoPrismIntersectorImpl.h"
#include "gi/clip/WzGiPrismContours.h"
#include "gi/conveyor/WzGiConveyorContext.h"

namespace
{
constexpr double kPolyPlaneTol = 1e-8;
constexpr double kPolyPointTol = 1e-10;

bool polyEqual2d(const WzGePoint2d& a, const WzGePoint2d& b) noexcept
{
    return std::fabs(a.x - b.x) <= kPolyPointTol && std::fabs(a.y - b.y) <= kPolyPointTol;
}

// The vertex that no later vertex beats in both x and y.
std::size_t polyCornerVertex(const std::vector<WzGePoint2d>& p) noexcept
{
    std::size_t c = 0;
    for (std::size_t i = 1; i < p.size(); ++i)
        if (p[i].x < p[c].x && p[i].y < p[c].y) c = i;
    return c;
}

int polyTurn(const WzGePoint2d& c, const WzGePoint2d& next, const WzGePoint2d& prev) noexcept
{
    return (next.x - c.x) * (prev.y - c.y) - (next.y - c.y) * (prev.x - c.x) < 0 ? 1 : 0;
}

// Orientation of the outline at its corner vertex, with neighbours that
// differ from it.
int polyInputTurn(const std::vector<WzGePoint2d>& p) noexcept
{
    const std::size_t n = p.size();
    const std::size_t c = polyCornerVertex(p);
    std::size_t next = c, prev = c;
    for (std::size_t j = 1; j <= n; ++j)
    {
        next = (c + j) % n;
        if (!polyEqual2d(p[next], p[c])) break;
    }
    for (std::size_t i = 1; i <= n; ++i)
    {
        prev = (c + n - i % n) % n;
        if (!polyEqual2d(p[prev], p[c])) break;
    }
    return polyTurn(p[c], p[next], p[prev]);
}

// 1 inside, 0 outside, -1 within the tolerance of an edge.
int polyPointInPolygon(const WzGePoint2d& pt, const std::vector<WzGePoint2d>& poly, double tol) noexcept
{
    const std::size_t n = poly.size();
    bool inside = false;
    for (std::size_t i = 0; i < n; ++i)
    {
        const WzGePoint2d& a = poly[i];
        const WzGePoint2d& b = poly[(i + 1) % n];
        const double ex = b.x - a.x, ey = b.y - a.y;
        const double len2 = ex * ex + ey * ey;
        double t = len2 > 0 ? ((pt.x - a.x) * ex + (pt.y - a.y) * ey) / len2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        if (std::hypot(a.x + t * ex - pt.x, a.y + t * ey - pt.y) <= tol) return -1;
        if ((a.y > pt.y) != (b.y > pt.y) && pt.x < a.x + (pt.y - a.y) * ex / ey) inside = !inside;
    }
    return inside ? 1 : 0;
}

// The outline lies within the region: every part of every edge between the
// places where it meets the boundary lies inside or on it. The region being
// one simple loop, whatever the outline encloses is then inside too, and the
// intersection is the outline itself. (Vertices and edges that only touch
// the boundary do not tell: a triangle can rest on two boundary edges from
// outside.)
bool polyWithinRegion(const std::vector<WzGePoint2d>& outline, const std::vector<WzGePoint2d>& region, double tol)
{
    for (const WzGePoint2d& p : outline)
        if (polyPointInPolygon(p, region, tol) == 0) return false;
    const std::size_t n = outline.size(), m = region.size();
    std::vector<double> cuts;
    for (std::size_t i = 0; i < n; ++i)
    {
        const WzGePoint2d& a = outline[i];
        const WzGePoint2d& b = outline[(i + 1) % n];
        const double ex = b.x - a.x, ey = b.y - a.y, len2 = ex * ex + ey * ey;
        if (!(len2 > 0)) continue;
        cuts.assign({0.0, 1.0});
        for (std::size_t j = 0; j < m; ++j)
        {
            const WzGePoint2d& c = region[j];
            const WzGePoint2d& d = region[(j + 1) % m];
            // Where the boundary's vertex comes nearest, and where its edge
            // crosses the line; extra cuts only make the parts shorter.
            cuts.push_back(std::clamp(((c.x - a.x) * ex + (c.y - a.y) * ey) / len2, 0.0, 1.0));
            const double fx = d.x - c.x, fy = d.y - c.y;
            const double den = ex * fy - ey * fx;
            if (den != 0)
            {
                const double t = ((c.x - a.x) * fy - (c.y - a.y) * fx) / den;
                const double u = ((c.x - a.x) * ey - (c.y - a.y) * ex) / den;
                if (u >= -1e-9 && u <= 1 + 1e-9 && t > 0 && t < 1) cuts.push_back(t);
            }
        }
        std::sort(cuts.begin(), cuts.end());
        for (std::size_t k = 0; k + 1 < cuts.size(); ++k)
        {
            if (!(cuts[k + 1] > cuts[k])) continue;
            const double t = (cuts[k] + cuts[k + 1]) / 2;
            if (polyPointInPolygon(WzGePoint2d(a.x + t * ex, a.y + t * ey), region, tol) == 0) return false;
        }
    }
    return true;
}

// The contours as one shell (faces with holes) in the plane's frame.
bool polySetToShell(const std::vector<WzGiPrismContour>& contours, const WzGeMatrix3d& planeToWorld,
                    std::vector<WzGePoint3d>& vertices, std::vector<std::int32_t>& faces)
{
    WzArray<WzArray<WzGePoint2d>> loops;
    double minX = 1e20, minY = 1e20, maxX = -1e20, maxY = -1e20;
    bool first = true;
    for (const WzGiPrismContour& c : contours)
    {
        WzArray<WzGePoint2d> loop;
        for (const WzGePoint2d& p : c.points)
        {
            loop.append(p);
            if (first)
            {
                minX = maxX = p.x;
                minY = maxY = p.y;
                first = false;
            }
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        loops.append(loop);
    }
    const double e = (maxX - minX) + (maxY - minY);
    const WzGeTolerance tol(2e-11 / 3, 2e-11 * std::max(e, 1.0));
    WzArray<WzGePoint2d> points;
    WzArray<std::int32_t> faceList;
    buildNestedFaceList(loops, 0, points, faceList, tol);
    if (points.isEmpty()) return false;
    for (const WzGePoint2d& p : points)
    {
        WzGePoint3d q(p.x, p.y, 0.0);
        q.transformBy(planeToWorld);
        vertices.push_back(q);
    }
    faces.assign(faceList.begin(), faceList.end());
    return true;
}

// The boundary taken along Z into the plane, in the plane's 2D frame.
void polyProjectBoundary(const std::vector<WzGePoint2d>& boundary, const WzGePoint3d& origin,
                         const WzGeVector3d& normal, const WzGeMatrix3d& worldToPlane, std::vector<WzGePoint2d>& out)
{
    out.clear();
    out.reserve(boundary.size());
    for (const WzGePoint2d& b : boundary)
    {
        WzGePoint3d p(b.x, b.y, origin.z - (normal.x * (b.x - origin.x) + normal.y * (b.y - origin.y)) / normal.z);
        p.transformBy(worldToPlane);
        out.emplace_back(p.x, p.y);
    }
}

WzArray<WzGePoint3d> polyToArray(const std::vector<WzGePoint3d>& v)
{
    WzArray<WzGePoint3d> a;
    a.reserve(std::uint32_t(v.size()));
    for (const WzGePoint3d& p : v) a.append(p);
    return a;
}
}  // namespace

void WzGiOrthoPrismIntersectorImpl::clipPolygon(std::int32_t numPoints, const WzGePoint3d* pPoints,
                                                WzGiPolygonList& out, std::vector<WzGePoint3d>* pShellVertices,
                                                std::vector<std::int32_t>* pShellFaces)
{
    if (numPoints < 3 || !pPoints) return;
    const double lengthTol = WzGiClippedFace::lengthTolerance(std::uint32_t(numPoints), pPoints, kPolyPlaneTol);
    // Directions never get a looser tolerance than the fixed one: far from
    // the origin the length tolerance reaches whole units, and as a vector
    // tolerance it took every normal for the Z axis.
    const WzGeTolerance planeTol(std::min(kPolyPlaneTol, lengthTol), lengthTol);
    WzGePlane fitted;
    if (geFitPlaneToPoints(pPoints, numPoints, fitted, planeTol) != kGeOk) return;
    WzGeVector3d normal = fitted.normal();
    if (normal.isEqualTo(WzGeVector3d::kZAxis, planeTol)) normal = WzGeVector3d::kZAxis;
    const WzGePlane plane(pPoints[0], normal);
    const WzGeMatrix3d planeToWorld = WzGeMatrix3d::planeToWorld(plane);
    const WzGeMatrix3d worldToPlane = WzGeMatrix3d::worldToPlane(plane);
    const std::size_t n = std::size_t(numPoints);

    WzGiPolygonList result;
    if (std::fabs(normal.z) > kPolyPlaneTol)
    {
        if (m_boundaryPolygon.empty() && !m_environment.isEmptyRegion())
        {
            result.emplace_back(pPoints, pPoints + n);
        }
        else
        {
            std::vector<WzGePoint2d> outline(n);
            for (std::size_t i = 0; i < n; ++i)
            {
                WzGePoint3d p = pPoints[i];
                p.transformBy(worldToPlane);
                outline[i] = WzGePoint2d(p.x, p.y);
            }
            const int inputTurn = polyInputTurn(outline);
            std::vector<WzGePoint2d> region;
            polyProjectBoundary(m_boundaryPolygon, pPoints[0], normal, worldToPlane, region);
            const double scale = std::max(1.0, m_environment.xyTolerance() / m_environment.tolerance());
            if (!m_environment.isEmptyRegion() && polyWithinRegion(outline, region, 1e-10 * scale))
            {
                // Wholly inside: the input itself, exactly.
                result.emplace_back(pPoints, pPoints + n);
            }
            else
            {
                m_cutByFaceClip = true;
                markCut();
                std::vector<WzGiPrismContour> contours;
                if (!m_environment.isEmptyRegion()) wzGiIntersectLoops({region}, {outline}, false, contours);
                const WzGiConveyorContext* pContext = drawContext();
                if (contours.size() == 1 && pContext && (pContext->contextFlags() & 0x400u))
                {
                    // Keep the input's orientation and start at its first
                    // surviving vertex.
                    std::vector<WzGePoint2d>& c = contours[0].points;
                    const std::size_t s = c.size();
                    std::size_t r = s;
                    for (std::size_t k = 0; k < n && r == s; ++k)
                        for (std::size_t j = 1; j < s; ++j)
                            if (polyEqual2d(c[j], outline[k]))
                            {
                                r = j;
                                break;
                            }
                    if (r != s)
                    {
                        double sum = 0;
                        for (std::size_t i = s - 1; i >= 1; --i) sum += (c[i].y + c[i - 1].y) * (c[i].x - c[i - 1].x);
                        const int turn = sum > 0 ? 1 : 0;
                        if (turn != inputTurn)
                        {
                            std::reverse(c.begin(), c.end());
                            r = s - 1 - r;
                        }
                        std::rotate(c.begin(), c.begin() + std::ptrdiff_t(r), c.end());
                    }
                }
                if (pShellVertices && pShellFaces)
                {
                    const bool holes =
                        std::any_of(contours.begin(), contours.end(), [](const WzGiPrismContour& c) { return c.hole; });
                    if (holes && polySetToShell(contours, planeToWorld, *pShellVertices, *pShellFaces)) return;
                }
                for (const WzGiPrismContour& c : contours)
                {
                    const std::size_t s = c.points.size();
                    std::vector<WzGePoint3d> polygon(s);
                    for (std::size_t i = 0; i < s; ++i)
                    {
                        polygon[i] = WzGePoint3d(c.points[i].x, c.points[i].y, 0.0);
                        polygon[i].transformBy(planeToWorld);
                    }
                    const std::size_t corner = polyCornerVertex(c.points);
                    const int turn = polyTurn(c.points[corner], c.points[(corner + 1) % s],
                                              c.points[(corner + s - 1) % s]);
                    if (turn != inputTurn && s > 1) std::reverse(polygon.begin(), polygon.end());
                    result.push_back(std::move(polygon));
                }
            }
        }
    }
    else if (m_boundaryPolygon.empty() && !m_environment.isEmptyRegion())
    {
        result.emplace_back(pPoints, pPoints + n);
    }
    else
    {
        // Edge-on: the polygon's trace on XY is a line; strips over its
        // inside parts keep what lies above and below them.
        // The trace is taken at the polygon's own height: a plane that leans
        // by up to the fit's tolerance meets z = 0 away from the polygon's
        // footprint when the polygon lies far from it.
        const double len = std::hypot(normal.x, normal.y);
        const WzGePoint2d base(pPoints[0].x, pPoints[0].y);
        const WzGeVector2d dir(-normal.y / len, normal.x / len);
        double tMin = 0, tMax = 0;
        const WzGePolygon2d boundary = [&] {
            WzGePolygon2d b;
            for (const WzGePoint2d& p : m_boundaryPolygon) b.append(p);
            return b;
        }();
        for (std::size_t i = 0; i < m_boundaryPolygon.size(); ++i)
        {
            const WzGePoint2d& b = m_boundaryPolygon[i];
            const double t = (b.x - base.x) * dir.x + (b.y - base.y) * dir.y;
            if (i == 0 || t < tMin) tMin = t;
            if (i == 0 || t > tMax) tMax = t;
        }
        const double margin = (tMax - tMin) + 1.0;
        const WzGeLineSeg2d trace(WzGePoint2d(base.x + (tMin - margin) * dir.x, base.y + (tMin - margin) * dir.y),
                                  WzGePoint2d(base.x + (tMax + margin) * dir.x, base.y + (tMax + margin) * dir.y));
        WzArray<WzGeLineSeg2d> inside;
        if (!m_environment.isEmptyRegion()) clipSegmentByPolygon(trace, boundary, inside, planeTol);
        const WzGePolygon3d input = polyToArray(std::vector<WzGePoint3d>(pPoints, pPoints + n));
        if (inside.isEmpty()) m_cutByFaceClip = true;
        for (const WzGeLineSeg2d& seg : inside)
        {
            const WzGePoint2d s = seg.startPoint(), e = seg.endPoint();
            // A unit normal, so that the planes' tolerance is a distance
            // however short the piece.
            WzGeVector3d along(e.x - s.x, e.y - s.y, 0.0);
            const double alongLength = along.length();
            if (!(alongLength > 0)) continue;
            along /= alongLength;
            WzArray<WzGePolygon3d> first, second;
            int cut = splitPolygonByPlane(input, first, WzGePoint3d(s.x, s.y, 0.0), along, planeTol);
            cut |= splitPolygonsByPlane(first, second, WzGePoint3d(e.x, e.y, 0.0), -along, planeTol);
            if (cut) m_cutByFaceClip = true;
            for (const WzGePolygon3d& piece : second) result.emplace_back(piece.begin(), piece.end());
        }
    }

    // The Z planes.
    if ((m_environment.hasUpper() || m_environment.hasLower()) && !result.empty())
    {
        WzArray<WzGePolygon3d> list;
        for (const std::vector<WzGePoint3d>& p : result) list.append(polyToArray(p));
        if (m_environment.hasUpper())
        {
            WzArray<WzGePolygon3d> kept;
            if (splitPolygonsByPlane(list, kept, WzGePoint3d(0, 0, m_environment.upperZ()), -WzGeVector3d::kZAxis,
                                     planeTol))
                m_cutByFaceClip = true;
            list = kept;
        }
        if (m_environment.hasLower())
        {
            WzArray<WzGePolygon3d> kept;
            if (splitPolygonsByPlane(list, kept, WzGePoint3d(0, 0, m_environment.lowerZ()), WzGeVector3d::kZAxis,
                                     planeTol))
                m_cutByFaceClip = true;
            list = kept;
        }
        result.clear();
        for (const WzGePolygon3d& p : list) result.emplace_back(p.begin(), p.end());
    }
    if (m_cutByFaceClip) markCut();
    for (std::vector<WzGePoint3d>& p : result) out.push_back(std::move(p));
}
