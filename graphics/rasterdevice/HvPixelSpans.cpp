#include "graphics/rasterdevice/HvPixelSpans.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// An edge seen from the scan lines that cross it: lines are rows (scan
// coordinate y, crossing coordinate x) or columns (the other way round).
struct HvScanEdge
{
    double cross0;  // crossing coordinate at scan coordinate scan0
    double scan0;
    double slope;   // change of the crossing coordinate per scan line
    std::int32_t first, last;  // scan lines crossing it, both in
};

// The walk's lists, kept from one call to the next: glyphs are scanned one
// by one, each a handful of lines.
struct HvScanScratch
{
    std::vector<HvScanEdge> edges;
    std::vector<const HvScanEdge*> active;
    std::vector<double> crossings;
};

HvScanScratch& hvScanScratch()
{
    thread_local HvScanScratch scratch;
    return scratch;
}

// The lines whose centres lie in [lo, hi): half-open, so that an edge ending
// on a line is crossed there by only one of the two edges that meet at it.
bool hvLinesWithin(double lo, double hi, std::int32_t minLine, std::int32_t maxLine, std::int32_t& first,
                   std::int32_t& last)
{
    lo = std::max(lo, double(minLine) - 1.0);
    hi = std::min(hi, double(maxLine) + 1.0);
    if (!(lo < hi))
        return false;
    first = std::max(minLine, static_cast<std::int32_t>(std::ceil(lo)));
    last = std::min(maxLine, static_cast<std::int32_t>(std::ceil(hi)) - 1);
    return first <= last;
}

// Walks the scan lines of one axis (0 rows, 1 columns) from minLine to
// maxLine and hands each inside stretch of a line to take(line, from, to)
// in crossing coordinates, alternate mode.
template <class Take>
void hvScanAxis(const double* pXy, const std::uint32_t* pCounts, std::uint32_t loopCount, int axis,
                std::int32_t minLine, std::int32_t maxLine, Take&& take)
{
    HvScanScratch& scratch = hvScanScratch();
    std::vector<HvScanEdge>& edges = scratch.edges;
    edges.clear();
    std::size_t first = 0;
    for (std::uint32_t loop = 0; loop < loopCount; first += pCounts[loop], ++loop)
    {
        const std::uint32_t n = pCounts[loop];
        if (n < 3)
            continue;
        for (std::uint32_t i = 0; i < n; ++i)
        {
            const double* p = pXy + 2 * (first + i);
            const double* q = pXy + 2 * (first + (i + 1) % n);
            if (p[1 - axis] == q[1 - axis])
                continue;  // along the lines: crosses none
            // Taken from its lower end whichever way it runs, so that two
            // loops sharing the edge find the very same crossings.
            if (p[1 - axis] > q[1 - axis])
                std::swap(p, q);
            const double s0 = p[1 - axis], s1 = q[1 - axis];
            HvScanEdge e;
            if (!hvLinesWithin(s0, s1, minLine, maxLine, e.first, e.last))
                continue;
            e.cross0 = p[axis];
            e.scan0 = s0;
            e.slope = (q[axis] - p[axis]) / (s1 - s0);
            edges.push_back(e);
        }
    }
    if (edges.empty())
        return;
    std::sort(edges.begin(), edges.end(), [](const HvScanEdge& a, const HvScanEdge& b) { return a.first < b.first; });
    std::vector<const HvScanEdge*>& active = scratch.active;
    std::vector<double>& crossings = scratch.crossings;
    active.clear();
    std::size_t next = 0;
    for (std::int32_t line = edges.front().first; line <= maxLine; ++line)
    {
        active.erase(std::remove_if(active.begin(), active.end(), [&](const HvScanEdge* e) { return e->last < line; }),
                     active.end());
        while (next < edges.size() && edges[next].first <= line)
            active.push_back(&edges[next++]);
        if (active.empty())
        {
            if (next == edges.size())
                break;
            line = edges[next].first - 1;
            continue;
        }
        crossings.clear();
        for (const HvScanEdge* e : active)
            crossings.push_back(e->cross0 + (double(line) - e->scan0) * e->slope);
        std::sort(crossings.begin(), crossings.end());
        for (std::size_t k = 0; k + 1 < crossings.size(); k += 2)
            take(line, crossings[k], crossings[k + 1]);
    }
}

// The pixel centres in [a, b) along a line, cut to [lo, hi]; false when none.
bool hvCentresWithin(double a, double b, std::int32_t lo, std::int32_t hi, std::int32_t& from, std::int32_t& to)
{
    return hvLinesWithin(a, b, lo, hi, from, to);
}

// Whether [a, b) holds a pixel centre, wherever it lies.
bool hvHoldsCentre(double a, double b)
{
    return std::ceil(a) < b;
}

// The pixel nearest the middle of a stretch that holds no centre; a stretch
// of no width (a vertex touching the line) has none.
bool hvDropoutPixel(double a, double b, std::int32_t lo, std::int32_t hi, std::int32_t& at)
{
    if (!(b > a))
        return false;
    const double middle = std::floor((a + b) / 2.0 + 0.5);
    if (!(middle >= double(lo) && middle <= double(hi)))
        return false;
    at = static_cast<std::int32_t>(middle);
    return true;
}

} // namespace

bool hvScanLoops(const double* pXy, const std::uint32_t* pCounts, std::uint32_t loopCount, const HvPixelBox& box,
                 bool keepDropouts, std::vector<HvPixelSpan>& spans)
{
    if (!pXy || !pCounts || box.left > box.right || box.top > box.bottom)
        return true;
    std::size_t total = 0;
    for (std::uint32_t loop = 0; loop < loopCount; ++loop)
        total += pCounts[loop];
    for (std::size_t i = 0; i < 2 * total; ++i)
        if (!std::isfinite(pXy[i]))
            return false;
    const std::size_t start = spans.size();
    hvScanAxis(pXy, pCounts, loopCount, 0, box.top, box.bottom, [&](std::int32_t row, double a, double b) {
        std::int32_t from = 0, to = 0;
        if (hvHoldsCentre(a, b))
        {
            if (hvCentresWithin(a, b, box.left, box.right, from, to))
                spans.push_back({row, from, to});
        }
        else if (keepDropouts && hvDropoutPixel(a, b, box.left, box.right, from))
            spans.push_back({row, from, from});
    });
    if (!keepDropouts)
        return true;
    const std::size_t first = spans.size();
    hvScanAxis(pXy, pCounts, loopCount, 1, box.left, box.right, [&](std::int32_t column, double a, double b) {
        std::int32_t at = 0;
        if (!hvHoldsCentre(a, b) && hvDropoutPixel(a, b, box.top, box.bottom, at))
            spans.push_back({at, column, column});
    });
    if (spans.size() == first)
        return true;
    // A pixel kept for a thin column may already be filled by its row (or
    // kept for a thin row): the spans are merged, so that each pixel is
    // filled once, which a blended colour needs.
    std::sort(spans.begin() + std::ptrdiff_t(start), spans.end(), [](const HvPixelSpan& a, const HvPixelSpan& b) {
        return a.y != b.y ? a.y < b.y : a.x0 < b.x0;
    });
    std::size_t out = start;
    for (std::size_t i = start + 1; i < spans.size(); ++i)
    {
        HvPixelSpan& last = spans[out];
        const HvPixelSpan& s = spans[i];
        if (s.y == last.y && s.x0 <= last.x1 + 1)
            last.x1 = std::max(last.x1, s.x1);
        else
            spans[++out] = s;
    }
    spans.resize(out + 1);
    return true;
}
