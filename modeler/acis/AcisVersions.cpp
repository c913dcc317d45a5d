/*
 * Decides by fixed lists which version numbers are accepted and which flag number goes with a
 * version.
 */
#include "modeler/acis/AcisVersions.h"

namespace ACIS
{
bool isKnownVersion(std::int32_t version) noexcept
{
    // The whole range passes, named or not: 450 is accepted as well as 400.
    if (version >= kAcisV105 && version <= kAcisV1100) return true;
    switch (version)
    {
    case kAcisV20800:
    case kAcisV21200:
    case kAcisV21500:
    case kAcisV21600:
    case kAcisV21700:
    case kAcisV21800:
    case kAcisV22300:
        return true;
    default:
        return false;
    }
}

std::int32_t headerFlagsFor(std::int32_t version) noexcept
{
    if (before(version, kAcisV21200)) return 0;
    switch (version)
    {
    case kAcisV21500:
        return 24;
    case kAcisV21600:
        return 8;
    case kAcisV21700:
    case kAcisV22300:
        return 4;
    case kAcisV21800:
        return 12;
    // 21200 itself ends up here, and so would 21201 or 21900.
    default:
        return 26;
    }
}
} // namespace ACIS
