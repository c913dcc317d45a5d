#include "runtime/values/WzCmColor.h"
#include "runtime/values/WzResBuf.h"

#include <gtest/gtest.h>

#include <cstring>

#include <utility>
#include <vector>
#include "support/WzTestSupport.h"

namespace resbuf_test {
using wztest::thrownCode;

class WzResBufTest : public ::testing::Test
{
protected:
    void SetUp() override { WzResBuf::rxInit(); }
    void TearDown() override { WzResBuf::rxUninit(); }
};

TEST(WzResBufCodes, ValueKindByGroupCode)
{
    struct Case { int code; int kind; };
    const Case cases[] = {
        {-6, 0}, {-4, 2}, {-3, 0}, {-2, 15}, {-1, 14}, {0, 2}, {5, 12}, {6, 1}, {8, 1}, {9, 2},
        {10, 9}, {19, 9}, {20, 7}, {40, 7}, {50, 8}, {62, 5}, {80, 0}, {90, 6}, {100, 2},
        {105, 12}, {160, 18}, {210, 9}, {220, 7}, {221, 9}, {230, 7}, {280, 4}, {290, 3},
        {300, 2}, {310, 10}, {320, 13}, {330, 14}, {340, 15}, {350, 16}, {360, 17}, {370, 5},
        {390, 13}, {420, 6}, {470, 2}, {479, 2}, {480, 0}, {998, 0}, {999, 2}, {1003, 11},
        {1004, 10}, {1005, 12}, {1010, 9}, {1040, 7}, {1070, 5}, {1071, 6}, {1072, 0},
        {5000, 0}, {5001, 7}, {5005, 2}, {5006, 15}, {5010, 6}, {5020, 2}, {5021, 0}, {-7, 0},
        // the edges of the three tables and what lies between them
        {-6, 0}, {1006, 0}, {1009, 0}, {1013, 9}, {1014, 0}, {1042, 7}, {1043, 0}, {1069, 0},
        {231, 9}, {233, 9}, {234, 0}, {4999, 0}, {32767, 0}, {-32768, 0}, {5004, 8}, {5009, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dxfValueTypeOfGroupCode(c.code), c.kind) << c.code;
}

TEST(WzResBufCodes, HandleText)
{
    EXPECT_TRUE(handleToHexText(0x2F) == u"2F");
    EXPECT_TRUE(handleToHexText(0) == u"0");
    EXPECT_TRUE(handleToHexText(0xFFFFFFFFFFFFFFFFull) == u"FFFFFFFFFFFFFFFF");
    struct Case { const char16_t* text; std::uint64_t handle; };
    const Case cases[] = {
        {u"2F", 0x2F}, {u" \t2f", 0x2F}, {u"2FG", 0}, {u"", 0}, {u"2F ", 0},
        {u"FFFFFFFFFFFFFFFF", 0xFFFFFFFFFFFFFFFFull}, {u"00000000000000000001", 1},
        {u"10000000000000000", 0},  // 17 significant digits are refused
    };
    for (const Case& c : cases)
        EXPECT_EQ(hexTextToHandle(WzString(c.text)), c.handle);
}

TEST_F(WzResBufTest, NewBufferAndCodeChanges)
{
    WzResBufPtr rb = WzResBuf::newBuffer(5000);
    EXPECT_EQ(rb->typeCode(), 5000);
    EXPECT_EQ(rb->referenceCount(), 1u);
    rb->setTypeCode(1);
    EXPECT_TRUE(rb->stringValue().isEmpty());

    // Same storage keeps the point; another storage discards it.
    rb->setTypeCode(10);
    rb->setPoint3dValue(1.0, 2.0, 3.0);
    rb->setTypeCode(11);
    double x, y, z;
    rb->point3dValue(x, y, z);
    EXPECT_EQ(z, 3.0);
    rb->setPoint2dValue(5.0, 6.0);
    rb->point3dValue(x, y, z);
    EXPECT_EQ(x, 5.0);
    EXPECT_EQ(z, 3.0);
    rb->setTypeCode(40);
    EXPECT_EQ(rb->doubleValue(), 0.0);
}

TEST_F(WzResBufTest, TypedAccessByKind)
{
    WzResBufPtr rb = WzResBuf::newInt16Buffer(70, 256);
    EXPECT_TRUE(rb->boolValue());
    EXPECT_EQ(rb->int8Value(), 0);
    rb->setInt16Value(-1);
    EXPECT_EQ(rb->int32Value(), -1);
    EXPECT_EQ(rb->int64Value(), -1);

    WzResBufPtr i32 = WzResBuf::newInt32Buffer(90, 65537);
    EXPECT_EQ(i32->int16Value(), 1);
    EXPECT_EQ(i32->int32Value(), 65537);

    // Every wrong-kind read and write throws 68 and leaves the value alone.
    EXPECT_EQ(thrownCode([&] { i32->setInt16Value(1); }), 68);
    EXPECT_EQ(thrownCode([&] { i32->doubleValue(); }), 68);
    EXPECT_EQ(thrownCode([&] { i32->stringValue(); }), 68);
    EXPECT_EQ(thrownCode([&] { i32->boolValue(); }), 68);
    EXPECT_EQ(thrownCode([&] { i32->setStringValue(WzString(u"x")); }), 68);
    EXPECT_EQ(thrownCode([&] { i32->colorValue(); }), 68);
    EXPECT_EQ(thrownCode([&] { i32->objectValue(); }), 68);
    EXPECT_EQ(thrownCode([&] { i32->entityName(); }), 68);
    EXPECT_EQ(i32->int32Value(), 65537);
    // Points and binary chunks answer 67 on reading.
    EXPECT_EQ(thrownCode([&] { double a, b, c; i32->point3dValue(a, b, c); }), 67);
    EXPECT_EQ(thrownCode([&] { i32->binaryChunkValue(); }), 67);

    WzResBufPtr i8 = WzResBuf::newBuffer(280);
    i8->setInt8Value(-2);
    EXPECT_EQ(i8->int8Value(), -2);
    EXPECT_EQ(i8->int16Value(), -2);
    EXPECT_EQ(i8->int64Value(), -2);

    WzResBufPtr i64 = WzResBuf::newBuffer(160);
    i64->setInt64Value(-5000000000ll);
    EXPECT_EQ(i64->int64Value(), -5000000000ll);

    WzResBufPtr b = WzResBuf::newBuffer(290);
    b->setBoolValue(true);
    EXPECT_TRUE(b->boolValue());
}

TEST_F(WzResBufTest, Handles)
{
    WzResBufPtr text = WzResBuf::newBuffer(1005);
    text->setHandleValue(0x2F);
    EXPECT_TRUE(text->stringValue() == u"2F");
    EXPECT_EQ(text->handleValue(), 0x2Fu);
    text->setStringValue(WzString(u"2FG"));
    EXPECT_EQ(text->handleValue(), 0u);
    text->setHandleValue(0);
    EXPECT_TRUE(text->stringValue() == u"0");

    WzResBufPtr ref = WzResBuf::newBuffer(330);
    ref->setHandleValue(0x1A2);
    EXPECT_EQ(ref->handleValue(), 0x1A2u);

    // A plain string reads as handle text but cannot be written as a handle.
    WzResBufPtr str = WzResBuf::newTextBuffer(1, u"ff");
    EXPECT_EQ(str->handleValue(), 0xFFu);
    EXPECT_EQ(thrownCode([&] { str->setHandleValue(1); }), 68);
}

TEST_F(WzResBufTest, ObjectsColoursAndBinaryChunks)
{
    WzResBufPtr obj = WzResBuf::newBuffer(WzResBuf::kRtObject);
    WzResBufPtr held = WzResBuf::newBuffer(1);
    obj->setObjectValue(held);
    EXPECT_EQ(held->referenceCount(), 2u);
    obj->setObjectValue(held);
    EXPECT_EQ(held->referenceCount(), 2u);
    obj->setTypeCode(40);  // another storage releases the object
    EXPECT_EQ(held->referenceCount(), 1u);

    WzResBufPtr color = WzResBuf::newBuffer(WzResBuf::kRtColor);
    EXPECT_EQ(color->colorValue().color(), 0xC0000000u);
    WzCmColor red;
    red.setColor(0xC3000001u);
    red.setNames(WzString(u"Red"), WzString(u"Book"));
    color->setColorValue(red);
    WzResBufPtr copy = WzResBuf::newBuffer(1);
    copy->copyContentsFrom(color);
    EXPECT_TRUE(copy->colorValue() == red);

    WzArray<std::uint8_t> bytes;
    bytes.append(1);
    bytes.append(2);
    WzResBufPtr bin = WzResBuf::newBuffer(310);
    bin->setBinaryChunkValue(bytes);
    EXPECT_EQ(bin->binaryChunkValue().asArrayPtr(), std::as_const(bytes).asArrayPtr());

    WzResBufPtr id = WzResBuf::newBuffer(-1);
    EXPECT_EQ(id->entityName(), nullptr);
    auto* stub = reinterpret_cast<WzDbStub*>(0x1000);
    id->setEntityName(stub);
    WzResBufPtr idCopy = WzResBuf::newBuffer(5006);
    idCopy->copyContentsFrom(id);
    EXPECT_EQ(idCopy->typeCode(), -1);
    EXPECT_EQ(idCopy->entityName(), stub);
}

TEST_F(WzResBufTest, CopyByKind)
{
    WzResBufPtr src = WzResBuf::newPointBuffer(10, 1, 2, 3);
    WzResBufPtr dst = WzResBuf::newTextBuffer(1, u"old");
    dst->setNextBuffer(WzResBuf::newBuffer(5000));
    dst->copyContentsFrom(src);
    double x, y, z;
    dst->point3dValue(x, y, z);
    EXPECT_EQ(y, 2.0);
    EXPECT_TRUE(dst->next());  // the link is not copied

    WzResBufPtr noValue = WzResBuf::newBuffer(80);
    EXPECT_EQ(thrownCode([&] { dst->copyContentsFrom(noValue); }), 67);
    EXPECT_EQ(thrownCode([&] { dst->copyContentsFrom(WzRxObject::desc()); }), 63);
}

TEST_F(WzResBufTest, ChainsAndTheirDestruction)
{
    EXPECT_EQ(thrownCode([] { WzResBuf::lastInChain(nullptr); }), 20);

    WzResBufPtr a = WzResBuf::newBuffer(1), b = WzResBuf::newBuffer(2), c = WzResBuf::newBuffer(3);
    a->setNextBuffer(b);
    WzResBufPtr x = WzResBuf::newBuffer(70), y = WzResBuf::newBuffer(71);
    x->setNextBuffer(y);
    a->insertChain(x);  // a x y b
    EXPECT_EQ(a->next().get(), x.get());
    EXPECT_EQ(y->next().get(), b.get());
    EXPECT_EQ(WzResBuf::lastInChain(a).get(), b.get());

    // A long chain is freed without deep recursion.
    WzResBufPtr head = WzResBuf::newBuffer(1);
    WzResBuf* tail = head.get();
    WzResBufPtr middle;
    for (int i = 0; i < 100000; ++i)
    {
        tail->setNextBuffer(WzResBuf::newBuffer(70));
        tail = tail->next().get();
        if (i == 50000)
            middle = tail;
    }
    head = nullptr;
    // The part also held elsewhere stays intact.
    ASSERT_TRUE(middle);
    int count = 0;
    for (WzResBufPtr p = middle; p; p = p->next())
        ++count;
    EXPECT_EQ(count, 100000 - 50000);
    EXPECT_EQ(middle->referenceCount(), 1u);
}

TEST_F(WzResBufTest, CodeChangesKeepBytesOnlyWithinAStorage)
{
    // 70 (int16) to 40 (double): the same plain storage keeps its bytes.
    WzResBufPtr rb = WzResBuf::newInt16Buffer(70, 0x1234);
    rb->setTypeCode(40);
    double d = rb->doubleValue();
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof(bits));
    EXPECT_EQ(bits, 0x1234u);
    // 1 (text) to 10 (point): a zero point, the text gone.
    rb = WzResBuf::newTextBuffer(1, u"abc");
    rb->setTypeCode(10);
    double x = 1, y = 1, z = 1;
    rb->point3dValue(x, y, z);
    EXPECT_EQ(x + y + z, 0.0);
    // 10 to 20 (double): nothing of the point stays.
    rb->setPoint3dValue(4, 5, 6);
    rb->setTypeCode(20);
    EXPECT_EQ(rb->doubleValue(), 0.0);

    WzResBufPtr text = WzResBuf::newBuffer(1005);
    text->setObjectIdValue(0x2A);
    EXPECT_TRUE(text->stringValue() == u"2A");
    WzResBufPtr ref = WzResBuf::newBuffer(330);
    ref->setObjectIdValue(0x2A);
    EXPECT_EQ(ref->objectIdValue(), 0x2Au);
    EXPECT_EQ(WzResBuf::newTextBuffer(1, u"1f")->objectIdValue(), 0x1Fu);

    // A nested chain under 5023 is checked to be a result buffer.
    WzResBufPtr list = WzResBuf::newBuffer(WzResBuf::kRtObject);
    WzResBufPtr nested = WzResBuf::newInt16Buffer(70, 3);
    list->setResBufListValue(nested);
    EXPECT_EQ(list->resBufListValue().get(), nested.get());
    list->setObjectValue(WzRxObject::desc());
    EXPECT_EQ(thrownCode([&] { list->resBufListValue(); }), 63);
    EXPECT_EQ(thrownCode([&] { nested->resBufListValue(); }), 68);
}

// Every code, reached from a buffer holding each kind of storage, holds a
// value of its own kind afterwards: text, point, chunk or number as its value
// kind says (under the sanitizers a storage mistaken for another shows here).
TEST_F(WzResBufTest, EveryCodeHoldsAValueOfItsKindAfterAnyOther)
{
    const std::int32_t from[] = {1, 10, 310, 40, -1, WzResBuf::kRtColor, WzResBuf::kRtObject, 5000};
    std::vector<std::int32_t> codes;
    for (std::int32_t c = -8; c <= 1100; ++c) codes.push_back(c);
    for (std::int32_t c = 4990; c <= 5030; ++c) codes.push_back(c);
    for (const std::int32_t start : from)
        for (const std::int32_t code : codes)
        {
            WzResBufPtr rb = WzResBuf::newBuffer(start);
            if (start == 1) rb->setStringValue(WzString(u"held"));
            if (start == 10) rb->setPoint3dValue(1.0, 2.0, 3.0);
            rb->setTypeCode(code);
            ASSERT_EQ(rb->typeCode(), code);
            const int kind = dxfValueTypeOfGroupCode(code);
            if (code == -1 || code == -2 || code == 5006 || code == WzResBuf::kRtColor ||
                code == WzResBuf::kRtObject || code == WzResBuf::kRtSelectionSet)
                continue;
            if (kind == 1 || kind == 2 || kind == 11 || kind == 12)
            {
                rb->setStringValue(WzString(u"x"));
                EXPECT_TRUE(rb->stringValue() == u"x") << start << " " << code;
            }
            else if (kind == 9)
            {
                rb->setPoint3dValue(4.0, 5.0, 6.0);
                double x = 0, y = 0, z = 0;
                rb->point3dValue(x, y, z);
                EXPECT_EQ(x + y + z, 15.0) << start << " " << code;
            }
            else if (kind == 10)
            {
                WzArray<std::uint8_t> bytes;
                bytes.append(7);
                rb->setBinaryChunkValue(bytes);
                EXPECT_EQ(rb->binaryChunkValue().length(), 1u) << start << " " << code;
            }
        }
}

TEST(WzResBufRegistration, NewBufferNeedsTheClass)
{
    EXPECT_EQ(thrownCode([] { WzResBuf::newBuffer(1); }), 255);
}

} // namespace resbuf_test
