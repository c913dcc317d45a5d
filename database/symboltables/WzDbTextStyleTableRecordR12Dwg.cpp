// The text style record read from R12 DWG STYLE records through
// WzDbTextStyleTableRecord.r12dwg.def.

#include "database/filing/WzDbR12DwgFieldTable.h"
#include "database/symboltables/WzDbRecordReadChecks.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "database/symboltables/WzDbTextStyleTableRecordImpl.h"

namespace
{
// A double of the style: not finite, the field's default (reported).
double finiteStyleValue(WzDbR12DwgRecord& record, double fallback, const char16_t* what)
{
    return finiteFieldValue(record.filer()->readDouble(), fallback, record.object, nullptr, what);
}

struct StyleRecordFlags
{
    static void readR12Dwg(WzDbR12DwgRecord& record, WzDbTextStyleTableRecordImpl& r)
    {
        (void)record;
        r.setRecordFlags(r.m_flags);
    }
};
struct StyleTextSize
{
    static void readR12Dwg(WzDbR12DwgRecord& record, WzDbTextStyleTableRecordImpl& r)
    {
        r.m_style.setTextSize(finiteStyleValue(record, 0.0, u"Text size"));
    }
};
struct StyleWidthFactor
{
    static void readR12Dwg(WzDbR12DwgRecord& record, WzDbTextStyleTableRecordImpl& r)
    {
        r.m_style.setXScale(finiteStyleValue(record, 1.0, u"Width factor"));
    }
};
struct StyleObliqueAngle
{
    static void readR12Dwg(WzDbR12DwgRecord& record, WzDbTextStyleTableRecordImpl& r)
    {
        r.m_style.setObliquingAngle(finiteStyleValue(record, 0.0, u"Obliquing angle"));
    }
};
struct StyleGenerationFlags
{
    static void readR12Dwg(WzDbR12DwgRecord& record, WzDbTextStyleTableRecordImpl& r)
    {
        setTextStyleGenerationFlags(r.m_style, record.filer()->readUInt8());
    }
};
struct StylePriorSize
{
    static void readR12Dwg(WzDbR12DwgRecord& record, WzDbTextStyleTableRecordImpl& r)
    {
        r.m_priorSize = finiteStyleValue(record, 0.2, u"Last height");
    }
};
struct StyleFontFile
{
    static void readR12Dwg(WzDbR12DwgRecord& record, WzDbTextStyleTableRecordImpl& r)
    {
        r.setFileName(nullptr, record.readFixedText(64));
    }
};
struct StyleBigFontFile
{
    static void readR12Dwg(WzDbR12DwgRecord& record, WzDbTextStyleTableRecordImpl& r)
    {
        if (!r.isShapeFile()) r.setBigFontFileName(record.readFixedText(64));
    }
};

// The rows of WzDbTextStyleTableRecord.r12dwg.def as one visit.
#define WZ_ROWS StyleR12DwgRows
#define WZ_ROWS_TABLE "database/symboltables/WzDbTextStyleTableRecord.r12dwg.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

WzResult WzDbTextStyleTableRecord::readR12DwgFields(WzDbR12DwgRecord& record)
{
    wzr12dwg::readR12DwgTable(record, *static_cast<WzDbTextStyleTableRecordImpl*>(WzDbObjectImpl::getImpl(this)),
                              StyleR12DwgRows{});
    return eOk;
}
