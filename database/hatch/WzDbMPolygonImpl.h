#pragma once
// The polygon's own record: its format version, the private hatch that holds
// its loops and fill, the loops' direction flags and the degenerate count.

#include <cstdint>
#include <vector>

#include "database/hatch/WzDbHatch.h"
#include "database/objectmodel/WzDbEntityImpl.h"

class WzDbMPolygonImpl : public WzDbEntityImpl
{
public:
    WzDbMPolygonImpl();

    std::int16_t m_version = 1;
    WzSmartPtr<WzDbHatch> m_hatch;
    // One per hatch loop: set, the loop's direction reads 2.
    std::vector<std::uint8_t> m_loopFlags;
    std::int32_t m_degenerateLoops = 0;
    // Added to every loop vertex.
    WzGeVector2d m_offset;
};
