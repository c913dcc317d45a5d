// Loops turned into pixel spans: the pixels are those whose centres an
// independent crossing count puts inside, shapes sharing an edge cover each
// pixel once, thin strokes keep a pixel across their whole run, and nothing
// leaves the box.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "graphics/rasterdevice/HvPixelSpans.h"

namespace
{
using Loop = std::vector<std::pair<double, double>>;

struct Shape
{
    std::vector<double> xy;
    std::vector<std::uint32_t> counts;
};

Shape shapeOf(const std::vector<Loop>& loops)
{
    Shape s;
    for (const Loop& loop : loops)
    {
        for (const auto& p : loop)
        {
            s.xy.push_back(p.first);
            s.xy.push_back(p.second);
        }
        s.counts.push_back(static_cast<std::uint32_t>(loop.size()));
    }
    return s;
}

std::vector<HvPixelSpan> scan(const Shape& s, const HvPixelBox& box, bool dropouts)
{
    std::vector<HvPixelSpan> spans;
    EXPECT_TRUE(hvScanLoops(s.xy.data(), s.counts.data(), static_cast<std::uint32_t>(s.counts.size()), box, dropouts,
                            spans));
    return spans;
}

// How often each pixel is painted.
std::map<std::pair<int, int>, int> painted(const std::vector<HvPixelSpan>& spans)
{
    std::map<std::pair<int, int>, int> out;
    for (const HvPixelSpan& s : spans)
        for (int x = s.x0; x <= s.x1; ++x)
            ++out[{x, s.y}];
    return out;
}

// Even-odd crossing count of a ray from the point towards +x.
bool insideByCrossings(const std::vector<Loop>& loops, double px, double py)
{
    bool inside = false;
    for (const Loop& loop : loops)
        for (std::size_t i = 0; i < loop.size(); ++i)
        {
            const auto& a = loop[i];
            const auto& b = loop[(i + 1) % loop.size()];
            if ((a.second > py) != (b.second > py) &&
                px < a.first + (py - a.second) * (b.first - a.first) / (b.second - a.second))
                inside = !inside;
        }
    return inside;
}

constexpr HvPixelBox kBox{0, 0, 63, 47};

TEST(PixelSpansTest, PixelsAreThoseWhoseCentresLieInside)
{
    // Off-grid corners, so that no centre lies on an edge.
    const std::vector<std::vector<Loop>> shapes = {
        {{{3.3, 4.1}, {50.7, 9.2}, {20.4, 40.6}}},                                      // triangle
        {{{5.2, 5.3}, {60.1, 40.4}, {60.3, 5.6}, {5.4, 40.2}}},                         // bow tie
        {{{10.2, 10.1}, {50.3, 10.3}, {50.1, 40.2}, {10.3, 40.4}, {30.2, 25.3}}},       // concave
        {{{8.4, 6.3}, {55.6, 6.2}, {55.3, 41.7}, {8.2, 41.6}},
         {{20.3, 15.2}, {40.1, 15.4}, {40.2, 30.3}, {20.1, 30.2}}},                     // square with a hole
        {{{-30.5, -20.5}, {90.5, 20.5}, {10.5, 70.5}}},                                 // past the box
    };
    for (const auto& loops : shapes)
    {
        SCOPED_TRACE(loops.size() == 2 ? "hole" : std::to_string(loops[0].size()) + " corners");
        const auto pixels = painted(scan(shapeOf(loops), kBox, false));
        int inside = 0;
        for (int y = kBox.top; y <= kBox.bottom; ++y)
            for (int x = kBox.left; x <= kBox.right; ++x)
            {
                const bool expected = insideByCrossings(loops, x, y);
                inside += expected;
                const auto it = pixels.find({x, y});
                EXPECT_EQ(it != pixels.end(), expected) << x << "," << y;
                if (it != pixels.end())
                {
                    EXPECT_EQ(it->second, 1) << x << "," << y;
                }
            }
        EXPECT_GT(inside, 50);
        EXPECT_EQ(pixels.size(), std::size_t(inside));
    }
}

TEST(PixelSpansTest, AnEdgeOnPixelCentresHoldsThemOnlyOnTheLeftAndTop)
{
    // A rectangle on whole pixels: width times height pixels, no ring.
    const auto rect = painted(scan(shapeOf({{{10, 5}, {20, 5}, {20, 9}, {10, 9}}}), kBox, true));
    EXPECT_EQ(rect.size(), 40u);
    EXPECT_TRUE(rect.count({10, 5}) && rect.count({19, 8}));
    EXPECT_FALSE(rect.count({20, 5}) || rect.count({10, 9}));

    // A fan of triangles about a point, with corners on whole and half
    // pixels, each triangle wound its own way: every pixel of the rectangle
    // it makes is painted exactly once. About a whole point the shared edges
    // cross rows on pixel centres, at slopes no double holds exactly.
    const std::vector<std::pair<double, double>> rim = {{5, 5},  {21.5, 5}, {40, 5},  {40, 19}, {40, 33},
                                                        {22, 33}, {5, 33},  {5, 18.5}};
    for (const auto& [cx, cy] : {std::pair<double, double>{23.37, 17.81}, {23, 18}})
    {
        SCOPED_TRACE(cx);
        std::map<std::pair<int, int>, int> all;
        for (std::size_t i = 0; i < rim.size(); ++i)
        {
            const Loop triangle = i % 2 ? Loop{{cx, cy}, rim[i], rim[(i + 1) % rim.size()]}
                                        : Loop{rim[(i + 1) % rim.size()], rim[i], {cx, cy}};
            for (const auto& [pixel, n] : painted(scan(shapeOf({triangle}), kBox, false)))
                all[pixel] += n;
        }
        EXPECT_EQ(all.size(), 35u * 28u);
        for (const auto& [pixel, n] : all)
        {
            EXPECT_EQ(n, 1) << pixel.first << "," << pixel.second;
            EXPECT_TRUE(pixel.first >= 5 && pixel.first < 40 && pixel.second >= 5 && pixel.second < 33);
        }
    }
    // Two triangles on either side of an edge each walks from its other end:
    // the pixels along it still go to one of them only.
    const Loop a = {{15, 40}, {53, 42}, {61, 83}}, b = {{53, 42}, {15, 40}, {23, 10}};
    const HvPixelBox wide{0, 0, 99, 99};
    std::map<std::pair<int, int>, int> both = painted(scan(shapeOf({a}), wide, false));
    for (const auto& [pixel, n] : painted(scan(shapeOf({b}), wide, false)))
        both[pixel] += n;
    for (const auto& [pixel, n] : both)
        EXPECT_EQ(n, 1) << pixel.first << "," << pixel.second;
    EXPECT_EQ(both.size(), painted(scan(shapeOf({{{61, 83}, {15, 40}, {23, 10}, {53, 42}}}), wide, false)).size());
}

TEST(PixelSpansTest, StrokesThinnerThanAPixelKeepOnePixelAlongTheirRun)
{
    struct Case
    {
        const char* what;
        double x0, y0, x1, y1;  // the stroke's middle line
        bool alongRows;         // the run crosses columns (else rows)
    };
    const Case cases[] = {
        {"near horizontal", 4.2, 20.13, 58.7, 24.61, true},
        {"near vertical", 31.35, 3.4, 27.8, 44.2, false},
        {"diagonal", 6.1, 5.3, 40.2, 41.9, true},
    };
    const double half = 0.15;  // 0.3 pixel wide
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        const double len = std::hypot(k.x1 - k.x0, k.y1 - k.y0);
        const double nx = -(k.y1 - k.y0) / len * half, ny = (k.x1 - k.x0) / len * half;
        const Shape stroke = shapeOf({{{k.x0 + nx, k.y0 + ny}, {k.x1 + nx, k.y1 + ny}, {k.x1 - nx, k.y1 - ny},
                                       {k.x0 - nx, k.y0 - ny}}});
        const auto thin = painted(scan(stroke, kBox, false));
        const auto kept = painted(scan(stroke, kBox, true));
        // A pixel kept for its column is not filled again for its row: a
        // blended colour would darken it twice.
        for (const auto& [pixel, count] : kept)
            EXPECT_EQ(count, 1) << pixel.first << " " << pixel.second;
        const int from = int(std::ceil(k.alongRows ? k.x0 : k.y0 < k.y1 ? k.y0 : k.y1)) + 1;
        const int to = int(std::floor(k.alongRows ? k.x1 : k.y0 < k.y1 ? k.y1 : k.y0)) - 1;
        int gapsWithout = 0;
        for (int t = from; t <= to; ++t)
        {
            // The stroke's middle across this column (or row).
            const double s = k.alongRows ? (t - k.x0) / (k.x1 - k.x0) : (t - k.y0) / (k.y1 - k.y0);
            const double across = k.alongRows ? k.y0 + s * (k.y1 - k.y0) : k.x0 + s * (k.x1 - k.x0);
            int n = 0, without = 0;
            for (const auto& [pixel, count] : kept)
                if ((k.alongRows ? pixel.first : pixel.second) == t)
                {
                    ++n;
                    EXPECT_LE(std::fabs((k.alongRows ? pixel.second : pixel.first) - across), 1.0) << t;
                }
            for (const auto& entry : thin)
                without += (k.alongRows ? entry.first.first : entry.first.second) == t;
            EXPECT_GE(n, 1) << t;
            EXPECT_LE(n, 2) << t;
            gapsWithout += without == 0;
        }
        // Without dropouts most of the run has no pixel at all.
        EXPECT_GT(gapsWithout, (to - from) / 2);
    }
}

TEST(PixelSpansTest, FarAndBrokenCoordinatesStayWithinTheBoxOrAddNothing)
{
    const HvPixelBox band{0, 10, 63, 19};
    const auto huge = painted(scan(shapeOf({{{-1e12, -3e11}, {2e12, 15.5}, {-5e11, 9e11}}}), band, true));
    EXPECT_GT(huge.size(), 0u);
    for (const auto& [pixel, n] : huge)
        EXPECT_TRUE(pixel.first >= 0 && pixel.first <= 63 && pixel.second >= 10 && pixel.second <= 19);

    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    {
        const Shape s = shapeOf({{{3, 3}, {30, 3}, {bad, 30}}});
        std::vector<HvPixelSpan> spans{{1, 2, 3}};
        EXPECT_FALSE(hvScanLoops(s.xy.data(), s.counts.data(), 1, kBox, true, spans));
        EXPECT_EQ(spans.size(), 1u);
    }
    // Loops of fewer than three points add nothing; the next loop still counts.
    const Shape mixed = shapeOf({{{0, 0}, {63, 47}}, {{10, 10}, {20, 10}, {20, 20}, {10, 20}}});
    EXPECT_EQ(painted(scan(mixed, kBox, true)).size(), 100u);
}
}  // namespace
