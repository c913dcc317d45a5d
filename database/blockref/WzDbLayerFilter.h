#pragma once
// A filter of a block reference that wants the entities of some layers: a
// plain list of layer names, served by the layer index.

#include "database/blockref/WzDbFilter.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "runtime/objects/WzArray.h"
#include "runtime/text/WzString.h"

class WzDbDatabase;

class WzDbLayerFilterImpl : public WzDbObjectImpl
{
public:
    // In order; duplicates are kept.
    WzArray<WzString> m_layerNames;
};

class WzDbLayerFilter : public WzDbFilter
{
    WZ_RX_DECLARE_MEMBERS(WzDbLayerFilter)

    static WzSmartPtr<WzDbLayerFilter> createObject();
    static WzRxObjectPtr pseudoConstructor();

    int layerCount() const;
    // 28 "Invalid index" at or past the count.
    WzString layerNameAt(int index) const;
    void addLayerName(const WzString& name);
    // Whether the layer table of the database (the filter's own for null)
    // holds every name; false without a database, true for no names.
    bool allLayersExist(WzDbDatabase* pDb = nullptr) const;
    const WzRxClass* matchingIndexClass() const override;

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    const WzRxClass* filedStateClass() const override;

protected:
    explicit WzDbLayerFilter(WzDbLayerFilterImpl* pImpl) noexcept;
};

using WzDbLayerFilterPtr = WzSmartPtr<WzDbLayerFilter>;
