#pragma once
// Fields of objects without an id: the object keeps a run-time container
// whose "ACAD_FIELD" entry maps field names to FieldContainer entries until
// the object joins a database (WzDbObjectImpl::moveFieldsToDatabase).

#include "database/objectmodel/WzDbObject.h"
#include "runtime/values/WzDbObjectId.h"

// One field held by name: its id when the field is in a database, else the
// field object itself (released with the entry).
class FieldContainer : public WzRxObject
{
public:
    // A new empty entry (one reference, owned by the result).
    static WzSmartPtr<FieldContainer> create();

    // Holds the field's id when it has one, else the field.
    void hold(WzDbObject* pField);
    const WzDbObjectId& fieldId() const noexcept { return m_fieldId; }
    WzDbObject* heldField() const noexcept { return m_pField.get(); }
    // The held id opened in the mode (the open's error is thrown), or the
    // held object; null for an empty entry.
    WzDbObjectPtr openField(WzDb::OpenMode mode) const;

protected:
    FieldContainer() = default;

private:
    WzDbObjectId m_fieldId;
    WzDbObjectPtr m_pField;
};

using FieldContainerPtr = WzSmartPtr<FieldContainer>;
