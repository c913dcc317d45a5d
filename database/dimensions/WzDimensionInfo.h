#pragma once
// The 78 dimension variables of a drawing header or of a dimension style: one
// plain value each (the table WzDimVars.def), with the imperial defaults after
// construction and the legacy DIMFIT and DIMUNIT derived from their successors.

#include <cstdint>

#include "database/header/WzDbHeaderVarTypes.h"

class WzDbDatabase;
class WzResBuf;
using WzResBufPtr = WzSmartPtr<WzResBuf>;

class WzDimensionInfo
{
public:
    WzDimensionInfo();
    WzDimensionInfo(const WzDimensionInfo&) = default;
    WzDimensionInfo& operator=(const WzDimensionInfo&) = default;
    virtual ~WzDimensionInfo();

    // All 78 variables to the defaults of a measurement (nonzero: metric).
    virtual void setDefaults(std::int32_t measurement);
    // Copies every variable from another record.
    void assign(const WzDimensionInfo& other);

    // DIMFIT from DIMATFIT and DIMTMOVE, and back.
    std::int16_t dimfit() const noexcept;
    void setDimfit(std::int32_t value) noexcept;
    // DIMUNIT from DIMLUNIT and DIMFRAC, and back.
    std::int16_t dimunit() const noexcept;
    void setDimunit(std::int32_t value) noexcept;

    // The variable of a DXF group code in extended-data form (1070 integers,
    // colours by index; 1040 reals; 1000 texts; 1005 handle texts); null for
    // a code that names no variable.
    WzResBufPtr dimVarAsXdata(int groupCode) const;
    // Stores a buffer's value into the variable of a group code, unchecked.
    // A null buffer or one of the wrong kind throws 68 (the variable keeps its
    // value); a code that names no variable changes nothing. The database maps
    // handles to ids (122 when one is needed and none is given). Codes 5, 6
    // and 7 set DIMBLK, DIMBLK1 and DIMBLK2 by block name: "." and "" give the
    // null id, other names their arrowhead block (a missing standard one is
    // made); a name without block leaves the variable.
    void setDimVar(int groupCode, const WzResBuf* pBuffer, WzDbDatabase* pDb);

#define WZ_DV(NAME, lower, DXF, TYPE, IMPERIAL, METRIC, OPCODE, RULE) WzHv::TYPE m_##NAME;
#include "database/dimensions/WzDimVars.def"
#undef WZ_DV
};

// Take one value out of a result buffer with the conversion setDimVar uses for
// variables of that type. On success the value is stored, the buffer released
// (the pointer becomes null) and the result is true. A null pointer gives
// false; a buffer of the wrong kind is released and gives false with the value
// unchanged. Other failures (122 for a handle without a database, the plain
// 68 of a colour buffer of the wrong kind) pass through and keep the buffer.
bool takeBoolValue(WzResBufPtr& pBuffer, WzDbDatabase* pDb, bool& value);
bool takeDoubleValue(WzResBufPtr& pBuffer, WzDbDatabase* pDb, double& value);
// The low byte of an 8- or 16-bit integer.
bool takeInt8Value(WzResBufPtr& pBuffer, WzDbDatabase* pDb, std::uint8_t& value);
bool takeStringValue(WzResBufPtr& pBuffer, WzDbDatabase* pDb, WzString& value);
bool takeColorValue(WzResBufPtr& pBuffer, WzDbDatabase* pDb, WzCmColor& value);
// Handles are mapped to ids through the database.
bool takeObjectIdValue(WzResBufPtr& pBuffer, WzDbDatabase* pDb, WzDbObjectId& value);
// A 16-bit value, sign-extended (so -1, -2 and -3 keep their meaning).
bool takeLineweightValue(WzResBufPtr& pBuffer, WzDbDatabase* pDb, std::int32_t& value);

