#include "fileio/WzDwgRecover.h"

#include <algorithm>

#include "database/audit/WzDbAuditInfo.h"
#include "database/filing/WzDwgStream.h"
#include "database/filing/WzLittleEndian.h"
#include "database/filing/WzProxyClass.h"
#include "database/filing/WzStreamWithCrc.h"
#include "database/objectmodel/WzStubBTree.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseFiledData.h"
#include "database/registry/WzDbDatabaseLoading.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzStreamBuf.h"

WZ_DB_DEFINE_MEMBERS(WzDwgRecover, WzDwgInController, WzDwgRecover)
WZ_DB_REGISTER_CREATOR(WzDwgRecover, &WzDwgRecover::pseudoConstructor)

namespace
{
constexpr std::uint16_t kRecoverCrcSeed = 0xC0C1;

// Sentinels of the DWG format.
constexpr std::uint8_t kHeaderStartSentinel[16] = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                                   0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};
constexpr std::uint8_t kClassesStartSentinel[16] = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                                    0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};
constexpr std::uint8_t kSecondHeaderSentinel[16] = {0xD4, 0x7B, 0x21, 0xCE, 0x28, 0x93, 0x9F, 0xBF,
                                                    0x53, 0x24, 0x40, 0x09, 0x12, 0x3C, 0xAA, 0x01};

WzString recoverMsg(std::uint32_t id) { return formatMessage(id); }

std::uint64_t recoverBytesLeft(WzStreamBuf* pStream)
{
    const std::uint64_t size = pStream->size(), pos = pStream->position();
    return pos < size ? size - pos : 0;
}

void recoverSkip(WzStreamBuf* pStream, std::uint64_t n)
{
    if (n > recoverBytesLeft(pStream)) throw WzError(eUnexpectedEndOfFile);
    pStream->seek(std::int64_t(n), kSeekFromCurrent);
}

std::uint8_t recoverRc(WzStreamBuf* pStream) { return pStream->readByte(); }

std::uint16_t recoverRs(WzStreamBuf* pStream) { return wzReadLe16(pStream); }
std::uint32_t recoverRl(WzStreamBuf* pStream) { return wzReadLe32(pStream); }

void recoverSetCrc(WzStreamBuf* pStream, std::uint16_t value)
{
    if (auto* pCrc = dynamic_cast<WzStreamWithCrc16*>(pStream)) pCrc->setCrc(value);
}

std::uint16_t recoverCrc(WzStreamBuf* pStream)
{
    auto* pCrc = dynamic_cast<WzStreamWithCrc16*>(pStream);
    return pCrc ? pCrc->crc() : 0;
}
} // namespace

WzRxObjectPtr WzDwgRecover::pseudoConstructor()
{
    return WzRxObjectImpl<WzDwgRecover>::createObject();
}

WzDwgRecover::~WzDwgRecover() = default;

void WzDwgRecover::setAuditInfo(WzDbAuditInfo* pAuditInfo)
{
    if (!pAuditInfo) throw WzError(eNullObjectPointer);
    setRecoverAuditInfo(pAuditInfo);
    WzDwgInController::setAuditInfo(pAuditInfo);
}

void WzDwgRecover::startLoading(WzDbDatabase* pDb, WzDbHostAppProgressMeter* pMeter)
{
    // Every section and record of recover mode is read through a CRC stream:
    // a wrong CRC is reported, never fatal.
    if (stream() && !dynamic_cast<WzStreamWithCrc16*>(stream())) setStream(newCrcStream(stream()).get());
    WzDwgInController::startLoading(pDb, pMeter);
    startRecover(pDb);
    const struct
    {
        WzDbClass::Id table, record;
        WzDbObjectId WzDbDatabaseFiledData::*slot;
    } rows[kTableCount] = {
        {WzDbClass::AcDbBlockTable, WzDbClass::AcDbBlockTableRecord, &WzDbDatabaseFiledData::m_blockTableId},
        {WzDbClass::AcDbLayerTable, WzDbClass::AcDbLayerTableRecord, &WzDbDatabaseFiledData::m_layerTableId},
        {WzDbClass::AcDbTextStyleTable, WzDbClass::AcDbTextStyleTableRecord, &WzDbDatabaseFiledData::m_textStyleTableId},
        {WzDbClass::AcDbLinetypeTable, WzDbClass::AcDbLinetypeTableRecord, &WzDbDatabaseFiledData::m_linetypeTableId},
        {WzDbClass::AcDbViewTable, WzDbClass::AcDbViewTableRecord, &WzDbDatabaseFiledData::m_viewTableId},
        {WzDbClass::AcDbUCSTable, WzDbClass::AcDbUCSTableRecord, &WzDbDatabaseFiledData::m_ucsTableId},
        {WzDbClass::AcDbViewportTable, WzDbClass::AcDbViewportTableRecord, &WzDbDatabaseFiledData::m_viewportTableId},
        {WzDbClass::AcDbRegAppTable, WzDbClass::AcDbRegAppTableRecord, &WzDbDatabaseFiledData::m_regAppTableId},
        {WzDbClass::AcDbDimStyleTable, WzDbClass::AcDbDimStyleTableRecord, &WzDbDatabaseFiledData::m_dimStyleTableId},
        {WzDbClass::AcDbVXTable, WzDbClass::AcDbVXTableRecord, &WzDbDatabaseFiledData::m_vxTableId},
    };
    for (int i = 0; i < kTableCount; ++i)
    {
        m_tables[i].m_pTableClass = wzDbClassDesc(rows[i].table);
        m_tables[i].m_pRecordClass = wzDbClassDesc(rows[i].record);
        m_tables[i].m_slot = rows[i].slot;
        m_tableEntry[i] = -1;
        m_tableRecords[i].clear();
    }
}

WzDbObjectId& WzDwgRecover::tableSlot(int descriptor)
{
    return database()->filedData()->*(m_tables[descriptor].m_slot);
}

void WzDwgRecover::loadObjects()
{
    WzDbDatabase* pDb = database();
    if (!pDb) throw WzError(eNotApplicable);
    try
    {
        m_bMapRebuilt = false;
        recoverFileHeader();
        QueuedId dropped;
        while (takeQueued(dropped))
        {
        }
        startProgressMeter(pDb, recoverMsg(eRecoveringObjects));
        if (WzDbHostAppProgressMeter* pMeter = progressMeter()) pMeter->setLimit(int(std::min<std::size_t>(m_entries.size(), 0x7FFFFFFF)));
        recoverTables(kBlockTable, kDimStyleTable);
        recoverRootDictionaries();
        recoverStandardRecords();
        if (before(version(), WzDwgVersion::R2000))
        {
            try
            {
                resolveDimensionBlocks(pDb);
            }
            catch (const WzError&)
            {
                reportRecoverError(eDatabaseHeaderHasErrors, eSkip);
            }
        }
        if (m_errorCount == 0)
        {
            recoverTables(kVXTable, kVXTable);
            checkTableRecords(kVXTable, true);
        }
        else
        {
            reattachEntities();
            pDb->repairLayouts();
            if (since(version(), WzDwgVersion::R2000)) ensureLayouts();
        }
        // Every entry still pending is read now: the controller goes at the
        // end of the read, after which such ids could never be read.
        for (std::size_t i = 0; i < m_entries.size(); ++i)
        {
            const WzDbObjectId id = m_entries[i].m_id;
            if (!id.isLoadPending()) continue;
            try
            {
                id.open(WzDb::kForRead, true);
            }
            catch (const WzError&)
            {
            }
            loadQueuedObjects();
        }
        eraseUnresolvedReferences();
        stopProgressMeter();
        endRecover();
    }
    catch (const WzError&)
    {
        stopProgressMeter();
        endRecover();
        reportRecoverInfo(recoverMsg(eRecoveryFailed2));
        throw;
    }
}

// --- file header ---------------------------------------------------------------------

void WzDwgRecover::recoverFileHeader()
{
    WzStreamBuf* pStream = stream();
    WzDbDatabase* pDb = database();
    pStream->seek(0, kSeekFromStart);
    recoverSetCrc(pStream, 0);
    std::uint8_t signature[11];
    pStream->readBytes(signature, sizeof(signature));
    const int maintenance = recoverRc(pStream);
    int code = version();
    if (before(code, WzDwgVersion::R13) || since(code, WzDwgVersion::R2004)) code = dwgR13VersionCode(reinterpret_cast<const char*>(signature));
    setVersion(code, maintenance);
    recoverRc(pStream);
    m_previewAddress = std::int32_t(recoverRl(pStream));
    recoverRs(pStream);  // read, not skipped: the header CRC covers it
    const std::uint16_t codePage = recoverRs(pStream);
    {
        WzDbDatabaseFiledData* pFiled = pDb->filedData();
        pFiled->m_loadedFileVersion = pFiled->m_originalFileVersion = pFiled->m_nFileVersion = code;
        pFiled->m_loadedMaintenance = pFiled->m_originalMaintenance = maintenance;
        pFiled->m_DWGCODEPAGE = codePage;
        pFiled->m_sourceFileType = 0;
    }

    try
    {
        readSectionLocators();
    }
    catch (const WzError&)
    {
        reportRecoverError(eSectionLocatorRecords, eSkip);
    }

    std::uint64_t freeSpaceEnd = 0;
    bool bFreeSpaceEnd = false;
    if (m_locators[kObjFreeSpace].m_address)
    {
        try
        {
            const Locator& loc = m_locators[kObjFreeSpace];
            if (seekSection(pStream, loc.m_address, recoverMsg(eObjFreeSpaceSection)))
            {
                recoverRl(pStream);
                recoverRl(pStream);
                recoverRl(pStream);
                recoverRl(pStream);
                m_objectsBase = recoverRl(pStream);
                const std::uint8_t n = recoverRc(pStream);
                recoverSkip(pStream, std::uint64_t(n) * 8);
                freeSpaceEnd = pStream->position();
                bFreeSpaceEnd = true;
                if (freeSpaceEnd != std::uint64_t(loc.m_address) + loc.m_size)
                    reportRecoverError(eObjFreeSpaceSizeMismatch, eSkip);
            }
        }
        catch (const WzError&)
        {
            reportRecoverError(eObjFreeSpaceSection, eSkip);
        }
    }

    findSecondHeader(freeSpaceEnd, bFreeSpaceEnd);
    recoverClasses();
    recoverObjectMap();

    try
    {
        locateSection(m_locators[kHeaderVars].m_address, m_secondLocators.m_locators[kHeaderVars].m_address,
                      recoverMsg(eHeader), kHeaderStartSentinel);
        recoverSkip(pStream, 16);
        recoverSetCrc(pStream, kRecoverCrcSeed);
        const std::uint32_t size = recoverRl(pStream);
        readCheckedBytes(m_buffer, std::int64_t(size));
        recoverRs(pStream);
        checkSectionCrc(pStream, recoverMsg(eHeader));
        WzDwgFileStream s;
        s.openRead(m_buffer, this);
        pDb->readDwgHeaderVariables(&s, m_dimBlockNames);
        pDb->readDwgHeaderTail(&s);
        WzDbDatabaseFiledData* pFiled = pDb->filedData();
        const WzStubBTree* pHandles = WzDbDatabaseLoading::handleTree(pDb);
        const std::uint64_t mapNext = pHandles ? pHandles->handseed() : 1;
        if (pFiled->m_HANDSEED < mapNext)
            reportRecoverError(formatMessageArgs(eHandseedLessThanNextHandle,
                                                 WzDbHandle(pFiled->m_HANDSEED).toHexString().chars(),
                                                 WzDbHandle(mapNext).toHexString().chars()),
                               WzString());
    }
    catch (const WzError&)
    {
        reportRecoverError(eDatabaseHeaderHasErrors, eSkip);
    }

    if (m_locators[kTemplate].m_address && m_locators[kTemplate].m_size)
    {
        try
        {
            if (seekSection(pStream, m_locators[kTemplate].m_address, recoverMsg(eTemplateSection)))
            {
                const std::uint16_t n = recoverRs(pStream);
                recoverSkip(pStream, n);
                const std::int16_t value = std::int16_t(recoverRs(pStream));
                pDb->setMEASUREMENT(value);
            }
        }
        catch (const WzError&)
        {
            reportRecoverError(eTemplateSection, eSkip);
        }
    }

    try
    {
        WzDwgPreview preview;
        readPreviewSection(preview);
    }
    catch (const WzError&)
    {
        reportRecoverError(ePreviewImage, eSkip);
    }

    if (m_locators[kAuxHeader].m_address)
    {
        try
        {
            // Nothing of the auxiliary header is kept: 123 bytes of values.
            if (seekSection(pStream, m_locators[kAuxHeader].m_address, recoverMsg(eUnknownSection)))
                recoverSkip(pStream, 123);
        }
        catch (const WzError&)
        {
            reportRecoverError(eUnknownSection, eSkip);
        }
    }
    clearFileImage();
}

void WzDwgRecover::readSectionLocators()
{
    WzStreamBuf* pStream = stream();
    const std::uint32_t count = recoverRl(pStream);
    // Each record takes 9 bytes; a count the file cannot hold is refused
    // before anything is read.
    if (std::uint64_t(count) * 9 > recoverBytesLeft(pStream)) throw WzError(eObjectImproperlyRead);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const std::uint8_t number = recoverRc(pStream);
        const std::uint32_t address = recoverRl(pStream);
        const std::uint32_t size = recoverRl(pStream);
        if (number < kSectionCount)
        {
            m_locators[number].m_address = address;
            m_locators[number].m_size = size;
        }
    }
    static const std::uint16_t kXor[4] = {0xA598, 0x8101, 0x3CC4, 0x8461};
    if (count >= 3 && count <= 6) recoverSetCrc(pStream, std::uint16_t(recoverCrc(pStream) ^ kXor[count - 3]));
    if (m_locators[kHeaderVars].m_address == 0) reportRecoverError(eHeaderSectionLocator, eSkip);
    if (m_locators[kClasses].m_address == 0) reportRecoverError(eClassesSectionLocator, eSkip);
    if (m_locators[kObjectMap].m_address == 0) reportRecoverError(eObjectMapSectionLocator, eSkip);
    recoverRs(pStream);
    checkSectionCrc(pStream, recoverMsg(eSections));
}

void WzDwgRecover::findSecondHeader(std::uint64_t endOfObjFreeSpace, bool bKnown)
{
    if (bKnown)
    {
        try
        {
            readSecondHeader(endOfObjFreeSpace);
            return;
        }
        catch (const WzError&)
        {
            reportRecoverError(eSecondHeaderAfterObjFreeSpaceData, eSkip);
        }
    }
    const std::uint64_t a = std::uint64_t(m_locators[kObjFreeSpace].m_address) + m_locators[kObjFreeSpace].m_size;
    if (a != 0 && (!bKnown || a != endOfObjFreeSpace))
    {
        try
        {
            readSecondHeader(a);
            return;
        }
        catch (const WzError&)
        {
            reportRecoverError(eSecondHeaderByFileHeaderAddress, eSkip);
        }
    }
    const std::uint64_t b = findSentinel(stream(), kSecondHeaderSentinel, sizeof(kSecondHeaderSentinel));
    if (b == 0) return;
    try
    {
        readSecondHeader(b);
    }
    catch (const WzError&)
    {
        reportRecoverError(eStartSentinelOfSecondHeaderNotFound, eSkip);
    }
}

void WzDwgRecover::readSecondHeader(std::uint64_t address)
{
    WzStreamBuf* pStream = stream();
    if (!seekSection(pStream, address, recoverMsg(eStartSentinelOfSecondHeaderNotFound))) throw WzError(eInvalidInput);
    const std::uint64_t start = pStream->position();
    recoverSkip(pStream, 16);
    recoverSetCrc(pStream, kRecoverCrcSeed);
    const std::int64_t size = std::int32_t(recoverRl(pStream));
    int maintenance = 0;
    const int code = version(&maintenance);
    const bool bLong = since(code, WzDwgVersion::AC1014) || (code == WzDwgVersion::AC1013 && maintenance >= 6);
    const std::int64_t body = size - 6 - (bLong ? 8 : 0);
    // A negative length, or a header with almost nothing after it, is no
    // header: that try ends with its report (never a negative read).
    if (body < 0 || recoverBytesLeft(pStream) < 3) throw WzError(eInvalidInput);
    if (std::uint64_t(body) >= recoverBytesLeft(pStream)) return;
    WzUInt8Array bytes;
    readCheckedBytes(bytes, body);
    recoverRs(pStream);
    checkSectionCrc(pStream, recoverMsg(eSecondHeader));

    WzDwgStream s;
    s.openRead(bytes);
    if (std::uint64_t(std::uint32_t(s.readInt32())) != start) return;
    for (int i = 0; i < 6 + 5 + 2; ++i) s.readRawChar();
    s.readInt16();
    s.readRawShort();
    WzDwgFileSectionsInfo found;
    const std::uint32_t count = std::uint32_t(s.readInt32());
    // Every read fails at the end of the body, so a huge count ends there.
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const std::uint8_t number = s.readRawChar();
        const std::uint32_t sectionAddress = std::uint32_t(s.readInt32());
        const std::uint32_t sectionSize = std::uint32_t(s.readInt32());
        if (number < kSectionCount)
        {
            found.m_locators[number].m_address = sectionAddress;
            found.m_locators[number].m_size = sectionSize;
        }
    }
    m_secondLocators = found;
    const std::uint16_t handles = std::uint16_t(s.readInt16());
    for (std::uint32_t i = 0; i < handles; ++i)
    {
        const std::uint8_t n = s.readRawChar();
        s.readRawChar();
        for (std::uint8_t k = 0; k < n; ++k) s.readRawChar();
    }
    if (bLong) recoverSkip(pStream, 8);
    recoverSkip(pStream, 16);
}

void WzDwgRecover::locateSection(std::uint64_t fileHeaderAddress, std::uint64_t secondHeaderAddress,
                                 const WzString& name, const std::uint8_t* pSentinel)
{
    WzStreamBuf* pStream = stream();
    if (fileHeaderAddress && seekSection(pStream, fileHeaderAddress, name)) return;
    if (secondHeaderAddress && seekSection(pStream, secondHeaderAddress, name)) return;
    if (pSentinel)
    {
        const std::uint64_t pos = findSentinel(pStream, pSentinel, 16);
        if (pos && seekSection(pStream, pos, name)) return;
    }
    reportRecoverError(formatMessageArgs(eUnableToRecoverAddressOfSection, name.chars()), recoverMsg(eFailed));
    throw WzError(eRecoveryFailed);
}

void WzDwgRecover::recoverClasses()
{
    WzStreamBuf* pStream = stream();
    WzDbDatabase* pDb = database();
    WzString appName, className;
    std::uint16_t proxyFlags = 0;
    WzString dxfName;
    try
    {
        locateSection(m_locators[kClasses].m_address, m_secondLocators.m_locators[kClasses].m_address,
                      recoverMsg(eClasses), kClassesStartSentinel);
        recoverSkip(pStream, 16);
        const std::uint32_t size = recoverRl(pStream);
        if (size == 0) return;
        readCheckedBytes(m_buffer, std::int64_t(size));
        WzDwgFileStream s;
        s.openRead(m_buffer, this);
        const std::uint32_t declared = std::min<std::uint32_t>(size, 0x10000u - 500u);
        while (s.bitPosition() + 8 < std::uint64_t(size) * 8)
        {
            appName = className = dxfName = WzString();
            const std::uint16_t number = std::uint16_t(s.readInt16());
            proxyFlags = std::uint16_t(s.readInt16());
            appName = s.readString();
            className = s.readString();
            dxfName = s.readString();
            const bool wasProxy = s.readBool();
            const std::uint16_t itemClassId = std::uint16_t(s.readInt16());
            WzProxyClassPtr pClass = WzRxObjectImpl<WzProxyClass>::createObject();
            pClass->setClassName(className);
            pClass->setDxfName(dxfName);
            pClass->setApplicationName(appName);
            pClass->setProxyFlags(proxyFlags);
            pClass->setWasAProxy(wasProxy);
            pClass->setItemClassId(itemClassId);
            pDb->placeClassAtNumber(number, pClass.get(), declared);
            appName = className = WzString();
        }
    }
    catch (const WzError&)
    {
        reportRecoverError(eClassesList, eSkip);
        if (!appName.isEmpty() && !className.isEmpty())
        {
            WzProxyClassPtr pClass = WzRxObjectImpl<WzProxyClass>::createObject();
            pClass->setClassName(className);
            pClass->setDxfName(dxfName.isEmpty() ? className.mid(4) : dxfName);
            pClass->setApplicationName(appName);
            pClass->setProxyFlags(proxyFlags);
            try
            {
                pDb->addDrawingClass(pClass.get());
            }
            catch (const WzError&)
            {
            }
        }
        if (since(version(), WzDwgVersion::R2000))
        {
            checkStandardClass(wzDbClassDesc(WzDbClass::AcDbDictionaryWithDefault));
            checkStandardClass(wzDbClassDesc(WzDbClass::AcDbPlaceHolder));
            checkStandardClass(wzDbClassDesc(WzDbClass::AcDbLayout));
        }
    }
}

void WzDwgRecover::checkStandardClass(WzRxClass* pClass)
{
    WzDbDatabase* pDb = database();
    if (!pClass || !pDb) return;
    if (pDb->listsDrawingClass(pClass->className())) return;
    reportRecoverError(formatMessageArgs(eClassIsMissing, pClass->className().chars()), recoverMsg(eAddClass));
    pDb->addDrawingClass(pClass);
}
