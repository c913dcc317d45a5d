#pragma once
// The part every table record of an R12 DWG file starts with
// (WzDbSymbolTableRecord.r12dwg.def), read as values: the reader of those
// files names the record and places it in its table with them.

#include <cstdint>

#include "runtime/text/WzString.h"

class WzDbR12DwgRecord;

struct WzDbSymbolTableRecordR12DwgFields
{
    std::uint8_t flags = 0;
    WzString name;
    // -1 when the record comes from no external reference (and below
    // release 11, which does not hold it).
    std::int16_t xrefIndex = -1;

    // Reads the fields of the record.
    void read(WzDbR12DwgRecord& record);
};
