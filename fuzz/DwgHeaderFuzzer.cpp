// Feeds arbitrary bytes to the reader of the DWG header variables record at
// every version code the record has a form for. Layout of an input: one byte
// choosing the version code, one byte choosing the stream (bit 0: the
// 2007-and-later split stream, bit 1: an id filer instead of a file filer),
// then the record's bytes.

#include <cstddef>
#include <cstdint>

#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDwgFileStream.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"

namespace
{
class HeaderFuzzLoader : public WzDbFilerController
{
};

// A file stream that answers another filer kind (the record leaves out
// values and the handle seed for some kinds).
class KindStream : public WzDwgFileStream
{
public:
    Kind kind() const override { return m_kind; }
    Kind m_kind = FileFiler;
};

// R13, R13c3, R14, 2000 (two), 2004, 2007, 2010, 2013 and 2018 codes.
constexpr int kVersions[] = {19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33};

WzDbDatabase* g_pDb = nullptr;
WzDbFilerController* g_pLoader = nullptr;

void readRecord(WzDwgFileStream& s, const WzUInt8Array& record)
{
    s.openRead(record, g_pLoader);
    s.partition();
    WzString arrows[3];
    g_pDb->readDwgHeaderVariables(&s, arrows);
    g_pDb->readDwgHeaderTail(&s);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WzDbObject::rxInit();
    WzDbDatabase::rxInit();
    WzDbFilerController::rxInit();
    WzDbDatabasePtr pDb = WzDbDatabase::createObject();
    // A few known handles, so that the record's ids resolve.
    for (std::uint64_t h = 1; h <= 32; ++h) pDb->getObjectId(true, WzDbHandle(h));
    g_pDb = pDb.detach();
    g_pLoader = WzRxObjectImpl<HeaderFuzzLoader>::createObject().detach();
    g_pLoader->setDatabase(g_pDb);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const int version = kVersions[data[0] % (sizeof(kVersions) / sizeof(kVersions[0]))];
    const std::uint8_t mode = data[1];
    WzUInt8Array record;
    record.setLogicalLength(WzUInt8Array::size_type(size - 2));
    for (std::size_t i = 2; i < size; ++i) record[WzUInt8Array::size_type(i - 2)] = data[i];

    g_pLoader->setVersion(version, 0);
    try
    {
        if ((mode & 1) && since(version, WzDwgVersion::AC1021))
        {
            WzDwgR21FileSplitStream s;
            readRecord(s, record);
        }
        else
        {
            KindStream s;
            if (mode & 2) s.m_kind = WzDbFiler::IdFiler;
            readRecord(s, record);
        }
    }
    catch (const WzError&)
    {
    }
    return 0;
}
