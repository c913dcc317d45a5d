// Feeds arbitrary bytes as the DWG record of a plot settings object, a
// layout or a viewport entity (from its common data on) for every version
// code, then uses what was read: getters, the paper outline and bounds, the
// viewport lists, scales, and a write and read back through the copy filer.
// A fourth choice builds a result-buffer chain from the bytes and hands it
// to the load-time conversions of older files' data (the R12 view data, the
// round-trip sections of viewports, the shade plot values of plot settings).
//
// Layout of an input: one byte choosing the version code (19 to 33), one
// byte choosing the kind (low two bits: 0 plot settings, 1 layout,
// 2 viewport, 3 chain) and the filer (bit 0x10: copy, else file), then the
// record's bytes. A chain item is one byte choosing its group code from a
// table, then its value (strings from a table of section names).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzDwgStream.h"
#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbViewport.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "geometry/base/WzGeExtents3d.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
// The drawing of the input being read.
WzDbDatabase* g_pLayoutDb = nullptr;

WzDbObjectPtr newLayoutRecordObject(int which)
{
    switch (which)
    {
    case 0: return WzDbPlotSettings::createObject().get();
    case 1: return WzDbLayout::createObject().get();
    default: return WzDbViewport::createObject().get();
    }
}

void requireFiniteOrNot(double v)
{
    // Values are kept as read; using them must not trap.
    (void)std::isfinite(v);
}

void useLayoutObject(WzDbObject* pObject)
{
    if (auto* pSettings = dynamic_cast<WzDbPlotSettings*>(pObject))
    {
        pSettings->plotDeviceName();
        pSettings->plotViewName();
        pSettings->shadePlotIsWireframe();
        pSettings->plotTransparency();
    }
    if (auto* pLayout = dynamic_cast<WzDbLayout*>(pObject))
    {
        WzGePoint2d paper[4], printable[4];
        pLayout->paperOutline(paper, printable);
        WzGeExtents3d box;
        pLayout->bounds(box);
        pLayout->viewportIds();
        pLayout->overallViewportId();
        pLayout->isModelSpaceLayout();
        pLayout->annotationAllVisible();
    }
    if (auto* pViewport = dynamic_cast<WzDbViewport*>(pObject))
    {
        requireFiniteOrNot(pViewport->customScale());
        pViewport->standardScale();
        pViewport->number();
        pViewport->isOn();
        viewportStatusInLayout(pViewport);
        pViewport->nonPlanFlags();
        WzGeExtents3d box;
        pViewport->getGeomExtents(box);
        WzDbObjectIdArray layers;
        pViewport->getFrozenLayerList(layers);
    }
}

const char16_t* const kChainTexts[] = {u"MVIEW", u"{", u"}", u"UCS", u"VIEW", u"NONRECTVIEWCLIP",
                                       u"NEWVIEWCONTROL", u"SHADEPLOT", u"BACKGROUND", u"VISUALSTYLE",
                                       u"GRIDDISPLAY", u"GRIDMAJOR", u"DEFAULTLIGHTING", u"DEFAULTLIGHTINGTYPE",
                                       u"BRIGHTNESS", u"CONTRAST", u"SUNID", u"SHADEPLOTID", u"ACAD", u"0"};
const int kChainCodes[] = {102, 70, 74, 71, 10, 146, 340, 341, 79, 281, 330, 280, 141, 142, 360,
                           1000, 1001, 1002, 1003, 1010, 1040, 1070, 40, 90};

// A chain from the bytes: at most one item per two bytes, so its length is
// bounded by the input.
WzResBufPtr chainFromBytes(const std::uint8_t* p, std::size_t n)
{
    WzResBufPtr head, tail;
    std::size_t at = 0;
    while (at + 1 < n)
    {
        const int code = kChainCodes[p[at] % (sizeof kChainCodes / sizeof kChainCodes[0])];
        const std::uint8_t v = p[at + 1];
        at += 2;
        WzResBufPtr item;
        switch (dxfValueTypeOfGroupCode(code))
        {
        case 1:
        case 2:
        case 11:
            item = WzResBuf::newStringBuffer(code, WzString(kChainTexts[v % (sizeof kChainTexts / sizeof kChainTexts[0])]));
            break;
        case 7:
        case 8: item = WzResBuf::newDoubleBuffer(code, (double(v) - 100.0) / 7.0); break;
        case 9: item = WzResBuf::newPointBuffer(code, v, -double(v), 0.5); break;
        case 4:
            item = WzResBuf::newBuffer(code);
            item->setInt8Value(std::int8_t(v));
            break;
        case 5: item = WzResBuf::newInt16Buffer(code, std::int16_t(v - 128)); break;
        case 6: item = WzResBuf::newInt32Buffer(code, std::int32_t(v) * 977); break;
        default:
            item = WzResBuf::newBuffer(code);
            item->setObjectId(g_pLayoutDb->getObjectId(false, WzDbHandle(1 + v % 16)));
            break;
        }
        if (tail)
            tail->setNextBuffer(item.get());
        else
            head = item;
        tail = item;
    }
    return head;
}

void convertChain(const std::uint8_t* p, std::size_t n)
{
    const WzDbViewportPtr pViewport = WzDbViewport::createObject();
    g_pLayoutDb->addObject(pViewport.get());
    auto* pImpl = static_cast<WzDbViewportImpl*>(WzDbObjectImpl::getImpl(pViewport.get()));
    // Failures are answers: a malformed chain is cut, never a crash.
    try
    {
        pImpl->takeMviewData(pViewport.get(), chainFromBytes(p, n));
    }
    catch (const WzError&)
    {
    }
    try
    {
        pImpl->takeMviewData(pViewport.get(), chainFromBytes(p, n), true, (n & 1) != 0);
        pImpl->buildMviewXData((n & 2) != 0);
    }
    catch (const WzError&)
    {
    }
    try
    {
        pImpl->takeRoundTripSections(pViewport.get(), chainFromBytes(p, n));
    }
    catch (const WzError&)
    {
    }
    const WzDbPlotSettingsPtr pSettings = WzDbPlotSettings::createObject();
    auto* pSettingsImpl = static_cast<WzDbPlotSettingsImpl*>(WzDbObjectImpl::getImpl(pSettings.get()));
    try
    {
        pSettingsImpl->takeShadePlotData(chainFromBytes(p, n));
    }
    catch (const WzError&)
    {
    }
    pViewport->erase();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WzDbObject::rxInit();
    WzDbDatabase::rxInit();
    WzResBuf::rxInit();
    for (WzDbClass::Id id : {WzDbClass::AcDbEntity, WzDbClass::AcDbDictionary, WzDbClass::AcDbPlotSettings,
                             WzDbClass::AcDbLayout, WzDbClass::AcDbViewport})
        wzDbRegisterClass(id);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const FuzzInputDatabase drawing(g_pLayoutDb);
    const int which = data[1] & 0x3;
    if (which == 3)
    {
        convertChain(data + 2, size - 2);
        return 0;
    }
    WzUInt8Array record;
    record.setLogicalLength(WzUInt8Array::size_type(size - 2));
    for (std::size_t i = 2; i < size; ++i) record[WzUInt8Array::size_type(i - 2)] = data[i];

    FuzzDwgStream s;
    s.m_version = 19 + data[0] % 15;
    s.m_kind = (data[1] & 0x10) ? WzDbFiler::CopyFiler : WzDbFiler::FileFiler;
    s.m_pDb = g_pLayoutDb;
    s.openRead(record);

    WzDbObjectPtr pObject = newLayoutRecordObject(which);
    g_pLayoutDb->addObject(pObject.get());
    try
    {
        if (pObject->readDwgFields(&s) == eOk && !pObject->isErased())
        {
            useLayoutObject(pObject.get());
            WzUInt8Array copy;
            FuzzDwgStream w;
            w.m_kind = WzDbFiler::CopyFiler;
            w.m_version = s.m_version;
            w.m_pDb = g_pLayoutDb;
            w.openWrite(copy);
            pObject->writeDwgFields(&w);
            w.closeWrite();
            FuzzDwgStream r;
            r.m_kind = WzDbFiler::CopyFiler;
            r.m_version = s.m_version;
            r.m_pDb = g_pLayoutDb;
            r.openRead(copy);
            WzDbObjectPtr pBack = newLayoutRecordObject(which);
            g_pLayoutDb->addObject(pBack.get());
            pBack->readDwgFields(&r);
            pBack->erase();
        }
    }
    catch (const WzError&)
    {
    }
    s.closeWrite();
    if (!pObject->objectId().isNull()) pObject->erase();
    return 0;
}
