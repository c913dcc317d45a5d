/*
 * Keeps a drawing's summary texts and custom key/value pairs, and moves them between the object
 * the database holds, detached copies, undo records and the DWGPROPS xrecord. databaseSummaryInfo
 * hands out a copy to edit, and putSummaryInfo carries the edits back into the held object after
 * recording undo. undoSummaryInfo replays its record through the same putSummaryInfo, while
 * loadDwgPropsXrecord writes straight into the held object. That object sits in the database
 * impl's m_pSummaryInfo and is made on first need by heldSummaryInfo.
 */
#include "database/summaryinfo/WzDbSummaryInfoImpl.h"

#include "database/filing/WzDbFiler.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

WZ_DB_DEFINE_MEMBERS(WzDbDatabaseSummaryInfo, WzRxObject, WzDbDatabaseSummaryInfo)
WZ_DB_DEFINE_MEMBERS(WzDbSummaryInfoImpl, WzDbDatabaseSummaryInfo, WzDbSummaryInfoImpl)
WZ_DB_DEFINE_CREATOR(WzDbSummaryInfoImpl, &WzDbSummaryInfoImpl::pseudoConstructor)

namespace
{
const char16_t* const kDwgPropsKey = u"DWGPROPS";
const char16_t* const kDwgPropsCookie = u"DWGPROPS COOKIE";
// The xrecord holds at most this many custom pairs (codes 300 to 309).
constexpr int kDwgPropsCustomSlots = 10;

// A new summary object made through its registered class.
WzSmartPtr<WzDbSummaryInfoImpl> newSummaryInfo()
{
    WzRxClass* pClass = WzDbSummaryInfoImpl::desc();
    // The object is made through the class descriptor, so this fails with eNotInitializedYet as
    // long as desc() gives null.
    if (!pClass) throw WzError(eNotInitializedYet);
    const WzRxObjectPtr pObject = pClass->createObject();
    auto* pInfo = dynamic_cast<WzDbSummaryInfoImpl*>(pObject.get());
    if (!pInfo) throw WzError(eNotInitializedYet);
    // pObject lets go only after this second pointer has been built, so the object is held
    // throughout.
    return WzSmartPtr<WzDbSummaryInfoImpl>(pInfo);
}

void checkIndex(std::int32_t index, std::size_t count)
{
    // Valid indexes run from 0 to count - 1; an empty list refuses every index.
    if (index < 0 || std::size_t(index) >= count) throw WzError_InvalidIndex();
}
} // namespace

WzRxObjectPtr WzDbSummaryInfoImpl::pseudoConstructor()
{
    return WzRxObjectPtr(WzRxObjectImpl<WzDbSummaryInfoImpl>::createObject().get());
}

void WzDbSummaryInfoImpl::addCustom(const WzString& key, const WzString& value)
{
    // A key that is already present gets a second pair; setCustomValue is the call that replaces.
    m_custom.emplace_back(key, value);
}

bool WzDbSummaryInfoImpl::removeCustom(const WzString& key)
{
    for (auto it = m_custom.begin(); it != m_custom.end(); ++it)
        if (it->first == key)
        {
            // Only the first match goes. Returning at once also matters because erase invalidates
            // the iterator.
            m_custom.erase(it);
            return true;
        }
    return false;
}

void WzDbSummaryInfoImpl::removeCustomAt(std::int32_t index)
{
    checkIndex(index, m_custom.size());
    m_custom.erase(m_custom.begin() + index);
}

bool WzDbSummaryInfoImpl::customValue(const WzString& key, WzString& value) const
{
    // The match ignores case, so "client" finds "Client", and the first match in list order wins.
    for (const auto& pair : m_custom)
        if (pair.first.compareNoCase(key) == 0)
        {
            value = pair.second;
            return true;
        }
    // A miss empties the caller's string, so an earlier value is not mistaken for a result.
    value = WzString();
    return false;
}

void WzDbSummaryInfoImpl::customAt(std::int32_t index, WzString& key, WzString& value) const
{
    checkIndex(index, m_custom.size());
    key = m_custom[std::size_t(index)].first;
    value = m_custom[std::size_t(index)].second;
}

void WzDbSummaryInfoImpl::setCustomValue(const WzString& key, const WzString& value)
{
    for (auto& pair : m_custom)
        if (pair.first == key)
        {
            pair.second = value;
            return;
        }
    m_custom.emplace_back(key, value);
}

void WzDbSummaryInfoImpl::setCustomAt(std::int32_t index, const WzString& key, const WzString& value)
{
    // Must come before the cast: -1 would become the largest size_t, and adding 1 would wrap to 0
    // and empty the list.
    if (index < 0) throw WzError_InvalidIndex();
    // An index past the end grows the list with empty pairs: with 2 pairs, index 4 resizes to 5
    // and leaves pairs 2 and 3 empty.
    if (std::size_t(index) >= m_custom.size()) m_custom.resize(std::size_t(index) + 1);
    m_custom[std::size_t(index)] = {key, value};
}

void WzDbSummaryInfoImpl::copyContentsFrom(const WzRxObject* pSource)
{
    const auto* pOther = dynamic_cast<const WzDbSummaryInfoImpl*>(pSource);
    // A null source also ends here, since the cast of null gives null.
    if (!pOther || pOther == this) return;
    for (int i = 0; i < kTextCount; ++i) m_texts[i] = pOther->m_texts[i];
    m_custom = pOther->m_custom;
}

WzDbSummaryInfoImpl* heldSummaryInfo(WzDbDatabase* pDb)
{
    if (!pDb) throw WzError(eNullObjectPointer);
    WzRxObjectPtr& held = pDb->impl()->m_pSummaryInfo;
    if (!held) held = WzRxObjectPtr(newSummaryInfo().get());
    // The unchecked cast relies on m_pSummaryInfo holding nothing but a WzDbSummaryInfoImpl;
    // whoever sets that member must keep to this.
    auto* pInfo = static_cast<WzDbSummaryInfoImpl*>(held.get());
    // Bound on each call, because copyContentsFrom does not carry the database over.
    pInfo->setDatabase(pDb);
    return pInfo;
}

WzDbDatabaseSummaryInfo* heldDatabaseSummaryInfo(WzDbDatabase* pDb)
{
    return heldSummaryInfo(pDb);
}

// Returns a fresh object, so changes to it reach the database only through putSummaryInfo. When
// the database holds no summary the result is empty, and none is made in the database.
WzDbDatabaseSummaryInfoPtr databaseSummaryInfo(WzDbDatabase* pDb)
{
    if (!pDb) throw WzError(eNullObjectPointer);
    WzSmartPtr<WzDbSummaryInfoImpl> pInfo = newSummaryInfo();
    pInfo->setDatabase(pDb);
    if (const WzRxObjectPtr& held = pDb->impl()->m_pSummaryInfo) pInfo->copyContentsFrom(held.get());
    return WzDbDatabaseSummaryInfoPtr(pInfo.get());
}

// The target database is the one the object is bound to, so an object without a binding is refused
// with eNoDatabase.
void putSummaryInfo(const WzDbDatabaseSummaryInfo* pInfo)
{
    if (!pInfo) throw WzError(eNullObjectPointer);
    WzDbDatabase* pDb = pInfo->database();
    if (!pDb) throw WzError(eNoDatabase);
    WzDbSummaryInfoImpl* pHeld = heldSummaryInfo(pDb);
    // Recorded while pHeld still has its old contents; after the copy there would be nothing old
    // left to record.
    pDb->recordSummaryInfoUndo(pHeld);
    pHeld->copyContentsFrom(pInfo);
}

// The strings have no tags, so the read order is the format: it must match the writer of the
// record string for string. Keywords come before comments here, whereas the xrecord puts comments
// first.
void undoSummaryInfo(WzDbDatabase* pDb, WzDbDwgFiler* pFiler)
{
    if (!pDb || !pFiler) throw WzError(eNullObjectPointer);
    // Filled aside from the held object, so a read that throws part way leaves the database's
    // summary as it was.
    WzSmartPtr<WzDbSummaryInfoImpl> pInfo = newSummaryInfo();
    pInfo->setDatabase(pDb);
    pInfo->setTitle(pFiler->readString());
    pInfo->setSubject(pFiler->readString());
    pInfo->setAuthor(pFiler->readString());
    pInfo->setKeywords(pFiler->readString());
    pInfo->setComments(pFiler->readString());
    pInfo->setLastSavedBy(pFiler->readString());
    pInfo->setRevisionNumber(pFiler->readString());
    pInfo->setHyperlinkBase(pFiler->readString());
    const std::int32_t count = pFiler->readInt32();
    for (std::int32_t i = 0; i < count; ++i)
    {
        // The strings come from the undo record this database wrote; a short
        // record ends the read with the filer's error.
        const WzString key = pFiler->readString();
        const WzString value = pFiler->readString();
        pInfo->addCustom(key, value);
    }
    // Going through putSummaryInfo records the state being replaced before the replayed one
    // overwrites it.
    putSummaryInfo(pInfo.get());
}

void loadDwgPropsXrecord(WzDbDatabase* pDb)
{
    if (!pDb) throw WzError(eNullObjectPointer);
    const WzDbObjectPtr pNamedObject = pDb->namedObjectsDictionaryId().open(WzDb::kForWrite);
    auto* pNamed = dynamic_cast<WzDbDictionary*>(pNamedObject.get());
    if (!pNamed) return;
    // Opened for write because the entry is erased and its key removed once it has been read.
    const WzDbObjectPtr pObject = pNamed->openAt(WzString(kDwgPropsKey), WzDb::kForWrite);
    auto* pXrecord = dynamic_cast<WzDbXrecord*>(pObject.get());
    if (!pXrecord) return;
    WzDbSummaryInfoImpl* pInfo = heldSummaryInfo(pDb);
    WzResult status = 0;
    WzResBufPtr pItem = pXrecord->dataChain(&status);
    // The cookie comes first.
    if (pItem && pItem->typeCode() == 1) pItem = pItem->next();
    for (; pItem; pItem = pItem->next())
    {
        const int code = pItem->typeCode();
        // Texts only (code 8 is of the name kind).
        const int kind = dxfValueTypeOfGroupCode(code);
        if (kind != 1 && kind != 2) continue;
        const WzString text = pItem->stringValue();
        switch (code)
        {
        // Code 1 occurs twice in the chain saveDwgPropsXrecord writes: the cookie at the head,
        // skipped before the loop, and the hyperlink base near the end, which lands here.
        case 1: pInfo->setHyperlinkBase(text); break;
        case 2: pInfo->setTitle(text); break;
        case 3: pInfo->setSubject(text); break;
        case 4: pInfo->setAuthor(text); break;
        case 6: pInfo->setComments(text); break;
        case 7: pInfo->setKeywords(text); break;
        case 8: pInfo->setLastSavedBy(text); break;
        case 9: pInfo->setRevisionNumber(text); break;
        default:
            // An unused slot is written as a lone "=", so its length of 1 keeps it from becoming
            // an empty pair.
            if (code >= 300 && code <= 309 && text.getLength() > 1)
            {
                // The first "=" splits the text: "Scale=a=b" gives the key "Scale" and the value
                // "a=b".
                const int at = text.find(u'=');
                if (at >= 0) pInfo->addCustom(text.left(at), text.mid(at + 1));
            }
            break;
        }
    }
    pXrecord->erase(true);
    pNamed->removeByKey(WzString(kDwgPropsKey));
}

void saveDwgPropsXrecord(WzDbDatabase* pDb)
{
    if (!pDb) throw WzError(eNullObjectPointer);
    const WzRxObjectPtr& held = pDb->impl()->m_pSummaryInfo;
    if (!held) return;
    const auto* pInfo = static_cast<const WzDbSummaryInfoImpl*>(held.get());
    // pFirst keeps the head for setDataChain, while pLast moves along as append links each new
    // item.
    WzResBufPtr pFirst = WzResBuf::newStringBuffer(1, WzString(kDwgPropsCookie));
    WzResBufPtr pLast = pFirst;
    auto append = [&](WzResBufPtr p) {
        pLast->setNextBuffer(p.get());
        pLast = p;
    };
    append(WzResBuf::newStringBuffer(2, pInfo->title()));
    append(WzResBuf::newStringBuffer(3, pInfo->subject()));
    append(WzResBuf::newStringBuffer(4, pInfo->author()));
    append(WzResBuf::newStringBuffer(6, pInfo->comments()));
    append(WzResBuf::newStringBuffer(7, pInfo->keywords()));
    append(WzResBuf::newStringBuffer(8, pInfo->lastSavedBy()));
    append(WzResBuf::newStringBuffer(9, pInfo->revisionNumber()));
    // With 12 pairs, 10 are written and group 90 says 10; with 3 pairs, codes 300 to 302 carry
    // them and 303 to 309 get "=".
    const std::int32_t written = std::min<std::int32_t>(pInfo->customCount(), kDwgPropsCustomSlots);
    for (int i = 0; i < kDwgPropsCustomSlots; ++i)
    {
        WzString text(u"=");
        if (i < written)
        {
            WzString key, value;
            pInfo->customAt(i, key, value);
            // text starts as "=", so the key "Client" and the value "North" give "Client=North",
            // the form the loader splits.
            text = key + text + value;
        }
        append(WzResBuf::newStringBuffer(300 + i, text));
    }
    append(WzResBuf::newDoubleBuffer(40, 0.0));
    append(WzResBuf::newDoubleBuffer(41, pDb->impl()->localCreationDate().asDouble()));
    append(WzResBuf::newDoubleBuffer(42, pDb->impl()->localUpdateDate().asDouble()));
    append(WzResBuf::newStringBuffer(1, pInfo->hyperlinkBase()));
    append(WzResBuf::newInt32Buffer(90, written));

    const WzDbDictionaryPtr pNamed =
        checkedCast<WzDbDictionary>(pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForWrite).get());
    WzDbXrecordPtr pXrecord;
    if (const WzDbObjectPtr pObject = pNamed->openAt(WzString(kDwgPropsKey), WzDb::kForWrite))
        pXrecord = tryCast<WzDbXrecord>(pObject.get());
    // An xrecord already under the key is reused and its chain replaced; a missing entry or one of
    // another class leads to a new xrecord set at the key.
    if (!pXrecord)
    {
        pXrecord = WzDbXrecord::createObject();
        pNamed->setAt(WzString(kDwgPropsKey), pXrecord.get());
    }
    const WzResult status = pXrecord->setDataChain(pFirst.get());
    if (status != 0) throw WzError(status);
}
