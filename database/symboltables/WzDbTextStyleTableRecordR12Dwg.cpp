// The text style record read from R12 DWG STYLE records through
// WzDbTextStyleTableRecord.r12dwg.def.

#include "database/filing/WzDbR12DwgFieldTable.h"
#include "database/symboltables/WzDbRecordReadChecks.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "database/symboltables/WzDbTextStyleTableRecordImpl.h"

namespace
{
// What the record holds, as read; the style takes it through its setters.
struct StyleR12Filed
{
    WzDbTextStyleTableRecordImpl& impl;
    double textSize = 0.0;
    double widthFactor = 1.0;
    double obliqueAngle = 0.0;
    std::uint8_t generation = 0;
    double priorSize = 0.2;
    WzString fontFile{};
    WzString bigFontFile{};
};

// A double of the style: not finite, the field's default (reported).
double finiteStyleValue(WzDbR12DwgRecord& record, double value, double fallback, const char16_t* what)
{
    return finiteFieldValue(value, fallback, record.object, nullptr, what);
}

// The rows of WzDbTextStyleTableRecord.r12dwg.def as one visit.
#define WZ_ROWS StyleR12DwgRows
#define WZ_ROWS_TABLE "database/symboltables/WzDbTextStyleTableRecord.r12dwg.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

WzResult WzDbTextStyleTableRecord::readR12DwgFields(WzDbR12DwgRecord& record)
{
    auto& r = *static_cast<WzDbTextStyleTableRecordImpl*>(WzDbObjectImpl::getImpl(this));
    r.setRecordFlags(r.m_flags);
    StyleR12Filed filed{r};
    wzr12dwg::readR12DwgTable(record, filed, StyleR12DwgRows{});
    r.m_style.setTextSize(finiteStyleValue(record, filed.textSize, 0.0, u"Text size"));
    r.m_style.setXScale(finiteStyleValue(record, filed.widthFactor, 1.0, u"Width factor"));
    r.m_style.setObliquingAngle(finiteStyleValue(record, filed.obliqueAngle, 0.0, u"Obliquing angle"));
    setTextStyleGenerationFlags(r.m_style, filed.generation);
    r.m_priorSize = finiteStyleValue(record, filed.priorSize, 0.2, u"Last height");
    r.setFileName(nullptr, filed.fontFile);
    if (!r.isShapeFile()) r.setBigFontFileName(filed.bigFontFile);
    return eOk;
}
