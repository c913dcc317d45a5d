/*
 * Keeps an xrecord's typed items as packed bytes and turns them into result-buffer chains and
 * back. Both directions run through an iterator that picks the 8-bit or UTF-16 string layout by
 * m_bClassic, so that flag has to match the bytes in m_data. Damaged data surfaces as a WzError
 * while an item is sized or read, and the walks turn it into a status or a plain false, or let it
 * pass to the caller. The functions at the end find or make xrecords by key in an object's
 * extension dictionary.
 */
#include "database/objects/WzDbXrecord.h"

#include <memory>

#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbXrecord, WzDbObject, AcDbXrecord)
WZ_DB_DEFINE_CREATOR(AcDbXrecord, &WzDbXrecord::pseudoConstructor)

namespace
{
WzDbXrecordImpl* xrecImpl(const WzDbXrecord* p)
{
    // Checks that the object is open for read; the getters come through here.
    return static_cast<WzDbXrecordImpl*>(WzDbObject::requireReadOpen(p));
}

WzDbXrecordImpl* xrecImplUnchecked(const WzDbXrecord* p)
{
    // For use after requireWriteOpen, which has then already checked the object.
    return static_cast<WzDbXrecordImpl*>(WzDbObjectImpl::getImpl(p));
}

WzCodePageId drawingCodePage(WzDbDatabase* pDb)
{
    return pDb ? WzCodePageId(pDb->getDWGCODEPAGE()) : kCodePageUndefined;
}
} // namespace

// --- implementation --------------------------------------------------------------------

WzDbXrecordIteratorImpl* WzDbXrecordImpl::newIteratorImpl(WzDbDatabase* pDb) const
{
    // The iterator class also writes, so it takes mutable bytes; appendItems relies on this to add
    // to m_data through it. The walking callers leave the data as it is.
    auto* pBytes = const_cast<WzArray<std::uint8_t>*>(&m_data);
    if (m_bClassic) return new WzDbXrecordIteratorImpl(pBytes, drawingCodePage(pDb));
    return new WzDbXrecordR21IteratorImpl(pBytes, drawingCodePage(pDb));
}

WzResult WzDbXrecordImpl::appendItems(const WzResBuf* pChain, WzDbDatabase* pDb)
{
    std::unique_ptr<WzDbXrecordIteratorImpl> it(newIteratorImpl(pDb));
    // Writing at the end appends, whereas writing inside the data would replace the item found
    // there.
    it->setPosition(m_data.length());
    // Summed in 64 bits so that a long chain cannot wrap the total. A sum beyond 32 bits skips the
    // reservation, which merely saves regrowth.
    std::uint64_t total = m_data.length();
    for (const WzResBuf* p = pChain; p; p = p->next().get()) total += it->itemSize(p);
    if (total <= 0xFFFFFFFFull) m_data.reserve(std::uint32_t(total));
    WzResult result = eOk;
    for (const WzResBuf* p = pChain; p; p = p->next().get())
    {
        // Skipped before writeItem, which would answer an error for this code and spoil the
        // result.
        if (p->typeCode() == WzResBuf::kRtNone) continue;
        const WzResult status = it->writeItem(p);
        // A refused item does not end the loop: later ones are still written, and the last error
        // is the one answered. An error therefore does not mean that nothing was appended.
        if (status != eOk) result = status;
    }
    return result;
}

WzArray<std::uint8_t> WzDbXrecordImpl::convertedData(bool toClassic, WzDbDatabase* pDb, WzResult& status) const
{
    status = eOk;
    WzArray<std::uint8_t> out;
    std::unique_ptr<WzDbXrecordIteratorImpl> from(newIteratorImpl(pDb));
    std::unique_ptr<WzDbXrecordIteratorImpl> to(toClassic ? new WzDbXrecordIteratorImpl(&out)
                                                           : new WzDbXrecordR21IteratorImpl(&out));
    try
    {
        while (!from->done())
        {
            const WzResBufPtr pItem = from->currentItem();
            from->advance();
            // An item the other form cannot hold (a string too long once
            // converted) is left out and reported.
            const std::uint32_t before = out.length();
            // writeItem also answers an error for code 0, which it does store, so the length
            // decides: 40 bytes before and 40 after means the item was dropped. The first drop
            // sets the status and the walk goes on.
            if (to->writeItem(pItem.get()) != eOk && out.length() == before && status == eOk)
                status = eInvalidGroupCode;
        }
    }
    catch (const WzError& e)
    {
        // Replaces a status noted for a dropped item. What was converted before the damaged item
        // stays in the result.
        status = e.code();
    }
    return out;
}

WzResult WzDbXrecordImpl::dataStatus() const
{
    // Sizing an item checks all that reading it does: the walk fails where
    // building the chain would.
    auto* pBytes = const_cast<WzArray<std::uint8_t>*>(&m_data);
    // No code page is passed, since sizing a string does not decode its text.
    WzDbXrecordR21IteratorImpl wide(pBytes);
    WzDbXrecordIteratorImpl classic(pBytes);
    WzDbXrecordIteratorImpl& it = m_bClassic ? classic : wide;
    try
    {
        while (!it.done()) it.advance();
    }
    catch (const WzError& e)
    {
        return e.code();
    }
    return eOk;
}

// --- interface ---------------------------------------------------------------------------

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
    // The tail is remembered so that each copy is linked on directly and the order is kept.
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

int WzDbXrecord::mergeStyle() const
{
    // Reads the low four bits, although the setter stores more: a style of 0x12 reads back as 2.
    return xrecImpl(this)->m_mergeFlags & 0x0F;
}

void WzDbXrecord::setMergeStyle(int style)
{
    requireWriteOpen(true, true);
    xrecImplUnchecked(this)->setMergeStyleBits(style);
}

bool WzDbXrecord::isXlateReferences() const
{
    return (xrecImpl(this)->m_mergeFlags & WzDbXrecordImpl::kXlateReferences) != 0;
}

// Touches bit 7 alone: flags of 0x81 become 0x01 when switched off, and the merge style stays 1.
void WzDbXrecord::setXlateReferences(bool on)
{
    requireWriteOpen(true, true);
    WzDbXrecordImpl* pImpl = xrecImplUnchecked(this);
    if (on)
        pImpl->m_mergeFlags |= WzDbXrecordImpl::kXlateReferences;
    else
        pImpl->m_mergeFlags &= std::uint8_t(~WzDbXrecordImpl::kXlateReferences);
}

bool WzDbXrecord::isClassicForm() const
{
    return xrecImpl(this)->m_bClassic;
}

WzDbXrecordIteratorPtr WzDbXrecord::newIterator() const
{
    WzDbXrecordImpl* pImpl = xrecImpl(this);
    // The iterator walks the live bytes, not a copy, so setting or appending items during a walk
    // changes the data under it.
    return WzRxObjectImpl<WzDbXrecordIterator>::createObject(pImpl->newIteratorImpl(database()), this);
}

WzResBufPtr WzDbXrecord::dataChain(WzResult* pStatus) const
{
    WzDbXrecordImpl* pImpl = xrecImpl(this);
    if (pStatus) *pStatus = eOk;
    std::unique_ptr<WzDbXrecordIteratorImpl> it(pImpl->newIteratorImpl(database()));
    WzResBufPtr pHead, pTail;
    try
    {
        while (!it->done())
        {
            WzResBufPtr pItem = it->currentItem();
            it->advance();
            if (pTail)
                pTail->setNextBuffer(pItem.get());
            else
                pHead = pItem;
            pTail = std::move(pItem);
        }
    }
    catch (const WzError& e)
    {
        // The items read so far are dropped. A null chain with eOk thus means an empty xrecord,
        // and with another status damaged data.
        if (!pStatus) throw;
        *pStatus = e.code();
        return nullptr;
    }
    return pHead;
}

WzResult WzDbXrecord::dataStatus() const
{
    return xrecImpl(this)->dataStatus();
}

WzResult WzDbXrecord::setDataChain(const WzResBuf* pChain)
{
    requireWriteOpen(true, true);
    WzDbXrecordImpl* pImpl = xrecImplUnchecked(this);
    // Emptied first so that appendItems starts at offset 0; a null chain leaves the xrecord empty.
    // The string form is not changed, so a classic xrecord stays classic.
    pImpl->m_data.setLogicalLength(0);
    return pImpl->appendItems(pChain, database());
}

WzResult WzDbXrecord::appendDataChain(const WzResBuf* pChain)
{
    requireWriteOpen(true, true);
    return xrecImplUnchecked(this)->appendItems(pChain, database());
}

bool WzDbXrecord::isDataCompatible(int version) const
{
    WzDbXrecordImpl* pImpl = xrecImpl(this);
    // Answered without a walk, so damaged data counts as incompatible just for versions before
    // 2004.
    if (since(version, WzDwgVersion::R2004)) return true;
    std::unique_ptr<WzDbXrecordIteratorImpl> it(pImpl->newIteratorImpl(database()));
    try
    {
        for (; !it->done(); it->advance())
        {
            const int code = it->groupCode();
            // Code 290 or 390 rules out versions before 2000 but not 2000 itself; code 420 rules
            // out both. Codes from 999 up pass.
            if (before(version, WzDwgVersion::R2000) && ((code >= 290 && code <= 299) || (code >= 370 && code <= 998))) return false;
            if (code >= 420 && code <= 998) return false;
        }
    }
    catch (const WzError&)
    {
        return false;
    }
    return true;
}

// --- xrecords under key paths --------------------------------------------------------------

WzDbXrecordPtr getOrCreateXrecordByPath(WzDbObject* pObject, const WzArray<WzString>& keys, bool create,
                                        int mergeStyle)
{
    // With no keys there is no last key: the length minus 1 further down would wrap.
    if (!pObject || keys.isEmpty()) return nullptr;
    if (create) pObject->ensureExtensionDictionary();
    const WzDbObjectId extId = pObject->extensionDictionaryId();
    if (extId.isNull()) return nullptr;
    // Opened for read and upgraded just where an entry has to be added, so following an existing
    // path does not write-open the dictionaries.
    WzDbDictionaryPtr pDict = checkedCast<WzDbDictionary>(extId.openOrThrow(WzDb::kForRead).get());
    // Stops before the last key, which names the xrecord: for A, B, C it descends through A and B.
    for (std::uint32_t i = 0; i + 1 < keys.length(); ++i)
    {
        if (WzDbObjectPtr pEntry = pDict->openAt(keys[i], WzDb::kForRead))
        {
            pDict = checkedCast<WzDbDictionary>(pEntry.get());
            continue;
        }
        if (!create) return nullptr;
        const WzResult upgraded = pDict->upgradeOpen();
        if (upgraded != eOk) throw WzError(upgraded);
        const WzDbDictionaryPtr pNew = WzDbDictionary::createObject();
        // Stored under its key before the walk moves into it, so that the next level hangs from a
        // dictionary already in place.
        pDict->setAt(keys[i], pNew.get());
        pDict = pNew;
    }
    const WzString& last = keys[keys.length() - 1];
    // An xrecord found here keeps its own merge style; the mergeStyle argument goes to a new one.
    if (WzDbObjectPtr pEntry = pDict->openAt(last, WzDb::kForWrite)) return checkedCast<WzDbXrecord>(pEntry.get());
    if (!create) return nullptr;
    const WzResult upgraded = pDict->upgradeOpen();
    if (upgraded != eOk) throw WzError(upgraded);
    WzRxClass* pClass = WzDbXrecord::desc();
    if (!pClass) throw WzError(eNotInitializedYet);
    WzDbXrecordPtr pNew = checkedCast<WzDbXrecord>(pClass->createObject().get());
    pNew->setMergeStyle(mergeStyle);
    pDict->setAt(last, pNew.get());
    return pNew;
}

WzDbXrecordPtr getOrCreateExtensionXrecord(WzDbObject* pObject, const WzString& key, int cloningStyle)
{
    if (!pObject) throw WzError(eNullObjectPointer);
    pObject->ensureExtensionDictionary();
    // Write-open from the start, unlike the path walk, because the key may be set below.
    const WzDbDictionaryPtr pDict =
        checkedCast<WzDbDictionary>(pObject->extensionDictionaryId().openOrThrow(WzDb::kForWrite).get());
    // An entry of another class falls through to setAt, by which time pEntry has gone out of scope
    // and released its reference.
    if (const WzDbObjectPtr pEntry = pDict->openAt(key, WzDb::kForWrite))
        if (WzDbXrecordPtr pFound = tryCast<WzDbXrecord>(pEntry.get()))
        {
            pFound->setMergeStyle(cloningStyle);
            return pFound;
        }
    WzDbXrecordPtr pNew = createInstance<WzDbXrecord>();
    pDict->setAt(key, pNew.get());
    return pNew;
}

WzDbXrecordPtr getOrCreateXrecord(WzDbObject* pObject, const WzString& key, bool create, int mergeStyle)
{
    // With a single key the path walk has no dictionaries to descend and looks straight in the
    // extension dictionary.
    WzArray<WzString> keys;
    keys.append(key);
    return getOrCreateXrecordByPath(pObject, keys, create, mergeStyle);
}
