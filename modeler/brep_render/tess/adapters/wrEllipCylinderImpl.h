/*
 * Declares the elliptical cylinder's answers to the common surface adapter interface; it adds no
 * data of its own.
 */
#pragma once
// The adapter of elliptical cylinders: the cylinder rules with the radius ratio as radius.

#include "geometry/surfaces/WzGeEllipCylinder.h"
#include "modeler/brep_render/tess/adapters/wrGeSurfaceImpl.h"

// Unlike the circular cylinder it does not override the drawing of constant-u lines, since an
// ellipse is not a circular arc.
class wrEllipCylinder : public wrGeSurfaceImpl<WzGeEllipCylinder>
{
public:
    explicit wrEllipCylinder(WzGeEllipCylinder* pSurface);

    bool isDegenerateSide(int mask) override;
    double seamJumpU() override;
    double seamJumpV() override;
    int isolineCountU(const wrIsolineRequest& request) override;
    int isolineCountV(const wrIsolineRequest& request) override;
    bool isolineGrid(const wrParamBox* pBox, wrParamGrid& grid, const wrIsolineRequest& request) override;
    void computeMaxSteps(double& stepU, double& stepV) override;
    void drawIsolineAtV(double v, double ua, double ub, WzGiCommonDraw& draw) override;
};
