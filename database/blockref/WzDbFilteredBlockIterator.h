#pragma once
// Walks over the entities of a block: the plain interface, and the one an
// index pairs with a filter of its kind to yield only the wanted ids.

#include "runtime/values/WzDbObjectId.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxObject.h"

class WzDbBlockIterator : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbBlockIterator)
};

class WzDbFilteredBlockIterator : public WzDbBlockIterator
{
    WZ_RX_DECLARE_MEMBERS(WzDbFilteredBlockIterator)

    virtual void start() = 0;
    // The next wanted id; the null id past the last.
    virtual WzDbObjectId next() = 0;
    virtual WzDbObjectId id() const = 0;
    // Positions on the id; false when the walk does not hold it.
    virtual bool seek(const WzDbObjectId& id) = 0;
    // The share of the block's entities the walk is expected to yield.
    virtual double expectedShare() const = 0;
    virtual bool accepts(const WzDbObjectId& id) const = 0;
    // Whether ids can be buffered for a later walk; none here.
    virtual bool canBuffer() const { return false; }
    virtual void addToBuffer(const WzDbObjectId&) {}
};

using WzDbFilteredBlockIteratorPtr = WzSmartPtr<WzDbFilteredBlockIterator>;
