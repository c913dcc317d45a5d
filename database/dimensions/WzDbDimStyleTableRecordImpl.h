#pragma once
// Implementation record of a dimension style: the record part, the dimension
// variables (with their own defaults) and the change stamp that dependants
// compare to see whether the style changed since they last laid themselves
// out. Made on its own for the temporary effective styles of dimensions, too.

#include <cstdint>

#include "database/dimensions/WzDimensionInfo.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"

class WzResBuf;

class WzDbDimStyleTableRecordImpl : public WzDbSymbolTableRecordImpl, public WzDimensionInfo
{
public:
    WzDbDimStyleTableRecordImpl() = default;
    ~WzDbDimStyleTableRecordImpl() override = default;

    // Dimension (and text) styles are annotative by their "AcadAnnotative" xdata.
    bool isAnnotative() const override { return hasAnnotativeXDataFlag(); }

    // Raises the change stamp and marks a variable changed.
    void markVariablesChanged() noexcept
    {
        ++m_changeStamp;
        m_bVariablesChanged = true;
    }
    // Clearing the modified state also forgets that a variable changed.
    void setModified(bool bModified) override;

    // DWG: the variables after the record fields, by the filer's version.
    void readDwgKindFields(WzDbObject* pRecord, WzDbDwgFiler* pFiler) override;
    void writeDwgKindFields(const WzDbObject* pRecord, WzDbDwgFiler* pFiler) const override;
    // DXF: a 70 right after a 69 is the fill colour, not the flag byte.
    bool takesDxfGroup(int groupCode) const override { return groupCode == 70 && m_lastDxfCode == 69; }
    void startDxfKindGroups(WzDbObject* pRecord, WzDbDxfFiler* pFiler) override;
    void readDxfKindGroup(WzDbObject* pRecord, WzDbDxfFiler* pFiler, int groupCode) override;
    void endDxfKindGroups(WzDbObject* pRecord, WzDbDxfFiler* pFiler) override;
    void writeDxfKindFields(const WzDbObject* pRecord, WzDbDxfFiler* pFiler) const override;
    void writeDxfKindFieldsR12(const WzDbObject* pRecord, WzDbDxfFiler* pFiler) const override;
    void noteDxfGroup(int groupCode) noexcept override { m_lastDxfCode = groupCode; }

    // The record's checks, the variable audit and DIMLFAC 0.
    void audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo) override;
    // After a file is read: round-trip data older versions kept for the
    // variables they lack comes back and is removed; values the old formats
    // derived from others are rebuilt.
    void restoreAfterLoad(WzDbObject* pObject, int format, int version) override;
    // Before a save to an older version (format 0 DWG): with SAVEROUNDTRIP
    // on, the variables the target lacks go into "ACAD_DSTYLE_" extended
    // data (R2000 to R2004) and blocks of the round-trip xrecord (R14 and
    // R2007 and older), for the next load to take back.
    void decomposeForSave(WzDbObject* pObject, int format, int version) override;
    // One (code, value) pair of an R14 or R2010 round-trip block; a value of
    // an unexpected type is passed over.
    void storeR14RoundTripPair(int code, const WzResBuf* pValue);
    void storeR2010RoundTripPair(int code, const WzResBuf* pValue);

    std::int32_t m_changeStamp = 0;
    bool m_bVariablesChanged = false;

    // State of one DXF read: the arrowhead names of groups 5, 6 and 7 kept
    // for the loader, whether a 340 came, the code of the previous group.
    WzString m_dxfArrowNames[3];
    bool m_bDxfTextStyleGiven = false;
    int m_lastDxfCode = 0;
};
