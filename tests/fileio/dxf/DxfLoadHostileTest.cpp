// DXF reads of damaged input: real drawings cut short or with bytes changed,
// byte-order marks, codes and values of the wrong kind, counts that promise
// more than the file holds, and references to what is not there. A read ends
// with a database or an error that names a place inside the file.

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DxfLoadFixture.h"
#include "database/entities/WzDbEntity.h"
#include "database/layouts/WzDbLayout.h"
#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/objects/WzDbDictionary.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"

namespace dxf_load_hostile_test
{
using namespace wzdxf;

// Asked for when a test runs: a run without the drawings then skips it.
std::string drawingsFolder() { return std::string(WZ_TESTDATA) + "/drawings"; }

std::string readFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string section(const char* name, const std::string& body)
{
    return g(0, "SECTION") + g(2, name) + body + g(0, "ENDSEC");
}

std::string header(const char* version)
{
    return section("HEADER", g(9, "$ACADVER") + g(1, version) + g(9, "$HANDSEED") + g(5, "FFF"));
}

std::string blockRecords()
{
    return section("TABLES", g(0, "TABLE") + g(2, "BLOCK_RECORD") + g(5, "1") + g(100, "AcDbSymbolTable") +
                                 g(70, "2") + g(0, "BLOCK_RECORD") + g(5, "1F") + g(330, "1") +
                                 g(100, "AcDbSymbolTableRecord") + g(100, "AcDbBlockTableRecord") +
                                 g(2, "*Model_Space") + g(0, "BLOCK_RECORD") + g(5, "1B") + g(330, "1") +
                                 g(100, "AcDbSymbolTableRecord") + g(100, "AcDbBlockTableRecord") +
                                 g(2, "*Paper_Space") + g(0, "ENDTAB"));
}

std::size_t modelSpaceCount(WzDbDatabase* pDb)
{
    const WzDbObjectPtr pObject = pDb->modelSpaceBlockId().openOrThrow(WzDb::kForRead);
    const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pObject.get());
    std::size_t n = 0;
    if (pBlock)
        for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step()) ++n;
    return n;
}

// Offsets where each section's "SECTION" record starts, and the file's end.
std::vector<std::size_t> sectionStarts(const std::string& bytes)
{
    std::vector<std::size_t> out;
    for (std::size_t at = bytes.find("SECTION"); at != std::string::npos; at = bytes.find("SECTION", at + 1))
        out.push_back(at);
    return out;
}

// The errors of a recover, each as "value|default" (those about an object
// come here too, under the object's description).
class KeptAuditLines : public WzDbAuditInfo
{
public:
    using WzDbAuditInfo::reportError;
    void reportError(const WzString& name, const WzString& value, const WzString& validation,
                     const WzString& defaultValue) override
    {
        WzDbAuditInfo::reportError(name, value, validation, defaultValue);
        m_lines += utf8(value) + "|" + utf8(defaultValue) + "\n";
    }
    const std::string& joined() const noexcept { return m_lines; }

private:
    std::string m_lines;
};

class DxfLoadHostileTest : public DxfLoadFixture
{
protected:
    // A read of damaged bytes ends with a database or with an error whose
    // place lies inside what was read: a line of the text (at most one past
    // its last), or a byte offset of the binary file.
    void expectDatabaseOrPlacedError(const std::string& bytes, bool binary, const std::string& what)
    {
        SCOPED_TRACE(what);
        const ReadResult r = readBytes(bytes);
        if (r.db) return;
        EXPECT_NE(r.code, 0) << r.text;
        // The kind of a file is told by its first 24 bytes: a shorter one
        // ends before any line is read.
        if (bytes.size() < 24)
        {
            EXPECT_EQ(r.code, int(eUnexpectedEndOfFile)) << r.text;
            return;
        }
        // A text cut inside a line ends on the line after that one.
        const std::int64_t lines = std::int64_t(std::count(bytes.begin(), bytes.end(), '\n')) + 2;
        const std::int64_t last = binary ? std::int64_t(bytes.size()) : lines;
        EXPECT_GE(r.place, binary ? 0 : 1) << r.text;
        EXPECT_LE(r.place, last) << r.text;
        // A file that ends early after its header loads in recover mode (a
        // header cut short fails there too).
        if (r.code == int(eUnexpectedEndOfFile) && r.text.find("drawing header") == std::string::npos)
        {
            WzDbAuditInfo audit;
            const ReadResult recovered = readBytes(bytes, &audit);
            EXPECT_TRUE(recovered.db) << recovered.text;
        }
    }
};

TEST_F(DxfLoadHostileTest, RealFilesCutShortFailAtTheirEnd)
{
    for (const char* name : {"2000/TS1.dxf", "r12/Leader.dxf", "example_2018.dxfb"})
    {
        const std::string path = drawingsFolder() + "/" + name;
        const bool binary = std::string(name).find(".dxfb") != std::string::npos;
        const std::string bytes = readFileBytes(path);
        ASSERT_GT(bytes.size(), 1000u) << path;
        std::vector<std::size_t> cuts = sectionStarts(bytes);
        // Inside a section's first record and a few places between.
        for (std::size_t at : sectionStarts(bytes)) cuts.push_back(at + 20);
        for (int i = 1; i < 12; ++i) cuts.push_back(bytes.size() * std::size_t(i) / 12);
        cuts.push_back(bytes.size() - 1);
        for (std::size_t cut : cuts)
            expectDatabaseOrPlacedError(bytes.substr(0, cut), binary, std::string(name) + " cut at " + std::to_string(cut));
    }
}
// Where the HEADER section of a real file ends: just past its ENDSEC (the
// line end of a text file, the terminating zero of a binary one).
std::size_t headerEnd(const std::string& bytes, bool binary)
{
    const std::size_t at = bytes.find("ENDSEC");
    if (at == std::string::npos) return std::string::npos;
    if (binary) return at + 7;
    const std::size_t end = bytes.find('\n', at);
    return end == std::string::npos ? std::string::npos : end + 1;
}

// Where a byte of a text DXF file lies: the record holding it (the offset of
// its 0 group's code line), the code of its group and whether it is in the
// value's line rather than the code's.
struct DxfGroupPlace
{
    std::size_t record = 0;
    int code = -1;
    bool inValue = false;
    bool operator==(const DxfGroupPlace&) const = default;
};

DxfGroupPlace dxfGroupPlace(const std::string& bytes, std::size_t at)
{
    DxfGroupPlace place;
    for (std::size_t line = 0; line < bytes.size();)
    {
        const std::size_t codeEnd = std::min(bytes.find('\n', line), bytes.size());
        const std::size_t valueEnd = std::min(bytes.find('\n', std::min(codeEnd + 1, bytes.size())), bytes.size());
        int code = -1;
        std::size_t digits = line;
        while (digits < codeEnd && bytes[digits] == ' ') ++digits;
        std::from_chars(bytes.data() + digits, bytes.data() + codeEnd, code);
        if (code == 0) place.record = line;
        place.code = code;
        place.inValue = at > codeEnd;
        if (at <= valueEnd) break;
        line = valueEnd + 1;
    }
    return place;
}

// Whether the drawing has its two spaces, in the block table, each bound to
// a layout of the layout dictionary that names it back.
void expectSpacesWithLayouts(WzDbDatabase* pDb)
{
    const WzDbObjectPtr pTableObject = pDb->blockTableId().open(WzDb::kForRead);
    const auto* pTable = dynamic_cast<const WzDbSymbolTable*>(pTableObject.get());
    ASSERT_TRUE(pTable);
    const WzDbObjectPtr pDictObject = pDb->layoutDictionaryId(false).open(WzDb::kForRead);
    const auto* pDict = dynamic_cast<const WzDbDictionary*>(pDictObject.get());
    ASSERT_TRUE(pDict);
    for (const WzDbObjectId& spaceId : {pDb->modelSpaceBlockId(), pDb->paperSpaceBlockId()})
    {
        const WzDbObjectPtr pObject = spaceId.open(WzDb::kForRead);
        const auto* pSpace = dynamic_cast<const WzDbBlockTableRecord*>(pObject.get());
        ASSERT_TRUE(pSpace);
        EXPECT_TRUE(pTable->has(spaceId));
        const WzDbObjectId layoutId = pSpace->getLayoutId();
        EXPECT_TRUE(pDict->hasObject(layoutId));
        const WzDbObjectPtr pLayoutObject = layoutId.open(WzDb::kForRead);
        const auto* pLayout = dynamic_cast<const WzDbLayout*>(pLayoutObject.get());
        ASSERT_TRUE(pLayout);
        EXPECT_EQ(pLayout->blockTableRecordId(), spaceId);
    }
    EXPECT_NE(pDb->modelSpaceBlockId(), pDb->paperSpaceBlockId());
}

// A file that ends within its tables, or holds no more than its header, has
// read no block table: the spaces are made (recover mode reports them) and
// the layouts are bound to them, so that the drawing can be drawn.
TEST_F(DxfLoadHostileTest, FilesEndingBeforeTheirBlocksGetSpacesAndLayouts)
{
    struct Case
    {
        const char* name;
        bool binary;
        bool withEof;     // the header followed by EOF: read, not recovered
        std::size_t cut;  // 0: after the header, else the first bytes
    };
    const Case cases[] = {
        {"example_2018.dxf", false, false, 1024},
        {"example_2018.dxf", false, true, 0},
        {"example_2018.dxf", false, false, 0},
        {"2000/TS1.dxf", false, true, 0},
        {"example_r14.dxf", false, false, 0},
        {"example_2018.dxfb", true, true, 0},
        {"example_2018.dxfb", true, false, 0},
    };
    for (const Case& c : cases)
    {
        const std::string path = drawingsFolder() + "/" + c.name;
        const std::string bytes = readFileBytes(path);
        const std::size_t end = c.cut ? c.cut : headerEnd(bytes, c.binary);
        ASSERT_LT(end, bytes.size()) << path;
        std::string file = bytes.substr(0, end);
        if (c.withEof) file += c.binary ? std::string("\0\0EOF\0", 6) : std::string("  0\r\nEOF\r\n");
        SCOPED_TRACE(std::string(c.name) + " cut at " + std::to_string(end) + (c.withEof ? " with EOF" : ""));
        // The block table begins after the cut.
        ASSERT_EQ(file.find("BLOCK_RECORD"), std::string::npos);

        KeptAuditLines audit;
        const ReadResult r = c.withEof ? readBytes(file) : readBytes(file, &audit);
        ASSERT_TRUE(r.db) << r.text;
        expectSpacesWithLayouts(r.db.get());
        if (c.withEof) continue;
        const std::string all = audit.joined();
        for (const char* made : {"Model Space|Created", "Paper Space|Created"})
            EXPECT_NE(all.find(made), std::string::npos) << all;
    }
}

TEST_F(DxfLoadHostileTest, RealFilesWithChangedBytesLoadOrFailInside)
{
    for (const char* name : {"2000/TS1.dxf", "example_2018.dxfb"})
    {
        const std::string path = drawingsFolder() + "/" + name;
        const bool binary = std::string(name).find(".dxfb") != std::string::npos;
        const std::string bytes = readFileBytes(path);
        ASSERT_GT(bytes.size(), 1000u) << path;
        // Bytes that end lines, break numbers, end texts early or make codes
        // of no kind, at places spread over the file. A place in the same
        // line of the same record as one changed before (most of a text
        // file can be one embedded object's lines of hexadecimal data) reads
        // the same way and is passed over.
        std::vector<DxfGroupPlace> changed;
        for (int i = 1; i < 24; ++i)
        {
            const std::size_t at = bytes.size() * std::size_t(i) / 24;
            if (!binary)
            {
                const DxfGroupPlace place = dxfGroupPlace(bytes, at);
                if (std::find(changed.begin(), changed.end(), place) != changed.end()) continue;
                changed.push_back(place);
            }
            for (char c : {'\n', '\0', 'x', '9', '\xFF'})
            {
                std::string damaged = bytes;
                damaged[at] = c;
                expectDatabaseOrPlacedError(damaged, binary,
                                            std::string(name) + " byte " + std::to_string(at) + " = " + std::to_string(int(c)));
            }
        }
        // What is passed over leaves places in records of several kinds.
        if (!binary)
        {
            EXPECT_GE(changed.size(), 5u);
        }
    }
}

TEST_F(DxfLoadHostileTest, OddBeginningsAndLineEnds)
{
    const std::string body = header("AC1015") + blockRecords() +
                             section("ENTITIES", g(0, "POINT") + g(5, "2A") + g(330, "1F") + g(100, "AcDbEntity") +
                                                     g(8, "0") + g(100, "AcDbPoint") + g(10, "1") + g(20, "2") +
                                                     g(30, "3")) +
                             g(0, "EOF");
    auto withEnds = [&](const std::string& end) {
        std::string out;
        for (char c : body)
            if (c == '\n')
                out += end;
            else
                out += c;
        return out;
    };
    struct Case
    {
        const char* what;
        std::string bytes;
        bool loads;
    };
    const Case cases[] = {
        {"LF", body, true},
        {"CR LF", withEnds("\r\n"), true},
        {"CR", withEnds("\r"), true},
        {"LF CR", withEnds("\n\r"), true},
        // A byte-order mark is no code: the first line fails.
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF" + body, false},
        {"UTF-16 byte-order mark", "\xFF\xFE" + body, false},
        {"empty file", std::string(), false},
        {"one newline", "\n", false},
        {"only blanks", "   \n  \n", false},
        {"a binary sentinel cut short", std::string("AutoCAD Binary DXF\r\n"), false},
        {"a binary sentinel without its ending", std::string("AutoCAD Binary DXF") + body, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const ReadResult r = readBytes(c.bytes);
        EXPECT_EQ(bool(r.db), c.loads) << r.text;
        if (r.db)
        {
            EXPECT_EQ(modelSpaceCount(r.db.get()), 1u);
        }
        else
            expectDatabaseOrPlacedError(c.bytes, false, c.what);
    }
}

TEST_F(DxfLoadHostileTest, CodesAndValuesOfTheWrongKindNameTheirLine)
{
    const std::string head = header("AC1015") + blockRecords() + g(0, "SECTION") + g(2, "ENTITIES");
    const int headLines = int(std::count(head.begin(), head.end(), '\n'));
    const std::string record = g(0, "LINE") + g(5, "2A") + g(330, "1F") + g(100, "AcDbEntity") + g(8, "0") +
                               g(100, "AcDbLine");
    const int recordLines = 12;
    struct Case
    {
        const char* what;
        std::string groups;  // after the record's subclass marker
        // 0: loads; -1: the record is passed over and reported; else the
        // line the failed read names (from the record's end)
        int badLine;
    };
    const Case cases[] = {
        // Codes without a value kind are passed over with their line, and a
        // code line is read up to its first non-digit, as are integers; a
        // reference that is no hexadecimal number is none.
        {"code past the table", "1072\nx\n", 0},
        {"code in hex (a record x, passed over)", " 0x0A\nx\n", 0},
        {"integer with a fraction", " 62\n1.5\n", 0},
        {"handle not hex", "340\nXYZ\n", 0},
        {"handle too long", "340\n1234567890ABCDEF1\n", 0},
        // A code line that is no number loses the groups after it: the
        // read fails naming its line.
        {"code far past", "99999999999\nx\n", 1},
        {"negative code", " -5\nx\n", 1},
        {"code with a sign", "+10\n1\n", 1},
        {"empty code line", "\n1\n", 1},
        // A value its reader cannot take loses that one record.
        {"real not a number", " 10\nabc\n", -1},
        {"real too large", " 10\n1e999\n", -1},
        {"real nan", " 10\nnan\n", -1},
        {"integer not a number", " 62\nred\n", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string file = head + record + c.groups + g(0, "ENDSEC") + g(0, "EOF");
        services().m_warnings.clear();
        const ReadResult r = readBytes(file);
        if (c.badLine <= 0)
        {
            ASSERT_TRUE(r.db) << r.text;
            EXPECT_EQ(modelSpaceCount(r.db.get()), c.badLine == 0 ? 1u : 0u);
            if (c.badLine < 0)
            {
                EXPECT_EQ(r.db->impl()->m_loadCounts.m_failed, 1u);
                ASSERT_EQ(services().m_warnings.size(), 1u);
                EXPECT_NE(services().m_warnings[0].find("AcDbLine 2A has invalid data"), std::string::npos)
                    << services().m_warnings[0];
            }
            continue;
        }
        EXPECT_FALSE(r.db);
        EXPECT_EQ(r.place, headLines + recordLines + c.badLine) << r.text;
    }
}
TEST_F(DxfLoadHostileTest, CountsThatPromiseMoreThanTheRecordHolds)
{
    // Each record names a count of two thousand million and holds one or two
    // items: the read must not size anything by the count.
    auto entity = [](const char* name, const char* subclass, const std::string& groups) {
        return g(0, name) + g(5, "2A") + g(330, "1F") + g(100, "AcDbEntity") + g(8, "0") + g(100, subclass) + groups;
    };
    const std::string huge = "2000000000";
    const std::string point = g(10, "1") + g(20, "2");
    const std::string records[] = {
        entity("LWPOLYLINE", "AcDbPolyline", g(90, huge) + g(70, "0") + point + point),
        entity("SPLINE", "AcDbSpline", g(70, "8") + g(71, "3") + g(72, huge) + g(73, huge) + g(74, huge) + g(40, "0") +
                                           g(40, "1") + point + g(30, "0")),
        entity("HATCH", "AcDbHatch", g(10, "0") + g(20, "0") + g(30, "0") + g(210, "0") + g(220, "0") + g(230, "1") +
                                         g(2, "SOLID") + g(70, "1") + g(71, "0") + g(91, huge) + g(92, "2") +
                                         g(72, "0") + g(73, "1") + g(93, huge) + point + g(97, huge) + g(75, "0") +
                                         g(76, "1") + g(98, huge)),
        entity("MLINE", "AcDbMline", g(2, "STANDARD") + g(40, "1") + g(70, "0") + g(71, "1") + g(72, huge) +
                                         g(73, huge) + point + g(30, "0") + g(11, "0") + g(21, "0") + g(31, "0") +
                                         g(74, huge) + g(41, "0") + g(75, huge)),
        entity("LEADER", "AcDbLeader", g(3, "STANDARD") + g(71, "1") + g(72, "0") + g(76, huge) + point + g(30, "0")),
        entity("MESH", "AcDbSubDMesh", g(71, "2") + g(72, "0") + g(91, "0") + g(92, huge) + point + g(30, "0") +
                                           g(93, huge) + g(90, "1") + g(94, huge) + g(90, "0") + g(95, huge)),
        entity("MTEXT", "AcDbMText", point + g(40, "1") + g(1, "a") + g(75, huge) + g(76, huge)),
        entity("3DSOLID", "AcDbModelerGeometry", g(70, "1") + g(1, "x") + g(3, "y")),
    };
    for (const std::string& record : records)
    {
        SCOPED_TRACE(record.substr(0, 40));
        const std::string file = header("AC1027") + blockRecords() + section("ENTITIES", record) + g(0, "EOF");
        expectDatabaseOrPlacedError(file, false, "count");
    }
}

TEST_F(DxfLoadHostileTest, ReferencesToWhatIsNotThere)
{
    // References by handle to no object, to handle 0, to the record itself,
    // to an object of another class, and the last handles of the handle
    // space; names of layers, blocks and styles the tables lack.
    auto object = [](const char* name, const char* handle, const char* subclass, const std::string& groups) {
        return g(0, name) + g(5, handle) + g(330, "C") + g(100, subclass) + groups;
    };
    const std::string objects = section(
        "OBJECTS",
        object("DICTIONARY", "C", "AcDbDictionary",
               g(281, "1") + g(3, "MISSING") + g(350, "777") + g(3, "ZERO") + g(350, "0") + g(3, "SELF") +
                   g(350, "C") + g(3, "A_LINE") + g(350, "2A") + g(3, "LAST") + g(350, "FFFFFFFFFFFFFFFF") +
                   g(3, "GROUPS") + g(350, "D")) +
            object("DICTIONARY", "D", "AcDbDictionary", g(3, "G") + g(350, "E")) +
            object("GROUP", "E", "AcDbGroup", g(300, "") + g(70, "0") + g(71, "1") + g(340, "2A") + g(340, "C") +
                                                  g(340, "888") + g(340, "0")) +
            object("XRECORD", "F", "AcDbXrecord",
                   g(280, "1") + g(340, "FFFFFFFFFFFFFFFE") + g(360, "C") + g(330, "2A") + g(1, "x")));
    const std::string entities =
        section("ENTITIES",
                g(0, "LINE") + g(5, "2A") + g(330, "1F") + g(100, "AcDbEntity") + g(8, "NO_SUCH_LAYER") +
                    g(6, "NO_SUCH_LINETYPE") + g(347, "999") + g(390, "0") + g(100, "AcDbLine") + g(10, "0") +
                    g(20, "0") + g(30, "0") + g(11, "1") + g(21, "1") + g(31, "0") + g(0, "INSERT") + g(5, "2B") +
                    g(330, "1F") + g(100, "AcDbEntity") + g(8, "0") + g(100, "AcDbBlockReference") +
                    g(2, "NO_SUCH_BLOCK") + g(10, "0") + g(20, "0") + g(30, "0") + g(0, "TEXT") + g(5, "2C") +
                    g(330, "2C") + g(100, "AcDbEntity") + g(8, "0") + g(100, "AcDbText") + g(10, "0") + g(20, "0") +
                    g(30, "0") + g(40, "1") + g(1, "t") + g(7, "NO_SUCH_STYLE") + g(100, "AcDbText"));
    const std::string file = section("HEADER", g(9, "$ACADVER") + g(1, "AC1015") + g(9, "$HANDSEED") + g(5, "FFF") +
                                                   g(9, "$CLAYER") + g(8, "NO_SUCH_LAYER") + g(9, "$CELTYPE") +
                                                   g(6, "NOPE") + g(9, "$DIMSTYLE") + g(2, "NOPE") +
                                                   g(9, "$TEXTSTYLE") + g(7, "NOPE")) +
                             blockRecords() + entities + objects + g(0, "EOF");
    for (bool recover : {false, true})
    {
        SCOPED_TRACE(recover ? "recover" : "normal");
        WzDbAuditInfo audit;
        const ReadResult r = readBytes(file, recover ? &audit : nullptr);
        ASSERT_TRUE(r.db) << r.text;
        // The entities are all in model space (the text that names itself as
        // its owner too), and the database hands out new handles.
        EXPECT_EQ(modelSpaceCount(r.db.get()), 3u);
        const WzDbObjectId made = r.db->objectIdForHandle(WzDbHandle(r.db->impl()->nextFreeHandle()), true);
        EXPECT_FALSE(made.isNull());
    }
}
TEST_F(DxfLoadHostileTest, BinaryGroupsOfNoKindOrCutShortNameTheirOffset)
{
    auto start = [] {
        BinaryFile f;
        f.text(0, "SECTION");
        f.text(2, "HEADER");
        f.text(9, "$ACADVER");
        f.text(1, "AC1015");
        f.text(0, "ENDSEC");
        f.text(0, "SECTION");
        f.text(2, "ENTITIES");
        f.text(0, "LINE");
        f.text(5, "2A");
        f.text(100, "AcDbEntity");
        f.text(8, "0");
        f.text(100, "AcDbLine");
        return f;
    };
    struct Case
    {
        const char* what;
        std::string tail;  // after the LINE's subclass marker
        int code;          // 0: loads
    };
    auto tailOf = [&](auto build) {
        BinaryFile f;
        f.bytes.clear();
        build(f);
        return f.bytes;
    };
    const Case cases[] = {
        {"code -32768", tailOf([](BinaryFile& f) { f.code(0x8000); f.bytes += "xyz"; f.bytes += '\0'; }),
         int(eInvalidGroupCode)},
        {"code 5000", tailOf([](BinaryFile& f) { f.code(5000); f.bytes += "xyz"; f.bytes += '\0'; }),
         int(eInvalidGroupCode)},
        {"code 1072", tailOf([](BinaryFile& f) { f.code(1072); f.bytes += "xyz"; f.bytes += '\0'; }),
         int(eInvalidGroupCode)},
        {"a real cut short", tailOf([](BinaryFile& f) { f.code(10); f.bytes += "abc"; }), int(eUnexpectedEndOfFile)},
        {"a text without its zero", tailOf([](BinaryFile& f) { f.code(8); f.bytes += "layer"; }),
         int(eUnexpectedEndOfFile)},
        {"half a code", std::string(1, '\x0A'), int(eUnexpectedEndOfFile)},
        {"a chunk longer than the file", tailOf([](BinaryFile& f) { f.code(310); f.bytes += char(200); f.bytes += "ab"; }),
         int(eUnexpectedEndOfFile)},
        {"a complete line", tailOf([](BinaryFile& f) {
             f.real(10, 1);
             f.real(20, 2);
             f.real(30, 0);
             f.real(11, 3);
             f.real(21, 4);
             f.real(31, 0);
             f.text(0, "ENDSEC");
             f.text(0, "EOF");
         }),
         0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        BinaryFile f = start();
        const std::int64_t groupStart = std::int64_t(f.bytes.size());
        f.bytes += c.tail;
        const ReadResult r = readBytes(f.bytes);
        if (!c.code)
        {
            ASSERT_TRUE(r.db) << r.text;
            EXPECT_EQ(modelSpaceCount(r.db.get()), 1u);
            continue;
        }
        EXPECT_FALSE(r.db);
        EXPECT_EQ(r.code, c.code) << r.text;
        // The offset of the broken group, or the file's end where it ran out.
        EXPECT_GE(r.place, groupStart) << r.text;
        EXPECT_LE(r.place, std::int64_t(f.bytes.size())) << r.text;
    }
}
} // namespace dxf_load_hostile_test
