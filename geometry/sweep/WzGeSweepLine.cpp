#include "geometry/sweep/WzGeSweepLine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include "geometry/sweep/WzGeSwLnEventCatcher.h"
#include "geometry/sweep/WzGeSweepLineImpl.h"

namespace
{
using Kind = WzGeSwLnEvent::Kind;
using Index = std::int32_t;

bool takesPart(const WzGeSwLnSegment& s)
{
    return std::isfinite(s.x0) && std::isfinite(s.y0) && std::isfinite(s.x1) && std::isfinite(s.y1) &&
           std::isfinite(s.slope) && s.slope != kWzGeSwLnVerticalSlope && s.x0 < s.x1;
}

// Inside a segment's coordinate range by more than the margin at both ends; a
// range of one value takes that value alone.
bool insideRange(double v, double e0, double e1, double margin)
{
    const double lo = std::min(e0, e1);
    const double hi = std::max(e0, e1);
    if (lo == hi)
        return v == lo;
    return v > lo + margin && v < hi - margin;
}

// A bound on the rounding of two heights at px (the event point itself may be a
// computed crossing, off by the rounding of its coordinates).
double roundingOfHeights(const WzGeSwLnSegment& a, const WzGeSwLnSegment& b, double px)
{
    const double ax = std::fabs(px) + std::fabs(a.x0);
    const double bx = std::fabs(px) + std::fabs(b.x0);
    return 32.0 * std::numeric_limits<double>::epsilon() *
           (std::fabs(a.y0) + std::fabs(a.slope) * ax + std::fabs(b.y0) + std::fabs(b.slope) * bx);
}

// Two end points within 1e-15 of each other (the squared distance cannot
// overflow into a false "equal", and underflows only for points that are).
bool sameEnd(double xa, double ya, double xb, double yb)
{
    const double dx = xa - xb;
    const double dy = ya - yb;
    return dx * dx + dy * dy <= 1e-30;
}

// The queue is ordered exactly (a strict weak order, unlike the toleranced event
// order); points the event order calls equal are merged when they are added.
struct ExactPointLess
{
    bool operator()(const WzGePoint2d& a, const WzGePoint2d& b) const noexcept
    {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    }
};
using Queue = std::map<WzGePoint2d, WzGeSwLnEvent, ExactPointLess>;

// The steps one look-up in the event queue counts.
constexpr std::uint64_t kQueueSearchSteps = 16;

// Unwinds a run whose budget is spent.
struct SweepBudgetSpent
{
};

class SweepRun
{
public:
    SweepRun(WzGeSwLnEventCatcher& catcher, WzGeSwLnSegment* segments, Index count, const WzGeTolerance& tol,
             const WzGeSwLnLimits& limits)
        : m_catcher(catcher), m_seg(segments), m_count(count), m_vectorTol(tol.vectorValue),
          m_pointTol(tol.pointValue), m_eventTol(tol.pointValue / 10.0), m_limits(limits),
          m_st(m_status.entries())
    {
    }

    bool run();

private:
    // --- status order -------------------------------------------------------
    double heightAt(const WzGeSwLnSegment& s, double px) const
    {
        if (px > s.x1)
            return s.y1;
        if (px < s.x0)
            return s.y0;
        return s.y0 + (px - s.x0) * s.slope;
    }
    bool less(Index ia, Index ib);
    bool level(Index a, Index b) { return !less(a, b) && !less(b, a); }
    std::size_t lowerBound(Index s);
    // First entry of seq that s orders before.
    std::size_t upperBound(const std::vector<Index>& seq, Index s);
    std::size_t insert(Index s);
    std::size_t runFirst(std::size_t i);
    std::size_t runLast(std::size_t i);
    bool repairOrder();
    std::ptrdiff_t scanFor(Index s) const;
    std::ptrdiff_t findSegment(Index s, bool collecting);
    std::ptrdiff_t searchLevel(Index s);

    // --- queue ----------------------------------------------------------------
    Queue::iterator findEvent(const WzGePoint2d& p, double* nearAbscissa = nullptr);
    Queue::iterator addEntry(const WzGePoint2d& p, Kind kind, Index s, Index partner = -1);
    Queue::iterator addCrossing(const WzGeSwLnCrossing& c);
    void countEvent();
    void buildQueue();
    void thinDuplicates();
    void snapAbscissae();
    void dropUnpairedSegments();

    // --- events ---------------------------------------------------------------
    void spendSteps(std::uint64_t n)
    {
        m_steps += n;
        if (m_steps > m_stepBudget)
            throw SweepBudgetSpent();
    }
    void test(Index lower, Index upper, bool afterEventOnly);
    bool properlyCross(Index a, Index b);
    bool collinear(Index a, Index b) const;
    void applySingle(const WzGeSwLnEvent& e);
    void applySet(const WzGeSwLnEvent& e);
    void registerCrossings();

    WzGeSwLnEventCatcher& m_catcher;
    WzGeSwLnSegment* m_seg;
    Index m_count;
    double m_vectorTol;
    double m_pointTol;
    double m_eventTol;
    WzGeSwLnLimits m_limits;

    Queue m_queue;
    WzGeSwLnStatus m_status;
    std::vector<Index>& m_st;
    WzGePoint2d m_point;
    int m_passed = 0;
    std::vector<WzGeSwLnCrossing> m_crossings;
    std::uint64_t m_steps = 0;
    std::uint64_t m_stepBudget = 0;
    std::uint64_t m_events = 0;
    std::uint64_t m_moves = 0; // repairs that moved entries
    std::vector<Index> m_kept;
    std::vector<Index> m_taken;
    std::vector<char> m_marked;
    std::vector<char> m_entryFound;
};

bool SweepRun::less(Index ia, Index ib)
{
    ++m_steps;
    const WzGeSwLnSegment& a = m_seg[ia];
    const WzGeSwLnSegment& b = m_seg[ib];
    const double px = m_point.x;
    const double py = m_point.y;
    const double ya = heightAt(a, px);
    const double yb = heightAt(b, px);

    // Segments sharing an end point close to the sweep line are told apart by a
    // finer height test.
    double yTol = m_pointTol;
    bool hasTest = false;
    double testValue = 0.0;
    if (sameEnd(a.x0, a.y0, b.x0, b.y0) && a.x0 != px)
    {
        hasTest = true;
        testValue = a.x0;
    }
    else if (sameEnd(a.x1, a.y1, b.x1, b.y1) && a.x1 != px)
    {
        hasTest = true;
        testValue = a.x1;
    }
    if (hasTest && std::fabs(testValue - px) < 1e-5)
        yTol *= 0.25;
    // Far from the origin a point value below the rounding of the heights
    // would order segments that meet at an event by that rounding alone.
    yTol = std::max(yTol, roundingOfHeights(a, b, px));

    if (yb - ya > yTol)
        return true;
    if (ya - yb > yTol)
        return false;
    // Level in height: the slopes decide, by the order before the meeting point
    // when it still lies ahead (above the event point) and after it otherwise.
    bool before;
    if (ya - py > yTol && yb - py > yTol)
        before = true;
    else if (py - ya > yTol && py - yb > yTol)
        before = false;
    else
        before = m_passed == 0;
    return before ? a.slope - b.slope > m_vectorTol : b.slope - a.slope > m_vectorTol;
}

// Binary searches over the sequence; they stay in bounds whatever the
// comparator answers.
std::size_t SweepRun::lowerBound(Index s)
{
    std::size_t lo = 0;
    std::size_t hi = m_st.size();
    while (lo < hi)
    {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (less(m_st[mid], s))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

std::size_t SweepRun::upperBound(const std::vector<Index>& seq, Index s)
{
    std::size_t lo = 0;
    std::size_t hi = seq.size();
    while (lo < hi)
    {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (less(s, seq[mid]))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

std::size_t SweepRun::insert(Index s)
{
    const std::size_t pos = upperBound(m_st, s);
    m_st.insert(m_st.begin() + static_cast<std::ptrdiff_t>(pos), s);
    return pos;
}

std::size_t SweepRun::runFirst(std::size_t i)
{
    while (i > 0 && level(m_st[i - 1], m_st[i]))
        --i;
    return i;
}

std::size_t SweepRun::runLast(std::size_t i)
{
    while (i + 1 < m_st.size() && level(m_st[i], m_st[i + 1]))
        ++i;
    return i;
}

bool SweepRun::repairOrder()
{
    if (m_st.size() < 2)
        return false;
    m_kept.clear();
    m_taken.clear();
    m_kept.push_back(m_st[0]);
    for (std::size_t i = 1; i < m_st.size(); ++i)
    {
        const Index e = m_st[i];
        if (less(e, m_kept.back()) && !less(m_kept.back(), e))
        {
            // Kept in status order among the taken ones (level ones all stay).
            m_taken.insert(m_taken.begin() + static_cast<std::ptrdiff_t>(upperBound(m_taken, e)), e);
        }
        else
            m_kept.push_back(e);
    }
    if (m_taken.empty())
        return false;
    m_st.swap(m_kept);
    for (const Index e : m_taken)
        insert(e);
    ++m_moves;
    return true;
}

std::ptrdiff_t SweepRun::scanFor(Index s) const
{
    const auto it = std::find(m_st.begin(), m_st.end(), s);
    return it == m_st.end() ? -1 : it - m_st.begin();
}

std::ptrdiff_t SweepRun::searchLevel(Index s)
{
    for (std::size_t i = lowerBound(s); i < m_st.size() && !less(s, m_st[i]); ++i)
        if (m_st[i] == s)
            return static_cast<std::ptrdiff_t>(i);
    return -1;
}

std::ptrdiff_t SweepRun::findSegment(Index s, bool collecting)
{
    std::ptrdiff_t i = searchLevel(s);
    if (i >= 0)
        return i;
    if (collecting)
        m_passed = 1;
    else
        repairOrder();
    i = searchLevel(s);
    if (i >= 0)
        return i;
    m_steps += m_st.size();
    return scanFor(s);
}

// --- queue --------------------------------------------------------------------

// nearAbscissa, when given, receives the abscissa of the queue nearest to p.x
// within the event tolerance (p.x itself when there is none).
Queue::iterator SweepRun::findEvent(const WzGePoint2d& p, double* nearAbscissa)
{
    if (nearAbscissa)
        *nearAbscissa = p.x;
    double nearest = std::numeric_limits<double>::infinity();
    if (!(m_eventTol > 0.0))
        return m_queue.find(p);
    // Points within the event tolerance in x (strictly) and in y: each distinct
    // abscissa of that slab is looked at once, by its keys near p.y.
    static constexpr double kInf = std::numeric_limits<double>::infinity();
    // Bounds by differences: far from the origin p.x + tolerance rounds to p.x.
    auto it = m_queue.lower_bound(WzGePoint2d(p.x - m_eventTol, -kInf));
    while (it != m_queue.end() && it->first.x - p.x < m_eventTol)
    {
        const double x = it->first.x;
        if (std::fabs(x - p.x) < m_eventTol)
        {
            if (nearAbscissa && std::fabs(x - p.x) < nearest)
            {
                nearest = std::fabs(x - p.x);
                *nearAbscissa = x;
            }
            const auto jt =
                it->first.y >= p.y - m_eventTol ? it : m_queue.lower_bound(WzGePoint2d(x, p.y - m_eventTol));
            if (jt != m_queue.end() && jt->first.x == x && jt->first.y - p.y <= m_eventTol)
                return jt;
        }
        const auto next = std::next(it);
        it = next != m_queue.end() && next->first.x == x ? m_queue.upper_bound(WzGePoint2d(x, kInf)) : next;
        // A search of the queue costs what a walk over a few dozen status
        // entries does.
        m_steps += kQueueSearchSteps;
    }
    return m_queue.end();
}

void SweepRun::countEvent()
{
    if (++m_events > m_limits.maxEvents)
        throw SweepBudgetSpent();
}

Queue::iterator SweepRun::addEntry(const WzGePoint2d& p, Kind kind, Index s, Index partner)
{
    auto it = findEvent(p);
    if (it != m_queue.end())
    {
        it->second.add(kind, s, partner);
        return it;
    }
    // A key the look-up missed still receives the entry.
    const auto [at, added] = m_queue.try_emplace(p, kind, s, partner);
    if (!added)
        at->second.add(kind, s, partner);
    return at;
}

// A crossing that merges with no event but lies within the event tolerance of
// an abscissa of the queue takes that abscissa, so that the events there are
// processed by height as the event order asks (computed crossings land a few
// ulps off the abscissa of an end or of another crossing).
Queue::iterator SweepRun::addCrossing(const WzGeSwLnCrossing& c)
{
    double x = c.x;
    const auto it = findEvent(WzGePoint2d(c.x, c.y), &x);
    if (it != m_queue.end())
    {
        it->second.add(WzGeSwLnEvent::kCrossing, c.lower, c.upper);
        return it;
    }
    return addEntry(WzGePoint2d(x, c.y), WzGeSwLnEvent::kCrossing, c.lower, c.upper);
}

void SweepRun::buildQueue()
{
    for (Index i = 0; i < m_count; ++i)
    {
        const WzGeSwLnSegment& s = m_seg[i];
        if (!takesPart(s))
            continue;
        countEvent();
        countEvent();
        addEntry(WzGePoint2d(s.x0, s.y0), WzGeSwLnEvent::kSegmentStart, i);
        addEntry(WzGePoint2d(s.x1, s.y1), WzGeSwLnEvent::kSegmentEnd, i);
        spendSteps(2);
    }
}

// Many identical segments starting at one point cancel in pairs: of each group
// ending at one point too, one is kept (odd count) or two (even count).
void SweepRun::thinDuplicates()
{
    std::vector<Index> starts;
    for (auto& [point, event] : m_queue)
    {
        const int n = event.numEntries();
        if (n <= 10)
            continue;
        starts.clear();
        for (int k = 0; k < n; ++k)
        {
            const WzGeSwLnEvent::Entry e = event.entryAt(k);
            if (e.kind == WzGeSwLnEvent::kSegmentStart)
                starts.push_back(e.segment);
        }
        std::sort(starts.begin(), starts.end(), [this](Index a, Index b) {
            const WzGeSwLnSegment& sa = m_seg[a];
            const WzGeSwLnSegment& sb = m_seg[b];
            if (sa.x1 != sb.x1)
                return sa.x1 < sb.x1;
            if (sa.y1 != sb.y1)
                return sa.y1 < sb.y1;
            return a < b;
        });
        std::size_t first = 0;
        while (first < starts.size())
        {
            const WzGeSwLnSegment& head = m_seg[starts[first]];
            std::size_t last = first + 1;
            while (last < starts.size() && std::fabs(m_seg[starts[last]].x1 - head.x1) < m_eventTol &&
                   std::fabs(m_seg[starts[last]].y1 - head.y1) <= m_eventTol)
                ++last;
            const std::size_t groupSize = last - first;
            if (groupSize > 2)
            {
                std::sort(starts.begin() + static_cast<std::ptrdiff_t>(first),
                          starts.begin() + static_cast<std::ptrdiff_t>(last));
                const std::size_t keep = groupSize % 2 ? 1 : 2;
                for (std::size_t k = first + keep; k < last; ++k)
                    event.removeStart(starts[k]);
            }
            first = last;
        }
        m_steps += starts.size();
    }
}

// Events whose abscissa lies within the event tolerance of the (snapped)
// abscissa before them take it, and so do the records ending there.
void SweepRun::snapAbscissae()
{
    if (m_queue.size() < 2)
        return;
    bool moved = false;
    auto it = m_queue.begin();
    double previous = it->first.x;
    std::vector<std::pair<WzGePoint2d, Queue::iterator>> keys;
    keys.reserve(m_queue.size());
    keys.emplace_back(it->first, it);
    for (++it; it != m_queue.end(); ++it)
    {
        double x = it->first.x;
        if (x != previous && std::fabs(x - previous) <= m_eventTol)
        {
            x = previous;
            moved = true;
            const WzGeSwLnEvent& e = it->second;
            for (int k = 0; k < e.numEntries(); ++k)
            {
                const WzGeSwLnEvent::Entry entry = e.entryAt(k);
                WzGeSwLnSegment& s = m_seg[entry.segment];
                (entry.kind == WzGeSwLnEvent::kSegmentStart ? s.x0 : s.x1) = x;
            }
        }
        keys.emplace_back(WzGePoint2d(x, it->first.y), it);
        previous = x;
    }
    if (!moved)
        return;
    // Rebuilt under the snapped keys; events that now share a key merge.
    Queue snapped;
    for (auto& [key, from] : keys)
    {
        auto found = snapped.find(key);
        if (found == snapped.end())
        {
            snapped.emplace(key, std::move(from->second));
            continue;
        }
        const WzGeSwLnEvent& e = from->second;
        if (e.isSingle())
            found->second.add(e.kind(), e.segment(), e.partner());
        else
            for (int k = 0; k < e.numEntries(); ++k)
                found->second.add(e.entryAt(k).kind, e.entryAt(k).segment);
    }
    m_queue.swap(snapped);
}

// A segment must start before it ends: one whose ends fell on one event point,
// or whose end comes first, would stay in the status for good. It takes no part.
void SweepRun::dropUnpairedSegments()
{
    enum : char { kNone, kStarted, kEnded, kEndOnly, kDropped };
    std::vector<char> state(static_cast<std::size_t>(m_count), kNone);
    bool anyDropped = false;
    for (const auto& [point, event] : m_queue)
        for (int k = 0; k < event.numEntries(); ++k)
        {
            const WzGeSwLnEvent::Entry e = event.entryAt(k);
            char& st = state[static_cast<std::size_t>(e.segment)];
            if (e.kind == WzGeSwLnEvent::kSegmentStart)
            {
                if (st == kNone)
                    st = kStarted;
                else
                {
                    st = kDropped;
                    anyDropped = true;
                }
            }
            else if (e.kind == WzGeSwLnEvent::kSegmentEnd)
            {
                if (st == kStarted)
                    st = kEnded;
                else if (st == kNone)
                    st = kEndOnly;
            }
        }
    for (char& st : state)
        if (st == kStarted)
        {
            st = kDropped;
            anyDropped = true;
        }
    if (!anyDropped)
        return;
    for (auto it = m_queue.begin(); it != m_queue.end();)
    {
        WzGeSwLnEvent& e = it->second;
        for (int k = e.numEntries() - 1; k >= 0; --k)
        {
            const WzGeSwLnEvent::Entry entry = e.entryAt(k);
            if (entry.kind == WzGeSwLnEvent::kSegmentStart &&
                state[static_cast<std::size_t>(entry.segment)] == kDropped)
                e.removeStart(entry.segment);
        }
        it = e.numEntries() == 0 ? m_queue.erase(it) : std::next(it);
    }
}

// --- events ---------------------------------------------------------------------

void SweepRun::test(Index lower, Index upper, bool afterEventOnly)
{
    if (lower == upper)
        return;
    spendSteps(1);
    WzGePoint2d x;
    if (!intersectSegments(m_seg[lower], m_seg[upper], WzGeTolerance(m_vectorTol, m_pointTol), x))
        return;
    if (afterEventOnly)
    {
        const double dx = x.x - m_point.x;
        if (!(dx > m_pointTol || (std::fabs(dx) < m_pointTol && x.y - m_point.y > m_pointTol)))
            return;
    }
    // Counted when found: the list of one event must not outgrow the limit.
    countEvent();
    m_crossings.push_back(WzGeSwLnCrossing{lower, upper, x.x, x.y});
}

bool SweepRun::properlyCross(Index a, Index b)
{
    if (a == b)
        return false;
    spendSteps(1);
    WzGePoint2d x;
    return intersectSegments(m_seg[a], m_seg[b], WzGeTolerance(m_vectorTol, m_pointTol), x);
}

bool SweepRun::collinear(Index ia, Index ib) const
{
    const WzGeSwLnSegment& a = m_seg[ia];
    const WzGeSwLnSegment& b = m_seg[ib];
    return std::fabs(a.slope - b.slope) <= m_vectorTol &&
           std::fabs((a.y0 - a.slope * a.x0) - (b.y0 - b.slope * b.x0)) <= m_vectorTol;
}

void SweepRun::applySingle(const WzGeSwLnEvent& e)
{
    const Index s = e.segment();
    switch (e.kind())
    {
    case WzGeSwLnEvent::kSegmentStart:
    {
        m_passed = 1;
        const std::size_t pos = insert(s);
        std::size_t j = pos + 1;
        if (j < m_st.size())
        {
            test(s, m_st[j], false);
            while (j + 1 < m_st.size() && level(m_st[j], m_st[j + 1]))
                test(s, m_st[++j], false);
        }
        if (pos > 0)
        {
            j = pos - 1;
            test(m_st[j], s, false);
            while (j > 0 && level(m_st[j - 1], m_st[j]))
                test(m_st[--j], s, false);
        }
        break;
    }
    case WzGeSwLnEvent::kSegmentEnd:
    {
        const std::ptrdiff_t found = findSegment(s, false);
        if (found < 0)
            return;
        const auto i = static_cast<std::size_t>(found);
        const std::size_t lo = runFirst(i);
        const std::size_t hi = runLast(i);
        if (lo > 0 && hi + 1 < m_st.size())
        {
            const Index below = m_st[lo - 1];
            const std::size_t u = hi + 1;
            test(below, m_st[u], true);
            for (std::size_t j = u + 1; j < m_st.size() && level(m_st[u], m_st[j]); ++j)
                test(below, m_st[j], true);
        }
        m_st.erase(m_st.begin() + found);
        break;
    }
    case WzGeSwLnEvent::kCrossing:
    {
        const Index s2 = e.partner();
        if (s2 < 0 || s2 == s)
            return;
        std::ptrdiff_t i1 = findSegment(s, false);
        const std::uint64_t moves = m_moves;
        const std::ptrdiff_t i2 = findSegment(s2, false);
        if (m_moves != moves)
            i1 = scanFor(s);
        if (i1 < 0 || i2 < 0)
            return;
        if (static_cast<std::size_t>(i2) + 1 < m_st.size())
            test(s, m_st[static_cast<std::size_t>(i2) + 1], true);
        if (i1 > 0)
            test(m_st[static_cast<std::size_t>(i1) - 1], s2, true);
        std::swap(m_st[static_cast<std::size_t>(i1)], m_st[static_cast<std::size_t>(i2)]);
        m_passed = 1;
        break;
    }
    }
}

void SweepRun::applySet(const WzGeSwLnEvent& e)
{
    const int n = e.numEntries();
    bool onlyEnds = true;
    for (int k = 0; k < n; ++k)
        onlyEnds = onlyEnds && e.entryAt(k).kind == WzGeSwLnEvent::kSegmentEnd;

    // The status entries of the ends and crossings. Finding them never
    // re-sorts, so the positions marked stay valid.
    m_marked.assign(m_st.size(), 0);
    m_entryFound.assign(static_cast<std::size_t>(n), 0);
    std::size_t collected = 0;
    std::size_t lowest = m_st.size();
    std::size_t highest = 0;
    for (int k = 0; k < n; ++k)
    {
        const WzGeSwLnEvent::Entry entry = e.entryAt(k);
        if (entry.kind == WzGeSwLnEvent::kSegmentStart)
            continue;
        const std::ptrdiff_t found = findSegment(entry.segment, true);
        if (found < 0)
            continue;
        const auto i = static_cast<std::size_t>(found);
        m_marked[i] = 1;
        m_entryFound[static_cast<std::size_t>(k)] = 1;
        ++collected;
        lowest = std::min(lowest, i);
        highest = std::max(highest, i);
    }

    // The nearest entries below and above the collected block that are not
    // collected themselves, by whole runs.
    Index lowerNeighbour = -1;
    Index upperNeighbour = -1;
    std::size_t lowerPos = 0;
    if (onlyEnds && collected)
    {
        std::size_t i = runFirst(lowest);
        while (i > 0)
        {
            i = runFirst(i - 1);
            if (!m_marked[i])
            {
                lowerNeighbour = m_st[i];
                lowerPos = i; // below every collected entry: stays put
                break;
            }
        }
        i = runLast(highest);
        while (i + 1 < m_st.size())
        {
            i = runLast(i + 1);
            if (!m_marked[i])
            {
                upperNeighbour = m_st[i];
                break;
            }
        }
    }

    // Out with the collected entries; in with the starts and the crossings that
    // were in the status (a crossing of a segment no longer there must not bring
    // it back).
    std::size_t w = 0;
    for (std::size_t r = 0; r < m_st.size(); ++r)
        if (!m_marked[r])
            m_st[w++] = m_st[r];
    m_st.resize(w);
    m_passed = 1;
    Index smax = -1;
    Index smin = -1;
    for (int k = 0; k < n; ++k)
    {
        const WzGeSwLnEvent::Entry entry = e.entryAt(k);
        if (entry.kind == WzGeSwLnEvent::kSegmentEnd ||
            (entry.kind == WzGeSwLnEvent::kCrossing && !m_entryFound[static_cast<std::size_t>(k)]))
            continue;
        insert(entry.segment);
        if (smax < 0 || m_seg[entry.segment].slope > m_seg[smax].slope)
            smax = entry.segment;
        if (smin < 0 || m_seg[entry.segment].slope < m_seg[smin].slope)
            smin = entry.segment;
    }

    if (smax >= 0)
    {
        std::size_t t = lowerBound(smax);
        std::size_t u = lowerBound(smin);
        if (t >= m_st.size() || u >= m_st.size())
        {
            repairOrder();
            t = lowerBound(smax);
            u = lowerBound(smin);
        }
        if (t < m_st.size())
        {
            const std::size_t tEnd = runLast(t);
            const std::size_t up = tEnd + 1;
            if (up < m_st.size())
            {
                const std::size_t upEnd = runLast(up);
                for (std::size_t a = up; a <= upEnd; ++a)
                    for (std::size_t b = t; b <= tEnd; ++b)
                        test(m_st[b], m_st[a], true);
            }
        }
        if (u < m_st.size() && u > 0)
        {
            const std::size_t v = runFirst(u - 1);
            const std::size_t vEnd = runLast(v);
            const std::size_t uEnd = runLast(u);
            for (std::size_t a = u; a <= uEnd; ++a)
                for (std::size_t b = v; b <= vEnd; ++b)
                    test(m_st[b], m_st[a], true);
        }
    }
    else if (onlyEnds && lowerNeighbour >= 0 && upperNeighbour >= 0)
    {
        const std::size_t lowEnd = runLast(lowerPos);
        for (std::size_t j = lowerPos; j <= lowEnd; ++j)
            test(m_st[j], upperNeighbour, true);
    }
}

void SweepRun::registerCrossings()
{
    for (std::size_t r = 0; r < m_crossings.size(); ++r)
    {
        const WzGeSwLnCrossing c = m_crossings[r];
        const auto event = addCrossing(c);
        std::ptrdiff_t il = findSegment(c.lower, false);
        const std::uint64_t moves = m_moves;
        const std::ptrdiff_t iu = findSegment(c.upper, false);
        if (m_moves != moves)
            il = scanFor(c.lower);
        if (il < 0 || iu < 0)
            continue;
        // Segments collinear with either one cross the other there too.
        for (std::ptrdiff_t j = il - 1; j >= 0 && collinear(m_st[static_cast<std::size_t>(j)], c.lower); --j)
        {
            const Index below = m_st[static_cast<std::size_t>(j)];
            if (properlyCross(below, c.upper))
                event->second.add(WzGeSwLnEvent::kCrossing, below, c.upper);
        }
        for (std::size_t f = static_cast<std::size_t>(iu) + 1;
             f < m_st.size() && collinear(m_st[f], c.upper); ++f)
        {
            const Index above = m_st[f];
            for (std::ptrdiff_t j = il; j >= 0 && collinear(m_st[static_cast<std::size_t>(j)], c.lower); --j)
            {
                const Index below = m_st[static_cast<std::size_t>(j)];
                if (properlyCross(below, above))
                    event->second.add(WzGeSwLnEvent::kCrossing, below, above);
            }
        }
    }
}

bool SweepRun::run()
{
    try
    {
        // In proportion to the records taking part: below the floor a
        // status of all the records (stacked strips, nested loops) still
        // sweeps for some thousands of them. Building the queue spends it
        // too: points of many records may share an abscissa but for its
        // rounding, each look-up passing all of them.
        std::uint64_t records = 0;
        for (Index i = 0; i < m_count; ++i)
            if (takesPart(m_seg[i]))
                ++records;
        const std::uint64_t perRecords = std::min(records, m_limits.maxEvents) * m_limits.stepsPerRecord;
        m_stepBudget = std::min(m_limits.maxSteps, std::max(m_limits.minSteps, perRecords));
        buildQueue();
        thinDuplicates();
        snapAbscissae();
        dropUnpairedSegments();
        while (!m_queue.empty())
        {
            spendSteps(0);
            const auto p = m_queue.begin();
            m_crossings.clear();
            m_passed = 0;
            m_point = p->first;
            repairOrder();
            m_catcher.processEvent(m_point, m_status, p->second);
            if (p->second.isSingle())
                applySingle(p->second);
            else
                applySet(p->second);
            registerCrossings();
            m_queue.erase(p);
        }
    }
    catch (const SweepBudgetSpent&)
    {
        return false;
    }
    return true;
}
} // namespace

bool intersectSegments(const WzGeSwLnSegment& a, const WzGeSwLnSegment& b, const WzGeTolerance& tol,
                       WzGePoint2d& where)
{
    // Directions scaled to unit length, so that the sine and the crossing stay
    // finite for coordinates near the largest doubles.
    const double ax = a.x1 - a.x0;
    const double ay = a.y1 - a.y0;
    const double bx = b.x1 - b.x0;
    const double by = b.y1 - b.y0;
    const double lenA = std::hypot(ax, ay);
    const double lenB = std::hypot(bx, by);
    if (!(lenA > 0.0 && lenB > 0.0) || !std::isfinite(lenA) || !std::isfinite(lenB))
        return false;
    const double uax = ax / lenA;
    const double uay = ay / lenA;
    const double ubx = bx / lenB;
    const double uby = by / lenB;
    const double sine = uay * ubx - uby * uax;
    if (sine == 0.0 || !(sine * sine > tol.vectorValue * tol.vectorValue))
        return false;
    const double t = ((b.y0 - a.y0) * ubx - (b.x0 - a.x0) * uby) / sine;
    WzGePoint2d x(a.x0 + t * uax, a.y0 + t * uay);
    // The crossing lies on b's line as well: where b spans one value in a
    // coordinate, that value is the crossing's.
    if (b.x0 == b.x1)
        x.x = b.x0;
    if (b.y0 == b.y1)
        x.y = b.y0;
    if (!std::isfinite(x.x) || !std::isfinite(x.y))
        return false;
    const double m = tol.pointValue;
    if (!insideRange(x.x, a.x0, a.x1, m) || !insideRange(x.y, a.y0, a.y1, m) ||
        !insideRange(x.x, b.x0, b.x1, m) || !insideRange(x.y, b.y0, b.y1, m))
        return false;
    where = x;
    return true;
}

bool runSweepLine(WzGeSwLnEventCatcher& catcher, WzArray<WzGeSwLnSegment>& segments,
                  const WzGeTolerance& tolerance, const WzGeSwLnLimits& limits)
{
    if (!std::isfinite(tolerance.vectorValue) || !std::isfinite(tolerance.pointValue) ||
        tolerance.vectorValue < 0.0 || tolerance.pointValue < 0.0)
        return false;
    const std::uint32_t count = segments.length();
    if (count > static_cast<std::uint32_t>(std::numeric_limits<Index>::max()))
        return false;
    WzGeSwLnSegment* data = count ? segments.beginWritable() : nullptr;
    SweepRun run(catcher, data, static_cast<Index>(count), tolerance, limits);
    return run.run();
}

bool runSweepLine(WzGeSwLnEventCatcher& catcher, WzArray<WzGeSwLnSegment>& segments,
                  const WzGeTolerance& tolerance)
{
    return runSweepLine(catcher, segments, tolerance, WzGeSwLnLimits());
}
