// The visual style and material extensions.

#include "database/dbcontext/WzDbBaseProtocolExtensions.h"

#include "database/registry/WzDbDatabase.h"
#include "database/scene/WzDbMaterial.h"
#include "database/scene/WzDbVisualStyle.h"
#include "runtime/errors/WzError.h"

// Registered by the database root module.
WZ_RX_DEFINE_MEMBERS(WzDbBaseVisualStylePE, WzRxObject)
WZ_RX_DEFINE_MEMBERS(WzBaseVisualStylePEImpl, WzDbBaseVisualStylePE)
WZ_RX_DEFINE_MEMBERS(WzDbBaseMaterialPE, WzRxObject)
WZ_RX_DEFINE_MEMBERS(WzBaseMaterialPEImpl, WzDbBaseMaterialPE)

namespace
{
// Null stands for no style: the name comes back empty and the internal-use answer is false, with
// no error raised.
class WzDbBaseVisualStylePEImpl : public WzBaseVisualStylePEImpl
{
public:
    WzString visualStyleName(const WzRxObject* pStyle) const override
    {
        if (!pStyle) return WzString();
        const WzDbVisualStyle* p = extensionTarget<WzDbVisualStyle>(pStyle);
        // Checked here because the owner test below reads the style before name() is reached.
        p->requireReadOpen();
        // An erased owner holds the style under no name it still answers for.
        const WzDbObjectId ownerId = p->ownerId();
        // A style with no owner at all has a null owner id and is refused in the same way as one
        // whose owner is erased.
        if (ownerId.isNull() || ownerId.isErased()) throw WzError(eInvalidOwnerObject);
        return p->name();
    }
    bool isInternalUseOnly(const WzRxObject* pStyle) const override
    {
        return pStyle && extensionTarget<WzDbVisualStyle>(pStyle)->isInternalUseOnly();
    }
};

class WzDbBaseMaterialPEImpl : public WzBaseMaterialPEImpl
{
public:
    WzString materialName(const WzRxObject* pMaterial) const override
    {
        return pMaterial ? extensionTarget<WzDbMaterial>(pMaterial)->name() : WzString();
    }
    bool isDefaultMaterial(const WzRxObject* pMaterial) const override
    {
        if (!pMaterial) return false;
        const WzDbMaterial* p = extensionTarget<WzDbMaterial>(pMaterial);
        WzDbDatabase* pDb = p->database();
        // The defaults are known by the ids a database holds, so a material outside a database
        // cannot be one.
        if (!pDb) return false;
        const WzDbObjectId id = p->objectId();
        // The ids decide, not the names: a material merely named like a default one gives false.
        return id == pDb->byBlockMaterialId() || id == pDb->byLayerMaterialId() || id == pDb->globalMaterialId();
    }
};

// Both instances have static storage and are handed out by address below, so callers must not
// delete them.
WzStaticRxObject<WzDbBaseVisualStylePEImpl> g_visualStyleBasePE;
WzStaticRxObject<WzDbBaseMaterialPEImpl> g_materialBasePE;
} // namespace

WzRxObject* wzVisualStyleBasePE()
{
    return &g_visualStyleBasePE;
}

WzRxObject* wzMaterialBasePE()
{
    return &g_materialBasePE;
}
