#pragma once
// Stand-ins for objects whose class the system cannot build or a file version
// cannot hold: they keep the object's own DWG data, string data and
// references so that the drawing stays whole.

#include "database/entities/WzDbEntity.h"
#include "database/filing/WzDbProxyData.h"

class WzDbProxyEntityImpl;
class WzDbProxyObjectImpl;

class WzDbProxyEntity : public WzDbEntity, public WzDbProxyDataOwner
{
    WZ_RX_DECLARE_MEMBERS(WzDbProxyEntity)
    static WzSmartPtr<WzDbProxyEntity> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // Proxy flags of the proxied class: what may be done to a proxy.
    enum : std::uint32_t
    {
        kEraseAllowed = 0x1,
        kTransformAllowed = 0x2,
        kColorChangeAllowed = 0x4,
        kLayerChangeAllowed = 0x8,
        kLinetypeChangeAllowed = 0x10,
        kLinetypeScaleChangeAllowed = 0x20,
        kVisibilityChangeAllowed = 0x40,
        kCloningAllowed = 0x80,
        kLineWeightChangeAllowed = 0x100,
        kPlotStyleNameChangeAllowed = 0x200,
        kMaterialChangeAllowed = 0x800,
    };

    // 0 without stored graphics (fewer than 9 bytes), else 2 when the
    // drawing shows proxy graphics (PROXYGRAPHICS) and 1 when not.
    int graphicsMetafileType() const;
    std::uint32_t proxyFlags() const;
    WzString proxiedClassName() const;
    WzString proxiedDxfName() const;
    // The proxied class's application name.
    WzString applicationDescription() const;
    // Refused with 209 unless the proxy flags allow it.
    WzResult subErase(bool erasing) override;
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;
    // Clones only as the proxy flags allow (kCloningAllowed): without it a
    // deep clone gives no copy and a wblock clone, in a context other than
    // those that carry whole drawings (3, 4, 6, 9, 10), fails with 209.
    WzDbObjectPtr subDeepClone(WzDbIdMapping& mapping, WzDbObject* pOwner, bool isPrimary) override;
    WzDbObjectPtr subWblockClone(WzDbIdMapping& mapping, WzDbObject* pOwner, bool isPrimary) override;
    // One new entity per primitive of the stored graphics (no proxy flag is
    // asked); 153 when the graphics make none.
    WzResult subExplode(WzArray<WzRxObjectPtr>& entities) const override;
    WzResult setColor(const WzCmColor& color, bool doSubents = true) override;
    WzResult setColorIndex(std::uint16_t index, bool doSubents = true) override;
    WzResult setColorId(const WzDbObjectId& colorId, bool doSubents = true) override;
    WzResult setLayer(const WzDbObjectId& layerId, bool doSubents = true, bool allowHidden = false) override;
    WzResult setLayer(const WzString& name, bool doSubents = true, bool allowHidden = false) override;
    WzResult setLinetype(const WzDbObjectId& linetypeId, bool doSubents = true) override;
    WzResult setLinetype(const WzString& name, bool doSubents = true) override;
    WzResult setLinetypeScale(double scale, bool doSubents = true) override;
    WzResult setVisibility(int visibility, bool doSubents = true) override;
    WzResult setLineWeight(int lineweight, bool doSubents = true) override;
    WzResult setPlotStyleName(int type, const WzDbObjectId& id, bool doSubents = true) override;
    WzResult setPlotStyleNameByName(const WzString& name, bool doSubents = true) override;
    WzResult setMaterial(const WzDbObjectId& materialId, bool doSubents = true) override;
    WzResult setMaterial(const WzString& name, bool doSubents = true) override;
    // File filers: the stored proxy record (class by number, versions, data
    // bits, string part, references), or the raw rest of the record of a
    // class the reader does not know; other filers: the proxy's whole state.
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    const WzRxClass* filedStateClass() const override;

    WzDbProxyData& proxyData() override;
    // The ids the data refers to, with their kinds.
    WzArray<WzDbProxyReference> getReferences() const;
    // After the entity groups: the proxy record under "AcDbProxyEntity" (or
    // "AcDbZombieEntity"), else every group kept as DXF data of the class
    // stood for; 289 when the record names no class the file lists.
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    // The proxy record ("AcDbZombieEntity" up to version 20) with versions,
    // graphics, string and data bits and references, or the stored DXF
    // groups; nothing at all for R12 and older.
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    // A file read that succeeds queues the proxy for restoring to its class.
    WzResult readDxf(WzDbDxfFiler* pFiler) override;

protected:
    explicit WzDbProxyEntity(WzDbProxyEntityImpl* pImpl) noexcept;
};

class WzDbProxyObject : public WzDbObject, public WzDbProxyDataOwner
{
    WZ_RX_DECLARE_MEMBERS(WzDbProxyObject)
    static WzSmartPtr<WzDbProxyObject> createObject();
    static WzRxObjectPtr pseudoConstructor();

    std::uint32_t proxyFlags() const;
    WzString proxiedClassName() const;
    WzString proxiedDxfName() const;
    WzString applicationDescription() const;
    // How a clone meets a record of the same name: 2 when the flags allow
    // line weight changes (0x100), else 4 with plot style names (0x200), else 1.
    int mergeStyle() const;
    // Refused with 209 unless the proxy flags allow erasing.
    WzResult subErase(bool erasing) override;
    // As the entity's, except that a deep clone without kCloningAllowed in a
    // context other than 0, 1 and 8 fails with 209.
    WzDbObjectPtr subDeepClone(WzDbIdMapping& mapping, WzDbObject* pOwner, bool isPrimary) override;
    WzDbObjectPtr subWblockClone(WzDbIdMapping& mapping, WzDbObject* pOwner, bool isPrimary) override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    const WzRxClass* filedStateClass() const override;

    WzDbProxyData& proxyData() override;
    WzArray<WzDbProxyReference> getReferences() const;
    // As the entity's, under "AcDbProxyObject" (or "AcDbZombieObject").
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxf(WzDbDxfFiler* pFiler) override;

protected:
    explicit WzDbProxyObject(WzDbProxyObjectImpl* pImpl) noexcept;
};

class WzDbAuditInfo;
class WzDbFiler;

// Turns a stored proxy (of data version 33 or older) back into an object of
// the class it stands for, when that class is registered, built and of the
// proxy's kind: the object reads the proxy's data and takes over its id and
// place (entities keep the stored graphics). Nothing happens otherwise. A
// failed read is reported (797, with the audit report or as a warning) and
// leaves the proxy; the result is then 41 "Object to be deleted" for classes
// of the built-in DWG object types, scales and materials, else 0.
WzResult restoreProxiedClass(WzDbObject* pProxy, WzDbAuditInfo* pAudit);
// A proxy read by a file reader waits in its database for the end of the load.
void queueProxyRestore(WzDbObject* pProxy, const WzDbFiler* pFiler);
// After the whole file is read: restores every queued proxy; those to be
// deleted are dropped.
void restoreProxiesAfterLoad(WzDbDatabase* pDb, WzDbAuditInfo* pAudit);

using WzDbProxyEntityPtr = WzSmartPtr<WzDbProxyEntity>;
using WzDbProxyObjectPtr = WzSmartPtr<WzDbProxyObject>;
