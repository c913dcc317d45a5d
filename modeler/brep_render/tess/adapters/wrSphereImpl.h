#pragma once
// The adapter of spherical faces: u the latitude, v the longitude; poles at u = -pi/2 and pi/2.

#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/surfaces/WzGeSphere.h"
#include "modeler/brep_render/tess/adapters/wrGeSurfaceImpl.h"

class wrSphere : public wrGeSurfaceImpl<WzGeSphere>
{
public:
    explicit wrSphere(WzGeSphere* pSurface);

    bool isDegenerateSide(int mask) override;
    double seamJumpU() override;
    double seamJumpV() override;
    int isolineCountU(const wrIsolineRequest& request) override;
    int isolineCountV(const wrIsolineRequest& request) override;
    bool isolineGrid(const wrParamBox* pBox, wrParamGrid& grid, const wrIsolineRequest& request) override;
    void computeMaxSteps(double& stepU, double& stepV) override;
    void drawIsolineAtV(double v, double ua, double ub, WzGiCommonDraw& draw) override;
    void drawIsolineAtU(double u, double va, double vb, WzGiCommonDraw& draw) override;

    // Degenerate-side bits, -1 until the first isDegenerateSide.
    int poleFlags = -1;
    WzGeCircArc3d workArc;
};
