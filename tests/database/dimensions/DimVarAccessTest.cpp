// Dimension variables by DXF group code: the extended-data form of each kind
// of variable and the conversions back, with the buffers each refuses.

#include <gtest/gtest.h>

#include "database/dimensions/WzDimensionInfo.h"
#include "runtime/values/WzResBuf.h"
#include "tests/support/WzTestSupport.h"

namespace dimvar_test
{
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
    EXPECT_EQ(p->typeCode(), 1040);
    EXPECT_EQ(p->doubleValue(), 1.0);
    p = m_info.dimVarAsXdata(73);  // DIMTIH
    EXPECT_EQ(p->typeCode(), 1070);
    EXPECT_EQ(p->int16Value(), 1);
    p = m_info.dimVarAsXdata(371);  // DIMLWD
    EXPECT_EQ(p->int16Value(), -2);
    p = m_info.dimVarAsXdata(342);  // DIMBLK
    EXPECT_EQ(p->typeCode(), 1005);
    EXPECT_TRUE(p->stringValue() == u"0");
    p = m_info.dimVarAsXdata(176);  // DIMCLRD: by block
    EXPECT_EQ(p->int16Value(), 0);
    p = m_info.dimVarAsXdata(3);  // DIMPOST
    EXPECT_EQ(p->typeCode(), 1000);
    EXPECT_FALSE(m_info.dimVarAsXdata(999));
}

TEST_F(DimVarAccessTest, BuffersBackIntoTheVariables)
{
    m_info.setDimVar(176, WzResBuf::newInt16Buffer(1070, 256).get(), nullptr);
    EXPECT_TRUE(m_info.m_DIMCLRD.isByLayer());
    m_info.setDimVar(176, WzResBuf::newInt16Buffer(1070, 300).get(), nullptr);
    EXPECT_TRUE(m_info.m_DIMCLRD.isByBlock());
    m_info.setDimVar(176, WzResBuf::newInt16Buffer(1070, 1).get(), nullptr);
    m_info.setDimVar(176, WzResBuf::newInt16Buffer(1070, -5).get(), nullptr);
    EXPECT_TRUE(m_info.m_DIMCLRD.isByBlock());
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
    EXPECT_EQ(m_info.m_DIMASZ, 0.18);
    EXPECT_EQ(wztest::thrownCode([&] { m_info.setDimVar(176, WzResBuf::newDoubleBuffer(1040, 1.0).get(), nullptr); }),
              eInvalidResBuf);
    EXPECT_EQ(wztest::thrownCode([&] { m_info.setDimVar(340, WzResBuf::newStringBuffer(1005, u"1F").get(), nullptr); }),
              eNoDatabase);
    EXPECT_EQ(wztest::thrownCode([&] { m_info.setDimVar(5, WzResBuf::newStringBuffer(1000, u".").get(), nullptr); }),
              eNoDatabase);
}
// The take-value family: a taken value releases the buffer; a buffer of the
// wrong kind is released without touching the value; other errors pass
// through and leave the buffer with the caller.
TEST_F(DimVarAccessTest, TakeValueReleasesTheBufferAndKeepsValuesOnRefusal)
{
    WzResBufPtr p = WzResBuf::newInt16Buffer(1070, -3);
    WzResBufPtr held = p;
    std::int32_t lineweight = 0;
    EXPECT_TRUE(takeLineweightValue(p, nullptr, lineweight));
    EXPECT_EQ(lineweight, -3);
    EXPECT_FALSE(p);
    EXPECT_EQ(held->referenceCount(), 1u);

    p = WzResBuf::newInt16Buffer(1070, 264);
    std::uint8_t zin = 0;
    EXPECT_TRUE(takeInt8Value(p, nullptr, zin));
    EXPECT_EQ(zin, 8);

    p = WzResBuf::newInt16Buffer(1070, 2);
    bool flag = false;
    EXPECT_TRUE(takeBoolValue(p, nullptr, flag));
    EXPECT_TRUE(flag);

    p = WzResBuf::newInt16Buffer(1070, 300);
    WzCmColor color;
    EXPECT_TRUE(takeColorValue(p, nullptr, color));
    EXPECT_TRUE(color.isByBlock());

    p = WzResBuf::newStringBuffer(1000, u"mm");
    WzString text;
    EXPECT_TRUE(takeStringValue(p, nullptr, text));
    EXPECT_TRUE(text == u"mm");

    // Refused: released, value unchanged.
    p = WzResBuf::newStringBuffer(1000, u"1.5");
    held = p;
    double real = 7.0;
    EXPECT_FALSE(takeDoubleValue(p, nullptr, real));
    EXPECT_EQ(real, 7.0);
    EXPECT_FALSE(p);
    EXPECT_EQ(held->referenceCount(), 1u);

    // No buffer: nothing taken.
    EXPECT_FALSE(takeDoubleValue(p, nullptr, real));

    // Passed through: the plain 68 of a colour and 122 for a handle without a
    // database; the caller keeps the buffer.
    p = WzResBuf::newDoubleBuffer(1040, 1.0);
    bool resBufError = false;
    try
    {
        takeColorValue(p, nullptr, color);
    }
    catch (const WzError_InvalidResBuf&)
    {
        resBufError = true;
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eInvalidResBuf);
    }
    EXPECT_FALSE(resBufError);
    EXPECT_TRUE(p);
    EXPECT_TRUE(color.isByBlock());

    p = WzResBuf::newStringBuffer(1005, u"1F");
    WzDbObjectId id;
    EXPECT_EQ(wztest::thrownCode([&] { takeObjectIdValue(p, nullptr, id); }), eNoDatabase);
    EXPECT_TRUE(p);
}
} // namespace dimvar_test
