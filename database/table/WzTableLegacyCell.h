#pragma once
// The records of the older table layouts, kept inside the table entity: the
// override values of the table and of its cells, the inline cell record with
// its block attribute texts, and the break records of broken tables.

#include <cstdint>

#include "runtime/objects/WzArray.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/values/WzDbObjectId.h"
#include "runtime/text/WzString.h"
#include "geometry/base/WzGeVector3d.h"

class WzDbDwgFiler;
class WzDbDxfFiler;
class WzDbDatabase;
class WzResBuf;

// The value of an override, of the kind its key carries.
struct WzTableOverrideValue
{
    enum Kind : std::uint8_t { kNone, kBool, kInt16, kDouble, kColor, kId, kFormat };
    Kind kind = kNone;
    bool b = false;
    std::int16_t i16 = 0;
    double d = 0.0;
    WzCmColor color;
    WzDbObjectId id;
    // Format data: data type, unit type and format string.
    std::int32_t dataType = 0;
    std::int32_t unitType = 0;
    WzString format;

    static WzTableOverrideValue ofBool(bool v);
    static WzTableOverrideValue ofInt16(std::int16_t v);
    static WzTableOverrideValue ofDouble(double v);
    static WzTableOverrideValue ofColor(const WzCmColor& v);
    static WzTableOverrideValue ofId(const WzDbObjectId& v);
    static WzTableOverrideValue ofFormat(std::int32_t dataType, std::int32_t unitType, const WzString& format);
    friend bool operator==(const WzTableOverrideValue& a, const WzTableOverrideValue& b);
};

// One override: its key (see the key numbering beside the flag words) and
// its value. A key occurs once in a list.
struct WzTableOverride
{
    std::int32_t key = 0;
    WzTableOverrideValue value;
};

// Stores the value under the key, replacing the value a key already had.
void wzSetTableOverride(WzArray<WzTableOverride>& list, std::int32_t key, const WzTableOverrideValue& value);
// The override of the key, null when the list has none.
const WzTableOverride* wzFindTableOverride(const WzArray<WzTableOverride>& list, std::int32_t key);
// Removes the first override of the key; the others keep their order.
void wzRemoveTableOverride(WzArray<WzTableOverride>& list, std::int32_t key);

// 1 + the index of the lowest set bit among bits 0-25 of the word; 0 when none.
std::int32_t lowestOverrideBitKey(std::int32_t flags) noexcept;
// 40 + the index of the lowest set bit among bits 0-17 of the word; 0 when none.
std::int32_t lowestBorderBitKey(std::int32_t flags) noexcept;
// A single grid-line bit 2, 4, 8, 16, 32 as 1 to 5; anything else 0.
std::int32_t gridLineIndex(std::int32_t gridLine) noexcept;

// The text style record of the name in the drawing's text style table; null
// for none (or no drawing).
WzDbObjectId wzTableTextStyleNamed(WzDbDatabase* pDb, const WzString& name);
// The text style a table's text may use by its name: null without a drawing,
// for a name the table lacks (erased records count as absent) and for a
// shape file record; a table or record that does not open throws, as does a
// record of another class.
WzDbObjectId textStyleIdByName(const WzString& name, WzDbDatabase* pDb);
// The name of a symbol table record; empty when the id names none.
WzString wzTableRecordName(const WzDbObjectId& id);

// The value a cell of the older layouts shows. The version 26 and later
// layouts file a typed value; the older ones only the cell's text.
struct WzTableLegacyValue
{
    std::int32_t valueFlags = 0;
    std::int32_t dataType = 0;
    std::int32_t unitType = 0;
    std::int32_t longValue = 0;
    double doubleValue = 0.0;
    // The string of a string value, or of the older layout's text.
    WzString text;
    WzString format;
    WzString formattedText;
    // The body of the data types kept as bytes (dates, points, buffers).
    WzArray<std::uint8_t> bytes;
    WzDbObjectId id;

    void setString(const WzString& s);
    // The text the value shows: its string, else its formatted text.
    WzString displayText() const;
    friend bool operator==(const WzTableLegacyValue& a, const WzTableLegacyValue& b);
};

struct WzTableAttributeValue
{
    WzDbObjectId attributeDefinitionId;
    std::int16_t index = 0;
    WzString text;
};

// One cell of the older layouts.
struct WzTableLegacyCell
{
    std::int32_t cellType = 1;        // 1 text, 2 block
    std::int32_t edgeFlags = 0;
    std::uint8_t virtualEdgeFlags = 0;
    bool isMerged = false;
    bool isAutoFit = false;
    std::int32_t mergedWidth = 1;
    std::int32_t mergedHeight = 1;
    double rotation = 0.0;
    WzDbObjectId contentId;           // field of a text cell, block of a block cell
    double blockScale = 1.0;
    WzArray<WzTableAttributeValue> attributeValues;
    std::int32_t overrideFlags = 0;
    std::int32_t extendedFlags = 0;
    WzTableLegacyValue value;
    WzArray<WzTableOverride> overrides;

    void setOverride(std::int32_t key, const WzTableOverrideValue& v) { wzSetTableOverride(overrides, key, v); }
    const WzTableOverride* override_(std::int32_t key) const { return wzFindTableOverride(overrides, key); }
    bool hasOverride(std::int32_t key) const { return override_(key) != nullptr; }
    // Removes the key's entry, keeping the order of the others; nothing
    // without one.
    void removeOverride(std::int32_t key);
    WzString valueText() const { return value.displayText(); }
    // The override word from the keys the cell holds (key q is bit q - 130);
    // the bits above the keys' range are the files' own and are kept.
    void rebuildOverrideFlags();
    // What a round-trip record of an older file keeps for the cell: the
    // typed value (from its item chain) and the extended flags are taken
    // only while the cell's text still has the checksum of its 8-bit form
    // (else an older release edited it); the override word is taken when
    // its key bits agree with the cell's.
    void applyRoundTripData(double checksum, std::int32_t flags, std::int32_t extended, const WzResBuf* pData,
                            WzDbDatabase* pDb);

    // DWG record at the filer's version code (the text of a text cell below
    // version code 26, the typed value from 26 on). Read errors throw.
    void readDwg(WzDbDwgFiler* pFiler);
    void writeDwg(WzDbDwgFiler* pFiler) const;
    // DXF groups of one cell, from its 171 group (read already: its value is
    // given) up to the next 171 or the end of the subclass data.
    void readDxf(WzDbDxfFiler* pFiler, std::int16_t cellType, WzDbDatabase* pDb);
    void writeDxf(WzDbDxfFiler* pFiler, WzDbDatabase* pDb) const;
};

struct WzTableBreakHeight
{
    WzGeVector3d offset;
    double height = 0.0;
    std::uint32_t flags = 0;
};

struct WzTableBreakRowRange
{
    WzGeVector3d offset;
    std::int32_t firstRow = 0;
    std::int32_t lastRow = 0;
};
