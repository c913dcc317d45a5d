#pragma once
// The transformation an entity received while it was only a proxy (its class
// was not available), kept under "ACAD_PROXY_DATA" in the entity's extension
// dictionary so that the entity can be put where the proxy was moved once its
// class is present again.

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "geometry/base/WzGeMatrix3d.h"

class WzDbEntity;

class WzDbProxyEntityDataImpl : public WzDbObjectImpl
{
public:
    WzGeMatrix3d m_transform;
};

class WzDbProxyEntityData : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbProxyEntityData)

    static WzSmartPtr<WzDbProxyEntityData> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // A copy of the stored matrix (61 unless open).
    WzGeMatrix3d transform() const;
    // Stores the matrix (write-open step first).
    void setTransform(const WzGeMatrix3d& xform);

    // Puts the entity where the stored matrix sends it: a record under
    // "ACAD_PROXY_DATA" in its extension dictionary is applied through the
    // entity's transformBy and erased, and the extension dictionary erased
    // when left empty. Nothing for a proxy entity or an entity without
    // extension dictionary; an entry of another class throws
    // WzError_NotThatKindOfClass. A matrix that is not all numbers moves
    // nothing, its record is still removed.
    static void applyProxyEntityData(WzDbEntity* pEntity);
    // After a load: applyProxyEntityData for an entity of an application's
    // class (not one built into the file format) that has an extension
    // dictionary.
    static void applyAfterLoad(WzDbEntity* pEntity);

    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    const WzRxClass* filedStateClass() const override;

protected:
    explicit WzDbProxyEntityData(WzDbProxyEntityDataImpl* pImpl) noexcept;
};

using WzDbProxyEntityDataPtr = WzSmartPtr<WzDbProxyEntityData>;
