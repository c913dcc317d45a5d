#pragma once
// A break of a multileader's leader line: the gaps cut into the segment that
// starts at vertex segmentIndex, from each start point to its end point.

#include <cstdint>

#include "geometry/base/WzGePoint3d.h"
#include "runtime/objects/WzArray.h"

struct WzMLeaderLineBreak
{
    std::uint32_t m_segmentIndex = 0;
    WzArray<WzGePoint3d> m_startPoints;
    WzArray<WzGePoint3d> m_endPoints;
};
