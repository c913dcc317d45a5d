#pragma once
// Walks the entities of an entity container (a block's entities, a
// polyline's vertices, a block reference's attributes). The container hands
// out the kind that fits its state and starts it; an iterator does not keep
// its container alive.

#include "runtime/values/WzDbObjectId.h"
#include "runtime/objects/WzRxClass.h"

class WzDbObject;

class WzDbObjectIterator : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbObjectIterator)

    // Positions on the first (forward) or last entry, then past erased ones
    // when asked.
    virtual void start(bool forward = true, bool skipErased = true) = 0;
    virtual bool done() const = 0;
    // The current id; the null id at the end.
    virtual WzDbObjectId objectId() const = 0;
    // The current object opened in a mode; null when it cannot be opened.
    virtual WzDbObjectPtr entity(int openMode = WzDb::kForRead, bool openErased = false) = 0;
    virtual void step(bool forward = true, bool skipErased = true) = 0;
    // Positions on an object or an id; whether it was found (otherwise the
    // iterator is at its end).
    virtual bool seekObject(const WzDbObject* pObject) = 0;
    virtual bool seekId(const WzDbObjectId& id) = 0;

    // Iterators copy nothing into each other: 4 "Not applicable".
    void copyContentsFrom(const WzRxObject* pSource) override;
};

using WzDbObjectIteratorPtr = WzSmartPtr<WzDbObjectIterator>;
