/*
 * Cuts a family of parallel lines against boundary segments and yields either strokes or a shell
 * of triangles. computeHatchStrokes chooses between two paths: plain strokes go one line at a time
 * through WzGeHatchLineCutter, while the fill and the tolerance-extended strokes run a sweep line
 * that reports its stops to the catcher class. The catcher takes the order of active segments as
 * fixed between two stops, pairs them into inside stretches, and emits strokes or triangles for
 * that band. A last pass over the shell shows the sides that lie on boundary segments the sweep
 * had to drop.
 */
#include "geometry/tess/WzGeHatchStrokes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "geometry/sweep/WzGeSwLnEventCatcher.h"
#include "geometry/sweep/WzGeSweepLine.h"
#include "geometry/sweep/WzGeSweepLineImpl.h"
#include "geometry/tess/WzGeHatchLineCutter.h"
#include "geometry/tess/WzGeHatchWorkLimits.h"
#include "runtime/errors/WzError.h"

WzGeHatchStrokes::~WzGeHatchStrokes() = default;

namespace
{
// The "no more lines" answer. It is not below a finite band end, so the loops in strokeBand stop
// on it without a separate flag.
constexpr double kHatchInf = std::numeric_limits<double>::infinity();
}

// Rounds the line number up, so a line exactly at x is returned itself. With base 0 and step 2.5,
// x = 6 gives k = 3 and 7.5, while x = 5 gives k = 2 and 5.
double WzGeEqualStepHatchStrokes::firstLine(double x)
{
    // The negated comparison also rejects a NaN step. An infinite x passes here and is caught by
    // the test on k.
    if (!(m_step > 0) || !std::isfinite(m_step) || !std::isfinite(m_base) || std::isnan(x)) return kHatchInf;
    double k = std::ceil((x - m_base) / m_step);
    if (!std::isfinite(k)) return kHatchInf;
    double p = m_base + k * m_step;
    // Rounding in the division or the product can land just below x, and one more line number
    // corrects that. If the result is still below, the step is lost in the spacing of doubles and
    // nextLine takes over.
    if (p < x) p = m_base + (k + 1) * m_step;
    return p < x ? nextLine(x) : p;
}

// Floor plus one asks for a line strictly above x: base 0, step 2.5 and x = 5 give k = 3 and 7.5.
// strokeBand relies on this advance to finish its loop.
double WzGeEqualStepHatchStrokes::nextLine(double x)
{
    if (!(m_step > 0) || !std::isfinite(m_step) || !std::isfinite(m_base) || !std::isfinite(x)) return kHatchInf;
    const double k = std::floor((x - m_base) / m_step) + 1;
    if (!std::isfinite(k)) return kHatchInf;
    double p = m_base + k * m_step;
    if (p <= x) p = m_base + (k + 1) * m_step;
    if (p <= x)
    {
        // The step is below the spacing of doubles here: the first numbered
        // line above the next double.
        const double up = std::nextafter(x, kHatchInf);
        p = m_base + std::ceil((up - m_base) / m_step) * m_step;
        // Rounding may swallow the step once more; the next double itself is then the line, so the
        // result still advances.
        if (!(p > x)) p = up;
    }
    return p;
}

// Needs the positions in ascending order. In 1, 4, 4, 9 a call with 4 returns 4.
double WzGeNonEqualStepHatchStrokes::firstLine(double x)
{
    const double* b = m_positions.begin();
    const double* e = m_positions.end();
    const double* it = std::lower_bound(b, e, x);
    return it == e ? kHatchInf : *it;
}

// Steps over all copies of x, so in 1, 4, 4, 9 a call with 4 returns 9 and a repeated position
// gives one line.
double WzGeNonEqualStepHatchStrokes::nextLine(double x)
{
    const double* b = m_positions.begin();
    const double* e = m_positions.end();
    const double* it = std::upper_bound(b, e, x);
    return it == e ? kHatchInf : *it;
}

namespace
{
// Appends to an array that grows by 100 percent when full.
template <class T>
void hatchGrowByDoubling(WzArray<T>& a)
{
    // Copying into a new array and swapping keeps the entries in their order, so vertex indices
    // already stored in faces stay valid.
    WzArray<T> n(a.length() + 16, -100);
    n.append(a);
    a.swap(n);
}
// Gives back the spare room left by the growth; an array whose room equals its length is left
// alone, which spares a copy.
template <class T>
void hatchTrim(WzArray<T>& a)
{
    if (a.physicalLength() == a.length()) return;
    WzArray<T> n(a.length(), -100);
    n.append(a);
    a.swap(n);
}

// Turns the stops of a sweep into bands, each from the previous stop to the present one. It keeps
// references to the caller's arrays, so these must outlive it and keep their order during the run.
// A status entry is an index into the sweep array, and the same index selects the edge id and the
// input segment.
class WzGeSwLnEventCatcherImpl : public WzGeSwLnEventCatcher
{
public:
    WzGeSwLnEventCatcherImpl(WzGeHatchOutput form, const WzArray<WzGeSwLnSegment>& sweep,
                             const std::vector<std::int32_t>& edgeOf, const std::vector<std::int32_t>* inputOf,
                             const WzArray<std::int32_t>& edgeFlags, int mode, WzGeHatchStrokes& lines,
                             WzArray<WzGeHatchSegment2d>& strokes, WzArray<WzGeHatchStrokePair>* pairs,
                             WzGeHatchFillShell* shell, const WzGeTolerance& tol, int axis, bool extend)
        : m_form(form), m_sweep(sweep), m_edgeOf(edgeOf), m_inputOf(inputOf), m_edgeFlags(edgeFlags), m_mode(mode),
          m_lines(lines), m_strokes(strokes), m_pairs(pairs), m_shell(shell), m_tol(tol), m_axis(axis),
          m_extend(extend)
    {
    }

    void processEvent(const WzGePoint2d& point, const WzGeSwLnStatus& status, const WzGeSwLnEvent&) override
    {
        onEvent(point.x, status);
    }

    // The status has to be the one that held before this stop, since it describes the band just
    // ended. Stops at 0, 4, 4 and 10 give the bands 0 to 4, 4 to 4 and 4 to 10; the empty one
    // yields nothing.
    void onEvent(double position, const WzGeSwLnStatus& status)
    {
        if (++m_stops > m_stopBudget) throw WzError(eHatchTooDense);
        if (m_firstEvent)
        {
            // The first stop has no band behind it and only sets the left end of the next one.
            m_firstEvent = false;
            m_previous = position;
            return;
        }
        if (m_form == WzGeHatchOutput::kStrokes)
            strokeBand(m_previous, position, status);
        else
            fillBand(m_previous, position, status);
        m_previous = position;
    }

private:
    // Position across the axis at d, held at the end values outside the segment's span. For a
    // segment from (0, 0) to (10, 5), d = 4 gives 2 and d = 10.3 gives 5. The extended strokes
    // need this, as they ask for values a little past the band.
    double valueAt(std::int32_t s, double d) const
    {
        const WzGeSwLnSegment& g = m_sweep[std::uint32_t(s)];
        if (d > g.x1) return g.y1;
        if (d < g.x0) return g.y0;
        return g.y0 + (d - g.x0) * g.slope;
    }

    std::int32_t flagsOf(std::int32_t s) const
    {
        const std::int32_t id = m_edgeOf[std::size_t(s)];
        // Ids come from the caller, so one outside the flag array throws here instead of reading
        // past its end.
        if (id < 0 || std::uint32_t(id) >= m_edgeFlags.length()) wzThrowArrayError(eInvalidIndex);
        return m_edgeFlags[std::uint32_t(id)];
    }

    // Pairs of sweep segments bounding the inside stretches, in walking order.
    void selectPairs(const WzGeSwLnStatus& status, bool fill)
    {
        m_selected.clear();
        m_excluded.clear();
        const int count = status.length();
        // Counted before the scan, so a long status is refused before any time is spent on it.
        m_bandEntries += std::uint64_t(count);
        if (m_bandEntries > kWzGeHatchMaxBandEntries) throw WzError(eHatchTooDense);
        bool inside = false;
        std::int32_t b = -1;
        for (int i = 0; i < count; ++i)
        {
            const std::int32_t e = status[i];
            const std::int32_t f = flagsOf(e);
            const std::int32_t g = m_edgeOf[std::size_t(e)];
            // Index and count refer to the whole status, passed-over entries included. In mode 0
            // with three unflagged crossings in stroke form, the middle one (3 / 2 = 1) is dropped
            // and the first and third form the pair.
            const int kind = wzGeHatchCrossingKind(m_mode, f, fill, std::size_t(i), std::size_t(count));
            if (kind < 0) continue;
            const bool exclusion = kind == 1;
            if (!exclusion)
            {
                // A boundary met inside an exclusion still flips the parity and moves b; only the
                // output of a pair is held back.
                if (inside && m_excluded.empty()) m_selected.push_back({b, e});
                inside = !inside;
                b = e;
                continue;
            }
            // Exclusions are matched by edge id: the first crossing of an id opens it and the next
            // one closes it. With a boundary at 0, an exclusion at 3 and 6 and the boundary again
            // at 10, the pairs are 0 to 3 and 6 to 10.
            const auto it = std::find(m_excluded.begin(), m_excluded.end(), g);
            if (it != m_excluded.end())
            {
                m_excluded.erase(it);
                // Where exclusions overlap, the stretch resumes only at the crossing that closes
                // the last open one.
                if (m_excluded.empty()) b = e;
            }
            else
            {
                if (m_excluded.empty() && inside) m_selected.push_back({b, e});
                m_excluded.push_back(g);
            }
        }
    }

    void strokeBand(double a, double c, const WzGeSwLnStatus& status)
    {
        // Bands without a line leave before selectPairs, so they cost no scan and nothing from the
        // entry budget.
        const double first = m_lines.firstLine(a);
        if (!(first < c)) return;
        selectPairs(status, false);
        const double tp = m_tol.pointValue;
        // Without the extension the band is half open: a line exactly at c is left to the band
        // that starts there.
        const double limit = m_extend ? c + tp : c;
        for (const auto& [pa, pb] : m_selected)
        {
            // Runs through all lines for one pair before the next pair, so strokes within a band
            // are grouped by pair and not by line.
            for (double d = first; d < limit;)
            {
                if (++m_lineSteps > kWzGeHatchMaxLineSteps) throw WzError(eHatchTooDense);
                const double lo = valueAt(pa, d), hi = valueAt(pb, d);
                // Drops stretches no longer than the tolerance, and those where the two segments
                // have changed order.
                if (hi > lo && hi - lo > tp)
                {
                    if (m_strokes.length() >= kWzGeHatchMaxStrokes) throw WzError(eHatchTooDense);
                    if (m_axis == 0)
                        m_strokes.append(WzGeHatchSegment2d{{d, lo}, {d, hi}});
                    else
                        m_strokes.append(WzGeHatchSegment2d{{lo, d}, {hi, d}});
                    // Appended in step with the strokes, so pair k describes stroke k. The sweep
                    // index is translated back because dropped segments make it differ from the
                    // input index.
                    if (m_pairs)
                        m_pairs->append(WzGeHatchStrokePair{(*m_inputOf)[std::size_t(pa)], (*m_inputOf)[std::size_t(pb)]});
                }
                const double next = m_lines.nextLine(d);
                if (!(next > d)) break; // no more lines (or a family that stands still)
                d = next;
            }
        }
    }

    WzGePoint3d shellPoint(double s, double o) const
    {
        return m_axis == 0 ? WzGePoint3d(s, o, 0) : WzGePoint3d(o, s, 0);
    }

    // Each pair bounds a trapezoid between a and c, written as two triangles, or as one when a
    // side shrinks to a point. With a = 0, c = 4, a lower edge at 0 and an upper edge rising from
    // 2 to 3, the triangles are (0,0) (0,2) (4,0) and (4,0) (0,2) (4,3).
    void fillBand(double a, double c, const WzGeSwLnStatus& status)
    {
        const double tp = m_tol.pointValue;
        if (a >= c - tp || !m_shell) return;
        selectPairs(status, true);
        WzGeHatchFillShell& sh = *m_shell;
        for (const auto& [pa, pb] : m_selected)
        {
            const double ya0 = valueAt(pa, a), yb0 = valueAt(pb, a);
            const double ya1 = valueAt(pa, c), yb1 = valueAt(pb, c);
            const bool leftFlat = std::fabs(ya0 - yb0) <= tp;
            const bool rightFlat = std::fabs(ya1 - yb1) <= tp;
            if (!(ya0 < yb0 || ya1 < yb1)) continue;
            // A triangle takes four entries in faces, hence the factor. Entries the shell held
            // before the call count too.
            if (sh.faces.length() >= 4 * kWzGeHatchMaxStrokes) throw WzError(eHatchTooDense);
            // Indices start from the present length, since the shell may already hold data. On a
            // flat side one vertex stands for both ends, so l1 equals l0 or r1 equals r0.
            const std::int32_t l0 = std::int32_t(sh.vertices.length());
            sh.vertices.append(shellPoint(a, ya0));
            std::int32_t l1 = l0;
            if (!leftFlat)
            {
                l1 = std::int32_t(sh.vertices.length());
                sh.vertices.append(shellPoint(a, yb0));
            }
            const std::int32_t r0 = std::int32_t(sh.vertices.length());
            sh.vertices.append(shellPoint(c, ya1));
            std::int32_t r1 = r0;
            if (!rightFlat)
            {
                r1 = std::int32_t(sh.vertices.length());
                sh.vertices.append(shellPoint(c, yb1));
            }
            if (!leftFlat)
            {
                for (std::int32_t v : {3, l0, l1, r0}) sh.faces.append(v);
                // Flags follow the edges l0-l1, l1-r0 and r0-l0. The left side is hidden as a cut
                // between bands; the diagonal shows only when the right side is flat, because it
                // is then the upper boundary.
                for (std::uint8_t v : {std::uint8_t(0), std::uint8_t(rightFlat ? 1 : 0), std::uint8_t(1)})
                    sh.edgeVisibility.append(v);
            }
            if (!rightFlat)
            {
                for (std::int32_t v : {3, r0, l1, r1}) sh.faces.append(v);
                // Same order for r0-l1, l1-r1 and r1-r0. When the left side is flat, r0-l1 is the
                // lower boundary and is shown.
                for (std::uint8_t v : {std::uint8_t(leftFlat ? 1 : 0), std::uint8_t(1), std::uint8_t(0)})
                    sh.edgeVisibility.append(v);
            }
        }
    }

    struct Pair
    {
        std::int32_t a;
        std::int32_t b;
    };

    bool m_firstEvent = true;
    WzGeHatchOutput m_form;
    // Must stay declared before m_stopBudget, whose initialiser reads this array's length; members
    // are initialised in declaration order.
    const WzArray<WzGeSwLnSegment>& m_sweep;
    const std::vector<std::int32_t>& m_edgeOf;
    // Null unless stroke pairs were asked for; strokeBand reads it only when m_pairs is set.
    const std::vector<std::int32_t>* m_inputOf;
    const WzArray<std::int32_t>& m_edgeFlags;
    double m_previous = 0;
    int m_mode;
    WzGeHatchStrokes& m_lines;
    WzArray<WzGeHatchSegment2d>& m_strokes;
    WzArray<WzGeHatchStrokePair>* m_pairs;
    WzGeHatchFillShell* m_shell;
    WzGeTolerance m_tol;
    int m_axis;
    bool m_extend;
    // The counters run over the whole call and are not reset between bands.
    std::uint64_t m_lineSteps = 0;
    std::uint64_t m_bandEntries = 0;
    std::uint64_t m_stops = 0;
    // Every start and end, and the crossings the budget allows.
    std::uint64_t m_stopBudget = 2 * std::uint64_t(m_sweep.length()) + wzGeHatchWorkLimits().crossings;
    // Refilled by selectPairs for each band it handles; kept as a member to reuse its memory.
    std::vector<Pair> m_selected;
    std::vector<std::int32_t> m_excluded;
};

// Boundary segments parallel to the lines take no part in the sweep; where
// they lie on a side of a triangle between bands, that side is shown.
void completeVisibility(WzGeHatchFillShell& shell, const WzArray<WzGeHatchSegment2d>& segments,
                        const WzGeTolerance& tol, int axis)
{
    const double tp = tol.pointValue, tv = tol.vectorValue;
    // Coordinates along the sweep axis (s) and across it (o).
    auto sOf = [axis](const WzGePoint2d& p) { return axis == 0 ? p.x : p.y; };
    auto oOf = [axis](const WzGePoint2d& p) { return axis == 0 ? p.y : p.x; };
    // The used flag lets a boundary segment show at most one triangle side, so two equal segments
    // can show two.
    struct Par
    {
        WzGePoint2d a, b;
        bool used;
    };
    std::vector<Par> par;
    for (const auto& s : segments)
        if (std::fabs(sOf(s.end) - sOf(s.start)) < tp && std::fabs(oOf(s.end) - oOf(s.start)) > tv)
            par.push_back({s.start, s.end, false});
    if (par.empty()) return;
    double lo = INFINITY, hi = -INFINITY;
    for (const Par& p : par)
    {
        lo = std::min({lo, sOf(p.a), sOf(p.b)});
        hi = std::max({hi, sOf(p.a), sOf(p.b)});
    }
    // One bucket for every 50 segments, between 1 and 100: 400 segments give 8.
    std::size_t nb = std::clamp<std::size_t>(par.size() / 50, 1, 100);
    double width = (hi - lo) / double(nb);
    // Segments all at nearly the same s would make the width zero or tiny; a single bucket with a
    // positive width keeps the division in bucketOf valid.
    if (!(width >= 1e-4))
    {
        nb = 1;
        width = std::max(hi - lo, 1e-4);
    }
    // Clamps before the cast, as a triangle side may lie outside lo to hi and a negative double
    // must not become an unsigned index. With lo = 2, width 1 and 8 buckets, 5.5 falls in bucket 3
    // and 10 in the last one, 7.
    auto bucketOf = [&](double s) {
        const double k = std::floor((s - lo) / width);
        return std::size_t(std::clamp(k, 0.0, double(nb - 1)));
    };
    std::vector<std::vector<std::size_t>> buckets(nb);
    for (std::size_t i = 0; i < par.size(); ++i)
    {
        const double s0 = std::min(sOf(par[i].a), sOf(par[i].b)), s1 = std::max(sOf(par[i].a), sOf(par[i].b));
        // A slightly slanted segment can touch more than one bucket and is then listed in each.
        for (std::size_t k = bucketOf(s0); k <= bucketOf(s1); ++k) buckets[k].push_back(i);
    }
    auto same = [tp](const WzGePoint2d& p, const WzGePoint3d& q) {
        return std::fabs(p.x - q.x) <= tp && std::fabs(p.y - q.y) <= tp;
    };
    const std::uint32_t nf = shell.faces.length();
    // Runs over the edges of all faces in step with f: a triangle moves f by 4 and vis by 3.
    std::uint32_t vis = 0;
    for (std::uint32_t f = 0; f < nf;)
    {
        const std::int32_t raw = shell.faces[f];
        // Faces may hold earlier records with a negative count; widening before the negation keeps
        // the smallest 32-bit value from overflowing.
        const std::uint32_t n = std::uint32_t(raw < 0 ? -std::int64_t(raw) : raw);
        if (f + 1 + std::uint64_t(n) > nf) break;
        for (std::uint32_t k = 0; k < n && vis < shell.edgeVisibility.length(); ++k, ++vis)
        {
            // Only hidden sides look for a match. The loop header still advances vis on each
            // continue, which keeps flags and edges aligned.
            if (shell.edgeVisibility[vis]) continue;
            const std::int32_t ia = shell.faces[f + 1 + k], ib = shell.faces[f + 1 + (k + 1) % n];
            if (ia < 0 || ib < 0 || std::uint32_t(ia) >= shell.vertices.length() ||
                std::uint32_t(ib) >= shell.vertices.length())
                continue;
            const WzGePoint3d& pa = shell.vertices[std::uint32_t(ia)];
            const WzGePoint3d& pb = shell.vertices[std::uint32_t(ib)];
            const WzGePoint2d a2(pa.x, pa.y), b2(pb.x, pb.y);
            if (!(std::fabs(sOf(b2) - sOf(a2)) < tp && std::fabs(oOf(b2) - oOf(a2)) > tv)) continue;
            const double s0 = std::min(sOf(a2), sOf(b2)), s1 = std::max(sOf(a2), sOf(b2));
            bool found = false;
            for (std::size_t bk = bucketOf(s0); bk <= bucketOf(s1) && !found; ++bk)
                for (std::size_t i : buckets[bk])
                {
                    Par& p = par[i];
                    if (p.used) continue;
                    // The boundary may run against the direction of the triangle side, so both
                    // orders are tried.
                    if ((same(p.a, pa) && same(p.b, pb)) || (same(p.a, pb) && same(p.b, pa)))
                    {
                        p.used = true;
                        shell.edgeVisibility[vis] = 1;
                        found = true;
                        break;
                    }
                }
        }
        f += 1 + n;
    }
}
} // namespace

void computeHatchStrokes(const WzArray<WzGeHatchSegment2d>& segments, const WzArray<std::int32_t>& edgeIds,
                         const WzArray<std::int32_t>& edgeFlags, WzGeHatchStrokes& lines, int selectionMode,
                         WzGeHatchOutput form, WzArray<WzGeHatchSegment2d>& strokes, const WzGeTolerance& tol,
                         WzArray<WzGeHatchStrokePair>* strokePairs, WzGeHatchFillShell* fillShell, int axis,
                         bool extendByTolerance)
{
    // Cleared ahead of the id check, so a throw from it leaves no old strokes behind.
    strokes.clear();
    if (strokePairs) strokePairs->clear();
    if (edgeIds.length() < segments.length()) wzThrowArrayError(eInvalidIndex);
    if (form == WzGeHatchOutput::kStrokes && !extendByTolerance)
    {
        // Line by line: each line costs the segments it meets, however many
        // loops the status of a band sweep would hold.
        WzGeHatchLineCutter cutter(segments, edgeIds, edgeFlags, selectionMode, tol, axis);
        while (cutter.cutNextLine(lines, strokes, strokePairs))
        {
        }
        return;
    }
    const double tp = tol.pointValue;
    WzArray<WzGeSwLnSegment> sweep;
    sweep.reserve(segments.length());
    std::vector<std::int32_t> edgeOf, inputOf;
    edgeOf.reserve(segments.length());
    if (strokePairs) inputOf.reserve(segments.length());
    for (std::uint32_t i = 0; i < segments.length(); ++i)
    {
        WzGeHatchAxisSegment a;
        // A dropped segment adds to none of the three arrays, which keeps their indices equal.
        if (!wzGeHatchAlongAxis(segments[i], axis, tp, a)) continue;
        const double slope = (a.o1 - a.o0) / (a.s1 - a.s0);
        sweep.append({a.s0, a.o0, a.s1, a.o1, std::isfinite(slope) ? slope : kWzGeSwLnVerticalSlope});
        edgeOf.push_back(edgeIds[i]);
        if (strokePairs) inputOf.push_back(std::int32_t(i));
    }
    // A fill without a shell to write to still runs the sweep but emits nothing.
    WzGeHatchFillShell* shell = form == WzGeHatchOutput::kFillShell ? fillShell : nullptr;
    if (shell)
    {
        hatchGrowByDoubling(shell->vertices);
        hatchGrowByDoubling(shell->faces);
        hatchGrowByDoubling(shell->edgeVisibility);
    }
    // Built only once sweep is complete, because the stop budget is taken from its length.
    WzGeSwLnEventCatcherImpl catcher(form, sweep, edgeOf, strokePairs ? &inputOf : nullptr, edgeFlags, selectionMode,
                                     lines, strokes, strokePairs, shell, tol, axis,
                                     extendByTolerance);
    // The throw skips the trimming below, so the shell then keeps the triangles added so far.
    if (!runSweepLine(catcher, sweep, tol, wzGeHatchWorkLimits().sweep)) throw WzError(eHatchTooDense);
    if (shell)
    {
        hatchTrim(shell->vertices);
        hatchTrim(shell->faces);
        hatchTrim(shell->edgeVisibility);
        // Comes after the sweep because it matches against finished triangles.
        completeVisibility(*shell, segments, tol, axis);
    }
}

void computeHatchStrokesX(const WzArray<WzGeHatchSegment2d>& segments, const WzArray<std::int32_t>& edgeIds,
                          const WzArray<std::int32_t>& edgeFlags, WzGeHatchStrokes& lines, int selectionMode,
                          WzGeHatchOutput form, WzArray<WzGeHatchSegment2d>& strokes, const WzGeTolerance& tol,
                          WzArray<WzGeHatchStrokePair>* strokePairs, WzGeHatchFillShell* fillShell)
{
    // Asking for pairs also moves the stroke form from the line cutter to the band sweep, so
    // strokes then come band by band instead of in line order.
    computeHatchStrokes(segments, edgeIds, edgeFlags, lines, selectionMode, form, strokes, tol, strokePairs, fillShell,
                        0, form == WzGeHatchOutput::kStrokes && strokePairs);
}

void computeHatchStrokesY(const WzArray<WzGeHatchSegment2d>& segments, const WzArray<std::int32_t>& edgeIds,
                          const WzArray<std::int32_t>& edgeFlags, WzGeHatchStrokes& lines, int selectionMode,
                          WzGeHatchOutput form, WzArray<WzGeHatchSegment2d>& strokes, const WzGeTolerance& tol,
                          WzArray<WzGeHatchStrokePair>* strokePairs, WzGeHatchFillShell* fillShell)
{
    computeHatchStrokes(segments, edgeIds, edgeFlags, lines, selectionMode, form, strokes, tol, strokePairs, fillShell,
                        1, form == WzGeHatchOutput::kStrokes && strokePairs);
}
