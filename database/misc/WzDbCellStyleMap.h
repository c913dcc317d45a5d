#pragma once
// A list of cell styles kept as a database object: older files carry the
// cell styles of a table style in one, under the style's extension
// dictionary.

#include "database/misc/WzCellStyle.h"
#include "database/objectmodel/WzDbObject.h"

class WzDbCellStyleMapImpl;

class WzDbCellStyleMap : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbCellStyleMap)

    static WzSmartPtr<WzDbCellStyleMap> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // The list; needs the map open for read.
    const WzCellStyleArray& cellStyles() const;
    // Shares the array's buffer until either side writes; runs the
    // write-open step.
    void setCellStyles(const WzCellStyleArray& styles);

    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    // The entries in the order 1, 2, 0, 3, 4, ...; 28 with nothing written
    // when there are fewer than three.
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    // A table-format or cell-style block before the first 300 "CELLSTYLE"
    // is 28.
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    const WzRxClass* filedStateClass() const override;

protected:
    explicit WzDbCellStyleMap(WzDbCellStyleMapImpl* pImpl) noexcept;
};

using WzDbCellStyleMapPtr = WzSmartPtr<WzDbCellStyleMap>;
