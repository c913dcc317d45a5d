// The object side of recover mode: the object map (rebuilt from the records
// when it is damaged), the class of every entry and the guarded reading of one
// record.

#include <algorithm>

#include "database/audit/WzDbAuditInfo.h"
#include "database/entities/WzDbEntity.h"
#include "database/text/WzDbText.h"
#include "database/filing/WzDwgFileSectionsInfo.h"
#include "database/filing/WzDwgModularNumbers.h"
#include "fileio/WzDwgRecover.h"
#include "database/filing/WzStreamWithCrc.h"
#include "database/objectmodel/WzDbObjectLoading.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseFiledData.h"
#include "database/registry/WzDbDatabaseLoading.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableLoading.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzStreamBuf.h"

namespace
{
// The seed goes into the stream before the size field is read, so a record's checksum covers its
// size bytes as well as its body. Map pages and the search in firstRecordAfter start from the same
// value.
constexpr std::uint16_t kRecordCrcSeed = 0xC0C1;
// The sentinel that ends the classes section; the records start 512 bytes
// after it.
constexpr std::uint8_t kClassesEndSentinel[16] = {0x72, 0x5E, 0x3B, 0x47, 0x3B, 0x56, 0x07, 0x3A,
                                                  0x3F, 0x23, 0x0B, 0xA0, 0x18, 0x30, 0x49, 0x75};
constexpr std::uint32_t kProgressStep = 2032;

// A position at or past the end gives 0; a plain unsigned subtraction would wrap to a huge count
// and let a damaged size pass the checks of the callers.
std::uint64_t recordBytesLeft(WzStreamBuf* pStream)
{
    const std::uint64_t size = pStream->size(), pos = pStream->position();
    return pos < size ? size - pos : 0;
}

// Does nothing on a stream that keeps no running CRC; recordCrc answers 0 for such a stream.
void recordSetCrc(WzStreamBuf* pStream, std::uint16_t value)
{
    if (auto* pCrc = dynamic_cast<WzStreamWithCrc16*>(pStream)) pCrc->setCrc(value);
}

std::uint16_t recordCrc(WzStreamBuf* pStream)
{
    auto* pCrc = dynamic_cast<WzStreamWithCrc16*>(pStream);
    return pCrc ? pCrc->crc() : 0;
}

// MS: an RS, and a second one when bit 15 of the first is set.
std::uint64_t readRecordSize(WzStreamBuf* pStream)
{
    std::uint8_t b[2];
    pStream->readBytes(b, 2);
    // Low byte first. The bytes 34 12 give 0x1234 = 4660, with bit 15 clear, so no second word is
    // read.
    const std::uint32_t first = std::uint32_t(b[0] | (b[1] << 8));
    if (!(first & 0x8000)) return first;
    pStream->readBytes(b, 2);
    const std::uint32_t second = std::uint32_t(b[0] | (b[1] << 8));
    // The first word gives the low 15 bits and the second counts units of 0x8000. The bytes 05 80
    // 02 00 give 5 + 2 * 32768 = 65541.
    return std::uint64_t(first & 0x7FFF) + std::uint64_t(second) * 0x8000;
}

// Exact match by descriptor address: a class derived from the row's class does not count, and a
// row without a descriptor matches nothing. Use classDerives where subclasses should match too.
bool classIs(const WzRxClass* pClass, WzDbClass::Id row)
{
    const WzRxClass* pRow = wzDbClassDesc(row);
    return pClass && pRow && pClass == pRow;
}

bool classDerives(const WzRxClass* pClass, WzDbClass::Id row)
{
    const WzRxClass* pRow = wzDbClassDesc(row);
    return pClass && pRow && pClass->isDerivedFrom(pRow);
}

// Throws eNoClassId both when the class creates nothing and when what it creates is not a database
// object, so callers need not test for null.
WzDbObjectPtr makeObjectOfClass(const WzString& name)
{
    WzRxObjectPtr pNew = createObjectOfClass(name);
    WzRxObject* p = pNew ? pNew->queryProtocol(WzDbObject::desc()) : nullptr;
    if (!p) throw WzError(eNoClassId);
    // The pointer from queryProtocol already carries a reference for the caller; attaching takes
    // that one over instead of adding another, which would leak the object.
    return WzDbObjectPtr(static_cast<WzDbObject*>(p), kWzAttach);
}

// Progress in steps of 2032 bytes.
struct ByteProgress
{
    WzDbHostAppProgressMeter* m_pMeter;
    std::uint64_t m_sum = 0;
    void add(std::uint64_t n)
    {
        // The remainder is carried to the next call, so many small records still move the meter.
        // Adding 5000 ticks twice and leaves 936 in m_sum.
        m_sum += n;
        while (m_sum >= kProgressStep)
        {
            m_sum -= kProgressStep;
            if (m_pMeter) m_pMeter->meterProgress();
        }
    }
};
} // namespace

// --- resolver and stream ---------------------------------------------------------------

WzRxObject* WzObjRecoverResolver::queryProtocol(const WzRxClass* pClass) const
{
    // A request for a database object class starts the load. Any other class is answered by the
    // resolver itself, without reading a record.
    if (!pClass || !pClass->isDerivedFrom(WzDbObject::desc())) return WzRxObject::queryProtocol(pClass);
    WzDbFilerController* pController = m_pDb ? WzDbDatabaseLoading::filerController(m_pDb) : nullptr;
    WzDwgRecover* pRecover = dynamic_cast<WzDwgRecover*>(pController);
    if (!pRecover) return nullptr;
    // Binding the object replaces this resolver on the id: stay alive until done.
    const WzRxObjectPtr keep(const_cast<WzObjRecoverResolver*>(this));
    // The load can run deep into nested reads, so the recover object is held as well until it
    // returns.
    const WzSmartPtr<WzDwgRecover> hold(pRecover);
    // m_index is a position in m_entries. It stays valid as long as that list is not reordered or
    // cleared, which is why rebuildObjectMap drops the resolvers first.
    WzDbObjectPtr pObject = pRecover->loadObject(m_index);
    if (!pObject) return nullptr;
    WzDbObject* p = pObject.get();
    // pObject gives up its reference on return; this one belongs to the caller.
    p->addReference();
    return p;
}

// Turns a handle found in a record into an id. With an intact map an unknown handle gives a null
// id. Once the map has been rebuilt, an unknown handle below the database's handle seed gets a new
// id, which is noted so that eraseUnresolvedReferences can settle it later.
WzDbObjectId WzObjectDwgRecoverStream::idForHandle(std::uint64_t handle)
{
    if (handle == 0) return WzDbObjectId();
    WzDbDatabase* pDb = database();
    if (!pDb) return WzDbObjectId();
    WzDbObjectId id = pDb->objectIdForHandle(WzDbHandle(handle), false);
    if (id.isNull() && m_pRecover && m_pRecover->isMapRebuilt() && handle < WzDbDatabaseLoading::handleSeed(pDb))
    {
        id = pDb->objectIdForHandle(WzDbHandle(handle), true);
        m_pRecover->noteReferenceId(id);
    }
    return id;
}

// Splits the record into a data part and a handle part. The number read is the bit position where
// the data ends and the handles begin: with 800 bits and a value of 640, fields are read up to bit
// 640 and handles from there on.
void WzObjectDwgRecoverStream::partition()
{
    if (!isSplitMode()) return;
    // Going through an unsigned 32-bit value keeps a number with its top bit set positive, so it
    // is caught as too large by the next step instead of becoming a negative position.
    const std::uint64_t d = std::uint32_t(readRawLong());
    // A data size beyond the record leaves the data part ending with it.
    const std::uint64_t end = d <= endBit() ? d : endBit();
    m_dataEnd = end;
    limitEnd(end);
    m_handles.seek(std::int64_t(end), 0);
}

// --- the entry list ---------------------------------------------------------------------

void WzDwgRecover::attachResolver(const WzDbObjectId& id, std::uint32_t index)
{
    WzDbStub* pStub = id.stub();
    if (!pStub) return;
    WzRxObjectPtr pResolver = WzRxObjectImpl<WzObjRecoverResolver>::createObject(database(), index);
    // The resolver sits in the stub where the object will go. The first request for the object
    // reaches its queryProtocol, which reads the entry with this index.
    pStub->setObject(pResolver.get());
    pStub->setFlags(WzDbStub::kResolverLoad);
}

void WzDwgRecover::dropResolver(const WzDbObjectId& id)
{
    WzDbStub* pStub = id.stub();
    // The flag tells a resolver from a real object. readEntry clears it when it binds the object,
    // so a call after that leaves the object alone.
    if (!pStub || !pStub->isSet(WzDbStub::kResolverLoad)) return;
    pStub->clearFlags(WzDbStub::kResolverLoad);
    pStub->setObject(nullptr);
}

// Reads the map page by page, making an id, an entry and a resolver for each handle. Any WzError
// on the way, from a bad locator to a wrong page checksum, switches to rebuildObjectMap. If that
// throws too, the error goes to the caller and no entry is classified.
void WzDwgRecover::recoverObjectMap()
{
    WzStreamBuf* pStream = stream();
    WzDbDatabase* pDb = database();
    WzDbHostAppProgressMeter* pMeter = nullptr;
    try
    {
        const Locator& first = m_locators[kObjectMap];
        const Locator& second = m_secondLocators.m_locators[kObjectMap];
        locateSection(first.m_address, second.m_address, formatMessage(eObjectMap), nullptr);
        // The map ends at the size of the locator its address came from.
        const Locator& used = pStream->position() == first.m_address ? first : second;
        const std::uint64_t end = std::uint64_t(pStream->position()) + used.m_size;
        startProgressMeter(pDb, formatMessage(eLoadingObjectMap));
        pMeter = progressMeter();
        if (pMeter) pMeter->setLimit(int(used.m_size / kProgressStep + 1));
        ByteProgress progress{pMeter};
        // With a locator size of 0 the end is unknown, so the loop then relies on the closing page
        // or on a read error to stop.
        while (pStream->position() < end || used.m_size == 0)
        {
            // Seeded anew for each page and before its size bytes, which are part of the checksum.
            recordSetCrc(pStream, kRecordCrcSeed);
            std::uint8_t b[2];
            pStream->readBytes(b, 2);
            // High byte first here, unlike the size of a record in readRecordSize.
            const std::uint32_t pageSize = (std::uint32_t(b[0]) << 8) | b[1];
            // Both sums restart at 0 on each page. Deltas of +5/+1000 and +2/-300 mean handle 5 at
            // offset 1000 and handle 7 at offset 700.
            std::uint64_t handle = 0;
            std::int64_t offset = 0;
            // The page size counts its own two bytes, so the pairs are finished when 2 are left. A
            // page of size 10 with pairs of 3 and 5 bytes goes 10, 7, 2 and stops; a page of size
            // 2 holds no pairs.
            std::int64_t left = pageSize;
            while (left > 2)
            {
                std::uint32_t usedHandle = 0, usedOffset = 0;
                handle += readModularChar(&usedHandle);
                const std::int32_t delta = readSignedModularChar(&usedOffset);
                // A handle seen before makes the whole map suspect.
                if (!pDb->objectIdForHandle(WzDbHandle(handle), false).isNull()) throw WzError(eInvalidInput);
                // Creating the id here is also what lets the test above notice the same handle if
                // it comes again.
                const WzDbObjectId id = pDb->objectIdForHandle(WzDbHandle(handle), true);
                offset += delta;
                Entry entry;
                entry.m_id = id;
                entry.m_offset = std::uint64_t(offset);
                m_entries.push_back(entry);
                attachResolver(id, std::uint32_t(m_entries.size() - 1));
                left -= std::int64_t(usedHandle) + usedOffset;
            }
            // Taken before the stored checksum is read, because reading those two bytes would
            // change the running value.
            const std::uint16_t crc = recordCrc(pStream);
            pStream->readBytes(b, 2);
            if (crc != ((std::uint16_t(b[0]) << 8) | b[1]))
            {
                reportRecoverError(formatMessageArgs(eCrcDoesNotMatchIn, formatMessage(eObjectMap).chars()),
                                   WzString());
                throw WzError(eInvalidInput);
            }
            progress.add(pageSize);
            // An empty page leaves the offset at 0 and closes the map.
            if (offset == 0) break;
        }
        stopProgressMeter();
    }
    catch (const WzError&)
    {
        // Stopped here because the rebuild starts a meter of its own.
        stopProgressMeter();
        reportRecoverError(eObjectMapHasErrors, eReconstruct);
        // The entries gathered before the failure stay in the list on purpose: the rebuild takes
        // its starting point from their offsets.
        rebuildObjectMap();
    }
    // Reached from both ways. Entries from the map have no class yet, while those from a rebuild
    // already carry one and are just checked for tables.
    classifyEntries();
}

// Walks the records one after another from the first known one and makes a new entry list from the
// handle stored in each record. It needs the entries of the failed map read for its start, and
// throws when it can find no start or when the scan fails before giving a single entry.
void WzDwgRecover::rebuildObjectMap()
{
    WzStreamBuf* pStream = stream();
    WzDbDatabase* pDb = database();
    // From here on idForHandle may create ids for handles that no entry has.
    m_bMapRebuilt = true;
    reportRecoverInfo(formatMessage(eHandleTableReconstructed));
    // The lowest nonzero offset read so far is taken as the first record: entries at 1000 and 700
    // start the scan at 700.
    std::uint64_t start = 0;
    for (const Entry& e : m_entries)
        if (e.m_offset && (start == 0 || e.m_offset < start)) start = e.m_offset;
    if (start == 0)
    {
        m_locators[kObjectMap].m_address = 0;
        const std::uint64_t pos = findSentinel(pStream, kClassesEndSentinel, sizeof(kClassesEndSentinel));
        if (pos == 0) throw WzError(eRecoveryFailed);
        // The fallback of 528 is the 16 bytes of the sentinel plus the 512 after it. A sentinel at
        // 10000 is searched from 10016, with 10528 used if no checksum fits.
        start = firstRecordAfter(pos + sizeof(kClassesEndSentinel), pos + 528);
    }
    const std::uint64_t length = pStream->size();
    std::uint64_t stop = length;
    // Map pages are not records, so the scan stops where the map begins if its address is known
    // and lies inside the file.
    if (mapAddress() && mapAddress() < stop) stop = mapAddress();
    // Must come before the list is cleared. A resolver left behind would hold an index into the
    // old list, and its id would look like a handle met twice further down.
    for (const Entry& e : m_entries) dropResolver(e.m_id);
    m_entries.clear();

    startProgressMeter(pDb, formatMessage(eLoadingObjectMapFromObjects));
    WzDbHostAppProgressMeter* pMeter = progressMeter();
    // Capped so that the count fits the meter's int.
    if (pMeter && stop > start) pMeter->setLimit(int(std::min<std::uint64_t>((stop - start) / kProgressStep + 1, 0x7FFFFFFF)));
    ByteProgress progress{pMeter};
    WzUInt8Array bytes;
    try
    {
        if (start < stop) pStream->seek(std::int64_t(start), kSeekFromStart);
        std::uint64_t pos = start;
        while (pos < stop)
        {
            recordSetCrc(pStream, kRecordCrcSeed);
            std::uint64_t size = readRecordSize(pStream);
            const std::uint64_t left = recordBytesLeft(pStream);
            // The body must leave room for the two checksum bytes. A size of 100 with 50 bytes
            // left is cut to 48.
            if (left < size + 2)
            {
                reportRecoverError(
                    formatMessageArgs(eObjectAtAddressHasInvalidSize, unsigned(std::uint32_t(pos)), int(size)),
                    formatMessage(eResize));
                // Fewer than 3 bytes left hold no record: never a negative read.
                if (left < 3) throw WzError(eInvalidInput);
                size = left - 2;
            }
            // Cutting a size leaves at least 1, so a 0 here was stored in the file. It ends the
            // scan, and the entries found so far are kept.
            if (size == 0)
            {
                reportRecoverError(formatMessageArgs(eObjectAtAddressHasInvalidSize, unsigned(std::uint32_t(pos)), 0),
                                   formatMessage(eSkip));
                throw WzError(eInvalidInput);
            }
            bytes.setLogicalLength(std::uint32_t(size));
            pStream->readBytes(bytes.asArrayPtr(), std::uint32_t(size));
            std::uint8_t crc[2];
            // Read just to get past them; the checksum is left to readEntry, when the object is
            // loaded.
            pStream->readBytes(crc, 2);
            try
            {
                // The stream already stands behind this record, so an error in here costs this one
                // record and the scan goes on with the next.
                WzObjectDwgRecoverStream s(this);
                s.openRead(bytes, this);
                const int type = s.readObjectType();
                WzRxClass* pClass = classForType(type);
                // From R2000 on the data size stands between type and handle. It is skipped, since
                // the handle is the last thing needed here.
                if (since(version(), WzDwgVersion::R2000)) s.readRawLong();
                const std::uint64_t handle = s.readHandle();
                const WzDbObjectId id = pDb->objectIdForHandle(WzDbHandle(handle), true);
                Entry entry;
                entry.m_id = id;
                entry.m_offset = pos;
                entry.m_pClass = pClass;
                // The object found here is the resolver of the earlier record. That record keeps
                // the id; the later one stays in the list marked as an error, without a resolver.
                if (id.stub()->object())
                {
                    // A handle met twice: the second record is never read.
                    entry.m_error = true;
                    m_entries.push_back(entry);
                }
                else
                {
                    m_entries.push_back(entry);
                    attachResolver(id, std::uint32_t(m_entries.size() - 1));
                }
            }
            catch (const WzError&)
            {
                // A record whose type or handle cannot be read is passed over.
            }
            const std::uint64_t next = pStream->position();
            progress.add(next - pos);
            pos = next;
        }
    }
    catch (const WzError&)
    {
        stopProgressMeter();
        // A scan that breaks off still counts as a success if it gave at least one entry.
        if (m_entries.empty()) throw;
        return;
    }
    stopProgressMeter();
}

std::uint64_t WzDwgRecover::firstRecordAfter(std::uint64_t from, std::uint64_t fallback)
{
    // What lies between the classes and the first record differs between
    // writers (a few bytes, or a template and padding): the first position
    // within the next 1024 bytes where a record's CRC checks out is taken.
    // Each try reads at most a small record, so the search stays bounded.
    constexpr std::uint64_t kWindow = 1024, kLargestTry = 0x10000;
    // Works on the file image in memory, so the position and running CRC of the stream are not
    // touched.
    const std::vector<std::uint8_t>& image = m_fileImage;
    // The bound on p + 4 keeps the four size bytes read below inside the image.
    for (std::uint64_t p = from; p < from + kWindow && p + 4 < image.size(); ++p)
    {
        std::uint64_t size = std::uint64_t(image[p]) | (std::uint64_t(image[p + 1]) << 8);
        std::uint64_t head = 2;
        if (size & 0x8000)
        {
            // The shift by 15 is the same as the factor 0x8000 in readRecordSize; both must decode
            // a size alike.
            size = (size & 0x7FFF) + ((std::uint64_t(image[p + 2]) | (std::uint64_t(image[p + 3]) << 8)) << 15);
            head = 4;
        }
        if (size < 3 || size > kLargestTry || p + head + size + 2 > image.size()) continue;
        // Running the CRC over a record together with its stored checksum gives 0 when the two
        // agree. For a size of 10 that is 2 + 10 + 2 = 14 bytes.
        if (wzDwgCrc16(kRecordCrcSeed, &image[p], head + size + 2) == 0) return p;
    }
    return fallback;
}

// Gives each entry its class without loading the object, and remembers which entries are the
// symbol tables. An entry that fails is reported and loses its resolver, so opening its id no
// longer tries to read it.
void WzDwgRecover::classifyEntries()
{
    WzStreamBuf* pStream = stream();
    for (std::uint32_t i = 0; i < m_entries.size(); ++i)
    {
        Entry& entry = m_entries[i];
        try
        {
            if (!entry.m_pClass)
            {
                if (mapAddress() && entry.m_offset >= mapAddress()) throw WzError(eDwgNeedsRecovery);
                if (entry.m_offset >= pStream->size()) throw WzError(eUnexpectedEndOfFile);
                pStream->seek(std::int64_t(entry.m_offset), kSeekFromStart);
                // Called to move past the size field, whose length varies; the size itself is not
                // needed.
                readRecordSize(pStream);
                WzUInt8Array head;
                // Three bytes are enough for the object type; the rest of the record waits until
                // the object is loaded.
                head.setLogicalLength(3);
                pStream->readBytes(head.asArrayPtr(), 3);
                WzObjectDwgRecoverStream s(this);
                s.openRead(head, this);
                entry.m_pClass = classForType(s.readObjectType());
            }
            if (!entry.m_error) noteTableObject(i);
        }
        catch (const WzError&)
        {
            const WzString handle = WzDbObjectId::handleText(entry.m_id);
            // The same test as at the top of the loop picks the message: an offset at or past the
            // map is named as the cause, anything else is reported by handle alone.
            if (mapAddress() == 0 || entry.m_offset < mapAddress())
                reportRecoverError(formatMessageArgs(eObject2, handle.chars()), formatMessage(eSkip));
            else
                reportRecoverError(
                    formatMessageArgs(eObjectHasInvalidOffset, handle.chars(), unsigned(std::uint32_t(entry.m_offset))),
                    formatMessage(eSkip));
            dropResolver(entry.m_id);
            entry.m_error = true;
        }
    }
}

void WzDwgRecover::noteTableObject(std::uint32_t index)
{
    const WzRxClass* pClass = m_entries[index].m_pClass;
    if (!classDerives(pClass, WzDbClass::AcDbSymbolTable)) return;
    for (int t = 0; t < kTableCount; ++t)
        if (m_tables[t].m_pTableClass == pClass)
        {
            // A negative value means no entry yet. The first table of a class wins, and later ones
            // do not replace it.
            if (m_tableEntry[t] < 0) m_tableEntry[t] = index;
            return;
        }
}

// --- one record --------------------------------------------------------------------------

WzDbObjectPtr WzDwgRecover::loadObject(std::uint64_t index)
{
    if (index >= m_entries.size()) return WzDbObjectPtr();
    if (WzDbHostAppProgressMeter* pMeter = progressMeter()) pMeter->meterProgress();
    return readEntry(std::uint32_t(index));
}

// Reads one record and binds the object to its id. The caller gets the object, possibly damaged
// but kept, or an erased text in its place, or null when the record is skipped or erased. Errors
// in the record are handled here, and how far the reading came decides which of these happens.
WzDbObjectPtr WzDwgRecover::readEntry(std::uint32_t index)
{
    WzStreamBuf* pStream = stream();
    const WzDbObjectId id = m_entries[index].m_id;
    WzDbStub* pStub = id.stub();
    // An id being read further up is a cycle: no second read inside the first.
    if (!pStub || pStub->isSet(WzDbStub::kLoading)) return WzDbObjectPtr();
    const int code = version();
    const WzString handleText = WzDbObjectId::handleText(id);
    WzDbObjectPtr pResult;
    // Still null in the catch block if the error came before an object existed. pResult is what
    // the caller gets and may end up as a different object.
    WzDbObjectPtr pMade;
    bool bReplaced = false;
    pStub->setFlags(WzDbStub::kLoading);
    // Undoes the depth and the loading flag on every way out, early returns included. A flag left
    // set would make later reads of this id return null.
    struct DepthGuard
    {
        int& depth;
        WzDbStub* pStub;
        DepthGuard(int& d, WzDbStub* p) : depth(d), pStub(p) { ++depth; }
        ~DepthGuard()
        {
            --depth;
            pStub->clearFlags(WzDbStub::kLoading);
        }
    } guard(m_depth, pStub);
    try
    {
        // The depth already counts this read. The error is caught below while no object exists
        // yet, so the entry is skipped and marked.
        if (m_depth > kMaxRecordDepth) throw WzError(eDwgNeedsRecovery);
        // Each depth keeps its own buffer: outer records stay put.
        if (std::size_t(m_depth) > m_buffers.size()) m_buffers.emplace_back();
        // Depth 1 uses buffer 0, depth 2 uses buffer 1. Depth grows by one per nested read, so
        // adding a single buffer above is enough.
        WzUInt8Array& bytes = m_buffers[std::size_t(m_depth - 1)];
        const std::uint64_t offset = m_entries[index].m_offset;
        if (mapAddress() && offset >= mapAddress())
        {
            reportRecoverError(
                formatMessageArgs(eObjectHasInvalidOffset, handleText.chars(), unsigned(std::uint32_t(offset))),
                formatMessage(eSkip));
            throw WzError(eDwgNeedsRecovery);
        }
        const std::uint64_t length = pStream->size();
        if (offset >= length) throw WzError(eUnexpectedEndOfFile);
        pStream->seek(std::int64_t(offset), kSeekFromStart);
        recordSetCrc(pStream, kRecordCrcSeed);
        std::uint64_t size = readRecordSize(pStream);
        const std::uint64_t limit = mapAddress() ? std::min(mapAddress(), length) : length;
        const std::uint64_t pos = pStream->position();
        // Counted from behind the size field up to the map or the end of the file. A size of 500
        // with a room of 300 is cut to 298, leaving two bytes for the checksum.
        const std::uint64_t room = limit > pos ? limit - pos : 0;
        if (room < size)
        {
            reportRecoverError(formatMessageArgs(eObjectHasInvalidSize, handleText.chars(), int(size)),
                               formatMessage(eResize));
            // Fewer than 3 bytes before the limit hold no record.
            if (room < 3) throw WzError(eDwgNeedsRecovery);
            size = room - 2;
        }
        // The room test looks at the body alone, so the two checksum bytes are checked separately,
        // against the end of the file.
        if (size + 2 > recordBytesLeft(pStream)) throw WzError(eUnexpectedEndOfFile);
        bytes.setLogicalLength(std::uint32_t(size));
        if (size) pStream->readBytes(bytes.asArrayPtr(), std::uint32_t(size));
        std::uint8_t crc[2];
        pStream->readBytes(crc, 2);
        checkSectionCrc(pStream, formatMessageArgs(eObject2, handleText.chars()));

        WzObjectDwgRecoverStream s(this);
        s.openRead(bytes, this);
        s.setCurrentObject(id);
        const int type = s.readObjectType();
        WzRxClass* pClass = classForType(type);
        WzRxObjectPtr pNew = pClass->createObject();
        WzRxObject* pAsObject = pNew ? pNew->queryProtocol(WzDbObject::desc()) : nullptr;
        if (!pNew) throw WzError(eNoClassId);
        if (!pAsObject) throw WzError_NotThatKindOfClass(pNew->dynamicClass(), WzDbObject::desc());
        pMade = WzDbObjectPtr(static_cast<WzDbObject*>(pAsObject), kWzAttach);
        // The id is about to hold the real object. With the flag gone, dropResolver can no longer
        // take it away.
        pStub->clearFlags(WzDbStub::kResolverLoad);
        // Bound before its fields are read, so an object whose reading fails later is already in
        // place for the branch that keeps it.
        pStub->bindObject(pMade.get());
        pResult = pMade;
        // From R2000 on the data size follows the type directly; in older versions it comes after
        // the graphics, where readParts reads it. Called at the wrong point, it would take other
        // bits for the size.
        if (since(code, WzDwgVersion::R2000)) s.partition();
        const std::uint64_t handle = s.readHandle();
        // A difference is reported and nothing more: the object stays under the id from the map.
        if (handle != id.handleRef())
        {
            const WzString recordHandle = WzString(u"(") + WzDbHandle(handle).toHexString() + u")";
            reportRecoverError(formatMessageArgs(eObjectHandleDiffersFromObjectMap, describeObject(pMade.get()).chars(),
                                                 recordHandle.chars()),
                               handleText, handleText);
        }
        // Marks the point just behind the handle, where a second reading as a proxy has to begin.
        const WzDwgFileSplitStream::Positions saved = s.savePositions();
        // Shared by the first reading and the proxy reading, so both take extended data, graphics
        // and fields in the same order.
        auto readParts = [&](WzDbObject* pObject) -> WzResult {
            try
            {
                WzDbObjectLoading::readXDataDwg(pObject, &s);
            }
            catch (const WzError&)
            {
                // Half-read extended data must not stay on an object that is kept after the error.
                WzDbObjectLoading::deleteXData(pObject);
                throw;
            }
            if (WzDbObjectLoading::holdsGraphics(pObject))
            {
                if (s.readBool())
                {
                    const std::uint64_t grLength = std::uint32_t(s.readRawLong());
                    // The graphics are a part of the record and cannot be as long as the whole of
                    // it. In a record of 200 bytes a length of 200 is refused here, while 199 goes
                    // on to the test against the bits that are left.
                    if (grLength >= size)
                    {
                        reportRecoverError(formatMessageArgs(eGrDataOfEntityHasInvalidLength,
                                                             describeObject(pObject).chars(), int(grLength)),
                                           formatMessage(eSkip));
                        throw WzError(eInvalidInput);
                    }
                    if (grLength > s.bitsLeft() / 8) throw WzError(eObjectImproperlyRead);
                    if (grLength)
                    {
                        std::uint8_t* pData = WzDbObjectLoading::setGraphicsDataSize(pObject, std::uint32_t(grLength));
                        s.readBytes(pData, std::uint32_t(grLength));
                    }
                }
            }
            if (before(code, WzDwgVersion::R2000)) s.partition();
            return pObject->readDwgFields(&s);
        };
        WzResult status = readParts(pMade.get());
        if (status == eMakeMeProxy)
        {
            // A class that cannot read its own record is read as a proxy.
            pMade = makeObjectOfClass(
                WzString(dynamic_cast<WzDbEntity*>(pMade.get()) ? u"AcDbProxyEntity" : u"AcDbProxyObject"));
            // The id must point to the proxy before the fields are read again; the object made
            // first is given up.
            pStub->bindObject(pMade.get());
            pResult = pMade;
            s.restorePositions(saved);
            status = readParts(pMade.get());
        }
        if (status == eObjectWasErased) throw WzError(eObjectWasErased);
        if (status != eOk) throw WzError(status);
        // Data bits left over mean that the fields were not read as they were written, so the
        // object counts as damaged although no read failed.
        if (s.bitsLeft() != 0) throw WzError(eObjectImproperlyRead);
        WzDwgFileStream& handles = s.handlePart();
        // The two are the same stream when the record has no separate handle part, and then there
        // is nothing more to check.
        if (&handles != &s)
        {
            const std::uint64_t left = handles.bitsLeft();
            // Fewer than 8 bits are accepted as padding to a full byte; a whole byte or more means
            // references that the object did not read.
            if (left >= 8)
            {
                // Cuts the end to whole bytes: 21 bits left become 16.
                handles.limitEnd(handles.bitPosition() + (left / 8) * 8);
                while (handles.bitsLeft() >= 8)
                {
                    std::uint8_t unused = 0;
                    handles.readHandleWithCode(unused);
                }
                throw WzError(eObjectImproperlyRead);
            }
        }
        m_entries[index].m_loaded = true;
    }
    catch (const WzError&)
    {
        // Three cases follow for an object that was made: some entity classes become an erased
        // text, some non-graphical classes are erased for good, and the rest are kept as far as
        // they were read.
        Entry& entry = m_entries[index];
        WzDbObject* pObject = pMade.get();
        const WzRxClass* pClass = pObject ? pObject->dynamicClass() : nullptr;
        if (!pObject)
        {
            reportRecoverError(formatMessageArgs(eObject2, handleText.chars()), formatMessage(eSkip));
            dropResolver(id);
            entry.m_error = true;
            return WzDbObjectPtr();
        }
        if (classIs(pClass, WzDbClass::AcDbProxyEntity) || classIs(pClass, WzDbClass::AcDbRegion) ||
            classIs(pClass, WzDbClass::AcDbMline) || classIs(pClass, WzDbClass::AcDbOle2Frame))
        {
            reportRecoverError(formatMessageArgs(eObjectHasInvalidData, describeObject(pObject).chars()),
                               formatMessage(eRemoved));
            WzDbObjectPtr pText = makeObjectOfClass(WzString(u"AcDbText"));
            // The text shows the class name of the entity it stands for.
            if (WzDbText* pT = dynamic_cast<WzDbText*>(pText.get())) pT->setTextString(pClass->className());
            // The text takes the entity's place in its block's chain of
            // older files too: without its links the walk of the block would
            // end here and lose every entity after it.
            if (pObject) WzDbObjectLoading::takeGraphicsAndLinks(pText.get(), pObject);
            pStub->bindObject(pText.get());
            WzDbObjectLoading::setErasedRaw(pText.get(), true);
            entry.m_error = true;
            pResult = pText;
            // Keeps the check for erased objects after the catch block from removing this text,
            // which is erased as well.
            bReplaced = true;
        }
        else if (classIs(pClass, WzDbClass::AcDbProxyObject) || classIs(pClass, WzDbClass::AcDbXrecord) ||
                 classDerives(pClass, WzDbClass::AcDbSpatialIndex) || classDerives(pClass, WzDbClass::AcDbLayerIndex))
        {
            reportRecoverError(formatMessageArgs(eObjectHasInvalidData, describeObject(pObject).chars()),
                               formatMessage(eRemoved));
            // Null is returned, so whoever asked for the object has to do without it.
            pStub->markPermanentlyErased();
            entry.m_error = true;
            return WzDbObjectPtr();
        }
        else
        {
            reportRecoverError(formatMessageArgs(eObjectHasInvalidData, describeObject(pObject).chars()),
                               formatMessage(eRecover));
            // Both flags are set: the object is in use, yet its record was faulty. Either one
            // keeps reattachEntities from handling it again.
            entry.m_loaded = true;
            entry.m_error = true;
        }
    }
    // An object read as erased goes for good (a layer record keeps its id);
    // the erased text that stands for a failed record stays.
    if (pResult && !bReplaced && id.isErased() && !classIs(pResult->dynamicClass(), WzDbClass::AcDbLayerTableRecord))
    {
        pStub->markPermanentlyErased();
        return WzDbObjectPtr();
    }
    if (!pResult) return pResult;
    // Comes before the record is placed in its table, since placeTableRecord expects a record that
    // is no longer open.
    WzDbObjectLoading::closeAsRead(pResult.get(), true);
    pStub->setFlags(WzDbStub::kAsRead);
    if (dynamic_cast<WzDbSymbolTableRecord*>(pResult.get()))
    {
        try
        {
            placeTableRecord(pResult.get());
        }
        catch (const WzError&)
        {
            // A table that does not open takes nothing.
        }
    }
    return pResult;
}

namespace
{
// The record's name as read: the record is not open at this point, so its
// getter would refuse.
WzString recordName(WzDbObject* pRecord)
{
    return WzDbSymbolTableLoading::recordNameRaw(pRecord);
}
} // namespace

// Makes sure that a table and its record know each other: the record is added if the table does
// not list it, and its owner is set to the table. Needs a symbol table record, which readEntry
// checks before the call.
void WzDwgRecover::placeTableRecord(WzDbObject* pObject)
{
    auto* pRecord = static_cast<WzDbSymbolTableRecord*>(pObject);
    int t = 0;
    while (t < kTableCount && m_tables[t].m_pRecordClass != pObject->dynamicClass()) ++t;
    if (t == kTableCount) return;
    const WzDbObjectId tableId = tableSlot(t);
    if (tableId.isNull()) return;
    // May itself load the table through its resolver. An error from here is caught in readEntry,
    // and the record then stays as it was read.
    WzDbObjectPtr pTableObject = tableId.open(WzDb::kForWrite, false);
    auto* pTable = dynamic_cast<WzDbSymbolTable*>(pTableObject.get());
    if (!pTable) return;
    const WzDbObjectId id = WzDbObjectLoading::objectIdRaw(pObject);
    if (!pTable->has(id))
    {
        reportRecoverError(formatMessageArgs(eRecordIsSkipped, describeObject(pObject).chars()), formatMessage(eAdd));
        const WzString name = recordName(pObject);
        const bool isBlock = t == kBlockTable;
        // The whole name has to match, without regard to case, so *Paper_Space0 is treated as an
        // ordinary block.
        const bool isSpace = isBlock && (name.compareNoCase(WzString(u"*Model_Space")) == 0 || name.compareNoCase(WzString(u"*Paper_Space")) == 0);
        auto appendDirectly = [&]() { WzDbSymbolTableLoading::appendRecordRaw(pTable, pObject); };
        // Ordinary blocks are appended directly. The two spaces and the records of other tables go
        // through add first and are appended directly if it throws.
        if (isBlock && !isSpace)
            appendDirectly();
        else
        {
            try
            {
                pTable->add(pRecord);
            }
            catch (const WzError&)
            {
                appendDirectly();
            }
        }
    }
    const WzDbObjectId ownerId = WzDbObjectLoading::ownerIdRaw(pObject);
    // Checked even when the table already lists the record, as the two links can be wrong
    // independently. The error is counted whether or not there is an audit to report it to.
    if (ownerId != tableId)
    {
        ++m_errorCount;
        if (m_pRecoverAudit)
            m_pRecoverAudit->reportError(pObject,
                                         formatMessageArgs(eOwnerId, WzDbObjectId::handleText(ownerId).chars()),
                                         describeObject(pTable), describeObject(pTable));
        WzDbObjectLoading::setOwnerIdRaw(pObject, tableId);
    }
    // *Paper_Space has 12 characters, so numbered names such as *Paper_Space0 are collected too.
    if (since(version(), WzDwgVersion::R2000) && t == kBlockTable && recordName(pObject).left(12) == WzString(u"*Paper_Space"))
        m_paperSpaceBlocks.push_back(id);
}

// Picks up entities that no other object led to and appends them to the block that owns them.
// Entries already loaded, marked as errors or without a class are left out.
void WzDwgRecover::reattachEntities()
{
    for (std::size_t i = 0; i < m_entries.size(); ++i)
    {
        // A copy, taken fresh in each round: opening an object can load others, and an entity
        // loaded that way in an earlier round is then seen as loaded and passed over.
        const Entry entry = m_entries[i];
        if (entry.m_loaded || entry.m_error || !entry.m_pClass) continue;
        try
        {
            if (entry.m_pClass->isDerivedFrom(WzDbEntity::desc()))
            {
                // The entity has not been loaded yet, so this open reads its record through the
                // resolver.
                WzDbObjectPtr pObject = entry.m_id.open(WzDb::kForRead, true);
                auto* pEntity = dynamic_cast<WzDbEntity*>(pObject.get());
                if (!pEntity) continue;
                WzDbObjectLoading::setGraphicsDataSize(pEntity, 0);
                WzDbObjectPtr pOwner = pEntity->ownerId().open(WzDb::kForWrite, false);
                // An entity whose owner is not a block is read but appended nowhere.
                if (auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pOwner.get())) pBlock->appendEntity(pEntity);
            }
            // Other objects that nothing reached keep their resolver and are
            // read at the end of the recover: our readers do not follow every
            // kind of reference, so an object not reached is not known to be
            // garbage.
        }
        catch (const WzError&)
        {
            reportRecoverError(eRemainsEntry, eSkip);
        }
    }
    QueuedId dropped;
    // Empties the queue without opening anything, in contrast to loadQueuedObjects.
    while (takeQueued(dropped))
    {
    }
}

// Settles the ids that idForHandle created after a rebuild. One that opens is a real object and
// stays; one that gives null or throws has no record behind it and is marked erased.
void WzDwgRecover::eraseUnresolvedReferences()
{
    for (const WzDbObjectId& id : m_referenceIds)
    {
        WzDbStub* pStub = id.stub();
        if (!pStub) continue;
        bool opens = false;
        try
        {
            opens = bool(id.open(WzDb::kForRead, true));
        }
        catch (const WzError&)
        {
        }
        if (!opens) pStub->setFlags(WzDbStub::kErased);
    }
    // Each noted id is settled once; a second call finds nothing to do.
    m_referenceIds.clear();
}

void WzDwgRecover::loadQueuedObjects()
{
    QueuedId next;
    // Anything queued while an object is being opened is taken by this same loop, so it runs until
    // the queue is empty.
    while (takeQueued(next))
    {
        if (!next.m_pStub) break;
        // An object that fails to open does not keep the rest of the queue from being loaded.
        try
        {
            WzDbObjectId(next.m_pStub).open(WzDb::kForRead, true);
        }
        catch (const WzError&)
        {
        }
    }
}
