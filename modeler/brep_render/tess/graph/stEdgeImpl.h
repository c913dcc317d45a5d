#pragma once
// A segment of a face's parameter-plane graph between two nodes: its class,
// the triangles on it, its direction angle and which of its sides a face
// walk has used.

#include <cstdint>

#include "geometry/base/WzGeVector3d.h"
#include "runtime/objects/WzArray.h"

class stEdgePool;
class stNode;

class stEdge
{
public:
    static constexpr double kNoAngle = 500.0;

    void reset() noexcept { *this = stEdge(); }
    // Ends, kind and angle; no fan is touched. Returns the angle.
    double set(stNode* a, stNode* b, std::int32_t k);
    // As set, then into the fans of both ends.
    void connect(stNode* a, stNode* b, std::int32_t k);
    void setNodes(stNode* a, stNode* b);
    stNode* startNode() const noexcept { return start; }
    bool isIncident(const stNode* n) const noexcept { return n == start || n == end; }
    stNode* otherNode(const stNode* n) const noexcept { return n == start ? end : start; }
    // The direction from the other end towards n; kNoAngle when n is no end.
    double angleFrom(const stNode* n) const noexcept;
    void setDirectionFlag(const stNode* from, const stNode* to, bool value) noexcept;
    bool directionFlag(const stNode* n) const noexcept;
    // Into the first free slot; a third triangle overwrites the second.
    void addTriangle(std::int32_t t) noexcept;
    void setTriangles(std::int32_t t1, std::int32_t t2) noexcept { triangle1 = t1, triangle2 = t2; }
    // 1 border, 2 smooth, 3 crease, from the triangles' normals.
    void classify(const WzArray<WzGeVector3d>& normals);
    // Moves the end p to q and q takes p's twin edges.
    void replaceNode(stNode* p, stNode* q);
    // Splits this edge at p, which lies on it, reusing p's edges to its ends.
    void splitAt(stNode* p, stEdgePool& pool);

    stNode* start = nullptr;
    stNode* end = nullptr;
    std::int32_t kind = 0;
    std::int32_t triangle1 = -1;
    std::int32_t triangle2 = -1;
    double angle = kNoAngle;
    bool usedForward = false;
    bool usedBackward = false;
    bool removed = false;
};
