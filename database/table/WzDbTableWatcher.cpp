// The table's watcher: a change of the table style marks the table modified,
// so that its block is regenerated when the table is closed.

#include "database/objectmodel/WzDbEvalWatcherPE.h"
#include "database/table/WzDbTable.h"
#include "runtime/errors/WzError.h"

namespace
{
class WzDbTableWatcherPE : public WzDbEvalWatcherPE
{
public:
    void modified(WzDbObject* pWatching, const WzDbObject*) override
    {
        if (!pWatching) return;
        auto* pTable = dynamic_cast<WzDbTable*>(pWatching);
        if (!pTable) throw WzError(eNotThatKindOfClass);
        pTable->requireWriteOpen(true, true);
    }
    // Nothing the table needs to hear of.
    void notified(WzDbObject*, const void*) override {}
};

WzStaticRxObject<WzDbTableWatcherPE> g_tableWatcher;
} // namespace

WzRxObject* wzTableWatcher() { return &g_tableWatcher; }
