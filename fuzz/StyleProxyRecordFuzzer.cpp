// Feeds arbitrary bytes as dimension style, multiline style and proxy
// records: as DWG record data of any version code and filer kind, or as DXF
// groups (proxy records, dimension style and multiline style groups). What
// was read is written back in both forms and audited; proxies also go out as
// file records and DXF proxy records (read back), and proxy objects are
// restored to the multiline style class. Layout of an input:
// one byte choosing the version code (16 to 33), one byte choosing the
// record (low three bits) and, for DWG data, the filer kind (next three
// bits), bit 7 choosing DXF groups; then the bytes.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzDwgStream.h"
#include "fuzz/FuzzGroupValues.h"
#include "database/audit/WzAuditInfo.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/dimensions/WzDbDimStyleTableRecord.h"
#include "database/dimensions/WzDbDimStyleTableRecordImpl.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/filing/WzProxyClass.h"
#include "database/leaders/WzDbMlineStyle.h"
#include "database/leaders/WzDbMlineStyleImpl.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzRxClassesDictionaryImpl.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
WzDbDatabase* g_pStyleDb = nullptr;

const WzDbFiler::Kind kStyleKinds[] = {WzDbFiler::FileFiler, WzDbFiler::CopyFiler, WzDbFiler::UndoFiler,
                                       WzDbFiler::BagFiler,  WzDbFiler::PageFiler, WzDbFiler::DeepCloneFiler,
                                       WzDbFiler::IdTranslationFiler, WzDbFiler::WblockCloneFiler};

// DXF groups of an input: each three bytes a group code from a list of the
// record's codes (or any code below 1100) and a small value.
void appendStyleGroups(WzDxfGroupFiler& f, const std::uint8_t* data, std::size_t size)
{
    static const int kCodes[] = {1,   2,   3,   5,   6,   7,   40,  49,  50,  51,  52,  62,  69,  70,  71,
                                 90,  91,  92,  93,  94,  95,  96,  97,  140, 160, 161, 162, 176, 270, 280,
                                 287, 290, 310, 311, 330, 340, 341, 350, 360, 371, 420, 430};
    for (std::size_t i = 0; i + 2 < size; i += 3)
    {
        const int pick = data[i];
        const int code = pick < 200 ? kCodes[pick % (sizeof(kCodes) / sizeof(kCodes[0]))]
                                    : (data[i] | data[i + 1] << 8) % 1100;
        if (code == 0 || code == 100 || code == 101 || code == 1001) continue;
        WzResBufPtr p = WzResBuf::newBuffer(code);
        const std::uint8_t v = data[i + 2];
        if (isFuzzTextKind(dxfValueTypeOfGroupCode(code)))
            p->setStringValue(WzString(std::u16string(v % 48, u'a' + v % 7).c_str()));
        else
            setFuzzGroupValue(p.get(), v);
        f.append(p);
    }
}

// Written back through an in-memory filer and into DXF, and audited.
void useStyleRecord(WzDbObject* pObject, int version)
{
    for (int target : {21, 23, 27, 33})
    {
        try
        {
            WzUInt8Array bytes;
            FuzzDwgStream w;
            w.m_kind = WzDbFiler::CopyFiler;
            w.m_version = target;
            w.m_pDb = g_pStyleDb;
            w.openWrite(bytes);
            pObject->writeDwgFields(&w);
            w.closeWrite();
            FuzzDwgStream r;
            r.m_kind = WzDbFiler::CopyFiler;
            r.m_version = target;
            r.m_pDb = g_pStyleDb;
            r.openRead(bytes);
            pObject->readDwgFields(&r);
        }
        catch (const WzError&)
        {
        }
    }
    // Proxies also go out as file records (as read when the form allows).
    if (auto* pOwner = dynamic_cast<WzDbProxyDataOwner*>(pObject))
        for (int target : {21, 23, 25, 27, 33})
        {
            try
            {
                pOwner->proxyData().chooseWrittenForm(WzDbFiler::FileFiler, false, target);
                WzUInt8Array bytes;
                FuzzDwgStream w;
                w.m_kind = WzDbFiler::FileFiler;
                w.m_version = target;
                w.m_pDb = g_pStyleDb;
                w.openWrite(bytes);
                pObject->writeDwgFields(&w);
                w.closeWrite();
            }
            catch (const WzError&)
            {
            }
            pOwner->proxyData().m_bWriteAsRead = false;
        }
    for (bool asRead : {false, true})
        try
        {
            WzDxfGroupFiler f;
            f.setDatabase(g_pStyleDb);
            f.setFileVersion(version);
            if (auto* pOwner = dynamic_cast<WzDbProxyDataOwner*>(pObject); pOwner && asRead)
                pOwner->proxyData().chooseWrittenForm(WzDbFiler::FileFiler, true, version);
            pObject->writeDxfFields(&f);
            // What was written reads back into a proxy of the same kind.
            f.rewind();
            if (dynamic_cast<WzDbProxyDataOwner*>(pObject) && !asRead)
            {
                WzDbObjectPtr pBack = dynamic_cast<WzDbEntity*>(pObject)
                                          ? WzDbObjectPtr(WzDbProxyEntity::createObject().get())
                                          : WzDbObjectPtr(WzDbProxyObject::createObject().get());
                while (!f.atEndOfFile() && f.nextGroupCode() != 100)
                {
                }
                f.pushBackGroup();
                pBack->readDxfFields(&f);
            }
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
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WzDbObject::rxInit();
    WzDbDatabase::rxInit();
    WzResBuf::rxInit();
    for (WzDbClass::Id id : {WzDbClass::AcDbEntity, WzDbClass::AcDbSymbolTableRecord,
                             WzDbClass::AcDbDimStyleTableRecord, WzDbClass::AcDbMlineStyle,
                             WzDbClass::AcDbProxyEntity, WzDbClass::AcDbProxyObject})
        wzDbRegisterClass(id);
    WzDbDatabasePtr pDb = WzDbDatabase::createObject();
    for (std::uint64_t h = 1; h <= 16; ++h) pDb->getObjectId(true, WzDbHandle(h));
    // Two classes the "file" lists, numbers 500 and 501.
    for (int k = 0; k < 2; ++k)
    {
        WzSmartPtr<WzProxyClass> pClass = WzRxObjectImpl<WzProxyClass>::createObject();
        pClass->setClassName(WzString(k ? u"FuzzEntity" : u"FuzzObject"));
        pClass->setIsAnEntity(k == 1);
        // Proxies may be erased (the harness drops each one); the entity class
        // allows every change, the object class nothing else.
        pClass->setProxyFlags(k ? 0x3FF : 0x1);
        pDb->drawingClasses().appendUnindexed(pClass->className(), pClass.get());
    }
    g_pStyleDb = pDb.detach();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const int version = 16 + data[0] % 18;
    const int record = data[1] & 7;
    WzUInt8Array bytes;
    bytes.setLogicalLength(WzUInt8Array::size_type(size - 2));
    for (std::size_t i = 2; i < size; ++i) bytes[WzUInt8Array::size_type(i - 2)] = data[i];

    WzDbObjectPtr pObject;
    switch (record % 4)
    {
    case 0:
    {
        const WzRxObjectPtr pMade = wzDbClassDesc(WzDbClass::AcDbDimStyleTableRecord)->createObject();
        pObject = WzDbObjectPtr(dynamic_cast<WzDbObject*>(pMade.get()));
        break;
    }
    case 1: pObject = WzDbObjectPtr(WzDbMlineStyle::createObject().get()); break;
    case 2: pObject = WzDbObjectPtr(WzDbProxyObject::createObject().get()); break;
    default:
    {
        WzDbProxyEntityPtr p = WzDbProxyEntity::createObject();
        // Half of the entity inputs stand for the listed class, read raw.
        if (record & 4)
            p->proxyData().m_pClass = WzRxClassPtr(dynamic_cast<WzRxClass*>(
                g_pStyleDb->drawingClasses().getAtIndex(1).get()));
        pObject = WzDbObjectPtr(p.get());
        break;
    }
    }
    g_pStyleDb->addObject(pObject.get());
    try
    {
        if (data[1] & 0x80)
        {
            WzDxfGroupFiler f;
            f.setDatabase(g_pStyleDb);
            f.setFileVersion(version);
            static const char16_t* const kMarkers[] = {u"AcDbDimStyleTableRecord", u"AcDbMlineStyle",
                                                       u"AcDbProxyObject", u"AcDbProxyEntity"};
            if (record % 4 == 0) f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbSymbolTableRecord")));
            if (!(data[1] & 0x40)) f.append(WzResBuf::newStringBuffer(100, WzString(kMarkers[record % 4])));
            appendStyleGroups(f, data + 2, size - 2);
            if (before(version, WzDwgVersion::R13) && record % 4 == 0)
                pObject->readDxfFieldsR12(&f);
            else
                pObject->readDxfFields(&f);
        }
        else
        {
            FuzzDwgStream s;
            s.m_version = version;
            s.m_kind = kStyleKinds[(data[1] >> 3) & 7];
            s.m_pDb = g_pStyleDb;
            s.openRead(bytes);
            pObject->readDwgFields(&s);
        }
    }
    catch (const WzError&)
    {
    }
    useStyleRecord(pObject.get(), version);
    // A proxy object of the multiline style class is restored to one: the
    // style reads whatever the proxy holds.
    if (auto* pProxy = dynamic_cast<WzDbProxyObject*>(pObject.get()); pProxy && (record & 4))
    {
        try
        {
            pProxy->proxyData().m_pClass = WzRxClassPtr(WzDbMlineStyle::desc());
            WzDbAuditInfo info;
            const WzDbObjectId id = pProxy->objectId();
            restoreProxiedClass(pProxy, &info);
            if (!pProxy->isDatabaseResident())
            {
                pObject = nullptr;
                if (WzDbObjectPtr pRestored = id.open(WzDb::kForWrite)) pRestored->erase();
            }
        }
        catch (const WzError&)
        {
        }
    }
    try
    {
        if (pObject) pObject->erase();
    }
    catch (const WzError&)
    {
    }
    return 0;
}
