#pragma once
// The base of the objects that filter what a block reference shows (spatial
// and layer filters); it adds no data of its own.

#include "database/objectmodel/WzDbObject.h"

class WzDbFilter : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbFilter)

    // The class of the index that can serve the filter; null here.
    virtual const WzRxClass* matchingIndexClass() const { return nullptr; }

    // The filter's part of the DXF groups after the object's: its marker,
    // whose groups are passed over.
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbFilter(WzDbObjectImpl* pImpl) noexcept;
};
