/*
 * Reads and writes single DWG object records as bit streams, either whole or split into a data
 * part, a handle part and, from the R21 stream on, a string part. For reading, the parts are
 * streams over the same bytes: openRead() binds them and partition() sets where they begin and
 * end, so it has to run before strings or handles are read. For writing, strings and handles
 * collect in arrays of their own, and closeWrite() joins them behind the data.
 */
#include "database/filing/WzDwgFileStream.h"

#include "database/filing/WzBitBuffer.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDbProxyData.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"

WZ_RX_DEFINE_MEMBERS(WzDwgFileStream, WzDwgStream)
WZ_RX_DEFINE_MEMBERS(WzDwgFileSplitStream, WzDwgFileStream)
WZ_RX_DEFINE_MEMBERS(WzDwgR21FileSplitStream, WzDwgFileSplitStream)
WZ_RX_DEFINE_MEMBERS(WzDwgR24FileSplitStream, WzDwgR21FileSplitStream)

namespace
{
// Size words of a string part: 15-bit groups, at most bits 0 to 59.
constexpr int kMaxStringSizeWords = 4;

// A null id becomes handle 0, which idForHandle() turns back into a null id.
std::uint64_t handleOf(const WzDbObjectId& id) { return id.isNull() ? 0 : id.handleRef().value(); }
} // namespace

// --- WzDwgFileStream -------------------------------------------------------------

void WzDwgFileStream::openRead(const WzBitBuffer& buffer, WzDbFilerController* pLoader)
{
    WzDwgStream::openRead(buffer);
    m_pLoader = pLoader;
}

void WzDwgFileStream::openRead(const WzUInt8Array& bytes, WzDbFilerController* pLoader)
{
    WzDwgStream::openRead(bytes);
    m_pLoader = pLoader;
}

void WzDwgFileStream::openWrite(WzUInt8Array& bytes, WzDbFilerController* pLoader)
{
    WzDwgStream::openWrite(bytes);
    m_pLoader = pLoader;
}

void WzDwgFileStream::partition() {}

// Going through 16 unsigned bits keeps types from 0x8000 up positive: a stored -32767 comes back
// as 32769.
int WzDwgFileStream::readObjectType() { return std::uint16_t(readInt16()); }
void WzDwgFileStream::writeObjectType(int type) { writeInt16(std::int16_t(type)); }

WzDbObjectId WzDwgFileStream::idForHandle(std::uint64_t handle)
{
    if (handle == 0) return WzDbObjectId();
    WzDbDatabase* pDb = database();
    if (!pDb) return WzDbObjectId();
    return pDb->getObjectId(false, WzDbHandle(handle));
}

// A non-null pReported asks for the reference to be reported, with the type found in the stream.
// Soft pointers pass null and are not reported.
WzDbObjectId WzDwgFileStream::readReportedId(WzDb::ReferenceType* pReported)
{
    int type = 0;
    WzDbObjectId id = readReference(&type);
    if (pReported) addReference(id, WzDb::ReferenceType(type));
    return id;
}

WzDbObjectId WzDwgFileStream::readSoftOwnershipId()
{
    WzDb::ReferenceType t;
    return readReportedId(&t);
}

WzDbObjectId WzDwgFileStream::readHardOwnershipId()
{
    WzDb::ReferenceType t;
    return readReportedId(&t);
}

WzDbObjectId WzDwgFileStream::readHardPointerId()
{
    WzDb::ReferenceType t;
    return readReportedId(&t);
}

WzDbObjectId WzDwgFileStream::readSoftPointerId() { return readReportedId(nullptr); }

// --- WzDwgFileSplitStream ----------------------------------------------------------

void WzDwgFileSplitStream::openRead(const WzBitBuffer& buffer, WzDbFilerController* pLoader)
{
    WzDwgFileStream::openRead(buffer, pLoader);
    m_dataEnd = m_end;
    // The handle part never stays bound to an array of an earlier record.
    if (m_bSplit)
        m_handles.openRead(buffer, pLoader);
    else
        m_handles.closeWrite();
}

void WzDwgFileSplitStream::openRead(const WzUInt8Array& bytes, WzDbFilerController* pLoader)
{
    WzDwgFileStream::openRead(bytes, pLoader);
    m_dataEnd = m_end;
    // The split mode is looked at here, so it must be set before openRead(); turning it on later
    // would leave the handle part unbound.
    if (m_bSplit)
        m_handles.openRead(bytes, pLoader);
    else
        m_handles.closeWrite();
}

void WzDwgFileSplitStream::openWrite(WzUInt8Array& bytes, WzDbFilerController* pLoader)
{
    WzDwgFileStream::openWrite(bytes, pLoader);
    // Each record starts unsplit, so for writing the mode has to be turned on after openWrite();
    // closeWrite() joins the parts only when it is on.
    m_bSplit = false;
    m_bHasSizePlaceholder = false;
    m_sizePlaceholder = 0;
    m_handleBytes = WzUInt8Array();
    m_handles.openWrite(m_handleBytes, pLoader);
}

// Reserves 32 bits at the current position, which recordDataEnd() fills in once the length of the
// data is known.
void WzDwgFileSplitStream::writeSizePlaceholder()
{
    if (!m_bWrite) throw WzError(eNotApplicable);
    m_sizePlaceholder = m_pos;
    m_bHasSizePlaceholder = true;
    writeRawLong(0);
}

void WzDwgFileSplitStream::recordDataEnd(std::uint64_t end)
{
    // Without a placeholder the patch would overwrite the record's first bits.
    if (!m_bHasSizePlaceholder) throw WzError(eInvalidInput);
    if (end > 0xFFFFFFFFull) throw WzError(eOutOfRange);
    // Goes back to patch the field and then returns to the end, so that the handle part lands
    // behind the data and not over it.
    seek(std::int64_t(m_sizePlaceholder), 0);
    writeRawLong(std::int32_t(std::uint32_t(end)));
    seek(std::int64_t(end), 0);
}

void WzDwgFileSplitStream::closeParts()
{
    m_handles.closeWrite();
    m_handleBytes = WzUInt8Array();
    m_bHasSizePlaceholder = false;
}

void WzDwgFileSplitStream::closeWrite()
{
    if (!m_bWrite || !m_bSplit)
    {
        closeParts();
        WzDwgFileStream::closeWrite();
        return;
    }
    try
    {
        // m_end is the highest bit written, which may lie beyond the current position. It becomes
        // the data end, and the handle part starts there.
        const std::uint64_t a = m_end;
        seek(std::int64_t(a), 0);
        recordDataEnd(a);
        // Taken while the stream is still open. 21 bits of handles need 3 bytes, so 24 bits are
        // copied below.
        const std::uint64_t handleBits = m_handles.endBit();
        m_handles.closeWrite();
        // Whole bytes of the handle part, padding included.
        const std::uint64_t nBytes = (handleBits + 7) / 8;
        writeBits(WzBitBuffer(m_handleBytes, nBytes * 8));
    }
    catch (...)
    {
        closeParts();
        WzDwgFileStream::closeWrite();
        throw;
    }
    closeParts();
    WzDwgFileStream::closeWrite();
}

void WzDwgFileSplitStream::partition()
{
    if (!m_bSplit) return;
    // Read as unsigned, so an end of 2^31 or more does not turn negative.
    const std::uint64_t d = std::uint32_t(readRawLong());
    m_dataEnd = d;
    // An end beyond the record leaves the data part at the record's end; the
    // handle part's seek then fails.
    limitEnd(d);
    m_handles.seek(std::int64_t(d), 0);
}

WzDwgFileSplitStream::Positions WzDwgFileSplitStream::savePositions() const
{
    Positions p;
    p.m_data = m_pos;
    p.m_string = kNoStringPart;
    p.m_handle = m_bSplit ? m_handles.bitPosition() : m_pos;
    return p;
}

void WzDwgFileSplitStream::restorePositions(const Positions& positions)
{
    seek(std::int64_t(positions.m_data), 0);
    if (m_bSplit) m_handles.seek(std::int64_t(positions.m_handle), 0);
}

WzDwgStream* WzDwgFileSplitStream::stringStream() { return nullptr; }

// Takes what is left of a record without interpreting it: data, then strings, then the handles one
// by one. An unsplit record gives no references, as its handles stay among the data bits.
void WzDwgFileSplitStream::readRecordRest(WzBitBuffer& data, WzBitBuffer& strings,
                                          WzArray<WzDbProxyReference>& references)
{
    readRemainingBits(data);
    if (WzDwgStream* pStrings = stringStream(); pStrings && pStrings->bitsLeft() > 0)
        pStrings->readRemainingBits(strings);
    if (!isSplitMode()) return;
    // A handle takes whole bytes, so of 20 bits left at most 16 are handles and the last 4 are
    // padding.
    WzDwgFileStream& handles = handlePart();
    // Padding bits after the last handle are never read as one.
    const std::uint64_t end = handles.bitPosition() + handles.bitsLeft() / 8 * 8;
    while (handles.bitPosition() < end)
    {
        int kind = 0;
        const WzDbObjectId id = readReference(&kind);
        WzDbProxyReference reference;
        reference.m_id = id;
        reference.m_type = WzDb::ReferenceType(kind & 3);
        references.append(reference);
        if (!id.isNull() && reference.m_type != WzDb::kSoftPointerRef) addReference(id, reference.m_type);
    }
}

void WzDwgFileSplitStream::writeStringPartBits(const WzBitBuffer& bits)
{
    if (WzDwgStream* pStrings = stringStream()) pStrings->writeBits(bits);
}

// Turns one coded handle of the handle part into an id. Codes 2 to 5 carry the handle itself; 6,
// 8, 10 and 12 are relative to m_currentObject, which must be set before. With current handle
// 0x50, code 8 gives 0x4F, code 10 with value 5 gives 0x55 and code 12 with value 5 gives 0x4B.
WzDbObjectId WzDwgFileSplitStream::readSplitReference(int* pType)
{
    std::uint8_t code = 0;
    const std::uint64_t value = handlePart().readHandleWithCode(code);
    // The low two bits give the reference type: codes 2, 3, 4 and 5 become 2, 3, 0 and 1. Relative
    // codes carry no type and count as 0.
    if (pType) *pType = code <= 5 ? (code & 3) : 0;
    const std::uint64_t base = handleOf(m_currentObject);
    std::uint64_t handle = 0;
    switch (code)
    {
    case 2:
    case 3:
    case 4:
    case 5: handle = value; break;
    case 6: handle = base + 1; break;
    case 8: handle = base - 1; break;
    case 10: handle = base + value; break;
    case 12: handle = base - value; break;
    default: throw WzError(eDwgNeedsRecovery);
    }
    WzDbObjectId id = idForHandle(handle);
    // Codes 2 and 3 are ownership: the current object becomes the owner, but only where none is
    // known yet, so the first owner read stays.
    if ((code == 2 || code == 3) && !id.isNull())
    {
        WzDbStub* pStub = id.stub();
        if (pStub->ownerId().isNull()) pStub->setOwnerId(m_currentObject);
    }
    return id;
}

WzDbObjectId WzDwgFileSplitStream::readReference(int* pType)
{
    if (!m_bSplit) return WzDwgFileStream::readReference(pType);
    return readSplitReference(pType);
}

WzDbObjectId WzDwgFileSplitStream::readSoftOwnershipId()
{
    if (!m_bSplit) return WzDwgFileStream::readSoftOwnershipId();
    WzDbObjectId id = readSplitReference(nullptr);
    addReference(id, WzDb::kHardOwnershipRef);
    return id;
}

WzDbObjectId WzDwgFileSplitStream::readHardOwnershipId()
{
    if (!m_bSplit) return WzDwgFileStream::readHardOwnershipId();
    WzDbObjectId id = readSplitReference(nullptr);
    addReference(id, WzDb::kHardOwnershipRef);
    return id;
}

WzDbObjectId WzDwgFileSplitStream::readHardPointerId()
{
    if (!m_bSplit) return WzDwgFileStream::readHardPointerId();
    WzDbObjectId id = readSplitReference(nullptr);
    addReference(id, WzDb::kHardPointerRef);
    return id;
}

WzDbObjectId WzDwgFileSplitStream::readSoftPointerId()
{
    if (!m_bSplit) return WzDwgFileStream::readSoftPointerId();
    return readSplitReference(nullptr);
}

// A null id is still written, as handle 0, so that the reader finds a handle for each call; only
// real ids are reported.
void WzDwgFileSplitStream::writeOwnership(const WzDbObjectId& id, int code)
{
    handlePart().writeHandleWithCode(std::uint8_t(code), handleOf(id));
    if (!id.isNull()) addReference(id, WzDb::kHardOwnershipRef);
}

void WzDwgFileSplitStream::writeSoftOwnershipId(const WzDbObjectId& id) { writeOwnership(id, 2); }
void WzDwgFileSplitStream::writeHardOwnershipId(const WzDbObjectId& id) { writeOwnership(id, 3); }

void WzDwgFileSplitStream::writeSoftPointerId(const WzDbObjectId& id)
{
    handlePart().writeHandleWithCode(4, handleOf(id));
}

void WzDwgFileSplitStream::writeHardPointerId(const WzDbObjectId& id)
{
    handlePart().writeHandleWithCode(5, handleOf(id));
}

// readSplitReference() resolves relative codes against the current object, so base has to be the
// object whose record is being written.
void WzDwgFileSplitStream::writeRelativeSoftPointer(const WzDbObjectId& base, const WzDbObjectId& target)
{
    handlePart().writeRelativeHandle(handleOf(base), handleOf(target));
}

// --- WzDwgR21FileSplitStream -------------------------------------------------------

void WzDwgR21FileSplitStream::openRead(const WzBitBuffer& buffer, WzDbFilerController* pLoader)
{
    WzDwgFileSplitStream::openRead(buffer, pLoader);
    // No string part through this form: nothing of an earlier record stays bound.
    m_strings.closeWrite();
}

void WzDwgR21FileSplitStream::openRead(const WzUInt8Array& bytes, WzDbFilerController* pLoader)
{
    WzDwgFileSplitStream::openRead(bytes, pLoader);
    m_strings.openRead(bytes);
}

void WzDwgR21FileSplitStream::partition()
{
    if (!m_bSplit) return;
    const std::uint64_t d = std::uint32_t(readRawLong());
    m_dataEnd = d;
    partitionAt(d);
}

// Finds the string part by walking back from the data end d: flag bit, size words, text. With d =
// 1000, the flag at bit 999 and one size word of 160 at bit 983, the text fills bits 823 to 982
// and the data ends at 823. With a clear flag the size is 0 and the data ends at the flag bit.
void WzDwgR21FileSplitStream::partitionAt(std::uint64_t d)
{
    const std::uint64_t p = m_pos;
    // The flag bit lies just before the data end.
    if (d <= p) throw WzError_DwgObjectImproperlyRead();
    std::uint64_t f = d - 1;
    seek(std::int64_t(f), 0);
    std::uint64_t size = 0;
    if (readBool())
    {
        for (int word = 0;; ++word)
        {
            // Refuses a fifth size word, and stops before f - 16 could wrap below 0.
            if (word == kMaxStringSizeWords || f < 16) throw WzError_DwgObjectImproperlyRead();
            f -= 16;
            seek(std::int64_t(f), 0);
            const std::uint16_t w = std::uint16_t(readRawShort());
            // The word next to the flag holds the low 15 bits, and its top bit says that another
            // word lies before it: 0x9C40 and then 1 give 7232 + 32768 = 40000.
            size |= std::uint64_t(w & 0x7FFF) << (15 * word);
            if (!(w & 0x8000)) break;
        }
        // The string data must lie inside the record's data, before its size
        // words and after what has been read already.
        if (size > f || f - size < p) throw WzError_DwgObjectImproperlyRead();
    }
    // The bit-buffer form has no string part bound.
    if (m_strings.boundArray())
    {
        m_strings.limitEnd(f);
        m_strings.seek(std::int64_t(f - size), 0);
    }
    limitEnd(f - size);
    seek(std::int64_t(p), 0);
    m_handles.seek(std::int64_t(d), 0);
}

WzDwgFileSplitStream::Positions WzDwgR21FileSplitStream::savePositions() const
{
    Positions p = WzDwgFileSplitStream::savePositions();
    p.m_string = m_strings.bitPosition();
    return p;
}

void WzDwgR21FileSplitStream::restorePositions(const Positions& positions)
{
    WzDwgFileSplitStream::restorePositions(positions);
    if (positions.m_string != kNoStringPart) m_strings.seek(std::int64_t(positions.m_string), 0);
}

void WzDwgR21FileSplitStream::openWrite(WzUInt8Array& bytes, WzDbFilerController* pLoader)
{
    WzDwgFileSplitStream::openWrite(bytes, pLoader);
    m_stringBytes = WzUInt8Array();
    m_strings.openWrite(m_stringBytes);
}

void WzDwgR21FileSplitStream::closeParts()
{
    m_strings.closeWrite();
    m_stringBytes = WzUInt8Array();
    WzDwgFileSplitStream::closeParts();
}

// The string part has to go in first: the base closeWrite() takes the highest bit written as the
// data end and adds the handles behind it, and partitionAt() looks for the flag bit just before
// that end.
void WzDwgR21FileSplitStream::closeWrite()
{
    if (m_bWrite && m_bSplit)
    {
        try
        {
            // The string part follows the data at the highest bit written.
            seek(std::int64_t(m_end), 0);
            const std::uint64_t s = m_strings.endBit();
            m_strings.closeWrite();
            WzBitBuffer part;
            WzBitBuffer::appendStringPart(part, WzBitBuffer(m_stringBytes, s));
            writeBits(part);
        }
        catch (...)
        {
            closeParts();
            // Closes the stream directly, because the base closeWrite() would go on to join the
            // handle part to the failed record.
            WzDwgStream::closeWrite();
            throw;
        }
    }
    WzDwgFileSplitStream::closeWrite();
}

WzString WzDwgR21FileSplitStream::readString() { return m_strings.readString(); }

void WzDwgR21FileSplitStream::writeString(const WzString& value)
{
    // Single mode has no string part to assemble: the text would be lost.
    if (!m_bSplit) throw WzError(eNotApplicable);
    m_strings.writeString(value);
}

// --- WzDwgR24FileSplitStream -------------------------------------------------------

void WzDwgR24FileSplitStream::partition()
{
    if (!m_bSplit) return;
    // No length is read from the record here: recordDataEnd() has to supply the end after
    // openRead(), which resets it to the end of the record.
    partitionAt(m_dataEnd);
}

void WzDwgR24FileSplitStream::recordDataEnd(std::uint64_t end) { m_dataEnd = end; }

// Two bits tell the form: 0 is a byte, 1 a byte added to 0x1F0, anything else 16 bits. Type 500
// comes from form 1 and byte 4, since 0x1F0 is 496.
int WzDwgR24FileSplitStream::readObjectType()
{
    switch (readBits2())
    {
    case 0: return readRawChar();
    case 1: return readRawChar() + 0x1F0;
    default: return std::uint16_t(readRawShort());
    }
}

void WzDwgR24FileSplitStream::writeObjectType(int type)
{
    if (type >= 0 && type < 0x1F0)
    {
        writeBits2(0);
        writeRawChar(std::uint8_t(type));
    }
    else if (type >= 0x1F0 && type < 0x1F0 + 256)
    {
        writeBits2(1);
        writeRawChar(std::uint8_t(type - 0x1F0));
    }
    else
    {
        // Types from 752 up take the 16-bit form, and so do negative ones, which read back as
        // unsigned: -1 as 65535.
        writeBits2(2);
        writeRawShort(std::int16_t(type));
    }
}
