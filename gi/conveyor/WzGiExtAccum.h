#pragma once
// The extents accumulator: a terminal node that measures what reaches it
// instead of drawing it. Lines, polylines, arcs, circles and ellipses count
// with the box of the exact curve, wide polylines with their outline, NURBS
// curves and boundary edges with samples at the deviation in force, text with
// its box; an extrusion sweeps the box along it.

#include <cstdint>

#include "geometry/base/WzGeExtents3d.h"
#include "gi/WzGiTextPlacement.h"
#include "gi/conveyor/WzGiConveyorContextWrapper.h"
#include "gi/conveyor/WzGiConveyorNode.h"
#include "gi/simplifier/WzGiGeometrySimplifier.h"

class WzGiContext;

class WzGiExtAccum : public WzGiConveyorNode
{
    WZ_RX_DECLARE_MEMBERS(WzGiExtAccum)

    virtual void setDrawContext(WzGiConveyorContext* pContext) = 0;
    virtual void setDeviationSource(const WzGiDeviation* pDeviation) = 0;
    virtual void setDeviationValues(const WzArray<double>& values) = 0;
    // The conveyor geometry, to draw into without connecting a node.
    virtual WzGiConveyorGeometry& geometry() = 0;
    // False, leaving the box untouched, while nothing was measured.
    virtual bool getExtents(WzGeExtents3d& extents) const = 0;
    // Starts again from the box (the empty one for a new measurement).
    virtual void resetExtents(const WzGeExtents3d& extents) = 0;
    virtual void addExtents(const WzGeExtents3d& extents) = 0;
    // An arc segment of a lightweight polyline was measured.
    virtual bool hasPolylineArcs() const = 0;
    virtual void replaceDestination(WzGiConveyorGeometry& destination) = 0;
};

using WzGiExtAccumPtr = WzSmartPtr<WzGiExtAccum>;

class WzGiExtAccumImpl : public WzGiConveyorNodeImpl<WzGiExtAccumImpl, WzGiExtAccum>, public WzGiGeometrySimplifier
{
    using NodeBase = WzGiConveyorNodeImpl<WzGiExtAccumImpl, WzGiExtAccum>;

public:
    // The wrapped context's flags without 0x40 and 0x100, which the
    // simplifier inside must not see.
    class WzGiConveyorContextWrapperItl : public WzGiConveyorContextWrapper
    {
    public:
        std::uint32_t contextFlags() const override { return WzGiConveyorContextWrapper::contextFlags() & ~0x140u; }
    };

    WzGiExtAccumImpl() = default;
    ~WzGiExtAccumImpl() override;

    void setDrawContext(WzGiConveyorContext* pContext) override;
    void setDeviationSource(const WzGiDeviation* pDeviation) override { setDeviation(pDeviation); }
    void setDeviationValues(const WzArray<double>& values) override { setDeviation(values); }
    WzGiConveyorGeometry& geometry() override { return *this; }
    bool getExtents(WzGeExtents3d& extents) const override;
    void resetExtents(const WzGeExtents3d& extents) override;
    void addExtents(const WzGeExtents3d& extents) override;
    bool hasPolylineArcs() const override { return m_bPolylineArcs; }
    void replaceDestination(WzGiConveyorGeometry& destination) override { NodeBase::replaceDestination(destination); }
    using WzGiGeometrySimplifier::drawContext;
    const WzGeExtents3d& extents() const noexcept { return m_extents; }

    // --- conveyor geometry ---------------------------------------------------------
    // The primitives the list declares, all but those this node keeps.
#define WZ_GI_ExtAccum_KEEPS_xlineProc WZ_GI_KEEP
#define WZ_GI_ExtAccum_KEEPS_rayProc WZ_GI_KEEP
#define WZ_GI_ExtAccum_KEEPS_rasterProc WZ_GI_KEEP
#define WZ_GI_ExtAccum_KEEPS_metafileProc WZ_GI_KEEP
#define WZ_GI_ExtAccum_KEEPS_xlineDirProc WZ_GI_KEEP
#define WZ_GI_ExtAccum_KEEPS_rayDirProc WZ_GI_KEEP
#define WZ_GI_OVERRIDE_PRIMITIVES ExtAccum
#include "gi/WzGiPrimitives.def"
    // The corners of the image's clip boundary (the whole image without one).
    void rasterProc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                    const WzGiRasterImage* pImage, const WzGePoint2d* pBoundary, std::uint32_t numBoundaryPoints,
                    bool transparency, double brightness, double contrast, double fade) override;
    // Arcs of polylines come back whole and are measured exactly.
    bool acceptsCurvesFor(std::uint32_t) override { return true; }
    void xlineDirProc(const WzGePoint3d&, const WzGeVector3d&) override {}
    void rayDirProc(const WzGePoint3d&, const WzGeVector3d&) override {}

private:
    // The local box of one primitive, swept and added.
    void add(WzGeExtents3d& local, const WzGeVector3d* pExtrusion);
    // A text-space box placed at the position along direction and up; a box
    // that is one point adds nothing unless measuring it failed (`measured`).
    void addTextBox(const WzGePoint3d& position, const WzGeVector3d& direction, const WzGeVector3d& upVector,
                    const WzGePoint3d& minPoint, const WzGePoint3d& maxPoint, const WzGeVector3d* pExtrusion,
                    WzResult measured = eOk);

    WzGeExtents3d m_extents;
    WzGiConveyorContextWrapperItl m_contextWrapper;
    bool m_bPolylineArcs = false;
    WzArray<WzGePoint2d> m_edgeSamples;
};
