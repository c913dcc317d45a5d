#pragma once
// The clip space: an ordered chain of clip shapes whose insides are
// intersected. It tests points, boxes and spheres, reduces lines, rays,
// polylines and curves to the parameter intervals inside every shape, and
// clips polygon chains through the shapes; it is also the context whose pools
// supply every record. Two shape kinds exist: the half-space (ClipPlane) and
// the polygonal prism (ClipPoly).

#include <cstdint>

#include "geometry/base/WzGeTolerance.h"
#include "geometry/clip/HvClipContext.h"
#include "geometry/clip/HvClipGeom.h"
#include "geometry/clip/HvClipIntervals.h"
#include "geometry/clip/HvClipLog.h"
#include "geometry/clip/HvClipSections.h"

class WzGeCurve3d;
class WzStreamBuf;

namespace HvClip
{
class ClipSpace;

// Polygons passed whole, removed and cut by the shapes.
struct ClipStats
{
    int inside = 0;
    int outside = 0;
    int clipped = 0;
};

class PolyClip;

class ClipShape
{
public:
    explicit ClipShape(ClipSpace* pSpace) noexcept : m_pSpace(pSpace) {}
    ClipShape(const ClipShape&) = delete;
    ClipShape& operator=(const ClipShape&) = delete;
    virtual ~ClipShape() = default;

    virtual void setTolerance(const ToleranceOverride& request, const ToleranceOverride* pSecondary = nullptr);
    virtual bool checkPlanarRect(ClipPlanarRect& rect) = 0;
    virtual void buildSections() = 0;
    virtual bool checkPoint(const WzGePoint3d& p) = 0;
    // True when some point is inside; clears the flags of points outside.
    virtual bool checkPoints(std::uint32_t n, const WzGePoint3d* pPoints, std::uint8_t* pInside,
                             bool& bSomeOutside) = 0;
    // 1 inside, 0 outside, -1 crossing.
    virtual int checkExtents(const WzGePoint3d& minPt, const WzGePoint3d& maxPt, bool flag) = 0;
    virtual int checkBox(const ClipBox& box, bool flag) = 0;
    virtual int checkSphere(const WzGePoint3d& centre, double radius, bool flag) = 0;
    // Append the boundary crossings (at least those inside `pInterval`) in
    // order; without any, answer whether the whole interval is inside.
    virtual bool clipXLine(const WzGePoint3d& p, const WzGeVector3d& dir, ClipParamList& crossings,
                           const ClipInterval* pInterval) = 0;
    virtual bool clipRay(const WzGePoint3d& p, const WzGeVector3d& dir, ClipParamList& crossings,
                         const ClipInterval* pInterval) = 0;
    virtual bool clipPolyline(std::uint32_t nSegments, const WzGePoint3d* pPoints, ClipParamList& crossings,
                              const ClipInterval* pInterval) = 0;
    virtual bool clipCurve(ClipCurveRecord& curve, ClipParamList& crossings, const ClipInterval* pInterval) = 0;
    virtual void clipPolygons(ClipChainList& in, ClipChainList& out, ClipStats& stats) = 0;
    // Gives back every pooled record the shape keeps (the clip space is
    // about to recycle its pools).
    virtual void releasePooled() {}

    ClipSpace* space() const noexcept { return m_pSpace; }
    double tolerance() const noexcept { return m_tol; }
    const ToleranceOverride& toleranceRequest() const noexcept { return m_tolRequest; }
    bool sectionFlag() const noexcept { return m_bSection; }
    const ToleranceOverride& sectionTolerance() const noexcept { return m_sectionTolRequest; }
    ClipShapeSections& sections() noexcept { return m_sections; }
    int useCount() const noexcept { return m_nUseCount; }
    ClipShape* next() const noexcept { return m_pNext; }
    ClipShape* prev() const noexcept { return m_pPrev; }

protected:
    friend class ClipSpace;
    ClipSpace* m_pSpace;
    double m_tol = 1e-20;
    ToleranceOverride m_tolRequest;
    ToleranceOverride m_sectionTolRequest;
    bool m_bSection = false;
    ClipShapeSections m_sections;
    ClipShape* m_pNext = nullptr;
    ClipShape* m_pPrev = nullptr;
    void* m_pThird = nullptr;
    int m_nUseCount = 0;
};

// The half-space n·p + d >= -tolerance.
class ClipPlane : public ClipShape
{
public:
    explicit ClipPlane(ClipSpace* pSpace) noexcept : ClipShape(pSpace) {}

    void setTolerance(const ToleranceOverride& request, const ToleranceOverride* pSecondary = nullptr) override;
    bool checkPlanarRect(ClipPlanarRect& rect) override;
    void buildSections() override;
    bool checkPoint(const WzGePoint3d& p) override;
    bool checkPoints(std::uint32_t n, const WzGePoint3d* pPoints, std::uint8_t* pInside, bool& bSomeOutside) override;
    int checkExtents(const WzGePoint3d& minPt, const WzGePoint3d& maxPt, bool flag) override;
    int checkBox(const ClipBox& box, bool flag) override;
    int checkSphere(const WzGePoint3d& centre, double radius, bool flag) override;
    bool clipXLine(const WzGePoint3d& p, const WzGeVector3d& dir, ClipParamList& crossings,
                   const ClipInterval* pInterval) override;
    bool clipRay(const WzGePoint3d& p, const WzGeVector3d& dir, ClipParamList& crossings,
                 const ClipInterval* pInterval) override;
    bool clipPolyline(std::uint32_t nSegments, const WzGePoint3d* pPoints, ClipParamList& crossings,
                      const ClipInterval* pInterval) override;
    bool clipCurve(ClipCurveRecord& curve, ClipParamList& crossings, const ClipInterval* pInterval) override;
    void clipPolygons(ClipChainList& in, ClipChainList& out, ClipStats& stats) override;

    void setPlane(const ClipPlaneRecord& plane);
    // Section flag and section tolerance (absent: value 1e-10, mode 0).
    void setSection(bool bSection, const ToleranceOverride* pTolerance);
    const ClipPlaneRecord& plane() const noexcept { return m_plane; }

private:
    void updateTolerance() noexcept;
    ClipPlaneRecord m_plane{WzGePoint3d(0, 0, 0), WzGeVector3d(0, 0, 0), 0.0};
};

// Edge record of a polygon shape: the side plane through the edge's start
// vertex (positive side inside), pooled by the clip space.
struct ClipEdgeRecord : ClipPlaneRecord, PoolTail<ClipEdgeRecord>
{
    WzGeVector3d direction;   // unit
    double length = 0.0;
    WzGePoint3d framePoint;   // the start vertex in the shape's frame
    int position = 0;         // among the kept edges
    int pointCount = 0;       // of the contour
    ClipEdgeRecord* m_pNext = nullptr;
    ClipEdgeRecord* m_pPrev = nullptr;
    void onRelease() noexcept { m_pNext = m_pPrev = nullptr; }
};

class ClipPoly;

class ClipSpace : public ClipContext
{
public:
    ClipSpace();
    ~ClipSpace() override;
    PolyClip* polyClipper() override { return m_pPolyClip; }

    void clear();
    // The two further arguments are accepted for callers that pass them.
    void startLogging(WzStreamBuf* pStream, const void* = nullptr, const void* = nullptr);
    void stopLogging();

    ClipPlane* createPlane();
    ClipPlane* createPlane(const ClipPlaneRecord& plane, bool bSection, const ToleranceOverride* pTolerance,
                           const ToleranceOverride* pSectionTolerance);
    // A polygon shape without contours, bound to this clip space.
    ClipPoly* createPoly();
    void addShape(ClipShape* pShape);
    void removeShape(ClipShape* pShape, bool bDelete);
    ClipShape* firstShape() const noexcept { return m_pFirst; }
    ClipShape* lastShape() const noexcept { return m_pLast; }

    int checkPoint(const WzGePoint3d& p);
    int checkPoints(std::uint32_t n, const WzGePoint3d* pPoints, std::uint8_t* pInside);
    int checkExtents(const WzGePoint3d& minPt, const WzGePoint3d& maxPt, bool flag, bool bSectionedOnly);
    int checkSectionedExtents(const WzGePoint3d& minPt, const WzGePoint3d& maxPt, bool flag);
    int checkBox(const ClipBox& box, bool flag, bool flag2);
    int checkSphere(const WzGePoint3d& centre, double radius, bool flag, bool flag2);
    // The rectangle the polygon shape derives from its extents, through every shape.
    bool checkPlanarRect(ClipPoly* pPoly);
    // The shape walk over a rectangle record.
    bool checkPlanarRectRecord(ClipPlanarRect& rect);

    bool clipXLine(const WzGePoint3d& p, const WzGeVector3d& dir, ClipIntervalList& intervals);
    bool clipRay(const WzGePoint3d& p, const WzGeVector3d& dir, ClipIntervalList& intervals);
    bool clipPolyline(std::uint32_t nSegments, const WzGePoint3d* pPoints, ClipIntervalList& intervals);
    bool clipCurve(const WzGeCurve3d* pCurve, bool bClosedMerge, ClipIntervalList& intervals);
    bool clipPolygons(ClipChainList& chains);

    // Rebuilds the loops as clean non-overlapping loops in their best-fit
    // plane: mode 0 their exclusive-or; mode 1 the first loop united with
    // (same hole flag) or reduced by (other flag) each following one. False
    // (list untouched) for an empty list or a degenerate average normal.
    bool normalizePolygons(ClipChainList& chains, int mode, bool bAttributes, const WzGePoint3d* pNormal,
                           const double* pTolerance);
    // Joins every hole into a loop through the shortest visible bridge;
    // true when one chain is left, false (loops kept apart) when a hole has
    // no visible bridge or the search runs past its budget of pair tests.
    bool bridgeHoles(ClipChainList& chains, const WzGeTolerance& tol);
    // Undoes bridges and removes spikes, then orders the loops by containment.
    bool splitBridges(ClipChainList& chains, const WzGeTolerance& tol);
    // Tests one bridgeHoles call may make: candidate vertex pairs and bridge
    // against edge tests together.
    static constexpr std::uint64_t kBridgeTestBudget = 20'000'000;

    void setSectionsEnabled(bool bEnabled);
    bool sectionsEnabled() const noexcept { return m_bSections; }
    void finishSections(bool bEnabled, ClipChainList* pChains, ClipPolylineList* pPolylines, bool bBuildPolygons,
                        bool bBuildPolylines, bool bFreeStored);

    ClipLogger* log() const noexcept { return m_pLogger; }
    ClipEdgeRecord* newEdgeRecord() { return m_planeRecords.allocate(); }
    // Runs of the sweep-line clipper that failed (their groups were removed).
    int failedSweeps() const noexcept { return m_nFailedSweeps; }
    void countFailedSweep() noexcept { ++m_nFailedSweeps; }

private:
    enum class Prim
    {
        kXLine,
        kRay,
        kPolyline,
        kCurve
    };
    bool filterIntervals(Prim kind, const WzGePoint3d* pPoints, std::uint32_t n, const WzGeVector3d* pDir,
                         ClipCurveRecord* pCurve, ClipParam* pStart, ClipParam* pEnd, ClipIntervalList& intervals,
                         ClipShape* pFirstShape);
    bool clipPolygonsFrom(ClipShape* pFirst, ClipChainList& chains);

    ClipShape* m_pFirst = nullptr;
    ClipShape* m_pLast = nullptr;
    ChainPageAllocator<ClipEdgeRecord> m_planeRecords{32};
    PolyClip* m_pPolyClip = nullptr;
    ClipLogger m_logger;
    bool m_bSections = false;
    int m_nFailedSweeps = 0;
};
}  // namespace HvClip
