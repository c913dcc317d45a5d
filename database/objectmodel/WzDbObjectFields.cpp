// The fields of an object: objects kept by name in the "ACAD_FIELD"
// dictionary of its extension dictionary.

#include "database/fields/WzDbFieldContainer.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "runtime/WzError.h"
#include "runtime/WzRxDictionary.h"

namespace
{
const char16_t kFieldDictionaryKey[] = u"ACAD_FIELD";

// The object's field dictionary, opened as asked; null when the object has
// none (or its entry holds another class). With create, the extension
// dictionary and the field dictionary are made when missing.
WzDbDictionaryPtr fieldDictionaryOf(const WzDbObject* pObject, WzDb::OpenMode mode, bool create)
{
    if (pObject->extensionDictionary().isNull() || pObject->extensionDictionary().isErased())
    {
        if (!create) return WzDbDictionaryPtr();
        const_cast<WzDbObject*>(pObject)->ensureExtensionDictionary();
    }
    WzDbObjectPtr pExtObject;
    if (pObject->extensionDictionary().openObject(pExtObject, create ? WzDb::kForWrite : WzDb::kForRead, false) != eOk)
        return WzDbDictionaryPtr();
    const WzDbDictionaryPtr pExt = tryCast<WzDbDictionary>(pExtObject.get());
    if (!pExt) return WzDbDictionaryPtr();
    const WzDbObjectId id = pExt->getAt(WzString(kFieldDictionaryKey));
    if (id.isNull())
    {
        if (!create) return WzDbDictionaryPtr();
        const WzDbDictionaryPtr pMade = WzDbDictionary::createObject();
        pExt->setAt(WzString(kFieldDictionaryKey), pMade.get());
        return pMade;
    }
    WzDbObjectPtr pDictObject;
    if (id.openObject(pDictObject, mode, false) != eOk) return WzDbDictionaryPtr();
    return tryCast<WzDbDictionary>(pDictObject.get());
}
// The fields of an object without an id: "ACAD_FIELD" of its run-time
// container, a run-time dictionary of the field objects by name. Null when
// there is none and create is off.
WzRxDictionaryPtr containerFieldsOf(const WzDbObject* pObject, bool create)
{
    WzDbObjectImpl* pImpl = WzDbObjectImpl::getImpl(pObject);
    if (!pImpl->m_pNonResidentExtDict)
    {
        if (!create) return WzRxDictionaryPtr();
        pImpl->m_pNonResidentExtDict = newRxDictionary();
    }
    const WzString key(kFieldDictionaryKey);
    const WzRxObjectPtr pEntry = pImpl->m_pNonResidentExtDict->getAt(key);
    if (auto* pFields = dynamic_cast<WzRxDictionary*>(pEntry.get())) return WzRxDictionaryPtr(pFields);
    if (!create) return WzRxDictionaryPtr();
    const WzRxDictionaryPtr pMade = newRxDictionary();
    pImpl->m_pNonResidentExtDict->putAt(key, pMade.get());
    return pMade;
}
} // namespace

void wzMoveFieldsToDatabase(WzDbObject* pObject)
{
    WzDbObjectImpl* pImpl = WzDbObjectImpl::getImpl(pObject);
    if (!pImpl->m_pNonResidentExtDict) return;
    // Taken out first: whatever happens below, the container is gone.
    const WzRxDictionaryPtr pContainer = pImpl->m_pNonResidentExtDict;
    pImpl->m_pNonResidentExtDict = WzRxDictionaryPtr();
    const WzRxObjectPtr pEntry = pContainer->getAt(WzString(kFieldDictionaryKey));
    auto* pHeld = dynamic_cast<WzRxDictionary*>(pEntry.get());
    if (!pHeld) return;
    const WzDbDictionaryPtr pFields = fieldDictionaryOf(pObject, WzDb::kForWrite, true);
    if (!pFields) throw WzError(eNotThatKindOfClass);
    for (WzRxDictionaryIteratorPtr it = pHeld->newIterator(); !it->done(); it->next())
        if (auto* pField = dynamic_cast<WzDbObject*>(it->object().get())) pFields->setAt(it->key(), pField);
}

bool WzDbObject::hasFields() const
{
    requireReadOpen();
    if (objectId().isNull()) return bool(containerFieldsOf(this, false));
    return bool(fieldDictionaryOf(this, WzDb::kForRead, false));
}

WzDbObjectId WzDbObject::getField(const WzString& name) const
{
    requireReadOpen();
    if (objectId().isNull())
    {
        // A field held without an id answers the null id.
        const WzRxDictionaryPtr pHeld = containerFieldsOf(this, false);
        const auto* pField = pHeld ? dynamic_cast<const WzDbObject*>(pHeld->getAt(name).get()) : nullptr;
        return pField ? pField->objectId() : WzDbObjectId();
    }
    const WzDbDictionaryPtr pFields = fieldDictionaryOf(this, WzDb::kForRead, false);
    return pFields ? pFields->getAt(name) : WzDbObjectId();
}

WzDbObjectId WzDbObject::setField(const WzString& name, WzDbObject* pField)
{
    if (!pField) throw WzError(eNullObjectPointer);
    requireWriteOpen();
    if (objectId().isNull())
    {
        // Kept until the object joins its database (which it must know).
        if (!database()) throw WzError(eNoDatabase);
        containerFieldsOf(this, true)->putAt(name, pField);
        return pField->objectId();
    }
    const WzDbDictionaryPtr pFields = fieldDictionaryOf(this, WzDb::kForWrite, true);
    if (!pFields) throw WzError(eNotThatKindOfClass);
    const WzDbObjectId present = pFields->getAt(name);
    if (!present.isNull() && present == pField->objectId()) return present;
    if (!present.isNull())
    {
        const WzResult removed = removeField(name);
        if (removed != eOk) throw WzError(removed);
    }
    return pFields->setAt(name, pField);
}

WzResult WzDbObject::removeField(const WzString& name)
{
    requireWriteOpen();
    if (objectId().isNull())
    {
        const WzRxDictionaryPtr pHeld = containerFieldsOf(this, false);
        if (!pHeld || !pHeld->remove(name)) return eKeyNotFound;
        // An empty field container is no field container.
        if (pHeld->numEntries() == 0)
            WzDbObjectImpl::getImpl(this)->m_pNonResidentExtDict->remove(WzString(kFieldDictionaryKey));
        return eOk;
    }
    const WzDbDictionaryPtr pFields = fieldDictionaryOf(this, WzDb::kForWrite, false);
    if (!pFields) return eKeyNotFound;
    const WzDbObjectId id = pFields->getAt(name);
    if (id.isNull()) return eKeyNotFound;
    // A field that cannot be opened to erase it stays in place.
    WzDbObjectPtr pField;
    const WzResult opened = id.openObject(pField, WzDb::kForWrite, true);
    if (opened != eOk) return opened;
    pFields->removeByKey(name);
    pField->erase(true);
    return eOk;
}

WzResult WzDbObject::removeFieldById(const WzDbObjectId& fieldId)
{
    requireWriteOpen();
    const WzDbDictionaryPtr pFields = fieldDictionaryOf(this, WzDb::kForRead, false);
    if (!pFields || fieldId.isNull()) return eKeyNotFound;
    const WzString name = pFields->nameAt(fieldId);
    if (name.isEmpty()) return eKeyNotFound;
    return removeField(name);
}
