/*
 * Reads one 16-bit value that a render object keeps outside its own fields, in an xrecord of its
 * extension dictionary. The path runs from the object to the dictionary, to the entry under the
 * helper's key and along the xrecord's chain, and a break at any step gives the caller's default.
 */
#include "database/scene/WzDbRenderSettingsXdicHelper.h"

#include "database/objectmodel/WzDbObject.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"

std::int16_t readXrecordInt16(const WzDbRenderSettingsXdicHelper& helper, const WzDbObject* pObject, int groupCode,
                              std::int16_t defaultValue)
{
    if (!pObject) return defaultValue;
    const WzDbObjectId dictionaryId = pObject->extensionDictionary();
    if (dictionaryId.isNull()) return defaultValue;
    WzDbObjectPtr pOpened;
    if (dictionaryId.openObject(pOpened, WzDb::kForRead) != eOk) return defaultValue;
    const WzSmartPtr<WzDbDictionary> pDictionary = tryCast<WzDbDictionary>(pOpened.get());
    if (!pDictionary) return defaultValue;
    WzResult status = eOk;
    const WzDbObjectId entryId = pDictionary->getAt(helper.xrecordKey(), &status);
    // The status and the id are both tested, so a failed lookup and an empty entry end the same
    // way.
    if (status != eOk || entryId.isNull()) return defaultValue;
    WzDbObjectPtr pEntry;
    if (entryId.openObject(pEntry, WzDb::kForRead) != eOk) return defaultValue;
    const WzSmartPtr<WzDbXrecord> pXrecord = tryCast<WzDbXrecord>(pEntry.get());
    if (!pXrecord) return defaultValue;
    WzResult dataStatus = eOk;
    // A malformed chain reads as none: the defaults apply.
    for (WzResBufPtr p = pXrecord->dataChain(&dataStatus); p; p = p->next())
        if (p->typeCode() == groupCode) return p->int16Value();
    // Reached when the chain is null or has no group with the code; with several such groups the
    // loop has already returned the first.
    return defaultValue;
}
