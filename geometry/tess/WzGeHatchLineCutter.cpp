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
        WzGeHatchAxisSegment a;
        if (!wzGeHatchAlongAxis(segments[i], axis, tp, a)) continue;
        const double slope = (a.o1 - a.o0) / (a.s1 - a.s0);
        if (!std::isfinite(slope)) continue;
        m_records.push_back(Record{a.s0, a.o0, a.s1, slope, edgeIds[i], std::int32_t(i)});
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
        const int kind = wzGeHatchCrossingKind(m_mode, f, false, i, count);
        if (kind < 0) continue;
        const bool exclusion = kind == 1;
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

bool WzGeHatchLineCutter::before(const Crossing& a, const Crossing& b) noexcept
{
    if (a.value != b.value) return a.value < b.value;
    if (a.slope != b.slope) return a.slope < b.slope;
    return a.record < b.record;
}

// Plain loops over the arrays: the sanitized builds run unoptimised, and a
// dense family cuts millions of lines.
bool WzGeHatchLineCutter::cutNextLine(WzGeHatchStrokes& lines, WzArray<WzGeHatchSegment2d>& strokes,
                                      WzArray<WzGeHatchStrokePair>* pairs)
{
    if (m_records.empty()) return false;
    const Record* records = m_records.data();
    const std::size_t recordCount = m_records.size();
    double d;
    if (!m_started)
        d = lines.firstLine(records[0].s0);
    else
    {
        const double next = lines.nextLine(m_line);
        if (!(next > m_line)) return false; // no more lines (or a family that stands still)
        d = next;
    }
    // Before the next start or end the line meets the records of the
    // previous one, and in the same order its pairs are the previous line's.
    bool same = m_started && !m_crossings.empty() && d < m_change;
    while (!same)
    {
        if (!(d < INFINITY)) return false;
        // A record takes part from its start up to, not at, its end: at a
        // vertex the segment leaving it counts, not the one arriving.
        Crossing* c = m_crossings.data();
        const std::size_t n = m_crossings.size();
        std::size_t kept = 0;
        for (std::size_t k = 0; k < n; ++k)
            if (d < records[c[k].record].s1) c[kept++] = c[k];
        m_crossings.resize(kept);
        if (kept) break;
        // Records that started and ended before this line are passed.
        while (m_next < recordCount && records[m_next].s0 <= d && !(d < records[m_next].s1)) ++m_next;
        if (m_next == recordCount) return false;
        if (records[m_next].s0 <= d) break;
        // Nothing between here and the next start: no line there is cut.
        const double ahead = lines.firstLine(records[m_next].s0);
        if (!(ahead > d)) return false;
        d = ahead;
    }
    m_started = true;
    m_line = d;

    // Bottom to top; segments meeting on the line in the order they take
    // past it. The order of the previous line mostly holds (it breaks only
    // where segments cross between the lines); the segments starting since
    // are sorted among themselves and merged in.
    {
        Crossing* c = m_crossings.data();
        const std::size_t n = m_crossings.size();
        bool sorted = true;
        for (std::size_t k = 0; k < n; ++k)
        {
            const Record& g = records[c[k].record];
            c[k].value = g.o0 + (d - g.s0) * g.slope;
            if (k && sorted && before(c[k], c[k - 1])) sorted = false;
        }
        if (!sorted)
        {
            std::sort(m_crossings.begin(), m_crossings.end(), before);
            same = false;
        }
    }
    if (!same)
    {
        const std::size_t held = m_crossings.size();
        for (; m_next < recordCount && records[m_next].s0 <= d; ++m_next)
        {
            const Record& g = records[m_next];
            if (d < g.s1)
                m_crossings.push_back(Crossing{g.o0 + (d - g.s0) * g.slope, g.slope, std::uint32_t(m_next)});
        }
        if (m_crossings.size() > held)
        {
            const auto middle = m_crossings.begin() + std::ptrdiff_t(held);
            std::sort(middle, m_crossings.end(), before);
            std::inplace_merge(m_crossings.begin(), middle, m_crossings.end(), before);
        }
        m_change = m_next < recordCount ? records[m_next].s0 : INFINITY;
        const Crossing* c = m_crossings.data();
        for (std::size_t k = 0, n = m_crossings.size(); k < n; ++k)
            m_change = std::min(m_change, records[c[k].record].s1);
    }
    m_entries += m_crossings.size();
    if (m_entries > m_maxEntries) throw WzError(eHatchTooDense);
    if (!same) selectPairs();
    const double tp = m_pointTol;
    const Crossing* c = m_crossings.data();
    const std::pair<std::uint32_t, std::uint32_t>* selected = m_selected.data();
    const std::size_t pairCount = m_selected.size();
    for (std::size_t k = 0; k < pairCount; ++k)
    {
        const std::uint32_t pa = selected[k].first, pb = selected[k].second;
        if (++m_lineSteps > kWzGeHatchMaxLineSteps) throw WzError(eHatchTooDense);
        const double lo = c[pa].value, hi = c[pb].value;
        if (!(hi > lo && hi - lo > tp)) continue;
        if (++m_strokes > kWzGeHatchMaxStrokes) throw WzError(eHatchTooDense);
        if (m_axis == 0)
            strokes.append(WzGeHatchSegment2d{{d, lo}, {d, hi}});
        else
            strokes.append(WzGeHatchSegment2d{{lo, d}, {hi, d}});
        if (pairs) pairs->append(WzGeHatchStrokePair{records[c[pa].record].input, records[c[pb].record].input});
    }
    // A line that meets segments but no pair still counts as a step.
    if (!pairCount && ++m_lineSteps > kWzGeHatchMaxLineSteps) throw WzError(eHatchTooDense);
    return true;
}
