// The dictionaries' conversion after a read on trees a file may hold:
// dictionaries that list themselves or their parent, one reached from two
// parents, very deep chains, and conversion data of the wrong class. Every
// read ends, each dictionary converts once, and one bad dictionary costs only
// itself.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "fileio/dxf/DxfLoadFixture.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/audit/WzDbDatabaseAudit.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objects/WzDbDictionary.h"

namespace dictionary_walk_hostile_test
{
using namespace wzdxf;

std::string hexOf(unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

std::string walkHeader()
{
    return g(0, "SECTION") + g(2, "HEADER") + g(9, "$ACADVER") + g(1, "AC1015") + g(9, "$HANDSEED") +
           g(5, "FFFFF") + g(0, "ENDSEC");
}

// A dictionary record: handle, owner and its (key, handle) pairs; with an
// extension dictionary when ext is not empty.
std::string dictionaryRecord(const std::string& handle, const std::string& owner,
                             const std::vector<std::pair<std::string, std::string>>& items,
                             const std::string& ext = std::string())
{
    std::string s = g(0, "DICTIONARY") + g(5, handle) + g(330, owner);
    if (!ext.empty()) s += g(102, "{ACAD_XDICTIONARY") + g(360, ext) + g(102, "}");
    s += g(100, "AcDbDictionary");
    for (const auto& [key, id] : items) s += g(3, key) + g(350, id);
    return s;
}

std::string xrecordRecord(const std::string& handle, const std::string& owner, const std::string& body)
{
    return g(0, "XRECORD") + g(5, handle) + g(330, owner) + g(100, "AcDbXrecord") + body;
}

// The round trip a save to an older version leaves on the dictionary of the
// handle: its extension dictionary ext and the xrecord rt naming the full key.
std::string roundTripOf(const std::string& owner, const std::string& ext, const std::string& rt,
                        const std::string& shortKey, const std::string& fullKey)
{
    return dictionaryRecord(ext, owner, {{"ACAD_XREC_ROUNDTRIP", rt}}) +
           xrecordRecord(rt, ext, g(102, "EXTNAMES") + g(1, shortKey) + g(2, fullKey));
}

std::string objectsFile(const std::string& records)
{
    return walkHeader() + g(0, "SECTION") + g(2, "OBJECTS") + records + g(0, "ENDSEC") + g(0, "EOF");
}

WzDbObjectId idOf(WzDbDatabase* pDb, unsigned handle)
{
    return pDb->objectIdForHandle(WzDbHandle(handle));
}

bool markedConverted(WzDbDatabase* pDb, unsigned handle)
{
    const WzDbObjectId id = idOf(pDb, handle);
    return !id.isNull() && id.stub()->isSet(WzDbStub::kConverted);
}

// The keys of the dictionary of the handle, "|"-separated in order.
std::string keysOf(WzDbDatabase* pDb, unsigned handle)
{
    const WzDbObjectPtr pObject = idOf(pDb, handle).open(WzDb::kForRead);
    const auto* pDict = dynamic_cast<const WzDbDictionary*>(pObject.get());
    if (!pDict) return "no dictionary";
    std::string keys;
    for (WzDbDictionaryIteratorPtr it = pDict->newIterator(); !it->done(); it->next())
        keys += (keys.empty() ? "" : "|") + utf8(it->name());
    return keys;
}

class DictionaryWalkHostileTest : public DxfLoadFixture
{
};

// D (70) lists itself, the named-objects dictionary and E (71); E lists D
// again and the named-objects dictionary holds E a second time. Both carry
// shortened keys. A plain read gives back both keys and converts each object
// once. A read with a report audits: every second claim on an object is
// dropped, and the root loses nothing: it is never taken for D's entry (which
// would move it under D and drop its own entries as claimed twice).
TEST_F(DictionaryWalkHostileTest, DictionariesListingThemselvesOrTheirParentsConvertOnce)
{
    const std::string file = objectsFile(
        dictionaryRecord("C", "0", {{"D", "70"}, {"AGAIN", "71"}}) +
        dictionaryRecord("70", "C", {{"ME", "70"}, {"UP", "C"}, {"LONGD~1", "71"}, {"X", "72"}}, "80") +
        roundTripOf("70", "80", "81", "LONGD~1", "Second level dictionary with a long key") +
        dictionaryRecord("71", "70", {{"BACK", "70"}, {"LONGE~1", "73"}}, "82") +
        roundTripOf("71", "82", "83", "LONGE~1", "Third level entry with a long key") +
        xrecordRecord("72", "70", g(1, "x")) + xrecordRecord("73", "71", g(1, "y")));
    {
        const ReadResult r = readBytes(file);
        ASSERT_TRUE(r.db) << r.code << " " << r.text;
        EXPECT_EQ(keysOf(r.db.get(), 0x70), "ME|Second level dictionary with a long key|UP|X");
        EXPECT_EQ(keysOf(r.db.get(), 0x71), "BACK|Third level entry with a long key");
        for (const unsigned handle : {0xCu, 0x70u, 0x71u, 0x72u, 0x73u})
            EXPECT_TRUE(markedConverted(r.db.get(), handle)) << std::hex << handle;
    }
    WzDbAuditInfo report;
    const ReadResult r = readBytes(file, &report);
    ASSERT_TRUE(r.db) << r.code << " " << r.text;
    WzDbDatabase* pDb = r.db.get();
    // The root is met first: it keeps both entries, E moves under it.
    const std::string rootKeys = keysOf(pDb, 0xC);
    for (const char* key : {"ACAD_GROUP", "ACAD_LAYOUT", "ACAD_MLINESTYLE", "AGAIN", "D"})
        EXPECT_NE(("|" + rootKeys + "|").find(std::string("|") + key + "|"), std::string::npos) << key << ": " << rootKeys;
    EXPECT_EQ(idOf(pDb, 0x71).open(WzDb::kForRead)->ownerId(), idOf(pDb, 0xC));
    EXPECT_EQ(keysOf(pDb, 0x70), "X");
    EXPECT_EQ(keysOf(pDb, 0x71), "Third level entry with a long key");
    // What was removed is reported: the two claims of D on itself and the
    // root, D's claim on E and E's claim on D.
    int duplicates = 0;
    for (const WzAuditReportLine& line : report.reportLines())
        if (utf8(line.value).rfind("Duplicate ownership of reference", 0) == 0) ++duplicates;
    EXPECT_EQ(duplicates, 4);
    // A second audit finds no claim left twice.
    WzDbAuditInfo again;
    again.setFixErrors(true);
    auditDatabaseWithController(pDb, &again);
    for (const WzAuditReportLine& line : again.reportLines())
        EXPECT_EQ(utf8(line.value).find("ownership"), std::string::npos) << utf8(line.value);
}

// The named-objects dictionary of a file lists "ACAD_GROUP" three times in
// other letter case. The entry read first is the group dictionary; a read
// with a report gives the others generated keys under which they stay
// entries, and a second audit finds no key twice.
TEST_F(DictionaryWalkHostileTest, NamedDictionaryKeysRepeatedInOtherCase)
{
    const std::string file =
        objectsFile(dictionaryRecord("C", "0", {{"ACAD_GROUP", "70"}, {"Acad_Group", "71"}, {"acad_group", "72"}}) +
                    dictionaryRecord("70", "C", {}) + dictionaryRecord("71", "C", {}) + dictionaryRecord("72", "C", {}));
    {
        const ReadResult r = readBytes(file);
        ASSERT_TRUE(r.db) << r.code << " " << r.text;
        EXPECT_EQ(r.db->groupDictionaryId(false), idOf(r.db.get(), 0x70));
    }
    WzDbAuditInfo report;
    const ReadResult r = readBytes(file, &report);
    ASSERT_TRUE(r.db) << r.code << " " << r.text;
    WzDbDatabase* pDb = r.db.get();
    EXPECT_EQ(pDb->groupDictionaryId(false), idOf(pDb, 0x70));
    int repeated = 0;
    for (const WzAuditReportLine& line : report.reportLines())
        if (utf8(line.value).rfind("Duplicate record name", 0) == 0) ++repeated;
    EXPECT_EQ(repeated, 2);
    const std::string keys = "|" + keysOf(pDb, 0xC) + "|";
    EXPECT_NE(keys.find("|ACAD_GROUP|"), std::string::npos) << keys;
    EXPECT_NE(keys.find("|$HV_AUDIT_GENERATED_(71)|"), std::string::npos) << keys;
    EXPECT_NE(keys.find("|$HV_AUDIT_GENERATED_(72)|"), std::string::npos) << keys;
    for (const unsigned handle : {0x71u, 0x72u})
        EXPECT_EQ(idOf(pDb, handle).open(WzDb::kForRead)->ownerId(), idOf(pDb, 0xC)) << handle;
    WzDbAuditInfo again;
    again.setFixErrors(true);
    auditDatabaseWithController(pDb, &again);
    for (const WzAuditReportLine& line : again.reportLines())
        EXPECT_EQ(utf8(line.value).find("Duplicate record name"), std::string::npos) << utf8(line.value);
}

// A chain of dictionaries far deeper than any stack would take: each lists
// the next; the deepest one carries a shortened key, which comes back.
TEST_F(DictionaryWalkHostileTest, AVeryDeepChainConvertsToItsEnd)
{
    constexpr unsigned kDepth = 20000;
    constexpr unsigned kFirst = 0x1000;
    std::string records = dictionaryRecord("C", "0", {{"CHAIN", hexOf(kFirst)}});
    for (unsigned i = 0; i < kDepth; ++i)
    {
        const unsigned h = kFirst + i;
        const std::string owner = i == 0 ? "C" : hexOf(h - 1);
        if (i + 1 < kDepth)
            records += dictionaryRecord(hexOf(h), owner, {{"NEXT", hexOf(h + 1)}});
        else
            records += dictionaryRecord(hexOf(h), owner, {{"DEEP~1", "900"}}, "901") +
                       roundTripOf(hexOf(h), "901", "902", "DEEP~1", "The deepest key of the chain") +
                       xrecordRecord("900", hexOf(h), g(1, "bottom"));
    }
    const std::string file = objectsFile(records);
    for (const bool withReport : {false, true})
    {
        SCOPED_TRACE(withReport ? "with a report" : "plain read");
        WzDbAuditInfo report;
        const ReadResult r = readBytes(file, withReport ? &report : nullptr);
        ASSERT_TRUE(r.db) << r.code << " " << r.text;
        EXPECT_EQ(keysOf(r.db.get(), kFirst + kDepth - 1), "The deepest key of the chain");
        EXPECT_TRUE(markedConverted(r.db.get(), 0x900));
    }
}

// A dictionary whose round-trip entry is a dictionary, not the record it
// must be: that dictionary keeps its keys, and its siblings, before and after
// it in the walk, still convert.
TEST_F(DictionaryWalkHostileTest, ConversionDataOfTheWrongClassCostsOnlyItsDictionary)
{
    // 70 and 72 are sound; 71's extension dictionary holds a dictionary under
    // the round-trip key.
    const std::string bad = dictionaryRecord("71", "C", {{"BAD~1", "75"}}, "84") +
                            dictionaryRecord("84", "71", {{"ACAD_XREC_ROUNDTRIP", "85"}}) +
                            dictionaryRecord("85", "84", {}) + xrecordRecord("75", "71", g(1, "b"));
    const std::string good = dictionaryRecord("70", "C", {{"GOODA~1", "74"}}, "80") +
                             roundTripOf("70", "80", "81", "GOODA~1", "First sound dictionary key") +
                             xrecordRecord("74", "70", g(1, "a")) +
                             dictionaryRecord("72", "C", {{"GOODC~1", "76"}}, "82") +
                             roundTripOf("72", "82", "83", "GOODC~1", "Second sound dictionary key") +
                             xrecordRecord("76", "72", g(1, "c"));
    const std::string file =
        objectsFile(dictionaryRecord("C", "0", {{"A", "70"}, {"B", "71"}, {"C", "72"}}) + bad + good);
    const ReadResult r = readBytes(file);
    ASSERT_TRUE(r.db) << r.code << " " << r.text;
    EXPECT_EQ(keysOf(r.db.get(), 0x70), "First sound dictionary key");
    EXPECT_EQ(keysOf(r.db.get(), 0x71), "BAD~1");
    EXPECT_EQ(keysOf(r.db.get(), 0x72), "Second sound dictionary key");
    for (const unsigned handle : {0x74u, 0x75u, 0x76u}) EXPECT_TRUE(markedConverted(r.db.get(), handle)) << handle;
}
} // namespace dictionary_walk_hostile_test
