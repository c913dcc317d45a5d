#pragma once
// Sweep of a vertical line from left to right over straight 2D segments,
// stopping at every segment start, segment end and proper crossing, with every
// comparison toleranced.

#include <cstdint>

#include "geometry/base/WzGeTolerance.h"
#include "runtime/objects/WzArray.h"

class WzGeSwLnEventCatcher;

// One segment, identified by its index in the caller's array. The caller puts
// the end with the smaller x first (x0 <= x1) and sets slope to
// (y1 - y0) / (x1 - x0), or to kWzGeSwLnVerticalSlope when x0 equals x1.
struct WzGeSwLnSegment
{
    double x0;
    double y0;
    double x1;
    double y1;
    double slope;
};

// The slope that marks a vertical record (the largest finite double).
inline constexpr double kWzGeSwLnVerticalSlope = 1.7976931348623157e308;

// Event points one run may receive: every start, end and crossing found counts
// one. Past it the sweep stops and runSweepLine answers false.
inline constexpr std::uint64_t kWzGeSwLnMaxEvents = std::uint64_t(1) << 22;
// Order comparisons, pairwise segment tests and event look-ups one run may
// make: kWzGeSwLnStepsPerRecord per record taking part, at least
// kWzGeSwLnMinSteps and at most kWzGeSwLnMaxSteps. Past it the sweep stops and
// answers false. Every event re-sorts the status, so the work grows with the
// records times the status: records crossing one another at tiny angles (a
// quadratic number of crossings) or thousands of nested loops (a status of
// all of them) would run for a minute. The budget grows with the records
// alone, so a drawing's sweeps cost at most a fixed multiple of its size.
// Islands cost each record about the islands one line meets: a plan of
// 10,000 round columns in a grid needs some 270 per record, 14,400 boxes in
// a grid some 320, 9,900 boxes in 33 rows of 300 some 1,500. The floor (a
// second or so) covers them; 100,000 nested squares run to it and fall back
// within two seconds.
inline constexpr std::uint64_t kWzGeSwLnMinSteps = std::uint64_t(1) << 26;
inline constexpr std::uint64_t kWzGeSwLnStepsPerRecord = 128;
inline constexpr std::uint64_t kWzGeSwLnMaxSteps = std::uint64_t(1) << 31;

// Runs the whole sweep, calling the catcher once per event. Vertical records,
// records with a non-finite coordinate or slope and records whose two ends fall
// on one event point take no part. Event abscissae within a tenth of the point
// value are snapped together and written back into the records (x0 of a start,
// x1 otherwise). False when the sweep stopped at one of the limits above or the
// tolerance is negative or not finite; true when every event was reported.
// Exceptions of the catcher and allocation failures pass on; nothing the run
// allocated stays behind.
bool runSweepLine(WzGeSwLnEventCatcher& catcher, WzArray<WzGeSwLnSegment>& segments,
                  const WzGeTolerance& tolerance);
