// The DXF loader's whole load: the sections in the file's order (CLASSES,
// TABLES, BLOCKS, ENTITIES, OBJECTS, THUMBNAILIMAGE), each object record made
// by the class its name maps to and read by that object, and the preview
// image found from the end of the file without loading.

#include <algorithm>
#include <climits>
#include <cstring>
#include <string_view>
#include <vector>

#include "database/audit/WzDbAuditInfo.h"
#include "database/entities/WzDbEntity.h"
#include "database/filing/WzDbProxyData.h"
#include "database/filing/WzProxyClass.h"
#include "database/filing/datastorage/WzDsObjects.h"
#include "database/filing/dxf/WzDbDxfFileFilers.h"
#include "fileio/dxf/WzDbDxfLoader.h"
#include "database/objectmodel/WzDbObjectLoading.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseFiledData.h"
#include "database/registry/WzDbDatabaseLoading.h"
#include "database/registry/WzRxEvent.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTableLoading.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/streams/WzStreamBuf.h"
#include "runtime/objects/WzCachedCast.h"

namespace
{
// Groups and records out of place reported one by one, at most; the rest are
// only counted (a file of nothing else gives no flood of reports).
constexpr std::uint32_t kDxfMaxSkipReports = 100;
// Symbol table record flag: dependent on an external reference.
constexpr std::int16_t kDxfXrefDependentFlag = 16;
// Records read inside the record being read, at most: a vertex or an
// attribute inside its owner is two deep.
constexpr std::size_t kDxfMaxNestedRecords = 16;

// A name in upper case (DXF names are ASCII; other characters stay), into a
// buffer the caller keeps.
void dxfUpperInto(std::u16string_view name, std::u16string& key)
{
    // Assigning into the caller's buffer lets it reuse its storage, which matters because
    // readNextObject looks up a class for each record. The subtraction folds ASCII letters alone:
    // u'a' (97) becomes u'A' (65), and a character outside a to z stays as it is.
    key.assign(name);
    for (char16_t& c : key)
        if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
}

// Makes a string of its own, for the keys written to the class map and for the table names.
// Lookups by record name use dxfUpperInto with a kept buffer instead.
std::u16string dxfUpperKey(const WzString& name)
{
    std::u16string key;
    dxfUpperInto(std::u16string_view(name.chars(), std::size_t(name.getLength())), key);
    return key;
}

// Equal to an upper-case ASCII word without regard to case.
bool isDxfWord(std::u16string_view text, std::u16string_view upper)
{
    // Only text is folded, so the second argument must already be upper case: "Section" equals
    // u"SECTION". Comparing lengths first keeps text[i] in range below and rules out prefixes, so
    // "SECT" is no match for "SECTION".
    if (text.size() != upper.size()) return false;
    for (std::size_t i = 0; i < upper.size(); ++i)
    {
        char16_t c = text[i];
        if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
        if (c != upper[i]) return false;
    }
    return true;
}

bool isDxfWord(const WzString& text, std::u16string_view upper)
{
    return isDxfWord(std::u16string_view(text.chars(), std::size_t(text.getLength())), upper);
}

// A handle as the file writes it (upper-case hexadecimal, "0" for none).
WzString dxfHandleText(const WzDbObjectId& id)
{
    // The handle is asked for only when the id is not null; a null id goes in as 0, so a report
    // can print an owner or record id without testing it first.
    return handleToHexText(id.isNull() ? 0 : id.handleRef().value());
}

// Null on either side answers false, so callers can pass the result of a read that gave nothing,
// or a class row without a class.
bool dxfIsKind(const WzRxObject* pObject, const WzRxClass* pClass)
{
    return pObject && pClass && pObject->dynamicClass()->isDerivedFrom(pClass);
}

WzDbHostAppServices* dxfServicesOf(WzDbDatabase* pDb) { return pDb ? pDb->appServices() : nullptr; }

void dxfWarn(WzDbDatabase* pDb, const WzString& text)
{
    // Without a database or host services the text is dropped, so callers warn without testing for
    // either.
    if (WzDbHostAppServices* pServices = dxfServicesOf(pDb)) pServices->warning(text);
}

WzDbObjectPtr newObjectOfRow(WzDbClass::Id row)
{
    // For objects whose class the place in the file fixes: tables, block table records, block
    // begins and ends. A row without class, or a made object that is no WzDbObject, ends in
    // eNotInitializedYet, so callers need not test for null. The new object has no id yet; the
    // caller binds it to a stub or adds it to its container.
    WzRxClass* pClass = wzDbClassDesc(row);
    const WzRxObjectPtr pMade = pClass ? pClass->createObject() : WzRxObjectPtr();
    WzRxObject* pObject = pMade ? pMade->queryProtocol(WzDbObject::desc()) : nullptr;
    if (!pObject) throw WzError(eNotInitializedYet);
    return WzDbObjectPtr(static_cast<WzDbObject*>(pObject), kWzAttach);
}

// The DXF-input event scope: begun, then completed or aborted.
class DxfInputEvents
{
public:
    // A set m_pEvents means that no end event has gone out yet. loadObjects makes this object
    // after checking its preconditions, so a call refused there does not announce a start.
    explicit DxfInputEvents(WzDbDatabase* pDb) : m_pDb(pDb), m_pEvents(rxEventServiceImpl())
    {
        if (m_pEvents) m_pEvents->fireDxfInStarting(m_pDb);
    }
    void completed()
    {
        // The event goes out before the pointer is released: if firing it throws, the pointer is
        // still set and the destructor announces an abort. After the release the destructor stays
        // silent.
        if (m_pEvents) m_pEvents->fireDxfInCompleted(m_pDb);
        m_pEvents.release();
    }
    ~DxfInputEvents()
    {
        // Reached with the pointer still set when an exception leaves loadObjects. An exception
        // escaping from here during that unwinding would end the program, so whatever the event
        // call throws is swallowed.
        if (!m_pEvents) return;
        try
        {
            m_pEvents->fireDxfInAborted(m_pDb);
        }
        catch (...)
        {
        }
    }
    // A copy would hold the event service too and announce a second abort for the same load.
    DxfInputEvents(const DxfInputEvents&) = delete;
    DxfInputEvents& operator=(const DxfInputEvents&) = delete;

private:
    WzDbDatabase* m_pDb;
    WzSmartPtr<WzRxEventImpl> m_pEvents;
};

// Tables by their name in the file: the database's member and class row.
struct DxfTableKind
{
    // Upper case, because readTables upper-cases the name from the file and then compares exactly.
    std::u16string_view name;
    // A pointer to member lets one piece of code test, read and set the table id that goes with
    // the name, as pFiled->*(pKind->member).
    WzDbObjectId WzDbDatabaseFiledData::*member;
    // The class a missing table is made from, and against which an object already bound to the
    // table's handle is checked.
    WzDbClass::Id row;
};
// The order has no meaning; names are searched one after another. A table of a name that is not
// here is reported by readTables and passed over up to its ENDTAB.
const DxfTableKind kDxfTableKinds[] = {
    {u"VPORT", &WzDbDatabaseFiledData::m_viewportTableId, WzDbClass::AcDbViewportTable},
    {u"LTYPE", &WzDbDatabaseFiledData::m_linetypeTableId, WzDbClass::AcDbLinetypeTable},
    {u"LAYER", &WzDbDatabaseFiledData::m_layerTableId, WzDbClass::AcDbLayerTable},
    {u"STYLE", &WzDbDatabaseFiledData::m_textStyleTableId, WzDbClass::AcDbTextStyleTable},
    {u"VIEW", &WzDbDatabaseFiledData::m_viewTableId, WzDbClass::AcDbViewTable},
    {u"UCS", &WzDbDatabaseFiledData::m_ucsTableId, WzDbClass::AcDbUCSTable},
    {u"APPID", &WzDbDatabaseFiledData::m_regAppTableId, WzDbClass::AcDbRegAppTable},
    {u"DIMSTYLE", &WzDbDatabaseFiledData::m_dimStyleTableId, WzDbClass::AcDbDimStyleTable},
    {u"BLOCK_RECORD", &WzDbDatabaseFiledData::m_blockTableId, WzDbClass::AcDbBlockTable},
};

// Stray entity groups that may stand between records of ENTITIES.
bool isStrayEntityCode(int code)
{
    // readEntities passes these over without a count or report. Another code between records goes
    // through skipStrayGroup, which counts it and, up to the limit, reports it.
    switch (code)
    {
    case 5: case 6: case 8: case 38: case 39: case 48: case 60: case 62: case 67:
    case 284: case 347: case 348: case 370: case 390: case 410: case 420: case 430:
        return true;
    default:
        return false;
    }
}

// Whether an error leaves the filer without the groups that follow: the file
// ends, a code line is no number, a value is longer than any. Anything else a
// reader throws concerns its one record, and the next record is found.
bool dxfGroupsLost(const WzError& e)
{
    // eInvalidGroupCode has two uses, told apart by the place the error carries. With a place it
    // means a code line that could not be read, after which no group can be trusted to follow.
    // Without one, as readNextObject throws it when the next code is not 0, it concerns the record
    // alone.
    return e.code() == eUnexpectedEndOfFile || e.code() == eStringTooLong ||
           (e.code() == eInvalidGroupCode && dxfErrorPlace(e) >= 0);
}

// The PNG signature: a preview that begins with it is PNG data.
constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
} // namespace

// --- class map --------------------------------------------------------------------------

void WzDbDxfLoader::buildClassMap()
{
    // The dictionary's classes go in first and the special names after them, so that the latter
    // replace what the dictionary gave. Keys have to be upper case, the literals below included,
    // since classForDxfName upper-cases the name before it searches. The map holds plain pointers
    // and keeps no class alive.
    m_classMap.clear();
    if (WzRxDictionaryPtr pClasses = rxClassDictionary())
    {
        m_classMap.reserve(std::size_t(pClasses->numEntries()) + 16);
        for (WzRxDictionaryIteratorPtr it = pClasses->newIterator(kDictBySlot); it && !it->done(); it->next())
        {
            // Entries of the dictionary that are not classes are passed over.
            auto* pClass = dynamic_cast<WzRxClass*>(it->object().get());
            if (!pClass) continue;
            const WzString dxfName = pClass->dxfClassName();
            // A class without a DXF name cannot be met in a file and gets no entry. When two
            // classes share a name, the one visited later stays.
            if (!dxfName.isEmpty()) m_classMap[dxfUpperKey(dxfName)] = pClass;
        }
    }
    // The records whose name covers several classes are read by the
    // dispatchers; while those are not built, by the most common class.
    auto bind = [this](const char16_t* name, WzDbClass::Id dispatcher, WzDbClass::Id fallback) {
        // While the dispatcher's row is a placeholder the fallback takes the name, so a DIMENSION
        // record is then made as a rotated dimension. When the chosen row has no class, the entry
        // from the dictionary is left as it was.
        const WzDbClass::Id row = wzDbClassIsPlaceholder(dispatcher) ? fallback : dispatcher;
        if (WzRxClass* pClass = wzDbClassDesc(row)) m_classMap[name] = pClass;
    };
    bind(u"DIMENSION", WzDbClass::WzDbDxfDimension, WzDbClass::AcDbRotatedDimension);
    bind(u"INSERT", WzDbClass::WzDbDxfInsert, WzDbClass::AcDbBlockReference);
    bind(u"VERTEX", WzDbClass::WzDbDxfVertex, WzDbClass::AcDb2dVertex);
    bind(u"POLYLINE", WzDbClass::WzDbDxfPolyline, WzDbClass::AcDb2dPolyline);
    // A further name for the line class, beside the DXF name that class has itself.
    if (WzRxClass* pLine = wzDbClassDesc(WzDbClass::AcDbLine)) m_classMap[u"3DLINE"] = pLine;
}

WzRxClass* WzDbDxfLoader::classForDxfName(const WzString& name) const
{
    return classForDxfName(std::u16string_view(name.chars(), std::size_t(name.getLength())));
}

bool WzDbDxfLoader::dxfRecordIsA(const WzString& name, const WzRxClass* pBase) const
{
    // An unknown name and a null base both answer false, so a caller cannot tell an unknown record
    // from one of another kind by this method.
    const WzRxClass* pClass = classForDxfName(name);
    return pClass && pBase && pClass->isDerivedFrom(pBase);
}

WzRxClass* WzDbDxfLoader::classForDxfName(std::u16string_view name) const
{
    // Though const, the lookup writes the shared m_classKey, so two threads must not look up names
    // in one loader at the same time. Null means no class for the name; readNextObject then counts
    // the record as failed and passes over it.
    dxfUpperInto(name, m_classKey);
    const auto it = m_classMap.find(m_classKey);
    return it == m_classMap.end() ? nullptr : it->second;
}

void WzDbDxfLoader::setDxfClass(const WzString& name, WzRxClass* pClass)
{
    // The map takes no reference, so whoever enters a class must keep it alive while the loader
    // uses it; readClasses does so through m_fileClasses. Removing a name that has no entry
    // changes nothing.
    if (pClass)
        m_classMap[dxfUpperKey(name)] = pClass;
    else
        m_classMap.erase(dxfUpperKey(name));
}

// --- the load ---------------------------------------------------------------------------

void WzDbDxfLoader::loadObjects()
{
    WzDbDatabase* pDb = database();
    WzDbCommonDxfFilerImpl* f = m_pFiler;
    // Checked before the event scope and the progress meter begin, so a refused call has nothing
    // to undo.
    if (!pDb || !f || !stream()) throw WzError(eNotApplicable);
    WzDbDatabaseFiledData* pFiled = pDb->filedData();
    // From here on, an exception that leaves this method announces an aborted input; only the call
    // to completed at the end prevents that.
    DxfInputEvents events(pDb);

    startProgressMeter(pDb, WzString(messageText(eLoadingDxfFile)));
    if (WzDbHostAppProgressMeter* pMeter = progressMeter()) pMeter->setLimit(100);
    m_progressCount = 0;
    // One step is a hundredth of the stream: 250,000 bytes give 2,500. The minimum of 1 serves
    // streams under 100 bytes, where the quotient is 0 and advanceProgress would divide by it.
    m_progressStep = std::max<std::int64_t>(1, std::int64_t(stream()->size() / 100));
    // Asked before createDefaultObjects can run below, so it tells whether the database came in
    // with a block table. Such a database keeps its header values, file version and code page; the
    // file's records are merely added to it.
    m_bExisting = !pDb->blockTableId().isNull();
    m_bDefaultsDone = false;
    // readThumbnailSection sets either the PNG or the BMP data and leaves the other as it was, so
    // an image from earlier would stay beside the new one without this.
    if (!m_bExisting) pDb->filedData()->m_thumbnail.clear();

    // Position and line number are kept apart by the filer, so going back takes both: a seek alone
    // would leave later messages naming wrong lines.
    const std::int64_t start = f->tell();
    const int startLine = f->lineNumber();
    HeaderStart header;
    try
    {
        // The version and the handle seed are needed before the real reading starts, because they
        // decide how record handles are found and which default objects are made. This scan
        // fetches them ahead and changes no variable of the database here.
        header = prescanHeader();
    }
    catch (const WzError& e)
    {
        // The meter is stopped by hand on this way out; the warning and the error then both name
        // the place of the failing group.
        stopProgressMeter();
        dxfWarn(pDb, formatMessageArgs(eDxfHeaderError, int(f->groupPlace())));
        throw dxfLocatedError(e, f->groupPlace(), eDxfHeaderError);
    }
    // Back to the start, so that readSections later meets the sections from the first on, whatever
    // the scan has passed.
    f->seek(start, 0);
    f->setLineNumber(startLine);
    if (header.version == WzDwgVersion::Unknown)
    {
        // A $ACADVER that names no version: the header fails at its value.
        stopProgressMeter();
        // A negative place means the scan noted no $ACADVER value, so the error goes out without a
        // location.
        if (header.versionPlace < 0) throw WzError(eInvalidFileVersion);
        dxfWarn(pDb, formatMessageArgs(eDxfHeaderError, int(header.versionPlace)));
        throw dxfLocatedError(WzError(eInvalidFileVersion), header.versionPlace, eDxfHeaderError);
    }
    // Must come before the first record is read: readRecordHandle and ensureSpaceRecords choose
    // their way by version().
    setVersion(header.version, 0);
    // The older form needs both a version before R13 and a new database. An R12 file read into a
    // database that has its tables already is handled as the newer form wherever this flag is
    // asked, though version() still says R12.
    m_bOlderForm = before(header.version, WzDwgVersion::R13) && !m_bExisting;

    if (!m_bExisting)
    {
        // Remembered because reading the header may replace the code page; see the test after it.
        const std::int32_t keptCodePage = pFiled->m_DWGCODEPAGE;
        pFiled->m_nFileVersion = pFiled->m_originalFileVersion = header.version;
        pFiled->m_originalMaintenance = 0;
        pFiled->m_sourceFileType = 1;
        pDb->setLoadedFileVersion(header.version, 0);
        // A seed that leaves too few handles after it cannot serve.
        if (header.handleSeed && header.handleSeed < kDxfFirstReservedHandle) pFiled->m_HANDSEED = header.handleSeed;
        // Before R13 the default objects are made first, so the header variables and the TABLES
        // section find them there. readTables then reads a file's table into the one that exists
        // instead of making another.
        if (before(header.version, WzDwgVersion::R13)) pDb->createDefaultObjects(0);
        if (header.found)
        {
            // The scan noted where the header's groups begin; the second, real reading starts
            // there with the matching line number.
            f->seek(header.position, 0);
            f->setLineNumber(header.line);
            // The error already carries its message and place, so it is passed on unchanged after
            // the meter is stopped and the host warned.
            try
            {
                readHeaderVariables();
            }
            catch (const WzError&)
            {
                stopProgressMeter();
                dxfWarn(pDb, formatMessageArgs(eDxfHeaderError, int(f->groupPlace())));
                throw;
            }
        }
        // A code page of 0 or 1 after the header is not kept: the value from before the read comes
        // back.
        if (pFiled->m_DWGCODEPAGE == 0 || pFiled->m_DWGCODEPAGE == 1) pFiled->m_DWGCODEPAGE = keptCodePage;
    }

    try
    {
        // The filer was last left somewhere in or after the header, or at the start if there was
        // none; the search goes on from there to the next section.
        readSections(!m_bOlderForm);
    }
    catch (const WzError& e)
    {
        // A read broken off inside a table can leave an id here, and later reports would name that
        // record.
        m_currentObjectId = WzDbObjectId();
        WzDbAuditInfo* pAudit = auditInfo();
        // Only a file that ends early, and only in recover mode, is forgiven: what was read stays,
        // and the steps below complete it. Another error, or a load without audit, ends here.
        if (!(pAudit && e.code() == eUnexpectedEndOfFile))
        {
            stopProgressMeter();
            // The place the error brings is closer to the cause than where the filer stands now,
            // so it is preferred. An error that has one is passed on as it is; one without is
            // wrapped together with the filer's place.
            const std::int64_t place = dxfErrorPlace(e) >= 0 ? dxfErrorPlace(e) : f->groupPlace();
            dxfWarn(pDb, formatMessageArgs(eDxfSyntaxError, int(place)));
            if (dxfErrorPlace(e) >= 0) throw;
            throw dxfLocatedError(e, place, eDxfSyntaxError);
        }
        // The short file counts as one error found and one fixed, since the load goes on with what
        // it has.
        pAudit->errorsFound(1);
        pAudit->reportError(WzString(u".dwg file"), WzString(u"File too short"), WzString(), WzString());
        pAudit->errorsFixed(1);
    }
    m_currentObjectId = WzDbObjectId();
    // Does nothing when a section has already brought this about; it serves older files in which
    // none of those sections was met.
    if (m_bOlderForm) completeDefaultObjects();

    if (!m_bExisting)
    {
        // A file cut short (or holding no more than its header) has no
        // spaces: every drawing has them, and its layouts are bound to them.
        ensureSpaceRecords(true);
        // The order matters: the held header values name table records, so the default tables and
        // dictionaries must be complete before those names are looked up.
        WzDbDatabaseLoading::checkDefaultTables(pDb, auditInfo(), true);
        WzDbDatabaseLoading::checkDefaultDictionaries(pDb, auditInfo(), true);
        applyHeldHeaderValues();
    }
    // The queued resolvers run when the sections are read and, for a new database, the defaults
    // are in place, so a reference to a record later in the file can be settled.
    runResolvers();
    bindXrefDependents();
    stopProgressMeter();
    // Kept last, so that a failure in one of the steps above is still announced as an aborted
    // input.
    events.completed();
}

void WzDbDxfLoader::completeDefaultObjects()
{
    // readSections asks for this at several points, since an older file may lack TABLES. The flag
    // lets the first call do the work and turns later ones into nothing; loadObjects clears it for
    // a new load.
    if (m_bDefaultsDone) return;
    m_bDefaultsDone = true;
    WzDbDatabaseLoading::checkDefaultTables(database(), auditInfo(), true);
}

void WzDbDxfLoader::advanceProgress()
{
    WzDbHostAppProgressMeter* pMeter = progressMeter();
    // Ticks are worked out from the position, so one long record can give several. With a step of
    // 2,500, position 10,000 gives 4 and the count goes from 0 to 4. The count stops at 100, and
    // it advances without a meter too.
    const std::int64_t position = m_pFiler->tell();
    while (position / m_progressStep > m_progressCount && m_progressCount < 100)
    {
        if (pMeter) pMeter->meterProgress();
        ++m_progressCount;
    }
}

bool WzDbDxfLoader::findNextSection(WzString& name)
{
    WzDbCommonDxfFilerImpl* f = m_pFiler;
    for (;;)
    {
        // Groups of a section the loader does not know, and records left after a section, are
        // passed over here: the next code skips the value before it. That makes this search the
        // way unknown sections are skipped.
        if (f->nextGroupCode() != 0) continue;
        const WzString text = f->readStringValue();
        if (isDxfWord(text, u"EOF")) return false;
        if (!isDxfWord(text, u"SECTION")) continue;
        // A SECTION must be followed at once by its name in group 2. Without it the sections
        // cannot be told apart, so the read ends instead of guessing.
        if (f->nextGroupCode() != 2) throw WzError(eBadDxfSequence);
        name = f->readStringValue();
        return true;
    }
}

void WzDbDxfLoader::readSections(bool newerForm)
{
    WzString name;
    while (findNextSection(name))
    {
        // A view into name's characters, valid until the next findNextSection assigns name again.
        const std::u16string_view n(name.chars(), std::size_t(name.getLength()));
        // Sections that carry classes, tables or objects advance the meter when done; the preview,
        // the data storage and unknown sections do not.
        bool counted = true;
        if (n == u"CLASSES")
            readClasses();
        else if (n == u"TABLES")
        {
            // In the older form the default tables are completed right after the file's own,
            // before blocks and entities look for layers, linetypes and other records in them.
            readTables();
            if (!newerForm) completeDefaultObjects();
        }
        else if (n == u"BLOCKS")
        {
            // Repeated before each section that needs the tables, for older files whose TABLES
            // section is missing or comes later; after TABLES the call does nothing.
            if (!newerForm) completeDefaultObjects();
            readBlocks();
        }
        else if (n == u"ENTITIES")
        {
            if (!newerForm) completeDefaultObjects();
            readEntities();
        }
        else if (n == u"OBJECTS")
        {
            if (!newerForm) completeDefaultObjects();
            readObjectsSection();
        }
        else if (n == u"THUMBNAILIMAGE")
        {
            // The image goes straight into the database's thumbnail, also when the database
            // existed before the load.
            readThumbnailSection(database()->filedData()->m_thumbnail);
            counted = false;
        }
        else if (n == u"ACDSDATA" && newerForm)
        {
            readDataStorage();
            counted = false;
        }
        else
            counted = false;  // its groups are passed over by the search
        if (counted) advanceProgress();
    }
}

const std::u16string& WzDbDxfLoader::recordStart()
{
    // Groups that are not code 0 are counted on the way, so the method returns at a record's name
    // or leaves by an exception of the filer. The result refers to m_recordWord, which the next
    // call overwrites: a caller that keeps the word across records, as readBlocks does, copies it.
    for (int code = m_pFiler->nextGroupCode(); code != 0; code = m_pFiler->nextGroupCode()) skipStrayGroup(code);
    dxfUpperInto(m_pFiler->readTextUnits(), m_recordWord);
    return m_recordWord;
}

void WzDbDxfLoader::skipStrayGroup(int code)
{
    // The count goes up in any case; only the report is limited. Groups and records share the
    // limit of 100: with 60 groups skipped and 40 records failed, the next stray group makes 101
    // and is counted in silence.
    const std::uint32_t skipped = ++m_counts.m_skippedGroups;
    if (skipped + m_counts.m_failed > kDxfMaxSkipReports) return;
    const std::int64_t place = m_pFiler->groupPlace();
    WzString value;
    // Places are 64 bits wide and the format takes an int, so an offset beyond INT_MAX is shown as
    // INT_MAX.
    value.format(u"Group %d on line/offset %d", code, int(std::min<std::int64_t>(place, INT_MAX)));
    reportRecordProblem(nullptr, WzString(u"DXF group"), value, WzString(u"Invalid"), WzString(u"Skipped"),
                        formatMessage(eInvalidGroupCode) + u": " + value + u" skipped");
}

bool WzDbDxfLoader::sectionEndMissing()
{
    // The next section's records are none of this one's: the file's
    // structure is damaged, which a read refuses and recover mode reports,
    // ending the section there.
    if (!auditInfo()) throw WzError(eBadDxfSequence);
    // Reached in recover mode alone, and from here the answer is true; a plain read has left by
    // the exception.
    WzString value;
    value.format(u"ENDSEC missing before line/offset %d",
                 int(std::min<std::int64_t>(m_pFiler->groupPlace(), INT_MAX)));
    reportRecordProblem(nullptr, WzString(u"DXF section"), value, WzString(u"Invalid"), WzString(u"Section ended"),
                        value);
    // The group goes back so that findNextSection reads this SECTION or EOF itself; without that
    // the next section would be lost together with its marker.
    m_pFiler->pushBackGroup();
    return true;
}

bool WzDbDxfLoader::skipStrayRecord(const std::u16string& word)
{
    // True tells the caller to leave its section loop, false that the record is behind and the
    // next one can be read.
    if ((word == u"SECTION" || word == u"EOF") && sectionEndMissing()) return true;
    const std::uint32_t failed = ++m_counts.m_failed;
    // The same shared limit as for stray groups. The place is taken before the record is passed
    // over, since afterwards the filer stands at the next one.
    if (failed + m_counts.m_skippedGroups <= kDxfMaxSkipReports)
    {
        const std::int64_t place = m_pFiler->groupPlace();
        WzString value;
        value.format(u"Record %ls on line/offset %d out of place", WzString(word.c_str()).chars(),
                     int(std::min<std::int64_t>(place, INT_MAX)));
        reportRecordProblem(nullptr, WzString(u"DXF record"), value, WzString(u"Invalid"), WzString(u"Skipped"),
                            formatMessage(eBadDxfSequence) + u": " + value + u", skipped");
    }
    skipToNextRecord();
    return false;
}

void WzDbDxfLoader::skipToNextRecord()
{
    WzDbCommonDxfFilerImpl* f = m_pFiler;
    // Standing at a pushed-back code 0 already, the loop ends at once and the same group is pushed
    // back again, so calling this twice does no harm. That lets callers use it after a reader
    // without knowing how far the reader got.
    while (f->nextGroupCode() != 0)
    {
    }
    f->pushBackGroup();
}

// --- CLASSES ----------------------------------------------------------------------------

void WzDbDxfLoader::readClasses()
{
    WzDbCommonDxfFilerImpl* f = m_pFiler;
    WzDbDatabase* pDb = database();
    for (;;)
    {
        // The reference stays good for the tests below; it is not used after the record's groups
        // are read.
        const std::u16string& word = recordStart();
        if (word == u"ENDSEC") return;
        if (word != u"CLASS")
        {
            if (skipStrayRecord(word)) return;
            continue;
        }
        WzProxyClassPtr pClass = WzRxObjectImpl<WzProxyClass>::createObject();
        // Kept apart because group 281 may be missing: the class is then set as not an entity
        // after the loop.
        bool isEntity = false;
        for (int code = f->nextGroupCode(); code != 0; code = f->nextGroupCode())
        {
            switch (code)
            {
            case 1: pClass->setDxfName(f->readStringValue()); break;
            case 2: pClass->setClassName(f->readStringValue()); break;
            case 3: pClass->setApplicationName(f->readStringValue()); break;
            case 90: pClass->setProxyFlags(std::uint32_t(f->readInt32())); break;
            case 280: pClass->setWasAProxy(f->readInt8() != 0); break;
            case 281: isEntity = f->readInt8() != 0; break;
            default: break;
            }
        }
        // The code 0 that ended the loop opens the next record, which recordStart has to find
        // again.
        f->pushBackGroup();
        pClass->setIsAnEntity(isEntity);
        // No module is loaded for a class of the file.
        if (pDb) pDb->addDrawingClass(pClass.get(), true);
        // Replaces an entry that a registered class had under this name, so records after this
        // section are made by the class added here. This is why CLASSES has to come before the
        // records that use it.
        if (!pClass->dxfClassName().isEmpty()) setDxfClass(pClass->dxfClassName(), pClass.get());
        // Serves two ends: the reference keeps the class alive for the plain pointer in the class
        // map, and the order of entry gives the class its number. Thus a repeated CLASS record is
        // entered as well.
        m_fileClasses.push_back(WzRxObjectPtr(pClass.get()));
    }
}

WzRxClass* WzDbDxfLoader::fileClassForNumber(std::int32_t number) const
{
    constexpr std::int32_t kFirstClassNumber = 500;
    // The lower bound is tested before the subtraction, which would otherwise turn a negative
    // difference into a huge index. With three classes in the file, 500 to 502 give entries 0 to
    // 2, while 499 and 503 give null.
    if (number < kFirstClassNumber || std::size_t(number - kFirstClassNumber) >= m_fileClasses.size()) return nullptr;
    return dynamic_cast<WzRxClass*>(m_fileClasses[std::size_t(number - kFirstClassNumber)].get());
}

// --- records ----------------------------------------------------------------------------

WzDbObjectId WzDbDxfLoader::readRecordHandle()
{
    WzDbCommonDxfFilerImpl* f = m_pFiler;
    WzDbDatabase* pDb = database();
    std::uint64_t handle = 0;
    // From R13 on the handle must be the very next group, with code 5 or 105. Any other group
    // belongs to the record's reader and is pushed back for it, and the record gets a new handle.
    if (since(version(), WzDwgVersion::R13))
    {
        const int code = f->nextGroupCode();
        if (code == 5 || code == 105)
            handle = f->readHandle();
        else
            f->pushBackGroup();
    }
    else if (pDb->filedData()->m_HANDSEED != 0)
    {
        // Looked up in the record's first data block; the filer comes back.
        const std::int64_t position = f->tell();
        // The groups passed in this search belong to the record itself, so the position and the
        // line number are both restored afterwards; its reader then sees them from the first.
        const int line = f->lineNumber();
        for (;;)
        {
            const int code = f->nextGroupCode();
            // The search ends at the next record, a subclass marker, an embedded object or the
            // extended data, so that a code 5 in one of those is not taken for the record's
            // handle.
            if (code == 0 || code == 100 || code == 101 || code == 1001) break;
            if (code == 5 || code == 105)
            {
                handle = f->readHandle();
                break;
            }
        }
        f->seek(position, 0);
        f->setLineNumber(line);
        // In the older form a handle whose object exists already is dropped, and the record takes
        // a new one. From R13 on readNextObject deals with repeated handles, since the later
        // record may be meant for the same object.
        if (handle)
            if (WzDbStub* pStub = pDb->objectIdForHandle(WzDbHandle(handle), false).stub(); pStub && pStub->object())
                handle = 0;  // in use: not taken
    }
    // A handle leaving too few after it is not taken: the record gets a new one.
    if (handle >= kDxfFirstReservedHandle)
    {
        const WzString handleText = handleToHexText(handle);
        reportRecordProblem(nullptr, WzString(u"Handle"), handleText, WzString(u"Invalid"), WzString(u"New handle"),
                            formatMessageArgs(eObjectHasInvalidData, handleText.chars()));
        handle = 0;
    }
    // Reached with a handle that is usable as it stands. Otherwise the next free handle is taken,
    // so the result is the id of a handle in both cases, and callers go on to its stub.
    if (handle) return pDb->objectIdForHandle(WzDbHandle(handle), true);
    WzDbHandle next = WzDbDatabaseLoading::nextFreeHandle(pDb);
    return pDb->objectIdForHandle(next, true);
}

WzDbObjectPtr WzDbDxfLoader::loadObject(std::uint64_t address)
{
    if (!m_pFiler) throw WzError(eNotApplicable);
    // The address is a position in the file where a record's group 0 begins; readNextObject
    // refuses another group there.
    m_pFiler->seek(std::int64_t(address), 0);
    return readNextObject(m_pFiler);
}

void WzDbDxfLoader::reportRecordProblem(const WzRxObject* pWhere, const WzString& name, const WzString& value,
                                        const WzString& validation, const WzString& defaultValue,
                                        const WzString& warning)
{
    // In recover mode the problem goes to the audit report as one error found and one fixed, and
    // the warning text is not used. Without an audit that text alone goes to the host. The name
    // counts only when no object is given to stand for the place.
    if (WzDbAuditInfo* pAudit = auditInfo())
    {
        pAudit->errorsFound(1);
        if (pWhere)
            pAudit->reportError(pWhere, value, validation, defaultValue);
        else
            pAudit->reportError(name, value, validation, defaultValue);
        pAudit->errorsFixed(1);
        return;
    }
    dxfWarn(database(), warning);
}

void WzDbDxfLoader::reportReservedHandle(std::uint64_t handle, int code)
{
    // The value shows the group code before the handle, as in "330 1F" for code 330 and handle 1F.
    // The warning also names the record being read, by m_currentObjectId, which shows "0" between
    // records.
    const WzString handleText = handleToHexText(handle);
    WzString value;
    value.format(u"%d %ls", code, handleText.chars());
    reportRecordProblem(
        nullptr, WzString(u"Reference"), value, WzString(u"Invalid"), WzString(u"Null"),
        formatMessageArgs(eObjectHasInvalidData, (dxfHandleText(m_currentObjectId) + u" (" + value + u")").chars()));
}

WzDbObjectPtr WzDbDxfLoader::readNextObject(WzDbDxfFiler*)
{
    // The loader's own filer is used, whatever was passed in. The next group must be the record's
    // code 0, so a caller that has already read the record's name pushes it back first. A null
    // result means that the record was passed over; the filer then stands at the next record or at
    // the file's end.
    WzDbCommonDxfFilerImpl* f = m_pFiler;
    WzDbDatabase* pDb = database();
    if (!f || !pDb) throw WzError(eNotApplicable);
    // Cleared at once, so that a record that fails does not leave the answer of the one before it.
    m_bLastReadAgain = false;
    if (f->nextGroupCode() != 0) throw WzError(eInvalidGroupCode);
    // The record's name as units (kept for messages): no string is made for
    // every record.
    const std::u16string dxfText(f->readTextUnits());
    WzRxClass* pClass = classForDxfName(dxfText);
    const auto dxfName = [&dxfText] { return WzString(dxfText.data(), int(dxfText.size())); };
    // Records read inside records (vertices, attributes) nest only a few
    // deep: deeper nesting is a damaged file, not one to recurse through.
    if (m_recordsBeingRead.size() >= kDxfMaxNestedRecords) throw WzError(eBadDxfSequence);
    // Read before the class is known to be usable: the handle's groups have to be consumed for the
    // reader, and a report on an unknown record can name its handle.
    WzDbObjectId id = readRecordHandle();
    WzDbStub* pStub = id.stub();
    WzDbObjectPtr pObject;
    if (WzDbObject* pBound = pStub ? pStub->realObject() : nullptr)
    {
        // The same handle twice: the later record reads into the object of
        // the first when it is of that class; else it gets a handle of its own.
        // A record inside the record of its own handle (a vertex filed with
        // its mesh's handle) gets one too: reading into the object being read
        // would read its own sequence again, without end.
        const WzRxClass* pDispatcher = wzDbClassDesc(WzDbClass::WzDbDxfBase);
        // Looks through the whole chain of records being read, not just the innermost, since the
        // handle may be that of an owner two levels up.
        const bool beingRead =
            std::find(m_recordsBeingRead.begin(), m_recordsBeingRead.end(), pStub) != m_recordsBeingRead.end();
        // Three ways to accept the bound object: the record's name has no class, the object is of
        // that class, or the class is a dispatcher and the object is an entity. The last is needed
        // because a dispatcher such as the one for INSERT makes objects of other classes, which do
        // not derive from it.
        const bool sameKind = !beingRead && (!pClass || pBound->dynamicClass()->isDerivedFrom(pClass) ||
                                             (pDispatcher && pClass->isDerivedFrom(pDispatcher) &&
                                              dxfIsKind(pBound, WzDbEntity::desc())));
        if (!sameKind)
        {
            const WzString handleText = dxfHandleText(id);
            reportRecordProblem(nullptr, dxfName(), handleText, WzString(u"Invalid"), WzString(u"New handle"),
                                formatMessageArgs(eObjectHasInvalidData,
                                                  ((pClass ? pClass->className() : dxfName()) + u" " + handleText)
                                                      .chars()));
            // From here id and pStub name the fresh handle, and pObject stays null, so the record
            // is made anew below while the earlier object remains untouched.
            id = pDb->objectIdForHandle(WzDbDatabaseLoading::nextFreeHandle(pDb), true);
            pStub = id.stub();
        }
        else
            pObject = id.openOrThrow(WzDb::kForWrite, true);
    }
    // An entity read again stays with the owner that took it first: the
    // record's own owner group does not move it out of that owner's list.
    const WzDbObjectId placedOwner =
        pObject && dxfIsKind(pObject, WzDbEntity::desc()) ? pObject->ownerId() : WzDbObjectId();
    if (!pObject)
    {
        // A name without class gives null here just as a failed creation does, and both take the
        // same way out.
        const WzRxObjectPtr pMade = pClass ? pClass->createObject() : WzRxObjectPtr();
        WzRxObject* pAsObject = pMade ? pMade->queryProtocol(WzDbObject::desc()) : nullptr;
        if (!pAsObject)
        {
            // A name without class: the record is passed over, and counted.
            if (++m_counts.m_failed + m_counts.m_skippedGroups <= kDxfMaxSkipReports)
            {
                WzString value;
                value.format(u"Record %ls of no class known", dxfName().chars());
                reportRecordProblem(nullptr, dxfName(), dxfHandleText(id), WzString(u"Unknown"), WzString(u"Skipped"),
                                    value + u", skipped");
            }
            // Nothing has been bound or pushed on the list of records being read, so leaving here
            // needs no undoing.
            skipToNextRecord();
            return WzDbObjectPtr();
        }
        pObject = WzDbObjectPtr(static_cast<WzDbObject*>(pAsObject), kWzAttach);
        // The object is bound before its groups are read, so references to this handle met during
        // the read, its own children's included, reach the object.
        pStub->clearFlags(WzDbStub::kResolverLoad);
        pStub->bindObject(pObject.get());
    }

    // Kept for the guard, because records nest: after an attribute is read, reports must name its
    // INSERT again.
    const WzDbObjectId previous = m_currentObjectId;
    m_currentObjectId = id;
    m_recordsBeingRead.push_back(pStub);
    // The groups this record's readers pass over are its own: those of the
    // record around it are counted on when it is done.
    const std::uint32_t passedAround = f->groupsPassedOver();
    // Example: a record has passed over 2 groups when a nested one begins. The count starts from
    // 0, the nested record passes over 3 and is reported with 3, and the guard then puts 2 back
    // for the outer record.
    f->setGroupsPassedOver(0);
    struct CurrentGuard
    {
        WzDbObjectId& slot;
        WzDbObjectId previous;
        std::vector<WzDbStub*>& reading;
        WzDbDxfFiler* pFiler;
        std::uint32_t passedAround;
        // Runs on each way out, exceptions included. Without it a failed record would stay on the
        // list, count toward the nesting limit and make its handle look busy.
        ~CurrentGuard()
        {
            slot = previous;
            reading.pop_back();
            pFiler->setGroupsPassedOver(passedAround);
        }
    } guard{m_currentObjectId, previous, m_recordsBeingRead, f, passedAround};

    // The place just after the handle, where the record's own groups begin. A proxy that replaces
    // the object reads them a second time from here.
    const std::int64_t position = f->tell();
    const int line = f->lineNumber();
    WzResult result = eOk;
    try
    {
        result = pObject->readDxf(f);
        // The object has found that it cannot hold this record and asks for a proxy. What it has
        // read so far is dropped with it, and the proxy reads the same groups from their
        // beginning.
        if (result == eMakeMeProxy)
        {
            const bool entity = dxfIsKind(pObject, WzDbEntity::desc());
            WzRxClass* pFiledClass = pClass ? pClass : pObject->dynamicClass();
            const WzRxObjectPtr pProxy = createObjectOfClass(WzString(entity ? u"AcDbProxyEntity" : u"AcDbProxyObject"));
            WzRxObject* pAsObject = pProxy ? pProxy->queryProtocol(WzDbObject::desc()) : nullptr;
            if (!pAsObject) throw WzError(eNotInitializedYet);
            pObject = WzDbObjectPtr(static_cast<WzDbObject*>(pAsObject), kWzAttach);
            // The proxy stands for the class the record was filed under.
            if (auto* pOwner = dynamic_cast<WzDbProxyDataOwner*>(pAsObject); pOwner && !pOwner->proxyData().m_pClass)
                pOwner->proxyData().m_pClass = pFiledClass;
            // The id must lead to the proxy before the second read, for the same reason as at the
            // first binding.
            pStub->bindObject(pObject.get());
            f->seek(position, 0);
            f->setLineNumber(line);
            result = pObject->readDxf(f);
        }
    }
    catch (const WzError& e)
    {
        // One record the reader cannot take is passed over; only groups the
        // filer cannot find any more (the file ends, a code line that is no
        // number, a value longer than any) end the read, where recover mode
        // goes on at the section.
        if (dxfGroupsLost(e) && !auditInfo()) throw;
        result = eInvalidInput;
    }
    // A dispatcher hands the id to the object it made.
    if (WzDbObject* pBound = pStub->realObject(); pBound && pBound != pObject.get()) pObject = WzDbObjectPtr(pBound);

    if (result == eOk)
    {
        // (Records read inside this one have set the mark: it is this one's.)
        m_bLastReadAgain = !placedOwner.isNull() && pStub->realObject() == pObject.get();
        // Done after the read, because the record's own owner group has just overwritten the
        // owner.
        if (m_bLastReadAgain) WzDbObjectLoading::setOwnerIdRaw(pObject.get(), placedOwner);
        pDb->recordObjectClass(pObject.get());
        // The count covers this record alone, since it was set to 0 before the read and nested
        // records put it back.
        if (const std::uint32_t passed = f->groupsPassedOver())
        {
            // Kept with what its reader could take; reported as read short.
            m_counts.countIncomplete(wzLoadCountClassName(pObject.get()));
            const WzString handleText = dxfHandleText(id);
            WzString validation;
            validation.format(u"%u groups passed over", unsigned(passed));
            reportRecordProblem(nullptr, dxfName(), handleText, validation, WzString(u"Kept"),
                                formatMessage(eObjectImproperlyRead) + u" " + pObject->dynamicClass()->className() +
                                    u" " + handleText);
        }
        advanceProgress();
        return pObject;
    }
    // Failed records come here whether the reader threw or returned another result. These are
    // reported without regard to the limit on skipped groups and records.
    ++m_counts.m_failed;
    const WzString handleText = dxfHandleText(id);
    reportRecordProblem(nullptr, dxfName(), handleText, WzString(u"Invalid"), WzString(u"Skip"),
                        formatMessageArgs(eObjectHasInvalidData,
                                          (pObject->dynamicClass()->className() + u" " + handleText).chars()));
    // The nested reads may have set the mark before this record failed.
    m_bLastReadAgain = false;
    // Erased while this reference still holds it, so that the id lets it go
    // (with the id's reference alone, the object would stay bound).
    pStub->markPermanentlyErased();
    pObject.release();
    // The rest of the record is passed over.
    if (!f->atEndOfFile()) skipToNextRecord();
    advanceProgress();
    return WzDbObjectPtr();
}

// --- TABLES -----------------------------------------------------------------------------

void WzDbDxfLoader::readTables()
{
    WzDbCommonDxfFilerImpl* f = m_pFiler;
    WzDbDatabase* pDb = database();
    WzDbDatabaseFiledData* pFiled = pDb->filedData();
    for (;;)
    {
        const std::u16string& word = recordStart();
        if (word == u"ENDSEC") return;
        if (word != u"TABLE")
        {
            if (skipStrayRecord(word)) return;
            continue;
        }
        // Whatever stands between TABLE and its name is passed over; the handle follows the name
        // and is read after it.
        while (f->nextGroupCode() != 2)
        {
        }
        const std::u16string name = dxfUpperKey(f->readStringValue());
        const DxfTableKind* pKind = nullptr;
        for (const DxfTableKind& kind : kDxfTableKinds)
            if (kind.name == name) pKind = &kind;
        // A null id and an id that leads nowhere both count as missing, so the table is made again
        // in either case.
        const bool present = pKind && !(pFiled->*(pKind->member)).isNull() && (pFiled->*(pKind->member)).isValid();
        // The table's own handle (looked ahead in the older form).
        const WzDbObjectId handleId = present && m_bOlderForm ? WzDbObjectId() : readRecordHandle();
        if (!pKind)
        {
            const WzString tableName(name.c_str());
            if (WzDbAuditInfo* pAudit = auditInfo())
            {
                pAudit->errorsFound(1);
                pAudit->reportError(WzString(u"Database"), WzString(u"Unknown Symbol Table ") + tableName,
                                    WzString(u"Invalid"), WzString(u"Ignored"));
                pAudit->errorsFixed(1);
            }
            else
                dxfWarn(pDb, WzString(u"Database: Unknown Symbol Table ") + tableName + u" - Ignored");
            // The records of the unknown table are passed over with it. Their names are read only
            // to find ENDTAB, which ends the search.
            for (;;)
            {
                if (f->nextGroupCode() == 0 && isDxfWord(f->readStringValue(), u"ENDTAB")) break;
            }
            continue;
        }
        WzDbObjectPtr pTable;
        WzDbObjectId tableId;
        if (present)
        {
            tableId = pFiled->*(pKind->member);
            pTable = tableId.openOrThrow(WzDb::kForWrite);
        }
        else
        {
            tableId = handleId;
            WzDbStub* pStub = tableId.stub();
            // A handle bound to an object of another class (another table, a
            // record): the table gets a handle of its own, as records do.
            const WzRxClass* pRowClass = wzDbClassDesc(pKind->row);
            // An object of the right class under this handle is accepted and read into below; only
            // one of another class forces a new handle.
            if (WzDbObject* pBound = pStub->realObject();
                pBound && pRowClass && !pBound->dynamicClass()->isDerivedFrom(pRowClass))
            {
                const WzString handleText = dxfHandleText(tableId);
                reportRecordProblem(nullptr, WzString(u"TABLE"), handleText, WzString(u"Invalid"),
                                    WzString(u"New handle"),
                                    formatMessageArgs(eObjectHasInvalidData,
                                                      (pRowClass->className() + u" " + handleText).chars()));
                tableId = pDb->objectIdForHandle(WzDbDatabaseLoading::nextFreeHandle(pDb), true);
                pStub = tableId.stub();
            }
            if (pStub->realObject())
                pTable = tableId.openOrThrow(WzDb::kForWrite, true);
            else
            {
                // Bound before the read, so that the records being read can already find their
                // table by its id.
                pTable = newObjectOfRow(pKind->row);
                pStub->clearFlags(WzDbStub::kResolverLoad);
                pStub->bindObject(pTable.get());
            }
            if (!dxfIsKind(pTable, WzDbSymbolTable::desc()))
                throw WzError_NotThatKindOfClass(pTable->dynamicClass(), WzDbSymbolTable::desc());
        }
        const WzDbObjectId previous = m_currentObjectId;
        // The table is the current record for reports while its own groups are read. Its records
        // come through readNextObject, which puts this id back after each of them.
        m_currentObjectId = tableId;
        try
        {
            pTable->readDxf(f);
        }
        catch (...)
        {
            // Unlike a record, a table that fails is not passed over: the error goes on to
            // loadObjects. The id is restored first so that it does not outlive the read.
            m_currentObjectId = previous;
            throw;
        }
        m_currentObjectId = previous;
        // The database learns of a new table only when it has been read to its end.
        pFiled->*(pKind->member) = tableId;
        // Later sections need the model space id. A table from the file may hold the record while
        // the id is still null, and it is then found by name; an id already set is left alone.
        if (pKind->member == &WzDbDatabaseFiledData::m_blockTableId)
            if (auto* pBlocks = dynamic_cast<WzDbBlockTable*>(pTable.get()))
                if (pFiled->m_modelSpaceId.isNull()) pFiled->m_modelSpaceId = pBlocks->getAt(WzString(u"*Model_Space"));
    }
}

// --- BLOCKS -----------------------------------------------------------------------------

void WzDbDxfLoader::appendToBlock(WzDbBlockTableRecord* pBlock, WzDbEntity* pEntity)
{
    // Expects a block that is open, for reading at least, and upgrades it when needed. The one
    // error taken here is that of an entity which may not stand in a block: it is reported and
    // left out, and the caller goes on with the next record.
    try
    {
        if (!pBlock->isWriteEnabled()) pBlock->upgradeOpen();
        pBlock->appendEntity(pEntity);
    }
    catch (const WzError& e)
    {
        if (e.code() != eIllegalEntityType) throw;
        WzString value;
        value.format(u"Invalid subentity type %ls", (pEntity->dynamicClass()->className() + u" " +
                                                     dxfHandleText(pEntity->objectId()))
                                                        .chars());
        reportRecordProblem(pBlock, WzString(), value, WzString(u"Invalid"), WzString(u"Removed"), value);
    }
}

void WzDbDxfLoader::readBlocks()
{
    WzDbCommonDxfFilerImpl* f = m_pFiler;
    WzDbDatabase* pDb = database();
    // Set when the inner loop has met the next BLOCK or ENDSEC. The word is then already read and
    // is used as it is; reading a new one would skip that block or run past the section's end.
    bool pushedBack = false;
    // A copy, not a reference to recordStart's buffer, because the word has to last into the next
    // round.
    std::u16string word;
    for (;;)
    {
        if (!pushedBack) word = recordStart();
        pushedBack = false;
        if (word == u"ENDSEC") return;
        if (word != u"BLOCK")
        {
            // A block's end without its begin, or an entity outside any block.
            if (skipStrayRecord(word)) return;
            continue;
        }

        WzDbObjectId beginId;
        WzDbObjectId namedRecord;
        WzString lookedName;
        if (m_bOlderForm)
        {
            // The block's name, looked up ahead.
            const std::int64_t position = f->tell();
            // The name in group 2 is needed before the block begin is read, because in the older
            // form it is the link to the block's record. The filer goes back, so the begin's
            // reader sees these groups as well.
            const int line = f->lineNumber();
            for (int code = f->nextGroupCode(); code != 0; code = f->nextGroupCode())
                if (code == 2)
                {
                    lookedName = f->readStringValue();
                    break;
                }
            f->seek(position, 0);
            f->setLineNumber(line);
            if (!lookedName.isEmpty())
                if (WzDbObjectPtr pBlocks = pDb->blockTableId().open(WzDb::kForRead))
                    if (auto* pTable = dynamic_cast<WzDbBlockTable*>(pBlocks.get()))
                        namedRecord = pTable->getAt(lookedName);
            // In the older form the begin is given a fresh handle, whatever handle its groups
            // hold.
            beginId = pDb->objectIdForHandle(WzDbDatabaseLoading::nextFreeHandle(pDb), true);
        }
        else
            beginId = readRecordHandle();

        WzDbObjectPtr pBegin;
        // An entity under this handle is read into again. An object of another kind keeps the
        // handle, and the begin takes a new one, as happens with tables.
        if (WzDbObject* pBound = beginId.stub()->realObject(); pBound && dxfIsKind(pBound, WzDbEntity::desc()))
            pBegin = beginId.openOrThrow(WzDb::kForWrite, true);
        else
        {
            if (pBound) beginId = pDb->objectIdForHandle(WzDbDatabaseLoading::nextFreeHandle(pDb), true);
            pBegin = newObjectOfRow(WzDbClass::AcDbBlockBegin);
            beginId.stub()->clearFlags(WzDbStub::kResolverLoad);
            beginId.stub()->bindObject(pBegin.get());
        }
        // The owner is set before the read: in the older form the name has told which record the
        // block belongs to.
        if (!namedRecord.isNull()) WzDbObjectLoading::setOwnerIdRaw(pBegin.get(), namedRecord);
        {
            const WzDbObjectId previous = m_currentObjectId;
            m_currentObjectId = beginId;
            try
            {
                pBegin->readDxf(f);
            }
            catch (const WzError& e)
            {
                // Restored by hand on both ways out, with an error and without.
                m_currentObjectId = previous;
                if (dxfGroupsLost(e) && !auditInfo()) throw;
                // What the begin read stays: its entities still find their block.
                reportRecordProblem(nullptr, WzString(u"BLOCK"), dxfHandleText(beginId), WzString(u"Invalid"),
                                    WzString(u"Kept"),
                                    formatMessage(eObjectImproperlyRead) + u" " + dxfHandleText(beginId));
            }
            m_currentObjectId = previous;
        }
        // The begin's reader may stop before the end of its record. The entity loop needs the
        // filer at a code 0, or the rest would be counted as stray groups.
        skipToNextRecord();

        // The record the block's entities go to.
        WzSmartPtr<WzDbBlockTableRecord> pBlock;
        // The owner is now the record found by name or the one the begin's own groups named; null
        // means that neither gave one.
        WzDbObjectId ownerId = pBegin->ownerId();
        if (ownerId.isNull() && m_bOlderForm && !lookedName.isEmpty())
        {
            // An older-form block whose record the tables did not make.
            const WzSmartPtr<WzDbBlockTableRecord> pNew =
                checkedCast<WzDbBlockTableRecord>(newObjectOfRow(WzDbClass::AcDbBlockTableRecord).get());
            // The record takes its name from the file's text for the version being read, and goes
            // into the block table, which gives it its id.
            pNew->setNameFromFile(lookedName, version());
            if (WzDbObjectPtr pBlocks = pDb->blockTableId().open(WzDb::kForWrite))
                if (auto* pTable = dynamic_cast<WzDbBlockTable*>(pBlocks.get()))
                {
                    try
                    {
                        ownerId = pTable->add(pNew.get());
                    }
                    catch (const WzError&)
                    {
                        // A record that the table refuses leaves the owner null; the block is then
                        // reported below like one without an owner.
                        ownerId = WzDbObjectId();
                    }
                }
            if (!ownerId.isNull()) WzDbObjectLoading::setOwnerIdRaw(pBegin.get(), ownerId);
        }
        // An owner that is null, cannot be opened or is no block table record leaves pBlock null.
        // The entities are then still read, to get past them, but not appended.
        if (!ownerId.isNull())
            if (WzDbObjectPtr pOwner = ownerId.open(WzDb::kForWrite))
                pBlock = tryCast<WzDbBlockTableRecord>(pOwner.get());
        if (pBlock)
            WzDbSymbolTableLoading::setBlockBeginIdRaw(pBlock.get(), beginId);
        else
        {
            const WzString handleText = dxfHandleText(ownerId);
            WzString value;
            value.format(u"Owner Id %ls", handleText.chars());
            reportRecordProblem(pBegin.get(), WzString(), value, WzString(u"Invalid"), WzString(u"Ignored"),
                                formatMessage(eInvalidOwnerObject) + u" " + dxfHandleText(beginId));
        }
        // Let go before the entities are read, since their reading may open the begin or its block
        // again.
        pBegin.release();

        // The block's entities up to ENDBLK.
        for (;;)
        {
            word = recordStart();
            if (word == u"ENDBLK")
            {
                // The end mark is handled like the begin: an entity under its handle is used
                // again, another object keeps the handle, and a new mark is made.
                WzDbObjectId endId = readRecordHandle();
                WzDbObjectPtr pEnd;
                if (WzDbObject* pBound = endId.stub()->realObject(); pBound && dxfIsKind(pBound, WzDbEntity::desc()))
                    pEnd = endId.openOrThrow(WzDb::kForWrite, true);
                else
                {
                    if (pBound) endId = pDb->objectIdForHandle(WzDbDatabaseLoading::nextFreeHandle(pDb), true);
                    pEnd = newObjectOfRow(WzDbClass::AcDbBlockEnd);
                    endId.stub()->clearFlags(WzDbStub::kResolverLoad);
                    endId.stub()->bindObject(pEnd.get());
                }
                const WzDbObjectId previous = m_currentObjectId;
                m_currentObjectId = endId;
                try
                {
                    pEnd->readDxf(f);
                }
                catch (const WzError& e)
                {
                    m_currentObjectId = previous;
                    if (dxfGroupsLost(e) && !auditInfo()) throw;
                    // The end mark keeps what it read; the block is whole.
                    reportRecordProblem(nullptr, WzString(u"ENDBLK"), dxfHandleText(endId), WzString(u"Invalid"),
                                        WzString(u"Kept"),
                                        formatMessage(eObjectImproperlyRead) + u" " + dxfHandleText(endId));
                }
                m_currentObjectId = previous;
                skipToNextRecord();
                if (pBlock)
                {
                    // The end mark's owner is set from the block in hand, not from its own groups,
                    // so that block, begin and end agree even if the file says otherwise.
                    WzDbObjectLoading::setOwnerIdRaw(pEnd.get(), pBlock->objectId());
                    WzDbSymbolTableLoading::setBlockEndIdRaw(pBlock.get(), endId);
                }
                break;
            }
            if (word == u"BLOCK" || word == u"ENDSEC")
            {
                // A block without ENDBLK ends at the next block or the section's end.
                pushedBack = true;
                break;
            }
            // In recover mode the block ends here together with the section; a plain read leaves
            // by the exception inside the call.
            if ((word == u"EOF" || word == u"SECTION") && sectionEndMissing()) return;
            // The name has been read to recognise the block's end, and readNextObject wants to
            // read it itself.
            f->pushBackGroup();
            WzDbObjectPtr pObject = readNextObject(f);
            // The file cannot properly end inside a block. The error reaches loadObjects, which in
            // recover mode reports the file as too short and completes what is there.
            if (f->atEndOfFile()) throw WzError(eUnexpectedEndOfFile);
            skipToNextRecord();
            auto* pEntity = dynamic_cast<WzDbEntity*>(pObject.get());
            // Null covers a record passed over as well as an object that is no entity.
            if (!pEntity || !pBlock) continue;
            // A record read again into the entity of its handle is in place.
            if (lastObjectReadAgain() || (!pEntity->isNewlyCreated() && pEntity->ownerId() == pBlock->objectId()))
                continue;
            if (!pEntity->isWriteEnabled()) pEntity->upgradeOpen();
            // The entity goes in without the owner its own groups named: the block it stands in
            // decides, not that group.
            WzDbObjectLoading::setOwnerIdRaw(pEntity, WzDbObjectId());
            appendToBlock(pBlock.get(), pEntity);
        }
    }
}

// --- ENTITIES ---------------------------------------------------------------------------

std::pair<WzDbObjectId, WzDbObjectId> WzDbDxfLoader::ensureSpaceRecords(bool report)
{
    WzDbDatabase* pDb = database();
    WzDbDatabaseFiledData* pFiled = pDb->filedData();
    const bool older = before(version(), WzDwgVersion::R13);
    // Before R13 the spaces are named with a dollar sign. The name is used both to find the
    // records and to make them.
    const WzString modelName(older ? u"$MODEL_SPACE" : u"*Model_Space");
    const WzString paperName(older ? u"$PAPER_SPACE" : u"*Paper_Space");

    WzDbObjectPtr pTableObject = pDb->blockTableId().open(WzDb::kForWrite);
    // A database without a usable block table gets a new one, so the search below can rely on
    // pTable.
    WzSmartPtr<WzDbBlockTable> pTable = pTableObject ? tryCast<WzDbBlockTable>(pTableObject.get()) : nullptr;
    if (!pTable)
    {
        if (report)
            reportRecordProblem(nullptr, WzString(messageText(eDatabase)),
                                formatMessageArgs(eMissingSymbolTable2, u"AcDbBlockTable"), WzString(),
                                WzString(messageText(eCreated)), WzString());
        pTable = checkedCast<WzDbBlockTable>(newObjectOfRow(WzDbClass::AcDbBlockTable).get());
        pFiled->m_blockTableId = pDb->addObject(pTable.get());
    }
    auto space = [&](const WzString& name, WzDbObjectId current, WzMessageId what) {
        // The ways are tried from the surest to the last resort: the id the database has, the
        // version's own name, the older name, the anonymous record, and then a new one. A later
        // step runs only when the earlier ones gave nothing, so a second call finds what the first
        // has made and adds no second space.
        if (!current.isNull() && pTable->has(current)) return current;
        WzDbObjectId id = pTable->getAt(name);
        // A newer file may still carry the older names, as when "$MODEL_SPACE" stands where
        // "*Model_Space" is expected. Older files are not searched for the newer names.
        if (id.isNull() && !older) id = pTable->getAt(WzString(name == modelName ? u"$MODEL_SPACE" : u"$PAPER_SPACE"));
        // A space a save for an older release wrote as "*U": the record the
        // entities name as their owner.
        if (id.isNull() && !older) id = restoreSpaceSavedAnonymous(pTable.get(), name == modelName, version());
        if (!id.isNull()) return id;
        if (report)
            reportRecordProblem(pTable.get(), WzString(), WzString(messageText(what)), WzString(),
                                WzString(messageText(eCreated)), WzString());
        const WzSmartPtr<WzDbBlockTableRecord> pNew =
            checkedCast<WzDbBlockTableRecord>(newObjectOfRow(WzDbClass::AcDbBlockTableRecord).get());
        pNew->setName(name);
        return pTable->add(pNew.get());
    };
    const WzDbObjectId modelId = space(modelName, pFiled->m_modelSpaceId, eModelSpace);
    const WzDbObjectId paperId = space(paperName, pFiled->m_filedPaperSpaceBlockId, ePaperSpace);
    // Stored in any case, so the database's ids agree with the records returned, whichever way
    // they were found.
    pFiled->m_modelSpaceId = modelId;
    pFiled->m_filedPaperSpaceBlockId = paperId;
    return {modelId, paperId};
}

void WzDbDxfLoader::readEntities()
{
    WzDbCommonDxfFilerImpl* f = m_pFiler;
    // The spaces, made when missing.
    const auto [modelId, paperId] = ensureSpaceRecords(false);
    // Both spaces are held open for writing through the whole section, as entities go to either in
    // whatever order the file has them.
    const WzSmartPtr<WzDbBlockTableRecord> pModel = checkedCast<WzDbBlockTableRecord>(modelId.openOrThrow(WzDb::kForWrite).get());
    const WzSmartPtr<WzDbBlockTableRecord> pPaper = checkedCast<WzDbBlockTableRecord>(paperId.openOrThrow(WzDb::kForWrite).get());

    for (;;)
    {
        // recordStart is not used here, because it would count and report the codes that may stand
        // between these records.
        const int code = f->nextGroupCode();
        if (code != 0)
        {
            // Passed over with its value, whatever its kind; those no entity
            // has are reported too.
            if (!isStrayEntityCode(code)) skipStrayGroup(code);
            continue;
        }
        // A view into the filer's text, so both comparisons come before the group is pushed back.
        const std::u16string_view word = f->readTextUnits();
        if (isDxfWord(word, u"ENDSEC")) return;
        if (isDxfWord(word, u"SECTION") && sectionEndMissing()) return;
        f->pushBackGroup();
        WzDbObjectPtr pObject = readNextObject(f);
        // Taken at once, as the next record read changes the loader's answer.
        const bool readAgain = lastObjectReadAgain();
        if (!f->atEndOfFile()) skipToNextRecord();
        // The record was passed over, and readNextObject has counted it already.
        if (!pObject) continue;
        auto* pEntity = wzCachedDynamicCast<WzDbEntity>(pObject.get());
        if (!pEntity)
        {
            // Not an entity: reported and left alone.
            reportRecordProblem(pObject.get(), WzString(), WzString(u"Not an entity"), WzString(u"Invalid"),
                                WzString(u"Ignored"),
                                formatMessage(eNotThatKindOfClass) + u" " + dxfHandleText(pObject->objectId()));
            continue;
        }
        const WzDbObjectId owner = pEntity->ownerId();
        // A record read again into the entity of its handle is in place.
        if (readAgain || (!pEntity->isNewlyCreated() && (owner == modelId || owner == paperId))) continue;
        // Model space is the target unless the owner is the paper space. An owner that is neither,
        // a null one included, is reported and replaced by the model space, so the entity is not
        // lost.
        WzDbBlockTableRecord* pTarget = pModel.get();
        if (owner == paperId)
            pTarget = pPaper.get();
        else if (owner != modelId)
        {
            WzString value, fixed;
            value.format(u"Owner Id %ls", dxfHandleText(owner).chars());
            fixed.format(u"Set to %ls", dxfHandleText(modelId).chars());
            reportRecordProblem(pEntity, WzString(), value, WzString(u"Invalid"), fixed,
                                formatMessage(eInvalidOwnerObject) + u" " + dxfHandleText(pEntity->objectId()));
            if (!pEntity->isWriteEnabled()) pEntity->upgradeOpen();
            // The wrong owner is cleared before the entity is appended, so that it does not go in
            // under a record that does not list it.
            WzDbObjectLoading::setOwnerIdRaw(pEntity, WzDbObjectId());
        }
        appendToBlock(pTarget, pEntity);
    }
}

// --- OBJECTS ----------------------------------------------------------------------------

void WzDbDxfLoader::readObjectsSection()
{
    WzDbCommonDxfFilerImpl* f = m_pFiler;
    WzDbDatabase* pDb = database();
    // Stays true until an object has been read: a first record that was passed over does not use
    // it up, and the one after it is looked at instead.
    bool first = true;
    for (;;)
    {
        const std::u16string& word = recordStart();
        if (word == u"ENDSEC") return;
        if (word == u"SECTION" && sectionEndMissing()) return;
        f->pushBackGroup();
        WzDbObjectPtr pObject = readNextObject(f);
        if (!f->atEndOfFile()) skipToNextRecord();
        // Objects after the first need nothing more here. They are bound to their ids by
        // readNextObject, and references between them go by handle.
        if (!pObject || !first) continue;
        first = false;
        // The first object is the named-objects dictionary when it is one.
        if (dxfIsKind(pObject, WzDbDictionary::desc())) pDb->filedData()->m_namedObjectsDictId = pObject->objectId();
    }
}

// --- THUMBNAILIMAGE and ACDSDATA --------------------------------------------------------

void WzDbDxfLoader::readThumbnailSection(WzDwgPreview& preview)
{
    WzDbCommonDxfFilerImpl* f = m_pFiler;
    std::vector<std::uint8_t> collected;
    // Works from where the section's name has been read, for a load and for readThumbnail alike.
    while (!f->atEndOfSubclass())
    {
        const int code = f->nextGroupCode();
        // The stated length is read and dropped; the data's real length is the sum of the 310
        // groups, so chunks of 127, 127 and 10 bytes give 264.
        if (code == 90)
            f->readInt32();
        else if (code == 310)
        {
            const WzArray<std::uint8_t> chunk = f->readBinaryChunk();
            collected.insert(collected.end(), chunk.asArrayPtr(), chunk.asArrayPtr() + chunk.length());
        }
    }
    WzUInt8Array bytes;
    // An empty section copies nothing and leaves an empty array, which then goes to the BMP
    // member.
    if (!collected.empty())
    {
        bytes.setLogicalLength(std::uint32_t(collected.size()));
        std::memcpy(bytes.asArrayPtr(), collected.data(), collected.size());
    }
    // The length test comes first, since the comparison reads 8 bytes. Data shorter than that, or
    // beginning otherwise, is stored as BMP without a further look at it.
    const bool png = bytes.length() > 7 && std::memcmp(bytes.asArrayPtr(), kPngSignature, 8) == 0;
    (png ? preview.m_png : preview.m_bmp) = bytes;
}

void WzDbDxfLoader::readDataStorage()
{
    WzDs::readDxfDataStorage(m_pFiler, database(), nullptr, auditInfo());
}

// --- after the sections -----------------------------------------------------------------

void WzDbDxfLoader::bindXrefDependents()
{
    WzDbDatabase* pDb = database();
    WzDbDatabaseFiledData* pFiled = pDb->filedData();
    WzDbObjectPtr pBlocksObject = pDb->blockTableId().open(WzDb::kForRead);
    auto* pBlocks = pBlocksObject ? dynamic_cast<WzDbBlockTable*>(pBlocksObject.get()) : nullptr;
    // Without a block table there is nothing a dependent record could be bound to.
    if (!pBlocks) return;
    // The viewport table is not among them, so its records are not looked at.
    const WzDbObjectId tables[] = {pFiled->m_blockTableId, pFiled->m_linetypeTableId, pFiled->m_layerTableId,
                                   pFiled->m_textStyleTableId, pFiled->m_viewTableId, pFiled->m_ucsTableId,
                                   pFiled->m_regAppTableId, pFiled->m_dimStyleTableId};
    for (const WzDbObjectId& tableId : tables)
    {
        WzDbObjectPtr pObject = tableId.open(WzDb::kForRead);
        auto* pTable = pObject ? dynamic_cast<WzDbSymbolTable*>(pObject.get()) : nullptr;
        if (!pTable) continue;
        for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step())
        {
            WzSmartPtr<WzDbSymbolTableRecord> pRecord;
            try
            {
                // A record that cannot be opened is passed over, so one of them does not stop the
                // binding of the others.
                pRecord = it->getRecord(WzDb::kForRead, false);
            }
            catch (const WzError&)
            {
                continue;
            }
            if (!pRecord || !pRecord->isXrefDependent()) continue;
            const WzString name = pRecord->getName();
            // The block's name stands before the bar: in "PLAN|WALLS" the bar is at 4, and the
            // first 4 characters give "PLAN". No bar, or a bar at the very start, leaves no block
            // name, and the record is passed over.
            const int bar = name.find(u'|');
            if (bar <= 0) continue;
            const WzDbObjectId blockId = pBlocks->getAt(name.left(bar));
            if (blockId.isNull()) continue;
            // Records are opened for reading while they are searched; only one that is really
            // bound is upgraded for the change.
            pRecord->upgradeOpen();
            pRecord->bindToXrefBlock(blockId);
        }
    }
    (void)kDxfXrefDependentFlag;
}

// --- the preview image alone ------------------------------------------------------------

void WzDbDxfLoader::readThumbnail(WzDwgPreview& preview)
{
    WzDbCommonDxfFilerImpl* f = m_pFiler;
    WzStreamBuf* pStream = stream();
    if (!f || !pStream) return;
    const std::int64_t length = std::int64_t(pStream->size());
    // The search reads whole blocks of 1,024 bytes, so a shorter file is not searched.
    if (length <= 1023) return;
    try
    {
        // The position is not put back afterwards: filer and stream stay where the search ended,
        // while loadObjects begins where the filer stands.
        f->seek(0, 0);
        f->setLineNumber(0);
        // A first section other than HEADER, or a version up to 21: none.
        for (;;)
        {
            if (f->nextGroupCode() != 0) continue;
            const WzString text = f->readStringValue();
            if (isDxfWord(text, u"EOF")) break;
            if (!isDxfWord(text, u"SECTION")) continue;
            if (f->nextGroupCode() != 2) throw WzError(eBadDxfSequence);
            if (!isDxfWord(f->readStringValue(), u"HEADER")) return;
            int code = 0;
            for (;;)
            {
                code = f->nextGroupCode();
                // The header's groups have ended, or a new section begins, without a $ACADVER: no
                // image is looked for.
                if (code == 0) return;
                if (code == 9 && isDxfWord(f->readStringValue(), u"$ACADVER")) break;
            }
            // Consumes the code that stands before the version's text, so that the value can be
            // read.
            f->nextGroupCode();
            std::string text8;
            const WzString value = f->readStringValue();
            // The version is looked up as plain 8-bit text. A character beyond ASCII becomes '?',
            // which keeps the length and matches no digit or letter.
            for (const char16_t* p = value.chars(); *p; ++p) text8 += *p < 128 ? char(*p) : '?';
            if (dwgVersionFromString(text8.c_str()) <= 21) return;
            break;
        }
        // From the end, in blocks of 1024 bytes that overlap by 20.
        std::vector<char> block(1024);
        // For a file of 5,000 bytes the blocks begin at 3976, 2972, 1968 and 964. The overlap of
        // 20 lets a marker cut by one block's start stand whole in the block before it.
        for (std::int64_t start = length - 1024; start >= 0; start -= 1004)
        {
            std::int64_t from = start;
            // The second round serves a word found too close to the block's start, after the block
            // has been moved.
            for (int again = 0; again < 2; ++again)
            {
                pStream->seek(from, 0);
                pStream->readBytes(block.data(), 1024);
                const std::string_view view(block.data(), 1023);
                const std::size_t at = view.find("SECTION");
                if (at == std::string_view::npos) break;
                // The group code's line stands before the word and may lie outside the block. A
                // word at 4 is read again from 10 bytes earlier and then stands at 14, with its
                // code line in view. Within 10 bytes of the file's start there is no room to move,
                // and the search ends.
                if (at < 10 && again == 0)
                {
                    if (from < 10) return;
                    from -= 10;
                    continue;
                }
                std::size_t i = at;
                // The marker has to begin a line of its own. Then i steps back over one or two
                // line-end characters, so that CR LF and a single LF both work, and stops just
                // behind the group code.
                if (i == 0 || (block[i - 1] != '\r' && block[i - 1] != '\n')) return;
                --i;
                if (i > 0 && (block[i - 1] == '\r' || block[i - 1] == '\n')) --i;
                // The line of the group code before it.
                std::size_t lineStart = std::string_view::npos;
                // Example: with the word at 20 after "  0" and CR LF, i is 18. The code fills 15
                // to 17, the line end before it is found at 14 with k = 3, and lineStart becomes
                // 15.
                for (std::size_t k = 0; k < 10 && i > k; ++k)
                {
                    const char c = block[i - 1 - k];
                    if (c == '\r' || c == '\n')
                    {
                        lineStart = i - k;
                        break;
                    }
                }
                if (lineStart == std::string_view::npos) return;
                // The bytes have only shown where a section may begin. The filer now reads the
                // groups from that line and confirms it, and it stands right for reading the
                // image.
                f->seek(from + std::int64_t(lineStart), 0);
                if (f->nextGroupCode() == 0 && isDxfWord(f->readStringValue(), u"SECTION"))
                {
                    if (f->nextGroupCode() == 2 && isDxfWord(f->readStringValue(), u"THUMBNAILIMAGE"))
                        readThumbnailSection(preview);
                    // A real section start ends the search, whatever its name: only the section
                    // found nearest the end this way is considered.
                    return;
                }
                // The word was not a section's start, perhaps a text in the drawing, so the search
                // goes on in the block before.
                break;
            }
        }
    }
    catch (const WzError&)
    {
        // A file the search cannot read has no preview.
    }
}
