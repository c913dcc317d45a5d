/*
 * Reads and changes the annotative state of entities, styles, blocks and multileaders through one
 * extension object per kind. Except for multileaders, a change copies the extended data group into
 * a vector, repairs it item by item and relinks it before storing. For entities and blocks the
 * change then goes on to the per-scale context data and to the database's count of annotative
 * objects, so the old state must be read before the group is written. Clearing the flag applies
 * the current scale's data to the object before its scales are dropped. Multileaders pass the
 * request to their own switch.
 */
#include "database/annotation/WzDbAnnotativeObjectPE.h"

#include <vector>

#include "database/annotation/WzDbObjectContextPE.h"
#include "database/entities/WzDbEntity.h"
#include "database/multileader/WzDbMLeader.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

WZ_DB_DEFINE_MEMBERS(WzDbAnnotativeObjectPE, WzRxObject, WzDbAnnotativeObjectPE)

namespace
{
const WzString kAnnotativeApp(u"AcadAnnotative");
// The per-object data lists are found under the same name as the scale collection registered with
// the object-context manager, so the two must stay equal.
const WzString kScalesName(kWzAnnotationScalesCollection);

// The group of the application as a list of items, head (1001) first.
std::vector<WzResBufPtr> annotativeItems(const WzDbObject* pObject, const WzString& app = kAnnotativeApp)
{
    std::vector<WzResBufPtr> items;
    for (WzResBufPtr p = pObject->xData(app); p; p = p->next())
    {
        // The chain may hold the groups of other applications after ours.
        if (!items.empty() && p->typeCode() == 1001) break;
        items.push_back(p);
    }
    if (items.empty()) items.push_back(WzResBuf::newStringBuffer(1001, app));
    return items;
}

// The vector may have gained items, so each link is set anew from the vector's order. Ending the
// last item with null also cuts off groups of other applications that may still hang behind ours
// in the chain. The vector must not be empty.
void storeItems(WzDbObject* pObject, std::vector<WzResBufPtr>& items)
{
    for (std::size_t i = 0; i + 1 < items.size(); ++i) items[i]->setNextBuffer(items[i + 1].get());
    items.back()->setNextBuffer(nullptr);
    pObject->setXData(items.front().get());
}

bool isItem(const std::vector<WzResBufPtr>& items, std::size_t i, int code)
{
    return i < items.size() && items[i]->typeCode() == code;
}

bool isText(const std::vector<WzResBufPtr>& items, std::size_t i, int code, const char16_t* text)
{
    return isItem(items, i, code) && items[i]->stringValue().compare(WzString(text)) == 0;
}

// Keeps the expected item after `at` or inserts `pNew` there; `at` moves on.
void keepOrInsert(std::vector<WzResBufPtr>& items, std::size_t& at, bool matches, const WzResBufPtr& pNew)
{
    // The insertion pushes a mismatched item one place back instead of replacing it, so nothing
    // stored is lost. In either case `at` then stands on an item of the expected kind.
    if (!matches) items.insert(items.begin() + std::ptrdiff_t(at + 1), pNew);
    ++at;
}

// Repairs the items up to the version item; `at` ends on it.
void repairHead(std::vector<WzResBufPtr>& items, std::size_t& at)
{
    // The head is taken as it stands. From a lone head the three steps insert the marker at 1, the
    // brace at 2 and the version at 3, and `at` ends as 3. If index 3 held a 1070 of value 0, the
    // version is put before it and the old item moves to index 4, where the callers look for the
    // flag.
    at = 0;
    keepOrInsert(items, at, isText(items, at + 1, 1000, u"AnnotativeData"),
                 WzResBuf::newStringBuffer(1000, WzString(u"AnnotativeData")));
    keepOrInsert(items, at, isText(items, at + 1, 1002, u"{"), WzResBuf::newStringBuffer(1002, WzString(u"{")));
    keepOrInsert(items, at, isItem(items, at + 1, 1070) && items[at + 1]->int16Value() == 1,
                 WzResBuf::newInt16Buffer(1070, 1));
}

// Only the item right after `at` is tested. Foreign items standing there stay in the group, but
// behind the inserted brace.
void closeGroup(std::vector<WzResBufPtr>& items, std::size_t at)
{
    if (!isText(items, at + 1, 1002, u"}"))
        items.insert(items.begin() + std::ptrdiff_t(at + 1), WzResBuf::newStringBuffer(1002, WzString(u"}")));
}

bool isBlockReference(const WzDbObject* pObject)
{
    // The test runs on the runtime class, so classes derived from the block reference count as
    // well. A class missing from the registry gives false.
    const WzRxClass* pOwn = pObject->dynamicClass();
    const WzRxClass* pReference = wzDbClassDesc(WzDbClass::AcDbBlockReference);
    return pOwn && pReference && pOwn->isDerivedFrom(pReference);
}

// The data of the current scale applied to the object, then every scale
// dropped (the stored data erased).
void dropScales(WzDbObject* pObject, WzDbContextDataList* pList)
{
    WzDbDatabase* pDb = pObject->database();
    const WzDbObjectContextInterfacePtr pInterface = queryObjectContextInterface(pObject);
    if (const WzDbObjectContextPEPtr pPE = tryCast<WzDbObjectContextPE>(pInterface.get()))
    {
        // The scale must be read and its data applied before the purge, which drops the very data
        // used here. Without a database the lookup is made with a null scale, and an object
        // without context extension goes straight to the purge.
        const WzDbAnnotationScalePtr pCurrent = pDb ? pDb->currentAnnotationScale() : nullptr;
        const WzDbObjectContextDataPtr pData = pPE->getContextData(pObject, pCurrent.get());
        if (pData)
            if (auto* pImpl = dynamic_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pObject)))
                pImpl->applyContextData(pObject, pData.get(), pPE->getDefaultContextData(pObject, kScalesName).get());
    }
    pList->purge(true);
}
} // namespace

void writeAnnotativeXData(WzDbObject* pObject, bool annotative, const WzString& app)
{
    // After the head repair `at` is 3, so the flag belongs at index 4. A new group comes out as
    // six items: head, marker, opening brace, version 1, flag, closing brace.
    std::vector<WzResBufPtr> items = annotativeItems(pObject, app);
    std::size_t at = 0;
    repairHead(items, at);
    if (isItem(items, at + 1, 1070))
        items[at + 1]->setInt16Value(annotative ? 1 : 0);
    else
        items.insert(items.begin() + std::ptrdiff_t(at + 1), WzResBuf::newInt16Buffer(1070, annotative ? 1 : 0));
    ++at;
    // A second flag at index 5 is stepped over, which keeps its value and puts the closing brace
    // behind it.
    if (isItem(items, at + 1, 1070)) ++at;
    closeGroup(items, at);
    if (WzDbDatabase* pDb = pObject->database()) pDb->registerAppName(app);
    storeItems(pObject, items);
}

// --- entities -----------------------------------------------------------------------

bool WzDbAnnotativeObjectPEImpl::annotative(const WzDbObject* pObject) const
{
    // The object must be open for reading even when its kind ends in the plain false below.
    // Entities and symbol table records answer for themselves.
    if (!pObject) return false;
    WzDbObjectImpl* pImpl = WzDbObject::requireReadOpen(pObject);
    if (const auto* pEntity = dynamic_cast<const WzDbEntity*>(pObject)) return pEntity->isAnnotative();
    if (const auto* pRecord = dynamic_cast<const WzDbSymbolTableRecordImpl*>(pImpl)) return pRecord->isAnnotative();
    return false;
}

WzResult WzDbAnnotativeObjectPEImpl::setAnnotative(WzDbObject* pObject, bool annotative) const
{
    WzDbObject::requireWriteOpen(pObject, true, true);
    if (isBlockReference(pObject)) return eNotApplicable;
    WzDbDatabase* pDb = pObject->database();
    if (!pDb) return eNoDatabase;
    WzDbContextDataSet* pSet = wzContextDataSet(pObject);
    if (!pSet) return eNotImplementedYet;
    // The database counts objects, not calls: setting the flag again, or
    // clearing it on an object that never had it, leaves the count alone.
    const bool was = this->annotative(pObject);
    WzDbContextDataList* pList = pSet->findCollection(kScalesName);
    if (!pList)
    {
        auto pNew = std::make_unique<WzDbContextDataList>(kScalesName);
        pList = pNew.get();
        pSet->addCollection(std::move(pNew));
    }
    writeAnnotativeXData(pObject, annotative);
    if (annotative)
    {
        // Scales the object already has are kept; only an empty list is given the current one.
        if (pList->isEmpty())
        {
            const WzDbObjectContextInterfacePtr pInterface =
                checkedCast<WzDbObjectContextInterface>(queryObjectContextInterface(pObject).get());
            if (pInterface) pInterface->addContext(pObject, pDb->currentAnnotationScale().get());
        }
        // The state is asked again because the flag alone need not make an entity annotative: it
        // also needs scale data, and addContext may not have supplied any.
        if (!was && this->annotative(pObject)) pDb->impl()->raiseAnnotativeCount();
        return eOk;
    }
    dropScales(pObject, pList);
    if (was) pDb->impl()->lowerAnnotativeCount();
    return eOk;
}

namespace
{
WzResult notForcedInBlock(bool& force)
{
    // The out parameter is set even though the result is an error, so callers do not read a stale
    // value.
    force = false;
    return eNotImplementedYet;
}
} // namespace

WzResult WzDbAnnotativeObjectPEImpl::forceAnnotativeInBlock(const WzDbObject*, bool& force) const
{
    return notForcedInBlock(force);
}

bool WzDbAnnotativeObjectPEImpl::annotativeDataFlag(const WzDbObject* pObject) const
{
    WzResBufPtr p = pObject->xData(kAnnotativeApp);
    // Five steps lead from the head to index 5. A group without the second flag has its closing
    // brace, a 1002, there and fails the type test; a shorter chain ends in null. Both give false.
    for (int i = 0; p && i < 5; ++i) p = p->next();
    return p && p->typeCode() == 1070 && p->int16Value() == 1;
}

WzResult WzDbAnnotativeObjectPEImpl::setAnnotativeDataFlag(WzDbObject* pObject, bool flag) const
{
    std::vector<WzResBufPtr> items = annotativeItems(pObject);
    std::size_t at = 0;
    repairHead(items, at);
    // The first flag must exist at index 4 before the second can be placed at 5. If it is missing
    // it is added as 1, while one already there keeps its value.
    keepOrInsert(items, at, isItem(items, at + 1, 1070), WzResBuf::newInt16Buffer(1070, 1));
    if (isItem(items, at + 1, 1070))
        items[at + 1]->setInt16Value(flag ? 1 : 0);
    else
        items.insert(items.begin() + std::ptrdiff_t(at + 1), WzResBuf::newInt16Buffer(1070, flag ? 1 : 0));
    ++at;
    closeGroup(items, at);
    storeItems(pObject, items);
    return eOk;
}

WzResult WzDbAnnotativeObjectPEImpl::resetContextData(WzDbObject* pObject) const
{
    WzDbContextDataSet* pSet = wzContextDataSet(pObject);
    WzDbContextDataList* pList = pSet ? pSet->findCollection(kScalesName) : nullptr;
    // An object without scale data is done here, before the write-open demand, so it need not be
    // open for writing.
    if (!pList) return eOk;
    WzDbObject::requireWriteOpen(pObject, true, true);
    const WzDbObjectContextDataPtr pDefault = pList->defaultData();
    const WzDbObjectContextPEPtr pPE =
        checkedCast<WzDbObjectContextPE>(queryObjectContextInterface(pObject).get());
    const WzDbObjectContextPtr pDefaultContext = pDefault ? pDefault->context() : nullptr;
    for (std::size_t i = 0; i < pList->size(); ++i)
    {
        const WzDbObjectContextDataPtr pEntry = pList->entry(i).m_pData;
        if (!pEntry) continue;
        const WzDbObjectContextPtr pContext = pEntry->context();
        // New data is made with the default entry's context as its model, or with the entry's own
        // context when the list has no default.
        const WzDbObjectContextDataPtr pNew =
            pPE->createContextData(pObject, pContext.get(), pDefault ? pDefaultContext.get() : pContext.get());
        if (!pNew) continue;
        // The contents are copied into the existing entry, so pointers to it stay valid. The
        // default mark is then set again, whatever the new data carried. An entry for which no
        // data could be made keeps its old values.
        pEntry->copyContentsFrom(pNew.get());
        if (pEntry == pDefault) pEntry->setIsDefault(true);
    }
    // Changed data is written to the extension dictionary only for an object that lives in a
    // database.
    if (pObject->isDatabaseResident()) pSet->writeToExtensionDictionary(pObject);
    return eOk;
}

// --- styles and blocks ------------------------------------------------------------------

WzResult WzDbAnnotativeStylePE::setAnnotative(WzDbObject* pObject, bool annotative) const
{
    // Styles neither carry scales nor enter the count, so no old state is needed.
    writeAnnotativeXData(pObject, annotative);
    return eOk;
}

WzResult WzDbAnnotativeBlockPE::setAnnotative(WzDbObject* pObject, bool annotative) const
{
    WzDbDatabase* pDb = pObject->database();
    if (!pDb) return eNoDatabase;
    WzDbObject::requireWriteOpen(pObject, true, true);
    const bool was = this->annotative(pObject);
    writeAnnotativeXData(pObject, annotative);
    // Only a real change of state moves the count, and just the block is counted here, not its
    // references.
    if (annotative && !was)
        pDb->impl()->raiseAnnotativeCount();
    else if (!annotative && was)
        pDb->impl()->lowerAnnotativeCount();
    const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pObject);
    if (!pBlock) return eOk;
    const WzDbAnnotationScalePtr pCurrent = pDb->currentAnnotationScale();
    // This runs even if the block's own flag did not change, so references that lag behind are
    // brought in step. A reference that cannot be opened for writing is skipped and the call still
    // succeeds.
    for (const WzDbObjectId& id : pBlock->blockReferenceIds())
    {
        WzDbObjectPtr pReference;
        if (id.openObject(pReference, WzDb::kForWrite, false) != eOk) continue;
        if (annotative)
        {
            if (const WzDbObjectContextInterfacePtr pInterface = queryObjectContextInterface(pReference.get()))
                pInterface->addContext(pReference.get(), pCurrent.get());
            continue;
        }
        WzDbContextDataSet* pSet = wzContextDataSet(pReference.get());
        if (WzDbContextDataList* pList = pSet ? pSet->findCollection(kScalesName) : nullptr)
            dropScales(pReference.get(), pList);
    }
    return eOk;
}

// --- multileaders -----------------------------------------------------------------------

bool WzDbAnnotativeMLeaderPEImpl::annotative(const WzDbObject* pObject) const
{
    const auto* pLeader = dynamic_cast<const WzDbMLeader*>(pObject);
    return pLeader && pLeader->isAnnotative();
}

WzResult WzDbAnnotativeMLeaderPEImpl::setAnnotative(WzDbObject* pObject, bool annotative) const
{
    checkedCast<WzDbMLeader>(pObject)->setAnnotative(annotative);
    return eOk;
}

WzResult WzDbAnnotativeMLeaderPEImpl::forceAnnotativeInBlock(const WzDbObject*, bool& force) const
{
    return notForcedInBlock(force);
}

bool WzDbAnnotativeMLeaderPEImpl::annotativeDataFlag(const WzDbObject*) const { return false; }

WzResult WzDbAnnotativeMLeaderPEImpl::setAnnotativeDataFlag(WzDbObject*, bool) const { return eNotImplementedYet; }

WzResult WzDbAnnotativeMLeaderPEImpl::resetContextData(WzDbObject*) const { return eNotImplementedYet; }

WzResult WzDbAnnotativeMLeaderPEImpl::reservedOperation(WzDbObject*) const { return eOk; }

WzRxObject* wzAnnotativeEntityPE()
{
    // The extension classes have no data members, so one instance, made on the first call, serves
    // all objects.
    static WzStaticRxObject<WzDbAnnotativeObjectPEImpl> s_instance;
    return &s_instance;
}

WzRxObject* wzAnnotativeStylePE()
{
    static WzStaticRxObject<WzDbAnnotativeStylePE> s_instance;
    return &s_instance;
}

WzRxObject* wzAnnotativeBlockPE()
{
    static WzStaticRxObject<WzDbAnnotativeBlockPE> s_instance;
    return &s_instance;
}

WzRxObject* wzAnnotativeMLeaderPE()
{
    static WzStaticRxObject<WzDbAnnotativeMLeaderPEImpl> s_instance;
    return &s_instance;
}
