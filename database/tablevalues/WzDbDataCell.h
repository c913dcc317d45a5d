#pragma once
// One cell of a data table: a value and the kind it was last given. Cells
// are counted runtime objects that belong to no database.

#include <cstdint>

#include "database/fields/WzFieldVariant.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/objects/WzRxClass.h"

class WzDbDataCell : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbDataCell)

    // Cell types, also the column types.
    enum CellType : std::int32_t
    {
        kUnknown = 0,
        kInteger = 1,
        kDouble = 2,
        kCharPtr = 3,
        kPoint = 4,
        kObjectId = 5,
        kHardOwnerId = 6,
        kSoftOwnerId = 7,
        kHardPtrId = 8,
        kSoftPtrId = 9,
        kBool = 10,
        kVector = 11
    };

    static WzRxObjectPtr pseudoConstructor();
    // A new cell (type 0); 255 when the class is not registered.
    static WzSmartPtr<WzDbDataCell> createInstance();

    void clearType() noexcept { m_type = kUnknown; }
    std::int32_t cellType() const noexcept { return m_type; }

    // Each stores the value and its cell type.
    void set(const WzDbObjectId& id, std::int32_t idType = kObjectId);
    void setVector(const WzGeVector3d& vector);
    void set(const WzGePoint3d& point);
    void set(const WzString& text);
    void set(double value);
    void set(std::int32_t value);
    void set(bool value);

    // The stored value; 68 when the variant holds another kind (the cell
    // type is not looked at).
    WzDbObjectId getObjectId() const;
    WzGeVector3d getVector() const;
    WzGePoint3d getPoint() const;
    WzString getString() const;
    double getDouble() const;
    std::int32_t getInteger() const;
    bool getBool() const;

    const WzFieldVariant& value() const noexcept { return m_value; }

protected:
    WzDbDataCell() = default;

private:
    WzFieldVariant m_value;
    std::int32_t m_type = kUnknown;
};

using WzDbDataCellPtr = WzSmartPtr<WzDbDataCell>;
