#pragma once
// Records of the clipping engine (vertices and their attributes, polygon and
// polyline chains, parameters and intervals along primitives, curve records)
// and the clip context whose pools hand every one of them out.

#include <cstdint>

#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "geometry/clip/HvClipPools.h"
#include "runtime/objects/WzArray.h"

class WzGeCurve3d;

namespace HvClip
{
struct ClipVertex;
struct ClipChain;
struct ClipPlaneRecord;
class ClipLogger;
class PolyClip;
struct ChainRecord;
struct SweepPools;

// Attributes a vertex may carry through the clipping.
struct ClipVertexData : PoolTail<ClipVertexData>
{
    enum : int
    {
        kNormal = 0x10,
        kColor = 0x20,
        kThirdVector = 0x40,
    };
    int id0 = -1;
    int id1 = -1;
    int id2 = -1;
    int flags = 0;
    float color[4] = {0.f, 0.f, 0.f, 255.f};
    WzGeVector3d normal;
    WzGeVector3d third;

    void onRelease() noexcept
    {
        id0 = id1 = id2 = -1;
        flags = 0;
    }
};

// The mark a shape attaches to a vertex while it works on it; also the record
// of an ordered crossing list (by `param`).
struct ClipVertexLink : PoolTail<ClipVertexLink>
{
    enum : int
    {
        kKept = 0x10,
        kCrossing = 0x4,
        kHasParam = 0x40,
        kShapeMade = 0x8,
        // Along the cut line the region runs on from this crossing (it does
        // not end here); of crossings at one point the ending ones come first.
        kOpens = 0x80,
    };
    int id = 0;
    int flags = 0;
    double param = 0.0;
    ClipVertex* pVertex = nullptr;
    ClipVertex* pPartner = nullptr;
    ClipChain* pChain = nullptr;
    ClipPlaneRecord* pEdge = nullptr;
    ClipVertexLink* m_pNext = nullptr;
    ClipVertexLink* m_pPrev = nullptr;

    void onRelease() noexcept
    {
        id = -1;
        flags = 0;
        pVertex = pPartner = nullptr;
        pChain = nullptr;
        pEdge = nullptr;
        m_pNext = m_pPrev = nullptr;
    }
};

struct ClipVertex : PoolTail<ClipVertex>
{
    WzGePoint3d point;
    ClipVertexData* pData = nullptr;  // counted
    ClipVertexLink* pLink = nullptr;  // counted
    // Worker scratch: the crossing mark a plane worker gave the vertex (not counted).
    ClipVertexLink* pMark = nullptr;
    ClipVertex* m_pNext = nullptr;
    ClipVertex* m_pPrev = nullptr;

    void onRelease()
    {
        pMark = nullptr;
        ClipVertexData* d = pData;
        ClipVertexLink* l = pLink;
        pData = nullptr;
        pLink = nullptr;
        m_pNext = m_pPrev = nullptr;
        clipRelease(d);
        clipRelease(l);
    }
};

// A position along a primitive: (segment, t), ordered by segment, then t
// (HvClipPositions.h).
struct ClipParam : PoolTail<ClipParam>
{
    double t = 0.0;
    int segment = 0;
    bool entering = true;
    ClipParam* m_pNext = nullptr;
    ClipParam* m_pPrev = nullptr;

    void onRelease() noexcept { m_pNext = m_pPrev = nullptr; }
};

// A piece of a primitive; a null bound is unbounded on that side.
struct ClipInterval : PoolTail<ClipInterval>
{
    ClipParam* pStart = nullptr;  // counted
    ClipParam* pEnd = nullptr;    // counted
    ClipInterval* m_pNext = nullptr;
    ClipInterval* m_pPrev = nullptr;

    void onRelease()
    {
        ClipParam* s = pStart;
        ClipParam* e = pEnd;
        pStart = pEnd = nullptr;
        m_pNext = m_pPrev = nullptr;
        clipRelease(s);
        clipRelease(e);
    }
};

// A curve being clipped.
struct ClipCurveRecord : PoolTail<ClipCurveRecord>
{
    const WzGeCurve3d* pCurve = nullptr;
    int kind = -1;
    WzArray<WzGeVector3d> derivatives;

    void onRelease() noexcept
    {
        pCurve = nullptr;
        kind = -1;
    }
};

// A closed vertex chain: one polygon loop.
struct ClipChain : PoolTail<ClipChain>
{
    enum : int
    {
        kHole = 0x1,
        kConvexKnown = 0x2,
        kConvex = 0x4,
        kSimpleKnown = 0x8,
        kSimple = 0x10,
        kNormalValid = 0x20,
        kExtentsValid = 0x40,
        kOrientationKnown = 0x80,
        kOrientationReversed = 0x100,
        kReversed = 0x200,
        kAllInside = 0x400,
        kInnerPointValid = 0x800,
    };
    ClipVertex* pFirst = nullptr;
    ClipVertex* pLast = nullptr;
    int index = -1;
    int flags = 0;
    WzGeVector3d normal;
    WzGePoint3d extMin{1e20, 1e20, 1e20};
    WzGePoint3d extMax{-1e20, -1e20, -1e20};
    WzGePoint3d innerPoint;
    ClipChain* m_pNext = nullptr;
    ClipChain* m_pPrev = nullptr;

    void onRelease();

    // Appends v (the chain takes over the caller's reference).
    void appendVertex(ClipVertex* v) noexcept;
    // Inserts v after `after` (null: at the front); takes over the reference.
    void insertVertexAfter(ClipVertex* after, ClipVertex* v) noexcept;
    // Unlinks v and drops the chain's reference.
    void removeVertex(ClipVertex* v);
    // Unlinks v and hands the chain's reference to the caller.
    void detachVertex(ClipVertex* v) noexcept;
    int vertexCount() const noexcept;
    // Index, flags, normal, extents and inner point of `source`.
    void copyCachedFrom(const ClipChain& source) noexcept;

    // Cached properties (computed on demand).
    // Sets the unit normal (Z for a degenerate chain) and returns twice the area.
    double computeNormal() noexcept;
    const WzGeVector3d& chainNormal() noexcept;
    void computeExtents() noexcept;
    // True when the orientation is reversed against `pRef` (or the normal's
    // dominant axis when none is given).
    bool orientationReversed(const WzGeVector3d* pRef = nullptr) noexcept;
    bool isConvex() noexcept;
    const WzGePoint3d& chainInnerPoint(bool bRefresh = false) noexcept;

    // Even-odd test in the chain's own plane, without tolerance.
    bool containsPoint(const WzGePoint3d& p) noexcept;
    // 2D test on x and y with tolerance: 1 inside, 0 outside, -1 on the boundary.
    int classifyPoint(const WzGePoint3d& p, double tol) const noexcept;
    // The inner chain's inner point, first and middle vertex all lie inside.
    bool containsChain(ClipChain& inner, double tol, bool bRefresh = false) noexcept;
    // Vertex order reversed, normal negated, flag 0x200 toggled.
    void reverse() noexcept;
    // Middle vertex: vertex (n - 1) / 2 of n.
    ClipVertex* middleVertex() const noexcept;
};

// A list of chains (first, last); the list holds one reference per chain.
struct ClipChainList
{
    ClipChain* pFirst = nullptr;
    ClipChain* pLast = nullptr;

    bool empty() const noexcept { return !pFirst; }
    int size() const noexcept;
    void append(ClipChain* c) noexcept;  // takes over the caller's reference
    void insertFront(ClipChain* c) noexcept;
    void unlink(ClipChain* c) noexcept;    // the caller gets the reference
    void insertAfter(ClipChain* after, ClipChain* c) noexcept;
    void releaseAll();
    // Moves every chain of `other` to the end of this list.
    void splice(ClipChainList& other) noexcept;

    // Holes behind the loops that contain them; a hole no loop contains
    // becomes an outer loop of reversed orientation.
    void renestHoles(double tol);
};

// Loops from `first` through `last`: whether the outer loops that hold the 2D
// point outnumber the holes that hold it.
bool regionCovers(ClipChain* first, ClipChain* last, const WzGePoint3d& p, double tol) noexcept;
bool regionContainsChain(ClipChain* first, ClipChain* last, ClipChain& chain, double tol, bool bRefresh) noexcept;

// An open chain made by the section collectors, with its interval list.
struct ClipPolylineChain : PoolTail<ClipPolylineChain>
{
    ClipVertex* pFirst = nullptr;
    ClipVertex* pLast = nullptr;
    int index = 0;
    ClipInterval* pFirstInterval = nullptr;
    ClipInterval* pLastInterval = nullptr;
    ClipPolylineChain* m_pNext = nullptr;
    ClipPolylineChain* m_pPrev = nullptr;

    void onRelease();
};

struct ClipPolylineList
{
    ClipPolylineChain* pFirst = nullptr;
    ClipPolylineChain* pLast = nullptr;
    void releaseAll();
};

// Crossing record of the polygon shape's traversal clipping.
struct ClipCrossing : PoolTail<ClipCrossing>
{
    double param = 0.0;
    ClipVertex* pVertex = nullptr;
    ClipCrossing* m_pNext = nullptr;
    ClipCrossing* m_pPrev = nullptr;
    void onRelease() noexcept
    {
        pVertex = nullptr;
        m_pNext = m_pPrev = nullptr;
    }
};

// Child or container link: one payload record and list links.
struct ChainLink : PoolTail<ChainLink>
{
    ChainRecord* pTarget = nullptr;
    ChainLink* m_pNext = nullptr;
    ChainLink* m_pPrev = nullptr;
    void onRelease() noexcept
    {
        pTarget = nullptr;
        m_pNext = m_pPrev = nullptr;
    }
};

// A chain taken apart for ordering by containment: its vertices, cached
// values and the records whose chains contain it.
struct ChainRecord : PoolTail<ChainRecord>
{
    ClipChain chain;  // not pooled: holds the vertices while the record lives
    ChainLink* pFirstContainer = nullptr;
    ChainLink* pLastContainer = nullptr;
    ChainRecord* m_pNext = nullptr;
    ChainRecord* m_pPrev = nullptr;
    void onRelease();
};

// The clipping engine's pools. The free lists make a frame's steady state
// allocation-free; clearing recycles everything at once.
class ClipContext
{
public:
    ClipContext();
    ClipContext(const ClipContext&) = delete;
    ClipContext& operator=(const ClipContext&) = delete;
    virtual ~ClipContext();
    virtual PolyClip* polyClipper() { return nullptr; }

    ClipVertex* newVertex(const WzGePoint3d& p);
    // A copy sharing the vertex data and link (counts adjusted).
    ClipVertex* copyVertex(const ClipVertex& v);
    ClipVertexData* newVertexData() { return m_vertexData.allocate(); }
    ClipVertexLink* newVertexLink() { return m_vertexLinks.allocate(); }
    ClipParam* newParam(double t, int segment, bool entering);
    ClipInterval* newInterval() { return m_intervals.allocate(); }
    ClipCurveRecord* newCurveRecord() { return m_curveRecords.allocate(); }
    ClipChain* newChain() { return m_chains.allocate(); }
    ClipPolylineChain* newPolylineChain() { return m_polylineChains.allocate(); }
    ClipCrossing* newCrossing() { return m_crossings.allocate(); }
    ChainLink* newChainLink() { return m_chainLinks.allocate(); }
    ChainRecord* newChainRecord() { return m_chainRecords.allocate(); }

    // A vertex on the edge a -> b at t. x and y are interpolated with the
    // planar flag, z with the height flag (else taken from a); with the
    // attribute flag a's vertex data is interpolated towards b's.
    ClipVertex* interpolateVertex(const ClipVertex& a, const ClipVertex& b, double t, bool bPlanar, bool bHeight,
                                  bool bAttributes);

    // Recycles every pool.
    void clearPools();
    // Whether a handed-out record of any pool still holds a reference.
    bool hasLiveRecords() const noexcept;

    ClipLogger* logger() const noexcept { return m_pLogger; }
    // The records of the sweep-line clipper and its result trees.
    SweepPools& sweepPools() const noexcept { return *m_pSweepPools; }

    ChainPageAllocator<ClipVertex> m_vertices{256};
    ChainNewDelAllocator<ClipVertexData> m_vertexData;
    ChainPageAllocator<ClipVertexLink> m_vertexLinks{64};
    ChainPageAllocator<ClipParam> m_params{128};
    ChainPageAllocator<ClipInterval> m_intervals{64};
    ChainNewDelAllocator<ClipCurveRecord> m_curveRecords;
    ChainNewDelAllocator<ClipChain> m_chains;
    ChainNewDelAllocator<ClipPolylineChain> m_polylineChains;
    ChainPageAllocator<ClipCrossing> m_crossings{16};
    // Of the sweep-line pool set: child and container links, and the chain
    // loader's records used by the ordering by containment.
    ChainPageAllocator<ChainLink> m_chainLinks{64};
    ChainNewDelAllocator<ChainRecord> m_chainRecords;

protected:
    ClipLogger* m_pLogger = nullptr;

private:
    SweepPools* m_pSweepPools;
};
}  // namespace HvClip
