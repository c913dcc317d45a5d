#pragma once
// How a material is laid onto an entity: projection, tiling in u and v,
// whether the mapping follows the entity's transform, and the mapping's own
// transform. A new mapping has 1 in every integer and the identity transform.

#include <cstdint>

#include "geometry/base/WzGeMatrix3d.h"

class WzMaterialMapping
{
public:
    std::int32_t m_projection = 1;
    std::int32_t m_uTiling = 1;
    std::int32_t m_vTiling = 1;
    std::int32_t m_autoTransform = 1;
    WzGeMatrix3d m_transform;

    bool operator==(const WzMaterialMapping& o) const noexcept
    {
        return m_projection == o.m_projection && m_uTiling == o.m_uTiling && m_vTiling == o.m_vTiling &&
               m_autoTransform == o.m_autoTransform && m_transform == o.m_transform;
    }
};

// The graphics interface names the same record its mapper.
using WzGiMapper = WzMaterialMapping;
