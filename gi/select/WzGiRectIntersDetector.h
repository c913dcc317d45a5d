#pragma once
// The rectangle-intersection detector: decides whether the geometry of the
// drawable being drawn touches an axis-parallel rectangle in XY, optionally
// bounded in Z. Region codes settle most segments; the rest go through an
// orthogonal clipper whose output feeds the detector's destination. A hit
// found by the cheap tests reaches the destination as an empty polyline (a
// selector behind marks the drawable). With a degenerate rectangle and no Z
// bound the detector stands aside.

#include <cstdint>

#include "geometry/base/WzGePoint2d.h"
#include "gi/clip/WzGiOrthoClipper.h"
#include "gi/conveyor/WzGiConveyorNode.h"
#include "gi/simplifier/WzGiGeometrySimplifier.h"

class WzGiDeviation;

class WzGiRectIntersDetector : public WzGiConveyorNode
{
    WZ_RX_DECLARE_MEMBERS(WzGiRectIntersDetector)

    // The corners are the array's first two points (WzError 28 with fewer).
    virtual void setRectFromArray(const WzArray<WzGePoint2d>& points, bool clipLower, double lowerZ, bool clipUpper,
                                  double upperZ) = 0;
    virtual void setRect(const WzGePoint2d& a, const WzGePoint2d& b, bool clipLower, double lowerZ, bool clipUpper,
                         double upperZ) = 0;
    // The Z values are written only where their bound is active.
    virtual void getRect(WzArray<WzGePoint2d>& points, bool& clipLower, double& lowerZ, bool& clipUpper,
                         double& upperZ) const = 0;
    virtual void setDeviationSource(const WzGiDeviation* pDeviation) = 0;
    virtual void setDeviationValues(const WzArray<double>& values) = 0;
    virtual void setDrawContext(WzGiConveyorContext* pContext) = 0;
    virtual void replaceDestination(WzGiConveyorGeometry& destination) = 0;
};

using WzGiRectIntersDetectorPtr = WzSmartPtr<WzGiRectIntersDetector>;

class WzGiRectIntersDetectorImpl : public WzGiConveyorNodeImpl<WzGiRectIntersDetectorImpl, WzGiRectIntersDetector>,
                                   public WzGiGeometrySimplifier
{
    using NodeBase = WzGiConveyorNodeImpl<WzGiRectIntersDetectorImpl, WzGiRectIntersDetector>;

public:
    // Segment verdicts by the region codes of the end points.
    enum Verdict : std::uint8_t
    {
        kMisses = 0,
        kNeedsClip = 1,
        kHits = 2,
    };

    WzGiRectIntersDetectorImpl();
    ~WzGiRectIntersDetectorImpl() override;

    WzGiConveyorGeometry& conveyorTarget()
    {
        return isTransparent() ? destinationGeometry() : static_cast<WzGiConveyorGeometry&>(*this);
    }
    // The clipper follows the destination.
    WzGiConveyorOutput& output() override { return m_output; }

    void setRectFromArray(const WzArray<WzGePoint2d>& points, bool clipLower, double lowerZ, bool clipUpper,
                          double upperZ) override;
    void setRect(const WzGePoint2d& a, const WzGePoint2d& b, bool clipLower, double lowerZ, bool clipUpper,
                 double upperZ) override;
    void getRect(WzArray<WzGePoint2d>& points, bool& clipLower, double& lowerZ, bool& clipUpper,
                 double& upperZ) const override;
    void setDeviationSource(const WzGiDeviation* pDeviation) override { setDeviation(pDeviation); }
    void setDeviationValues(const WzArray<double>& values) override { setDeviation(values); }
    void setDrawContext(WzGiConveyorContext* pContext) override;
    void replaceDestination(WzGiConveyorGeometry& destination) override { NodeBase::replaceDestination(destination); }
    using WzGiGeometrySimplifier::drawContext;

    bool isTransparent() const noexcept;
    static Verdict segmentVerdict(int startCode, int endCode) noexcept;
    int regionCode(const WzGePoint3d& p) const noexcept;
    // Whether a hit was found (and announced).
    bool testPolyline(std::uint32_t count, const WzGePoint3d* pPoints, bool closed);
    bool testPolygon(std::uint32_t count, const WzGePoint3d* pPoints);
    // 0 apart, 1 a vertex of the first in the second or their edges cross
    // (closing edges left out), 2 the second's first vertex in the first.
    static int polygonsOverlap2d(const WzGePoint2d* pFirst, std::uint32_t firstCount, const WzGePoint2d* pSecond,
                                 std::uint32_t secondCount);

    // --- primitives ---------------------------------------------------------------------------
    void polylineProc(std::uint32_t numPoints, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal = nullptr,
                      const WzGeVector3d* pExtrusion = nullptr, std::int64_t baseSubEntMarker = -1) override;
    void polygonProc(std::uint32_t numPoints, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal = nullptr,
                     const WzGeVector3d* pExtrusion = nullptr) override;
    void xlineProc(const WzGePoint3d& first, const WzGePoint3d& second) override;
    void rayProc(const WzGePoint3d& base, const WzGePoint3d& through) override;
    void boundaryInfoProc(const WzGeBoundBlock3d& box, std::uint32_t& flags) override;
    void extentsProc(const WzGeExtents3d& extents, bool transform = true) override;
    void rasterProc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                    const WzGiRasterImage* pImage, const WzGePoint2d* pBoundary, std::uint32_t numBoundaryPoints,
                    bool transparency, double brightness, double contrast, double fade) override;
    void metafileProc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v, const WzGiMetafile*,
                      bool, bool) override;
    std::int32_t queryProc(std::int32_t, void*) override { return 0; }
    bool ttfCharProc(char16_t, const WzGePoint3d&, const WzGeBoundBlock3d*) override { return false; }

    // --- the simplifier's outputs ---------------------------------------------------------------
    void polylineOut(std::uint32_t count, const WzGePoint3d* pPoints) override;
    void triangleOut(const std::int32_t indices[3], const WzGeVector3d* pNormal) override;
    void shellFaceOut(std::int32_t entries, const std::int32_t* pFace, const WzGeVector3d* pNormal) override;

private:
    class Output final : public WzGiConveyorOutput
    {
    public:
        explicit Output(WzGiRectIntersDetectorImpl& node) : m_node(node) {}
        void setDestination(WzGiConveyorGeometry& destination) override;
        WzGiConveyorGeometry& destination() const override { return m_node.destinationGeometry(); }

    private:
        WzGiRectIntersDetectorImpl& m_node;
    };

    void resyncInternalLinks();
    void reportHit();
    bool drawableHit() const;
    WzGiConveyorGeometry& clipGeometry() const { return m_connector.destination(); }
    // The part of the face's plane inside the box, against the face (both
    // in XY; the plane is not edge-on).
    bool sectionOverlaps(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d& normal) const;

    WzGePoint2d m_min, m_max;
    double m_lowerZ = 0.0, m_upperZ = 0.0;
    bool m_clipLower = false, m_clipUpper = false;
    WzGiOrthoClipperPtr m_pClipper;
    WzGiConveyorConnector m_connector;
    Output m_output;
};

WzRxObjectPtr wzGiCreateRectIntersDetector();
