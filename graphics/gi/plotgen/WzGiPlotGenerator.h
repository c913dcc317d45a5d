#pragma once
// What the plot generator hands to a device: wide polylines it has made of
// plot-style lines. The generator node itself is not built yet.

#include <cstdint>

#include "geometry/base/WzGePoint3d.h"

class WzGiPlotGenerator
{
public:
    class PolylineOut
    {
    public:
        virtual ~PolylineOut() = default;
        // Points in device pixels; cap and join style codes as in the plot
        // styles; the width in pixels. True when drawn.
        virtual bool outputWidePolyline(const WzGePoint3d* pPoints, std::uint32_t count, std::int32_t capStyle,
                                        std::int32_t joinStyle, double width) = 0;
    };
};
