// Extended data items in the classic and the R21 layouts: the edge cases of
// the value forms, writes over items, erased ranges, refused lengths, and
// hostile lengths in both layouts.

#include "CommonDataFixture.h"

#include "support/WzTestSupport.h"

namespace xdata_layout_test
{
using common_data_test::AuditController;
using common_data_test::binaryBuffer;
using common_data_test::CommonDataTest;
using Bytes = WzArray<std::uint8_t>;

WzXDataIteratorPtr over(Bytes& bytes, bool r21, std::uint32_t end = ~0u)
{
    const std::uint32_t last = end == ~0u ? bytes.length() : end;
    WzXDataIteratorImpl* pImpl = r21 ? new WzXDataR21IteratorImpl(&bytes, 0, last)
                                     : new WzXDataIteratorImpl(&bytes, 0, last);
    return WzXDataIteratorPtr(new WzRxObjectImpl<WzXDataIterator>(pImpl), kWzAttach);
}

void append(Bytes& bytes, std::initializer_list<int> values)
{
    for (int v : values) bytes.append(std::uint8_t(v));
}

class XDataLayout : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { WzResBuf::rxInit(); }
    static void TearDownTestSuite() { WzResBuf::rxUninit(); }
};

TEST_F(XDataLayout, StringFormsOfBothLayouts)
{
    // Classic: length, code page, 8-bit text ending at its first zero byte.
    Bytes classic;
    append(classic, {0, 3, 0, 30, 'a', 0, 'b'});
    EXPECT_EQ(over(classic, false)->getString(), WzString(u"a"));
    // R21: a last unit of zero is dropped, an inner one is kept.
    Bytes wide;
    append(wide, {0, 3, 0, 'x', 0, 'y', 0, 0, 0});
    EXPECT_EQ(over(wide, true)->getString().getLength(), 2);
    Bytes inner;
    append(inner, {0, 2, 0, 0, 0, 'y', 0});
    EXPECT_EQ(over(inner, true)->getString().getLength(), 2);
    // Control strings: "}" stays, anything else becomes "{".
    for (bool r21 : {false, true})
    {
        for (const char16_t* text : {u"}", u"{", u"", u"x}"})
        {
            Bytes b;
            const WzXDataIteratorPtr it = over(b, r21);
            it->setString(1002, WzString(text));
            EXPECT_EQ(b.length(), 2u);
            EXPECT_EQ(it->getString(), WzString(text[0] == u'}' ? u"}" : u"{"));
        }
    }
}

TEST_F(XDataLayout, DoublesWithoutFiniteExponentReadAsZero)
{
    for (bool r21 : {false, true})
    {
        Bytes b;
        const WzXDataIteratorPtr it = over(b, r21);
        it->setPoint3d(1010, std::numeric_limits<double>::infinity(), 2.5,
                       std::numeric_limits<double>::denorm_min());
        double x = 1, y = 1, z = 1;
        it->getPoint3d(x, y, z);
        EXPECT_EQ(x, 0.0);
        EXPECT_EQ(y, 2.5);
        EXPECT_EQ(z, 0.0);
        Bytes d;
        const WzXDataIteratorPtr jt = over(d, r21);
        jt->setDouble(1040, std::numeric_limits<double>::quiet_NaN());
        EXPECT_EQ(jt->getDouble(), 0.0);
    }
}

TEST_F(XDataLayout, WritesReplaceTheCurrentItemAndKeepTheRest)
{
    for (bool r21 : {false, true})
    {
        Bytes b;
        {
            const WzXDataIteratorPtr it = over(b, r21);
            // Ten data bytes: seven 8-bit units (classic) or four UTF-16 units (R21).
            it->setString(1000, WzString(r21 ? u"abcd" : u"abcdefg"));
            it->next();
            it->setInt32(1071, 77);
        }
        ASSERT_EQ(b.length(), 1u + 10u + 1u + 4u);
        const WzXDataIteratorPtr it = over(b, r21);
        it->setInt16(1070, -3);
        EXPECT_EQ(b.length(), 1u + 2u + 1u + 4u);
        EXPECT_EQ(it->getInt16(), -3);
        ASSERT_TRUE(it->next());
        EXPECT_EQ(it->restype(), 1071);
        EXPECT_EQ(it->getInt32(), 77);
        // An erased range takes the block's end along.
        it->eraseRange(0, 3);
        EXPECT_EQ(it->position(), 0u);
        EXPECT_EQ(it->getInt32(), 77);
        EXPECT_FALSE(it->next());
        EXPECT_TRUE(it->atBlockEnd());
        EXPECT_EQ(wztest::thrownCode([&] { it->eraseRange(2, 9); }), eInvalidIndex);
    }
}

TEST_F(XDataLayout, HandleTextAndUnknownCodes)
{
    Bytes b;
    const WzXDataIteratorPtr it = over(b, false);
    WzResBufPtr text = WzResBuf::newStringBuffer(1005, WzString(u" 1a2b"));
    it->setCurResBuf(text.get(), nullptr);
    it->start();
    EXPECT_EQ(it->getHandle(), 0x1A2Bu);
    EXPECT_EQ(it->getCurResBuf(nullptr)->stringValue(), WzString(u"1A2B"));
    Bytes c;
    const WzXDataIteratorPtr jt = over(c, false);
    text = WzResBuf::newStringBuffer(1005, WzString(u"1a2b "));
    jt->setCurResBuf(text.get(), nullptr);
    jt->start();
    EXPECT_EQ(jt->getHandle(), 0u);
    // A code of no item kind: the buffer holds the code alone and the walk ends.
    Bytes d;
    append(d, {6, 1, 2, 3, 70, 1, 0});
    const WzXDataIteratorPtr kt = over(d, true);
    const WzResBufPtr p = kt->getCurResBuf(nullptr);
    EXPECT_EQ(p->typeCode(), 1006);
    EXPECT_TRUE(kt->done());
}

TEST_F(XDataLayout, OverlongValuesAreRefusedNotCut)
{
    for (bool r21 : {false, true})
    {
        Bytes b;
        const WzXDataIteratorPtr it = over(b, r21);
        it->setInt16(1070, 1);
        it->next();
        const std::u16string longText(32768, u'q');
        EXPECT_EQ(wztest::thrownCode([&] { it->setString(1000, WzString(longText.c_str())); }), eInvalidInput);
        const std::vector<std::uint8_t> chunk(256, 7);
        EXPECT_EQ(wztest::thrownCode([&] { it->setBinaryChunk(1004, chunk.data(), 256); }), eInvalidInput);
        EXPECT_EQ(b.length(), 3u);
        // At the limits the values fit whole.
        it->setBinaryChunk(1004, chunk.data(), 255);
        EXPECT_EQ(it->getBinaryChunk().length(), 255u);
        it->next();
        const std::u16string limit(32767, u'q');
        it->setString(1000, WzString(limit.c_str()));
        EXPECT_EQ(it->getString().getLength(), 32767);
    }
}

TEST_F(XDataLayout, HostileLengthsEndTheWalkInBothLayouts)
{
    struct Case
    {
        std::vector<int> bytes;
        bool r21;
    };
    // Each block holds a good 1070, then a damaged item, then a good 1070 the
    // walk must never reach through the damage.
    const Case cases[] = {
        {{70, 1, 0, 0, 0xFF, 0xFF, 30, 'a', 70, 2, 0}, false},  // negative length
        {{70, 1, 0, 0, 0xFF, 0xFF, 'a', 0, 70, 2, 0}, true},
        {{70, 1, 0, 0, 0x40, 0x00, 30, 'a', 70, 2, 0}, false},  // runs past the block
        {{70, 1, 0, 0, 0x40, 0x00, 'a', 0, 70, 2, 0}, true},
        {{70, 1, 0, 4, 200, 1, 2, 70, 2, 0}, false},            // chunk past the block
        {{70, 1, 0, 4, 200, 1, 2, 70, 2, 0}, true},
        {{70, 1, 0, 40, 0, 0, 0, 70, 2, 0}, true},              // double cut short
    };
    for (const Case& c : cases)
    {
        Bytes b;
        for (int v : c.bytes) b.append(std::uint8_t(v));
        const WzXDataIteratorPtr it = over(b, c.r21);
        EXPECT_EQ(it->getInt16(), 1);
        ASSERT_TRUE(it->next());
        const std::uint32_t at = it->position();
        EXPECT_FALSE(it->next());
        EXPECT_GT(it->position(), at);
        EXPECT_EQ(it->position(), b.length());
        EXPECT_TRUE(it->done());
        EXPECT_FALSE(it->next());
        // Through result buffers: the damaged item is 28, never a value.
        const WzXDataIteratorPtr jt = over(b, c.r21);
        jt->getCurResBuf(nullptr);
        EXPECT_EQ(wztest::thrownCode([&] { jt->getCurResBuf(nullptr); }), eInvalidIndex);
    }
    // A block limit inside the array: a walk never passes it.
    Bytes b;
    append(b, {70, 1, 0, 70, 2, 0, 70, 3, 0});
    const WzXDataIteratorPtr it = over(b, false, 5);
    EXPECT_TRUE(it->next());
    EXPECT_FALSE(it->next());
    EXPECT_EQ(it->position(), 5u);
}

TEST_F(CommonDataTest, DxfXDataDropsOverlongItemsAndKeepsTheRest)
{
    WzDbEntityPtr p = newEntity(m_otherOwner);
    WzDbAuditInfo audit;
    const WzSmartPtr<AuditController> pController = WzRxObjectImpl<AuditController>::createObject();
    pController->setAuditInfo(&audit);
    WzDxfGroupFiler f;
    f.setDatabase(m_pDb.get());
    f.setController(pController.get());
    f.append(WzResBuf::newStringBuffer(1001, WzString(u"ACAD")));
    f.append(WzResBuf::newInt16Buffer(1070, 4));
    f.append(WzResBuf::newStringBuffer(1000, WzString(std::u16string(40000, u'z').c_str())));
    f.append(binaryBuffer(1004, 300));
    f.append(WzResBuf::newInt32Buffer(1071, 8));
    f.append(WzResBuf::newStringBuffer(0, WzString(u"LINE")));
    WzDbObjectImpl::getImpl(p.get())->readXDataDxf(p.get(), &f, true);
    EXPECT_EQ(audit.errorCount(), 2);
    const WzResBufPtr pData = p->xData(WzString(u"ACAD"));
    std::vector<int> codes;
    for (WzResBufPtr q = pData; q; q = q->next()) codes.push_back(q->typeCode());
    EXPECT_EQ(codes, (std::vector<int>{1001, 1070, 1071}));
}
} // namespace xdata_layout_test
