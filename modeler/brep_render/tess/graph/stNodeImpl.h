#pragma once
// A point of a face's parameter-plane graph: its (u, v), the index of its 3D
// point once evaluated, its incident edges sorted by direction (the fan)
// and its twin edges across a seam (the links). Nodes live in the blocks of
// a node pool and are referred to by pointer.

#include <cstdint>

#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/objects/WzArray.h"

class WzGeSurface;
class WzGeTolerance;
class stEdge;

inline constexpr std::int32_t kNoVertex = -1;

class stNode
{
public:
    stNode();
    // Copies share both edge arrays until one of them changes its own.
    stNode(const stNode&) = default;
    stNode& operator=(const stNode&) = default;

    WzGePoint2d point() const noexcept { return WzGePoint2d(u, v); }
    bool isVisited() const noexcept { return visited; }
    void setVisited() noexcept { visited = true; }
    void setRemoved() noexcept { removed = true; }

    std::uint32_t fanCount() const noexcept { return fan.length(); }
    stEdge* fanEdgeAt(std::uint32_t i) const { return fan[i]; }
    std::uint32_t linkCount() const noexcept { return links.length(); }
    stEdge* linkAt(std::uint32_t i) const { return links[i]; }

    // The first fan edge incident to n, or null.
    stEdge* findFanEdge(const stNode* n) const;
    bool hasFanEdgeTo(const stNode* n) const { return findFanEdge(n) != nullptr; }
    bool hasLinkTo(const stNode* n) const;
    // By the edge's angle seen from this node; equal angles keep insertion order.
    void insertFanEdge(stEdge* e);
    // An edge of the same angle (within 1e-10) is returned and e stays out.
    stEdge* insertFanEdgeUnique(stEdge* e);
    bool removeFanEdge(const stEdge* e);
    bool removeFanEdgeTo(const stNode* n);
    // The edge before e in the fan, cyclically; null when e is not in it.
    stEdge* previousFanEdge(const stEdge* e) const;
    void addLink(stEdge* e) { links.append(e); }
    void clearLinks() { links.setLogicalLength(0); }
    // Takes every fan edge out, then marks the node removed.
    void detach();
    // Takes over q's twin edges that do not duplicate one of this node's.
    void mergeLinksFrom(stNode* q);
    // The node's 3D point, evaluated and appended to points on first use.
    const WzGePoint3d& vertex(const WzGeSurface& surface, WzArray<WzGePoint3d>& points);
    bool coincides(stNode& other, const WzGeSurface& surface, WzArray<WzGePoint3d>& points,
                   const WzGeTolerance& tol);
    // The copy e2 of the fan edge e1 = N-p on the other side of a seam.
    bool findLinkedQuad(const stNode* p, stEdge*& e1, stEdge*& e2) const;
    // A fan edge c of this node and f of r = e's other end whose far ends o
    // and s are joined by a twin edge of s.
    bool findFanCycle(const stEdge* e, stEdge*& c, stEdge*& f, stNode*& r, stNode*& s) const;

    double u = 0.0;
    double v = 0.0;
    std::int32_t vertexIndex = kNoVertex;
    WzArray<stEdge*> fan;
    WzArray<stEdge*> links;
    bool visited = false;
    bool removed = false;
};

// Angle of the vector a - b in [0, 2 pi]; 0 for equal points.
double directionAngle(const WzGePoint2d& a, const WzGePoint2d& b) noexcept;
double directionAngle(const stNode& a, const stNode& b) noexcept;
// False when the nodes coincide under the default tolerance.
bool nodesDistinct(const stNode& a, const stNode& b) noexcept;
std::int32_t appendPoint(WzArray<WzGePoint3d>& points, const WzGePoint3d& point);
void appendPointsWithIndices(WzArray<WzGePoint3d>& points, const WzArray<WzGePoint3d>& added,
                             WzArray<std::int32_t>& indices);
