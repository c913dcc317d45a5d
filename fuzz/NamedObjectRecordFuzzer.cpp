// Feeds arbitrary bytes as the small records of the named-objects dictionary:
// the dictionary with a default, the placeholder, the dictionary variable,
// the field list, the VBA project, the raster and wipeout variables, the
// group and the index, the VL object, the link-table record, the proxy
// entity data and the base of the view styles, as DWG record data of any version code and filer kind
// (older versions give the dictionary with a default its own class's form)
// or as DXF groups. What was read is queried, written back in DWG at several
// versions and kinds and read again, written in DXF and audited. Layout of an
// input: one byte choosing the version code (16 to 33; its top bit picks the
// index over the group for record 7, the VL object over the raster variables
// for record 5, the link-table record over the wipeout variables for record
// 6, the proxy entity data over the field list for record 3 and the view
// style base over the VBA project for record 4), one byte choosing the record (low three
// bits), the filer kind (next three bits) and DXF groups (bit 7), then the
// bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzDwgStream.h"
#include "fuzz/FuzzGroupValues.h"
#include "database/audit/WzAuditInfo.h"
#include "database/blockref/WzDbIndex.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbDictionaryVar.h"
#include "database/objects/WzDbDictionaryWithDefault.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbFieldList.h"
#include "database/objects/WzDbGroup.h"
#include "database/objects/WzDbModelDocViewStyle.h"
#include "database/objects/WzDbRasterVariables.h"
#include "database/objects/WzDbVbaProject.h"
#include "database/objects/WzDbWipeoutVariables.h"
#include "database/objects/WzVLObject.h"
#include "database/objects/CAseDLPNTableRecord.h"
#include "database/proxies/WzDbProxyEntityData.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
WzDbDatabase* g_pNamedDb = nullptr;

const WzDbFiler::Kind kNamedKinds[] = {WzDbFiler::FileFiler,  WzDbFiler::CopyFiler,      WzDbFiler::UndoFiler,
                                       WzDbFiler::PageFiler,  WzDbFiler::DeepCloneFiler, WzDbFiler::PurgeFiler,
                                       WzDbFiler::IdTranslationFiler, WzDbFiler::WblockCloneFiler};

const WzDbClass::Id kNamedClasses[] = {WzDbClass::AcDbDictionary,      WzDbClass::AcDbDictionaryWithDefault,
                                       WzDbClass::AcDbPlaceHolder,     WzDbClass::AcDbDictionaryVar,
                                       WzDbClass::AcDbFieldList,       WzDbClass::AcDbVbaProject,
                                       WzDbClass::AcDbRasterVariables, WzDbClass::AcDbWipeoutVariables,
                                       WzDbClass::AcDbGroup,           WzDbClass::AcDbIndex,
                                       WzDbClass::vlo_VL,              WzDbClass::CAseDLPNTableRecord,
                                       WzDbClass::AcDbProxyEntityData, WzDbClass::AcDbModelDocViewStyle};

const char16_t* const kNamedMarkers[] = {u"AcDbDictionary",      u"AcDbPlaceHolder",     u"DictionaryVariables",
                                         u"AcDbIdSet",           u"AcDbVbaProject",      u"AcDbRasterVariables",
                                         u"AcDbWipeoutVariables", u"AcDbGroup",          u"AcDbIndex",
                                         u"vlo_VL",              u"AcDbObject",          u"AcDbProxyEntityData",
                                         u"AcDbModelDocViewStyle"};
constexpr int kNamedRecords = 13;

// The view styles' common base, which no built class derives from yet.
class FuzzViewStyle : public WzDbModelDocViewStyle
{
public:
    explicit FuzzViewStyle(WzDbModelDocViewStyleImpl* p) noexcept : WzDbModelDocViewStyle(p) {}
};

// The version byte's top bit picks a second record for five of the record
// numbers: the index for the group (7), the VL object for the raster
// variables (5), the link-table record for the wipeout variables (6), the
// proxy entity data for the field list (3) and the view style base for the
// VBA project (4).
int namedRecordOf(std::uint8_t versionByte, std::uint8_t recordByte)
{
    const int record = recordByte & 7;
    if (!(versionByte & 0x80)) return record;
    switch (record)
    {
    case 7: return 8;
    case 5: return 9;
    case 6: return 10;
    case 3: return 11;
    case 4: return 12;
    default: return record;
    }
}

WzDbObjectPtr makeNamedRecord(int record)
{
    switch (record)
    {
    case 0: return WzDbObjectPtr(WzDbDictionaryWithDefault::createObject().get());
    case 7: return WzDbObjectPtr(WzDbGroup::createObject().get());
    case 8: return WzDbObjectPtr(WzDbIndex::createObject().get());
    case 9: return WzDbObjectPtr(WzVLObject::createObject().get());
    case 10: return WzDbObjectPtr(CAseDLPNTableRecord::createObject().get());
    case 11: return WzDbObjectPtr(WzDbProxyEntityData::createObject().get());
    case 12: return WzDbObjectPtr(wzCreateObjectWithImpl<FuzzViewStyle, WzDbModelDocViewStyleImpl>().get());
    case 1: return WzDbObjectPtr(WzDbPlaceHolder::createObject().get());
    case 2: return WzDbObjectPtr(WzDbDictionaryVar::createObject().get());
    case 3: return WzDbObjectPtr(WzDbFieldList::createObject().get());
    case 4: return WzDbObjectPtr(WzDbVbaProject::createObject().get());
    case 5: return WzDbObjectPtr(WzDbRasterVariables::createObject().get());
    default: return WzDbObjectPtr(WzDbWipeoutVariables::createObject().get());
    }
}

// DXF groups of an input: each three bytes a group code from a list of the
// records' codes (or any code below 1100) and a small value.
void appendNamedGroups(WzDxfGroupFiler& f, const std::uint8_t* data, std::size_t size)
{
    static const int kCodes[] = {1, 3, 40, 70, 71, 72, 90, 100, 280, 281, 300, 310, 330, 340, 350, 360};
    for (std::size_t i = 0; i + 2 < size; i += 3)
    {
        const int pick = data[i];
        const int code = pick < 224 ? kCodes[pick % (sizeof(kCodes) / sizeof(kCodes[0]))]
                                    : (data[i] | data[i + 1] << 8) % 1100;
        if (code == 0 || code == 101 || code == 1001) continue;
        WzResBufPtr p = WzResBuf::newBuffer(code);
        const std::uint8_t v = data[i + 2];
        if (isFuzzTextKind(dxfValueTypeOfGroupCode(code)))
        {
            // Keys and values: short texts, numbers at the edges among them,
            // and the subclass markers when group 100 is picked.
            static const char16_t* const kTexts[] = {u"Normal", u"NORMAL", u"1.5;-2", u"1e400", u"-12abc", u"*A3", u"", u"1e-400;7"};
            if (code == 100)
                p->setStringValue(WzString(kNamedMarkers[v % kNamedRecords]));
            else if (v < 160)
                p->setStringValue(WzString(kTexts[v % 8]));
            else
                p->setStringValue(WzString(std::u16string(v % 48, char16_t(u'0' + v % 10)).c_str()));
        }
        else
        {
            setFuzzGroupValue(p.get(), v);
        }
        f.append(p);
    }
}

// The record's own queries: each answers or throws a WzError.
void queryNamedRecord(WzDbObject* pObject)
{
    try
    {
        if (auto* pDict = dynamic_cast<WzDbDictionaryWithDefault*>(pObject))
        {
            pDict->getAt(WzString(u"normal"));
            pDict->nameAt(pDict->defaultId());
            for (int kind : {0, 1})
                for (WzDbDictionaryIteratorPtr it = pDict->newIterator(kind); !it->done(); it->next()) it->name();
        }
        else if (auto* pVar = dynamic_cast<WzDbDictionaryVar*>(pObject))
        {
            int n = 0;
            bool b = false;
            double x = 0.0, y = 0.0;
            pVar->valueAsInt(n);
            pVar->valueAsBool(b);
            pVar->valueAsDouble(x);
            pVar->valueAsPoint2d(x, y);
        }
        else if (auto* pList = dynamic_cast<WzDbFieldList*>(pObject))
        {
            for (std::uint32_t i = 0; i < pList->count(); ++i) pList->idAt(i);
        }
        else if (auto* pRaster = dynamic_cast<WzDbRasterVariables*>(pObject))
        {
            pRaster->imageFrame();
            pRaster->imageUnits();
        }
        else if (auto* pWipeout = dynamic_cast<WzDbWipeoutVariables*>(pObject))
        {
            pWipeout->displayFrame();
        }
        else if (auto* pGroup = dynamic_cast<WzDbGroup*>(pObject))
        {
            const WzDbObjectIdArray ids = pGroup->allEntityIds();
            if (ids.length() != pGroup->numEntityIds()) std::abort();
            for (const WzDbObjectId& id : ids)
                if (!pGroup->hasMember(id)) std::abort();
            pGroup->isAnonymous();
            pGroup->description();
            pGroup->groupName();
        }
        else if (auto* pStyle = dynamic_cast<WzDbModelDocViewStyle*>(pObject))
        {
            pStyle->description();
            pStyle->getName();
        }
        else if (auto* pData = dynamic_cast<WzDbProxyEntityData*>(pObject))
        {
            pData->transform();
        }
        else if (auto* pIndex = dynamic_cast<WzDbIndex*>(pObject))
        {
            if (pIndex->lastUpdatedAt().millisecondOfDay() >= 86400000u) std::abort();
            pIndex->isUpToDate();
        }
    }
    catch (const WzError&)
    {
    }
}

// Written back through in-memory filers of both an older and a newer form,
// read into a new record of the same class, into DXF, and audited.
void useNamedRecord(WzDbObject* pObject, int record, int version)
{
    queryNamedRecord(pObject);
    struct Target
    {
        WzDbFiler::Kind kind;
        int version;
    };
    // A release 14 file (the dictionary with default in its class's form), a
    // current one, and the undo kind that keeps erased entries and holes.
    const Target targets[] = {{WzDbFiler::FileFiler, 21}, {WzDbFiler::FileFiler, 33}, {WzDbFiler::UndoFiler, 33}};
    for (const Target& t : targets)
    {
        WzUInt8Array bytes;
        try
        {
            FuzzDwgStream w;
            w.m_kind = t.kind;
            w.m_version = t.version;
            w.m_pDb = g_pNamedDb;
            w.openWrite(bytes);
            pObject->writeDwgFields(&w);
            w.closeWrite();
        }
        catch (const WzError&)
        {
            continue;
        }
        WzDbObjectPtr pBack = makeNamedRecord(record);
        g_pNamedDb->addObject(pBack.get());
        try
        {
            FuzzDwgStream r;
            r.m_kind = t.kind;
            r.m_version = t.version;
            r.m_pDb = g_pNamedDb;
            r.openRead(bytes);
            if (pBack->readDwgFields(&r) != eOk) std::abort();
        }
        catch (const WzError&)
        {
            // What was written reads back in full.
            std::abort();
        }
        queryNamedRecord(pBack.get());
        try
        {
            pBack->erase();
        }
        catch (const WzError&)
        {
        }
    }
    try
    {
        WzDxfGroupFiler f;
        f.setDatabase(g_pNamedDb);
        f.setFileVersion(version);
        pObject->writeDxfFields(&f);
    }
    catch (const WzError&)
    {
    }
    try
    {
        WzAuditInfo info;
        info.setFixErrors(true);
        WzDbObjectImpl::getImpl(pObject)->audit(pObject, &info);
    }
    catch (const WzError&)
    {
    }
    queryNamedRecord(pObject);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WzDbObject::rxInit();
    WzDbDatabase::rxInit();
    WzResBuf::rxInit();
    for (WzDbClass::Id id : kNamedClasses) wzDbRegisterClass(id);
    WzDbDictionaryIterator::rxInit();
    WzDbDatabasePtr pDb = WzDbDatabase::createObject();
    for (std::uint64_t h = 1; h <= 16; ++h) pDb->getObjectId(true, WzDbHandle(h));
    g_pNamedDb = pDb.detach();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const int version = 16 + data[0] % 18;
    const int record = namedRecordOf(data[0], data[1]);
    WzUInt8Array bytes;
    bytes.setLogicalLength(WzUInt8Array::size_type(size - 2));
    for (std::size_t i = 2; i < size; ++i) bytes[WzUInt8Array::size_type(i - 2)] = data[i];

    WzDbObjectPtr pObject = makeNamedRecord(record);
    g_pNamedDb->addObject(pObject.get());
    try
    {
        if (data[1] & 0x80)
        {
            WzDxfGroupFiler f;
            f.setDatabase(g_pNamedDb);
            f.setFileVersion(version);
            if (!(data[1] & 0x40)) f.append(WzResBuf::newStringBuffer(100, WzString(kNamedMarkers[record])));
            // The dictionary with a default has a second marker of its own.
            if (record == 0 && !(data[1] & 0x20))
            {
                appendNamedGroups(f, data + 2, (size - 2) / 2);
                f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbDictionaryWithDefault")));
                appendNamedGroups(f, data + 2 + (size - 2) / 2, size - 2 - (size - 2) / 2);
            }
            else
            {
                appendNamedGroups(f, data + 2, size - 2);
            }
            pObject->readDxfFields(&f);
        }
        else
        {
            FuzzDwgStream s;
            s.m_version = version;
            s.m_maintenance = data[1] & 0x40 ? 5 : 0;
            s.m_kind = kNamedKinds[(data[1] >> 3) & 7];
            s.m_pDb = g_pNamedDb;
            s.openRead(bytes);
            pObject->readDwgFields(&s);
        }
    }
    catch (const WzError&)
    {
    }
    useNamedRecord(pObject.get(), record, version);
    try
    {
        pObject->erase();
    }
    catch (const WzError&)
    {
    }
    return 0;
}
