/*
 * Manages a heap-allocated string set by manual reference counting: copying a holder adds no
 * reference, so further holders must come from shareSharedStringSet.
 */
#include "database/registry/WzSharedStringSet.h"

WzSharedStringSet newSharedStringSet()
{
    WzSharedStringSet holder;
    holder.pSet = new std::set<std::u16string>();
    try
    {
        holder.pCount = new std::uint32_t(1);
    }
    catch (...)
    {
        // The set was allocated first, so it has to be freed here when allocating the count
        // throws.
        delete holder.pSet;
        throw;
    }
    return holder;
}

WzSharedStringSet shareSharedStringSet(const WzSharedStringSet& holder)
{
    if (!holder.pCount) return WzSharedStringSet();
    ++*holder.pCount;
    return holder;
}

void releaseSharedStringSet(WzSharedStringSet& holder) noexcept
{
    if (holder.pCount && --*holder.pCount == 0)
    {
        delete holder.pSet;
        delete holder.pCount;
    }
    holder = WzSharedStringSet();
}

WzSharedStringSet& moduleSharedStringSet() noexcept
{
    static WzSharedStringSet s_holder;
    return s_holder;
}
