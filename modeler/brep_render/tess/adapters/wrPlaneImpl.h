/*
 * Declares a plane's answers to the surface queries, adding no state to what the base classes
 * hold, such as the surface and the cached steps.
 */
#pragma once
// The adapter of planar faces: lengths as parameters, no seams, no poles.

#include "geometry/surfaces/WzGePlane.h"
#include "modeler/brep_render/tess/adapters/wrGeSurfaceImpl.h"

class wrPlane : public wrGeSurfaceImpl<WzGePlane>
{
public:
    // Takes ownership: the base class keeps the pointer in a unique_ptr, so the caller must not
    // delete it.
    explicit wrPlane(WzGePlane* pSurface);

    bool isDegenerateSide(int mask) override;
    double seamJumpU() override;
    double seamJumpV() override;
    int isolineCountU(const wrIsolineRequest& request) override;
    int isolineCountV(const wrIsolineRequest& request) override;
    bool isolineGrid(const wrParamBox* pBox, wrParamGrid& grid, const wrIsolineRequest& request) override;
    void computeMaxSteps(double& stepU, double& stepV) override;
    void drawIsolineAtV(double v, double ua, double ub, WzGiCommonDraw& draw) override;
    void drawIsolineAtU(double u, double va, double vb, WzGiCommonDraw& draw) override;
};
