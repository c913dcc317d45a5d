#pragma once
// Parts of the sweep line that its tests reach directly.

#include <cstdint>

#include "geometry/base/WzGePoint2d.h"
#include "geometry/sweep/WzGeSweepLine.h"

// Two segments that cross at (x, y); lower and upper as ordered on the sweep
// line just before the crossing.
struct WzGeSwLnCrossing
{
    std::int32_t lower;
    std::int32_t upper;
    double x;
    double y;
};

// maxSteps caps the step budget the run derives from its record count
// (stepsPerRecord per record), minSteps is its floor.
struct WzGeSwLnLimits
{
    std::uint64_t maxEvents = kWzGeSwLnMaxEvents;
    std::uint64_t maxSteps = kWzGeSwLnMaxSteps;
    std::uint64_t minSteps = kWzGeSwLnMinSteps;
    std::uint64_t stepsPerRecord = kWzGeSwLnStepsPerRecord;
};

// Proper crossing of two segments: false for parallel segments (sine of the
// angle within the vector value) and wherever the crossing is not inside both
// segments by more than the point value in x and in y (a range whose ends are
// equal takes only the exact coordinate).
bool intersectSegments(const WzGeSwLnSegment& a, const WzGeSwLnSegment& b, const WzGeTolerance& tol,
                       WzGePoint2d& where);

// runSweepLine with limits of the caller's choice.
bool runSweepLine(WzGeSwLnEventCatcher& catcher, WzArray<WzGeSwLnSegment>& segments,
                  const WzGeTolerance& tolerance, const WzGeSwLnLimits& limits);
