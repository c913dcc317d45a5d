// Blocks edited in place: a container whose block the current long
// transaction edits marks the nodes of the transaction's work set.

#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/dbprotocol/WzGsDbProtocol.h"
#include "runtime/objects/WzRxDictionary.h"

namespace
{
// The entity node of the model a drawable holds; null otherwise.
WzGsEntityNode* ltEntityNodeOf(const WzGsBaseModel& model, const WzGiDrawable* pDrawable)
{
    WzGsNode* pNode = WzGsNode::ofDrawable(pDrawable, &model);
    return pNode && pNode->nodeType() == WzGsNode::kEntityNode ? static_cast<WzGsEntityNode*>(pNode) : nullptr;
}

// Each object of the transaction's work set that opens, as a drawable. A
// work set is finite; the budget only guards a damaged walk.
template <class Fn>
void ltForEachWorkSetDrawable(const WzGiDrawable* pTransaction, Fn fn)
{
    const WzSmartPtr<WzRxIterator> it = longTransactionWorkSet(pTransaction);
    for (std::uint32_t budget = 1u << 24; it && !it->done() && budget; --budget, it->next())
    {
        const WzRxObjectPtr pObject = it->object();
        if (auto* pDrawable = dynamic_cast<WzGiDrawable*>(pObject.get())) fn(pDrawable);
    }
}
} // namespace

// --- container --------------------------------------------------------------------------------

bool WzGsContainerNode::isEditedInLongTransaction(const WzGiDrawable* pDrawable) const
{
    const WzGsBaseModel* pModel = baseModel();
    if (!pModel || !pDrawable || !pDrawable->isPersistent() || pDrawable->id().isNull()) return false;
    const WzGiDrawablePtr pTransaction = pModel->openById(currentLongTransactionOf(pDrawable));
    return pTransaction && longTransactionBlockId(pTransaction.get()) == pDrawable->id();
}

bool WzGsContainerNode::isInLongTransaction(const WzDbObjectId& childId) const
{
    const WzGsBaseModel* pModel = baseModel();
    if (!pModel || childId.isNull() || !(m_flags & kPersistent)) return false;
    const WzGiDrawablePtr pBlock = underlyingDrawable();
    if (!pBlock) return false;
    const WzGiDrawablePtr pTransaction = pModel->openById(currentLongTransactionOf(pBlock.get()));
    return pTransaction && isInLongTransactionWorkSet(pTransaction.get(), childId);
}

void WzGsContainerNode::markLongTransactionSet()
{
    const WzGsBaseModel* pModel = baseModel();
    const WzGiDrawablePtr pBlock = underlyingDrawable();
    if (!pModel || !pBlock) return;
    const WzGiDrawablePtr pTransaction = pModel->openById(currentLongTransactionOf(pBlock.get()));
    if (!pTransaction) return;
    ltForEachWorkSetDrawable(pTransaction.get(), [&](WzGiDrawable* pDrawable) {
        if (WzGsEntityNode* pNode = ltEntityNodeOf(*pModel, pDrawable))
            pNode->setFlagBits(WzGsEntityNode::kInWorkSet, true);
    });
}

// --- model ------------------------------------------------------------------------------------

WzGiDrawablePtr WzGsBaseModel::openById(const WzDbObjectId& id) const
{
    if (id.isNull() || !m_openDrawableFn) return WzGiDrawablePtr();
    return m_openDrawableFn(id);
}
