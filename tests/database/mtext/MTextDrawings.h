#pragma once
// The multiline texts of a drawing read from a file, by handle.

#include <cstdint>
#include <map>

#include "database/mtext/WzDbMTextImpl.h"
#include "database/registry/WzDbDatabase.h"

namespace mtext_test
{
inline std::map<std::uint64_t, WzDbObjectPtr> mtextsOf(WzDbDatabase* pDb)
{
    std::map<std::uint64_t, WzDbObjectPtr> out;
    const std::uint64_t seed = std::uint64_t(pDb->handleSeed());
    for (std::uint64_t h = 1; h < seed && h < 2000000; ++h)
    {
        const WzDbObjectId id = pDb->getObjectId(false, WzDbHandle(h));
        if (id.isNull()) continue;
        WzDbObjectPtr p;
        if (id.openObject(p, WzDb::kForRead, false) != eOk) continue;
        if (dynamic_cast<WzDbMText*>(p.get())) out[h] = p;
    }
    return out;
}

inline const WzDbMTextImpl* mtextRecord(const WzDbObject* p)
{
    return static_cast<const WzDbMTextImpl*>(WzDbObjectImpl::getImpl(p));
}
} // namespace mtext_test
