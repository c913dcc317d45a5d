#pragma once
// A dictionary with a default entry ("ACAD_PLOTSTYLENAME" holds "Normal" as
// its default) and the placeholder object that stands as such an entry
// without data of its own.

#include "database/objects/WzDbDictionary.h"

class WzDbDictionaryWithDefaultImpl : public WzDbDictionaryImpl
{
public:
    // Written with the class's own version when the class is newer than the
    // filer's.
    WzDbDictionaryWithDefaultImpl() { setFlags(kSaveVersion); }
    WzDbObjectId m_defaultId;
};

class WzDbDictionaryWithDefault : public WzDbDictionary
{
    WZ_RX_DECLARE_MEMBERS(WzDbDictionaryWithDefault)

    static WzSmartPtr<WzDbDictionaryWithDefault> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // Neither checks the open state; the setter records no undo.
    WzDbObjectId defaultId() const;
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
    // It adds no data: the object base's filing is all of it. DXF carries
    // the subclass marker up to version code 21 only.
    const WzRxClass* filedStateClass() const override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;

protected:
    explicit WzDbPlaceHolder(WzDbObjectImpl* pImpl) noexcept;
};

using WzDbPlaceHolderPtr = WzSmartPtr<WzDbPlaceHolder>;
