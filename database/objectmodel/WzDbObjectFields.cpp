// The fields of an object: objects kept by name in the "ACAD_FIELD"
// dictionary of its extension dictionary.

#include "database/objectmodel/WzDbObject.h"
#include "database/objects/WzDbDictionary.h"
#include "runtime/WzError.h"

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
} // namespace

bool WzDbObject::hasFields() const
{
    requireReadOpen();
    return bool(fieldDictionaryOf(this, WzDb::kForRead, false));
}

WzDbObjectId WzDbObject::getField(const WzString& name) const
{
    requireReadOpen();
    const WzDbDictionaryPtr pFields = fieldDictionaryOf(this, WzDb::kForRead, false);
    return pFields ? pFields->getAt(name) : WzDbObjectId();
}

WzDbObjectId WzDbObject::setField(const WzString& name, WzDbObject* pField)
{
    if (!pField) throw WzError(eNullObjectPointer);
    requireWriteOpen();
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
