#pragma once
// The record of a lofted surface: the surface's, then its creation data.

#include "database/surfaces/WzDbLoftOptions.h"
#include "database/surfaces/WzDbSurfaceImpl.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/objects/WzArray.h"

class WzDbLoftedSurfaceImpl : public WzDbSurfaceImpl
{
public:
    WzGeMatrix3d m_loftTransform;
    bool m_solid = false;
    // The surface's own copies; an element a file gave as no entity is null.
    WzArray<WzSmartPtr<WzDbEntity>> m_crossSections;
    WzArray<WzSmartPtr<WzDbEntity>> m_guideCurves;
    WzSmartPtr<WzDbEntity> m_pPathEntity;
    WzDbLoftOptions m_loftOptions;
};
