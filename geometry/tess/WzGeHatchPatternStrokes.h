#pragma once
// The dashes and dots of a hatch pattern inside a boundary.

#include <cstdint>

#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGeTolerance.h"
#include "geometry/tess/WzGeHatchStrokes.h"
#include "geometry/tess/WzHatchPatternLine.h"
#include "runtime/objects/WzArray.h"

// Receives every piece (start equals end for a dot); false stops the call.
class WzGeHatchDashTaker
{
public:
    virtual ~WzGeHatchDashTaker();
    virtual bool takeDash(const WzGePoint2d& start, const WzGePoint2d& end) = 0;
};

// Pieces per call; past it the call answers 292.
inline constexpr std::uint64_t kWzGeHatchMaxPieces = std::uint64_t(1) << 24;

// 0 done; 292 ("Hatch is too dense - ignoring") when a pattern line would give
// more than dashLimit dashes (or the line and piece limits are reached); 313
// when the taker asked to stop; otherwise the code of an error of the sweep.
// Pieces handed over before an early return stay handed over. pWorkSpent,
// when given, is set when the 292 comes from the sweep's work limits rather
// than from the dash estimate.
int computePatternStrokes(const WzArray<WzHatchPatternLine>& pattern, const WzArray<WzGeHatchSegment2d>& segments,
                          const WzArray<std::int32_t>& edgeIds, const WzArray<std::int32_t>& edgeFlags,
                          const WzGeTolerance& tol, int selectionMode, double dashLimit, WzGeHatchDashTaker& taker,
                          bool* pWorkSpent = nullptr);
