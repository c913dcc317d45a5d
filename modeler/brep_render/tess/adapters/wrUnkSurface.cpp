/*
 * Holds two surfaces for one face: grid and limit questions fall to the inherited NURBS rules,
 * while the overrides here name their base class explicitly to step past wrNurbSurface's own
 * versions and reach the common ones.
 */
#include "modeler/brep_render/tess/adapters/wrUnkSurfaceImpl.h"

wrUnkSurface::wrUnkSurface(WzGeSurface* pOriginal, WzGeNurbSurface* pNurbsForm)
    : wrNurbSurface(pNurbsForm), originalSurface(pOriginal)
{
}

void wrUnkSurface::drawIsolineAtV(double v, double ua, double ub, WzGiCommonDraw& draw)
{
    wrSurfaceImpl::drawIsolineAtV(v, ua, ub, draw);
}

void wrUnkSurface::drawIsolineAtU(double u, double va, double vb, WzGiCommonDraw& draw)
{
    wrSurfaceImpl::drawIsolineAtU(u, va, vb, draw);
}

WzGePoint2d wrUnkSurface::paramOfPointTol(const WzGePoint3d& point, const WzGeTolerance& tol)
{
    return wrSurface::paramOfPointTol(point, tol);
}

void wrUnkSurface::tessellate(wrFaceTess& face, GridLineGroups& uLines, GridLineGroups& vLines, GridEndList& ends)
{
    wrSurfaceImpl::tessellate(face, uLines, vLines, ends);
}
