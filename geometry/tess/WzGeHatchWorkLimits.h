#pragma once
// The work limits of the hatch sweeps (pattern lines, fill shell), and a
// scope that lowers them on the current thread, so that a small boundary can
// show what a large one does past them.

#include <cstdint>

#include "geometry/sweep/WzGeSweepLineImpl.h"
#include "geometry/tess/WzGeHatchStrokes.h"

struct WzGeHatchWorkLimits
{
    // Crossings of boundary segments one fill accepts.
    std::uint64_t crossings = kWzGeHatchMaxCrossings;
    // Segments the lines of one family may meet in all.
    std::uint64_t lineEntries = kWzGeHatchMaxLineEntries;
    // The fill's sweep line.
    WzGeSwLnLimits sweep;
};

// The limits in force on this thread.
const WzGeHatchWorkLimits& wzGeHatchWorkLimits() noexcept;

// Puts other limits in force on this thread while it lives.
class WzGeHatchWorkLimitsScope
{
public:
    explicit WzGeHatchWorkLimitsScope(const WzGeHatchWorkLimits& limits) noexcept;
    ~WzGeHatchWorkLimitsScope();
    WzGeHatchWorkLimitsScope(const WzGeHatchWorkLimitsScope&) = delete;
    WzGeHatchWorkLimitsScope& operator=(const WzGeHatchWorkLimitsScope&) = delete;

private:
    const WzGeHatchWorkLimits* m_previous;
    WzGeHatchWorkLimits m_limits;
};
