// The built-in GD&T font draws the geometric tolerance symbols on the
// lower-case letters a tolerance frame's text selects them by ("{\Fgdt;j}"
// is the position symbol): each glyph is taken apart into its round strokes
// and its straight edges, and checked against the symbol's standard shape
// (ISO 1101 / ASME Y14.5), not against the font's own data.

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "render/text/WzFontTable.h"
#include "tests/render/RenderFixture.h"

namespace gdt_symbols_test
{
constexpr double kPi = 3.14159265358979323846;

struct Point
{
    double x = 0.0, y = 0.0;
};

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// A circle or an arc: every point of the stroke as far from the centre.
struct Round
{
    Point centre;
    double radius = 0.0;
    bool closed = false;
    Point first, last;
};

// A straight edge; its angle to the baseline in degrees, 0 to 180.
struct Edge
{
    Point a, b;
    double length() const { return distance(a, b); }
    double angle() const
    {
        double d = std::atan2(b.y - a.y, b.x - a.x) * 180.0 / kPi;
        if (d < 0.0) d += 180.0;
        return d >= 179.5 ? d - 180.0 : d;
    }
};

// Straight strokes keep their edges; a closed straight stroke is a figure
// (triangle, parallelogram) with its corner count. `strokes` counts the
// polylines.
struct Strokes
{
    std::vector<Round> rounds;
    std::vector<Edge> edges;
    std::vector<int> figures;
    int strokes = 0;
};

bool circumcentre(Point a, Point b, Point c, Point& centre)
{
    const double d = 2.0 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
    if (std::fabs(d) < 1e-9) return false;
    const double a2 = a.x * a.x + a.y * a.y, b2 = b.x * b.x + b.y * b.y, c2 = c.x * c.x + c.y * c.y;
    centre = Point{(a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d,
                   (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d};
    return true;
}

Strokes takeApart(const RecordingSink& sink)
{
    Strokes s;
    for (const RecordedPolyline& line : sink.polylines)
    {
        std::vector<Point> p;
        for (const WzGePoint3d& q : line.points)
            if (p.empty() || distance(p.back(), Point{q.x, q.y}) > 1e-9) p.push_back(Point{q.x, q.y});
        if (p.size() < 2) continue;
        ++s.strokes;
        const bool closed = p.size() > 3 && distance(p.front(), p.back()) < 1e-6;
        // Many points equally far from the circle through three of them: round.
        if (p.size() >= 8)
        {
            const std::size_t n = closed ? p.size() - 1 : p.size();
            Point centre;
            if (circumcentre(p[0], p[n / 3], p[2 * n / 3], centre))
            {
                const double r = distance(centre, p[0]);
                bool round = true;
                for (const Point& q : p) round = round && std::fabs(distance(centre, q) - r) <= 0.02 * r;
                if (round)
                {
                    s.rounds.push_back(Round{centre, r, closed, p.front(), p.back()});
                    continue;
                }
            }
        }
        for (std::size_t i = 0; i + 1 < p.size(); ++i) s.edges.push_back(Edge{p[i], p[i + 1]});
        if (closed) s.figures.push_back(int(p.size()) - 1);
    }
    // Arcs and circles a font draws as such.
    for (const auto& c : sink.circles) s.rounds.push_back(Round{Point{c.first.x, c.first.y}, c.second, true, {}, {}});
    for (const auto& arc : sink.arcs)
    {
        const Point a{arc[0].x, arc[0].y}, m{arc[1].x, arc[1].y}, b{arc[2].x, arc[2].y};
        Point centre;
        if (circumcentre(a, m, b, centre)) s.rounds.push_back(Round{centre, distance(centre, a), false, a, b});
    }
    return s;
}

int edgesAt(const Strokes& s, double degrees)
{
    return int(std::count_if(s.edges.begin(), s.edges.end(),
                             [&](const Edge& e) { return std::fabs(e.angle() - degrees) <= 1.5; }));
}

const Edge* longestAt(const Strokes& s, double degrees)
{
    const Edge* best = nullptr;
    for (const Edge& e : s.edges)
        if (std::fabs(e.angle() - degrees) <= 1.5 && (!best || e.length() > best->length())) best = &e;
    return best;
}

// Distance of a point from the line through an edge.
double offLine(const Edge& e, Point p)
{
    return std::fabs((e.b.x - e.a.x) * (e.a.y - p.y) - (e.a.x - p.x) * (e.b.y - e.a.y)) / e.length();
}

Point middle(const Edge& e) { return Point{(e.a.x + e.b.x) / 2.0, (e.a.y + e.b.y) / 2.0}; }

RecordingSink drawn(WzFont* pFont, char16_t c)
{
    RecordingSink sink;
    WzGeVector2d advance;
    EXPECT_EQ(pFont->emitGlyph(c, advance, &sink, WzGlyphDrawOptions()), eOk) << char(c);
    return sink;
}

// A circle around the middle of the capitals (21 high), of about its height.
void expectCapitalCircle(const Round& r, double radius)
{
    EXPECT_TRUE(r.closed);
    EXPECT_NEAR(r.centre.y, 10.5, 1.0);
    EXPECT_NEAR(r.radius, radius, 1.0);
}

struct Symbol
{
    char letter;
    const char* name;
    std::function<void(const Strokes&)> check;
};

// A capital of the text font inside a circle: the circled material
// conditions and the projected zone.
std::function<void(const Strokes&)> circled(char capital)
{
    return [capital](const Strokes& s) {
        WzFontPtr pText = fontTable()->defaultTextFont();
        const Strokes letter = takeApart(drawn(pText.get(), char16_t(capital)));
        ASSERT_EQ(s.rounds.size(), 1u);
        expectCapitalCircle(s.rounds[0], 10.0);
        // The capital's own strokes, half its size, within the circle.
        EXPECT_EQ(s.strokes, letter.strokes);
        EXPECT_EQ(s.edges.size(), letter.edges.size());
        for (const Edge& e : s.edges)
        {
            EXPECT_LT(distance(e.a, s.rounds[0].centre), 0.85 * s.rounds[0].radius);
            EXPECT_LT(distance(e.b, s.rounds[0].centre), 0.85 * s.rounds[0].radius);
        }
    };
}

// A shaft at 45 degrees ending in a closed triangle whose corner is its tip.
int arrowsAt45(const Strokes& s)
{
    int arrows = 0;
    for (const Edge& shaft : s.edges)
    {
        if (std::fabs(shaft.angle() - 45.0) > 1.5 || shaft.length() < 10.0) continue;
        const Point tip = shaft.b.y > shaft.a.y ? shaft.b : shaft.a;
        int atTip = 0;
        for (const Edge& e : s.edges)
            if (&e != &shaft && (distance(e.a, tip) < 1e-6 || distance(e.b, tip) < 1e-6)) ++atTip;
        if (atTip == 2) ++arrows;
    }
    return arrows;
}

const Symbol kSymbols[] = {
    {'a', "angularity",
     [](const Strokes& s) {
         EXPECT_TRUE(s.rounds.empty());
         ASSERT_EQ(s.edges.size(), 2u);
         EXPECT_EQ(edgesAt(s, 0.0), 1);
         EXPECT_EQ(edgesAt(s, 30.0), 1);
         EXPECT_LT(distance(s.edges[0].b, s.edges[1].a), 1e-6);  // one vertex
     }},
    {'b', "perpendicularity",
     [](const Strokes& s) {
         ASSERT_EQ(s.edges.size(), 2u);
         const Edge* base = longestAt(s, 0.0);
         const Edge* upright = longestAt(s, 90.0);
         ASSERT_TRUE(base && upright);
         EXPECT_NEAR(std::min(upright->a.y, upright->b.y), base->a.y, 1e-6);
         EXPECT_NEAR(upright->a.x, middle(*base).x, 1e-6);
         EXPECT_NEAR(upright->length(), 21.0, 1.0);
     }},
    {'c', "flatness",
     [](const Strokes& s) {
         ASSERT_EQ(s.figures, std::vector<int>{4});
         EXPECT_EQ(edgesAt(s, 0.0), 2);
         EXPECT_EQ(edgesAt(s, 60.0), 2);
     }},
    {'d', "profile of a surface",
     [](const Strokes& s) {
         ASSERT_EQ(s.rounds.size(), 1u);
         const Round& arc = s.rounds[0];
         EXPECT_FALSE(arc.closed);
         // A half circle above its ends, closed by the chord between them.
         EXPECT_NEAR(arc.first.y, arc.centre.y, 1e-6);
         EXPECT_NEAR(arc.last.y, arc.centre.y, 1e-6);
         EXPECT_NEAR(distance(arc.first, arc.last), 2.0 * arc.radius, 1e-6);
         ASSERT_EQ(s.edges.size(), 1u);
         EXPECT_NEAR(s.edges[0].length(), 2.0 * arc.radius, 1e-6);
         EXPECT_NEAR(s.edges[0].a.y, arc.centre.y, 1e-6);
     }},
    {'e', "circularity",
     [](const Strokes& s) {
         ASSERT_EQ(s.rounds.size(), 1u);
         EXPECT_TRUE(s.edges.empty());
         expectCapitalCircle(s.rounds[0], 10.0);
     }},
    {'f', "parallelism",
     [](const Strokes& s) {
         ASSERT_EQ(s.edges.size(), 2u);
         EXPECT_EQ(edgesAt(s, 60.0), 2);
         EXPECT_GT(offLine(s.edges[0], s.edges[1].a), 3.0);  // two lines, not one
     }},
    {'g', "cylindricity",
     [](const Strokes& s) {
         ASSERT_EQ(s.rounds.size(), 1u);
         ASSERT_EQ(s.edges.size(), 2u);
         EXPECT_EQ(edgesAt(s, 60.0), 2);
         // Both lines touch the circle, on either side of it.
         for (const Edge& e : s.edges) EXPECT_NEAR(offLine(e, s.rounds[0].centre), s.rounds[0].radius, 0.6);
         EXPECT_NEAR(offLine(s.edges[0], s.edges[1].a), 2.0 * s.rounds[0].radius, 1.2);
     }},
    {'h', "circular runout",
     [](const Strokes& s) {
         EXPECT_TRUE(s.rounds.empty());
         EXPECT_EQ(arrowsAt45(s), 1);
     }},
    {'i', "symmetry",
     [](const Strokes& s) {
         ASSERT_EQ(s.edges.size(), 3u);
         EXPECT_EQ(edgesAt(s, 0.0), 3);
         std::vector<Edge> e = s.edges;
         std::sort(e.begin(), e.end(), [](const Edge& p, const Edge& q) { return p.a.y < q.a.y; });
         EXPECT_GT(e[1].length(), e[0].length());
         EXPECT_GT(e[1].length(), e[2].length());
         for (const Edge& k : e) EXPECT_NEAR(middle(k).x, middle(e[1]).x, 1e-6);
     }},
    {'j', "position",
     [](const Strokes& s) {
         ASSERT_EQ(s.rounds.size(), 1u);
         const Edge* across = longestAt(s, 0.0);
         const Edge* up = longestAt(s, 90.0);
         ASSERT_TRUE(across && up);
         EXPECT_EQ(s.edges.size(), 2u);
         // A cross through the centre, reaching out of the circle.
         EXPECT_LT(distance(middle(*across), s.rounds[0].centre), 0.6);
         EXPECT_LT(distance(middle(*up), s.rounds[0].centre), 0.6);
         EXPECT_GT(across->length(), 2.0 * s.rounds[0].radius + 2.0);
         EXPECT_GT(up->length(), 2.0 * s.rounds[0].radius + 2.0);
     }},
    {'k', "profile of a line",
     [](const Strokes& s) {
         ASSERT_EQ(s.rounds.size(), 1u);
         EXPECT_FALSE(s.rounds[0].closed);
         EXPECT_NEAR(distance(s.rounds[0].first, s.rounds[0].last), 2.0 * s.rounds[0].radius, 1e-6);
         EXPECT_TRUE(s.edges.empty());
     }},
    {'l', "least material condition", circled('L')},
    {'m', "maximum material condition", circled('M')},
    {'n', "diameter",
     [](const Strokes& s) {
         ASSERT_EQ(s.rounds.size(), 1u);
         ASSERT_EQ(s.edges.size(), 1u);
         // A slash through the circle's centre, longer than the circle is wide.
         EXPECT_LT(offLine(s.edges[0], s.rounds[0].centre), 0.6);
         EXPECT_GT(s.edges[0].length(), 2.0 * s.rounds[0].radius);
         EXPECT_GT(s.edges[0].angle(), 30.0);
         EXPECT_LT(s.edges[0].angle(), 80.0);
     }},
    {'p', "projected tolerance zone", circled('P')},
    {'r', "concentricity",
     [](const Strokes& s) {
         ASSERT_EQ(s.rounds.size(), 2u);
         EXPECT_TRUE(s.edges.empty());
         EXPECT_LT(distance(s.rounds[0].centre, s.rounds[1].centre), 1e-6);
         const double big = std::max(s.rounds[0].radius, s.rounds[1].radius);
         const double small = std::min(s.rounds[0].radius, s.rounds[1].radius);
         EXPECT_NEAR(big / small, 2.0, 0.1);
         EXPECT_NEAR(big, 10.0, 1.0);
     }},
    {'s', "regardless of feature size", circled('S')},
    {'t', "total runout",
     [](const Strokes& s) {
         EXPECT_TRUE(s.rounds.empty());
         EXPECT_EQ(arrowsAt45(s), 2);
         // The arrows' tails joined along the baseline.
         const Edge* base = longestAt(s, 0.0);
         ASSERT_TRUE(base);
         int tails = 0;
         for (const Edge& e : s.edges)
             if (std::fabs(e.angle() - 45.0) <= 1.5 && e.length() > 10.0)
                 tails += distance(e.a, base->a) < 1e-6 || distance(e.a, base->b) < 1e-6;
         EXPECT_EQ(tails, 2);
     }},
};

class GdtSymbolsTest : public RenderRuntimeTest
{
};

TEST_F(GdtSymbolsTest, EachToleranceCodeDrawsItsSymbolNotALetter)
{
    WzFontPtr pGdt = fontTable()->defaultGdtFont();
    WzFontPtr pText = fontTable()->defaultTextFont();
    ASSERT_TRUE(pGdt && pText);
    for (const Symbol& symbol : kSymbols)
    {
        SCOPED_TRACE(std::string(1, symbol.letter) + " " + symbol.name);
        const RecordingSink sink = drawn(pGdt.get(), char16_t(symbol.letter));
        WzGeVector2d advance;
        pGdt->emitGlyph(char16_t(symbol.letter), advance, nullptr, WzGlyphDrawOptions());
        EXPECT_GE(advance.x, 18.0);  // as wide as a capital
        // Not the letter the text font draws for the same code.
        const RecordingSink letter = drawn(pText.get(), char16_t(symbol.letter));
        bool same = sink.polylines.size() == letter.polylines.size();
        for (std::size_t i = 0; same && i < sink.polylines.size(); ++i)
            same = sink.polylines[i].points.size() == letter.polylines[i].points.size() &&
                   std::equal(sink.polylines[i].points.begin(), sink.polylines[i].points.end(),
                              letter.polylines[i].points.begin(),
                              [](const WzGePoint3d& a, const WzGePoint3d& b) { return a.isEqualTo(b); });
        EXPECT_FALSE(same);
        const Strokes s = takeApart(sink);
        // Within the height of the capitals, a little over at most.
        for (const Edge& e : s.edges)
            for (const Point& p : {e.a, e.b})
            {
                EXPECT_GE(p.y, -1.0);
                EXPECT_LE(p.y, 22.0);
            }
        symbol.check(s);
    }
    // The other letters, capitals and digits stay what the text font draws.
    for (const char c : {'A', 'M', 'o', 'u', 'x', '1'})
    {
        const RecordingSink a = drawn(pGdt.get(), char16_t(c));
        const RecordingSink b = drawn(pText.get(), char16_t(c));
        ASSERT_EQ(a.polylines.size(), b.polylines.size()) << c;
        for (std::size_t i = 0; i < a.polylines.size(); ++i)
            EXPECT_EQ(a.polylines[i].points.size(), b.polylines[i].points.size()) << c;
    }
}
}  // namespace gdt_symbols_test
