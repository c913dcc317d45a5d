#pragma once
// Implementation records of core database classes whose objects the file
// loaders create by class name, with the values they start with; each class's
// own subsystem adds the rest of its data.

#include <cstdint>

#include "database/registry/WzDbClassTreeImpl.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/WzString.h"

class WzDb3dSolidImpl : public WzDbModelerGeometryImpl
{
public:
    std::uint64_t m_value = 0;
    WzRxObjectPtr m_pHeld;
};

class WzDb3PointAngularDimensionImpl : public WzDbDimensionImpl
{
public:
    WzGePoint3d m_points[3];
};

class WzDb2LineAngularDimensionImpl : public WzDbDimensionImpl
{
public:
    // The last step of every read: the arc point (DXF 16) comes in the
    // dimension's plane coordinates and is kept in world coordinates.
    void arcPointToWorld();

    WzGePoint3d m_points[4];
    WzGePoint3d m_arcPoint;
};

class WzDbDiametricDimensionImpl : public WzDbDimensionImpl
{
public:
    WzGePoint3d m_chordPoint;
    double m_leaderLength = 0.0;
};
