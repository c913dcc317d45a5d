/*
 * Loads drawings whose content lies in named sections: the 2004, 2007 and 2010 and later layouts.
 * A loader's openPaged reads the plain file header and lets its controller open the file; only
 * then can pagedSection find a section. runPagedSequence then walks a table of sections, makes
 * each one the current stream and calls the reader for it, while readPagedHeaderOnly stops after
 * the header variables. The loaders differ in their controller and in the text and record layouts
 * they override. An audit info being set means recover mode, where many failures are reported
 * instead of thrown.
 */
#include "fileio/WzDwgPagedLoaders.h"

#include <algorithm>

#include "database/audit/WzDbAuditInfo.h"
#include "database/filing/WzLittleEndian.h"
#include "database/filing/WzStreamWithCrc.h"
#include "fileio/datastorage/WzDsFileController.h"
#include "fileio/paged/WzDwgPagedLimits.h"
#include "fileio/paged/WzDwgPagedPlainHeader.h"
#include "fileio/paged/WzDwgR18FileController.h"
#include "fileio/paged/WzDwgR21FileController.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseFiledData.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/streams/WzStreamBuf.h"

WZ_DB_DEFINE_MEMBERS(WzDwgR18FileLoader, WzDwgFileLoader, WzDwgR18FileLoader)
WZ_DB_REGISTER_CREATOR(WzDwgR18FileLoader, &WzDwgR18FileLoader::pseudoConstructor)
WZ_DB_DEFINE_MEMBERS(WzDwgR24FileLoader, WzDwgR18FileLoader, WzDwgR24FileLoader)
WZ_DB_REGISTER_CREATOR(WzDwgR24FileLoader, &WzDwgR24FileLoader::pseudoConstructor)
WZ_DB_DEFINE_MEMBERS(WzDwgR21FileLoader, WzDwgFileLoader, WzDwgR21FileLoader)
WZ_DB_REGISTER_CREATOR(WzDwgR21FileLoader, &WzDwgR21FileLoader::pseudoConstructor)

namespace
{
// The named sections of the paged layouts.
constexpr char16_t kSectionAuxHeader[] = u"AcDb:AuxHeader";
constexpr char16_t kSectionHandles[] = u"AcDb:Handles";
constexpr char16_t kSectionObjects[] = u"AcDb:AcDbObjects";
constexpr char16_t kSectionClasses[] = u"AcDb:Classes";
constexpr char16_t kSectionHeader[] = u"AcDb:Header";
constexpr char16_t kSectionTemplate[] = u"AcDb:Template";
constexpr char16_t kSectionSummaryInfo[] = u"AcDb:SummaryInfo";
constexpr char16_t kSectionObjFreeSpace[] = u"AcDb:ObjFreeSpace";
constexpr char16_t kSectionDataStorage[] = u"AcDb:AcDsPrototype_1b";
constexpr char16_t kSectionVbaProject[] = u"AcDb:VBAProject";
constexpr char16_t kSectionSecurity[] = u"AcDb:Security";

// Gives 0 when the position lies past the end, where the plain unsigned difference would wrap to a
// huge count.
std::uint64_t pagedBytesLeft(WzStreamBuf* pStream)
{
    const std::uint64_t size = pStream->size(), pos = pStream->position();
    return pos < size ? size - pos : 0;
}

// Checked before the seek, so a length taken from the file cannot move the position past the end.
// Mode 1 of seek is relative to the position, mode 0 to the start.
void pagedSkip(WzStreamBuf* pStream, std::uint64_t n)
{
    if (n > pagedBytesLeft(pStream)) throw WzError(eUnexpectedEndOfFile);
    pStream->seek(std::int64_t(n), 1);
}

// Reads a counted run of little-endian 16-bit units. With dropLast the final counted unit is taken
// as a terminator and removed whatever its value.
WzString utf16Units(WzStreamBuf* pStream, std::uint64_t units, bool dropLast)
{
    // Halving the bytes left, rather than doubling the units, cannot overflow. With 7 bytes left,
    // 3 units pass and 4 throw before any text is collected.
    if (units > pagedBytesLeft(pStream) / 2) throw WzError(eUnexpectedEndOfFile);
    std::u16string text;
    for (std::uint64_t i = 0; i < units; ++i)
    {
        std::uint8_t b[2];
        pStream->readBytes(b, 2);
        // Low byte first: 0x34 0x12 gives the unit 0x1234.
        text.push_back(char16_t(b[0] | (b[1] << 8)));
    }
    if (dropLast && !text.empty()) text.pop_back();
    // Text ends at its first zero unit.
    const std::size_t zero = text.find(u'\0');
    // The cut comes after all counted units were consumed, so the stream stands behind the text
    // even when a zero lies in its middle.
    if (zero != std::u16string::npos) text.resize(zero);
    return WzString(text.c_str());
}
} // namespace

// The 16-bit count is in units and includes the terminator: a count of 3 before A, B and 0 gives
// "AB". A count of 0 has no terminator after it either.
WzString wzReadUtf16Text16(WzStreamBuf* pStream)
{
    std::uint8_t b[2];
    pStream->readBytes(b, 2);
    const std::uint16_t n = std::uint16_t(b[0] | (b[1] << 8));
    if (n == 0) return WzString();
    return utf16Units(pStream, n, true);
}

// Here the 32-bit length is in bytes, not units: 6 means three units. No unit is dropped blindly;
// a terminator inside the length is removed by the cut at the first zero.
WzString wzReadUtf16Text32(WzStreamBuf* pStream)
{
    const std::uint32_t bytes = wzReadLe32(pStream);
    if (bytes < 2) return WzString();
    return utf16Units(pStream, bytes / 2, false);
}

// --- the shared paged sequence (members of the 13-2000 loader) -----------------------

WzStreamBuf* WzDwgFileLoader::pagedSection(const WzString&) { return nullptr; }

// A missing or short section is answered with a code, not an exception. Loaders that do not
// override pagedSection get null from it and so end in the same code.
WzResult WzDwgFileLoader::vbaProjectSectionData(WzArray<std::uint8_t>& data, std::uint32_t length)
{
    WzStreamBuf* pSection = pagedSection(WzString(kSectionVbaProject));
    // The project follows a 16-byte head.
    constexpr std::uint64_t kHead = 16;
    if (!pSection) return eDwgNeedsRecovery;
    const std::uint64_t size = pSection->size();
    // The first test must come first, since size - kHead would wrap for a section shorter than the
    // head. With 100 bytes a length of 84 still fits and 85 does not.
    if (size < kHead || length > size - kHead) return eDwgNeedsRecovery;
    // Set before the return for length 0, so that old content of the caller's array does not
    // survive.
    data.setLogicalLength(length);
    if (length == 0) return eOk;
    pSection->seek(std::int64_t(kHead), 0);
    pSection->readBytes(data.asArrayPtr(), length);
    return eOk;
}

// Creates the database, opens the paged file and reads the one section the header variables need.
// There is no recover path here: a missing or empty section throws, and the new database is
// released with its pointers.
WzDbDatabasePtr WzDwgFileLoader::readPagedHeaderOnly(WzDbHostAppServices* pServices)
{
    if (!pServices) throw WzError(eInvalidInput);
    WzRxObjectPtr pNew = pServices->createDatabase(false);
    WzDbDatabasePtr pDb(dynamic_cast<WzDbDatabase*>(pNew.get()));
    if (!pDb) throw WzError(eNotApplicable);
    // Must come before openPaged, which stores the versions and the code page of the file header
    // in the loader's database if it has one.
    setDatabase(pDb.get());
    openPaged();
    WzStreamBuf* pSection = pagedSection(WzString(kSectionHeader));
    if (!pSection || pSection->size() == 0) throw WzError(eDwgNeedsRecovery);
    // Holds the section, or the CRC stream over it, for as long as loadHeader reads from it.
    WzStreamBufPtr p(pSection);
    if (pServices->wantsFullCrcCheck()) p = newCrcStream(pSection).get();
    p->seek(0, 0);
    setStream(p.get());
    // A section is a stream of its own, so the reader has to start at byte 0 instead of at an
    // address in the file.
    m_locators[kHeaderVars] = {0, 0};
    loadHeader();
    // The file's own stream becomes current again before p goes out of scope.
    setStream(m_pRawStream.get());
    return pDb;
}

// Must run while the current stream is still the file itself, as it is remembered here as the raw
// stream that the controllers open. Fills the loader, the caller's header and, when one is set,
// the database.
void WzDwgFileLoader::readPagedFileHeader(PagedFileHeader& header)
{
    m_pRawStream = stream();
    WzDwgPagedPlainHeader plain;
    readDwgPagedPlainHeader(m_pRawStream.get(), plain);
    const std::uint64_t fileSize = m_pRawStream->size();
    // Bounds the unpacked data by a multiple of the file size. The division tests for overflow
    // first: a wrapped product could give a tiny limit and refuse good files, so the limit stays
    // at the maximum instead.
    setDataLimit(fileSize > UINT64_MAX / kWzDwgMaxExpansion ? UINT64_MAX : fileSize * kWzDwgMaxExpansion);
    int code = version();
    // A version of 2004 or later already set on the loader wins; the one in the file header is
    // used only when the loader has none that fits a paged file.
    if (before(code, WzDwgVersion::R2004)) code = plain.m_version;
    setVersion(code, plain.m_maintenance);
    m_previewAddress = std::int32_t(plain.m_previewAddress);
    header.m_securityFlags = std::int32_t(plain.m_securityFlags);
    header.m_summaryInfoAddress = std::int32_t(plain.m_summaryInfoAddress);
    header.m_vbaAddress = std::int32_t(plain.m_vbaProjectAddress);
    header.m_value28 = std::int32_t(plain.m_value2C);
    if (WzDbDatabase* pDb = database())
    {
        WzDbDatabaseFiledData* pFiled = pDb->filedData();
        pFiled->m_loadedFileVersion = pFiled->m_originalFileVersion = pFiled->m_nFileVersion = code;
        pFiled->m_loadedMaintenance = pFiled->m_originalMaintenance = plain.m_maintenance;
        pFiled->m_writerVersion = plain.m_writerVersion;
        pFiled->m_writerMaintenance = plain.m_writerMaintenance;
        pFiled->m_DWGCODEPAGE = std::int16_t(plain.m_codePage);
        pFiled->m_sourceFileType = 0;
    }
}

// Flags alone do not stop a load: without a security section, or with an empty one, the drawing is
// read as usual.
void WzDwgFileLoader::checkSecurity(std::int32_t securityFlags)
{
    if (securityFlags == 0) return;
    WzStreamBuf* pSection = pagedSection(WzString(kSectionSecurity));
    if (!pSection || pSection->size() == 0) return;
    // No decryption service is entered in this system.
    WzRxDictionaryPtr pRegistry = rxSystemRegistry();
    // The registry entry only decides which error the caller sees. Both throws end the load before
    // any other section is asked for.
    if (!pRegistry || !pRegistry->getAt(WzString(u"WzCrypt"))) throw WzError(eHostAppCannotDecryptData);
    throw WzError(eDwgFileIsEncrypted);
}

// An empty section counts as missing. The pointer is null only when an audit info is set and
// bRecoverGoesOn is true, so callers passing false need no null test.
WzStreamBuf* WzDwgFileLoader::requiredSection(const char16_t* pName, bool bRecoverGoesOn)
{
    WzStreamBuf* pSection = pagedSection(WzString(pName));
    if (pSection && pSection->size() > 0) return pSection;
    WzDbAuditInfo* pAudit = auditInfo();
    if (!pAudit) throw WzError(eDwgNeedsRecovery);
    // Counted and reported before the decision to go on, so the audit shows the section even when
    // the load then fails.
    pAudit->errorsFound(1);
    pAudit->reportError(WzString(u".dwg file"),
                        WzString(u"File section \"") + WzString(pName) + WzString(u"\" has invalid data"), WzString(),
                        WzString(u"Failed"));
    if (bRecoverGoesOn) return nullptr;
    throw WzError(eRecoveryFailed);
}

// Without an audit info the step's errors pass through untouched. With one, only WzError is held
// back; other exceptions still leave. Nothing is rolled back: what the step had stored before it
// failed stays.
template <class Step>
void WzDwgFileLoader::sectionStep(const char16_t* pName, Step&& step)
{
    WzDbAuditInfo* pAudit = auditInfo();
    if (!pAudit)
    {
        step();
        return;
    }
    try
    {
        step();
    }
    catch (const WzError&)
    {
        pAudit->errorsFound(1);
        pAudit->reportError(WzString(u".dwg file"),
                            WzString(u"File section \"") + WzString(pName) + WzString(u"\" has invalid data"),
                            WzString(), WzString(u"Removed"));
    }
}

// Runs after openPaged. Every row of the table that fits the layout and version gets its section
// looked up, rewound, made current and read; a missing section ends the load, is reported or is
// skipped, as its row says.
void WzDwgFileLoader::runPagedSequence(const PagedFileHeader& header, bool bIs2007)
{
    checkSecurity(header.m_securityFlags);
    // Own reference to the file's stream, used for the preview row and to restore the current
    // stream at the end.
    WzStreamBufPtr pRaw = m_pRawStream;
    WzDbHostAppServices* pServices = database() ? database()->appServices() : nullptr;
    // Without a database there is no host to ask, and the check is then on.
    const bool hostCrc = !pServices || pServices->wantsFullCrcCheck();

    // What the rows' readers share while the sequence runs.
    struct Run
    {
        WzDwgFileLoader& loader;
        // Filled by the handles row and read by the objects row, so those two rows must keep their
        // order.
        WzStreamBufPtr pHandles;
    };
    using Reader = void (*)(Run& run, WzStreamBuf* pSection);
    // The layouts a row applies to.
    enum : std::uint8_t
    {
        // Bits, so one row can name both layouts. The loaders of 2010 and later inherit
        // loadDrawing from the 2004 one and run under k2004.
        k2004 = 1,  // 2004 and 2010 to 2018
        k2007 = 2,
        kBoth = k2004 | k2007,
    };
    struct SectionRow
    {
        const char16_t* pName;  // null: the file's own stream
        std::uint8_t layouts;
        bool required;          // missing: 169, or in recover mode an audit entry and 170
        // Only looked at for required rows. Classes carry k2004: in recover mode a 2004 file
        // without them goes on, while a 2007 file fails with eRecoveryFailed.
        std::uint8_t recoveryGoesOn;  // layouts where a recover run goes on without it
        WzDwgVersion since;     // read from this release on
        // False also where the reader does its own reporting, as the objects row does for the map.
        bool stepped;           // a WzError in recover mode is reported and the load goes on
        // A plain function pointer, which lambdas without captures convert to. This keeps the
        // table constexpr, and it is why shared state travels in Run.
        Reader read;
    };
    // The sections in the order they are read. The object map's addresses
    // are positions in the objects section, checked against its size while
    // the map is read: both are found before the map is read, and no record
    // is read yet.
    static constexpr WzDwgVersion kAny = WzDwgVersion::R12;
    // The order matters beyond the object map: classes are read before the header variables, and a
    // new row has to come after everything its reader relies on.
    static constexpr SectionRow kRows[] = {
        {kSectionAuxHeader, k2004, false, 0, kAny, true, [](Run& r, WzStreamBuf*) { r.loader.readAuxHeader(); }},
        {kSectionHandles, kBoth, true, 0, kAny, false, [](Run& r, WzStreamBuf* p) { r.pHandles = p; }},
        {kSectionObjects, kBoth, true, 0, kAny, false,
         [](Run& r, WzStreamBuf* p)
         {
             // p may be the CRC stream over the section rather than the section itself; object
             // records are then read through it as well.
             WzDwgFileLoader& l = r.loader;
             l.setObjectsStream(p, p->size());
             // The loop has just made the objects section current, but the map lies in the handles
             // section.
             l.setStream(r.pHandles.get());
             // The locator's size has 32 bits, so a larger section is clamped to 0xFFFFFFFF
             // instead of being cut to its low bits.
             l.m_locators[kObjectMap] = {0, std::uint32_t(std::min<std::uint64_t>(r.pHandles->size(), 0xFFFFFFFFu))};
             // Stepped here, under the name of the handles section, so that a broken map is not
             // reported as a fault of the objects section.
             l.sectionStep(kSectionHandles, [&] { l.loadObjectMap(); });
         }},
        {kSectionClasses, kBoth, true, k2004, kAny, true,
         [](Run& r, WzStreamBuf*)
         {
             r.loader.m_locators[kClasses] = {0, 0};
             r.loader.loadClasses();
         }},
        {kSectionHeader, kBoth, true, 0, kAny, true,
         [](Run& r, WzStreamBuf*)
         {
             r.loader.m_locators[kHeaderVars] = {0, 0};
             r.loader.loadHeader();
         }},
        {kSectionTemplate, kBoth, false, 0, kAny, true,
         [](Run& r, WzStreamBuf* p)
         {
             // Only the value 1 acts; anything else leaves the database's MEASUREMENT as it is.
             const int value = readDwgTemplateMeasurementAt(p, 0, p->size());
             if (value == 1 && r.loader.database()) r.loader.database()->setMEASUREMENT(1);
         }},
        {nullptr, kBoth, false, 0, kAny, false, [](Run& r, WzStreamBuf*) { r.loader.readPreview(); }},
        {kSectionSummaryInfo, kBoth, false, 0, kAny, true, [](Run& r, WzStreamBuf*) { r.loader.readSummaryInfo(); }},
        {kSectionObjFreeSpace, k2004, false, 0, kAny, false, [](Run& r, WzStreamBuf*) { r.loader.loadObjFreeSpace(); }},
        {kSectionDataStorage, k2004, false, 0, WzDwgVersion::AC1027, false,
         [](Run& r, WzStreamBuf* p) { WzDs::readDataStorageSection(r.loader.database(), r.loader.auditInfo(), p); }},
    };

    // Selects the rows: the auxiliary header, the free space and the data storage sections are not
    // read for 2007.
    const std::uint8_t layout = bIs2007 ? k2007 : k2004;
    // 2004 and later: no CRC streams in recover mode; 2007 whenever the host asks.
    const bool crc = bIs2007 ? hostCrc : (hostCrc && !auditInfo());
    Run run{*this, nullptr};
    for (const SectionRow& row : kRows)
    {
        // version() is the code settled in readPagedFileHeader. The data storage row, for one, is
        // passed over in a 2004 or 2010 file.
        if (!(row.layouts & layout) || before(version(), row.since)) continue;
        // Keeps the section or its CRC stream alive for this pass; a reader that needs it longer
        // must take its own reference, as the handles row does.
        WzStreamBufPtr pSection;
        if (!row.pName)
            pSection = pRaw;
        else if (row.required)
        {
            // Null comes back only in recover mode for a row that allows it; the problem is
            // already in the audit, so the row is just skipped.
            WzStreamBuf* p = requiredSection(row.pName, (row.recoveryGoesOn & layout) != 0);
            if (!p) continue;
            pSection = p;
            // Required sections are read through CRC streams when asked.
            if (crc) pSection = newCrcStream(p).get();
        }
        else
        {
            // Optional sections that are missing or empty are skipped without a report, in recover
            // mode too.
            WzStreamBuf* p = pagedSection(WzString(row.pName));
            if (!p || p->size() == 0) continue;
            pSection = p;
        }
        // A section may have been read before and stand anywhere. The file's own stream is not
        // rewound.
        if (row.pName) pSection->seek(0, 0);
        // The readers take their input from the loader's current stream, so it has to be set
        // before the row's reader runs.
        setStream(pSection.get());
        if (row.stepped)
            sectionStep(row.pName, [&] { row.read(run, pSection.get()); });
        else
            row.read(run, pSection.get());
    }
    // The last section stream may be gone after the loop; later calls get the file's stream.
    setStream(pRaw.get());
}

// --- 2004 --------------------------------------------------------------------------

WzRxObjectPtr WzDwgR18FileLoader::pseudoConstructor()
{
    return WzRxObjectImpl<WzDwgR18FileLoader>::createObject();
}

WzDwgR18FileLoader::WzDwgR18FileLoader() : m_pController(std::make_unique<WzDwgR18FileController>()) {}
// Defined here, where the controller type is complete, as the unique_ptr needs it to delete the
// controller.
WzDwgR18FileLoader::~WzDwgR18FileLoader() = default;

// Hands out a bare pointer; callers that keep the stream put it into a smart pointer of their own.
WzStreamBuf* WzDwgR18FileLoader::pagedSection(const WzString& name)
{
    return m_pController->section(name).get();
}

void WzDwgR18FileLoader::openPaged()
{
    // Comes first because it sets m_pRawStream, which the controller opens on the next line.
    readPagedFileHeader(m_fileHeader);
    m_pController->open(m_pRawStream.get());
}

void WzDwgR18FileLoader::loadDrawing()
{
    openPaged();
    runPagedSequence(m_fileHeader, false);
}

WzDbDatabasePtr WzDwgR18FileLoader::readHeaderOnly(WzDbHostAppServices* pServices)
{
    return readPagedHeaderOnly(pServices);
}

// Reads past the record and keeps nothing; only the stream position changes. The order of the
// calls is the layout: a text, a 32-bit value, then three texts.
void WzDwgR18FileLoader::loadAppInfo()
{
    readText16();
    wzReadLe32(stream());
    readText16();
    readText16();
    readText16();
}

// Three 32-bit values are passed over here, against four in the 2010 layout.
void WzDwgR18FileLoader::loadRevHistory()
{
    WzStreamBuf* p = stream();
    for (int i = 0; i < 3; ++i) wzReadLe32(p);
}

// --- 2010 to 2018 --------------------------------------------------------------------

WzRxObjectPtr WzDwgR24FileLoader::pseudoConstructor()
{
    return WzRxObjectImpl<WzDwgR24FileLoader>::createObject();
}

// From here on text is stored as UTF-16 with a count in front, so both readers are replaced; the
// record readers below depend on that.
WzString WzDwgR24FileLoader::readText16() { return wzReadUtf16Text16(stream()); }
WzString WzDwgR24FileLoader::readText32() { return wzReadUtf16Text32(stream()); }

void WzDwgR24FileLoader::loadObjFreeSpace()
{
    WzStreamBuf* p = stream();
    // Read in a statement of its own: inside one expression the order of the two reads would not
    // be fixed. Low word 1 and high word 1 give 4294967297.
    const std::uint64_t lo = wzReadLe32(p);
    m_freeSpace = std::int64_t(lo | (std::uint64_t(wzReadLe32(p)) << 32));
    pagedSkip(p, 8 + 8);  // a value and a date, read past
    // A one-byte count of 16-byte entries follows: 4 skips 64 bytes, and 255 at most 4080.
    const std::uint8_t n = p->readByte();
    pagedSkip(p, std::uint64_t(n) * 16);
}

// Unlike the 2004 layout, this one starts with a 32-bit value and has 16 bytes after each of the
// first three texts, which are skipped.
void WzDwgR24FileLoader::loadAppInfo()
{
    WzStreamBuf* p = stream();
    wzReadLe32(p);
    readText16();
    wzReadLe32(p);
    pagedSkip(p, 16);
    readText16();
    pagedSkip(p, 16);
    readText16();
    pagedSkip(p, 16);
    readText16();
}

// Walks the list without storing it, leaving the stream behind the last entry.
void WzDwgR24FileLoader::loadRecordList()
{
    WzStreamBuf* p = stream();
    pagedSkip(p, 32);
    wzReadLe32(p);
    readText16();
    const std::uint32_t count = wzReadLe32(p);
    // The count needs no check of its own: each pass takes at least 16 bytes through pagedSkip, so
    // a count too large for the section ends in eUnexpectedEndOfFile.
    for (std::uint32_t i = 0; i < count; ++i)
    {
        pagedSkip(p, 16);
        readText16();
    }
}

void WzDwgR24FileLoader::loadRevHistory()
{
    WzStreamBuf* p = stream();
    for (int i = 0; i < 4; ++i) wzReadLe32(p);
}

// --- 2007 --------------------------------------------------------------------------

WzRxObjectPtr WzDwgR21FileLoader::pseudoConstructor()
{
    return WzRxObjectImpl<WzDwgR21FileLoader>::createObject();
}

WzDwgR21FileLoader::WzDwgR21FileLoader() : m_pController(std::make_unique<WzDwgR21FileController>()) {}
WzDwgR21FileLoader::~WzDwgR21FileLoader() = default;

WzStreamBuf* WzDwgR21FileLoader::pagedSection(const WzString& name)
{
    return m_pController->section(name).get();
}

// The same two steps as in the 2004 loader, in the same order, but with the controller for the
// 2007 page layout.
void WzDwgR21FileLoader::openPaged()
{
    readPagedFileHeader(m_fileHeader);
    m_pController->open(m_pRawStream.get());
}

void WzDwgR21FileLoader::loadDrawing()
{
    openPaged();
    // The flag picks the 2007 rows and also keeps CRC streams on in recover mode when the host
    // asks for them.
    runPagedSequence(m_fileHeader, true);
}

WzDbDatabasePtr WzDwgR21FileLoader::readHeaderOnly(WzDbHostAppServices* pServices)
{
    return readPagedHeaderOnly(pServices);
}

// 2007 text has the same counted UTF-16 form as 2010 text; this class does not derive from that
// loader, so it needs its own overrides.
WzString WzDwgR21FileLoader::readText16() { return wzReadUtf16Text16(stream()); }
WzString WzDwgR21FileLoader::readText32() { return wzReadUtf16Text32(stream()); }
