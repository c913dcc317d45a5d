#pragma once
// Implementation records of symbol tables and their records. A table keeps
// its record ids in the order they were added and a separate index of
// positions that is brought into name order only when a lookup needs it.

#include <cstdint>

#include "database/dimensions/WzDimensionInfo.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "runtime/WzArray.h"
#include "runtime/WzString.h"

class WzDbSymbolTableImpl : public WzDbObjectImpl
{
public:
    WzDbSymbolTableImpl() = default;
    ~WzDbSymbolTableImpl() override = default;

    // DXF name of the table's records.
    virtual const char16_t* recordDxfName() const;

    // Brings the index into name order (case ignored) when it is not sorted.
    // A position outside the record ids throws WzError_InvalidIndex and leaves
    // the index unsorted.
    void sort();
    bool isSorted() const noexcept { return m_bSorted; }

    // Dictionary part: the record ids in the order added, and the index.
    bool m_bSorted = true;
    WzDbObjectIdArray m_recordIds;
    WzArray<std::uint32_t> m_sortedIndex;
};

class WzDbBlockTableImpl : public WzDbSymbolTableImpl
{
public:
    const char16_t* recordDxfName() const override;
    WzDbObjectId m_id1;
    WzDbObjectId m_id2;
};

class WzDbDimStyleTableImpl : public WzDbSymbolTableImpl
{
public:
    const char16_t* recordDxfName() const override;
    WzDbObjectIdArray m_items;
};

class WzDbLayerTableImpl : public WzDbSymbolTableImpl
{
public:
    const char16_t* recordDxfName() const override;
};

class WzDbLinetypeTableImpl : public WzDbSymbolTableImpl
{
public:
    const char16_t* recordDxfName() const override;
    WzDbObjectId m_byLayerId;
    WzDbObjectId m_byBlockId;
};

// Comparator of the index: whether the record at position a sorts before the
// one at b (names compared without regard to case). Either position outside
// the ids throws WzError_InvalidIndex.
bool recordNameLess(const WzDbObjectIdArray& recordIds, std::uint32_t a, std::uint32_t b);
// The record's name, empty when the id opens nothing or no record.
WzString symbolRecordNameOf(const WzDbObjectId& id);

class WzDbSymbolTableRecordImpl : public WzDbObjectImpl
{
public:
    WzDbSymbolTableRecordImpl() = default;
    ~WzDbSymbolTableRecordImpl() override = default;

    // Record flags of DXF group 70, without checks.
    std::uint8_t flags() const noexcept { return m_flags; }
    void setFlags(std::uint8_t flags) noexcept { m_flags = flags; }

    // Copies the name into the caller's string.
    virtual void getName(WzString& name, int reserved) const;
    WzString nameCopy() const;
    void setNameRaw(const WzString& name) { m_name = name; }

    // Annotative records answer from their extended data; a plain record is not.
    virtual bool isAnnotative() const { return false; }

    std::uint8_t m_flags = 0;
    void* m_pReserved = nullptr;
    WzString m_name;
};

// A dimension style record: the record part, the dimension variables (with
// their own defaults) and two values, 0 when new. Made on its own for the
// temporary effective styles of dimensions, too.
class WzDbDimStyleTableRecordImpl : public WzDbSymbolTableRecordImpl, public WzDimensionInfo
{
public:
    WzDbDimStyleTableRecordImpl() = default;
    ~WzDbDimStyleTableRecordImpl() override = default;

    // Dimension (and text) styles are annotative by their "AcadAnnotative" xdata.
    bool isAnnotative() const override { return hasAnnotativeXDataFlag(); }

    std::int32_t m_value1 = 0;
    std::int32_t m_value2 = 0;
};

// Layer records (their properties come with the layer record's own code).
class WzDbLayerTableRecordImpl : public WzDbSymbolTableRecordImpl
{
};

// Linetype records (their dashes come with the linetype record's own code).
class WzDbLinetypeTableRecordImpl : public WzDbSymbolTableRecordImpl
{
};
