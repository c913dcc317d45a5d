// Feeds arbitrary bytes to the readers of the table style, the cell style
// map, the multileader style, the visual style, the detail and section view
// styles, the geographic data, the three render settings classes, the motion
// path and the curve and point paths: as DWG
// record data of any
// version code, file or copy filer; as DXF groups (the cell style blocks'
// texts among them); and as round-trip chains and a cell style map that the
// load-time steps of the three styles take back. What was read is written
// back in both forms, queried and audited, then taken through the save-time
// conversion for the version and loaded again.
//
// Layout of an input: one byte choosing the version code (16 to 33), one
// byte choosing the record (low two bits, bit 0x20 for 4 and bit 0x80 for 8:
// 0 table style, 1 cell style map, 2 multileader style, 4 detail view style,
// 5 section view style, 6 geographic data, 8 render settings, 9 mental ray
// and 10 rapid RT render settings, 12 motion path, 13 curve path and 14
// point path, any other visual style), the form (bits
// 2 and 3: 0 DWG, 1
// DXF, 2 load-time records) and the filer (bit 0x10: copy, else file); then
// the bytes. A DXF group is three bytes: its code from a table (or any code
// below 1100), then its value.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzDwgStream.h"
#include "fuzz/FuzzGroupValues.h"
#include "database/audit/WzAuditInfo.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/misc/WzDbCellStyleMap.h"
#include "database/objects/WzDbDetailViewStyle.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbGeoData.h"
#include "database/objects/WzDbSectionViewStyle.h"
#include "database/objects/WzDbXrecord.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/registry/WzDwgModule.h"
#include "database/scene/WzDbMLeaderStyle.h"
#include "database/scene/WzDbMLeaderStyleImpl.h"
#include "database/scene/WzDbCurvePath.h"
#include "database/scene/WzDbMentalRayRenderSettings.h"
#include "database/scene/WzDbMotionPath.h"
#include "database/scene/WzDbPointPath.h"
#include "database/scene/WzDbRapidRTRenderSettings.h"
#include "database/scene/WzDbTableStyle.h"
#include "database/scene/WzDbTableStyleImpl.h"
#include "database/scene/WzDbVisualStyle.h"
#include "database/scene/WzDbVisualStyleImpl.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/values/WzResBuf.h"

namespace
{
WzStaticRxObject<RxSystemServicesImpl>* g_pSceneSystem = nullptr;
WzDbDatabase* g_pSceneDb = nullptr;

const int kSceneCodes[] = {1,   2,   3,   7,   40,  41,  42,  62,  63,  64,  69,  70,  71,  90,  91,  92,
                           93,  94,  95,  102, 140, 144, 170, 171, 174, 176, 177, 179, 274, 279, 280, 281,
                           283, 284, 289, 290, 291, 298, 300, 301, 302, 309, 330, 340, 360, 420, 421, 430};
const char16_t* const kSceneTexts[] = {u"CELLSTYLE",
                                       u"TABLEFORMAT_BEGIN",
                                       u"TABLEFORMAT_END",
                                       u"CONTENTFORMAT",
                                       u"CONTENTFORMAT_BEGIN",
                                       u"MARGIN",
                                       u"CELLMARGIN_BEGIN",
                                       u"GRIDFORMAT",
                                       u"GRIDFORMAT_BEGIN",
                                       u"CELLSTYLE_BEGIN",
                                       u"_TITLE",
                                       u"Standard",
                                       u"ACAD_ROUNDTRIP_PRE2007_TABLESTYLE",
                                       u"ACAD_ROUNDTRIP_2008_TABLESTYLE_CELLSTYLEMAP",
                                       u"ACAD_ROUNDTRIP_2010_MLEADER_STYLE",
                                       u"ACAD_ROUNDTRIP_2012_MLEADER_STYLE",
                                       u"RTVSPropertyOp99999999999",
                                       u"RTVSPost2010Prop28",
                                       u"ColorIndex",
                                       u""};

// Groups from the bytes: at most one per three bytes, so their number is
// bounded by the input. Codes that end an object's data are left out.
WzResBufPtr sceneGroups(const std::uint8_t* p, std::size_t n)
{
    WzResBufPtr head, tail;
    for (std::size_t at = 0; at + 2 < n; at += 3)
    {
        const int code = p[at] < 200 ? kSceneCodes[p[at] % (sizeof kSceneCodes / sizeof kSceneCodes[0])]
                                     : (p[at] | p[at + 1] << 8) % 1100;
        if (code == 0 || code == 100 || code == 101 || code == 1001) continue;
        const std::uint8_t v = p[at + 2];
        WzResBufPtr item = WzResBuf::newBuffer(code);
        const int kind = dxfValueTypeOfGroupCode(code);
        if (isFuzzTextKind(kind))
            item->setStringValue(WzString(kSceneTexts[v % (sizeof kSceneTexts / sizeof kSceneTexts[0])]));
        else if (kind == 5)
            // Small numbers too: flags, counts and switches of these records.
            item->setInt16Value(std::int16_t(v % 2 ? v * 257 : v % 9));
        else
            setFuzzGroupValue(item.get(), v);
        if (tail)
            tail->setNextBuffer(item.get());
        else
            head = item;
        tail = item;
    }
    return head;
}

WzDbObjectPtr sceneNew(int record)
{
    switch (record)
    {
    case 0: return WzDbObjectPtr(WzDbTableStyle::createObject());
    case 1: return WzDbObjectPtr(WzDbCellStyleMap::createObject());
    case 2: return WzDbObjectPtr(WzDbMLeaderStyle::createObject());
    case 4: return WzDbObjectPtr(WzDbDetailViewStyle::createObject());
    case 5: return WzDbObjectPtr(WzDbSectionViewStyle::createObject());
    case 6: return WzDbObjectPtr(WzDbGeoData::createObject());
    case 8: return WzDbObjectPtr(WzDbRenderSettings::createObject());
    case 9: return WzDbObjectPtr(WzDbMentalRayRenderSettings::createObject());
    case 10: return WzDbObjectPtr(WzDbRapidRTRenderSettings::createObject());
    case 12: return WzDbObjectPtr(WzDbMotionPath::createObject());
    case 13: return WzDbObjectPtr(WzDbCurvePath::createObject());
    case 14: return WzDbObjectPtr(WzDbPointPath::createObject());
    default: return WzDbObjectPtr(WzDbVisualStyle::createObject());
    }
}

const char16_t* sceneMarker(int record)
{
    switch (record)
    {
    case 0: return u"AcDbTableStyle";
    case 1: return u"AcDbCellStyleMap";
    case 2: return u"AcDbMLeaderStyle";
    case 4: return u"AcDbDetailViewStyle";
    case 5: return u"AcDbSectionViewStyle";
    case 6: return u"AcDbGeoData";
    case 8:
    case 9:
    case 10: return u"AcDbRenderSettings";
    case 12: return u"AcDbMotionPath";
    case 13: return u"AcDbCurvePath";
    case 14: return u"AcDbPointPath";
    default: return u"AcDbVisualStyle";
    }
}

// What was read is queried, written in both forms, read back through the
// copy filer and audited.
void sceneUse(WzDbObject* p, int record, int version)
{
    if (auto* pTable = dynamic_cast<WzDbTableStyle*>(p))
    {
        for (const std::uint32_t row : {1u, 2u, 4u, 8u})
        {
            pTable->textHeight(row);
            pTable->gridLineWeight(16, row);
        }
        pTable->cellTextHeight(WzString(u"_DATA"));
        pTable->cellMargin(32, WzString(u"Table"));
    }
    for (const int v : {version, 33})
    {
        WzUInt8Array copy;
        FuzzDwgStream w;
        w.m_kind = WzDbFiler::CopyFiler;
        w.m_version = v;
        w.m_pDb = g_pSceneDb;
        w.openWrite(copy);
        p->writeDwgFields(&w);
        w.closeWrite();
        FuzzDwgStream r;
        r.m_kind = WzDbFiler::CopyFiler;
        r.m_version = v;
        r.m_pDb = g_pSceneDb;
        r.openRead(copy);
        const WzDbObjectPtr pBack = sceneNew(record);
        pBack->readDwgFields(&r);
    }
    WzDxfGroupFiler d;
    d.setKind(WzDbFiler::CopyFiler);
    d.setFileVersion(version);
    d.setDatabase(g_pSceneDb);
    try
    {
        p->writeDxfFields(&d);
    }
    catch (const WzError&)
    {
        // A map without its three standard entries refuses to be written.
    }
    WzAuditInfo audit;
    audit.setFixErrors(true);
    if (!p->objectId().isNull()) WzDbObjectImpl::getImpl(p)->audit(p, &audit);
}

void sceneReadRecord(const std::uint8_t* data, std::size_t size, int record, int version, bool copy)
{
    WzUInt8Array bytes;
    for (std::size_t i = 0; i < size; ++i) bytes.append(data[i]);
    FuzzDwgStream s;
    s.m_version = version;
    s.m_maintenance = size > 0 ? data[0] % 30 : 0;
    s.m_kind = copy ? WzDbFiler::CopyFiler : WzDbFiler::FileFiler;
    s.m_pDb = g_pSceneDb;
    s.openRead(bytes);
    const WzDbObjectPtr p = sceneNew(record);
    if (p->readDwgFields(&s) == eOk) sceneUse(p.get(), record, version);
}

void sceneReadGroups(const std::uint8_t* data, std::size_t size, int record, int version, bool copy)
{
    WzDxfGroupFiler f;
    f.setKind(copy ? WzDbFiler::CopyFiler : WzDbFiler::FileFiler);
    f.setFileVersion(version);
    f.setDatabase(g_pSceneDb);
    f.append(WzResBuf::newStringBuffer(100, WzString(sceneMarker(record))));
    for (WzResBufPtr g = sceneGroups(data, size); g; g = g->next()) f.append(g);
    f.append(WzResBuf::newStringBuffer(0, WzString(u"ENDOBJ")));
    f.rewind();
    const WzDbObjectPtr p = sceneNew(record);
    if (p->readDxfFields(&f) == eOk) sceneUse(p.get(), record, version);
}

// What was read goes through the save-time conversion for the version and
// back through the load-time one (a style that erased itself stops there).
void sceneSaveAndLoad(WzDbObject* p, int format, int version)
{
    WzDbObjectImpl* pImpl = WzDbObjectImpl::getImpl(p);
    if (auto* pTable = dynamic_cast<WzDbTableStyleImpl*>(pImpl))
        pTable->decomposeForSave(p, format, version);
    else if (auto* pVisual = dynamic_cast<WzDbVisualStyleImpl*>(pImpl))
        pVisual->decomposeForSave(p, format, version);
    else if (auto* pLeader = dynamic_cast<WzDbMLeaderStyleImpl*>(pImpl))
        pLeader->writeRoundTripData(p, format, version);
    if (p->objectId().isErased()) return;
    g_pSceneDb->impl()->writeRecomposeData();
    pImpl->restoreAfterLoad(p, format, version);
    g_pSceneDb->impl()->m_recomposeIds.setLogicalLength(0);
}

// A resident style of the record's class (a map: a table style) with a
// round-trip xrecord holding the groups up to the first 0 0 byte pair, a
// cell style map read from the rest as DXF groups, the style listed for
// recomposing when the first byte is odd; then the load-time step.
void sceneRestore(const std::uint8_t* data, std::size_t size, int record, int version, bool dxf)
{
    const int styleRecord = record == 1 ? 0 : record;
    const WzDbObjectPtr p = sceneNew(styleRecord);
    const WzDbDictionaryPtr pNamed =
        checkedCast<WzDbDictionary>(g_pSceneDb->namedObjectsDictionaryId().open(WzDb::kForWrite).get());
    pNamed->setAt(WzString(u"FUZZSTYLE"), p.get());
    std::size_t split = 0;
    while (split + 1 < size && !(data[split] == 0 && data[split + 1] == 0)) split += 3;
    if (split > size) split = size;
    p->ensureExtensionDictionary();
    {
        const WzDbDictionaryPtr pExt = checkedCast<WzDbDictionary>(p->extensionDictionary().open(WzDb::kForWrite).get());
        const WzDbXrecordPtr pRoundTrip = WzDbXrecord::createObject();
        pExt->setAt(WzString(u"ACAD_XREC_ROUNDTRIP"), pRoundTrip.get());
        const WzResBufPtr chain = sceneGroups(data, split);
        pRoundTrip->setDataChain(chain.get());
        if (styleRecord == 0 && split + 2 < size)
        {
            WzDxfGroupFiler f;
            f.setDatabase(g_pSceneDb);
            f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbCellStyleMap")));
            for (WzResBufPtr g = sceneGroups(data + split + 2, size - split - 2); g; g = g->next()) f.append(g);
            f.append(WzResBuf::newStringBuffer(0, WzString(u"ENDOBJ")));
            f.rewind();
            const WzDbCellStyleMapPtr pMap = WzDbCellStyleMap::createObject();
            try
            {
                pMap->readDxfFields(&f);
            }
            catch (const WzError&)
            {
                // Whatever was read before the refusal is the map.
            }
            pExt->setAt(WzString(u"ACAD_ROUNDTRIP_2008_TABLESTYLE_CELLSTYLEMAP"), pMap.get());
        }
    }
    if (size > 0 && (data[0] & 1))
    {
        const WzDbXrecordPtr pList = WzDbXrecord::createObject();
        pNamed->setAt(WzString(u"ACDB_RECOMPOSE_DATA"), pList.get());
        WzResBufPtr pHead = WzResBuf::newInt32Buffer(90, 1);
        WzResBufPtr pId = WzResBuf::newBuffer(330);
        pId->setObjectId(p->objectId());
        pHead->setNextBuffer(pId.get());
        pList->setDataChain(pHead.get());
    }
    try
    {
        WzDbObjectImpl::getImpl(p.get())->restoreAfterLoad(p.get(), dxf ? 1 : 0, version);
        sceneUse(p.get(), styleRecord, version);
        sceneSaveAndLoad(p.get(), dxf ? 1 : 0, version);
    }
    catch (const WzError&)
    {
        // Refused data is an answer; the entries still go below.
    }
    pNamed->removeByKey(WzString(u"FUZZSTYLE"));
    pNamed->removeByKey(WzString(u"ACDB_RECOMPOSE_DATA"));
    p->erase();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WzHostAppHooks hooks = hostAppHooks();
    wzDbSetHostAppHooks(hooks);
    setHostAppHooks(hooks);
    g_pSceneSystem = new WzStaticRxObject<RxSystemServicesImpl>();
    engineInitialize(g_pSceneSystem);
    WzDbDatabasePtr pDb = WzDbDatabase::createObject();
    pDb->createDefaultObjects(0);
    g_pSceneDb = pDb.detach();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const int version = 16 + data[0] % 18;
    const int record = (data[1] & 0x3) | ((data[1] >> 3) & 0x4) | ((data[1] >> 4) & 0x8);
    const bool copy = (data[1] & 0x10) != 0;
    try
    {
        switch ((data[1] >> 2) & 0x3)
        {
        case 0: sceneReadRecord(data + 2, size - 2, record, version, copy); break;
        case 1: sceneReadGroups(data + 2, size - 2, record, version, copy); break;
        default: sceneRestore(data + 2, size - 2, record, version, copy); break;
        }
    }
    catch (const WzError&)
    {
        // A refused record is an answer.
    }
    return 0;
}
