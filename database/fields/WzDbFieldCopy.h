#pragma once
// Copying fields: into another object's field dictionary, and as a new
// field of the same database. A copy never shares the children of its
// source: each child is copied in turn and owned by the copy.

#include "database/objectmodel/WzDbObject.h"

class WzDbField;

// Stores a copy of the field (a new object of its class with its contents;
// what it owns is not shared) in the object's field dictionary under "TEXT",
// replacing the field there.
void copyFieldInto(const WzDbObject* pField, WzDbObject* pObject);

// The same, with the field's children copied and attached to the copy in
// their order (once the copy is in a database, as children need). Returns
// the copy.
WzSmartPtr<WzDbField> cloneFieldAsText(const WzDbField* pField, WzDbObject* pObject);

// A copy of a resident field, made resident in the same database with no
// owner, with its children copied likewise; null for a field not in a
// database.
WzSmartPtr<WzDbField> cloneFieldInDatabase(const WzDbField* pField);

// A new field of the field's class with its contents but no children.
WzDbObjectPtr fieldCopyWithoutChildren(const WzDbObject* pField);

// Gives pCopy, a field in a database, a copy of each child of pField (and of
// theirs in turn), so that the two share none.
void copyFieldChildren(const WzDbObject* pField, WzDbObject* pCopy);
