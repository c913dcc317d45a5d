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

    wrSideCrossings& side(int s);

    stEdgePool* edgePool;
    stNodePool* nodePool;
    wrSideCrossings topSide{1000}, rightSide{2000}, bottomSide{3000}, leftSide{4000};
    wrSurface* surface;
    SurfaceDomain domain;
    double vJump = 0.0, uJump = 0.0;
    std::vector<std::vector<std::int32_t>> crossingIds;
    WzArray<WzGePoint3d>* points;
};
