#include "fileio/WzDbReadOrRecover.h"

#include "database/audit/WzDbAuditInfo.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/objects/WzRxSystemServices.h"
#include "runtime/streams/WzStreamBuf.h"

namespace
{
WzSmartPtr<WzStreamBuf> openDrawingForRead(const WzString& path)
{
    WzRxSystemServices* pSystem = rxSystemServices();
    if (!pSystem) throw WzError(eNotInitializedYet);
    WzSmartPtr<WzStreamBuf> stream = pSystem->createFile(path, kWzFileRead, 0x40, kWzOpenExisting);
    if (!stream) throw WzError_FileException(eCantOpenFile, path);
    return stream;
}

WzDbDatabasePtr newDatabaseToRead(WzDbHostAppServices& services)
{
    const WzRxObjectPtr pNew = wzCreateDatabase(&services, false, 0);
    WzDbDatabasePtr pDb(dynamic_cast<WzDbDatabase*>(pNew.get()));
    if (!pDb) throw WzError(eNotApplicable);
    return pDb;
}
} // namespace

WzDbDatabasePtr wzDbReadOrRecover(WzDbHostAppServices& services, const WzString& path, const WzString& password,
                                  WzResult* pReadError)
{
    if (pReadError) *pReadError = eOk;
    try
    {
        const WzSmartPtr<WzStreamBuf> stream = openDrawingForRead(path);
        WzDbDatabasePtr pDb = newDatabaseToRead(services);
        pDb->readFile(stream.get(), false, nullptr, password);
        return pDb;
    }
    catch (const WzError& e)
    {
        // Recovery reads again; its error is the one that counts.
        if (pReadError) *pReadError = e.code();
    }
    const WzSmartPtr<WzStreamBuf> stream = openDrawingForRead(path);
    WzDbDatabasePtr pDb = newDatabaseToRead(services);
    // What recovery finds and fixes is reported into a record of its own.
    WzDbAuditInfo report;
    report.setFixErrors(true);
    pDb->readFile(stream.get(), false, &report, password);
    return pDb;
}
