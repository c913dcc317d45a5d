#pragma once
// The fields of a layer group: a filter's, and its list of layers.

#include <vector>

#include "database/layerfilters/WzLyLayerFilterImpl.h"
#include "runtime/values/WzDbObjectId.h"

class WzLyGroupFilterImpl : public WzLyLayerFilterImpl
{
public:
    std::vector<WzDbObjectId> m_layerIdList;  // insertion order, duplicates kept
};
