// Through the node cache with display lists, a device whose "BlocksCache" is set gives block
// references nodes of their own: the reference records its own geometry
// with a marker where its block goes, and the block's entities are recorded
// in nodes of the reference's contents. The image must be the one the cache
// makes with every insert recorded as one entity.

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "converter/CConverter.h"
#include "graphics/gs/cache/blockref/WzGsMInsertBlockNode.h"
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
    // dynamic blocks and a paper-space layout; the example drawing in every
    // release, as each release's reader gives its blocks and attributes.
    const Case cases[] = {
        {"drawings/example_r13.dwg", u""},
        {"drawings/example_r14.dwg", u""},
        {"drawings/example_2000.dwg", u""},
        {"drawings/example_2000.dwg", u"Layout1"},
        {"drawings/example_2004.dwg", u""},
        {"drawings/example_2007.dwg", u""},
        {"drawings/example_2010.dwg", u""},
        {"drawings/example_2013.dwg", u""},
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

std::string bcArray(const std::string& name, double x, double y, double rotation, int columns, int rows,
                    double columnSpacing, double rowSpacing, const std::string& attributes = "")
{
    return bcGroup(0, "INSERT") + bcGroup(8, "0") + (attributes.empty() ? "" : bcGroup(66, "1")) + bcGroup(2, name) +
           bcGroup(10, std::to_string(x)) + bcGroup(20, std::to_string(y)) + bcGroup(30, "0") +
           bcGroup(50, std::to_string(rotation)) + bcGroup(70, std::to_string(columns)) +
           bcGroup(71, std::to_string(rows)) + bcGroup(44, std::to_string(columnSpacing)) +
           bcGroup(45, std::to_string(rowSpacing)) + attributes +
           (attributes.empty() ? "" : bcGroup(0, "SEQEND") + bcGroup(8, "0"));
}

struct BcCase
{
    const char* name;
    std::string dxf;
};

// Each case written as a DXF file and converted once per setting (0 and 1,
// applied by the caller's step): both images must have the same pixels.
void bcExpectSameImages(IConverter& c, const char* stem, const std::vector<BcCase>& cases,
                        const std::function<void(int)>& setting)
{
    ScratchFolder scratch;
    int n = 0;
    for (const BcCase& k : cases)
    {
        SCOPED_TRACE(k.name);
        const std::string input = scratch.file(stem + std::to_string(n) + ".dxf");
        {
            std::ofstream out(input, std::ios::binary);
            out << k.dxf;
        }
        std::string images[2];
        for (int which = 0; which < 2; ++which)
        {
            setting(which);
            ASSERT_EQ(c.put_InputFile(u16(input)), ConvResult::kOk) << u8(prompt(c));
            const std::string out = scratch.file(stem + std::to_string(n) + "-" + std::to_string(which));
            ASSERT_EQ(c.Convert(u16(out), nullptr), ConvResult::kOk) << u8(prompt(c));
            images[which] = wztest::readTestFileString(out + ".bmp");
        }
        ++n;
        EXPECT_EQ(blocksCacheDifferingPixels(images[0], images[1]), 0u);
    }
}

// Array inserts draw their first cell once and repeat it by a transform
// (the layout learned from the transforms the insert pushes while it draws),
// or, inside another reference's contents, keep every cell: either way the
// image is the one of plain entity nodes. Attributes of the first cell are
// repeated with it; a row spacing of 0 stacks the rows.
TEST(BlocksCacheDrawingTest, ArrayInsertsGiveTheImageOfPlainEntityNodes)
{
    const std::string content = bcGroup(0, "LINE") + bcGroup(8, "0") + bcGroup(62, "1") + bcGroup(10, "0") +
                                bcGroup(20, "0") + bcGroup(30, "0") + bcGroup(11, "1.5") + bcGroup(21, "0.7") +
                                bcGroup(31, "0") + bcGroup(0, "CIRCLE") + bcGroup(8, "0") + bcGroup(62, "3") +
                                bcGroup(10, "0.4") + bcGroup(20, "-0.3") + bcGroup(30, "0") + bcGroup(40, "0.45");
    const std::string attribute = bcGroup(0, "ATTRIB") + bcGroup(8, "0") + bcGroup(10, "0.2") + bcGroup(20, "0.9") +
                                  bcGroup(30, "0") + bcGroup(40, "0.4") + bcGroup(1, "AB") + bcGroup(2, "TAG") +
                                  bcGroup(70, "0");
    const std::string frame = bcGroup(0, "LINE") + bcGroup(8, "0") + bcGroup(10, "-3") + bcGroup(20, "-3") +
                              bcGroup(30, "0") + bcGroup(11, "14") + bcGroup(21, "11") + bcGroup(31, "0");
    // A block far below a pixel: enough copies of it are drawn as specks,
    // while each cell's attribute is still drawn as it is.
    const std::string speck = bcGroup(0, "LINE") + bcGroup(8, "0") + bcGroup(10, "0") + bcGroup(20, "0") +
                              bcGroup(30, "0") + bcGroup(11, "0.0001") + bcGroup(21, "0.0001") + bcGroup(31, "0");
    const std::string label = bcGroup(0, "ATTRIB") + bcGroup(8, "0") + bcGroup(10, "0") + bcGroup(20, "0") +
                              bcGroup(30, "0") + bcGroup(40, "0.5") + bcGroup(1, "X") + bcGroup(2, "TAG") +
                              bcGroup(70, "0");
    const std::vector<BcCase> cases = {
        {"3 x 2 turned", bcDrawing(bcBlock("U", content), frame + bcArray("U", 1.0, 0.5, 23.0, 3, 2, 3.1, 2.3))},
        {"4 x 3 rows stacked", bcDrawing(bcBlock("U", content), frame + bcArray("U", 0.0, 0.0, 0.0, 4, 3, 2.5, 0.0))},
        {"1 x 5 with attributes",
         bcDrawing(bcBlock("U", content), frame + bcArray("U", 2.0, 1.0, -40.0, 1, 5, 0.0, 1.7, attribute))},
        {"3 x 2 with attributes",
         bcDrawing(bcBlock("U", content), frame + bcArray("U", 0.0, 0.0, 10.0, 3, 2, 3.0, -2.0, attribute))},
        {"70 x 60 specks with attributes",
         bcDrawing(bcBlock("S", speck), bcArray("S", 0.0, 0.0, 0.0, 70, 60, 1.2, 1.0, label))},
        // Past the cells that keep their own contents (a limit lowered to 64
        // below) the block is drawn with the insert: the attribute of the
        // reference inside it is not one of the array's, and the first row
        // stays where it is.
        {"9 x 8 of a reference with an attribute",
         bcDrawing(bcBlock("V", content) +
                       bcBlock("R", bcArray("V", 0.2, 0.2, 0.0, 1, 1, 0.0, 0.0, attribute)),
                   bcArray("R", 0.0, 0.0, 0.0, 9, 8, 4.0, 4.0))},
        {"inside a block",
         bcDrawing(bcBlock("U", content) + bcBlock("W", bcArray("U", 0.0, 0.0, 0.0, 2, 3, 2.0, 1.5)),
                   frame + bcInsert("W", 1.0) + bcInsert("W", 6.0))},
    };
    struct KeptCells
    {
        KeptCells() { WzGsMInsertBlockNode::setKeptCellLimit(64); }
        ~KeptCells() { WzGsMInsertBlockNode::setKeptCellLimit(0); }
    } keptCells;
    IConverterPtr c = createConverter();
    CConverter& converter = static_cast<CConverter&>(*c);
    ASSERT_EQ(c->put_ImageFormat(0), ConvResult::kOk);
    ASSERT_EQ(c->put_Width(320), ConvResult::kOk);
    ASSERT_EQ(c->put_Height(240), ConvResult::kOk);
    converter.context().setDrawStraightThrough(false);
    converter.context().setRecordsDisplayLists(true);
    bcExpectSameImages(*c, "array", cases, [&](int blocks) { converter.context().setBlocksCache(blocks == 1); });
    converter.context().setBlocksCache(false);
    converter.context().setRecordsDisplayLists(false);
    converter.context().setDrawStraightThrough(true);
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
// Through the node cache with display lists, inserts recorded as plain
// entity nodes give the image drawn straight through: each entity of the
// block keeps its own traits when the insert's recording is played (a wide
// polyline followed by a solid of another colour, the solid by block under
// a coloured insert).
TEST(BlocksCacheDrawingTest, PlainEntityNodesGiveTheImageDrawnStraightThrough)
{
    const auto wide = [](int colour)
    {
        return bcGroup(0, "LWPOLYLINE") + bcGroup(8, "0") + bcGroup(62, std::to_string(colour)) + bcGroup(90, "3") +
               bcGroup(70, "0") + bcGroup(43, "0.3") + bcGroup(10, "0") + bcGroup(20, "0") + bcGroup(10, "3") +
               bcGroup(20, "0.5") + bcGroup(10, "4") + bcGroup(20, "2");
    };
    const auto solid = [](int colour)
    {
        return bcGroup(0, "SOLID") + bcGroup(8, "0") + bcGroup(62, std::to_string(colour)) + bcGroup(10, "1") +
               bcGroup(20, "2") + bcGroup(30, "0") + bcGroup(11, "2.5") + bcGroup(21, "2") + bcGroup(31, "0") +
               bcGroup(12, "1") + bcGroup(22, "3") + bcGroup(32, "0") + bcGroup(13, "2.5") + bcGroup(23, "3.5") +
               bcGroup(33, "0");
    };
    const auto insert = [](int colour)
    {
        return bcGroup(0, "INSERT") + bcGroup(8, "0") + bcGroup(62, std::to_string(colour)) + bcGroup(2, "W") +
               bcGroup(10, "2") + bcGroup(20, "1") + bcGroup(30, "0") + bcGroup(50, "12");
    };
    const std::vector<BcCase> cases = {
        {"red solid", bcDrawing(bcBlock("W", wide(256) + solid(1)), insert(256))},
        {"green polyline, red solid", bcDrawing(bcBlock("W", wide(3) + solid(1)), insert(256))},
        {"solid by block", bcDrawing(bcBlock("W", wide(3) + solid(0)), insert(5))},
        {"polyline by block", bcDrawing(bcBlock("W", wide(0) + solid(1)), insert(5))},
        {"wide polyline after the solid", bcDrawing(bcBlock("W", solid(1) + wide(3)), insert(256))},
    };
    IConverterPtr c = createConverter();
    CConverter& converter = static_cast<CConverter&>(*c);
    ASSERT_EQ(c->put_ImageFormat(0), ConvResult::kOk);
    ASSERT_EQ(c->put_Width(200), ConvResult::kOk);
    ASSERT_EQ(c->put_Height(150), ConvResult::kOk);
    bcExpectSameImages(*c, "plain", cases,
                       [&](int lists)
                       {
                           converter.context().setDrawStraightThrough(lists == 0);
                           converter.context().setRecordsDisplayLists(lists == 1);
                       });
    converter.context().setRecordsDisplayLists(false);
    converter.context().setDrawStraightThrough(true);
}
// A wipeout whose frame is hidden draws that frame for selection only, and
// its recording ends there, with output switched off. Through the node
// cache the recording played next (the rest of the drawing after the
// wipeout, or after the reference whose block ends with one) must still
// reach the image: each case gives the image drawn straight through, with
// and without nodes of the references' own.
TEST(BlocksCacheDrawingTest, RecordingsAfterAHiddenWipeoutFrameStillDraw)
{
    // A drawing of a release with wipeout settings, frames hidden.
    const auto hiddenFrames = [](const std::string& tables, const std::string& blocks, const std::string& entities)
    {
        return bcGroup(0, "SECTION") + bcGroup(2, "HEADER") + bcGroup(9, "$ACADVER") + bcGroup(1, "AC1024") +
               bcGroup(0, "ENDSEC") + tables + bcGroup(0, "SECTION") + bcGroup(2, "BLOCKS") + blocks +
               bcGroup(0, "ENDSEC") + bcGroup(0, "SECTION") + bcGroup(2, "ENTITIES") + entities +
               bcGroup(0, "ENDSEC") + bcGroup(0, "SECTION") + bcGroup(2, "OBJECTS") + bcGroup(0, "DICTIONARY") +
               bcGroup(100, "AcDbDictionary") + bcGroup(3, "ACAD_WIPEOUT_VARS") + bcGroup(350, "33") +
               bcGroup(0, "WIPEOUTVARIABLES") + bcGroup(5, "33") + bcGroup(100, "AcDbWipeoutVariables") +
               bcGroup(70, "0") + bcGroup(0, "ENDSEC") + bcGroup(0, "EOF");
    };
    const std::string wipeout = bcGroup(0, "WIPEOUT");
    const std::string line = bcGroup(0, "LINE") + bcGroup(62, "1") + bcGroup(100, "AcDbLine") + bcGroup(10, "0") +
                             bcGroup(20, "0") + bcGroup(11, "6") + bcGroup(21, "2");
    const std::string blockRecords =
        bcGroup(0, "SECTION") + bcGroup(2, "TABLES") + bcGroup(0, "TABLE") + bcGroup(2, "BLOCK_RECORD") +
        bcGroup(0, "ENDTAB") + bcGroup(0, "ENDSEC");
    const std::vector<BcCase> cases = {
        {"line after the wipeout", hiddenFrames("", "", wipeout + line)},
        {"line after a reference ending with the wipeout",
         hiddenFrames(blockRecords,
                      bcGroup(0, "BLOCK") + bcGroup(100, "AcDbBlockBegin") + bcGroup(2, "W") + wipeout +
                          bcGroup(0, "ENDBLK"),
                      bcGroup(0, "INSERT") + bcGroup(8, "0") + bcGroup(100, "AcDbBlockReference") +
                          bcGroup(2, "W") + line)},
    };
    IConverterPtr c = createConverter();
    CConverter& converter = static_cast<CConverter&>(*c);
    ASSERT_EQ(c->put_ImageFormat(0), ConvResult::kOk);
    ASSERT_EQ(c->put_Width(200), ConvResult::kOk);
    ASSERT_EQ(c->put_Height(150), ConvResult::kOk);
    for (const bool blocks : {false, true})
    {
        SCOPED_TRACE(blocks ? "references with nodes of their own" : "references as entity nodes");
        bcExpectSameImages(*c, blocks ? "frame-blocks" : "frame-lists", cases,
                           [&](int lists)
                           {
                               converter.context().setDrawStraightThrough(lists == 0);
                               converter.context().setRecordsDisplayLists(lists == 1);
                               converter.context().setBlocksCache(lists == 1 && blocks);
                           });
    }
    converter.context().setBlocksCache(false);
    converter.context().setRecordsDisplayLists(false);
    converter.context().setDrawStraightThrough(true);
}
}  // namespace
