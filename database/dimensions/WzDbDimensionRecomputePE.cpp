// The recompute protocol's class and its lookup on a dimension.

#include "database/dimensions/WzDbDimensionRecomputePE.h"

#include "database/annotation/WzDbContextDataSet.h"
#include "database/annotation/WzDbDimensionObjectContextData.h"
#include "database/annotation/WzDbObjectContext.h"
#include "database/dimensions/WzDbDimension.h"
#include "database/dimensions/WzDbDimensionImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"

WZ_RX_DEFINE_MEMBERS(WzDbDimensionRecomputePE, WzRxObject)

WzSmartPtr<WzDbDimensionRecomputePE> dimensionRecomputePE(const WzDbDimension* pDimension)
{
    if (!pDimension) return WzSmartPtr<WzDbDimensionRecomputePE>();
    const WzRxObjectPtr pExtension = pDimension->dynamicClass()->protocolExtension(WzDbDimensionRecomputePE::desc());
    return tryCast<WzDbDimensionRecomputePE>(pExtension.get());
}

namespace
{
// The current scale is swapped per entry and must come back also when a
// rebuild throws.
class CurrentScaleScope
{
public:
    explicit CurrentScaleScope(WzDbAnnotationScaleCollection* pScales)
        : m_pScales(pScales), m_pKept(pScales ? pScales->currentContext(nullptr) : WzDbObjectContextPtr())
    {
    }
    ~CurrentScaleScope()
    {
        if (m_pScales && m_pKept) m_pScales->setCurrentContext(m_pKept.get());
    }
    CurrentScaleScope(const CurrentScaleScope&) = delete;
    CurrentScaleScope& operator=(const CurrentScaleScope&) = delete;

private:
    WzDbAnnotationScaleCollection* m_pScales;
    WzDbObjectContextPtr m_pKept;
};

// A rebuild closes and opens other objects; the dimension it runs on is not
// brought up to date again from inside its own update.
thread_local const WzDbDimension* t_pUpdating = nullptr;
} // namespace

namespace
{
// A block built while the dimension was outside a database joins the block
// table once the dimension is in one.
void addPendingBlock(WzDbDimension* pDimension, WzDbDimensionImpl* pImpl)
{
    if (!pImpl->m_pPendingBlock || !pDimension->isNewlyCreated() || pImpl->isSet(WzDbObjectImpl::kGraphicsChanged))
        return;
    WzDbDatabase* pDb = pDimension->database();
    WzDbObjectPtr pTableObject;
    if (!pDimension->isDatabaseResident() || !pDb ||
        pDb->blockTableId().openObject(pTableObject, WzDb::kForWrite, false) != eOk)
        return;
    const WzSmartPtr<WzDbBlockTable> pTable = checkedCast<WzDbBlockTable>(pTableObject.get());
    const WzSmartPtr<WzDbBlockTableRecord> pBlock = checkedCast<WzDbBlockTableRecord>(pImpl->m_pPendingBlock.get());
    pImpl->m_dimBlockId = pTable->add(pBlock.get());
    pImpl->m_pPendingBlock = nullptr;
}
} // namespace

void updateDimBlock(WzDbDimension* pDimension, bool force)
{
    if (!pDimension || t_pUpdating == pDimension) return;
    auto* pImpl = static_cast<WzDbDimensionImpl*>(WzDbObjectImpl::getImpl(pDimension));
    addPendingBlock(pDimension, pImpl);
    const bool due = (force && pDimension->isWriteEnabled()) ||
                     (pImpl->isSet(WzDbObjectImpl::kGraphicsChanged) && !pDimension->isUndoing() &&
                      !pDimension->isErased());
    if (!due) return;
    const WzSmartPtr<WzDbDimensionRecomputePE> pRecompute = dimensionRecomputePE(pDimension);
    if (!pRecompute) return;
    // Rebuilt with the drawing's current settings when its style is gone.
    if (pDimension->isWriteEnabled()) pDimension->ensureDimStyle();
    const WzDbDimension* pOuter = t_pUpdating;
    t_pUpdating = pDimension;
    struct Restore
    {
        const WzDbDimension* pOuter;
        ~Restore() { t_pUpdating = pOuter; }
    } restore{pOuter};
    WzDbContextDataSet* pSet = wzContextDataSet(pDimension);
    WzDbContextDataList* pList = pSet ? pSet->findCollection(WzString(kWzAnnotationScalesCollection)) : nullptr;
    if (!pList || pList->isEmpty())
    {
        pRecompute->rebuildDimBlock(pDimension, nullptr);
        return;
    }
    WzDbDatabase* pDb = pDimension->database();
    const bool resident = pDimension->isDatabaseResident();
    bool metDefault = false;
    {
        const CurrentScaleScope kept(pDb ? annotationScaleCollection(pDb) : nullptr);
        for (std::size_t i = 0; i < pList->size(); ++i)
        {
            const WzDbDimensionObjectContextDataPtr pData =
                checkedCast<WzDbDimensionObjectContextData>(pList->entry(i).m_pData.get());
            if (pDb)
                if (const WzDbObjectContextPtr pScale = pData->context())
                    annotationScaleCollection(pDb)->setCurrentContext(pScale.get());
            pRecompute->rebuildDimBlock(pDimension, pData.get());
            if (!pData->isDefault()) continue;
            // Outside a database the default's block stays the data's pending one.
            if (resident)
                static_cast<WzDbDimensionImpl*>(WzDbObjectImpl::getImpl(pDimension))->m_dimBlockId =
                    pData->dimensionBlockId();
            metDefault = true;
        }
    }
    if (metDefault) static_cast<WzDbDimensionImpl*>(WzDbObjectImpl::getImpl(pDimension))->m_singleUseBlock = true;
    // The entries are copies: what the rebuilds wrote into them (text place,
    // block ids) is kept only once stored back.
    if (resident && pDimension->isWriteEnabled()) pSet->writeToExtensionDictionary(pDimension);
}
