#pragma once
// What the per-class context data share to file their own fields from a
// field table: the group loop of their DXF read.

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiler.h"

namespace wzcontextdata
{
// The class's groups up to the end of the object or its extended data, each
// offered to the rows; groups no row takes are passed over. With
// bStopAtEmbedded an embedded object's start (101) ends them, left unread for
// the class that holds the embedded data.
template <class R, class Rows>
void readGroups(WzDbDxfFiler* pFiler, R& record, Rows rows, bool bStopAtEmbedded = false)
{
    while (!pFiler->atEndOfObject() && !pFiler->atExtendedData())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) return;
        if (bStopAtEmbedded && code == 101)
        {
            pFiler->pushBackGroup();
            return;
        }
        wzfields::readDxfGroupRows(pFiler, code, record, rows);
    }
}
} // namespace wzcontextdata
