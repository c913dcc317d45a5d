#pragma once
// The table content behind the cell interface of a table: read through the
// read-open step, written through the write-open step with the inline
// records marked as behind it, so that the close step rebuilds them before
// it regenerates the block.

#include "database/table/WzDbTable.h"
#include "database/table/WzDbTableImpl.h"
#include "database/tablevalues/tabledata/WzDbTableContent.h"
#include "runtime/errors/WzError.h"

// A table without content keeps its cells inline; there is no format or
// content record to read or write (4).
inline const WzDbTableContent* wzTableCellsToRead(const WzDbTable* pTable)
{
    const auto* p = static_cast<const WzDbTableImpl*>(pTable->requireReadOpen());
    if (!p->content) throw WzError(eNotApplicable);
    return p->content.get();
}

inline WzDbTableContent* wzTableCellsToWrite(WzDbTable* pTable)
{
    auto* p = static_cast<WzDbTableImpl*>(pTable->requireReadOpen());
    if (!p->content) throw WzError(eNotApplicable);
    pTable->requireWriteOpen(true, true);
    p->legacyCellsBehindContent = true;
    return p->content.get();
}
