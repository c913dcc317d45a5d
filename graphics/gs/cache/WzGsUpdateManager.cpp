#include "graphics/gs/cache/WzGsUpdateManager.h"

#include <algorithm>

#include "gi/gsinterface/WzGsNode.h"
#include "runtime/errors/WzError.h"

bool WzGsUpdateManagerBase::begin()
{
    return !m_pending.empty();
}

void WzGsUpdateManagerBase::end()
{
    if (!m_callback) throw WzError(eNullHandle);
    // The list is taken first: a callback may register again.
    std::vector<Element> pending;
    pending.swap(m_pending);
    for (const Element& e : pending)
    {
        if (!e.pState) continue;
        const Notification kind = (*e.pState & kLoadedState) ? kKept : kLoaded;
        *e.pState = kLoadedState;
        m_callback(kind, e.viewIndex, e.pOwner ? e.pOwner->persistentId() : WzDbObjectId(), e.pOwner, e.pState);
    }
}

void WzGsUpdateManagerBase::addElementUnprioritized(std::uint32_t viewIndex, WzGsNode* pOwner, std::uint8_t* pState)
{
    if (pState) *pState |= kRegistered;
    m_pending.push_back({viewIndex, pOwner, pState});
}

void WzGsUpdateManagerBase::removeElement(std::uint8_t* pState)
{
    if (!pState) return;
    *pState = 0;
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                   [pState](const Element& e) { return e.pState == pState; }),
                    m_pending.end());
}

WzRxObjectPtr wzGsCreateUpdateManager()
{
    return rxCreateCounted<WzGsUpdateManagerBase>();
}
