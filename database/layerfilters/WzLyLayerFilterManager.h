#pragma once
// Loads a drawing's layer filter tree from its layer table and saves it
// back. Stored in the layer table's extension dictionary as "ACLYDICTIONARY"
// (an xrecord per filter, nested filters in the xrecords' own extension
// dictionaries); an older "ACAD_LAYERFILTERS" is read into expression
// filters and dropped by the next save.

#include "database/layerfilters/WzLyLayerFilter.h"

class WzLyLayerFilterManager : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzLyLayerFilterManager)

    // The root and the current filter, read on the first call only.
    virtual WzResult loadFilters(WzLyLayerFilterPtr& pRoot, WzLyLayerFilterPtr& pCurrent) = 0;
    // Keeps both and writes the tree into the layer table (built-in filters
    // are implied, never stored).
    virtual void saveFilters(WzLyLayerFilter* pRoot, WzLyLayerFilter* pCurrent) = 0;
};

using WzLyLayerFilterManagerPtr = WzSmartPtr<WzLyLayerFilterManager>;
