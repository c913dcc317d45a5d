// Dimension variables by DXF group code: the extended-data form of each kind
// of variable and the conversions back, with the buffers each refuses.

#include <gtest/gtest.h>

#include "database/dimensions/WzDimensionInfo.h"
#include "runtime/WzResBuf.h"
#include "tests/support/WzTestSupport.h"

namespace dimvar_test
{
// Reads dimension variables out as result buffers in extended-data form and feeds buffers back,
// checking what is stored and what is refused. A group code selects the variable in both
// directions. Each test gets a new m_info, so values read before any call to setDimVar are its
// defaults.
class DimVarAccessTest : public ::testing::Test
{
protected:
    void SetUp() override { WzResBuf::rxInit(); }
    void TearDown() override { WzResBuf::rxUninit(); }
    WzDimensionInfo m_info;
};

TEST_F(DimVarAccessTest, ExtendedDataFormOfEachKind)
{
    WzResBufPtr p = m_info.dimVarAsXdata(40);  // DIMSCALE
    ASSERT_TRUE(p);
    // Extended data uses 1040 for reals, 1070 for 16-bit integers, 1005 for handles and 1000 for
    // strings.
    EXPECT_EQ(p->typeCode(), 1040);
    EXPECT_EQ(p->doubleValue(), 1.0);
    p = m_info.dimVarAsXdata(73);  // DIMTIH
    EXPECT_EQ(p->typeCode(), 1070);
    EXPECT_EQ(p->int16Value(), 1);
    p = m_info.dimVarAsXdata(371);  // DIMLWD
    // -2 is the lineweight "by block".
    EXPECT_EQ(p->int16Value(), -2);
    p = m_info.dimVarAsXdata(342);  // DIMBLK
    EXPECT_EQ(p->typeCode(), 1005);
    // No block is set, and a null reference is written as handle 0.
    EXPECT_TRUE(p->stringValue() == u"0");
    p = m_info.dimVarAsXdata(176);  // DIMCLRD: by block
    EXPECT_EQ(p->int16Value(), 0);
    p = m_info.dimVarAsXdata(3);  // DIMPOST
    EXPECT_EQ(p->typeCode(), 1000);
    // An unknown code gives a null pointer, not an exception.
    EXPECT_FALSE(m_info.dimVarAsXdata(999));
}

TEST_F(DimVarAccessTest, BuffersBackIntoTheVariables)
{
    m_info.setDimVar(176, WzResBuf::newInt16Buffer(1070, 256).get(), nullptr);
    EXPECT_TRUE(m_info.m_DIMCLRD.isByLayer());
    // Colour indexes end at 256 (by layer), so 300 falls back to by block.
    m_info.setDimVar(176, WzResBuf::newInt16Buffer(1070, 300).get(), nullptr);
    EXPECT_TRUE(m_info.m_DIMCLRD.isByBlock());
    // Index 1 goes in first; otherwise by block would be left from 300 and the result for -5 would
    // prove nothing.
    m_info.setDimVar(176, WzResBuf::newInt16Buffer(1070, 1).get(), nullptr);
    m_info.setDimVar(176, WzResBuf::newInt16Buffer(1070, -5).get(), nullptr);
    EXPECT_TRUE(m_info.m_DIMCLRD.isByBlock());
    // Only the low byte is kept: 264 - 256 = 8.
    m_info.setDimVar(78, WzResBuf::newInt16Buffer(1070, 264).get(), nullptr);
    EXPECT_EQ(m_info.m_DIMZIN, 8);
    m_info.setDimVar(372, WzResBuf::newInt16Buffer(1070, -3).get(), nullptr);
    EXPECT_EQ(m_info.m_DIMLWE, -3);
    m_info.setDimVar(40, WzResBuf::newDoubleBuffer(1040, 2.5).get(), nullptr);
    EXPECT_EQ(m_info.m_DIMSCALE, 2.5);
    m_info.setDimVar(4, WzResBuf::newStringBuffer(1000, u"[]").get(), nullptr);
    EXPECT_TRUE(m_info.m_DIMAPOST == u"[]");
    // Unknown codes change nothing and are no error.
    m_info.setDimVar(999, WzResBuf::newInt16Buffer(1070, 1).get(), nullptr);
}

TEST_F(DimVarAccessTest, WrongBuffersAreRefused)
{
    EXPECT_EQ(wztest::thrownCode([&] { m_info.setDimVar(41, nullptr, nullptr); }), eInvalidResBuf);
    EXPECT_EQ(wztest::thrownCode([&] { m_info.setDimVar(41, WzResBuf::newInt16Buffer(1070, 3).get(), nullptr); }),
              eInvalidResBuf);
    // Both refused calls left the default untouched.
    EXPECT_EQ(m_info.m_DIMASZ, 0.18);
    EXPECT_EQ(wztest::thrownCode([&] { m_info.setDimVar(176, WzResBuf::newDoubleBuffer(1040, 1.0).get(), nullptr); }),
              eInvalidResBuf);
    // With a null last argument, a handle or a name cannot be resolved to an object.
    EXPECT_EQ(wztest::thrownCode([&] { m_info.setDimVar(340, WzResBuf::newStringBuffer(1005, u"1F").get(), nullptr); }),
              eNoDatabase);
    EXPECT_EQ(wztest::thrownCode([&] { m_info.setDimVar(5, WzResBuf::newStringBuffer(1000, u".").get(), nullptr); }),
              eNoDatabase);
}
} // namespace dimvar_test
