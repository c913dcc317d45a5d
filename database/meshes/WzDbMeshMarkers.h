#pragma once
// The selection markers both meshes give their faces (kind 1), edges (2)
// and vertices (3): kind + 4 x index, above 4, with `has(kind, index)`
// telling whether the mesh holds that subentity.

#include <cstdint>

#include "database/objectmodel/WzDbSubentityPath.h"
#include "runtime/errors/WzError.h"

namespace wzmeshes
{
template <class Has>
WzResult pathsAtMarker(const WzDbObjectId& id, std::int64_t gsMarker, WzDbSubentityPathArray& paths, Has has)
{
    if (gsMarker <= 4 || gsMarker % 4 == 0) return eInvalidInput;
    const int kind = int(gsMarker % 4);
    const std::int64_t index = (gsMarker - kind) / 4;
    if (!has(kind, index)) return eInvalidInput;
    paths.append(WzDbSubentityPath(id, WzDbSubentityId(kind, index)));
    return eOk;
}

template <class Has>
WzResult markersAtPath(const WzDbSubentityPath& path, WzArray<std::int64_t>& markers, Has has)
{
    const int kind = int(path.subentId().type());
    const std::int64_t index = path.subentId().index();
    if (kind < 1 || kind > 3) return eWrongSubentityType;
    if (!has(kind, index)) return eInvalidInput;
    markers.append(kind + 4 * index);
    return eOk;
}
} // namespace wzmeshes
