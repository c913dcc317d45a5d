/*
 * Puts the edges of a hatch loop end to end and turns round those that are met by their end point.
 * closeChain does this in place under the loop's own tolerance and throws when the ring does not
 * close, while chainLoopEdges fills a separate chain under a given tolerance and answers with a
 * bool. Both read the end points through edgeEnds, which takes them from the edge's curve, and
 * turn edges with reverse. The box from extendBox gives the size that chainTolerance scales by.
 */
#include "database/hatch/WzDbHatchLoop.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include "database/hatch/WzDbHatchEdgeCurves.h"
#include "runtime/errors/WzError.h"

namespace
{
// The points of an edge; WzError 5 for an edge that makes no curve or has
// no ends.
std::pair<WzGePoint2d, WzGePoint2d> edgeEnds(const WzDbHatchEdge& e)
{
    const WzGeCurve2d curve = wzHatchEdgeCurve(e);
    WzGePoint2d start, end;
    if (!curve.hasStartPoint(start) || !curve.hasEndPoint(end)) throw WzError(eInvalidInput);
    return {start, end};
}

// The box must start inverted (minima at +infinity, maxima at -infinity) so that the first point
// sets all four sides. A NaN coordinate fails both comparisons and leaves the box as it was.
void includePoint(double box[4], const WzGePoint2d& p)
{
    box[0] = std::min(box[0], p.x);
    box[1] = std::min(box[1], p.y);
    box[2] = std::max(box[2], p.x);
    box[3] = std::max(box[3], p.y);
}

// The tolerance holds for each axis separately, so two points may lie up to about 1.41 times the
// tolerance apart and still match. A NaN coordinate matches nothing.
bool sameWithin(const WzGePoint2d& a, const WzGePoint2d& b, double tolerance)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}
} // namespace

void WzDbHatchEdge::reverse()
{
    switch (m_type)
    {
    case kLine: std::swap(m_start, m_end); break;
    case kCircularArc:
    case kEllipticalArc:
    {
        // A clockwise arc counts its angles (parameters) clockwise: the
        // reversed arc runs from -end to -start the other way round.
        const double start = m_startAngle;
        // A counter-clockwise arc from 0 to 90 degrees becomes a clockwise one from -90 to 0:
        // counted clockwise, -90 is the old end point. The start stays below the end if it was
        // before.
        m_startAngle = -m_endAngle;
        m_endAngle = -start;
        m_ccw = !m_ccw;
        break;
    }
    case kSpline:
    {
        const std::uint32_t k = m_knots.length();
        if (k > 0)
        {
            // Mirroring each knot within the first-to-last range keeps the list ascending and the
            // range unchanged: 0 0 1 3 3 has the sum 3 and becomes 0 0 2 3 3.
            const double sum = m_knots[0] + m_knots[k - 1];
            WzArray<double> knots;
            for (std::uint32_t i = k; i > 0; --i) knots.append(sum - m_knots[i - 1]);
            m_knots = knots;
        }
        WzArray<WzGePoint2d> points, fit;
        WzArray<double> weights;
        for (std::uint32_t i = m_controlPoints.length(); i > 0; --i) points.append(m_controlPoints[i - 1]);
        // Weights are reversed along with the control points, since the two lists belong together
        // by index.
        for (std::uint32_t i = m_weights.length(); i > 0; --i) weights.append(m_weights[i - 1]);
        for (std::uint32_t i = m_fitPoints.length(); i > 0; --i) fit.append(m_fitPoints[i - 1]);
        m_controlPoints = points;
        m_weights = weights;
        m_fitPoints = fit;
        // The tangents change places and also sign, because the direction of travel is turned. The
        // old start is saved first, as the next line overwrites it.
        const WzGeVector2d start = m_startTangent;
        m_startTangent = -m_endTangent;
        m_endTangent = -start;
        break;
    }
    default: break;
    }
}

void WzDbHatchLoop::extendBox(double box[4]) const
{
    if (isPolyline())
        for (const WzGePoint2d& p : m_vertices) includePoint(box, p);
    else
        for (const WzDbHatchEdge& e : m_edges)
        {
            try
            {
                // Both ends are fetched before either is added, so an edge that fails leaves no
                // half contribution. Only end points count: an arc that swells beyond them does
                // not widen the box.
                const auto [start, end] = edgeEnds(e);
                includePoint(box, start);
                includePoint(box, end);
            }
            catch (const WzError&)
            {
                // An edge without ends adds nothing to the box; closeChain refuses it.
            }
        }
}

double WzDbHatchLoop::chainTolerance() const
{
    const double inf = std::numeric_limits<double>::infinity();
    double box[4] = {inf, inf, -inf, -inf};
    extendBox(box);
    // A box that no point has touched is still inverted and gives size 0, hence the floor of 1e-6.
    // A box of 300 by 200 gives size 500 and a tolerance of 5e-4.
    const double size = box[2] >= box[0] ? (box[2] - box[0]) + (box[3] - box[1]) : 0.0;
    return size > 1.0 && std::isfinite(size) ? size * 1e-6 : 1e-6;
}

void WzDbHatchLoop::closeChain()
{
    const double tolerance = chainTolerance();
    if (isPolyline())
    {
        // A polyline closes by its flag or by ending where it starts.
        const std::uint32_t n = m_vertices.length();
        if (n < 2 || !(m_closed || sameWithin(m_vertices[0], m_vertices[n - 1], tolerance)))
            throw WzError(eInvalidInput);
        return;
    }
    const std::size_t n = m_edges.size();
    if (n == 0) throw WzError(eInvalidInput);
    std::vector<std::pair<WzGePoint2d, WzGePoint2d>> ends;
    // ends[i] describes m_edges[i] from here on, and every later reversal or swap is made in both.
    // An edge without ends throws here, before any edge has moved.
    for (const WzDbHatchEdge& e : m_edges) ends.push_back(edgeEnds(e));
    WzGePoint2d current = ends[0].second;
    // Edges before o are already chained and current is the end of the last one. The first edge
    // keeps its place and direction, and the search takes the first match in list order, not the
    // nearest.
    for (std::size_t o = 1; o < n; ++o)
    {
        std::size_t found = n;
        bool reversed = false;
        for (std::size_t l = o; l < n && found == n; ++l)
        {
            // The start is tested first, so an edge that matches with both ends keeps its
            // direction.
            if (sameWithin(ends[l].first, current, tolerance))
                found = l;
            else if (sameWithin(ends[l].second, current, tolerance))
            {
                found = l;
                reversed = true;
            }
        }
        if (found == n) throw WzError(eInvalidInput);
        if (reversed)
        {
            m_edges[found].reverse();
            std::swap(ends[found].first, ends[found].second);
        }
        if (found != o)
        {
            std::swap(m_edges[found], m_edges[o]);
            std::swap(ends[found], ends[o]);
        }
        current = ends[o].second;
    }
    // The ring must also return to its beginning. For a single edge the loop above does not run,
    // so that edge has to end where it starts, as a full circle does.
    if (!sameWithin(current, ends[0].first, tolerance)) throw WzError(eInvalidInput);
}

bool chainLoopEdges(const std::vector<WzDbHatchEdge>& edges, double tolerance, std::vector<WzDbHatchEdge>& chain)
{
    // The chain must be a different vector from edges, which this would otherwise empty.
    chain.clear();
    if (edges.empty()) return true;
    std::vector<std::pair<WzGePoint2d, WzGePoint2d>> ends;
    ends.reserve(edges.size());
    try
    {
        for (const WzDbHatchEdge& e : edges) ends.push_back(edgeEnds(e));
    }
    catch (const WzError&)
    {
        return false;
    }
    // Start points under +i, end points under -i, keyed by x.
    std::multimap<double, std::int64_t> byX;
    // Edge 0 opens the chain and is left out of the map; its index could not carry a sign either.
    for (std::size_t i = 1; i < edges.size(); ++i)
    {
        byX.emplace(ends[i].first.x, std::int64_t(i));
        byX.emplace(ends[i].second.x, -std::int64_t(i));
    }
    std::vector<bool> used(edges.size(), false);
    chain.push_back(edges[0]);
    WzGePoint2d current = ends[0].second;
    for (std::size_t taken = 1; taken < edges.size(); ++taken)
    {
        auto best = byX.end();
        double bestDistance = std::numeric_limits<double>::infinity();
        // The map narrows the search to points within the tolerance in x. Entries of edges already
        // taken stay in it and are skipped through used.
        for (auto it = byX.lower_bound(current.x - tolerance); it != byX.end() && it->first <= current.x + tolerance;
             ++it)
        {
            const std::size_t i = std::size_t(it->second < 0 ? -it->second : it->second);
            if (used[i]) continue;
            const WzGePoint2d& p = it->second > 0 ? ends[i].first : ends[i].second;
            const double distance = std::fabs(p.x - current.x) + std::fabs(p.y - current.y);
            // On equal distances the earlier entry wins. An edge's start is inserted before its
            // end, so a closed edge is taken forwards.
            if (distance < bestDistance)
            {
                bestDistance = distance;
                best = it;
            }
        }
        // As x is already limited to one tolerance, the sum test mainly bounds y: offsets of 0.5
        // and 1.4 tolerances add up to 1.9 and pass.
        if (best == byX.end() || !(bestDistance <= 2.0 * tolerance)) return false;
        const bool atStart = best->second > 0;
        const std::size_t i = std::size_t(atStart ? best->second : -best->second);
        used[i] = true;
        chain.push_back(edges[i]);
        if (atStart)
            current = ends[i].second;
        else
        {
            // Only the copy in the chain is turned; ends still describes the edge as given, so the
            // far end is its first point.
            chain.back().reverse();
            current = ends[i].first;
        }
    }
    // True means connected from edge to edge; whether the last one meets the first is not tested
    // here.
    return true;
}
