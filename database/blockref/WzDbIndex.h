#pragma once
// The base of the indexes a block keeps over its entities (the spatial and
// the layer index): the time of the index's last update, against which the
// database tells whether the index is current. The same unit files a filter
// in an object's extension dictionary.

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "runtime/values/WzDateTime.h"

class WzDbFilter;

class WzDbIndexImpl : public WzDbObjectImpl
{
public:
    // Day 0, 0 ms until the index is first updated.
    WzDateTime m_lastUpdated;
};

class WzDbIndex : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbIndex)

    static WzSmartPtr<WzDbIndex> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // False outside a database; otherwise whether the last update is not
    // earlier than the database's update date (61 unless open).
    bool isUpToDate() const;
    WzDateTime lastUpdatedAt() const;
    void setLastUpdatedAt(const WzDateTime& time);

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    const WzRxClass* filedStateClass() const override;

    // A walk over the indexed entries a filter lets through; 4 "Not
    // applicable" here.
    virtual WzRxObjectPtr newIterator(const WzDbFilter* pFilter) const;
    // A full rebuild, and one from the changed entities; nothing here.
    virtual void rebuildFull();
    virtual void rebuildModified();

protected:
    explicit WzDbIndex(WzDbIndexImpl* pImpl) noexcept;
};

// Files the filter under the object's extension dictionary (made when
// missing), in its "ACAD_FILTER" dictionary (made hard-owning when
// missing): a spatial filter under "SPATIAL" (one there is replaced), any
// other under a new anonymous key. WzError_NotThatKindOfClass when either
// dictionary entry is of another class. The object is open for write.
void wzAttachFilterToObject(WzDbObject* pObject, WzDbFilter* pFilter);
