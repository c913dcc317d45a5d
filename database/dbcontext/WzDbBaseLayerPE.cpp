/*
 * Reads and changes a layer's name, states and line type for callers that hold it only as a
 * WzRxObject. Null is answered up front; otherwise layerOf narrows the object to
 * WzDbLayerTableRecord or throws. Reads go straight to the record, while both setters pass a small
 * lambda to change(), which sees to the open mode around it.
 */
#include "database/dbcontext/WzDbBaseProtocolExtensions.h"

#include "database/dbcontext/WzDbLinetypeDescription.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "gi/linetype/WzGiLinetypeApplier.h"
#include "runtime/errors/WzError.h"

// Registered by the database root module.
WZ_RX_DEFINE_MEMBERS(WzDbBaseLayerPE, WzRxObject)
WZ_RX_DEFINE_MEMBERS(WzBaseLayerPEImpl, WzDbBaseLayerPE)

namespace
{
class WzDbBaseLayerPEImpl : public WzBaseLayerPEImpl
{
public:
    WzString layerName(const WzRxObject* pLayer) const override
    {
        return pLayer ? layerOf(pLayer)->getName() : WzString();
    }
    bool isOff(const WzRxObject* pLayer) const override { return pLayer && layerOf(pLayer)->isOff(); }
    bool isFrozen(const WzRxObject* pLayer) const override { return pLayer && layerOf(pLayer)->isFrozen(); }
    void setIsOff(WzRxObject* pLayer, bool off) const override
    {
        if (pLayer) change(pLayer, [off](WzDbLayerTableRecord* p) { p->setIsOff(off); });
    }
    void setIsFrozen(WzRxObject* pLayer, bool frozen) const override
    {
        if (pLayer) change(pLayer, [frozen](WzDbLayerTableRecord* p) { p->setIsFrozen(frozen); });
    }
    bool linetypeOfLayer(const WzRxObject* pLayer, WzGiLinetype& linetype) const override
    {
        // A null layer leaves the caller's pattern untouched, unlike a line type that fails to
        // open, which empties it.
        if (!pLayer) return false;
        const WzDbObjectPtr pObject = layerOf(pLayer)->linetypeObjectId().open(WzDb::kForRead);
        if (!pObject)
        {
            wzClearGiLinetype(linetype);
            return false;
        }
        wzFillGiLinetype(*checkedCast<WzDbLinetypeTableRecord>(pObject.get()), 1.0, linetype);
        return true;
    }

private:
    static WzDbLayerTableRecord* layerOf(const WzRxObject* pLayer)
    {
        return extensionTarget<WzDbLayerTableRecord>(pLayer);
    }
    // A layer open for read only is upgraded for the change and goes back to
    // read afterwards, also when the change throws.
    template <class Change>
    static void change(WzRxObject* pLayer, Change apply)
    {
        WzDbLayerTableRecord* p = layerOf(pLayer);
        // A layer the caller already has open for write stays so: a downgrade here would take away
        // access the caller may still count on.
        if (p->isWriteEnabled())
        {
            apply(p);
            return;
        }
        // A refused upgrade throws before apply runs, so there is no downgrade to make up for.
        const WzResult code = p->upgradeOpen();
        if (code != eOk) throw WzError(code);
        try
        {
            apply(p);
        }
        catch (...)
        {
            p->downgradeOpen();
            // The bare throw passes on the same exception the setter raised.
            throw;
        }
        p->downgradeOpen();
    }
};

WzStaticRxObject<WzDbBaseLayerPEImpl> g_layerBasePE;
} // namespace

WzRxObject* wzLayerBasePE()
{
    return &g_layerBasePE;
}
