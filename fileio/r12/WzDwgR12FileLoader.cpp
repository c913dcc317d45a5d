/*
 * Loads DWG files from AC1001 up to, but not including, R13 into a database. startLoading checks
 * the signature and version; runLoad then reads the header, the tables, the block definitions and
 * the main entity list, and finishes with a cleanup. The header fills the table descriptors, the
 * tables fill their id arrays, and later records refer to table records by index into those
 * arrays. Entity reading shares state through members: readEntity leaves the current record in
 * `entity` and `recordStart` and may move `listEnd`, and the list loops act on them. The steps
 * depend on this order, because each one uses ids or marks left by those before it.
 */
#include "fileio/r12/WzDwgR12FileLoader.h"

#include <algorithm>
#include <limits>
#include <cstring>
#include <string>

#include "database/entities/WzDbEntityLoading.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/entities/WzDbEntity.h"
#include "fileio/WzDwgDateFields.h"
#include "database/filing/WzStreamWithCrc.h"
#include "database/text/WzDbBlockBegin.h"
#include "database/text/WzDbBlockEnd.h"
#include "database/objects/WzDbDictionaryWithDefault.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbClassTree.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseFiledData.h"
#include "database/registry/WzDbDatabaseLoading.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableLoading.h"
#include "runtime/text/WzCharMapper.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzStreamBuf.h"

WZ_DB_DEFINE_MEMBERS(WzDwgR12FileLoader, WzDwgFileController, WzDwgR12FileLoader)
WZ_DB_DEFINE_MEMBERS(WzDwgR12Loader, WzDwgR12FileLoader, WzDwgR12Loader)
WZ_DB_REGISTER_CREATOR(WzDwgR12Loader, &WzDwgR12Loader::pseudoConstructor)

namespace
{
// Mixed into the running header CRC just before the two stored CRC bytes are read, so that a
// matching header ends at 0, the value checkCrc tests for.
constexpr std::uint16_t kR12HeaderCrcXor = 0x6718;

// An index outside the list gives a null id: openR12Table turns that into an error, while
// finishTables passes over the table.
WzDbObjectId r12TableId(WzDbDatabase* pDb, int tableIndex)
{
    WzDbDatabaseFiledData* p = pDb->filedData();
    switch (tableIndex)
    {
    case kR12Block: return p->m_blockTableId;
    case kR12Linetype: return p->m_linetypeTableId;
    case kR12Layer: return p->m_layerTableId;
    case kR12Style: return p->m_textStyleTableId;
    case kR12View: return p->m_viewTableId;
    case kR12Ucs: return p->m_ucsTableId;
    case kR12Vport: return p->m_viewportTableId;
    case kR12AppId: return p->m_regAppTableId;
    case kR12DimStyle: return p->m_dimStyleTableId;
    case kR12Vx: return p->m_vxTableId;
    default: return WzDbObjectId();
    }
}

// A position beyond the end counts as nothing left. With size 100 and position 120, a plain
// unsigned subtraction would wrap to a huge number.
std::uint64_t r12BytesLeft(WzStreamBuf* pStream)
{
    const std::uint64_t size = pStream->size(), pos = pStream->position();
    return pos < size ? size - pos : 0;
}

// Skipped bytes are read, so that a CRC stream counts them.
void r12Skip(WzStreamBuf* pStream, std::uint64_t n)
{
    // Checked before the loop, so a skip that is too long throws without moving the stream. A skip
    // of 600 then reads 256, 256 and 88 bytes.
    if (n > r12BytesLeft(pStream)) throw WzError(eUnexpectedEndOfFile);
    std::uint8_t buffer[256];
    while (n)
    {
        const std::uint32_t k = std::uint32_t(std::min<std::uint64_t>(n, sizeof(buffer)));
        pStream->readBytes(buffer, k);
        n -= k;
    }
}

// A flag of this kind takes two bytes, unlike the one-byte RCB values of the header rows.
bool r12Flag(WzR12DwgFiler& f) { return f.readInt16() != 0; }

// A colour index of the header or a record: above 257 (taken unsigned) 5.
WzCmColor r12Color(std::int16_t index)
{
    // Taken as unsigned, a negative index is refused as well: -1 becomes 65535, which is above
    // 257.
    const std::uint16_t u = std::uint16_t(index);
    if (u > 257) throw WzError(eInvalidInput);
    WzCmColor color;
    color.setColorIndex(u);
    return color;
}

// Throws when the database has no such table, so callers use the result without a null test.
WzSmartPtr<WzDbSymbolTable> openR12Table(WzDbDatabase* pDb, int tableIndex, int mode)
{
    const WzDbObjectId id = r12TableId(pDb, tableIndex);
    if (id.isNull()) throw WzError(eMissingSymbolTable);
    return checkedCast<WzDbSymbolTable>(id.openOrThrow(mode).get());
}
} // namespace

// 18 is accepted although it is no entity: readEntity handles that code as a jump before it makes
// this test.
bool isR12EntityType(int type) noexcept { return type >= 1 && type <= 24 && type != 5 && type != 6 && type != 10; }

// The entries follow the order of the kR12 table indexes, and slot 0 is a filler because tables
// start at 1. The index is not checked, so callers must pass a value from 0 to kR12TableCount - 1.
WzDbClass::Id r12RecordClassOf(int tableIndex) noexcept
{
    static constexpr WzDbClass::Id kClasses[kR12TableCount] = {
        WzDbClass::kCount,
        WzDbClass::AcDbBlockTableRecord,
        WzDbClass::AcDbLinetypeTableRecord,
        WzDbClass::AcDbLayerTableRecord,
        WzDbClass::AcDbTextStyleTableRecord,
        WzDbClass::AcDbViewTableRecord,
        WzDbClass::AcDbUCSTableRecord,
        WzDbClass::AcDbViewportTableRecord,
        WzDbClass::AcDbRegAppTableRecord,
        WzDbClass::AcDbDimStyleTableRecord,
        WzDbClass::AcDbVXTableRecord,
    };
    return kClasses[tableIndex];
}

// --- filer ------------------------------------------------------------------------

WzR12DwgFiler::WzR12DwgFiler(WzStreamBuf* pStream, WzDwgR12FileLoader* pLoader) : WzFlatFiler(nullptr)
{
    // Binding through bindR12Filer applies its null checks to construction too.
    bindR12Filer(this, pStream, pLoader);
}

void WzR12DwgFiler::attach(WzStreamBuf* pStream, WzDwgR12FileLoader* pLoader)
{
    m_pStream = pStream;
    m_pLoader = pLoader;
}

// A filer is bound to a stream and a loader together; if one of the three pointers is null,
// nothing is attached.
void bindR12Filer(WzR12DwgFiler* pFiler, WzStreamBuf* pStream, WzDwgR12FileLoader* pController)
{
    if (!pFiler || !pStream || !pController) throw WzError(eInvalidInput);
    pFiler->attach(pStream, pController);
}

WzDbFilerController* WzR12DwgFiler::controller() const { return m_pLoader; }
WzDbDatabase* WzR12DwgFiler::database() const { return m_pLoader ? m_pLoader->database() : nullptr; }
// The maintenance number is reported as 0, and a filer without a loader answers as AC1009.
int WzR12DwgFiler::fileVersion(int* pMaintenance) const
{
    if (pMaintenance) *pMaintenance = 0;
    return m_pLoader ? m_pLoader->fileVersion() : dwgCode(WzDwgVersion::AC1009);
}

// Without a stream this is 0, which makes readString refuse a positive length before it touches
// the stream.
std::uint64_t WzR12DwgFiler::bytesLeft() const { return m_pStream ? r12BytesLeft(m_pStream.get()) : 0; }

WzCodePageId WzR12DwgFiler::textCodePage() const
{
    return m_pLoader ? m_pLoader->codePage() : kCodePageSystem;
}

// The string is a two-byte length and then that many bytes in the drawing's code page, with no
// terminator: length 5 takes seven bytes in all. The length is checked against what is left before
// memory is set aside for it. The converted text can have a different number of characters.
WzString WzR12DwgFiler::readString()
{
    const std::int16_t n = readInt16();
    if (n < 0 || std::uint64_t(n) > bytesLeft()) throw WzError_DwgObjectImproperlyRead();
    if (n == 0) return WzString();
    std::string bytes(std::size_t(n), '\0');
    m_pStream->readBytes(bytes.data(), std::uint32_t(n));
    std::u16string wide;
    WzCharMapper::multiByteToWide(textCodePage(), bytes.data(), n, wide);
    return WzString(wide.data(), int(wide.size()));
}

// --- loader -------------------------------------------------------------------------

WzDwgR12FileLoader::~WzDwgR12FileLoader() = default;

// Nothing is loaded on demand by handle; runLoad reads the whole file in one pass.
WzDbObjectPtr WzDwgR12FileLoader::loadObject(std::uint64_t) { return WzDbObjectPtr(); }

// Text is decoded by the database's current setting, which is why readHeader and runLoad put the
// code page back after resetting defaults.
WzCodePageId WzDwgR12FileLoader::codePage() const
{
    WzDbDatabase* pDb = database();
    return pDb ? WzCodePageId(pDb->filedData()->m_DWGCODEPAGE) : kCodePageSystem;
}

void WzDwgR12FileLoader::startLoading(WzDbDatabase* pDb, WzDbHostAppProgressMeter* pMeter)
{
    WzDbFilerController::startLoading(pDb, pMeter);
    WzStreamBuf* pStream = stream();
    if (!pStream) throw WzError(eInvalidInput);
    pStream->seek(0, kSeekFromStart);
    if (auto* pCrc = dynamic_cast<WzStreamWithCrc16*>(pStream)) pCrc->setCrc(0);
    // Seven zeroed bytes hold six characters, so the text stays terminated. A file shorter than
    // six bytes leaves zeros behind and cannot read past its end here.
    char text[7] = {0, 0, 0, 0, 0, 0, 0};
    pStream->readBytes(text, std::uint32_t(std::min<std::uint64_t>(6, pStream->size())));
    if (text[0] != 'A' || text[1] != 'C') throw WzError(eBadDwgFile);
    const int code = dwgVersionFromString(text);
    // Versions before AC1001 get an error of their own; R13 and later use another file layout and
    // are refused as not readable here.
    if (before(code, WzDwgVersion::AC1001)) throw WzError(eUnsupportedEarlyDwgVersion);
    if (since(code, WzDwgVersion::R13)) throw WzError(eBadDwgFile);
    setVersion(code, 0);
    // A null database is tolerated at this stage; runLoad is where it becomes an error.
    if (pDb)
    {
        WzDbDatabaseFiledData* pFiled = pDb->filedData();
        pFiled->m_loadedFileVersion = pFiled->m_originalFileVersion = pFiled->m_nFileVersion = code;
        pFiled->m_loadedMaintenance = pFiled->m_originalMaintenance = 0;
        pFiled->m_sourceFileType = 0;
    }
}

// Consumes exactly n bytes whatever the name's length, so the next field starts in the right
// place. The name ends at the first zero byte, or fills the whole field when there is none: "ACAD"
// in a field of 45 yields four characters and still takes 45 bytes.
WzString WzDwgR12FileLoader::readFixedName(WzR12DwgFiler* pFiler, int n)
{
    std::string bytes(std::size_t(n), '\0');
    pFiler->readBytes(bytes.data(), std::uint32_t(n));
    const std::size_t zero = bytes.find('\0');
    if (zero != std::string::npos) bytes.resize(zero);
    if (bytes.empty()) return WzString();
    std::u16string wide;
    WzCharMapper::multiByteToWide(codePage(), bytes.data(), int(bytes.size()), wide);
    return WzString(wide.data(), int(wide.size()));
}

// During an audit the problem counts as both found and fixed and goes to the audit report.
// Otherwise the host gets a warning, and without a database or host services nothing is reported.
void WzDwgR12FileLoader::reportFix(const WzDbObject* pObject, const WzString& message, const WzString& value,
                                   const WzString& fix)
{
    if (WzDbAuditInfo* pAudit = auditInfo())
    {
        pAudit->errorsFound(1);
        pAudit->errorsFixed(1);
        pAudit->reportError(pObject, message, value, fix);
        return;
    }
    WzDbDatabase* pDb = database();
    if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr)
        pServices->warning(describeObject(pObject) + WzString(u": ") + message);
}

// Reads the header in file order: section addresses, five table descriptors, the variables listed
// in the .def file, and from AC1007 the CRC. The fields carry no tags, so a wrong size at one
// point would shift everything after it.
void WzDwgR12FileLoader::readHeader()
{
    WzDbDatabase* pDb = database();
    WzDbDatabaseFiledData* p = pDb->filedData();
    // The code page stays, and so does the model-space linetype scaling the
    // read entry set for the file's version (these files have no such variable).
    const std::int32_t keepCodePage = p->m_DWGCODEPAGE;
    const auto keepMsLtScale = p->m_MSLTSCALE;
    // Defaults come before the reading, so a variable whose row does not apply to this version
    // keeps its default.
    p->setDefaults(0);
    p->m_DWGCODEPAGE = keepCodePage;
    p->m_MSLTSCALE = keepMsLtScale;
    const int v = version();
    WzStreamBuf* pStream = stream();
    WzR12StackFiler f(pStream, this);
    pStream->seek(6, kSeekFromStart);
    auto* pCrc = dynamic_cast<WzStreamWithCrc16*>(pStream);
    if (pCrc)
    {
        // The CRC covers the header from its first byte.
        pStream->seek(0, kSeekFromStart);
        // startLoading has already read these six bytes, so the stream goes back and reads them
        // again with the CRC at 0. With or without a CRC stream, the position is then 6.
        pCrc->setCrc(0);
        std::uint8_t sig[6];
        pStream->readBytes(sig, 6);
    }
    // Moves from byte 6 to 17. The variable count follows at 17, one skipped byte at 19, and the
    // section addresses start at 20.
    r12Skip(pStream, 11);
    std::int16_t n = f.readInt16();
    // The count takes part in later conditions, such as the one in appIdTable, so these two
    // versions are treated as having at least 160.
    if ((v == WzDwgVersion::AC1005 || v == WzDwgVersion::AC1006) && n < 160) n = 160;
    headerVarCount = n;
    r12Skip(pStream, 1);
    entitiesStart = f.readInt32();
    entitiesEnd = f.readInt32();
    blocksStart = f.readInt32();
    // The top two bits are not part of the size: 0x40000200 means 0x200 bytes. The extra section's
    // size is masked the same way.
    blocksSize = f.readInt32() & 0x3FFFFFFF;
    extrasStart = f.readInt32();
    extrasSize = f.readInt32() & 0x3FFFFFFF;
    // With no address given, the extra section is taken to begin right after the blocks: start
    // 0x1000 and size 0x200 give 0x1200. The sum is made in 64 bits so that it cannot overflow
    // before it is tested.
    if (extrasStart == 0)
    {
        // Addresses past 2 GB lie outside any such file: the extra section stays unknown.
        const std::int64_t end = std::int64_t(blocksStart) + blocksSize;
        extrasStart = end <= std::numeric_limits<std::int32_t>::max() ? std::int32_t(end) : 0;
    }
    // A descriptor is ten bytes: item size, record count, address. Before AC1004 only the low 16
    // bits of the count are valid, so 0x00050003 means three records.
    auto readDescriptor = [&](int index) {
        R12TableDescriptor& d = tables[index];
        d.itemSize = f.readInt16();
        d.count = f.readInt32();
        d.address = f.readInt32();
        if (before(v, WzDwgVersion::AC1004)) d.count &= 0xFFFF;
    };
    // This is the order in the file, which differs from the order of the table indexes.
    readDescriptor(kR12Block);
    readDescriptor(kR12Layer);
    readDescriptor(kR12Style);
    readDescriptor(kR12Linetype);
    readDescriptor(kR12View);

    // The header variables (WzDwgR12HeaderVars.def) and the steps its rows name.
    using enum WzDwgVersion;
    WzDbDatabaseFiledData& d = *p;
    WzString menu, unusedName;
    // The byte is consumed in all versions, but its value counts only from AC1009.
    auto psltScale = [&] {
        const bool psltscale = f.readInt8() != 0;
        d.m_PSLTSCALE = since(v, AC1009) ? psltscale : false;
    };
    // A depth of 0 is replaced by 3020, and versions before AC1009 get that value whatever the
    // file holds.
    auto treeDepth = [&] {
        std::int16_t depth = f.readInt16();
        if (before(v, AC1009)) depth = 0;
        d.m_TREEDEPTH = depth == 0 ? std::int16_t(3020) : depth;
    };
    // Appends to what is already there, so a menu name stored in several pieces of 45 bytes is
    // joined when the step runs once for each piece.
    auto menuName = [&] {
        menu += readFixedName(&f, 45);
        d.m_MENUNAME = menu;
    };
    // 50 bytes are the room of five two-byte integers and five doubles, the ten variables set to
    // zero here.
    auto noUserVariables = [&] {
        r12Skip(pStream, 50);
        d.m_USERI1 = d.m_USERI2 = d.m_USERI3 = d.m_USERI4 = d.m_USERI5 = 0;
        d.m_USERR1 = d.m_USERR2 = d.m_USERR3 = d.m_USERR4 = d.m_USERR5 = 0.0;
    };
    // The eight bytes are read in any case, but the seed is kept only when the low byte of
    // `handling` is not zero, so `handling` has to be set by then. completeLoadedDefaults replaces
    // the seed at the end of the load.
    auto handSeed = [&] {
        const std::uint64_t seed = std::uint64_t(f.readInt64());
        d.m_HANDSEED = (handling & 0xFF) ? seed : 0;
    };
    // The ten bytes are consumed even when the descriptor is not wanted. The table's own
    // descriptor then stays as it was, and readTable does nothing for a count of 0.
    auto appIdTable = [&] {
        R12TableDescriptor appIds;
        appIds.itemSize = f.readInt16();
        appIds.count = f.readInt32();
        appIds.address = f.readInt32();
        if (since(v, AC1007) && n >= 160)
        {
            tables[kR12AppId].itemSize = appIds.itemSize;
            tables[kR12AppId].count = appIds.count;
            tables[kR12AppId].address = appIds.address;
        }
    };
// The CODE of a row is pasted onto WZ_R12H_VALUE_ to choose the read, so a row's code fixes how
// many bytes it takes.
#define WZ_R12H_VALUE_P3 f.readPoint3d()
#define WZ_R12H_VALUE_V3 f.readVector3d()
#define WZ_R12H_VALUE_P2 f.readPoint2d()
#define WZ_R12H_VALUE_RD f.readDouble()
#define WZ_R12H_VALUE_RS f.readInt16()
#define WZ_R12H_VALUE_RC f.readInt8()
#define WZ_R12H_VALUE_RUC f.readUInt8()
#define WZ_R12H_VALUE_RCB (f.readInt8() != 0)
#define WZ_R12H_VALUE_FLAG r12Flag(f)
#define WZ_R12H_VALUE_RLL std::uint64_t(f.readInt64())
#define WZ_R12H_VALUE_COLOR r12Color(f.readInt16())
// COND says whether the field is in the file at all: when it is false, no bytes are read and the
// target keeps its default. The rows must stand in file order.
#define WZ_R12H(COND, CODE, TARGET) \
    if (COND) TARGET = WZ_R12H_VALUE_##CODE;
// Keeps two questions apart: COND decides whether the bytes are there, KEEP whether their value is
// stored. A field that is present but not wanted still moves the stream on.
#define WZ_R12H_KEEP(COND, CODE, TARGET, KEEP)    \
    if (COND)                                     \
    {                                             \
        const auto value = WZ_R12H_VALUE_##CODE; \
        if (KEEP) TARGET = value;                 \
    }
// For a field that must be stepped over but has no target.
#define WZ_R12H_PAST(COND, CODE) \
    if (COND) (void)WZ_R12H_VALUE_##CODE;
#define WZ_R12H_NAME(COND, LENGTH, TARGET) \
    if (COND) TARGET = readFixedName(&f, LENGTH);
#define WZ_R12H_DATE(COND, TARGET) \
    if (COND) readDateField(TARGET, &f);
#define WZ_R12H_SKIP(COND, BYTES) \
    if (COND) r12Skip(pStream, BYTES);
#define WZ_R12H_TABLE(COND, INDEX) \
    if (COND) readDescriptor(INDEX);
// STEP is the name of one of the lambdas above, so the rows can only be expanded inside this
// function, after those definitions.
#define WZ_R12H_STEP(COND, STEP) \
    if (COND) STEP();
#include "fileio/r12/WzDwgR12HeaderVars.def"
#undef WZ_R12H_VALUE_P3
#undef WZ_R12H_VALUE_V3
#undef WZ_R12H_VALUE_P2
#undef WZ_R12H_VALUE_RD
#undef WZ_R12H_VALUE_RS
#undef WZ_R12H_VALUE_RC
#undef WZ_R12H_VALUE_RUC
#undef WZ_R12H_VALUE_RCB
#undef WZ_R12H_VALUE_FLAG
#undef WZ_R12H_VALUE_RLL
#undef WZ_R12H_VALUE_COLOR
    // The xor has to come before the stored bytes are read, because reading them is what brings a
    // matching CRC to 0. The two bytes are consumed for any count, but the result is tested only
    // when the count is 205.
    if (since(v, AC1007))
    {
        if (pCrc) pCrc->setCrc(std::uint16_t(pCrc->crc() ^ kR12HeaderCrcXor));
        std::uint8_t crc[2];
        pStream->readBytes(crc, 2);
        if (n == 205) checkCrc(WzString(u"Header"));
    }
}

// Works on the running CRC after the stored one has been read through the same stream; the two
// cancel to 0 when they match. A stream that keeps no CRC is not checked.
void WzDwgR12FileLoader::checkCrc(const WzString&)
{
    if (auto* pCrc = dynamic_cast<WzStreamWithCrc16*>(stream()))
        if (pCrc->crc() != 0) throw WzError(eCRCDoesNotMatch);
}

// This version never refuses a position, but callers test the result and leave out the list when
// it is false.
bool WzDwgR12FileLoader::seekTo(std::int64_t position, const WzString&)
{
    stream()->seek(position, kSeekFromStart);
    return true;
}

// The object is added without an owner; that comes later, from appendEntity or setOwnerIdRaw.
void WzDwgR12FileLoader::addObjectWithHandle(WzDbObject* pObject, std::uint64_t handle)
{
    WzDbHandle h(handle);
    database()->addObject(pObject, WzDbObjectId::kNull, &h);
}

// The quiet lookup: a bad table or index gives a null id, and the record is not marked as
// referenced. The header indexes use it because a wrong one there should leave the default in
// place. recordIdByIndex is the strict counterpart.
WzDbObjectId WzDwgR12FileLoader::readRecordId(int tableIndex, std::int32_t index) const
{
    if (tableIndex <= 0 || tableIndex >= kR12TableCount || index < 0) return WzDbObjectId();
    const R12TableDescriptor& d = tables[tableIndex];
    if (std::uint32_t(index) >= d.ids.length()) return WzDbObjectId();
    return d.ids[std::uint32_t(index)];
}

// `referenced` runs parallel to `ids`; the first slot holding the id is marked, which finishTables
// reads to decide what may be erased.
void WzDwgR12FileLoader::markReferenced(int tableIndex, const WzDbObjectId& id)
{
    if (tableIndex <= 0 || tableIndex >= kR12TableCount || id.isNull()) return;
    R12TableDescriptor& d = tables[tableIndex];
    for (std::uint32_t i = 0; i < d.ids.length(); ++i)
        if (d.ids[i] == id)
        {
            d.referenced[i] = 1;
            return;
        }
}

// The strict lookup used for entities: it marks the record as referenced and throws on an index
// that the records read do not cover.
WzDbObjectId WzDwgR12FileLoader::recordIdByIndex(int tableIndex, std::int32_t index)
{
    if (tableIndex <= 0 || tableIndex >= kR12TableCount) throw WzError(eInvalidIndex);
    R12TableDescriptor& d = tables[tableIndex];
    if (index >= 0 && std::uint32_t(index) < d.ids.length())
    {
        d.referenced[std::uint32_t(index)] = 1;
        return d.ids[std::uint32_t(index)];
    }
    // If the file gave this table any records, an index beyond them is an error. Otherwise the
    // database's own table answers, and the limit of 0x7FFF is there because idAt takes a 16-bit
    // position.
    if (d.ids.length() || index < 0 || index > 0x7FFF) throw WzError(eInvalidIndex);
    // No record was read: the table's entry of that position.
    WzSmartPtr<WzDbSymbolTable> pTable = openR12Table(database(), tableIndex, WzDb::kForRead);
    return pTable->idAt(std::int16_t(index));
}

WzSmartPtr<WzDbSymbolTable> WzDwgR12FileLoader::openTableOfIndex(int tableIndex, int mode) const
{
    return openR12Table(database(), tableIndex, mode);
}

// Gives the position of the first equal name, or -1 for an empty or unknown one.
std::int32_t WzDwgR12FileLoader::regAppIndexByName(const WzString& name) const
{
    if (name.isEmpty()) return -1;
    const std::vector<WzString>& names = tables[kR12AppId].names;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i].compare(name) == 0) return std::int32_t(i);
    return -1;
}

// Returns 0 for anything it cannot resolve, and also for the record at index 0, so a caller cannot
// tell these apart. An index that does not fit 16 bits is reported as 0 too.
std::uint16_t WzDwgR12FileLoader::recordIndexByHandle(int kind, std::uint64_t handle) const
{
    if (handle == 0 || kind <= 0 || kind >= kR12TableCount) return 0;
    WzDbDatabase* pDb = database();
    if (!pDb) return 0;
    const WzDbObjectId id = pDb->objectIdForHandle(WzDbHandle(handle), false);
    if (id.isNull()) return 0;
    const WzDbObjectIdArray& ids = tables[kind].ids;
    for (std::uint32_t i = 0; i < ids.length(); ++i)
        if (ids[i] == id) return i <= 0xFFFF ? std::uint16_t(i) : 0;
    return 0;
}

// --- tables --------------------------------------------------------------------------

void WzDwgR12FileLoader::readTable(int tableIndex)
{
    R12TableDescriptor& d = tables[tableIndex];
    // The id array then stays empty, and recordIdByIndex turns to the records the database already
    // has.
    if (d.count == 0) return;
    WzStreamBuf* pStream = stream();
    // A descriptor whose records cannot lie inside the file is refused.
    const std::uint64_t size = pStream->size();
    // The address is compared with the size first, so the subtraction cannot wrap, and the product
    // is made in 64 bits. With size 1000, address 900, item size 37 and three records, 111 bytes
    // are needed but 100 are left, so the file is refused.
    if (d.itemSize <= 0 || d.count < 0 || d.address < 0 || std::uint64_t(d.address) > size ||
        std::uint64_t(d.count) * std::uint64_t(d.itemSize) > size - std::uint64_t(d.address))
        throw WzError(eDwgNeedsRecovery);
    WzR12StackFiler f(pStream, this);
    pStream->seek(d.address, kSeekFromStart);
    WzSmartPtr<WzDbSymbolTable> pTable = openR12Table(database(), tableIndex, WzDb::kForWrite);
    for (std::int32_t i = 0; i < d.count; ++i)
    {
        // Each start is computed from the index rather than from where the last reader stopped, so
        // one record read short or long does not shift the others. Address 1000, item size 40 and
        // i = 2 give 1080.
        const std::int64_t start = std::int64_t(d.address) + std::int64_t(i) * d.itemSize;
        pStream->seek(start, kSeekFromStart);
        readTableRecord(tableIndex, &f, pTable.get(), i);
        const std::int64_t end = start + d.itemSize;
        if (std::int64_t(pStream->position()) != end && end <= std::int64_t(size))
            pStream->seek(end, kSeekFromStart);
    }
}

// Runs between the tables and the entities. It first makes sure the standard records exist and
// makes them current, then overrides that with the records the header's indexes name, so a missing
// or bad index leaves a usable default.
void WzDwgR12FileLoader::resolveHeaderReferences()
{
    WzDbDatabase* pDb = database();
    WzDbDatabaseFiledData* p = pDb->filedData();
    // Layer "0".
    {
        WzSmartPtr<WzDbSymbolTable> pLayers = openR12Table(pDb, kR12Layer, WzDb::kForWrite);
        WzDbObjectId zero = pLayers->getAt(WzString(u"0"));
        if (zero.isNull())
        {
            WzRxObjectPtr pNew = wzDbClassDesc(WzDbClass::AcDbLayerTableRecord)->createObject();
            auto pLayer = checkedCast<WzDbLayerTableRecord>(pNew.get());
            WzDbSymbolTableLoading::assignRecordNameRaw(pLayer.get(), WzString(u"0"));
            zero = pLayers->add(pLayer);
        }
        // addReadEntity falls back to this id, so it must be set before any entity is read.
        p->m_layerZeroId = zero;
        if (WzDbLayerTableRecordPtr pLayer = WzDbLayerTableRecordPtr(
                dynamic_cast<WzDbLayerTableRecord*>(zero.openOrThrow(WzDb::kForWrite).get())))
        {
            // Layer "0" gets the default plot style when the database has a dictionary of them;
            // the lookup result is tested for null because there may be none.
            const WzDbObjectId dictId = pDb->plotStyleNameDictionaryId(false);
            if (!dictId.isNull())
            {
                WzDbObjectPtr pDict = dictId.open(WzDb::kForRead);
                if (auto* pDefault = dynamic_cast<WzDbDictionaryWithDefault*>(pDict.get()))
                    pLayer->setPlotStyleNameId(pDefault->defaultId());
            }
        }
        // Provisional: a valid clayerIndex replaces it below.
        pDb->setCLAYER(zero);
    }
    // Text style "Standard".
    {
        WzSmartPtr<WzDbSymbolTable> pStyles = openR12Table(pDb, kR12Style, WzDb::kForWrite);
        WzDbObjectId standard = pStyles->getAt(WzString(u"Standard"));
        if (standard.isNull())
        {
            WzRxObjectPtr pNew = wzDbClassDesc(WzDbClass::AcDbTextStyleTableRecord)->createObject();
            auto pStyle = checkedCast<WzDbSymbolTableRecord>(pNew.get());
            WzDbSymbolTableLoading::initTextStyleRaw(pStyle, WzString(u"txt"));
            WzDbSymbolTableLoading::assignRecordNameRaw(pStyle.get(), WzString(u"Standard"));
            standard = pStyles->add(pStyle);
        }
        // This id is also needed further down, when a new dimension style is set up, so the text
        // style comes first.
        p->m_textStyleStandardId = standard;
        p->m_TEXTSTYLE = standard;
        p->m_DIMTXSTY = standard;
        pDb->registerAppName(WzString(u"ACAD"));
    }
    // Viewport "*Active".
    {
        WzSmartPtr<WzDbSymbolTable> pVports = openR12Table(pDb, kR12Vport, WzDb::kForWrite);
        // viewSize is tested only when the file has no active viewport and one has to be made.
        if (pVports->getAt(WzString(u"*Active")).isNull())
        {
            if (viewSize < 0.0) throw WzError(eInvalidInput);
            WzRxObjectPtr pNew = wzDbClassDesc(WzDbClass::AcDbViewportTableRecord)->createObject();
            auto pVport = checkedCast<WzDbSymbolTableRecord>(pNew.get());
            WzDbSymbolTableLoading::assignRecordNameRaw(pVport.get(), WzString(u"*Active"));
            pVports->add(pVport);
        }
    }
    // Linetype "Continuous".
    {
        WzSmartPtr<WzDbSymbolTable> pLinetypes = openR12Table(pDb, kR12Linetype, WzDb::kForWrite);
        WzDbObjectId continuous = pLinetypes->getAt(WzString(u"Continuous"));
        if (continuous.isNull())
        {
            WzRxObjectPtr pNew = wzDbClassDesc(WzDbClass::AcDbLinetypeTableRecord)->createObject();
            auto pLinetype = checkedCast<WzDbLinetypeTableRecord>(pNew.get());
            WzDbSymbolTableLoading::assignRecordNameRaw(pLinetype.get(), WzString(u"Continuous"));
            pLinetype->setDescription(WzString(u"Solid line"));
            continuous = pLinetypes->add(pLinetype);
        }
        p->m_linetypeContinuousId = continuous;
    }
    // Dimension style "Standard".
    {
        WzSmartPtr<WzDbSymbolTable> pStyles = openR12Table(pDb, kR12DimStyle, WzDb::kForWrite);
        WzDbObjectId standard = pStyles->getAt(WzString(u"Standard"));
        if (standard.isNull())
        {
            // With no "Standard" style, the first record without bit 0x80 takes its place; a new
            // one is made only when no such record is found. Records with the bit are passed over
            // because finishTables may erase them.
            for (WzDbSymbolTableIteratorPtr it = pStyles->newIterator(); !it->done(); it->step())
            {
                WzSmartPtr<WzDbSymbolTableRecord> pRecord = it->getRecord();
                if (!pRecord) continue;
                if (WzDbSymbolTableLoading::recordFlagsRaw(pRecord.get()) & 0x80) continue;
                standard = it->getRecordId();
                break;
            }
        }
        if (standard.isNull())
        {
            WzRxObjectPtr pNew = wzDbClassDesc(WzDbClass::AcDbDimStyleTableRecord)->createObject();
            auto pStyle = checkedCast<WzDbSymbolTableRecord>(pNew.get());
            WzDbSymbolTableLoading::initDimStyleRaw(pStyle, p->m_textStyleStandardId);
            WzDbSymbolTableLoading::assignRecordNameRaw(pStyle.get(), WzString(u"Standard"));
            standard = pStyles->add(pStyle);
        }
        p->m_dimStyleStandardId = standard;
        p->m_DIMSTYLE = standard;
    }
    // Arrowhead blocks by name: the block of that name when the drawing has one.
    {
        WzSmartPtr<WzDbSymbolTable> pBlocks = openR12Table(pDb, kR12Block, WzDb::kForRead);
        WzDbObjectId* slots[3] = {&p->m_DIMBLK, &p->m_DIMBLK1, &p->m_DIMBLK2};
        for (int i = 0; i < 3; ++i)
        {
            // An empty or unknown name leaves the variable as it was.
            if (dimBlkNames[i].isEmpty()) continue;
            const WzDbObjectId id = pBlocks->getAt(dimBlkNames[i]);
            if (!id.isNull()) *slots[i] = id;
        }
    }
    // Header indexes.
    if (clayerIndex >= 0)
    {
        // An index outside the layers read leaves layer "0" current. The mark keeps finishTables
        // from erasing the current layer as unreferenced.
        const WzDbObjectId id = readRecordId(kR12Layer, clayerIndex);
        if (!id.isNull())
        {
            pDb->setCLAYER(id);
            markReferenced(kR12Layer, id);
        }
    }
    {
        const int v = version();
        const std::int16_t lt = celtypeIndex;
        // Before AC1007, 255 stands for by-block and 256 for by-layer; from then on both are
        // ordinary record indexes. The codes 0x7FFE and 0x7FFF hold in either case, and a negative
        // index counts as by-layer.
        if (lt == 0x7FFE || (before(v, WzDwgVersion::AC1007) && lt == 255))
            p->m_CELTYPE = p->m_linetypeByBlockId;
        else if (lt == 0x7FFF || lt < 0 || (before(v, WzDwgVersion::AC1007) && lt == 256))
            p->m_CELTYPE = p->m_linetypeByLayerId;
        else
        {
            const WzDbObjectId id = readRecordId(kR12Linetype, lt);
            if (!id.isNull())
            {
                p->m_CELTYPE = id;
                markReferenced(kR12Linetype, id);
            }
        }
    }
    // A negative index, or one without a record, leaves the slot at the default set above. A
    // record that is found is also marked, so that finishTables does not drop something the header
    // points to.
    auto byIndex = [&](int table, std::int16_t index, WzDbObjectId& slot) {
        const WzDbObjectId id = index >= 0 ? readRecordId(table, index) : WzDbObjectId();
        if (id.isNull()) return;
        slot = id;
        markReferenced(table, id);
    };
    byIndex(kR12Style, textStyleIndex, p->m_TEXTSTYLE);
    byIndex(kR12DimStyle, dimStyleIndex, p->m_DIMSTYLE);
    byIndex(kR12Ucs, ucsNameIndex, p->m_UCSNAME);
    byIndex(kR12Ucs, pucsNameIndex, p->m_PUCSNAME);
}

// `ids` and `blockOffsets` run parallel, one entry per block record, and the loop stops at the
// shorter of the two.
void WzDwgR12FileLoader::readBlockDefinitions()
{
    R12TableDescriptor& d = tables[kR12Block];
    for (std::uint32_t i = 0; i < d.ids.length() && i < d.blockOffsets.size(); ++i)
    {
        const WzDbObjectId id = d.ids[i];
        if (id.isNull()) continue;
        {
            // The inner scope closes the record again before readEntityList opens the same block
            // for writing.
            WzDbObjectPtr pObject = id.open(WzDb::kForRead);
            if (!pObject) continue;
            if (WzDbSymbolTableLoading::recordFlagsRaw(pObject.get()) & 0x80) continue;
        }
        // A definition must start inside the block section.
        const std::int64_t offset = d.blockOffsets[i];
        if (offset < 0 || offset >= std::int64_t(blocksSize)) continue;
        if (!seekTo(std::int64_t(blocksStart) + offset, WzString(u"BlockRecord"))) continue;
        // Passing the same id twice marks this as a block definition: readEntity then resolves
        // jumps against the block section, and readEntityBody sets the block's begin and end. The
        // offset counts from the section's start, so start 0x2000 and offset 0x40 begin at 0x2040.
        // The end record normally stops the list well before the section ends.
        readEntityList(id, id, blocksStart, std::int64_t(blocksStart) + blocksSize);
    }
}

// Must run after the last entity, since references from entities are what save a record here.
void WzDwgR12FileLoader::finishTables()
{
    WzDbDatabase* pDb = database();
    const bool retain = pDb->filedData()->m_VISRETAIN != 0;
    for (int t = 1; t < kR12TableCount; ++t)
    {
        R12TableDescriptor& d = tables[t];
        for (std::uint32_t i = 0; i < d.ids.length(); ++i)
        {
            WzDbObjectPtr pObject = d.ids[i].open(WzDb::kForWrite);
            if (!pObject) continue;
            std::uint8_t flags = WzDbSymbolTableLoading::recordFlagsRaw(pObject.get());
            bool erase = false;
            // Bit 0x80 is taken off in any case, and a record that had it is erased unless
            // something referred to it.
            if (flags & 0x80)
            {
                flags = std::uint8_t(flags & ~0x80);
                WzDbSymbolTableLoading::setRecordFlagsRaw(pObject.get(), flags);
                erase = !d.referenced[i];
            }
            // With VISRETAIN off, bit 0x10 erases a record even when it is referenced. Flags 0x90
            // on a referenced record become 0x10 above, and the record is then erased here.
            if (!retain && (flags & 0x10)) erase = true;
            if (erase)
            {
                try
                {
                    pObject->erase(true);
                }
                catch (const WzError&)
                {
                    // A record the database keeps (Continuous, layer 0) stays.
                }
            }
        }
        // The table is marked unsorted whether or not one of its records was erased.
        const WzDbObjectId tableId = r12TableId(pDb, t);
        if (tableId.isNull()) continue;
        WzDbObjectPtr pTable = tableId.open(WzDb::kForWrite);
        WzDbSymbolTableLoading::markUnsortedRaw(pTable.get());
    }
}

// The order is fixed: the header supplies the descriptors, the tables the ids,
// resolveHeaderReferences the defaults that entities fall back on, and finishTables needs the
// marks left by everything before it.
void WzDwgR12FileLoader::runLoad()
{
    WzDbDatabase* pDb = database();
    if (!pDb) throw WzError(eNoDatabase);
    readHeader();
    {
        // A hundredth of the bytes in the three sections makes one progress step; the added 1
        // keeps the step from being 0 in a very small file. 50,000 bytes give 501.
        const std::uint64_t total =
            std::uint64_t(std::uint32_t(extrasSize)) + std::uint32_t(blocksSize) +
            std::uint64_t(std::int64_t(entitiesEnd) - std::int64_t(entitiesStart));
        progressStep = total / 100 + 1;
        progressLeft = std::int64_t(progressStep);
    }
    {
        // These values came from the header just read and are put back in case creating the
        // default objects changes them. The code page matters at once, since the table names read
        // next are decoded with it.
        WzDbDatabaseFiledData* p = pDb->filedData();
        const std::int32_t page = p->m_DWGCODEPAGE;
        const WzDateTime created = p->m_TDUCREATE, updated = p->m_TDUUPDATE, inDwg = p->m_TDINDWG,
                         timer = p->m_TDUSRTIMER;
        pDb->createDefaultObjects(0);
        p->m_DWGCODEPAGE = page;
        p->m_TDUCREATE = created;
        p->m_TDUUPDATE = updated;
        p->m_TDINDWG = inDwg;
        p->m_TDUSRTIMER = timer;
    }
    for (int t : {kR12Block, kR12Linetype, kR12Layer, kR12Vport, kR12Ucs, kR12AppId, kR12View, kR12Style, kR12DimStyle,
                  kR12Vx})
        readTable(t);
    resolveHeaderReferences();
    readBlockDefinitions();
    // Two different owners mark the main list, where an entity's paperSpace flag chooses between
    // them.
    if (seekTo(entitiesStart, WzString(u"EntityList")))
        readEntityList(pDb->paperSpaceBlockId(), pDb->modelSpaceBlockId(), extrasStart, entitiesEnd);
    finishTables();
    if (pDb->blockTableId().isNull()) throw WzError(eMissingSymbolTable);
    completeLoadedDefaults();
}

void WzDwgR12FileLoader::completeLoadedDefaults()
{
    WzDbDatabase* pDb = database();
    // The spaces have no block and end-block records in these files; every
    // other block got its own from the file.
    for (const WzDbObjectId& spaceId : {pDb->modelSpaceBlockId(), pDb->paperSpaceBlockId()})
    {
        const WzDbObjectPtr pObject = spaceId.isNull() ? WzDbObjectPtr() : spaceId.open(WzDb::kForWrite);
        auto* pSpace = dynamic_cast<WzDbBlockTableRecord*>(pObject.get());
        if (!pSpace) continue;
        // The returned objects are not used; the spaces are opened for the effect described above.
        pSpace->openBlockBegin(WzDb::kForRead);
        pSpace->openBlockEnd(WzDb::kForRead);
    }
    // The default objects and the handles given where the file had none lie
    // past the file's seed; a seed below them would hand out their handles
    // again.
    WzDbDatabaseFiledData* p = pDb->filedData();
    p->m_HANDSEED = WzDbDatabaseLoading::handleSeed(pDb);
}

// --- entity lists ------------------------------------------------------------------

void WzDwgR12FileLoader::readEntityHeader(WzR12DwgFiler* pFiler)
{
    // Takes over after readEntity has read the type, flags and length. The byte of extra flags is
    // there only with flag 0x40, and it in turn decides whether extended data follows and, in
    // readCommonEntityFields, whether a space word does.
    R12EntityHeader& h = entity;
    h.layerIndex = pFiler->readInt16();
    h.opts = std::uint16_t(pFiler->readInt16());
    if (h.flags & 0x40) h.extraFlags = pFiler->readUInt8();
    if (h.extraFlags & 0x02)
    {
        const std::int16_t n = pFiler->readInt16();
        // The length is checked against the stream before the buffer is sized.
        if (n < 0 || std::uint64_t(n) > pFiler->bytesLeft()) throw WzError(eInvalidInput);
        h.xdata.setLogicalLength(std::uint32_t(n));
        if (n) pFiler->readBytes(h.xdata.asArrayPtr(), std::uint32_t(n));
    }
}

// Reads one record. False means the list is over, by its end mark or by a jump already taken. True
// with a null pObject means that a record was passed without an entity, such as a jump or an
// erased one. Damaged records throw.
bool WzDwgR12FileLoader::readEntity(WzDbObjectPtr& pObject)
{
    pObject = WzDbObjectPtr();
    WzStreamBuf* pStream = stream();
    auto* pCrc = dynamic_cast<WzStreamWithCrc16*>(pStream);
    // The CRC starts afresh at the type byte, so that each record is checked by itself.
    if (pCrc) pCrc->setCrc(kR12RecordCrcSeed);
    entity = R12EntityHeader();
    recordStart = std::int64_t(pStream->position());
    WzR12StackFiler f(pStream, this);
    const std::uint8_t typeByte = f.readUInt8();
    // Tested before the top bit is split off; otherwise 0xFF would look like an erased record of
    // type 127. A byte such as 0x81 is an erased record of type 1.
    if (typeByte == 0xFF) return false;
    entity.erased = (typeByte & 0x80) != 0;
    entity.type = std::uint8_t(typeByte & 0x7F);
    entity.flags = f.readUInt8();
    entity.length = f.readInt16();
    const int v = version();
    if (entity.type == 18)
    {
        // A jump holds a 30-bit offset, and the top bit chooses the section it counts from.
        const std::uint32_t raw = std::uint32_t(f.readInt32());
        const std::int64_t offset = std::int64_t(raw & 0x3FFFFFFF);
        const bool negative = (raw & 0x80000000u) != 0;
        std::int64_t target;
        if (paperOwner == modelOwner)
        {
            // In a block definition the offset counts from the list's base. With base 0x1000, raw
            // 0x80000300 leads to 0x1300. The top bit extends the limit to the end of the extra
            // section, but only if that section directly follows the blocks; otherwise the list
            // still ends with the blocks.
            target = sectionBase + offset;
            listEnd = negative && std::int64_t(blocksStart) + blocksSize == extrasStart
                          ? std::int64_t(extrasStart) + extrasSize
                          : std::int64_t(blocksStart) + blocksSize;
        }
        else if (negative)
        {
            // In the main list the top bit means an offset into the extra section; without it, the
            // offset is a plain file position.
            target = std::int64_t(extrasStart) + offset;
            listEnd = std::int64_t(extrasStart) + extrasSize;
        }
        else
        {
            target = offset;
            listEnd = entitiesEnd;
        }
        // The jump's own CRC is read past but not compared, and a file that ends inside it is
        // tolerated.
        if (since(v, WzDwgVersion::AC1007)) r12Skip(pStream, std::min<std::uint64_t>(2, r12BytesLeft(pStream)));
        // A target visited before would loop: the list ends there.
        if (std::find(m_jumpTargets.begin(), m_jumpTargets.end(), target) != m_jumpTargets.end()) return false;
        m_jumpTargets.push_back(target);
        return seekTo(target, WzString(u"Entity NEXTLOCATION"));
    }
    if (!isR12EntityType(entity.type)) throw WzError(eIllegalEntityType);
    readEntityHeader(&f);
    // `length` counts from the type byte and includes the CRC. A record of 40 bytes with the plain
    // 8-byte header leaves 32, or 30 for the body from AC1007 on. A negative remainder means the
    // header alone was longer than the record claims.
    std::int64_t rest = recordStart + entity.length - std::int64_t(pStream->position());
    if (since(v, WzDwgVersion::AC1007)) rest -= 2;
    if (rest < 0) throw WzError(eInvalidInput);
    if (std::uint64_t(rest) > r12BytesLeft(pStream)) throw WzError(eUnexpectedEndOfFile);
    recordBuffer.setLogicalLength(std::uint32_t(rest));
    // The body is taken from the stream as a whole, so the next record starts at the right place
    // however much of it the entity's reader uses, and the reader cannot run into that record.
    if (rest) pStream->readBytes(recordBuffer.asArrayPtr(), std::uint32_t(rest));
    if (since(v, WzDwgVersion::AC1007))
    {
        std::uint8_t crc[2];
        pStream->readBytes(crc, 2);
    }
    // An erased record is consumed and its CRC still checked, but no object is made from it.
    if (!entity.erased)
    {
        WzFlatMemStreamPtr pBody = newFlatMemStream(recordBuffer.asArrayPtr(), recordBuffer.length());
        WzR12StackFiler body(pBody.get(), this);
        pObject = readEntityBody(&body);
    }
    // The entity is already in the database at this point; a mismatch ends the load by an
    // exception.
    if (since(v, WzDwgVersion::AC1007)) checkCrc(WzString(u"Object"));
    progressLeft -= entity.length;
    // The overrun is carried into the next step: with step 501 and 20 left, a 50-byte record gives
    // -30 and then 471.
    if (progressLeft < 1) progressLeft = std::int64_t(progressStep) + progressLeft;
    return true;
}

// Reads one list and hands its entities to their blocks. Equal owners mean a block definition,
// different ones the main list. The members set here are shared with readEntity and readFollowers,
// so a second list cannot be started while one is being read.
void WzDwgR12FileLoader::readEntityList(const WzDbObjectId& paper, const WzDbObjectId& model, std::int64_t base,
                                        std::int64_t endPosition)
{
    paperOwner = paper;
    modelOwner = model;
    sectionBase = base;
    listEnd = endPosition;
    m_jumpTargets.clear();
    // A list reads at most the bytes of the sections it may visit.
    m_readBudget = std::uint64_t(std::max<std::int64_t>(0, std::int64_t(entitiesEnd) - entitiesStart)) +
                   std::uint32_t(blocksSize) +
                   std::uint32_t(extrasSize);
    WzStreamBuf* pStream = stream();
    WzDbDatabase* pDb = database();
    // listEnd is looked at anew on each pass because a jump inside readEntity can change it.
    while (std::int64_t(pStream->position()) < listEnd && !pStream->atEnd())
    {
        WzDbObjectPtr pObject;
        if (!readEntity(pObject)) break;
        if (!spendReadBudget()) break;
        if (!pObject || entity.erased) continue;
        const int type = entity.type;
        // The end record closes a block definition; readEntityBody has already linked it.
        if (type == 13) break;
        // Type 12 was linked by readEntityBody, and 16, 17 and 20 have a parent only within a run
        // read by readFollowers. Met here, they are not appended to a block.
        if (type == 12 || type == 16 || type == 17 || type == 18 || type == 20) continue;
        auto* pEntity = dynamic_cast<WzDbEntity*>(pObject.get());
        if (!pEntity) continue;
        const WzDbObjectId ownerId = entity.paperSpace ? paperOwner : modelOwner;
        {
            // The block is closed again at the end of this scope, before the followers are read.
            WzDbObjectPtr pOwner = ownerId.openOrThrow(WzDb::kForWrite);
            auto pBlock = checkedCast<WzDbBlockTableRecord>(pOwner.get());
            pBlock->appendEntity(pEntity);
            // In model and paper space the attribute-definition mark is put back to false; in a
            // block definition it stays as appendEntity leaves it.
            if (type == 15 && paperOwner != modelOwner)
            {
                WzDbSymbolTableLoading::setHasAttributeDefinitionsRaw(pBlock, false);
            }
        }
        if ((type == 14 && attributesFollow) || type == 19)
        {
            const bool keepFollow = type == 19 || attributesFollow;
            attributesFollow = keepFollow;
            // A run that does not reach its sequence end also ends the list around it.
            if (!readFollowers(pEntity)) break;
        }
        (void)pDb;
    }
}

bool WzDwgR12FileLoader::spendReadBudget()
{
    // A record costs its length (a jump its 8 bytes): a list never reads
    // more than the sections it may visit hold.
    const std::uint64_t used = entity.type == 18 ? 8 : std::uint64_t(std::max<std::int16_t>(entity.length, 4));
    // A length below 4, even a negative one, is charged as 4, so each record lowers the budget and
    // a list cannot go on for ever.
    if (used > m_readBudget) return false;
    m_readBudget -= used;
    return true;
}

// Reads the attributes of an insert or the vertices of a polyline and hangs them on the parent.
// True comes only from a sequence end; a foreign record, the end of the list or a spent budget
// gives false.
bool WzDwgR12FileLoader::readFollowers(WzDbEntity* pParent)
{
    WzStreamBuf* pStream = stream();
    pFollowerParent = pParent;
    // The destructor clears the shared parent pointer on every way out, exceptions included, so a
    // later vertex is not tied to an entity whose run is over.
    struct Reset
    {
        WzDbEntity*& p;
        ~Reset() { p = nullptr; }
    } reset{pFollowerParent};
    while (std::int64_t(pStream->position()) < listEnd && !pStream->atEnd())
    {
        WzDbObjectPtr pObject;
        if (!readEntity(pObject)) return false;
        if (!spendReadBudget()) return false;
        // Jumps are followed inside a run as well; readEntity has already moved the stream, so the
        // loop just goes on.
        if (entity.erased || entity.type == 18) continue;
        if (!pObject) return false;
        auto* pEntity = dynamic_cast<WzDbEntity*>(pObject.get());
        if (!pEntity) return false;
        if (entity.type == 17)
        {
            WzDbEntityLoading::setSequenceEndRaw(pParent, pEntity);
            return true;
        }
        // Only vertices and attributes follow; anything else ends the run.
        if (entity.type != 16 && entity.type != 20) return false;
        WzDbEntityLoading::appendFollowerRaw(pParent, pEntity);
    }
    return false;
}

// --- normal loader --------------------------------------------------------------------

WzRxObjectPtr WzDwgR12Loader::pseudoConstructor() { return WzRxObjectImpl<WzDwgR12Loader>::createObject(); }

// The stream is wrapped before the base class reads from it, so the whole load goes through the
// CRC. Without host services the check counts as wanted, and a stream that already keeps a CRC is
// not wrapped again.
void WzDwgR12Loader::startLoading(WzDbDatabase* pDb, WzDbHostAppProgressMeter* pMeter)
{
    WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr;
    if ((!pServices || pServices->wantsFullCrcCheck()) && stream() && !dynamic_cast<WzStreamWithCrc16*>(stream()))
        setStream(newCrcStream(stream()).get());
    WzDwgR12FileLoader::startLoading(pDb, pMeter);
}

// Catching everything makes sure the progress meter stops on failure too; the exception then goes
// on to the caller unchanged.
void WzDwgR12Loader::loadObjects()
{
    startProgressMeter(database(), WzString(u"Loading .dwg file..."));
    try
    {
        runLoad();
    }
    catch (...)
    {
        stopProgressMeter();
        throw;
    }
    stopProgressMeter();
}
