#pragma once
// The adapter of NURBS faces: poles from the property words, seams at 3/4
// of a closed direction, isolines as exact iso-parameter curves, steps from
// the knot spacing, and point inversion on a copy moved to the origin when
// the surface lies far from it.

#include <memory>

#include "geometry/surfaces/WzGeNurbSurface.h"
#include "modeler/brep_render/tess/adapters/wrGeSurfaceImpl.h"

class WzGeKnotVector;

class wrNurbSurface : public wrGeSurfaceImpl<WzGeNurbSurface>
{
public:
    // Takes the surface.
    explicit wrNurbSurface(WzGeNurbSurface* pSurface);
    ~wrNurbSurface() override;

    bool isDegenerateSide(int mask) override;
    double seamJumpU() override { return seamThresholdU; }
    double seamJumpV() override { return seamThresholdV; }
    int isolineCountU(const wrIsolineRequest& request) override;
    int isolineCountV(const wrIsolineRequest& request) override;
    void vertexLoopParams(const WzGePoint3d& vertex, WzArray<WzGePoint2d>* pOut,
                          const wrIsolineRequest* pRequest) override;
    void drawIsolineAtV(double v, double ua, double ub, WzGiCommonDraw& draw) override;
    void drawIsolineAtU(double u, double va, double vb, WzGiCommonDraw& draw) override;
    WzGePoint2d paramOfPointTol(const WzGePoint3d& point, const WzGeTolerance& tol) override;
    void computeMaxSteps(double& stepU, double& stepV) override;
    // Lines at the knots, each span cut into linesPerKnotSpan + 1 parts.
    void tessellate(wrFaceTess& face, GridLineGroups& uLines, GridLineGroups& vLines, GridEndList& ends) override;

    // The surface has no definition (a NURBS form that could not be made): it
    // answers neutrally (no pole, seam, step limit or isoline).
    bool isEmptyDefinition() const noexcept;
    const WzGeNurbSurface& nurbs() const noexcept { return *surface; }
    double averageKnotSpan(bool inV);

    // A copy with every control point less the first when that lies farther
    // than distance from the origin; null otherwise.
    static std::unique_ptr<WzGeNurbSurface> makeShiftedCopy(const WzGeNurbSurface& source, WzGePoint3d& shift,
                                                            double distance);
    // 0.01 x the half diagonal of the control points' box.
    static double controlBoxSize(const WzGeNurbSurface& source);
    // The distinct knots with spans narrower than threshold merged away, into
    // values; returns the narrowest span kept (+inf for fewer than 2 values).
    static double mergeNarrowSpans(const WzGeKnotVector& knots, double threshold, WzArray<double>& values);
    // The element nearest to x, the first on ties; WzError_InvalidIndex when empty.
    static double nearestValue(const WzArray<double>& values, double x);

    bool shiftedCopyMade = false;
    std::unique_ptr<WzGeNurbSurface> shiftedCopy;
    WzGePoint3d shift;
    double shiftedBoxSize = 0.0;
    double avgKnotSpanU = -1.0;
    double avgKnotSpanV = -1.0;
    int degenerateMask = -1;
    double seamThresholdU;
    double seamThresholdV;

private:
    void drawIsoline(bool atU, double value, double from, double to, WzGiCommonDraw& draw);
};
