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
    // Refused with 209 unless the proxy flags allow it.
    WzResult subErase(bool erasing) override;
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;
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
    // How a clone meets a record of the same name: 2 when the flags allow
    // line weight changes (0x100), else 4 with plot style names (0x200), else 1.
    int mergeStyle() const;
    // Refused with 209 unless the proxy flags allow erasing.
    WzResult subErase(bool erasing) override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    const WzRxClass* filedStateClass() const override;

    WzDbProxyData& proxyData() override;
    WzArray<WzDbProxyReference> getReferences() const;
    // As the entity's, under "AcDbProxyObject" (or "AcDbZombieObject").
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;

protected:
    explicit WzDbProxyObject(WzDbProxyObjectImpl* pImpl) noexcept;
};

using WzDbProxyEntityPtr = WzSmartPtr<WzDbProxyEntity>;
using WzDbProxyObjectPtr = WzSmartPtr<WzDbProxyObject>;
