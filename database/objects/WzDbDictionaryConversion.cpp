// Dictionaries saved to, or read from, older file versions.

#include "database/objects/WzDbDictionary.h"

void WzDbDictionaryImpl::decomposeForSave(WzDbObject*, int, int) {}

void WzDbDictionaryImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    WzDbObjectImpl::restoreAfterLoad(pObject, format, version);
}
