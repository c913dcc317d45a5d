/*
 * Checks the converters that change a system variable's value between the form a caller uses and
 * the form that is stored, the readers that take a string or colour out of a buffer, and the texts
 * of the error for refused values. A converter works in place: it replaces both type code and
 * value of the buffer it is given. Its last argument is the direction, 1 from the caller's form to
 * the stored one and 0 back. A refused value raises an error and leaves the buffer as it was.
 */
#include <gtest/gtest.h>

#include "database/header/WzSysVarErrors.h"
#include "database/header/WzSysVarConverters.h"
#include "runtime/values/WzCmEntityColor.h"
#include "runtime/values/WzResBuf.h"
#include "support/WzTestSupport.h"

namespace sysvar_converters_test
{
class SysVarConverters : public testing::Test
{
protected:
    // Registers the buffer class once for the whole suite, not for each test. The SysVarErrors
    // test at the end makes no buffers and so does without this fixture.
    static void SetUpTestSuite() { WzResBuf::rxInit(); }
    static void TearDownTestSuite() { WzResBuf::rxUninit(); }
};

TEST_F(SysVarConverters, BoolBothWays)
{
    WzResBufPtr rb = WzResBuf::newInt16Buffer(5003, 1);
    convertBoolSysVar(nullptr, rb.get(), 1);
    EXPECT_EQ(rb->typeCode(), 290);
    EXPECT_TRUE(rb->boolValue());

    rb = WzResBuf::newInt16Buffer(5003, 2);
    // Caught by type rather than through thrownCode, because the description is checked as well as
    // the code.
    try
    {
        convertBoolSysVar(nullptr, rb.get(), 1);
        FAIL() << "2 accepted as a bool";
    }
    catch (const WzError_InvalidSysvarValue& e)
    {
        EXPECT_EQ(e.code(), eInvalidInput);
        EXPECT_EQ(wztest::narrow(e.description()), "Requires 0 or 1 only.");
    }
    // The value has to be checked before the buffer is touched, so type and value are still those
    // passed in.
    EXPECT_EQ(rb->typeCode(), 5003);
    EXPECT_EQ(rb->int16Value(), 2);

    rb = WzResBuf::newBuffer(290);
    rb->setBoolValue(false);
    convertBoolSysVar(nullptr, rb.get(), 0);
    EXPECT_EQ(rb->typeCode(), 5003);
    EXPECT_EQ(rb->int16Value(), 0);

    // A string is not a bool's caller form.
    rb = WzResBuf::newStringBuffer(5005, WzString(u"1"));
    EXPECT_EQ(wztest::thrownCode([&] { convertBoolSysVar(nullptr, rb.get(), 1); }), eInvalidResBuf);
    EXPECT_EQ(wztest::thrownCode([&] { convertBoolSysVar(nullptr, nullptr, 1); }), eInvalidResBuf);
}

TEST_F(SysVarConverters, Int8KeepsTheLowByteAndReadsBackUnsigned)
{
    // 0x1FF is 511; only its low byte 0xFF is kept. As a signed int8 that is -1, hence the cast
    // before comparing, and reading it back must give 255, neither -1 nor 511.
    WzResBufPtr rb = WzResBuf::newInt16Buffer(5003, 0x1FF);
    convertInt8SysVar(nullptr, rb.get(), 1);
    EXPECT_EQ(rb->typeCode(), 280);
    EXPECT_EQ(std::uint8_t(rb->int8Value()), 0xFF);
    convertInt8SysVar(nullptr, rb.get(), 0);
    EXPECT_EQ(rb->typeCode(), 5003);
    EXPECT_EQ(rb->int16Value(), 255);
}

TEST_F(SysVarConverters, CodePageNamesAndIndexes)
{
    // Names match in any letter case, and a name that is not known gives index 0 instead of an
    // error.
    struct Case
    {
        const char16_t* name;
        std::int16_t index;
    } cases[] = {
        {u"ansi_1252", 30}, {u"ANSI_1252", 30}, {u"Ansi_1252", 30}, {u"dos437", 11},
        {u"utf_8", 45},     {u"undefined", 43}, {u"no such page", 0}, {u"", 0},
    };
    for (const Case& c : cases)
    {
        WzResBufPtr rb = WzResBuf::newStringBuffer(5005, WzString(c.name));
        convertCodePageSysVar(nullptr, rb.get(), 1);
        EXPECT_EQ(rb->typeCode(), 5003);
        EXPECT_EQ(rb->int16Value(), c.index) << wztest::narrow(WzString(c.name));
    }

    WzResBufPtr rb = WzResBuf::newInt16Buffer(5003, 30);
    convertCodePageSysVar(nullptr, rb.get(), 0);
    EXPECT_EQ(rb->typeCode(), 5005);
    EXPECT_EQ(wztest::narrow(rb->stringValue()), "ANSI_1252");

    // Unlike an unknown name, an index out of range is an error. Index 45 is still a name above,
    // so 46 tests the upper edge; the buffer keeps the bad value.
    for (std::int16_t bad : {std::int16_t(-1), std::int16_t(46), std::int16_t(1000)})
    {
        rb = WzResBuf::newInt16Buffer(5003, bad);
        EXPECT_EQ(wztest::thrownCode([&] { convertCodePageSysVar(nullptr, rb.get(), 0); }), eInvalidInput);
        EXPECT_EQ(rb->int16Value(), bad);
    }
}

TEST_F(SysVarConverters, ResBufValues)
{
    WzResBufPtr rb = WzResBuf::newStringBuffer(1, WzString(u"text"));
    EXPECT_TRUE(resBufStringValue(rb) == u"text");

    // A short is taken as a colour index. 0, 256 and 257 pass unchanged, while 300 and -5 lie
    // outside the range and become 0 rather than raising an error.
    struct Case
    {
        std::int16_t value;
        std::uint16_t index;
    } cases[] = {{256, 256}, {0, 0}, {7, 7}, {257, 257}, {300, 0}, {-5, 0}};
    for (const Case& c : cases)
    {
        const WzCmColor color = resBufColorValue(WzResBuf::newInt16Buffer(5003, c.value));
        EXPECT_EQ(color.entityColor().colorIndex(), c.index) << c.value;
    }

    WzCmColor red;
    WzCmEntityColor entity;
    entity.setColorIndex(1);
    red.setColor(entity.color());
    red.setNames(WzString(u"red"));
    // A buffer of the colour type carries a whole colour, not just an index, and must give back
    // one equal to what was put in.
    rb = WzResBuf::newBuffer(WzResBuf::kRtColor);
    rb->setColorValue(red);
    EXPECT_TRUE(resBufColorValue(rb) == red);

    // A real is no source for a colour, and a null buffer is refused with the same code.
    EXPECT_EQ(wztest::thrownCode([] { resBufColorValue(WzResBuf::newDoubleBuffer(40, 1.0)); }), eInvalidResBuf);
    EXPECT_EQ(wztest::thrownCode([] { resBufColorValue(WzResBufPtr()); }), eInvalidResBuf);
}

// The constructor arguments choose the text: two integers or two reals give a range without the
// variable's name, and the name alone gives the general sentence. The real 2.0 is printed as 2.
TEST(SysVarErrors, TextsTellTheRange)
{
    EXPECT_EQ(wztest::narrow(WzError_InvalidSysvarValue(WzString(u"X"), 0, 10).description()),
              "Requires an integer between 0 and 10.");
    EXPECT_EQ(wztest::narrow(WzError_InvalidSysvarValue(WzString(u"X"), 0.5, 2.0).description()),
              "Requires a real between 0.5 and 2.");
    EXPECT_EQ(wztest::narrow(WzError_InvalidSysvarValue(WzString(u"LTSCALE")).description()),
              "Cannot set LTSCALE to that value.");
    EXPECT_EQ(WzError_InvalidSysvarValue(WzString(u"X")).code(), eInvalidInput);
}
} // namespace sysvar_converters_test
