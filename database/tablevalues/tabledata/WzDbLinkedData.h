/*
 * Offers name and description as virtual properties and overrides the four filing methods, with
 * the state kept in an impl class that is only declared here, so users of the class need not see
 * its layout.
 */
#pragma once
// The base of every table data object: a name and a description.

#include "database/objectmodel/WzDbObject.h"

class WzDbLinkedDataImpl;

class WzDbLinkedData : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbLinkedData)
    WZ_DB_FILES_OWN_STATE(WzDbObject)

    static WzSmartPtr<WzDbLinkedData> createObject();
    static WzRxObjectPtr pseudoConstructor();

    virtual WzString name() const;
    virtual void setName(const WzString& name);
    virtual WzString description() const;
    virtual void setDescription(const WzString& description);

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    // A derived class passes its own impl, which must derive from WzDbLinkedDataImpl.
    explicit WzDbLinkedData(WzDbLinkedDataImpl* pImpl) noexcept;
};

using WzDbLinkedDataPtr = WzSmartPtr<WzDbLinkedData>;
