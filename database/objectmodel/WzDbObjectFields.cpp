// The fields of an object: objects kept by name in the "ACAD_FIELD"
// dictionary of its extension dictionary, or, while the object has no id, in
// a run-time container; fields in a database are listed in the drawing's
// field list "ACAD_FIELDLIST".

#include "database/fields/WzDbField.h"
#include "database/fields/WzDbFieldContainer.h"
#include "database/fields/WzDbFieldCopy.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbFieldList.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDictionary.h"

namespace
{
const char16_t kFieldDictionaryKey[] = u"ACAD_FIELD";
const char16_t kFieldListKey[] = u"ACAD_FIELDLIST";

// The extension dictionary opened in the mode; null when the object has none
// (or an erased one), it does not open, or it is no dictionary.
WzDbDictionaryPtr openExtensionDictionaryOf(const WzDbObject* pObject, WzDb::OpenMode mode)
{
    const WzDbObjectId extId = pObject->extensionDictionaryId();
    WzDbObjectPtr pOpened;
    if (extId.isNull() || extId.openObject(pOpened, mode, false) != eOk) return WzDbDictionaryPtr();
    return tryCast<WzDbDictionary>(pOpened.get());
}

// The "ACAD_FIELD" run-time dictionary of an object without id; made on
// demand with create, else null when missing.
WzRxDictionaryPtr heldFieldsOf(const WzDbObject* pObject, bool create)
{
    WzDbObjectImpl* pImpl = WzDbObjectImpl::getImpl(pObject);
    if (!pImpl->nonResidentExtDict())
    {
        if (!create) return WzRxDictionaryPtr();
        pImpl->editRareObjectData().m_pNonResidentExtDict = newCaseInsensitiveDictionary();
    }
    const WzString key(kFieldDictionaryKey);
    const WzRxObjectPtr pEntry = pImpl->nonResidentExtDict()->getAt(key);
    if (auto* pFields = dynamic_cast<WzRxDictionary*>(pEntry.get())) return WzRxDictionaryPtr(pFields);
    if (!create) return WzRxDictionaryPtr();
    const WzRxDictionaryPtr pMade = newCaseInsensitiveDictionary();
    pImpl->nonResidentExtDict()->putAt(key, pMade.get());
    return pMade;
}

FieldContainer* heldEntry(const WzRxDictionary* pHeld, const WzString& name)
{
    return pHeld ? dynamic_cast<FieldContainer*>(pHeld->getAt(name).get()) : nullptr;
}

// A new dictionary whose entries it owns, stored under the key.
WzDbDictionaryPtr addHardOwningDictionary(WzDbDictionary* pParent, const WzString& key)
{
    const WzDbDictionaryPtr pMade = createInstance<WzDbDictionary>();
    pMade->setTreatElementsAsHard(true);
    pParent->setAt(key, pMade.get());
    return pMade;
}

// The field dictionary for writing, the extension dictionary and the field
// dictionary made when missing. Another class under either throws
// WzError_NotThatKindOfClass.
WzDbDictionaryPtr fieldDictionaryForWrite(WzDbObject* pObject)
{
    pObject->ensureExtensionDictionary();
    const WzDbDictionaryPtr pExt =
        checkedCast<WzDbDictionary>(pObject->extensionDictionaryId().openOrThrow(WzDb::kForWrite).get());
    const WzString key(kFieldDictionaryKey);
    const WzDbObjectId id = pExt->getAt(key);
    if (id.isNull()) return addHardOwningDictionary(pExt.get(), key);
    return checkedCast<WzDbDictionary>(id.openOrThrow(WzDb::kForWrite).get());
}

// The drawing's field list, opened for write; made with create when missing.
WzDbFieldListPtr openFieldList(WzDbDatabase* pDb, bool create)
{
    if (!pDb) return WzDbFieldListPtr();
    const WzDbObjectId namedId = pDb->namedObjectsDictionaryId();
    WzDbObjectPtr pNamedObject;
    if (namedId.isNull() || namedId.openObject(pNamedObject, WzDb::kForRead, false) != eOk)
        return WzDbFieldListPtr();
    const WzDbDictionaryPtr pNamed = checkedCast<WzDbDictionary>(pNamedObject.get());
    const WzString key(kFieldListKey);
    const WzDbObjectId listId = pNamed->getAt(key);
    if (!listId.isNull()) return checkedCast<WzDbFieldList>(listId.openOrThrow(WzDb::kForWrite).get());
    if (!create) return WzDbFieldListPtr();
    const WzDbFieldListPtr pList = createInstance<WzDbFieldList>();
    const WzResult upgraded = pNamed->upgradeOpen();
    if (upgraded != eOk) throw WzError(upgraded);
    pNamed->setAt(key, pList.get());
    return pList;
}
} // namespace

// --- the container entry -----------------------------------------------------------

WzSmartPtr<FieldContainer> FieldContainer::create()
{
    return WzRxObjectImpl<FieldContainer>::createObject();
}

void FieldContainer::hold(WzDbObject* pField)
{
    m_fieldId = pField ? pField->objectId() : WzDbObjectId();
    m_pField = m_fieldId.isNull() ? WzDbObjectPtr(pField) : WzDbObjectPtr();
}

WzDbObjectPtr FieldContainer::openField(WzDb::OpenMode mode) const
{
    if (!m_fieldId.isNull()) return m_fieldId.openOrThrow(mode);
    return m_pField;
}

// --- moving held fields into the database ---------------------------------------------

void WzDbObjectImpl::moveFieldsToDatabase(WzDbObject* pObject)
{
    if (!nonResidentExtDict()) return;
    // Taken out first: whatever happens below, the container is gone.
    const WzRxDictionaryPtr pContainer = nonResidentExtDict();
    m_pRareObjectData->m_pNonResidentExtDict = WzRxDictionaryPtr();
    const WzRxObjectPtr pEntry = pContainer->getAt(WzString(kFieldDictionaryKey));
    if (!pEntry) return;
    auto* pHeld = dynamic_cast<WzRxDictionary*>(pEntry.get());
    if (!pHeld) rxThrowNotThatKindOfClass(pEntry.get(), WzRxDictionary::desc());
    // An identity taken over may bring its field dictionary: the held fields
    // join it rather than replace it.
    const WzDbDictionaryPtr pFields = fieldDictionaryForWrite(pObject);
    for (WzRxDictionaryIteratorPtr it = pHeld->newIterator(); !it->done(); it->next())
    {
        const auto* pHolder = dynamic_cast<const FieldContainer*>(it->object().get());
        if (!pHolder) continue;
        const WzDbObjectPtr pField = pHolder->openField(WzDb::kForWrite);
        if (!pField) continue;
        // A field another object owns stays with it: this one joins with a
        // copy, children copied too.
        const WzDbObjectId owner = pField->ownerId();
        if (owner.isNull() || owner == pFields->objectId())
        {
            pFields->setAt(it->key(), pField.get());
            continue;
        }
        const WzDbObjectPtr pCopy = fieldCopyWithoutChildren(pField.get());
        pFields->setAt(it->key(), pCopy.get());
        openFieldList(pObject->database(), true)->addId(pCopy->objectId());
        copyFieldChildren(pField.get(), pCopy.get());
    }
}

// --- queries -----------------------------------------------------------------------

WzDbObjectId WzDbObject::fieldDictionaryId() const
{
    requireReadOpen();
    const WzDbDictionaryPtr pExt = openExtensionDictionaryOf(this, WzDb::kForRead);
    return pExt ? pExt->getAt(WzString(kFieldDictionaryKey)) : WzDbObjectId();
}

WzDbDictionaryPtr WzDbObject::openFieldDictionary(WzDb::OpenMode mode) const
{
    const WzDbObjectId id = fieldDictionaryId();
    if (id.isNull()) return WzDbDictionaryPtr();
    return checkedCast<WzDbDictionary>(id.openOrThrow(mode).get());
}

bool WzDbObject::hasFields() const
{
    requireReadOpen();
    if (objectId().isNull())
    {
        const WzDbObjectImpl* pImpl = WzDbObjectImpl::getImpl(this);
        return pImpl->nonResidentExtDict() && pImpl->nonResidentExtDict()->has(WzString(kFieldDictionaryKey));
    }
    return !fieldDictionaryId().isNull();
}

WzDbObjectId WzDbObject::getFieldId(const WzString& name) const
{
    requireReadOpen();
    if (objectId().isNull())
    {
        const FieldContainer* pHolder = heldEntry(heldFieldsOf(this, false).get(), name);
        return pHolder ? pHolder->fieldId() : WzDbObjectId();
    }
    const WzDbDictionaryPtr pFields = openFieldDictionary(WzDb::kForRead);
    return pFields ? pFields->getAt(name) : WzDbObjectId();
}

WzDbObjectPtr WzDbObject::getField(const WzString& name, WzDb::OpenMode mode) const
{
    requireReadOpen();
    if (objectId().isNull())
    {
        const FieldContainer* pHolder = heldEntry(heldFieldsOf(this, false).get(), name);
        return pHolder ? pHolder->openField(mode) : WzDbObjectPtr();
    }
    const WzDbObjectId id = getFieldId(name);
    return id.isNull() ? WzDbObjectPtr() : id.openOrThrow(mode);
}

// --- setting and removing --------------------------------------------------------------

WzDbObjectId WzDbObject::setField(const WzString& name, WzDbObject* pField)
{
    requireWriteOpen();
    WzDbDatabase* pDb = database();
    if (!pDb) throw WzError(eNoDatabase);
    if (!pField) throw WzError(eInvalidInput);
    const bool resident = !objectId().isNull();
    if (resident)
        if (auto* pFieldImpl = dynamic_cast<WzDbFieldImpl*>(WzDbObjectImpl::getImpl(pField)))
            pFieldImpl->bindToDatabase(pDb);

    if (auto* pHost = dynamic_cast<WzDbField*>(this))
    {
        // Only a field in a database holds children.
        if (!resident) return WzDbObjectId();
        // A child not in a database yet joins it, owned by its host.
        if (pField->objectId().isNull()) pDb->addObject(pField, objectId());
        auto* pHostImpl = static_cast<WzDbFieldImpl*>(WzDbObjectImpl::getImpl(pHost));
        pHostImpl->m_childIds.append(pField->objectId());
        pField->setOwnerId(objectId());
    }
    else if (resident)
    {
        const WzDbDictionaryPtr pFields = fieldDictionaryForWrite(this);
        // A field already set under the name is replaced and erased.
        pFields->setAt(name, pField);
    }
    else
    {
        const FieldContainerPtr pHolder = FieldContainer::create();
        pHolder->hold(pField);
        heldFieldsOf(this, true)->putAt(name, pHolder.get());
    }

    const WzDbObjectId fieldId = pField->objectId();
    if (!fieldId.isNull()) openFieldList(pDb, true)->addId(fieldId);
    requireReadOpen(pField);
    return fieldId;
}

WzResult WzDbObject::removeField(const WzString& name)
{
    requireWriteOpen();
    if (objectId().isNull())
    {
        const WzRxDictionaryPtr pHeld = heldFieldsOf(this, false);
        const FieldContainer* pHolder = heldEntry(pHeld.get(), name);
        if (!pHolder) return eKeyNotFound;
        if (!pHolder->fieldId().isNull()) return removeFieldById(pHolder->fieldId());
        pHeld->remove(name);
        // An empty field container is no field container.
        if (pHeld->numEntries() == 0)
            WzDbObjectImpl::getImpl(this)->nonResidentExtDict()->remove(WzString(kFieldDictionaryKey));
        return eOk;
    }
    const WzDbObjectId id = getFieldId(name);
    if (id.isNull()) return eKeyNotFound;
    return removeFieldById(id);
}

WzResult WzDbObject::removeField(const WzDbObjectId& fieldId)
{
    return removeFieldById(fieldId);
}

WzResult WzDbObject::removeFieldById(const WzDbObjectId& fieldId)
{
    if (fieldId.isNull()) return eInvalidInput;
    requireWriteOpen();

    if (auto* pHostImpl = dynamic_cast<WzDbFieldImpl*>(WzDbObjectImpl::getImpl(this)))
    {
        const std::uint32_t at = pHostImpl->m_childIds.find(fieldId);
        if (at == std::uint32_t(-1)) return eKeyNotFound;
        // The child is handed back: it loses its owner, not its life.
        const WzDbObjectPtr pChild = fieldId.openOrThrow(WzDb::kForWrite);
        pChild->setOwnerId(WzDbObjectId());
        pHostImpl->m_childIds.removeAt(at);
        return eOk;
    }

    if (objectId().isNull())
    {
        const WzRxDictionaryPtr pHeld = heldFieldsOf(this, false);
        if (!pHeld) return eKeyNotFound;
        for (WzRxDictionaryIteratorPtr it = pHeld->newIterator(); !it->done(); it->next())
        {
            const auto* pHolder = dynamic_cast<const FieldContainer*>(it->object().get());
            if (!pHolder || pHolder->fieldId() != fieldId) continue;
            const WzString name = it->key();
            it = WzRxDictionaryIteratorPtr();
            pHeld->remove(name);
            if (pHeld->numEntries() == 0)
                WzDbObjectImpl::getImpl(this)->nonResidentExtDict()->remove(WzString(kFieldDictionaryKey));
            return eOk;
        }
        return eKeyNotFound;
    }

    const WzDbDictionaryPtr pFields = openFieldDictionary(WzDb::kForWrite);
    if (!pFields || pFields->nameAt(fieldId).isEmpty()) return eKeyNotFound;
    // A field that cannot be opened to erase it stays in place.
    WzDbObjectPtr pField;
    const WzResult opened = fieldId.openObject(pField, WzDb::kForWrite, true);
    if (opened != eOk) return opened;
    pFields->removeById(fieldId);
    if (!pField->isErased()) pField->erase(true);
    if (pFields->numEntries() == 0)
    {
        // The extension dictionary stays; only its "ACAD_FIELD" entry goes.
        const WzString key(kFieldDictionaryKey);
        const WzDbDictionaryPtr pExt = openExtensionDictionaryOf(this, WzDb::kForWrite);
        if (pExt && pExt->getAt(key) == pFields->objectId()) pExt->removeByKey(key);
        pFields->erase(true);
    }
    if (const WzDbFieldListPtr pList = openFieldList(database(), false)) pList->removeField(fieldId);
    return eOk;
}
