/*
 * Files an awareness flags array as a count and one variable-length entry per view. Loading must
 * read the fields in the order saving writes them, and fills a local array so that a throw leaves
 * the caller's untouched.
 */
#include "graphics/gs/persist/WzGsAwareFlagsPersistence.h"

#include <cstdint>
#include <vector>

#include "gi/gsinterface/WzGsFiler.h"
#include "graphics/gs/cache/blockref/WzGsAwareFlagsArray.h"
#include "runtime/errors/WzError.h"

namespace
{
// View entries a model numbers at most.
constexpr std::int32_t kAfMaxViews = 4096;
}  // namespace

void saveAwareFlags(WzGsFiler& filer, const WzGsAwareFlagsArray& flags)
{
    const auto n = std::uint32_t(flags.size());
    filer.writeInt32(std::int32_t(n));
    for (std::uint32_t i = 0; i < n; ++i)
    {
        // A valid entry with flags 5 is filed as true, false, 5; an unset one ends after its
        // second bool.
        filer.writeBool(flags.isValid(i));
        filer.writeBool(flags.isUnset(i));
        if (!flags.isUnset(i)) filer.writeInt32(std::int32_t(flags.awareFlags(i)));
    }
}

void loadAwareFlags(WzGsFiler& filer, WzGsAwareFlagsArray& flags)
{
    const std::int32_t n = filer.readInt32();
    if (n < 0 || n > kAfMaxViews) throw WzError(eInvalidInput);
    WzGsAwareFlagsArray read;
    for (std::int32_t i = 0; i < n; ++i)
    {
        const bool valid = filer.readBool();
        std::uint32_t value = WzGsAwareFlagsArray::kUnset;
        if (!filer.readBool())
        {
            value = std::uint32_t(filer.readInt32());
            if (value & WzGsAwareFlagsArray::kInvalid) throw WzError(eInvalidInput);
        }
        // Only kUnset can be altered by this mask, as a filed word with that bit has already been
        // refused.
        read.setAwareFlags(std::uint32_t(i), value & ~WzGsAwareFlagsArray::kInvalid);
        read.setValid(valid, std::uint32_t(i));
    }
    flags = read;
}
