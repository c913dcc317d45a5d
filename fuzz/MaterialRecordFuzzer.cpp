// Feeds arbitrary bytes to the material's readers: as its DWG record (from
// its common data on) for every version code, file or copy filer; as DXF
// groups through a file or copy group filer, value trees included; and as a
// round-trip chain and extension records applied by the load-time step.
// What was read is then used: traits taken, and a write and read back
// through the copy filer.
//
// Layout of an input: one byte choosing the version code (19 to 33), one
// byte choosing the kind (low two bits: 0 DWG record, 1 DXF groups, 2 the
// load-time records) and the filer (bit 0x10: copy, else file), then the
// record's bytes. A group is one byte choosing its code from a table, then
// one byte for its value.

#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzDwgStream.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/scene/WzDbMaterial.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
// The drawing of the input being read.
WzDbDatabase* g_pMaterialDb = nullptr;

const int kMaterialCodes[] = {1,   2,   3,   40,  41,  42,  43,  44,  45,  47,  70,  71,  72,  73,  74,  75,
                              76,  77,  90,  91,  92,  93,  94,  95,  96,  97,  98,  100, 102, 140, 145, 148,
                              149, 171, 179, 270, 271, 272, 273, 277, 278, 279, 280, 281, 282, 290, 291, 292,
                              293, 300, 301, 460, 461, 462, 463, 464, 465, 466, 467, 468, 469, 62,  420, 430};
const char16_t* const kTexts[] = {u"MATERIAL", u"Container", u"x", u"", u"AcDbMaterial", u"tile.png"};

// Groups from the bytes: at most one per two bytes, so their number is
// bounded by the input.
WzResBufPtr groupsFromBytes(const std::uint8_t* p, std::size_t n)
{
    WzResBufPtr head, tail;
    for (std::size_t at = 0; at + 1 < n; at += 2)
    {
        const int code = kMaterialCodes[p[at] % (sizeof kMaterialCodes / sizeof kMaterialCodes[0])];
        const std::uint8_t v = p[at + 1];
        WzResBufPtr item;
        switch (dxfValueTypeOfGroupCode(code))
        {
        case 1:
        case 2:
        case 11: item = WzResBuf::newStringBuffer(code, WzString(kTexts[v % (sizeof kTexts / sizeof kTexts[0])])); break;
        case 7:
        case 8: item = WzResBuf::newDoubleBuffer(code, (double(v) - 100.0) / 7.0); break;
        case 3:
        case 4:
            item = WzResBuf::newBuffer(code);
            item->setInt8Value(std::int8_t(v % 8));
            break;
        case 5: item = WzResBuf::newInt16Buffer(code, std::int16_t(v % 8 - 1)); break;
        case 6: item = WzResBuf::newInt32Buffer(code, std::int32_t(std::uint32_t(v) * 0x01010101u)); break;
        default: item = WzResBuf::newInt16Buffer(code, std::int16_t(v)); break;
        }
        if (tail)
            tail->setNextBuffer(item.get());
        else
            head = item;
        tail = item;
    }
    return head;
}

// What was read is used, then copied through the copy filer.
void useMaterial(WzDbMaterial* p)
{
    WzGiMaterialTraitsTaker taker;
    p->setAttributes(&taker);
    p->name();
    WzUInt8Array copy;
    FuzzDwgStream w;
    w.m_kind = WzDbFiler::CopyFiler;
    w.m_pDb = g_pMaterialDb;
    w.openWrite(copy);
    p->writeDwgFields(&w);
    w.closeWrite();
    FuzzDwgStream r;
    r.m_kind = WzDbFiler::CopyFiler;
    r.m_pDb = g_pMaterialDb;
    r.openRead(copy);
    const WzDbMaterialPtr pBack = WzDbMaterial::createObject();
    pBack->readDwgFields(&r);
    WzDxfGroupFiler d;
    d.setKind(WzDbFiler::CopyFiler);
    p->writeDxfFields(&d);
}

void readRecord(const std::uint8_t* data, std::size_t size, int version, bool copy)
{
    WzUInt8Array record;
    for (std::size_t i = 0; i < size; ++i) record.append(data[i]);
    FuzzDwgStream s;
    s.m_version = version;
    s.m_kind = copy ? WzDbFiler::CopyFiler : WzDbFiler::FileFiler;
    s.m_pDb = g_pMaterialDb;
    s.openRead(record);
    const WzDbMaterialPtr p = WzDbMaterial::createObject();
    if (p->readDwgFields(&s) == eOk) useMaterial(p.get());
}

void readGroups(const std::uint8_t* data, std::size_t size, int version, bool copy)
{
    WzDxfGroupFiler f;
    f.setKind(copy ? WzDbFiler::CopyFiler : WzDbFiler::FileFiler);
    f.setFileVersion(version);
    f.setDatabase(g_pMaterialDb);
    f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbMaterial")));
    for (WzResBufPtr g = groupsFromBytes(data, size); g; g = g->next()) f.append(g);
    const WzDbMaterialPtr p = WzDbMaterial::createObject();
    if (p->readDxfFields(&f) == eOk) useMaterial(p.get());
    // The same groups as a value tree.
    f.rewind();
    WzStaticRxObject<WzGiVariant> tree;
    WzMaterialTextureFiling::readVariantDxf(&f, tree);
}

// The groups split at each 0 byte pair into the records the load-time
// step reads: the round-trip chain, the advanced values, a tiling record
// and the six channel records.
void restoreRecords(const std::uint8_t* data, std::size_t size, int version)
{
    const WzDbMaterialPtr p = WzDbMaterial::createObject();
    g_pMaterialDb->addObject(p.get());
    const char16_t* const keys[] = {u"ACAD_XREC_ROUNDTRIP", u"ADVMATERIAL", u"BUMPTILE", u"DIFFUSE", u"SPECULAR",
                                    u"REFLECTION", u"OPACITY", u"BUMP", u"REFRACTION"};
    std::size_t start = 0;
    for (const char16_t* key : keys)
    {
        std::size_t end = start;
        while (end + 1 < size && !(data[end] == 0 && data[end + 1] == 0)) end += 2;
        const WzResBufPtr chain = groupsFromBytes(data + start, end - start);
        if (const WzDbXrecordPtr pRecord = getOrCreateXrecord(p.get(), WzString(key), true, 1))
            pRecord->setDataChain(chain.get());
        start = end + 2;
        if (start >= size) break;
    }
    WzDbObjectImpl::getImpl(p.get())->restoreAfterLoad(p.get(), 0, version);
    useMaterial(p.get());
    p->erase();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WzDbObject::rxInit();
    WzDbDatabase::rxInit();
    WzResBuf::rxInit();
    // The graphics classes a material hands its maps and traits through.
    WzGiVariant::rxInit();
    WzGiDrawableTraits::rxInit();
    WzGiMaterialTraits::rxInit();
    WzGiMaterialTexture::rxInit();
    WzGiProceduralTexture::rxInit();
    WzGiWoodTexture::rxInit();
    WzGiMarbleTexture::rxInit();
    WzGiGenericTexture::rxInit();
    for (WzDbClass::Id id : {WzDbClass::AcDbDictionary, WzDbClass::AcDbXrecord, WzDbClass::AcDbMaterial})
        wzDbRegisterClass(id);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const FuzzInputDatabase drawing(g_pMaterialDb);
    const int version = 19 + data[0] % 15;
    const bool copy = (data[1] & 0x10) != 0;
    try
    {
        switch (data[1] & 0x3)
        {
        case 0: readRecord(data + 2, size - 2, version, copy); break;
        case 1: readGroups(data + 2, size - 2, version, copy); break;
        default: restoreRecords(data + 2, size - 2, version); break;
        }
    }
    catch (const WzError&)
    {
        // A refused record is an answer.
    }
    return 0;
}
