#pragma once
// The hidden-line remover node. Its simplifier reduces every primitive to
// polylines and triangles; the polylines are recorded with their traits, the
// triangles kept in a spatial index. process() cuts each recorded segment
// against the triangles near it (in view coordinates: x and y the view
// plane, z the depth) and draws the visible pieces as two-point polylines.

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "geometry/spatialindex/WzSiSpatialIndex.h"
#include "gi/hlr/WzGiHLRemover.h"
#include "gi/simplifier/WzGiGeometrySimplifier.h"

class WzGiHLRemoverImpl : public WzGiConveyorNodeImpl<WzGiHLRemoverImpl, WzGiHLRemover>,
                          public WzGiGeometrySimplifier
{
    using NodeBase = WzGiConveyorNodeImpl<WzGiHLRemoverImpl, WzGiHLRemover>;

public:
    // A recorded face, indexed by its box.
    struct Triangle final : public WzSiEntity
    {
        WzGePoint3d v[3];
        WzGeExtents3d box;
        bool extents(WzGeExtents3d& out) const override
        {
            out = box;
            return true;
        }
    };
    // A segment parameter range.
    struct Interval
    {
        double start;
        double end;
    };
    using Intervals = std::vector<Interval>;
    // Results of testSegmentAgainstTriangle.
    enum Cover : int
    {
        kHidesAll = 0,
        kHidesPart = 1,
        kHidesNothing = 2,
    };

    WzGiHLRemoverImpl();
    ~WzGiHLRemoverImpl() override;

    WzGiConveyorGeometry& conveyorTarget()
    {
        return m_bEnabled ? static_cast<WzGiConveyorGeometry&>(*this) : destinationGeometry();
    }

    void setDeviationSource(const WzGiDeviation* pDeviation) override { setDeviation(pDeviation); }
    void setDeviationValues(const WzArray<double>& values) override { setDeviation(values); }
    void setDrawContext(WzGiConveyorContext* pContext) override;
    void process() override;
    void enable(bool on) override;
    // The workers process() may use: the thread-pool service's count, 1
    // without one (this program), set by whoever drives a pool.
    void setThreadCount(std::uint32_t count) noexcept { m_threadCount = count; }
    std::uint32_t threadCount() const noexcept { return m_threadCount; }
    bool isEnabled() const override { return m_bEnabled; }
    void setInvertZ(bool invert) override { m_bInvertZ = invert; }
    bool invertZ() const override { return m_bInvertZ; }
    WzGiHlrResultsPtr results(std::uint32_t* pCount = nullptr) override;
    void clearResults() override;
    void setCollectHidden(bool collect) override { m_bCollectHidden = collect; }
    bool collectHidden() const override { return m_bCollectHidden; }
    using WzGiGeometrySimplifier::drawContext;

    // The number of recorded traits combinations, and of indexed faces.
    std::size_t keyCount() const noexcept { return m_keys.size(); }
    std::size_t triangleCount() const noexcept { return m_triangles.size(); }
    std::size_t indexedTriangleCount() const noexcept { return m_indexed; }
    double planarTolerance() const noexcept { return m_planarTol; }
    double depthTolerance() const noexcept { return m_depthTol; }
    // Candidate triangles the index reported over all segments of the last
    // process() (what a segment is tested against).
    std::uint64_t candidatesTested() const noexcept { return m_candidatesTested; }

    // --- what the simplifier makes -------------------------------------------------------
    void polylineOut(std::uint32_t count, const WzGePoint3d* pPoints) override;
    void triangleOut(const std::int32_t indices[3], const WzGeVector3d* pNormal) override;

    // The segment from p along d against one triangle: kHidesAll, kHidesPart
    // with the hidden parameter range, or kHidesNothing; pAlongEdge, when
    // given, tells whether both crossings lie on triangle vertices.
    static Cover testSegmentAgainstTriangle(const WzGePoint3d& p, const WzGeVector3d& d, const Triangle& triangle,
                                            double tol, double depthTol, bool invertZ, Interval& hidden,
                                            bool* pAlongEdge);
    // Interval lists, sorted and disjoint, with the merge tolerance e.
    static std::size_t findIntervalFrom(const Intervals& list, double v, double e);
    static void unionInterval(Intervals& list, Interval added, double e);
    static void complementIntervals(Intervals& list, double a, double b, double e);

private:
    struct Worker;
    struct Proc;
    const HlrTraitsKey* findTraitsKey();
    void updateTolerances();
    void processRecord(HlrPolylineRecord& record, Worker& worker);
    void processSegment(const WzGePoint3d& p, const WzGePoint3d& p1, Worker& worker);
    static bool emitComplement(const WzGePoint3d& p, const WzGeVector3d& d, const Intervals& list, double e,
                               WzArray<WzGePoint3d>& points);
    void emitHidden(const WzGePoint3d& p, const WzGeVector3d& d, Worker& worker) const;
    void resetIndex();

    WzSiSpatialIndexPtr m_pIndex;
    // Deques: records, triangles and keys never move once made.
    std::deque<HlrPolylineRecord> m_records;
    std::deque<Triangle> m_triangles;
    std::vector<std::unique_ptr<HlrTraitsKey>> m_keys;
    std::size_t m_indexed = 0;
    std::uint32_t m_threadCount = 0;
    double m_baseTol = 1e-9;
    double m_planarTol = 1e-9;
    double m_depthTol = 1e-9;
    std::uint64_t m_candidatesTested = 0;
    bool m_bEnabled = false;
    bool m_bInvertZ = false;
    bool m_bCollectHidden = false;

    friend class WzGiHlrResultsIterator;
};
