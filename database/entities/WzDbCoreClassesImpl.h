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

class WzDbAttributeImpl : public WzDbTextImpl
{
public:
    // The embedded multiline text of a multiline attribute, when set.
    WzRxObjectPtr m_pMText;
    WzString m_text;
    WzString m_tag;
    std::int16_t m_fieldLength = 0;
    // 1 invisible, 2 constant, 4 verify, 8 preset.
    std::uint8_t m_attributeFlags = 0;
};

class WzDbAttributeDefinitionImpl : public WzDbAttributeImpl
{
public:
    WzString m_prompt;
    std::uint8_t m_flags = 0;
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
