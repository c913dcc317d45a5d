#pragma once
// The record of an extruded surface: the surface's, then its creation data.

#include "database/surfaces/WzDbSurfaceImpl.h"
#include "database/surfaces/WzDbSweepData.h"

class WzDbExtrudedSurfaceImpl : public WzDbSurfaceImpl
{
public:
    // The surface's own copy of the profile; null when it has none.
    WzSmartPtr<WzDbEntity> m_pSweepEntity;
    WzGeVector3d m_sweepVector;
    WzGeMatrix3d m_extrudedEntityTransform;
    WzDbSweepData m_sweepData;

    // Files up to 2004 carry the "AcDbSavedByObjectVersion" marker in the
    // "ACAD" extended data; the load step takes it out again.
    void decomposeForSave(WzDbObject* pEntity, int format, int version) override;
    void restoreAfterLoad(WzDbObject* pObject, int format, int version) override;
};
