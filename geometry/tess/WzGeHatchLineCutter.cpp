#include "geometry/tess/WzGeHatchLineCutter.h"

#include <algorithm>
#include <cmath>

#include "geometry/tess/WzGeHatchWorkLimits.h"
#include "runtime/errors/WzError.h"

WzGeHatchLineCutter::WzGeHatchLineCutter(const WzArray<WzGeHatchSegment2d>& segments,
                                         const WzArray<std::int32_t>& edgeIds,
                                         const WzArray<std::int32_t>& edgeFlags, int selectionMode,
                                         const WzGeTolerance& tol, int axis)
    : m_edgeFlags(edgeFlags), m_mode(selectionMode), m_pointTol(tol.pointValue), m_axis(axis),
      m_maxEntries(wzGeHatchWorkLimits().lineEntries)
{
    if (edgeIds.length() < segments.length()) wzThrowArrayError(eInvalidIndex);
    // As the band sweep: a tolerance that compares nothing cuts nothing.
    if (!std::isfinite(tol.vectorValue) || !std::isfinite(tol.pointValue) || tol.vectorValue < 0 ||
        tol.pointValue < 0)
        throw WzError(eHatchTooDense);
    const double tp = m_pointTol;
    m_records.reserve(segments.length());
    for (std::uint32_t i = 0; i < segments.length(); ++i)
    {
        const WzGeHatchSegment2d& g = segments[i];
        double s0 = axis == 0 ? g.start.x : g.start.y, o0 = axis == 0 ? g.start.y : g.start.x;
        double s1 = axis == 0 ? g.end.x : g.end.y, o1 = axis == 0 ? g.end.y : g.end.x;
        if (!std::isfinite(s0) || !std::isfinite(o0) || !std::isfinite(s1) || !std::isfinite(o1)) continue;
        if (s1 < s0)
        {
            std::swap(s0, s1);
            std::swap(o0, o1);
        }
        // Parallel to the lines: never a stroke end.
        if (!(s1 - s0 >= tp) || s1 == s0) continue;
        const double slope = (o1 - o0) / (s1 - s0);
        if (!std::isfinite(slope)) continue;
        m_records.push_back(Record{s0, o0, s1, o1, slope, edgeIds[i], std::int32_t(i)});
    }
    snapAbscissae(tp / 10.0);
    std::sort(m_records.begin(), m_records.end(), [](const Record& a, const Record& b) { return a.s0 < b.s0; });
    m_excluded.assign(edgeFlags.length(), 0);
}

// Ends whose abscissa lies within the tolerance of the (moved) abscissa
// before them take it, as the band sweep's events do: a line through a row of
// vertices a rounding apart meets the segments leaving all of them and none
// of those arriving, and its strokes break where the band sweep's do.
void WzGeHatchLineCutter::snapAbscissae(double tolerance)
{
    if (!(tolerance > 0) || m_records.empty()) return;
    std::vector<double> xs;
    xs.reserve(2 * m_records.size());
    for (const Record& r : m_records)
    {
        xs.push_back(r.s0);
        xs.push_back(r.s1);
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::vector<double> to(xs.size());
    double previous = xs[0];
    to[0] = previous;
    bool moved = false;
    for (std::size_t i = 1; i < xs.size(); ++i)
    {
        double x = xs[i];
        if (std::fabs(x - previous) <= tolerance)
        {
            x = previous;
            moved = true;
        }
        to[i] = x;
        previous = x;
    }
    if (!moved) return;
    auto snapped = [&](double x) { return to[std::size_t(std::lower_bound(xs.begin(), xs.end(), x) - xs.begin())]; };
    for (Record& r : m_records)
    {
        r.s0 = snapped(r.s0);
        r.s1 = snapped(r.s1);
    }
}

std::int32_t WzGeHatchLineCutter::flagsOf(std::int32_t edge) const
{
    if (edge < 0 || std::uint32_t(edge) >= m_edgeFlags.length()) wzThrowArrayError(eInvalidIndex);
    return m_edgeFlags[std::uint32_t(edge)];
}

// The pairs of crossings that bound the inside stretches, bottom to top: the
// walk of the band sweep over the segments the line meets.
void WzGeHatchLineCutter::selectPairs()
{
    m_selected.clear();
    for (const std::int32_t g : m_open) m_excluded[std::size_t(g)] = 0;
    m_open.clear();
    std::size_t openCount = 0;
    const std::size_t count = m_crossings.size();
    bool inside = false;
    std::uint32_t b = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::int32_t g = m_records[m_crossings[i].record].edge;
        const std::int32_t f = flagsOf(g);
        bool exclusion = false;
        if (m_mode == 2)
        {
            const std::int32_t m = f & 0x19;
            if (m == 9)
                exclusion = true;
            else if (m != 1 && m != 0x11)
                continue;
        }
        else
        {
            if (m_mode == 1 && !(f & (1 | 0x10))) continue;
            if ((count % 2) && i == count / 2 && !(f & 8)) continue;
            exclusion = (f & 8) != 0;
        }
        const std::uint32_t e = std::uint32_t(i);
        if (!exclusion)
        {
            if (inside && openCount == 0) m_selected.emplace_back(b, e);
            inside = !inside;
            b = e;
            continue;
        }
        char& open = m_excluded[std::size_t(g)];
        if (open)
        {
            open = 0;
            if (--openCount == 0) b = e;
        }
        else
        {
            if (openCount == 0 && inside) m_selected.emplace_back(b, e);
            open = 1;
            ++openCount;
            m_open.push_back(g);
        }
    }
}

bool WzGeHatchLineCutter::cutNextLine(WzGeHatchStrokes& lines, WzArray<WzGeHatchSegment2d>& strokes,
                                      WzArray<WzGeHatchStrokePair>* pairs)
{
    if (m_records.empty()) return false;
    double d;
    if (!m_started)
    {
        m_started = true;
        d = lines.firstLine(m_records.front().s0);
    }
    else
    {
        const double next = lines.nextLine(m_line);
        if (!(next > m_line)) return false; // no more lines (or a family that stands still)
        d = next;
    }
    for (;;)
    {
        if (!(d < INFINITY)) return false;
        // A record takes part from its start up to, not at, its end: at a
        // vertex the segment leaving it counts, not the one arriving.
        while (m_next < m_records.size() && m_records[m_next].s0 <= d) m_active.push_back(std::uint32_t(m_next++));
        std::size_t kept = 0;
        for (const std::uint32_t r : m_active)
            if (d < m_records[r].s1) m_active[kept++] = r;
        m_active.resize(kept);
        if (!m_active.empty()) break;
        if (m_next == m_records.size()) return false;
        // Nothing between here and the next start: no line there is cut.
        const double ahead = lines.firstLine(m_records[m_next].s0);
        if (!(ahead > d)) return false;
        d = ahead;
    }
    m_line = d;

    m_entries += m_active.size();
    if (m_entries > m_maxEntries) throw WzError(eHatchTooDense);
    m_crossings.clear();
    for (const std::uint32_t r : m_active)
    {
        const Record& g = m_records[r];
        m_crossings.push_back(Crossing{g.o0 + (d - g.s0) * g.slope, g.slope, r});
    }
    // Bottom to top; segments meeting on the line in the order they take
    // past it.
    std::sort(m_crossings.begin(), m_crossings.end(), [](const Crossing& a, const Crossing& b) {
        if (a.value != b.value) return a.value < b.value;
        if (a.slope != b.slope) return a.slope < b.slope;
        return a.record < b.record;
    });
    selectPairs();
    const double tp = m_pointTol;
    for (const auto& [pa, pb] : m_selected)
    {
        if (++m_lineSteps > kWzGeHatchMaxLineSteps) throw WzError(eHatchTooDense);
        const double lo = m_crossings[pa].value, hi = m_crossings[pb].value;
        if (!(hi > lo && hi - lo > tp)) continue;
        if (++m_strokes > kWzGeHatchMaxStrokes) throw WzError(eHatchTooDense);
        if (m_axis == 0)
            strokes.append(WzGeHatchSegment2d{{d, lo}, {d, hi}});
        else
            strokes.append(WzGeHatchSegment2d{{lo, d}, {hi, d}});
        if (pairs)
            pairs->append(WzGeHatchStrokePair{m_records[m_crossings[pa].record].input,
                                              m_records[m_crossings[pb].record].input});
    }
    // A line that meets segments but no pair still counts as a step.
    if (m_selected.empty() && ++m_lineSteps > kWzGeHatchMaxLineSteps) throw WzError(eHatchTooDense);
    return true;
}
