/*
 * Loads a drawing and saves views of it as images, behind a set of properties and a Convert call.
 * put_InputFile reads the file at once and collects the layout names, version and units; the
 * setters fill the settings of the render context; Convert then audits, selects a layout and
 * draws. The database of the load is kept with a stamp of its file and given to the first
 * conversion, which changes it, so a later conversion reads the file again. Outcomes come back as
 * a ConvResult, with the text for the user in m_prompt and, where known, the cause in m_reason.
 */
#include "converter/CConverter.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <new>

#include "converter/CQuarvelApp.h"
#include "converter/ConverterText.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/audit/WzDbDatabaseAudit.h"
#include "database/layouts/WzDbLayout.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "geometry/base/WzGeExtents3d.h"
#include "platform/WzFileSystem.h"
#include "platform/WzPlatformText.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/objects/WzRxSystemServices.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxDynamicLinker.h"

namespace
{
using wzconv::equalNoCase;
using wzconv::fromWzString;
using wzconv::toWzString;

// to_string gives ASCII digits and perhaps a minus sign, so widening each char gives valid UTF-16.
std::u16string decimal(long long value)
{
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}


// Whether anything is at the path (a file, folder, pipe, ...).
bool pathExists(const std::string& path)
{
    // With an error code the check does not throw; a path that cannot be examined counts as
    // absent.
    std::error_code error;
    return std::filesystem::exists(std::filesystem::path(path), error);
}

// The path as the file system names it (bytes that are no UTF-8 kept).
std::string nativePath(const std::u16string& path) { return wz::platform::pathToNative(path); }

// "error N: text" of an engine error.
std::u16string describeError(const WzError& e)
{
    return u"error " + decimal(static_cast<long long>(e.code())) + u": " + fromWzString(e.description());
}

// True for a path whose text after the last '.' (trailing blanks cut) is
// "dwf" in any case.
bool isDwfPath(const std::u16string& path)
{
    std::u16string copy = path;
    while (!copy.empty() && wz::platform::isWideSpace(copy.back())) copy.pop_back();
    // Only the last dot matters: "plan.dwf.dwg" is not a DWF, while "plan.DWF " is one once the
    // blank is cut.
    const std::size_t dot = copy.rfind(u'.');
    return dot != std::u16string::npos && equalNoCase(copy.substr(dot + 1), u"dwf");
}

// Audits with fixing on; what the audit cannot do is left as it is. Every
// drawing is audited, DXF input like DWG input and whatever its path holds:
// a DXF is as likely to be damaged or crafted as a DWG, and the repairs
// (zero-height text, degenerate curves, self-inserting blocks) are what keeps
// such a drawing drawable.
// Returns how many errors the audit repaired.
std::int32_t auditForConversion(WzDbDatabase* pDb)
{
    WzDbAuditInfo info;
    info.setFixErrors(true);
    try
    {
        auditDatabaseWithController(pDb, &info);
    }
    catch (const WzError&)
    {
        // What was repaired before the error stays repaired; the drawing is
        // drawn as it stands.
    }
    // Reached after an error too, and then gives the repairs made up to that point.
    return info.fixCount();
}

// The block of the space TILEMODE makes active.
WzDbObjectId activeSpaceBlockId(WzDbDatabase* pDb)
{
    return pDb->getTILEMODE() ? pDb->modelSpaceBlockId() : pDb->paperSpaceBlockId();
}

// Width and height of the active space's bounds in drawing units; 0 for a
// side below 1e-6 (an empty space or one that cannot be measured).
std::pair<double, double> activeSpaceSize(WzDbDatabase* pDb)
{
    // Starts inside out, so that an open or measure that fails leaves a width of -2e20, which the
    // test below turns into 0.
    WzGeExtents3d box(WzGePoint3d(1e20, 1e20, 1e20), WzGePoint3d(-1e20, -1e20, -1e20));
    try
    {
        const WzDbObjectPtr pObject = activeSpaceBlockId(pDb).open(WzDb::kForRead);
        if (auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pObject.get()))
        {
            WzGeExtents3d measured;
            if (pBlock->getGeomExtents(measured) == eOk) box = measured;
        }
    }
    catch (const WzError&)
    {
    }
    double width = box.maxPoint().x - box.minPoint().x;
    double height = box.maxPoint().y - box.minPoint().y;
    // Written as a negated comparison so that NaN, for which each comparison is false, also
    // becomes 0. An infinite side passes the comparison and is caught by isfinite.
    if (!(width >= 1e-6) || !std::isfinite(width)) width = 0.0;
    if (!(height >= 1e-6) || !std::isfinite(height)) height = 0.0;
    return {width, height};
}

// The layout dictionary of the database, opened for read.
WzSmartPtr<WzDbDictionary> openLayoutDictionary(WzDbDatabase* pDb)
{
    const WzDbObjectPtr pObject = pDb->layoutDictionaryId(true).open(WzDb::kForRead);
    WzSmartPtr<WzDbDictionary> pDict(dynamic_cast<WzDbDictionary*>(pObject.get()));
    // Throws instead of returning null, so callers may use the result unchecked. loadDrawingViews
    // and selectLayout each turn the error into a message of their own.
    if (!pDict) throw WzError(eNotThatKindOfClass);
    return pDict;
}

} // namespace

// Replaces the first "%s" and nothing else. The argument is inserted as plain text, so a percent
// sign in a file name is not taken for a placeholder. A pattern without "%s" comes back unchanged.
std::u16string formatPrompt(const char16_t* pattern, const std::u16string& argument)
{
    std::u16string text(pattern);
    const std::size_t at = text.find(u"%s");
    if (at != std::u16string::npos) text.replace(at, 2, argument);
    return text;
}

// Ties InitInstance and ExitInstance to the lifetime of an object, so the second call also runs
// when a scope is left by an early return or an exception.
CQuarvelAppReference::CQuarvelAppReference() { CQuarvelApp::instance().InitInstance(); }
CQuarvelAppReference::~CQuarvelAppReference() { CQuarvelApp::instance().ExitInstance(); }

CConverter::CConverter() = default;
CConverter::~CConverter() = default;

IConverterPtr createConverter() { return IConverterPtr(new WzComObject<CConverter>()); }

const char* convResultName(ConvResult r) noexcept
{
    // No default label, so that a compiler can warn when a new result has no name here; the return
    // below covers values outside the enumeration.
    switch (r)
    {
    case ConvResult::kOk: return "ok";
    case ConvResult::kFalse: return "false";
    case ConvResult::kException: return "failed";
    case ConvResult::kInvalidArg: return "invalid argument";
    case ConvResult::kPointer: return "null pointer";
    case ConvResult::kPartial: return "partial image";
    }
    return "unknown";
}

// Replaces the prompt and gives kException to return in one step. m_reason is left alone, so a
// cause recorded earlier can still be read.
ConvResult CConverter::fail(std::u16string text)
{
    m_prompt = std::move(text);
    return ConvResult::kException;
}

// For setter arguments out of range. The setters call it before storing anything, so the former
// setting stays in force.
ConvResult CConverter::refuse(std::u16string text)
{
    m_prompt = std::move(text);
    return ConvResult::kInvalidArg;
}

// --- version and units names ---------------------------------------------------------

std::u16string CConverter::versionName(int code)
{
    // Neighbouring codes can share a name, as 32 and 33 both give R2018. A code not listed, such
    // as 12, gives "unknown".
    switch (code)
    {
    case 9: return u"R2.5";
    case 10: return u"R2.6";
    case 11: return u"R9";
    case 13: return u"R10";
    case 16: return u"R12/R11";
    case 19: return u"R13";
    case 20: return u"R14 beta";
    case 21: return u"R14";
    case 22: return u"R15 beta";
    case 23: return u"R15";
    case 24: return u"R2004 beta";
    case 25: return u"R2004";
    case 26:
    case 27: return u"R2007";
    case 28:
    case 29: return u"R2010";
    case 30:
    case 31: return u"R2014";
    case 32:
    case 33: return u"R2018";
    default: return u"unknown";
    }
}

std::u16string CConverter::unitsName(int insunits)
{
    // Indexed by the INSUNITS value, so the order must not change: 0 is no units, 4 millimetres, 6
    // metres, 20 parsecs. Values outside 0 to 20 read as no units.
    static const char16_t* const kNames[] = {
        u"No units",    u"Inches",     u"Feet",       u"Miles",       u"Millimeters",
        u"Centimeters", u"Meters",     u"Kilometers", u"Microinches", u"Mils",
        u"Yards",       u"Angstroms",  u"Nanometers", u"Microns",     u"Decimeters",
        u"Decameters",  u"Hectometers", u"Gigameters", u"Astronomical Units", u"Light Years",
        u"Parsecs"};
    return insunits >= 0 && insunits <= 20 ? kNames[insunits] : u"No units";
}

// --- loading ------------------------------------------------------------------------

bool CConverter::readsAsDwf(const std::u16string& path) { return isDwfPath(path); }

// Tries the normal read and, if that throws a WzError, the recovery. Errors of the recovery go to
// the caller, while the first error is left in pReadError, which may be null. A read that returns
// something other than a database gives null without a recovery, and an exception of another type
// leaves at once.
WzSmartPtr<WzDbDatabase> CConverter::readThroughHost(WzDbHostAppServices& services, const WzString& path,
                                                     const WzString& password, WzResult* pReadError)
{
    // Cleared first, so that eOk afterwards means the normal read did not throw.
    if (pReadError) *pReadError = eOk;
    try
    {
        // Code-page conversion and partial loading off; others may read and
        // write the file meanwhile.
        const WzRxObjectPtr pObject = services.readFile(path, 0, false, 0x40, password);
        return WzSmartPtr<WzDbDatabase>(dynamic_cast<WzDbDatabase*>(pObject.get()));
    }
    catch (const WzError& e)
    {
        // Recovery reads again; its error is the one that counts.
        if (pReadError) *pReadError = e.code();
    }
    WzRxSystemServices* pSystem = rxSystemServices();
    if (!pSystem) throw WzError(eNotInitializedYet);
    // Recovery works on a stream and not on a path, so the file is opened here for reading, and it
    // must already exist.
    const WzSmartPtr<WzStreamBuf> stream = pSystem->createFile(path, kWzFileRead, 0x40, kWzOpenExisting);
    if (!stream) throw WzError_FileException(eCantOpenFile, path);
    // The recovery reports what it finds and fixes into a record of its own.
    const WzRxObjectPtr pObject = services.recoverFile(stream.get(), nullptr, password);
    return WzSmartPtr<WzDbDatabase>(dynamic_cast<WzDbDatabase*>(pObject.get()));
}

// Reads the drawing and turns failures into a null result, with the cause in m_reason. Besides the
// load, takeDatabase and measurePendingViewSizes come through here when they need a new copy.
WzSmartPtr<WzDbDatabase> CConverter::readOrRecover(const std::u16string& path)
{
    // Dropped before the read, so that the last converted drawing does not stay in memory beside
    // the new one.
    m_pConvertedDb = nullptr;
    MyServices& services = CQuarvelApp::instance().services();
    // The services are shared by the whole application, so the password is set before each read
    // and replaces one left by an earlier read.
    services.setPassword(m_password);
    WzSmartPtr<WzDbDatabase> pDb;
    WzResult readError = eOk;
    try
    {
        if (isDwfPath(path))
        {
            // A failed import is a failed load: the empty database it leaves
            // holds nothing of the file.
            std::u16string reason;
            if (!m_context.importDwf(path, pDb, reason))
            {
                pDb = nullptr;
                m_reason = reason;
            }
            else
            {
                m_reason.clear();
            }
            return pDb;
        }
        // The read entry the client's summary uses too: both give one verdict.
        pDb = readThroughHost(services, toWzString(path), WzString(), &readError);
        // No exception, yet no database: what was read is something else.
        if (!pDb) m_reason = u"the file holds no drawing";
    }
    catch (const WzError& e)
    {
        // The reading's reason says most; recovery adds its own when it differs.
        const std::u16string recoverError = describeError(e);
        // One message is enough when the first read set no error or both steps failed with the
        // same code. Otherwise both are given, the first read's before "; recovery: " and then the
        // recovery's.
        if (readError == eOk || readError == e.code())
            m_reason = recoverError;
        else
            m_reason = describeError(WzError(readError)) + u"; recovery: " + recoverError;
        pDb = nullptr;
    }
    catch (const std::bad_alloc&)
    {
        m_reason = u"out of memory";
        pDb = nullptr;
    }
    catch (...)
    {
        pDb = nullptr;
    }
    if (pDb)
    {
        // Clears the reason of an earlier failure. readError is still set if the normal read
        // failed and recovery brought the drawing back, which is how the warning below is decided.
        m_reason.clear();
        // A drawing that only recovery could read may lack what the damage
        // took: the user hears of it even though the conversion goes on.
        if (readError != eOk)
            CQuarvelApp::instance().warn(u"the drawing could not be read as it stands (" +
                                         describeError(WzError(readError)) + u") and was recovered");
    }
    return pDb;
}

// Describes the file by path, password, size and time of change. The stamp is written only after
// both queries succeed, so a false result leaves it as it was.
bool CConverter::stampOf(const std::u16string& path, const std::u16string& password, FileStamp& stamp)
{
    const std::filesystem::path native(nativePath(path));
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(native, error);
    if (error) return false;
    const std::filesystem::file_time_type modified = std::filesystem::last_write_time(native, error);
    if (error) return false;
    stamp.path = path;
    // Part of the stamp so that a drawing read with one password is not reused after another has
    // been given.
    stamp.password = password;
    stamp.size = size;
    // The raw tick count is enough, because stamps are compared for equality and not converted to
    // a date.
    stamp.modified = static_cast<std::int64_t>(modified.time_since_epoch().count());
    return true;
}

// Hands over the kept drawing if its file, path and password are unchanged, and otherwise reads
// the file again. The member is emptied in both cases, because the caller audits the drawing and
// switches its layout. After one load, the first Convert gets the loaded drawing and a second one
// causes a new read. Null means that the read failed and m_reason says why.
WzSmartPtr<WzDbDatabase> CConverter::takeDatabase()
{
    WzSmartPtr<WzDbDatabase> pDb = std::move(m_pKeptDb);
    // Emptied explicitly, so that this does not rest on what the smart pointer's move leaves
    // behind.
    m_pKeptDb = nullptr;
    FileStamp now;
    if (pDb && stampOf(m_inputPath, m_password, now) && now == m_keptStamp) return pDb;
    // Released before the new read: two drawings are never held at once.
    pDb = nullptr;
    return readOrRecover(m_inputPath);
}

// Does the measuring that the load put off, at the first request for a size. It uses the kept
// drawing if there is one and otherwise reads the file again, provided its stamp still matches
// that of the load. False leaves the cause in m_reason.
bool CConverter::measurePendingViewSizes()
{
    if (!m_viewSizesPending) return true;
    WzSmartPtr<WzDbDatabase> pDb = m_pKeptDb;
    if (!pDb)
    {
        // A conversion changed the drawing it drew: the file is read again,
        // unless it is no longer the file that was loaded. Read with the
        // load's password: one given since is for the conversions, and the
        // sizes are those of the drawing as loaded.
        FileStamp before, after;
        // Copied out first, since both stamps below must be taken with the load's password to
        // compare equal.
        const std::u16string loadedPassword = m_keptStamp.password;
        if (!stampOf(m_inputPath, loadedPassword, before) || !(before == m_keptStamp))
        {
            m_reason = u"the drawing changed after it was loaded: load it again";
            return false;
        }
        // readOrRecover reads with m_password, so the load's password is lent to it for the call.
        // The current one is put back before the result is examined, so the failure return below
        // does not lose it.
        std::u16string current = std::move(m_password);
        m_password = loadedPassword;
        pDb = readOrRecover(m_inputPath);
        m_password = std::move(current);
        if (!pDb) return false;
        // The first check covers the time before the read; this one catches a file that changed
        // while it was being read.
        if (!stampOf(m_inputPath, loadedPassword, after) || !(after == before))
        {
            m_reason = u"the drawing changed after it was loaded: load it again";
            return false;
        }
        // As read from the unchanged file, it serves the next conversion.
        m_pKeptDb = pDb;
    }
    // Every view has the size of the active space.
    m_viewSizes.assign(m_viewNames.size(), activeSpaceSize(pDb.get()));
    // Cleared only after a successful measure, so a request that failed is tried again the next
    // time.
    m_viewSizesPending = false;
    return true;
}

// Starts by dropping the results of the previous load, so that a failure does not leave the old
// views looking like those of the new file. m_loaded becomes 1 only after all the layouts have
// been read, and Convert and viewSize depend on it.
ConvResult CConverter::loadDrawingViews()
{
    m_loaded = 0;
    m_viewNames.clear();
    m_viewSizes.clear();
    m_viewSizesPending = false;
    m_pKeptDb = nullptr;
    m_pConvertedDb = nullptr;
    const std::string native = nativePath(m_inputPath);
    // The empty path is tested first and gets the same message as a missing file.
    if (m_inputPath.empty() || !pathExists(native))
        return fail(formatPrompt(u"The file %s is not existence!", m_inputPath));
    // Directories, pipes and devices are never opened: nothing may block on them.
    if (!wz::platform::isReadableRegularFile(native))
    {
        m_reason = wz::platform::isDirectory(native) ? u"it is a folder" : u"it is not a readable regular file";
        return fail(formatPrompt(u"Load file %s failure!", m_inputPath));
    }
    // Taken before the read: a file changed while it is read is not kept.
    FileStamp before;
    // If no stamp can be taken the load still goes on; the drawing is then measured at once and
    // not kept.
    const bool stamped = stampOf(m_inputPath, m_password, before);
    WzSmartPtr<WzDbDatabase> pDb = readOrRecover(m_inputPath);
    if (!pDb) return fail(formatPrompt(u"Load file %s failure!", m_inputPath));
    try
    {
        // Opened before the version and units are stored, so a drawing without a usable layout
        // dictionary fails before those are changed.
        const WzSmartPtr<WzDbDictionary> pDict = openLayoutDictionary(pDb.get());
        m_version = versionName(pDb->sourceFileVersion());
        m_units = unitsName(static_cast<int>(pDb->getINSUNITS()));
        const WzDbObjectId modelSpace = pDb->modelSpaceBlockId();
        for (WzDbDictionaryIteratorPtr it = pDict->newIterator(0); !it->done(); it->next())
        {
            const WzDbObjectPtr pObject = it->getObject(WzDb::kForRead);
            auto* pLayout = dynamic_cast<WzDbLayout*>(pObject.get());
            if (!pLayout) throw WzError(eNotThatKindOfClass);
            // Leaves out the layout of model space unless it has a media name.
            if (pLayout->blockTableRecordId() == modelSpace && pLayout->mediaName().getLength() == 0) continue;
            // Inserting at the front reverses the dictionary's order: names met as A, B, C are
            // stored as C, B, A, and view 1 is C. get_ViewName, viewSize and Convert count by this
            // order, so it must stay the same for all three.
            m_viewNames.insert(m_viewNames.begin(), fromWzString(it->name()));
        }
        m_loaded = 1;
        FileStamp after;
        // The drawing is kept only if the file had the same stamp before and after the read.
        // Measuring is then put off until a size is asked for, so a caller who only converts does
        // not pay for it.
        if (stamped && stampOf(m_inputPath, m_password, after) && after == before)
        {
            m_pKeptDb = pDb;
            m_keptStamp = before;
            m_viewSizesPending = !m_viewNames.empty();
        }
        else if (!m_viewNames.empty())
        {
            // Every view has the size of the active space. Measured now: the
            // file cannot be read as it was again.
            m_viewSizes.assign(m_viewNames.size(), activeSpaceSize(pDb.get()));
        }
    }
    catch (const WzError&)
    {
        m_loaded = 0;
        return fail(formatPrompt(u"Load file %s's views failure!", m_inputPath));
    }
    return ConvResult::kOk;
}

// Loads the drawing right away, so a password the file needs has to be set before this call. The
// path is stored even when the load fails.
ConvResult CConverter::put_InputFile(const std::u16string& path)
{
    m_inputPath = path;
    m_reason.clear();
    try
    {
        return loadDrawingViews();
    }
    catch (...)
    {
        m_loaded = 0;
        return fail(formatPrompt(u"Load file %s failure!", m_inputPath));
    }
}

// --- views ----------------------------------------------------------------------------

std::int32_t CConverter::findViewIndex(const std::u16string& name) const
{
    // Returns a position counted from 1, with 0 for no match. Case is ignored, and the first match
    // wins.
    for (std::size_t i = 0; i < m_viewNames.size(); ++i)
        if (equalNoCase(m_viewNames[i], name)) return static_cast<std::int32_t>(i + 1);
    return 0;
}

ConvResult CConverter::get_ViewCount(std::int32_t* pVal)
{
    if (!pVal) return ConvResult::kPointer;
    *pVal = static_cast<std::int32_t>(m_viewNames.size());
    return ConvResult::kOk;
}

ConvResult CConverter::get_ViewName(std::int32_t index, std::optional<std::u16string>* pVal)
{
    if (!pVal) return ConvResult::kPointer;
    // An index outside the list is no error: the caller gets an empty value together with kOk.
    // Testing for 1 first keeps a negative index away from the unsigned cast.
    if (index >= 1 && static_cast<std::size_t>(index) <= m_viewNames.size())
        *pVal = m_viewNames[static_cast<std::size_t>(index - 1)];
    else
        *pVal = std::nullopt;
    return ConvResult::kOk;
}

// Accepts a view by name or by number from 1. A name that is not found falls back to the first
// view, as 0 is raised to 1, whereas a number out of range gives kFalse. With no views at all even
// the fallback fails the range check. Convert is stricter and does not replace an unknown name.
ConvResult CConverter::viewSize(const ConvView* pView, bool width, double* pVal)
{
    if (!pVal) return ConvResult::kPointer;
    if (m_loaded != 1 || !pView) return ConvResult::kFalse;
    std::int32_t index = 0;
    if (const auto* pName = std::get_if<std::u16string>(pView))
        index = std::max<std::int32_t>(findViewIndex(*pName), 1);
    else if (const auto* pNarrow = std::get_if<std::string>(pView))
        index = std::max<std::int32_t>(findViewIndex(wz::platform::utf8ToUtf16(*pNarrow)), 1);
    else if (const auto* pIndex = std::get_if<std::int32_t>(pView))
        index = *pIndex;
    else
        return ConvResult::kFalse;
    if (index < 1 || static_cast<std::size_t>(index) > m_viewNames.size()) return ConvResult::kFalse;
    // The measure reads and walks the drawing, as the load did under its
    // own guard: nothing it throws leaves the property.
    try
    {
        // Comes after the range check, so a request that cannot be answered does not cause the
        // file to be read.
        if (!measurePendingViewSizes()) return ConvResult::kFalse;
    }
    catch (const std::bad_alloc&)
    {
        m_reason = u"out of memory";
        return ConvResult::kFalse;
    }
    catch (...)
    {
        m_reason = u"the drawing's extents could not be measured";
        return ConvResult::kFalse;
    }
    // There is one size per view name by now, filled in by the load or by the measure above, so
    // the checked index fits here too.
    const auto& size = m_viewSizes[static_cast<std::size_t>(index - 1)];
    *pVal = width ? size.first : size.second;
    return ConvResult::kOk;
}

ConvResult CConverter::get_ViewWidth(const ConvView* pView, double* pVal) { return viewSize(pView, true, pVal); }
ConvResult CConverter::get_ViewHeight(const ConvView* pView, double* pVal) { return viewSize(pView, false, pVal); }

ConvResult CConverter::get_Version(std::u16string* pVal)
{
    if (!pVal) return ConvResult::kPointer;
    *pVal = m_version;
    return ConvResult::kOk;
}

ConvResult CConverter::get_Units(std::u16string* pVal)
{
    if (!pVal) return ConvResult::kPointer;
    *pVal = m_units;
    return ConvResult::kOk;
}

ConvResult CConverter::get_Prompt(std::u16string* pVal)
{
    if (!pVal) return ConvResult::kPointer;
    *pVal = m_prompt;
    return ConvResult::kOk;
}

ConvResult CConverter::get_Reason(std::u16string* pVal)
{
    if (!pVal) return ConvResult::kPointer;
    *pVal = m_reason;
    return ConvResult::kOk;
}

// --- settings ----------------------------------------------------------------------------

ConvResult CConverter::put_ImageFormat(std::int16_t format)
{
    // A format outside 0..4 is kept: the conversion then reports it.
    m_context.settings().imageFormat = format;
    return ConvResult::kOk;
}

ConvResult CConverter::put_ZoomType(std::int16_t type)
{
    m_context.settings().zoomType = type;
    return ConvResult::kOk;
}

// Checks the sides and then their product before storing either, so the stored pair stays within
// both limits and a refused call changes nothing.
ConvResult CConverter::setImageSize(std::int32_t width, std::int32_t height)
{
    if (width < 1 || width > CIMGRender::kMaxImageSide || height < 1 || height > CIMGRender::kMaxImageSide)
        return refuse(u"The image width and height must be in the range 1 to " + decimal(CIMGRender::kMaxImageSide));
    // Multiplied in 64 bits, so that the product cannot overflow before it is compared.
    if (std::int64_t(width) * height > CIMGRender::kMaxImagePixels)
        return refuse(u"The image may hold at most " + decimal(CIMGRender::kMaxImagePixels) + u" pixels");
    m_context.settings().width = width;
    m_context.settings().height = height;
    return ConvResult::kOk;
}

// Each setter checks its side together with the current value of the other. When both change, the
// order can matter: a large width may be refused while the old height is still large, and be
// accepted once the height has been lowered.
ConvResult CConverter::put_Height(std::int32_t pixels) { return setImageSize(m_context.settings().width, pixels); }
ConvResult CConverter::put_Width(std::int32_t pixels) { return setImageSize(pixels, m_context.settings().height); }

ConvResult CConverter::put_Background(std::int32_t index)
{
    if (index < 0 || index > 255) return refuse(u"The background color index must be in the range 0 to 255");
    // Kept here as well as in the context, because Convert sets the context's index again from
    // this copy before it draws.
    m_backgroundCopy = index;
    m_context.setBackgroundIndex(index);
    return ConvResult::kOk;
}

ConvResult CConverter::AddFontPath(const std::u16string& folder)
{
    // The path goes to the application object, so it serves other converters in the same process
    // too.
    CQuarvelApp::instance().addFontPath(folder);
    return ConvResult::kOk;
}

ConvResult CConverter::put_ColorMode(std::int32_t mode)
{
    m_context.settings().colorMode = mode;
    // A mode other than 0 forces the background to index 7, so a different background has to be
    // set after the mode. Going back to 0 does not restore the former index.
    if (mode != 0)
    {
        m_backgroundCopy = 7;
        m_context.setBackgroundIndex(7);
    }
    return ConvResult::kOk;
}

ConvResult CConverter::get_PenWidth(std::int16_t index, std::int16_t* pVal)
{
    if (!pVal) return ConvResult::kPointer;
    // The unsigned cast lets one comparison catch both ends: -1 becomes 65535 and is refused like
    // an index that is too large.
    if (static_cast<std::uint16_t>(index) > 255) return fail(u"The color index must be in the  range (1~266)");
    *pVal = static_cast<std::int16_t>(CIMGRenderSettings::penWidth(index));
    return ConvResult::kOk;
}

ConvResult CConverter::put_PenWidth(std::int16_t index, std::int16_t width)
{
    if (static_cast<std::uint16_t>(index) > 255) return fail(u"The color index must be in the  range (1~266)");
    // The pen widths are static data of CIMGRenderSettings, so a change applies to all converters
    // in the process, whereas the line below affects this one alone.
    CIMGRenderSettings::setPenWidth(index, width);
    // Giving a pen width means drawing by pen widths, so the use of lineweights is switched off.
    m_context.settings().useLineweights = 0;
    return ConvResult::kOk;
}

ConvResult CConverter::get_DPI(std::int16_t* pVal)
{
    if (!pVal) return ConvResult::kPointer;
    // Reading the resolution switches to sizing by it, as writing does.
    m_context.settings().dpiSizing = 1;
    *pVal = static_cast<std::int16_t>(m_context.settings().dpi);
    return ConvResult::kOk;
}

ConvResult CConverter::put_DPI(std::int16_t dpi)
{
    if (dpi < 1 || dpi > 10000) return refuse(u"The DPI must be in the range 1 to 10000");
    // Stays on from here, as the setters of the pixel size do not take it back.
    m_context.settings().dpiSizing = 1;
    m_context.settings().dpi = dpi;
    return ConvResult::kOk;
}

ConvResult CConverter::get_Heightmm(double* pVal)
{
    if (!pVal) return ConvResult::kPointer;
    *pVal = m_context.settings().heightMm;
    return ConvResult::kOk;
}

ConvResult CConverter::put_Heightmm(double mm)
{
    // isfinite refuses NaN and the infinities, and the comparison refuses zero and negative
    // values, so the size stored here is a usable length.
    if (!std::isfinite(mm) || !(mm > 0.0)) return refuse(u"The height in millimetres must be a finite number above 0");
    m_context.settings().heightMm = mm;
    return ConvResult::kOk;
}

ConvResult CConverter::get_Widthmm(double* pVal)
{
    if (!pVal) return ConvResult::kPointer;
    *pVal = m_context.settings().widthMm;
    return ConvResult::kOk;
}

ConvResult CConverter::put_Widthmm(double mm)
{
    if (!std::isfinite(mm) || !(mm > 0.0)) return refuse(u"The width in millimetres must be a finite number above 0");
    m_context.settings().widthMm = mm;
    return ConvResult::kOk;
}

ConvResult CConverter::get_quality(std::int32_t* pVal)
{
    if (!pVal) return ConvResult::kPointer;
    *pVal = m_context.settings().quality;
    return ConvResult::kOk;
}

ConvResult CConverter::put_quality(std::int32_t quality)
{
    if (quality < 0 || quality > 100) return refuse(u"The JPEG quality must be in the range 0 to 100");
    m_context.settings().quality = quality;
    return ConvResult::kOk;
}

ConvResult CConverter::get_RotateType(std::int16_t* pVal)
{
    if (!pVal) return ConvResult::kPointer;
    *pVal = static_cast<std::int16_t>(m_context.settings().rotateType);
    return ConvResult::kOk;
}

ConvResult CConverter::put_RotateType(std::int16_t type)
{
    m_context.settings().rotateType = type;
    return ConvResult::kOk;
}

ConvResult CConverter::AddExcudeLayer(const std::u16string& layer)
{
    // Names are added to the list as they come, converted to UTF-8; a name given twice is stored
    // twice.
    m_context.settings().excludedLayers.push_back(wz::platform::utf16ToUtf8(layer));
    return ConvResult::kOk;
}

ConvResult CConverter::get_UsePlotSize(std::int16_t* pVal)
{
    if (!pVal) return ConvResult::kPointer;
    *pVal = static_cast<std::int16_t>(m_context.settings().usePlotSize);
    return ConvResult::kOk;
}

ConvResult CConverter::put_UsePlotSize(std::int16_t on)
{
    m_context.settings().usePlotSize = on;
    return ConvResult::kOk;
}

ConvResult CConverter::get_Password(std::u16string* pVal)
{
    if (!pVal) return ConvResult::kPointer;
    *pVal = m_password;
    return ConvResult::kOk;
}

ConvResult CConverter::put_Password(const std::u16string& password)
{
    // Takes effect at the next read. It no longer matches the stamp of a drawing kept under
    // another password, so the next conversion reads the file again with the new one.
    m_password = password;
    return ConvResult::kOk;
}

// --- converting ------------------------------------------------------------------------

bool CConverter::selectLayout(WzDbDatabase* pDb, const std::u16string& viewName)
{
    // No name means that the drawing keeps the layout it was saved with.
    if (viewName.empty()) return true;
    try
    {
        const WzSmartPtr<WzDbDictionary> pDict = openLayoutDictionary(pDb);
        for (WzDbDictionaryIteratorPtr it = pDict->newIterator(0); !it->done(); it->next())
        {
            if (!equalNoCase(fromWzString(it->name()), viewName)) continue;
            // A layout that was found but cannot be activated is caught separately, so that the
            // message does not claim it is missing. An error in opening or walking the dictionary
            // ends in the "No layout" message below.
            try
            {
                pDb->setCurrentLayout(it->objectId());
                return true;
            }
            catch (const WzError& e)
            {
                m_prompt = formatPrompt(u"Setting active Layout failed: %s", viewName) + u" (" +
                           fromWzString(e.description()) + u")";
                return false;
            }
        }
    }
    catch (const WzError&)
    {
    }
    m_prompt = formatPrompt(u"No layout is named %s!", viewName);
    return false;
}

// Returns the text of the refusal, or an empty string if the name can be used. Convert asks before
// it takes the database, so a bad name neither uses up the kept drawing nor causes a read.
std::u16string CConverter::checkOutputName(const std::u16string& outputFileName) const
{
    if (outputFileName.empty()) return u"The output file name is empty!";
    // The name once its extension is cut must still name a file: "odir/"
    // and "odir/.png" would save a hidden ".png" in the folder.
    const std::u16string cut = imageOutputName(outputFileName, -1);
    // Both separators are accepted; without one the whole name is the last part.
    const std::size_t separator = cut.find_last_of(u"/\\");
    const std::u16string last = separator == std::u16string::npos ? cut : cut.substr(separator + 1);
    if (last.empty() || last == u"." || last == u"..")
        return formatPrompt(u"The output file name %s names no file, only a folder!", outputFileName);
    // The comparison needs the name the image will really be saved under, with the extension of
    // the chosen format.
    const std::u16string target = imageOutputName(outputFileName, m_context.settings().imageFormat);
    std::error_code error;
    // Compares the files themselves and not their names, so another spelling or a link to the
    // input is recognised too. A target that does not exist yet gives false or an error, and
    // neither is a refusal.
    if (std::filesystem::equivalent(std::filesystem::path(nativePath(target)),
                                    std::filesystem::path(nativePath(m_inputPath)), error) &&
        !error)
        return formatPrompt(u"The output file %s is the input drawing!", target);
    return std::u16string();
}

// Runs the whole conversion: check the names, take the database, audit it, select the layout, draw
// and save, then report. Each step needs the one before it, and the audit precedes the drawing so
// that the repairs show in the image. If a step fails after the database was taken, that database
// is given up and the next call reads the file again.
ConvResult CConverter::Convert(const std::u16string& outputFileName, const ConvView* pView)
{
    m_reason.clear();
    if (m_loaded == 0)
    {
        // The prompt of a failed load is kept, since it says why there is no drawing.
        if (m_prompt.empty()) m_prompt = u"No drawing is loaded!";
        return ConvResult::kException;
    }
    if (std::u16string refusal = checkOutputName(outputFileName); !refusal.empty()) return fail(std::move(refusal));
    std::u16string viewName;
    // Without a view the name stays empty and selectLayout leaves the current layout as it is.
    if (pView)
    {
        if (const auto* pName = std::get_if<std::u16string>(pView))
            viewName = *pName;
        else if (const auto* pNarrow = std::get_if<std::string>(pView))
            viewName = wz::platform::utf8ToUtf16(*pNarrow);
        else if (const auto* pIndex = std::get_if<std::int32_t>(pView))
        {
            // Checked before the subtraction below, which turns the number counted from 1 into a
            // position in the list.
            if (*pIndex < 1 || static_cast<std::size_t>(*pIndex) > m_viewNames.size())
                return fail(u"The view index " + decimal(*pIndex) + u" is out of the range 1 to " +
                            decimal(static_cast<long long>(m_viewNames.size())));
            viewName = m_viewNames[static_cast<std::size_t>(*pIndex - 1)];
        }
    }
    // Set again for each conversion, so that a value left in the context by an earlier one does
    // not carry over.
    m_context.setBackgroundIndex(m_backgroundCopy);
    try
    {
        WzSmartPtr<WzDbDatabase> pDb = takeDatabase();
        if (!pDb) return fail(formatPrompt(u"Load file %s failure!", m_inputPath));
        // Shares the database and does not copy it, so the audit and the layout change below show
        // in it. The next read through readOrRecover lets go of it.
        if (m_keepConverted) m_pConvertedDb = pDb;
        // A repaired drawing (a block inserting itself, a stale reactor) is
        // drawn as repaired; the host is told, the prompt stays the image's.
        if (const std::int32_t repaired = auditForConversion(pDb.get()); repaired > 0)
            CQuarvelApp::instance().services().reportWarning(
                WzString(u"AUDIT"),
                toWzString(decimal(repaired) + u" error(s) of the drawing were repaired by the audit"));
        // The prompt was set by selectLayout, so fail() is not used here.
        if (!selectLayout(pDb.get(), viewName)) return ConvResult::kException;
        // Started at the first drawing and then kept by the converter, so later conversions do not
        // start it again.
        if (!m_gdiplus) m_gdiplus.emplace();
        std::u16string drawError;
        const int status = m_context.renderAndSave(pDb.get(), outputFileName, drawError);
        switch (status)
        {
        // 0 means that the image was saved; drawError may still hold text, which is dealt with
        // below.
        case 0: break;
        case CIMGRender::kStatusBadImageSize: return fail(drawError);
        case 3: return fail(u"OutOfMemory ");
        case 10: return fail(u"Output Path not Found!");
        case 13: return fail(u"Unknown Image Format!");
        default:
        {
            // The general message is followed by the cause of the failed save when the context
            // recorded one.
            const std::u16string& reason = m_context.lastSaveFailure();
            return fail(reason.empty() ? std::u16string(u"Convert File failure!") : u"Convert File failure! " + reason);
        }
        }
        // Characters no font holds are drawn (as their font's missing-glyph
        // form): the image stands, and the count is told.
        std::u16string missingNote;
        if (const std::uint64_t missing = m_context.missingGlyphCount(); missing > 0)
        {
            missingNote = decimal(static_cast<long long>(missing)) +
                          u" character(s) that no font holds were drawn as the missing-glyph form";
            CQuarvelApp::instance().services().reportWarning(WzString(u"TEXT"), toWzString(missingNote));
        }
        // The file exists but its content is incomplete, so the result is kPartial and neither a
        // failure nor kOk. The remarks are joined into one prompt with "; " between them.
        if (!drawError.empty())
        {
            m_prompt = u"The image was saved, but drawing it failed: " + drawError;
            if (!missingNote.empty()) m_prompt += u"; " + missingNote;
            if (!m_context.budgetWarning().empty()) m_prompt += u"; " + m_context.budgetWarning();
            return ConvResult::kPartial;
        }
        // A drawing cut short by the work budget is still a conversion; the
        // prompt says what was left out.
        m_prompt = m_context.budgetWarning();
        // The separator is added only when a budget warning comes first. After kOk an empty prompt
        // therefore means that there was nothing to remark on.
        if (!missingNote.empty()) m_prompt += (m_prompt.empty() ? u"" : u"; ") + missingNote;
        return ConvResult::kOk;
    }
    catch (const WzError& e)
    {
        // The handlers turn what the steps above throw into a result with a prompt, so the caller
        // gets a code and not an exception.
        return fail(u"Convert File failure! " + fromWzString(e.description()));
    }
    catch (const std::bad_alloc&)
    {
        return fail(u"OutOfMemory ");
    }
    catch (...)
    {
        return fail(u"Convert File failure!");
    }
}
