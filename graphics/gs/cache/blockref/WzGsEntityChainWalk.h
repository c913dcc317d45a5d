#pragma once
// A walk over a chain of entity nodes linked through their next-entity
// links (a block's contents, a reference's attributes): bounded whatever
// the links say, and ended with "Invalid index" by a node in the
// per-viewport link form (one being destroyed).

#include <cstdint>

#include "graphics/gs/cache/WzGsEntityNode.h"
#include "runtime/errors/WzError.h"

// Runs f on each node from pFirst, at most budget of them, until f answers
// false.
template <class F> void wzGsEachInChain(WzGsEntityNode* pFirst, std::uint32_t budget, F f)
{
    for (WzGsEntityNode* p = pFirst; p && budget > 0; --budget)
    {
        if (p->hasPerViewportLinks()) throw WzError_InvalidIndex();
        WzGsEntityNode* pNext = p->nextEntity(0);
        if (!f(*p)) return;
        p = pNext;
    }
}
