#pragma once
// The typed value of tables and fields: the value of a cell, of a custom data
// item, of a field's result and of a field's key/value data. A value knows its
// data type, a unit type, its own format and the text it last made with it; it
// turns itself into display text and files itself in DWG, DXF and result
// buffers. Values live by value inside their holders: counting does nothing
// (the class descriptor's creation function makes a counted one).

#include <cstdint>

#include "runtime/objects/WzRxClass.h"
#include "runtime/text/WzString.h"

class WzDbDatabase;
class WzDbDwgFiler;
class WzDbDxfFiler;
class WzDbObjectId;
class WzGePoint2d;
class WzGePoint3d;
class WzResBuf;
class WzValueImpl;

class WzValue : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzValue)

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
        kDataGeneral = 512
    };

    // Options of the formatting calls.
    enum FormatOption : std::int32_t
    {
        kFormatEditing = 0x2,        // no prefix, suffix or conversions; "." and no thousands separator
        kFormatFullPrecision = 0x4   // precision 16 for lengths, points and angles
    };

    // Flags: 0x1 no content, 0x2 set on a new value and kept, 0x4 a format was set.
    enum ValueFlag : std::int32_t
    {
        kFlagNoContent = 0x1,
        kFlagNew = 0x2,
        kFlagFormatSet = 0x4
    };

    WzValue();
    WzValue(const WzValue& source);
    explicit WzValue(const WzString& value);
    explicit WzValue(std::int32_t value);
    explicit WzValue(double value);
    explicit WzValue(const WzDbObjectId& id);
    WzValue(double x, double y, double z);
    ~WzValue() override;

    WzValue& operator=(const WzValue& source);
    WzValue& operator=(double value);
    WzValue& operator=(const WzDbObjectId& id);

    void addReference() override {}
    void releaseReference() override {}

    // A counted value, for the class descriptor.
    static WzRxObjectPtr pseudoConstructor();

    std::int32_t dataType() const noexcept;
    bool isValid() const noexcept;
    void resetDataType() noexcept;
    std::int32_t unitType() const noexcept;
    void setUnitType(std::int32_t unitType) noexcept;
    const WzString& formatString() const noexcept;
    void setFormatString(const WzString& format);
    std::int32_t valueFlags() const noexcept;

    // Copy the content out when the data type matches; false otherwise, the
    // output untouched.
    bool getString(WzString& value) const;
    bool getLong(std::int32_t& value) const;
    bool getPoint3d(double& x, double& y, double& z) const;
    bool getPoint3d(WzGePoint3d& point) const;
    bool getObjectId(WzDbObjectId& id) const;

    // The content of the matching data type; for another data type the empty
    // string, the null id, 0.
    WzString stringValue() const;
    WzDbObjectId objectIdValue() const;
    std::int32_t longValue() const;
    double doubleValue() const;
    std::int64_t dateValue() const;

    // Each sets the content and the data type and clears flag 0x1.
    bool setString(const WzString& value);
    bool setLong(std::int32_t value);
    bool setDouble(double value);
    bool setDate(std::int64_t secondsSince1970);
    bool setPoint2d(double x, double y);
    bool setPoint3d(double x, double y, double z);
    bool setPoint3d(const WzGePoint3d& point);
    bool setObjectId(const WzDbObjectId& id);
    void set(const WzValue& source);

    // The text under a format (empty when it cannot be formatted).
    WzString format(const WzString& format, std::int32_t options, WzDbDatabase* pDb) const;
    // Formats with the value's own format into the kept text and returns it.
    WzString formattedText(WzDbDatabase* pDb);
    WzString format(std::int32_t options, WzDbDatabase* pDb);
    // The text last made with the own format.
    const WzString& lastFormattedText() const noexcept;

    // Filing. Readers throw the filer's error past the data.
    virtual void readDwgFields(WzDbDwgFiler* pFiler);
    virtual void writeDwgFields(WzDbDwgFiler* pFiler) const;
    // 0, or 68 when a binary chunk came for a value that is not a date.
    virtual WzResult readDxfFields(WzDbDxfFiler* pFiler);
    virtual void writeDxfFields(WzDbDxfFiler* pFiler) const;
    // A new chain of the value's items.
    WzResult toResBuf(WzSmartPtr<WzResBuf>& head) const;
    bool fromResBuf(const WzResBuf* pHead);

    WzValueImpl* impl() const noexcept { return m_pImpl; }

private:
    WzValueImpl* m_pImpl;
};

// The value under the class name of field objects and the field engine.
class WzFieldValue : public WzValue
{
    WZ_RX_DECLARE_MEMBERS(WzFieldValue)

    WzFieldValue() = default;
    WzFieldValue(const WzFieldValue& source) = default;
    WzFieldValue(const WzValue& source) : WzValue(source) {}
    explicit WzFieldValue(const WzString& value) : WzValue(value) {}
    explicit WzFieldValue(std::int32_t value) : WzValue(value) {}
    explicit WzFieldValue(double value) : WzValue(value) {}
    explicit WzFieldValue(const WzDbObjectId& id) : WzValue(id) {}
    WzFieldValue(double x, double y, double z) : WzValue(x, y, z) {}
    explicit WzFieldValue(const WzGePoint3d& point);
    WzFieldValue& operator=(const WzFieldValue& source) = default;

    static WzRxObjectPtr pseudoConstructor();

    using WzValue::format;
    // Formats with options 0; false when the value cannot be formatted.
    bool format(const WzString& format, WzString& text, WzDbDatabase* pDb) const;
};
