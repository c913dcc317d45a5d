#pragma once
// Field objects: what the object base needs of them so far. A field holds the
// ids of the fields nested in it (hard owned, in order); its code, value and
// evaluation come with the field engine.

#include <cstdint>

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"

class WzDbFieldImpl : public WzDbObjectImpl
{
public:
    WzDbObjectIdArray m_childIds;

    // A field not in a database takes the database it is set on, so that it
    // knows its drawing before it joins it. A resident field keeps its own.
    void bindToDatabase(WzDbDatabase* pDb) noexcept;
};

class WzDbField : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbField)

    static WzSmartPtr<WzDbField> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // 61 unless open.
    std::uint32_t childCount() const;
    // The child at the index opened in the mode (the open's error is thrown);
    // null past the count or for a null id.
    WzDbObjectPtr getChild(std::uint32_t index, WzDb::OpenMode mode) const;

    // Files read from drawings keep only the object data here; the other
    // filers (undo, copy, paging) carry the child ids as well.
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    const WzRxClass* filedStateClass() const override;

protected:
    explicit WzDbField(WzDbFieldImpl* pImpl) noexcept;
};

using WzDbFieldPtr = WzSmartPtr<WzDbField>;
