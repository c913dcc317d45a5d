#pragma once
// The break data's watcher: what a break data does for its annotation when an
// object it watches changes or is erased. Attached to the break data class as
// its evaluation watcher by the database module.

#include "database/objectmodel/WzDbEvalWatcherPE.h"
#include "runtime/values/WzDbObjectId.h"

class WzDbBreakDataWatcherPE : public WzDbEvalWatcherPE
{
public:
    // A change of any object but the annotation itself marks the annotation
    // modified (when it is set and not erased), so that it breaks its lines
    // again when closed. 63 when the watching object is no break data.
    void modified(WzDbObject* pWatching, const WzDbObject* pNotifying) override;
    // Nothing the break data needs to hear of.
    void notified(WzDbObject*, const void*) override {}
    // Erasing an object (not the annotation): a break data left without
    // references leaves the annotation's extension dictionary, and an
    // extension dictionary left empty goes. Nothing when un-erasing; 63 when
    // the watching object is no break data.
    virtual void erased(WzDbObject* pWatching, const WzDbObject* pNotifying, bool erasing);
};

// A modification notice reaches an annotation through at most this many
// break data nested in one another (each marked annotation closes and
// notifies the next); a deeper one stops there and the host is told (145).
constexpr int kMaxBreakNoticeDepth = 64;

// The single watcher the database module attaches.
WzRxObject* wzBreakDataWatcher();

// Whether the dimension's break data, followed through the dimensions they
// name, come back to a dimension already met (visited grows on the way). The
// first id of a reference that does not open throws its open error. Past
// kMaxBreakCycleDepth dimensions deep no cycle is reported.
constexpr int kMaxBreakCycleDepth = 64;
bool hasBreakCycle(const WzDbObject* pDimension, WzDbObjectIdArray& visited);
