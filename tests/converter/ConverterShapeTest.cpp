// Shapes of a shape file beside the drawing draw their strokes; a shape
// whose name no shape file holds is removed by the audit and draws nothing,
// and a shape whose file is missing draws nothing either (no stand-in
// font's character in its place).

#include <fstream>

#include "tests/converter/ConverterFixture.h"
#include "tests/render/ShxWriter.h"
#include "tests/support/WzTestSupport.h"

using namespace convtest;
using namespace shxtest;

namespace converter_shape_test
{
// Lines framing the square from (0, 0) to (100, 100), a shape-file style of
// the file `file`, and the shapes given (groups in compact form).
std::string shapeDrawing(const std::string& file, const std::string& shapes)
{
    return wztest::dxfGroups("0 SECTION|2 HEADER|9 $ACADVER|1 AC1009|0 ENDSEC|0 SECTION|2 TABLES|0 TABLE|2 STYLE|70 1|"
                             "0 STYLE|2 |70 1|40 0|41 1|50 0|71 0|42 1|3 " + file + "|4 |0 ENDTAB|0 ENDSEC|"
                             "0 SECTION|2 ENTITIES|0 LINE|8 0|10 0|20 0|30 0|11 100|21 0|31 0|"
                             "0 LINE|8 0|10 0|20 100|30 0|11 100|21 100|31 0|" + shapes + "0 ENDSEC|0 EOF");
}

// Ink pixels of the image the drawing converts to.
std::size_t inkOf(ScratchFolder& scratch, const std::string& drawing, const std::string& name)
{
    std::ofstream(scratch.file(name + ".dxf"), std::ios::binary) << drawing;
    IConverterPtr c = createConverter();
    EXPECT_EQ(c->put_InputFile(u16(scratch.file(name + ".dxf"))), ConvResult::kOk) << u8(prompt(*c));
    EXPECT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
    EXPECT_EQ(c->Convert(u16(scratch.file(name)), nullptr), ConvResult::kOk) << u8(prompt(*c));
    const DecodedImage image = decodeImage(scratch.file(name) + ".png");
    EXPECT_TRUE(image.ok()) << name;
    std::size_t ink = 0;
    for (const std::uint32_t p : image.pixels) ink += (p & 0xFFFFFFu) != 0;
    return ink;
}

TEST(ConverterShapeTest, ShapesOfAShapeFileDrawAndUnknownOnesDoNot)
{
    ScratchFolder scratch;
    // "BOX": a square of side 4 (east, north, west, south), drawn at size 40.
    const Bytes file = shapeFont({Shape{1, "BOX", {0x40, 0x44, 0x48, 0x4C}}, Shape{2, "BAR", {0x40}}},
                                 "AutoCAD-86 shapes 1.0\r\n\x1a");
    std::ofstream(scratch.file("parts.shx"), std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    const std::size_t frame = inkOf(scratch, shapeDrawing("parts.shx", ""), "frame");
    const std::string box = "0 SHAPE|8 0|10 30|20 30|30 0|40 40|2 BOX|";
    const std::size_t withBox = inkOf(scratch, shapeDrawing("parts.shx", box), "box");
    EXPECT_GT(withBox, frame + 200) << frame;
    // Mirrored and turned, the box still draws.
    const std::size_t mirrored =
        inkOf(scratch, shapeDrawing("parts.shx", "0 SHAPE|8 0|10 70|20 30|30 0|40 40|2 BOX|41 -1|50 90|"), "mirrored");
    EXPECT_GT(mirrored, frame + 200) << frame;
    // Unknown names, and a shape file that is nowhere, draw nothing.
    EXPECT_EQ(inkOf(scratch, shapeDrawing("parts.shx", "0 SHAPE|8 0|10 30|20 30|30 0|40 40|2 NOSUCH|"), "unknown"),
              frame);
    EXPECT_EQ(inkOf(scratch, shapeDrawing("missing.shx", box), "missing"), frame);
}
} // namespace converter_shape_test
