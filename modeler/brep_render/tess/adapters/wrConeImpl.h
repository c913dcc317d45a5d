#pragma once
// The adapter of circular cones: u along the axis, v the angle about it; the apex a pole.

#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/surfaces/WzGeCone.h"
#include "modeler/brep_render/tess/adapters/wrGeSurfaceImpl.h"

class wrCone : public wrGeSurfaceImpl<WzGeCone>
{
public:
    explicit wrCone(WzGeCone* pSurface);

    bool isDegenerateSide(int mask) override;
    double seamJumpU() override;
    double seamJumpV() override;
    int isolineCountU(const wrIsolineRequest& request) override;
    int isolineCountV(const wrIsolineRequest& request) override;
    bool isolineGrid(const wrParamBox* pBox, wrParamGrid& grid, const wrIsolineRequest& request) override;
    void computeMaxSteps(double& stepU, double& stepV) override;
    void drawIsolineAtV(double v, double ua, double ub, WzGiCommonDraw& draw) override;
    void drawIsolineAtU(double u, double va, double vb, WzGiCommonDraw& draw) override;
    void vertexLoopParams(const WzGePoint3d& vertex, WzArray<WzGePoint2d>* pOut,
                          const wrIsolineRequest* pRequest) override;
    // A fixed tolerance whatever the loop's.
    WzGePoint2d paramOfPoint(const WzGePoint3d& point, double tolerance) override;

    int poleFlags = -1;
    WzGeCircArc3d workArc;
};
