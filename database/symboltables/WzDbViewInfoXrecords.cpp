/*
 * Reads and writes small links kept in xrecords under an object's extension dictionary. One path
 * creates the view-info xrecord or searches its item chain from the front for a linked id. The
 * other takes a scale name from the xrecord under the caller's key and looks it up in the
 * database's annotation-scale collection, trying the unit scale and other contexts when no name
 * was stored. Nothing is cached between calls; each one reads the database again.
 */
#include "database/symboltables/WzDbViewInfoXrecords.h"

#include "database/annotation/WzDbScale.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
constexpr const char16_t* kViewInfoKey = u"ADSK_XREC_VTRVIEWINFO";

WzDbAnnotationScalePtr asAnnotationScale(const WzDbObjectContextPtr& pContext)
{
    // A missing context stays null, while a context of another class fails the checked cast.
    if (!pContext) return WzDbAnnotationScalePtr();
    return checkedCast<WzDbAnnotationScale>(pContext.get());
}
} // namespace

WzDbXrecordPtr viewInfoXrecord(WzDbObject* pObject, bool create)
{
    if (!pObject) return WzDbXrecordPtr();
    WzDbXrecordPtr pXrec = getOrCreateXrecord(pObject, WzString(kViewInfoKey), create, 1);
    // Only an xrecord without any data is filled, so existing items are never overwritten.
    if (pXrec && create && !pXrec->dataChain())
    {
        const WzResBufPtr head = WzResBuf::newBoolBuffer(290, false);
        WzResBufPtr tail = head;
        // The tail moves along while `head` keeps the start, giving 290, 292, 293, 294. Because of
        // the 293 item, viewInfoLinkedId answers null for a record in this state.
        for (int code : {292, 293, 294}) tail = tail->setNextBuffer(WzResBuf::newBoolBuffer(code, false).get());
        pXrec->setDataChain(head.get());
    }
    return pXrec;
}

WzDbObjectId viewInfoLinkedId(const WzDbObject* pView)
{
    WzDbDatabase* pDb = pView ? pView->database() : nullptr;
    if (!pDb) return WzDbObjectId();
    // The cast only satisfies the parameter type; with create false no xrecord is made.
    const WzDbXrecordPtr pXrec = getOrCreateXrecord(const_cast<WzDbObject*>(pView), WzString(kViewInfoKey), false, 1);
    if (!pXrec) return WzDbObjectId();
    WzResult status = eOk;
    for (WzResBufPtr p = pXrec->dataChain(&status); p; p = p->next())
    {
        // Order decides: 290, 292, 330 yields the id, but 290, 292, 293, 330 yields null.
        if (p->typeCode() == 293) return WzDbObjectId();
        if (p->typeCode() == 330) return p->objectId(pDb);
    }
    return WzDbObjectId();
}

WzSmartPtr<WzDbScale> firstUnitScale(WzDbDatabase* pDb)
{
    if (!pDb) return WzSmartPtr<WzDbScale>();
    const WzDbObjectPtr pObject = pDb->scaleListDictionaryId(true).openOrThrow(WzDb::kForRead);
    const WzDbDictionaryPtr pList = checkedCast<WzDbDictionary>(pObject.get());
    for (WzDbDictionaryIteratorPtr it = pList->newIterator(1); !it->done(); it->next())
    {
        WzDbObjectPtr pEntry;
        try
        {
            pEntry = it->objectId().open(WzDb::kForRead);
        }
        catch (const WzError&)
        {
            // An entry that cannot be opened is skipped, so it does not hide a unit scale further
            // on.
            continue;
        }
        if (auto* pScale = dynamic_cast<WzDbScale*>(pEntry.get()); pScale && pScale->isUnitScale())
            return WzSmartPtr<WzDbScale>(pScale);
    }
    return WzSmartPtr<WzDbScale>();
}

WzDbAnnotationScalePtr annotationScaleFromXrecord(const WzDbObject* pObject, const WzString& key)
{
    WzDbDatabase* pDb = pObject ? pObject->database() : nullptr;
    if (!pDb) return WzDbAnnotationScalePtr();
    // Stays empty unless a scale is found, and that alone selects the fallbacks below.
    WzString name;
    const WzDbObjectId dictId = pObject->extensionDictionary();
    if (!dictId.isNull())
        if (const WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(dictId.open(WzDb::kForRead).get()))
        {
            const WzDbObjectId entryId = pDict->getAt(key);
            if (!entryId.isNull())
            {
                const WzDbXrecordPtr pXrec = checkedCast<WzDbXrecord>(entryId.openOrThrow(WzDb::kForRead).get());
                WzResult status = eOk;
                for (WzResBufPtr p = pXrec->dataChain(&status); p; p = p->next())
                {
                    if (p->typeCode() != 340) continue;
                    WzDbObjectPtr pScaleObject;
                    try
                    {
                        pScaleObject = p->objectId(pDb).open(WzDb::kForRead);
                    }
                    catch (const WzError&)
                    {
                        continue;
                    }
                    // A later scale replaces an earlier one, and items naming something else
                    // change nothing: "1:10", a non-scale, then "1:50" gives "1:50".
                    if (auto* pScale = dynamic_cast<WzDbScale*>(pScaleObject.get())) name = pScale->scaleName();
                }
            }
        }
    WzDbAnnotationScaleCollection* pCollection = annotationScaleCollection(pDb);
    if (!pCollection) return WzDbAnnotationScalePtr();
    // A stored name is final: if the collection has no such context, the fallbacks are not tried.
    if (!name.isEmpty()) return asAnnotationScale(pCollection->getContext(name));
    const WzSmartPtr<WzDbScale> pUnit = firstUnitScale(pDb);
    name = pUnit ? pUnit->scaleName() : WzString(u"1:1");
    if (WzDbObjectContextPtr p = pCollection->getContext(name)) return asAnnotationScale(p);
    if (WzDbObjectContextPtr p = pCollection->currentContext(pObject)) return asAnnotationScale(p);
    const WzDbObjectContextCollectionIteratorPtr it = pCollection->newIterator();
    if (it && it->start() == eOk && !it->done()) return asAnnotationScale(it->context());
    return WzDbAnnotationScalePtr();
}
