#pragma once
// Where the entities made from W2D go and how their colours map: the block
// receiving them (open for write while its sheet is read), the layout being
// filled, and the colour settings taken when the import starts.

#include <cstdint>
#include <map>

#include "database/symboltables/WzDbBlockTableRecord.h"
#include "runtime/values/WzDbObjectId.h"

namespace HV_DWF_IMPORT {

class DwfImporter;

class W2dEntityContext
{
public:
    explicit W2dEntityContext(DwfImporter& importer) : m_importer(importer) {}

    WzDbBlockTableRecordPtr currentBlock;
    WzDbObjectId currentLayoutId;
    bool preserveColorIndices = true;
    // A colour (0x00RRGGBB) to its colour index, from "DwgPalette".
    std::map<std::uint32_t, std::uint16_t> paletteMap;

    // Makes the layout the database's current one and remembers it.
    void setCurrentLayout(const WzDbObjectId& layoutId);
    // Holds the block (opened for write by the caller), releasing the one before.
    void setCurrentBlock(WzDbBlockTableRecord* pBlock);
    // The sheet's reset: the block is released.
    void reset() noexcept;

    DwfImporter& importer() const noexcept { return m_importer; }

private:
    DwfImporter& m_importer;
};

} // namespace HV_DWF_IMPORT
