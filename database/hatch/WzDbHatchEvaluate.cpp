// The hatch evaluation: boundary loops cut into segments, the pattern's
// dashes inside them and the triangles of the fill.

#include <algorithm>
#include <cmath>

#include "database/annotation/WzDbHatchContextData.h"
#include "database/hatch/WzDbHatchEdgeCurves.h"
#include "database/hatch/WzDbHatchImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "geometry/base/WzGeExtents2d.h"
#include "geometry/base/WzGeInterval.h"
#include "geometry/base/WzGeMatrix2d.h"
#include "geometry/base/WzGeTolerance.h"
#include "geometry/curves/WzGeCircArc2d.h"
#include "geometry/tess/WzGeHatchPatternStrokes.h"
#include "geometry/tess/WzGeHatchStrokes.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

namespace
{
constexpr double kEvalTolFactor = 2e-11;

// The host hears a hatch given up twice: its own message (292), and a text
// of the drawing warnings' group "HATCH" saying what was drawn instead, which
// hosts that show grouped warnings only (the converter's client) pass on.
void tellHatchGivenUp(WzDbDatabase* pDb, WzDbStub* pId, const char16_t* text)
{
    WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr;
    if (!pServices) return;
    pServices->warning(eHatchTooDense, pId);
    pServices->reportWarning(WzString(u"HATCH"), WzString(text));
}

// Keeps every dash moved back by the offset the engine's frame was moved by,
// up to the maximum; past it (or when memory runs out) the engine is stopped.
class HatchEvalDashTaker final : public WzGeHatchDashTaker
{
public:
    HatchEvalDashTaker(WzArray<WzGePoint2d>& starts, WzArray<WzGePoint2d>& ends, std::uint64_t maximum,
                       const WzGeVector2d& offset) noexcept
        : m_starts(starts), m_ends(ends), m_maximum(maximum), m_offset(offset)
    {
    }
    bool takeDash(const WzGePoint2d& start, const WzGePoint2d& end) override
    {
        if (++m_count > m_maximum) return false;
        try
        {
            m_starts.append(start + m_offset);
            m_ends.append(end + m_offset);
        }
        catch (const WzError&)
        {
            // The engine answers 313 and the hatch is filled instead.
            return false;
        }
        return true;
    }

private:
    WzArray<WzGePoint2d>& m_starts;
    WzArray<WzGePoint2d>& m_ends;
    std::uint64_t m_maximum;
    std::uint64_t m_count = 0;
    WzGeVector2d m_offset;
};

bool isFinitePoint(const WzGePoint2d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Samples of a curve over its whole interval at the deviation, the last one
// replaced by the exact end; nothing for a curve that is not finite.
void appendCurveSamples(const WzGeCurve2d& curve, double deviation, WzArray<WzGePoint2d>& points,
                        bool oneTurn = false)
{
    WzGeInterval interval;
    curve.getInterval(interval);
    const double lo = interval.lowerBound();
    double hi = interval.upperBound();
    if (!std::isfinite(lo) || !std::isfinite(hi)) return;
    // An arc sweeps one turn at most: more would only retrace it.
    constexpr double kTurn = 6.283185307179586;
    if (oneTurn && hi - lo > kTurn) hi = lo + kTurn;
    WzArray<WzGePoint2d> samples;
    curve.getSamplePoints(lo, hi, deviation, samples);
    if (samples.isEmpty()) return;
    const WzGePoint2d end = curve.evalPoint(hi);
    if (isFinitePoint(end)) samples[samples.length() - 1] = end;
    for (const WzGePoint2d& p : samples)
        if (!isFinitePoint(p)) return;
    points.append(samples);
}

// The points of a polyline loop: straight segments by their vertices, bulged
// ones sampled as arcs; the last vertex runs back to the first unless the
// loop is open.
void appendPolylineSamples(const WzDbHatchLoop& loop, double deviation, WzArray<WzGePoint2d>& points)
{
    // Vertices that are not finite are left out with their bulges.
    WzArray<WzGePoint2d> vertices;
    WzArray<double> bulges;
    for (std::uint32_t i = 0; i < loop.m_vertices.length(); ++i)
    {
        if (!isFinitePoint(loop.m_vertices[i])) continue;
        vertices.append(loop.m_vertices[i]);
        bulges.append(i < loop.m_bulges.length() ? loop.m_bulges[i] : 0.0);
    }
    const std::uint32_t n = vertices.length();
    if (n == 0) return;
    const bool closed = (loop.m_loopType & WzDbHatchLoop::kNotClosed) == 0;
    points.append(vertices[0]);
    const std::uint32_t segments = closed ? n : n - 1;
    for (std::uint32_t i = 0; i < segments; ++i)
    {
        const WzGePoint2d& a = vertices[i];
        const WzGePoint2d& b = vertices[(i + 1) % n];
        const double bulge = bulges[i];
        if (std::isfinite(bulge) && std::fabs(bulge) > 1e-10 && !a.isEqualTo(b))
        {
            WzArray<WzGePoint2d> arc;
            try
            {
                appendCurveSamples(WzGeCircArc2d(a, b, bulge, false), deviation, arc);
            }
            catch (const WzError&)
            {
                // A bulge the geometry cannot make an arc of runs straight.
                arc.setLogicalLength(0);
            }
            for (std::uint32_t k = 1; k < arc.length(); ++k) points.append(arc[k]);
            if (arc.length() > 1) continue;
        }
        points.append(b);
    }
}

// Exact comparison: only a loop that meets itself bit for bit needs no closing.
bool samePoint(const WzGePoint2d& a, const WzGePoint2d& b)
{
    return a.x == b.x && a.y == b.y;
}

bool isLineEdge(const WzDbHatchEdge& e)
{
    return e.m_type == WzDbHatchEdge::kLine;
}

bool edgeClosedWithin(const WzDbHatchEdge& e, double tolerance)
{
    try
    {
        return wzHatchEdgeCurve(e).isClosed(WzGeTolerance(tolerance, tolerance));
    }
    catch (const WzError&)
    {
        // An edge that makes no curve is not closed: the loop is not degenerate.
        return false;
    }
}

// Three edges of which one closed curve and two lines: the fill leaves it out.
bool isDegenerateForFill(const WzDbHatchLoop& loop, double tolerance)
{
    if (loop.isPolyline() || loop.m_edges.size() != 3) return false;
    for (int k = 0; k < 3; ++k)
    {
        const WzDbHatchEdge& e = loop.m_edges[std::size_t(k)];
        if (!isLineEdge(e) && isLineEdge(loop.m_edges[std::size_t((k + 1) % 3)]) &&
            isLineEdge(loop.m_edges[std::size_t((k + 2) % 3)]) && edgeClosedWithin(e, tolerance))
            return true;
    }
    return false;
}

WzGeTolerance segmentTolerance(const WzArray<WzGeHatchSegment2d>& segments, double factor, WzGeExtents2d& extents)
{
    for (const WzGeHatchSegment2d& s : segments) extents.addPoint(s.start);
    const double size = (extents.maxPoint().x - extents.minPoint().x) + (extents.maxPoint().y - extents.minPoint().y);
    return WzGeTolerance(factor / 3.0, std::max(1.0, size) * factor);
}
} // namespace

void WzDbHatchImpl::samplePoints(const WzDbHatchLoop& loop, double deviation, WzArray<WzGePoint2d>& points)
{
    if (!loop.m_hasGeometry) return;
    if (loop.isPolyline())
    {
        appendPolylineSamples(loop, deviation, points);
        return;
    }
    for (const WzDbHatchEdge& e : loop.m_edges)
    {
        try
        {
            appendCurveSamples(wzHatchEdgeCurve(e), deviation, points, e.m_type != WzDbHatchEdge::kSpline);
        }
        catch (const WzError&)
        {
            // The reader reports edges that make no curve; they add no points.
        }
    }
}

void WzDbHatchImpl::prepareLoopSegments(WzArray<WzGeHatchSegment2d>& segments, WzArray<std::int32_t>& loopOf,
                                        WzArray<std::int32_t>& loopFlags, const std::vector<WzDbHatchLoop>* pLoops,
                                        std::vector<std::uint32_t>* pTaken) const
{
    const std::vector<WzDbHatchLoop>& loops = pLoops ? *pLoops : m_loops;
    const double d = m_cachedFillTolerance;
    const bool fillMode = m_solidFill != 0 || m_fillAsSolid;
    std::int32_t loopNumber = 0;
    for (std::uint32_t index = 0; index < loops.size(); ++index)
    {
        const WzDbHatchLoop& loop = loops[index];
        const std::int32_t type = loop.m_loopType;
        if (fillMode && ((type & WzDbHatchLoop::kNotClosed) || (type & WzDbHatchLoop::kExcluded) ||
                         ((type & WzDbHatchLoop::kTextbox) && (type & WzDbHatchLoop::kTextIsland))))
            continue;
        if (!loop.carriesGeometry()) continue;
        if (m_solidFill && isDegenerateForFill(loop, d)) continue;
        loopFlags.append(type);
        if (pTaken) pTaken->push_back(index);
        const std::uint32_t first = segments.length();
        auto add = [&](const WzGePoint2d& a, const WzGePoint2d& b) {
            segments.append(WzGeHatchSegment2d{a, b});
            loopOf.append(loopNumber);
        };
        if (loop.isPolyline())
        {
            WzArray<WzGePoint2d> points;
            appendPolylineSamples(loop, d, points);
            if (points.length() > 1)
            {
                const WzGeTolerance tol = d > 0.0 ? WzGeTolerance(WzGeTolerance::kDefault, d / 10.0) : WzGeTolerance();
                WzGePoint2d last = points[0];
                for (std::uint32_t k = 1; k < points.length(); ++k)
                {
                    if (points[k].isEqualTo(last, tol)) continue;
                    add(last, points[k]);
                    last = points[k];
                }
            }
        }
        else
        {
            const bool several = loop.m_edges.size() > 1;
            for (const WzDbHatchEdge& e : loop.m_edges)
            {
                const bool joins = fillMode && segments.length() > first;
                if (isLineEdge(e))
                {
                    if (!isFinitePoint(e.m_start) || !isFinitePoint(e.m_end)) continue;
                    if (joins) segments[segments.length() - 1].end = e.m_start;
                    add(e.m_start, e.m_end);
                    continue;
                }
                double deviation = d;
                if (fillMode && several && e.m_type == WzDbHatchEdge::kCircularArc) deviation = d / 8.0;
                if (fillMode && several && e.m_type == WzDbHatchEdge::kEllipticalArc) deviation = d * 30.0;
                WzArray<WzGePoint2d> samples;
                try
                {
                    appendCurveSamples(wzHatchEdgeCurve(e), deviation, samples, e.m_type != WzDbHatchEdge::kSpline);
                }
                catch (const WzError&)
                {
                    // Reported when the edge was read; it adds no segment.
                    continue;
                }
                if (samples.length() < 2) continue;
                if (joins) segments[segments.length() - 1].end = samples[0];
                for (std::uint32_t k = 1; k < samples.length(); ++k) add(samples[k - 1], samples[k]);
            }
        }
        const std::uint32_t count = segments.length() - first;
        if (fillMode && count > 0 && !samePoint(segments[segments.length() - 1].end, segments[first].start))
        {
            if (!loop.isPolyline() && loop.m_edges.size() == 1 && loop.m_edges[0].m_type == WzDbHatchEdge::kSpline)
                add(segments[segments.length() - 1].end, segments[first].start);
            else if (count >= 2)
                segments[segments.length() - 1].end = segments[first].start;
            else
            {
                // One segment encloses nothing: the loop gives none.
                segments.setLogicalLength(first);
                loopOf.setLogicalLength(first);
            }
        }
        ++loopNumber;
    }
}

int WzDbHatchImpl::evaluateHatch(std::uint32_t maxDashes, double rotation, bool withBackground,
                                 WzDbHatchScaleContextData* pData)
{
    WzArray<WzGePoint2d> starts, ends;
    auto* pScale = pData ? static_cast<WzDbHatchScaleContextDataImpl*>(WzDbObjectImpl::getImpl(pData)) : nullptr;
    const bool intoRecord = !pData || pData->isDefault();
    if (pScale)
    {
        pScale->m_strokeStarts.setLogicalLength(0);
        pScale->m_strokeEnds.setLogicalLength(0);
        pScale->m_strokesValid = false;
        pScale->m_dashCharge.release();
    }
    else
    {
        m_strokeStarts.setLogicalLength(0);
        m_strokeEnds.setLogicalLength(0);
        m_strokesValid = true;
        m_dashCharge.release();
    }
    m_cachedFill.reset();
    m_fillGivenUp = false;
    if (m_loops.empty()) return 0;
    if (m_solidFill == 0 && m_patternLines.empty())
    {
        // Lines the file did not hold come from the pattern's definition
        // before the hatch is given up to a fill.
        try
        {
            makePatternLines();
        }
        catch (const WzError&)
        {
            // No database or no pattern manager: filled below.
        }
        if (m_patternLines.empty()) m_fillAsSolid = true;
    }

    WzArray<WzGeHatchSegment2d> segments;
    WzArray<std::int32_t> loopOf, loopFlags;
    segments.reserve(1024);
    loopOf.reserve(1024);
    loopFlags.reserve(std::uint32_t(m_loops.size()));
    // The per-scale loops stand in for the record's when there is one for
    // each; one without geometry leaves the record's.
    std::vector<WzDbHatchLoop> scaleLoops;
    const bool ownLoops = pScale && !pScale->m_loops.empty() && pScale->m_loops.size() == m_loops.size();
    if (ownLoops)
        for (std::size_t i = 0; i < m_loops.size(); ++i)
            scaleLoops.push_back(pScale->m_loops[i].carriesGeometry() ? pScale->m_loops[i] : m_loops[i]);
    prepareLoopSegments(segments, loopOf, loopFlags, ownLoops ? &scaleLoops : nullptr);
    if (segments.isEmpty() || (m_solidFill != 0 && segments.length() < 3)) return 0;

    WzGeExtents2d extents;
    const WzGeTolerance tol = segmentTolerance(segments, kEvalTolFactor, extents);
    // A boundary whose size overflows gives nothing to cut.
    if (!std::isfinite(tol.pointValue)) return 0;
    const WzGePoint2d lo = extents.minPoint(), hi = extents.maxPoint();
    const WzGeVector2d centre((lo.x + hi.x) / 2.0, (lo.y + hi.y) / 2.0);
    bool moved = false;
    // Whether the host is to hear what was drawn instead of the hatch.
    bool tell = false;

    if (m_solidFill == 0 && !m_fillAsSolid)
    {
        // The engine works near the origin; the offset comes back with each dash.
        for (std::uint32_t k = 0; k < segments.length(); ++k)
        {
            segments[k].start -= centre;
            segments[k].end -= centre;
        }
        moved = true;
        WzArray<WzHatchPatternLine> lines;
        WzGeMatrix2d turn;
        turn.setToRotation(-rotation, WzGePoint2d(0.0, 0.0));
        for (const WzHatchPatternLine& line : pScale ? pScale->m_patternLines : m_patternLines)
        {
            WzHatchPatternLine placed = line;
            if (rotation != 0.0) placed.transformBy(turn);
            placed.basePoint -= centre;
            lines.append(placed);
        }
        // The database's hatches share a budget; a hatch that would pass it
        // is filled like one past its own limit. Dashes the record still
        // holds for the default data are replaced by these: they are room.
        const std::shared_ptr<WzDbHatchDashBudget> pBudget = wzHatchDashBudget(m_pDatabase);
        const std::uint64_t room = pBudget ? pBudget->remaining() + (intoRecord ? m_dashCharge.dashes() : 0) : 0;
        const bool budgetBound = pBudget && room < maxDashes;
        const std::uint32_t limit = budgetBound ? std::uint32_t(room) : maxDashes;
        HatchEvalDashTaker taker(starts, ends, limit, centre);
        int result = 0;
        bool workSpent = false;
        try
        {
            result = computePatternStrokes(lines, segments, loopOf, loopFlags, tol, m_hatchStyle, double(limit), taker,
                                           &workSpent);
        }
        catch (const WzError& e)
        {
            if (e.code() != eOutOfMemory && e.code() != eHatchTooDense) return e.code();
            result = eHatchTooDense;
        }
        if (result == eHatchTooDense || result == eExtendedError)
        {
            m_fillAsSolid = true;
            starts.setLogicalLength(0);
            ends.setLogicalLength(0);
            if (budgetBound && !pBudget->told)
            {
                pBudget->told = true;
                tell = true;
            }
            // A pattern the sweep gave up at its work limits (its boundary
            // needs more work than its size allows) is told once, as a fill
            // given up there is: the fill does not show it was cut short.
            else if (workSpent && result == eHatchTooDense && !m_fillTooDenseReported)
            {
                m_fillTooDenseReported = true;
                tell = true;
            }
        }
        else if (result != 0)
            return result;
    }

    if (m_solidFill != 0 || m_fillAsSolid || withBackground)
    {
        auto mesh = std::make_shared<WzDbHatchFillMesh>();
        m_cachedFill = mesh;
        WzGeHatchFillShell shell;
        WzGeEqualStepHatchStrokes noLines(0.0, 0.0);
        WzArray<WzGeHatchSegment2d> unused;
        try
        {
            computeHatchStrokesX(segments, loopOf, loopFlags, noLines, m_hatchStyle, WzGeHatchOutput::kFillShell,
                                 unused, tol, nullptr, &shell);
        }
        catch (const WzError& e)
        {
            // A boundary the sweep cannot fill keeps no triangles; the
            // pattern, if any, still draws, else the loops are outlined. One
            // given up at the work budget is told once, not at every drawing.
            shell = WzGeHatchFillShell();
            if (e.code() == eHatchTooDense)
            {
                m_fillGivenUp = m_solidFill != 0 || m_fillAsSolid;
                if (!m_fillTooDenseReported)
                {
                    m_fillTooDenseReported = true;
                    tell = true;
                }
            }
        }
        if (moved)
            for (std::uint32_t k = 0; k < shell.vertices.length(); ++k)
            {
                shell.vertices[k].x += centre.x;
                shell.vertices[k].y += centre.y;
            }
        mesh->vertices = shell.vertices;
        mesh->faces = shell.faces;
        mesh->edgeVisibility = shell.edgeVisibility;
        if (m_gradientFill != 0 && !mesh->faces.isEmpty() && !m_fillAsSolid) makeGradientColors();
    }
    if (tell)
        tellHatchGivenUp(m_pDatabase, m_id.stub(),
                         m_fillGivenUp && m_solidFill != 0
                             ? u"A hatch was too complex to fill: its boundary was drawn as outlines instead"
                         : m_fillGivenUp
                             ? u"A hatch was too complex to pattern or fill: its boundary was drawn as outlines instead"
                         : m_fillAsSolid ? u"A hatch was too complex to pattern: it was drawn as a solid fill instead"
                                         : u"A hatch's background was too complex to fill: it was left out");
    if (m_fillAsSolid) return eHatchTooDense;
    const std::shared_ptr<WzDbHatchDashBudget> pBudget = starts.isEmpty() ? nullptr : wzHatchDashBudget(m_pDatabase);
    if (intoRecord)
    {
        m_strokeStarts = starts;
        m_strokeEnds = ends;
        m_dashCharge.charge(pBudget, starts.length());
    }
    if (pScale)
    {
        pScale->m_strokeStarts = starts;
        pScale->m_strokeEnds = ends;
        pScale->m_strokesValid = true;
        // The default data shares the record's arrays: charged once.
        if (!intoRecord) pScale->m_dashCharge.charge(pBudget, starts.length());
    }
    return 0;
}

std::uint64_t WzDbHatchImpl::lineSegmentsOfLoops(std::vector<std::vector<WzGeHatchSegment2d>>& out) const
{
    out.assign(m_loops.size(), {});
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < m_loops.size(); ++i)
    {
        const WzDbHatchLoop& loop = m_loops[i];
        if (!loop.m_hasGeometry) continue;
        auto addChain = [&](const WzArray<WzGePoint2d>& points) {
            for (std::uint32_t k = 1; k < points.length(); ++k) out[i].push_back({points[k - 1], points[k]});
            total += points.length() > 1 ? points.length() - 1 : 0;
        };
        if (loop.isPolyline())
        {
            WzArray<WzGePoint2d> points;
            appendPolylineSamples(loop, 0.0, points);
            addChain(points);
            continue;
        }
        for (const WzDbHatchEdge& e : loop.m_edges)
        {
            if (isLineEdge(e))
            {
                out[i].push_back({e.m_start, e.m_end});
                ++total;
                continue;
            }
            WzArray<WzGePoint2d> samples;
            try
            {
                appendCurveSamples(wzHatchEdgeCurve(e), 0.0, samples, e.m_type != WzDbHatchEdge::kSpline);
            }
            catch (const WzError&)
            {
                // Reported when the edge was read; it adds no segment.
                continue;
            }
            addChain(samples);
        }
    }
    return total;
}

namespace
{
bool sameHatchSegment(const WzGeHatchSegment2d& a, const WzGeHatchSegment2d& b)
{
    auto near = [](const WzGePoint2d& p, const WzGePoint2d& q) {
        return std::fabs(p.x - q.x) <= 1e-10 && std::fabs(p.y - q.y) <= 1e-10;
    };
    return (near(a.start, b.start) && near(a.end, b.end)) || (near(a.start, b.end) && near(a.end, b.start));
}

struct LoopSegmentEnd
{
    std::uint32_t loop;
    std::uint32_t segment;
    WzGePoint2d point;
};

// Exact lexicographic order: only finite points are sorted, so it stays strict.
bool endpointLess(const LoopSegmentEnd& a, const LoopSegmentEnd& b)
{
    return a.point.x < b.point.x || (a.point.x <= b.point.x && a.point.y < b.point.y);
}
} // namespace

void WzDbHatchImpl::markDuplicateLoops()
{
    std::vector<std::vector<WzGeHatchSegment2d>> segments;
    if (lineSegmentsOfLoops(segments) == 0) return;
    std::vector<LoopSegmentEnd> ends;
    for (std::uint32_t i = 0; i < segments.size(); ++i)
        for (std::uint32_t j = 0; j < segments[i].size(); ++j)
            for (const WzGePoint2d& p : {segments[i][j].start, segments[i][j].end})
                if (isFinitePoint(p)) ends.push_back({i, j, p});
    std::sort(ends.begin(), ends.end(), endpointLess);
    for (std::uint32_t i = 0; i < segments.size(); ++i)
    {
        const std::vector<WzGeHatchSegment2d>& own = segments[i];
        const std::size_t n = own.size();
        if ((m_loops[i].m_loopType & WzDbHatchLoop::kExcluded) || n == 0 || !isFinitePoint(own[0].start)) continue;
        const LoopSegmentEnd key{i, 0, own[0].start};
        for (auto it = std::lower_bound(ends.begin(), ends.end(), key, endpointLess);
             it != ends.end() && !endpointLess(key, *it); ++it)
        {
            const std::uint32_t k = it->loop;
            if (k == i || segments[k].size() != n) continue;
            const std::vector<WzGeHatchSegment2d>& other = segments[k];
            const std::size_t s = it->segment;
            bool match = n == 1;
            if (!match && sameHatchSegment(own[1], other[(s + 1) % n]))
            {
                match = true;
                for (std::size_t m = 2; m < n && match; ++m) match = sameHatchSegment(own[m], other[(s + m) % n]);
            }
            else if (!match && sameHatchSegment(own[1], other[(s - 1 + n) % n]))
            {
                match = true;
                for (std::size_t m = 2; m < n && match; ++m)
                    match = sameHatchSegment(own[m], other[(s + n * m - m) % n]);
            }
            if (match) m_loops[k].m_loopType |= WzDbHatchLoop::kExcluded;
        }
    }
}

void WzDbHatchImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    WzDbEntityImpl::restoreAfterLoad(pObject, format, version);
    restoreGradientFromXrecord(pObject);
    // Older solid hatches may hold their outline twice; the copies would
    // cancel each other out in the fill.
    if (m_solidFill != 0 && !since(version, WzDwgVersion::R2004))
    {
        markDuplicateLoops();
        resetCaches();
    }
}
