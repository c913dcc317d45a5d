// The flag and enumeration vocabulary of ACIS records: keywords in any
// letter case and "1"/"0", SAB tags, names and numbers of enumerations, the
// aliases written by their first spelling and the entries behind the counted
// ones.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "modeler/acis/ABException.h"
#include "modeler/acis/records/AUXLogical.h"
#include "modeler/acis/records/AcisEnum.h"

namespace acis_logical_enum_test
{
using namespace ACIS;

TEST(AcisLogicalEnumTest, FlagsReadTheirKeywordsInAnyCaseAndOneOrZero)
{
    struct Case
    {
        // A factory instead of an object lets rows of different flag classes share one table and
        // gives each row a fresh flag.
        std::function<std::unique_ptr<AUXLogical>()> make;
        const char* text;
        bool accepted;
        bool value;
    };
    const auto reverse = [] { return std::make_unique<AUXLogicalReverse>(); };
    const auto vdir = [] { return std::make_unique<AUXLogicalVDir>(); };
    const auto hasRail = [] { return std::make_unique<AUXLogicalHasRail>(); };
    const auto interval = [] { return std::make_unique<AUXLogicalFiniteInterval>(); };
    // Which word means true depends on the class: no_rail and F are the true ones. Words must
    // match whole, so reverse is refused by the first class, while the V direction takes it as
    // well as reverse_v but refuses reversed.
    const Case kCases[] = {
        {reverse, "reversed", true, true},  {reverse, "REVERSED", true, true}, {reverse, "ReVeRsEd", true, true},
        {reverse, "1", true, true},         {reverse, "forward", true, false}, {reverse, "0", true, false},
        {reverse, "yes", false, false},     {reverse, "reverse", false, false}, {reverse, "", false, false},
        {vdir, "reverse_v", true, true},    {vdir, "forward_v", true, false},  {vdir, "reverse", true, true},
        {vdir, "forward", true, false},     {vdir, "1", true, true},           {vdir, "0", true, false},
        {vdir, "reversed", false, false},   {hasRail, "no_rail", true, true},  {hasRail, "has_rail", true, false},
        {interval, "F", true, true},        {interval, "i", true, false},      {interval, "T", false, false},
    };
    for (const Case& c : kCases)
    {
        std::unique_ptr<AUXLogical> flag = c.make();
        // The flag starts at the opposite of the row's value, so an accepted word has to change
        // it. Refused rows list false and therefore start at true, which must still be there
        // afterwards.
        flag->setValue(!c.value);
        EXPECT_EQ(flag->setFromKeyword(c.text), c.accepted) << c.text;
        // A refused word leaves the value.
        EXPECT_EQ(flag->value(), c.accepted ? c.value : !c.value) << c.text;
    }
}

TEST(AcisLogicalEnumTest, TheKeywordForTrueIsSabTagTen)
{
    // The true value of this flag is the negative word, no_z, so the value must not be read as
    // having a z.
    AUXLogicalHasZ noZ(true);
    EXPECT_STREQ(noZ.keyword(), "no_z");
    EXPECT_EQ(noZ.tag(), 10);
    AUXLogicalSided sided(true);
    EXPECT_STREQ(sided.keyword(), "double");
    EXPECT_EQ(sided.tag(), 10);
    sided.setFromTag(11);
    EXPECT_STREQ(sided.keyword(), "single");
    // The flag is already false after tag 11, and tag 12 must not turn it true.
    sided.setFromTag(12);
    EXPECT_FALSE(sided.value());
    // EXPECT_STREQ compares letter case, so these two lines fix the exact spelling written,
    // although reading ignores case.
    EXPECT_STREQ(AUXLogical(true).keyword(), "True");
    EXPECT_STREQ(AUXLogicalSkin2p1Surface(false).keyword(), "FALSE");
}

// The code of setFromName, 0 when accepted.
int nameCode(Enum::Base& e, const char* text)
{
    // Only an ABException becomes a code. Any other exception leaves the function and fails the
    // test.
    try
    {
        e.setFromName(text);
    }
    catch (const ABException& x)
    {
        return x.code();
    }
    return 0;
}

TEST(AcisLogicalEnumTest, EnumerationsReadNamesAndNumbersThatPrintBack)
{
    struct Case
    {
        std::function<std::unique_ptr<Enum::Base>()> make;
        const char* text;
        // Zero means accepted. In refused rows the value and the written name are placeholders
        // that are not compared.
        int code;
        std::int32_t value;
        const char* written;
    };
    const auto form = [] { return std::make_unique<Enum::Bs_Form>(); };
    const auto cross = [] { return std::make_unique<Enum::Cross_Section_Form>(); };
    const auto radius = [] { return std::make_unique<Enum::RadiusCount>(); };
    const auto vblend = [] { return std::make_unique<Enum::Vblend_Auto>(); };
    // Numbers must be in plain form, so 2 is read but 02 and +2 are refused. A name can reach
    // values that its number cannot: no_radius gives -1 and bl_v_auto_linear gives 1, yet the
    // texts -1 and 1 are refused there. Aliases share a value and print as its first spelling, so
    // rot_ellipse reads as 2 and comes back as rotated_ellipse.
    const Case kCases[] = {
        {form, "periodic", 0, 2, "periodic"},
        {form, "PERIODIC", 0, 2, "periodic"},
        {form, "2", 0, 2, "periodic"},
        {form, "3", 0, 3, "unknown"},
        {form, "4", 2, 0, nullptr},
        {form, "02", 2, 0, nullptr},
        {form, "+2", 2, 0, nullptr},
        {form, "-1", 2, 0, nullptr},
        {form, "spiral", 2, 0, nullptr},
        {cross, "rot_ellipse", 0, 2, "rotated_ellipse"},
        {cross, "rnd_chamfer", 0, 3, "rounded_chamfer"},
        {cross, "6", 0, 6, "6"},          // a number with no name
        {cross, "chamfer", 0, 5, "chamfer"}, // the entry behind the counted ones
        {cross, "7", 2, 0, nullptr},
        {radius, "no_radius", 0, -1, "no_radius"},
        {radius, "one_radius", 0, 0, "single_radius"},
        {radius, "-1", 2, 0, nullptr},    // negative values only by name
        {vblend, "bl_v_auto_linear", 0, 1, "bl_v_auto_linear"},
        {vblend, "1", 2, 0, nullptr},
    };
    for (const Case& c : kCases)
    {
        std::unique_ptr<Enum::Base> e = c.make();
        EXPECT_EQ(nameCode(*e, c.text), c.code) << c.text;
        // Refused rows have a null written name, which must not reach the string comparison below.
        if (c.code) continue;
        EXPECT_EQ(e->value(), c.value) << c.text;
        EXPECT_EQ(e->nameOf(), c.written) << c.text;
    }
    // Below the smallest entry the first name; above every entry the number.
    Enum::Bs_Sing sing;
    // setValue takes numbers outside the table without complaint; it is nameOf that decides how
    // they print.
    sing.setValue(-5);
    EXPECT_EQ(sing.nameOf(), "none");
    sing.setValue(1000);
    EXPECT_EQ(sing.nameOf(), "1000");
    // Split_Action shares Copy_Action's table.
    Enum::Split_Action split;
    split.setFromName("custom");
    EXPECT_EQ(split.value(), 3);
}

TEST(AcisLogicalEnumTest, TheUnknownEnumerationKeepsTwentyCharactersAndTheValue)
{
    Enum::Unknown e;
    // With no name read yet, the name is made from the number.
    e.setValue(-42);
    EXPECT_EQ(e.nameOf(), "-42");
    // The value comes from the leading digits and stops at the underscore, giving 17. The text has
    // 30 characters, of which the name keeps the first 20, cutting inside the word name.
    e.setFromName("17_and_a_very_long_name_indeed");
    EXPECT_EQ(e.value(), 17);
    EXPECT_EQ(e.nameOf(), "17_and_a_very_long_n");
    // The largest 32-bit signed value is 2,147,483,647. A number beyond it is refused with the
    // same code as an unknown name in the enumerations above, not wrapped or clamped.
    EXPECT_EQ(nameCode(e, "99999999999"), 2); // beyond 32 bits
}
} // namespace acis_logical_enum_test
