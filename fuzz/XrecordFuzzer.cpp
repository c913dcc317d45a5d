// Feeds arbitrary bytes to the xrecord: as the item bytes of either form
// (iterators, data chain, audit, compatibility, form conversion), as a DWG
// record of any version code and filer kind, or as DXF groups. Layout of an
// input: one byte choosing the version code (16 to 33), one byte choosing
// the path (bit 7 DXF groups, bit 6 raw item bytes with bit 5 choosing the
// classic form, else a DWG record of the filer kind in the low bits), then
// the bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzDwgStream.h"
#include "database/audit/WzAuditInfo.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
// The drawing of the input being read.
WzDbDatabase* g_pXrecDb = nullptr;

const WzDbFiler::Kind kXrecKinds[] = {WzDbFiler::FileFiler,  WzDbFiler::CopyFiler,      WzDbFiler::UndoFiler,
                                      WzDbFiler::PageFiler,  WzDbFiler::DeepCloneFiler, WzDbFiler::PurgeFiler,
                                      WzDbFiler::IdTranslationFiler, WzDbFiler::WblockCloneFiler};

WzDbXrecordImpl* xrecImplOf(WzDbXrecord* p) { return static_cast<WzDbXrecordImpl*>(WzDbObjectImpl::getImpl(p)); }

// Every walk moves forward and ends inside the data, or stops with an error.
void walkItems(WzDbXrecord* pXrec)
{
    const std::uint32_t size = xrecImplOf(pXrec)->m_data.length();
    WzDbXrecordIteratorPtr it = pXrec->newIterator();
    std::uint32_t last = 0;
    try
    {
        for (bool first = true; !it->done(); first = false)
        {
            const std::uint32_t at = it->impl()->position();
            if (!first && at <= last) std::abort();
            if (at >= size) std::abort();
            last = at;
            it->currentItem();
            it->next();
        }
    }
    catch (const WzError&)
    {
    }
}

void useXrecord(WzDbXrecord* pXrec, int version)
{
    walkItems(pXrec);
    WzResult status = eOk;
    pXrec->dataChain(&status);
    pXrec->isDataCompatible(version);
    // Written in the other form and read back.
    for (int target : {23, 33})
    {
        WzUInt8Array bytes;
        FuzzDwgStream w;
        w.m_kind = WzDbFiler::CopyFiler;
        w.m_version = target;
        w.m_pDb = g_pXrecDb;
        w.openWrite(bytes);
        pXrec->writeDwgFields(&w);
        w.closeWrite();
        WzDbXrecordPtr pBack = WzDbXrecord::createObject();
        g_pXrecDb->addObject(pBack.get());
        FuzzDwgStream r;
        r.m_kind = WzDbFiler::CopyFiler;
        r.m_version = target;
        r.m_pDb = g_pXrecDb;
        r.openRead(bytes);
        pBack->readDwgFields(&r);
        walkItems(pBack.get());
        pBack->erase();
    }
    WzDxfGroupFiler f;
    f.setDatabase(g_pXrecDb);
    f.setFileVersion(version);
    pXrec->writeDxfFields(&f);
    WzAuditInfo info;
    info.setFixErrors(true);
    pXrec->audit(&info);
    walkItems(pXrec);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WzDbObject::rxInit();
    WzDbDatabase::rxInit();
    WzResBuf::rxInit();
    wzDbRegisterClass(WzDbClass::AcDbXrecord);
    wzDbRegisterClass(WzDbClass::WzDbXrecordIterator);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const FuzzInputDatabase drawing(g_pXrecDb);
    const int version = 16 + data[0] % 18;
    WzUInt8Array record;
    record.setLogicalLength(WzUInt8Array::size_type(size - 2));
    for (std::size_t i = 2; i < size; ++i) record[WzUInt8Array::size_type(i - 2)] = data[i];

    WzDbXrecordPtr pXrec = WzDbXrecord::createObject();
    g_pXrecDb->addObject(pXrec.get());
    try
    {
        if (data[1] & 0x80)
        {
            // DXF: each three bytes a group code below 1100 and a small value.
            WzDxfGroupFiler f;
            f.setDatabase(g_pXrecDb);
            f.setFileVersion(version);
            f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbXrecord")));
            for (std::size_t i = 2; i + 2 < size; i += 3)
            {
                const int code = (data[i] | data[i + 1] << 8) % 1100;
                if (code == 0 || code == 100 || code == 101 || code == 1001) continue;
                WzResBufPtr p = WzResBuf::newBuffer(code);
                const std::uint8_t v = data[i + 2];
                switch (dxfValueTypeOfGroupCode(code))
                {
                case 1: case 2: case 11: case 12: p->setStringValue(WzString(std::u16string(v, u'x').c_str())); break;
                case 3: p->setBoolValue(v & 1); break;
                case 4: p->setInt8Value(std::int8_t(v)); break;
                case 5: p->setInt16Value(std::int16_t(v * 257)); break;
                case 6: p->setInt32Value(std::int32_t(std::uint32_t(v) * 16843009u)); break;
                case 7: case 8: p->setDoubleValue(v / 3.0); break;
                case 9: p->setPoint3dValue(v, -v, 0.5); break;
                case 10:
                {
                    WzArray<std::uint8_t> bytes;
                    for (int k = 0; k < v; ++k) bytes.append(std::uint8_t(k));
                    p->setBinaryChunkValue(bytes);
                    break;
                }
                case 13: case 14: case 15: case 16: case 17: p->setHandleValue(v % 20); break;
                case 18: p->setInt64Value(std::int64_t(v) << 40); break;
                default: break;
                }
                f.append(p);
            }
            pXrec->readDxfFields(&f);
        }
        else if (data[1] & 0x40)
        {
            xrecImplOf(pXrec.get())->m_data = record;
            xrecImplOf(pXrec.get())->m_bClassic = (data[1] & 0x20) != 0;
        }
        else
        {
            FuzzDwgStream s;
            s.m_version = version;
            s.m_kind = kXrecKinds[data[1] % 8];
            s.m_pDb = g_pXrecDb;
            s.openRead(record);
            pXrec->readDwgFields(&s);
        }
        useXrecord(pXrec.get(), version);
    }
    catch (const WzError&)
    {
    }
    pXrec->erase();
    return 0;
}
