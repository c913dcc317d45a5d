// The shared dash budget of a database's hatches.

#include "database/hatch/WzDbHatchDashBudget.h"

#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"

// Hands each caller the same counter, stored on the database's impl; shared ownership lets a
// charge outlive the database and still give its dashes back.
std::shared_ptr<WzDbHatchDashBudget> wzHatchDashBudget(WzDbDatabase* pDb)
{
    WzDbDatabaseImpl* pImpl = pDb ? pDb->impl() : nullptr;
    if (!pImpl) return nullptr;
    if (!pImpl->m_pHatchDashBudget) pImpl->m_pHatchDashBudget = std::make_shared<WzDbHatchDashBudget>();
    return pImpl->m_pHatchDashBudget;
}
