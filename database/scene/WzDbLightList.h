#pragma once
// The lights of a drawing by handle and name, as the file held them:
// nothing keeps the list in step when lights come or go.

#include <cstdint>

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "runtime/objects/WzArray.h"
#include "runtime/text/WzString.h"

class WzDbLightListImpl;

class WzDbLightList : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbLightList)
    WZ_DB_FILES_OWN_STATE(WzDbObject)

    static WzSmartPtr<WzDbLightList> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // DWG: a count beyond what the record holds, or negative, is refused
    // (83) before the list grows. DXF: the first 90 is the class version,
    // each later one a count (above 1,000,000 or negative: 69) that resizes
    // the list and restarts it; a 5 or 1 group outside the count, or a
    // missing subclass marker, ends the read with 69 "Bad Dxf sequence".
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbLightList(WzDbLightListImpl* pImpl) noexcept;
};

class WzDbLightListImpl : public WzDbObjectImpl
{
public:
    struct Entry
    {
        std::uint64_t handle = 0;
        WzString name;
    };
    // The largest count a DXF record may announce.
    static constexpr std::int32_t kMaxDxfCount = 1000000;

    WzArray<Entry> m_entries;
    std::int32_t m_classVersion = 0;

    // Saved for AC1009 or older, or for AC1015 or older with SAVEROUNDTRIP
    // off, the list leaves its dictionary.
    void decomposeEntryForSave(WzDbObject* pObject, int format, int version) override;
};
