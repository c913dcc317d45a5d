/*
 * Pushes a body's own transformation onto the draw geometry, where a null result means nothing was
 * pushed and keeps the scope's destructor from popping another draw's transform.
 */
#include "modeler/brep_render/wrBrepTransformImpl.h"

#include "geometry/base/WzGeMatrix3d.h"
#include "gi/WzGiGeometry.h"
#include "modeler/brep/WzBrBrep.h"

WzGiGeometry* pushBrepTransform(const WzBrBrep& body, WzGiGeometry* pGeometry)
{
    if (!pGeometry) return nullptr;
    WzGeMatrix3d xfm;
    if (!body.getTransformation(xfm) || xfm.isEqualTo(WzGeMatrix3d::kIdentity)) return nullptr;
    pGeometry->pushModelTransform(xfm);
    return pGeometry;
}

wrBrepTransformScope::~wrBrepTransformScope()
{
    if (m_pPushed) m_pPushed->popModelTransform();
}
