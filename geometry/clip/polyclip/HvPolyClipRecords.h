#pragma once
// Pooled records of the sweep-line polygon clipper: the vertex value every
// record carries, the prepared edges, their groups and local minima, the
// output rings and joins of a run, the crossings of a scanbeam and the
// prepared-path stores that keep a boundary between runs.

#include "geometry/clip/HvClipContext.h"
#include "geometry/clip/HvClipGeom.h"
#include "geometry/clip/polyclip/HvPolyTree.h"

namespace HvClip
{

// A point with the two counted per-vertex references of a ClipVertex.
struct SweepPoint
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    ClipVertexData* pData = nullptr;  // counted
    ClipVertexLink* pLink = nullptr;  // counted

    SweepPoint() = default;
    SweepPoint(double px, double py, double pz = 0.0) noexcept : x(px), y(py), z(pz) {}
    SweepPoint(const SweepPoint& s) noexcept : x(s.x), y(s.y), z(s.z), pData(s.pData), pLink(s.pLink)
    {
        clipAddRef(pData);
        clipAddRef(pLink);
    }
    SweepPoint& operator=(const SweepPoint& s)
    {
        x = s.x;
        y = s.y;
        z = s.z;
        clipAssign(pData, s.pData);
        clipAssign(pLink, s.pLink);
        return *this;
    }
    ~SweepPoint() { dropRefs(); }
    // Coordinates only; the references are left alone.
    void setXY(double px, double py) noexcept
    {
        x = px;
        y = py;
    }
    void dropRefs()
    {
        ClipVertexData* d = pData;
        ClipVertexLink* l = pLink;
        pData = nullptr;
        pLink = nullptr;
        clipRelease(d);
        clipRelease(l);
    }
    void reset()
    {
        x = y = z = 0.0;
        dropRefs();
    }
};

struct SweepEdge : PoolTail<SweepEdge>
{
    enum : int
    {
        kUnassigned = -1,
        kSkip = -2,
        kLeft = 1,
        kRight = 2,
    };
    SweepPoint bottom;
    SweepPoint current;
    SweepPoint top;
    double dx = 0.0;
    double dy = 0.0;
    double slope = 0.0;
    int polyType = 0;
    int side = kLeft;
    int windDelta = 0;
    int windCount = 0;
    int windCount2 = 0;
    int outIndex = kUnassigned;
    SweepEdge* pNext = nullptr;  // ring of its path
    SweepEdge* pPrev = nullptr;
    SweepEdge* pNextInBound = nullptr;
    SweepEdge* pNextInAel = nullptr;
    SweepEdge* pPrevInAel = nullptr;
    SweepEdge* pNextInSel = nullptr;
    SweepEdge* pPrevInSel = nullptr;

    void onRelease();
};

// The edges of one added path (a ring entered at `pFirst`).
struct SweepEdgeGroup : PoolTail<SweepEdgeGroup>
{
    SweepEdge* pFirst = nullptr;
    int polyType = 0;
    SweepEdgeGroup* m_pNext = nullptr;
    SweepEdgeGroup* m_pPrev = nullptr;

    // Hands every edge of the ring back to its pool.
    void onRelease();
};

struct SweepLocalMinimum : PoolTail<SweepLocalMinimum>
{
    double y = 0.0;
    SweepEdge* pLeft = nullptr;
    SweepEdge* pRight = nullptr;
    SweepLocalMinimum* m_pNext = nullptr;
    SweepLocalMinimum* m_pPrev = nullptr;

    void onRelease() noexcept
    {
        pLeft = pRight = nullptr;
        m_pNext = m_pPrev = nullptr;
    }
};

struct OutVertex : PoolTail<OutVertex>
{
    int index = -1;
    SweepPoint pt;
    OutVertex* pNext = nullptr;  // ring
    OutVertex* pPrev = nullptr;
    OutVertex* m_pRunNext = nullptr;  // the run's list of every output vertex
    OutVertex* m_pRunPrev = nullptr;

    void onRelease()
    {
        pt.reset();
        pNext = pPrev = nullptr;
        m_pRunNext = m_pRunPrev = nullptr;
        index = -1;
    }
};

struct OutPolygon : PoolTail<OutPolygon>
{
    int index = -1;
    bool isHole = false;
    bool isOpen = false;
    OutPolygon* pFirstLeft = nullptr;
    PolyNode* pNode = nullptr;
    OutVertex* pPoints = nullptr;  // left-most vertex of the ring
    OutVertex* pBottom = nullptr;

    void onRelease() noexcept
    {
        index = -1;
        isHole = isOpen = false;
        pFirstLeft = nullptr;
        pNode = nullptr;
        pPoints = pBottom = nullptr;
    }
};

// Two output vertices to join at `offset`; a ghost join has no second one.
struct OutJoin : PoolTail<OutJoin>
{
    OutVertex* pV1 = nullptr;
    OutVertex* pV2 = nullptr;
    SweepPoint offset;
    OutJoin* m_pNext = nullptr;
    OutJoin* m_pPrev = nullptr;

    void onRelease()
    {
        pV1 = pV2 = nullptr;
        offset.reset();
        m_pNext = m_pPrev = nullptr;
    }
};

struct EdgeCrossing : PoolTail<EdgeCrossing>
{
    SweepEdge* pE1 = nullptr;
    SweepEdge* pE2 = nullptr;
    SweepPoint pt;
    EdgeCrossing* m_pNext = nullptr;
    EdgeCrossing* m_pPrev = nullptr;

    void onRelease()
    {
        pE1 = pE2 = nullptr;
        pt.reset();
        m_pNext = m_pPrev = nullptr;
    }
};

// Edge groups and local minima taken out of a clipper with the tolerance
// values they were prepared with, to be put back on a later call.
struct PreparedPaths : PoolTail<PreparedPaths>
{
    SweepEdgeGroup* pFirstGroup = nullptr;
    SweepEdgeGroup* pLastGroup = nullptr;
    SweepLocalMinimum* pFirstMinimum = nullptr;
    SweepLocalMinimum* pLastMinimum = nullptr;
    ToleranceSet tolerances;
    double* pMirror = nullptr;

    bool empty() const noexcept { return !pFirstGroup; }
    // Releases both lists.
    void onRelease();
};

// The sweep-line pool set of a clip context.
struct SweepPools
{
    ChainNewDelAllocator<PolyNode> nodes;
    ChainPageAllocator<PolyChildLink> childLinks{64};
    ChainNewDelAllocator<SweepEdge> edges;
    ChainNewDelAllocator<SweepEdgeGroup> groups;
    ChainPageAllocator<SweepLocalMinimum> minima{64};
    ChainPageAllocator<OutVertex> outVertices{128};
    ChainNewDelAllocator<OutPolygon> outPolygons;
    ChainPageAllocator<OutJoin> joins{64};
    ChainPageAllocator<EdgeCrossing> crossings{64};
    ChainNewDelAllocator<PreparedPaths> prepared;

    ~SweepPools() { clear(); }
    // Stores first: their lists refer to the records of the later pools.
    void clear();
    bool hasLiveRecords() const noexcept;
};
}  // namespace HvClip
