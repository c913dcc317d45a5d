#pragma once
// Stand-ins for objects whose class the system cannot build or a file version
// cannot hold: they keep the object's own DWG data, string data and
// references so that the drawing stays whole.

#include "database/entities/WzDbEntity.h"
#include "database/fileio/WzDbProxyData.h"

class WzDbProxyEntityImpl;
class WzDbProxyObjectImpl;

class WzDbProxyEntity : public WzDbEntity, public WzDbProxyDataOwner
{
    WZ_RX_DECLARE_MEMBERS(WzDbProxyEntity)
    static WzSmartPtr<WzDbProxyEntity> createObject();
    static WzRxObjectPtr pseudoConstructor();

    WzDbProxyData& proxyData() override;
    // The ids the data refers to, with their kinds.
    WzArray<WzDbProxyReference> getReferences() const;
    // After the entity groups: the proxy record under "AcDbProxyEntity" (or
    // "AcDbZombieEntity"), else every group kept as DXF data of the class
    // stood for; 289 when the record names no class the file lists.
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;

protected:
    explicit WzDbProxyEntity(WzDbProxyEntityImpl* pImpl) noexcept;
};

class WzDbProxyObject : public WzDbObject, public WzDbProxyDataOwner
{
    WZ_RX_DECLARE_MEMBERS(WzDbProxyObject)
    static WzSmartPtr<WzDbProxyObject> createObject();
    static WzRxObjectPtr pseudoConstructor();

    WzDbProxyData& proxyData() override;
    WzArray<WzDbProxyReference> getReferences() const;
    // As the entity's, under "AcDbProxyObject" (or "AcDbZombieObject").
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;

protected:
    explicit WzDbProxyObject(WzDbProxyObjectImpl* pImpl) noexcept;
};

using WzDbProxyEntityPtr = WzSmartPtr<WzDbProxyEntity>;
using WzDbProxyObjectPtr = WzSmartPtr<WzDbProxyObject>;
