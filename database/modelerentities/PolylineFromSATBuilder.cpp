#include "database/modelerentities/PolylineFromSATBuilder.h"

#include <cmath>
#include <cstdint>
#include <deque>
#include <set>
#include <unordered_map>

#include "database/curves/WzDb3dPolyline.h"
#include "database/curves/WzDbPolyline.h"
#include "database/curves/WzDbSpline.h"
#include "geometry/base/WzGeSettings.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"

namespace
{
bool samePoint(const WzGePoint3d& a, const WzGePoint3d& b)
{
    return a.distanceTo(b) <= PolylineFromSATBuilder::kPointTolerance;
}

WzGePoint3d startOf(const WzGeCurve3d& c)
{
    WzGePoint3d p;
    c.hasStartPoint(p);
    return p;
}

WzGePoint3d endOf(const WzGeCurve3d& c)
{
    WzGePoint3d p;
    c.hasEndPoint(p);
    return p;
}

constexpr double kWirePi = 3.14159265358979323846;

bool finiteWirePoint(const WzGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The end points of the curves by cell: a cell is larger than the tolerance,
// so a point's match lies in its own cell or a neighbouring one.
class EndPointIndex
{
public:
    static constexpr double kCell = 1e-6;
    void add(const WzGePoint3d& p, std::size_t curve)
    {
        if (finiteWirePoint(p)) m_cells[key(cellOf(p.x), cellOf(p.y), cellOf(p.z))].push_back(curve);
    }
    // Calls fn(curve) for each curve with an end point in a cell around p.
    template <class Fn> void near(const WzGePoint3d& p, Fn fn) const
    {
        if (!finiteWirePoint(p)) return;
        const std::int64_t x = cellOf(p.x), y = cellOf(p.y), z = cellOf(p.z);
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy)
                for (std::int64_t dz = -1; dz <= 1; ++dz)
                {
                    const auto it = m_cells.find(key(x + dx, y + dy, z + dz));
                    if (it == m_cells.end()) continue;
                    for (const std::size_t curve : it->second) fn(curve);
                }
    }

private:
    static std::int64_t cellOf(double v)
    {
        // Coordinates beyond this reach share the outermost cells.
        const double c = std::floor(v / kCell);
        return std::int64_t(std::fmax(-4e18, std::fmin(4e18, c)));
    }
    static std::uint64_t key(std::int64_t x, std::int64_t y, std::int64_t z)
    {
        std::uint64_t h = std::uint64_t(x) * 0x9E3779B97F4A7C15ull;
        h ^= std::uint64_t(y) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
        h ^= std::uint64_t(z) + 0x94D049BB133111EBull + (h << 6) + (h >> 2);
        return h;
    }
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> m_cells;
};

// The curve as a line segment, an elliptical arc or a NURBS curve; null for
// another kind.
const WzGeLineSeg3d* asLine(const WzGeCurve3d* p)
{
    return p && p->type() == kLineSeg3d ? static_cast<const WzGeLineSeg3d*>(p) : nullptr;
}
const WzGeEllipArc3d* asArc(const WzGeCurve3d* p)
{
    return p && p->type() == kEllipArc3d ? static_cast<const WzGeEllipArc3d*>(p) : nullptr;
}
const WzGeNurbCurve3d* asNurbs(const WzGeCurve3d* p)
{
    return p && p->type() == kNurbCurve3d ? static_cast<const WzGeNurbCurve3d*>(p) : nullptr;
}

// An arc a bulge can hold: its two radii equal within the tolerance.
bool wireArcIsCircular(const WzGeEllipArc3d& arc)
{
    return std::fabs(arc.majorRadius() - arc.minorRadius()) <=
           PolylineFromSATBuilder::kPointTolerance * std::fmax(1.0, arc.majorRadius());
}

WzGePoint3d sampleOf(const WzGeEllipArc3d& arc, int k)
{
    return arc.evalPoint(arc.startAng() + (arc.endAng() - arc.startAng()) * k / 4.0);
}

// The points a polyline's plane is fitted through: each line's start, five
// points of each arc.
std::vector<WzGePoint3d> wirePlaneSamplesOf(const std::vector<std::unique_ptr<WzGeCurve3d>>& curves)
{
    std::vector<WzGePoint3d> samples;
    for (const auto& pCurve : curves)
    {
        if (const auto* pLine = asLine(pCurve.get()))
            samples.push_back(pLine->startPoint());
        else if (const auto* pArc = asArc(pCurve.get()))
            for (int k = 0; k < 5; ++k) samples.push_back(sampleOf(*pArc, k));
    }
    return samples;
}

// The plane through the points (Newell's normal, every point within the
// tolerance of it): true. Failing that (false), a plane through the first
// point that holds the line to the last point differing from it; the normal
// stays when every point is the first. The normal's length is an area: it is
// weighed against the points' spread, so that tiny spans find their plane.
bool fitWirePlane(const std::vector<WzGePoint3d>& samples, WzGeVector3d& normal)
{
    if (samples.empty()) return false;
    const WzGePoint3d& p0 = samples.front();
    WzGeVector3d sum(0.0, 0.0, 0.0);
    double spread = 0.0;
    for (std::size_t i = 1; i < samples.size(); ++i) spread = std::fmax(spread, samples[i].distanceTo(p0));
    for (std::size_t i = 1; i + 1 < samples.size(); ++i) sum += (samples[i] - p0).crossProduct(samples[i + 1] - p0);
    if (sum.length() > WzGeSettings::defaultTolerance.vectorValue * spread * spread && sum.length() > 0.0)
    {
        const WzGeVector3d unit = sum / sum.length();
        bool planar = true;
        for (const WzGePoint3d& p : samples)
            if (std::fabs((p - p0).dotProduct(unit)) > WzGeSettings::defaultTolerance.pointValue) planar = false;
        if (planar)
        {
            normal = unit;
            return true;
        }
    }
    for (std::size_t i = samples.size(); i-- > 1;)
        if (!samples[i].isEqualTo(p0))
        {
            const WzGeVector3d perp = (samples[i] - p0).perpVector();
            normal = perp / perp.length();
            break;
        }
    return false;
}

// Points on one line (or one point): a plane holds them whatever its normal.
bool wireOnOneLine(const std::vector<WzGePoint3d>& samples)
{
    if (samples.size() < 3) return true;
    const WzGePoint3d& p0 = samples.front();
    std::size_t far = 0;
    for (std::size_t i = 1; i < samples.size(); ++i)
        if (samples[i].distanceTo(p0) > samples[far].distanceTo(p0)) far = i;
    const WzGeVector3d axis = samples[far] - p0;
    const double length = axis.length();
    if (length <= WzGeSettings::defaultTolerance.pointValue) return true;
    const WzGeVector3d unit = axis / length;
    for (const WzGePoint3d& p : samples)
        if ((p - p0).crossProduct(unit).length() > WzGeSettings::defaultTolerance.pointValue) return false;
    return true;
}
} // namespace

// --- segments -------------------------------------------------------------------------------

WzGeMatrix3d PolylineFromSATBuilder::Segments::getModelToWorldTransform() const
{
    WzGeMatrix3d m;
    for (const WzGeMatrix3d& t : m_transforms) m = m * t;
    return m;
}

WzGeMatrix3d PolylineFromSATBuilder::Segments::getWorldToModelTransform() const
{
    return getModelToWorldTransform().inverse();
}

void PolylineFromSATBuilder::Segments::pushModelTransform(const WzGeMatrix3d& xform) { m_transforms.push_back(xform); }

void PolylineFromSATBuilder::Segments::pushModelTransform(const WzGeVector3d& normal)
{
    m_transforms.push_back(WzGeMatrix3d::planeToWorld(normal));
}

void PolylineFromSATBuilder::Segments::popModelTransform()
{
    if (!m_transforms.empty()) m_transforms.pop_back();
}

void PolylineFromSATBuilder::Segments::append(std::unique_ptr<WzGeCurve3d> pCurve)
{
    if (!m_transforms.empty()) pCurve->transformBy(getModelToWorldTransform());
    m_curves.push_back(std::move(pCurve));
}

void PolylineFromSATBuilder::Segments::polyline(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d*,
                                                std::int64_t)
{
    for (std::uint32_t i = 1; i < count; ++i)
    {
        append(std::make_unique<WzGeLineSeg3d>(pPoints[i - 1], pPoints[i]));
        ++m_lineCount;
    }
}

void PolylineFromSATBuilder::Segments::ellipArc(const WzGeEllipArc3d& arc, const WzGePoint3d*, std::int32_t)
{
    append(std::make_unique<WzGeEllipArc3d>(arc));
    ++m_arcCount;
}

void PolylineFromSATBuilder::Segments::nurbs(const WzGeNurbCurve3d& curve)
{
    append(std::make_unique<WzGeNurbCurve3d>(curve));
    ++m_nurbsCount;
}

void PolylineFromSATBuilder::Segments::circularArc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                                                   const WzGeVector3d& startVector, double sweepAngle, std::int32_t)
{
    ellipArc(WzGeEllipArc3d(WzGeCircArc3d(center, normal, startVector, radius, 0.0, sweepAngle)), nullptr, 0);
}

void PolylineFromSATBuilder::Segments::circularArc(const WzGePoint3d& start, const WzGePoint3d& point,
                                                   const WzGePoint3d& end, std::int32_t)
{
    ellipArc(WzGeEllipArc3d(WzGeCircArc3d(start, point, end)), nullptr, 0);
}

void PolylineFromSATBuilder::Segments::circle(const WzGePoint3d& center, double radius, const WzGeVector3d& normal)
{
    ellipArc(WzGeEllipArc3d(WzGeCircArc3d(center, normal, radius)), nullptr, 0);
}

void PolylineFromSATBuilder::Segments::circle(const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c)
{
    const WzGeCircArc3d through(a, b, c);
    ellipArc(WzGeEllipArc3d(WzGeCircArc3d(through.center(), through.normal(), through.radius())), nullptr, 0);
}

// --- builder --------------------------------------------------------------------------------

PolylineFromSATBuilder::PolylineFromSATBuilder() = default;

void PolylineFromSATBuilder::chainSegments()
{
    std::vector<std::unique_ptr<WzGeCurve3d>>& curves = m_segments.m_curves;
    const std::size_t n = curves.size();
    if (n < 2) return;
    // A pass takes, of the curves not chained yet and in their order, the
    // first whose start or end meets the chain's end or whose end or start
    // meets the chain's start, in that order of cases. The curves not chained
    // keep their relative order, so "first" is the lowest original index.
    EndPointIndex index;
    for (std::size_t i = 1; i < n; ++i)
    {
        index.add(startOf(*curves[i]), i);
        index.add(endOf(*curves[i]), i);
    }
    std::set<std::size_t> remaining;
    for (std::size_t i = 1; i < n; ++i) remaining.insert(i);
    std::deque<std::size_t> chain{0};
    while (!remaining.empty())
    {
        const WzGePoint3d chainEnd = endOf(*curves[chain.back()]);
        const WzGePoint3d chainStart = startOf(*curves[chain.front()]);
        std::size_t best = n;
        const auto consider = [&](std::size_t c) {
            if (c < best && remaining.count(c)) best = c;
        };
        const auto fits = [&](std::size_t c) {
            const WzGePoint3d s = startOf(*curves[c]), e = endOf(*curves[c]);
            return samePoint(s, chainEnd) || samePoint(e, chainEnd) || samePoint(e, chainStart) ||
                   samePoint(s, chainStart);
        };
        const auto candidate = [&](std::size_t c) {
            if (c < best && remaining.count(c) && fits(c)) consider(c);
        };
        index.near(chainEnd, candidate);
        index.near(chainStart, candidate);
        if (best == n)
        {
            // Nothing meets the chain: the next curve follows it unmatched.
            best = *remaining.begin();
            chain.push_back(best);
            remaining.erase(best);
            continue;
        }
        WzGeCurve3d& c = *curves[best];
        const WzGePoint3d s = startOf(c), e = endOf(c);
        if (samePoint(s, chainEnd))
            chain.push_back(best);
        else if (samePoint(e, chainEnd))
        {
            c.reverseParam();
            chain.push_back(best);
        }
        else if (samePoint(e, chainStart))
            chain.push_front(best);
        else
        {
            c.reverseParam();
            chain.push_front(best);
        }
        remaining.erase(best);
    }
    std::vector<std::unique_ptr<WzGeCurve3d>> ordered;
    ordered.reserve(n);
    for (const std::size_t i : chain) ordered.push_back(std::move(curves[i]));
    curves = std::move(ordered);
}

bool PolylineFromSATBuilder::isChained() const
{
    const auto& curves = m_segments.m_curves;
    if (curves.empty()) return false;
    for (std::size_t i = 1; i < curves.size(); ++i)
        if (!samePoint(startOf(*curves[i]), endOf(*curves[i - 1]))) return false;
    return true;
}

bool PolylineFromSATBuilder::isClosedChain() const
{
    const auto& curves = m_segments.m_curves;
    return !curves.empty() && samePoint(startOf(*curves.front()), endOf(*curves.back()));
}

WzSmartPtr<WzDbEntity> PolylineFromSATBuilder::makeCurve(std::int32_t type)
{
    chainSegments();
    if (!isChained()) return WzSmartPtr<WzDbEntity>();
    const auto& curves = m_segments.m_curves;
    if (m_segments.m_nurbsCount > 0)
    {
        // A spline holds one NURBS edge: of a chain of several pieces it
        // would keep the first alone, so such a chain gives no curve.
        if (curves.size() != 1) return WzSmartPtr<WzDbEntity>();
        const WzSmartPtr<WzDbSpline> pSpline = toSpline();
        return pSpline ? WzSmartPtr<WzDbEntity>(pSpline.get()) : WzSmartPtr<WzDbEntity>();
    }
    // An elliptical edge that is no circle has no bulge: alone it becomes
    // the spline of its arc; among other pieces the chain gives no curve.
    for (const auto& pCurve : curves)
        if (const auto* pArc = asArc(pCurve.get()); pArc && !wireArcIsCircular(*pArc))
        {
            if (curves.size() != 1) return WzSmartPtr<WzDbEntity>();
            return WzSmartPtr<WzDbEntity>(wzDbSplineOfNurbs(WzGeNurbCurve3d(*pArc, 4)).get());
        }
    // A 3D polyline holds straight pieces only: a wire with arcs asked for
    // as one would lose them (a lone arc gave a polyline of no vertices).
    if (type == 16)
    {
        if (m_segments.m_arcCount > 0) return WzSmartPtr<WzDbEntity>();
        return WzSmartPtr<WzDbEntity>(to3dPolyline().get());
    }
    // Pieces in no plane would be flattened by a lightweight polyline:
    // straight ones go as a 3D polyline, arcs among them give no curve.
    std::vector<WzGePoint3d> samples = wirePlaneSamplesOf(curves);
    samples.push_back(endOf(*curves.back()));
    WzGeVector3d normal(0.0, 0.0, 1.0);
    if (!fitWirePlane(samples, normal) && !wireOnOneLine(samples))
    {
        if (m_segments.m_arcCount > 0) return WzSmartPtr<WzDbEntity>();
        return WzSmartPtr<WzDbEntity>(to3dPolyline().get());
    }
    return WzSmartPtr<WzDbEntity>(toLightweightPolyline().get());
}

WzSmartPtr<WzDbSpline> PolylineFromSATBuilder::toSpline() const
{
    const auto& curves = m_segments.m_curves;
    const auto* pNurbs = curves.empty() ? nullptr : asNurbs(curves.front().get());
    if (!pNurbs) return WzSmartPtr<WzDbSpline>();
    return wzDbSplineOfNurbs(*pNurbs);
}

WzSmartPtr<WzDb3dPolyline> PolylineFromSATBuilder::to3dPolyline() const
{
    const auto& curves = m_segments.m_curves;
    const WzSmartPtr<WzDb3dPolyline> pPolyline = WzDb3dPolyline::createObject();
    const auto addVertex = [&](const WzGePoint3d& p) {
        const WzSmartPtr<WzDb3dPolylineVertex> pVertex = WzDb3dPolylineVertex::createObject();
        pVertex->setPosition(p);
        pPolyline->appendVertex(pVertex.get());
    };
    for (const auto& pCurve : curves)
        if (const auto* pLine = asLine(pCurve.get())) addVertex(pLine->startPoint());
    if (!curves.empty())
        if (const auto* pLast = asLine(curves.back().get())) addVertex(pLast->endPoint());
    if (isClosedChain()) pPolyline->makeClosed();
    return pPolyline;
}

WzSmartPtr<WzDbPolyline> PolylineFromSATBuilder::toLightweightPolyline() const
{
    const auto& curves = m_segments.m_curves;
    std::vector<WzGePoint3d> samples = wirePlaneSamplesOf(curves);
    WzGeVector3d normal(0.0, 0.0, 1.0);
    static_cast<void>(fitWirePlane(samples, normal));
    // The starts alone may lie on one line (two edges in an L, a single edge
    // off the XY plane), so that their plane need not hold the last end: the
    // end then takes part in the fit, lest the polyline flatten it.
    if (!curves.empty() && !samples.empty())
    {
        const WzGePoint3d end = endOf(*curves.back());
        if (std::fabs((end - samples.front()).dotProduct(normal)) > WzGeSettings::defaultTolerance.pointValue)
        {
            samples.push_back(end);
            normal = WzGeVector3d(0.0, 0.0, 1.0);
            static_cast<void>(fitWirePlane(samples, normal));
        }
    }
    const WzGeMatrix3d toPlane = WzGeMatrix3d::planeToWorld(normal).inverse();
    const WzSmartPtr<WzDbPolyline> pPolyline = WzDbPolyline::createObject();
    pPolyline->setNormal(normal);
    double elevation = 0.0;
    std::uint32_t vertex = 0;
    for (std::size_t i = 0; i < curves.size(); ++i)
    {
        const WzGeCurve3d& c = *curves[i];
        WzGePoint3d start = startOf(c);
        start.transformBy(toPlane);
        if (i == 0) elevation = start.z;
        if (asLine(&c))
            pPolyline->addVertexAt(vertex++, WzGePoint2d(start.x, start.y), 0.0, -1.0, -1.0);
        else if (const auto* pArc = asArc(&c))
        {
            const double sweep = pArc->endAng() - pArc->startAng();
            const bool along = pArc->normal().dotProduct(normal) > 0.0;
            // A whole circle's bulge, tan(pi / 2), has no finite value: it
            // goes as two half circles (bulge 1 each) through its far point.
            if (sweep >= 2.0 * kWirePi - 1e-9)
            {
                WzGePoint3d far = pArc->evalPoint(pArc->startAng() + sweep / 2.0);
                far.transformBy(toPlane);
                const double half = along ? 1.0 : -1.0;
                pPolyline->addVertexAt(vertex++, WzGePoint2d(start.x, start.y), half, -1.0, -1.0);
                pPolyline->addVertexAt(vertex++, WzGePoint2d(far.x, far.y), half, -1.0, -1.0);
                continue;
            }
            const double bulge = std::tan(sweep / 4.0);
            pPolyline->addVertexAt(vertex++, WzGePoint2d(start.x, start.y), along ? bulge : -bulge, -1.0, -1.0);
        }
    }
    if (!curves.empty())
    {
        WzGePoint3d end = endOf(*curves.back());
        end.transformBy(toPlane);
        pPolyline->addVertexAt(vertex++, WzGePoint2d(end.x, end.y), 0.0, -1.0, -1.0);
    }
    pPolyline->setElevation(elevation);
    if (isClosedChain()) pPolyline->setClosed(true);
    return pPolyline;
}
