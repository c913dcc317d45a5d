// Through the node cache with display lists, a device whose "BlocksCache" is set gives block
// references nodes of their own: the reference records its own geometry
// with a marker where its block goes, and the block's entities are recorded
// in nodes of the reference's contents. The image must be the one the cache
// makes with every insert recorded as one entity.

#include <fstream>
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
    // dynamic blocks and a paper-space layout. The example drawing's other
    // releases draw the same primitives either way through the recording
    // device (BlockReferenceNodesDrawingTest); here its oldest and newest.
    const Case cases[] = {
        {"drawings/example_r13.dwg", u""},
        {"drawings/example_2000.dwg", u""},
        {"drawings/example_2000.dwg", u"Layout1"},
        {"drawings/example_2018.dwg", u""},
        {"drawings/2000/TS1.dwg", u""},
        {"drawings/2000/entities-2d.dwg", u""},
        {"drawings/2000/entities-3d.dwg", u""},
        {"drawings/2010/gh209_1.dwg", u""},
        {"drawings/2013/gh109_1.dwg", u""},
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

std::string bcGroup(int code, const std::string& value)
{
    return std::to_string(code) + "\n" + value + "\n";
}

std::string bcBlock(const std::string& name, const std::string& body)
{
    return bcGroup(0, "BLOCK") + bcGroup(8, "0") + bcGroup(2, name) + bcGroup(70, "0") + bcGroup(10, "0") +
           bcGroup(20, "0") + bcGroup(30, "0") + bcGroup(3, name) + body + bcGroup(0, "ENDBLK") + bcGroup(8, "0");
}

std::string bcInsert(const std::string& name, double x, int columns = 0, int rows = 0)
{
    std::string s = bcGroup(0, "INSERT") + bcGroup(8, "0") + bcGroup(2, name) + bcGroup(10, std::to_string(x)) +
                    bcGroup(20, "0") + bcGroup(30, "0");
    if (columns > 0)
        s += bcGroup(70, std::to_string(columns)) + bcGroup(71, std::to_string(rows)) + bcGroup(44, "2") +
             bcGroup(45, "2");
    return s;
}

std::string bcDrawing(const std::string& blocks, const std::string& entities)
{
    return bcGroup(0, "SECTION") + bcGroup(2, "BLOCKS") + blocks + bcGroup(0, "ENDSEC") + bcGroup(0, "SECTION") +
           bcGroup(2, "ENTITIES") + entities + bcGroup(0, "ENDSEC") + bcGroup(0, "EOF");
}

// Blocks inserting themselves, directly or through another, nesting 200
// deep and an array insert of 32767 x 32767 end with an image, their
// contents' nodes bounded by the nesting guards and the work budget.
TEST(BlocksCacheDrawingTest, HostileNestingEndsWithAnImage)
{
    const std::string line = bcGroup(0, "LINE") + bcGroup(8, "0") + bcGroup(10, "0") + bcGroup(20, "0") +
                             bcGroup(30, "0") + bcGroup(11, "1") + bcGroup(21, "1") + bcGroup(31, "0");
    std::string chain = bcBlock("C0", line);
    for (int k = 1; k < 200; ++k)
        chain += bcBlock("C" + std::to_string(k), line + bcInsert("C" + std::to_string(k - 1), 1.0));
    const struct
    {
        const char* name;
        std::string dxf;
    } cases[] = {
        {"self-inserting", bcDrawing(bcBlock("A", line + bcInsert("A", 1.0)), bcInsert("A", 0.0))},
        {"A in B in A", bcDrawing(bcBlock("A", line + bcInsert("B", 1.0)) + bcBlock("B", line + bcInsert("A", 1.0)),
                                  bcInsert("A", 0.0))},
        {"200 levels", bcDrawing(chain, bcInsert("C199", 0.0))},
        {"array 32767 x 32767", bcDrawing(bcBlock("A", line), bcInsert("A", 0.0, 32767, 32767))},
    };
    ScratchFolder scratch;
    IConverterPtr c = createConverter();
    CConverter& converter = static_cast<CConverter&>(*c);
    ASSERT_EQ(c->put_ImageFormat(0), ConvResult::kOk);
    ASSERT_EQ(c->put_Width(200), ConvResult::kOk);
    ASSERT_EQ(c->put_Height(150), ConvResult::kOk);
    converter.context().setDrawStraightThrough(false);
    converter.context().setRecordsDisplayLists(true);
    converter.context().setBlocksCache(true);
    int n = 0;
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        const std::string input = scratch.file("hostile" + std::to_string(n) + ".dxf");
        {
            std::ofstream out(input, std::ios::binary);
            out << k.dxf;
        }
        ASSERT_EQ(c->put_InputFile(u16(input)), ConvResult::kOk) << u8(prompt(*c));
        const std::string image = scratch.file("hostile" + std::to_string(n++));
        const ConvResult result = c->Convert(u16(image), nullptr);
        EXPECT_TRUE(result == ConvResult::kOk || result == ConvResult::kPartial) << u8(prompt(*c));
        EXPECT_GT(wztest::readTestFileString(image + ".bmp").size(), 200u * 150u);
    }
    converter.context().setBlocksCache(false);
    converter.context().setRecordsDisplayLists(false);
    converter.context().setDrawStraightThrough(true);
}
}  // namespace
