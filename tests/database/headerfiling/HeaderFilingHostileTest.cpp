// Hostile inputs for the header filing: walks of the file dependency list
// into references that form lattices, long chains and cycles; real drawings
// against their DXF twins; damaged copies of real drawings.

#include "HeaderFilingFixture.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "database/filedependencies/WzFileDependencyManagerImpl.h"
#include "database/headerfiling/WzDbHeaderFiling.h"
#include "database/headerfiling/WzDbLayerStateManager.h"
#include "database/summaryinfo/WzDbDatabaseSummaryInfo.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "database/annotation/WzDbObjectContext.h"
#include "platform/WzFileSystem.h"

namespace header_filing_hostile_test
{
namespace fs = std::filesystem;

WzString wideOf(const std::string& s)
{
    const std::u16string u = wz::platform::utf8ToUtf16(s);
    return WzString(u.c_str());
}

// Drawings made in memory: reading a path gives a new drawing whose list
// names the references of that file name in the graph. Searches find a
// name in the folder.
class ReferenceGraphServices : public WarningRecordingServices
{
public:
    WzString findFile(const WzString& name, WzRxObject*, int) override
    {
        const fs::path candidate = folder / fs::path(wztest::narrow(name)).filename();
        return fs::exists(candidate) ? wideOf(candidate.string()) : WzString();
    }
    WzRxObjectPtr readFile(const WzString& path, int, bool, std::uint32_t, const WzString&) override
    {
        const std::string name = fs::path(wztest::narrow(path)).filename().string();
        ++reads[name];
        WzRxObjectPtr p = wzCreateDatabase(this, false, 0);
        auto* pDb = static_cast<WzDbDatabase*>(p.get());
        for (const std::string& reference : graph[name])
            pDb->fileDependencyManager()->addDependency(WzString(u"Acad:XRef"), wideOf(reference), true, false);
        return p;
    }
    int totalReads() const
    {
        int n = 0;
        for (const auto& [name, count] : reads) n += count;
        return n;
    }
    fs::path folder;
    std::map<std::string, std::vector<std::string>> graph;
    std::map<std::string, int> reads;
};

class ReferenceWalkTest : public HeaderFilingFixture
{
protected:
    void SetUp() override
    {
        HeaderFilingFixture::SetUp();
        m_folder = fs::temp_directory_path() / ("wz_refwalk_" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        m_graph.folder = m_folder;
        m_graph.setMeterQuiet(true);
        WzRxObjectPtr p = wzCreateDatabase(&m_graph, false, 0);
        m_pTop = WzDbDatabasePtr(static_cast<WzDbDatabase*>(p.get()));
    }
    void TearDown() override
    {
        m_pTop = nullptr;
        fs::remove_all(m_folder);
        HeaderFilingFixture::TearDown();
    }
    // A drawing file of the graph (empty: the host makes its drawing).
    void node(const std::string& name, std::vector<std::string> references)
    {
        std::ofstream(m_folder / name) << "";
        m_graph.graph[name] = std::move(references);
    }
    // The top drawing's references, then a whole walk into references: the
    // requested names of the entries taken over from referenced drawings.
    std::vector<std::string> walkFrom(const std::vector<std::string>& references)
    {
        WzFileDependencyManager* pList = m_pTop->fileDependencyManager();
        for (const std::string& reference : references)
            pList->addDependency(WzString(u"Acad:XRef"), wideOf(reference), true, false);
        std::vector<std::string> imported;
        pList->beginWalk(WzString(), false, false, true);
        for (int guard = 0; guard < 100000; ++guard)
        {
            const std::int32_t index = pList->nextInWalk();
            if (index == 0) return imported;
            if (index <= WzFileDependencyManager::kImportedIndexBase) continue;
            WzFileDependencyInfoPtr pEntry;
            EXPECT_EQ(pList->findDependency(index, pEntry, true), eOk);
            if (pEntry) imported.push_back(wztest::narrow(pEntry->requestedName));
        }
        ADD_FAILURE() << "the walk does not end";
        return imported;
    }

    fs::path m_folder;
    WzStaticRxObject<ReferenceGraphServices> m_graph;
    WzDbDatabasePtr m_pTop;
};

std::string nodeName(char row, int level)
{
    return std::string(1, row) + std::to_string(level) + ".dwg";
}

// Every drawing of a level references both drawings of the next: reached
// along 2^level routes, each is read once and its entries come over once.
TEST_F(ReferenceWalkTest, LatticeOfReferencesReadsEachDrawingOnce)
{
    constexpr int kLevels = 7;
    for (int level = 0; level < kLevels; ++level)
        for (char row : {'a', 'b'})
            node(nodeName(row, level), level + 1 < kLevels ? std::vector<std::string>{nodeName('a', level + 1),
                                                                                  nodeName('b', level + 1)}
                                                           : std::vector<std::string>{});
    const std::vector<std::string> imported = walkFrom({nodeName('a', 0), nodeName('b', 0)});
    EXPECT_EQ(m_graph.totalReads(), 2 * kLevels);
    for (const auto& [name, count] : m_graph.reads) EXPECT_EQ(count, 1) << name;
    std::set<std::string> expected;
    for (int level = 1; level < kLevels; ++level)
        for (char row : {'a', 'b'}) expected.insert(nodeName(row, level));
    EXPECT_EQ(std::set<std::string>(imported.begin(), imported.end()), expected);
    EXPECT_EQ(imported.size(), expected.size());
}

// A chain longer than the walk goes: sixteen levels, the top drawing's
// own among them; the last level's references are listed, not read.
TEST_F(ReferenceWalkTest, LongChainStopsAtSixteenLevels)
{
    constexpr int kLength = 24;
    for (int i = 0; i < kLength; ++i)
        node(nodeName('n', i), i + 1 < kLength ? std::vector<std::string>{nodeName('n', i + 1)}
                                               : std::vector<std::string>{});
    const std::vector<std::string> imported = walkFrom({nodeName('n', 0)});
    EXPECT_EQ(m_graph.totalReads(), 15);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(m_graph.reads[nodeName('n', i)], 1) << i;
    ASSERT_EQ(imported.size(), 15u);
    EXPECT_EQ(imported.back(), nodeName('n', 15));
}

// References back to a drawing of the walk, and to itself, end the walk.
TEST_F(ReferenceWalkTest, CyclesAndSelfReferencesEnd)
{
    node("a.dwg", {"a.dwg", "b.dwg"});
    node("b.dwg", {"a.dwg", "c.dwg"});
    node("c.dwg", {"b.dwg", "c.dwg", "missing.dwg"});
    const std::vector<std::string> imported = walkFrom({"a.dwg", "c.dwg"});
    EXPECT_EQ(m_graph.totalReads(), 3);
    for (const auto& [name, count] : m_graph.reads) EXPECT_EQ(count, 1) << name;
    // Keys of this drawing are not taken over again; a file the search does
    // not find drops its entry.
    EXPECT_EQ(imported, std::vector<std::string>{"b.dwg"});
    // A second walk reads nothing more.
    m_pTop->fileDependencyManager()->beginWalk(WzString(), false, false, true);
    while (m_pTop->fileDependencyManager()->nextInWalk() != 0)
    {
    }
    EXPECT_EQ(m_graph.totalReads(), 3);
}
} // namespace header_filing_hostile_test

namespace header_filing_hostile_test
{
// A header value as text.
std::string valueText(double v)
{
    std::ostringstream out;
    out << std::setprecision(15) << v;
    return out.str();
}
std::string valueText(std::uint8_t v) { return std::to_string(int(v)); }
std::string valueText(std::int16_t v) { return std::to_string(v); }
std::string valueText(std::int32_t v) { return std::to_string(v); }
std::string valueText(std::uint32_t v) { return std::to_string(v); }
std::string valueText(std::uint64_t v) { return std::to_string(v); }
std::string valueText(const WzString& v) { return wztest::narrow(v); }
std::string valueText(const WzGePoint2d& v) { return valueText(v.x) + "," + valueText(v.y); }
std::string valueText(const WzGePoint3d& v) { return valueText(v.x) + "," + valueText(v.y) + "," + valueText(v.z); }
std::string valueText(const WzGeVector3d& v) { return valueText(v.x) + "," + valueText(v.y) + "," + valueText(v.z); }
// An object by its name in upper case (names compare without case): a
// record's own, or its key in the dictionary that owns it (objects made
// after the read get handles of their own).
std::string valueText(const WzDbObjectId& v)
{
    if (v.isNull()) return "null";
    const WzDbObjectPtr pObject = v.open(WzDb::kForRead);
    if (!pObject) return "unopened";
    WzString name;
    if (auto* pRecord = dynamic_cast<WzDbSymbolTableRecord*>(pObject.get())) name = pRecord->getName();
    else if (const WzDbObjectPtr pOwner = pObject->ownerId().open(WzDb::kForRead))
        if (auto* pDict = dynamic_cast<WzDbDictionary*>(pOwner.get())) name = pDict->nameAt(v);
    if (name.isEmpty()) return "handle " + std::to_string(v.handleRef().value());
    name.makeUpper();
    return "named " + wztest::narrow(name);
}
std::string valueText(const WzCmColor& v) { return "colour " + std::to_string(v.color()); }
std::string valueText(const WzDateTime&) { return "date"; }
std::string valueText(const WzRxObjectPtr& v)
{
    auto* pScale = dynamic_cast<WzDbAnnotationScale*>(v.get());
    return pScale ? "scale " + wztest::narrow(pScale->name()) : "no scale";
}

// A header or dimension variable of the drawing as text, through its typed
// getter; "<unknown>" for a name of neither table.
std::string variableText(WzDbDatabase* pDb, const std::string& name)
{
#define WZ_HV(NAME, TYPE, BUILTIN, ACCESS, OPCODE, RULE) \
    if (name == #NAME) return valueText(pDb->get##NAME());
#include "database/header/WzDbHeaderVars.def"
#undef WZ_HV
#define WZ_DV(NAME, lower, DXF, TYPE, IMPERIAL, METRIC, OPCODE, RULE) \
    if (name == #NAME) return valueText(pDb->lower());
#include "database/dimensions/WzDimVars.def"
#undef WZ_DV
    return "<unknown>";
}

// The names of the drawing's saved layer states, found without making
// anything; "<none>" without a dictionary.
std::vector<std::string> layerStateNames(WzDbDatabase* pDb)
{
    const WzDbObjectId id = WzDbLayerStateManager::layerStatesDictionaryId(pDb, false);
    if (id.isNull()) return {"<none>"};
    const WzDbObjectPtr pObject = id.openOrThrow(WzDb::kForRead);
    std::vector<std::string> names;
    const WzDbDictionaryPtr pDict = checkedCast<WzDbDictionary>(pObject.get());
    for (WzDbDictionaryIteratorPtr it = pDict->newIterator(); !it->done(); it->next())
        names.push_back(wztest::narrow(it->name()));
    return names;
}

// The header values a drawing keeps in objects (round-trip record, variable
// dictionary, 2007 round-trip dictionary), those the conversion fixes, and
// the summary information: a drawing read from DWG equals its DXF twins.
TEST_F(HeaderFilingFixture, DwgAndDxfTwinsAgreeOnHeaderDataKeptInObjects)
{
    const char* const variables[] = {
        // round-trip record
        "INSUNITS", "PSVPSCALE", "CELWEIGHT", "ENDCAPS", "JOINSTYLE", "LWDISPLAY", "XEDIT", "EXTNAMES", "PSTYLEMODE",
        "OLESTARTUP", "TSTACKALIGN", "TSTACKSIZE", "HYPERLINKBASE", "STYLESHEET", "CEPSNTYPE", "FINGERPRINTGUID",
        "PUCSORTHOVIEW", "UCSORTHOVIEW", "DIMADEC", "DIMALTRND", "DIMAZIN", "DIMDSEP", "DIMFRAC", "DIMLDRBLK",
        "DIMLUNIT", "DIMLWD", "DIMLWE", "DIMTMOVE", "DIMATFIT",
        // variable dictionary
        "CTABLESTYLE", "CMLEADERSTYLE", "CANNOSCALE", "ANNOALLVISIBLE", "ANNOTATIVEDWG", "MSLTSCALE", "LAYEREVAL",
        "LAYERNOTIFY", "LIGHTINGUNITS", "LIGHTSINBLOCKS", "DBCSTATE", "INTERSECTIONCOLOR", "INTERSECTIONDISPLAY",
        "HALOGAP", "OBSCUREDCOLOR", "OBSCUREDLTYPE", "INDEXCTL", "PROJECTNAME", "SORTENTS", "DIMASSOC", "HIDETEXT",
        "DRAWORDERCTL", "HPINHERIT", "HPORIGIN", "FIELDEVAL", "MSOLESCALE", "UPDATETHUMBNAIL", "PSOLWIDTH",
        "PSOLHEIGHT", "DWFFRAME", "DXEVAL", "XCLIPFRAME", "HPLAYER", "HPTRANSPARENCY", "HPCOLOR", "HPBACKGROUNDCOLOR",
        "CETRANSPARENCY", "WIPEOUTFRAME", "DIMLAYER", "MLEADERSCALE",
        // 2007 round trip
        "DIMFXL", "DIMFXLON", "DIMARCSYM", "DIMJOGANG", "DIMTFILL", "DIMTFILLCLR",
        // fixed by the conversion
        "TEXTSIZE", "DIMDEC", "DIMTDEC", "LUPREC",
    };
    // Twins of one save each. Not here: example_r13.dxf (its round-trip
    // record holds only the colour and material references, the DWG's the
    // whole header), example_2000.dxfb and sample_2000.dxf (variable
    // dictionaries of other writings).
    struct Twins
    {
        const char* dwg;
        std::vector<const char*> dxf;
        // Variables that differ by what each file holds: the R14 DWG's
        // round-trip data holds DIMDSEP, its DXF's does not. (Both hold
        // DIMFIT 3, which gives DIMTMOVE 0 to either read.)
        std::vector<std::string> byKind;
    };
    const Twins twins[] = {
        {"example_r14.dwg", {"example_r14.dwg", "example_r14.dxf"}, {"DIMDSEP"}},
        {"example_2000.dwg", {"example_2000.dxf"}, {}},
        {"example_2004.dwg", {"example_2004.dxf"}, {}},
        {"example_2007.dwg", {"example_2007.dxf"}, {}},
        {"example_2010.dwg", {"example_2010.dxf"}, {}},
        {"example_2013.dwg", {"example_2013.dxf"}, {}},
        {"example_2018.dwg", {"example_2018.dxf", "example_2018.dxfb"}, {}},
        {"sample_2018.dwg", {"sample_2018.dxf"}, {}},
    };
    int withLayerStates = 0;
    for (const Twins& t : twins)
    {
        const WzDbDatabasePtr pDwg = read(t.dwg);
        ASSERT_TRUE(pDwg) << t.dwg;
        for (const char* dxf : t.dxf)
        {
            SCOPED_TRACE(std::string(t.dwg) + " / " + dxf);
            const WzDbDatabasePtr pDxf = read(dxf);
            ASSERT_TRUE(pDxf);
            for (const char* name : variables)
            {
                if (std::find(t.byKind.begin(), t.byKind.end(), name) != t.byKind.end()) continue;
                EXPECT_NE(variableText(pDwg.get(), name), "<unknown>") << name;
                EXPECT_EQ(variableText(pDxf.get(), name), variableText(pDwg.get(), name)) << name;
            }
            const std::vector<std::string> states = layerStateNames(pDwg.get());
            EXPECT_EQ(layerStateNames(pDxf.get()), states);
            withLayerStates += states != std::vector<std::string>{"<none>"};
            // Nothing the header steps take stays behind in either.
            for (const WzDbDatabasePtr& pDb : {pDwg, pDxf})
                EXPECT_FALSE(namedObjects(pDb.get())->has(WzString(u"DWGPROPS")));
            const WzDbDatabaseSummaryInfoPtr a = databaseSummaryInfo(pDwg.get());
            const WzDbDatabaseSummaryInfoPtr b = databaseSummaryInfo(pDxf.get());
            EXPECT_EQ(wztest::narrow(b->title()), wztest::narrow(a->title()));
            EXPECT_EQ(wztest::narrow(b->author()), wztest::narrow(a->author()));
            EXPECT_EQ(wztest::narrow(b->lastSavedBy()), wztest::narrow(a->lastSavedBy()));
            EXPECT_EQ(wztest::narrow(b->hyperlinkBase()), wztest::narrow(a->hyperlinkBase()));
            EXPECT_EQ(b->customCount(), a->customCount());
        }
    }
    // Some of them have the layer-states dictionary to compare.
    EXPECT_GT(withLayerStates, 0);
}
} // namespace header_filing_hostile_test

namespace header_filing_hostile_test
{
// A copy of a DXF drawing in which the data of chosen objects is changed:
// in every object of the type, or the object of the handle, each group (code
// line, value line) after the marker passes through the edit, which may
// change or drop it.
using GroupEdit = std::function<bool(std::string& code, std::string& value)>;

std::string trimmed(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r");
    const auto e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

struct ObjectChoice
{
    std::string type;    // empty: any type
    std::string handle;  // empty: any handle
    std::string marker;  // the subclass marker the data follows
};

void damagedDxfCopy(const fs::path& source, const fs::path& target, const ObjectChoice& choice,
                    const GroupEdit& edit)
{
    std::ifstream in(source, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(trimmed(line));
    std::ofstream out(target, std::ios::binary);
    bool typeMatches = false, inObject = false, inData = false;
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2)
    {
        std::string code = lines[i], value = lines[i + 1];
        if (code == "0")
        {
            typeMatches = choice.type.empty() || value == choice.type;
            inObject = typeMatches && choice.handle.empty();
            inData = false;
        }
        else if (code == "5" && typeMatches && !choice.handle.empty()) inObject = value == choice.handle;
        else if (inObject && code == "100" && value == choice.marker)
        {
            inData = true;
            out << code << '\n' << value << '\n';
            continue;
        }
        if (inData && !edit(code, value)) continue;
        out << code << '\n' << value << '\n';
    }
}

// The round-trip record's xrecord of a handle.
void damagedDxfCopy(const fs::path& source, const fs::path& target, const std::string& handle, const GroupEdit& edit)
{
    damagedDxfCopy(source, target, ObjectChoice{"XRECORD", handle, "AcDbXrecord"}, edit);
}

class DamagedRoundTripTest : public HeaderFilingFixture
{
protected:
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove(m_path, ignored);
        HeaderFilingFixture::TearDown();
    }
    WzDbDatabasePtr readPath(const fs::path& path)
    {
        WzRxObjectPtr p = m_services.readFile(wideOf(path.string()));
        return WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(p.get()));
    }
    bool roundTripHas(WzDbDatabase* pDb, const char16_t* key)
    {
        const WzDbObjectPtr p = namedObjects(pDb)->openAt(WzString(u"ACDBHEADERROUNDTRIPXREC"), WzDb::kForRead);
        const auto* pDict = dynamic_cast<WzDbDictionary*>(p.get());
        return pDict && pDict->has(WzString(key));
    }
    fs::path m_path = fs::temp_directory_path() / ("wz_rt_damaged_" + std::to_string(::getpid()) + ".dxf");
};

// Damaged entries of the round-trip record of a real release 14 drawing:
// each bad one is reported and leaves its variable as the file's header set
// it, while the rest of the record still reaches the header; the read never
// fails for it. References that name nothing fitting are passed over quietly.
TEST_F(DamagedRoundTripTest, DamagedEntriesOfARealDrawingAreReportedAndSkipped)
{
    const fs::path source = fs::path(WZ_TESTDATA) / "drawings" / "example_r14.dxf";
    const WzDbDatabasePtr pClean = readPath(source);
    ASSERT_TRUE(pClean);
    const std::string fingerprint = wztest::narrow(pClean->getFINGERPRINTGUID());
    ASSERT_FALSE(fingerprint.empty());
    // The header's own value: the record's entry removed whole.
    damagedDxfCopy(source, m_path, "E40", [](std::string& code, std::string&) { return code != "90"; });
    const WzDbDatabasePtr pWithout = readPath(m_path);
    ASSERT_TRUE(pWithout);
    const auto headerUnits = pWithout->getINSUNITS();
    ASSERT_NE(headerUnits, pClean->getINSUNITS());
    struct Case
    {
        const char* what;
        const char* handle;
        GroupEdit edit;
        bool reported;
        bool unitsFromHeader;
    };
    const Case cases[] = {
        {"integer under another group code", "E40",
         [](std::string& code, std::string&) { return code == "90" ? (code = "70", true) : true; }, true, true},
        {"integer out of range", "E40",
         [](std::string& code, std::string& value) { return code == "90" ? (value = "2147483647", true) : true; },
         true, true},
        {"dimension chain without its end", "E58",
         [](std::string& code, std::string& value) { return !(code == "1002" && value == "}"); }, true, false},
        {"dimension chain of another name", "E58",
         [](std::string& code, std::string& value) { return code == "1000" ? (value = "XSTYLE", true) : true; },
         true, false},
        {"dimension pair without its value", "E58", [](std::string& code, std::string&) { return code != "340"; },
         true, false},
        {"reference to no object", "E3D",
         [](std::string& code, std::string& value) { return code == "340" ? (value = "FFFFF", true) : true; }, false,
         false},
        {"reference to an object of another class", "E3D",
         [](std::string& code, std::string& value) { return code == "340" ? (value = "2", true) : true; }, false,
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_services.warnings.clear();
        damagedDxfCopy(source, m_path, c.handle, c.edit);
        const WzDbDatabasePtr pDb = readPath(m_path);
        ASSERT_TRUE(pDb);
        EXPECT_EQ(pDb->version(), 33);
        EXPECT_EQ(warningCount(eInvalidRoundTripR14Data) > 0, c.reported);
        EXPECT_EQ(pDb->getINSUNITS(), c.unitsFromHeader ? headerUnits : pClean->getINSUNITS());
        // The other entries still reach the header.
        EXPECT_EQ(wztest::narrow(pDb->getFINGERPRINTGUID()), fingerprint);
        EXPECT_EQ(pDb->getPSVPSCALE(), pClean->getPSVPSCALE());
        EXPECT_EQ(pDb->getCELWEIGHT(), pClean->getCELWEIGHT());
        // The record has gone with the read.
        EXPECT_FALSE(pDb->namedObjectsDictionaryId().isNull());
        const WzDbObjectPtr pRt =
            namedObjects(pDb.get())->openAt(WzString(u"ACDBHEADERROUNDTRIPXREC"), WzDb::kForRead);
        EXPECT_FALSE(pRt);
    }
}

// Every bit of the lineweight union set: each field takes its largest value
// and the read goes on.
TEST_F(DamagedRoundTripTest, LineweightUnionWithEveryBitSet)
{
    const fs::path source = fs::path(WZ_TESTDATA) / "drawings" / "example_r14.dxf";
    damagedDxfCopy(source, m_path, "E3F",
                   [](std::string& code, std::string& value) { return code == "90" ? (value = "-1", true) : true; });
    const WzDbDatabasePtr pDb = readPath(m_path);
    ASSERT_TRUE(pDb);
    EXPECT_EQ(pDb->version(), 33);
    EXPECT_EQ(pDb->getENDCAPS(), 3);
    EXPECT_EQ(pDb->getJOINSTYLE(), 3);
    EXPECT_EQ(pDb->getLWDISPLAY(), 0);
    EXPECT_EQ(pDb->getXEDIT(), 0);
    EXPECT_EQ(pDb->getEXTNAMES(), 1);
    EXPECT_EQ(pDb->getOLESTARTUP(), 1);
    // Index 31 is no lineweight of the table: the default one.
    EXPECT_EQ(int(pDb->getCELWEIGHT()), -3);
}
// Every entry of the variable dictionary of a real release 2000 drawing
// given one odd text: the read goes on, refused values are reported, and
// every variable still reads back within its range.
TEST_F(DamagedRoundTripTest, OddTextsInEveryDictionaryVariableOfARealDrawing)
{
    const fs::path source = fs::path(WZ_TESTDATA) / "drawings" / "example_2000.dxf";
    const char* const texts[] = {"12abc", "", "-1", "99999999999999999999", "1e400", "-1e400", "nan", "0x10",
                                 " 1 ", ";", "1;2;3", "RGB:300,-1,2", "Standard\x01"};
    for (const char* text : texts)
    {
        SCOPED_TRACE(std::string("\"") + text + "\"");
        m_services.warnings.clear();
        damagedDxfCopy(source, m_path, ObjectChoice{"DICTIONARYVAR", "", "DictionaryVariables"},
                       [text](std::string& code, std::string& value)
                       {
                           if (code == "1") value = text;
                           return true;
                       });
        const WzDbDatabasePtr pDb = readPath(m_path);
        ASSERT_TRUE(pDb);
        EXPECT_EQ(pDb->version(), 33);
        EXPECT_GE(pDb->getDIMASSOC(), 0);
        EXPECT_LE(pDb->getDIMASSOC(), 2);
        EXPECT_GE(pDb->getINDEXCTL(), 0);
        EXPECT_LE(pDb->getINDEXCTL(), 3);
        EXPECT_TRUE(std::isfinite(pDb->getMSOLESCALE()));
        EXPECT_TRUE(std::isfinite(pDb->getHPORIGIN().x) && std::isfinite(pDb->getHPORIGIN().y));
        EXPECT_TRUE(std::isfinite(pDb->getTEXTSIZE()));
    }
}
} // namespace header_filing_hostile_test

namespace header_filing_hostile_test
{
// Real drawings of several releases prepared for every older target, with
// and without SAVEROUNDTRIP and with both flags: the preparation ends at
// the target, the meter stops, and a drawing prepared for release 14 or
// older reads its round-trip record back without a report and with its
// header values unchanged.
TEST_F(HeaderFilingFixture, RealDrawingsPreparedForEveryOlderTarget)
{
    const char* const drawings[] = {"example_r14.dwg", "example_2000.dwg", "example_2018.dwg", "example_2018.dxf",
                                    "example_r12.dxf"};
    const int targets[] = {16, 19, 20, 21, 23, 24, 25, 27, 29, 31};
    for (std::size_t d = 0; d < std::size(drawings); ++d)
        for (std::size_t t = 0; t < std::size(targets); ++t)
        {
            const char* drawing = drawings[d];
            const int target = targets[t];
            // The round-trip record's targets always with SAVEROUNDTRIP on.
            const bool roundTrip = (target >= 19 && target <= 21) || (d + t) % 2 == 0;
            const int flag = int(d % 2);
            SCOPED_TRACE(testing::Message() << drawing << " to " << target << " round trip " << roundTrip
                                            << " flag " << flag);
            m_services.setSAVEROUNDTRIP(roundTrip);
            m_services.warnings.clear();
            const WzDbDatabasePtr pDb = read(drawing);
            ASSERT_TRUE(pDb);
            const auto insunits = pDb->getINSUNITS();
            const auto celweight = pDb->getCELWEIGHT();
            const double psvpscale = pDb->getPSVPSCALE();
            const std::string fingerprint = wztest::narrow(pDb->getFINGERPRINTGUID());
            try
            {
                pDb->convertToVersion(target, flag, false);
            }
            catch (const WzError& e)
            {
                ADD_FAILURE() << wztest::narrow(e.description());
                continue;
            }
            int maintenance = -1;
            EXPECT_EQ(pDb->version(&maintenance), target);
            EXPECT_EQ(maintenance, conversionMaintenance(target));
            EXPECT_FALSE(pDb->suppressesDependentUpdates());
            const WzDbObjectPtr pRt =
                namedObjects(pDb.get())->openAt(WzString(u"ACDBHEADERROUNDTRIPXREC"), WzDb::kForRead);
            const bool recordWritten =
                target >= 17 && target <= 21 && roundTrip && (flag == 0 || target >= 20);
            // The variable dictionary's writing keeps the colour and material
            // dictionaries in that record too, for targets up to 24.
            const bool dictionariesKept = target <= 24 && roundTrip &&
                                          (!pDb->colorDictionaryId(false).isNull() ||
                                           !pDb->materialDictionaryId(false).isNull());
            EXPECT_EQ(bool(pRt), recordWritten || dictionariesKept);
            if (!recordWritten) continue;
            // Read back as a load of that version would.
            pDb->impl()->m_INSUNITS = insunits == 4 ? 1 : 4;
            pDb->impl()->m_PSVPSCALE = psvpscale + 1.0;
            pDb->resolveHeaderRoundTrip();
            EXPECT_EQ(warningCount(eInvalidRoundTripR14Data), 0);
            EXPECT_EQ(warningCount(eInvalidDimStyleResBuf), 0);
            EXPECT_EQ(pDb->getINSUNITS(), insunits);
            EXPECT_EQ(pDb->getCELWEIGHT(), celweight);
            EXPECT_EQ(pDb->getPSVPSCALE(), psvpscale);
            EXPECT_EQ(wztest::narrow(pDb->getFINGERPRINTGUID()), fingerprint);
        }
}
} // namespace header_filing_hostile_test

namespace header_filing_hostile_test
{
// The layer table's extension dictionary erased (as an audit or a damaged
// drawing leaves it): nothing without create; with create a new extension
// dictionary holds a new layer-states dictionary, found again afterwards.
TEST_F(HeaderFilingFixture, LayerStatesUnderAnErasedExtensionDictionary)
{
    WzDbObjectId erased;
    {
        const WzDbObjectPtr pTable = m_pDb->layerTableId().openOrThrow(WzDb::kForWrite);
        pTable->ensureExtensionDictionary();
        erased = pTable->extensionDictionaryId();
    }
    ASSERT_FALSE(erased.isNull());
    WzDbLayerStateManager::layerStatesDictionaryId(m_pDb.get(), true);
    erased.openOrThrow(WzDb::kForWrite)->erase(true);
    EXPECT_TRUE(WzDbLayerStateManager::layerStatesDictionaryId(m_pDb.get(), false).isNull());
    const WzDbObjectId made = WzDbLayerStateManager::layerStatesDictionaryId(m_pDb.get(), true);
    ASSERT_FALSE(made.isNull());
    EXPECT_FALSE(made.isErased());
    const WzDbObjectId ext = m_pDb->layerTableId().openOrThrow(WzDb::kForRead)->extensionDictionaryId();
    EXPECT_NE(ext, erased);
    EXPECT_FALSE(ext.isErased());
    EXPECT_EQ(checkedCast<WzDbDictionary>(ext.openOrThrow(WzDb::kForRead).get())->getAt(WzString(u"ACAD_LAYERSTATES")),
              made);
    EXPECT_EQ(WzDbLayerStateManager::layerStatesDictionaryId(m_pDb.get(), false), made);
}
} // namespace header_filing_hostile_test

namespace header_filing_hostile_test
{
// A host search that answers each name from a table, as it stands.
class TableSearchServices : public WarningRecordingServices
{
public:
    WzString findFile(const WzString& name, WzRxObject*, int) override
    {
        const auto it = answers.find(wztest::narrow(name));
        return it == answers.end() ? WzString() : wideOf(it->second);
    }
    std::map<std::string, std::string> answers;
};

// Found paths split at the last "/" or "\"; a path found without any folder
// (another name than the one asked for) is the file's path as it stands.
TEST_F(HeaderFilingFixture, FoundPathsSplitIntoFolderAndName)
{
    WzStaticRxObject<TableSearchServices> search;
    search.setMeterQuiet(true);
    search.answers = {{"txt", "txt.shx"},
                      {"same.shx", "same.shx"},
                      {"a.shx", "C:\\fonts/sub\\a.shx"},
                      {"b.shx", "/usr/share/fonts\\b.shx"},
                      {"c.shx", "fonts/"},
                      {"d/e.shx", "d/e.shx"}};
    struct Case
    {
        const char* requested;
        const char* name;
        const char* folder;
        const char* path;
    };
    const Case cases[] = {
        {"txt", "txt.shx", "txt.shx", "txt.shx"},
        {"same.shx", "same.shx", "", "same.shx"},
        {"a.shx", "a.shx", "C:\\fonts/sub\\", "C:\\fonts/sub\\a.shx"},
        {"b.shx", "b.shx", "/usr/share/fonts\\", "/usr/share/fonts\\b.shx"},
        {"c.shx", "", "fonts/", "fonts/"},
        {"d/e.shx", "e.shx", "", "d/e.shx"},
    };
    {
        WzRxObjectPtr p = wzCreateDatabase(&search, false, 0);
        auto* pDb = static_cast<WzDbDatabase*>(p.get());
        WzFileDependencyManager* pList = pDb->fileDependencyManager();
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.requested);
            pList->addDependency(WzString(u"Acad:Text"), wideOf(c.requested), false, false);
            WzFileDependencyInfoPtr pEntry;
            ASSERT_EQ(pList->findDependency(WzString(u"Acad:Text"), wideOf(c.requested), pEntry, false), eOk);
            EXPECT_EQ(wztest::narrow(pEntry->foundName), c.name);
            EXPECT_EQ(wztest::narrow(pEntry->foundFolder), c.folder);
            EXPECT_EQ(wztest::narrow(pEntry->filePath()), c.path);
        }
    }
}
} // namespace header_filing_hostile_test

namespace header_filing_hostile_test
{
// The "DWGPROPS" record of a real release 2000 drawing with odd entries:
// custom pairs split at their first "=", entries without one (or only "=")
// dropped, long texts kept whole, no cookie.
TEST_F(DamagedRoundTripTest, OddDrawingPropertiesOfARealDrawing)
{
    const fs::path source = fs::path(WZ_TESTDATA) / "drawings" / "example_2000.dxf";
    const std::string longText(4000, 'k');
    const std::map<std::string, std::string> values = {
        {"2", longText}, {"300", "Client=ACME"}, {"301", "=="},        {"302", "k="},  {"303", "=v"},
        {"304", "a=b=c"}, {"305", longText + "=x"}, {"306", "noequals"}, {"307", ""}, {"308", "="}, {"309", " = "}};
    damagedDxfCopy(source, m_path, ObjectChoice{"XRECORD", "BF0", "AcDbXrecord"},
                   [&values](std::string& code, std::string& value)
                   {
                       // No cookie: the title comes first.
                       if (code == "1" && value == "DWGPROPS COOKIE") return false;
                       if (code == "280") return true;
                       const auto it = values.find(code);
                       if (it != values.end()) value = it->second;
                       return true;
                   });
    const WzDbDatabasePtr pDb = readPath(m_path);
    ASSERT_TRUE(pDb);
    const WzDbDatabaseSummaryInfoPtr pInfo = databaseSummaryInfo(pDb.get());
    EXPECT_EQ(wztest::narrow(pInfo->title()), longText);
    EXPECT_EQ(wztest::narrow(pInfo->lastSavedBy()), "rurban");
    std::vector<std::pair<std::string, std::string>> customs;
    for (std::int32_t i = 0; i < pInfo->customCount(); ++i)
    {
        WzString key, value;
        pInfo->customAt(i, key, value);
        customs.emplace_back(wztest::narrow(key), wztest::narrow(value));
    }
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Client", "ACME"}, {"", "="}, {"k", ""}, {"", "v"}, {"a", "b=c"}, {longText, "x"}, {" ", " "}};
    EXPECT_EQ(customs, expected);
    EXPECT_FALSE(namedObjects(pDb.get())->has(WzString(u"DWGPROPS")));
}
} // namespace header_filing_hostile_test

namespace header_filing_hostile_test
{
// The decimal separator of the metric example drawing: the R14 DWG keeps
// DIMDSEP (",") in its header round-trip data ("DIMSTYLEDATA" holds 278);
// the R14 DXF's round-trip data holds only DIMTXSTY (340), so the DXF read
// keeps the built-in "." (a read drawing starts from the built-in values,
// whatever its MEASUREMENT). The 2000 saves hold "," in the header itself.
TEST_F(HeaderFilingFixture, DecimalSeparatorComesFromWhatEachFileHolds)
{
    const std::pair<const char*, int> cases[] = {
        {"example_r14.dwg", ','}, {"example_r14.dxf", '.'}, {"example_2000.dwg", ','}, {"example_2000.dxf", ','}};
    for (const auto& [file, separator] : cases)
    {
        const WzDbDatabasePtr pDb = read(file);
        ASSERT_TRUE(pDb) << file;
        EXPECT_EQ(pDb->getMEASUREMENT(), 1) << file;
        EXPECT_EQ(pDb->dimdsep(), separator) << file;
    }
}
} // namespace header_filing_hostile_test
