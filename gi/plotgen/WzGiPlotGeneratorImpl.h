#pragma once
// The plot generator node: a geometry simplifier whose outputs widen lines
// to the plot style's lineweight in device pixels, and replace plot-style
// fills by hatch lines. Lines of at most 1.25 pixels with a solid linetype
// pass through as they are.

#include <cstdint>

#include "geometry/base/WzGeVector3d.h"
#include "gi/linetype/WzGiLinetypeApplier.h"
#include "gi/plotgen/WzGiPlotGenerator.h"
#include "gi/plotgen/WzPsLinetypes.h"
#include "gi/simplifier/WzGiGeometrySimplifier.h"

class WzGiPlotGeneratorImpl : public WzGiConveyorNodeImpl<WzGiPlotGeneratorImpl, WzGiPlotGenerator>,
                              public WzGiGeometrySimplifier
{
public:
    WzGiPlotGeneratorImpl();

    // --- generator ----------------------------------------------------------------------
    void setDeviationSource(const WzGiDeviation* pDeviation) override
    {
        WzGiGeometrySimplifier::setDeviation(pDeviation);
    }
    void setDeviationValues(const WzArray<double>& values) override { WzGiGeometrySimplifier::setDeviation(values); }
    void setDrawContext(WzGiConveyorContext* pContext) override;
    void enable(bool on) override;
    bool isEnabled() const override { return m_enabled; }
    double dpi() const override { return m_dpi; }
    void setDpi(double dpi) override;
    void setPlotStyle(const PlotStyle& style) override;
    void setPolylineOutput(PolylineOut* pOutput) override { m_pPolylineOut = pOutput; }
    PolylineOut* polylineOutput() const override { return m_pPolylineOut; }
    void setWideCurveOutput(WideCurveOut* pOutput) override { m_pWideCurveOut = pOutput; }
    WideCurveOut* wideCurveOutput() const override { return m_pWideCurveOut; }
    void replaceDestination(WzGiConveyorGeometry& destination) override
    {
        WzGiConveyorNodeImpl::replaceDestination(destination);
    }
    // The node's own geometry while enabled, else its destination.
    WzGiConveyorGeometry& conveyorTarget();

    // --- state, for the tests ------------------------------------------------------------
    double lineweightPixels() const noexcept { return m_width; }
    const PlotStyle& plotStyle() const noexcept { return m_style; }
    const WzPsFillPattern& fillPattern(std::int32_t code) const { return m_fillPatterns[code - 65]; }
    // Plot styles whose linetype index lies past the table; drawn solid.
    std::uint32_t unknownLinetypes() const noexcept { return m_unknownLinetypes; }

    // --- conveyor geometry ----------------------------------------------------------------
    void xlineProc(const WzGePoint3d&, const WzGePoint3d&) override {}
    void rayProc(const WzGePoint3d&, const WzGePoint3d&) override {}
    // The primitives the list declares, all but those this node keeps.
#define WZ_GI_PlotGenerator_KEEPS_plineProc WZ_GI_KEEP
#define WZ_GI_PlotGenerator_KEEPS_polylineProc WZ_GI_KEEP
#define WZ_GI_PlotGenerator_KEEPS_polygonProc WZ_GI_KEEP
#define WZ_GI_PlotGenerator_KEEPS_xlineProc WZ_GI_KEEP
#define WZ_GI_PlotGenerator_KEEPS_rayProc WZ_GI_KEEP
#define WZ_GI_PlotGenerator_KEEPS_textProc2 WZ_GI_KEEP
#define WZ_GI_PlotGenerator_KEEPS_shapeProc WZ_GI_KEEP
#define WZ_GI_PlotGenerator_KEEPS_xlineDirProc WZ_GI_KEEP
#define WZ_GI_PlotGenerator_KEEPS_rayDirProc WZ_GI_KEEP
#define WZ_GI_PlotGenerator_KEEPS_extentsProc WZ_GI_KEEP
#define WZ_GI_PlotGenerator_KEEPS_edgeProc WZ_GI_KEEP
#define WZ_GI_OPT(value) = value
#define WZ_GI_OVERRIDE_PRIMITIVES PlotGenerator
#include "gi/WzGiPrimitives.def"

    // --- the simplifier's outputs ---------------------------------------------------------
    void polylineOut(std::uint32_t count, const WzGePoint3d* pPoints) override;
    void polygonOut(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal = nullptr) override;
    void meshFacesOut(std::uint32_t rows, std::uint32_t columns, const WzGiFaceData* pFaceData) override;
    // Solid fills hand wide curves to the device's wide-curve output, when
    // there is one; otherwise the simplifier outlines them.
    bool wideArcOut(const WzGeEllipArc3d& arc, double width) override;

private:
    friend class WzPsSegTaker;
    friend class WzPsSegTakerLW;
    friend class WzPsSegTakerLWC;
    // Plot-style dashes of a polyline: per polyline, or restarting on every
    // segment when the style asks for it.
    void dashedPolylineOut(std::uint32_t count, const WzGePoint3d* pPoints);
    void perSegmentDashesOut(std::uint32_t count, const WzGePoint3d* pPoints);
    bool isSolid() const noexcept { return m_style.linetype == 0 || m_style.linetype == 31; }
    bool isWide() const noexcept { return m_width > 1.25; }
    bool solidAndThin() const noexcept { return isSolid() && !isWide(); }
    double halfWidth() const noexcept { return m_width / 2.0; }
    double sampleDeviation(const WzGePoint3d& point) const;
    bool reduceShell(const WzGiVertexData* pVertexData) const;

    void drawWidePolyline(std::uint32_t count, const WzGePoint3d* pPoints, bool closed, std::int32_t startCap,
                          std::int32_t endCap, std::int32_t join);
    void drawSegments(std::uint32_t count, const WzGePoint3d* pPoints, double h, bool closed, std::int32_t join);
    void drawJoin(const WzGePoint3d& vertex, std::int32_t join, const WzGeVector3d& a, const WzGeVector3d& b,
                  double h);
    void drawCap(std::uint32_t count, const WzGePoint3d* pPoints, bool atStart, std::int32_t style, double h);
    void drawDot(const WzGePoint3d& point, std::int32_t style, std::int32_t join, double h);
    bool outlineCurve(std::uint32_t count, const WzGePoint3d* pPoints, double h, bool closed);
    void drawHatchFill(std::uint32_t count, const WzGePoint3d* pPoints);
    // A filled polygon with the traits made to fill it for the call.
    void filledPolygon(const WzArray<WzGePoint3d>& points, const WzGeVector3d* pNormal,
                       const WzGeVector3d* pExtrusion);
    void discPoints(const WzGePoint3d& center, double radius, WzArray<WzGePoint3d>& points) const;
    // Points of the arc of radius r about the centre in the xy plane from the
    // direction `from` turning counterclockwise by `angle`.
    void arcPoints(const WzGePoint3d& center, const WzGeVector3d& from, double angle,
                   WzArray<WzGePoint3d>& points) const;

    WzStaticRxObject<WzGiLinetypeApplierImpl> m_applier;
    bool m_perSegment = false;
    bool m_enabled = true;
    PolylineOut* m_pPolylineOut = nullptr;
    WideCurveOut* m_pWideCurveOut = nullptr;
    double m_dpi = 48.0;
    PlotStyle m_style;
    double m_width = 0.0;
    bool m_inCurve = false;
    bool m_curveClosed = false;
    std::uint32_t m_unknownLinetypes = 0;
    WzArray<WzGePoint3d> m_outlinePoints;
    WzArray<WzGePoint3d> m_outputPoints;
    WzPsFillPattern m_fillPatterns[8];
};
