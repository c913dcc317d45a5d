// Attributes: the generic attributes with their actions and values, below
// and above the version that adds the copy action, and the solid history
// attributes with their triples, in the compact form and counted.

#include <gtest/gtest.h>

#include "modeler/acis/AcisTestSupport.h"
#include "modeler/acis/attributes/AcisApplicationAttributes.h"
#include "modeler/acis/attributes/AcisHealingAttributes.h"
#include "modeler/acis/attributes/AcisRenderRecords.h"
#include "modeler/acis/attributes/AttribST.h"
#include "modeler/acis/attributes/Attrib_Sys.h"
#include "modeler/acis/records/AcisRecordFactory.h"
#include "modeler/acis/records/Face.h"
#include "modeler/acis/attributes/Adesksolidhistory.h"
#include "modeler/acis/attributes/Attrib_Generic.h"
#include "modeler/acis/attributes/Eye.h"
#include "modeler/acis/records/Eye_Refinement.h"
#include "modeler/acis/records/VertexTemplate.h"
#include "modeler/acis/records/UnknownPart.h"

#include <algorithm>

namespace acis_attributes_test
{
using namespace acistest;

// Wraps records in a three-line header and the end marker. From 700 a string is written with an at
// sign before its length, "@4 test", and below that as "4 test". The caller's records must bring
// their own line ends. In the models built here the first record, $0 in the text, is found at
// recordAt(1), so an index is one above the number in the text.
Bytes satModel(std::int32_t version, const std::string& records)
{
    std::string text = std::to_string(version) + " 0 1 0 \n";
    text += version >= 700 ? "@4 test @8 ACIS 7.0 @4 date \n" : "4 test 8 ACIS 5.0 4 date \n";
    return text + "1 9.9999999999999995e-007 1e-010 \n" + records + "End-of-ACIS-data \n";
}

// The records after the header as a write at the version gives them.
std::string recordsWritten(ACIS::File& file, std::int32_t version)
{
    // The format word is the SAT flag combined with the version number by a bitwise or.
    const Bytes text = writeModel(file, ACIS::File::kFormatSat | std::uint32_t(version));
    std::size_t at = 0;
    // Each turn moves past one line end, so after three turns the position is at the first record.
    // This fits versions whose header has three lines; the earlier one-line header needs the
    // function written further below.
    for (int line = 0; line < 3; ++line) at = text.find('\n', at) + 1;
    return text.substr(at, text.find("End-of-") - at);
}

// Each model is read once and written at 500 and at 700. Below 600 a record has three action
// words, from 600 four. The string case read at 500 with "lose keep_all apply" therefore gains a
// fourth word, "lose", when written at 700.
TEST(AcisAttributesTest, GenericAttributesGainTheCopyActionFrom600)
{
    struct Case
    {
        // The version the model is read at, which decides whether three or four action words are
        // expected.
        std::int32_t version;
        std::string record;      // after the owner
        // Serves as the label in failure messages; the class itself is checked by the cast in the
        // loop.
        const char* type;        // the class read
        std::string written500;  // the record written back at 500
        std::string written700;
    };
    // The owner's line also depends on the version: from 700 a -1 follows the attribute reference.
    // Written lines end in a carriage return and a line feed, while the input uses a line feed
    // alone.
    const std::string head500 = "thing $1 #\r\n", head700 = "thing $1 -1 #\r\n";
    const Case kCases[] = {
        {500, "string_attrib-name_attrib-gen-attrib $-1 $-1 $-1 $0 lose keep_all apply 5 Title 5 Bolts #\n", "string",
         "string_attrib-name_attrib-gen-attrib $-1 $-1 $-1 $0 lose keep_all apply 5 Title 5 Bolts #\r\n",
         "string_attrib-name_attrib-gen-attrib $-1 -1 $-1 $-1 $0 lose keep_all apply lose @5 Title @5 Bolts #\r\n"},
        {600, "integer_attrib-name_attrib-gen-attrib $-1 $-1 $-1 $0 keep lose ignore copy 1 n -42 #\n", "long",
         "integer_attrib-name_attrib-gen-attrib $-1 $-1 $-1 $0 keep lose ignore 1 n -42 #\r\n",
         "integer_attrib-name_attrib-gen-attrib $-1 -1 $-1 $-1 $0 keep lose ignore copy @1 n -42 #\r\n"},
        {600, "name_attrib-gen-attrib $-1 $-1 $-1 $0 lose lose lose lose 4 only #\n", "name",
         "name_attrib-gen-attrib $-1 $-1 $-1 $0 lose lose lose 4 only #\r\n",
         "name_attrib-gen-attrib $-1 -1 $-1 $-1 $0 lose lose lose lose @4 only #\r\n"},
        {600, "entity_attrib-name_attrib-gen-attrib $-1 $-1 $-1 $0 lose lose lose lose 1 e $-1 #\n", "entity",
         "entity_attrib-name_attrib-gen-attrib $-1 $-1 $-1 $0 lose lose lose 1 e $-1 #\r\n",
         "entity_attrib-name_attrib-gen-attrib $-1 -1 $-1 $-1 $0 lose lose lose lose @1 e $-1 #\r\n"},
        {600, "pointer_attrib-name_attrib-gen-attrib $-1 $-1 $-1 $0 lose lose lose lose 1 p $0 #\n", "pointer",
         "pointer_attrib-name_attrib-gen-attrib $-1 $-1 $-1 $0 lose lose lose 1 p $0 #\r\n",
         "pointer_attrib-name_attrib-gen-attrib $-1 -1 $-1 $-1 $0 lose lose lose lose @1 p $0 #\r\n"},
        {600, "vector_attrib-name_attrib-gen-attrib $-1 $-1 $-1 $0 lose lose lose lose 1 v 0.5 -1 3 #\n", "vector",
         "vector_attrib-name_attrib-gen-attrib $-1 $-1 $-1 $0 lose lose lose 1 v 0.5 -1 3 #\r\n",
         "vector_attrib-name_attrib-gen-attrib $-1 -1 $-1 $-1 $0 lose lose lose lose @1 v 0.5 -1 3 #\r\n"},
    };
    // The write at 500 must leave the model in memory untouched: the integer case loses "copy" in
    // the text at 500, and the write at 700 from the same file still has to show it.
    for (const Case& c : kCases)
    {
        ACIS::File file;
        ASSERT_TRUE(readModel(file, satModel(c.version, "thing $1 #\n" + c.record))) << c.record;
        // Two records in the text give a count of three, since index 0 is not one of them.
        ASSERT_EQ(file.recordCount(), 3u);
        // The typed attributes all cast to this class, so one check serves the whole table.
        auto* pName = dynamic_cast<ACIS::Attrib_Gen_Name*>(file.recordAt(2));
        ASSERT_TRUE(pName) << c.type;
        // No unknown part means that the full record name was recognised and no leading piece of
        // it had to be kept as text.
        EXPECT_FALSE(pName->unknownPart()) << c.type;
        EXPECT_EQ(recordsWritten(file, 500), head500 + c.written500) << c.type;
        EXPECT_EQ(recordsWritten(file, 700), head700 + c.written700) << c.type;
    }
    ACIS::File file;
    // The position kind is checked by its fields instead of its text. 1.25 and -3 are exact in
    // binary, so plain equality holds.
    ASSERT_TRUE(readModel(file, satModel(600, "thing $1 #\nposition_attrib-name_attrib-gen-attrib $-1 $-1 $-1 $0 "
                                              "lose lose lose lose 1 x 1.25 2 -3 #\n")));
    auto* pPosition = dynamic_cast<ACIS::Attrib_Gen_Position*>(file.recordAt(2));
    ASSERT_TRUE(pPosition);
    EXPECT_EQ(pPosition->value().x, 1.25);
    EXPECT_EQ(pPosition->value().z, -3.0);
    EXPECT_EQ(pPosition->name(), "x");
    // A value reference resolves to the record it names.
    ACIS::File pointing;
    ASSERT_TRUE(readModel(pointing, satModel(600, "thing $1 #\npointer_attrib-name_attrib-gen-attrib $-1 $-1 $-1 $0 "
                                                  "lose lose lose lose 1 p $0 #\n")));
    auto* pPointer = dynamic_cast<ACIS::Attrib_Gen_Pointer*>(pointing.recordAt(2));
    ASSERT_TRUE(pPointer);
    // The text says $0, which is index 1, the "thing" record that also owns the attribute.
    EXPECT_EQ(pPointer->value().get(), pointing.recordAt(1));
}

// Checks how the count in front relates to the triples stored. The count is kept beside the list
// because the compact form states more triples than it holds and must be written back with that
// same number.
TEST(AcisAttributesTest, SolidHistoryTriplesCountedAndCompact)
{
    struct Case
    {
        const char* tail;    // after the owner
        // Zero when the count and the triples agree, as for "2 1 2 3 4 5 6"; otherwise the count
        // as read, as 3 for "3 5 9 0".
        std::int32_t declared;
        std::size_t entries;
        const char* written; // after the owner
    };
    // A negative count such as -4 reads as an empty list and is written back as it stood.
    const Case kCases[] = {
        {"3 5 9 0 #", 3, 1, "3 5 9 0 #"},          // compact: one triple of three declared
        {"2 1 2 3 4 5 6 #", 0, 2, "2 1 2 3 4 5 6 #"},
        {"1 7 8 9 #", 0, 1, "1 7 8 9 #"},
        {"0 #", 0, 0, "0 #"},
        {"-4 #", -4, 0, "-4 #"},
        {"2000000000 1 2 3 #", 2000000000, 1, "2000000000 1 2 3 #"}, // nothing reserved from the count
    };
    for (const Case& c : kCases)
    {
        ACIS::File file;
        // The name is given here with capitals and expected in lower case on writing, so its match
        // ignores case.
        ASSERT_TRUE(readModel(file, satModel(700, "thing $1 -1 #\npersubent-acadSolidHistory-attrib $-1 -1 $-1 $-1 $0 " +
                                                      std::string(c.tail) + "\n")))
            << c.tail;
        auto* p = dynamic_cast<ACIS::Adesksolidhistory_persubent*>(file.recordAt(2));
        ASSERT_TRUE(p) << c.tail;
        EXPECT_EQ(p->declaredCount(), c.declared) << c.tail;
        EXPECT_EQ(p->entries().size(), c.entries) << c.tail;
        EXPECT_EQ(recordsWritten(file, 700),
                  "thing $1 -1 #\r\npersubent-acadsolidhistory-attrib $-1 -1 $-1 $-1 $0 " + std::string(c.written) +
                      "\r\n")
            << c.tail;
    }
    // A count beyond the triples that follow, with more tokens after the first.
    ACIS::File cut;
    // Three triples are declared but five numbers follow: too many for the compact form, which has
    // one triple, and too few for the nine of the full form. The read has to fail.
    EXPECT_FALSE(readModel(cut, satModel(700, "thing $1 -1 #\npersubent-acadsolidhistory-attrib $-1 -1 $-1 $-1 $0 "
                                              "3 1 2 3 4 5 #\n")));
    // Made by the system: one triple, written with the count 1.
    ACIS::File made;
    // The owner starts with $-1, that is, without an attribute, so the reference seen after the
    // write can come from the attachment alone.
    ASSERT_TRUE(readModel(made, satModel(700, "thing $-1 -1 #\n")));
    auto* pHistory = new ACIS::Adesksolidhistory_persubent(&made, 4, 1, 0);
    // Attaching sets both directions: the owner's reference becomes $1 and the attribute's owner
    // becomes $0 in the written text. The new record needs no separate step to be numbered.
    made.recordAt(1)->attachAttribute(pHistory);
    EXPECT_EQ(recordsWritten(made, 700),
              "thing $1 -1 #\r\npersubent-acadsolidhistory-attrib $-1 -1 $-1 $-1 $0 1 4 1 0 #\r\n");
}

// Runs the reader over a model from a real drawing, where the history attributes stand among many
// other records, to show that they are read as their class there too.
TEST(AcisAttributesTest, TheSolidHistoryOfTheSharedDrawingsReadsAsItsClass)
{
    const std::vector<DxfModel> models = satModelsOfDxf(std::string(WZ_TESTDATA) + "/drawings/example_2000.dxf");
    const auto solid = std::find_if(models.begin(), models.end(), [](const DxfModel& m) { return m.handle == "2E1"; });
    // Must stop the test here, because the iterator is dereferenced below.
    ASSERT_NE(solid, models.end());
    ACIS::File file;
    ASSERT_TRUE(readModel(file, solid->sat));
    int histories = 0;
    for (std::size_t i = 0; i < file.recordCount(); ++i)
        if (auto* p = dynamic_cast<ACIS::Adesksolidhistory_persubent*>(file.recordAt(std::int32_t(i))))
        {
            ++histories;
            EXPECT_FALSE(p->unknownPart());
            EXPECT_FALSE(p->entries().empty());
            // Each hangs on a face.
            EXPECT_NE(dynamic_cast<ACIS::Face*>(p->owner().get()), nullptr);
        }
    // The checks in the loop would pass if no such record were found, so the exact number is
    // needed as well.
    EXPECT_EQ(histories, 8);
}
} // namespace acis_attributes_test

namespace acis_application_attributes_test
{
using namespace acistest;
using acis_attributes_test::recordsWritten;

// Gives the tests of this namespace the same short name that the later groups use, with the
// three-line header of satModel behind it.
Bytes model(std::int32_t version, const std::string& records)
{
    return acis_attributes_test::satModel(version, records);
}

// Reads and writes at one version, so any difference between the two texts comes from the
// attribute's own rules and not from a conversion.
TEST(AcisApplicationAttributesTest, EachReadsItsFieldsAndWritesThemBack)
{
    struct Case
    {
        std::int32_t version;
        const char* record;  // after "thing $1 -1 #"
        bool unknownPrefix;  // read as a plain attribute with its name kept
        const char* written; // at the same version
    };
    // Three rows differ from plain round trips. The identifier name with "attrib" doubled is read
    // but written in its single form. "DXID" does not keep its label: "label" comes back as "STEP
    // Id#". The same name in lower case does not match, so it stays a plain attribute and its
    // label survives. The two spline rows cover a count of two, followed by two triples, and a
    // count of zero, followed by none.
    const Case kCases[] = {
        {700, "named_attribute-st-attrib $-1 -1 $-1 $-1 $0 @4 name #", false,
         "named_attribute-st-attrib $-1 -1 $-1 $-1 $0 @4 name #"},
        {700, "id_attribute-st-attrib-attrib $-1 -1 $-1 $-1 $0 42 #", false,
         "id_attribute-st-attrib $-1 -1 $-1 $-1 $0 42 #"},
        {700, "display_attribute-st-attrib $-1 -1 $-1 $-1 $0 1 #", false,
         "display_attribute-st-attrib $-1 -1 $-1 $-1 $0 1 #"},
        {700, "ole_attribute-st-attrib $-1 -1 $-1 $-1 $0 #", false, "ole_attribute-st-attrib $-1 -1 $-1 $-1 $0 #"},
        {700, "pid_name-sg-attrib $-1 -1 $-1 $-1 $0 @3 pid -5 2 3 #", false,
         "pid_name-sg-attrib $-1 -1 $-1 $-1 $0 @3 pid -5 2 3 #"},
        {700, "entityId-bsi-attrib $-1 -1 $-1 $-1 $0 7 8 #", false, "entityId-bsi-attrib $-1 -1 $-1 $-1 $0 7 8 #"},
        {700, "DXID-attrib $-1 -1 $-1 $-1 $0 @5 label @3 x12 #", false,
         "DXID-attrib $-1 -1 $-1 $-1 $0 @8 STEP Id# @3 x12 #"},
        {700, "dxid-attrib $-1 -1 $-1 $-1 $0 @5 label @3 x12 #", true,
         "dxid-attrib $-1 -1 $-1 $-1 $0 @5 label @3 x12 #"},
        {700, "Spline_Data-adesk-attrib $-1 -1 $-1 $-1 $0 2 1 2 3 4 5 6 0 0 1 1 0 0 0.5 #", false,
         "Spline_Data-adesk-attrib $-1 -1 $-1 $-1 $0 2 1 2 3 4 5 6 0 0 1 1 0 0 0.5 #"},
        {700, "Spline_Data-adesk-attrib $-1 -1 $-1 $-1 $0 0 0 0 1 1 0 0 0.5 #", false,
         "Spline_Data-adesk-attrib $-1 -1 $-1 $-1 $0 0 0 0 1 1 0 0 0.5 #"},
    };
    for (const Case& c : kCases)
    {
        ACIS::File file;
        ASSERT_TRUE(readModel(file, model(c.version, "thing $1 -1 #\n" + std::string(c.record) + "\n"))) << c.record;
        const ACIS::ENTITY* p = file.recordAt(2);
        // Holds for the unrecognised name too, which falls back to the plain attribute class
        // instead of failing the read.
        ASSERT_TRUE(dynamic_cast<const ACIS::Attrib*>(p)) << c.record;
        EXPECT_EQ(p->unknownPart() != nullptr, c.unknownPrefix) << c.record;
        EXPECT_EQ(recordsWritten(file, c.version), "thing $1 -1 #\r\n" + std::string(c.written) + "\r\n") << c.record;
    }
}

// The number is limited to 32 bits at 21200 and has 64 at 21500. The test crosses that border both
// ways, with a negative number, where the sign must be extended, and with one too large for 32
// bits.
TEST(AcisApplicationAttributesTest, ThePersistentIdNumberByVersion)
{
    ACIS::File old;
    ASSERT_TRUE(readModel(old, model(21200, "thing $1 -1 #\npid_name-sg-attrib $-1 -1 $-1 $-1 $0 @3 pid -5 2 3 #\n")));
    auto* p = dynamic_cast<ACIS::AttribSG_pid_name*>(old.recordAt(2));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->number(), -5);
    // Written at 21500 to SAB: one 64-bit token of -5.
    const Bytes sab = writeModel(old, ACIS::File::kFormatSab | 21500);
    // One tag byte and eight value bytes, lowest first, hence the length 9. In two's complement
    // the low byte of -5 is 256 - 5 = 251, or fb, and the rest are ff.
    const Bytes minusFive("\x17\xfb\xff\xff\xff\xff\xff\xff\xff", 9);
    EXPECT_NE(sab.find(minusFive), std::string::npos);
    // Read at 21500 beyond 32 bits and written at 21200: the low 32 bits.
    ACIS::File binary;
    ASSERT_TRUE(readModel(binary, sab));
    EXPECT_EQ(dynamic_cast<ACIS::AttribSG_pid_name*>(binary.recordAt(2))->number(), -5);
    ACIS::File wide;
    // 4294967297 is 2 to the power 32 plus 1, so its low 32 bits are 1, the number expected after
    // the write at 21200.
    ASSERT_TRUE(readModel(wide, model(21500, "thing $1 -1 #\npid_name-sg-attrib $-1 -1 $-1 $-1 $0 @3 pid 4294967297 2 3 #\n")));
    EXPECT_NE(recordsWritten(wide, 21200).find("@3 pid 1 2 3 #"), std::string::npos);
}

TEST(AcisApplicationAttributesTest, TheIdAttributeGoesAsTextInSab)
{
    ACIS::File file;
    ASSERT_TRUE(readModel(file, model(21800, "thing $1 -1 #\nid_attribute-st-attrib $-1 -1 $-1 $-1 $0 42 #\n")));
    const Bytes sab = writeModel(file, ACIS::File::kFormatSab | 21800);
    // The tag is followed by a four-byte length, the three characters of "42 " with its space, and
    // the end-of-record tag: 1 + 4 + 3 + 1 = 9. The length is passed because the zero bytes would
    // end a C string early. The literal is split because the hex escape would otherwise take in
    // the digits 4 and 2.
    EXPECT_NE(sab.find(Bytes("\x12\x03\x00\x00\x00" "42 \x11", 9)), std::string::npos);
    ACIS::File back;
    ASSERT_TRUE(readModel(back, sab));
    auto* p = dynamic_cast<ACIS::AttribST_attached_id*>(back.recordAt(2));
    ASSERT_TRUE(p);
    // The text inside the binary record must turn back into the number, not stay a string.
    EXPECT_EQ(p->id(), 42);
}
} // namespace acis_application_attributes_test

namespace acis_system_attributes_test
{
using namespace acistest;
using acis_attributes_test::recordsWritten;

// The face-face blends hold their surface as a plane definition of the
// surface family.
class AcisSystemAttributesTest : public ::testing::Test
{
};

// Differs from satModel below version 200, where the header is the first line alone, without the
// line of strings and the line of tolerances. Reading at 105 or 106 depends on this.
Bytes model(std::int32_t version, const std::string& records)
{
    std::string text = std::to_string(version) + " 0 1 0 \n";
    if (version >= 200)
        text += std::string(version >= 700 ? "@4 test @8 ACIS 7.0 @4 date" : "4 test 8 ACIS 4.0 4 date") +
                " \n1 9.9999999999999995e-007 1e-010 \n";
    return text + records + "End-of-ACIS-data \n";
}

// The records as a write at the version gives them, after the header.
std::string written(ACIS::File& file, std::int32_t version)
{
    const Bytes text = writeModel(file, ACIS::File::kFormatSat | std::uint32_t(version));
    std::size_t at = 0;
    // The number of header lines follows the version written, not the one the model was read at:
    // one line below 200, three from there on.
    for (int line = 0; line < (version >= 200 ? 3 : 1); ++line) at = text.find('\n', at) + 1;
    return text.substr(at, text.find("End-of-") - at);
}

// Reading and writing may use different versions here, so the table covers plain round trips as
// well as a conversion. The expected text holds the attribute alone; the owner's line is put in
// front of it in the loop.
TEST_F(AcisSystemAttributesTest, EachReadsItsFieldsByVersionAndWritesThemBack)
{
    struct Case
    {
        std::int32_t readAt;
        const char* record;    // after "thing $1 #" (before 700) or "thing $1 -1 #"
        // Also selects the expected lines before the attribute, which change at 700 and at 20800.
        std::int32_t writeAt;
        const char* expected;  // the attribute as written
        bool unknownPrefix;
    };
    // The word after the owner decides what follows in the tag rows: "origin_live" takes a
    // reference, "origin_lost" a number. In the vertedge row each of the two references gains a
    // number behind it at 21200. "PLANE" is read in capitals and written in lower case. 0.1 comes
    // back as 0.10000000000000001, the same double with 17 digits. The bare "ffblend" name is not
    // a full match, so its leading piece is kept as unknown.
    const Case kCases[] = {
        {700, "tag-sys-attrib $-1 -1 $-1 $-1 $0 origin_live $0 #", 700,
         "tag-sys-attrib $-1 -1 $-1 $-1 $0 origin_live $0 #", false},
        {700, "tag-sys-attrib $-1 -1 $-1 $-1 $0 origin_lost 12 #", 700,
         "tag-sys-attrib $-1 -1 $-1 $-1 $0 origin_lost 12 #", false},
        {700, "vertedge-sys-attrib $-1 -1 $-1 $-1 $0 2 $0 $0 #", 21200,
         "vertedge-sys-attrib $-1 -1 $-1 $-1 $1 2 $1 2 $1 2 #", false}, // after the "asmheader" record
        {700, "vblend-blend-sys-attrib $-1 -1 $-1 $-1 $0 0.5 slope_continuous bl_v_auto_linear #", 700,
         "vblend-blend-sys-attrib $-1 -1 $-1 $-1 $0 0.5 slope_continuous bl_v_auto_linear #", false},
        {106, "const_round-ffblend-blend-sys-attrib $-1 $-1 $-1 $0 convex $0 $0 1 2 PLANE 0 0 0 0 0 1 1 0 0 0 0 0 0 0 5 #", 106,
         "const_round-ffblend-blend-sys-attrib $-1 $-1 $-1 $0 convex $0 $0 1 2 plane 0 0 0 0 0 1 1 0 0 0 0 0 0 0 5 #", false},
        {700,
         "const_chamfer-ffblend-blend-sys-attrib $-1 -1 $-1 $-1 $0 concave $0 $-1 1 2 0.25 0.5 free set 3 4 cap "
         "plane 0 0 0 1 0 0 0 1 0 forward_v I I I I 7 8 0.1 0.2 #",
         700,
         "const_chamfer-ffblend-blend-sys-attrib $-1 -1 $-1 $-1 $0 concave $0 $-1 1 2 0.25 0.5 free set 3 4 cap "
         "plane 0 0 0 1 0 0 0 1 0 forward_v I I I I 7 8 0.10000000000000001 0.20000000000000001 #",
         false},
        {700, "ffblend-blend-sys-attrib $-1 -1 $-1 $-1 $0 convex #", 700,
         "ffblend-blend-sys-attrib $-1 -1 $-1 $-1 $0 convex #", true},
    };
    for (const Case& c : kCases)
    {
        // The input must have the shape of its version: from 700 a -1 stands after the attribute
        // reference.
        const std::string owner = c.readAt >= 700 ? "thing $1 -1 #\n" : "thing $1 #\n";
        ACIS::File file;
        ASSERT_TRUE(readModel(file, model(c.readAt, owner + c.record + "\n"))) << c.record;
        const ACIS::ENTITY* p = file.recordAt(2);
        ASSERT_TRUE(dynamic_cast<const ACIS::Attrib*>(p)) << c.record;
        EXPECT_EQ(p->unknownPart() != nullptr, c.unknownPrefix) << c.record;
        // From 20800 an "asmheader" record is written first and takes number 0. All others move up
        // by one, so the owner's attribute is $2 instead of $1, and references to the owner become
        // $1.
        const std::string head = c.writeAt >= 20800 ? "asmheader $-1 -1 @12 208.0.4.7009 #\r\nthing $2 -1 #\r\n"
                                 : c.writeAt >= 700 ? "thing $1 -1 #\r\n"
                                                    : "thing $1 #\r\n";
        EXPECT_EQ(written(file, c.writeAt), head + c.expected + "\r\n") << c.record;
    }
}

// A record of version 106 has no setback, cap or similar fields between the two numbers and the
// surface. They take defaults on reading and show up once the model is written at 20800.
TEST_F(AcisSystemAttributesTest, FaceFaceBlendsBeforeTheirNewerFieldsAndWithAnUnknownSurface)
{
    ACIS::File old;
    ASSERT_TRUE(readModel(old, model(106, "thing $1 #\nconst_round-ffblend-blend-sys-attrib $-1 $-1 $-1 $0 convex "
                                          "$0 $0 1 2 plane 0 0 0 0 0 1 1 0 0 0 0 0 0 0 5 #\n")));
    auto* p = dynamic_cast<ACIS::Attrib_FFblend_ConstRound*>(old.recordAt(2));
    ASSERT_TRUE(p);
    // This state is absent from the old record; its default of true appears as "set" in the newer
    // text.
    EXPECT_TRUE(p->firstSetbackState());
    // The radius is the last number of the record, after the plane's own values, so it also proves
    // that the surface took the right number of tokens.
    EXPECT_EQ(p->radius(), 5.0);
    ASSERT_TRUE(p->surface());
    EXPECT_EQ(p->firstEntity().get(), old.recordAt(1));
    // The entity references follow the records when they are renumbered.
    EXPECT_NE(written(old, 20800).find("convex $1 $1 1 2 0 0 set set 0 0 default plane"), std::string::npos)
        << written(old, 20800);
    ACIS::File unknown;
    // With "cylinder" in the place of the plane the whole read fails, rather than leaving the
    // attribute without a surface.
    EXPECT_FALSE(readModel(unknown, model(700, "thing $1 -1 #\nconst_round-ffblend-blend-sys-attrib $-1 -1 $-1 "
                                               "$-1 $0 convex $0 $0 1 2 0 0 set set 0 0 default cylinder 1 #\n")));
}
} // namespace acis_system_attributes_test

namespace acis_healing_attributes_test
{
using namespace acistest;
using acis_system_attributes_test::model;
using acis_system_attributes_test::written;

// Covers the flag as a letter, as a number, missing and unreadable. In the last two cases the read
// succeeds with false, so a model is not refused for it.
TEST(AcisHealingAttributesTest, TheFlagFromVersion500AndItsAbsence)
{
    // The class chain as the writer spells it, used for both input and expected text so that the
    // rows differ in their tails alone.
    const std::string analytic =
        "aggregate_analytic_solver_attribute-aggregate_geombuild_base_attribute-aggregate_body_attribute-attrib_HH-attrib";
    struct Case
    {
        std::int32_t readAt;
        std::string record;
        std::int32_t writeAt;
        std::string expected;
    };
    // The row read at 400 has no flag and still gets F when written at 700. The last row shows
    // that 1 counts as true and is written as T, and that the record name is matched without
    // regard to case, then written in the writer's own spelling.
    const Case kCases[] = {
        {700, analytic + " $-1 -1 $-1 $-1 $0 T #", 700, analytic + " $-1 -1 $-1 $-1 $0 T #"},
        {600, analytic + " $-1 $-1 $-1 $0 #", 600, analytic + " $-1 $-1 $-1 $0 F #"},     // no flag: false
        {600, analytic + " $-1 $-1 $-1 $0 maybe #", 600, analytic + " $-1 $-1 $-1 $0 F #"}, // not a flag
        {400, analytic + " $-1 $-1 $-1 $0 #", 700, analytic + " $-1 -1 $-1 $-1 $0 F #"},
        {700, "ATTRIB_HH_FACE_GEOMBUILD-attrib_entity_geombuild-individual_entity_attribute-attrib_hh-attrib $-1 -1 "
              "$-1 $-1 $0 1 #",
         700,
         "attrib_hh_face_geombuild-attrib_entity_geombuild-individual_entity_attribute-attrib_HH-attrib $-1 -1 $-1 "
         "$-1 $0 T #"},
    };
    for (const Case& c : kCases)
    {
        const std::string owner = c.readAt >= 700 ? "thing $1 -1 #\n" : "thing $1 #\n";
        ACIS::File file;
        ASSERT_TRUE(readModel(file, model(c.readAt, owner + c.record + "\n"))) << c.record;
        const ACIS::ENTITY* p = file.recordAt(2);
        // The names differ in case from row to row, yet each must be recognised in full, with no
        // piece left over.
        EXPECT_FALSE(p->unknownPart()) << c.record;
        const std::string head = c.writeAt >= 700 ? "thing $1 -1 #\r\n" : "thing $1 #\r\n";
        EXPECT_EQ(written(file, c.writeAt), head + c.expected + "\r\n") << c.record;
    }
}

// The name written has one part more than the name read. The output is therefore fed back to the
// reader, which must find the same class under the longer name.
TEST(AcisHealingAttributesTest, TheStitchAttributeReadsBackUnderTheNameItIsWrittenWith)
{
    // Lacks the "aggregate_body_attribute" part that the writer puts in.
    const std::string shortName = "aggregate_stitch_attribute-aggregate_stitch_base_attribute-attrib_hh-attrib";
    ACIS::File file;
    ASSERT_TRUE(readModel(file, model(700, "thing $1 -1 #\n" + shortName + " $-1 -1 $-1 $-1 $0 T #\n")));
    ASSERT_TRUE(dynamic_cast<ACIS::Attrib_HH_AGGR_STITCH*>(file.recordAt(2)));
    const std::string text = written(file, 700);
    const std::string longName =
        "aggregate_stitch_attribute-aggregate_stitch_base_attribute-aggregate_body_attribute-attrib_HH-attrib";
    EXPECT_NE(text.find(longName + " $-1 -1 $-1 $-1 $0 T #"), std::string::npos) << text;
    ACIS::File again;
    // The text from written has lost its header, so it is wrapped anew before it can be read.
    ASSERT_TRUE(readModel(again, model(700, text)));
    auto* p = dynamic_cast<ACIS::Attrib_HH_AGGR_STITCH*>(again.recordAt(2));
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->unknownPart());
    // The flag has to survive both passes; a false here could also mean that the longer name
    // shifted the tokens.
    EXPECT_TRUE(p->flag());
    // The simplify attribute is found with and without the aggregate body part.
    for (const char* name :
         {"aggregate_simgeom_attribute-aggregate_simgeom_base_attribute-attrib_hh-attrib",
          "aggregate_simgeom_attribute-aggregate_simgeom_base_attribute-aggregate_body_attribute-attrib_hh-attrib"})
    {
        ACIS::File simplify;
        // A read alone would not show which class was chosen, so the cast after it decides.
        ASSERT_TRUE(readModel(simplify, model(700, "thing $1 -1 #\n" + std::string(name) + " $-1 -1 $-1 $-1 $0 F #\n")));
        EXPECT_TRUE(dynamic_cast<ACIS::Attrib_HH_AGGR_SIMPLIFY*>(simplify.recordAt(2))) << name;
    }
}
} // namespace acis_healing_attributes_test

namespace acis_faceting_records_test
{
using namespace acistest;
using acis_system_attributes_test::model;
using acis_system_attributes_test::written;

// The middle part of the name is "lwd" at 106 and "eye" at 700. It is chosen at writing: one file
// read with the first spelling is written with either.
TEST(AcisFacetingRecordsTest, FacetingAttributesAreSpeltByVersionAndKeepWhatFollows)
{
    ACIS::File file;
    // The numbers and the reference after the mesh's owner, "7 $0 8.5", must come back in the same
    // order at both versions.
    ASSERT_TRUE(readModel(file, model(106, "thing $1 #\nfmesh-lwd-attrib $-1 $-1 $-1 $0 7 $0 8.5 #\n"
                                           "ref_vt-lwd-attrib $-1 $-1 $-1 $0 $0 $1 #\n")));
    ASSERT_TRUE(dynamic_cast<ACIS::Eye_attached_mesh*>(file.recordAt(2)));
    auto* pRef = dynamic_cast<ACIS::Ref_vt*>(file.recordAt(3));
    ASSERT_TRUE(pRef);
    // Reference $0 in the text is the record at index 1.
    EXPECT_EQ(pRef->firstRef().get(), file.recordAt(1));
    EXPECT_EQ(written(file, 106),
              "thing $1 #\r\nfmesh-lwd-attrib $-1 $-1 $-1 $0 7 $0 8.5 #\r\nref_vt-lwd-attrib $-1 $-1 $-1 $0 $0 $1 #\r\n");
    EXPECT_EQ(written(file, 700), "thing $1 -1 #\r\nfmesh-eye-attrib $-1 -1 $-1 $-1 $0 7 $0 8.5 #\r\n"
                                  "ref_vt-eye-attrib $-1 -1 $-1 $-1 $0 $0 $1 #\r\n");
}

// The old form lists its values by position, the newer one names each. The test converts from the
// first to the second, then reads the second with fields missing and with names that must be
// refused.
TEST(AcisFacetingRecordsTest, RefinementsByKeywordAndInTheOldForm)
{
    ACIS::File old;
    ASSERT_TRUE(readModel(old, model(105, "refinement $-1 1 2 0.5 0.25 0.01 0.3 0.7 4 9 #\n")));
    auto* pOld = dynamic_cast<ACIS::Refinement*>(old.recordAt(1));
    ASSERT_TRUE(pOld);
    EXPECT_EQ(pOld->stol(), 0.01);
    // At the old version all values return to their places, including the closing 4 and 9, which
    // the keyword form does not show.
    EXPECT_EQ(written(old, 105), "refinement $-1 1 2 0.5 0.25 0.01 0.29999999999999999 0.69999999999999996 4 9 #\r\n");
    // By position, 0.5 becomes flatness, 0.25 dsil, 0.01 stol, 0.3 ntol and 0.7 pixarea. Fields
    // the old record lacks are written with their defaults, such as 512 for mgrid. The first
    // keyword is "grid" with a space, hence its length of 5 and the two blanks before the value.
    EXPECT_EQ(written(old, 700),
              "eye_refinement $-1 -1 @5 grid  1 @3 tri 3 @4 surf 0 @3 adj 0 @4 grad 0 @9 postcheck 0 @4 stol "
              "0.01 @4 ntol 0.29999999999999999 @4 dsil 0.25 @8 flatness 0.5 @7 pixarea 0.69999999999999996 @4 hmax "
              "0 @6 gridar 0 @5 mgrid 512 @5 ugrid 0 @5 vgrid 0 @10 end_fields #\r\n");

    ACIS::File keyed;
    // A keyword in capitals and "grid" without its trailing space are both accepted, in an order
    // other than the writer's.
    ASSERT_TRUE(readModel(keyed, model(700, "eye_refinement $-1 -1 @4 STOL 0.01 @4 grid 5 @10 end_fields #\n")));
    auto* pKeyed = dynamic_cast<ACIS::Eye_Refinement*>(keyed.recordAt(1));
    ASSERT_TRUE(pKeyed);
    EXPECT_EQ(pKeyed->stol(), 0.01);
    EXPECT_EQ(pKeyed->grid(), 5);
    // Not named in the record, so it keeps the default.
    EXPECT_EQ(pKeyed->ntol(), 3.05551815032959);
    // Neither a shortened keyword nor an unknown one is skipped: the length of its value would not
    // be known for certain, and the read fails.
    for (const char* bad : {"@2 gr 1 @10 end_fields", "@4 xray 1 @10 end_fields"})
    {
        ACIS::File file;
        EXPECT_FALSE(readModel(file, model(700, std::string("eye_refinement $-1 -1 ") + bad + " #\n"))) << bad;
    }
}

// The first number is the count and as many nodes follow, so 3 takes 4, 5 and 6. A count of zero
// gives an empty list and is written as a single 0.
TEST(AcisFacetingRecordsTest, VertexTemplatesKeepTheirNodes)
{
    ACIS::File file;
    ASSERT_TRUE(readModel(file, model(700, "vertex_template $-1 -1 3 4 5 6 #\nvertex_template $-1 -1 0 #\n")));
    auto* p = dynamic_cast<ACIS::VertexTemplate*>(file.recordAt(1));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->nodes(), (std::vector<std::int32_t>{4, 5, 6}));
    EXPECT_EQ(written(file, 700), "vertex_template $-1 -1 3 4 5 6 #\r\nvertex_template $-1 -1 0 #\r\n");
    // A count far beyond the data fails without reserving for it.
    ACIS::File huge;
    // One node follows a count of two thousand million, so the read must run out of tokens and
    // return false.
    EXPECT_FALSE(readModel(huge, model(700, "vertex_template $-1 -1 2000000000 1 #\n")));
}
} // namespace acis_faceting_records_test

namespace acis_render_records_test
{
using namespace acistest;
using acis_system_attributes_test::model;
using acis_system_attributes_test::written;

// Shader values are reached by position, so the tests depend on the order of the parameters in the
// text. Values are checked after the SAT read, then compared with those of a second file made
// through SAB.
TEST(AcisRenderRecordsTest, ShadersKeepEveryParameter)
{
    // Each parameter is a name, a negative code and its values: -2 is followed by one real number,
    // -4 and -5 by three, -1 by one integer. Counting from zero, the location is at 2 and the
    // shadow quality at 6.
    const std::string distant =
        "@7 distant @9 intensity -2 0.5 @5 color -4 1 0.25 0 @8 location -5 1 2 3 @2 to -5 -1 -2 -3 @7 shadows -6 1 "
        "@17 shadow resolution -1 256 @14 SHADOW QUALITY -1 3 @15 shadow softness -2 0.75";
    // The specular factor is at position 2 and the mirror factor at 3, which the checks on the
    // background use.
    const std::string mirror = "@6 mirror @14 ambient factor -2 0.1 @14 diffuse factor -2 0.2 @15 specular factor -2 "
                               "0.3 @13 mirror factor -2 0.4 @9 roughness -2 0.5";
    ACIS::File file;
    ASSERT_TRUE(readModel(file, model(700, "rh_light-rh_entity $-1 -1 3 " + distant + " #\n" +
                                               "rh_background-rh_entity $-1 -1 4 " + mirror + " #\n")));
    auto* pLight = dynamic_cast<ACIS::RH_Light*>(file.recordAt(1));
    ASSERT_TRUE(pLight);
    const ACIS::Shader* pShader = pLight->shader(0);
    ASSERT_TRUE(pShader);
    // The three parts of a vector lie in d, a single real number in d[0] and an integer in n.
    EXPECT_EQ(pShader->value(2).d[2], 3.0);   // the location's z
    EXPECT_EQ(pShader->value(6).n, 3);        // the shadow quality, named in capitals
    auto* pBackground = dynamic_cast<ACIS::RH_Background*>(file.recordAt(2));
    ASSERT_TRUE(pBackground);
    EXPECT_EQ(pBackground->shader(0)->value(2).d[0], 0.3);
    EXPECT_EQ(pBackground->shader(0)->value(3).d[0], 0.4);
    // Written back and read again, every value stays.
    ACIS::File again;
    ASSERT_TRUE(readModel(again, writeModel(file, ACIS::File::kFormatSab | 21800)));
    // The light is expected at index 1 again, although at this version the written records begin
    // with "asmheader".
    ASSERT_TRUE(dynamic_cast<ACIS::RH_Light*>(again.recordAt(1)));
    // Eight is the number of parameters of the distant light. The same members are compared for
    // each kind, so those a kind does not use have to agree as well.
    for (std::size_t i = 0; i < 8; ++i)
    {
        const ACIS::Shader::Value& a = pShader->value(i);
        const ACIS::Shader::Value& b = dynamic_cast<ACIS::RH_Light*>(again.recordAt(1))->shader(0)->value(i);
        EXPECT_EQ(a.d[0], b.d[0]) << i;
        EXPECT_EQ(a.d[2], b.d[2]) << i;
        EXPECT_EQ(a.n, b.n) << i;
    }
}

TEST(AcisRenderRecordsTest, ChromeGoesByTypeCodesAndKindNamesMatchExactly)
{
    ACIS::File file;
    // The three parameters stand in another order than the writer's. They are placed by their
    // codes: -4 goes to position 0, -5 to 1 and -2 to 2, whatever order they come in.
    ASSERT_TRUE(readModel(file, model(700, "rh_material-rh_entity $-1 -1 1 @6 chrome @3 mix -2 0.5 @6 vector -5 1 2 3 "
                                           "@10 base color -4 0.1 0.2 0.3 @4 none @4 none @4 none #\n")));
    auto* pMaterial = dynamic_cast<ACIS::RH_Material*>(file.recordAt(1));
    ASSERT_TRUE(pMaterial);
    const ACIS::Shader* pChrome = pMaterial->shader(0);
    EXPECT_EQ(pChrome->value(0).d[1], 0.2); // base color
    EXPECT_EQ(pChrome->value(1).d[2], 3.0); // vector
    EXPECT_EQ(pChrome->value(2).d[0], 0.5); // mix
    const std::string chrome = "rh_material-rh_entity $-1 -1 1 @6 chrome @10 base color -4 0.10000000000000001 "
                               "0.20000000000000001 0.29999999999999999 @6 vector -5 1 2 3 @3 mix -2 0.5 @4 none ";
    // Compares just the start of the text, up to the first "none", where the order and the digits
    // of the chrome values show.
    EXPECT_EQ(written(file, 700).substr(0, chrome.size()), chrome);
    ACIS::File wrongCase;
    // The shader's own name is case sensitive, unlike parameter names such as "SHADOW QUALITY"
    // above, and an unmatched one fails the read.
    EXPECT_FALSE(readModel(wrongCase, model(700, "rh_light-rh_entity $-1 -1 1 @6 Chrome @3 mix -2 0.5 #\n")));
    // Four "none" shaders: four names and nothing else.
    ACIS::File plain;
    // A material has four shader places, here all empty. In the chrome record above one place is
    // filled and three are "none".
    ASSERT_TRUE(readModel(plain, model(700, "rh_material-rh_entity $-1 -1 2 @4 none @4 none @4 none @4 none #\n")));
    EXPECT_EQ(written(plain, 700), "rh_material-rh_entity $-1 -1 2 @4 none @4 none @4 none @4 none #\r\n");
}

// The number before the transform is its flag. With 0 the record ends there; with 1 a matrix of
// nine numbers, the offset 4 5 6, the scale 2 and three words follow. Both forms stand in one
// model, so a wrong token count in the first would spoil the second.
TEST(AcisRenderRecordsTest, TheRenderAttributeCarriesATransformOnlyWithItsFlag)
{
    ACIS::File file;
    ASSERT_TRUE(readModel(file, model(21800, "thing $1 -1 #\nrender-rbase-attrib $-1 -1 $-1 $-1 $0 $0 $-1 5 0 #\n"
                                             "render-rbase-attrib $-1 -1 $-1 $-1 $0 $0 $-1 6 1 "
                                             "1 0 0 0 1 0 0 0 1 4 5 6 2 no_rotate reflect no_shear #\n")));
    // Index 3 is the second render attribute, after the owner and the one without a transform.
    auto* pWith = dynamic_cast<ACIS::RBase_attached_render*>(file.recordAt(3));
    ASSERT_TRUE(pWith);
    EXPECT_EQ(pWith->transform().scale, 2.0);
    EXPECT_TRUE(pWith->transform().reflect.value());
    // In SAB the transform is SAT text inside the record.
    const Bytes sab = writeModel(file, ACIS::File::kFormatSab | 21800);
    const std::string text = "1 0 0 0 1 0 0 0 1 4 5 6 2 no_rotate reflect no_shear ";
    // The text must run right up to the end-of-record tag, with its last space included.
    EXPECT_NE(sab.find(text + "\x11"), std::string::npos);
    ACIS::File back;
    ASSERT_TRUE(readModel(back, sab));
    auto* pBack = dynamic_cast<ACIS::RBase_attached_render*>(back.recordAt(3));
    ASSERT_TRUE(pBack);
    // Exact equality is expected, as the numbers in the text are small whole ones.
    EXPECT_TRUE(pBack->transform().matrix == pWith->transform().matrix);
    // The attribute without a transform must stay without one after the pass through SAB. Its
    // references read $1 instead of $0, because "asmheader" now comes first.
    EXPECT_NE(written(back, 21800).find("render-rbase-attrib $-1 -1 $-1 $-1 $1 $1 $-1 5 0 #"), std::string::npos);
}
} // namespace acis_render_records_test
