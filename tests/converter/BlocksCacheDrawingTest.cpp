// Through the node cache with display lists, a device whose "BlocksCache" is set gives block
// references nodes of their own: the reference records its own geometry
// with a marker where its block goes, and the block's entities are recorded
// in nodes of the reference's contents. The image must be the one the cache
// makes with every insert recorded as one entity.

#include <string>

#include "converter/CConverter.h"
#include "tests/converter/ConverterFixture.h"

using namespace convtest;

namespace
{
// Pixels of two BMP files of one size that differ (the header excluded).
std::size_t blocksCacheDifferingPixels(const std::string& a, const std::string& b)
{
    if (a.size() != b.size() || a.size() < 54) return std::string::npos;
    const std::size_t offset = std::size_t(std::uint8_t(a[10])) | (std::size_t(std::uint8_t(a[11])) << 8) |
                               (std::size_t(std::uint8_t(a[12])) << 16);
    std::size_t n = 0;
    for (std::size_t i = offset; i + 2 < a.size(); i += 3)
        if (a.compare(i, 3, b, i, 3) != 0) ++n;
    return n;
}

TEST(BlocksCacheDrawingTest, ReferencesWithNodesOfTheirOwnGiveTheImageOfPlainEntityNodes)
{
    struct Case
    {
        const char* drawing;
        const char16_t* view;  // empty: the drawing's current layout
    };
    // Drawings with inserts: nested blocks, attributes, a mirrored insert,
    // dynamic blocks and a paper-space layout.
    const Case cases[] = {
        {"drawings/example_2000.dwg", u""},
        {"drawings/example_2000.dwg", u"Layout1"},
        {"drawings/example_2018.dxf", u""},
        {"drawings/2000/TS1.dwg", u""},
        {"drawings/r11/entities-2d.dwg", u""},
        {"drawings/2018/Dynblocks.dwg", u""},
    };
    ScratchFolder scratch;
    IConverterPtr c = createConverter();
    CConverter& converter = static_cast<CConverter&>(*c);
    ASSERT_EQ(c->put_ImageFormat(0), ConvResult::kOk);
    ASSERT_EQ(c->put_Width(640), ConvResult::kOk);
    ASSERT_EQ(c->put_Height(480), ConvResult::kOk);
    converter.context().setDrawStraightThrough(false);
    converter.context().setRecordsDisplayLists(true);
    int n = 0;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(std::string(k.drawing) + " " + u8(k.view));
        std::string images[2];
        for (int blocks = 0; blocks < 2; ++blocks)
        {
            converter.context().setBlocksCache(blocks == 1);
            ASSERT_EQ(c->put_InputFile(u16(testdata(k.drawing))), ConvResult::kOk) << u8(prompt(*c));
            const ConvView view = std::u16string(k.view);
            const std::string out = scratch.file("image" + std::to_string(n++));
            ASSERT_EQ(c->Convert(u16(out), std::u16string(k.view).empty() ? nullptr : &view), ConvResult::kOk)
                << u8(prompt(*c));
            images[blocks] = wztest::readTestFileString(out + ".bmp");
        }
        EXPECT_GT(images[0].size(), 640u * 480u);
        EXPECT_EQ(blocksCacheDifferingPixels(images[0], images[1]), 0u);
    }
    converter.context().setBlocksCache(false);
    converter.context().setRecordsDisplayLists(false);
    converter.context().setDrawStraightThrough(true);
}
}  // namespace
