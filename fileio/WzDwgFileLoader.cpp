/*
 * Reads a DWG file into a database in two stages. startLoading reads the file header, then the
 * object map, classes, header variables, template and preview; the map only puts a resolver with a
 * file address on each id. Records are read later, when an id is opened or when loadObjects works
 * through what is pending: the resolver calls loadPendingObject, which goes through
 * readObjectRecord to createObjectFromRecord. Reading one record can start the read of another, so
 * the flags on the stub, the depth count and the buffer for each depth keep nested reads apart.
 */
#include "fileio/WzDwgFileLoader.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "database/audit/WzDbAuditInfo.h"
#include "database/filing/WzDbProxyData.h"
#include "database/filing/WzDwgFileStream.h"
#include "database/filing/WzDwgModularNumbers.h"
#include "database/filing/WzLittleEndian.h"
#include "database/filing/WzProxyClass.h"
#include "database/filing/WzStreamWithCrc.h"
#include "database/entities/WzDbEntity.h"
#include "database/objectmodel/WzDbObjectLoading.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objectmodel/WzStubBTree.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseFiledData.h"
#include "database/registry/WzDbDatabaseLoading.h"
#include "database/summaryinfo/WzDbDatabaseSummaryInfo.h"
#include "platform/WzFileSystem.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzStreamBuf.h"
#include "runtime/objects/WzCachedCast.h"

WZ_DB_DEFINE_MEMBERS(WzDwgFileLoader, WzDwgInController, WzDwgFileLoader)
WZ_DB_REGISTER_CREATOR(WzDwgFileLoader, &WzDwgFileLoader::pseudoConstructor)

namespace
{
constexpr std::uint16_t kDwgSectionCrcSeed = 0xC0C1;
constexpr std::uint64_t kDwgSentinelSize = 16;
// Object map sections hold at most this many bytes of pairs.
constexpr std::uint32_t kMaxMapSectionSize = 0xFFFF;

// A position at or past the end gives 0; a plain subtraction would wrap to a huge unsigned count
// there.
std::uint64_t loaderBytesLeft(WzStreamBuf* pStream)
{
    const std::uint64_t size = pStream->size(), pos = pStream->position();
    return pos < size ? size - pos : 0;
}

void skipBytes(WzStreamBuf* pStream, std::uint64_t n)
{
    // Checked before the seek, because the count can come from the file and a seek alone need not
    // notice that it passes the end.
    if (n > loaderBytesLeft(pStream)) throw WzError(eUnexpectedEndOfFile);
    pStream->seek(std::int64_t(n), 1);
}

WzDbHostAppServices* servicesOf(WzDbDatabase* pDb)
{
    return pDb ? pDb->appServices() : nullptr;
}

// The record stream of a version: 2007 has a string part, 2010 and later a
// data end from the record header.
bool isR21Record(int version) { return version == WzDwgVersion::AC701a || version == WzDwgVersion::AC1021; }
} // namespace

// --- resolver ---------------------------------------------------------------------

WzRxObject* WzObjLoadResolver::queryProtocol(const WzRxClass* pClass) const
{
    // Just the question for WzDbObject starts a load; a question for another class is answered by
    // the resolver itself.
    if (pClass != WzDbObject::desc()) return WzRxObject::queryProtocol(pClass);
    WzDbDatabase* pDb = m_pStub->database();
    WzDbFilerController* pController = pDb ? WzDbDatabaseLoading::filerController(pDb) : nullptr;
    // The load works while the database still has a WzDwgFileLoader as its controller. After that
    // the answer is null and the id stays pending.
    WzDwgFileLoader* pLoader = wzCachedDynamicCast<WzDwgFileLoader>(pController);
    if (!pLoader) return nullptr;
    // Binding the object replaces this resolver on the id: stay alive until done.
    const WzRxObjectPtr keep(const_cast<WzObjLoadResolver*>(this));
    WzSmartPtr<WzDwgFileLoader> pHold(pLoader);
    WzDbObjectPtr pObject = pLoader->loadPendingObject(m_pStub, m_address);
    if (!pObject) return nullptr;
    WzDbObject* p = pObject.get();
    // pObject gives up its reference on return, so the caller gets one of its own with the raw
    // pointer.
    p->addReference();
    return p;
}

// --- loader -----------------------------------------------------------------------

WzRxObjectPtr WzDwgFileLoader::pseudoConstructor()
{
    return WzRxObjectImpl<WzDwgFileLoader>::createObject();
}

WzDwgFileLoader::~WzDwgFileLoader() = default;

WzResult WzDwgFileLoader::loadObjectRecord() { throw WzError(eUnsupportedMethod); }

void WzDwgFileLoader::newObjectIterator(int) { throw WzError(eInvalidInput); }

// Sets the stream that records are read from and the first address past them. loadObjectMap
// refuses entries at or beyond dataEnd, so this has to be called before the map is read.
void WzDwgFileLoader::setObjectsStream(WzStreamBuf* pStream, std::uint64_t dataEnd)
{
    m_pObjectsStream = pStream;
    m_objectDataEnd = dataEnd;
}

bool WzDwgFileLoader::wantsCrc() const
{
    // With an audit info the read is a recover: no CRC stream is put in, and a wrong checksum
    // cannot stop it. Without host services the check is on.
    if (auditInfo()) return false;
    WzDbHostAppServices* pServices = servicesOf(database());
    return !pServices || pServices->wantsFullCrcCheck();
}

void WzDwgFileLoader::seedCrc(WzStreamBuf* pStream, std::uint16_t seed)
{
    // Does nothing on a stream that keeps no CRC, so callers seed and check without asking whether
    // checking is on. checkCrc works the same way.
    if (WzStreamWithCrc16* pCrc = wzCachedDynamicCast<WzStreamWithCrc16>(pStream)) pCrc->setCrc(seed);
}

void WzDwgFileLoader::checkCrc(WzStreamBuf* pStream)
{
    if (WzStreamWithCrc16* pCrc = wzCachedDynamicCast<WzStreamWithCrc16>(pStream)) pCrc->checkRemainder();
}

void WzDwgFileLoader::startLoading(WzDbDatabase* pDb, WzDbHostAppProgressMeter* pMeter)
{
    // The 13-2000 file is read through a CRC stream; the paged loaders wrap
    // their sections instead.
    const int code = version();
    // The cast keeps a stream that already computes a CRC from being wrapped a second time.
    if (before(code, WzDwgVersion::R2004) && stream() && !dynamic_cast<WzStreamWithCrc16*>(stream()))
    {
        // The database is set ahead of the base class call because wantsCrc asks its host
        // services.
        setDatabase(pDb);
        if (wantsCrc()) setStream(newCrcStream(stream()).get());
    }
    WzDwgInController::startLoading(pDb, pMeter);
    if (WzDbAuditInfo* pAudit = auditInfo())
    {
        pAudit->setFixErrors(true);
        pAudit->reportInfo(WzString(u"Recover .dwg file."));
    }
    loadDrawing();
}

void WzDwgFileLoader::readFileHeader()
{
    WzStreamBuf* pStream = stream();
    WzDwgR13FileHeader header;
    readDwgR13FileHeader(pStream, header);
    int code = version();
    // A version from R13 up to, but not including, R2004 that is already set on the loader stays;
    // otherwise the one from the file header is taken.
    if (before(code, WzDwgVersion::R13) || since(code, WzDwgVersion::R2004)) code = header.m_version;
    setVersion(code, header.m_maintenance);
    // Fills the base part of this loader with the section information of the header. The later
    // steps find their sections there, so none of them can run before this one.
    static_cast<WzDwgFileSectionsInfo&>(*this) = header.m_sections;
    m_previewAddress = header.m_previewAddress;
    if (WzDbDatabase* pDb = database())
    {
        WzDbDatabaseFiledData* pFiled = pDb->filedData();
        // All three take the version chosen above, which can differ from header.m_version when the
        // loader had one already.
        pFiled->m_loadedFileVersion = pFiled->m_originalFileVersion = pFiled->m_nFileVersion = code;
        pFiled->m_loadedMaintenance = pFiled->m_originalMaintenance = header.m_maintenance;
        pFiled->m_writerVersion = header.m_writerVersion;
        pFiled->m_writerMaintenance = header.m_writerMaintenance;
        pFiled->m_DWGCODEPAGE = header.m_codePage;
        pFiled->m_sourceFileType = 0;
    }
}

void WzDwgFileLoader::loadDrawing()
{
    // The order counts: the header gives the section addresses, the record limit must stand before
    // map entries are tested against it, and the map makes the ids before the header variables are
    // read.
    readFileHeader();
    WzStreamBuf* pFile = stream();
    // Records lie before the object map.
    const std::uint64_t mapAddress = m_locators[kObjectMap].m_address;
    const std::uint64_t fileSize = pFile->size();
    // In a file of 5000 bytes a map at 4000 limits records to addresses below 4000; a map address
    // of 0 or 6000 gives no usable limit, and 5000 is taken.
    setObjectsStream(pFile, mapAddress && mapAddress <= fileSize ? mapAddress : fileSize);
    loadObjectMap();
    loadClasses();
    loadHeader();
    if (before(version(), WzDwgVersion::R2000)) resolveDimensionBlocks(database());
    if (m_locators[kTemplate].m_address && m_locators[kTemplate].m_size) loadTemplate();
    readPreview();
}

void WzDwgFileLoader::readPreview()
{
    readPreviewSection(m_preview);
    if (WzDbDatabase* pDb = database()) pDb->filedData()->m_thumbnail = m_preview;
}

std::uint32_t WzDwgFileLoader::readSectionSize()
{
    WzStreamBuf* pStream = stream();
    const std::uint32_t size = wzReadLe32(pStream);
    // Files of 2010 and later past their third maintenance release, and all
    // of 2018, give the size in 64 bits: the second word is its high half. A
    // section of 4 GiB or more cannot be one this file holds.
    int maintenance = 0;
    const int code = version(&maintenance);
    // The second word has to be read wherever it exists, or the section body would start four
    // bytes early. A 2010 file of maintenance 3 has one word, of maintenance 4 two.
    if ((since(code, WzDwgVersion::R2010) && maintenance > 3) || since(code, WzDwgVersion::AC1032))
        if (wzReadLe32(pStream) != 0) throw WzError(eDwgNeedsRecovery);
    return size;
}

void WzDwgFileLoader::loadObjectMap()
{
    WzStreamBuf* pStream = stream();
    WzDbDatabase* pDb = database();
    if (!pStream || !pDb) throw WzError(eNotApplicable);
    const Locator& locator = m_locators[kObjectMap];
    const std::uint64_t fileSize = pStream->size();
    if (locator.m_address > fileSize) throw WzError(eDwgNeedsRecovery);
    // The map ends at its locator's size (or at the stream's end).
    std::uint64_t end = fileSize;
    if (locator.m_size && std::uint64_t(locator.m_address) + locator.m_size < end)
        end = std::uint64_t(locator.m_address) + locator.m_size;
    std::uint64_t pos = locator.m_address;
    WzUInt8Array bytes;
    // A section is a size, the pairs and a 2-byte CRC. The size has its high byte first and counts
    // itself but not the CRC: bytes 07 F0 give 2032, so 2030 bytes of pairs follow and the next
    // section starts 2034 bytes after this one.
    while (pos + 2 <= end)
    {
        pStream->seek(std::int64_t(pos), 0);
        seedCrc(pStream, kDwgSectionCrcSeed);
        std::uint8_t b[2];
        pStream->readBytes(b, 2);
        const std::uint32_t s = (std::uint32_t(b[0]) << 8) | b[1];
        if (s < 2 || s > kMaxMapSectionSize) throw WzError(eDwgNeedsRecovery);
        // The section must fit both the stream and the map's own end. The CRC is left out of this
        // test, and the read below does without it when the stream stops right after the pairs.
        if (s - 2 > loaderBytesLeft(pStream) || pos + s > end) throw WzError(eDwgNeedsRecovery);
        bytes.setLogicalLength(s - 2);
        if (s > 2) pStream->readBytes(bytes.asArrayPtr(), s - 2);
        if (loaderBytesLeft(pStream) >= 2) pStream->readBytes(b, 2);  // the CRC, not compared here
        WzFlatMemStreamPtr pPairs = newFlatMemStream(bytes.asArrayPtr(), s - 2);
        // Both values start again at 0 in each section and add up over its pairs: (5, 100), (1,
        // 40), (2, -20) stand for handles 5, 6 and 8 at addresses 100, 140 and 120.
        std::uint64_t handle = 0;
        std::int64_t address = 0, sum = 0;
        while (pPairs->position() < s - 2)
        {
            handle += ::readModularChar(pPairs.get());
            const std::int32_t delta = ::readSignedModularChar(pPairs.get());
            address += delta;
            sum += delta;
            // Entries are skipped only after both sums have moved on, since the pairs after them
            // build on these values.
            if (handle == 0) continue;
            // Tested before the id is looked up, because that call makes a stub for a new handle;
            // a refused address therefore leaves no id behind.
            if (address < 0 || std::uint64_t(address) >= m_objectDataEnd)
            {
                ++m_counts.m_refusedEntries;
                continue;
            }
            WzDbStub* pStub = pDb->objectIdForHandle(WzDbHandle(handle), true).stub();
            // An object already in memory wins over the file's record.
            if (!pStub || pStub->realObject()) continue;
            if (pStub->isSet(WzDbStub::kResolverLoad))
            {
                if (auto* pOld = dynamic_cast<WzObjLoadResolver*>(pStub->object()))
                {
                    // A handle listed twice keeps its resolver, and the later address replaces the
                    // earlier one: listed at 500 and then at 900, it is read at 900. It is counted
                    // once.
                    pOld->setAddress(std::uint64_t(address));
                    continue;
                }
            }
            WzRxObjectPtr pResolver = WzRxObjectImpl<WzObjLoadResolver>::createObject(pStub, std::uint64_t(address));
            pStub->setObject(pResolver.get());
            // From here on the stub holds a placeholder instead of a real object, and this flag is
            // how the rest of the loader recognises a record still to be read.
            pStub->setFlags(WzDbStub::kResolverLoad);
            ++m_counts.m_mapEntries;
        }
        // A section of size 2 has no pairs, leaves the sum at 0 and so ends the map.
        if (sum == 0) break;
        pos += std::uint64_t(s) + 2;
    }
}

void WzDwgFileLoader::loadClasses()
{
    WzStreamBuf* pStream = stream();
    const Locator& locator = m_locators[kClasses];
    pStream->seek(std::int64_t(std::uint64_t(locator.m_address) + kDwgSentinelSize), 0);
    const std::uint32_t size = readSectionSize();
    if (size == 0) return;
    readBlock(size);
    const int code = version();
    WzDwgR21FileSplitStream split;
    WzDwgFileStream plain;
    WzDwgFileStream* pS = &plain;
    // A bit position, not a byte count, since the class fields are not aligned to bytes.
    std::uint64_t end = 0;
    if (since(code, WzDwgVersion::R2007))
    {
        split.openRead(m_buffer, this);
        // Has to come before endBit and the first read: it separates the strings from the other
        // data.
        split.partition();
        pS = &split;
        end = split.endBit();
    }
    else
    {
        plain.openRead(m_buffer, this);
        // One byte less than the section, so that leftover bits in the last byte are not taken for
        // another class. A size of 100 gives 792: a class may start at bit 791, but not at 792.
        end = (std::uint64_t(size) - 1) * 8;
    }
    WzDwgFileStream& s = *pS;
    if (since(code, WzDwgVersion::R2004))
    {
        // Neither value is used, but both have to be read to bring the stream to the first class.
        s.readInt32();  // largest class number
        s.readBool();
    }
    // A number can only name a class the section has room for.
    const std::uint32_t declared = std::min<std::uint32_t>(size, 0x10000u - 500u);
    while (s.bitPosition() < end)
    {
        const std::uint16_t number = std::uint16_t(s.readInt16());
        const std::uint16_t proxyFlags = std::uint16_t(s.readInt16());
        const WzString appName = s.readString();
        const WzString className = s.readString();
        const WzString dxfName = s.readString();
        const bool wasZombie = s.readBool();
        const std::uint16_t itemClassId = std::uint16_t(s.readInt16());
        WzProxyClassPtr pClass = WzRxObjectImpl<WzProxyClass>::createObject();
        pClass->setClassName(className);
        pClass->setDxfName(dxfName);
        pClass->setApplicationName(appName);
        pClass->setProxyFlags(proxyFlags);
        pClass->setWasAProxy(wasZombie);
        pClass->setItemClassId(itemClassId);
        if (since(code, WzDwgVersion::R2004))
        {
            pClass->setInstanceCount(s.readInt32());
            // Read into variables first: C++ leaves the order of argument evaluation open, so two
            // reads inside the call could change places.
            const std::int32_t dwgVersion = s.readInt32();
            const std::int32_t maintenance = s.readInt32();
            pClass->setDwgVersion(dwgVersion, maintenance);
            // Two further values belong to each class from R2004 on; without these reads the next
            // class would start inside this one.
            s.readInt32();
            s.readInt32();
        }
        // Without a database the list is still parsed to its end, but no class is placed.
        if (!database()) continue;
        try
        {
            database()->placeClassAtNumber(number, pClass.get(), declared);
        }
        catch (const WzError& e)
        {
            // A list whose first class does not stand at 500 has no filler
            // for the gap (28): refused like a bad number.
            if (e.code() == eInvalidIndex) throw WzError(eDwgNeedsRecovery);
            throw;
        }
    }
}

void WzDwgFileLoader::registerFileClass(WzRxClass* pClass, std::uint32_t number)
{
    // There is no section size to go by here, so the bound is the full range of 65036 numbers.
    if (WzDbDatabase* pDb = database()) pDb->placeClassAtNumber(number, pClass, 0x10000u - 500u);
}

void WzDwgFileLoader::loadHeader()
{
    WzStreamBuf* pStream = stream();
    WzDbDatabase* pDb = database();
    if (!pDb) throw WzError(eNotApplicable);
    const Locator& locator = m_locators[kHeaderVars];
    pStream->seek(std::int64_t(std::uint64_t(locator.m_address) + kDwgSentinelSize), 0);
    // Seeded before the size is read, because the checksum covers the size as well as the block.
    seedCrc(pStream, kDwgSectionCrcSeed);
    const std::uint32_t size = readSectionSize();
    readBlock(size);
    std::uint8_t crc[2];
    // The stored CRC must pass through the same stream before the check, which looks at the
    // remainder left in the register. This comes before a variable is parsed.
    pStream->readBytes(crc, 2);
    checkCrc(pStream);
    if (since(version(), WzDwgVersion::R2007))
    {
        WzDwgR21FileSplitStream s;
        s.openRead(m_buffer, this);
        s.setCurrentObject(pDb->objectId());
        // From R2007 on the strings lie in a part of their own, which must be found before the
        // variables are read. The older branch has one plain stream and no such step.
        s.partition();
        pDb->readDwgHeaderVariables(&s, m_dimBlockNames);
        pDb->readDwgHeaderTail(&s);
    }
    else
    {
        WzDwgFileStream s;
        s.openRead(m_buffer, this);
        pDb->readDwgHeaderVariables(&s, m_dimBlockNames);
        pDb->readDwgHeaderTail(&s);
    }
}

void WzDwgFileLoader::loadTemplate()
{
    const Locator& locator = m_locators[kTemplate];
    const int value = readDwgTemplateMeasurementAt(stream(), locator.m_address, locator.m_size);
    // Only the value 1 is carried over; with another value the database keeps the setting it has.
    if (value == 1 && database()) database()->setMEASUREMENT(1);
}

void WzDwgFileLoader::loadObjFreeSpace()
{
    WzStreamBuf* pStream = stream();
    wzReadLe32(pStream);
    wzReadLe32(pStream);
    wzReadLe32(pStream);  // date: day and time, read past
    wzReadLe32(pStream);
    // Of the five 32-bit values only this one is kept. The stream must already stand at the start
    // of the section, since nothing here seeks.
    m_objectsBase = wzReadLe32(pStream);
    const std::uint8_t n = pStream->readByte();
    // The byte counts entries of 8 bytes: 4 means 32 bytes to pass.
    skipBytes(pStream, std::uint64_t(n) * 8);
}

void WzDwgFileLoader::readAuxHeader()
{
    // 123 bytes; the database keeps the 32-bit values at offsets 7 and 83.
    std::uint8_t bytes[123];
    stream()->readBytes(bytes, sizeof bytes);
    const auto le32 = [&](int at) { return std::int32_t(wzLe32(bytes + at)); };
    if (WzDbDatabase* pDb = database())
    {
        pDb->filedData()->m_auxHeaderValues[0] = le32(7);
        pDb->filedData()->m_auxHeaderValues[1] = le32(83);
    }
}

void WzDwgFileLoader::readSummaryInfo()
{
    // Eight texts, two values, two dates (read past) and the custom
    // properties; all of it goes to the database's summary information once
    // the section has been read whole.
    WzString texts[8];
    for (WzString& text : texts) text = readText16();
    // 8 bytes for the two values and 16 for the two dates, each a day and a time of 4 bytes.
    skipBytes(stream(), 8 + 16);
    std::uint8_t b[2];
    stream()->readBytes(b, 2);
    const std::uint16_t n = std::uint16_t(b[0] | (b[1] << 8));
    std::vector<std::pair<WzString, WzString>> custom;
    for (std::uint16_t i = 0; i < n; ++i)
    {
        WzString key = readText16();
        WzString value = readText16();
        custom.emplace_back(std::move(key), std::move(value));
    }
    WzDbDatabase* pDb = database();
    // Left only after the last property, so the stream ends at the same place with or without a
    // database.
    if (!pDb) return;
    WzDbDatabaseSummaryInfo* pInfo = heldDatabaseSummaryInfo(pDb);
    pInfo->setTitle(texts[0]);
    pInfo->setSubject(texts[1]);
    pInfo->setAuthor(texts[2]);
    pInfo->setKeywords(texts[3]);
    pInfo->setComments(texts[4]);
    pInfo->setLastSavedBy(texts[5]);
    pInfo->setRevisionNumber(texts[6]);
    pInfo->setHyperlinkBase(texts[7]);
    while (pInfo->customCount() > 0) pInfo->removeCustomAt(0);
    // The old properties were removed just above, so a second read does not add them twice.
    for (const auto& [key, value] : custom) pInfo->addCustom(key, value);
}

// --- records -------------------------------------------------------------------------

std::string wzLoadCountClassName(const WzDbObject* pObject)
{
    // Gives the name under which incomplete objects are counted: a proxy goes under the class held
    // in its proxy data, and a class without a DXF name under its class name.
    if (!pObject) return "?";
    const WzRxClass* pClass = pObject->dynamicClass();
    // (Only read: the owner hands out its record without const.)
    if (auto* pProxy = dynamic_cast<WzDbProxyDataOwner*>(const_cast<WzDbObject*>(pObject)); pProxy && pProxy->proxyData().m_pClass)
        pClass = pProxy->proxyData().m_pClass.get();
    if (!pClass) return "?";
    WzString name = pClass->dxfClassName();
    if (name.isEmpty()) name = pClass->className();
    return wz::platform::utf16ToUtf8(std::u16string(name.chars(), std::size_t(name.getLength())));
}

void WzDwgFileLoader::reportRecord(WzResult code, WzDbStub* pStub)
{
    // The report goes to the audit info or, when there is none, to the host as a warning, never to
    // both. The caller decides whether the read stops.
    if (WzDbAuditInfo* pAudit = auditInfo())
    {
        pAudit->errorsFound(1);
        pAudit->reportError(WzString(u".dwg file"), formatMessage(std::uint32_t(code)),
                            WzString(), WzString(u"Removed"));
        return;
    }
    if (WzDbHostAppServices* pServices = servicesOf(database())) pServices->warning(code, pStub);
}

WzDbObjectPtr WzDwgFileLoader::readObjectRecord(std::uint64_t address, WzDbStub* pExpected)
{
    // The version picks only the stream type. All three end in createObjectFromRecord, which takes
    // them as WzDwgFileSplitStream, so changes to the parsing belong there.
    const int code = version();
    if (isR21Record(code)) return readRecordWith<WzDwgR21FileSplitStream>(address, pExpected);
    if (since(code, WzDwgVersion::R2010)) return readRecordWith<WzDwgR24FileSplitStream>(address, pExpected);
    return readRecordWith<WzDwgFileSplitStream>(address, pExpected);
}

template <class Stream>
WzDbObjectPtr WzDwgFileLoader::readRecordWith(std::uint64_t address, WzDbStub* pExpected)
{
    WzStreamBuf* pStream = m_pObjectsStream.get();
    // An address outside the record area gives a null object and no exception; loadPendingObject
    // turns that into an erased id.
    if (!pStream || address >= m_objectDataEnd) return WzDbObjectPtr();
    // Reading an object can open others, which come back here before the first is finished. The
    // limit keeps a long chain in the file from using up the call stack.
    if (m_depth >= kMaxRecordDepth) throw WzError(eDwgNeedsRecovery);
    const int code = version();
    if (std::size_t(m_depth) >= m_buffers.size()) m_buffers.emplace_back();
    // Each depth has its own buffer, because the outer record is still being parsed from its own
    // while this one is filled. References held by outer calls must therefore survive growth of
    // m_buffers.
    WzUInt8Array& bytes = m_buffers[std::size_t(m_depth)];
    struct DepthGuard
    {
        int& depth;
        explicit DepthGuard(int& d) : depth(d) { ++depth; }
        // Runs on an exception too, so a failed record does not leave the depth raised for later
        // ones.
        ~DepthGuard() { --depth; }
    } guard(m_depth);

    pStream->seek(std::int64_t(address), 0);
    seedCrc(pStream, kDwgSectionCrcSeed);
    std::uint64_t size = readModularShort(pStream, since(code, WzDwgVersion::R2010) ? 5 : 2);
    std::uint64_t handleBits = 0;
    // The length in bits of the handle part, which closes the record. With 100 bytes and 120
    // handle bits the data ends at bit 680.
    if (since(code, WzDwgVersion::R2010)) handleBits = ::readModularChar(pStream);
    const std::uint64_t left = std::min(loaderBytesLeft(pStream), dataLimit());
    // The 2 bytes are the CRC after the record. With 50 bytes left, a size of 60 stops a normal
    // load, while a recover cuts it to 48 and reads what is there.
    if (size + 2 > left)
    {
        if (!auditInfo()) throw WzError(eDwgNeedsRecovery);
        // A record starting fewer than 3 bytes before the end holds nothing.
        if (left < 3)
        {
            reportRecord(eDwgNeedsRecovery, pExpected);
            return WzDbObjectPtr();
        }
        size = left - 2;
    }
    // The handle part cannot be longer than the record, or the subtraction for setDataEnd below
    // would wrap.
    if (size > 0x7FFFFFFFu || handleBits > size * 8) throw WzError(eDwgNeedsRecovery);
    bytes.setLogicalLength(std::uint32_t(size));
    // The whole record is copied before parsing starts. Nested reads move the shared file stream,
    // and the outer record no longer depends on its position.
    if (size) pStream->readBytes(bytes.asArrayPtr(), std::uint32_t(size));
    std::uint8_t crc[2];
    pStream->readBytes(crc, 2);
    checkCrc(pStream);

    Stream s;
    s.openRead(bytes, this);
    if (since(code, WzDwgVersion::R2010)) s.setDataEnd(size * 8 - handleBits);
    WzDbObjectPtr pObject;
    createObjectFromRecord(s, pExpected, pObject);
    return pObject;
}

WzResult WzDwgFileLoader::createObjectFromRecord(WzDwgFileSplitStream& s, WzDbStub* pExpected, WzDbObjectPtr& pResult)
{
    WzDbDatabase* pDb = database();
    const int code = version();
    const int type = s.readObjectType();
    // From R2000 on the parts are separated right after the type. In older records this has to
    // wait until extended data and graphics are past, so readObjectData does it.
    if (since(code, WzDwgVersion::R2000)) s.partition();
    const std::uint64_t handle = s.readHandle();
    // The stub the record was found for is the database's stub of its own
    // handle: no search for it.
    const bool expected = pExpected && handle && pExpected->handle().value() == handle && pExpected->database() == pDb;
    // A handle the database does not know makes no new id here, and handle 0 gives a null id; both
    // end in the eNullObjectId report below.
    const WzDbObjectId id = expected ? WzDbObjectId(pExpected)
                            : handle ? pDb->objectIdForHandle(WzDbHandle(handle), false)
                                     : WzDbObjectId();
    WzDbStub* pStub = id.stub();
    if (!pStub)
    {
        reportRecord(eNullObjectId, pExpected);
        return eNullObjectId;
    }
    // A record naming another id than the one it was found for, or an id
    // whose object is in memory already, is not taken.
    if ((pExpected && pStub != pExpected) || pStub->realObject()) throw WzError(eDwgNeedsRecovery);
    s.setCurrentObject(id);
    // These two types yield no object and no report. The result stays null, and a pending id that
    // led here is then marked erased by loadPendingObject.
    if (type == 54 || type == 55) return eNullObjectId;
    WzRxClass* pClass = classForType(type);
    WzRxObjectPtr pNew = pClass->createObject();
    WzRxObject* pQueried = pNew ? pNew->queryProtocol(WzDbObject::desc()) : nullptr;
    if (!pQueried) throw WzError(eDwgNeedsRecovery);
    // Takes over the reference that queryProtocol returned instead of adding another, which would
    // never be released.
    WzDbObjectPtr pObject(static_cast<WzDbObject*>(pQueried), kWzAttach);

    // The object is bound before its fields are read, so whatever looks at the id in the meantime
    // finds the object and not the resolver.
    pStub->clearFlags(WzDbStub::kResolverLoad);
    pStub->bindObject(pObject.get());
    // Kept for a second pass: an object that answers eMakeMeProxy is replaced by a proxy, which
    // reads the same data from this point again.
    const WzDwgFileSplitStream::Positions saved = s.savePositions();
    WzResult result;
    try
    {
        result = readObjectData(s, pObject.get());
        if (result == eMakeMeProxy)
        {
            WzRxObjectPtr pProxy = createObjectOfClass(
                WzString(dynamic_cast<WzDbEntity*>(pObject.get()) ? u"AcDbProxyEntity" : u"AcDbProxyObject"));
            WzRxObject* pAsObject = pProxy ? pProxy->queryProtocol(WzDbObject::desc()) : nullptr;
            if (!pAsObject) throw WzError(eDwgNeedsRecovery);
            pObject = WzDbObjectPtr(static_cast<WzDbObject*>(pAsObject), kWzAttach);
            // The id must point at the proxy before its fields are read, as with the first object.
            pStub->bindObject(pObject.get());
            s.restorePositions(saved);
            result = readObjectData(s, pObject.get());
        }
    }
    catch (const WzError&)
    {
        // Takes the half-read object off the id. kResolverLoad is already cleared by now, so
        // loadPendingObject recognises this failure by the lack of a real object.
        pStub->setObject(nullptr);
        pStub->setFlags(WzDbStub::kAsRead);
        throw;
    }
    WzDbObjectLoading::closeAsRead(pObject.get());
    pStub->setFlags(WzDbStub::kAsRead);
    // Counts incomplete objects too: they stay in the drawing and are reported below.
    ++m_counts.m_read;
    // An object that took itself out of the drawing while it was read (a
    // spatial index nothing keeps current) is gone by design, not read short.
    if (result == eOk)
        checkRecordEnd(s, pStub);
    else if (result != eObjectWasErased)
    {
        m_counts.countIncomplete(wzLoadCountClassName(pObject.get()));
        reportRecord(result, pStub);
    }
    pResult = pObject;
    return result;
}

WzResult WzDwgFileLoader::readObjectData(WzDwgFileSplitStream& s, WzDbObject* pObject)
{
    // The order is that of the record: extended data, then for objects with graphics a flag with
    // size and bytes, then the object's own fields.
    WzDbObjectLoading::readXDataDwg(pObject, &s);
    const int code = version();
    if (WzDbObjectLoading::holdsGraphics(pObject))
    {
        if (s.readBool())
        {
            // From 2010 on the size is a 64-bit count (3-bit length, then
            // that many bytes); before, a raw 32-bit value.
            const std::uint64_t size =
                since(code, WzDwgVersion::R2010) ? std::uint64_t(s.readInt64()) : std::uint64_t(std::uint32_t(s.readRawLong()));
            // Graphics must fit the record before they are allocated.
            if (size > s.bitsLeft() / 8) throw WzError_DwgObjectImproperlyRead();
            std::uint8_t* pData = WzDbObjectLoading::setGraphicsDataSize(pObject, std::uint32_t(size));
            if (size) s.readBytes(pData, std::uint32_t(size));
        }
    }
    if (before(code, WzDwgVersion::R2000)) s.partition();
    return pObject->readDwgFields(&s);
}

void WzDwgFileLoader::checkRecordEnd(WzDwgFileSplitStream& s, WzDbStub* pStub)
{
    // Looks for what the object's own read left over, in the data, string and handle parts. The
    // object is kept; the leftover is counted and reported.
    bool bShort = s.bitsLeft() > 0;
    if (WzDwgStream* pStrings = s.stringStream())
        if (pStrings->boundArray() && pStrings->bitsLeft() > 0) bShort = true;
    if (s.isSplitMode())
    {
        WzDwgFileStream& handles = s.handlePart();
        // Bits short of a whole byte are padding; whole bytes left are
        // handles nobody read.
        const std::uint64_t left = handles.bitsLeft();
        if (left >= 8)
        {
            // With 21 bits left the end moves to 16 bits from here, and the last 5 are ignored as
            // padding.
            handles.limitEnd(handles.bitPosition() + (left / 8) * 8);
            try
            {
                while (handles.bitsLeft() >= 8)
                {
                    std::uint8_t unused = 0;
                    // The handles are read and dropped. One that cannot be read ends the loop, and
                    // the record counts as short either way.
                    handles.readHandleWithCode(unused);
                }
            }
            catch (const WzError&)
            {
            }
            bShort = true;
        }
    }
    if (!bShort) return;
    m_counts.countIncomplete(wzLoadCountClassName(pStub ? pStub->realObject() : nullptr));
    reportRecord(eObjectImproperlyRead, pStub);
}

WzDbObjectPtr WzDwgFileLoader::loadObject(std::uint64_t address)
{
    // Without an expected stub the handle in the record decides the id. It must be known to the
    // database and have no object in memory yet.
    return readObjectRecord(address, nullptr);
}

WzDbObjectPtr WzDwgFileLoader::loadPendingObject(WzDbStub* pStub, std::uint64_t address)
{
    // The id is read already, or is being read further up: that is a cycle.
    if (pStub->isSet(WzDbStub::kLoading)) throw WzError(eDwgNeedsRecovery);
    // An id that is no longer pending gives the object it has, or null, without touching the file.
    if (!pStub->isSet(WzDbStub::kResolverLoad)) return WzDbObjectPtr(pStub->realObject());
    // The resolver goes from the id first; the caller keeps it alive.
    pStub->setFlags(WzDbStub::kLoading);
    WzDbObjectPtr pObject;
    try
    {
        pObject = readObjectRecord(address, pStub);
    }
    catch (const WzError& e)
    {
        pStub->clearFlags(WzDbStub::kLoading);
        // True when the read failed before an object was bound or after it was taken off again.
        // The id is then marked erased, so it is not tried a second time.
        if (pStub->isSet(WzDbStub::kResolverLoad) || !pStub->realObject())
        {
            pStub->clearFlags(WzDbStub::kResolverLoad);
            pStub->setObject(nullptr);
            pStub->setFlags(WzDbStub::kPermanentlyErased | WzDbStub::kAsRead);
        }
        ++m_counts.m_failed;
        // In a recover the failure is reported and the answer is null, so the caller goes on with
        // other objects; otherwise the error reaches whoever opened the id.
        if (!auditInfo()) throw;
        reportRecord(e.code(), pStub);
        return WzDbObjectPtr();
    }
    pStub->clearFlags(WzDbStub::kLoading);
    if (!pObject)
    {
        // No object: the id is gone for good.
        pStub->clearFlags(WzDbStub::kResolverLoad);
        pStub->setObject(nullptr);
        pStub->setFlags(WzDbStub::kPermanentlyErased | WzDbStub::kAsRead);
        ++m_counts.m_failed;
    }
    return pObject;
}

void WzDwgFileLoader::loadPendingUntilOwnerKnown(WzDbStub* pStub)
{
    // At the depth limit nothing is started, since the next record would throw. Otherwise queued
    // ids are read until one of them gives this stub an owner or the queue is empty.
    if (!pStub || m_depth >= kMaxRecordDepth) return;
    QueuedId next;
    // One bad object never stops the read of the one asking.
    while (pStub->ownerId().isNull() && takeQueued(next)) readQueuedStub(next.m_pStub);
}

void WzDwgFileLoader::readQueuedStub(WzDbStub* pStub)
{
    // An id can be queued and then read through another object before its turn, or be in the
    // middle of its read; both are passed over.
    if (!pStub->isSet(WzDbStub::kResolverLoad) || pStub->isSet(WzDbStub::kLoading)) return;
    try
    {
        // Opening the id asks its resolver for the object, which leads to loadPendingObject.
        WzDbObjectId(pStub).open(WzDb::kForRead, true);
    }
    catch (const WzError& e)
    {
        // A record that fails is reported and the read goes on.
        if (!auditInfo())
            if (WzDbHostAppServices* pServices = servicesOf(database())) pServices->warning(e.code(), pStub);
    }
    // Failed records move the meter as well; ids passed over above do not.
    if (WzDbHostAppProgressMeter* pMeter = progressMeter()) pMeter->meterProgress();
}

void WzDwgFileLoader::loadQueuedObjects()
{
    QueuedId next;
    while (takeQueued(next)) readQueuedStub(next.m_pStub);
}

void WzDwgFileLoader::loadObjects()
{
    if (!isPartialLoad())
    {
        const WzString name = stream() ? stream()->sourceName() : WzString();
        startProgressMeter(database(), name.isEmpty() ? WzString(u"Loading .dwg file...") : WzString(u"Loading from ") + name);
    }
    loadQueuedObjects();
    // Then every record nothing owned, in handle order: the loader goes at
    // the end of the read, and an id left pending then could never be read.
    if (WzDbDatabase* pDb = database())
    {
        // Collected first and read afterwards, because reading a record can change the handle tree
        // under the iterator.
        std::vector<WzDbStub*> pending;
        WzStubBTree::Iterator it;
        for (it.start(*WzDbDatabaseLoading::handleTree(pDb)); !it.done(); it.step())
            if (it.current()->isSet(WzDbStub::kResolverLoad)) pending.push_back(it.current());
        for (WzDbStub* pStub : pending)
        {
            // The flag is tested again inside, as an earlier record in this list may have brought
            // this one in. What the record queued is read before the next handle.
            readQueuedStub(pStub);
            loadQueuedObjects();
        }
    }
    stopProgressMeter();
    if (WzDbAuditInfo* pAudit = auditInfo())
        pAudit->reportInfo(WzString(u"Total errors found during recover: ") +
                           WzString(std::to_string(pAudit->errorCount()).c_str()) + WzString(u"."));
}

WzDbDatabasePtr WzDwgFileLoader::readHeaderOnly(WzDbHostAppServices* pServices)
{
    if (!pServices) throw WzError(eInvalidInput);
    WzRxObjectPtr pNew = pServices->createDatabase(false);
    WzDbDatabasePtr pDb(dynamic_cast<WzDbDatabase*>(pNew.get()));
    if (!pDb) throw WzError(eNotApplicable);
    // Calls the base version directly: this class's startLoading would go on to read the whole
    // drawing.
    WzDbFilerController::startLoading(pDb.get(), nullptr);
    try
    {
        readFileHeader();
        loadHeader();
    }
    catch (...)
    {
        WzDbDatabaseLoading::setFilerController(pDb, nullptr);
        // This can end the loader's life, so no member may be used after it. The controller is
        // taken off the database first, on failure as on success, so the database does not keep a
        // pointer to it.
        releaseReference();
        throw;
    }
    WzDbDatabaseLoading::setFilerController(pDb, nullptr);
    releaseReference();
    return pDb;
}
