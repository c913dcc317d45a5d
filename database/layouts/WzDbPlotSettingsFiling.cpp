// Plot settings through the DWG and DXF filers, and the shade plot values
// older files keep in the round-trip xrecord.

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
WzDbPlotSettingsImpl* plotFiled(const WzDbPlotSettings* p)
{
    return static_cast<WzDbPlotSettingsImpl*>(WzDbObjectImpl::getImpl(p));
}

WzDbDatabase* plotFilingDatabase(const WzDbFiler* pFiler, const WzDbObject* pObject)
{
    WzDbDatabase* pDb = pFiler->database();
    return pDb ? pDb : pObject->database();
}

constexpr const char16_t* kPlotRoundTripKey = u"ACAD_XREC_ROUNDTRIP";
} // namespace

const WzRxClass* WzDbPlotSettings::filedStateClass() const
{
    return filedThrough(WzDbObject::filedStateClass(), WzDbObject::desc(), WzDbPlotSettings::desc());
}

WzResult WzDbPlotSettings::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbObject::readDwgFields(pFiler);
    if (result != eOk) return result;
    WzDbPlotSettingsImpl* p = plotFiled(this);
    const bool file = pFiler->kind() == WzDbFiler::FileFiler;
    const int version = pFiler->fileVersion();
    WzDbDatabase* pDb = plotFilingDatabase(pFiler, this);
    if (!file) p->m_altMediaName = pFiler->readString();
    p->m_pageSetupName = pFiler->readString();
    const WzString device = pFiler->readString();
    if (file)
        p->trackPlotConfigName(device, pDb, true);
    else
        p->m_deviceName = device;
    p->m_plotFlags = pFiler->readInt16();
    p->m_leftMargin = pFiler->readDouble();
    p->m_bottomMargin = pFiler->readDouble();
    p->m_rightMargin = pFiler->readDouble();
    p->m_topMargin = pFiler->readDouble();
    p->m_paperWidth = pFiler->readDouble();
    p->m_paperHeight = pFiler->readDouble();
    p->m_mediaName = pFiler->readString();
    p->m_plotOffset.x = pFiler->readDouble();
    p->m_plotOffset.y = pFiler->readDouble();
    p->m_paperUnits = pFiler->readInt16();
    p->m_rotation = pFiler->readInt16();
    p->m_plotAreaType = pFiler->readInt16();
    p->m_windowMin.x = pFiler->readDouble();
    p->m_windowMin.y = pFiler->readDouble();
    p->m_windowMax.x = pFiler->readDouble();
    p->m_windowMax.y = pFiler->readDouble();
    if (before(version, WzDwgVersion::R2004))
        p->resolvePlotViewName(pDb, pFiler->readString());
    else
        p->m_plotViewId = pFiler->readHardPointerId();
    p->m_customNumerator = pFiler->readDouble();
    p->m_customDenominator = pFiler->readDouble();
    p->m_styleSheet = pFiler->readString();
    if (file) p->m_styleTracking.setTrackedFileName(p->m_styleSheet, pDb, true);
    p->m_standardScaleType = pFiler->readInt16();
    p->m_standardScaleFactor = pFiler->readDouble();
    p->m_imageOrigin.x = pFiler->readDouble();
    p->m_imageOrigin.y = pFiler->readDouble();
    if (since(version, WzDwgVersion::R2004))
    {
        p->m_shadePlotMode = pFiler->readInt16();
        p->m_shadePlotResLevel = pFiler->readInt16();
        p->m_shadePlotCustomDpi = pFiler->readInt16();
    }
    else
    {
        p->m_shadePlotMode = 0;
        p->m_shadePlotResLevel = 2;
        p->m_shadePlotCustomDpi = 300;
    }
    if (since(version, WzDwgVersion::R2007)) p->m_shadePlotId = pFiler->readSoftPointerId();
    return eOk;
}

void WzDbPlotSettings::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    requireReadOpen();
    WzDbObject::writeDwgFields(pFiler);
    const WzDbPlotSettingsImpl* p = plotFiled(this);
    const int version = pFiler->fileVersion();
    if (pFiler->kind() != WzDbFiler::FileFiler) pFiler->writeString(p->m_altMediaName);
    pFiler->writeString(p->m_pageSetupName);
    pFiler->writeString(p->m_deviceName);
    pFiler->writeInt16(p->m_plotFlags);
    pFiler->writeDouble(p->m_leftMargin);
    pFiler->writeDouble(p->m_bottomMargin);
    pFiler->writeDouble(p->m_rightMargin);
    pFiler->writeDouble(p->m_topMargin);
    pFiler->writeDouble(p->m_paperWidth);
    pFiler->writeDouble(p->m_paperHeight);
    pFiler->writeString(p->m_mediaName);
    pFiler->writeDouble(p->m_plotOffset.x);
    pFiler->writeDouble(p->m_plotOffset.y);
    pFiler->writeInt16(p->m_paperUnits);
    pFiler->writeInt16(p->m_rotation);
    pFiler->writeInt16(p->m_plotAreaType);
    pFiler->writeDouble(p->m_windowMin.x);
    pFiler->writeDouble(p->m_windowMin.y);
    pFiler->writeDouble(p->m_windowMax.x);
    pFiler->writeDouble(p->m_windowMax.y);
    if (before(version, WzDwgVersion::R2004))
        pFiler->writeString(plotViewName());
    else
        pFiler->writeHardPointerId(p->m_plotViewId);
    pFiler->writeDouble(p->m_customNumerator);
    pFiler->writeDouble(p->m_customDenominator);
    pFiler->writeString(p->m_styleSheet);
    pFiler->writeInt16(p->m_standardScaleType);
    pFiler->writeDouble(p->m_standardScaleFactor);
    pFiler->writeDouble(p->m_imageOrigin.x);
    pFiler->writeDouble(p->m_imageOrigin.y);
    if (since(version, WzDwgVersion::R2004))
    {
        pFiler->writeInt16(p->m_shadePlotMode);
        pFiler->writeInt16(p->m_shadePlotResLevel);
        pFiler->writeInt16(p->m_shadePlotCustomDpi);
    }
    if (since(version, WzDwgVersion::R2007)) pFiler->writeSoftPointerId(p->m_shadePlotId);
}

WzResult WzDbPlotSettings::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbObject::readDxfFields(pFiler);
    if (result != eOk) return result;
    if (!pFiler->atSubclassData(WzString(u"AcDbPlotSettings"))) return eOk;
    WzDbPlotSettingsImpl* p = plotFiled(this);
    const bool file = pFiler->kind() == WzDbFiler::FileFiler;
    WzDbDatabase* pDb = plotFilingDatabase(pFiler, this);
    p->m_shadePlotMode = 0;
    p->m_shadePlotResLevel = 2;
    p->m_shadePlotCustomDpi = 300;
    while (!pFiler->atEndOfSubclass())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        switch (code)
        {
        case 1: p->m_pageSetupName = pFiler->readStringValue(); break;
        case 2:
        {
            const WzString device = pFiler->readStringValue();
            if (file)
                p->trackPlotConfigName(device, pDb, true);
            else
                p->m_deviceName = device;
            break;
        }
        case 4: p->m_mediaName = pFiler->readStringValue(); break;
        case 6: p->resolvePlotViewName(pDb, pFiler->readStringValue()); break;
        case 7:
            p->m_styleSheet = pFiler->readStringValue();
            if (file) p->m_styleTracking.setTrackedFileName(p->m_styleSheet, pDb, true);
            break;
        case 40: p->m_leftMargin = pFiler->readDouble(); break;
        case 41: p->m_bottomMargin = pFiler->readDouble(); break;
        case 42: p->m_rightMargin = pFiler->readDouble(); break;
        case 43: p->m_topMargin = pFiler->readDouble(); break;
        case 44: p->m_paperWidth = pFiler->readDouble(); break;
        case 45: p->m_paperHeight = pFiler->readDouble(); break;
        case 46: p->m_plotOffset.x = pFiler->readDouble(); break;
        case 47: p->m_plotOffset.y = pFiler->readDouble(); break;
        case 48: p->m_windowMin.x = pFiler->readDouble(); break;
        case 49: p->m_windowMin.y = pFiler->readDouble(); break;
        case 140: p->m_windowMax.x = pFiler->readDouble(); break;
        case 141: p->m_windowMax.y = pFiler->readDouble(); break;
        case 142: p->m_customNumerator = pFiler->readDouble(); break;
        case 143: p->m_customDenominator = pFiler->readDouble(); break;
        case 147: p->m_standardScaleFactor = pFiler->readDouble(); break;
        case 148: p->m_imageOrigin.x = pFiler->readDouble(); break;
        case 149: p->m_imageOrigin.y = pFiler->readDouble(); break;
        case 70: p->m_plotFlags = pFiler->readInt16(); break;
        case 72: p->m_paperUnits = pFiler->readInt16(); break;
        case 73: p->m_rotation = pFiler->readInt16(); break;
        case 74: p->m_plotAreaType = pFiler->readInt16(); break;
        case 75: p->m_standardScaleType = pFiler->readInt16(); break;
        case 76: p->m_shadePlotMode = pFiler->readInt16(); break;
        case 77: p->m_shadePlotResLevel = pFiler->readInt16(); break;
        case 78: p->m_shadePlotCustomDpi = pFiler->readInt16(); break;
        case 333: p->m_shadePlotId = pFiler->readObjectId(); break;
        default: break;
        }
    }
    return eOk;
}

void WzDbPlotSettings::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    requireReadOpen();
    WzDbObject::writeDxfFields(pFiler);
    const WzDbPlotSettingsImpl* p = plotFiled(this);
    const int version = pFiler->fileVersion();
    pFiler->writeSubclassMarker(WzString(u"AcDbPlotSettings"));
    pFiler->writeString(1, p->m_pageSetupName);
    pFiler->writeString(2, p->m_deviceName);
    pFiler->writeString(4, p->m_mediaName);
    pFiler->writeString(6, plotViewName());
    pFiler->writeDouble(40, p->m_leftMargin);
    pFiler->writeDouble(41, p->m_bottomMargin);
    pFiler->writeDouble(42, p->m_rightMargin);
    pFiler->writeDouble(43, p->m_topMargin);
    pFiler->writeDouble(44, p->m_paperWidth);
    pFiler->writeDouble(45, p->m_paperHeight);
    pFiler->writeDouble(46, p->m_plotOffset.x);
    pFiler->writeDouble(47, p->m_plotOffset.y);
    pFiler->writeDouble(48, p->m_windowMin.x);
    pFiler->writeDouble(49, p->m_windowMin.y);
    pFiler->writeDouble(140, p->m_windowMax.x);
    pFiler->writeDouble(141, p->m_windowMax.y);
    pFiler->writeDouble(142, p->m_customNumerator);
    pFiler->writeDouble(143, p->m_customDenominator);
    pFiler->writeInt16(70, p->m_plotFlags);
    pFiler->writeInt16(72, p->m_paperUnits);
    pFiler->writeInt16(73, p->m_rotation);
    pFiler->writeInt16(74, p->m_plotAreaType);
    pFiler->writeString(7, p->m_styleSheet);
    pFiler->writeInt16(75, p->m_standardScaleType);
    if (since(version, WzDwgVersion::R2004))
    {
        pFiler->writeInt16(76, p->m_shadePlotMode);
        pFiler->writeInt16(77, p->m_shadePlotResLevel);
        pFiler->writeInt16(78, p->m_shadePlotCustomDpi);
    }
    pFiler->writeDouble(147, p->m_standardScaleFactor);
    pFiler->writeDouble(148, p->m_imageOrigin.x);
    pFiler->writeDouble(149, p->m_imageOrigin.y);
    if (since(version, WzDwgVersion::R2007) && !p->m_shadePlotId.isNull()) pFiler->writeObjectId(333, p->m_shadePlotId);
}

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
