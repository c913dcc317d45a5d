// Feeds arbitrary bytes as the profile block of a surface record (the curve
// a surface was made from, by its DWG type number): the first byte picks the
// file version and whether the block is read from DWG bits or, from the
// second byte on, from DXF groups (a type group, then a size group and 310
// chunks made of the bytes). A profile that is read is written again in both
// forms and read back; a read ends with an entity, none, or a WzError.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "database/curves/WzDbArc.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/modelerentities/WzDbSurfaceProfile.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "fuzz/FuzzDwgStream.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
WzDbDatabase* g_pProfileDb = nullptr;

void useProfile(const WzSmartPtr<WzDbEntity>& pEntity, int version)
{
    if (!pEntity) return;
    WzUInt8Array bytes;
    FuzzDwgStream w;
    w.m_kind = WzDbFiler::CopyFiler;
    w.m_version = version;
    w.m_pDb = g_pProfileDb;
    w.openWrite(bytes);
    wzprofiles::writeProfileEntity(&w, pEntity.get(), true);
    w.closeWrite();
    FuzzDwgStream r;
    r.m_kind = WzDbFiler::CopyFiler;
    r.m_version = version;
    r.m_pDb = g_pProfileDb;
    r.openRead(bytes);
    WzSmartPtr<WzDbEntity> pBack;
    const WzResult result = wzprofiles::readProfileEntity(&r, pBack);
    // A simple curve written comes back as a curve of its type.
    if (result == eOk && wzprofiles::profileTypeCode(pEntity.get()) != wzprofiles::profileTypeCode(pBack.get()) &&
        wzprofiles::profileTypeCode(pEntity.get()) < 37)
        std::abort();
    WzDxfGroupFiler f;
    f.setDatabase(g_pProfileDb);
    f.setFileVersion(version);
    wzprofiles::writeProfileEntityDxf(&f, 90, pEntity.get(), true, 91);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WzDbObject::rxInit();
    WzDbDatabase::rxInit();
    WzResBuf::rxInit();
    for (WzDbClass::Id id :
         {WzDbClass::AcDbEntity, WzDbClass::AcDbCurve, WzDbClass::AcDbLine, WzDbClass::AcDbCircle, WzDbClass::AcDbArc,
          WzDbClass::AcDbPoint, WzDbClass::AcDbEllipse, WzDbClass::AcDbPolyline, WzDbClass::AcDbRegion,
          WzDbClass::AcDb3dSolid, WzDbClass::AcDbBody})
        if (!wzDbClassDesc(id)) wzDbRegisterClass(id);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const FuzzInputDatabase drawing(g_pProfileDb);
    const int version = 16 + data[0] % 18;
    WzSmartPtr<WzDbEntity> pEntity;
    try
    {
        if (data[0] & 0x80)
        {
            // DXF: a type from the second byte, the size group, then the
            // rest of the bytes in chunks of at most 127.
            static const std::int32_t kTypes[] = {0, 15, 16, 17, 18, 19, 27, 35, 36, 37, 77, 501, 0x7FFFFFFF};
            const std::int32_t type = kTypes[data[1] % (sizeof kTypes / sizeof kTypes[0])];
            WzDxfGroupFiler f;
            f.setDatabase(g_pProfileDb);
            f.setFileVersion(version);
            f.append(WzResBuf::newInt32Buffer(91, std::int32_t((size - 2) * 8)));
            for (std::size_t at = 2; at < size; at += 127)
            {
                WzResBufPtr chunk = WzResBuf::newBuffer(310);
                WzArray<std::uint8_t> bytes;
                for (std::size_t i = at; i < size && i < at + 127; ++i) bytes.append(data[i]);
                chunk->setBinaryChunkValue(bytes);
                f.append(chunk);
            }
            f.rewind();
            if (wzprofiles::readProfileEntityDxf(&f, type, pEntity, 91) != eOk) return 0;
        }
        else
        {
            WzUInt8Array record;
            for (std::size_t i = 1; i < size; ++i) record.append(data[i]);
            FuzzDwgStream r;
            r.m_version = version;
            r.m_pDb = g_pProfileDb;
            r.openRead(record);
            if (wzprofiles::readProfileEntity(&r, pEntity) != eOk) return 0;
        }
        useProfile(pEntity, version);
    }
    catch (const WzError&)
    {
        // A refused record: reported as the error, nothing kept.
    }
    return 0;
}
