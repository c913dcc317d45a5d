#include "database/symboltables/WzDbRoundTripChain.h"

#include "database/objectmodel/WzDbObject.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"

RoundTripXrecord::RoundTripXrecord(WzDbObject* pObject) : m_pObject(pObject)
{
    const WzDbObjectId dictId = pObject->extensionDictionary();
    if (dictId.isNull() || dictId.isErased()) return;
    const WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(dictId.open(WzDb::kForWrite).get());
    if (!pDict) return;
    m_pXrecord = tryCast<WzDbXrecord>(pDict->getAt(WzString(u"ACAD_XREC_ROUNDTRIP")).open(WzDb::kForWrite).get());
}

WzResBufPtr RoundTripXrecord::chain() const
{
    if (!m_pXrecord) return WzResBufPtr();
    WzResult status = eOk;
    WzResBufPtr head = m_pXrecord->dataChain(&status);
    return status == eOk ? head : WzResBufPtr();
}

WzDbXrecordIteratorPtr RoundTripXrecord::items() const
{
    if (!m_pXrecord || m_pXrecord->dataStatus() != eOk) return WzDbXrecordIteratorPtr();
    return m_pXrecord->newIterator();
}

void RoundTripXrecord::finish(const WzResBufPtr& remaining)
{
    if (!m_pXrecord) return;
    if (remaining)
    {
        m_pXrecord->setDataChain(remaining.get());
        return;
    }
    m_pXrecord->erase(true);
    m_pXrecord = WzDbXrecordPtr();
    if (!m_pObject->isWriteEnabled()) m_pObject->upgradeOpen();
    m_pObject->dropEmptyExtensionDictionary();
}

void reportRoundTripCut(const WzDbObject* pObject, const WzString&)
{
    WzDbDatabase* pDb = pObject ? pObject->database() : nullptr;
    if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr) pServices->warning(pObject, eInvalidResBuf);
}

WzResBufPtr findRoundTripEntry(const WzResBufPtr& head, const WzString& name, WzResBufPtr& before)
{
    before = WzResBufPtr();
    for (WzResBufPtr p = head; p; before = p, p = p->next())
        if (p->typeCode() == 102 && p->stringValue() == name) return p;
    before = WzResBufPtr();
    return WzResBufPtr();
}
