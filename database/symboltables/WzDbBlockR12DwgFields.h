#pragma once
// What the BLOCK entity record of an R12 DWG file holds for the block it
// begins (WzDbBlockBegin.r12dwg.def): the block record, not the block begin,
// keeps it.

#include "geometry/base/WzGePoint3d.h"
#include "runtime/text/WzString.h"

class WzDbR12DwgRecord;

struct WzDbBlockR12DwgFields
{
    WzGePoint3d origin;
    double unused = 0.0;
    WzString path;
    WzString unusedText;

    // Reads the fields of the record.
    void read(WzDbR12DwgRecord& record);
};
