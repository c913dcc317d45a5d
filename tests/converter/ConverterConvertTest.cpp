// Converting layouts to image files: every shared drawing loads (or fails
// with a reason) and converts to PNG, and a few to every format (read back at
// the asked size), the view argument, rotation, output names, colour mode
// with BMP and JPEG, repeated conversions and the failures a conversion
// reports.

#include <fstream>
#include <map>
#include <iterator>

#include "converter/CConverter.h"
#include "converter/CIMGRender.h"
#include "tests/converter/ConverterFixture.h"

using namespace convtest;

namespace
{
// Whole files come back as one string, so tests can compare them byte for byte with == or by size.
std::string fileBytes(const std::string& path)
{
    return wztest::readTestFileString(path);
}

// Drawings the reader refuses (signatures it recognises and turns down).
bool refusedByTheReader(const std::string& path)
{
    // The folder in the path decides, not the file's content: a refused drawing kept in another
    // folder makes the test below fail with the reader's message.
    return path.find("/r1.4/") != std::string::npos || path.find("/r2.10/") != std::string::npos;
}

// The parameter is a drawing's path. The fixture holds nothing, as the test body makes its own
// folder and converter, so no setting or file passes from one drawing to the next.
class EveryDrawingConvertTest : public ::testing::TestWithParam<std::string>
{
};

// Three ends are accepted: a load refused for the folders named above, a conversion that throws
// for whatever drawing but explains itself and leaves no file, and an image of exactly 320 x 240.
TEST_P(EveryDrawingConvertTest, ConvertsToAnImageOfTheAskedSizeOrSaysWhyNot)
{
    const std::string path = GetParam();
    ScratchFolder scratch;
    IConverterPtr c = createConverter();
    ASSERT_EQ(c->put_Width(320), ConvResult::kOk);
    ASSERT_EQ(c->put_Height(240), ConvResult::kOk);
    ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
    // The result is kept and not asserted because a refusal is a legal end for some drawings.
    const ConvResult loaded = c->put_InputFile(u16(path));
    if (loaded != ConvResult::kOk)
    {
        // A failed load says why and lists no view.
        EXPECT_EQ(loaded, ConvResult::kException);
        // A drawing outside the two refused folders that stops loading fails here, with the
        // converter's message in the output.
        EXPECT_TRUE(refusedByTheReader(path)) << u8(prompt(*c));
        EXPECT_FALSE(prompt(*c).empty());
        EXPECT_EQ(viewCount(*c), 0);
        return;
    }
    // The downcast is unchecked, so it relies on createConverter() returning a CConverter.
    EXPECT_TRUE(static_cast<CConverter&>(*c).loaded());
    // The name goes in without an extension; the converter adds ".png" for format 3, and the
    // checks below look for that name.
    const std::string out = scratch.file("image");
    const ConvResult r = c->Convert(u16(out), nullptr);
    if (r == ConvResult::kException)
    {
        // A failed conversion says why and writes nothing.
        EXPECT_FALSE(prompt(*c).empty());
        EXPECT_FALSE(std::filesystem::exists(out + ".png"));
        return;
    }
    // A partial result still has to leave a decodable image of the full size, so both results go
    // on to the same checks.
    ASSERT_TRUE(r == ConvResult::kOk || r == ConvResult::kPartial) << u8(prompt(*c));
    // Calls that pass false here look at the state and size of the image alone; the tests that
    // compare pixels leave the argument out.
    const DecodedImage image = decodeImage(out + ".png", false);
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(image.width, 320u);
    EXPECT_EQ(image.height, 240u);
}

// GoogleTest takes letters, digits and underscores in a parameter name and needs each name to be
// unique. "2013/Arc.dwg" becomes "2013_Arc_dwg"; two paths that differ just in punctuation would
// collide.
std::string drawingTestName(const ::testing::TestParamInfo<std::string>& info)
{
    // The cut is by length, so each path must begin with the drawings folder as testdata() spells
    // it.
    std::string name = info.param.substr(testdata("drawings/").size());
    // The cast matters for bytes above 0x7F: a negative char passed to isalnum is undefined
    // behaviour.
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(SharedDrawings, EveryDrawingConvertTest, ::testing::ValuesIn(sharedDrawings()),
                         drawingTestName);
// Without the shared drawings the list is empty.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EveryDrawingConvertTest);

// One converter makes all 20 images (4 drawings by 5 formats). The size is set once before the
// first load, so the test also shows that it outlasts new input files and format changes.
TEST(ConverterFormatTest, EveryFormatDecodesAtTheAskedSize)
{
    ScratchFolder scratch;
    const char* const drawings[] = {"drawings/example_2000.dwg", "drawings/example_2018.dxf",
                                    "drawings/sample_2000.dwg", "drawings/2013/Arc.dwg"};
    // Indexed by the format number given to put_ImageFormat: 0 is BMP, 1 JPEG, 2 GIF, 3 PNG and 4
    // TIFF. The order and the loop bound of 5 must stay in step with this list.
    const char* const extensions[] = {".bmp", ".jpg", ".gif", ".png", ".tif"};
    IConverterPtr c = createConverter();
    // Neither side equals the 800 x 600 a converter uses when no size is set, so a setting that
    // was ignored would show.
    ASSERT_EQ(c->put_Width(331), ConvResult::kOk);
    ASSERT_EQ(c->put_Height(207), ConvResult::kOk);
    // Counts across both loops, 0 to 19, so each conversion has a name of its own and no earlier
    // image can stand in for a missing one.
    int n = 0;
    for (const char* drawing : drawings)
    {
        ASSERT_EQ(c->put_InputFile(u16(testdata(drawing))), ConvResult::kOk) << drawing;
        for (std::int16_t format = 0; format < 5; ++format)
        {
            ASSERT_EQ(c->put_ImageFormat(format), ConvResult::kOk);
            const std::string out = scratch.file("image" + std::to_string(n++));
            ASSERT_EQ(c->Convert(u16(out), nullptr), ConvResult::kOk) << drawing << " " << format << u8(prompt(*c));
            // Success must leave no message behind, not merely return kOk.
            EXPECT_TRUE(prompt(*c).empty());
            const DecodedImage image = decodeImage(out + extensions[format], false);
            ASSERT_TRUE(image.ok()) << drawing << " " << format;
            EXPECT_EQ(image.width, 331u) << drawing << " " << format;
            EXPECT_EQ(image.height, 207u) << drawing << " " << format;
        }
    }
}

// Each test gets a fresh converter and folder with a loaded drawing and PNG chosen. Settings made
// inside one test last until its end, which is why several tests put a format back before going
// on.
class ConverterEdgeTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps GoogleTest from running the test body, so the tests may take the
    // drawing as loaded.
    void SetUp() override
    {
        ASSERT_EQ(c->put_InputFile(u16(testdata("drawings/sample_2000.dwg"))), ConvResult::kOk);
        ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
    }
    // Member initialisers run before SetUp, which already needs the converter.
    IConverterPtr c = createConverter();
    ScratchFolder scratch;
};

// Names match without regard to case and numbers count from 1. All cases share one converter, so
// the good cases after the refused ones show that a refusal neither sticks nor leaves its message
// behind.
TEST_F(ConverterEdgeTest, TheViewArgumentChoosesALayoutOrFailsClearly)
{
    struct Case
    {
        // The explicit types in the table pick the variant's alternative: std::int32_t(3) is a
        // view number, while 3.5 is a double.
        ConvView view;
        ConvResult result;
        // Null marks a case that must succeed with an empty message and a file. Otherwise it is a
        // fragment the message must contain, and no file may appear.
        const char16_t* promptPart;
    };
    const Case cases[] = {
        {std::monostate(), ConvResult::kOk, nullptr},
        {std::u16string(u"mOdEl"), ConvResult::kOk, nullptr},
        {std::string("MODEL"), ConvResult::kOk, nullptr},
        {std::int32_t(1), ConvResult::kOk, nullptr},
        // Paper layouts: the second listed is Layout2, the third Layout1.
        {std::int32_t(3), ConvResult::kOk, nullptr},
        {std::u16string(u"LAYOUT2"), ConvResult::kOk, nullptr},
        {std::int32_t(0), ConvResult::kException, u"out of the range 1 to 3"},
        {std::int32_t(4), ConvResult::kException, u"out of the range 1 to 3"},
        {std::int32_t(-7), ConvResult::kException, u"out of the range 1 to 3"},
        {std::u16string(u"Layout9"), ConvResult::kException, u"Layout9"},
        // A value of another type names no view: the current layout.
        {3.5, ConvResult::kOk, nullptr},
    };
    int n = 0;
    for (const Case& k : cases)
    {
        const std::string out = scratch.file("view" + std::to_string(n++));
        // By now n has moved on, so the case that writes "view0" is reported as 1. The checks are
        // not fatal, so the remaining cases still run.
        EXPECT_EQ(c->Convert(u16(out), &k.view), k.result) << n << " " << u8(prompt(*c));
        if (k.promptPart)
        {
            EXPECT_NE(prompt(*c).find(k.promptPart), std::u16string::npos) << u8(prompt(*c));
            EXPECT_FALSE(std::filesystem::exists(out + ".png")) << n;
        }
        else
        {
            EXPECT_TRUE(prompt(*c).empty()) << n;
            EXPECT_TRUE(std::filesystem::exists(out + ".png")) << n;
        }
    }
}

// This load replaces the drawing from SetUp, while the PNG format chosen there stays in force.
TEST_F(ConverterEdgeTest, EachLayoutDrawsItsOwnImage)
{
    ASSERT_EQ(c->put_InputFile(u16(testdata("drawings/example_2000.dwg"))), ConvResult::kOk);
    std::vector<DecodedImage> images;
    // Model comes first and last, so the fourth image can be compared with the first after two
    // sheets have been drawn in between.
    for (const char16_t* name : {u"Model", u"Layout1", u"Layout2", u"Model"})
    {
        const ConvView view = std::u16string(name);
        // The number of images so far names the file: the second Model goes to "layout3" and does
        // not overwrite "layout0".
        const std::string out = scratch.file("layout" + std::to_string(images.size()));
        ASSERT_EQ(c->Convert(u16(out), &view), ConvResult::kOk) << u8(name) << " " << u8(prompt(*c));
        images.push_back(decodeImage(out + ".png"));
        ASSERT_TRUE(images.back().ok());
    }
    // Model space differs from the sheets; converting it again after them
    // gives the same image (every conversion reads the drawing anew).
    EXPECT_NE(images[0].pixels, images[1].pixels);
    // Model is compared with each sheet; the two sheets are not compared with each other.
    EXPECT_NE(images[0].pixels, images[2].pixels);
    EXPECT_EQ(images[0].pixels, images[3].pixels);
}

// Checks each code twice: by the size of the result and by following sampled pixels from the
// unturned image to the place where the code must put them.
TEST_F(ConverterEdgeTest, RotationTurnsAndFlipsTheImage)
{
    struct Case
    {
        std::int16_t rotate;
        // Size of the written file after the turn. A quarter turn swaps the sides, so 800 x 600
        // becomes 600 x 800.
        std::uint32_t width, height;
    };
    // Code 0 has to stay first, since the others are compared with its image. In this table the
    // odd codes from 1 to 15 swap the sides, while 16 and -1 keep 800 x 600.
    const Case cases[] = {{0, 800, 600},  {1, 600, 800},  {2, 800, 600}, {3, 600, 800},
                          {4, 800, 600},  {5, 600, 800},  {6, 800, 600}, {9, 600, 800},
                          {14, 800, 600}, {15, 600, 800}, {16, 800, 600}, {-1, 800, 600}};
    // Filled by the case for code 0; a case that ran earlier would have nothing to compare with.
    DecodedImage plain;
    for (const Case& k : cases)
    {
        ASSERT_EQ(c->put_RotateType(k.rotate), ConvResult::kOk);
        // Adding 10 keeps a minus sign out of the file name: -1 gives "r9" and 16 gives "r26".
        const std::string out = scratch.file("r" + std::to_string(k.rotate + 10));
        ASSERT_EQ(c->Convert(u16(out), nullptr), ConvResult::kOk) << k.rotate;
        const DecodedImage image = decodeImage(out + ".png");
        EXPECT_EQ(image.width, k.width) << k.rotate;
        EXPECT_EQ(image.height, k.height) << k.rotate;
        if (k.rotate == 0) plain = image;
        if (k.rotate == 0) continue;
        // Where each pixel of the plain image goes: turned clockwise, then
        // mirrored left to right for codes 4 to 11.
        int compared = 0;
        // Steps of 7 rows and 11 columns visit 86 x 73 = 6278 pixels per code, enough to tell the
        // turns apart without reading all 480000.
        for (int y = 0; y < 600; y += 7)
        {
            for (int x = 0; x < 800; x += 11, ++compared)
            {
                // The low two bits count clockwise quarter turns, and a value of 4 or more adds
                // the mirroring. Type 5 is therefore one quarter turn, then a mirror.
                const int type = rotateFlipType(k.rotate);
                int nx = x, ny = y;
                // One turn sends the top left pixel (0, 0) to (599, 0), the top right corner of
                // the 600 x 800 result.
                if ((type & 3) == 1) nx = 599 - y, ny = x;
                // Half a turn sends (0, 0) to (799, 599).
                if ((type & 3) == 2) nx = 799 - x, ny = 599 - y;
                // Three quarters send (0, 0) to (0, 799), the bottom left corner.
                if ((type & 3) == 3) nx = y, ny = 799 - x;
                // The mirror works on the turned image, so it takes the new width. For type 5 the
                // pixel (0, 0) goes to (599, 0) and then back to (0, 0).
                if (type >= 4) nx = int(k.width) - 1 - nx;
                // Fatal on purpose of output size: a wrong turn would otherwise report thousands
                // of pixels.
                ASSERT_EQ(image.at(nx, ny), plain.at(x, y)) << k.rotate << ": " << x << "," << y;
            }
        }
        // Guards against a loop that compared nothing and passed.
        EXPECT_GT(compared, 1000);
    }
}

// A turned image takes a second pixel buffer: when it cannot be had, the
// conversion fails as out of memory and writes nothing, instead of saving
// the image unturned as a success.
TEST_F(ConverterEdgeTest, AnImageThatCannotBeTurnedFailsAsOutOfMemory)
{
    struct Case
    {
        std::int16_t rotate;
        int buffers;  // pixel buffers that can be had
        bool converts;
    };
    // Drawing takes the first buffer and turning the second. Codes 1, 2, 5 and 11 thus fail with
    // one, code 1 works with two, codes 0 and 16 turn nothing and need one, and with none even
    // code 0 fails.
    const Case cases[] = {{1, 1, false}, {2, 1, false}, {5, 1, false}, {11, 1, false}, {0, 1, true},
                          {16, 1, true}, {1, 2, true},  {0, 0, false}};
    // The limit is not set on the converter, so it could outlast this test. The destructor lifts
    // it on every way out, including an exception from Convert.
    struct Unlimit
    {
        ~Unlimit() { failImageBuffersAfter(-1); }
    } unlimit;
    int serial = 0;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(testing::Message() << "rotate " << k.rotate << ", buffers " << k.buffers);
        ASSERT_EQ(c->put_RotateType(k.rotate), ConvResult::kOk);
        const std::string out = scratch.file("turned" + std::to_string(serial++));
        // Set just before the conversion and lifted right after it, so neither the settings above
        // nor the decoding below run under the limit.
        failImageBuffersAfter(k.buffers);
        const ConvResult result = c->Convert(u16(out), nullptr);
        failImageBuffersAfter(-1);
        if (k.converts)
        {
            EXPECT_EQ(result, ConvResult::kOk) << u8(prompt(*c));
            EXPECT_TRUE(decodeImage(out + ".png", false).ok());
        }
        else
        {
            EXPECT_EQ(result, ConvResult::kException);
            // Compared as a whole, so the trailing blank is part of the expected message.
            EXPECT_EQ(prompt(*c), u"OutOfMemory ");
            EXPECT_FALSE(std::filesystem::exists(out + ".png"));
        }
    }
}

TEST_F(ConverterEdgeTest, OutputNamesGetTheFormatsExtension)
{
    struct Case
    {
        std::string name;
        std::int16_t format;
        std::string written;
    };
    // ".dwg" gives way to the format's extension and a fitting ".tif" is not doubled. ".jpeg"
    // stays and gets ".jpg" after it, and a name that ends in a dot ends up with two.
    const Case cases[] = {{"plan.dwg", 3, "plan.png"},    {"plan", 3, "plan.png"},
                          {"plan.jpeg", 1, "plan.jpeg.jpg"}, {"abc", 0, "abc.bmp"},
                          {"x.y.tif", 4, "x.y.tif"},       {"sheet.", 2, "sheet..gif"}};
    for (const Case& k : cases)
    {
        ASSERT_EQ(c->put_ImageFormat(k.format), ConvResult::kOk);
        ASSERT_EQ(c->Convert(u16(scratch.file(k.name)), nullptr), ConvResult::kOk) << k.name;
        EXPECT_TRUE(std::filesystem::exists(scratch.file(k.written))) << k.name;
    }
    // The image goes into the folder named, whatever dots that folder has.
    std::filesystem::create_directory(scratch.file("d.e"));
    // The table leaves the format at 2, so PNG has to be chosen again for the names below.
    ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
    ASSERT_EQ(c->Convert(u16(scratch.file("d.e/f")), nullptr), ConvResult::kOk) << u8(prompt(*c));
    EXPECT_TRUE(std::filesystem::exists(scratch.file("d.e/f.png")));
    // This is the file that would appear if the name were cut at the folder's dot instead of the
    // file's.
    EXPECT_FALSE(std::filesystem::exists(scratch.file("d.png")));
}

// Each failure is followed by a corrected setting on the same converter, so the test also shows
// that a failed conversion does not spoil the next one.
TEST_F(ConverterEdgeTest, FailuresOfTheSaveAreReportedByName)
{
    // The setter accepts an unknown number; the refusal comes from Convert.
    ASSERT_EQ(c->put_ImageFormat(7), ConvResult::kOk);
    EXPECT_EQ(c->Convert(u16(scratch.file("a")), nullptr), ConvResult::kException);
    EXPECT_EQ(prompt(*c), u"Unknown Image Format!");
    // The whole folder is checked, since an unknown format gives no extension to look for.
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
    ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
    EXPECT_EQ(c->Convert(u16(scratch.file("no/such/folder/a")), nullptr), ConvResult::kException);
    EXPECT_EQ(prompt(*c), u"Output Path not Found!");
    // A DPI size beyond the image limits is refused before anything is drawn.
    ASSERT_EQ(c->put_DPI(10000), ConvResult::kOk);
    // 10000 / 25.4167 is about 393 pixels a millimetre, so a million millimetres ask for some 393
    // million pixels. The setters accept both values and Convert refuses the product.
    ASSERT_EQ(c->put_Heightmm(1e6), ConvResult::kOk);
    EXPECT_EQ(c->Convert(u16(scratch.file("huge")), nullptr), ConvResult::kException);
    EXPECT_NE(prompt(*c).find(u"out of range"), std::u16string::npos) << u8(prompt(*c));
    EXPECT_FALSE(std::filesystem::exists(scratch.file("huge.png")));
    ASSERT_EQ(c->put_DPI(100), ConvResult::kOk);
    // 100 DPI and 68 mm come to about 267 pixels, well inside the limits, and the earlier message
    // must be gone.
    ASSERT_EQ(c->put_Heightmm(68.0), ConvResult::kOk);
    EXPECT_EQ(c->Convert(u16(scratch.file("ok")), nullptr), ConvResult::kOk) << u8(prompt(*c));
    EXPECT_TRUE(prompt(*c).empty());
}

// 32767 is the widest and tallest bitmap the graphics library makes: a side
// of 32768 reached by settings or by DPI sizing is refused, never drawn.
TEST_F(ConverterEdgeTest, TheLargestImageSideConvertsAndOneMoreIsRefused)
{
    struct Case
    {
        std::int32_t width, height;
        std::int16_t rotate;
        std::uint32_t decodedWidth, decodedHeight;
    };
    // The third case draws 1 x 32767 and turns it, so the longest side has to work as a height
    // while drawing and as a width in the file.
    for (const Case& k : {Case{32767, 1, 0, 32767, 1}, Case{1, 32767, 0, 1, 32767}, Case{1, 32767, 1, 32767, 1}})
    {
        ASSERT_EQ(c->put_Width(k.width), ConvResult::kOk);
        ASSERT_EQ(c->put_Height(k.height), ConvResult::kOk);
        ASSERT_EQ(c->put_RotateType(k.rotate), ConvResult::kOk);
        // The rotation is part of the name because two of the cases have the same width of 1.
        const std::string out = scratch.file("side" + std::to_string(k.width) + "_" + std::to_string(k.rotate));
        ASSERT_EQ(c->Convert(u16(out), nullptr), ConvResult::kOk) << u8(prompt(*c));
        const DecodedImage image = decodeImage(out + ".png", false);
        EXPECT_EQ(image.width, k.decodedWidth);
        EXPECT_EQ(image.height, k.decodedHeight);
    }
    // Pixel sizes are refused by the setters themselves, whereas a size that comes from DPI is
    // known and refused first in Convert.
    EXPECT_EQ(c->put_Width(32768), ConvResult::kInvalidArg);
    EXPECT_EQ(c->put_Height(32768), ConvResult::kInvalidArg);
    // 1000 DPI: 1000 / 25.416666667 pixels a millimetre, so 832.87 mm give
    // 32768 pixels of width and 1 mm gives 39 of height.
    ASSERT_EQ(c->put_RotateType(0), ConvResult::kOk);
    ASSERT_EQ(c->put_DPI(1000), ConvResult::kOk);
    // Heightmm gives the width of the image and Widthmm its height, as the "32768 x 39" below
    // shows. 832.87 mm come to 32768.66 pixels, cut to 32768.
    ASSERT_EQ(c->put_Heightmm(832.87), ConvResult::kOk);
    ASSERT_EQ(c->put_Widthmm(1.0), ConvResult::kOk);
    EXPECT_EQ(c->Convert(u16(scratch.file("dpi")), nullptr), ConvResult::kException);
    EXPECT_NE(prompt(*c).find(u"32768 x 39"), std::u16string::npos) << u8(prompt(*c));
    EXPECT_FALSE(std::filesystem::exists(scratch.file("dpi.png")));
    // 832.84 mm come to 32767.48 pixels, cut to 32767, so the 0.03 mm between the two values
    // crosses the limit.
    ASSERT_EQ(c->put_Heightmm(832.84), ConvResult::kOk);
    ASSERT_EQ(c->Convert(u16(scratch.file("dpi")), nullptr), ConvResult::kOk) << u8(prompt(*c));
    const DecodedImage image = decodeImage(scratch.file("dpi.png"), false);
    EXPECT_EQ(image.width, 32767u);
    EXPECT_EQ(image.height, 39u);
}

// With colour mode 1 the result depends on the format, so the three images are held to different
// rules: pure black and white for PNG, grey for BMP, a nearly white corner for JPEG.
TEST_F(ConverterEdgeTest, ColourModeDrawsBlackOnWhiteAndGreysOnlyBmp)
{
    ASSERT_EQ(c->put_ColorMode(1), ConvResult::kOk);
    // Keyed by the format number, so the checks below pick their image by 0, 1 or 3.
    std::map<std::int16_t, DecodedImage> images;
    for (std::int16_t format : {std::int16_t(0), std::int16_t(1), std::int16_t(3)})
    {
        ASSERT_EQ(c->put_ImageFormat(format), ConvResult::kOk);
        const std::string out = scratch.file("mode");
        ASSERT_EQ(c->Convert(u16(out), nullptr), ConvResult::kOk) << format;
        images[format] = decodeImage(out + (format == 0 ? ".bmp" : format == 1 ? ".jpg" : ".png"));
        ASSERT_TRUE(images[format].ok()) << format;
    }
    // PNG: only black lines on white.
    std::size_t black = 0, white = 0;
    // Pixels are 0xAARRGGBB. Any third value counts as a failure, so smoothed grey edges on the
    // lines would fail too.
    for (std::uint32_t p : images[3].pixels)
    {
        if (p == 0xFF000000u) ++black;
        else if (p == 0xFFFFFFFFu) ++white;
        else ADD_FAILURE() << std::hex << p;
    }
    // Both counts are needed: a blank page fails the first check, and white lines on black fail
    // the second.
    EXPECT_GT(black, 100u);
    EXPECT_GT(white, black);
    // BMP: every pixel grey (equal channels).
    for (std::uint32_t p : images[0].pixels)
    {
        const std::uint32_t r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
        ASSERT_TRUE(r == g && g == b) << std::hex << p;
    }
    // JPEG: white background (within the compression's error).
    const std::uint32_t corner = images[1].at(2, 2);
    // Reads the low byte, the blue channel, of a pixel near the corner, where the background is
    // expected; 0xF0 allows 15 steps below full white.
    EXPECT_GE(corner & 0xFF, 0xF0u);
}

// Equality of whole files means that nothing that varies, such as a time or the output name, may
// get into them.
TEST_F(ConverterEdgeTest, TwoConversionsWriteTheSameFile)
{
    for (std::int16_t format : {std::int16_t(0), std::int16_t(3)})
    {
        ASSERT_EQ(c->put_ImageFormat(format), ConvResult::kOk);
        const std::string ext = format == 0 ? ".bmp" : ".png";
        ASSERT_EQ(c->Convert(u16(scratch.file("one")), nullptr), ConvResult::kOk);
        ASSERT_EQ(c->Convert(u16(scratch.file("two")), nullptr), ConvResult::kOk);
        const std::string a = fileBytes(scratch.file("one" + ext));
        // Keeps two empty or nearly empty files from passing as equal.
        EXPECT_GT(a.size(), 100u);
        EXPECT_EQ(a, fileBytes(scratch.file("two" + ext))) << format;
    }
}

// The same drawing is saved at both ends of the quality range, and the file sizes alone show that
// the setting reached the encoder.
TEST_F(ConverterEdgeTest, JpegQualityChangesTheFile)
{
    ASSERT_EQ(c->put_ImageFormat(1), ConvResult::kOk);
    ASSERT_EQ(c->put_quality(100), ConvResult::kOk);
    ASSERT_EQ(c->Convert(u16(scratch.file("q100")), nullptr), ConvResult::kOk);
    ASSERT_EQ(c->put_quality(5), ConvResult::kOk);
    ASSERT_EQ(c->Convert(u16(scratch.file("q5")), nullptr), ConvResult::kOk);
    EXPECT_LT(fileBytes(scratch.file("q5.jpg")).size(), fileBytes(scratch.file("q100.jpg")).size());
}

// The context must not keep pointers to a drawing or graphics that belonged to a finished
// conversion.
TEST_F(ConverterEdgeTest, AfterAConversionTheContextHoldsNoDatabase)
{
    ASSERT_EQ(c->Convert(u16(scratch.file("a")), nullptr), ConvResult::kOk);
    EXPECT_EQ(static_cast<CConverter&>(*c).context().database(), nullptr);
    EXPECT_EQ(static_cast<CConverter&>(*c).context().graphics(), nullptr);
}
} // namespace

// Every drawing is audited before it is drawn, DXF input like DWG input and
// whatever its path holds: the audit takes the insert of a block out of that
// block's own definition, so the drawing converts whole. Unaudited, the
// self-insert is an object that could not be drawn.
TEST(ConverterAuditTest, EveryDrawingIsRepairedBeforeItIsDrawnWhateverItsName)
{
    // Codes and values alternate, so the count must stay even or each later pair shifts. Block B
    // holds a line and an INSERT of B itself; the entities insert B once and add a line from (0,
    // -20) to (100, -20).
    const char* const kGroups[] = {
        "0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1009", "0", "ENDSEC",
        "0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "8", "0", "2", "B", "70", "0", "10", "0", "20", "0", "30", "0",
        "3", "B", "0", "LINE", "8", "0", "10", "0", "20", "0", "30", "0", "11", "5", "21", "5", "31", "0",
        "0", "INSERT", "8", "0", "2", "B", "10", "10", "20", "0", "30", "0", "0", "ENDBLK", "8", "0", "0", "ENDSEC",
        "0", "SECTION", "2", "ENTITIES", "0", "INSERT", "8", "0", "2", "B", "10", "0", "20", "0", "30", "0",
        "0", "LINE", "8", "0", "10", "0", "20", "-20", "30", "0", "11", "100", "21", "-20", "31", "0",
        "0", "ENDSEC", "0", "EOF"};
    std::string dxf;
    for (const char* group : kGroups) dxf += std::string(group) + "\n";
    ScratchFolder scratch;
    // A folder with ".dxf" in its name, beside a name in capitals, checks that finding the input's
    // kind does not hang on the spelling of the path.
    std::filesystem::create_directory(scratch.file("old.dxf.files"));
    const char* const kNames[] = {"self.dxf", "SELF.DXF", "old.dxf.files/self.dxf"};
    for (const char* name : kNames)
    {
        SCOPED_TRACE(name);
        const std::string drawing = scratch.file(name);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the converter opens it.
        std::ofstream(drawing, std::ios::binary) << dxf;
        IConverterPtr c = createConverter();
        ASSERT_EQ(c->put_InputFile(u16(drawing)), ConvResult::kOk) << u8(prompt(*c));
        ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
        // The name then ends in ".dxf-image", which is no extension to replace, so ".png" is
        // expected after all of it.
        const std::string out = drawing + "-image";
        EXPECT_EQ(c->Convert(u16(out), nullptr), ConvResult::kOk);
        // The result must be kOk and not kPartial, with no object reported as left out.
        EXPECT_EQ(prompt(*c), u"");
        EXPECT_TRUE(decodeImage(out + ".png", false).ok());
    }
}
