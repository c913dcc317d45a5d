#pragma once
// Names of style objects: a style's name is the key under which its owner
// dictionary keeps it.

#include "runtime/text/WzString.h"

class WzDbObject;

// The key of the object in its owner dictionary (empty when the dictionary
// has no entry for it). No owner: WzError noOwnerCode; an owner that is no
// dictionary: notDictionaryCode, or the checked-cast error when that is 0.
WzString wzStyleNameInOwner(const WzDbObject* pObject, int noOwnerCode, int notDictionaryCode);

// A style name: 1 to 254 characters, none of < > / \ " : ; * + ? | ,
bool wzIsValidStyleName(const WzString& name);

// Renames the object's entry: 5 for an invalid name, a name already in the
// dictionary or a rename that fails; 188 without owner, 187 for an owner that
// is no dictionary.
void wzRenameStyleInOwner(WzDbObject* pObject, const WzString& name);
