#pragma once
// The adapter of a face whose surface has no kind of its own: the NURBS
// rules on the face's NURBS form, while strokes, point inversion and
// evaluation go to the face's own surface.

#include <memory>

#include "modeler/brep_render/tess/adapters/wrNurbSurfaceImpl.h"

class wrUnkSurface : public wrNurbSurface
{
public:
    // Takes both surfaces.
    wrUnkSurface(WzGeSurface* pOriginal, WzGeNurbSurface* pNurbsForm);

    const WzGeSurface& geSurface() const override { return *originalSurface; }
    void drawIsolineAtV(double v, double ua, double ub, WzGiCommonDraw& draw) override;
    void drawIsolineAtU(double u, double va, double vb, WzGiCommonDraw& draw) override;
    WzGePoint2d paramOfPointTol(const WzGePoint3d& point, const WzGeTolerance& tol) override;
    // The common equal-step grid on the face's own surface.
    void tessellate(wrFaceTess& face, GridLineGroups& uLines, GridLineGroups& vLines, GridEndList& ends) override;

    std::unique_ptr<WzGeSurface> originalSurface;
};
