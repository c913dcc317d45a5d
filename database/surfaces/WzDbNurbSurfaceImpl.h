#pragma once
// The record of a NURBS surface: the surface's, what the round-trip record
// of an older file held, and the values files from 2013 on keep.

#include <cstdint>

#include "database/surfaces/WzDbSurfaceImpl.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/objects/WzArray.h"
#include "runtime/text/WzString.h"

class WzDbNurbSurfaceImpl : public WzDbSurfaceImpl
{
public:
    bool m_hasDecomposedType = false;
    bool m_hasChecksum = false;
    WzArray<std::uint8_t> m_roundTripData;
    WzString m_roundTripChecksum;
    bool m_nurbsFlag = false;
    std::int16_t m_nurbsShort = 0;
    WzGeVector3d m_nurbsVector1;
    WzGeVector3d m_nurbsVector2;
    WzGeVector3d m_nurbsVector3;
    WzGeVector3d m_nurbsVector4;

    // Files before 2013 get a plain surface of the same model in its place,
    // carrying the round-trip record (the NURBS surface's own values are
    // lost there, as those files have no place for them).
    void decomposeForSave(WzDbObject* pEntity, int format, int version) override;
};
