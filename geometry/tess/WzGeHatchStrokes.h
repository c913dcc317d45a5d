#pragma once
// Cutting a family of parallel lines by closed boundary loops with the sweep
// line: the strokes inside the boundary, or the inside as a shell of
// triangles (the fill form).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeTolerance.h"
#include "runtime/objects/WzArray.h"

// A plain 2D segment of a boundary or a stroke.
struct WzGeHatchSegment2d
{
    WzGePoint2d start;
    WzGePoint2d end;
};

// A segment in the lines' frame: s along the sweep axis (s0 <= s1), o across
// it. False for a segment that can never end a stroke: not finite, or
// parallel to the lines (shorter than tolerance `tp` along the axis).
struct WzGeHatchAxisSegment
{
    double s0, o0, s1, o1;
};
inline bool wzGeHatchAlongAxis(const WzGeHatchSegment2d& g, int axis, double tp, WzGeHatchAxisSegment& out)
{
    double s0 = axis == 0 ? g.start.x : g.start.y, o0 = axis == 0 ? g.start.y : g.start.x;
    double s1 = axis == 0 ? g.end.x : g.end.y, o1 = axis == 0 ? g.end.y : g.end.x;
    if (!std::isfinite(s0) || !std::isfinite(o0) || !std::isfinite(s1) || !std::isfinite(o1)) return false;
    if (s1 < s0)
    {
        std::swap(s0, s1);
        std::swap(o0, o1);
    }
    if (!(s1 - s0 >= tp) || s1 == s0) return false;
    out = {s0, o0, s1, o1};
    return true;
}

// The input segments that bound a stroke (its lower and upper end).
// How the loop-selection rules take the i-th of `count` crossings on a line,
// of an edge with flags f: -1 passed over, 0 a boundary, 1 an exclusion. The
// fill form passes over loops flagged for no fill; the stroke form passes
// over the middle crossing of an odd count unless it is an exclusion.
inline int wzGeHatchCrossingKind(int mode, std::int32_t f, bool fill, std::size_t i, std::size_t count)
{
    if (mode == 2)
    {
        if (fill && (f & 0x20)) return -1;
        const std::int32_t m = f & 0x19;
        if (m == 9) return 1;
        return m == 1 || m == 0x11 ? 0 : -1;
    }
    if (mode == 1 && !(f & (1 | 0x10))) return -1;
    if (fill && (f & (mode == 1 ? 0x20 : (0x20 | 0x100)))) return -1;
    if (!fill && (count % 2) && i == count / 2 && !(f & 8)) return -1;
    return (f & 8) ? 1 : 0;
}

struct WzGeHatchStrokePair
{
    std::int32_t lower;
    std::int32_t upper;
};

// Positions of the lines of a family along the sweep axis; +infinity when
// there are no more lines.
class WzGeHatchStrokes
{
public:
    virtual ~WzGeHatchStrokes();
    // The first line at or after x.
    virtual double firstLine(double x) = 0;
    // The first line after x.
    virtual double nextLine(double x) = 0;
};

// Lines at base + k * step for integer k. Positions are computed from k, never
// by repeated addition, so they keep moving at any coordinate; where the step
// is below the spacing of doubles, the next line is the next double.
class WzGeEqualStepHatchStrokes : public WzGeHatchStrokes
{
public:
    WzGeEqualStepHatchStrokes(double base, double step) noexcept : m_base(base), m_step(step) {}
    double firstLine(double x) override;
    double nextLine(double x) override;

private:
    double m_base;
    double m_step;
};

// Lines at an explicit ascending list of positions, found by binary search
// (no state is kept between calls).
class WzGeNonEqualStepHatchStrokes : public WzGeHatchStrokes
{
public:
    // The first position is taken for callers' sake; the lines come from the
    // positions alone.
    WzGeNonEqualStepHatchStrokes(double /*firstPosition*/, const WzArray<double>& positions) noexcept
        : m_positions(positions)
    {
    }
    double firstLine(double x) override;
    double nextLine(double x) override;

private:
    WzArray<double> m_positions;
};

// The fill form's output: triangles with per-edge visibility. New data is
// appended; the fourth array is not touched here.
struct WzGeHatchFillShell
{
    WzArray<WzGePoint3d> vertices;
    WzArray<std::int32_t> faces;           // 3 and three vertex indices per triangle
    WzArray<std::uint8_t> edgeVisibility;  // one per face edge: 1 shown, 0 hidden
    WzArray<std::int32_t> extra;
};

enum class WzGeHatchOutput
{
    kStrokes,
    kFillShell
};

// Lines (strokes) and line pieces per call; past either the call throws
// WzError 292 ("Hatch is too dense - ignoring").
inline constexpr std::uint64_t kWzGeHatchMaxLineSteps = std::uint64_t(1) << 23;
inline constexpr std::uint64_t kWzGeHatchMaxStrokes = std::uint64_t(1) << 22;
// Crossings of boundary segments one call of the band sweep (the fill, and
// strokes extended by the tolerance) accepts beyond their starts and ends,
// and active segments its bands may look at in all. Real boundaries
// cross themselves a few times; one whose many segments all cross one another
// (a quadratic number of crossings, each band scanning most of the segments)
// stops here with 292 instead of running for seconds.
inline constexpr std::uint64_t kWzGeHatchMaxCrossings = std::uint64_t(1) << 15;
inline constexpr std::uint64_t kWzGeHatchMaxBandEntries = std::uint64_t(1) << 21;
// Segments the lines of one family meet in all when the strokes are cut line
// by line (twice the strokes allowed: every segment a line meets may end a
// stroke); the work of a family is its sort and these.
inline constexpr std::uint64_t kWzGeHatchMaxLineEntries = std::uint64_t(1) << 23;

// Loop-selection modes: 0 every loop (odd parity inside), 1 only loops with
// flag 1 or 0x10, 2 loops with flag 1 (with 8: exclusion loops). edgeIds has
// one id per segment, edgeFlags one entry per id. axis 0: lines x = const,
// axis 1: lines y = const. Clears strokes (and pairs when given). The stroke
// form is cut line by line (WzGeHatchLineCutter), strokes in line order; the
// fill form, and strokes extended by the tolerance (each band's lines up to
// the point value past its end), come from the sweep line's bands. Throws
// WzError_InvalidIndex for ids outside edgeFlags or missing ids, 292 when the
// limits above (as lowered by WzGeHatchWorkLimitsScope) or the sweep's own
// are reached.
void computeHatchStrokes(const WzArray<WzGeHatchSegment2d>& segments, const WzArray<std::int32_t>& edgeIds,
                         const WzArray<std::int32_t>& edgeFlags, WzGeHatchStrokes& lines, int selectionMode,
                         WzGeHatchOutput form, WzArray<WzGeHatchSegment2d>& strokes, const WzGeTolerance& tol,
                         WzArray<WzGeHatchStrokePair>* strokePairs, WzGeHatchFillShell* fillShell, int axis,
                         bool extendByTolerance);
// Axis 0 and axis 1; extend-by-tolerance is on in the stroke form with pairs.
void computeHatchStrokesX(const WzArray<WzGeHatchSegment2d>& segments, const WzArray<std::int32_t>& edgeIds,
                          const WzArray<std::int32_t>& edgeFlags, WzGeHatchStrokes& lines, int selectionMode,
                          WzGeHatchOutput form, WzArray<WzGeHatchSegment2d>& strokes, const WzGeTolerance& tol,
                          WzArray<WzGeHatchStrokePair>* strokePairs = nullptr,
                          WzGeHatchFillShell* fillShell = nullptr);
void computeHatchStrokesY(const WzArray<WzGeHatchSegment2d>& segments, const WzArray<std::int32_t>& edgeIds,
                          const WzArray<std::int32_t>& edgeFlags, WzGeHatchStrokes& lines, int selectionMode,
                          WzGeHatchOutput form, WzArray<WzGeHatchSegment2d>& strokes, const WzGeTolerance& tol,
                          WzArray<WzGeHatchStrokePair>* strokePairs = nullptr,
                          WzGeHatchFillShell* fillShell = nullptr);
