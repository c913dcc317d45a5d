#pragma once
// What block references must have in common to draw one shared recording of
// their block: the container the pass runs over, the effective traits that
// by-block entities take over, the scale of the block transform and, while
// nested clips are followed, the path of ids down to the reference. Placement
// (origin and rotation) is not part of it: each reference applies its own.

#include <cstdint>
#include <vector>

#include "runtime/values/WzDbObjectId.h"

class WzGiSubEntityTraitsData;

class WzGsSharedRefKey
{
public:
    // Scale factors and linetype scales closer than this count as equal.
    static constexpr double kScaleTolerance = 1e-10;

    WzGsSharedRefKey() = default;
    // The traits part from effective traits; without plot generation the
    // plot style name is taken as "by object" (type 2, no id).
    WzGsSharedRefKey(WzDbObjectId containerId, const WzGiSubEntityTraitsData& traits, bool plotGeneration,
                     const double scale[3]);

    // The map's order: ids and packed values first, then the tolerant scale
    // comparisons, then plot style name and path.
    friend bool operator<(const WzGsSharedRefKey& a, const WzGsSharedRefKey& b) noexcept;
    bool equivalent(const WzGsSharedRefKey& other) const noexcept { return !(*this < other) && !(other < *this); }

    WzDbObjectId containerId;
    WzDbObjectId layerId;
    WzDbObjectId linetypeId;
    std::uint32_t color = 0;
    std::int32_t lineWeight = 0;
    double linetypeScale = 1.0;
    std::int32_t plotStyleNameType = 2;
    WzDbObjectId plotStyleNameId;
    WzDbObjectId materialId;
    std::uint32_t transparency = 0;
    double scale[3] = {1.0, 1.0, 1.0};
    std::vector<std::uint64_t> path;
};
