#include "fileio/WzDwgPasswordSearch.h"

#include <thread>

#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzPwdCache.h"

WzString wzFindDrawingPassword(WzDbHostAppServices* pServices, const WzString& drawingName,
                               const WzString& givenPassword, const WzPasswordTest& test,
                               std::chrono::milliseconds wrongPasswordDelay)
{
    if (!givenPassword.isEmpty())
    {
        if (test(givenPassword)) return givenPassword;
        if (wrongPasswordDelay.count() > 0) std::this_thread::sleep_for(wrongPasswordDelay);
        throw WzError(eThePasswordIsIncorrect);
    }
    if (!pServices) throw WzError(eDwgFileIsEncrypted);
    const WzRxObjectPtr pCacheObject = pServices->passwordCache();
    auto* pCache = dynamic_cast<WzPwdCacheImpl*>(pCacheObject.get());
    if (pCache)
    {
        for (const WzSmartPtr<WzPwdIteratorImpl> it = pCache->newIterator(); !it->done(); it->next())
        {
            WzString password;
            it->get(password);
            if (test(password)) return password;
        }
    }
    for (int asked = 0; asked < kWzMaxPasswordQuestions; ++asked)
    {
        WzString password;
        if (!pServices->getPassword(drawingName, password)) throw WzError(eDwgFileIsEncrypted);
        if (!test(password)) continue;
        if (pCache) pCache->add(password);
        return password;
    }
    throw WzError(eThePasswordIsIncorrect);
}
