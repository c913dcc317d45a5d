/*
 * Declares the cylinder's answers to the common surface adapter interface, together with the arc
 * object its curved isolines are built in.
 */
#pragma once
// The adapter of circular cylinders: u along the axis, v the angle about it.

#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/surfaces/WzGeCylinder.h"
#include "modeler/brep_render/tess/adapters/wrGeSurfaceImpl.h"

class wrCylinder : public wrGeSurfaceImpl<WzGeCylinder>
{
public:
    explicit wrCylinder(WzGeCylinder* pSurface);

    bool isDegenerateSide(int mask) override;
    double seamJumpU() override;
    double seamJumpV() override;
    int isolineCountU(const wrIsolineRequest& request) override;
    int isolineCountV(const wrIsolineRequest& request) override;
    bool isolineGrid(const wrParamBox* pBox, wrParamGrid& grid, const wrIsolineRequest& request) override;
    void computeMaxSteps(double& stepU, double& stepV) override;
    void drawIsolineAtV(double v, double ua, double ub, WzGiCommonDraw& draw) override;
    void drawIsolineAtU(double u, double va, double vb, WzGiCommonDraw& draw) override;

    // Scratch space that each partial arc overwrites. Its content means nothing between draws, and
    // two draws through the same adapter must not overlap.
    WzGeCircArc3d workArc;
};
