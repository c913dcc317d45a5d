/*
 * Reads the path mini-language of a page into figures made only of points. A single forward cursor
 * takes one command and its operands per turn, and a command letter stays in force for further
 * operands. Curves and arcs are cut into a fixed number of chords, and each drawn point goes
 * through add, which opens figures, counts points and moves the current point. The first failure
 * ends the reading with a reason, and the geometry is then handed back empty.
 */
#include "dwfimport/resources/XpsPathData.h"

#include <charconv>
#include <cmath>
#include <string>

namespace HV_DWF_IMPORT {
namespace {

constexpr double kXpsPi = 3.14159265358979323846;

// Serves one reading: the cursor, the current point and the count are not reset. It keeps
// references to the text and the geometry, which must outlive it.
class XpsPathReader
{
public:
    XpsPathReader(const std::u16string& data, XpsPathGeometry& geometry, std::size_t maxPoints)
        : m_data(data), m_geometry(geometry), m_maxPoints(maxPoints)
    {
    }

    bool read(const char*& why);

private:
    void skipSeparators()
    {
        while (m_at < m_data.size() && (m_data[m_at] == u' ' || m_data[m_at] == u',' || m_data[m_at] == u'\t' ||
                                        m_data[m_at] == u'\r' || m_data[m_at] == u'\n'))
            ++m_at;
    }
    // Moves past separators as a side effect, then judges by the first character only. A lone "-"
    // passes here and is refused by number.
    bool atNumber()
    {
        skipSeparators();
        if (m_at >= m_data.size()) return false;
        const char16_t c = m_data[m_at];
        return (c >= u'0' && c <= u'9') || c == u'-' || c == u'+' || c == u'.';
    }
    bool number(double& v)
    {
        if (!atNumber()) return fail("a number is missing");
        // The whole number, however many digits it has: a long one read in
        // parts would become two numbers.
        std::string text;
        while (m_at < m_data.size())
        {
            const char16_t c = m_data[m_at];
            // A sign belongs to the number only at its start or after an exponent letter: "10-5"
            // is 10 and -5, while "1e-5" is one number.
            const bool digit = (c >= u'0' && c <= u'9') || c == u'.' || c == u'e' || c == u'E' ||
                               ((c == u'-' || c == u'+') && (text.empty() || text.back() == 'e' || text.back() == 'E'));
            if (!digit) break;
            text.push_back(char(c));
            ++m_at;
        }
        // std::from_chars does not accept a leading plus, so it is stepped over. The text has at
        // least one character here, because atNumber saw one that the loop takes.
        const char* first = text.data() + (text[0] == '+' ? 1 : 0);
        const char* last = text.data() + text.size();
        const auto [end, ec] = std::from_chars(first, last, v);
        // The whole text must be used up: "1.5.5" is gathered as one piece and refused because the
        // parse stops at the second dot.
        if (ec != std::errc() || end != last || !std::isfinite(v)) return fail("a number is not one");
        return true;
    }
    bool point(XpsPoint& p, bool relative)
    {
        if (!number(p.x) || !number(p.y)) return false;
        // The current point moves only in add, so all the points of one relative curve are
        // measured from the curve's start and not from each other.
        if (relative)
        {
            p.x += m_current.x;
            p.y += m_current.y;
        }
        return std::isfinite(p.x) && std::isfinite(p.y) ? true : fail("a point is not finite");
    }
    bool fail(const char* why)
    {
        // The first reason is kept, being the closest to the cause.
        if (!m_why) m_why = why;
        return false;
    }
    bool add(const XpsPoint& p)
    {
        // Points made of finite numbers can still overflow (a mirrored control
        // point, a curve's weights).
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return fail("a point is not finite");
        // The count runs over all figures of the path, so many small figures meet the same limit
        // as a long one.
        if (m_points >= m_maxPoints) return fail("it holds more points than a path may");
        // A figure is made only when something is drawn, beginning with its start point, so a move
        // alone leaves none. Drawing straight after a close opens a new figure at the old start.
        if (!m_open)
        {
            m_geometry.figures.emplace_back();
            m_geometry.figures.back().points.push_back(m_start);
            m_open = true;
            ++m_points;
        }
        m_geometry.figures.back().points.push_back(p);
        ++m_points;
        m_current = p;
        return true;
    }
    bool cubic(const XpsPoint& c1, const XpsPoint& c2, const XpsPoint& end)
    {
        // Copied because add moves m_current with each chord, while the formula needs the curve's
        // true start.
        const XpsPoint p0 = m_current;
        for (std::size_t i = 1; i <= kXpsCurveChords; ++i)
        {
            const double t = double(i) / kXpsCurveChords, s = 1.0 - t;
            // The weights sum to 1: at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8.
            const XpsPoint q{s * s * s * p0.x + 3 * s * s * t * c1.x + 3 * s * t * t * c2.x + t * t * t * end.x,
                             s * s * s * p0.y + 3 * s * s * t * c1.y + 3 * s * t * t * c2.y + t * t * t * end.y};
            // The last chord ends on the given point itself, so rounding does not shift the start
            // of the next segment.
            if (!add(i == kXpsCurveChords ? end : q)) return false;
        }
        // Kept in absolute coordinates for a following S or s, which mirrors it.
        m_lastControl = c2;
        return true;
    }
    // Works as cubic does but leaves m_lastControl alone, since read mirrors only after a cubic
    // command.
    bool quadratic(const XpsPoint& c, const XpsPoint& end)
    {
        const XpsPoint p0 = m_current;
        for (std::size_t i = 1; i <= kXpsCurveChords; ++i)
        {
            const double t = double(i) / kXpsCurveChords, s = 1.0 - t;
            const XpsPoint q{s * s * p0.x + 2 * s * t * c.x + t * t * end.x, s * s * p0.y + 2 * s * t * c.y + t * t * end.y};
            if (!add(i == kXpsCurveChords ? end : q)) return false;
        }
        return true;
    }
    bool arc(double rx, double ry, double angle, bool large, bool sweep, const XpsPoint& end);

    const std::u16string& m_data;
    XpsPathGeometry& m_geometry;
    std::size_t m_maxPoints;
    std::size_t m_at = 0;
    std::size_t m_points = 0;
    XpsPoint m_current;
    XpsPoint m_start;
    XpsPoint m_lastControl;
    bool m_open = false;
    const char* m_why = nullptr;
};

// The endpoint form of an elliptical arc as its centre form, flattened.
bool XpsPathReader::arc(double rx, double ry, double angle, bool large, bool sweep, const XpsPoint& end)
{
    const XpsPoint p0 = m_current;
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    // A zero radius or equal ends would divide by zero or leave the centre undefined, so these
    // cases become a straight line.
    if (rx == 0.0 || ry == 0.0 || (p0.x == end.x && p0.y == end.y)) return add(end);
    // The angle is brought into -180 to 180 first: 450 degrees turns like 90.
    const double phi = std::remainder(angle, 360.0) * kXpsPi / 180.0;
    const double c = std::cos(phi), s = std::sin(phi);
    const double dx = (p0.x - end.x) / 2.0, dy = (p0.y - end.y) / 2.0;
    const double x1 = c * dx + s * dy, y1 = -s * dx + c * dy;
    // Radii too small for the chord grow until they reach.
    const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    // Radii of 1 with ends 4 apart give lambda = 4, so both double to 2 and just span the chord.
    if (lambda > 1.0)
    {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    // After the radii have grown, rounding can push num slightly below zero; the max keeps the
    // root real.
    double k = den > 0.0 ? std::sqrt(std::max(0.0, num / den)) : 0.0;
    // Two centres fit, and the flags choose: with radius 5 from (0, 0) to (6, 0), k is 4/3 and the
    // centre is (3, 4), or (3, -4) when the flags are equal.
    if (large == sweep) k = -k;
    const double cx1 = k * rx * y1 / ry, cy1 = -k * ry * x1 / rx;
    const double cx = c * cx1 - s * cy1 + (p0.x + end.x) / 2.0, cy = s * cx1 + c * cy1 + (p0.y + end.y) / 2.0;
    const double a0 = std::atan2((y1 - cy1) / ry, (x1 - cx1) / rx);
    double sweepAngle = std::atan2((-y1 - cy1) / ry, (-x1 - cx1) / rx) - a0;
    // The difference of the two angles may run the wrong way round; a full turn is added or taken
    // to suit the flag, so -pi / 2 becomes 3 pi / 2.
    if (sweep && sweepAngle < 0.0) sweepAngle += 2.0 * kXpsPi;
    if (!sweep && sweepAngle > 0.0) sweepAngle -= 2.0 * kXpsPi;
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(sweepAngle)) return fail("an arc is not finite");
    for (std::size_t i = 1; i <= kXpsCurveChords; ++i)
    {
        const double t = a0 + sweepAngle * double(i) / kXpsCurveChords;
        const XpsPoint q{cx + c * rx * std::cos(t) - s * ry * std::sin(t), cy + s * rx * std::cos(t) + c * ry * std::sin(t)};
        if (!add(i == kXpsCurveChords ? end : q)) return false;
    }
    return true;
}

bool XpsPathReader::read(const char*& why)
{
    skipSeparators();
    // The fill rule may stand only at the very front. Later on, an F is met as an unknown command.
    if (m_at + 1 < m_data.size() && m_data[m_at] == u'F')
    {
        ++m_at;
        double rule = 0.0;
        if (!number(rule) || (rule != 0.0 && rule != 1.0))
        {
            why = "its fill rule is neither 0 nor 1";
            return false;
        }
        m_geometry.nonZero = rule == 1.0;
    }
    char16_t command = 0;
    char16_t previous = 0;
    for (;;)
    {
        skipSeparators();
        if (m_at >= m_data.size()) break;
        const char16_t c = m_data[m_at];
        // A number where a command could stand repeats the last one: "L 1 1 2 2" takes two turns
        // of the loop. After a close or at the start there is nothing to repeat.
        if (!atNumber())
        {
            command = c;
            ++m_at;
        }
        else if (command == 0 || command == u'Z' || command == u'z')
        {
            why = "a number stands where a command belongs";
            return false;
        }
        const bool relative = command >= u'a' && command <= u'z';
        bool ok = true;
        XpsPoint p, c1, c2;
        switch (command)
        {
        case u'M':
        case u'm':
            ok = point(p, relative);
            if (ok)
            {
                // Ends the open figure without closing it; the next drawn point begins another
                // from this start.
                m_open = false;
                m_start = m_current = p;
                // Pairs after a move are lines.
                command = relative ? u'l' : u'L';
            }
            break;
        case u'L':
        case u'l': ok = point(p, relative) && add(p); break;
        case u'H':
        case u'h':
            ok = number(p.x);
            if (ok) ok = add(XpsPoint{relative ? m_current.x + p.x : p.x, m_current.y});
            break;
        case u'V':
        case u'v':
            ok = number(p.y);
            if (ok) ok = add(XpsPoint{m_current.x, relative ? m_current.y + p.y : p.y});
            break;
        case u'C':
        case u'c': ok = point(c1, relative) && point(c2, relative) && point(p, relative) && cubic(c1, c2, p); break;
        case u'S':
        case u's':
        {
            // The first control mirrors the last cubic's second one.
            const bool smooth = previous == u'C' || previous == u'c' || previous == u'S' || previous == u's';
            // With the current point at (10, 0) and the last control at (8, 3), the mirrored one
            // is (12, -3). After anything but a cubic it is the current point.
            c1 = smooth ? XpsPoint{2 * m_current.x - m_lastControl.x, 2 * m_current.y - m_lastControl.y} : m_current;
            ok = point(c2, relative) && point(p, relative) && cubic(c1, c2, p);
            break;
        }
        case u'Q':
        case u'q': ok = point(c1, relative) && point(p, relative) && quadratic(c1, p); break;
        case u'A':
        case u'a':
        {
            double rx = 0, ry = 0, angle = 0, large = 0, sweep = 0;
            // The chain reads the operands in their written order and stops at the first that
            // fails. Any flag other than zero counts as set.
            ok = number(rx) && number(ry) && number(angle) && number(large) && number(sweep) && point(p, relative) &&
                 arc(rx, ry, angle, large != 0.0, sweep != 0.0, p);
            break;
        }
        case u'Z':
        case u'z':
            // The test matters when nothing was drawn since the last move or close: the last
            // figure would be an older one, or there would be none.
            if (m_open) m_geometry.figures.back().closed = true;
            m_open = false;
            m_current = m_start;
            break;
        default: why = "it holds a command that is none"; return false;
        }
        if (!ok)
        {
            why = m_why ? m_why : "it is not whole";
            return false;
        }
        // After a move this is already the line command put in its place.
        previous = command;
    }
    return true;
}

} // namespace

bool readXpsPathData(const std::u16string& data, XpsPathGeometry& geometry, const char*& why, std::size_t maxPoints)
{
    geometry = XpsPathGeometry();
    why = nullptr;
    XpsPathReader reader(data, geometry, maxPoints);
    if (reader.read(why)) return true;
    // Figures read before the failure are dropped, so a caller gets the whole path or an empty
    // one.
    geometry = XpsPathGeometry();
    return false;
}

} // namespace HV_DWF_IMPORT
