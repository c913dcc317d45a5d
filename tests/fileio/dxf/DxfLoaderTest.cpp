// Whole DXF loads of small hand-made files through the read entry: the filer
// chosen by the first bytes, sections in the file's order, records made by
// their class, and the edge cases of broken, short and odd files.

#include <algorithm>
#include <fstream>
#include <iterator>
#include <cstring>
#include <string>
#include <vector>

#include "DxfLoadFixture.h"
#include "database/entities/WzDbEntity.h"
#include "fileio/dxf/WzDbDxfLoader.h"
#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDrawingSummary.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"

namespace dxf_loader_test
{
using namespace wzdxf;


// Makes a whole HEADER section, 14 lines at two lines a group. The default seed FFF lies above the
// handles that the hand-made files of these tests give their records, the highest being 2A5.
std::string header(const char* version, const char* seed = "FFF")
{
    return g(0, "SECTION") + g(2, "HEADER") + g(9, "$ACADVER") + g(1, version) + g(9, "$HANDSEED") + g(5, seed) +
           g(0, "ENDSEC");
}

// Makes one LINE record of the newer form, with handle, owner and subclass markers. Only the x of
// the start point varies, so 1.5 is written as "1.500000" and the line runs from (1.5, 2, 0) to
// (7, 8, 0). The owner is a block record's handle in hex, such as the 1F and 1B that blockRecords
// writes.
std::string line(const char* handle, const char* owner, double x)
{
    const std::string xs = std::to_string(x);
    return g(0, "LINE") + g(5, handle) + g(330, owner) + g(100, "AcDbEntity") + g(8, "0") + g(100, "AcDbLine") +
           g(10, xs) + g(20, "2") + g(30, "0") + g(11, "7") + g(21, "8") + g(31, "0");
}

// Wraps a body in its SECTION, name and ENDSEC groups. The body has to be whole groups, since it
// is put in as it stands; tests that need a section broken off write the groups out by hand
// instead.
std::string section(const char* name, const std::string& body)
{
    return g(0, "SECTION") + g(2, name) + body + g(0, "ENDSEC");
}

// The block records of model and paper space, handles 1F and 1B.
std::string blockRecords()
{
    // The table has handle 1, and both records name it as their owner in group 330. The handles 1F
    // and 1B are what the entity records of the tests give as owner, so a change here has to be
    // made there too.
    return section("TABLES", g(0, "TABLE") + g(2, "BLOCK_RECORD") + g(5, "1") + g(100, "AcDbSymbolTable") +
                                 g(70, "2") + g(0, "BLOCK_RECORD") + g(5, "1F") + g(330, "1") +
                                 g(100, "AcDbSymbolTableRecord") + g(100, "AcDbBlockTableRecord") +
                                 g(2, "*Model_Space") + g(0, "BLOCK_RECORD") + g(5, "1B") + g(330, "1") +
                                 g(100, "AcDbSymbolTableRecord") + g(100, "AcDbBlockTableRecord") +
                                 g(2, "*Paper_Space") + g(0, "ENDTAB"));
}

// Entities of a block by DXF name, in the block's order.
std::vector<std::string> entityNames(WzDbDatabase* pDb, const WzDbObjectId& blockId)
{
    // A null or dead id throws from openOrThrow, while an id of something other than a block gives
    // an empty list. Objects are opened for reading only, so listing a block does not change it.
    std::vector<std::string> names;
    const WzDbObjectPtr pObject = blockId.openOrThrow(WzDb::kForRead);
    const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pObject.get());
    if (!pBlock) return names;
    for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
    {
        const WzDbObjectPtr pEntity = it->objectId().openOrThrow(WzDb::kForRead);
        names.push_back(utf8(pEntity->dynamicClass()->dxfClassName()));
    }
    (void)pDb;
    return names;
}

// Keeps each report as one string of four parts joined by "|", so that a test can look for it by
// plain text. A report with name ".dwg file", value "File too short" and the other two empty
// becomes ".dwg file|File too short||".
class KeptAudit : public WzDbAuditInfo
{
public:
    // Here the first part is the description of the object, which depends on the object, so tests
    // search for the parts after it. This form only records the report and does not call the base
    // class.
    void reportError(const WzRxObject* pObject, const WzString& value, const WzString& validation,
                     const WzString& defaultValue) override
    {
        m_lines.push_back(utf8(describeObject(pObject)) + "|" + utf8(value) + "|" + utf8(validation) + "|" +
                          utf8(defaultValue));
    }
    // The base class gets the report first and then it is recorded, so whatever the base does with
    // it still happens.
    void reportError(const WzString& name, const WzString& value, const WzString& validation,
                     const WzString& defaultValue) override
    {
        WzDbAuditInfo::reportError(name, value, validation, defaultValue);
        m_lines.push_back(utf8(name) + "|" + utf8(value) + "|" + utf8(validation) + "|" + utf8(defaultValue));
    }
    // Reports in the order they came, from both forms of reportError.
    std::vector<std::string> m_lines;
};

// Adds nothing to the fixture; it gives the suite its name, which TEST_F takes from the class.
class DxfLoaderTest : public DxfLoadFixture
{
};

TEST_F(DxfLoaderTest, NewerFormLoadsEntitiesIntoTheirSpaces)
{
    // The two lines differ in owner, 1F for model space and 1B for paper space. The 67 group at
    // the end still belongs to the second LINE, as a record runs on until the next group 0.
    const std::string file = header("AC1015") + blockRecords() +
                             section("ENTITIES", line("2A", "1F", 1.5) + line("2B", "1B", 2.5) + g(67, "1")) +
                             g(0, "EOF");
    const ReadResult r = readBytes(file);
    ASSERT_TRUE(r.db) << r.text;
    WzDbDatabase* pDb = r.db.get();
    // The source version keeps what the header said, 23 for AC1015. The database itself ends at
    // 33, the same value that the load without a header reaches, so it has been converted after
    // the read.
    EXPECT_EQ(pDb->sourceFileVersion(), 23);
    EXPECT_EQ(pDb->version(), 33);
    EXPECT_EQ(pDb->sourceFileType(), 1);
    EXPECT_EQ(entityNames(pDb, pDb->modelSpaceBlockId()), std::vector<std::string>{"LINE"});
    // Both lists read the same, so it is the owner check on 2A below that tells which LINE went
    // where.
    EXPECT_EQ(entityNames(pDb, pDb->paperSpaceBlockId()), std::vector<std::string>{"LINE"});
    // The records keep their handles.
    const WzDbObjectId id = pDb->objectIdForHandle(WzDbHandle(0x2A));
    ASSERT_FALSE(id.isNull());
    EXPECT_EQ(id.openOrThrow()->ownerId(), pDb->modelSpaceBlockId());
    // What a drawing needs and the file lacks is made: layer "0", the
    // "*Active" viewport, the named-objects dictionary.
    EXPECT_FALSE(pDb->namedObjectsDictionaryId().isNull());
    EXPECT_EQ(summarizeDrawing(pDb).m_activeViewports, 1);
    // The message after << is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(services().m_warnings.empty()) << services().m_warnings.front();
}

TEST_F(DxfLoaderTest, FileWithoutHeaderIsOfTheOlderForm)
{
    // The LINE has no handle, no owner and no subclass markers, and there are no tables, so the
    // block it joins and the tables it needs have to come from the default objects.
    const std::string file = section("ENTITIES", g(0, "LINE") + g(8, "WALLS") + g(10, "1") + g(20, "2") + g(30, "0") +
                                                     g(11, "3") + g(21, "4") + g(31, "0")) +
                             g(0, "EOF");
    const ReadResult r = readBytes(file);
    ASSERT_TRUE(r.db) << r.text;
    WzDbDatabase* pDb = r.db.get();
    // With no $ACADVER to read, the file counts as version 16, while the converted database ends
    // at the same 33 as the files with a header.
    EXPECT_EQ(pDb->sourceFileVersion(), 16);
    EXPECT_EQ(pDb->version(), 33);
    // The default objects of the older form (the spaces named with "$")
    // are renamed by the conversion to the current version.
    const WzDbObjectPtr pModel = pDb->modelSpaceBlockId().openOrThrow();
    EXPECT_EQ(utf8(dynamic_cast<WzDbSymbolTableRecord*>(pModel.get())->getName()), "*Model_Space");
    EXPECT_EQ(entityNames(pDb, pDb->modelSpaceBlockId()), std::vector<std::string>{"LINE"});
    EXPECT_FALSE(pDb->layerTableId().isNull());
}

TEST_F(DxfLoaderTest, SectionsInAnyOrderAndUnknownSectionsPassedOver)
{
    // The header must come first (the pre-scan stops at the first other
    // section); the rest may come in any order.
    const std::string file = header("AC1015") + section("ENTITIES", line("2A", "1F", 1)) +
                             section("MYDATA", g(0, "THING") + g(1, "x")) + blockRecords() + g(0, "EOF");
    const ReadResult r = readBytes(file);
    ASSERT_TRUE(r.db) << r.text;
    // The entities came before their block record: they join model space.
    EXPECT_EQ(entityNames(r.db.get(), r.db->modelSpaceBlockId()).size(), 1u);
    EXPECT_EQ(r.db->sourceFileVersion(), 23);
    EXPECT_EQ(r.db->version(), 33);
}

TEST_F(DxfLoaderTest, MissingEofFailsNamingTheLineAndRecoverCompletes)
{
    // The last section is closed by its ENDSEC, so the missing EOF is the only thing wrong with
    // the file.
    const std::string file = header("AC1015") + blockRecords() + section("ENTITIES", line("2A", "1F", 1));
    // The line after the last one is where the file ended too early.
    const int lines = int(std::count(file.begin(), file.end(), '\n')) + 1;
    // A failed load comes back as a result without a database, with the error code, the message
    // and the place, rather than as an exception in the test.
    const ReadResult r = readBytes(file);
    EXPECT_FALSE(r.db);
    EXPECT_EQ(r.code, int(eUnexpectedEndOfFile));
    EXPECT_EQ(r.place, lines);
    EXPECT_NE(r.text.find("on line/offset " + std::to_string(lines)), std::string::npos) << r.text;
    // The ASSERT leaves the test when there is no warning, which keeps back() below from being
    // called on an empty list.
    ASSERT_FALSE(services().m_warnings.empty());
    EXPECT_NE(services().m_warnings.back().find("Syntax error or premature end of file"), std::string::npos);

    KeptAudit audit;
    // The bytes are the same as before and only the audit is new. With it the early end turns into
    // a report and the load completes, keeping the entity read up to then.
    const ReadResult recovered = readBytes(file, &audit);
    ASSERT_TRUE(recovered.db) << recovered.text;
    EXPECT_EQ(entityNames(recovered.db.get(), recovered.db->modelSpaceBlockId()).size(), 1u);
    EXPECT_NE(std::find(audit.m_lines.begin(), audit.m_lines.end(), ".dwg file|File too short||"), audit.m_lines.end());
}

TEST_F(DxfLoaderTest, BrokenFilesFailNamingTheirLine)
{
    struct Case
    {
        const char* what;
        std::string file;
        int code;
        // Counted from 1 over the whole file. Every group takes two lines, so the value of the nth
        // group after the head is at headLines + 2n and its code one line earlier. The bad code
        // belongs to the third group, which gives 6 - 1 = 5; the EOF in BLOCKS is the value of the
        // tenth group, which gives 20.
        int line;
    };
    // Two complete sections that load without error, so the first fault the loader meets is the
    // one each case adds. The text ends with a newline, so the count of newlines is the count of
    // whole lines.
    const std::string head = header("AC1015") + blockRecords();
    const int headLines = int(std::count(head.begin(), head.end(), '\n'));
    const Case cases[] = {
        // A code line that is no number, in ENTITIES.
        {"bad code", head + g(0, "SECTION") + g(2, "ENTITIES") + "abc\nLINE\n", int(eInvalidGroupCode), headLines + 5},
        // SECTION without its name.
        {"section without name", head + g(0, "SECTION") + g(5, "ENTITIES"), int(eBadDxfSequence), headLines + 4},
        // EOF inside BLOCKS.
        {"eof in blocks", head + g(0, "SECTION") + g(2, "BLOCKS") + g(0, "BLOCK") + g(5, "20") + g(330, "1F") +
                              g(100, "AcDbEntity") + g(8, "0") + g(100, "AcDbBlockBegin") + g(2, "*Model_Space") +
                              g(0, "EOF"),
         int(eBadDxfSequence), headLines + 20},
        // A stray group of no entity kind between entity records is passed
        // over; the file then ends without ENDSEC and EOF.
        {"stray group, then the end", head + g(0, "SECTION") + g(2, "ENTITIES") + g(40, "1.0"),
         int(eUnexpectedEndOfFile), headLines + 7},
        // A section that runs into the next one.
        {"no ENDSEC", head + g(0, "SECTION") + g(2, "ENTITIES") + g(0, "SECTION") + g(2, "OBJECTS") +
                          g(0, "ENDSEC") + g(0, "EOF"),
         int(eBadDxfSequence), headLines + 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Read without an audit, so that the first fault ends the load instead of being reported
        // and passed over.
        const ReadResult r = readBytes(c.file);
        EXPECT_FALSE(r.db);
        EXPECT_EQ(r.code, c.code) << r.text;
        EXPECT_EQ(r.place, c.line) << r.text;
    }
}

TEST_F(DxfLoaderTest, MissingEndblkIsAcceptedBeforeTheNextBlockOrTheSectionEnd)
{
    // Writes a BLOCK with its name and base point but no ENDBLK. Group 330 ties it to the block
    // record made in the tables, so handle and record are two different numbers, such as 40 and 30
    // for block A.
    auto block = [](const char* handle, const char* record, const char* name) {
        return g(0, "BLOCK") + g(5, handle) + g(330, record) + g(100, "AcDbEntity") + g(8, "0") +
               g(100, "AcDbBlockBegin") + g(2, name) + g(70, "0") + g(10, "0") + g(20, "0") + g(30, "0");
    };
    const std::string tables =
        section("TABLES", g(0, "TABLE") + g(2, "BLOCK_RECORD") + g(5, "1") + g(100, "AcDbSymbolTable") + g(70, "2") +
                              g(0, "BLOCK_RECORD") + g(5, "1F") + g(330, "1") + g(100, "AcDbSymbolTableRecord") +
                              g(100, "AcDbBlockTableRecord") + g(2, "*Model_Space") + g(0, "BLOCK_RECORD") +
                              g(5, "30") + g(330, "1") + g(100, "AcDbSymbolTableRecord") +
                              g(100, "AcDbBlockTableRecord") + g(2, "A") + g(0, "BLOCK_RECORD") + g(5, "31") +
                              g(330, "1") + g(100, "AcDbSymbolTableRecord") + g(100, "AcDbBlockTableRecord") +
                              g(2, "B") + g(0, "ENDTAB"));
    // A is cut off by the BLOCK of B, and B by the ENDSEC, which are the two places where a
    // missing ENDBLK is accepted. The lines name the block record as owner, not the BLOCK entity.
    const std::string file = header("AC1015") + tables +
                             section("BLOCKS", block("40", "30", "A") + line("41", "30", 1) + block("50", "31", "B") +
                                                   line("51", "31", 2) + line("52", "31", 3)) +
                             g(0, "EOF");
    const ReadResult r = readBytes(file);
    ASSERT_TRUE(r.db) << r.text;
    WzDbDatabase* pDb = r.db.get();
    const WzDbObjectId a = pDb->objectIdForHandle(WzDbHandle(0x30));
    const WzDbObjectId b = pDb->objectIdForHandle(WzDbHandle(0x31));
    EXPECT_EQ(entityNames(pDb, a).size(), 1u);
    EXPECT_EQ(entityNames(pDb, b).size(), 2u);
    const WzDbObjectPtr pA = a.openOrThrow();
    // The BLOCK entity 40 is reached through the record's blockBeginId. It is not among the
    // entities of the iterator, which is why A counted one and not two.
    EXPECT_EQ(dynamic_cast<WzDbBlockTableRecord*>(pA.get())->blockBeginId(), pDb->objectIdForHandle(WzDbHandle(0x40)));
}

TEST_F(DxfLoaderTest, DuplicateHandlesAndForeignOwners)
{
    // Same class: the second record reads into the first object. Another
    // class: a handle of its own and a report. An owner that is no space:
    // model space and a report.
    const std::string circle = g(0, "CIRCLE") + g(5, "2A") + g(330, "1F") + g(100, "AcDbEntity") + g(8, "0") +
                               g(100, "AcDbCircle") + g(10, "0") + g(20, "0") + g(30, "0") + g(40, "4");
    // Four records make three entities: the second LINE goes into the first one's object. The
    // owner 1B0 is no handle of this file, though 1B is.
    const std::string file = header("AC1015") + blockRecords() +
                             section("ENTITIES", line("2A", "1F", 1) + line("2A", "1F", 9) + circle +
                                                     line("2C", "1B0", 3)) +
                             g(0, "EOF");
    const ReadResult r = readBytes(file);
    ASSERT_TRUE(r.db) << r.text;
    WzDbDatabase* pDb = r.db.get();
    const std::vector<std::string> names = entityNames(pDb, pDb->modelSpaceBlockId());
    EXPECT_EQ(names, (std::vector<std::string>{"LINE", "CIRCLE", "LINE"}));
    // The first LINE holds what the second record said.
    const WzDbObjectPtr pFirst = pDb->objectIdForHandle(WzDbHandle(0x2A)).openOrThrow();
    // The handle still leads to the LINE, so the CIRCLE that came later with the same handle did
    // not take it over.
    EXPECT_EQ(utf8(pFirst->dynamicClass()->dxfClassName()), "LINE");
    // One for the CIRCLE's handle and one for the foreign owner; the second LINE of the same class
    // gives none.
    EXPECT_EQ(services().m_warnings.size(), 2u);
    for (const std::string& w : services().m_warnings) SCOPED_TRACE(w);

    KeptAudit audit;
    // Read again with an audit, as the wording of the reports is looked up in the audit's own
    // lines. 1F in "Set to 1F" is the model space record the line was moved to.
    ASSERT_TRUE(readBytes(file, &audit).db);
    bool ownerReported = false;
    for (const std::string& l : audit.m_lines)
        if (l.find("Owner Id 1B0|Invalid|Set to 1F") != std::string::npos) ownerReported = true;
    EXPECT_TRUE(ownerReported) << ::testing::PrintToString(audit.m_lines);
}

TEST_F(DxfLoaderTest, ClassesOfTheFileAndNamesWithoutClass)
{
    // Gives the DXF name MYTHING a class, MyThingClass, that the program has not registered.
    // NOSUCHRECORD below has no such entry, and this is the whole difference between the two
    // records.
    const std::string classes =
        section("CLASSES", g(0, "CLASS") + g(1, "MYTHING") + g(2, "MyThingClass") + g(3, "MyApp") + g(90, "0") +
                               g(280, "0") + g(281, "0"));
    // The dictionary C lists the entry THINGS with the handle 40 before the object 40 itself is
    // read, so the entry points ahead in the file.
    const std::string objects =
        section("OBJECTS", g(0, "DICTIONARY") + g(5, "C") + g(100, "AcDbDictionary") + g(3, "THINGS") + g(350, "40") +
                               g(0, "MYTHING") + g(5, "40") + g(330, "C") + g(100, "MyThingData") + g(70, "3") +
                               g(0, "NOSUCHRECORD") + g(5, "41") + g(330, "C") + g(1, "text"));
    const ReadResult r = readBytes(header("AC1015") + classes + blockRecords() + objects + g(0, "EOF"));
    ASSERT_TRUE(r.db) << r.text;
    WzDbDatabase* pDb = r.db.get();
    // The first object is the named-objects dictionary.
    EXPECT_EQ(pDb->namedObjectsDictionaryId(), pDb->objectIdForHandle(WzDbHandle(0xC)));
    // The unregistered class stands as a proxy object; the record without
    // class made nothing.
    const WzDbObjectPtr pThing = pDb->objectIdForHandle(WzDbHandle(0x40)).openOrThrow();
    EXPECT_EQ(utf8(pThing->dynamicClass()->className()), "AcDbProxyObject");
    const WzDbObjectId none = pDb->objectIdForHandle(WzDbHandle(0x41));
    // Both outcomes are accepted: the handle is not known at all, or it has an id with no object
    // behind it.
    EXPECT_TRUE(none.isNull() || !none.open());
}

TEST_F(DxfLoaderTest, BinaryFilesChosenBySentinelAndFailingAtTheirOffset)
{
    // The same drawing in binary form, with one-byte codes (byte 22 zero,
    // byte 23 not) and two-byte codes.
    auto binary = [](bool oneByte, const char* sentinel, bool withEof) {
        // The sentinel has 18 characters, and with the three here and the zero below the lead is
        // 22 bytes, so the first group code starts at offset 22 counted from zero. That code is 0:
        // the one-byte form goes on with the "S" of SECTION at offset 23, the two-byte form with a
        // second zero.
        std::string out = std::string(sentinel) + "\r\n\x1A";
        // Appended as a char of its own, since a string literal read as a C string ends at its
        // first zero.
        out += '\0';
        auto code = [&](int c) {
            if (oneByte)
                out += char(c);
            else
            {
                // Low byte first. The codes used here go up to 100, so the second byte is zero
                // throughout.
                out += char(c & 0xFF);
                out += char((c >> 8) & 0xFF);
            }
        };
        auto text = [&](int c, const char* s) {
            code(c);
            // Text is written up to its terminator, and the zero that ends the value in the file
            // is added after it.
            out += s;
            out += '\0';
        };
        auto real = [&](int c, double v) {
            code(c);
            char bytes[8];
            // Copies the eight bytes of the double as the machine holds them, so the file's byte
            // order is that of the machine running the test.
            std::memcpy(bytes, &v, 8);
            out.append(bytes, 8);
        };
        text(0, "SECTION");
        text(2, "HEADER");
        text(9, "$ACADVER");
        text(1, "AC1015");
        text(0, "ENDSEC");
        text(0, "SECTION");
        text(2, "ENTITIES");
        text(0, "LINE");
        text(5, "2A");
        text(100, "AcDbEntity");
        text(8, "0");
        text(100, "AcDbLine");
        real(10, 1);
        real(20, 2);
        real(30, 0);
        real(11, 3);
        real(21, 4);
        real(31, 0);
        // Stray entity groups of every value kind, passed over with their value.
        code(62);
        // The length is given because the second byte is zero and would otherwise be dropped,
        // leaving a value one byte short. Binary groups have no line ends, so a reader that took
        // the wrong size for a value would look for the next code in the wrong place and miss the
        // ENDSEC.
        out += std::string("\x05\x00", 2);
        real(38, 1.5);
        text(8, "0");
        text(0, "ENDSEC");
        // Without EOF the file ends right after a complete section, which is the early end that
        // the second read of the loop needs.
        if (withEof) text(0, "EOF");
        return out;
    };
    for (bool oneByte : {true, false})
    {
        SCOPED_TRACE(oneByte ? "one-byte codes" : "two-byte codes");
        std::string file = binary(oneByte, "AutoCAD Binary DXF", true);
        // Byte 22 is the zero after the sentinel; byte 23 the first code.
        const ReadResult r = readBytes(file);
        ASSERT_TRUE(r.db) << r.text;
        EXPECT_EQ(entityNames(r.db.get(), r.db->modelSpaceBlockId()), std::vector<std::string>{"LINE"});

        // The sentinel is in lower case here. A place in bytes shows that the file was still taken
        // for a binary one, since text files name a line.
        const std::string lower = binary(oneByte, "autocad binary dxf", false);
        const ReadResult bad = readBytes(lower);
        EXPECT_EQ(bad.code, int(eUnexpectedEndOfFile));
        // The place is a byte offset: the end of the file.
        EXPECT_EQ(bad.place, std::int64_t(lower.size()));
    }
}

TEST_F(DxfLoaderTest, HeldHeaderValuesResolvedAfterTheTables)
{
    // Layer "0" is there beside "Walls", with handles 10 and 11, so a current layer that merely
    // fell back to "0" would be told apart from one found by name.
    const std::string tables = section(
        "TABLES", g(0, "TABLE") + g(2, "LAYER") + g(5, "2") + g(100, "AcDbSymbolTable") + g(70, "2") + g(0, "LAYER") +
                      g(5, "10") + g(330, "2") + g(100, "AcDbSymbolTableRecord") + g(100, "AcDbLayerTableRecord") +
                      g(2, "0") + g(70, "0") + g(62, "7") + g(6, "Continuous") + g(0, "LAYER") + g(5, "11") +
                      g(330, "2") + g(100, "AcDbSymbolTableRecord") + g(100, "AcDbLayerTableRecord") + g(2, "Walls") +
                      g(70, "0") + g(62, "1") + g(6, "Continuous") + g(0, "ENDTAB"));
    // Written out by hand, as header() has no room for more variables. $CLAYER names a layer
    // before any LAYER record has been read, so the name has to be held until the tables are in.
    const std::string head = g(0, "SECTION") + g(2, "HEADER") + g(9, "$ACADVER") + g(1, "AC1015") + g(9, "$CLAYER") +
                             g(8, "walls") + g(9, "$DIMBLK") + g(1, ".") + g(9, "$VIEWSIZE") + g(40, "12") +
                             g(0, "ENDSEC");
    const ReadResult r = readBytes(head + tables + blockRecords() + g(0, "EOF"));
    ASSERT_TRUE(r.db) << r.text;
    WzDbDatabase* pDb = r.db.get();
    // Found without regard to case.
    EXPECT_EQ(pDb->getCLAYER(), pDb->objectIdForHandle(WzDbHandle(0x11)));
    // "." leaves DIMBLK as it was.
    EXPECT_TRUE(pDb->dimblk().isNull());
    // No "*Active" viewport in the file: one is made.
    EXPECT_EQ(summarizeDrawing(pDb).m_activeViewports, 1);
}

TEST_F(DxfLoaderTest, PreviewImagesInTheLoadAndFromTheEnd)
{
    const std::string png = "89504E470D0A1A0A0000000D49484452";
    const std::string bmp = "280000002000000020000000";
    // Two hex digits make a byte, so the 32 digits of png give 16 in group 90 and the 24 digits of
    // bmp give 12. The section does not say which kind of image it holds; that has to be told from
    // the bytes.
    auto thumbnail = [](const std::string& hex) {
        return section("THUMBNAILIMAGE", g(90, std::to_string(hex.size() / 2)) + g(310, hex));
    };
    // A load keeps the section as the database's thumbnail.
    for (const std::string& hex : {png, bmp})
    {
        const std::string file = header("AC1018") + blockRecords() + thumbnail(hex) + g(0, "EOF");
        WzStreamBufPtr pStream = memoryStream(file);
        WzRxObjectPtr pNew = services().createDatabase(false);
        WzDbDatabasePtr pDb(dynamic_cast<WzDbDatabase*>(pNew.get()));
        // The loader is put together by hand here, in the order it needs: filer, loader around the
        // filer, stream, then startLoading. finishLoading is called on the database after the
        // read.
        WzRxObjectPtr pFiler(WzRxObjectImpl<WzDbAsciiDxfFilerImpl>::createObject().get());
        auto pLoader = WzRxObjectImpl<WzDbDxfLoader>::createObject(pFiler.get());
        pLoader->setStream(pStream.get());
        pLoader->startLoading(pDb.get(), nullptr);
        pDb->finishLoading();
        const bool isPng = hex == png;
        // The image lands in one of the two members and the other stays empty, so each pass checks
        // that the bytes were sorted to the right kind as well as kept whole.
        EXPECT_EQ(pDb->impl()->m_thumbnail.m_png.length(), isPng ? hex.size() / 2 : 0u);
        EXPECT_EQ(pDb->impl()->m_thumbnail.m_bmp.length(), isPng ? 0u : hex.size() / 2);

        // From the end of the file, without loading: only files of more than
        // 1023 bytes whose version is above 21.
        for (const char* version : {"AC1018", "AC1014"})
        {
            // The comment group of 1100 characters takes the file past 1023 bytes by itself, which
            // leaves the version as the only thing that decides: AC1018 gives a preview and AC1014
            // none.
            const std::string padded = header(version) + blockRecords() +
                                       section("OBJECTS", g(999, std::string(1100, 'x'))) + thumbnail(hex) + g(0, "EOF");
            WzStreamBufPtr pPadded = memoryStream(padded);
            WzRxObjectPtr pFiler2(WzRxObjectImpl<WzDbAsciiDxfFilerImpl>::createObject().get());
            auto pReader = WzRxObjectImpl<WzDbDxfLoader>::createObject(pFiler2.get());
            pReader->setStream(pPadded.get());
            WzDwgPreview preview;
            // Called on a loader that has only its filer and stream; there is no database and no
            // startLoading.
            pReader->readThumbnail(preview);
            const bool expected = std::strcmp(version, "AC1018") == 0;
            EXPECT_EQ(preview.empty(), !expected) << version;
        }
    }
    // The version is the one whose preview was read above, so the small size alone keeps this one
    // empty.
    WzStreamBufPtr pSmall = memoryStream(header("AC1018") + thumbnail(png) + g(0, "EOF"));
    WzRxObjectPtr pFiler3(WzRxObjectImpl<WzDbAsciiDxfFilerImpl>::createObject().get());
    auto pSmallReader = WzRxObjectImpl<WzDbDxfLoader>::createObject(pFiler3.get());
    pSmallReader->setStream(pSmall.get());
    WzDwgPreview none;
    pSmallReader->readThumbnail(none);
    EXPECT_TRUE(none.empty());
}

TEST_F(DxfLoaderTest, LoaderNeedsACommonDxfFiler)
{
    // A database is an object of the same root class but no DXF filer, so it can be passed in and
    // must be turned down when the loader is made.
    const WzRxObjectPtr pNotAFiler = services().createDatabase(false);
    EXPECT_THROW(WzRxObjectImpl<WzDbDxfLoader>::createObject(pNotAFiler.get()), WzError);
    // The registered creation function makes a loader without filer.
    const WzRxObjectPtr pMade = wzDbClassDesc(WzDbClass::WzDbDxfLoader)->createObject();
    auto* pLoader = dynamic_cast<WzDbDxfLoader*>(pMade.get());
    // Stops the test before the pointer is used, should the registered class make something else.
    ASSERT_NE(pLoader, nullptr);
    EXPECT_EQ(pLoader->filer(), nullptr);
    EXPECT_FALSE(pLoader->supportsPartialLoad());
}

// A spatial index in a drawing's objects takes itself out as it is read: the
// named objects dictionary loses its entry, the object is erased, and the read
// counts nothing short or failed for it.
TEST_F(DxfLoaderTest, ASpatialIndexLeavesTheDrawingAsItIsRead)
{
    std::string bytes = wztest::readTestFileString(std::string(WZ_TESTDATA) + "/drawings/2000/Leader.dxf");
    ASSERT_FALSE(bytes.empty());
    // The untouched drawing is read first to get the counts to compare with; the drawing may have
    // incomplete objects of its own, so zero would not be a sound expectation.
    const ReadResult whole = readBytes(bytes);
    ASSERT_TRUE(whole.db) << whole.text;
    const WzDwgLoadCounts wholeCounts = whole.db->impl()->m_loadCounts;
    // The searches below match whole lines, so they have to use the line ends the file really has.
    const std::string eol = bytes.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    const auto lines = [&eol](std::initializer_list<const char*> list) {
        std::string out;
        for (const char* l : list) out += std::string(l) + eol;
        return out;
    };
    // The entry, after the named objects dictionary's 281 group.
    const std::string nod = lines({"  0", "DICTIONARY", "  5", "C"});
    const std::size_t nodAt = bytes.find(nod);
    ASSERT_NE(nodAt, std::string::npos);
    const std::size_t entryAt = bytes.find(lines({"281", "     1"}), nodAt);
    ASSERT_NE(entryAt, std::string::npos);
    bytes.insert(entryAt + lines({"281", "     1"}).size(), lines({"  3", "SPIDX", "350", "FFFF0"}));
    // The object, at the end of the objects section.
    const std::size_t end = bytes.rfind(lines({"  0", "ENDSEC"}));
    ASSERT_NE(end, std::string::npos);
    bytes.insert(end, lines({"  0", "SPATIAL_INDEX", "  5", "FFFF0", "330", "C", "100", "AcDbIndex", " 40",
                             "2461039.5", "100", "AcDbSpatialIndex", " 40", "1", " 40", "2", " 40", "3", " 40", "4",
                             " 40", "5", " 40", "6", " 90", "0", " 90", "2", "310", "0102", "  1",
                             "END ACDBSPATIALINDEX BINARY DATA"}));
    const ReadResult r = readBytes(bytes);
    ASSERT_TRUE(r.db) << r.text;
    const WzDwgLoadCounts& counts = r.db->impl()->m_loadCounts;
    EXPECT_EQ(counts.m_incomplete, wholeCounts.m_incomplete);
    EXPECT_EQ(counts.m_failed, wholeCounts.m_failed);
    const WzDbObjectId id = r.db->objectIdForHandle(WzDbHandle(0xFFFF0), false);
    ASSERT_FALSE(id.isNull());
    // The id outlives the object: the handle is still known, but marked as erased.
    EXPECT_TRUE(id.isErased());
    const WzDbObjectPtr pNod = r.db->namedObjectsDictionaryId().openOrThrow(WzDb::kForRead);
    EXPECT_FALSE(checkedCast<WzDbDictionary>(pNod.get())->has(WzString(u"SPIDX")));
}
// Entities name ByLayer and ByBlock by group 6 in any case, and in files of
// the older form (whose linetype table holds neither record) as well as the
// newer: each names the drawing's own record; a name the table lacks is
// ByLayer.
TEST_F(DxfLoaderTest, ReservedLinetypeNamesNameTheReservedRecords)
{
    // The order matters: the checks at the end go by index, so names[i] has to match linetypes[i].
    const char* const names[] = {"BYBLOCK", "ByBlock", "bylayer", "BYLAYER", "CONTINUOUS", "NOSUCH"};
    for (const char* version : {"AC1009", "AC1015"})
    {
        SCOPED_TRACE(version);
        const bool older = std::strcmp(version, "AC1009") == 0;
        std::string entities;
        int handle = 0x2A0;
        for (const char* name : names)
        {
            char h[16];
            std::snprintf(h, sizeof h, "%X", handle++);
            entities += older ? g(0, "LINE") + g(8, "0") + g(6, name) + g(10, "1") + g(20, "2") + g(30, "0") +
                                    g(11, "3") + g(21, "4") + g(31, "0")
                              : g(0, "LINE") + g(5, h) + g(330, "1F") + g(100, "AcDbEntity") + g(8, "0") + g(6, name) +
                                    g(100, "AcDbLine") + g(10, "1") + g(20, "2") + g(30, "0") + g(11, "3") +
                                    g(21, "4") + g(31, "0");
        }
        // The newer form's table holds the three records, as written.
        std::string ltypeTable = g(0, "TABLE") + g(2, "LTYPE") + g(5, "5") + g(100, "AcDbSymbolTable") + g(70, "3");
        // The records get the handles 14, 15 and 16, in the order of the names.
        int record = 0x14;
        for (const char* name : {"ByBlock", "ByLayer", "Continuous"})
        {
            char h[16];
            std::snprintf(h, sizeof h, "%X", record++);
            ltypeTable += g(0, "LTYPE") + g(5, h) + g(330, "5") + g(100, "AcDbSymbolTableRecord") +
                         g(100, "AcDbLinetypeTableRecord") + g(2, name) + g(70, "0") + g(3, "") + g(72, "65") +
                         g(73, "0") + g(40, "0.0");
        }
        ltypeTable += g(0, "ENDTAB");
        const std::string tables =
            section("TABLES", ltypeTable + g(0, "TABLE") + g(2, "BLOCK_RECORD") + g(5, "1") +
                                  g(100, "AcDbSymbolTable") + g(70, "2") + g(0, "BLOCK_RECORD") + g(5, "1F") +
                                  g(330, "1") + g(100, "AcDbSymbolTableRecord") + g(100, "AcDbBlockTableRecord") +
                                  g(2, "*Model_Space") + g(0, "BLOCK_RECORD") + g(5, "1B") + g(330, "1") +
                                  g(100, "AcDbSymbolTableRecord") + g(100, "AcDbBlockTableRecord") +
                                  g(2, "*Paper_Space") + g(0, "ENDTAB"));
        // The older file goes without tables, so the linetypes its entities name can only be those
        // the load itself provides.
        const std::string file = header(version) + (older ? "" : tables) + section("ENTITIES", entities) + g(0, "EOF");
        const ReadResult r = readBytes(file);
        ASSERT_TRUE(r.db) << r.text;
        WzDbDatabase* pDb = r.db.get();
        const WzDbObjectId byBlock = pDb->byBlockLinetypeId(), byLayer = pDb->byLayerLinetypeId();
        ASSERT_FALSE(byBlock.isNull());
        // Were the two ids equal, the checks below could not tell ByBlock from ByLayer.
        ASSERT_NE(byBlock, byLayer);
        const WzDbObjectPtr pObject = pDb->modelSpaceBlockId().openOrThrow(WzDb::kForRead);
        const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pObject.get());
        ASSERT_TRUE(pBlock);
        std::vector<WzDbObjectId> linetypes;
        for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
        {
            const WzDbObjectPtr pEntity = it->objectId().openOrThrow(WzDb::kForRead);
            linetypes.push_back(dynamic_cast<const WzDbEntity*>(pEntity.get())->linetypeId());
        }
        // One linetype for each name, checked before the list is indexed; a lost entity would also
        // shift every later index.
        ASSERT_EQ(linetypes.size(), std::size(names));
        EXPECT_EQ(linetypes[0], byBlock);
        EXPECT_EQ(linetypes[1], byBlock);
        EXPECT_EQ(linetypes[2], byLayer);
        EXPECT_EQ(linetypes[3], byLayer);
        // CONTINUOUS is a linetype of its own, found in the older file too. Not being ByLayer sets
        // it apart from NOSUCH, which was not found and fell back.
        EXPECT_NE(linetypes[4], byLayer);
        EXPECT_NE(linetypes[4], byBlock);
        EXPECT_EQ(linetypes[5], byLayer);
    }
}
} // namespace dxf_loader_test
