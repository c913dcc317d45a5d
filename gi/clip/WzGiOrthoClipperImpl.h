#pragma once
// The orthogonal clipper: clips to a prism by routing each primitive either
// to a prism intersector (lines, polylines, shells: cheap to cut directly) or
// to a spatial filter in front of it, which drops what lies wholly outside
// the boundary's rectangle and, for a rectangular boundary, sends what lies
// wholly inside straight on.

#include <cstdint>

#include "gi/clip/WzGiOrthoClipper.h"
#include "gi/clip/WzGiOrthoPrismIntersector.h"
#include "gi/clip/WzGiSpatialFilter.h"

class WzGiOrthoClipperImpl : public WzGiConveyorNodeImpl<WzGiOrthoClipperImpl, WzGiOrthoClipper>,
                             public WzGiConveyorGeometry
{
    using NodeBase = WzGiConveyorNodeImpl<WzGiOrthoClipperImpl, WzGiOrthoClipper>;

public:
    WzGiOrthoClipperImpl();
    ~WzGiOrthoClipperImpl() override;

    void setBoundary(const WzArray<WzGePoint2d>& boundary, bool clipLower, double lowerZ, bool clipUpper,
                     double upperZ) override;
    void setBoundary(std::uint32_t numPoints, const WzGePoint2d* pPoints, bool clipLower, double lowerZ,
                     bool clipUpper, double upperZ) override;
    void getBoundary(WzArray<WzGePoint2d>& boundary, bool& clipLower, double& lowerZ, bool& clipUpper,
                     double& upperZ) const override;
    void setDeviationSource(const WzGiDeviation* pDeviation) override;
    void setDeviationValues(const WzArray<double>& values) override;
    void setDrawContext(WzGiConveyorContext* pContext) override;
    // Stores the destination without re-linking the sources.
    void setDestination(WzGiConveyorGeometry& destination);

    // The own geometry while clipping is active, else the destination.
    WzGiConveyorGeometry& conveyorTarget();
    bool isClipActive() const;
    bool isRectangle() const noexcept { return m_bRectangle; }
    bool dropsAll() const noexcept { return m_bDropAll; }
    WzGiOrthoPrismIntersector& intersector() const noexcept { return *m_pIntersector; }
    WzGiSpatialFilter& filter() const noexcept { return *m_pFilter; }

    // --- conveyor geometry: routing -----------------------------------------------------
    // Every primitive and the extents.
#define WZ_GI_OVERRIDE_RECORDED
#include "gi/WzGiPrimitives.def"
    std::int32_t queryProc(std::int32_t, void*) override { return 0; }
    bool ttfCharProc(char16_t, const WzGePoint3d&, const WzGeBoundBlock3d*) override { return false; }
    void boundaryInfoProc(const WzGeBoundBlock3d& block, std::uint32_t& flags) override;

    // Setting the destination here also re-wires both helpers to it.
    WzGiConveyorOutput& output() override { return m_output; }

private:
    class DestinationOutput final : public WzGiConveyorOutput
    {
    public:
        explicit DestinationOutput(WzGiOrthoClipperImpl& node) noexcept : m_node(node) {}
        void setDestination(WzGiConveyorGeometry& destination) override;
        WzGiConveyorGeometry& destination() const override { return m_node.destinationGeometry(); }

    private:
        WzGiOrthoClipperImpl& m_node;
    };

    void rewire();
    WzGiConveyorGeometry& toIntersector() noexcept { return m_connectorA.destination(); }
    WzGiConveyorGeometry& toFilter() noexcept { return m_connectorB.destination(); }

    WzGiOrthoPrismIntersectorPtr m_pIntersector;
    WzGiSpatialFilterPtr m_pFilter;
    WzGiConveyorConnector m_connectorA;
    WzGiConveyorConnector m_connectorB;
    bool m_bRectangle = false;
    bool m_bDropAll = false;
    DestinationOutput m_output{*this};
};

WzRxObjectPtr wzGiCreateOrthoClipper();
