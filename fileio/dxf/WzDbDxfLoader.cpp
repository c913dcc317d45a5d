// The DXF loader's resolver queue and its reading of the HEADER section: the
// pre-scan for the version and the handle seed, then each variable by name
// to its setter, stored directly, or held back until the tables are read.

#include <algorithm>
#include <climits>
#include <string_view>
#include <vector>

#include "database/audit/WzDbAuditInfo.h"
#include "database/filing/dxf/WzDbDxfFileFilers.h"
#include "fileio/dxf/WzDbDxfLoader.h"
#include "database/header/WzSysVarErrors.h"
#include "database/objects/WzDbDictionary.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseFiledData.h"
#include "database/summaryinfo/WzDbDatabaseSummaryInfo.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/text/WzCharMapper.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"

namespace
{
// --- reads of the table rows -------------------------------------------------------

double readAs_Double(WzDbDxfFiler* f) { return f->readDouble(); }
// The table macros paste their READ argument onto readAs_, so each row picks its conversion at
// compile time, and a READ with no function here does not compile. The return type has to suit the
// setter the row names.
double readAs_Angle(WzDbDxfFiler* f) { return f->readAngle(); }
std::int16_t readAs_Int16(WzDbDxfFiler* f) { return f->readInt16(); }
// Every nonzero number counts as true: 2 or -1 in the file is stored as 1.
std::uint8_t readAs_BoolFrom16(WzDbDxfFiler* f) { return f->readInt16() != 0 ? 1 : 0; }
std::uint16_t readAs_UInt16(WzDbDxfFiler* f) { return f->readUInt16(); }
// The cast keeps the bits, so a negative byte comes out large: -1 becomes 255.
std::uint8_t readAs_Int8(WzDbDxfFiler* f) { return std::uint8_t(f->readInt8()); }
std::uint8_t readAs_BoolFrom8(WzDbDxfFiler* f) { return f->readInt8() != 0 ? 1 : 0; }
std::uint8_t readAs_Bool(WzDbDxfFiler* f) { return f->readBool() ? 1 : 0; }
WzString readAs_String(WzDbDxfFiler* f) { return f->readStringValue(); }
WzGePoint3d readAs_Point3d(WzDbDxfFiler* f) { return f->readPoint3d(); }
WzGePoint2d readAs_Point2d(WzDbDxfFiler* f) { return f->readPoint2d(); }

// A colour index 0 to 256; another value is refused like a setter's range.
WzCmColor dxfColorOfIndex(std::int16_t value)
{
    // The test is made on the signed value, before the cast below; cast first, -1 would turn into
    // 65535. The bounds go along in the error so that the reader can name the permitted range in
    // its report.
    if (value < 0 || value > 256) throw WzError_InvalidSysvarValue(WzString(), 0, 256);
    WzCmColor color;
    color.setColorIndex(std::uint16_t(value));
    return color;
}

// The value group is read before its range is checked, so a refused colour leaves the filer past
// the number and the next variable can be read normally.
WzCmColor readAs_Color16(WzDbDxfFiler* f) { return dxfColorOfIndex(f->readInt16()); }

// A Julian date; a value no date can hold is refused like a setter's range.
WzDateTime dxfDateOf(double packed)
{
    WzDateTime date;
    // A plain WzError from the conversion would pass the per-variable handlers in
    // readHeaderVariables and end the whole header read. Thrown again as an invalid variable
    // value, it costs this one date only.
    try
    {
        date.setFromDouble(packed);
    }
    catch (const WzError&)
    {
        throw WzError_InvalidSysvarValue(WzString());
    }
    return date;
}

WzDbObjectId dxfIdOfHandle(WzDbDatabase* pDb, std::uint64_t handle)
{
    // Handle 0 stands for no object, so it gives the null id without asking the database.
    if (!handle) return WzDbObjectId();
    return pDb->objectIdForHandle(WzDbHandle(handle), handle < kDxfFirstReservedHandle);
}

using DxfHeaderHandler = void (*)(WzDbDxfLoader&, WzDbDatabase*, WzDbDxfFiler*);

// One row of the name lookup. The handler is a plain function pointer: lambdas without captures
// and static member functions both convert to it, so rows from the table and rows with handling of
// their own can share one sorted list.
struct DxfHeaderEntry
{
    // A view, not a copy: it must refer to text that lives as long as the program, as the string
    // literals here do. It has to be upper case with its "$", because file names are turned into
    // upper case before the search and a lower-case row would never match.
    std::u16string_view name;
    DxfHeaderHandler handler;
};

// Makes a row from a bare name: WZ_DXF_HV(ABC, Double) gives the key "$ABC" and a handler that
// calls d->setABC(readAs_Double(f)). The name must therefore be both the header's name and the end
// of a database setter's name.
#define WZ_DXF_HV(NAME, READ) \
    {u"$" #NAME, [](WzDbDxfLoader&, WzDbDatabase* d, WzDbDxfFiler* f) { d->set##NAME(readAs_##READ(f)); }},
// For a variable whose database setter is not called after its header name: NAME makes the key,
// SETTER the call.
#define WZ_DXF_HV_AS(NAME, SETTER, READ) \
    {u"$" #NAME, [](WzDbDxfLoader&, WzDbDatabase* d, WzDbDxfFiler* f) { d->set##SETTER(readAs_##READ(f)); }},
// The included rows expand here through the two macros, which are undefined right after. Their
// order does not matter, since index() sorts the merged list.
const DxfHeaderEntry kDxfSetterEntries[] = {
#include "fileio/dxf/WzDxfHeaderVars.def"
};
#undef WZ_DXF_HV
#undef WZ_DXF_HV_AS

// A name as the header reader compares it: trailing white space cut and upper
// case, in ASCII directly (where the text conversions agree with it), through
// the string operations otherwise.
void dxfHeaderNameKey(std::u16string& name)
{
    // A single character from 0x80 up sends the whole name through the string class, because its
    // upper case can't be had by arithmetic. In the ASCII path "$abc" followed by a blank and a
    // tab becomes "$ABC".
    bool ascii = true;
    for (char16_t c : name) ascii = ascii && c < 0x80;
    if (!ascii)
    {
        WzString text(name.data(), int(name.size()));
        text.trimRight();
        text.makeUpper();
        name.assign(text.chars(), std::size_t(text.getLength()));
        return;
    }
    while (!name.empty() && (name.back() == u' ' || (name.back() >= 9 && name.back() <= 13))) name.pop_back();
    // Lower-case ASCII letters lie 32 above their capitals: 'a' is 97 and 'A' is 65. Digits, "$"
    // and "_" are outside the tested range and stay as they are.
    for (char16_t& c : name)
        if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
}
} // namespace

// Handling of its own for the variables the table does not hold; a friend of
// the loader for its held values.
struct WzDxfHeaderReader
{
    using Held = WzDbDxfLoader::HeldHeaderValues;

    static Held& held(WzDbDxfLoader& l) { return l.m_held; }

    // The member is a template argument rather than a parameter, so each held variable gets a
    // function that still has the plain handler signature. Only the text is kept here, as the
    // record it names may not have been read yet. A variable that occurs twice keeps its last
    // text.
    template <WzString Held::*Member>
    static void holdText(WzDbDxfLoader& l, WzDbDatabase*, WzDbDxfFiler* f)
    {
        held(l).*Member = f->readStringValue();
    }

    // The value is left unread; the main loop moves on from it with its next group. For $ACADVER
    // and $HANDSEED prescanHeader takes the value. The rows must still exist, or these names would
    // be reported as unknown variables.
    static void nothing(WzDbDxfLoader&, WzDbDatabase*, WzDbDxfFiler*) {}
    // The value is read and dropped. Having a handler at all keeps the name from being reported as
    // unknown.
    static void unusedInt16(WzDbDxfLoader&, WzDbDatabase*, WzDbDxfFiler* f) { f->readInt16(); }
    static void unusedPoint2d(WzDbDxfLoader&, WzDbDatabase*, WzDbDxfFiler* f) { f->readPoint2d(); }

    static void maintenance(WzDbDxfLoader& l, WzDbDatabase* d, WzDbDxfFiler* f)
    {
        const int version = l.version();
        // The width of the number depends on the file version: 16 bits before R2018, 32 bits from
        // then on. The loader's version must therefore be set before the header variables are
        // read.
        const std::int32_t m = before(version, WzDwgVersion::R2018) ? f->readInt16() : f->readInt32();
        // Database, filed data and loader all receive the same maintenance number; a change to one
        // of these three stores needs the others changed too. The version itself is handed back
        // unaltered.
        d->setLoadedFileVersion(version, m);
        d->filedData()->m_originalMaintenance = m;
        l.setVersion(version, m);
    }

    static void currentColor(WzDbDxfLoader& l, WzDbDatabase* d, WzDbDxfFiler* f)
    {
        const std::int16_t value = f->readInt16();
        // Seen as unsigned, a negative index also fails this one test: -1 becomes 65535, and the
        // warning then reads "Not 65535". The problem is reported here instead of thrown so that
        // the message can carry the value. CECOLOR keeps what it had.
        if (std::uint16_t(value) > 256)
        {
            WzString notValue;
            notValue.format(u"Not %d", int(std::uint16_t(value)));
            WzString validation;
            validation.format(u"Not %d..%d", 0, 256);
            l.reportHeaderProblem(WzString(u"System Variable \"$CECOLOR\""), validation,
                                  WzString(u"System Variable \"$CECOLOR\" = ") + notValue + u" - Invalid");
            return;
        }
        d->setCECOLOR(dxfColorOfIndex(value));
    }

    static void interferenceColor(WzDbDxfLoader&, WzDbDatabase* d, WzDbDxfFiler* f)
    {
        const std::int16_t value = f->readInt16();
        // An index outside 0 to 256 is passed over without a report, unlike $CECOLOR, and the
        // colour in the database stays as it was.
        if (std::uint16_t(value) <= 256) d->setINTERFERECOLOR(dxfColorOfIndex(value));
    }

    static void codePage(WzDbDxfLoader&, WzDbDatabase* d, WzDbDxfFiler* f)
    {
        d->filedData()->m_DWGCODEPAGE = WzCharMapper::codePageIdByName(f->readStringValue());
    }

    static void dimFit(WzDbDxfLoader&, WzDbDatabase* d, WzDbDxfFiler* f)
    {
        // One $DIMFIT number is split over two newer variables, with the number as index into both
        // rows. A 4 gives DIMATFIT 3 and DIMTMOVE 1; a 5 gives 3 and 2. Numbers outside 0 to 5
        // must not reach the arrays, so they take 3 and 0 instead.
        static constexpr std::int16_t kFit[6] = {0, 1, 2, 3, 3, 3};
        static constexpr std::int16_t kMove[6] = {0, 0, 0, 0, 1, 2};
        const int n = f->readInt16();
        const bool known = n >= 0 && n <= 5;
        d->setDIMATFIT(known ? kFit[n] : 3);
        d->setDIMTMOVE(known ? kMove[n] : 0);
    }

    static void dimUnit(WzDbDxfLoader&, WzDbDatabase* d, WzDbDxfFiler* f)
    {
        // $DIMUNIT counts from 1, hence the n - 1 below. It combines the unit format with the way
        // fractions are written: 4 gives DIMLUNIT 4 with DIMFRAC 0, while 6 gives the same
        // DIMLUNIT 4 with DIMFRAC 2. The two rows must stay aligned.
        static constexpr std::int16_t kUnit[8] = {1, 2, 3, 4, 5, 4, 5, 6};
        static constexpr std::int16_t kFrac[8] = {0, 0, 0, 0, 0, 2, 2, 0};
        const int n = f->readInt16();
        const bool known = n >= 1 && n <= 8;
        d->setDIMLUNIT(known ? kUnit[n - 1] : 2);
        d->setDIMFRAC(known ? kFrac[n - 1] : 2);
    }

    static void measurement(WzDbDxfLoader&, WzDbDatabase* d, WzDbDxfFiler* f)
    {
        const std::int16_t value = f->readInt16();
        // Any other number leaves the setting of the database unchanged and is not reported.
        if (value == 0 || value == 1) d->setMEASUREMENT(value);
    }

    // This and the store functions below write straight into the filed data and so bypass the
    // database's setters: no setter's check or refusal applies to these variables.
    template <WzDbObjectId WzDbDatabaseFiledData::*Member>
    static void storeId(WzDbDxfLoader&, WzDbDatabase* d, WzDbDxfFiler* f)
    {
        d->filedData()->*Member = dxfIdOfHandle(d, f->readHandle());
    }

    template <WzGePoint2d WzDbDatabaseFiledData::*Member>
    static void storePoint2d(WzDbDxfLoader&, WzDbDatabase* d, WzDbDxfFiler* f)
    {
        d->filedData()->*Member = f->readPoint2d();
    }

    template <WzGePoint3d WzDbDatabaseFiledData::*Member>
    static void storePoint3d(WzDbDxfLoader&, WzDbDatabase* d, WzDbDxfFiler* f)
    {
        d->filedData()->*Member = f->readPoint3d();
    }

    template <WzGeVector3d WzDbDatabaseFiledData::*Member>
    static void storeVector3d(WzDbDxfLoader&, WzDbDatabase* d, WzDbDxfFiler* f)
    {
        // The filer delivers a direction as a point of three coordinates, so it is rebuilt as a
        // vector component by component. The length is kept as read; nothing normalizes it here.
        const WzGePoint3d p = f->readPoint3d();
        d->filedData()->*Member = WzGeVector3d(p.x, p.y, p.z);
    }

    static void textSize(WzDbDxfLoader&, WzDbDatabase* d, WzDbDxfFiler* f) { d->filedData()->m_TEXTSIZE = f->readDouble(); }
    static void tileMode(WzDbDxfLoader&, WzDbDatabase* d, WzDbDxfFiler* f)
    {
        d->filedData()->m_TILEMODE = f->readInt16() != 0 ? 1 : 0;
    }
    static void ucsOrthoView(WzDbDxfLoader&, WzDbDatabase* d, WzDbDxfFiler* f)
    {
        d->filedData()->m_UCSORTHOVIEW = f->readInt16();
    }
    static void plotStyleMode(WzDbDxfLoader&, WzDbDatabase* d, WzDbDxfFiler* f)
    {
        d->filedData()->m_PSTYLEMODE = f->readBool() ? 1 : 0;
    }
    static void requiredVersions(WzDbDxfLoader&, WzDbDatabase* d, WzDbDxfFiler* f)
    {
        d->filedData()->m_REQUIREDVERSIONS = std::uint64_t(f->readInt64());
    }
    static void sortEnts(WzDbDxfLoader&, WzDbDatabase* d, WzDbDxfFiler* f) { d->filedData()->m_SORTENTS = f->readInt8(); }
    static void solidHist(WzDbDxfLoader&, WzDbDatabase* d, WzDbDxfFiler* f)
    {
        d->filedData()->m_SOLIDHIST = std::uint8_t(f->readInt8());
    }
    static void showHist(WzDbDxfLoader&, WzDbDatabase* d, WzDbDxfFiler* f)
    {
        d->filedData()->m_SHOWHIST = std::uint8_t(f->readInt8());
    }
    static void lightSynch(WzDbDxfLoader&, WzDbDatabase* d, WzDbDxfFiler* f)
    {
        d->filedData()->m_TILEMODELIGHTSYNCH = std::uint8_t(f->readInt8());
    }
    static void xclipFrame(WzDbDxfLoader& l, WzDbDatabase* d, WzDbDxfFiler* f)
    {
        // From AC1024 on the variable is a small number and is stored as read, so values beyond 0
        // and 1 survive. Earlier files hold a boolean, which becomes 1 or 0. This too needs the
        // loader's version to be set beforehand.
        d->filedData()->m_XCLIPFRAME = since(l.version(), WzDwgVersion::AC1024) ? f->readInt8() : (f->readBool() ? 1 : 0);
    }
    static void projectName(WzDbDxfLoader&, WzDbDatabase* d, WzDbDxfFiler* f)
    {
        d->setPROJECTNAME(f->readStringValue());
    }

    // Local times become universal ones.
    template <WzDateTime WzDbDatabaseFiledData::*Member>
    static void localDate(WzDbDxfLoader&, WzDbDatabase* d, WzDbDxfFiler* f)
    {
        // A date that cannot be converted throws here, before the store, so the member keeps its
        // earlier value. The shift to universal time must come before the store because the member
        // holds universal time.
        WzDateTime date = dxfDateOf(f->readDouble());
        date.convertLocalToUniversal();
        d->filedData()->*Member = date;
    }
    // Stored without a shift. $TDUCREATE and $TDCREATE both end in m_TDUCREATE, and likewise the
    // two update times in m_TDUUPDATE, so when a file has both forms the later one in the file
    // wins.
    template <WzDateTime WzDbDatabaseFiledData::*Member>
    static void date(WzDbDxfLoader&, WzDbDatabase* d, WzDbDxfFiler* f)
    {
        d->filedData()->*Member = dxfDateOf(f->readDouble());
    }

    static void customTag(WzDbDxfLoader& l, WzDbDatabase*, WzDbDxfFiler* f)
    {
        // A custom property comes as two variables, the name first and the value after it. The
        // name waits here until customValue pairs the two.
        held(l).pendingCustomName = f->readStringValue();
    }
    static void customValue(WzDbDxfLoader& l, WzDbDatabase*, WzDbDxfFiler* f)
    {
        // Pairs are appended in file order and not checked for equal names. The pending name is
        // not cleared, so the tag has to come before its value in the file.
        held(l).customProperties.emplace_back(held(l).pendingCustomName, f->readStringValue());
    }

    template <WzGePoint2d Held::*Member>
    static void holdPoint2d(WzDbDxfLoader& l, WzDbDatabase*, WzDbDxfFiler* f)
    {
        held(l).*Member = f->readPoint2d();
    }
    template <std::int16_t Held::*Member>
    static void holdInt16(WzDbDxfLoader& l, WzDbDatabase*, WzDbDxfFiler* f)
    {
        held(l).*Member = f->readInt16();
    }
    static void viewDir(WzDbDxfLoader& l, WzDbDatabase*, WzDbDxfFiler* f) { held(l).viewdir = f->readPoint3d(); }
    static void viewSize(WzDbDxfLoader& l, WzDbDatabase*, WzDbDxfFiler* f) { held(l).viewsize = f->readDouble(); }
    static void snapAngle(WzDbDxfLoader& l, WzDbDatabase*, WzDbDxfFiler* f) { held(l).snapang = f->readAngle(); }

    static const std::vector<DxfHeaderEntry>& index();
};

// Merges the rows of the table with those that have handlers of their own into one list, sorted
// for the binary search in readHeaderVariables.
const std::vector<DxfHeaderEntry>& WzDxfHeaderReader::index()
{
    using R = WzDxfHeaderReader;
    using I = WzDbDatabaseFiledData;
    // Built once, at the first call, and shared by every loader afterwards. The language guards
    // the initialization of a local static against concurrent first calls, and the list is const
    // from then on.
    static const std::vector<DxfHeaderEntry> entries = [] {
        std::vector<DxfHeaderEntry> v(std::begin(kDxfSetterEntries), std::end(kDxfSetterEntries));
        // A name should stand either in the included table or here, not in both: the sort doesn't
        // keep the order of equal names, so which of two handlers would be found is not
        // determined.
        const DxfHeaderEntry own[] = {
            {u"$ACADVER", &R::nothing},
            {u"$HANDSEED", &R::nothing},
            {u"$FLATLAND", &R::nothing},
            {u"$ATTDIA", &R::unusedInt16},
            {u"$ATTREQ", &R::unusedInt16},
            {u"$AXISMODE", &R::unusedInt16},
            {u"$BLIPMODE", &R::unusedInt16},
            {u"$COORDS", &R::unusedInt16},
            {u"$DRAGMODE", &R::unusedInt16},
            {u"$DELOBJ", &R::unusedInt16},
            {u"$HANDLING", &R::unusedInt16},
            {u"$OSMODE", &R::unusedInt16},
            {u"$PICKSTYLE", &R::unusedInt16},
            {u"$SAVEIMAGES", &R::unusedInt16},
            {u"$AXISUNIT", &R::unusedPoint2d},
            {u"$ACADMAINTVER", &R::maintenance},
            {u"$CECOLOR", &R::currentColor},
            {u"$INTERFERECOLOR", &R::interferenceColor},
            {u"$DWGCODEPAGE", &R::codePage},
            {u"$DIMFIT", &R::dimFit},
            {u"$DIMUNIT", &R::dimUnit},
            {u"$MEASUREMENT", &R::measurement},
            {u"$CEPSNID", &R::storeId<&I::m_CEPSNID>},
            {u"$CMATERIAL", &R::storeId<&I::m_CMATERIAL>},
            {u"$DRAGVS", &R::storeId<&I::m_DRAGVS>},
            {u"$INTERFEREOBJVS", &R::storeId<&I::m_INTERFEREOBJVS>},
            {u"$INTERFEREVPVS", &R::storeId<&I::m_INTERFEREVPVS>},
            {u"$LIMMIN", &R::storePoint2d<&I::m_LIMMIN>},
            {u"$LIMMAX", &R::storePoint2d<&I::m_LIMMAX>},
            {u"$TEXTSIZE", &R::textSize},
            {u"$TILEMODE", &R::tileMode},
            {u"$UCSORG", &R::storePoint3d<&I::m_UCSORG>},
            {u"$UCSXDIR", &R::storeVector3d<&I::m_UCSXDIR>},
            {u"$UCSYDIR", &R::storeVector3d<&I::m_UCSYDIR>},
            {u"$PUCSORG", &R::storePoint3d<&I::m_PUCSORG>},
            {u"$PUCSXDIR", &R::storeVector3d<&I::m_PUCSXDIR>},
            {u"$PUCSYDIR", &R::storeVector3d<&I::m_PUCSYDIR>},
            {u"$UCSORTHOVIEW", &R::ucsOrthoView},
            {u"$PSTYLEMODE", &R::plotStyleMode},
            {u"$REQUIREDVERSIONS", &R::requiredVersions},
            {u"$SORTENTS", &R::sortEnts},
            {u"$SOLIDHIST", &R::solidHist},
            {u"$SHOWHIST", &R::showHist},
            {u"$TILEMODELIGHTSYNCH", &R::lightSynch},
            {u"$XCLIPFRAME", &R::xclipFrame},
            {u"$PROJECTNAME", &R::projectName},
            {u"$TDCREATE", &R::localDate<&I::m_TDUCREATE>},
            {u"$TDUPDATE", &R::localDate<&I::m_TDUUPDATE>},
            {u"$TDUCREATE", &R::date<&I::m_TDUCREATE>},
            {u"$TDUUPDATE", &R::date<&I::m_TDUUPDATE>},
            {u"$TDINDWG", &R::date<&I::m_TDINDWG>},
            {u"$TDUSRTIMER", &R::date<&I::m_TDUSRTIMER>},
            {u"$AUTHOR", &R::holdText<&Held::author>},
            {u"$COMMENTS", &R::holdText<&Held::comments>},
            {u"$HYPERLINKBASE", &R::holdText<&Held::hyperlinkBase>},
            {u"$KEYWORDS", &R::holdText<&Held::keywords>},
            {u"$LASTSAVEDBY", &R::holdText<&Held::lastSavedBy>},
            {u"$REVISIONNUMBER", &R::holdText<&Held::revisionNumber>},
            {u"$SUBJECT", &R::holdText<&Held::subject>},
            {u"$TITLE", &R::holdText<&Held::title>},
            {u"$CUSTOMPROPERTYTAG", &R::customTag},
            {u"$CUSTOMPROPERTY", &R::customValue},
            {u"$CLAYER", &R::holdText<&Held::clayer>},
            {u"$CELTYPE", &R::holdText<&Held::celtype>},
            {u"$CMLSTYLE", &R::holdText<&Held::cmlstyle>},
            {u"$DIMBLK", &R::holdText<&Held::dimblk>},
            {u"$DIMBLK1", &R::holdText<&Held::dimblk1>},
            {u"$DIMBLK2", &R::holdText<&Held::dimblk2>},
            {u"$DIMLDRBLK", &R::holdText<&Held::dimldrblk>},
            {u"$DIMSTYLE", &R::holdText<&Held::dimstyle>},
            {u"$DIMTXSTY", &R::holdText<&Held::dimtxsty>},
            {u"$TEXTSTYLE", &R::holdText<&Held::textstyle>},
            {u"$DIMLTYPE", &R::holdText<&Held::dimltype>},
            {u"$DIMLTEX1", &R::holdText<&Held::dimltex1>},
            {u"$DIMLTEX2", &R::holdText<&Held::dimltex2>},
            {u"$UCSBASE", &R::holdText<&Held::ucsbase>},
            {u"$UCSNAME", &R::holdText<&Held::ucsname>},
            {u"$UCSORTHOREF", &R::holdText<&Held::ucsorthoref>},
            {u"$PUCSBASE", &R::holdText<&Held::pucsbase>},
            {u"$PUCSNAME", &R::holdText<&Held::pucsname>},
            {u"$PUCSORTHOREF", &R::holdText<&Held::pucsorthoref>},
            {u"$VIEWCTR", &R::holdPoint2d<&Held::viewctr>},
            {u"$VIEWDIR", &R::viewDir},
            {u"$VIEWSIZE", &R::viewSize},
            {u"$SNAPMODE", &R::holdInt16<&Held::snapmode>},
            {u"$SNAPUNIT", &R::holdPoint2d<&Held::snapunit>},
            {u"$SNAPBASE", &R::holdPoint2d<&Held::snapbase>},
            {u"$SNAPANG", &R::snapAngle},
            {u"$GRIDMODE", &R::holdInt16<&Held::gridmode>},
            {u"$GRIDUNIT", &R::holdPoint2d<&Held::gridunit>},
            {u"$FASTZOOM", &R::holdInt16<&Held::fastzoom>},
            {u"$SNAPSTYLE", &R::holdInt16<&Held::snapstyle>},
            {u"$SNAPISOPAIR", &R::holdInt16<&Held::snapisopair>},
        };
        v.insert(v.end(), std::begin(own), std::end(own));
        // The search relies on this same order, by code unit, with a shorter name before its
        // extensions: "$DIMBLK" comes before "$DIMBLK1". Changing the comparison here means
        // changing it in the search too.
        std::sort(v.begin(), v.end(), [](const DxfHeaderEntry& a, const DxfHeaderEntry& b) { return a.name < b.name; });
        return v;
    }();
    return entries;
}

// --- the loader ------------------------------------------------------------------------

WZ_DB_DEFINE_MEMBERS(WzDbDxfLoader, WzDbFilerController, WzDbDxfLoader)
WZ_DB_REGISTER_CREATOR(WzDbDxfLoader, &WzDbDxfLoader::pseudoConstructor)

WzDbDxfLoader::WzDbDxfLoader() { buildClassMap(); }

WzDbDxfLoader::WzDbDxfLoader(WzRxObject* pFiler)
{
    auto* pCommon = dynamic_cast<WzDbCommonDxfFilerImpl*>(pFiler);
    // A null pointer fails the cast as well, and the error then carries no actual class. The check
    // comes before anything is stored, so a refused object leaves no link to this loader behind.
    if (!pCommon)
        throw WzError_NotThatKindOfClass(pFiler ? pFiler->dynamicClass() : nullptr, WzDbCommonDxfFilerImpl::desc());
    // m_pFiler is only a plain pointer. This reference marks the filer as held by the loader,
    // which is what the destructor tests before it touches the filer.
    m_filerRef = WzRxObjectPtr(pFiler);
    setFiler(pCommon);
    buildClassMap();
}

WzDbDxfLoader::~WzDbDxfLoader()
{
    // A filer the loader holds may outlive it; one it was only lent is not
    // touched (it may be gone already).
    if (m_filerRef && m_pFiler->controller() == this) m_pFiler->setController(nullptr);
}

WzRxObjectPtr WzDbDxfLoader::pseudoConstructor() { return WzRxObjectImpl<WzDbDxfLoader>::createObject(); }

// A filer set this way is only lent: no reference is taken, so the caller must keep it alive while
// the loader works with it.
void WzDbDxfLoader::setFiler(WzDbCommonDxfFilerImpl* pFiler)
{
    m_pFiler = pFiler;
    if (pFiler) pFiler->setController(this);
}

void WzDbDxfLoader::setStream(WzStreamBuf* pStream)
{
    // The base class takes the new stream first, so that the controller already has it when the
    // filer is attached again below.
    WzDbFilerController::setStream(pStream);
    // The filer's buffered input belonged to the stream before.
    if (m_pFiler) m_pFiler->setController(this);
}

void WzDbDxfLoader::addResolver(DxfLoadResolver* pResolver)
{
    // The resolver is applied at once with the current filer; this method does not itself put it
    // into m_resolvers. A null pointer is ignored.
    if (pResolver) pResolver->apply(m_pFiler);
}

int WzDbDxfLoader::runResolvers() { return m_resolvers.runAll(); }

// Walks the groups from the current position and stops at the first 0 group that does not open a
// HEADER section. For 0 SECTION, 2 HEADER, 9 $ACADVER, 1 AC1015, 0 ENDSEC it notes the start,
// takes the version and breaks at ENDSEC. When another section comes first, found is not set.
WzDbDxfLoader::HeaderStart WzDbDxfLoader::prescanHeader()
{
    HeaderStart start;
    WzDbCommonDxfFilerImpl* f = m_pFiler;
    while (!f->atEndOfFile())
    {
        const int code = f->nextGroupCode();
        if (code == 0)
        {
            if (f->readStringValue().compareNoCase(WzString(u"SECTION")) != 0 || f->atEndOfFile()) break;
            if (f->nextGroupCode() != 2 || f->readStringValue().compareNoCase(WzString(u"HEADER")) != 0) break;
            start.found = true;
            // Taken directly after the section's name, so a return to this place meets the first
            // variable next. The line number is saved with it so that the count can be restored
            // along with the position.
            start.position = f->tell();
            start.line = f->lineNumber();
        }
        else if (code == 9)
        {
            // Names compared in upper case, as the reader takes them.
            m_headerName.assign(f->readTextUnits());
            dxfHeaderNameKey(m_headerName);
            if (f->atEndOfFile()) break;
            // Steps to the value's group. The value of a variable other than the two below stays
            // unread, and further groups with codes other than 0 and 9 fall through the loop.
            f->nextGroupCode();
            if (m_headerName == u"$ACADVER")
            {
                std::string text;
                const WzString value = f->readStringValue();
                // The version lookup takes narrow characters. Anything outside ASCII becomes '?'
                // rather than being cut down to some other character that might look like part of
                // a valid version.
                for (const char16_t* p = value.chars(); *p; ++p) text += *p < 128 ? char(*p) : '?';
                start.version = dwgVersionFromString(text.c_str());
                // Has to be asked while the version's value is still the current group, since the
                // place moves on with the next one.
                start.versionPlace = f->groupPlace();
            }
            else if (m_headerName == u"$HANDSEED")
                start.handleSeed = f->readHandle();
        }
    }
    return start;
}

void WzDbDxfLoader::reportHeaderProblem(const WzString& value, const WzString& validation, const WzString& warningTail)
{
    // With an audit running, the problem is counted as found, entered as ignored and counted as
    // fixed, and no warning is given. Without one it goes to the host as a warning, or nowhere
    // when there is no database or no host services. In each case reading goes on.
    if (WzDbAuditInfo* pAudit = auditInfo())
    {
        pAudit->errorsFound(1);
        pAudit->reportError(WzString(u"Database header"), value, validation, WzString(u"Ignored"));
        pAudit->errorsFixed(1);
        return;
    }
    WzDbDatabase* pDb = database();
    if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr)
        pServices->warning(WzString(u"Database header: ") + warningTail);
}

void WzDbDxfLoader::readHeaderVariables()
{
    WzDbCommonDxfFilerImpl* f = m_pFiler;
    WzDbDatabase* pDb = database();
    if (!f || !pDb) throw WzError(eNotApplicable);
    // The held numbers start at zero, so a header that lacks one of these variables leaves 0 in
    // its place.
    m_held.viewsize = 0.0;
    m_held.snapang = 0.0;
    m_held.snapmode = m_held.snapstyle = m_held.snapisopair = m_held.gridmode = m_held.fastzoom = 0;
    const std::vector<DxfHeaderEntry>& entries = WzDxfHeaderReader::index();
    try
    {
        while (!f->atEndOfSubclass())
        {
            if (const int code = f->nextGroupCode(); code != 9)
            {
                // A group out of place between variables: passed over.
                skipStrayGroup(code);
                continue;
            }
            m_headerName.assign(f->readTextUnits());
            f->nextGroupCode();  // the value's group
            // The name as a string only for messages.
            const auto nameText = [this] { return WzString(m_headerName.data(), int(m_headerName.size())); };
            // Two levels of handling: an unknown name or a refused value is caught inside,
            // reported, and costs one variable. Any other WzError, such as one from the filer,
            // reaches the outer catch and ends the header.
            try
            {
                // A usable name needs "$" and at least one more character, so an empty or
                // one-character name is refused without a search.
                if (m_headerName.size() < 2) throw WzError_UnknownSysvar(nameText());
                dxfHeaderNameKey(m_headerName);
                const std::u16string_view key(m_headerName);
                // The search gives the first entry not less than the key, which may be a different
                // name or the end of the list; hence both tests below. The key is a view into
                // m_headerName, which therefore must not change until the search is over.
                const auto it = std::lower_bound(entries.begin(), entries.end(), key,
                                                 [](const DxfHeaderEntry& e, std::u16string_view k) { return e.name < k; });
                if (it == entries.end() || it->name != key) throw WzError_UnknownSysvar(nameText());
                it->handler(*this, pDb, f);
            }
            catch (const WzError_UnknownSysvar& e)
            {
                const WzString text = e.description();
                reportHeaderProblem(text, WzString(u"Invalid"), text);
                // Its value groups are passed over up to the next variable.
                while (!f->atEndOfFile())
                {
                    const int code = f->nextGroupCode();
                    if (code == 9 || code == 0)
                    {
                        // The group just read is the next variable's name or the end of the
                        // section. Without the push-back the main loop would start one group too
                        // late and lose it.
                        f->pushBackGroup();
                        break;
                    }
                }
            }
            catch (const WzError_InvalidSysvarValue& e)
            {
                WzString validation(u"Invalid");
                // Only an error that carries bounds can name the range: a colour of 300 gives "Not
                // 0..256". One without bounds, as from a bad date, keeps the word "Invalid".
                if (const auto* pRange = dynamic_cast<const WzInvalidSysvarValueErrCtx*>(e.context()))
                {
                    if (pRange->bounds() == WzInvalidSysvarValueErrCtx::Bounds::kInteger)
                        validation.format(u"Not %d..%d", int(pRange->lowerInt()), int(pRange->upperInt()));
                    else if (pRange->bounds() == WzInvalidSysvarValueErrCtx::Bounds::kReal)
                        validation.format(u"Not %g..%g", pRange->lowerReal(), pRange->upperReal());
                }
                const WzString value = WzString(u"System Variable \"") + nameText() + u"\"";
                reportHeaderProblem(value, validation, value + u" - Invalid");
            }
        }
    }
    catch (const WzError& e)
    {
        // Adds the current place in the file to the error before passing it on, so the caller
        // learns where the header could not be read.
        throw dxfLocatedError(e, f->groupPlace(), eDxfHeaderError);
    }
}

// --- resolution after the tables -----------------------------------------------------------

namespace
{
// The record of a name in a table; with orFirst the first record when the
// name is empty or not found. Null when there is none.
WzDbObjectId dxfRecordByName(const WzDbObjectId& tableId, const WzString& name, bool orFirst)
{
    const WzDbObjectPtr pObject = tableId.open(WzDb::kForRead);
    const auto* pTable = pObject ? dynamic_cast<const WzDbSymbolTable*>(pObject.get()) : nullptr;
    // A table that cannot be opened, or an object that is not a symbol table, counts as a name not
    // found, so callers need to test for a null id only.
    if (!pTable) return WzDbObjectId();
    if (!name.isEmpty())
    {
        const WzDbObjectId id = pTable->getAt(name);
        if (!id.isNull()) return id;
    }
    if (!orFirst) return WzDbObjectId();
    // The iterator's order decides which record is first; entries with a null id are passed over.
    for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step())
        if (!it->getRecordId().isNull()) return it->getRecordId();
    return WzDbObjectId();
}
} // namespace

void WzDbDxfLoader::applyHeldHeaderValues()
{
    // Call this only once the tables are filled: it turns the names held from the header into
    // record ids, and a name looked up too early would not be found.
    WzDbDatabase* pDb = database();
    if (!pDb) return;
    WzDbDatabaseFiledData* pFiled = pDb->filedData();
    const HeldHeaderValues& h = m_held;
    // The document properties of the header go to the summary information.
    WzDbDatabaseSummaryInfo* pSummary = heldDatabaseSummaryInfo(pDb);
    pSummary->setAuthor(h.author);
    pSummary->setComments(h.comments);
    pSummary->setHyperlinkBase(h.hyperlinkBase);
    pSummary->setKeywords(h.keywords);
    pSummary->setLastSavedBy(h.lastSavedBy);
    pSummary->setRevisionNumber(h.revisionNumber);
    pSummary->setSubject(h.subject);
    pSummary->setTitle(h.title);
    while (pSummary->customCount() > 0) pSummary->removeCustomAt(0);
    // The existing custom properties were removed just above, so the header's list replaces them
    // and applying it twice does not double the entries.
    for (const auto& [key, value] : h.customProperties) pSummary->addCustom(key, value);
    // A value a setter refuses is reported like a refused header value.
    auto apply = [&](const char16_t* name, auto&& set) {
        // The error is caught for each variable, so one refused value doesn't keep those after it
        // from being set.
        try
        {
            set();
        }
        catch (const WzError&)
        {
            const WzString value = WzString(u"System Variable \"$") + name + u"\"";
            reportHeaderProblem(value, WzString(u"Invalid"), value + u" - Invalid");
        }
    };
    // The fallback also covers an empty name: without $CLAYER in the header the first layer record
    // becomes current. The linetype below is treated the same way.
    const WzDbObjectId layerId = dxfRecordByName(pDb->layerTableId(), h.clayer, true);
    if (!layerId.isNull()) apply(u"CLAYER", [&] { pDb->setCLAYER(layerId); });
    const WzDbObjectId linetypeId = dxfRecordByName(pDb->linetypeTableId(), h.celtype, true);
    if (!linetypeId.isNull()) apply(u"CELTYPE", [&] { pDb->setCELTYPE(linetypeId); });
    if (!h.cmlstyle.isEmpty())
    {
        // Multiline styles live in a dictionary, not in a symbol table, so dxfRecordByName cannot
        // be used. There is no fallback: an unknown style leaves CMLSTYLE alone.
        const WzDbObjectPtr pObject = pFiled->m_mlineStyleDictId.open(WzDb::kForRead);
        if (const auto* pDict = pObject ? dynamic_cast<const WzDbDictionary*>(pObject.get()) : nullptr)
        {
            const WzDbObjectId styleId = pDict->getAt(h.cmlstyle);
            if (!styleId.isNull()) apply(u"CMLSTYLE", [&] { pDb->setCMLSTYLE(styleId); });
        }
    }
    // Each row pairs a held name with its setter, so all four arrowheads go through the same
    // steps. The rows point into m_held and are used only within this call.
    const struct
    {
        const WzString* pName;
        const char16_t* variable;
        void (WzDbDatabase::*set)(const WzDbObjectId&);
    } blocks[] = {{&h.dimblk, u"DIMBLK", &WzDbDatabase::setDIMBLK},
                  {&h.dimblk1, u"DIMBLK1", &WzDbDatabase::setDIMBLK1},
                  {&h.dimblk2, u"DIMBLK2", &WzDbDatabase::setDIMBLK2},
                  {&h.dimldrblk, u"DIMLDRBLK", &WzDbDatabase::setDIMLDRBLK}};
    for (const auto& b : blocks)
    {
        // An empty name or "." names no block, so the variable is left as it is.
        if (b.pName->isEmpty() || *b.pName == WzString(u".")) continue;
        // The name is tried as written first, so a block of the drawing's own goes before a
        // standard one: "Dot" finds a block "Dot" if there is one, and only otherwise "_Dot". A
        // name that already begins with "_" gets no second try.
        WzDbObjectId id = dxfRecordByName(pDb->blockTableId(), *b.pName, false);
        // Standard arrowheads are named without the underscore of their block.
        if (id.isNull() && b.pName->chars()[0] != u'_')
            id = dxfRecordByName(pDb->blockTableId(), WzString(u"_") + *b.pName, false);
        if (!id.isNull()) apply(b.variable, [&] { (pDb->*b.set)(id); });
    }
    if (!h.dimstyle.isEmpty())
    {
        const WzDbObjectId id = dxfRecordByName(pDb->dimStyleTableId(), h.dimstyle, false);
        if (!id.isNull()) apply(u"DIMSTYLE", [&] { pDb->setDIMSTYLE(id); });
    }
    if (!h.textstyle.isEmpty())
    {
        // The empty name was ruled out above, so unlike the layer the fallback serves only a name
        // that is given but not in the table. The dimension style before it has no fallback at
        // all.
        const WzDbObjectId id = dxfRecordByName(pDb->textStyleTableId(), h.textstyle, true);
        if (!id.isNull()) apply(u"TEXTSTYLE", [&] { pDb->setTEXTSTYLE(id); });
    }
    if (!h.dimtxsty.isEmpty())
    {
        const WzDbObjectId id = dxfRecordByName(pDb->textStyleTableId(), h.dimtxsty, true);
        if (!id.isNull()) apply(u"DIMTXSTY", [&] { pDb->setDIMTXSTY(id); });
    }
    const struct
    {
        const WzString* pName;
        const char16_t* variable;
        void (WzDbDatabase::*set)(const WzDbObjectId&);
    } ucs[] = {{&h.ucsname, u"UCSNAME", &WzDbDatabase::setUCSNAME},
               {&h.ucsbase, u"UCSBASE", &WzDbDatabase::setUCSBASE},
               {&h.pucsname, u"PUCSNAME", &WzDbDatabase::setPUCSNAME},
               {&h.pucsbase, u"PUCSBASE", &WzDbDatabase::setPUCSBASE}};
    for (const auto& u : ucs)
    {
        if (u.pName->isEmpty()) continue;
        // An unknown UCS name leaves the variable unchanged; taking the first record would put a
        // coordinate system in force that the file did not name.
        const WzDbObjectId id = dxfRecordByName(pDb->ucsTableId(), *u.pName, false);
        if (!id.isNull()) apply(u.variable, [&] { (pDb->*u.set)(id); });
    }
    // These two go directly into the filed data, without a setter. Unlike the names above, a given
    // name that is not found overwrites the member with a null id.
    if (!h.ucsorthoref.isEmpty()) pFiled->m_ucsOrthoRefId = dxfRecordByName(pDb->ucsTableId(), h.ucsorthoref, false);
    if (!h.pucsorthoref.isEmpty()) pFiled->m_pucsOrthoRefId = dxfRecordByName(pDb->ucsTableId(), h.pucsorthoref, false);
    const struct
    {
        const WzString* pName;
        const char16_t* variable;
        void (WzDbDatabase::*set)(const WzDbObjectId&);
    } linetypes[] = {{&h.dimltype, u"DIMLTYPE", &WzDbDatabase::setDIMLTYPE},
                     {&h.dimltex1, u"DIMLTEX1", &WzDbDatabase::setDIMLTEX1},
                     {&h.dimltex2, u"DIMLTEX2", &WzDbDatabase::setDIMLTEX2}};
    for (const auto& l : linetypes)
    {
        if (l.pName->isEmpty()) continue;
        // No fallback here, in contrast to CELTYPE: an unknown name leaves the dimension's
        // linetype unset by this step.
        const WzDbObjectId id = dxfRecordByName(pDb->linetypeTableId(), *l.pName, false);
        if (!id.isNull()) apply(l.variable, [&] { (pDb->*l.set)(id); });
    }

    // The "*Active" viewport record, made when the file has none.
    const WzDbObjectPtr pObject = pDb->viewportTableId().open(WzDb::kForWrite);
    auto* pViewports = pObject ? dynamic_cast<WzDbSymbolTable*>(pObject.get()) : nullptr;
    if (!pViewports) return;
    for (WzDbSymbolTableIteratorPtr it = pViewports->newIterator(); !it->done(); it->step())
    {
        const WzSmartPtr<WzDbSymbolTableRecord> pRecord = it->getRecord(WzDb::kForRead, false);
        if (pRecord && isActiveViewportName(pRecord->getName())) return;
    }
    // The record is made through the class registry. If the class is not registered or yields
    // something other than a table record, the table stays as it is and no error is raised.
    WzRxClass* pClass = wzDbClassDesc(WzDbClass::AcDbViewportTableRecord);
    const WzRxObjectPtr pMade = pClass ? pClass->createObject() : WzRxObjectPtr();
    auto* pActive = pMade ? dynamic_cast<WzDbSymbolTableRecord*>(pMade.get()) : nullptr;
    if (!pActive) return;
    // Named before it is added, so that the table receives the record under its final name.
    pActive->setName(WzString(u"*Active"));
    pViewports->add(pActive);
}
