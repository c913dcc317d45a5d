#include "database/objects/WzDbXrecord.h"

#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "runtime/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbXrecord, WzDbObject, AcDbXrecord)
WZ_DB_DEFINE_CREATOR(AcDbXrecord, &WzDbXrecord::pseudoConstructor)

namespace
{
WzDbXrecordImpl* xrecImpl(const WzDbXrecord* p)
{
    return static_cast<WzDbXrecordImpl*>(WzDbObject::requireReadOpen(p));
}
} // namespace

WzDbXrecord::WzDbXrecord(WzDbXrecordImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbXrecord> WzDbXrecord::createObject()
{
    return wzCreateObjectWithImpl<WzDbXrecord, WzDbXrecordImpl>();
}

WzRxObjectPtr WzDbXrecord::pseudoConstructor()
{
    return WzRxObjectPtr(createObject());
}

WzResBufPtr copyResBufChain(const WzResBuf* pChain)
{
    WzResBufPtr pHead, pTail;
    for (const WzResBuf* p = pChain; p; p = p->next().get())
    {
        WzResBufPtr pCopy = WzResBuf::newBuffer(p->typeCode());
        pCopy->copyContentsFrom(p);
        if (pTail)
            pTail->setNextBuffer(pCopy.get());
        else
            pHead = pCopy;
        pTail = pCopy;
    }
    return pHead;
}

WzResBufPtr WzDbXrecord::rbChain() const
{
    return copyResBufChain(xrecImpl(this)->m_pData.get());
}

void WzDbXrecord::setFromRbChain(const WzResBuf* pChain)
{
    requireWriteOpen(true, true);
    static_cast<WzDbXrecordImpl*>(m_pImpl)->m_pData = copyResBufChain(pChain);
}

std::int16_t WzDbXrecord::mergeStyle() const
{
    return xrecImpl(this)->m_mergeStyle;
}

void WzDbXrecord::setMergeStyle(std::int16_t style)
{
    requireWriteOpen(true, true);
    static_cast<WzDbXrecordImpl*>(m_pImpl)->m_mergeStyle = style;
}

WzDbXrecordPtr getOrCreateExtensionXrecord(WzDbObject* pObject, const WzString& key, std::int16_t cloningStyle)
{
    pObject->ensureExtensionDictionary();
    const WzDbObjectPtr pOpened = pObject->extensionDictionaryId().openOrThrow(WzDb::kForWrite);
    const WzDbDictionaryPtr pDict = checkedCast<WzDbDictionary>(pOpened.get());
    if (WzDbObjectPtr pEntry = pDict->openAt(key, WzDb::kForWrite))
    {
        if (WzDbXrecordPtr pXrec = tryCast<WzDbXrecord>(pEntry.get()))
        {
            pXrec->setMergeStyle(cloningStyle);
            return pXrec;
        }
    }
    WzRxClass* pClass = WzDbXrecord::desc();
    if (!pClass) throw WzError(eNotInitializedYet);
    WzDbXrecordPtr pNew = checkedCast<WzDbXrecord>(pClass->createObject().get());
    pDict->setAt(key, pNew.get());
    return pNew;
}
