#pragma once
// The protocol extension through which entities that watch other objects
// (dimensions, leaders, tables, feature control frames, break data) hear of
// their changes. Each watching class attaches one instance to its class.

#include "database/objectmodel/WzDbObject.h"

class WzDbEvalWatcherPE : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbEvalWatcherPE)

    // The notifying object changed.
    virtual void modified(WzDbObject* pWatching, const WzDbObject* pNotifying) = 0;
    // A notification with an argument of its own (as the notifying operation
    // passes it).
    virtual void notified(WzDbObject* pWatching, const void* pArgument) = 0;
};

// Hand a notification to the watching object's extension, when its class
// has one; nothing otherwise. Callers forward only while the database is not
// reading a file, not suppressing dependent updates, and the notifying object
// is not being undone.
void forwardToEvalWatcher(WzDbObject* pWatching, const WzDbObject* pNotifying);
void forwardToEvalWatcherSecond(WzDbObject* pWatching, const void* pArgument);
