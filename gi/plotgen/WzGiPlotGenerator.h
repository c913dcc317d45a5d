#pragma once
// The plot generator: the conveyor node that makes plotted output follow the
// plot style on a device of known resolution. Lineweights become filled
// outlines with the style's end caps and joins, and plot-style fills become
// hatch lines, so that the device only draws thin polylines and filled
// polygons. A device can take wide polylines over through PolylineOut.

#include <cstdint>

#include "geometry/base/WzGePoint3d.h"
#include "gi/conveyor/WzGiConveyorNode.h"
#include "runtime/objects/WzArray.h"

class WzGeEllipArc3d;
class WzGiConveyorContext;
class WzGiDeviation;

class WzGiPlotGenerator : public WzGiConveyorNode
{
    WZ_RX_DECLARE_MEMBERS(WzGiPlotGenerator)

    class PolylineOut
    {
    public:
        virtual ~PolylineOut() = default;
        // Points in device pixels; cap and join style codes as in the plot
        // styles; the width in pixels. True when drawn.
        virtual bool outputWidePolyline(const WzGePoint3d* pPoints, std::uint32_t count, std::int32_t capStyle,
                                        std::int32_t joinStyle, double width) = 0;
    };

    // A device that draws wide curve segments itself (arcs of a wide
    // polyline), at the width in drawing units the simplifier gives.
    class WideCurveOut
    {
    public:
        virtual ~WideCurveOut() = default;
        // True when drawn.
        virtual bool outputWideArc(const WzGeEllipArc3d& arc, double width) = 0;
    };

    // What the generator reads of a plot style. Linetype 0 and 31 are solid;
    // fill code 64 is solid, 65 to 72 the hatch fills; end styles 0 none,
    // 1 square, 2 round, 3 triangle, 4 full circle; join styles 0 mitre,
    // 1 bevel, 2 round, 3 and 4 point, 5 full circle.
    struct PlotStyle
    {
        bool perSegmentLinetype = false;
        std::int16_t linetype = 0;
        std::int16_t fillCode = 64;
        std::int16_t endStyle = 0;
        std::int16_t joinStyle = 0;
        double lineweight = 0.0;  // millimetres
        // Device pixels per lineweight unit of the view (0: none, then DPI).
        double lineweightScale = 0.0;
    };

    virtual void setDeviationSource(const WzGiDeviation* pDeviation) = 0;
    virtual void setDeviationValues(const WzArray<double>& values) = 0;
    virtual void setDrawContext(WzGiConveyorContext* pContext) = 0;
    virtual void enable(bool on) = 0;
    virtual bool isEnabled() const = 0;
    virtual double dpi() const = 0;
    // Rebuilds the fill patterns when the value changes (beyond 1e-10).
    virtual void setDpi(double dpi) = 0;
    virtual void setPlotStyle(const PlotStyle& style) = 0;
    virtual void setPolylineOutput(PolylineOut* pOutput) = 0;
    virtual PolylineOut* polylineOutput() const = 0;
    virtual void setWideCurveOutput(WideCurveOut* pOutput) = 0;
    virtual WideCurveOut* wideCurveOutput() const = 0;
    // Stores the destination without re-pointing the sources.
    virtual void replaceDestination(WzGiConveyorGeometry& destination) = 0;
};

using WzGiPlotGeneratorPtr = WzSmartPtr<WzGiPlotGenerator>;

WzRxObjectPtr wzGiCreatePlotGenerator();
