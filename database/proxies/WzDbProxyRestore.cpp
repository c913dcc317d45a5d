// Restoring a stored proxy to the class it stands for, once that class is
// registered: the object of the class is made, reads the proxy's data (DXF
// groups or DWG bits with their references) and takes over the proxy's id
// and place. A file read queues its stored proxies; they are restored after
// the whole file is read, when every object they refer to exists.

#include <cstring>

#include "database/audit/WzDbAuditInfo.h"
#include "database/filing/WzBitBuffer.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDwgProxyFiler.h"
#include "database/filing/WzDwgStream.h"
#include "database/filing/helpers/WzProxyDxfFilers.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "database/proxies/WzDbProxyEntityImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/registry/WzDbPlaceholders.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

namespace
{
// The in-memory stream through which the common data of the proxy (object
// or entity base) goes over to the new object; ids travel as handles of the
// proxy's database.
class ProxyCommonDataStream : public WzDwgStream
{
public:
    explicit ProxyCommonDataStream(WzDbDatabase* pDb) : m_pDb(pDb) {}
    WzDbDatabase* database() const override { return m_pDb; }

private:
    WzDbDatabase* m_pDb;
};

void throwOnFailure(WzResult result)
{
    if (result != eOk) throw WzError(result);
}

// DXF data: the base data goes over through the copy stream, then the new
// object reads its own groups from the stored ones.
void readStoredDxfData(WzDbObject* pProxy, WzDbObject* pNew, WzDbProxyData& data, bool entity)
{
    WzUInt8Array bytes;
    ProxyCommonDataStream copy(pProxy->database());
    copy.openWrite(bytes);
    if (entity)
        static_cast<WzDbEntity*>(pProxy)->WzDbEntity::writeDwgFields(&copy);
    else
        pProxy->WzDbObject::writeDwgFields(&copy);
    const std::uint64_t end = copy.endBit();
    copy.closeWrite();
    const WzBitBuffer common(bytes, end);
    copy.openRead(common);
    throwOnFailure(entity ? static_cast<WzDbEntity*>(pNew)->WzDbEntity::readDwgFields(&copy)
                          : pNew->WzDbObject::readDwgFields(&copy));
    WzDbProxyData stored = data;
    WzProxy2OrigDxfFiler in;
    in.openForReading(pProxy->database(), stored);
    throwOnFailure(pNew->readDxfFields(&in));
}

// DWG data: the proxy writes itself in the form it was read in (its base
// data, the stored bits, the references in order) and the new object reads
// that record with the stored string data.
void readStoredDwgData(WzDbObject* pProxy, WzDbObject* pNew, WzDbProxyData& data)
{
    WzDwgProxyFiler filer(pProxy->database(), &data);
    WzBitBuffer record;
    filer.openForWrite(record, nullptr);
    data.m_bWriteAsRead = true;
    pProxy->writeDwgFields(&filer);
    filer.closeWrite();
    filer.openForRead(record, &data.m_strings);
    throwOnFailure(pNew->readDwgFields(&filer));
}

bool removedWhenNotRestored(const WzString& className)
{
    if (className == WzString(u"AcDbScale") || className == WzString(u"AcDbMaterial")) return true;
    const WzDbClass::Id id = wzDbClassIdOf(className);
    if (id == WzDbClass::kCount) return false;
    // The built-in object types, the proxy types 498 and 499 among them.
    const int type = wzDbClassDwgType(id);
    return type >= 0 && type < 500;
}

WzResult reportNotRestored(WzDbObject* pProxy, const WzString& className, WzDbAuditInfo* pAudit)
{
    const bool remove = removedWhenNotRestored(className);
    if (pAudit)
    {
        pAudit->errorsFound(1);
        pAudit->reportError(pProxy, formatMessageArgs(eCantRestoreFromProxy, className.chars()),
                            WzString(messageText(eInvalid)), WzString(messageText(remove ? eRemoved : eSkip)));
        if (pAudit->fixErrors()) pAudit->errorsFixed(1);
    }
    else if (WzDbDatabase* pDb = pProxy->database())
    {
        if (WzDbHostAppServices* pServices = pDb->appServices())
            pServices->warning(nullptr, formatMessageArgs(eCantRestoreFromProxy, className.chars()));
    }
    return remove ? eObjectToBeDeleted : eOk;
}
} // namespace

namespace
{
// A file of R14 or older keeps the text of 2007-and-later data inside the
// data bits (as the writer merges it for a target before 2007): it goes back
// into the string part before the data is read as its class. Bits whose end
// is no string part stay as read, reported.
void splitStringsOfOlderFile(WzDbObject* pProxy, WzDbAuditInfo* pAudit)
{
    auto* pOwner = dynamic_cast<WzDbProxyDataOwner*>(pProxy);
    WzDbDatabase* pDb = pProxy->database();
    if (!pOwner || !pDb) return;
    WzDbProxyData& data = pOwner->proxyData();
    if (data.m_bDxfData || !since(data.m_fileVersion, WzDwgVersion::AC1021) ||
        !before(pDb->sourceFileVersion(), WzDwgVersion::R2000) || data.m_strings.bitCount() != 0)
        return;
    try
    {
        WzBitBuffer::splitStringPart(data.m_data, data.m_strings);
        return;
    }
    catch (const WzError&)
    {
        data.m_strings.clear();
    }
    const WzString text(messageText(eProxyUnexpectedBinaryFormat));
    if (pAudit)
    {
        pAudit->errorsFound(1);
        pAudit->reportError(pProxy, text, WzString(messageText(eInvalid)), WzString(messageText(eSkip)));
        if (pAudit->fixErrors()) pAudit->errorsFixed(1);
    }
    else if (WzDbHostAppServices* pServices = pDb->appServices())
        pServices->warning(nullptr, text);
}

WzResult restoreFromRoundTripData(const WzDbObjectId& id, WzDbAuditInfo* pAudit)
{
    WzDbObjectPtr pObject;
    if (id.openObject(pObject, WzDb::kForWrite, false) != eOk || !pObject) return eOk;
    WzProxyStuff* pStuff = nullptr;
    if (auto* pEntity = dynamic_cast<WzDbProxyEntity*>(pObject.get()))
        pStuff = static_cast<WzDbProxyEntityImpl*>(WzDbObjectImpl::getImpl(pEntity));
    else if (auto* pPlain = dynamic_cast<WzDbProxyObject*>(pObject.get()))
        pStuff = static_cast<WzDbProxyObjectImpl*>(WzDbObjectImpl::getImpl(pPlain));
    if (!pStuff || !pStuff->restoreFromRoundTrip(pObject.get())) return eOk;
    // The data's own version is known only now.
    splitStringsOfOlderFile(pObject.get(), pAudit);
    return restoreProxiedClass(pObject.get(), pAudit);
}
} // namespace

WzResult restoreProxiedClass(WzDbObject* pProxy, WzDbAuditInfo* pAudit)
{
    auto* pOwner = dynamic_cast<WzDbProxyDataOwner*>(pProxy);
    if (!pOwner) return eOk;
    WzDbProxyData& data = pOwner->proxyData();
    if (!data.m_pClass || data.m_fileVersion > dwgCode(WzDwgVersion::Current)) return eOk;
    const WzString className = data.m_pClass->className();
    WzRxObjectPtr pMade;
    try
    {
        pMade = createObjectOfClass(className);
    }
    catch (const WzError&)
    {
        return eOk;
    }
    auto* pNew = dynamic_cast<WzDbObject*>(pMade.get());
    if (!pNew) return eOk;
    // Still unknown: a proxy again, which passes on the wrapper mark.
    if (auto* pMadeOwner = dynamic_cast<WzDbProxyDataOwner*>(pNew))
    {
        if (pMadeOwner->proxyData().m_bWrapper) data.m_bWrapper = true;
        return eOk;
    }
    // A class whose own data is not read yet would lose it: the proxy stays.
    if (dynamic_cast<WzDbPlaceholderObject*>(pNew) || dynamic_cast<WzDbPlaceholderEntity*>(pNew)) return eOk;
    const bool entity = dynamic_cast<WzDbProxyEntity*>(pProxy) != nullptr;
    auto* pNewEntity = dynamic_cast<WzDbEntity*>(pNew);
    if ((pNewEntity != nullptr) != entity) return eOk;
    try
    {
        if (!pProxy->isWriteEnabled()) throwOnFailure(pProxy->upgradeOpen());
        // The new object reads everything before it takes the proxy's place,
        // so a failure leaves the proxy where it was.
        if (data.m_bDxfData)
            readStoredDxfData(pProxy, pNew, data, entity);
        else
            readStoredDwgData(pProxy, pNew, data);
        pProxy->transferIdentityTo(pNew);
    }
    catch (const WzError&)
    {
        data.m_bWriteAsRead = false;
        return reportNotRestored(pProxy, className, pAudit);
    }
    if (pNewEntity)
    {
        // The stored graphics stay with the restored entity.
        std::uint32_t size = 0;
        const std::uint8_t* pBytes = static_cast<const WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pProxy))->graphicsData(size);
        if (size)
        {
            auto* pTo = static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pNewEntity));
            std::memcpy(pTo->setGraphicsDataSize(size), pBytes, size);
        }
    }
    return eOk;
}

void queueProxyRestore(WzDbObject* pProxy, const WzDbFiler* pFiler)
{
    if (!pFiler || pFiler->kind() != WzDbFiler::FileFiler || !pFiler->controller()) return;
    WzDbDatabase* pDb = pProxy->database();
    if (!pDb || pProxy->objectId().isNull()) return;
    pDb->impl()->m_proxiesToRestore.append(pProxy->objectId());
}

void restoreProxiesAfterLoad(WzDbDatabase* pDb, WzDbAuditInfo* pAudit)
{
    if (!pDb) return;
    WzArray<WzDbObjectId> queued;
    std::swap(queued, pDb->impl()->m_proxiesToRestore);
    for (const WzDbObjectId& id : queued)
    {
        WzResult result = eOk;
        {
            WzDbObjectPtr pObject;
            if (id.openObject(pObject, WzDb::kForWrite, false) != eOk || !pObject) continue;
            splitStringsOfOlderFile(pObject.get(), pAudit);
            result = restoreProxiedClass(pObject.get(), pAudit);
        }
        // A proxy put under a wrapper for an older file gets its own class
        // back from its round-trip data and is tried once more.
        if (result == eOk) result = restoreFromRoundTripData(id, pAudit);
        // A proxy of a class that must not stay a proxy is dropped.
        if (result == eObjectToBeDeleted)
            if (WzDbStub* pStub = id.stub()) pStub->markPermanentlyErased();
    }
}
