// Every DXF and binary DXF of the test drawings read whole through the read
// entry: each loads (the R1.4 text listing fails on its first line); with a
// DWG twin that loads, both hold the same entities per class and block, the
// same table records and header values, apart from what the two files differ
// in; without one, the loaded entities are those of the file's records.
// Each file is read once per test.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "DxfLoadFixture.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbDictionaryVar.h"
#include "database/registry/WzDbDrawingSummary.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "runtime/text/WzCodePage.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/values/WzResBuf.h"
#include "support/WzTestSupport.h"

namespace dxf_drawings_test
{
using namespace wzdxf;
namespace fs = std::filesystem;

std::string drawings() { return std::string(WZ_TESTDATA) + "/drawings"; }

std::vector<std::string> allDxfFiles()
{
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(drawings()))
        if (e.path().extension() == ".dxf" || e.path().extension() == ".dxfb") out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Anonymous and numbered space blocks carry their number in a DXF file's
// name only ("*D12", "*Paper_Space0"): names compare without it and without case.
std::string blockKey(const std::string& name)
{
    std::string key = name;
    if (!key.empty() && key[0] == '*')
        while (!key.empty() && key.back() >= '0' && key.back() <= '9') key.pop_back();
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return key;
}

std::map<std::pair<std::string, std::string>, int> entityCounts(const WzDbDrawingSummary& s)
{
    std::map<std::pair<std::string, std::string>, int> out;
    for (const auto& [key, n] : s.m_entities) out[{blockKey(key.first), key.second}] += n;
    return out;
}

// Record names of the symbol tables, upper-cased, sorted.
std::map<std::string, std::vector<std::string>> tableNames(WzDbDatabase* pDb)
{
    std::map<std::string, std::vector<std::string>> out;
    const std::pair<const char*, WzDbObjectId> tables[] = {
        {"layers", pDb->layerTableId()},     {"linetypes", pDb->linetypeTableId()},
        {"styles", pDb->textStyleTableId()}, {"dimstyles", pDb->dimStyleTableId()},
        {"regapps", pDb->regAppTableId()},   {"ucs", pDb->ucsTableId()},
        {"views", pDb->viewTableId()},       {"blocks", pDb->blockTableId()}};
    for (const auto& [name, id] : tables)
    {
        std::vector<std::string>& names = out[name];
        const WzDbObjectPtr pObject = id.open(WzDb::kForRead);
        const auto* pTable = pObject ? dynamic_cast<const WzDbSymbolTable*>(pObject.get()) : nullptr;
        if (!pTable) continue;
        for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step())
        {
            const WzSmartPtr<WzDbSymbolTableRecord> pRecord = it->getRecord(WzDb::kForRead, false);
            if (pRecord) names.push_back(blockKey(utf8(pRecord->getName())));
        }
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
    }
    return out;
}

// The groups of a file with codes 0, 1, 2 and 91 and their text; other groups are
// kept as their code alone. ASCII: two lines per group.
using CodeTexts = std::vector<std::pair<int, std::string>>;

CodeTexts asciiCodeTexts(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    CodeTexts out;
    std::string codeLine, value;
    auto trim = [](std::string s) {
        while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
        std::size_t b = s.find_first_not_of(' ');
        return b == std::string::npos ? std::string() : s.substr(b);
    };
    while (std::getline(in, codeLine) && std::getline(in, value))
    {
        const std::string code = trim(codeLine);
        const bool named = code == "0" || code == "1" || code == "2" || code == "91" || code == "1000";
        out.emplace_back(named ? std::stoi(code) : -1, named ? trim(value) : std::string());
    }
    return out;
}

// Binary: after the 22-byte sentinel, a code (two bytes little-endian, or
// one byte with 255 escaping two more in the oldest files) and a value
// whose size its code's value kind gives.
CodeTexts binaryCodeTexts(const std::string& path)
{
    const std::string b = wztest::readTestFileString(path);
    CodeTexts out;
    if (b.size() < 24) return out;
    const bool oneByte = b[22] != 0 || b[23] != 0;
    std::size_t at = 22;
    auto u8 = [&](std::size_t i) { return i < b.size() ? static_cast<unsigned char>(b[i]) : 0u; };
    while (at < b.size())
    {
        int code = 0;
        if (oneByte && u8(at) != 255)
            code = int(u8(at++));
        else
        {
            if (oneByte) ++at;
            code = int(std::int16_t(u8(at) | (u8(at + 1) << 8)));
            at += 2;
        }
        const int kind = dxfValueTypeOfGroupCode(code == 1003 ? 1001 : code);
        std::string text;
        switch (kind)
        {
        case 0: return out;  // the loader refuses such a code
        case 3: at += 1; break;
        case 4:
        case 5: at += 2; break;
        case 6:
            // A proxy's class number.
            if (code == 91 && at + 4 <= b.size())
                text = std::to_string(std::int32_t(u8(at) | (u8(at + 1) << 8) | (u8(at + 2) << 16) | (u8(at + 3) << 24)));
            at += 4;
            break;
        case 7:
        case 8:
        case 9:
        case 18: at += 8; break;
        case 10: at += 1 + u8(at); break;
        default:
        {
            const std::size_t end = b.find('\0', at);
            if (end == std::string::npos) return out;
            text = b.substr(at, end - at);
            at = end + 1;
            break;
        }
        }
        const bool named = code == 0 || code == 1 || code == 2 || code == 91 || code == 1000;
        out.emplace_back(named ? code : -1, named ? text : std::string());
        if (code == 0 && text == "EOF") break;
    }
    return out;
}

// Entity records per class in the ENTITIES and BLOCKS sections of a file,
// counted from its groups alone. Records that stay with their owner
// (vertices, attributes, sequence ends) and the block marks are not counted.
std::map<std::string, int> recordCounts(const std::string& path)
{
    const bool binary = fs::path(path).extension() == ".dxfb";
    std::map<std::string, int> out;
    std::string section;
    bool sectionNext = false;
    // The DXF names of the CLASSES section, numbered from 500: a proxy entity
    // counts under the class its group 91 names.
    std::vector<std::string> classes;
    bool proxyPending = false;
    bool hatchInsertPending = false;
    for (auto [code, value] : binary ? binaryCodeTexts(path) : asciiCodeTexts(path))
    {
        if (sectionNext && code == 2)
        {
            section = value;
            sectionNext = false;
            continue;
        }
        if (section == "CLASSES" && code == 1) classes.push_back(value);
        if (proxyPending && code == 91)
        {
            const std::size_t index = std::size_t(std::stol(value) - 500);
            ++out[index < classes.size() ? classes[index] : std::string("ACAD_PROXY_ENTITY")];
            proxyPending = false;
        }
        // A reference whose extended data describes a hatch of an older
        // release loads as that hatch.
        if (hatchInsertPending && code == 1000 && value == "R14_HATCH_DATA")
        {
            if (--out["INSERT"] == 0) out.erase("INSERT");
            ++out["HATCH"];
            hatchInsertPending = false;
        }
        if (code != 0) continue;
        hatchInsertPending = false;
        if (proxyPending) ++out["ACAD_PROXY_ENTITY"];
        proxyPending = false;
        if (value == "SECTION")
        {
            sectionNext = true;
            continue;
        }
        if (value == "ENDSEC") section.clear();
        // The old name of a 3D line.
        if (value == "3DLINE") value = "LINE";
        if (section != "ENTITIES" && section != "BLOCKS") continue;
        // REPEAT and ENDREP of the oldest files are records no class reads.
        static const std::set<std::string> kept = {"ENDSEC", "BLOCK", "ENDBLK", "SEQEND", "VERTEX",
                                                   "ATTRIB", "REPEAT", "ENDREP"};
        if (value == "ACAD_PROXY_ENTITY")
            proxyPending = true;
        else if (!kept.count(value))
            ++out[value];
        hatchInsertPending = value == "INSERT";
    }
    return out;
}

std::map<std::string, int> loadedCounts(const WzDbDrawingSummary& s)
{
    std::map<std::string, int> out;
    for (const auto& [key, n] : s.m_entities)
    {
        if (key.second == "VERTEX" || key.second == "SEQEND" || key.second == "ATTRIB") continue;
        // The class of PDF underlays calls itself by another DXF name than
        // the one files write for it.
        out[key.second == "PDFREFERENCE" ? "PDFUNDERLAY" : key.second] += n;
    }
    return out;
}

// Header variables whose values differ between a DXF file and its DWG twin
// because the files differ, not the readers: each file was saved on its own
// (maintenance release, update time, extents computed at that save), the
// DXF of 2013 and later names ANSI_1252 where the DWG keeps the code page it
// was made in, a 2007 DXF writes XCLIPFRAME as a bool, and the interference
// visual styles are named by handle in DXF only.
const std::set<std::string> kFileMadeHeader = {"TDUPDATE",  "TDUUPDATE",      "TDINDWG",        "EXTMIN",
                                               "EXTMAX",    "PEXTMIN",        "PEXTMAX",        "DWGCODEPAGE",
                                               "XCLIPFRAME", "INTERFEREOBJVS", "INTERFEREVPVS", "HANDSEED",
                                               "TDCREATE",  "TDUCREATE",      "TDUSRTIMER",     "FINGERPRINTGUID",
                                               "VERSIONGUID"};

// The variable dictionary's entries after a read (key to text). Its values
// reach the header, so twins saved with different dictionaries (another
// save, or a style entry that one reader could not take) differ in those
// variables: their names, with the keys the read consumes, are skipped then.
std::map<std::string, std::string> variableDictionaryEntries(WzDbDatabase* pDb)
{
    std::map<std::string, std::string> out;
    const WzDbObjectPtr pNamed = pDb->namedObjectsDictionaryId().open(WzDb::kForRead);
    auto* pNamedDict = dynamic_cast<WzDbDictionary*>(pNamed.get());
    const WzDbObjectPtr pObject =
        pNamedDict ? pNamedDict->openAt(WzString(u"AcDbVariableDictionary"), WzDb::kForRead) : WzDbObjectPtr();
    auto* pDict = dynamic_cast<WzDbDictionary*>(pObject.get());
    if (!pDict) return out;
    for (WzDbDictionaryIteratorPtr it = pDict->newIterator(); !it->done(); it->next())
    {
        std::string key = utf8(it->name());
        if (key == "OBSCOLOR") key = "OBSCUREDCOLOR";
        if (key == "OBSLTYPE") key = "OBSCUREDLTYPE";
        const WzDbObjectPtr pEntry = it->getObject(WzDb::kForRead);
        out[key] = pEntry ? utf8(pEntry->dynamicClass()->className()) : "";
        if (auto* pVar = dynamic_cast<WzDbDictionaryVar*>(pEntry.get())) out[key] = utf8(pVar->value());
    }
    return out;
}

std::set<std::string> differingDictionaryVariables(WzDbDatabase* pDxf, WzDbDatabase* pDwg)
{
    const auto a = variableDictionaryEntries(pDxf), b = variableDictionaryEntries(pDwg);
    std::set<std::string> out;
    if (a == b) return out;
    for (const auto* pEntries : {&a, &b})
        for (const auto& [key, text] : *pEntries) out.insert(key);
    for (const char* consumed : {"CANNOSCALE", "PSOLHEIGHT", "PSOLWIDTH"}) out.insert(consumed);
    return out;
}

// The registered applications a save writes depend on what the saving
// program had loaded (and R14 cuts their names to 31 characters).
const std::set<std::string> kFileMadeTables = {"regapps"};

// The DXF files of R13 and R14 hold another save of the example than their
// DWG twins: two more INSERT records, blocks *U and *X, one paper-space
// viewport (their own records show it); the R13 DXF has no $MEASUREMENT. The
// 2018 Leader DXF has a layer "0 @ 1" its DWG lacks.
const std::set<std::string> kOtherSave = {"example_r13.dxf", "example_r14.dxf"};
const std::set<std::pair<std::string, std::string>> kFileMadeTableOf = {{"2018/Leader.dxf", "layers"}};

// Values as text: equal, or numbers equal to 7 digits (a DWG file keeps
// some reals that a DXF file writes rounded).
bool sameValue(const std::string& a, const std::string& b)
{
    if (a == b) return true;
    std::istringstream sa(a), sb(b);
    std::string x, y;
    bool any = false;
    while (sa >> x)
    {
        if (!(sb >> y)) return false;
        char* ex = nullptr;
        char* ey = nullptr;
        const double dx = std::strtod(x.c_str(), &ex), dy = std::strtod(y.c_str(), &ey);
        if (*ex || *ey) return false;
        if (std::fabs(dx - dy) > 1e-7 * std::max({1.0, std::fabs(dx), std::fabs(dy)})) return false;
        any = true;
    }
    return any && !(sb >> y);
}

class DxfDrawingsTest : public DxfLoadFixture
{
};

TEST_F(DxfDrawingsTest, EveryFileLoadsAndAgreesWithItsTwin)
{
    // The records as the files hold them: R14-and-older polylines are not
    // replaced by lightweight polylines after the load.
    struct KeepPolylines
    {
        KeepPolylines() { services().setPLINETYPE(0); }
        ~KeepPolylines() { services().setPLINETYPE(2); }
    } keep;
    int twins = 0;
    for (const std::string& path : allDxfFiles())
    {
        const std::string rel = path.substr(drawings().size() + 1);
        SCOPED_TRACE(rel);
        services().m_warnings.clear();
        const ReadResult r = readPath(path);
        if (rel == "r1.4/entities.dxf")
        {
            // A text listing, not a DXF file: refused on its first line.
            EXPECT_FALSE(r.db);
            EXPECT_EQ(r.code, int(eInvalidGroupCode));
            EXPECT_EQ(r.place, 1);
            continue;
        }
        ASSERT_TRUE(r.db) << r.text;
        const WzDbDrawingSummary dxf = summarizeDrawing(r.db.get());
        EXPECT_FALSE(dxf.m_entities.empty());

        // The entities are those of the file's own records.
        // (ASCII and binary alike; the binary 2018 example, an earlier save
        // than its DWG, is checked only against its own records.)
        const std::map<std::string, int> records = recordCounts(path);
        EXPECT_FALSE(records.empty());
        EXPECT_EQ(loadedCounts(dxf), records);

        // The binary 2018 example is an earlier save than its DWG.
        const fs::path twin = fs::path(path).replace_extension(".dwg");
        const bool hasTwin = fs::exists(twin) && rel != "example_2018.dxfb" && !kOtherSave.count(rel);
        const ReadResult d = hasTwin ? readPath(twin.string()) : ReadResult();
        if (!d.db) continue;
        ++twins;
        const WzDbDrawingSummary dwg = summarizeDrawing(d.db.get());
        // A DXF drawing is converted to the current version after its read;
        // DWG files of release 13 and later keep theirs.
        EXPECT_EQ(dxf.m_version, 33);
        const int source = d.db->sourceFileVersion();
        EXPECT_EQ(r.db->sourceFileVersion(), source);
        // Proxies stand under their class's name (in DXF when the record
        // names a listed class); a class newer than the file is a proxy in
        // one and may be a real entity in the other.
        auto dxfCounts = entityCounts(dxf), dwgCounts = entityCounts(dwg);
        std::set<std::pair<std::string, std::string>> proxies;
        for (const WzDbDrawingSummary* pS : {&dxf, &dwg})
            for (const auto& [key, n] : pS->m_proxies) proxies.insert({blockKey(key.first), key.second});
        for (auto* pCounts : {&dxfCounts, &dwgCounts})
            for (auto it = pCounts->begin(); it != pCounts->end();)
                it = proxies.count(it->first) || it->first.second == "ACAD_PROXY_ENTITY" ? pCounts->erase(it)
                                                                                          : std::next(it);
        EXPECT_EQ(dxfCounts, dwgCounts);
        // Pre-R13 files have no $PSLTSCALE (the DWG keeps the byte the file
        // holds, off below R11).
        const bool early = source <= 16;
        auto dxfTables = tableNames(r.db.get()), dwgTables = tableNames(d.db.get());
        for (const auto& [table, names] : dxfTables)
            if (!kFileMadeTables.count(table) && !kFileMadeTableOf.count({rel, table}))
            {
                EXPECT_EQ(names, dwgTables[table]) << table;
            }
        std::map<std::string, std::string> dwgHeader(dwg.m_header.begin(), dwg.m_header.end());
        const std::set<std::string> otherSave = differingDictionaryVariables(r.db.get(), d.db.get());
        for (const auto& [name, value] : dxf.m_header)
            // The conversion of a DXF drawing of release 14 and older moves text
            // to DIMTMOVE 2, which the DWG of that release has no slot for.
            if (!kFileMadeHeader.count(name) && !(early && name == "PSLTSCALE") && !(source < 23 && name == "DIMTMOVE") &&
                !otherSave.count(name))
            {
                // A release 14 DWG gives back the long record names it keeps
                // under "EXTNAMES"; the DXF holds the short ones in capitals.
                const bool sameName = source <= 21 && wztest::upperAscii(value) == wztest::upperAscii(dwgHeader[name]);
                EXPECT_TRUE(sameName || sameValue(value, dwgHeader[name]))
                    << name << ": " << value << " / " << dwgHeader[name];
            }
    }
    EXPECT_GT(twins, 30);
}

TEST_F(DxfDrawingsTest, CodePageTextsReadAsTheirTwinsHoldThem)
{
    // The key of a dictionary entry in a 1251 drawing, written with \U+.
    const ReadResult cyrillic = readPath(drawings() + "/2000/PolyLine2D.dxf");
    ASSERT_TRUE(cyrillic.db) << cyrillic.text;
    EXPECT_EQ(cyrillic.db->getDWGCODEPAGE(), kCodePageAnsi1251);
    const ReadResult cyrillicTwin = readPath(drawings() + "/2000/PolyLine2D.dwg");
    ASSERT_TRUE(cyrillicTwin.db);
    const std::u16string key = u"\u0410\u043D\u043D\u043E\u0442\u0430\u0442\u0438\u0432\u043D\u044B\u0439";
    for (WzDbDatabase* pDb : {cyrillic.db.get(), cyrillicTwin.db.get()})
    {
        const WzDbObjectPtr pObject = pDb->objectIdForHandle(WzDbHandle(0x12D)).openOrThrow();
        const auto* pDict = dynamic_cast<const WzDbDictionary*>(pObject.get());
        ASSERT_NE(pDict, nullptr);
        EXPECT_FALSE(pDict->getAt(WzString(key.c_str())).isNull());
    }

    const ReadResult central = readPath(drawings() + "/2000/entities-2d.dxf");
    ASSERT_TRUE(central.db);
    EXPECT_EQ(central.db->getDWGCODEPAGE(), kCodePageAnsi1250);

    // Class records of a 2013 drawing name their application in Chinese
    // (UTF-8): the same names as the DWG's class list.
    auto applications = [](WzDbDatabase* pDb) {
        std::set<std::string> names;
        for (WzRxDictionaryIteratorPtr it = pDb->drawingClasses().newIterator(kDictBySlot); it && !it->done();
             it->next())
            if (auto* pClass = dynamic_cast<WzRxClass*>(it->object().get()))
                if (utf8(pClass->applicationName()).find("TCH_KERNAL|") != std::string::npos)
                    names.insert(utf8(pClass->applicationName()));
        return names;
    };
    const ReadResult chinese = readPath(drawings() + "/2013/gh109_1.dxf");
    const ReadResult chineseTwin = readPath(drawings() + "/2013/gh109_1.dwg");
    ASSERT_TRUE(chinese.db && chineseTwin.db);
    const std::set<std::string> fromDxf = applications(chinese.db.get());
    ASSERT_FALSE(fromDxf.empty());
    EXPECT_NE(fromDxf.begin()->find("\xe7\xbc\xba\xe4\xb9\x8f"), std::string::npos);
    EXPECT_EQ(fromDxf, applications(chineseTwin.db.get()));
}
} // namespace dxf_drawings_test
