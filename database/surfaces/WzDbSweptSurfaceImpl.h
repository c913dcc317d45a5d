#pragma once
// The record of a swept surface: the surface's, then its creation data.

#include "database/surfaces/WzDbSurfaceImpl.h"
#include "database/surfaces/WzDbSweepData.h"

class WzDbSweptSurfaceImpl : public WzDbSurfaceImpl
{
public:
    // The surface's own copies of the profile and the path; null when none.
    WzSmartPtr<WzDbEntity> m_pSweepEntity;
    WzSmartPtr<WzDbEntity> m_pPathEntity;
    WzDbSweepData m_sweepData;
    WzGeMatrix3d m_sweepEntityTransform;
    WzGeMatrix3d m_pathEntityTransform;

    // As the extruded surface's: the "AcDbSavedByObjectVersion" marker.
    void decomposeForSave(WzDbObject* pEntity, int format, int version) override;
    void restoreAfterLoad(WzDbObject* pObject, int format, int version) override;
};
