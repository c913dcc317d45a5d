#pragma once
// The linetypes the W2D reader made, by their line pattern or dash pattern
// key, and the lines and polylines it makes with them.

#include <cstdint>
#include <map>
#include <vector>

#include "runtime/values/WzDbObjectId.h"

namespace DwfKit {
struct DwfKitPoint;
struct DwfKitRendition;
} // namespace DwfKit

class WzDbLinetypeTableRecord;

namespace HV_DWF_IMPORT {

class DwfImporter;

// Dash pattern numbers start here; below are the standard line patterns.
inline constexpr std::int32_t kW2dFirstDashPattern = 36;

struct W2dLinetypeTable
{
    std::map<std::int32_t, WzDbObjectId> linetypes;
    // The number the next generated "LineType" name tries.
    std::int32_t nameCounter = 1;

    // The import's start: the linetypes of another drawing are forgotten.
    void reset() noexcept
    {
        linetypes.clear();
        nameCounter = 1;
    }
    // The linetype of the rendition's dash or line pattern, made when new;
    // null when the import may make no more records.
    WzDbObjectId linetypeFor(DwfImporter& importer, const DwfKit::DwfKitRendition& rendition);
    // An open point set: nothing, a line (one or two points) or a
    // lightweight polyline, appended with the rendition's properties.
    void makeLinesOrPolyline(DwfImporter& importer, const std::vector<DwfKit::DwfKitPoint>& points,
                             const DwfKit::DwfKitRendition& rendition);
};

// The dashes of `lengths` (odd positions gaps) scaled to add up to
// patternLength. A pattern of no length, or whose lengths add up to nothing,
// leaves the linetype continuous.
void w2dMakeLinetypePattern(WzDbLinetypeTableRecord& linetype, const std::vector<std::int16_t>& lengths,
                            double patternLength);

} // namespace HV_DWF_IMPORT
