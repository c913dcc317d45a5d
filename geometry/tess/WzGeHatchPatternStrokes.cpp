/*
 * Turns each pattern line's family upright, cuts it by the equally turned boundary and lays the
 * dash sequence along the resulting strokes. One cutter per family yields the strokes of one line
 * at a time, and each dash or dot is turned back and handed to the taker at once. The piece count
 * runs across the whole call, and a nonzero code from the taker or the limits ends it. Pattern
 * lines with unusable numbers are skipped, and the rest are still drawn.
 */
#include "geometry/tess/WzGeHatchPatternStrokes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "geometry/tess/WzGeHatchLineCutter.h"
#include "runtime/errors/WzError.h"

WzGeHatchDashTaker::~WzGeHatchDashTaker() = default;

namespace
{
// Rotates by the angle with cosine c and sine s; passing -s turns the point back.
WzGePoint2d patternRotate(double x, double y, double c, double s) noexcept { return {c * x - s * y, s * x + c * y}; }
} // namespace

int computePatternStrokes(const WzArray<WzHatchPatternLine>& pattern, const WzArray<WzGeHatchSegment2d>& segments,
                          const WzArray<std::int32_t>& edgeIds, const WzArray<std::int32_t>& edgeFlags,
                          const WzGeTolerance& tol, int selectionMode, double dashLimit, WzGeHatchDashTaker& taker,
                          bool* pWorkSpent)
{
    if (pWorkSpent) *pWorkSpent = false;
    const double tp = tol.pointValue;
    std::uint64_t pieces = 0;
    WzArray<WzGeHatchSegment2d> rotated;
    WzArray<WzGeHatchSegment2d> strokes;
    for (const WzHatchPatternLine& line : pattern)
    {
        // Turn the family upright: its lines become x = const.
        const double phi = std::remainder(std::numbers::pi / 2 - line.angle, 2 * std::numbers::pi);
        if (!std::isfinite(phi)) continue;
        const double c = std::cos(phi), s = std::sin(phi);
        const WzGePoint2d b = patternRotate(line.basePoint.x, line.basePoint.y, c, s);
        WzGePoint2d o = patternRotate(line.offset.x, line.offset.y, c, s);
        // After the turn o.x is the distance between neighbouring lines and a divisor below, so a
        // near-zero one drops the family.
        if (!(std::fabs(o.x) > 1e-10) || !std::isfinite(o.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) continue;
        // Negating both parts walks the same lines in the other direction, and the shift along the
        // line stays matched to a positive spacing.
        if (o.x < 0) o = {-o.x, -o.y};
        const double spacing = o.x;

        std::int64_t j = 0;
        double total = 0;
        bool finite = true;
        for (double h : line.dashes)
        {
            if (!std::isfinite(h)) finite = false;
            // Negative entries are gaps, the others dashes or dots: 2, -1, 0, -1 gives j = 2 and
            // total = 4.
            if (h >= 0) ++j;
            total += std::fabs(h);
        }
        if (!finite || !std::isfinite(total)) continue;
        // A pattern of gaps only draws nothing.
        if (!line.dashes.isEmpty() && j == 0) continue;

        rotated.clear();
        rotated.reserve(segments.length());
        double xmin = 1e10, xmax = -1e10, ymin = 1e10, ymax = -1e10;
        for (const WzGeHatchSegment2d& g : segments)
        {
            const WzGeHatchSegment2d r{patternRotate(g.start.x, g.start.y, c, s), patternRotate(g.end.x, g.end.y, c, s)};
            // Appended even when not finite, because edgeIds is matched to the segments by index;
            // only the box leaves such points out.
            rotated.append(r);
            for (const WzGePoint2d& p : {r.start, r.end})
            {
                if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
                xmin = std::min(xmin, p.x);
                xmax = std::max(xmax, p.x);
                ymin = std::min(ymin, p.y);
                ymax = std::max(ymax, p.y);
            }
        }
        // Density: lines times dashes per line; dots count as dashes, and a
        // tiny but usable dash total is counted, not read as one dash.
        const double k = std::ceil((xmax - xmin) / spacing);
        const double l = (total > tp && j > 0) ? std::ceil(double(j) * (ymax - ymin) / total) : 1.0;
        // A 100 by 50 box with spacing 2, j = 2 and total = 4 gives k = 50, l = 25 and an estimate
        // of 625. The negated test also refuses a NaN.
        if (!(k * l * 0.5 <= dashLimit)) return eHatchTooDense;

        WzGeEqualStepHatchStrokes family(std::fmod(b.x, spacing), spacing);
        auto give = [&](double x0, double y0, double x1, double y1) {
            if (++pieces > kWzGeHatchMaxPieces) return int(eHatchTooDense);
            // Back by -phi.
            const WzGePoint2d p = patternRotate(x0, y0, c, -s), q = patternRotate(x1, y1, c, -s);
            return taker.takeDash(p, q) ? 0 : int(eExtendedError);
        };
        // Line by line, each line's dashes handed over before the next line
        // is cut: a taker that stops the call stops the cutting too.
        std::optional<WzGeHatchLineCutter> cutter;
        for (;;)
        {
            strokes.clear();
            try
            {
                // Built inside the try so that what its constructor throws becomes a return code
                // too, and kept between passes because it remembers the last line cut.
                if (!cutter) cutter.emplace(rotated, edgeIds, edgeFlags, selectionMode, tol, 0);
                if (!cutter->cutNextLine(family, strokes)) break;
            }
            catch (const WzError& e)
            {
                if (pWorkSpent) *pWorkSpent = e.code() == eHatchTooDense;
                return e.code();
            }
            for (const WzGeHatchSegment2d& st : strokes)
            {
                const double x = st.start.x;
                // Lines running along the left or right edge of the turned box draw nothing.
                if (std::fabs(x - xmin) <= 1e-10 || std::fabs(x - xmax) <= 1e-10) continue;
                const double e0 = std::min(st.start.y, st.end.y), e1 = std::max(st.start.y, st.end.y);
                // Covers an empty dash list, whose total is 0, and a sequence too short to
                // resolve: the stroke is drawn solid.
                if (tp >= total)
                {
                    if (const int r = give(x, e0, x, e1)) return r;
                    continue;
                }
                // The dash pattern starts on this stroke's own line; repetitions
                // are numbered from the first one that reaches the stroke.
                const double kLine = std::floor((x - b.x) / spacing + 0.5);
                const double y0 = kLine * o.y + b.y;
                // Moves the start by whole repetitions to the last one at or before e0. With y0 =
                // 1, e0 = 10, e1 = 20 and total = 4, g0 is 9 and reps 4; the starts are 9, 13 and
                // 17, and 21 ends the loop.
                const double g0 = y0 - std::ceil((y0 - e0) / total) * total;
                const double reps = std::ceil((e1 - g0) / total) + 1;
                if (!std::isfinite(g0) || !(reps >= 0)) continue;
                if (reps > double(kWzGeHatchMaxPieces)) return eHatchTooDense;
                for (double r = 0; r < reps; ++r)
                {
                    const double rep = g0 + r * total;
                    if (!(rep < e1)) break;
                    double at = 0;
                    for (double h : line.dashes)
                    {
                        const double g = rep + at;
                        if (h > tp)
                        {
                            // Clipped to the stroke: a dash from 9 to 12 on a stroke starting at
                            // 10 gives 10 to 12. A remainder within the tolerance is dropped.
                            const double ya = std::clamp(g, e0, e1), yb = std::clamp(g + h, e0, e1);
                            if (yb - ya > tp)
                                if (const int res = give(x, ya, x, yb)) return res;
                        }
                        else if (h >= 0)
                        {
                            // An entry from zero up to the tolerance becomes a dot at its start,
                            // kept when it lies on the stroke, ends included.
                            if (e0 <= g && g <= e1)
                                if (const int res = give(x, g, x, g)) return res;
                        }
                        // Gaps draw nothing but still advance the position by their magnitude.
                        at += std::fabs(h);
                    }
                }
            }
        }
    }
    return 0;
}
