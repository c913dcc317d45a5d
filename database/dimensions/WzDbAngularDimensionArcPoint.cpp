/*
 * Carries the stored arc point from the dimension's plane to world coordinates, in place.
 */
#include "database/entities/WzDbCoreClassesImpl.h"
#include "geometry/base/WzGeMatrix3d.h"

void WzDb2LineAngularDimensionImpl::arcPointToWorld()
{
    if (m_data.m_normal != WzGeVector3d::kZAxis) m_arcPoint.transformBy(WzGeMatrix3d::planeToWorld(m_data.m_normal));
}
