// Feeds arbitrary bytes to the DWG bit-stream reads, the object record streams
// and the modular-number readers. Layout of an input: one byte choosing the
// stream, one byte giving the number of operations (at most 64), the operation
// bytes, then the record's bytes. The two high bits of the first byte choose
// an entity (line, point or ray), or with the top bit of the second byte an
// object of the second set (UCS record, registered application, arc or
// ellipse), whose fields are read from where the operations left the stream,
// through the class's field table.

#include <cstddef>
#include <cstdint>

#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbEllipse.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPoint.h"
#include "database/curves/WzDbRay.h"
#include "database/filing/WzBitBuffer.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDwgFileStream.h"
#include "database/filing/WzDwgModularNumbers.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzStreamBuf.h"
#include "runtime/text/WzString.h"

namespace
{
class FuzzLoader : public WzDbFilerController
{
};

WzDbDatabase* g_pDb = nullptr;
WzDbFilerController* g_pLoader = nullptr;

void readOne(WzDwgFileSplitStream& s, std::uint8_t op)
{
    switch (op % 24)
    {
    case 0: s.readBool(); break;
    case 1: s.readInt16(); break;
    case 2: s.readInt32(); break;
    case 3: s.readInt64(); break;
    case 4: s.readDouble(); break;
    case 5: s.readDoubleWithDefault(1.5); break;
    case 6: s.readRawDouble(); break;
    case 7: s.readString(); break;
    case 8: s.readHandle(); break;
    case 9: s.readSoftOwnershipId(); break;
    case 10: s.readHardOwnershipId(); break;
    case 11: s.readHardPointerId(); break;
    case 12: s.readSoftPointerId(); break;
    case 13: s.readPoint2d(); break;
    case 14: s.readPoint3d(); break;
    case 15: s.readScale3d(); break;
    case 16: s.readThickness(); break;
    case 17: s.readExtrusion(); break;
    case 18:
    {
        WzGePoint3d a, b;
        s.readLinePoints(a, b);
        break;
    }
    case 19: s.readObjectType(); break;
    case 20:
    {
        std::uint8_t buf[16];
        s.readBytes(buf, sizeof(buf));
        break;
    }
    case 21:
    {
        WzBitBuffer rest;
        s.readRemainingBits(rest);
        break;
    }
    case 22: s.seek(op >> 3, 1); break;
    default: s.restorePositions(s.savePositions()); break;
    }
}

// bBitBuffer: the bit-buffer open, whose bit count may claim more than the bytes.
// An object of a registered class, or null.
WzDbObjectPtr newOfClass(WzDbClass::Id id)
{
    WzRxClass* pClass = wzDbClassDesc(id);
    const WzRxObjectPtr pMade = pClass ? pClass->createObject() : WzRxObjectPtr();
    return WzDbObjectPtr(dynamic_cast<WzDbObject*>(pMade.get()));
}

// The fields of an object of the chosen kind (0: none) read from the stream.
void readEntity(WzDwgFileSplitStream& s, int entity)
{
    WzDbObjectPtr p;
    switch (entity)
    {
    case 1: p = WzDbObjectPtr(WzDbLine::createObject().get()); break;
    case 2: p = WzDbObjectPtr(WzDbPoint::createObject().get()); break;
    case 3: p = WzDbObjectPtr(WzDbRay::createObject().get()); break;
    case 4: p = newOfClass(WzDbClass::AcDbUCSTableRecord); break;
    case 5: p = newOfClass(WzDbClass::AcDbRegAppTableRecord); break;
    case 6: p = WzDbObjectPtr(WzDbArc::createObject().get()); break;
    case 7: p = WzDbObjectPtr(WzDbEllipse::createObject().get()); break;
    default: return;
    }
    if (!p) return;
    try
    {
        p->readDwgFields(&s);
    }
    catch (const WzError&)
    {
        // A damaged record: the read reports it, nothing else to check.
    }
}

void runStream(WzDwgFileSplitStream& s, const WzUInt8Array& record, const std::uint8_t* ops, std::size_t nOps,
               int entity, bool bBitBuffer = false)
{
    const WzBitBuffer bits(record, std::uint64_t(record.length()) * 8 + (nOps ? ops[0] % 16 : 0));
    if (bBitBuffer)
        s.openRead(bits, g_pLoader);
    else
        s.openRead(record, g_pLoader);
    s.setCurrentObject(g_pDb->getObjectId(false, WzDbHandle(8)));
    try
    {
        s.partition();
    }
    catch (const WzError&)
    {
        return;
    }
    for (std::size_t i = 0; i < nOps; ++i)
    {
        try
        {
            readOne(s, ops[i]);
        }
        catch (const WzError&)
        {
        }
    }
    readEntity(s, entity);
    s.closeWrite();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WzDbObject::rxInit();
    WzDbDatabase::rxInit();
    WzDbFilerController::rxInit();
    for (WzDbClass::Id id : {WzDbClass::AcDbEntity, WzDbClass::AcDbCurve, WzDbClass::AcDbLine, WzDbClass::AcDbPoint,
                             WzDbClass::AcDbRay, WzDbClass::AcDbXline, WzDbClass::AcDbCircle, WzDbClass::AcDbArc,
                             WzDbClass::AcDbEllipse, WzDbClass::AcDbSymbolTableRecord,
                             WzDbClass::AcDbUCSTableRecord, WzDbClass::AcDbRegAppTableRecord})
        wzDbRegisterClass(id);
    WzDbDatabasePtr pDb = WzDbDatabase::createObject();
    // A few known handles, so references resolve and owners get set.
    for (std::uint64_t h = 1; h <= 16; ++h) pDb->getObjectId(true, WzDbHandle(h));
    g_pDb = pDb.detach();
    g_pLoader = WzRxObjectImpl<FuzzLoader>::createObject().detach();
    g_pLoader->setDatabase(g_pDb);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const std::uint8_t kind = data[0];
    std::size_t nOps = data[1] % 65;
    if (nOps > size - 2) nOps = size - 2;
    const std::uint8_t* ops = data + 2;
    const std::uint8_t* rec = ops + nOps;
    const std::size_t nRec = size - 2 - nOps;

    WzUInt8Array record;
    record.setLogicalLength(WzUInt8Array::size_type(nRec));
    for (std::size_t i = 0; i < nRec; ++i) record[WzUInt8Array::size_type(i)] = rec[i];

    const int objectKind = (kind >> 6) | ((data[1] & 0x80) >> 5);
    g_pLoader->setVersion((kind >> 2) % 2 ? 27 : 23, 0);
    switch (kind & 3)
    {
    case 0:
    {
        WzDwgFileSplitStream s;
        s.setSplitMode((kind & 0x10) == 0);
        runStream(s, record, ops, nOps, objectKind);
        break;
    }
    case 1:
    {
        WzDwgR21FileSplitStream s;
        runStream(s, record, ops, nOps, objectKind, (kind & 0x20) != 0);
        break;
    }
    case 2:
    {
        WzDwgR24FileSplitStream s;
        s.setDataEnd(nOps ? std::uint64_t(ops[0]) * 8 : 0);
        runStream(s, record, ops, nOps, objectKind);
        break;
    }
    default:
    {
        WzBitBuffer data(record, std::uint64_t(nRec) * 8 - (kind >> 5));
        WzBitBuffer strings;
        try
        {
            WzBitBuffer::splitStringPart(data, strings);
        }
        catch (const WzError&)
        {
        }
        WzFlatMemStreamPtr p = newFlatMemStream(const_cast<std::uint8_t*>(rec), nRec);
        for (int i = 0; i < 8; ++i)
        {
            try
            {
                if (i % 3 == 0) readModularChar(p.get());
                else if (i % 3 == 1) readSignedModularChar(p.get());
                else readModularShort(p.get(), (kind >> 2) % 6);
            }
            catch (const WzError&)
            {
            }
        }
        break;
    }
    }
    g_pLoader->setDatabase(g_pDb);
    return 0;
}
