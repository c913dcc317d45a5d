/*
 * Primitive hits end in reportDrawable, which looks the drawable up through the draw context, so
 * nothing is told while no context is set.
 */
#include "gi/select/WzGiSelector.h"

#include "gi/WzGiDrawableDesc.h"
#include "gi/conveyor/WzGiConveyorContext.h"

WzRxObjectPtr wzGiCreateSelector()
{
    return rxCreateCounted<WzGiSelectorImpl>();
}

void WzGiSelectorImpl::setDrawContext(WzGiConveyorContext* pContext)
{
    WzGiGeometrySimplifier::setDrawContext(pContext);
}

void WzGiSelectorImpl::reportDrawable()
{
    WzGiConveyorContext* pContext = drawContext();
    const WzGiDrawableDesc* pDesc = pContext ? pContext->currentDrawableDesc() : nullptr;
    if (!pDesc || (pDesc->m_selectionState & kReported)) return;
    if (m_pCallback) m_pCallback->selected(*pDesc);
    // Also set when there is no callback.
    pDesc->m_selectionState |= kReported;
}
