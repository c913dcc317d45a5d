#pragma once
// The part every table record of an R12 DWG file starts with
// (WzDbSymbolTableRecord.r12dwg.def), read as values: the reader of those
// files names the record and places it in its table with them; and the
// fields of the LAYER and VX records, which the reader resolves against the
// file's other tables and its entity list, and those of the LTYPE records.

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

// A LAYER record's own fields (WzDbLayerTableRecord.r12dwg.def), as values.
struct WzDbLayerR12DwgFields
{
    std::int16_t colour = 0;
    std::int16_t linetype = 0;
    std::int16_t unused = 0;

    void read(WzDbR12DwgRecord& record);
};

// A LTYPE record's own fields (WzDbLinetypeTableRecord.r12dwg.def), as
// values.
struct WzDbLinetypeR12DwgFields
{
    static constexpr std::uint8_t kMaxDashes = 12;

    WzString description;
    std::uint8_t alignment = 0;
    // As the file gives it; dashes() is the count of dash lengths read.
    std::uint8_t dashCount = 0;
    double patternLength = 0.0;
    double dashLengths[kMaxDashes] = {};

    std::uint8_t dashes() const noexcept { return dashCount > kMaxDashes ? kMaxDashes : dashCount; }
    void read(WzDbR12DwgRecord& record);
};

// A VX record's own fields (WzDbVXTableRecord.r12dwg.def), as values.
struct WzDbVXR12DwgFields
{
    std::int32_t position = -1;
    std::int16_t viewport = 0;

    void read(WzDbR12DwgRecord& record);
};
