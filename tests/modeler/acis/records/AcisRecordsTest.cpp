// Records of an ACIS model: the ENTITY fields by version, records and tails
// of unknown type kept and written back with their references renumbered,
// the registry's name rules, subtypes with their "ref" numbers, and the
// attribute chain.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "modeler/acis/AcisStreamFixtures.h"
#include "modeler/acis/AcisTestSupport.h"
#include "modeler/acis/attributes/Attrib.h"
#include "modeler/acis/records/AcisRecordFactory.h"
#include "modeler/acis/records/Attrib_Unknown_AsmHeader.h"
#include "modeler/acis/records/SUBTYPE_OBJECT.h"
#include "modeler/acis/records/SubUnknown.h"
#include "modeler/acis/records/UnknownEntity.h"
#include "modeler/acis/records/UnknownPart.h"

namespace acis_records_test
{
using namespace acistest;

// A text model of the version with the given records (no record count).
Bytes satModel(std::int32_t version, const std::string& records)
{
    std::string text = std::to_string(version) + " 0 1 0 \n";
    if (version >= 200)
        text += version >= 700 ? "@4 test @8 ACIS 7.0 @4 date \n1 9.9999999999999995e-007 1e-010 \n"
                               : "4 test 8 ACIS 4.0 4 date \n1 9.9999999999999995e-007 1e-010 \n";
    return text + records + (version >= 21800 ? "End-of-ASM-data \n" : "End-of-ACIS-data \n");
}

// The record lines of the model after the header, as a model writes them.
std::string writtenRecords(ACIS::File& file, std::uint32_t format)
{
    const Bytes text = writeModel(file, format);
    std::size_t at = 0;
    for (int line = 0; line < (int(format & ACIS::File::kVersionMask) >= 200 ? 3 : 1); ++line)
        at = text.find('\n', at) + 1;
    return text.substr(at);
}

TEST(AcisRecordsTest, TheIdNumberIsWrittenFromVersion700)
{
    ACIS::File file;
    ASSERT_TRUE(readModel(file, satModel(400, "attrib $-1 $-1 $-1 $-1 #\n")));
    ASSERT_EQ(file.recordCount(), 2u); // the "asmheader" record is made first
    EXPECT_EQ(file.recordAt(1)->idNumber(), -1);
    EXPECT_EQ(writtenRecords(file, ACIS::File::kFormatSat | 400), "attrib $-1 $-1 $-1 $-1 #\r\nEnd-of-ACIS-data \r\n");
    EXPECT_EQ(writtenRecords(file, ACIS::File::kFormatSat | 700),
              "attrib $-1 -1 $-1 $-1 $-1 #\r\nEnd-of-ACIS-data \r\n");
}

TEST(AcisRecordsTest, UnknownRecordsKeepTheirTokensAndFollowTheRenumbering)
{
    ACIS::File file;
    ASSERT_TRUE(readModel(file, satModel(700, "-0 one $-1 -1 #\n-1 two $-1 -1 #\n-2 three $-1 -1 #\n"
                                              "-3 four $-1 -1 #\n-4 five $-1 -1 #\n"
                                              "-5 mystery $-1 -1 12 $5 @3 a#b #\n")));
    ASSERT_EQ(file.recordCount(), 7u);
    ACIS::ENTITY* pMystery = file.recordAt(6);
    ASSERT_TRUE(dynamic_cast<ACIS::UnknownEntity*>(pMystery));
    const ACIS::UnknownPart* pPart = pMystery->unknownPart();
    ASSERT_TRUE(pPart);
    EXPECT_EQ(pPart->name(), "mystery");
    const ACIS::AcisTokenList expected = {{18, "12"}, {12, "5"}, {7, "a#b"}};
    ASSERT_EQ(pPart->tokens().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(pPart->tokens()[i].kind, expected[i].kind);
        EXPECT_EQ(pPart->tokens()[i].text, expected[i].text);
    }
    // Record 5 becomes record 3 once two before it are gone.
    file.removeRecord(file.recordAt(1));
    file.removeRecord(file.recordAt(1));
    EXPECT_EQ(writtenRecords(file, ACIS::File::kFormatSat | 700),
              "three $-1 -1 #\r\nfour $-1 -1 #\r\nfive $-1 -1 #\r\nmystery $-1 -1 12 $3 @3 a#b #\r\n"
              "End-of-ACIS-data \r\n");
}

TEST(AcisRecordsTest, TheRegistryFindsNamesWithoutRegardToCaseAndByTheirTails)
{
    struct Case
    {
        const char* written;  // the name in the model
        bool attribute;       // read as an Attrib
        const char* unknown;  // the kept prefix, or null
        const char* rewritten;
    };
    const Case kCases[] = {
        {"Attrib", true, nullptr, "attrib"},
        {"ATTRIB", true, nullptr, "attrib"},
        {"hue-adesk-attrib", true, "hue-adesk", "hue-adesk-attrib"},
        {"Foo-acadSolidHistory-attrib", true, "foo-acadsolidhistory", "foo-acadsolidhistory-attrib"},
        {"wibble-wobble-wubble", false, "wibble-wobble-wubble", "wibble-wobble-wubble"},
    };
    for (const Case& c : kCases)
    {
        ACIS::File file;
        ASSERT_TRUE(readModel(file, satModel(700, std::string(c.written) + " $-1 -1 $-1 $-1 $-1 #\n"))) << c.written;
        ACIS::ENTITY* p = file.recordAt(1);
        EXPECT_EQ(dynamic_cast<ACIS::Attrib*>(p) != nullptr, c.attribute) << c.written;
        const std::string kept = p->unknownPart() ? p->unknownPart()->name() : "(none)";
        EXPECT_EQ(kept, c.unknown ? c.unknown : "(none)") << c.written;
        const std::string written = writtenRecords(file, ACIS::File::kFormatSat | 700);
        EXPECT_EQ(written.substr(0, written.find(' ')), c.rewritten) << c.written;
    }
    // A tail whose class writes a longer name than the one it is found under
    // keeps the record unknown where that name would pass the longest a
    // model holds: what is read writes back and reads again.
    const std::string stitch = "aggregate_stitch_attribute-aggregate_stitch_base_attribute-attrib_hh-attrib";
    const std::string longest = std::string(254 - stitch.size(), 'p') + "-" + stitch;
    ACIS::File file;
    ASSERT_TRUE(readModel(file, satModel(700, longest + " $-1 -1 $-1 $-1 $-1 0 #\n")));
    ACIS::File again;
    ASSERT_TRUE(readModel(again, writeModel(file, ACIS::File::kFormatSat | 700)));
    EXPECT_EQ(recordLines(again), recordLines(file));
}

TEST(AcisRecordsTest, TheAsmHeaderRecordTheSystemMakes)
{
    ACIS::File file;
    ASSERT_TRUE(readModel(file, satModel(700, "")));
    ASSERT_EQ(file.recordCount(), 1u);
    EXPECT_TRUE(dynamic_cast<ACIS::Attrib_Unknown_AsmHeader*>(file.recordAt(0)));
    EXPECT_EQ(writtenRecords(file, ACIS::File::kFormatSat | 20800),
              "asmheader $-1 -1 @12 208.0.4.7009 #\r\nEnd-of-ACIS-data \r\n");
    EXPECT_EQ(writtenRecords(file, ACIS::File::kFormatSat | 700), "End-of-ACIS-data \r\n");
}

TEST(AcisRecordsTest, AttributesAttachAtTheChainsEndAndDetachWithTheirOwn)
{
    ACIS::File file;
    ACIS::UnknownEntity* pOwner = new ACIS::UnknownEntity(&file);
    auto* a = new ACIS::Attrib(&file);
    auto* b = new ACIS::Attrib(&file);
    auto* c = new ACIS::Attrib(&file);
    auto* own = new ACIS::Attrib(&file);
    pOwner->attachAttribute(a);
    pOwner->attachAttribute(b);
    pOwner->attachAttribute(c);
    b->attachAttribute(own);
    EXPECT_EQ(abCode([&] { pOwner->attachAttribute(b); }), 4);
    EXPECT_EQ(abCode([&] { pOwner->attachAttribute(nullptr); }), 4);
    EXPECT_EQ(pOwner->firstAttribute(), a);
    EXPECT_EQ(a->nextAttrib().get(), b);
    EXPECT_EQ(c->previousAttrib().get(), b);
    // A wrong owner is refused; a lost back link is repaired.
    EXPECT_EQ(abCode([&] { a->detachAttribute(c); }), 4);
    b->previousAttrib().set(nullptr);
    const std::size_t before = file.recordCount();
    pOwner->detachAttribute(b);
    EXPECT_EQ(a->nextAttrib().get(), c);
    EXPECT_EQ(c->previousAttrib().get(), a);
    EXPECT_TRUE(b->owner().isNull());
    EXPECT_TRUE(b->attribute().isNull());
    // The attribute's own attribute is gone from the list.
    std::size_t held = 0;
    for (std::size_t i = 0; i < file.recordCount(); ++i) held += file.recordAt(std::int32_t(i)) != nullptr;
    EXPECT_EQ(held, before - 1);
    file.clearRecordSlot(b);
    delete b;
}

// A back link that names another attribute of the chain than the one before
// (as a damaged model may carry) is repaired before the attribute is taken out.
TEST(AcisRecordsTest, AttributesDetachThroughWrongBackLinks)
{
    struct Case
    {
        const char* what;
        int detached;      // of a, b, c
        int wrongPrevious; // the attribute its back link names
        const char* chain; // what remains, first to last
    };
    const Case kCases[] = {
        {"middle one naming the last", 1, 2, "ac"},
        {"first one naming the last", 0, 2, "bc"},
        {"last one naming itself", 2, 2, "ab"},
        {"middle one naming itself", 1, 1, "ac"},
    };
    for (const Case& k : kCases)
    {
        ACIS::File file;
        ACIS::UnknownEntity* pOwner = new ACIS::UnknownEntity(&file);
        ACIS::Attrib* abc[3] = {new ACIS::Attrib(&file), new ACIS::Attrib(&file), new ACIS::Attrib(&file)};
        for (ACIS::Attrib* p : abc) pOwner->attachAttribute(p);
        ACIS::Attrib* pDetached = abc[k.detached];
        pDetached->previousAttrib().set(abc[k.wrongPrevious]);
        pOwner->detachAttribute(pDetached);
        std::string chain;
        ACIS::Attrib* pBefore = nullptr;
        for (ACIS::Attrib* p = pOwner->firstAttribute(); p && chain.size() < 4;
             p = dynamic_cast<ACIS::Attrib*>(p->nextAttrib().get()))
        {
            chain += char('a' + (std::find(abc, abc + 3, p) - abc));
            EXPECT_EQ(p->previousAttrib().get(), pBefore) << k.what;
            pBefore = p;
        }
        EXPECT_EQ(chain, k.chain) << k.what;
        file.clearRecordSlot(pDetached);
        delete pDetached;
    }
}

// A subtype class for the tests: a long in braces.
class TestSubtype : public ACIS::SUBTYPE_OBJECT
{
public:
    using SUBTYPE_OBJECT::SUBTYPE_OBJECT;
    std::string subtypeName(std::int32_t) const override { return "test_sub"; }
    ACIS::AUXStreamIn& readFrom(ACIS::AUXStreamIn& in) override
    {
        in.readLong(value);
        // A subtype may hold another.
        if (value < 0) inner = ACIS::readSubtype(*file(), in);
        return in;
    }
    ACIS::AUXStreamOut& writeTo(ACIS::AUXStreamOut& out) override
    {
        out.writeLong(value);
        if (value < 0) ACIS::writeSubtype(inner, out);
        return out;
    }
    std::int32_t value = 0;
    ACIS::SUBTYPE_OBJECT* inner = nullptr;
};

ACIS::SUBTYPE_OBJECT* createTestSubtype(ACIS::File* pFile)
{
    return new TestSubtype(pFile);
}

class AcisSubtypeTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        static const ACIS::SubtypeRow kRows[] = {{"test_sub", createTestSubtype}, {"testsub", createTestSubtype}};
        static bool registered = false;
        if (!registered) ACIS::registerSubtypes(kRows, 2);
        registered = true;
    }
};

TEST_F(AcisSubtypeTest, SubtypesAreNumberedPerPassAndSharedByRef)
{
    ACIS::File file;
    TextReader r("{ TESTSUB 7 } { ref 0 } { ref 7 } { nothing } { nothing 1 } ", 700);
    ACIS::SUBTYPE_OBJECT* pFirst = ACIS::readSubtype(file, r.stream);
    ASSERT_TRUE(dynamic_cast<TestSubtype*>(pFirst));
    EXPECT_EQ(static_cast<TestSubtype*>(pFirst)->value, 7);
    EXPECT_EQ(ACIS::readSubtype(file, r.stream), pFirst);
    EXPECT_EQ(ACIS::readSubtype(file, r.stream), nullptr);
    ACIS::SUBTYPE_OBJECT* pEmpty = ACIS::readSubtype(file, r.stream);
    EXPECT_TRUE(dynamic_cast<ACIS::SubUnknown*>(pEmpty));
    EXPECT_EQ(pEmpty->subtypeName(700), "nothing");
    EXPECT_EQ(abCode([&] { ACIS::readSubtype(file, r.stream); }), 2);
    EXPECT_EQ(r.stream.nesting(), 0);

    // Written once in full, then by number, counted afresh in each pass.
    file.resetSubtypeNumbering();
    TextWriter w(700);
    ACIS::writeSubtype(pFirst, w.stream);
    ACIS::writeSubtype(pFirst, w.stream);
    EXPECT_EQ(w.bytes(), "{ test_sub 7 } { ref 0 } ");
}

TEST_F(AcisSubtypeTest, RefsFindEachSubtypeByItsNumberInThisPassOnly)
{
    ACIS::File file;
    const int n = 300;
    std::string text;
    for (int i = 0; i < n; ++i) text += "{ test_sub " + std::to_string(i) + " } ";
    for (int i = n; i >= -1; --i) text += "{ ref " + std::to_string(i) + " } ";
    TextReader r(text, 700);
    std::vector<ACIS::SUBTYPE_OBJECT*> read;
    for (int i = 0; i < n; ++i) read.push_back(ACIS::readSubtype(file, r.stream));
    EXPECT_EQ(ACIS::readSubtype(file, r.stream), nullptr); // beyond the last
    for (int i = n - 1; i >= 0; --i)
    {
        ACIS::SUBTYPE_OBJECT* p = ACIS::readSubtype(file, r.stream);
        ASSERT_EQ(p, read[std::size_t(i)]) << i;
        EXPECT_EQ(static_cast<TestSubtype*>(p)->value, i);
    }
    EXPECT_EQ(ACIS::readSubtype(file, r.stream), nullptr); // -1
    // A new pass numbers afresh: the old numbers name nothing.
    file.resetSubtypeNumbering();
    TextReader again("{ ref 0 } { test_sub 5 } { ref 0 } ", 700);
    EXPECT_EQ(ACIS::readSubtype(file, again.stream), nullptr);
    ACIS::SUBTYPE_OBJECT* pNew = ACIS::readSubtype(file, again.stream);
    EXPECT_EQ(ACIS::readSubtype(file, again.stream), pNew);
}

TEST_F(AcisSubtypeTest, ARefNamesOnlyASubtypeReadToItsEndAndNestingIsBounded)
{
    // "ref" to itself from inside its own braces finds nothing.
    ACIS::File file;
    TextReader self("{ test_sub -1 { ref 0 } } ", 700);
    auto* pOuter = dynamic_cast<TestSubtype*>(ACIS::readSubtype(file, self.stream));
    ASSERT_TRUE(pOuter);
    EXPECT_EQ(pOuter->inner, nullptr);
    for (const int depth : {63, 64, 65, 10000})
    {
        std::string text;
        for (int i = 0; i < depth; ++i) text += "{ test_sub -1 ";
        text += "{ ref 99 } ";
        for (int i = 0; i < depth; ++i) text += "} ";
        ACIS::File deep;
        TextReader r(text, 700);
        EXPECT_EQ(abCode([&] { ACIS::readSubtype(deep, r.stream); }), depth + 1 <= 64 ? 0 : 2) << depth;
        EXPECT_EQ(r.stream.nesting(), 0);
    }
}
} // namespace acis_records_test
