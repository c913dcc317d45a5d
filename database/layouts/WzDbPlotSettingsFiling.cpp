// Plot settings through the DWG and DXF filers, and the shade plot values
// older files keep in the round-trip xrecord.

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/layouts/WzDbPlotSettings.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbRoundTripChain.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
WzDbDatabase* plotFilingDatabase(const WzDbFiler* pFiler, const WzDbObject* pObject)
{
    WzDbDatabase* pDb = pFiler->database();
    return pDb ? pDb : pObject->database();
}

constexpr const char16_t* kPlotRoundTripKey = u"ACAD_XREC_ROUNDTRIP";

void setShadePlotDefaults(WzDbPlotSettingsImpl& p)
{
    p.m_shadePlotMode = 0;
    p.m_shadePlotResLevel = 2;
    p.m_shadePlotCustomDpi = 300;
}

// What the plot settings' rows file: the record's members and the device
// name as filed (a file's read registers it instead of storing it).
struct PlotSettingsFiling
{
    PlotSettingsFiling(WzDbPlotSettingsImpl& record, const WzDbPlotSettings* pObject, const WzDbFiler* pFiler)
        : self(record), pSettings(pObject), pDb(plotFilingDatabase(pFiler, pObject)),
          file(pFiler->kind() == WzDbFiler::FileFiler), device(record.m_deviceName)
    {
    }
    WzDbPlotSettingsImpl& self;
    const WzDbPlotSettings* pSettings;
    WzDbDatabase* pDb;
    bool file;
    WzString device;
    // The plot view's name as read, before it is resolved.
    WzString viewName{};
    // Nothing refuses the plot settings' numbers: they are taken as they come.
    static constexpr bool kChecksItsNumbers = true;
    const WzDbObjectImpl* filedObject() const noexcept { return &self; }
};

struct PlotDeviceStep
{
    static void after(WzDbFiler*, PlotSettingsFiling& r)
    {
        if (r.file)
            r.self.trackPlotConfigName(r.device, r.pDb, true);
        else
            r.self.m_deviceName = r.device;
    }
};
struct PlotStyleSheetStep
{
    static void after(WzDbFiler*, PlotSettingsFiling& r)
    {
        if (r.file) r.self.m_styleTracking.setTrackedFileName(r.self.m_styleSheet, r.pDb, true);
    }
};
// The plot view by name: DWG files before 2004 and every DXF; a read
// resolves it in the view table.
struct PlotViewNameStep
{
    template <class F> static void after(F*, PlotSettingsFiling& r) { r.self.resolvePlotViewName(r.pDb, r.viewName); }
    template <class F> static WzString written(F*, const PlotSettingsFiling& r) { return r.pSettings->plotViewName(); }
};
struct PlotShadeDefaultsStep
{
    static void readDwg(WzDbDwgFiler*, PlotSettingsFiling& r) { setShadePlotDefaults(r.self); }
};

// The rows of WzDbPlotSettings.fields.def as visits.
#define WZ_ROWS PlotSettingsFieldRows
#define WZ_ROWS_TABLE "database/layouts/WzDbPlotSettings.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The filing (WzDbFiledClass.h): the rows visit a PlotSettingsFiling,
// which takes the filer's database; a read that fails leaves what it set.
struct PlotSettingsFiledClass
{
    using Impl = WzDbPlotSettingsImpl;
    using Rows = PlotSettingsFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbPlotSettings";
    static constexpr bool kLeavesFailedRead = true;
    // DXF: the shade plot's defaults first; groups no row takes are passed
    // over.
    static constexpr bool kDxfReadsToSubclassEnd = true;
    static void startDxf(WzDbPlotSettingsImpl& r) { setShadePlotDefaults(r); }
    static PlotSettingsFiling filed(WzDbPlotSettingsImpl* p, const WzDbPlotSettings* pSelf, const WzDbFiler* pFiler)
    {
        return PlotSettingsFiling{*p, pSelf, pFiler};
    }
};
} // namespace

const WzRxClass* WzDbPlotSettings::filedStateClass() const
{
    return filedThrough(WzDbObject::filedStateClass(), WzDbObject::desc(), WzDbPlotSettings::desc());
}

WZ_FILED_OBJECT(WzDbPlotSettings, WzDbObject, PlotSettingsFiledClass)

// --- conversions for older versions ------------------------------------------------------------

void WzDbPlotSettingsImpl::takeShadePlotData(const WzResBufPtr& head)
{
    // Each item is checked before it is used: a damaged chain gives what
    // can be read.
    auto afterMarker = [](WzResBufPtr p) {
        while (p && p->typeCode() != 102) p = p->next();
        return p ? p->next() : WzResBufPtr();
    };
    WzResBufPtr at = afterMarker(head);
    if (at && at->typeCode() == 330)
    {
        m_shadePlotId = at->objectId(m_pDatabase);
        at = afterMarker(at);
    }
    if (!at || at->typeCode() != 70) return;
    const WzResBufPtr level = at->next() ? at->next()->next() : WzResBufPtr();
    const WzResBufPtr dpi = level && level->next() ? level->next()->next() : WzResBufPtr();
    m_shadePlotMode = at->int16Value();
    if (level && level->typeCode() == 70) m_shadePlotResLevel = level->int16Value();
    if (dpi && dpi->typeCode() == 70) m_shadePlotCustomDpi = dpi->int16Value();
}

void WzDbPlotSettingsImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    WzDbObjectImpl::restoreAfterLoad(pObject, format, version);
    RoundTripXrecord roundTrip(pObject);
    if (!roundTrip.isOpen()) return;
    takeShadePlotData(roundTrip.chain());
    roundTrip.finish(WzResBufPtr());
}

void WzDbPlotSettingsImpl::decomposeForSave(WzDbObject* pObject, int version)
{
    WzDbDatabase* pDb = pObject->database();
    WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr;
    if (pServices && !pServices->getSAVEROUNDTRIP()) return;
    WzResBufPtr head, tail;
    auto add = [&](const WzResBufPtr& p) {
        if (tail)
            tail->setNextBuffer(p.get());
        else
            head = p;
        tail = p;
    };
    if (since(version, WzDwgVersion::R13) && before(version, WzDwgVersion::R2007) && !m_shadePlotId.isNull())
    {
        add(WzResBuf::newStringBuffer(102, WzString(u"SHADEPLOTID")));
        WzResBufPtr pId = WzResBuf::newBuffer(330);
        pId->setObjectId(m_shadePlotId);
        add(pId);
    }
    if (before(version, WzDwgVersion::R2004) && (m_shadePlotMode != 0 || m_shadePlotResLevel != 2 || m_shadePlotCustomDpi != 300))
    {
        add(WzResBuf::newStringBuffer(102, WzString(u"SHADEPLOT")));
        add(WzResBuf::newInt16Buffer(70, m_shadePlotMode));
        add(WzResBuf::newStringBuffer(102, WzString(u"SHADEPLOTRESLEVEL")));
        add(WzResBuf::newInt16Buffer(70, m_shadePlotResLevel));
        add(WzResBuf::newStringBuffer(102, WzString(u"SHADEPLOTCUSTOMDPI")));
        add(WzResBuf::newInt16Buffer(70, m_shadePlotCustomDpi));
    }
    if (!head) return;
    if (const WzDbXrecordPtr pXrec = getOrCreateXrecord(pObject, WzString(kPlotRoundTripKey), true, 1))
        pXrec->setDataChain(head.get());
}
