// Result buffers through DWG filers: the group code as 16-bit integer, then the
// value written with the filer operation its value kind selects.

#include "database/filing/WzDbFiler.h"
#include "database/registry/WzDbDatabase.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
// The id a handle-keeping buffer names in the filer's database; entity-name
// codes keep the id itself.
WzDbObjectId bufferId(const WzResBuf* pBuffer, WzDbDwgFiler* pFiler)
{
    const std::int32_t code = pBuffer->typeCode();
    // These codes are tested first because their buffers are asked for the id directly; the handle
    // lookup below is for the remaining reference codes.
    if (code == -1 || code == -2 || code == WzResBuf::kRtEntityName) return WzDbObjectId(pBuffer->entityName());
    WzDbDatabase* pDb = pFiler->database();
    // With no database there is nothing to look the handle up in, so a default id is written and
    // the reference is not kept.
    if (!pDb) return WzDbObjectId();
    return pDb->objectIdForHandle(WzDbHandle(pBuffer->handleValue()), false);
}
} // namespace

// Counterpart of readResBufDwg. The group code is the only type information in the stream, so both
// switches must select matching filer operations for each kind; a difference in one case would
// shift everything read after it.
void writeResBuf(WzDbDwgFiler* pFiler, const WzResBuf* pBuffer)
{
    const std::int32_t code = pBuffer->typeCode();
    // The code is stored in 16 bits, so it comes back unchanged only from -32768 to 32767.
    pFiler->writeInt16(std::int16_t(code));
    switch (dxfValueTypeOfGroupCode(code))
    {
    case 0:
        // Of this kind a colour alone has a value to write; for the other codes the group code is
        // the whole record.
        if (code == WzResBuf::kRtColor) pBuffer->colorValue().writeDwg(pFiler);
        break;
    case 1:
    case 2:
    case 11: pFiler->writeString(pBuffer->stringValue()); break;
    case 3: pFiler->writeBool(pBuffer->boolValue()); break;
    case 4: pFiler->writeInt8(pBuffer->int8Value()); break;
    case 5: pFiler->writeInt16(pBuffer->int16Value()); break;
    case 6: pFiler->writeInt32(pBuffer->int32Value()); break;
    case 7:
    case 8: pFiler->writeDouble(pBuffer->doubleValue()); break;
    case 9: pFiler->writePoint3d(pBuffer->point3dValue<WzGePoint3d>()); break;
    case 10:
    {
        const WzArray<std::uint8_t>& bytes = pBuffer->binaryChunkValue();
        // The length goes ahead of the bytes, since the reader has no other way to know where the
        // chunk ends.
        pFiler->writeInt32(std::int32_t(bytes.length()));
        pFiler->writeBytes(bytes.asArrayPtr(), bytes.length());
        break;
    }
    case 12:
    case 14: pFiler->writeSoftPointerId(bufferId(pBuffer, pFiler)); break;
    // A plain handle is written without going through bufferId, so it is kept even when the
    // database has no object for it.
    case 13: pFiler->writeHandle(pBuffer->handleValue()); break;
    case 15: pFiler->writeHardPointerId(bufferId(pBuffer, pFiler)); break;
    case 16: pFiler->writeSoftOwnershipId(bufferId(pBuffer, pFiler)); break;
    case 17: pFiler->writeHardOwnershipId(bufferId(pBuffer, pFiler)); break;
    case 18: pFiler->writeInt64(pBuffer->int64Value()); break;
    default: break;
    }
}

// Reads n bytes through a fixed buffer and grows the result only by what has arrived. For n =
// 10000 the steps are 4096, 4096 and 1808 bytes; for n = 0 the loop is skipped and the array is
// empty.
WzArray<std::uint8_t> readBytesInSteps(WzDbDwgFiler* pFiler, std::uint32_t n)
{
    WzArray<std::uint8_t> bytes;
    std::uint8_t chunk[4096];
    for (std::uint32_t done = 0; done < n;)
    {
        const std::uint32_t step = n - done < sizeof(chunk) ? n - done : std::uint32_t(sizeof(chunk));
        pFiler->readBytes(chunk, step);
        bytes.insertRange(bytes.end(), chunk, chunk + step);
        done += step;
    }
    return bytes;
}

WzResBufPtr& readResBufDwg(WzResBufPtr& rb, WzDbDwgFiler* pFiler)
{
    const std::int32_t code = pFiler->readInt16();
    WzResBufPtr pBuffer = WzResBuf::newBuffer(code);
    switch (dxfValueTypeOfGroupCode(code))
    {
    case 0:
        // A colour reads its own value. Codes from -6 to 0 have none and give a buffer with just
        // the code, while other codes of this kind throw, as their value could not be read.
        if (code == WzResBuf::kRtColor)
        {
            WzCmColor color;
            color.readDwg(pFiler);
            pBuffer->setColorValue(color);
        }
        else if (code < -6 || code > 0)
            throw WzError(eInvalidGroupCode);
        break;
    case 1:
    case 2:
    case 11: pBuffer->setStringValue(pFiler->readString()); break;
    case 3: pBuffer->setBoolValue(pFiler->readBool()); break;
    case 4: pBuffer->setInt8Value(pFiler->readInt8()); break;
    case 5: pBuffer->setInt16Value(pFiler->readInt16()); break;
    case 6: pBuffer->setInt32Value(pFiler->readInt32()); break;
    case 7:
    case 8: pBuffer->setDoubleValue(pFiler->readDouble()); break;
    case 9: pBuffer->setPoint3dValue(pFiler->readPoint3d()); break;
    case 10:
    {
        // The length is checked against the data left by reading the bytes
        // in bounded steps: nothing is sized from the count alone.
        const std::uint32_t n = std::uint32_t(pFiler->readInt32());
        // A negative stored length becomes a large unsigned count, -1 giving 4294967295, and the
        // steps then go on until the data runs out.
        const WzArray<std::uint8_t> bytes = readBytesInSteps(pFiler, n);
        pBuffer->setBinaryChunkValue(bytes);
        break;
    }
    case 12:
    // The four kinds of reference end in the same setter: the buffer does not record the kind
    // separately, as it follows from the group code.
    case 14: pBuffer->setObjectId(pFiler->readSoftPointerId()); break;
    case 13: pBuffer->setHandleValue(pFiler->readHandle()); break;
    case 15: pBuffer->setObjectId(pFiler->readHardPointerId()); break;
    case 16: pBuffer->setObjectId(pFiler->readSoftOwnershipId()); break;
    case 17: pBuffer->setObjectId(pFiler->readHardOwnershipId()); break;
    case 18: pBuffer->setInt64Value(pFiler->readInt64()); break;
    // Kinds not listed give a buffer without a value, matching writeResBuf, which writes nothing
    // after their code.
    default: break;
    }
    // Assigned last, so when a read throws, the caller's rb still holds its earlier buffer.
    rb = pBuffer;
    return rb;
}
