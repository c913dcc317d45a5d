#pragma once
// The built-in filter "All Used Layers": a layer passes when it is in use,
// whatever its parent passes.

#include "database/layerfilters/WzLyLayerFilter.h"

class WzLyInUseFilter : public WzLyLayerFilter
{
    WZ_RX_DECLARE_MEMBERS(WzLyInUseFilter)

    static WzRxObjectPtr pseudoConstructor();

    bool allowsRename() const override { return false; }
    bool isBuiltIn() const override { return true; }
    bool allowsDelete() const override { return false; }
    bool matchesLayer(const WzDbLayerTableRecord* pLayer) const override;

protected:
    WzLyInUseFilter();
};
