#pragma once
// The cuts of one face's loops at the seams of a closed surface: the four
// sides of the parameter rectangle with the crossings registered on them,
// and per loop the id of the crossing at each of its points.

#include <cstdint>
#include <vector>

#include "geometry/base/WzGePoint3d.h"
#include "modeler/brep_render/tess/loops/wrSideCrossingsImpl.h"
#include "modeler/brep_render/tess/loops/wrSurfaceDomainImpl.h"
#include "runtime/objects/WzArray.h"

class stEdgePool;
class stNodePool;
class wrFaceTess;
class stLoop;
class stNode;
class wrSurface;

class wrSeamContext
{
public:
    enum Side : int
    {
        kTop = 1,
        kRight = 2,
        kBottom = 3,
        kLeft = 4
    };

    // The sides with their bounds from the surface's envelope.
    wrSeamContext(stEdgePool* pEdgePool, stNodePool& nodePool, wrSurface& surface, WzArray<WzGePoint3d>& points);

    // Cuts loop i of the face where it jumps across a seam: an exit node on
    // one side and an entry node on the opposite one, each crossing recorded
    // on its side; with an edge pool the two are joined by a twin edge. False
    // when a side is full (the face is then given up).
    bool registerSeamCrossings(wrFaceTess& face, std::uint32_t i);
    // Negates every crossing's direction (loops reversed in the plane).
    void reverseCrossings();
    void sortSides();
    // The rectangle's corners that lie inside the face, registered on their
    // sides (and a loop round the whole domain when the face covers it);
    // false when the crossing lists do not fit together.
    bool addDomainCorners(wrFaceTess& face);
    // Walks loops and sides alternately into new loops closed in the plane
    // and drops the loops that were cut; false when a walk finds no partner
    // or runs past its step budget (the face is then given up).
    bool assembleSeamLoops(wrFaceTess& face, bool triangulate);

    wrSideCrossings& side(int s);
    wrSideCrossing* findCrossing(std::int32_t id);

    stEdgePool* edgePool;
    stNodePool* nodePool;
    wrSideCrossings topSide{1000}, rightSide{2000}, bottomSide{3000}, leftSide{4000};
    wrSurface* surface;
    SurfaceDomain domain;
    double vJump = 0.0, uJump = 0.0;
    std::vector<std::vector<std::int32_t>> crossingIds;
    WzArray<WzGePoint3d>* points;

private:
    std::int32_t walkLoopToCrossing(wrFaceTess& face, const wrSideCrossing& c, stLoop& out, bool triangulate);
    std::int32_t walkSideToCrossing(std::int32_t id, stLoop& out, bool triangulate);
    stNode* cornerNode(int corner, bool polesShare);
    bool spendStep() noexcept { return m_steps-- > 0; }

    stNode* m_corners[4] = {nullptr, nullptr, nullptr, nullptr};
    std::int64_t m_steps = 0;
};
