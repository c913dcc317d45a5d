// The writer marker after the header variables: written by our writers'
// scrambling and read back; anything else gives the empty result.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fileio/WzDwgWriterMarker.h"
#include "runtime/streams/WzStreamBuf.h"
#include "support/WzTestSupport.h"

namespace writermarker_test
{
WzDwgWriterMarker readFrom(std::vector<std::uint8_t> bytes, std::uint8_t start)
{
    WzFlatMemStreamPtr p = newFlatMemStream(bytes.data(), bytes.size());
    return readWriterMarker(p.get(), start);
}

TEST(WriterMarker, ReadsWhatOurWritersPut)
{
    const std::uint8_t value[4] = {0x01, 0xFE, 0x7F, 0x80};
    struct Case
    {
        const char* what;
        std::uint8_t start;
        int name;
        const char* text;
    };
    const Case cases[] = {
        {"text after the value", 0x00, 0, "converted by us"},
        {"another writer, start byte 0xFF", 0xFF, 2, "x"},
        {"no text after the skipped bytes", 0x5A, 1, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> bytes = scrambleWriterMarker(c.start, c.name, value, c.text);
        // Scrambled: the name does not show in the bytes.
        EXPECT_NE(std::memcmp(bytes.data(), kWzDwgWriterNames[c.name], 9), 0);
        const WzDwgWriterMarker m = readFrom(bytes, c.start);
        EXPECT_EQ(std::memcmp(m.m_value, value, 4), 0);
        EXPECT_STREQ(m.m_text.chars(), c.text);
    }
}

TEST(WriterMarker, AnythingElseGivesTheEmptyResult)
{
    const std::uint8_t value[4] = {1, 2, 3, 4};
    const std::vector<std::uint8_t> good = scrambleWriterMarker(0x33, 0, value, "text");
    auto isEmpty = [](const WzDwgWriterMarker& m) {
        return m.m_value[0] == 0 && m.m_value[1] == 0 && m.m_value[2] == 0 && m.m_value[3] == 0 &&
               m.m_text.getLength() == 0;
    };
    EXPECT_TRUE(isEmpty(readFrom({}, 0)));                                       // ends at the sentinel
    EXPECT_TRUE(isEmpty(readFrom({good.begin(), good.begin() + 8}, 0x33)));     // name cut short
    EXPECT_TRUE(isEmpty(readFrom(good, 0x34)));                                 // another start byte
    std::vector<std::uint8_t> other = good;
    other[4] ^= 0x01;                                                           // an unknown name
    EXPECT_TRUE(isEmpty(readFrom(other, 0x33)));
    // A known name whose value is cut: the stream's end error passes through.
    EXPECT_EQ(wztest::thrownCode([&] { readFrom({good.begin(), good.begin() + 11}, 0x33); }),
              eUnexpectedEndOfFile);
}
} // namespace writermarker_test
