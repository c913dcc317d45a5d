#pragma once
// Base classes of the drawable database objects: the entity, and the
// intermediate kinds that concrete entity classes derive from (curves,
// dimensions, vertices, frames). Their common properties and operations come
// with the entity's own code; here they are the classes a creation function
// and a class query need.

#include "database/objectmodel/WzDbObject.h"

class WzDbEntityImpl;
class WzDbDimensionImpl;

class WzDbEntity : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbEntity)

    // An entity owning a record of its own (for classes built on this one
    // elsewhere).
    WzDbEntity();

protected:
    explicit WzDbEntity(WzDbEntityImpl* pImpl) noexcept;
};

class WzDbCurve : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(WzDbCurve)

protected:
    explicit WzDbCurve(WzDbEntityImpl* pImpl) noexcept;
};

class WzDbDimension : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(WzDbDimension)

protected:
    explicit WzDbDimension(WzDbDimensionImpl* pImpl) noexcept;
};

class WzDbVertex : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(WzDbVertex)

protected:
    explicit WzDbVertex(WzDbEntityImpl* pImpl) noexcept;
};

class WzDbFrame : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(WzDbFrame)

protected:
    explicit WzDbFrame(WzDbEntityImpl* pImpl) noexcept;
};

class WzDbOleFrame : public WzDbFrame
{
    WZ_RX_DECLARE_MEMBERS(WzDbOleFrame)

protected:
    explicit WzDbOleFrame(WzDbEntityImpl* pImpl) noexcept;
};

using WzDbEntityPtr = WzSmartPtr<WzDbEntity>;
using WzDbCurvePtr = WzSmartPtr<WzDbCurve>;
