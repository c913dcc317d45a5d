// The DWG header variables section: the R13-R2000 file header with its
// section locators, the header record of real drawings against the HEADER
// section of their DXF twins, the write order against the read order, and
// damaged input.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDwgFileSectionsInfo.h"
#include "database/filing/WzDwgFileStream.h"
#include "fileio/WzDwgHeaderSection.h"
#include "database/header/WzHeaderVarChecks.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "runtime/streams/WzStreamBuf.h"
#include "support/WzTestSupport.h"

namespace dwgheader_test
{
// A bare controller. The file streams take the version, and for reading the database, from it, so
// a header record can be read or written here without a loader for the whole file.
class TestLoader : public WzDbFilerController
{
};

std::vector<std::uint8_t> fileBytes(const std::string& path)
{
    return wztest::readTestFile(path);
}

// The DXF files are opened in binary mode, so a file with CR LF line ends leaves the CR on each
// line getline gives; it is cut here with the blanks. " 40\r" becomes "40", and a line of blanks
// alone becomes the empty string.
std::string trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// The HEADER section of an ASCII DXF file: variable name -> (code, value) pairs.
using DxfHeader = std::map<std::string, std::vector<std::pair<int, std::string>>>;

// Group 9 names a variable and the pairs after it, up to the next group 9, are its value: $INSBASE
// followed by groups 10, 20 and 30 gives one entry with three pairs. A file that cannot be opened
// gives an empty map, which the callers assert against.
DxfHeader readDxfHeader(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    DxfHeader header;
    std::string codeLine, value, current;
    bool inHeader = false;
    // A pair is two lines, code then value. Both reads have to succeed, so a lone code line at the
    // end of the file is dropped.
    while (std::getline(in, codeLine) && std::getline(in, value))
    {
        const int code = std::atoi(trim(codeLine).c_str());
        value = trim(value);
        if (!inHeader)
        {
            if (code == 2 && value == "HEADER") inHeader = true;
            continue;
        }
        // Reading stops at the end of the section, so a group 9 further down the file cannot add
        // to the map.
        if (code == 0 && value == "ENDSEC") break;
        if (code == 9) current = value;
        else if (!current.empty()) header[current].emplace_back(code, value);
    }
    return header;
}

// Day and time as one number, for comparing dates: day 2459000 with 43200000 milliseconds gives
// 2459000.5. At this size a double still resolves less than a tenth of a millisecond, so dates one
// millisecond apart stay apart.
double julian(const WzDateTime& t)
{
    return double(t.dayNumber()) + double(t.millisecondOfDay()) / 86400000.0;
}

// --- every variable of both tables against the DXF twins -------------------------------------

// The whole DXF file as (code, value) pairs.
std::vector<std::pair<int, std::string>> readDxfPairs(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::pair<int, std::string>> pairs;
    std::string codeLine, value;
    while (std::getline(in, codeLine) && std::getline(in, value))
        pairs.emplace_back(std::atoi(trim(codeLine).c_str()), trim(value));
    return pairs;
}

std::string upper(std::string s)
{
    // The cast matters: toupper is undefined for a negative char, which a byte above 127 is where
    // char is signed.
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The handles of a DXF file and the named objects among them (type and name
// in upper case to handle).
struct DxfObjects
{
    std::set<std::uint64_t> handles;
    std::map<std::pair<std::string, std::string>, std::uint64_t> named;
};

// One pass over the pairs. Group 0 starts an object, so it first files the one before and then
// clears the name and handle. The first handle and the first group 2 of an object count; later
// ones in the same object may refer to something else.
DxfObjects readDxfObjects(const std::vector<std::pair<int, std::string>>& pairs)
{
    DxfObjects r;
    std::string type, name;
    std::uint64_t handle = 0;
    // An object needs both a handle and a name to be looked up by name. Where two objects share
    // type and name, the later one replaces the earlier.
    auto flush = [&] {
        if (handle && !name.empty()) r.named[{type, upper(name)}] = handle;
    };
    for (const auto& [code, value] : pairs)
    {
        if (code == 0)
        {
            flush();
            type = value;
            name.clear();
            handle = 0;
        }
        else if ((code == 5 || code == 105) && !handle)
        {
            // Dimension style records carry their handle in group 105, other objects in group 5.
            // The handle set takes objects without a name too.
            handle = std::strtoull(value.c_str(), nullptr, 16);
            if (handle) r.handles.insert(handle);
        }
        else if (code == 2 && name.empty())
            name = value;
    }
    // The object still open when the pairs run out has no group 0 after it to file it.
    flush();
    return r;
}

// A variable's value in a common form.
struct HeaderValue
{
    // The kind tells which member holds the value: numbers for kNumbers, kColor (the colour index)
    // and kDate (day with fraction), text for kText, handle for kId. The comparison with the DXF
    // has no case for kDate or kNone, so a variable of these kinds that gets as far as its switch
    // is a failure.
    enum Kind
    {
        kNumbers,
        kText,
        kId,
        kColor,
        kDate,
        kNone,
    } kind = kNone;
    std::vector<double> numbers;
    std::string text;
    std::uint64_t handle = 0;
};

// One overload for each field type lets the table below call valueOf on a member without naming
// its type. Numbers of every width become doubles, which hold integers exactly up to 2 to the 53rd
// power.
HeaderValue valueOf(double v) { return {HeaderValue::kNumbers, {v}, {}, 0}; }
HeaderValue valueOf(std::uint8_t v) { return {HeaderValue::kNumbers, {double(v)}, {}, 0}; }
HeaderValue valueOf(std::int16_t v) { return {HeaderValue::kNumbers, {double(v)}, {}, 0}; }
HeaderValue valueOf(std::int32_t v) { return {HeaderValue::kNumbers, {double(v)}, {}, 0}; }
HeaderValue valueOf(std::uint32_t v) { return {HeaderValue::kNumbers, {double(v)}, {}, 0}; }
HeaderValue valueOf(std::uint64_t v) { return {HeaderValue::kNumbers, {double(v)}, {}, 0}; }
HeaderValue valueOf(const WzGePoint2d& p) { return {HeaderValue::kNumbers, {p.x, p.y}, {}, 0}; }
HeaderValue valueOf(const WzGePoint3d& p) { return {HeaderValue::kNumbers, {p.x, p.y, p.z}, {}, 0}; }
HeaderValue valueOf(const WzGeVector3d& v) { return {HeaderValue::kNumbers, {v.x, v.y, v.z}, {}, 0}; }
HeaderValue valueOf(const WzString& s) { return {HeaderValue::kText, {}, wztest::narrow(s), 0}; }
// Colours are compared by their index alone.
HeaderValue valueOf(const WzCmColor& c) { return {HeaderValue::kColor, {double(c.colorIndex())}, {}, 0}; }
HeaderValue valueOf(const WzDateTime& t) { return {HeaderValue::kDate, {julian(t)}, {}, 0}; }
HeaderValue valueOf(const WzDbObjectId& id)
{
    // A null id gives 0 and is not asked for its handle. The comparison expects the same 0 where
    // the DXF holds an empty name.
    return {HeaderValue::kId, {}, {}, id.isNull() ? 0 : id.handleRef().value()};
}
// An object pointer has no form the DXF header could be compared with, so the value stays kNone.
HeaderValue valueOf(const WzRxObjectPtr&) { return {}; }

struct HeaderVariable
{
    const char* name;
    // A plain function pointer is enough, as the lambdas of the table capture nothing.
    HeaderValue (*get)(const WzDbDatabaseImpl&);
};

// Each row of the two included lists becomes one entry: LTSCALE gives the name "LTSCALE" and a
// function that reads m_LTSCALE, and the other columns are ignored. A variable added to either
// list therefore enters the DXF comparison by itself, and must match its twin there or be named in
// one of the lists of absent variables.
const HeaderVariable kHeaderVariables[] = {
#define WZ_HV(NAME, TYPE, BUILTIN, ACCESS, OPCODE, RULE) \
    {#NAME, [](const WzDbDatabaseImpl& d) { return valueOf(d.m_##NAME); }},
#include "database/header/WzDbHeaderVars.def"
#undef WZ_HV
#define WZ_DV(NAME, lower, DXF, TYPE, IMPERIAL, METRIC, OPCODE, RULE) \
    {#NAME, [](const WzDbDatabaseImpl& d) { return valueOf(d.m_##NAME); }},
#include "database/dimensions/WzDimVars.def"
#undef WZ_DV
};

struct Loaded
{
    WzDbDatabasePtr db;
    WzDwgR13FileHeader fileHeader;
    // The arrow block names in the order DIMBLK, DIMBLK1, DIMBLK2. R13 and R14 records name the
    // blocks where later ones keep ids.
    WzString arrows[3];
};

class DwgHeaderSectionTest : public ::testing::Test
{
protected:
    // The classes are registered base first, objects before databases, and taken down in the
    // opposite order.
    static void SetUpTestSuite()
    {
        WzDbObject::rxInit();
        WzDbDatabase::rxInit();
        WzDbFilerController::rxInit();
    }
    static void TearDownTestSuite()
    {
        WzDbFilerController::rxUninit();
        WzDbDatabase::rxUninit();
        WzDbObject::rxUninit();
    }

    static std::string drawing(const std::string& name) { return std::string(WZ_TESTDATA) + "/drawings/" + name; }

    // Locates and reads the header record of a DWG file into a new database.
    static Loaded load(std::vector<std::uint8_t>& bytes)
    {
        Loaded r;
        WzFlatMemStreamPtr pStream = newFlatMemStream(bytes.data(), bytes.size());
        // The file header comes first, since it holds both the place of the record and the version
        // that decides which fields the record has. Errors leave this function as exceptions,
        // which the tests of damaged input catch.
        readDwgR13FileHeader(pStream.get(), r.fileHeader);
        WzUInt8Array data;
        readDwgR13SectionData(pStream.get(),
                              r.fileHeader.m_sections.m_locators[WzDwgFileSectionsInfo::kHeaderVars], data, true);
        r.db = WzDbDatabase::createObject();
        WzSmartPtr<TestLoader> pLoader = WzRxObjectImpl<TestLoader>::createObject();
        pLoader->setDatabase(r.db.get());
        // Set before the stream is opened and read: which variables the record holds and in which
        // form depends on the version.
        pLoader->setVersion(r.fileHeader.m_version, r.fileHeader.m_maintenance);
        WzDwgFileStream stream;
        stream.openRead(data, pLoader.get());
        // EXPECT and not ASSERT, because an ASSERT can only stand in a function that returns
        // nothing. A failure is recorded and the database is still handed back.
        EXPECT_EQ(r.db->readDwgHeaderVariables(&stream, r.arrows), 0);
        return r;
    }
    // The same into a database made by the caller; answers the version code.
    static int loadInto(std::vector<std::uint8_t>& bytes, WzDbDatabase* pDb, WzString* pArrows)
    {
        WzDwgR13FileHeader fileHeader;
        WzFlatMemStreamPtr pStream = newFlatMemStream(bytes.data(), bytes.size());
        readDwgR13FileHeader(pStream.get(), fileHeader);
        WzUInt8Array data;
        readDwgR13SectionData(pStream.get(),
                              fileHeader.m_sections.m_locators[WzDwgFileSectionsInfo::kHeaderVars], data, true);
        WzSmartPtr<TestLoader> pLoader = WzRxObjectImpl<TestLoader>::createObject();
        // The database is the caller's, so ids made in it beforehand are there when the record
        // refers to them.
        pLoader->setDatabase(pDb);
        pLoader->setVersion(fileHeader.m_version, fileHeader.m_maintenance);
        WzDwgFileStream stream;
        stream.openRead(data, pLoader.get());
        EXPECT_EQ(pDb->readDwgHeaderVariables(&stream, pArrows), 0);
        // The drawing keeps its measurement at the end of the template section.
        loadDwgR13Template(pStream.get(), fileHeader, pDb);
        return fileHeader.m_version;
    }
};

// --- real drawings against their DXF twins ------------------------------------------------

TEST_F(DwgHeaderSectionTest, RealDrawingsMatchTheirDxfTwins)
{
    using Values = std::vector<double>;
    // One row for each variable picked by hand: its DXF name, the lowest version code to check it
    // from, and a getter. The getter must give as many numbers as the DXF has groups for the
    // variable, in the same order.
    struct Check
    {
        const char* name;
        // 0 checks the variable in every file. 22 leaves out the R13 and R14 drawings, whose codes
        // are 19 and 21, and keeps the 2000 ones with 23.
        int minVersion;
        std::function<Values(WzDbDatabase*)> get;
    };
    auto p3 = [](const WzGePoint3d& p) { return Values{p.x, p.y, p.z}; };
    auto p2 = [](const WzGePoint2d& p) { return Values{p.x, p.y}; };
    // These go through the public getters of the database, while the comparison of the whole
    // tables further down reads the members directly.
    const Check checks[] = {
        {"$INSBASE", 0, [&](WzDbDatabase* d) { return p3(d->getINSBASE()); }},
        {"$LIMMIN", 0, [&](WzDbDatabase* d) { return p2(d->getLIMMIN()); }},
        {"$LIMMAX", 0, [&](WzDbDatabase* d) { return p2(d->getLIMMAX()); }},
        {"$PEXTMAX", 0, [&](WzDbDatabase* d) { return p3(d->getPEXTMAX()); }},
        {"$PLIMMAX", 0, [&](WzDbDatabase* d) { return p2(d->getPLIMMAX()); }},
        {"$LTSCALE", 0, [](WzDbDatabase* d) { return Values{d->getLTSCALE()}; }},
        {"$TEXTSIZE", 0, [](WzDbDatabase* d) { return Values{d->getTEXTSIZE()}; }},
        {"$TRACEWID", 0, [](WzDbDatabase* d) { return Values{d->getTRACEWID()}; }},
        {"$FILLETRAD", 0, [](WzDbDatabase* d) { return Values{d->getFILLETRAD()}; }},
        {"$CHAMFERA", 0, [](WzDbDatabase* d) { return Values{d->getCHAMFERA()}; }},
        {"$PDSIZE", 0, [](WzDbDatabase* d) { return Values{d->getPDSIZE()}; }},
        {"$CELTSCALE", 0, [](WzDbDatabase* d) { return Values{d->getCELTSCALE()}; }},
        {"$FACETRES", 0, [](WzDbDatabase* d) { return Values{d->getFACETRES()}; }},
        {"$CMLSCALE", 0, [](WzDbDatabase* d) { return Values{d->getCMLSCALE()}; }},
        {"$PSVPSCALE", 22, [](WzDbDatabase* d) { return Values{d->getPSVPSCALE()}; }},
        {"$ORTHOMODE", 0, [](WzDbDatabase* d) { return Values{double(d->getORTHOMODE())}; }},
        {"$FILLMODE", 0, [](WzDbDatabase* d) { return Values{double(d->getFILLMODE())}; }},
        {"$MIRRTEXT", 0, [](WzDbDatabase* d) { return Values{double(d->getMIRRTEXT())}; }},
        {"$TILEMODE", 0, [](WzDbDatabase* d) { return Values{double(d->getTILEMODE())}; }},
        {"$PLINEGEN", 0, [](WzDbDatabase* d) { return Values{double(d->getPLINEGEN())}; }},
        {"$VISRETAIN", 0, [](WzDbDatabase* d) { return Values{double(d->getVISRETAIN())}; }},
        {"$ATTMODE", 0, [](WzDbDatabase* d) { return Values{double(d->getATTMODE())}; }},
        {"$LUNITS", 0, [](WzDbDatabase* d) { return Values{double(d->getLUNITS())}; }},
        {"$LUPREC", 0, [](WzDbDatabase* d) { return Values{double(d->getLUPREC())}; }},
        {"$AUNITS", 0, [](WzDbDatabase* d) { return Values{double(d->getAUNITS())}; }},
        {"$AUPREC", 0, [](WzDbDatabase* d) { return Values{double(d->getAUPREC())}; }},
        {"$PDMODE", 0, [](WzDbDatabase* d) { return Values{double(d->getPDMODE())}; }},
        {"$SPLINESEGS", 0, [](WzDbDatabase* d) { return Values{double(d->getSPLINESEGS())}; }},
        {"$SURFTAB1", 0, [](WzDbDatabase* d) { return Values{double(d->getSURFTAB1())}; }},
        {"$MAXACTVP", 0, [](WzDbDatabase* d) { return Values{double(d->getMAXACTVP())}; }},
        {"$ISOLINES", 0, [](WzDbDatabase* d) { return Values{double(d->getISOLINES())}; }},
        {"$TEXTQLTY", 0, [](WzDbDatabase* d) { return Values{double(d->getTEXTQLTY())}; }},
        {"$TREEDEPTH", 0, [](WzDbDatabase* d) { return Values{double(d->getTREEDEPTH())}; }},
        {"$SHADEDIF", 0, [](WzDbDatabase* d) { return Values{double(d->getSHADEDIF())}; }},
        {"$PROXYGRAPHICS", 0, [](WzDbDatabase* d) { return Values{double(d->getPROXYGRAPHICS())}; }},
        {"$CECOLOR", 0, [](WzDbDatabase* d) { return Values{double(d->getCECOLOR().colorIndex())}; }},
        {"$DIMSCALE", 0, [](WzDbDatabase* d) { return Values{d->dimscale()}; }},
        {"$DIMASZ", 0, [](WzDbDatabase* d) { return Values{d->dimasz()}; }},
        {"$DIMEXO", 0, [](WzDbDatabase* d) { return Values{d->dimexo()}; }},
        {"$DIMTXT", 0, [](WzDbDatabase* d) { return Values{d->dimtxt()}; }},
        {"$DIMGAP", 0, [](WzDbDatabase* d) { return Values{d->dimgap()}; }},
        {"$DIMALTF", 0, [](WzDbDatabase* d) { return Values{d->dimaltf()}; }},
        {"$DIMTAD", 0, [](WzDbDatabase* d) { return Values{double(d->dimtad())}; }},
        {"$DIMZIN", 0, [](WzDbDatabase* d) { return Values{double(d->dimzin())}; }},
        {"$DIMTOH", 0, [](WzDbDatabase* d) { return Values{double(d->dimtoh())}; }},
        {"$DIMALTD", 0, [](WzDbDatabase* d) { return Values{double(d->dimaltd())}; }},
        {"$DIMCLRD", 0, [](WzDbDatabase* d) { return Values{double(d->dimclrd().colorIndex())}; }},
        {"$DIMDEC", 22, [](WzDbDatabase* d) { return Values{double(d->dimdec())}; }},
        {"$DIMLUNIT", 22, [](WzDbDatabase* d) { return Values{double(d->dimlunit())}; }},
        {"$DIMATFIT", 22, [](WzDbDatabase* d) { return Values{double(d->dimatfit())}; }},
        {"$DIMLWD", 22, [](WzDbDatabase* d) { return Values{double(d->dimlwd())}; }},
        {"$INSUNITS", 22, [](WzDbDatabase* d) { return Values{double(d->getINSUNITS())}; }},
        {"$CELWEIGHT", 22, [](WzDbDatabase* d) { return Values{double(d->getCELWEIGHT())}; }},
        {"$LWDISPLAY", 22, [](WzDbDatabase* d) { return Values{double(d->getLWDISPLAY())}; }},
        {"$EXTNAMES", 22, [](WzDbDatabase* d) { return Values{double(d->getEXTNAMES())}; }},
        {"$PSTYLEMODE", 22, [](WzDbDatabase* d) { return Values{double(d->getPSTYLEMODE())}; }},
        {"$TSTACKSIZE", 22, [](WzDbDatabase* d) { return Values{double(d->getTSTACKSIZE())}; }},
        {"$CEPSNTYPE", 22, [](WzDbDatabase* d) { return Values{double(d->getCEPSNTYPE())}; }},
        {"$PUCSORTHOVIEW", 22, [](WzDbDatabase* d) { return Values{double(d->getPUCSORTHOVIEW())}; }},
    };
    // The same for text variables, which have a single group.
    struct Text
    {
        const char* name;
        int minVersion;
        std::function<WzString(WzDbDatabase*)> get;
    };
    const Text texts[] = {
        {"$MENU", 0, [](WzDbDatabase* d) { return d->getMENUNAME(); }},
        {"$DIMPOST", 0, [](WzDbDatabase* d) { return d->dimpost(); }},
        {"$DIMAPOST", 0, [](WzDbDatabase* d) { return d->dimapost(); }},
        {"$HYPERLINKBASE", 22, [](WzDbDatabase* d) { return d->getHYPERLINKBASE(); }},
        {"$FINGERPRINTGUID", 22, [](WzDbDatabase* d) { return d->getFINGERPRINTGUID(); }},
        {"$VERSIONGUID", 22, [](WzDbDatabase* d) { return d->getVERSIONGUID(); }},
    };

    const char* const files[] = {"example_r13", "example_r14", "example_2000", "sample_2000",
                                 "r14/Leader",  "2000/Leader", "2000/PolyLine3D", "2000/TS1"};
    // In step with files: entry for entry the version code the file header must give, so a drawing
    // added above needs its code at the same place here.
    const int expectedVersion[] = {19, 21, 23, 23, 21, 23, 23, 23};
    for (int fi = 0; fi < int(std::size(files)); ++fi)
    {
        SCOPED_TRACE(files[fi]);
        std::vector<std::uint8_t> bytes = fileBytes(drawing(std::string(files[fi]) + ".dwg"));
        ASSERT_FALSE(bytes.empty());
        Loaded r = load(bytes);
        // The version decides below which rows are compared, so a wrong one ends the test.
        ASSERT_EQ(r.fileHeader.m_version, expectedVersion[fi]);
        const DxfHeader dxf = readDxfHeader(drawing(std::string(files[fi]) + ".dxf"));
        ASSERT_FALSE(dxf.empty());
        int compared = 0;
        for (const Check& c : checks)
        {
            if (r.fileHeader.m_version < c.minVersion) continue;
            const auto it = dxf.find(c.name);
            // Not every twin writes every variable, so a missing one is passed over. The count of
            // compared variables keeps the test from passing on skipped rows alone.
            if (it == dxf.end()) continue;
            const Values got = c.get(r.db.get());
            // The loop below indexes the DXF groups by the getter's values, so the two sizes have
            // to agree before it runs.
            ASSERT_EQ(got.size(), it->second.size()) << c.name;
            for (std::size_t i = 0; i < got.size(); ++i)
            {
                const double want = std::strtod(it->second[i].second.c_str(), nullptr);
                // The tolerance is relative above 1 and absolute below: 4.2e-7 for a wanted 420,
                // 1e-9 for a wanted 0. The DXF holds decimal text, so the last bits of a double
                // may differ.
                EXPECT_NEAR(got[i], want, 1e-9 * std::max(1.0, std::fabs(want))) << c.name << " [" << i << "]";
            }
            ++compared;
        }
        for (const Text& t : texts)
        {
            if (r.fileHeader.m_version < t.minVersion) continue;
            const auto it = dxf.find(t.name);
            if (it == dxf.end()) continue;
            EXPECT_EQ(wztest::narrow(t.get(r.db.get())), it->second[0].second) << t.name;
            ++compared;
        }
        EXPECT_GT(compared, 40);
        // The twins were saved apart: their dates, extents and handle seeds
        // differ, so these are checked for sense only.
        const WzDbDatabaseImpl& d = *r.db->impl();
        EXPECT_GT(d.m_HANDSEED, 0u);
        EXPECT_GT(d.m_TDUCREATE.dayNumber(), 2447893u);  // after 1990
        // Creation may equal the last update, in a drawing saved once, but cannot come after it.
        EXPECT_LE(julian(d.m_TDUCREATE), julian(d.m_TDUUPDATE));
        EXPECT_LT(d.m_TDUUPDATE.millisecondOfDay(), 86400000u);
        // A drawing without entities keeps a minimum of 1e20 and a maximum of -1e20, for which the
        // order checked below does not hold.
        if (d.m_EXTMIN.x < 1e19)  // not the extents of an empty drawing
        {
            EXPECT_LE(d.m_EXTMIN.x, d.m_EXTMAX.x);
            EXPECT_LE(d.m_EXTMIN.y, d.m_EXTMAX.y);
        }
        // R13/R14 name their arrow blocks; the legacy DIMFIT comes through the record.
        if (r.fileHeader.m_version <= 21)
        {
            const auto fit = dxf.find("$DIMFIT");
            if (fit != dxf.end())
            {
                // DIMFIT is no row of the variable tables, so it is asked from the method and not
                // from a member of that name.
                EXPECT_EQ(r.db->impl()->dimfit(), std::atoi(fit->second[0].second.c_str()));
            }
            const auto blk = dxf.find("$DIMBLK");
            if (blk != dxf.end())
            {
                // Slot 0 is DIMBLK.
                EXPECT_EQ(wztest::narrow(r.arrows[0]), blk->second[0].second);
            }
        }
    }
}

// Needs no DXF twins. Fields in the record have no separators, so one field read with the wrong
// width shifts what follows; known values serve as marks that the reading position is still right.
TEST_F(DwgHeaderSectionTest, EveryR2000DrawingOfTheSetReadsItsHeader)
{
    const char* const names[] = {"Arc",  "Cone",     "Constraints", "ConstructionLine", "Donut", "Ellipse",
                                 "Helix", "Line",    "Multiline",   "Point",            "Polygon", "Polyline",
                                 "RAY",  "Spline",   "PolyLine2D"};
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        std::vector<std::uint8_t> bytes = fileBytes(drawing(std::string("2000/") + name + ".dwg"));
        ASSERT_FALSE(bytes.empty());
        Loaded r = load(bytes);
        EXPECT_EQ(r.fileHeader.m_version, 23);
        // The reserved real and the GUID form show the record was read in step.
        EXPECT_EQ(r.db->impl()->m_reservedReal1, 412148564080.0);
        // 32 hexadecimal digits, four hyphens and two braces make 38 characters.
        EXPECT_EQ(r.db->getFINGERPRINTGUID().getLength(), 38);
        EXPECT_EQ(r.db->getFINGERPRINTGUID().chars()[0], u'{');
    }
}

// Every header and dimension variable read from the DWG twins agrees with the
// HEADER section of their DXF files; ids are read against stubs made for
// every handle of the DXF, so a record's id is checked by its handle (the
// DXF names records: their names give the handles).
TEST_F(DwgHeaderSectionTest, EveryVariableOfBothTablesMatchesTheDxfTwins)
{
    // Not in the header of a 2000 DXF file: variables of later releases, and
    // ones the DWG record keeps that DXF does not write.
    const std::set<std::string> absentFrom2000 = {
        "3DDWFPREC", "ANNOALLVISIBLE", "ANNOTATIVEDWG", "CAMERADISPLAY", "CAMERAHEIGHT", "CANNOSCALE",
        "CENTERCROSSGAP", "CENTERCROSSSIZE", "CENTEREXE", "CENTERLAYER", "CENTERLTSCALE", "CENTERLTYPE",
        "CENTERLTYPEFILE", "CENTERMARKEXE", "CEPSNID", "CETRANSPARENCY", "CMATERIAL", "CMLEADERSTYLE",
        "CSHADOW", "CTABLESTYLE", "CVIEWDETAILSTYLE", "CVIEWSECTIONSTYLE", "DBCSTATE", "DGNFRAME",
        "DIMALTMZF", "DIMALTMZS", "DIMARCSYM", "DIMASSOC", "DIMFXL", "DIMFXLON", "DIMJOGANG", "DIMLAYER",
        "DIMLTEX1", "DIMLTEX2", "DIMLTYPE", "DIMMZF", "DIMMZS", "DIMTFILL", "DIMTFILLCLR",
        "DIMTXTDIRECTION", "DRAGVS", "DRAWORDERCTL", "DWFFRAME", "DXEVAL", "DYNCONSTRAINTDISPLAY",
        "EXPORTMODELSPACE", "EXPORTPAGESETUP", "EXPORTPAPERSPACE", "FACETRES", "FIELDEVAL", "FRAME",
        "GEOLATLONGFORMAT", "GEOMARKERVISIBILITY", "GEOMARKPOSITIONSIZE", "HALOGAP", "HIDETEXT",
        "HPBACKGROUNDCOLOR", "HPCOLOR", "HPINHERIT", "HPLAYER", "HPORIGIN", "HPTRANSPARENCY", "INDEXCTL",
        "INTERFERECOLOR", "INTERFEREOBJVS", "INTERFEREVPVS", "INTERSECTIONCOLOR", "INTERSECTIONDISPLAY",
        "ISOLINES", "LATITUDE", "LAYEREVAL", "LAYERNOTIFY", "LENSLENGTH", "LIGHTGLYPHDISPLAY",
        "LIGHTINGUNITS", "LIGHTSINBLOCKS", "LOFTANG1", "LOFTANG2", "LOFTMAG1", "LOFTMAG2", "LOFTNORMALS",
        "LOFTPARAM", "LONGITUDE", "MESHTYPE", "MIRRHATCH", "MLEADERSCALE", "MSLTSCALE", "MSOLESCALE",
        "NORTHDIRECTION", "OBSCUREDCOLOR", "OBSCUREDLTYPE", "PDFFRAME", "PELLIPSE", "POINTCLOUDCLIPFRAME",
        "POINTCLOUDPOINTSIZE", "PREVIEWTYPE", "PROJECTNAME", "PSOLHEIGHT", "PSOLWIDTH", "REALWORLDSCALE",
        "REQUIREDVERSIONS", "SECTIONOFFSETINC", "SECTIONTHICKNESSINC", "SHADOWPLANELOCATION", "SHOWHIST",
        "SKYSTATUS", "SOLIDHIST", "SORTENTS", "STEPSIZE", "STEPSPERSEC", "TEXTQLTY", "TILEMODELIGHTSYNCH",
        "TIMEZONE", "TSTACKALIGN", "TSTACKSIZE", "UPDATETHUMBNAIL", "VIEWUPDATEAUTO", "VSACURVATUREHIGH",
        "VSACURVATURELOW", "VSACURVATURETYPE", "VSADRAFTANGLEHIGH", "VSADRAFTANGLELOW", "VSAZEBRACOLOR1",
        "VSAZEBRACOLOR2", "VSAZEBRADIRECTION", "VSAZEBRASIZE", "VSAZEBRATYPE", "WIPEOUTFRAME", "XCLIPFRAME",
        "XREFOVERRIDE"};
    // Also missing from R13 and R14 DXF files.
    const std::set<std::string> absentBefore2000 = {
        "CELWEIGHT", "CEPSNTYPE", "DIMADEC", "DIMALTRND", "DIMATFIT", "DIMAZIN", "DIMDSEP", "DIMFRAC",
        "DIMLDRBLK", "DIMLUNIT", "DIMLWD", "DIMLWE", "DIMTMOVE", "ENDCAPS", "EXTNAMES", "FINGERPRINTGUID",
        "HYPERLINKBASE", "INSUNITS", "JOINSTYLE", "LWDISPLAY", "OLESTARTUP", "PSTYLEMODE", "PSVPSCALE",
        "PUCSBASE", "PUCSORGBACK", "PUCSORGBOTTOM", "PUCSORGFRONT", "PUCSORGLEFT", "PUCSORGRIGHT",
        "PUCSORGTOP", "PUCSORTHOVIEW", "STYLESHEET", "TDUCREATE", "TDUUPDATE", "UCSBASE", "UCSORGBACK",
        "UCSORGBOTTOM", "UCSORGFRONT", "UCSORGLEFT", "UCSORGRIGHT", "UCSORGTOP", "UCSORTHOVIEW",
        "VERSIONGUID", "XEDIT"};
    // Written to some R13 and R14 DXF files only.
    const std::set<std::string> sometimesBefore2000 = {"MEASUREMENT", "PROXYGRAPHICS"};
    // DXF header variables that are none of the tables': the file's own
    // version and handle seed, local dates, and the R13/R14 host settings and
    // legacy dimension variables that the DWG record passes through. The
    // orthographic UCS references are members of the database record, not
    // table rows: they are compared below.
    const std::set<std::string> notInTables = {
        "$ACADVER", "$ACADMAINTVER", "$HANDSEED", "$TDCREATE", "$TDUPDATE", "$UCSORTHOREF", "$PUCSORTHOREF",
        "$ATTDIA",  "$ATTREQ",       "$COORDS",   "$DELOBJ",   "$DIMFIT",   "$DIMUNIT",     "$DRAGMODE",
        "$HANDLING", "$OSMODE",      "$PICKSTYLE", "$SAVEIMAGES"};
    // The twins were saved apart: these differ by design and are checked for
    // sense by RealDrawingsMatchTheirDxfTwins.
    const std::set<std::string> savedApart = {"TDUCREATE", "TDUUPDATE", "TDINDWG", "TDUSRTIMER", "EXTMIN",
                                              "EXTMAX"};
    // Kept in another form in DXF: the code page by name.
    const std::set<std::string> otherForm = {"DWGCODEPAGE"};
    // Stored in single precision by the writing application; compared as floats.
    const std::set<std::string> singlePrecision = {"DIMALTF"};
    // The one variable whose DXF name is not its table name with a dollar sign in front.
    const std::map<std::string, std::string> dxfNames = {{"MENUNAME", "$MENU"}};
    // The record kind that a DXF name of an id variable names.
    const std::map<std::string, std::string> recordKinds = {
        {"CLAYER", "LAYER"},       {"CELTYPE", "LTYPE"},       {"TEXTSTYLE", "STYLE"},   {"DIMSTYLE", "DIMSTYLE"},
        {"DIMTXSTY", "STYLE"},     {"UCSNAME", "UCS"},         {"PUCSNAME", "UCS"},      {"UCSBASE", "UCS"},
        {"PUCSBASE", "UCS"},       {"CMLSTYLE", "MLINESTYLE"}, {"DIMBLK", "BLOCK_RECORD"}, {"DIMBLK1", "BLOCK_RECORD"},
        {"DIMBLK2", "BLOCK_RECORD"}, {"DIMLDRBLK", "BLOCK_RECORD"}, {"DIMLTYPE", "LTYPE"}, {"DIMLTEX1", "LTYPE"},
        {"DIMLTEX2", "LTYPE"}};
    const char* const twins[] = {"example_r13",     "example_r14", "example_2000", "sample_2000",
                                 "r14/Leader",      "2000/Leader", "2000/PolyLine2D", "2000/PolyLine3D",
                                 "2000/TS1",        "2000/Constraints", "2000/entities-2d", "2000/entities-3d"};
    for (const char* twin : twins)
    {
        SCOPED_TRACE(twin);
        const auto pairs = readDxfPairs(drawing(std::string(twin) + ".dxf"));
        const DxfObjects objects = readDxfObjects(pairs);
        const DxfHeader dxf = readDxfHeader(drawing(std::string(twin) + ".dxf"));
        ASSERT_FALSE(dxf.empty());
        ASSERT_FALSE(objects.handles.empty());

        std::vector<std::uint8_t> bytes = fileBytes(drawing(std::string(twin) + ".dwg"));
        ASSERT_FALSE(bytes.empty());
        WzDbDatabasePtr db = WzDbDatabase::createObject();
        // Made before the record is read. No object of the drawing is loaded here, so without
        // these ids the handles in the record would have nothing in the database to refer to.
        for (const std::uint64_t h : objects.handles) db->getObjectId(true, WzDbHandle(h));
        WzString arrows[3];
        // This way of loading also reads the template section, where MEASUREMENT comes from; the
        // header record alone would leave it unset.
        const int version = loadInto(bytes, db.get(), arrows);
        const bool r2000 = version >= 22;

        int compared = 0;
        for (const HeaderVariable& var : kHeaderVariables)
        {
            const std::string name = var.name;
            SCOPED_TRACE(name);
            const auto renamed = dxfNames.find(name);
            // LTSCALE is looked up as $LTSCALE, MENUNAME as $MENU.
            const std::string dxfName = renamed != dxfNames.end() ? renamed->second : "$" + name;
            const auto it = dxf.find(dxfName);
            // A variable that only some of the older files write may be present or missing, and is
            // compared when it is there.
            const bool either = !r2000 && sometimesBefore2000.count(name);
            // Presence is checked both ways. A variable the DXF lacks must be listed, and a listed
            // one must be lacking, so a list entry that no longer holds fails too. CELWEIGHT, for
            // example, has to be missing from an R14 twin and present in a 2000 one.
            const bool absent = absentFrom2000.count(name) || (!r2000 && absentBefore2000.count(name));
            if (it == dxf.end())
            {
                EXPECT_TRUE(absent || either) << name << " is missing from the DXF";
                continue;
            }
            EXPECT_FALSE(absent) << name << " is listed as absent";
            // Left out only after the check of presence, so these variables still have to be in
            // the DXF.
            if (savedApart.count(name) || otherForm.count(name)) continue;
            ++compared;
            const HeaderValue got = var.get(*db->impl());
            const auto& want = it->second;
            ASSERT_FALSE(want.empty());
            switch (got.kind)
            {
            case HeaderValue::kNumbers:
            {
                ASSERT_EQ(got.numbers.size(), want.size());
                for (std::size_t i = 0; i < want.size(); ++i)
                {
                    const double w = std::strtod(want[i].second.c_str(), nullptr);
                    if (singlePrecision.count(name))
                    {
                        // A factor of 25.4 kept in single precision comes back as about
                        // 25.3999996. That is far outside the tolerance used for the other
                        // numbers, yet equal once both sides are rounded to float.
                        EXPECT_EQ(float(got.numbers[i]), float(w)) << "[" << i << "]";
                    }
                    else
                        EXPECT_NEAR(got.numbers[i], w, 1e-12 * std::max(1.0, std::fabs(w))) << "[" << i << "]";
                }
                break;
            }
            case HeaderValue::kText:
                EXPECT_EQ(got.text, want[0].second);
                break;
            case HeaderValue::kColor:
                // Header colours are group 62, dimension colours group 70.
                EXPECT_TRUE(want[0].first == 62 || want[0].first == 70) << want[0].first;
                EXPECT_EQ(got.numbers[0], std::strtod(want[0].second.c_str(), nullptr));
                break;
            case HeaderValue::kId:
            {
                // The group code tells how the DXF refers to the object. Groups 5, 105, 320 to 369
                // and 390 to 399 hold a hexadecimal handle, which is compared as it is; a value in
                // another group is a name and has to be turned into a handle first.
                const int code = want[0].first;
                std::uint64_t expected = 0;
                if (code == 5 || code == 105 || (code >= 320 && code <= 369) || (code >= 390 && code <= 399))
                    expected = std::strtoull(want[0].second.c_str(), nullptr, 16);
                else if (!want[0].second.empty())
                {
                    // The name alone is not enough, as a layer and a text style may share one. An
                    // id variable that the DXF gives by name therefore needs an entry in
                    // recordKinds, and the test stops on one without it.
                    const auto kind = recordKinds.find(name);
                    ASSERT_NE(kind, recordKinds.end()) << "no record kind for a named id";
                    // DIMLDRBLK is kept out because the choice of slot below would take it for
                    // DIMBLK2.
                    if (!r2000 && kind->second == "BLOCK_RECORD" && name != "DIMLDRBLK")
                    {
                        // R13 and R14 name their arrow blocks; no id is read.
                        const int slot = name == "DIMBLK" ? 0 : name == "DIMBLK1" ? 1 : 2;
                        EXPECT_EQ(wztest::narrow(arrows[slot]), want[0].second);
                        // With only a name in the record, the id member has to stay null.
                        EXPECT_EQ(got.handle, 0u);
                        break;
                    }
                    // Both sides are in upper case, since names of records do not depend on case:
                    // a CLAYER of "Walls" is looked up as LAYER and "WALLS".
                    const auto found = objects.named.find({kind->second, upper(want[0].second)});
                    ASSERT_NE(found, objects.named.end()) << want[0].second;
                    expected = found->second;
                }
                // For an empty name expected is still 0, so the id read must be null.
                EXPECT_EQ(got.handle, expected) << want[0].second;
                break;
            }
            default:
                ADD_FAILURE() << "no comparable form";
            }
        }
        // Guards against a run that compares little because most variables were skipped. The older
        // files have fewer variables, hence the lower bound.
        EXPECT_GT(compared, r2000 ? 170 : 130);
        // The orthographic UCS references of model and paper space, read from
        // the record from 2000 on (by name in DXF; empty names the null id).
        const std::pair<const char*, WzDbObjectId> orthoRefs[] = {
            {"$UCSORTHOREF", db->impl()->m_ucsOrthoRefId}, {"$PUCSORTHOREF", db->impl()->m_pucsOrthoRefId}};
        for (const auto& [dxfName, id] : orthoRefs)
        {
            SCOPED_TRACE(dxfName);
            const auto it = dxf.find(dxfName);
            // The variable must be there from 2000 on and missing before. The next condition uses
            // the iterator only when r2000 holds, which after this line means it points at an
            // entry.
            ASSERT_EQ(it != dxf.end(), r2000);
            std::uint64_t expected = 0;
            if (r2000 && !it->second[0].second.empty())
            {
                const auto found = objects.named.find({"UCS", upper(it->second[0].second)});
                ASSERT_NE(found, objects.named.end()) << it->second[0].second;
                expected = found->second;
            }
            // In the R13 and R14 files expected stays 0, so nothing may have been read into the
            // id.
            EXPECT_EQ(id.isNull() ? 0u : id.handleRef().value(), expected);
        }
        // And the other way: every variable of the DXF header is one of the
        // tables' or listed.
        std::set<std::string> tableNames;
        for (const HeaderVariable& var : kHeaderVariables) tableNames.insert(var.name);
        for (const auto& entry : dxf)
        {
            if (notInTables.count(entry.first)) continue;
            // Turns the DXF name back into the table name, the reverse of the step above: $LTSCALE
            // gives LTSCALE, and $MENU gives MENUNAME.
            const std::string bare = entry.first == "$MENU" ? "MENUNAME" : entry.first.substr(1);
            EXPECT_TRUE(tableNames.count(bare)) << entry.first << " is in no table";
        }
    }
}

// The template section's last two bytes hold the measurement: 1 makes the
// drawing metric, anything else leaves it; a section outside the file is an
// error, a missing one nothing.
TEST_F(DwgHeaderSectionTest, TemplateSectionGivesTheMeasurement)
{
    std::vector<std::uint8_t> file(64, 0);
    // The section covers bytes 38 to 41. Its last two, 40 and 41, hold 1 and 0, low byte first,
    // which makes 1.
    file[40] = 1;  // a 4-byte section at 38 ending in 1
    file[50] = 2;  // one ending in 2 at 48
    // As the high byte of the pair at 62 and 63 it makes 256, which is not 1 and so leaves the
    // measurement alone.
    file[63] = 1;  // the last byte of the file
    struct Case
    {
        std::uint32_t address, size;
        int value;             // -1: no section
        WzResult error;        // eOk: read
        int measurement;
    };
    // An address or a size of 0 means there is no section. The one-byte section at 40 still gives
    // 1, not the 256 that bytes 39 and 40 would make. A section from 63 of size 2 ends one byte
    // past the file. 60 plus 0xFFFFFFFF is 59 in 32 bits, which would look like a place inside the
    // file, so the sum must not be formed that way; the last case starts far beyond the end.
    const Case cases[] = {
        {38, 4, 1, eOk, 1},  {48, 4, 2, eOk, 0},   {0, 4, -1, eOk, 0},  {38, 0, -1, eOk, 0},
        {40, 2, 1, eOk, 1},  {40, 1, 1, eOk, 1},   {62, 2, 256, eOk, 0}, {63, 2, 0, eObjectImproperlyRead, 0},
        {60, 0xFFFFFFFFu, 0, eObjectImproperlyRead, 0}, {0xFFFFFFF0u, 8, 0, eObjectImproperlyRead, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.address) + "+" + std::to_string(c.size));
        WzFlatMemStreamPtr pStream = newFlatMemStream(file.data(), file.size());
        WzDwgR13FileHeader header;
        header.m_sections.m_locators[WzDwgFileSectionsInfo::kTemplate] = {c.address, c.size};
        WzDbDatabasePtr db = WzDbDatabase::createObject();
        // thrownCode gives the code of the error thrown, or eOk when the call returns.
        const WzResult code = wztest::thrownCode([&] { loadDwgR13Template(pStream.get(), header, db.get()); });
        EXPECT_EQ(code, c.error);
        if (c.error == eOk)
        {
            // Asked only where no error is expected, as this call reads the same section and has
            // no thrownCode around it.
            EXPECT_EQ(readDwgR13TemplateMeasurement(
                          pStream.get(), header.m_sections.m_locators[WzDwgFileSectionsInfo::kTemplate]),
                      c.value);
        }
        // Checked after errors as well: a failed read has to leave the 0 of a new database.
        EXPECT_EQ(db->getMEASUREMENT(), c.measurement);
    }
}

// --- write order against read order ---------------------------------------------------------

TEST_F(DwgHeaderSectionTest, WriteThenReadGivesTheSameHeaderInEveryRelease)
{
    // Codes from R13 (19) and R14 (21) upward. The expectations at the end switch at even codes
    // that lie between those listed here, so >= 22 means 23 and later, >= 24 means 25 and later.
    for (const int version : {19, 21, 23, 25, 27, 29, 31, 33})
    {
        SCOPED_TRACE(version);
        WzDbDatabasePtr src = WzDbDatabase::createObject();
        WzDbDatabaseImpl& s = *src->impl();
        // The values differ from those of a new database wherever the expectations below have to
        // tell a field that was read from one left at its default, as CELWEIGHT 211 against -1.
        s.m_LTSCALE = 2.5;
        s.m_EXTMIN = WzGePoint3d(-1, -2, -3);
        s.m_PLIMMAX = WzGePoint2d(594, 420);
        s.m_UCSXDIR = WzGeVector3d(0, 1, 0);
        s.m_MENUNAME = u"menu";
        s.m_CELWEIGHT = 211;
        s.m_ENDCAPS = 2;
        s.m_LWDISPLAY = 1;
        s.m_XEDIT = 0;
        s.m_INSUNITS = 6;
        s.m_CEPSNTYPE = 2;
        s.m_DIMATFIT = 1;
        s.m_DIMTMOVE = 1;  // DIMFIT 4 in R13/R14
        s.m_DIMLUNIT = 4;
        s.m_DIMFRAC = 2;   // DIMUNIT 6 in R13/R14
        s.m_DIMZIN = 8;
        s.m_DIMLWD = -3;
        s.m_DIMPOST = u"<> mm";
        s.m_TDUCREATE.setDayAndMillisecond(2459000, 1234567);
        s.m_TIMEZONE = -5000;
        s.m_LOFTNORMALS = 5;
        s.m_SHOWHIST = 2;
        s.m_HIDETEXT = 1;
        s.m_XCLIPFRAME = 2;
        s.m_SORTENTS = 96;
        s.m_DIMTXTDIRECTION = 1;
        s.m_DIMMZS = u"cm";
        s.m_REQUIREDVERSIONS = 0x1234;
        s.m_HIDETEXT = 0;  // the default is 1
        s.m_reservedText2 = u"kept";
        s.m_ucsOrthoRefId = src->getObjectId(true, WzDbHandle(0x2A));
        s.m_pucsOrthoRefId = src->getObjectId(true, WzDbHandle(0x2B));

        WzSmartPtr<TestLoader> pLoader = WzRxObjectImpl<TestLoader>::createObject();
        // One controller serves both directions, so writer and reader use the same version. It is
        // given a database only for reading.
        pLoader->setVersion(version, 0);
        WzUInt8Array bytes;
        {
            WzDwgFileStream w;
            w.openWrite(bytes, pLoader.get());
            src->writeDwgHeaderVariables(&w);
            w.closeWrite();
        }
        WzDbDatabasePtr dst = WzDbDatabase::createObject();
        // The target needs ids under the same handles, so that the two references in the record
        // lead to something in this database.
        dst->getObjectId(true, WzDbHandle(0x2A));
        dst->getObjectId(true, WzDbHandle(0x2B));
        pLoader->setDatabase(dst.get());
        WzDwgFileStream rd;
        rd.openRead(bytes, pLoader.get());
        WzString arrows[3];
        dst->readDwgHeaderVariables(&rd, arrows);
        const WzDbDatabaseImpl& d = *dst->impl();
        // Everything written was read: the record ends where the data ends.
        EXPECT_LT(rd.bitsLeft(), 8u);

        // Exact, since the record holds the number in binary and no decimal text lies between.
        EXPECT_EQ(d.m_LTSCALE, 2.5);
        EXPECT_TRUE(d.m_EXTMIN.isEqualTo(s.m_EXTMIN));
        EXPECT_TRUE(d.m_PLIMMAX.isEqualTo(s.m_PLIMMAX));
        EXPECT_TRUE(d.m_UCSXDIR == s.m_UCSXDIR);
        EXPECT_TRUE(d.m_MENUNAME == u"menu");
        EXPECT_TRUE(d.m_reservedText2 == u"kept");
        const bool r2000 = version >= 22;
        // The orthographic UCS references travel from 2000 on.
        const auto handleOf = [](const WzDbObjectId& id) { return id.isNull() ? 0u : id.handleRef().value(); };
        // Before 2000 the record has no place for the reference, and the id in the new database
        // stays null although the source had one.
        EXPECT_EQ(handleOf(d.m_ucsOrthoRefId), r2000 ? 0x2Au : 0u);
        EXPECT_EQ(handleOf(d.m_pucsOrthoRefId), r2000 ? 0x2Bu : 0u);
        // R13/R14 keep only DIMFIT (4 here), which gives DIMATFIT 3 back.
        EXPECT_EQ(d.m_DIMATFIT, r2000 ? 1 : 3);
        // This and the next two hold in every release. In R13 and R14 they are worked back from
        // the older variables: DIMFIT 4 gives DIMTMOVE 1, and DIMUNIT 6 gives DIMLUNIT 4 with
        // DIMFRAC 2.
        EXPECT_EQ(d.m_DIMTMOVE, 1);
        EXPECT_EQ(d.m_DIMLUNIT, 4);
        EXPECT_EQ(d.m_DIMFRAC, 2);
        EXPECT_EQ(d.m_DIMZIN, 8);
        EXPECT_TRUE(d.m_DIMPOST == u"<> mm");
        EXPECT_EQ(d.m_TDUCREATE.dayNumber(), 2459000u);
        EXPECT_EQ(d.m_TDUCREATE.millisecondOfDay(), 1234567u);
        // Where the release does not carry a variable, the expected value is the default of a new
        // database. To add a variable here, give the first release that writes it and that
        // default.
        EXPECT_EQ(d.m_CELWEIGHT, r2000 ? 211 : -1);
        EXPECT_EQ(d.m_ENDCAPS, r2000 ? 2 : 0);
        EXPECT_EQ(d.m_XEDIT, r2000 ? 0 : 1);
        EXPECT_EQ(d.m_INSUNITS, r2000 ? 6 : 1);
        EXPECT_EQ(d.m_DIMLWD, r2000 ? -3 : -2);
        EXPECT_EQ(d.m_HIDETEXT, version >= 24 ? 0 : 1);
        // Codes 25 and 27 give 0 back for the 2 that was set, and from 29 on the 2 itself returns.
        // Before 24 nothing is read, and the 2 seen there is the default.
        EXPECT_EQ(d.m_XCLIPFRAME, version >= 29 ? 2 : version >= 24 ? 0 : 2);
        EXPECT_EQ(d.m_SORTENTS, version >= 24 ? 96 : 127);
        EXPECT_EQ(d.m_TIMEZONE, version >= 26 ? -5000 : -8000);
        EXPECT_EQ(d.m_LOFTNORMALS, version >= 26 ? 5 : 1);
        EXPECT_EQ(d.m_SHOWHIST, version >= 26 ? 2 : 1);
        EXPECT_EQ(d.m_DIMTXTDIRECTION, version >= 28 ? 1 : 0);
        EXPECT_TRUE(d.m_DIMMZS == (version >= 28 ? u"cm" : u""));
        EXPECT_EQ(d.m_REQUIREDVERSIONS, version >= 30 ? 0x1234u : 0u);
    }
}

TEST_F(DwgHeaderSectionTest, FlagsWordAndLineweightIndexes)
{
    WzDbDatabasePtr db = WzDbDatabase::createObject();
    WzDbDatabaseImpl& s = *db->impl();
    s.m_CELWEIGHT = -3;
    s.m_ENDCAPS = 0;
    s.m_JOINSTYLE = 0;
    s.m_LWDISPLAY = 0;
    s.m_XEDIT = 1;
    s.m_EXTNAMES = 1;
    s.m_PSTYLEMODE = 1;
    s.m_OLESTARTUP = 0;
    // The low five bits are 31 (0x1F), the index of CELWEIGHT -3. The rest, 0x2A00, is the three
    // bits 0x2000, 0x0800 and 0x0200 that the other settings leave on.
    EXPECT_EQ(dwgHeaderFlags(s), 0x2A1Fu);
    // CELWEIGHT's five bits: the index of the one lineweight table; a value
    // that is no lineweight keeps the low bits of 255.
    const std::pair<std::int32_t, std::uint32_t> weights[] = {{211, 23}, {0, 0},   {5, 1},   {106, 18},
                                                              {-1, 29},  {-2, 30}, {-3, 31}, {7, 31}};
    // An index is the place of the weight in rising order, from 0 for weight 0 to 23 for 211, with
    // 29 to 31 for -1, -2 and -3. The 7 is no lineweight: its 255 cut to five bits is 31, the same
    // as for -3.
    for (const auto& [weight, index] : weights)
    {
        s.m_CELWEIGHT = weight;
        // The mask drops the switches set above, which stay the same through the loop.
        EXPECT_EQ(dwgHeaderFlags(s) & 0x1Fu, index) << weight;
    }
    EXPECT_EQ(lineweightFromIndex(29), -1);
    EXPECT_EQ(lineweightFromIndex(23), 211);
    // 26 lies in the gap between the last weight at 23 and the special values from 29, and gives
    // 0. An index that does not fit in five bits, like 40, gives -1.
    EXPECT_EQ(lineweightFromIndex(26), 0);
    EXPECT_EQ(lineweightFromIndex(40), -1);
}

// The setters' lineweight rule accepts exactly the weights of the file table.
TEST_F(DwgHeaderSectionTest, LineweightRuleAcceptsTheTableWeights)
{
    const std::set<std::int32_t> standard = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                             53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
    // The range runs past both ends of what is accepted, below -3 and above 211, and takes in the
    // gaps between the weights.
    for (std::int32_t v = -5; v <= 260; ++v)
    {
        const bool real = standard.count(v) != 0;
        // With true only real weights pass. With false the three special values -1, -2 and -3 pass
        // as well.
        EXPECT_EQ(wzIsValidLineweight(v, true), real) << v;
        EXPECT_EQ(wzIsValidLineweight(v, false), real || (v >= -3 && v <= -1)) << v;
        // 255 is the answer for a value that has no index, so the rule of the setters and the file
        // table must agree on every value.
        EXPECT_EQ(indexFromLineweight(v) != 255, real || (v >= -3 && v <= -1)) << v;
    }
}

// --- damaged input ------------------------------------------------------------------------

TEST_F(DwgHeaderSectionTest, DamagedFilesFailWithClearErrors)
{
    const std::vector<std::uint8_t> good = fileBytes(drawing("example_2000.dwg"));
    ASSERT_GT(good.size(), 200u);
    // Takes a copy, since load wants bytes it may change, while good must stay as it is for the
    // next case.
    auto codeOf = [](std::vector<std::uint8_t> bytes) {
        return wztest::thrownCode([&] { load(bytes); });
    };
    // The undamaged file reads without error, so each code below comes from the one change made
    // before it.
    EXPECT_EQ(codeOf(good), 0);

    // A changed locator breaks the file header's CRC.
    std::vector<std::uint8_t> bad = good;
    bad[26] ^= 0x40;
    EXPECT_EQ(codeOf(bad), eCRCDoesNotMatch);
    // A locator count far beyond the file.
    bad = good;
    // The count is stored low byte first and this is its highest byte, so it becomes more than two
    // thousand million. The code expected is not the CRC one of the case above, so the count has
    // to be refused before a checksum is taken over that many locators.
    bad[24] = 0x7F;
    EXPECT_EQ(codeOf(bad), eObjectImproperlyRead);
    // Another signature.
    bad = good;
    // The signature AC1015 becomes AC1019.
    bad[5] = '9';
    EXPECT_EQ(codeOf(bad), eInvalidInput);
    // A file cut inside the header section.
    WzDwgR13FileHeader h;
    {
        std::vector<std::uint8_t> copy = good;
        WzFlatMemStreamPtr p = newFlatMemStream(copy.data(), copy.size());
        readDwgR13FileHeader(p.get(), h);
    }
    // Refers into h, which is why h is declared outside the block that fills it. The cases below
    // take the place of the header section from it.
    const auto& loc = h.m_sections.m_locators[WzDwgFileSectionsInfo::kHeaderVars];
    bad.assign(good.begin(), good.begin() + loc.m_address + 100);
    EXPECT_EQ(codeOf(bad), eInvalidInput);
    // A changed byte inside the header data breaks its CRC.
    bad = good;
    // The section opens with a 16-byte sentinel and a 4-byte size, so this is byte 30 of the data
    // itself.
    bad[loc.m_address + 16 + 4 + 30] ^= 0x10;
    EXPECT_EQ(codeOf(bad), eCRCDoesNotMatch);
    // A size field claiming more than the section holds.
    bad = good;
    // The highest byte of the size, which follows the sentinel low byte first.
    bad[loc.m_address + 16 + 3] = 0x7F;
    EXPECT_EQ(codeOf(bad), eInvalidInput);
}

// Reading does not undo itself. When the record breaks off an error is thrown, and the variables
// read up to there stay in the database, DIMASO among them.
TEST_F(DwgHeaderSectionTest, RecordThatEndsEarlyKeepsWhatWasRead)
{
    WzDbDatabasePtr src = WzDbDatabase::createObject();
    src->impl()->m_DIMASO = 0;
    WzSmartPtr<TestLoader> pLoader = WzRxObjectImpl<TestLoader>::createObject();
    pLoader->setVersion(23, 0);
    WzUInt8Array bytes;
    {
        WzDwgFileStream w;
        w.openWrite(bytes, pLoader.get());
        src->writeDwgHeaderVariables(&w);
        w.closeWrite();
    }
    // Cuts the finished record to its first 40 bytes. DIMASO must lie within them for the check
    // below to mean anything.
    bytes.setLogicalLength(40);
    WzDbDatabasePtr dst = WzDbDatabase::createObject();
    WzDwgFileStream rd;
    rd.openRead(bytes, pLoader.get());
    EXPECT_EQ(wztest::thrownCode([&] { dst->readDwgHeaderVariables(&rd); }), eObjectImproperlyRead);
    EXPECT_EQ(dst->getDIMASO(), 0);
    // A tail that ends early is ignored.
    WzUInt8Array few;
    few.append(0x00);
    WzDwgFileStream tail;
    tail.openRead(few, pLoader.get());
    // No thrownCode here: an exception out of this call would fail the test.
    dst->readDwgHeaderTail(&tail);
}
} // namespace dwgheader_test

namespace dwgheader_test
{
// Truncated copies of every R13-2000 drawing, written to a temporary folder
// and read back: a copy cut before the end of its header data and CRC fails
// with a reading error; one that holds them reads the same header as the full
// file.
TEST_F(DwgHeaderSectionTest, TruncatedCopiesOfEveryReleaseFailOrReadTheSameHeader)
{
    const char* const files[] = {"example_r13.dwg", "example_r14.dwg", "example_2000.dwg", "r14/Leader.dwg",
                                 "2000/Leader.dwg", "2000/TS1.dwg"};
    // A folder of its own: other runs of the suite may be cutting copies at the same time.
    std::string pattern = ::testing::TempDir() + "wz_truncated_headers_XXXXXX";
    // mkdtemp replaces the six X in the string it is given, so the string must be writable and
    // holds the real folder name afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string folder = pattern;
    // Where the cut falls decides which check notices it first, so any of these codes will do.
    // What is not accepted is success or an error of another sort.
    const std::set<int> readingErrors = {eInvalidInput, eObjectImproperlyRead, eCRCDoesNotMatch,
                                          eUnexpectedEndOfFile, eBadDwgFile, eBadDwgHeader};
    // Reads a copy in the same steps as load, and sets guid and reserved only when the whole
    // record was read. These two are what a copy is compared by.
    auto read = [](std::vector<std::uint8_t>& bytes, WzString& guid, double& reserved) {
        return wztest::thrownCode([&] {
            WzDwgR13FileHeader fileHeader;
            WzFlatMemStreamPtr pStream = newFlatMemStream(bytes.data(), bytes.size());
            readDwgR13FileHeader(pStream.get(), fileHeader);
            WzUInt8Array data;
            readDwgR13SectionData(pStream.get(),
                                  fileHeader.m_sections.m_locators[WzDwgFileSectionsInfo::kHeaderVars], data, true);
            WzDbDatabasePtr pDb = WzDbDatabase::createObject();
            WzSmartPtr<TestLoader> pLoader = WzRxObjectImpl<TestLoader>::createObject();
            pLoader->setDatabase(pDb.get());
            pLoader->setVersion(fileHeader.m_version, fileHeader.m_maintenance);
            WzDwgFileStream stream;
            stream.openRead(data, pLoader.get());
            WzString arrows[3];
            const WzResult code = pDb->readDwgHeaderVariables(&stream, arrows);
            // A failure that comes back as a code is thrown, so both ways of failing reach the
            // caller as one number.
            if (code != eOk) throw WzError(code);
            guid = pDb->getFINGERPRINTGUID();
            reserved = pDb->impl()->m_reservedReal1;
        });
    };
    for (const char* name : files)
    {
        SCOPED_TRACE(name);
        const std::vector<std::uint8_t> good = fileBytes(drawing(name));
        ASSERT_GT(good.size(), 200u);
        std::vector<std::uint8_t> copy = good;
        WzString fullGuid;
        double fullReserved = 0.0;
        // The full file sets the values that the copies are measured against.
        ASSERT_EQ(read(copy, fullGuid, fullReserved), 0);
        WzDwgR13FileHeader h;
        {
            WzFlatMemStreamPtr p = newFlatMemStream(copy.data(), copy.size());
            readDwgR13FileHeader(p.get(), h);
        }
        const auto& loc = h.m_sections.m_locators[WzDwgFileSectionsInfo::kHeaderVars];
        // The sum is formed in size_t, because address and size are 32-bit values whose sum could
        // wrap.
        const std::size_t sectionEnd = std::size_t(loc.m_address) + loc.m_size;
        ASSERT_LE(sectionEnd, good.size());
        // The cuts by hand: an empty file, one byte, the bare signature, the places around the
        // locator count, the start of the section, and its end. sectionEnd - 17 loses the last
        // byte of the CRC and must fail; sectionEnd - 16 is the first cut that holds data and CRC
        // whole.
        std::vector<std::size_t> cuts = {0, 1, 6, 20, 24, 25, 26, std::size_t(loc.m_address), sectionEnd - 17, sectionEnd - 16, sectionEnd - 1, sectionEnd};
        // A step of 251, a prime, lets the cuts fall at changing offsets within any aligned
        // fields.
        for (std::size_t c = 0; c < sectionEnd; c += 251) cuts.push_back(c);
        // Byte by byte through the opening sentinel (16), the size (4) and the first 20 bytes of
        // data.
        for (std::size_t c = loc.m_address; c < loc.m_address + 40 && c < sectionEnd; ++c) cuts.push_back(c);
        const std::string path = folder + "/cut.dwg";
        for (const std::size_t cut : cuts)
        {
            {
                // The block closes the file before it is read back; otherwise bytes still held by
                // the stream could be missing.
                std::ofstream out(path, std::ios::binary | std::ios::trunc);
                out.write(reinterpret_cast<const char*>(good.data()), std::streamsize(cut));
            }
            std::vector<std::uint8_t> bytes = fileBytes(path);
            ASSERT_EQ(bytes.size(), cut);
            WzString guid;
            double reserved = 0.0;
            const int code = read(bytes, guid, reserved);
            // The data and its CRC end 16 bytes before the section does (the
            // end sentinel, which the reader need not see).
            if (cut < sectionEnd - 16)
            {
                EXPECT_TRUE(readingErrors.count(code)) << cut << " answered " << code;
            }
            else if (code == 0 || cut >= sectionEnd)
            {
                // Between the end of the CRC and the end of the section a copy may read or fail,
                // but if it reads it must give the same header. From the end of the section on it
                // has to read.
                EXPECT_EQ(code, 0) << cut;
                EXPECT_EQ(wztest::narrow(guid), wztest::narrow(fullGuid)) << cut;
                EXPECT_EQ(reserved, fullReserved) << cut;
            }
        }
        // The file goes before its folder, since only an empty folder can be removed.
        std::remove(path.c_str());
    }
    std::remove(folder.c_str());
}
} // namespace dwgheader_test

namespace dwg_crc16_test
{
// The checksum bit by bit, as the format defines it (reflected, 0xA001).
std::uint16_t crc16BitByBit(std::uint16_t crc, const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t count)
{
    for (std::size_t i = from; i < from + count; ++i)
    {
        // The byte goes into the low end, as the shifts below run to the right. From 0, a byte of
        // 1 leaves the low bit set in all eight steps and ends as 0xC0C1.
        crc ^= bytes[i];
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? std::uint16_t((crc >> 1) ^ 0xA001) : std::uint16_t(crc >> 1);
    }
    return crc;
}

// Holds the fast checksum against the slow one above, which is simple enough to check by reading.
TEST(DwgCrc16Test, EveryLengthSeedAndSplitGivesTheBitByBitChecksum)
{
    // 1031 is 257 steps of four and three bytes over, so the full run also needs the handling of a
    // rest.
    std::vector<std::uint8_t> bytes(1031);
    // A fixed start makes the bytes the same in every run, so a failure can be repeated.
    std::uint32_t state = 0x9E3779B9u;
    for (std::uint8_t& b : bytes)
    {
        state = state * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after few steps.
        b = std::uint8_t(state >> 24);
    }
    // The two extreme byte values are put in by hand and not left to chance.
    bytes[5] = 0x00;
    bytes[6] = 0xFF;
    for (const std::uint16_t seed : {std::uint16_t(0), std::uint16_t(0xC0C1), std::uint16_t(0xFFFF), std::uint16_t(0x8001)})
    {
        SCOPED_TRACE(seed);
        // Lengths around the four-byte steps, from every alignment.
        for (std::size_t from : {0u, 1u, 2u, 3u})
            for (std::size_t count = 0; count <= 41; ++count)
                ASSERT_EQ(wzDwgCrc16(seed, bytes.data() + from, count), crc16BitByBit(seed, bytes, from, count))
                    << from << " " << count;
        // The short lengths above stop at 41 bytes; this one covers a long run.
        EXPECT_EQ(wzDwgCrc16(seed, bytes.data(), bytes.size()), crc16BitByBit(seed, bytes, 0, bytes.size()));
        // Summed in two calls, the first ending off a four-byte step.
        const std::uint16_t head = wzDwgCrc16(seed, bytes.data(), 7);
        EXPECT_EQ(wzDwgCrc16(head, bytes.data() + 7, bytes.size() - 7), crc16BitByBit(seed, bytes, 0, bytes.size()));
    }
    // A known value: "123456789" under this polynomial from a zero seed.
    const std::uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(wzDwgCrc16(0, digits, sizeof digits), 0xBB3D);
}
} // namespace dwg_crc16_test
