// Recover mode of the DWG files of the releases before 13.

#include "fileio/r12/WzDwgR12Recover.h"

#include <algorithm>

#include "database/audit/WzDbAuditInfo.h"
#include "database/filing/WzStreamWithCrc.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseFiledData.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableLoading.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/streams/WzStreamBuf.h"

// Reads a damaged drawing by wrapping each virtual reading step of the base loader in a handler
// that reports a WzError and then carries on with a substitute. loadObjects starts runLoad, and
// the overrides step in at whichever level a read fails: header, table, table record, entity,
// handle or record index. What a failed step leaves in the inherited load state, such as zero
// addresses or recordStart and entity.length, decides how reading resumes. startLoading has to run
// first, because the entity search works only on the CRC stream it installs.
WZ_DB_DEFINE_MEMBERS(WzDwgR12Recover, WzDwgR12FileLoader, WzDwgR12Recover)
WZ_DB_REGISTER_CREATOR(WzDwgR12Recover, &WzDwgR12Recover::pseudoConstructor)

namespace
{
const std::uint8_t kR12SecondHeaderSentinel[64] = {
    0x8D, 0xD4, 0x82, 0x13, 0xC1, 0x73, 0x77, 0x93, 0x85, 0x8D, 0xF5, 0x02, 0x37, 0x93, 0x7B, 0xD9,
    0xD5, 0xF9, 0xD3, 0xBB, 0x0A, 0xA9, 0x69, 0xA6, 0xCD, 0x1C, 0x87, 0xC7, 0xEE, 0x80, 0x4B, 0x17,
    0x2A, 0x06, 0x2C, 0x44, 0xF5, 0x56, 0x96, 0x59, 0x32, 0xE3, 0x78, 0x38, 0x11, 0x7F, 0xB4, 0xE8,
    0x29, 0x8D, 0xD1, 0x49, 0xA9, 0x73, 0x1F, 0xEA, 0x99, 0xDE, 0x32, 0xF9, 0x4D, 0x0A, 0xE0, 0x19};
const std::uint8_t kR12EntitiesStartSentinel[16] = {0xC4, 0x6E, 0x68, 0x54, 0xF8, 0x6E, 0x33, 0x30,
                                                    0x63, 0x3E, 0xC1, 0x85, 0x2A, 0xDC, 0x94, 0x01};
const std::uint8_t kR12EntitiesEndSentinel[32] = {0x3B, 0x91, 0x97, 0xAB, 0x07, 0x91, 0xCC, 0xCF, 0x9C, 0xC1, 0x3E,
                                                  0x7A, 0xD5, 0x23, 0x6B, 0xFE, 0xDB, 0xEF, 0xB3, 0xF0, 0xC7, 0x3E,
                                                  0x6D, 0xA6, 0xC9, 0xB6, 0x24, 0x5C, 0x4C, 0x6F, 0x32, 0xCB};

// Gives an empty name for a table index outside 1 to 10, so a report can be worded whatever index
// the failing call was given.
WzString r12RecordClassName(int tableIndex)
{
    if (tableIndex <= 0 || tableIndex >= kR12TableCount) return WzString();
    WzRxClass* pClass = wzDbClassDesc(r12RecordClassOf(tableIndex));
    return pClass ? pClass->className() : WzString();
}

// The class names of the entity types, for the reports (empty outside 1-24).
const char16_t* r12EntityClassName(int type)
{
    // The position in the array is the type code, so unnamed codes keep an empty slot. Code 18 has
    // none although isR12EntityType accepts it, and codes 1 and 21 share a name.
    static const char16_t* const names[25] = {
        u"",
        u"AcDbLine",
        u"AcDbPoint",
        u"AcDbCircle",
        u"AcDbShape",
        u"",
        u"",
        u"AcDbText",
        u"AcDbArc",
        u"AcDbTrace",
        u"",
        u"AcDbSolid",
        u"AcDbBlockBegin",
        u"AcDbBlockEnd",
        u"AcDbBlockReference",
        u"AcDbAttributeDefinition",
        u"AcDbAttribute",
        u"AcDbSequenceEnd",
        u"",
        u"AcDb2dPolyline",
        u"AcDb2dVertex",
        u"AcDbLine",
        u"AcDbFace",
        u"AcDbRotatedDimension",
        u"AcDbViewport",
    };
    return type >= 1 && type <= 24 ? names[type] : u"";
}

// Joins n bytes, lowest first: 34 12 gives 0x1234. The result is unsigned, so callers cast it to a
// narrower signed type where the sign counts; FF FF gives 65535 here and -1 as int16_t. At most 8
// bytes fit.
std::uint64_t loadLe(const std::uint8_t* p, int n)
{
    std::uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

} // namespace

WzRxObjectPtr WzDwgR12Recover::pseudoConstructor() { return WzRxObjectImpl<WzDwgR12Recover>::createObject(); }

void WzDwgR12Recover::setAuditInfo(WzDbAuditInfo* pAuditInfo)
{
    setRecoverAuditInfo(pAuditInfo);
    WzDwgR12FileLoader::setAuditInfo(pAuditInfo);
}

void WzDwgR12Recover::startLoading(WzDbDatabase* pDb, WzDbHostAppProgressMeter* pMeter)
{
    m_bRecover = true;
    // Every record of recover mode goes through a CRC stream: a wrong CRC is
    // reported, never fatal, and the record search needs the register.
    if (stream() && !dynamic_cast<WzStreamWithCrc16*>(stream())) setStream(newCrcStream(stream()).get());
    WzDwgR12FileLoader::startLoading(pDb, pMeter);
    startRecover(pDb);
}

void WzDwgR12Recover::endRecover()
{
    reportRecoverInfo(formatMessageArgs(eTotalErrorsFoundDuringRecover, int(recoverErrorCount())));
}

// The handlers further down take WzError only, so other exceptions arrive here, as do errors
// thrown outside those handlers. The meter and the file image are released on both paths, and the
// original exception goes on to the caller. The error total is reported only after a load that
// came through.
void WzDwgR12Recover::loadObjects()
{
    startProgressMeter(database(), formatMessage(eRecoveringDwgFile));
    try
    {
        runLoad();
    }
    catch (...)
    {
        stopProgressMeter();
        clearFileImage();
        reportRecoverInfo(formatMessage(eRecoveryFailed2));
        throw;
    }
    stopProgressMeter();
    clearFileImage();
    endRecover();
}

void WzDwgR12Recover::reportSkip(const WzString& message) { reportRecoverError(message, formatMessage(eSkip)); }

// Does not throw on a WzError: the load goes on with whatever could be found. Values the failed
// read had already set are kept, since the second header and the sentinel searches fill only
// fields that are still zero.
void WzDwgR12Recover::readHeader()
{
    try
    {
        WzDwgR12FileLoader::readHeader();
        return;
    }
    catch (const WzError&)
    {
        reportSkip(formatMessage(eFileHeaderHasErrors));
    }
    if (before(version(), WzDwgVersion::AC1007)) return;
    WzStreamBuf* pStream = stream();
    const std::uint64_t at = findSentinel(pStream, kR12SecondHeaderSentinel, sizeof(kR12SecondHeaderSentinel));
    if (!at) return;
    try
    {
        if (seekTo(std::int64_t(at + sizeof(kR12SecondHeaderSentinel)), WzString(u"Second header")))
            readSecondHeader();
    }
    catch (const WzError&)
    {
        reportSkip(formatMessage(eSecondFileHeaderHasErrors));
    }
    // Last resort when neither header gave the address. The section begins right behind the 16
    // sentinel bytes, so a sentinel at 1000 gives 1016. Positions beyond 0x7FFFFFFF are refused
    // because the field is a signed 32-bit value.
    if (entitiesStart == 0)
    {
        const std::uint64_t s = findSentinel(pStream, kR12EntitiesStartSentinel, sizeof(kR12EntitiesStartSentinel));
        if (s && s + sizeof(kR12EntitiesStartSentinel) <= 0x7FFFFFFF)
            entitiesStart = std::int32_t(s + sizeof(kR12EntitiesStartSentinel));
    }
    if (entitiesEnd == 0)
    {
        const std::uint64_t e = findSentinel(pStream, kR12EntitiesEndSentinel, sizeof(kR12EntitiesEndSentinel));
        if (e && e + sizeof(kR12EntitiesEndSentinel) <= 0x7FFFFFFF)
            entitiesEnd = std::int32_t(e + sizeof(kR12EntitiesEndSentinel));
    }
}

// Expects the stream at the first byte after the sentinel. Zero means "not known" for each field
// here, so a value from the first header wins over the copy.
void WzDwgR12Recover::readSecondHeader()
{
    WzStreamBuf* pStream = stream();
    if (pStream->size() < pStream->position() + 32) throw WzError(eUnexpectedEndOfFile);
    // Two unused words, four section addresses, the handle flag and seed,
    // the entry count.
    std::uint8_t head[32];
    pStream->readBytes(head, sizeof(head));
    const std::int32_t addresses[4] = {std::int32_t(loadLe(head + 4, 4)), std::int32_t(loadLe(head + 8, 4)),
                                       std::int32_t(loadLe(head + 12, 4)), std::int32_t(loadLe(head + 16, 4))};
    if (entitiesStart == 0) entitiesStart = addresses[0];
    if (entitiesEnd == 0) entitiesEnd = addresses[1];
    if (blocksStart == 0) blocksStart = addresses[2];
    if (extrasStart == 0) extrasStart = addresses[3];
    const std::int16_t handleFlag = std::int16_t(loadLe(head + 20, 2));
    const std::uint64_t seed = loadLe(head + 22, 8);
    WzDbDatabaseFiledData* p = database()->filedData();
    // Only the low byte of the flag counts: 0x0100 leaves the seed alone.
    if (p->m_HANDSEED == 0 && (handleFlag & 0xFF)) p->m_HANDSEED = seed;
    const std::int16_t count = std::int16_t(loadLe(head + 30, 2));
    // Second-header table numbers to table indexes (0 and 4 are not used).
    static const int kIndexOf[12] = {0,        kR12Block, kR12Layer, kR12Style, 0,           kR12Linetype,
                                     kR12View, kR12Ucs,   kR12Vport, kR12AppId, kR12DimStyle, kR12Vx};
    // A negative count runs no pass.
    for (std::int16_t i = 0; i < count; ++i)
    {
        std::uint8_t entry[10];
        pStream->readBytes(entry, sizeof(entry));
        const int number = std::int16_t(loadLe(entry, 2));
        // The ten bytes are already consumed, so skipping an entry keeps the following ones
        // aligned. The range test also protects the look-up below: number 5 leads to index 2, the
        // linetypes, while FF FF reads as -1 and is refused.
        if (number <= 0 || number > 11 || number == 4) continue;
        R12TableDescriptor& d = tables[kIndexOf[number]];
        if (d.itemSize == 0) d.itemSize = std::int16_t(loadLe(entry + 2, 2));
        // Unlike the item size, the two count bytes are taken as unsigned: FF FF means 65535
        // records.
        if (d.count == 0) d.count = std::int32_t(loadLe(entry + 4, 2));
        if (d.address == 0) d.address = std::int32_t(loadLe(entry + 6, 4));
    }
}

// Returning normally after an error gives up this table only, and the caller can go on to the next
// one.
void WzDwgR12Recover::readTable(int tableIndex)
{
    try
    {
        WzDwgR12FileLoader::readTable(tableIndex);
    }
    catch (const WzError&)
    {
        reportSkip(formatMessageArgs(eTableRecordsSectionHasErrors, r12RecordClassName(tableIndex).chars()));
    }
}

void WzDwgR12Recover::readTableRecord(int tableIndex, WzR12DwgFiler* pFiler, WzDbSymbolTable* pTable,
                                      std::int32_t number)
{
    try
    {
        WzDwgR12FileLoader::readTableRecord(tableIndex, pFiler, pTable, number);
    }
    catch (const WzError& e)
    {
        const WzString text = e.description();
        reportSkip(
            formatMessageArgs(eRecordIndexHasError, r12RecordClassName(tableIndex).chars(), int(number), text.chars()));
    }
}

// After a failure pObject is null while the result may still be true, meaning that nothing was
// read here but another record follows. Callers must test the pointer separately from the result.
bool WzDwgR12Recover::readEntity(WzDbObjectPtr& pObject)
{
    try
    {
        return WzDwgR12FileLoader::readEntity(pObject);
    }
    catch (const WzError&)
    {
        pObject = WzDbObjectPtr();
        reportSkip(
            formatMessageArgs(eLoadEntityOnAddressError, r12EntityClassName(entity.type), unsigned(recordStart)));
    }
    return findNextEntity();
}

// Moves the stream to the record after the failed one, or returns false to end the list. A
// positive length is trusted first: a record at 500 with length 60 leads to 560. Otherwise the
// bytes behind the record are searched for one whose CRC agrees.
bool WzDwgR12Recover::findNextEntity()
{
    WzStreamBuf* pStream = stream();
    const std::int64_t start = recordStart;
    const std::int64_t length = entity.length;
    // A negative length would step back into records already read, and loop.
    if (start != 0 && length > 0) return seekTo(start + length, WzString(u"NextEntity"));
    if (before(version(), WzDwgVersion::AC1007)) return false;
    auto* pCrc = dynamic_cast<WzStreamWithCrc16*>(pStream);
    if (!pCrc) return false;
    // The budget is set once and shared by all searches of this loader, so many broken records
    // cannot each rescan the file at full cost. A file of 1,000,000 bytes gets 17,048,576 units;
    // each position tried costs one and each candidate its length.
    if (!m_scanBudgetSet)
    {
        m_scanBudgetSet = true;
        m_scanBudget = pStream->size() * 16 + (std::uint64_t(1) << 20);
    }
    try
    {
        const std::int64_t end = std::min<std::int64_t>(listEnd, std::int64_t(pStream->size()));
        // Starting one byte further on keeps the failed record from being found again.
        for (std::int64_t at = start + 1; at < end; ++at)
        {
            if (m_scanBudget == 0) return false;
            --m_scanBudget;
            pStream->seek(at, kSeekFromStart);
            // The top bit is not part of the type code: 0x93 is tested as 19.
            if (!isR12EntityType(pStream->readByte() & 0x7F)) continue;
            // The candidate record: type, flags, length, body and CRC, all
            // before the end of the list.
            if (at + 4 > end) continue;
            pStream->seek(at, kSeekFromStart);
            // The seed must be set at the candidate's first byte, before the head is read, because
            // the CRC covers the type, flags and length too.
            pCrc->setCrc(kR12RecordCrcSeed);
            std::uint8_t head[4];
            pStream->readBytes(head, sizeof(head));
            const std::int64_t n = std::int16_t(loadLe(head + 2, 2));
            // The length counts the four head bytes, so 4 or less leaves no body. It is signed: F0
            // FF gives -16 and is refused here.
            if (n <= 4 || at + n > end) continue;
            if (std::uint64_t(n) > m_scanBudget) return false;
            m_scanBudget -= std::uint64_t(n);
            std::uint8_t buffer[512];
            // The bytes themselves are not used; reading them only drives the CRC register. A
            // length of 1200 leaves 1196 bytes, read as 512, 512 and 172.
            for (std::int64_t left = n - 4; left > 0;)
            {
                const std::uint32_t k = std::uint32_t(std::min<std::int64_t>(left, std::int64_t(sizeof(buffer))));
                pStream->readBytes(buffer, k);
                left -= k;
            }
            // The record's own CRC was read as its last bytes, which brings the register to zero
            // when the record is intact.
            if (pCrc->crc() == 0)
            {
                // Back to the type byte, where the next readEntity has to begin.
                pStream->seek(at, kSeekFromStart);
                return true;
            }
        }
    }
    catch (const WzError&)
    {
    }
    return false;
}

void WzDwgR12Recover::addObjectWithHandle(WzDbObject* pObject, std::uint64_t handle)
{
    try
    {
        WzDwgR12FileLoader::addObjectWithHandle(pObject, handle);
        return;
    }
    catch (const WzError&)
    {
    }
    // Reached only when the file's handle was refused. The database then assigns a handle, which
    // is why it is read from the object after this call. An error from this second attempt is not
    // caught here.
    database()->addObject(pObject, WzDbObjectId::kNull);
    const WzString text = handleToHexText(pObject->objectId().handleRef().value());
    reportRecoverError(formatMessageArgs(eDuplicateOrInvalidHandle, handleToHexText(handle).chars()), text, text);
}

bool WzDwgR12Recover::seekTo(std::int64_t position, const WzString& label)
{
    // A negative position becomes 0; cast directly, -1 would turn into a huge unsigned offset.
    return seekSection(stream(), std::uint64_t(std::max<std::int64_t>(0, position)), label);
}

void WzDwgR12Recover::checkCrc(const WzString& label) { checkSectionCrc(stream(), label); }

// Replaces a reference that cannot be resolved with a generated record, so the object holding it
// still gets a valid id. A bad table index is thrown on, as there is no table to put a record in.
WzDbObjectId WzDwgR12Recover::recordIdByIndex(int tableIndex, std::int32_t index)
{
    try
    {
        return WzDwgR12FileLoader::recordIdByIndex(tableIndex, index);
    }
    catch (const WzError&)
    {
        if (tableIndex <= 0 || tableIndex >= kR12TableCount) throw;
    }
    WzString name;
    // The index is part of the name, so a second reference to the same bad index, say 57, finds
    // the record ending in "_57" through getAt instead of adding another. The error is reported
    // each time.
    name.format(u"%ls_%d", formatMessage(eAuditGeneratedName).chars(), int(index));
    reportRecoverError(formatMessageArgs(eInvalidRecordIndex, int(index)), name, name);
    WzSmartPtr<WzDbSymbolTable> pTable = openTableOfIndex(tableIndex, WzDb::kForWrite);
    const WzDbObjectId existing = pTable->getAt(name);
    if (!existing.isNull()) return existing;
    WzRxObjectPtr pNew = wzDbClassDesc(r12RecordClassOf(tableIndex))->createObject();
    auto* pRecord = dynamic_cast<WzDbSymbolTableRecord*>(pNew.get());
    if (!pRecord) throw WzError(eNotThatKindOfClass);
    // The name has to be in place before the record is added, since later calls look it up by that
    // name.
    WzDbSymbolTableLoading::assignRecordNameRaw(pRecord, name);
    return pTable->add(pRecord);
}
