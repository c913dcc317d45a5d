// The node base's links to its model and its drawable.

#include "gi/gsinterface/WzGsNode.h"
#include "database/objectmodel/WzDbObject.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "runtime/errors/WzError.h"

void WzGsNode::attachToDrawable(WzGiDrawable* pDrawable)
{
    m_flags |= kAttached;
    if (pDrawable)
    {
        pDrawable->setGsNode(this);
        if (!pDrawable->isPersistent()) m_flags |= kChanged;
    }
    if (auto* pModel = static_cast<WzGsBaseModel*>(m_pModel)) pModel->addNode(this);
}

WzGiDrawablePtr WzGsNode::underlyingDrawable() const
{
    if (m_pUnderlying) return WzGiDrawablePtr(m_pUnderlying);
    if (m_underlyingId.isNull()) return WzGiDrawablePtr();
    const auto* pModel = static_cast<const WzGsBaseModel*>(m_pModel);
    if (!pModel || !pModel->openDrawableFn()) return WzGiDrawablePtr();
    return pModel->openDrawableFn()(m_underlyingId);
}

void WzGsNode::detachFromDrawable()
{
    if (!hasUnderlying()) return;
    WzGiDrawablePtr pDrawable = underlyingDrawable();
    // A model that cannot open drawables by id still must not leave its
    // node in a database object that outlives it: the object the id holds.
    if (!pDrawable && !m_underlyingId.isNull())
    {
        try
        {
            const WzDbObjectPtr pObject = m_underlyingId.open(WzDb::kForRead);
            pDrawable = WzGiDrawablePtr(pObject.get());
        }
        catch (const WzError&)
        {
            // Gone or not openable: nothing holds the node.
        }
    }
    // Only this node is taken out: the drawable may hold another model's node.
    if (pDrawable && pDrawable->gsNode() == this) pDrawable->setGsNode(nullptr);
    clearDrawable();
    m_flags &= ~kAttached;
}
