/*
 * Declares the elliptical cone's answers to the common surface adapter interface, and the cached
 * result of its pole test.
 */
#pragma once
// The adapter of elliptical cones: the cone rules with the radius ratio as base radius.

#include "geometry/surfaces/WzGeEllipCone.h"
#include "modeler/brep_render/tess/adapters/wrGeSurfaceImpl.h"

// Lines of constant u are ellipses in general, which the circular arc helper cannot draw, so there
// is no override for them and no work arc.
class wrEllipCone : public wrGeSurfaceImpl<WzGeEllipCone>
{
public:
    explicit wrEllipCone(WzGeEllipCone* pSurface);

    bool isDegenerateSide(int mask) override;
    double seamJumpU() override;
    double seamJumpV() override;
    int isolineCountU(const wrIsolineRequest& request) override;
    int isolineCountV(const wrIsolineRequest& request) override;
    bool isolineGrid(const wrParamBox* pBox, wrParamGrid& grid, const wrIsolineRequest& request) override;
    void computeMaxSteps(double& stepU, double& stepV) override;
    void drawIsolineAtV(double v, double ua, double ub, WzGiCommonDraw& draw) override;
    void vertexLoopParams(const WzGePoint3d& vertex, WzArray<WzGePoint2d>* pOut,
                          const wrIsolineRequest* pRequest) override;

    // Negative until the first pole test; afterwards the side on which the apex lies, or 0 for
    // none.
    int poleFlags = -1;
};
