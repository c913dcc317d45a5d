#pragma once
// The plot area of the current layout on a layout helper device: the main
// view is aimed at what the layout's plot settings select (display, extents,
// limits, a named view, a window or the layout itself) at their scale, the
// device gets the pixel rectangle of the plotted area, and the answer is the
// printable rectangle of the paper at the resolution.

#include <cstdint>

#include "runtime/host/WzGsDevice.h"

class WzDbDatabase;

// Flag of setupPlotArea: measure extents through the view's own extents
// (else with the viewports of the source).
inline constexpr std::uint32_t kPlotAreaViewExtents = 0x2;

// The device must be a model or paper layout helper (another class throws
// the class-mismatch error); failures to open the layout, a named view, the
// viewport table's "*Active" record or the overall viewport throw.
WzGsDCRect setupPlotArea(WzGsDevice* pDevice, WzDbDatabase* pDb, std::uint32_t flags, std::uint32_t dpi);
