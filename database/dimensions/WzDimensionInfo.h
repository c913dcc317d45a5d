#pragma once
// The 78 dimension variables of a drawing header or of a dimension style: one
// plain value each (the table WzDimVars.def), with the imperial defaults after
// construction and the legacy DIMFIT and DIMUNIT derived from their successors.

#include <cstdint>

#include "database/registry/WzDbHeaderVarTypes.h"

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

#define WZ_DV(NAME, lower, DXF, TYPE, IMPERIAL, METRIC, OPCODE, RULE) WzHv::TYPE m_##NAME;
#include "database/dimensions/WzDimVars.def"
#undef WZ_DV
};
