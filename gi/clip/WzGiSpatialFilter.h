#pragma once
// The spatial filter: measures each primitive and sends it, unchanged, to
// one of three outputs by where its box lies against a region (an
// axis-aligned rectangle with optional Z limits): inside, crossing or
// outside. The cheap first stage of clipping.

#include <cstdint>

#include "gi/conveyor/WzGiConveyorNode.h"
#include "gi/conveyor/WzGiExtAccum.h"
#include "gi/simplifier/WzGiGeometrySimplifier.h"

class WzGiSpatialFilter : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGiSpatialFilter)

    virtual WzGiConveyorInput& input() = 0;
    virtual WzGiConveyorOutput& insideOutput() = 0;
    virtual WzGiConveyorOutput& crossingOutput() = 0;
    virtual WzGiConveyorOutput& outsideOutput() = 0;
    virtual void set(double minX, double minY, double maxX, double maxY, bool clipLower, double lowerZ, bool clipUpper,
                     double upperZ) = 0;
    virtual void get(double& minX, double& minY, double& maxX, double& maxY, bool& clipLower, double& lowerZ,
                     bool& clipUpper, double& upperZ) const = 0;
    // True when the conveyor context's flags share a bit with the mask.
    virtual bool hasContextFlags(std::uint32_t mask) const = 0;
    virtual void setDrawContext(WzGiConveyorContext* pContext) = 0;
    virtual void setDeviationSource(const WzGiDeviation* pDeviation) = 0;
    virtual void setDeviationValues(const WzArray<double>& values) = 0;
};

using WzGiSpatialFilterPtr = WzSmartPtr<WzGiSpatialFilter>;

WzRxObjectPtr wzGiCreateSpatialFilter();

class WzGiSpatialFilterImpl : public WzGiSpatialFilter, public WzGiConveyorInput, public WzGiGeometrySimplifier
{
public:
    enum Placement : int
    {
        kInside = 0,
        kCrossing = 1,
        kOutside = 2,
    };

    // An output that writes into one of the filter's destination members.
    class ConveyorOutputImpl : public WzGiConveyorOutput
    {
    public:
        explicit ConveyorOutputImpl(WzGiConveyorGeometry*& slot) noexcept : m_slot(slot) {}
        void setDestination(WzGiConveyorGeometry& destination) override { m_slot = &destination; }
        WzGiConveyorGeometry& destination() const override { return *m_slot; }

    private:
        WzGiConveyorGeometry*& m_slot;
    };

    WzGiSpatialFilterImpl();
    ~WzGiSpatialFilterImpl() override;

    WzGiConveyorInput& input() override { return *this; }
    WzGiConveyorOutput& insideOutput() override { return m_insideOutput; }
    WzGiConveyorOutput& crossingOutput() override { return m_crossingOutput; }
    WzGiConveyorOutput& outsideOutput() override { return m_outsideOutput; }
    void set(double minX, double minY, double maxX, double maxY, bool clipLower, double lowerZ, bool clipUpper,
             double upperZ) override;
    void get(double& minX, double& minY, double& maxX, double& maxY, bool& clipLower, double& lowerZ, bool& clipUpper,
             double& upperZ) const override;
    bool hasContextFlags(std::uint32_t mask) const override;
    void setDrawContext(WzGiConveyorContext* pContext) override;
    void setDeviationSource(const WzGiDeviation* pDeviation) override { setDeviation(pDeviation); }
    void setDeviationValues(const WzArray<double>& values) override { setDeviation(values); }

    void addSource(WzGiConveyorOutput& source) override;
    // The removed source is reset to the empty geometry.
    void removeSource(WzGiConveyorOutput& source) override;

    bool enabled() const noexcept;
    // Where a box lies against the region.
    Placement classify(const WzGeExtents3d& box) const noexcept;

    // --- conveyor geometry --------------------------------------------------------------
    // Every primitive and the extents.
#define WZ_GI_OVERRIDE_RECORDED
#include "gi/WzGiPrimitives.def"
    std::int32_t queryProc(std::int32_t, void*) override { return 0; }
    bool ttfCharProc(char16_t, const WzGePoint3d&, const WzGeBoundBlock3d*) override { return false; }
    void boundaryInfoProc(const WzGeBoundBlock3d& block, std::uint32_t& flags) override;

private:
    // Measures the primitive drawn by `draw` and returns the destination for
    // it (null: the empty geometry, nothing to send).
    template <class Draw>
    WzGiConveyorGeometry* route(Draw&& draw);
    WzGiConveyorGeometry* pick(Placement placement) const noexcept;
    WzGiConveyorGeometry& inputTarget() noexcept;

    WzGiConveyorSources m_sources;
    WzGiConveyorGeometry* m_pInsideDestination;
    WzGiConveyorGeometry* m_pCrossingDestination;
    WzGiConveyorGeometry* m_pOutsideDestination;
    ConveyorOutputImpl m_insideOutput;
    ConveyorOutputImpl m_crossingOutput;
    ConveyorOutputImpl m_outsideOutput;
    double m_minX = 1e20, m_minY = 1e20, m_maxX = -1e20, m_maxY = -1e20;
    bool m_clipLower = false;
    bool m_clipUpper = false;
    double m_lowerZ = 0;
    double m_upperZ = 0;
    WzGiExtAccumPtr m_pAccumulator;
    WzGiConveyorConnector m_measureConnector;
};
