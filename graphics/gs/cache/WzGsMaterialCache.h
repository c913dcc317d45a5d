#pragma once
// The graphics model's material nodes, one per material, found by the
// material's id whenever the vectorizer's traits name a material.

#include <cstdint>

#include "runtime/values/WzDbObjectId.h"
#include "runtime/host/WzMutex.h"
#include "runtime/objects/WzRxClass.h"

class WzGiBaseVectorizer;
class WzGiDrawable;
class WzGsBaseModel;
class WzGsMaterialNode;

class WzGsMaterialCache : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGsMaterialCache)

    // A cache of the model, made through the class (WzError 255 when the
    // class is not registered).
    static WzSmartPtr<WzGsMaterialCache> create(WzGsBaseModel* pModel);

    void setModel(WzGsBaseModel* pModel) noexcept { m_pModel = pModel; }
    // Makes the node of the material current, making and filling it when
    // none is kept; a material that does not open changes nothing.
    void setMaterial(WzGiBaseVectorizer& vectorizer, WzDbObjectId materialId, bool findOnly = false);
    WzGsMaterialNode* currentNode() const noexcept { return m_pCurrent; }
    WzGsMaterialNode* find(WzDbObjectId materialId) const;
    // The node of the material for a load of the cache: the kept one, else a
    // new one listed without its traits taken (null: the material does not
    // open, or its drawable keeps another cache).
    WzGsMaterialNode* nodeForLoad(WzDbObjectId materialId, WzGiDrawable* pMaterial);
    // Unlink from the list (the model keeps and deletes the node); true when
    // it was listed.
    bool removeMaterial(WzDbObjectId materialId);
    bool removeNode(WzGsMaterialNode* pNode);
    void invalidateAll();
    // Empties the list without touching the nodes (the model deletes them).
    void forgetAll() noexcept
    {
        m_pHead = m_pCurrent = nullptr;
        m_count = 0;
    }
    std::uint32_t nodeCount() const noexcept { return m_count; }

private:
    WzGsBaseModel* m_pModel = nullptr;
    WzGsMaterialNode* m_pHead = nullptr;
    WzGsMaterialNode* m_pCurrent = nullptr;
    std::uint32_t m_count = 0;
    // Made only once several threads draw.
    WzMutexAux m_lock;
};
using WzGsMaterialCachePtr = WzSmartPtr<WzGsMaterialCache>;
