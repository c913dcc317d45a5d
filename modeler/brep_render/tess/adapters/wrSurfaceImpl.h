#pragma once
// The face surface adapter: every question the face steps of the renderer
// ask of a face's surface (parameter steps, seams, poles, isolines, edge
// traces, point inversion) goes through this one table, so that no face
// step looks at the surface kind itself.
//
// Conventions: a parameter whose u is minus infinity is a point without a
// parameter; a seam threshold of plus infinity means "not periodic"; a step
// of 0 means "no limit"; degenerate-side bits as below.

#include <cstdint>

#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/objects/WzArray.h"

class WzGeCurve2d;
class WzGeCurve3d;
class WzGeSurface;
class WzGeTolerance;
class GridEndList;
class GridLineGroups;
class WzGiCommonDraw;
class wrEdgeRegister;
class wrFaceTess;
struct wrIsolineRequest;
struct wrRenderSettings;

// A parameter box: lower corner (umin, vmin), upper corner (umax, vmax).
struct wrParamBox
{
    double umin, vmin, umax, vmax;
};

// A parameter grid: its origin (first u, first v) and its two steps.
struct wrParamGrid
{
    double u = 0.0, v = 0.0, du = 0.0, dv = 0.0;
};

class wrSurface
{
public:
    enum DegenerateSide : int
    {
        kUMaxDegenerate = 1,
        kVMaxDegenerate = 2,
        kUMinDegenerate = 4,
        kVMinDegenerate = 8
    };

    wrSurface() = default;
    wrSurface(const wrSurface&) = delete;
    wrSurface& operator=(const wrSurface&) = delete;
    virtual ~wrSurface() = default;

    // The edge's trace in the parameter plane, in loop direction.
    virtual void edgeParamPoints(const WzGePoint3d& start, const WzGePoint3d& end, bool curveSense, bool loopSense,
                                 const WzGeCurve3d& curve, const WzGeCurve2d* pParamCurve,
                                 WzArray<WzGePoint2d>* pOut) = 0;
    virtual void sampleCurveParams(double t0, double t1, const WzGePoint2d& uvStart, const WzGePoint2d& uvEnd,
                                   const WzGeCurve3d& curve, WzArray<WzGePoint2d>* pOut) = 0;
    virtual void sampleLineParams(double t0, double t1, const WzGePoint2d& uvStart, const WzGePoint2d& uvEnd,
                                  const WzGeCurve3d& curve, WzArray<WzGePoint2d>* pOut) = 0;
    virtual void sampleArcParams(double t0, double t1, const WzGePoint2d& uvStart, const WzGePoint2d& uvEnd,
                                 const WzGeCurve3d& curve, WzArray<WzGePoint2d>* pOut) = 0;
    virtual bool isDegenerateSide(int mask) = 0;
    // True (grid untouched) when no box is given.
    virtual bool meshGrid(const wrParamBox* pBox, wrParamGrid& grid, const wrIsolineRequest* pRequest) = 0;
    virtual double seamJumpU() = 0;
    virtual double seamJumpV() = 0;
    virtual double maxStepU(bool shrink, const wrIsolineRequest* pRequest) = 0;
    virtual double maxStepV(bool shrink, const wrIsolineRequest* pRequest) = 0;
    virtual bool noIsolinesU(const wrIsolineRequest& request) = 0;
    virtual bool noIsolinesV(const wrIsolineRequest& request) = 0;
    virtual int isolineCountU(const wrIsolineRequest& request) = 0;
    virtual int isolineCountV(const wrIsolineRequest& request) = 0;
    virtual void vertexLoopParams(const WzGePoint3d& vertex, WzArray<WzGePoint2d>* pOut,
                                  const wrIsolineRequest* pRequest) = 0;
    virtual void drawIsolineAtV(double v, double ua, double ub, WzGiCommonDraw& draw) = 0;
    virtual void drawIsolineAtU(double u, double va, double vb, WzGiCommonDraw& draw) = 0;
    virtual const WzGeSurface& geSurface() const = 0;
    virtual WzGePoint2d paramOfPoint(const WzGePoint3d& point, double tolerance);
    virtual WzGePoint2d paramOfPointTol(const WzGePoint3d& point, const WzGeTolerance& tol);
    virtual WzGePoint2d paramOnEdge(const WzGeCurve2d* pParamCurve, double t, const WzGePoint3d& point,
                                    double tolerance);
    // True when a box is needed and none is given.
    virtual bool isolineGrid(const wrParamBox* pBox, wrParamGrid& grid, const wrIsolineRequest& request) = 0;
    // The face's lines of constant u and of constant v clipped to its loops,
    // as runs of graph edges, with their ends on the boundary.
    virtual void tessellate(wrFaceTess& face, GridLineGroups& uLines, GridLineGroups& vLines, GridEndList& ends) = 0;

    // Whether the face's loops run the other way in this parameter plane.
    bool isParamReversed() const;
    bool isIsolineMode() const noexcept { return isolineMode; }
    bool isMeshFlipped() const noexcept { return meshFlipped; }
    void setMeshFlipped() noexcept { meshFlipped = true; }
    bool useSurfaceParamOf() const noexcept;

    double deviation = 0.0;
    double loopTolerance = 0.0;
    // What steers the adapter: the tessellation settings outside isoline
    // mode, the isoline request in it (isolineMode says which is read).
    const wrRenderSettings* renderSettings = nullptr;
    const wrIsolineRequest* isolineRequest = nullptr;
    wrEdgeRegister* edgeCursor = nullptr;
    bool orientToSurface = false;
    bool isolineMode = false;
    bool meshFlipped = false;
};

// The 3D point of the surface at uv, into result.
WzGePoint3d& evalSurfacePoint(WzGePoint3d& result, const WzGeSurface& surface, const WzGePoint2d& uv);

// A parameter with a coordinate that is not finite becomes "no parameter".
WzGePoint2d finiteParamOrNone(const WzGePoint2d& p) noexcept;
bool isNoParam(const WzGePoint2d& p) noexcept;
// A point with a coordinate that is not finite has no parameter on any surface.
bool isFinitePoint(const WzGePoint3d& p) noexcept;
