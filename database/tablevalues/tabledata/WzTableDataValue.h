#pragma once
// The typed value and the per-content geometry item as the table data records
// hold them. Both are stand-ins for the value and table geometry classes of
// the typed-values layer: they keep every filed item and file it in the same
// layouts, and the records reach them only through WzTableCellValue and
// WzTableDataGeometryItem, so that swapping in the real classes is a change
// of these two names.

#include <cstdint>

#include "geometry/base/WzGeVector3d.h"
#include "runtime/WzArray.h"
#include "runtime/WzDbObjectId.h"
#include "runtime/WzRxObject.h"
#include "runtime/WzString.h"

class WzDbDwgFiler;
class WzDbDxfFiler;

class WzTableDataValue
{
public:
    enum DataType : std::int32_t
    {
        kDataUnknown = 0,
        kDataLong = 1,
        kDataDouble = 2,
        kDataString = 4,
        kDataDate = 8,
        kDataPoint2d = 16,
        kDataPoint3d = 32,
        kDataObjectId = 64,
        kDataGeneral = 512,
    };

    std::int32_t dataType() const noexcept { return m_dataType; }
    bool isValid() const noexcept { return m_dataType != kDataUnknown; }
    std::int32_t valueFlags() const noexcept { return m_valueFlags; }
    std::int32_t unitType() const noexcept { return m_unitType; }
    const WzString& formatString() const noexcept { return m_format; }
    const WzString& cachedText() const noexcept { return m_formattedText; }
    WzString stringValue() const { return m_dataType == kDataString ? m_string : WzString(); }
    std::int32_t longValue() const noexcept { return std::int32_t(m_long); }
    double doubleValue() const noexcept { return m_xyz[0]; }
    std::int64_t dateValue() const noexcept { return m_long; }
    WzDbObjectId objectIdValue() const { return m_dataType == kDataObjectId ? m_id : WzDbObjectId(); }

    void setString(const WzString& text);
    void setLong(std::int32_t value);
    void setDouble(double value);
    void setObjectId(const WzDbObjectId& id);

    // Versions up to 2004 (code 25) file the older layout.
    void readDwgFields(WzDbDwgFiler* pFiler);
    void writeDwgFields(WzDbDwgFiler* pFiler) const;
    // 68 for a binary chunk on a value that is not a date.
    WzResult readDxfFields(WzDbDxfFiler* pFiler);
    void writeDxfFields(WzDbDxfFiler* pFiler) const;

    bool operator==(const WzTableDataValue& o) const;

private:
    void resetContentByType();

    std::int32_t m_valueFlags = 3;
    std::int32_t m_dataType = kDataUnknown;
    std::int32_t m_unitType = 0;
    WzString m_format;
    WzString m_formattedText;
    // Long (32 bits) and date (seconds) contents.
    std::int64_t m_long = 0;
    // The double content in [0]; points in all three.
    double m_xyz[3] = {0.0, 0.0, 0.0};
    WzString m_string;
    WzDbObjectId m_id;
    WzArray<std::uint8_t> m_bytes;
};

// One content geometry record of a cell.
struct WzTableDataGeometryItem
{
    WzGeVector3d m_vector10;
    WzGeVector3d m_vector11;
    double m_value43 = 0.0;
    double m_value44 = 0.0;
    double m_value45 = 0.0;
    double m_value46 = 0.0;
    std::int32_t m_value95 = 0;

    void readDwg(WzDbDwgFiler* pFiler);
    void writeDwg(WzDbDwgFiler* pFiler) const;
    // The least number of bits one record takes in DWG.
    static constexpr std::uint64_t kMinDwgBits = 6 * 2 + 4 * 2 + 2;
};

using WzTableCellValue = WzTableDataValue;
