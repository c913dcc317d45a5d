/*
 * Turns a kind number into its printable name by indexing a table generated from the same list as
 * the enum, so that names and values stay in step.
 */
#include "geometry/base/WzGeEntityKind.h"

#include <iterator>

#include "runtime/text/WzString.h"

namespace
{
// The extra macro level lets #name become a string literal before the u prefix is pasted onto it.
#define WZ_GE_WIDE(text) u##text
#define WZ_GE_KIND_NAME(name) WZ_GE_WIDE(#name),
constexpr const char16_t* kKindNames[] = {
    WZ_GE_ENTITY_KINDS(WZ_GE_KIND_NAME)
#undef WZ_GE_KIND_NAME
#undef WZ_GE_WIDE
};
static_assert(std::size(kKindNames) == 82);
static_assert(kSpunSurface == 81);
}

WzString geEntityKindName(WzGeEntityKind kind)
{
    const auto index = static_cast<std::int64_t>(kind);
    // The enum can hold numbers beyond its named values: kind 82 is past the last index, 81, and
    // gets the placeholder.
    if (index < 0 || index >= static_cast<std::int64_t>(std::size(kKindNames)))
        return WzString(u"???");
    return WzString(kKindNames[index]);
}
