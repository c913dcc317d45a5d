// Layout switches: what the model-space and layout containers recorded is
// kept across a switch when nothing that the layouts differ in changes the
// recordings, and let go when the layout changes again.

#include "database/dbcontext/WzDbBaseProtocolExtensions.h"
#include "database/registry/WzDbDatabase.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsLayerNode.h"
#include "graphics/gs/dbprotocol/WzGsDbProtocol.h"

namespace
{
// Null comes back both when the drawable has no node in this model and when its node is not a
// container; the static_cast rests on that second test.
WzGsContainerNode* layoutContainerOf(const WzGsBaseModel& model, const WzGiDrawable* pBlock)
{
    WzGsNode* pNode = WzGsNode::ofDrawable(pBlock, &model);
    return pNode && pNode->isContainer() ? static_cast<WzGsContainerNode*>(pNode) : nullptr;
}

// The model-space block of the object's database (null without linkage).
WzDbObjectId modelSpaceOfObjectDatabase(const WzGiDrawable* pObject)
{
    WzDbDatabase* pDb = nullptr;
    // This call is what sets pDb, so it must come before the test of pDb below.
    const auto* pPE = dynamic_cast<const WzDbBaseDatabasePE*>(databasePEOfOwnerDatabase(pObject, pDb));
    return pPE && pDb ? pPE->modelSpaceBlockId(static_cast<WzRxObject*>(pDb)) : WzDbObjectId();
}
} // namespace

// True means the containers saved their state for reuse. Every other outcome, including an id that
// yields no layout extension, ends in invalidate(2) and false.
bool WzGsBaseModel::onLayoutActivated(const WzDbObjectId& layoutId)
{
    keptForReuseCount = 0;
    reusedCount = 0;
    const WzGiDrawablePtr pLayout = openById(layoutId);
    const auto* pPE = dynamic_cast<const WzDbBaseLayoutPE*>(layoutPE(pLayout.get()));
    if (pPE)
    {
        const bool isModel = pPE->isModelLayout(pLayout.get());
        const WzDbObjectId modelSpace = modelSpaceOfObjectDatabase(pLayout.get());
        const WzGiDrawablePtr pModelBlock = openById(modelSpace);
        // For the model layout the block is not opened a second time, so the model-space container
        // cannot stand twice in the array and be saved twice.
        const WzGiDrawablePtr pLayoutBlock = isModel ? WzGiDrawablePtr() : openById(pPE->blockTableRecordId(pLayout.get()));
        WzGsContainerNode* containers[2] = {layoutContainerOf(*this, pModelBlock.get()),
                                            layoutContainerOf(*this, pLayoutBlock.get())};
        // The layout being activated is tested first. A paper layout with psltScale on fails here
        // and the current layout is not looked up; with it off, or for the model layout, the
        // current one decides next.
        bool keeps = !pPE->psltScale(pLayout.get()) || isModel;
        if (keeps)
        {
            WzDbDatabase* pDb = nullptr;
            const auto* pDbPE = dynamic_cast<const WzDbBaseDatabasePE*>(databasePEOfOwnerDatabase(pLayout.get(), pDb));
            const WzGiDrawablePtr pCurrent =
                pDbPE && pDb ? openById(pDbPE->currentLayoutId(static_cast<WzRxObject*>(pDb))) : WzGiDrawablePtr();
            const auto* pCurrentPE = dynamic_cast<const WzDbBaseLayoutPE*>(layoutPE(pCurrent.get()));
            // The database's current layout must qualify too, by owning the model-space block or
            // having psltScale off. Without a current layout to ask, nothing is kept.
            keeps = pCurrentPE && (pCurrentPE->blockTableRecordId(pCurrent.get()) == modelSpace ||
                                   !pCurrentPE->psltScale(pCurrent.get()));
        }
        // Containers with per-viewport lists keep no snapshot: regenerate.
        for (const WzGsContainerNode* p : containers)
            if (p && (p->flags() & WzGsContainerNode::kPerViewport)) keeps = false;
        if (keeps)
        {
            // Layer nodes flagged kPerView are invalidated even when the containers keep their
            // recordings.
            for (WzGsNode* p = firstNode(WzGsNode::kLayerNode); p; p = p->nextNode())
                if (p->flags() & WzGsLayerNode::kPerView) p->invalidate(nullptr, nullptr, 0);
            // Saving comes before invalidate(1), so the snapshot holds the state from before that
            // call.
            for (WzGsContainerNode* p : containers)
                if (p) p->saveViewState();
            invalidate(1);
            return true;
        }
    }
    invalidate(2);
    return false;
}

void WzGsBaseModel::onLayoutModified(const WzDbObjectId& objectId)
{
    const WzGiDrawablePtr pObject = openById(objectId);
    const WzDbObjectId modelSpace = modelSpaceOfObjectDatabase(pObject.get());
    const WzGiDrawablePtr pModelBlock = openById(modelSpace);
    // Model space is reached through the object's database, so this restore does not depend on the
    // object being a layout.
    if (WzGsContainerNode* p = layoutContainerOf(*this, pModelBlock.get())) p->restoreViewState();
    if (const auto* pPE = dynamic_cast<const WzDbBaseLayoutPE*>(layoutPE(pObject.get())))
    {
        const WzDbObjectId block = pPE->blockTableRecordId(pObject.get());
        // The model layout's block was restored above; the test keeps it from being restored
        // twice.
        if (block != modelSpace)
        {
            const WzGiDrawablePtr pBlock = openById(block);
            if (WzGsContainerNode* p = layoutContainerOf(*this, pBlock.get())) p->restoreViewState();
        }
    }
    keptForReuseCount = 0;
    reusedCount = 0;
}
