// Whole DXF loads of hand-made files whose BLOCK, POLYLINE, VERTEX, INSERT
// and DIMENSION records are odd or damaged: records without names, flags
// with every bit set, vertices with no polyline, sequences cut by the end of
// the section, blocks named twice. Each file either loads with its good
// records kept or fails with an error naming the file's problem.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "fileio/dxf/DxfLoadFixture.h"
#include "database/entities/WzDbEntity.h"
#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbDictionaryVar.h"
#include "database/objects/WzDbDictionaryWithDefault.h"
#include "database/objects/WzDbXrecord.h"
#include "runtime/values/WzResBuf.h"

namespace dxf_records_hostile_test
{
using namespace wzdxf;


// Wraps a body of finished groups in SECTION and ENDSEC. The body goes in unchanged, so each
// caller decides on the records and their order and adds the closing EOF itself.
std::string section(const char* name, const std::string& body)
{
    return g(0, "SECTION") + g(2, name) + body + g(0, "ENDSEC");
}

// An R12 LINE marking a good record next to the bad ones.
std::string goodLine(const char* layer)
{
    // Runs from (1, 2, 0) to (3, 4, 0). It has neither a handle nor subclass markers, and the
    // layer name tells one good line from another when a file is read by eye.
    return g(0, "LINE") + g(8, layer) + g(10, "1") + g(20, "2") + g(30, "0") + g(11, "3") + g(21, "4") + g(31, "0");
}

// DXF class names of the entities of a block, in order.
std::vector<std::string> classNames(const WzDbObjectId& blockId)
{
    std::vector<std::string> names;
    const WzDbObjectPtr pObject = blockId.openOrThrow(WzDb::kForRead);
    // An id that opens as something other than a block gives an empty list, so the counts made
    // from it are 0 and the caller's expectation fails. An id that does not open at all throws.
    const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pObject.get());
    if (!pBlock) return names;
    for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
        names.push_back(utf8(it->objectId().openOrThrow(WzDb::kForRead)->dynamicClass()->className()));
    return names;
}

std::size_t countOf(const std::vector<std::string>& names, const char* name)
{
    return std::size_t(std::count(names.begin(), names.end(), std::string(name)));
}

// Adds nothing to the loading fixture but a name for the tests. A test joins groups made by g()
// into the text of a whole file and hands it to readBytes(). The result carries either a database
// or, when the load was refused, a code, a text and a place. Warnings gather in services().
class DxfRecordsHostileTest : public DxfLoadFixture
{
};

TEST_F(DxfRecordsHostileTest, OddR12EntityRecordsLoadBesideTheGoodOnes)
{
    struct Case
    {
        const char* what;
        std::string records;
    };
    // A flag of -1 has every bit set in two's complement, so contradicting kinds are claimed at
    // once. The mesh announces 32767 by 32767 vertices, over a billion, and brings one. The face
    // record points at vertices 9 and -9 where it has none, and the insert names a block that no
    // table holds.
    const Case cases[] = {
        {"vertex without polyline", g(0, "VERTEX") + g(8, "0") + g(10, "1") + g(20, "1") + g(70, "32")},
        {"vertex flags all set", g(0, "POLYLINE") + g(8, "0") + g(66, "1") + g(70, "8") + g(0, "VERTEX") +
                                     g(8, "0") + g(10, "1") + g(20, "1") + g(70, "-1") + g(0, "SEQEND")},
        {"polyline flags all set", g(0, "POLYLINE") + g(8, "0") + g(66, "1") + g(70, "-1") + g(0, "VERTEX") +
                                       g(8, "0") + g(10, "1") + g(20, "1") + g(0, "SEQEND")},
        {"polyline cut by the section end", g(0, "POLYLINE") + g(8, "0") + g(66, "1") + g(70, "0") +
                                                g(0, "VERTEX") + g(8, "0") + g(10, "1") + g(20, "1")},
        {"polyline without vertices", g(0, "POLYLINE") + g(8, "0") + g(66, "1") + g(70, "1") + g(0, "SEQEND")},
        {"mesh of huge counts", g(0, "POLYLINE") + g(8, "0") + g(66, "1") + g(70, "16") + g(71, "32767") +
                                    g(72, "32767") + g(0, "VERTEX") + g(8, "0") + g(10, "1") + g(20, "1") +
                                    g(70, "64") + g(0, "SEQEND")},
        {"face record without face", g(0, "POLYLINE") + g(8, "0") + g(66, "1") + g(70, "64") + g(71, "1") +
                                         g(72, "1") + g(0, "VERTEX") + g(8, "0") + g(70, "128") + g(71, "9") +
                                         g(72, "-9") + g(0, "SEQEND")},
        {"dimension kinds past six", g(0, "DIMENSION") + g(8, "0") + g(70, "7") + g(0, "DIMENSION") + g(8, "0") +
                                         g(70, "15") + g(0, "DIMENSION") + g(8, "0") + g(70, "-1")},
        {"insert of a missing block", g(0, "INSERT") + g(8, "0") + g(2, "NOSUCH") + g(10, "0") + g(20, "0") +
                                          g(41, "0") + g(42, "1e300") + g(70, "32767") + g(71, "-5")},
        {"insert of no block", g(0, "INSERT") + g(8, "0") + g(66, "1") + g(0, "SEQEND")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The odd records stand between two good lines. A reader that loses its place in them
        // would swallow or misread the second line, and the count below would fall short.
        const std::string file = section("ENTITIES", goodLine("BEFORE") + c.records + goodLine("AFTER")) + g(0, "EOF");
        const ReadResult r = readBytes(file);
        // Both outcomes are accepted. Without a database there is nothing to count, so a refusal
        // is checked for its code, text and place, and the loop goes on.
        if (!r.db)
        {
            // A refusal names its problem and where it is.
            EXPECT_NE(r.code, 0);
            EXPECT_FALSE(r.text.empty());
            EXPECT_GT(r.place, 0) << r.text;
            continue;
        }
        const std::vector<std::string> names = classNames(r.db->modelSpaceBlockId());
        // Asks only for the two good lines. What becomes of the odd record, whether dropped or
        // loaded in some form, is left open.
        EXPECT_GE(countOf(names, "AcDbLine"), 2u) << c.what;
    }
}

TEST_F(DxfRecordsHostileTest, OddR12BlocksKeepTheGoodBlocksAndTheirEntities)
{
    // Puts together one block from BLOCK to ENDBLK. nameGroups is a parameter of its own so that a
    // case can leave group 2 out entirely, which is not the same input as an empty name.
    const auto block = [](const std::string& nameGroups, const std::string& body) {
        return g(0, "BLOCK") + g(8, "0") + nameGroups + g(70, "0") + g(10, "0") + g(20, "0") + g(30, "0") + body +
               g(0, "ENDBLK") + g(8, "0");
    };
    struct Case
    {
        const char* what;
        std::string blocks;
        // A sequence the loader may refuse as a whole (with its line).
        bool mayRefuse = false;
        // A warning the load gives, when it must give one.
        const char* warning = nullptr;
    };
    // Missing and empty names must load with a warning. A repeated name, the model space's name
    // and a reference block with a path must load too, but no warning is asked for. Only the lone
    // ENDBLK may be refused.
    const Case cases[] = {
        {"no name", block("", goodLine("IN")), false, "Record name is empty"},
        {"empty name", block(g(2, ""), goodLine("IN")), false, "Record name is empty"},
        {"name twice", block(g(2, "TWICE"), goodLine("IN")) + block(g(2, "TWICE"), goodLine("IN2"))},
        {"space name", block(g(2, "$MODEL_SPACE"), goodLine("IN"))},
        {"xref flags and a path out of the folder", g(0, "BLOCK") + g(8, "0") + g(2, "XR") + g(70, "-1") +
                                                        g(1, "../../../etc/passwd") + g(10, "1e308") + g(20, "0") +
                                                        g(0, "ENDBLK")},
        {"endblk alone", g(0, "ENDBLK") + g(8, "0"), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // GOOD stands before the odd blocks and is inserted from the entities after them. Its
        // definition and the reference to it both have to survive what lies between.
        const std::string file = section("BLOCKS", block(g(2, "GOOD"), goodLine("G")) + c.blocks) +
                                 section("ENTITIES", goodLine("M") + g(0, "INSERT") + g(8, "0") + g(2, "GOOD") +
                                                         g(10, "0") + g(20, "0")) +
                                 g(0, "EOF");
        const ReadResult r = readBytes(file);
        if (!r.db)
        {
            // A refusal passes only for a case marked for it; for the others it fails the test and
            // shows the loader's text.
            EXPECT_TRUE(c.mayRefuse) << r.text;
            EXPECT_NE(r.code, 0);
            EXPECT_GT(r.place, 0) << r.text;
            continue;
        }
        if (c.warning)
        {
            const auto& warnings = services().m_warnings;
            // Looks for the expected words inside each warning, so the loader may add the place or
            // other details around them.
            EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [&](const std::string& w) {
                return w.find(c.warning) != std::string::npos;
            }));
        }
        const WzDbObjectPtr pTable = r.db->blockTableId().openOrThrow();
        const WzDbObjectId good = dynamic_cast<WzDbSymbolTable*>(pTable.get())->getAt(WzString(u"GOOD"));
        ASSERT_FALSE(good.isNull());
        // Compares the whole list and not just a count: entities of a neighbouring block that
        // ended up in GOOD would be noticed.
        EXPECT_EQ(classNames(good), std::vector<std::string>{"AcDbLine"});
        // The case named as the model space may bring its own line in beside the one from the
        // entities, so lines are counted as at least one. The reference must be there exactly
        // once.
        const std::vector<std::string> model = classNames(r.db->modelSpaceBlockId());
        // A block named as the model space is the model space.
        EXPECT_GE(countOf(model, "AcDbLine"), 1u);
        EXPECT_EQ(countOf(model, "AcDbBlockReference"), 1u);
    }
}
} // namespace dxf_records_hostile_test


namespace dxf_records_hostile_test
{
// Starts a file of version AC1015, in which records carry handles and subclass markers. The seed
// FFF is 4095, well above the handles C and 50 to 56 used in the file, so new handles do not meet
// them.
std::string header2000()
{
    return g(0, "SECTION") + g(2, "HEADER") + g(9, "$ACADVER") + g(1, "AC1015") + g(9, "$HANDSEED") + g(5, "FFF") +
           g(0, "ENDSEC");
}

TEST_F(DxfRecordsHostileTest, OddSmallObjectsLoadAndAnswerTheirQueries)
{
    // The named-objects dictionary names one odd object per entry; each must
    // load as its class (or be left out with the rest kept) and answer.
    struct Entry
    {
        const char* key;
        // Hexadecimal text, used for the dictionary entry and for looking the object up. It has to
        // equal the group 5 inside the record, or the entry would point nowhere.
        const char* handle;
        std::string record;
    };
    // 600 digits make 300 bytes in a single group.
    const std::string hugeHex(600, 'A');
    // The first dictionary is its own entry and its own default. The variable's text starts with
    // 1e999, beyond the range of a double. The xrecord has a 1071 too large for 32 bits, a 1004
    // with an odd number of digits and a string of 40000 characters. The field list claims
    // 2147483647 ids and brings one, its own.
    const Entry entries[] = {
        {"SELFDEFAULT", "50",
         g(0, "ACDBDICTIONARYWDFLT") + g(5, "50") + g(330, "C") + g(100, "AcDbDictionary") + g(281, "1") +
             g(3, "SELF") + g(350, "50") + g(100, "AcDbDictionaryWithDefault") + g(340, "50")},
        {"VAR", "51",
         g(0, "DICTIONARYVAR") + g(5, "51") + g(330, "C") + g(100, "DictionaryVariables") + g(280, "-1") +
             g(1, "1e999 and more")},
        {"XREC", "52",
         g(0, "XRECORD") + g(5, "52") + g(330, "C") + g(100, "AcDbXrecord") + g(280, "99") + g(1071, "99999999999") +
             g(1004, "0A0B0") + g(310, hugeHex) + g(5005, "7") + g(1, std::string(40000, 'q')) +
             g(10, "1e308") + g(20, "-1e308") + g(30, "0") + g(70, "32767")},
        {"PLACE", "53", g(0, "ACDBPLACEHOLDER") + g(5, "53") + g(330, "C") + g(1, "unexpected") + g(70, "5")},
        {"FIELDS", "54",
         g(0, "FIELDLIST") + g(5, "54") + g(330, "C") + g(100, "AcDbIdSet") + g(90, "2147483647") + g(330, "54") +
             g(100, "AcDbFieldList")},
        {"RASTER", "55",
         g(0, "RASTERVARIABLES") + g(5, "55") + g(330, "C") + g(100, "AcDbRasterVariables") + g(90, "-7") +
             g(70, "-1") + g(71, "32767") + g(72, "99")},
        {"WIPEOUT", "56",
         g(0, "WIPEOUTVARIABLES") + g(5, "56") + g(330, "C") + g(100, "AcDbWipeoutVariables") + g(70, "-5")},
    };
    // The dictionary has handle C, which the records name as their owner in group 330.
    std::string dictionary = g(0, "DICTIONARY") + g(5, "C") + g(100, "AcDbDictionary");
    std::string records;
    for (const Entry& e : entries)
    {
        // Name and handle go in as a pair, 3 and then 350. Entries and records grow in the same
        // loop, so neither can be there without the other.
        dictionary += g(3, e.key) + g(350, e.handle);
        records += e.record;
    }
    const std::string file = header2000() + g(0, "SECTION") + g(2, "ENTITIES") + goodLine("M") + g(0, "ENDSEC") +
                             section("OBJECTS", dictionary + records) + g(0, "EOF");
    const ReadResult r = readBytes(file);
    // Unlike the R12 cases, this load may not be refused, since one odd object must not cost the
    // whole file.
    ASSERT_TRUE(r.db) << r.text;
    WzDbDatabase* pDb = r.db.get();
    EXPECT_EQ(countOf(classNames(pDb->modelSpaceBlockId()), "AcDbLine"), 1u);
    std::vector<std::string> loaded;
    for (const Entry& e : entries)
    {
        SCOPED_TRACE(e.key);
        // The handle is read to base 16, so "50" is 80. Read as decimal it would look up another
        // object.
        const WzDbObjectId id = pDb->objectIdForHandle(WzDbHandle(std::strtoull(e.handle, nullptr, 16)));
        // An object that was left out is no failure at this point; the three classes that must be
        // present are checked after the loop.
        if (id.isNull()) continue;
        WzDbObjectPtr pObject;
        // Opening may throw for a handle whose object did not load. The pointer then stays null,
        // and the entry is passed over like one without an id.
        try
        {
            pObject = id.open(WzDb::kForRead);
        }
        catch (const WzError&)
        {
        }
        if (!pObject) continue;
        loaded.push_back(utf8(pObject->dynamicClass()->className()));
        // The default is the dictionary itself. Looking up a missing key falls back on that
        // default, and the call has to come back rather than go round in circles.
        if (auto* pDefault = dynamic_cast<WzDbDictionaryWithDefault*>(pObject.get()))
        {
            EXPECT_EQ(pDefault->defaultId(), id);
            (void)pDefault->getAt(WzString(u"MISSING"));
        }
        if (auto* pVar = dynamic_cast<WzDbDictionaryVar*>(pObject.get()))
        {
            int i = 0;
            double d = 0.0;
            bool b = false;
            (void)pVar->valueAsInt(i);
            // The conversion may decline the text, but if it reports success the number must be
            // finite: 1e999 may not come out as infinity.
            if (pVar->valueAsDouble(d))
            {
                EXPECT_TRUE(std::isfinite(d));
            }
            (void)pVar->valueAsBool(b);
        }
        if (auto* pXrecord = dynamic_cast<WzDbXrecord*>(pObject.get()))
        {
            WzResult status = eOk;
            int items = 0;
            // Counts the items along the chain. The record has ten groups after its marker and the
            // three point groups belong together, so 20 leaves ample room while a chain that
            // multiplied its items would go over.
            for (WzResBufPtr pItem = pXrecord->dataChain(&status); pItem; pItem = pItem->next()) ++items;
            EXPECT_LE(items, 20);
            // Goes through the same items a second time by the iterator, where each one only has
            // to be handed out without an error.
            for (WzDbXrecordIteratorPtr it = pXrecord->newIterator(); !it->done(); it->next())
                (void)it->currentItem();
            // The file gives 99 as the style. Which value it turns into is left open, as long as
            // it is not negative.
            EXPECT_GE(pXrecord->mergeStyle(), 0);
        }
    }
    // The dictionary with a default, the variable and the xrecord load as
    // their own classes.
    for (const char* name : {"AcDbDictionaryWithDefault", "AcDbDictionaryVar", "AcDbXrecord"})
        EXPECT_EQ(countOf(loaded, name), 1u) << name << " among " << testing::PrintToString(loaded);
}
} // namespace dxf_records_hostile_test

namespace dxf_records_hostile_test
{
// Handles at the very end of the handle space, named by a reference, taken by
// a record or given as the seed: a stub there would leave the database no
// handle for what the load itself adds, and the whole read would fail. Each
// such file loads with its good records, the far handle stays unused, and the
// database still takes new objects below it.
TEST_F(DxfRecordsHostileTest, HandlesAtTheEndOfTheHandleSpaceAreNotTaken)
{
    struct Case
    {
        const char* what;
        // Hexadecimal text for the header's seed. FFF is an ordinary one; the last case moves it
        // almost to the end.
        const char* seed;
        std::string entity;       // besides the good line
        std::string xrecordData;  // of the xrecord the dictionary names
        // The handle near the end that the file mentions. After the load no object may be found
        // under it.
        std::uint64_t farHandle;
        // Whether the load has to give a warning. The seed case does not ask for one.
        bool reported;
    };
    // A complete line with markers, valid but for its handle, which is one below the last
    // possible.
    const std::string farLine = g(0, "LINE") + g(5, "FFFFFFFFFFFFFFFE") + g(100, "AcDbEntity") + g(8, "0") +
                                g(100, "AcDbLine") + g(10, "1") + g(20, "2") + g(30, "0") + g(11, "3") + g(21, "4") +
                                g(31, "0");
    // ~0ull is FFFFFFFFFFFFFFFF, the last handle. Subtracting 15 gives the one ending in F0, and 2
    // the one ending in FD, so each number matches the handle in its row. Code 340 is a pointer
    // and 360 an owner, and both must be handled alike.
    const Case cases[] = {
        {"pointer to the last handle", "FFF", "", g(340, "FFFFFFFFFFFFFFFF"), ~0ull, true},
        {"pointer to the one before", "FFF", "", g(340, "FFFFFFFFFFFFFFFE"), ~0ull - 1, true},
        {"pointer a few below", "FFF", "", g(340, "FFFFFFFFFFFFFFF0") + g(1, "kept"), ~0ull - 15, true},
        {"hard owner near the end", "FFF", "", g(360, "FFFFFFFFFFFFFFFD"), ~0ull - 2, true},
        {"record handle near the end", "FFF", farLine, g(1, "kept"), ~0ull - 1, true},
        {"seed near the end", "FFFFFFFFFFFFFFFE", "", g(1, "kept"), ~0ull - 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Warnings pile up over the loads of one test. Without this, an earlier case could satisfy
        // the check for a later one.
        services().m_warnings.clear();
        const std::string header = g(0, "SECTION") + g(2, "HEADER") + g(9, "$ACADVER") + g(1, "AC1015") +
                                   g(9, "$HANDSEED") + g(5, c.seed) + g(0, "ENDSEC");
        const std::string dictionary =
            g(0, "DICTIONARY") + g(5, "C") + g(100, "AcDbDictionary") + g(3, "FAR") + g(350, "52");
        const std::string xrecord =
            g(0, "XRECORD") + g(5, "52") + g(330, "C") + g(100, "AcDbXrecord") + g(280, "1") + c.xrecordData;
        const std::string file = header + section("ENTITIES", goodLine("M") + c.entity) +
                                 section("OBJECTS", dictionary + xrecord) + g(0, "EOF");
        const ReadResult r = readBytes(file);
        ASSERT_TRUE(r.db) << r.code << " " << r.text;
        WzDbDatabase* pDb = r.db.get();
        // The far line counts as well: it must be loaded, though the next check shows that it may
        // not keep the handle it came with.
        EXPECT_EQ(countOf(classNames(pDb->modelSpaceBlockId()), "AcDbLine"), c.entity.empty() ? 1u : 2u);
        EXPECT_TRUE(pDb->objectIdForHandle(WzDbHandle(c.farHandle)).isNull());
        // The last handle of all is checked in each case, also where the file does not mention it.
        EXPECT_TRUE(pDb->objectIdForHandle(WzDbHandle(~0ull)).isNull());
        if (c.reported)
        {
            EXPECT_FALSE(services().m_warnings.empty());
        }
        // The xrecord is there, with its reference (if any) read as null.
        const WzDbObjectPtr pNod = pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForRead);
        const auto* pDictionary = dynamic_cast<const WzDbDictionary*>(pNod.get());
        ASSERT_NE(pDictionary, nullptr);
        WzDbObjectId xrecordId;
        (void)pDictionary->getAt(WzString(u"FAR"), xrecordId);
        ASSERT_FALSE(xrecordId.isNull());
        // The limit cuts off the top 2^32 handles, so the xrecord found under FAR must lie clearly
        // below the far end.
        EXPECT_LT(xrecordId.handleRef().value(), 0xFFFFFFFF00000000ull);
        const WzDbObjectPtr pObject = xrecordId.openOrThrow(WzDb::kForRead);
        const auto* pXrecord = dynamic_cast<const WzDbXrecord*>(pObject.get());
        ASSERT_NE(pXrecord, nullptr);
        WzResult status = eOk;
        // Only the reference items are of interest; a string such as "kept" is passed over. A
        // reference to a far handle must read as null and not lead to an object made up for it.
        for (WzResBufPtr pItem = pXrecord->dataChain(&status); pItem; pItem = pItem->next())
            if (pItem->typeCode() == 340 || pItem->typeCode() == 360)
            {
                EXPECT_TRUE(pItem->objectId(pDb).isNull());
            }
        // New objects still find handles, below the far end.
        WzDbXrecordPtr pNew = WzDbXrecord::createObject();
        // The real test of the seed case: a handle taken right after FFFFFFFFFFFFFFFE would leave
        // no room to go on. The new object must get one below the limit in each case.
        const WzDbObjectId added = pDb->addObject(pNew.get());
        ASSERT_FALSE(added.isNull());
        EXPECT_LT(added.handleRef().value(), 0xFFFFFFFF00000000ull);
    }
}
} // namespace dxf_records_hostile_test
