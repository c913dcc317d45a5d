#pragma once
// The record of a link between table cells and an outside data source. It
// is read, kept and filed only: nothing reads the source or updates a link.

#include <cstdint>

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/tablevalues/tabledata/WzLinkedTableRecords.h"

class WzDbDataLinkImpl : public WzDbObjectImpl
{
public:
    // Bit of m_optionFlags: custom data items follow.
    static constexpr std::int32_t kHasCustomData = 0x8;

    WzString m_text1;
    WzString m_text300;
    WzString m_text301;
    WzString m_text302;
    std::int32_t m_optionFlags = 0;
    std::int32_t m_value91 = 0;
    std::int32_t m_value92 = 0;
    std::int16_t m_values170[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    std::int32_t m_value93 = 0;
    WzString m_text304;
    WzDbObjectIdArray m_objectIds;
    WzDbObjectId m_ownedId;
    WzCustomDataItemArray m_customDataItems;
};

class WzDbDataLink : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbDataLink)
    WZ_DB_FILES_OWN_STATE(WzDbObject)

    static WzSmartPtr<WzDbDataLink> createObject();
    static WzRxObjectPtr pseudoConstructor();

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbDataLink(WzDbDataLinkImpl* pImpl) noexcept;
};

using WzDbDataLinkPtr = WzSmartPtr<WzDbDataLink>;
