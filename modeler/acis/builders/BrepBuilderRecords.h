#pragma once
// The records a B-rep builder collects: faces on surfaces, loops of coedges,
// edges carrying 3D curves. Ids are positions in the builder's arrays
// (loops and coedges counted across the builder). The geometry is the
// client's and must outlive the builder.

#include <cstdint>
#include <vector>

class WzGeCurve2d;
class WzGeCurve3d;
class WzGeSurface;

struct BuilderCoedge
{
    std::int32_t edgeId = 0;
    // The coedge runs against its edge's curve.
    bool reversed = false;
    // The curve in the face's parameter space; may be null.
    const WzGeCurve2d* pParamCurve = nullptr;
};

struct BuilderFace
{
    const WzGeSurface* pSurface = nullptr;
    std::vector<std::int32_t> loopIds;
    bool reversed = false;
};

struct BuilderEdge
{
    const WzGeCurve3d* pCurve = nullptr;
};

struct BuilderLoop
{
    std::int32_t faceId = 0;
    std::vector<BuilderCoedge> coedges;
};
