/*
 * Reads, checks and changes the names of style objects. As a name is held by the owner dictionary
 * and not by the style, reading and renaming both go through one helper that opens the owner and
 * turns a bad owner into the caller's error code.
 */
#include "database/scene/WzDbStyleNames.h"

#include "database/objectmodel/WzDbObject.h"
#include "database/objects/WzDbDictionary.h"
#include "runtime/errors/WzError.h"

namespace
{
WzDbDictionaryPtr styleOwnerDictionary(const WzDbObject* pObject, int mode, int noOwnerCode, int notDictionaryCode)
{
    const WzDbObjectId ownerId = pObject->ownerId();
    if (ownerId.isNull()) throw WzError(WzResult(noOwnerCode));
    const WzDbObjectPtr pOwner = ownerId.openOrThrow(mode);
    // With code 0 the checked cast raises its own error, so the test below serves only callers
    // that gave a code.
    if (notDictionaryCode == 0) return checkedCast<WzDbDictionary>(pOwner.get());
    WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(pOwner.get());
    if (!pDict) throw WzError(WzResult(notDictionaryCode));
    return pDict;
}
} // namespace

WzString wzStyleNameInOwner(const WzDbObject* pObject, int noOwnerCode, int notDictionaryCode)
{
    const WzDbDictionaryPtr pDict = styleOwnerDictionary(pObject, WzDb::kForRead, noOwnerCode, notDictionaryCode);
    return pDict->nameAt(pObject->objectId());
}

bool wzIsValidStyleName(const WzString& name)
{
    const int length = name.getLength();
    // The length is tested first, so the loops below run over at most 254 characters.
    if (length < 1 || length > 254) return false;
    static const char16_t kForbidden[] = u"<>/\\\":;*+?|,";
    for (int i = 0; i < length; ++i)
        for (const char16_t* p = kForbidden; *p; ++p)
            if (name.charAt(i) == *p) return false;
    return true;
}

void wzRenameStyleInOwner(WzDbObject* pObject, const WzString& name)
{
    if (!wzIsValidStyleName(name)) throw WzError(eInvalidInput);
    pObject->requireReadOpen();
    const WzDbDictionaryPtr pDict = styleOwnerDictionary(pObject, WzDb::kForWrite, eOwnerNotSet, eInvalidOwnerObject);
    // A style's present name is in the dictionary too, so renaming a style to the name it already
    // has is refused.
    if (pDict->has(name)) throw WzError(eInvalidInput);
    const WzString oldKey = pDict->nameAt(pObject->objectId());
    if (oldKey.isEmpty() || !pDict->rename(oldKey, name)) throw WzError(eInvalidInput);
}
