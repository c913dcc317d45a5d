#pragma once
// The record of a revolved surface: the surface's, then its creation data.

#include "database/surfaces/WzDbRevolveOptions.h"
#include "database/surfaces/WzDbSurfaceImpl.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"

class WzDbRevolvedSurfaceImpl : public WzDbSurfaceImpl
{
public:
    WzDbRevolveOptions m_revolveOptions;
    WzGePoint3d m_axisPoint;
    WzGeVector3d m_axisVector;
    // The surface's own copy of the profile; null when it has none.
    WzSmartPtr<WzDbEntity> m_pRevolveEntity;
    double m_revolveAngle = 0.0;  // radians
    double m_startAngle = 0.0;    // radians
    WzGeMatrix3d m_revolvedEntityTransform;
    double m_startDraftDistance = 0.0;
    double m_endDraftDistance = 0.0;
    bool m_solid = false;
};
