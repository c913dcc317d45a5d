#pragma once
// The sweep-line boolean clipper of the clip engine (intersection, union,
// difference, exclusive-or of closed and open paths) in doubles with the
// engine's tolerances. Input vertices keep their attribute references; new
// crossing points get them interpolated along the subject edge.
// PolyClipBase prepares paths into edges, bounds and local minima; PolyClip
// runs the sweep, builds the output rings, resolves their joins and hands the
// result over as a tree.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "geometry/clip/HvClipGeom.h"
#include "geometry/clip/polyclip/HvPolyClipRecords.h"

namespace HvClip
{
class PolyTree;

class PolyClipBase
{
public:
    enum : std::uint32_t
    {
        kReverseOutput = 1,
        kStrictlySimple = 2,
        kPreserveCollinear = 4,
        kAdaptiveTolerance = 8,
    };
    enum : int
    {
        kSubject = 0,
        kClip = 1,
    };

    PolyClipBase(ClipContext* pContext, std::uint32_t options);
    PolyClipBase(const PolyClipBase&) = delete;
    PolyClipBase& operator=(const PolyClipBase&) = delete;
    virtual ~PolyClipBase();
    virtual void clear();
    virtual void reset();

    // False when the chain is degenerate and nothing was added.
    bool addPath(const ClipChain& chain, int polyType, bool bClosed);
    bool addPaths(const ClipChainList& chains, int polyType, bool bClosed);
    void removePaths(int polyType);
    void stashPaths(PreparedPaths& store);
    void restorePaths(PreparedPaths& store);

    ClipContext* context() const noexcept { return m_pContext; }
    std::uint32_t options() const noexcept { return m_nOptions; }
    // Written by the callers before they add paths.
    ToleranceSet& tolerances() noexcept { return m_tol; }
    ToleranceOverride& toleranceRequest() noexcept { return m_tolRequest; }
    bool hasPaths() const noexcept { return m_pFirstGroup != nullptr; }
    int minimumCount() const noexcept;

protected:
    SweepPools& pools() const noexcept;
    bool equalXY(const SweepPoint& a, const SweepPoint& b) const noexcept
    {
        return std::abs(a.x - b.x) <= m_tol.t && std::abs(a.y - b.y) <= m_tol.t;
    }
    bool isHorizontal(const SweepEdge& e) const noexcept { return std::abs(e.dy) <= m_tol.t; }
    // A cross product of two edges moves by the coordinate tolerance times
    // their lengths: the product tolerance grows with long edges (a polygon
    // far larger than the boundary) and with coarse coordinates.
    double crossTolerance(double ax, double ay, double bx, double by) const noexcept
    {
        return std::max(m_tol.product, m_tol.t * (std::abs(ax) + std::abs(ay) + std::abs(bx) + std::abs(by)));
    }
    bool slopesEqual(const SweepEdge& a, const SweepEdge& b) const noexcept
    {
        return std::abs(a.dy * b.dx - a.dx * b.dy) <= crossTolerance(a.dx, a.dy, b.dx, b.dy);
    }
    bool collinear(const SweepPoint& a, const SweepPoint& b, const SweepPoint& c) const noexcept
    {
        return std::abs((a.y - b.y) * (b.x - c.x) - (b.y - c.y) * (a.x - b.x)) <=
               crossTolerance(a.x - b.x, a.y - b.y, b.x - c.x, b.y - c.y);
    }
    bool strictlyBetween(const SweepPoint& a, const SweepPoint& e, const SweepPoint& c) const noexcept;
    void exchangeHorizontalEnds(SweepEdge& e) noexcept;
    void setDelta(SweepEdge& e) const noexcept;

    SweepEdge* nextLocalMinimum(SweepEdge* e, std::size_t& budget);
    SweepEdge* buildBound(SweepEdge* e, bool bForward, SweepLocalMinimum*& pFirst, SweepLocalMinimum*& pLast,
                          std::size_t& budget);
    SweepLocalMinimum* newMinimum(double y, SweepEdge* pLeft, SweepEdge* pRight);
    static void appendMinimum(SweepLocalMinimum*& pFirst, SweepLocalMinimum*& pLast, SweepLocalMinimum* p) noexcept;
    void unlinkMinimum(SweepLocalMinimum* p) noexcept;
    void unlinkGroup(SweepEdgeGroup* p) noexcept;

    SweepLocalMinimum* m_pCurrentMinimum = nullptr;
    SweepLocalMinimum* m_pFirstMinimum = nullptr;
    SweepLocalMinimum* m_pLastMinimum = nullptr;
    double m_greatest = 0.0;
    ToleranceSet m_tol;
    ToleranceOverride m_tolRequest;
    ClipContext* m_pContext;
    SweepEdgeGroup* m_pFirstGroup = nullptr;
    SweepEdgeGroup* m_pLastGroup = nullptr;
    std::uint32_t m_nOptions;
    bool m_bPreserveCollinear;
    bool m_bHasOpenPaths = false;
    bool m_bAdaptive;
    std::vector<SweepLocalMinimum*> m_sortScratch;
};

class PolyClip : public PolyClipBase
{
public:
    enum : int
    {
        kIntersection = 0,
        kUnion = 1,
        kDifference = 2,
        kXor = 3,
    };
    enum : int
    {
        kEvenOdd = 0,
        kNonZero = 1,
        kPositive = 2,
        kNegative = 3,
    };

    PolyClip(ClipContext* pContext, std::uint32_t options);
    ~PolyClip() override;
    void reset() override;

    // False when the run failed (an internal inconsistency of the sweep, a
    // nested call); the tree is then empty. Allocation failure is thrown.
    bool execute(int clipType, PolyTree& tree, int subjectFill, int clipFill);

    // Switched on by callers for one call and restored afterwards.
    bool m_bStrictlySimple;

    // Steps over active or sorted edges one run may take before it fails.
    // Edges that all stay active across all the scanbeams (a fan of many
    // teeth from one point) make the work grow with the square of their
    // number: 40,000 teeth would take minutes. Two crossing stars of 10,000
    // edges each take about 1.2e8 steps (a second), ordinary polygons far
    // fewer.
    static constexpr std::size_t kDefaultEdgeVisitBudget = 1'000'000'000;
    void setEdgeVisitBudget(std::size_t n) noexcept { m_nEdgeVisitBudget = n; }

protected:
    virtual bool executeInternal();

private:
    friend struct PolyClipSweep;
    bool runSweep();
    void postProcess();
    void buildResult(PolyTree& tree);
    void releaseRun();
    void releaseJoins(OutJoin*& pFirst, OutJoin*& pLast);

    // Scanbeam heap.
    void pushScanbeam(double y);
    double popScanbeam();

    // Output polygons.
    OutPolygon* newOutPolygon();
    OutPolygon* recordOf(int index) const;
    OutVertex* newOutVertex(int index, const SweepPoint& p);
    void unlinkOutVertex(OutVertex* v) noexcept;
    OutVertex* addOutVertex(SweepEdge* e, const SweepPoint& p);
    OutVertex* addLocalMinPoly(SweepEdge* e1, SweepEdge* e2, const SweepPoint& p);
    void addLocalMaxPoly(SweepEdge* e1, SweepEdge* e2, const SweepPoint& p);
    void appendPolygon(SweepEdge* e1, SweepEdge* e2);
    void setHoleState(SweepEdge* e, OutPolygon* r);
    OutPolygon* lowermostRecord(OutPolygon* r1, OutPolygon* r2);
    OutVertex* bottomPoint(OutVertex* b);
    bool firstIsBottom(const OutVertex* a, const OutVertex* b) const;
    bool onFirstLeftChain(OutPolygon* from, OutPolygon* target) const;
    OutPolygon* parsedFirstLeft(OutPolygon* r) const;
    void addJoin(OutVertex* v1, OutVertex* v2, const SweepPoint& offset);
    void addGhostJoin(OutVertex* v, const SweepPoint& offset);

    // Edge lists.
    void insertEdgeIntoAel(SweepEdge* e, SweepEdge* pStart);
    bool insertsBefore(const SweepEdge& n, const SweepEdge& e) const noexcept;
    void deleteFromAel(SweepEdge* e) noexcept;
    void deleteFromSel(SweepEdge* e) noexcept;
    void addEdgeToSel(SweepEdge* e) noexcept;
    void swapInAel(SweepEdge* a, SweepEdge* b) noexcept;
    void swapInSel(SweepEdge* a, SweepEdge* b) noexcept;
    void copyAelToSel() noexcept;
    void updateEdgeIntoAel(SweepEdge*& e);
    double topX(const SweepEdge& e, double y) const noexcept;

    // The sweep.
    void insertLocalMinima(double botY);
    void setWindingCount(SweepEdge& e);
    bool isEvenOdd(const SweepEdge& e) const noexcept;
    bool isEvenOddOther(const SweepEdge& e) const noexcept;
    bool isContributing(const SweepEdge& e) const noexcept;
    void pointAttributes(SweepPoint& p, const SweepEdge& e1, const SweepEdge& e2);
    void intersectEdges(SweepEdge* e1, SweepEdge* e2, SweepPoint p);
    void processHorizontals(bool bTopOfScanbeam);
    void processHorizontal(SweepEdge* h, bool bTopOfScanbeam);
    SweepEdge* maximaPartner(SweepEdge* e) const noexcept;
    bool processCrossings(double topY);
    void buildCrossingList(double topY);
    bool fixupCrossingOrder();
    void crossingPoint(const SweepEdge& a, const SweepEdge& b, SweepPoint& p) const noexcept;
    void releaseCrossings();
    void doMaxima(SweepEdge* e);
    void processEdgesAtTop(double topY);
    // One step of a walk over the active or sorted edges; fails the run
    // once the run's budget of such steps is spent.
    void visitEdge();

    // Post-processing.
    void reverseRing(OutVertex* v) noexcept;
    double ringArea(OutVertex* v) const;
    int classifyPoint(const SweepPoint& p, OutVertex* ring) const;
    bool ringInside(OutVertex* a, OutVertex* b) const;
    void resolveJoins();
    bool joinPoints(OutJoin* j, OutPolygon* r1, OutPolygon* r2);
    bool joinHorizontal(OutVertex* a1, OutVertex* b1, OutVertex* a2, OutVertex* b2, const SweepPoint& p,
                        bool bDiscardLeft);
    OutVertex* duplicateVertex(OutVertex* v, bool bAfter);
    void fixupPolygon(OutPolygon* r);
    void splitSelfTouching();
    void renumberRing(OutPolygon* r) noexcept;
    void settleSplit(OutPolygon* r1, OutPolygon* r, OutVertex* pSecond, bool bReverse);
    void reassignFirstLeft(OutPolygon* from, OutPolygon* to) noexcept;
    void reassignFirstLeftInside(OutPolygon* from, OutPolygon* to);
    // A walk over record links that runs past every record has met a cycle.
    std::size_t walkBudget() const noexcept;

    std::vector<OutPolygon*> m_records;
    OutVertex* m_pFirstOut = nullptr;
    OutVertex* m_pLastOut = nullptr;
    std::size_t m_nOutVertices = 0;
    OutJoin* m_pFirstJoin = nullptr;
    OutJoin* m_pLastJoin = nullptr;
    OutJoin* m_pFirstGhost = nullptr;
    OutJoin* m_pLastGhost = nullptr;
    EdgeCrossing* m_pFirstCrossing = nullptr;
    EdgeCrossing* m_pLastCrossing = nullptr;
    std::vector<EdgeCrossing*> m_crossingOrder;
    int m_nClipType = kIntersection;
    std::vector<double> m_scanbeam;
    std::size_t m_nEdgeVisitBudget = kDefaultEdgeVisitBudget;
    std::size_t m_nEdgeVisitsLeft = 0;
    SweepEdge* m_pAel = nullptr;
    SweepEdge* m_pSel = nullptr;
    int m_nClipFill = kEvenOdd;
    int m_nSubjectFill = kEvenOdd;
    bool m_bLocked = false;
    bool m_bReverseOutput;
    bool m_bUsingTree = false;
};
}  // namespace HvClip
