// Wipeouts and raster images as a converted image shows them: a wipeout
// masks in the colour of the background it lies on (never in that colour's
// contrast), a missing image shows its frame beside its name whatever the
// frame setting, and an image's brightness, contrast and fade reach its
// pixels. Small drawings written by the tests; pixels are found through the
// zoom to extents (the extents fitted with a margin of 2 per cent, centred)
// or through ink of a known line.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "converter/CConverter.h"
#include "database/curves/WzDbLine.h"
#include "database/raster/WzDbWipeout.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "geometry/base/WzGePoint3d.h"
#include "platform/gdiplus/WzGdiPlusSession.h"
#include "runtime/objects/WzArray.h"
#include "tests/converter/ConverterFixture.h"
#include "tests/support/WzTestSupport.h"

using namespace convtest;

namespace converter_image_entities_test
{
constexpr std::uint32_t kBlackArgb = 0xFF000000u;
constexpr std::uint32_t kWhiteArgb = 0xFFFFFFFFu;
constexpr std::uint32_t kGreenArgb = 0xFF00FF00u;

std::uint32_t backgroundArgb(int index) { return index == 7 ? kWhiteArgb : kBlackArgb; }

// --- wipeouts --------------------------------------------------------------------------

struct WipeoutCase
{
    const char* name;
    bool paper;
    int background;
    std::vector<WzGePoint3d> boundary;  // closed
    double maskedX;                     // a point of the line under the mask
};

WzSmartPtr<WzDbBlockTableRecord> openSpace(WzDbDatabase* pDb, bool paper)
{
    const WzDbObjectPtr pObject =
        (paper ? pDb->paperSpaceBlockId() : pDb->modelSpaceBlockId()).openOrThrow(WzDb::kForWrite);
    return WzSmartPtr<WzDbBlockTableRecord>(dynamic_cast<WzDbBlockTableRecord*>(pObject.get()));
}

// A green line from (0, 45) to (100, 45), then the wipeout over it, in model
// or paper space, converted on the background.
DecodedImage convertWipeout(ScratchFolder& scratch, const WipeoutCase& k)
{
    const std::string in = scratch.file(std::string(k.name) + ".dxf");
    std::ofstream(in, std::ios::binary)
        << wztest::dxfGroups("0 SECTION|2 HEADER|9 $ACADVER|1 AC1015|0 ENDSEC|0 SECTION|2 ENTITIES|0 ENDSEC|0 EOF");
    // The render context draws here without a conversion to start GDI+.
    const wz::gdiplus::Session gdiplus;
    IConverterPtr c = createConverter();
    auto& converter = static_cast<CConverter&>(*c);
    const WzSmartPtr<WzDbDatabase> pDb = converter.readOrRecover(u16(in));
    EXPECT_TRUE(pDb);
    if (!pDb) return DecodedImage();
    if (k.paper) pDb->setTILEMODE(false);
    const WzSmartPtr<WzDbBlockTableRecord> pSpace = openSpace(pDb.get(), k.paper);
    EXPECT_TRUE(pSpace);
    if (!pSpace) return DecodedImage();
    const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
    pLine->applyDatabaseDefaults(pDb.get());
    pLine->setStartPoint(WzGePoint3d(0, 45, 0));
    pLine->setEndPoint(WzGePoint3d(100, 45, 0));
    pLine->setColorIndex(3);
    pSpace->appendEntity(pLine.get());
    const WzSmartPtr<WzDbWipeout> pWipeout = WzDbWipeout::createObject();
    pWipeout->applyDatabaseDefaults(pDb.get());
    WzArray<WzGePoint3d> boundary;
    for (const WzGePoint3d& p : k.boundary)
        boundary.append(p);
    pWipeout->setFrom(boundary);
    pSpace->appendEntity(pWipeout.get());
    EXPECT_EQ(c->put_Background(k.background), ConvResult::kOk);
    CIMGRender& context = converter.context();
    context.settings().imageFormat = 3;
    const std::string out = scratch.file(k.name);
    std::u16string error;
    EXPECT_EQ(context.renderAndSave(pDb.get(), u16(out), error), 0) << u8(error);
    return decodeImage(out + ".png");
}

TEST(ConverterImageEntitiesTest, AWipeoutMasksInTheBackgroundOfItsSpace)
{
    const std::vector<WzGePoint3d> square = {{30, 30, 0}, {70, 30, 0}, {70, 70, 0}, {30, 70, 0}, {30, 30, 0}};
    const std::vector<WzGePoint3d> pentagon = {{30, 30, 0}, {70, 30, 0}, {75, 55, 0}, {50, 75, 0}, {25, 55, 0},
                                               {30, 30, 0}};
    // Two edges cross: the mask is drawn as triangles.
    const std::vector<WzGePoint3d> bowTie = {{30, 30, 0}, {70, 70, 0}, {70, 30, 0}, {30, 70, 0}, {30, 30, 0}};
    const WipeoutCase cases[] = {
        {"model-square-black", false, 0, square, 38},   {"model-square-white", false, 7, square, 38},
        {"model-pentagon-black", false, 0, pentagon, 60}, {"model-bowtie-white", false, 7, bowTie, 38},
        {"paper-square-black", true, 0, square, 62},    {"paper-pentagon-white", true, 7, pentagon, 38},
    };
    ScratchFolder scratch;
    for (const WipeoutCase& k : cases)
    {
        SCOPED_TRACE(k.name);
        const DecodedImage image = convertWipeout(scratch, k);
        ASSERT_TRUE(image.ok());
        // The row of the line: the most green pixels.
        int row = -1, most = 0;
        for (int y = 0; y < int(image.height); ++y)
        {
            int n = 0;
            for (int x = 0; x < int(image.width); ++x)
                n += image.at(x, y) == kGreenArgb;
            if (n > most) most = n, row = y;
        }
        ASSERT_GT(most, 100);
        int first = -1, last = -1;
        for (int x = 0; x < int(image.width); ++x)
            if (image.at(x, row) == kGreenArgb)
            {
                if (first < 0) first = x;
                last = x;
            }
        // The line's ends lie outside the mask: they place x = 0 and 100.
        const auto column = [&](double x) { return int(std::lround(first + x / 100.0 * (last - first))); };
        EXPECT_EQ(image.at(column(10), row), kGreenArgb);
        EXPECT_EQ(image.at(column(90), row), kGreenArgb);
        EXPECT_EQ(image.at(column(k.maskedX), row), backgroundArgb(k.background))
            << std::hex << image.at(column(k.maskedX), row);
        // Across the mask nothing of the line, and nothing in the contrast
        // colour, is left but the frame's two crossings.
        int other = 0;
        for (int x = column(32); x <= column(36); ++x)
            other += image.at(x, row) != backgroundArgb(k.background);
        EXPECT_EQ(other, 0);
    }
}

// The wipeouts of the example drawing mask in black on black and in white on
// white; before, they were white patches on black.
TEST(ConverterImageEntitiesTest, TheWipeoutsOfTheExampleMaskInTheBackground)
{
    ScratchFolder scratch;
    for (const int background : {0, 7})
    {
        SCOPED_TRACE(background);
        IConverterPtr c = createConverter();
        ASSERT_EQ(c->put_InputFile(u16(testdata("drawings/example_2018.dwg"))), ConvResult::kOk) << u8(prompt(*c));
        ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
        ASSERT_EQ(c->put_Background(background), ConvResult::kOk);
        // The model's own view shows both wipeouts.
        ASSERT_EQ(c->put_ZoomType(1), ConvResult::kOk);
        const ConvView model = std::u16string(u"Model");
        const std::string out = scratch.file("example" + std::to_string(background));
        ASSERT_EQ(c->Convert(u16(out), &model), ConvResult::kOk) << u8(prompt(*c));
        const DecodedImage image = decodeImage(out + ".png");
        ASSERT_TRUE(image.ok());
        // Nothing in the contrast colour covers more than a line's worth of
        // any 5 x 5 block: a filled patch would.
        const std::uint32_t contrast = background == 7 ? kBlackArgb : kWhiteArgb;
        int patches = 0;
        for (int y = 0; y + 5 <= int(image.height); y += 5)
            for (int x = 0; x + 5 <= int(image.width); x += 5)
            {
                int n = 0;
                for (int dy = 0; dy < 5; ++dy)
                    for (int dx = 0; dx < 5; ++dx)
                        n += image.at(x + dx, y + dy) == contrast;
                patches += n == 25;
            }
        EXPECT_EQ(patches, 0);
    }
}

// --- raster images -------------------------------------------------------------------------

// A 24-bit picture of one colour.
// A BMP of one colour: 24 bits a pixel, or 8 with a palette of that colour.
void writeBmp(const std::string& path, int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b,
              int bits = 24)
{
    const int paletteBytes = bits == 8 ? 4 : 0;
    const std::uint32_t offset = 54u + std::uint32_t(paletteBytes);
    const int rowBytes = (width * bits / 8 + 3) / 4 * 4;
    const std::uint32_t size = offset + std::uint32_t(rowBytes * height);
    std::vector<std::uint8_t> bytes(size, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
    };
    bytes[0] = 'B', bytes[1] = 'M';
    put32(2, size);
    put32(10, offset);
    put32(14, 40);
    put32(18, std::uint32_t(width));
    put32(22, std::uint32_t(height));
    bytes[26] = 1, bytes[28] = std::uint8_t(bits);
    put32(34, std::uint32_t(rowBytes * height));
    if (bits == 8)
    {
        // One palette entry (blue, green, red, reserved); every pixel is index 0.
        put32(46, 1);
        bytes[54] = b, bytes[55] = g, bytes[56] = r;
    }
    else
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const std::size_t at = offset + std::size_t(y * rowBytes + x * 3);
                bytes[at] = b, bytes[at + 1] = g, bytes[at + 2] = r;
            }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(size));
}

// A red line from (0, 0) to (100, 75) that sets the extents, and an image of
// 20 x 10 pixels from (20, 20) to (80, 50) naming `file`, with the frame
// setting of the drawing's raster variables and the image's adjustments.
std::string imageDrawing(const std::string& file, int frame, int brightness, int contrast, int fade)
{
    return wztest::dxfGroups(
        "0 SECTION|2 HEADER|9 $ACADVER|1 AC1015|0 ENDSEC|0 SECTION|2 ENTITIES|"
        "0 LINE|5 100|100 AcDbEntity|8 0|62 1|100 AcDbLine|10 0|20 0|30 0|11 100|21 75|31 0|"
        "0 IMAGE|5 101|100 AcDbEntity|8 0|100 AcDbRasterImage|90 0|10 20|20 20|30 0|11 3|21 0|31 0|"
        "12 0|22 3|32 0|13 20|23 10|340 1F0|70 7|280 0|281 " +
        std::to_string(brightness) + "|282 " + std::to_string(contrast) + "|283 " + std::to_string(fade) +
        "|71 1|91 2|14 -0.5|24 -0.5|14 19.5|24 9.5|0 ENDSEC|0 SECTION|2 OBJECTS|"
        "0 DICTIONARY|5 C|100 AcDbDictionary|3 ACAD_IMAGE_DICT|350 1EF|3 ACAD_IMAGE_VARS|350 1F5|"
        "0 DICTIONARY|5 1EF|330 C|100 AcDbDictionary|3 picture|350 1F0|"
        "0 IMAGEDEF|5 1F0|330 1EF|100 AcDbRasterImageDef|90 0|1 " +
        file + "|10 20|20 10|11 1|21 1|280 1|281 0|"
        "0 RASTERVARIABLES|5 1F5|330 C|100 AcDbRasterVariables|90 0|70 " +
        std::to_string(frame) + "|71 1|72 5|0 ENDSEC|0 EOF");
}

// Pixels of world points under the zoom to the extents (0, 0) to (100, 75).
int pixelX(double x) { return int(std::floor(400.0 + (x - 50.0) * 800.0 / 102.0)); }
int pixelY(double y) { return int(std::floor(300.0 - (y - 37.5) * 800.0 / 102.0)); }

DecodedImage convertImageDrawing(ScratchFolder& scratch, const std::string& name, const std::string& drawing,
                                 int background = 0)
{
    const std::string in = scratch.file(name + ".dxf");
    std::ofstream(in, std::ios::binary) << drawing;
    IConverterPtr c = createConverter();
    EXPECT_EQ(c->put_InputFile(u16(in)), ConvResult::kOk) << u8(prompt(*c));
    EXPECT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
    EXPECT_EQ(c->put_Background(background), ConvResult::kOk);
    const std::string out = scratch.file(name);
    EXPECT_EQ(c->Convert(u16(out), nullptr), ConvResult::kOk) << u8(prompt(*c));
    return decodeImage(out + ".png");
}

TEST(ConverterImageEntitiesTest, AMissingImageShowsItsFrameWhateverTheFrameSetting)
{
    ScratchFolder scratch;
    writeBmp(scratch.file("present.bmp"), 20, 10, 100, 150, 200);
    struct Case
    {
        const char* file;
        int frame;
        bool frameSeen;
    };
    const Case cases[] = {
        {"missing.bmp", 0, true},
        {"missing.bmp", 1, true},
        {"present.bmp", 0, false},
    };
    int n = 0;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(testing::Message() << k.file << " frame " << k.frame);
        const DecodedImage image =
            convertImageDrawing(scratch, "image" + std::to_string(n++), imageDrawing(k.file, k.frame, 50, 50, 0));
        ASSERT_TRUE(image.ok());
        // The frame's left edge (x = 20) at y = 35 and its bottom (y = 20) at
        // x = 35, away from the name and the red line.
        const auto whiteNear = [&](int x, int y) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (image.at(x + dx, y + dy) == kWhiteArgb) return true;
            return false;
        };
        EXPECT_EQ(whiteNear(pixelX(20), pixelY(35)), k.frameSeen);
        EXPECT_EQ(whiteNear(pixelX(35), pixelY(20)), k.frameSeen);
        if (k.frameSeen)
        {
            // The name is written across the image's place.
            int ink = 0;
            for (int y = pixelY(45); y <= pixelY(25); ++y)
                for (int x = pixelX(25); x <= pixelX(75); ++x)
                    ink += image.at(x, y) == kWhiteArgb;
            EXPECT_GT(ink, 50);
        }
        else
        {
            EXPECT_EQ(image.at(pixelX(70), pixelY(25)), 0xFF6496C8u);
        }
    }
}

TEST(ConverterImageEntitiesTest, BrightnessContrastAndFadeReachTheImagesPixels)
{
    ScratchFolder scratch;
    // Direct colour, and a palette: the palette's entries are adjusted.
    writeBmp(scratch.file("picture.bmp"), 20, 10, 100, 150, 200);
    writeBmp(scratch.file("palette.bmp"), 20, 10, 100, 150, 200, 8);
    struct Case
    {
        const char* name;
        int brightness, contrast, fade, background;
    };
    const Case cases[] = {
        {"default", 50, 50, 0, 0},   {"brighter", 80, 50, 0, 0},     {"darker", 20, 50, 0, 0},
        {"contrast", 50, 85, 0, 0},  {"flat", 50, 15, 0, 0},         {"faded-black", 50, 50, 60, 0},
        {"faded-white", 50, 50, 60, 7},
    };
    const int source[3] = {100, 150, 200};
    for (const char* file : {"picture.bmp", "palette.bmp"})
    for (const Case& k : cases)
    {
        SCOPED_TRACE(testing::Message() << file << " " << k.name);
        const DecodedImage image = convertImageDrawing(
            scratch, k.name, imageDrawing(file, 1, k.brightness, k.contrast, k.fade), k.background);
        ASSERT_TRUE(image.ok());
        const std::uint32_t p = image.at(pixelX(70), pixelY(25));
        const int channel[3] = {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
        for (int i = 0; i < 3; ++i)
        {
            SCOPED_TRACE(i);
            const int v = source[i], got = channel[i];
            if (k.fade != 0)
            {
                // Fade blends toward the background: black, or white.
                const double toward = k.background == 7 ? 255.0 : 0.0;
                EXPECT_NEAR(got, v + (toward - v) * k.fade / 100.0, 1.0);
            }
            else if (k.brightness > 50)
            {
                EXPECT_GT(got, v);
            }
            else if (k.brightness < 50)
            {
                EXPECT_LT(got, v);
            }
            else if (k.contrast > 50)
            {
                EXPECT_GT(std::abs(got - 127), std::abs(v - 127));
            }
            else if (k.contrast < 50)
            {
                EXPECT_LT(std::abs(got - 127), std::abs(v - 127));
            }
            else
                EXPECT_EQ(got, v);
        }
    }
}
} // namespace converter_image_entities_test
