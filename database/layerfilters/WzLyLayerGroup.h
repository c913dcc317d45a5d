#pragma once
// A layer group: a filter passing the layers of its list (and of its
// parent); its expression text is kept but never evaluated.

#include <vector>

#include "database/layerfilters/WzLyLayerFilter.h"
#include "runtime/values/WzDbObjectId.h"

class WzLyLayerGroup : public WzLyLayerFilter
{
    WZ_RX_DECLARE_MEMBERS(WzLyLayerGroup)

    static WzRxObjectPtr pseudoConstructor();

    bool isIdList() const override { return true; }
    bool matchesLayer(const WzDbLayerTableRecord* pLayer) const override;
    WzResult readFromXrecord(WzDbDxfFiler* pFiler) override;
    void writeToXrecord(WzDbDxfFiler* pFiler) const override;

    virtual void addLayerId(const WzDbObjectId& id);
    // Removes the first occurrence; false when there is none.
    virtual bool removeLayerId(const WzDbObjectId& id);
    virtual const std::vector<WzDbObjectId>& layerIdList() const;

protected:
    WzLyLayerGroup();
};
