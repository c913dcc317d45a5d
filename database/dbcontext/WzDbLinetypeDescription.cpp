/*
 * Turns a line type record into the linetyper's pattern by dividing its lengths, offsets and shape
 * scales by one divisor, which must not be zero. A record without dashes goes through the same
 * clearing function that callers can use on their own.
 */
#include "database/dbcontext/WzDbLinetypeDescription.h"

#include <cmath>

#include "database/dbcontext/WzDbBaseDatabasePE.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "gi/linetype/WzGiLinetypeApplier.h"

void wzClearGiLinetype(WzGiLinetype& linetype)
{
    linetype.m_patternLength = 0.0;
    linetype.m_flags &= ~std::uint32_t(WzDbBaseDatabasePE::kLinetypePatternValid);
    linetype.m_dashes.setLogicalLength(0);
}

void wzFillGiLinetype(const WzDbLinetypeTableRecord& record, double divisor, WzGiLinetype& linetype)
{
    const double length = record.patternLength() / divisor;
    linetype.m_patternLength = length;
    if (std::fabs(length) > 1e-10)
        linetype.m_flags |= WzDbBaseDatabasePE::kLinetypePatternValid;
    else
        linetype.m_flags &= ~std::uint32_t(WzDbBaseDatabasePE::kLinetypePatternValid);
    const std::uint32_t count = record.dashCount();
    if (count == 0)
    {
        wzClearGiLinetype(linetype);
        return;
    }
    // Dashes gather in a local list and replace the old ones in one assignment, so none from an
    // earlier pattern remain. With divisor 2, a dash of length 6 at offset 1 is stored as 3 at
    // 0.5.
    WzGiLinetypeDashes dashes;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        WzGiLinetypeDash dash = record.dashAt(i);
        dash.m_length /= divisor;
        dash.m_offsetX /= divisor;
        dash.m_offsetY /= divisor;
        dash.m_shapeScale /= divisor;
        dashes.append(dash);
    }
    linetype.m_dashes = dashes;
    linetype.m_flags &= ~std::uint32_t(WzDbBaseDatabasePE::kLinetypePatternValid);
}
