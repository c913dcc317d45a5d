// Feeds arbitrary bytes to the dictionary's readers and to what follows a
// read: lookups, both iteration orders, the audit, writing back and reading
// the written form again. Layout of an input: one byte choosing the version
// code (16 to 33), one byte choosing the filer kind (file, copy, undo, page)
// and whether the DXF reader is fed instead, then the record's bytes.

#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzDwgStream.h"
#include "database/audit/WzAuditInfo.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
// The drawing of the input being read.
WzDbDatabase* g_pDb = nullptr;

const WzDbFiler::Kind kKinds[] = {WzDbFiler::FileFiler, WzDbFiler::CopyFiler, WzDbFiler::UndoFiler,
                                  WzDbFiler::PageFiler};

void useDictionary(WzDbDictionary* pDict)
{
    pDict->getAt(WzString(u"ACAD_LAYOUT"));
    pDict->has(WzString(u"*A1"));
    for (int kind : {0, 1})
        for (WzDbDictionaryIteratorPtr it = pDict->newIterator(kind); !it->done(); it->next())
        {
            it->name();
            it->objectId();
        }
    WzAuditInfo info;
    pDict->audit(&info);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WzDbObject::rxInit();
    WzDbDatabase::rxInit();
    WzResBuf::rxInit();
    wzDbRegisterClass(WzDbClass::AcDbDictionary);
    WzDbDictionaryIterator::rxInit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const FuzzInputDatabase drawing(g_pDb);
    WzUInt8Array record;
    record.setLogicalLength(WzUInt8Array::size_type(size - 2));
    for (std::size_t i = 2; i < size; ++i) record[WzUInt8Array::size_type(i - 2)] = data[i];

    WzDbDictionaryPtr pDict = WzDbDictionary::createObject();
    g_pDb->addObject(pDict.get());
    try
    {
        if (data[1] & 0x80)
        {
            // DXF: the bytes as alternating key and handle groups.
            WzDxfGroupFiler f;
            f.setDatabase(g_pDb);
            f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbDictionary")));
            for (std::size_t i = 2; i + 1 < size; i += 2)
            {
                const char16_t key[] = {char16_t(data[i] % 4 == 0 ? u'*' : u'K'), char16_t(u'A' + data[i] % 26), 0};
                f.writeString(3, WzString(key));
                f.writeHandle(data[i + 1] & 1 ? 360 : 350, data[i + 1] % 20);
            }
            pDict->readDxfFields(&f);
        }
        else
        {
            FuzzDwgStream s;
            s.m_version = 16 + data[0] % 18;
            s.m_maintenance = data[0] >> 5;
            s.m_kind = kKinds[data[1] % 4];
            s.m_pDb = g_pDb;
            s.openRead(record);
            pDict->readDwgFields(&s);
        }
        useDictionary(pDict.get());

        // What was read writes and reads back.
        WzUInt8Array bytes;
        FuzzDwgStream w;
        w.m_kind = WzDbFiler::UndoFiler;
        w.m_pDb = g_pDb;
        w.openWrite(bytes);
        pDict->writeDwgFields(&w);
        w.closeWrite();
        WzDbDictionaryPtr pBack = WzDbDictionary::createObject();
        g_pDb->addObject(pBack.get());
        FuzzDwgStream r;
        r.m_kind = WzDbFiler::UndoFiler;
        r.m_pDb = g_pDb;
        r.openRead(bytes);
        pBack->readDwgFields(&r);
        useDictionary(pBack.get());
        pBack->erase();
    }
    catch (const WzError&)
    {
    }
    pDict->erase();
    return 0;
}
