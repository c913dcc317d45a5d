#pragma once
// Copying a field into another object's field dictionary.

class WzDbObject;

// Stores a copy of the field (a new object of its class with its contents;
// what it owns is not shared) in the object's field dictionary under "TEXT",
// replacing the field there.
void copyFieldInto(const WzDbObject* pField, WzDbObject* pObject);
