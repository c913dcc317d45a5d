// Attributes: the generic attributes with their actions and values, below
// and above the version that adds the copy action, and the solid history
// attributes with their triples, in the compact form and counted.

#include <gtest/gtest.h>

#include "modeler/acis/AcisTestSupport.h"
#include "modeler/acis/attributes/Adesksolidhistory.h"
#include "modeler/acis/attributes/Attrib_Generic.h"
#include "modeler/acis/records/UnknownPart.h"

#include <algorithm>

namespace acis_attributes_test
{
using namespace acistest;

Bytes satModel(std::int32_t version, const std::string& records)
{
    std::string text = std::to_string(version) + " 0 1 0 \n";
    text += version >= 700 ? "@4 test @8 ACIS 7.0 @4 date \n" : "4 test 8 ACIS 5.0 4 date \n";
    return text + "1 9.9999999999999995e-007 1e-010 \n" + records + "End-of-ACIS-data \n";
}

// The records after the header as a write at the version gives them.
std::string recordsWritten(ACIS::File& file, std::int32_t version)
{
    const Bytes text = writeModel(file, ACIS::File::kFormatSat | std::uint32_t(version));
    std::size_t at = 0;
    for (int line = 0; line < 3; ++line) at = text.find('\n', at) + 1;
    return text.substr(at, text.find("End-of-") - at);
}

TEST(AcisAttributesTest, GenericAttributesGainTheCopyActionFrom600)
{
    struct Case
    {
        std::int32_t version;
        std::string record;      // after the owner
        const char* type;        // the class read
        std::string written500;  // the record written back at 500
        std::string written700;
    };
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
    for (const Case& c : kCases)
    {
        ACIS::File file;
        ASSERT_TRUE(readModel(file, satModel(c.version, "thing $1 #\n" + c.record))) << c.record;
        ASSERT_EQ(file.recordCount(), 3u);
        auto* pName = dynamic_cast<ACIS::Attrib_Gen_Name*>(file.recordAt(2));
        ASSERT_TRUE(pName) << c.type;
        EXPECT_FALSE(pName->unknownPart()) << c.type;
        EXPECT_EQ(recordsWritten(file, 500), head500 + c.written500) << c.type;
        EXPECT_EQ(recordsWritten(file, 700), head700 + c.written700) << c.type;
    }
    ACIS::File file;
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
    EXPECT_EQ(pPointer->value().get(), pointing.recordAt(1));
}

TEST(AcisAttributesTest, SolidHistoryTriplesCountedAndCompact)
{
    struct Case
    {
        const char* tail;    // after the owner
        std::int32_t declared;
        std::size_t entries;
        const char* written; // after the owner
    };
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
    EXPECT_FALSE(readModel(cut, satModel(700, "thing $1 -1 #\npersubent-acadsolidhistory-attrib $-1 -1 $-1 $-1 $0 "
                                              "3 1 2 3 4 5 #\n")));
    // Made by the system: one triple, written with the count 1.
    ACIS::File made;
    ASSERT_TRUE(readModel(made, satModel(700, "thing $-1 -1 #\n")));
    auto* pHistory = new ACIS::Adesksolidhistory_persubent(&made, 4, 1, 0);
    made.recordAt(1)->attachAttribute(pHistory);
    EXPECT_EQ(recordsWritten(made, 700),
              "thing $1 -1 #\r\npersubent-acadsolidhistory-attrib $-1 -1 $-1 $-1 $0 1 4 1 0 #\r\n");
}

TEST(AcisAttributesTest, TheSolidHistoryOfTheSharedDrawingsReadsAsItsClass)
{
    const std::vector<DxfModel> models = satModelsOfDxf(std::string(WZ_TESTDATA) + "/drawings/example_2000.dxf");
    const auto solid = std::find_if(models.begin(), models.end(), [](const DxfModel& m) { return m.handle == "2E1"; });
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
            EXPECT_EQ(p->owner().get()->unknownPart()->name(), "face");
        }
    EXPECT_EQ(histories, 8);
}
} // namespace acis_attributes_test
