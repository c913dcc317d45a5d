// Progress meter of a file read.

#include "database/objectmodel/WzStubBTree.h"
#include "database/filing/WzDbFilerController.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "runtime/host/WzDbHostAppServices.h"

void WzDbFilerController::startProgressMeter(WzDbDatabase* pDatabase, const WzString& text)
{
    // A meter already held is kept, so a second start without a stop restarts the same one with
    // the new text.
    if (!m_pProgressMeter && pDatabase)
    {
        if (WzDbHostAppServices* pServices = pDatabase->appServices())
        {
            m_pProgressMeter = pServices->newProgressMeter();
            // The services are remembered only along with a meter, so stopProgressMeter can return
            // it without needing the database.
            if (m_pProgressMeter) m_pMeterServices = pServices;
        }
    }
    if (!m_pProgressMeter) return;
    m_pProgressMeter->start(text);
    const WzDbDatabaseImpl* pImpl = pDatabase ? pDatabase->impl() : nullptr;
    const std::uint32_t known = pImpl && pImpl->m_pHandleTree ? pImpl->m_pHandleTree->count() : 0;
    // The limit is an int while the count is unsigned: 3000000000 objects give 2147483647, not a
    // negative limit.
    m_pProgressMeter->setLimit(known > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(known));
}

void WzDbFilerController::stopProgressMeter()
{
    WzDbHostAppProgressMeter* pMeter = m_pProgressMeter;
    if (!pMeter) return;
    WzDbHostAppServices* pServices = m_pMeterServices;
    // Both members are cleared before the calls below, so a stop repeated from within them finds
    // no meter and cannot release it twice.
    m_pProgressMeter = nullptr;
    m_pMeterServices = nullptr;
    pMeter->stop();
    if (pServices) pServices->releaseProgressMeter(pMeter);
}

void WzDbFilerController::endLoading()
{
    stopProgressMeter();
}
