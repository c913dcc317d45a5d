#pragma once
// One link of a path to a drawable nested in others (a block's entity inside
// a reference, say): the drawable, by id when it lives in a database or
// itself when it does not, its selection marker, and the link it is nested in.

#include <cstdint>

#include "runtime/values/WzDbObjectId.h"

class WzGiDrawable;

class WzGiPathNode
{
public:
    virtual ~WzGiPathNode() = default;
    // The link this one is nested in; null for the outermost.
    virtual const WzGiPathNode* parent() const = 0;
    // The drawable's id; null for a drawable outside any database.
    virtual WzDbObjectId persistentDrawableId() const = 0;
    // The drawable itself when it has no id; null otherwise.
    virtual const WzGiDrawable* transientDrawable() const = 0;
    // The marker in force when the link was left for a nested drawable (the
    // current one for the innermost link).
    virtual std::int64_t selectionMarker() const = 0;
};
