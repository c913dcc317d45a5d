/*
 * Writes a colour into a result buffer as its index and answers the alternate-unit defaults for a
 * measurement. The defaults come from the dimension variable table at compile time, so they follow
 * the table without being repeated here.
 */
#include "database/dimensions/WzDbDimVarHelpers.h"

#include "database/header/WzDbHeaderVarTypes.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

void putColorIndex(WzCmColor color, WzResBuf* pBuffer, const WzDbGroupCodeSet& codes)
{
    if (!pBuffer) throw WzError(eNullPtr);
    pBuffer->setTypeCode(codes.int16);
    pBuffer->setInt16Value(std::int16_t(color.colorIndex()));
}

namespace
{
// The imperial and metric defaults of each dimension variable by its group
// code, from the table of the dimension variables.
template <int Code> struct DimVarDefault;
// Each table row becomes a specialization keyed by its group code, so two rows sharing a code, or
// a lookup of a code without a row, fail to compile.
#define WZ_DV(NAME, lower, DXF, TYPE, IMPERIAL, METRIC, OPCODE, RULE)                                   \
    template <> struct DimVarDefault<DXF>                                                              \
    {                                                                                                  \
        static WzHv::TYPE of(bool metric) { return metric ? WzHv::TYPE(METRIC) : WzHv::TYPE(IMPERIAL); } \
    };
#include "database/dimensions/WzDimVars.def"
#undef WZ_DV
} // namespace

double defaultDimaltf(std::int32_t metric) noexcept { return DimVarDefault<143>::of(metric != 0); }

std::int16_t defaultDimaltd(std::int32_t metric) noexcept { return DimVarDefault<171>::of(metric != 0); }
