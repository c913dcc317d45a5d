#pragma once
// The root of the layer filter tree, "All": built in, neither renamed nor
// deleted, passing every layer unless given an expression.

#include "database/layerfilters/WzLyLayerFilter.h"

class WzLyRootFilter : public WzLyLayerFilter
{
    WZ_RX_DECLARE_MEMBERS(WzLyRootFilter)

    static WzRxObjectPtr pseudoConstructor();

    bool allowsRename() const override { return false; }
    bool isBuiltIn() const override { return true; }
    bool allowsDelete() const override { return false; }

protected:
    WzLyRootFilter();
};
