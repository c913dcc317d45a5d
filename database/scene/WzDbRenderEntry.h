#pragma once
// The record of one past rendering, read, kept and written as it is.

#include <cstdint>

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "runtime/values/WzDateTime.h"
#include "runtime/text/WzString.h"

class WzDbRenderEntryImpl;

class WzDbRenderEntry : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbRenderEntry)
    WZ_DB_FILES_OWN_STATE(WzDbObject)

    static WzSmartPtr<WzDbRenderEntry> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // A DXF record without the subclass marker reads nothing and succeeds;
    // a group out of its place ends the read with 69 "Bad Dxf sequence",
    // keeping what was read before it.
    // A date-time part out of range leaves that date-time unset, reported.
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbRenderEntry(WzDbRenderEntryImpl* pImpl) noexcept;
};

class WzDbRenderEntryImpl : public WzDbObjectImpl
{
public:
    // Numbers that are not finite are given their defaults after a read
    // (reported), not refused by the readers.
    static constexpr bool kChecksItsNumbers = true;

    std::int32_t m_classVersion = 2;
    WzString m_text1;
    std::int32_t m_finalInteger = 0;
    WzString m_text2;
    WzString m_text3;
    std::int32_t m_sizeFirst = 700;
    std::int32_t m_sizeSecond = 400;
    // Unset (day 0) until a file sets them.
    WzDateTime m_dateTime1;
    WzDateTime m_dateTime2;
    // A float, kept as the double it widens to.
    double m_real = 0.0;
    std::int32_t m_counts[4] = {0, 0, 0, 0};
};
