#pragma once
// The extended ortho clipper, so far as the model-to-view processor needs it:
// a stack of stages in which an ordinary boundary without points empties the
// clip region (everything is dropped) and every other boundary lets all
// geometry pass. While no stage empties the region the node stands aside.

#include <vector>

#include "graphics/gi/clip/WzGiOrthoClipper.h"
#include "runtime/WzStreamBuf.h"

class WzGiOrthoClipperExImpl : public WzGiConveyorNodeImpl<WzGiOrthoClipperExImpl, WzGiOrthoClipperEx>
{
    using NodeBase = WzGiConveyorNodeImpl<WzGiOrthoClipperExImpl, WzGiOrthoClipperEx>;

public:
    // Flags of the node.
    enum : std::uint16_t
    {
        kClipActive = 0x001,
        kClipAll = 0x002,
        kAnalyticCurves = 0x004,
        kSingleStage = 0x008,
        kRouteThrough = 0x010,
        kRouteToNull = 0x020,
    };
    // The section output: a second output whose destination receives the cut
    // geometry; the clip space learns whether any is wanted.
    class WzGiConveyorSectionOutputImpl : public WzGiConveyorOutput
    {
    public:
        void setDestination(WzGiConveyorGeometry& destination) override
        {
            m_pDestination = &destination;
            m_bSectionsWanted = &destination != &WzGiEmptyGeometry::kVoid();
        }
        WzGiConveyorGeometry& destination() const override { return *m_pDestination; }
        bool sectionsWanted() const noexcept { return m_bSectionsWanted; }

    private:
        WzGiConveyorGeometry* m_pDestination = &WzGiEmptyGeometry::kVoid();
        bool m_bSectionsWanted = false;
    };

    WzGiOrthoClipperExImpl() = default;
    ~WzGiOrthoClipperExImpl() override;

    void setDeviationSource(const WzGiDeviation* pDeviation) override { m_pDeviation = pDeviation; }
    void setDeviationValues(const WzArray<double>& values) override
    {
        m_deviationValues = values;
        m_pDeviation = nullptr;
    }
    // One stage of the boundary, replacing all others: a boundary without
    // points empties the region unless a front or back plane is given.
    void setBoundary(const WzArray<WzGePoint2d>& boundary, bool clipLower, double lowerZ, bool clipUpper,
                     double upperZ) override;
    void setBoundary(std::uint32_t numPoints, const WzGePoint2d* pPoints, bool clipLower, double lowerZ,
                     bool clipUpper, double upperZ) override;
    void getBoundary(WzArray<WzGePoint2d>& boundary, bool& clipLower, double& lowerZ, bool& clipUpper,
                     double& upperZ) const override;
    const WzGiDeviation* deviationSource() const noexcept { return m_pDeviation; }

    void pushClipBoundary(const WzGiClipBoundary& boundary, const WzGiAbstractClipBoundary* pAbstract,
                          const WzGeMatrix3d& xfm) override;
    void popClipStage() override;
    void clearClipStages(bool bFreeMemory) override;
    std::uint32_t numClipStages() const override { return std::uint32_t(m_stages.size()); }
    bool isClipAll() const override { return (m_flags & kClipAll) != 0; }
    bool isClipActive() const override { return (m_flags & kClipActive) != 0; }
    void setAnalyticCurves(bool bAnalytic) override;
    bool analyticCurves() const override { return (m_flags & kAnalyticCurves) != 0; }
    void flushSections(bool bFlag1, bool bFlag2, bool bClear) override;
    WzGiConveyorOutput& sectionOutput() override { return m_sectionOutput; }
    void attachLog(WzStreamBuf* pStream) override { m_pLog = pStream; }
    void detachLog(bool) override { m_pLog = nullptr; }
    bool hasLog() const override { return static_cast<bool>(m_pLog); }

    std::uint16_t flags() const noexcept { return m_flags; }
    // Empty region: the empty geometry; otherwise the destination.
    WzGiConveyorGeometry& conveyorTarget();

private:
    void updateFlags();

    struct Stage
    {
        bool emptiesRegion = false;
    };
    std::vector<Stage> m_stages;
    std::uint16_t m_flags = 0;
    const WzGiDeviation* m_pDeviation = nullptr;
    WzArray<double> m_deviationValues;
    // The boundary last set, read back by getBoundary.
    WzArray<WzGePoint2d> m_boundary;
    bool m_clipLower = false;
    bool m_clipUpper = false;
    double m_lowerZ = 0;
    double m_upperZ = 0;
    WzSmartPtr<WzStreamBuf> m_pLog;
    WzGiConveyorSectionOutputImpl m_sectionOutput;
};
