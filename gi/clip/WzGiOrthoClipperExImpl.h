#pragma once
// The extended ortho clipper: a stack of clip stages (planes and at most one
// polygon with holes or inverted loops each) combined in one clip space of
// the clipping engine. Primitives wholly inside pass in their own form,
// wholly outside ones are dropped, crossing ones are cut and their inside
// pieces sent on. Without an effective stage the node stands aside; while the
// region is empty its sources feed the empty geometry.

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/clip/HvClipSpace.h"
#include "gi/WzGiShellData.h"
#include "gi/clip/WzGiOrthoClipper.h"
#include "gi/recorder/WzGiGeometryRecorderTraits.h"
#include "gi/simplifier/WzGiGeometrySimplifier.h"
#include "runtime/values/WzCmEntityColor.h"
#include "runtime/streams/WzStreamBuf.h"

class WzGiExtAccumImpl;

// A plane of a stage as callers describe it: kind 0 ordinary, 1 front, 2 back;
// then the engine plane's two option pairs (tolerance and switch).
struct WzGiClipPlaneDef
{
    WzGePoint3d origin;
    WzGeVector3d normal;
    std::int32_t kind = 0;
    double tolerance1 = 1e-10;
    std::int32_t option1 = 0;
    double tolerance2 = 1e-10;
    std::int32_t option2 = 0;
};

namespace WzGiClipEx
{
// One engine shape of a stage (a plane or the polygon), pooled.
struct ShapeRef : HvClip::PoolTail<ShapeRef>
{
    HvClip::ClipShape* pShape = nullptr;
    ShapeRef* m_pNext = nullptr;
    ShapeRef* m_pPrev = nullptr;
    void onRelease() noexcept { m_pNext = m_pPrev = nullptr; }
};

// One pushed stage, pooled: its planes in push order and its polygon.
struct Stage : HvClip::PoolTail<Stage>
{
    enum : std::uint16_t
    {
        kFront = 1,
        kBack = 2,
        kEmptiesRegion = 4,
        kFirst = 8,
    };
    ShapeRef* pFirstPlane = nullptr;
    ShapeRef* pLastPlane = nullptr;
    ShapeRef* pPolygon = nullptr;
    std::uint16_t flags = 0;
    // The planes as set (read back as given) and the polygon's loops.
    std::vector<WzGiClipPlaneDef> planeDefs;
    std::vector<std::int32_t> loopCounts;
    std::vector<WzGePoint3d> loopPoints;
    WzGeVector3d loopNormal{0, 0, 0};
    bool inverted = false;
    Stage* m_pNext = nullptr;
    Stage* m_pPrev = nullptr;
    void onRelease();
};
}  // namespace WzGiClipEx

class WzGiOrthoClipperExImpl : public WzGiConveyorNodeImpl<WzGiOrthoClipperExImpl, WzGiOrthoClipperEx>,
                               public WzGiGeometrySimplifier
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
        kStatusDropped = 0x040,
        kStatusPassed = 0x080,
        kStatusCut = 0x100,
        kBusy = 0x200,
        kDecomposing = 0x400,
        kClipDisabled = 0x800,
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
            if (m_pSpace) m_pSpace->setSectionsEnabled(m_bSectionsWanted);
        }
        WzGiConveyorGeometry& destination() const override { return *m_pDestination; }
        bool sectionsWanted() const noexcept { return m_bSectionsWanted; }
        void setSpace(HvClip::ClipSpace* pSpace) noexcept { m_pSpace = pSpace; }

    private:
        WzGiConveyorGeometry* m_pDestination = &WzGiEmptyGeometry::kVoid();
        HvClip::ClipSpace* m_pSpace = nullptr;
        bool m_bSectionsWanted = false;
    };

    WzGiOrthoClipperExImpl();
    ~WzGiOrthoClipperExImpl() override;

    // --- simple clipper's operations ---------------------------------------------------
    void setDeviationSource(const WzGiDeviation* pDeviation) override;
    void setDeviationValues(const WzArray<double>& values) override;
    void setDrawContext(WzGiConveyorContext* pContext) override;
    void setBoundary(const WzArray<WzGePoint2d>& boundary, bool clipLower, double lowerZ, bool clipUpper,
                     double upperZ) override;
    void setBoundary(std::uint32_t numPoints, const WzGePoint2d* pPoints, bool clipLower, double lowerZ,
                     bool clipUpper, double upperZ) override;
    void getBoundary(WzArray<WzGePoint2d>& boundary, bool& clipLower, double& lowerZ, bool& clipUpper,
                     double& upperZ) const override;
    const WzGiDeviation* deviationSource() const noexcept { return m_pDeviation; }

    // --- stages ------------------------------------------------------------------------
    void pushClipBoundary(const WzGiClipBoundary& boundary, const WzGiAbstractClipBoundary* pAbstract,
                          const WzGeMatrix3d& xfm) override;
    void popClipStage() override { popStage(); }
    // False when the stack is empty.
    bool popStage();
    void clearClipStages(bool bFreeMemory) override;
    std::uint32_t numClipStages() const override { return m_nStages; }
    std::uint32_t stageCount() const noexcept { return m_nStages; }
    bool isClipAll() const override { return (m_flags & kClipAll) != 0; }
    bool isClipActive() const override { return (m_flags & kClipActive) != 0; }
    void setAnalyticCurves(bool bAnalytic) override;
    bool analyticCurves() const override { return (m_flags & kAnalyticCurves) != 0; }
    void flushSections(bool bChains, bool bFill, bool bReset) override;
    WzGiConveyorOutput& sectionOutput() override { return m_sectionOutput; }
    void attachLog(WzStreamBuf* pStream) override;
    void detachLog(bool bFlush) override;
    bool hasLog() const override { return m_pSpace->log() != nullptr; }
    bool isLogAttached() const { return hasLog(); }

    // The core push: loops (signed counts, negative a hole under rule 2) with
    // an optional normal, planes, all taken by the optional matrix. Refuses
    // loops with non-finite points or counts that do not add up (WzError 5)
    // before anything is pushed.
    void pushClipStage(std::uint32_t numLoops, const std::int32_t* pCounts, std::uint32_t numPoints,
                       const WzGePoint3d* pPoints, const WzGeVector3d* pLoopNormal, bool bInverted, int loopRule,
                       const WzGeMatrix3d* pXfm, std::uint32_t numPlanes, const WzGiClipPlaneDef* pPlanes,
                       bool bPlaneMode);
    void pushPolygons(std::uint32_t numLoops, const std::int32_t* pCounts, std::uint32_t numPoints,
                      const WzGePoint2d* pPoints, bool bInverted, int loopRule, const WzGeMatrix3d* pXfm,
                      std::uint32_t numPlanes, const WzGiClipPlaneDef* pPlanes, bool bPlaneMode);
    void pushPlanes(std::uint32_t numPlanes, const WzGiClipPlaneDef* pPlanes, const WzGeMatrix3d* pXfm,
                    bool bPlaneMode);
    void pushClipBoundary(const WzGiClipBoundary& boundary, const WzGiAbstractClipBoundary* pAbstract,
                          const WzGeMatrix3d* pXfm);
    void setClipBoundary(const WzGiClipBoundary& boundary, const WzGiAbstractClipBoundary* pAbstract,
                         const WzGeMatrix3d* pXfm);
    void setPolygons(bool bNormalize, std::uint32_t numLoops, const std::int32_t* pCounts, std::uint32_t numPoints,
                     const WzGePoint2d* pPoints, bool clipFront, double front, bool clipBack, double back);
    void setBoundaryEx(bool bInverted, std::uint32_t numPoints, const WzGePoint2d* pPoints, bool clipFront,
                       double front, bool clipBack, double back);

    // --- read-back ---------------------------------------------------------------------
    void getBoundaryEx(bool& bInverted, WzArray<WzGePoint2d>& points, bool& clipFront, double& front, bool& clipBack,
                       double& back) const;
    void getPolygons(WzArray<std::int32_t>& counts, WzArray<WzGePoint2d>& points, bool& clipFront, double& front,
                     bool& clipBack, double& back) const;
    bool getStagePlanes(std::uint32_t index, std::vector<WzGiClipPlaneDef>& planes) const;
    bool getStageLoops(std::uint32_t index, WzArray<std::int32_t>& counts, WzArray<WzGePoint2d>& points,
                       WzGeVector3d* pNormal) const;
    bool getStageLoops3d(std::uint32_t index, WzArray<std::int32_t>& counts, WzArray<WzGePoint3d>& points,
                         WzGeVector3d* pNormal) const;
    void stageInfo(std::uint32_t index, std::uint32_t* pPlanes, std::uint32_t* pLoops, bool* pInverted) const;
    bool isStagePlaneOptionSet(std::uint32_t index) const;
    bool isEmpty() const noexcept { return !(m_flags & kClipActive); }
    bool isFirstPolygonInverted() const;
    bool isFirstPolygonMultiLoop() const;
    bool isSingleStage() const noexcept { return (m_flags & kSingleStage) != 0; }
    int firstStageKind() const;
    void enableClipping();
    void disableClipping();
    bool isClippingEnabled() const noexcept { return !(m_flags & kClipDisabled); }
    // Kind 0 only (else WzError 28): bytes / 120, at least 100 records.
    void setMemoryBudget(int kind, std::uint64_t bytes);
    std::uint64_t memoryBudget(int kind) const;
    std::uint32_t budgetVertices() const noexcept { return m_budget; }
    void freeScratch();

    // --- status and queries ------------------------------------------------------------
    // 8 something cut (or both dropped and passed), 16 dropped only, else 0.
    std::uint32_t clipStatus() const noexcept;
    void resetClipStatus() noexcept { m_flags &= std::uint16_t(~(kStatusDropped | kStatusPassed | kStatusCut)); }
    // 1 inside, -1 outside, 0 crossing.
    int checkPoint(const WzGePoint3d& p);
    int checkSphere(const WzGePoint3d& centre, double radius);
    int checkExtents(const WzGeExtents3d& box);
    int checkBoundBlock(const WzGeBoundBlock3d& block);

    std::uint16_t flags() const noexcept { return m_flags; }
    // Stages whose normalisation by the engine failed, bad faces skipped and
    // primitives dropped for non-finite input, since construction.
    std::uint64_t failedNormalizations() const noexcept { return m_nFailedNormalizations; }
    std::uint64_t skippedFaces() const noexcept { return m_nSkippedFaces; }
    std::uint64_t droppedBadInput() const noexcept { return m_nBadInput; }
    std::uint64_t singularMatrices() const noexcept { return m_nSingular; }
    HvClip::ClipSpace& clipSpace() noexcept { return *m_pSpace; }
    void replaceDestination(WzGiConveyorGeometry& destination) { NodeBase::replaceDestination(destination); }
    using WzGiGeometrySimplifier::drawContext;

    // Routing: the empty geometry while the region is empty, the node while
    // it clips, else the destination.
    WzGiConveyorGeometry& conveyorTarget();

    // --- conveyor geometry -------------------------------------------------------------
    // Every primitive, as the list declares it.
#define WZ_GI_OVERRIDE_PRIMITIVES OrthoClipperEx
#include "gi/WzGiPrimitives.def"
    void boundaryInfoProc(const WzGeBoundBlock3d& block, std::uint32_t& flags) override;
    std::int32_t queryProc(std::int32_t query, void* pResult) override { return current().queryProc(query, pResult); }
    bool ttfCharProc(char16_t, const WzGePoint3d&, const WzGeBoundBlock3d*) override { return false; }

    // --- simplifier outputs ------------------------------------------------------------
    void polylineOut(std::uint32_t numPoints, const WzGePoint3d* pPoints) override;
    void polygonOut(std::uint32_t numPoints, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal) override;

private:
    friend struct ClipExDecomposeScope;
    // Where pieces and passed primitives go: the recorder of a running
    // decomposition, else the destination.
    WzGiConveyorGeometry& current() noexcept { return m_pRedirect ? *m_pRedirect : destinationGeometry(); }
    void route();
    WzGiClipEx::Stage* stageAt(std::uint32_t index) const noexcept;
    void boundaryPlanes(bool clipFront, double front, bool clipBack, double back, const WzGePoint2d* pFirst,
                        WzGiClipPlaneDef out[2], std::uint32_t& n) const;
    void addStageToSpace(WzGiClipEx::Stage& stage);
    void buildStagePolygon(WzGiClipEx::Stage& stage, std::uint32_t numLoops, const std::int32_t* pCounts,
                           const WzGePoint3d* pPoints, const WzGeVector3d* pNormal, bool bInverted, int loopRule);
    bool normalizeLoops(std::uint32_t& numLoops, const std::int32_t*& pCounts, std::uint32_t& numPoints,
                        const WzGePoint3d*& pPoints, const WzGeVector3d* pNormal, bool bSigned);
    void readFrontBack(const WzGiClipEx::Stage& stage, bool& clipFront, double& front, bool& clipBack,
                       double& back) const;

    // Dispatch: 1 pass whole, 0 dropped, -1 undecided (clip exactly).
    int quickVerdict() const noexcept;
    // Sets the flag of the verdict; true when still open.
    template <class Replay>
    bool applyVerdict(int verdict, Replay&& replay);
    // The extents pre-test through the accumulator; true when the primitive
    // must be clipped exactly.
    template <class Replay>
    bool testExtents(Replay&& replay, bool boxFlag);
    // A box pre-test of points (optionally swept): 1, 0 or -1 as the space.
    int classifyPoints(std::uint32_t n, const WzGePoint3d* pPoints, const WzGeVector3d* pSweep);
    // Decomposes through the simplifier into the recorder, then passes the
    // primitive whole, drops it or plays the pieces.
    // Cut text (pCutText) plays its pieces filled as the whole text would be.
    template <class Simplify, class Replay>
    void decompose(Simplify&& simplify, Replay&& replay, bool bSuspendPretest,
                   const WzGiTextStyle* pCutText = nullptr);
    template <class Replay>
    bool preamble(Replay&& replay, bool bPretest, bool boxFlag);
    bool finitePoints(std::uint32_t n, const WzGePoint3d* p) noexcept;
    void dropBad() noexcept
    {
        ++m_nBadInput;
        m_flags |= kStatusDropped;
    }

    // Lines and curves.
    void cutPolyline(std::uint32_t n, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal, std::int64_t marker,
                     bool bReplayWhole);
    void emitIntervals(const HvClip::ClipIntervalList& list, std::uint32_t n, const WzGePoint3d* pPoints,
                       const WzGeVector3d* pNormal, std::int64_t marker);
    // One 2-point polyline per inside stretch of a segment, each after its
    // segment's selection marker.
    void emitSegments(const HvClip::ClipIntervalList& list, std::uint32_t n, const WzGePoint3d* pPoints,
                      const WzGeVector3d* pNormal, std::uint32_t fromIndex);
    void clipLine(const WzGePoint3d& base, const WzGeVector3d& dir, bool bRay, bool bDirForm,
                  const WzGePoint3d* pSecond);
    // -1 not a curve the engine cuts, 0 wholly outside, 1 wholly inside, 2 cut
    // and its pieces sent.
    int clipCurveAnalytic(const WzGeCurve3d& curve);

    // Faces.
    struct FaceInput;
    // 1 inside, 0 outside, -1 cut and sent.
    int clipFaces(const FaceInput& in);
    int clipExtrudedPolyline(std::uint32_t n, const WzGePoint3d* pPoints, const WzGeVector3d& e,
                             std::int64_t marker);
    void appendResultLoops(const FaceInput& in, HvClip::ClipChainList& result);
    void sendOutputShell(const FaceInput& in);

    std::uint16_t m_flags = 0;
    std::uint32_t m_nStages = 0;
    std::uint32_t m_budget = 100;
    HvClip::ClipSpace* m_pSpace;
    HvClip::ChainNewDelAllocator<WzGiClipEx::Stage>* m_pStageStore;
    HvClip::ChainPageAllocator<WzGiClipEx::ShapeRef>* m_pShapeRefStore;
    WzGiClipEx::Stage* m_pFirstStage = nullptr;
    WzGiClipEx::Stage* m_pLastStage = nullptr;
    const WzGiDeviation* m_pDeviation = nullptr;
    WzArray<double> m_deviationValues;
    WzGiConveyorGeometry* m_pRedirect = nullptr;
    // The outermost decomposition records into the embedded recorder; each
    // nested one into its own, kept by depth so that none is made twice.
    WzGiGeometryRecorderTraits m_recorder;
    std::vector<std::unique_ptr<WzGiGeometryRecorderTraits>> m_nestedRecorders;
    std::uint32_t m_decomposeDepth = 0;
    WzGiExtAccumImpl* m_pExtAccum;
    std::uint64_t m_nFailedNormalizations = 0;
    std::uint64_t m_nSkippedFaces = 0;
    std::uint64_t m_nBadInput = 0;
    std::uint64_t m_nSingular = 0;

    // Scratch kept between calls.
    std::vector<std::int32_t> m_loopCounts;
    std::vector<WzGePoint3d> m_loopPoints;
    std::vector<WzGePoint3d> m_points;
    std::vector<std::uint8_t> m_bytes;
    std::vector<std::int64_t> m_vertexMap;
    std::vector<HvClip::ClipVertexData*> m_attrCache;
    // The output shell.
    std::vector<WzGePoint3d> m_outVertices;
    std::vector<std::int32_t> m_outFaces;
    std::vector<std::uint8_t> m_outEdgeVis;
    std::vector<std::int16_t> m_outFaceColors;
    std::vector<WzCmEntityColor> m_outFaceTrueColors;
    std::vector<WzDbObjectId> m_outFaceLayers;
    std::vector<std::int64_t> m_outFaceMarkers;
    std::vector<WzGeVector3d> m_outFaceNormals;
    std::vector<std::uint8_t> m_outFaceVis;
    std::vector<std::uint32_t> m_outFaceTransp;
    std::vector<WzDbObjectId> m_outFaceMaterials;
    std::vector<WzGiMapper> m_outFaceMappers;
    std::vector<std::int16_t> m_outEdgeColors;
    std::vector<WzCmEntityColor> m_outEdgeTrueColors;
    std::vector<WzDbObjectId> m_outEdgeLayers;
    std::vector<WzDbObjectId> m_outEdgeLinetypes;
    std::vector<std::int64_t> m_outEdgeMarkers;
    std::vector<WzGeVector3d> m_outVertexNormals;
    std::vector<WzCmEntityColor> m_outVertexColors;
    std::vector<WzGePoint3d> m_outVertexMapping;
    WzArray<WzGeVector3d> m_normalScratch;
    std::vector<WzGeVector3d> m_meshNormalsV;
    std::vector<std::int32_t> m_meshFaces;
    std::vector<std::int32_t> m_edgeIds;
    std::vector<WzGePoint3d> m_sweptVertices;
    std::vector<WzGePoint3d> m_plineVertices;
    std::vector<WzGePoint2d> m_boundary2d;
    std::vector<WzCmEntityColor> m_ptColors;
    std::vector<std::uint32_t> m_ptTransp;
    std::vector<WzGeVector3d> m_ptNormals;
    std::vector<WzGeVector3d> m_ptExtrusions;
    std::vector<std::int64_t> m_ptMarkers;
    WzGiConveyorSectionOutputImpl m_sectionOutput;
};

// A bounded piece of some length along one segment or across several (where
// stages only touch, the engine can leave pieces of no length).
inline bool wzGiClipPieceHasLength(const HvClip::ClipInterval& i) noexcept
{
    if (!i.pStart || !i.pEnd) return false;
    return i.pEnd->segment > i.pStart->segment || (i.pEnd->segment == i.pStart->segment && i.pEnd->t > i.pStart->t);
}

template <class Replay>
bool WzGiOrthoClipperExImpl::applyVerdict(int verdict, Replay&& replay)
{
    if (verdict == 0)
    {
        m_flags |= kStatusDropped;
        return false;
    }
    if (verdict == 1)
    {
        m_flags |= kStatusPassed;
        replay(current());
        return false;
    }
    return true;
}

// No end-point overrides, or the arc's own ends (within the tolerance); and an
// open arc (type 0), or a chord (type 2) of a whole ellipse.
bool wzGiIsPlainEllipArc(const WzGeEllipArc3d& arc, const WzGePoint3d* pEndPointOverrides, std::uint32_t arcType,
                         double tolerance);

// Writes section chains as polylines (a chain with intervals: one polyline
// per interval, ends interpolated; an interval that ends before it starts or
// leaves its chain is skipped) and section polygons as one shell.
void wzGiEmitSectionChains(WzGiConveyorGeometry* pGeometry, const HvClip::ClipPolylineList& chains,
                           std::vector<WzGePoint3d>& scratch);
void wzGiEmitSectionPolygons(WzGiConveyorGeometry* pGeometry, HvClip::ClipChainList& polygons);
