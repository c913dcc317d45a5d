#pragma once
// The drawing's field list (DXF "FIELDLIST", kept in the named-objects
// dictionary): the ids of its field objects, in insertion order, none twice.

#include <cstdint>

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"

class WzDbProxyObject;

class WzDbFieldListImpl : public WzDbObjectImpl
{
public:
    WzDbObjectIdArray m_ids;
    // Kept with the list; filed in DWG only.
    bool m_bFlag = false;
    // Before saving to a version code (save type as the save driver gives
    // it): below 17, or below 24 with SAVEROUNDTRIP off, the list leaves its
    // dictionary. Up to 21 with SAVEROUNDTRIP on (save type not 0) answers a
    // proxy object holding the list for the version, to take its identity
    // (the save driver hands the identity over); otherwise null.
    WzSmartPtr<WzDbProxyObject> convertForSave(WzDbObject* pObject, int saveType, int version);
};

class WzDbFieldList : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbFieldList)

    static WzSmartPtr<WzDbFieldList> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // 61 unless open; WzError_InvalidIndex (28) at or past the count.
    WzDbObjectId idAt(std::uint32_t index) const;
    std::uint32_t count() const;
    // The write-open step first. An id already listed changes nothing.
    void addId(const WzDbObjectId& id);
    // Removes the first entry equal to the id; 0 whether or not found.
    WzResult removeField(const WzDbObjectId& id) override;
    using WzDbObject::removeField;

    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    // The 330 handles are resolved once the file is read (at once without a
    // loader); handles that name no object are dropped.
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    const WzRxClass* filedStateClass() const override;

protected:
    explicit WzDbFieldList(WzDbFieldListImpl* pImpl) noexcept;
};

using WzDbFieldListPtr = WzSmartPtr<WzDbFieldList>;
