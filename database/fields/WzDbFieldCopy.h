#pragma once
// Copying a field into another object's field dictionary.

#include "database/objectmodel/WzDbObject.h"

// Stores a copy of the field (a new object of its class with its contents;
// what it owns is not shared) in the object's field dictionary under "TEXT",
// replacing the field there.
void copyFieldInto(const WzDbObject* pField, WzDbObject* pObject);

// A new field of the field's class with its contents but no children.
WzDbObjectPtr fieldCopyWithoutChildren(const WzDbObject* pField);

// Gives pCopy, a field in a database, a copy of each child of pField (made by
// fieldCopyWithoutChildren), so that the two share none.
void copyFieldChildren(const WzDbObject* pField, WzDbObject* pCopy);
