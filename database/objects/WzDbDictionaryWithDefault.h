#pragma once
// A dictionary with a default entry ("ACAD_PLOTSTYLENAME" holds "Normal" as
// its default) and the placeholder object that stands as such an entry
// without data of its own.

#include "database/objects/WzDbDictionary.h"

class WzDbDictionaryWithDefaultImpl : public WzDbDictionaryImpl
{
public:
    WzDbObjectId m_defaultId;
};

class WzDbDictionaryWithDefault : public WzDbDictionary
{
    WZ_RX_DECLARE_MEMBERS(WzDbDictionaryWithDefault)

    static WzSmartPtr<WzDbDictionaryWithDefault> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // 61 unless open.
    WzDbObjectId defaultId() const;
    // The write-open step first.
    void setDefaultId(const WzDbObjectId& id);

    // The dictionary's data, then the default id (hard pointer; DXF 340).
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    const WzRxClass* filedStateClass() const override;

protected:
    explicit WzDbDictionaryWithDefault(WzDbDictionaryWithDefaultImpl* pImpl) noexcept;
};

using WzDbDictionaryWithDefaultPtr = WzSmartPtr<WzDbDictionaryWithDefault>;

class WzDbPlaceHolder : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbPlaceHolder)

    static WzSmartPtr<WzDbPlaceHolder> createObject();
    static WzRxObjectPtr pseudoConstructor();
    // It adds no data: the object base's filing is all of it.
    const WzRxClass* filedStateClass() const override;

protected:
    explicit WzDbPlaceHolder(WzDbObjectImpl* pImpl) noexcept;
};

using WzDbPlaceHolderPtr = WzSmartPtr<WzDbPlaceHolder>;
