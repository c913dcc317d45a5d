// DWF input through the client: this build reads no DWF package or W2D
// stream, so a file of each known kind fails its load with that reason, and a
// file whose header is of no known kind fails with what the header is.

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

#include <FreeImage.h>

#include "converter/CConverter.h"
#include "tests/converter/ConverterFixture.h"
#include "tests/support/DwfPackageBuilder.h"

using namespace convtest;

namespace
{
struct DwfRun
{
    // Stays -1 when the client did not exit by itself, for example after a signal, so it cannot be
    // mistaken for an exit code.
    int status = -1;
    std::string out, err;
};

std::string dwfReadText(const std::string& path)
{
    return wztest::readTestFileString(path);
}

// A scratch file `name` that starts with `header`; its path.
std::string dwfInputFile(const ScratchFolder& scratch, const char* name, const char* header)
{
    const std::string path = scratch.file(name);
    // The header is a C string and stops at the first zero byte, so a header that contains zeros
    // has to be written from a std::string instead.
    std::ofstream(path, std::ios::binary) << header;
    return path;
}

// Converts `view` to the PNG `name`.png and reads it back.
void dwfConvertView(IConverter& c, const ScratchFolder& scratch, const std::string& name, const char16_t* view,
                    DecodedImage& image)
{
    const ConvView named = std::u16string(view);
    // ASSERT leaves this function alone and not the calling test, hence the void return, the image
    // passed by reference and the ASSERT_NO_FATAL_FAILURE around most calls. After a failure the
    // image is as the caller made it.
    ASSERT_EQ(c.Convert(u16(scratch.file(name)), &named), ConvResult::kOk) << u8(prompt(c));
    image = decodeImage(scratch.file(name + ".png"));
}

// Runs the client program as a process of its own and collects its exit code and both outputs. The
// two capture files are reused, so they are read here before another run can overwrite them.
DwfRun dwfRunClient(const ScratchFolder& scratch, const std::string& args)
{
    const std::string out = scratch.file("stdout.txt"), err = scratch.file("stderr.txt");
    // The arguments reach the shell as they are; callers put the quotes around their paths.
    const std::string command = std::string("'") + WZ_CONVERT_EXE + "' " + args + " >" + out + " 2>" + err;
    // The return value is a wait status and not the exit code: an exit with 1 typically arrives as
    // 256, and the macros below take it apart.
    const int raw = std::system(command.c_str());
    DwfRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = dwfReadText(out);
    run.err = dwfReadText(err);
    return run;
}

// Goes through the client program, so a reader set up inside this test process, as the later tests
// do, plays no part. Each file is tried twice, as a conversion and with --info, and both must give
// the same reason on stderr and nothing on stdout.
TEST(ConverterDwfInputTest, EveryHeaderKindFailsItsLoadWithItsReason)
{
    ScratchFolder scratch;
    // Expected wherever the header is recognised and recent enough, be it a package, an older DWF,
    // a W2D stream or a zip.
    const std::string kMissing = "DWF reading needs the DWF toolkit, which this build does not have";
    const std::string kNoKind = "the file is no DWF, DWFx or W2D file (its first twelve bytes are of no known kind)";
    struct Case
    {
        const char* name;
        // A std::string, because the zip header contains zero bytes and needs its length of 12
        // given explicitly.
        std::string bytes;
        std::string reason;
    };
    // A full header such as "(DWF V06.00)" is exactly twelve bytes. A comma in place of the point,
    // ten bytes or none at all make it unknown, while W2D 5.00 is recognised and turned down with
    // its own version in the reason.
    const Case cases[] = {
        {"package.dwf", "(DWF V06.00)PK\x03\x04 rest of a package", kMissing},
        {"old.DWF", "(DWF V00.55)(W2D V00.55)", kMissing},
        {"stream.dwf", "(W2D V06.00)", kMissing},
        {"zip.dwf", std::string("PK\x03\x04\x14\x00\x06\x00\x08\x00\x00\x00", 12), kMissing},
        {"oldstream.dwf", "(W2D V05.00)", "the file is a W2D stream of version 5.00, older than the 6.00 this import reads"},
        {"damaged.dwf", "(DWF V06,00)PK", kNoKind},
        {"short.dwf", "(DWF V06.0", kNoKind},
        {"empty.dwf", "", kNoKind},
    };
    for (const Case& k : cases)
    {
        const std::string path = scratch.file(k.name);
        std::ofstream(path, std::ios::binary) << k.bytes;
        const DwfRun run = dwfRunClient(scratch, "'" + path + "' -o '" + scratch.file("img") + "' --format png");
        EXPECT_EQ(run.status, 1) << k.name << "\nstderr: " << run.err;
        // Path and reason are looked for separately here; the --info check below wants them
        // together in one message.
        EXPECT_NE(run.err.find("Load file " + path + " failure!"), std::string::npos) << k.name << "\n" << run.err;
        EXPECT_NE(run.err.find("(" + k.reason + ")"), std::string::npos) << k.name << "\nstderr: " << run.err;
        EXPECT_TRUE(run.out.empty()) << k.name << "\nstdout: " << run.out;
        // All cases share the output name "img", which works because none of them may write it.
        EXPECT_FALSE(std::filesystem::exists(scratch.file("img.png"))) << k.name;
        // The summary reads the file as a conversion does, never as a DWG.
        const DwfRun info = dwfRunClient(scratch, "--info '" + path + "'");
        EXPECT_EQ(info.status, 1) << k.name << "\nstderr: " << info.err;
        EXPECT_NE(info.err.find("Load file " + path + " failure! (" + k.reason + ")"), std::string::npos)
            << k.name << "\nstderr: " << info.err;
        EXPECT_TRUE(info.out.empty()) << k.name << "\nstdout: " << info.out;
    }
}
// Follows a package from load to image: the sheets handed to the reader must show up as named
// views, and one of those names must be usable for a conversion.
TEST(ConverterDwfInputTest, PackageSheetsAreListedAsViewsAndConvert)
{
    ScratchFolder scratch;
    const std::string path = dwfInputFile(scratch, "sheets.dwf", "(DWF V06.00)PK");
    // Never handed to the converter, yet the load below counts in its packageOpens. It therefore
    // has to exist before put_InputFile and live until the last conversion. The scratch file
    // supplies just the header; the content comes from setPackage.
    dwftest::DwfTestReader reader;
    // Both sheets have the same paper and one diagonal line, so the name is what tells their views
    // apart.
    auto sheet = [](const char16_t* id, const char16_t* name) {
        dwftest::DwfSheetBuilder s(id);
        s.layoutName(name)
            .paper(420.0, 297.0, DwfKit::DwfKitPaper::kMillimeters, 0xFFFFFF)
            .resource(DwfKit::kRoleGraphics2d, dwftest::W2dEventsBuilder().polyline({{0, 0}, {800, 600}}).build());
        return s;
    };
    reader.setPackage(dwftest::DwfPackageBuilder().sheet(sheet(u"1", u"Plan")).sheet(sheet(u"2", u"Elevation")));
    IConverterPtr c = createConverter();
    ASSERT_EQ(c->put_InputFile(u16(path)), ConvResult::kOk) << u8(prompt(*c));
    // One load opens the package once; listing and converting come after this check.
    EXPECT_EQ(reader.packageOpens, 1);
    std::vector<std::u16string> names;
    // Views are numbered from 1 up to and including the count.
    for (std::int32_t i = 1; i <= viewCount(*c); ++i)
    {
        std::optional<std::u16string> name;
        c->get_ViewName(i, &name);
        // A view without a name becomes a text that matches none of the searches, so the test
        // fails in a readable way and does not read an empty optional.
        names.push_back(name.value_or(u"<null>"));
    }
    // The sheets' layouts beside those every new drawing has.
    EXPECT_NE(std::find(names.begin(), names.end(), u"Plan"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), u"Elevation"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), u"Model"), names.end());
    const ConvView view = std::u16string(u"Plan");
    ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
    EXPECT_EQ(c->Convert(u16(scratch.file("plan")), &view), ConvResult::kOk) << u8(prompt(*c));
    EXPECT_TRUE(std::filesystem::exists(scratch.file("plan.png")));
}
// Whether a pixel of the colour (0xRRGGBB) lies in the box of the image.
bool dwfColourIn(const DecodedImage& image, std::uint32_t rgb, int x0, int y0, int x1, int y1)
{
    // The box includes its far edges and must lie inside the image, so 799 and 599 are the largest
    // values for 800 x 600. The mask drops alpha, and the match is exact: a blend at a smoothed
    // edge does not count.
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if ((image.at(x, y) & 0xFFFFFF) == rgb) return true;
    return false;
}

// Draws known shapes in logical units and looks for their colours at computed pixels. Each check
// that finds a colour is paired with one that finds none beyond its edge, so a wrong scale, offset
// or flip fails.
TEST(ConverterDwfInputTest, SheetGraphicsLandWhereTheFitPutsThem)
{
    ScratchFolder scratch;
    const std::string path = dwfInputFile(scratch, "drawn.dwf", "(DWF V06.00)PK");
    dwftest::DwfTestReader reader;
    using DwfKit::DwfKitValue;
    using DwfKit::DwfOpcode;
    // A red polyline along the bottom and right of 4000 x 3000 logical
    // units, a green filled square (500..1500), blue text at (2000, 2000).
    dwftest::W2dEventsBuilder plan;
    // Events work in order like a pen: a colour holds for what follows, and the fill must be
    // switched on before the polygon. Colours are 0xAARRGGBB, and the polygon's first value is its
    // number of points.
    plan.event(DwfOpcode::kColor, {DwfKitValue::integer(0xFFFF0000)})
        .polyline({{0, 0}, {4000, 0}, {4000, 3000}})
        .event(DwfOpcode::kColor, {DwfKitValue::integer(0xFF00FF00)})
        .event(DwfOpcode::kFill, {DwfKitValue::integer(1)})
        .event(DwfOpcode::kPolygon, {DwfKitValue::integer(4),
                                     DwfKitValue::points({{500, 500}, {1500, 500}, {1500, 1500}, {500, 1500}})})
        .event(DwfOpcode::kColor, {DwfKitValue::integer(0xFF0000FF)})
        .event(DwfOpcode::kFont, {DwfKitValue::text(u"Arial"), DwfKitValue::integer(300)})
        .text(u"HHHH", {2000, 2000});
    // The other sheet: a green square on the left, the same frame.
    dwftest::W2dEventsBuilder other;
    // The centre of this square, (3000, 2000), lands at pixel (600, 200): 3000 / 5 across and 600
    // - 2000 / 5 down.
    other.event(DwfOpcode::kColor, {DwfKitValue::integer(0xFFFF0000)})
        .polyline({{0, 0}, {4000, 0}, {4000, 3000}})
        .event(DwfOpcode::kColor, {DwfKitValue::integer(0xFF00FF00)})
        .event(DwfOpcode::kFill, {DwfKitValue::integer(1)})
        .event(DwfOpcode::kPolygon, {DwfKitValue::integer(4),
                                     DwfKitValue::points({{2500, 1500}, {3500, 1500}, {3500, 2500}, {2500, 2500}})});
    dwftest::DwfSheetBuilder s1(u"1");
    s1.layoutName(u"Plan")
        .paper(420.0, 297.0, DwfKit::DwfKitPaper::kMillimeters, 0xFFFFFF)
        .resource(DwfKit::kRoleGraphics2d, plan.build());
    // The paper differs from the first sheet's, yet the same 4000 x 3000 frame is expected to fill
    // the image again.
    dwftest::DwfSheetBuilder s2(u"2");
    s2.layoutName(u"Detail")
        .paper(297.0, 210.0, DwfKit::DwfKitPaper::kMillimeters, 0xFFFFFF)
        .resource(DwfKit::kRoleGraphics2d, other.build());
    reader.setPackage(dwftest::DwfPackageBuilder().sheet(s1).sheet(s2));
    IConverterPtr c = createConverter();
    ASSERT_EQ(c->put_InputFile(u16(path)), ConvResult::kOk) << u8(prompt(*c));
    ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
    // The 800 x 600 image shows the sheet's 4000 x 3000 units, y up: one
    // pixel for five units.
    DecodedImage image;
    ASSERT_NO_FATAL_FAILURE(dwfConvertView(*c, scratch, "plan", u"Plan", image));
    ASSERT_EQ(image.width, 800u);
    ASSERT_EQ(image.height, 600u);
    EXPECT_TRUE(dwfColourIn(image, 0xFF0000, 395, 585, 405, 599)) << "the polyline's bottom edge";
    // x 4000 falls on the last columns and y 1500 on row 300, the middle of the edge.
    EXPECT_TRUE(dwfColourIn(image, 0xFF0000, 785, 295, 799, 305)) << "the polyline's right edge";
    // The inside of the frame must be free of red, which a filled or misplaced polyline would
    // break.
    EXPECT_FALSE(dwfColourIn(image, 0xFF0000, 10, 10, 700, 500));
    // The centre (1000, 1000) is pixel (200, 400).
    EXPECT_TRUE(dwfColourIn(image, 0x00FF00, 195, 395, 205, 405)) << "the square's middle";
    // The square covers columns 100 to 300 and rows 300 to 500; this box lies just inside its top
    // left corner and the next one just inside the bottom right.
    EXPECT_TRUE(dwfColourIn(image, 0x00FF00, 110, 305, 115, 310));
    EXPECT_TRUE(dwfColourIn(image, 0x00FF00, 295, 485, 298, 490));
    // Twenty columns of room after the edge at 300 allow for the outline.
    EXPECT_FALSE(dwfColourIn(image, 0x00FF00, 320, 0, 799, 599)) << "nothing green right of the square";
    EXPECT_FALSE(dwfColourIn(image, 0x00FF00, 0, 0, 799, 280)) << "nor above it";
    // The text: from x 2000 (pixel 400) on, its baseline at y 2000 (pixel 200).
    EXPECT_TRUE(dwfColourIn(image, 0x0000FF, 400, 160, 560, 205)) << "the text";
    // Ten columns of room before the start at 400 leave space for smoothing.
    EXPECT_FALSE(dwfColourIn(image, 0x0000FF, 0, 0, 390, 599)) << "nothing blue left of it";
    // Capital H has no part below the baseline at row 200, so rows from 215 on must hold no blue.
    EXPECT_FALSE(dwfColourIn(image, 0x0000FF, 0, 215, 799, 599)) << "nor below its baseline";

    // Converted from the same load; the second view must show its own graphics and nothing of the
    // first sheet.
    DecodedImage detail;
    ASSERT_NO_FATAL_FAILURE(dwfConvertView(*c, scratch, "detail", u"Detail", detail));
    ASSERT_TRUE(detail.ok());
    EXPECT_TRUE(dwfColourIn(detail, 0x00FF00, 595, 195, 605, 205)) << "the other sheet's square";
    // The square starts at column 500, so everything up to 480 must be free of green.
    EXPECT_FALSE(dwfColourIn(detail, 0x00FF00, 0, 0, 480, 599));
    EXPECT_FALSE(dwfColourIn(detail, 0x0000FF, 0, 0, 799, 599)) << "no text on the other sheet";
}
// A PNG of one colour (0xRRGGBB), made by FreeImage.
std::vector<std::uint8_t> dwfPng(int width, int height, std::uint32_t rgb)
{
    FIBITMAP* pBitmap = FreeImage_Allocate(width, height, 24);
    // RGBQUAD lists blue first, so the low byte of 0xRRGGBB goes in front: 0x0000FF gives blue 255
    // and red 0.
    RGBQUAD colour{BYTE(rgb & 0xFF), BYTE((rgb >> 8) & 0xFF), BYTE(rgb >> 16), 0};
    FreeImage_FillBackground(pBitmap, &colour, 0);
    FIMEMORY* pMemory = FreeImage_OpenMemory();
    FreeImage_SaveToMemory(FIF_PNG, pBitmap, pMemory, 0);
    BYTE* pData = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(pMemory, &pData, &size);
    // The pointer from FreeImage_AcquireMemory belongs to the memory stream, so the bytes must be
    // copied before the stream is closed.
    std::vector<std::uint8_t> bytes(pData, pData + size);
    FreeImage_CloseMemory(pMemory);
    // Bitmap and stream are separate C handles, and each has to be released by hand.
    FreeImage_Unload(pBitmap);
    return bytes;
}

// Checks two ways for a picture to reach a sheet: an image event inside the W2D stream, placed in
// logical units, and a raster overlay beside it, placed in paper millimetres.
TEST(ConverterDwfInputTest, SheetImagesAndOverlaysShowTheirPixels)
{
    ScratchFolder scratch;
    const std::string path = dwfInputFile(scratch, "images.dwf", "(DWF V06.00)PK");
    dwftest::DwfTestReader reader;
    using DwfKit::DwfKitValue;
    using DwfKit::DwfOpcode;
    // A red frame of 4000 x 3000 units; a 4 x 4 green RGB image over
    // (500, 500)-(1500, 1500), the square of the graphics test.
    const std::vector<std::uint8_t> green = [] {
        std::vector<std::uint8_t> rgb;
        // Sixteen pixels of three bytes each, the 48 bytes a 4 x 4 RGB image needs.
        for (int i = 0; i < 16; ++i) rgb.insert(rgb.end(), {0, 255, 0});
        return rgb;
    }();
    dwftest::W2dEventsBuilder plan;
    // The image event carries its two corner points first and its pixels last. Four pixels a side
    // are stretched over 1000 units, 200 pixels of the result, so each source pixel covers 50.
    plan.event(DwfOpcode::kColor, {DwfKitValue::integer(0xFFFF0000)})
        .polyline({{0, 0}, {4000, 0}, {4000, 3000}})
        .event(DwfOpcode::kImage, {DwfKitValue::points({{500, 500}, {1500, 1500}}), DwfKitValue::integer(4),
                                   DwfKitValue::integer(4), DwfKitValue::integer(6), DwfKitValue::integer(1),
                                   DwfKitValue::bytes(green)});
    // A blue PNG laid over the paper at (250, 50)-(330, 130) millimetres.
    DwfKit::DwfKitResource overlay;
    overlay.resourceClass = DwfKit::DwfKitResource::kImage;
    overlay.role = DwfKit::kRoleRasterOverlay;
    overlay.mimeType = u"image/png";
    overlay.href = u"overlay.png";
    overlay.extents = {0, 0, 80, 80};
    // The shifts stand in the fourth column, 250 and 50, with a scale of 1. The extents (0,
    // 0)-(80, 80) therefore land on (250, 50)-(330, 130).
    overlay.transform = {1, 0, 0, 250, 0, 1, 0, 50, 0, 0, 1, 0, 0, 0, 0, 1};
    // Made from blue, the one colour neither the frame nor the stream's image uses, so a blue
    // pixel can come from nothing but the overlay.
    overlay.bytes = std::make_shared<const std::vector<std::uint8_t>>(dwfPng(16, 16, 0x0000FF));
    dwftest::DwfSheetBuilder s1(u"1");
    s1.layoutName(u"Plan")
        .paper(420.0, 297.0, DwfKit::DwfKitPaper::kMillimeters, 0xFFFFFF)
        .resource(DwfKit::kRoleGraphics2d, plan.build())
        .resource(overlay);
    reader.setPackage(dwftest::DwfPackageBuilder().sheet(s1));
    IConverterPtr c = createConverter();
    ASSERT_EQ(c->put_InputFile(u16(path)), ConvResult::kOk) << u8(prompt(*c));
    ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
    DecodedImage image;
    ASSERT_NO_FATAL_FAILURE(dwfConvertView(*c, scratch, "plan", u"Plan", image));
    ASSERT_EQ(image.width, 800u);
    ASSERT_EQ(image.height, 600u);
    EXPECT_TRUE(dwfColourIn(image, 0xFF0000, 395, 585, 405, 599)) << "the frame";
    EXPECT_TRUE(dwfColourIn(image, 0x00FF00, 195, 395, 205, 405)) << "the image's middle";
    EXPECT_TRUE(dwfColourIn(image, 0x00FF00, 110, 305, 115, 310));
    EXPECT_TRUE(dwfColourIn(image, 0x00FF00, 290, 490, 295, 495));
    EXPECT_FALSE(dwfColourIn(image, 0x00FF00, 320, 0, 799, 599)) << "nothing green right of the image";
    EXPECT_FALSE(dwfColourIn(image, 0x00FF00, 0, 0, 799, 280)) << "nor above it";
    // 2.1265 pixels a millimetre: the overlay spans x 532..702, y 323..494.
    EXPECT_TRUE(dwfColourIn(image, 0x0000FF, 612, 404, 620, 412)) << "the overlay's middle";
    // 250 mm is column 532 and 130 mm is row 323, counted up from the bottom; this box lies just
    // inside that corner and the next just inside the opposite one.
    EXPECT_TRUE(dwfColourIn(image, 0x0000FF, 540, 330, 545, 335));
    EXPECT_TRUE(dwfColourIn(image, 0x0000FF, 690, 482, 695, 487));
    EXPECT_FALSE(dwfColourIn(image, 0x0000FF, 0, 0, 520, 599)) << "nothing blue left of the overlay";
    EXPECT_FALSE(dwfColourIn(image, 0x0000FF, 0, 0, 799, 310)) << "nor above it";
}
// A package with a 2D sheet and a 3D section: the section's shell must appear in the Model view
// with the right colours on the right faces.
TEST(ConverterDwfInputTest, AModelSectionFillsModelSpaceBesideTheSheet)
{
    ScratchFolder scratch;
    const std::string path = dwfInputFile(scratch, "model.dwf", "(DWF V06.00)PK");
    dwftest::DwfTestReader reader;
    using DwfKit::W3dKitEvent;
    using DwfKit::W3dOpcode;
    // A square in the stream's x-z plane (flat on the drawing's x-y plane
    // once Y up turns to Z up) of two triangles: the segment's green for
    // the first, the second's own blue.
    std::vector<W3dKitEvent> events;
    events.push_back(W3dKitEvent{W3dOpcode::kOpenSegment, "part", {}, {}, {}, {}});
    // Set inside the segment before the shell, this green applies to faces that bring no colour of
    // their own.
    events.push_back(W3dKitEvent{W3dOpcode::kColorRgb, {}, {}, {0.0f, 1.0f, 0.0f}, {0x01}, {}});
    // Four points, then one colour triple per face, then the face list: 4 points, 2 faces, 8
    // entries, each face led by its corner count of 3. Face (0, 1, 2) has flag 0 and keeps the
    // green; face (0, 2, 3) has flag 1 and takes its triple, blue.
    events.push_back(W3dKitEvent{W3dOpcode::kShell, {}, {0, 0, 0, 10, 0, 0, 10, 0, 10, 0, 0, 10},
                                 {0, 0, 0, 0, 0, 1}, {4, 2, 8, 3, 0, 1, 2, 3, 0, 2, 3}, {0, 1}});
    // Closes the segment opened by the first event.
    events.push_back(W3dKitEvent{W3dOpcode::kCloseSegment, {}, {}, {}, {}, {}});
    DwfKit::DwfKitResource stream;
    stream.role = DwfKit::kRoleGraphics3d;
    stream.mimeType = DwfKit::kMimeW3d;
    stream.w3dEvents = std::make_shared<const std::vector<W3dKitEvent>>(events);
    dwftest::DwfSheetBuilder sheet(u"1");
    sheet.layoutName(u"Plan").resource(DwfKit::kRoleGraphics2d,
                                       dwftest::W2dEventsBuilder().polyline({{0, 0}, {800, 600}}).build());
    dwftest::DwfSheetBuilder model(u"2");
    // The section type sends this one to model space, while the plain sheet becomes a layout of
    // its own.
    model.type(DwfKit::DwfKitSection::kEModel).resource(stream);
    reader.setPackage(dwftest::DwfPackageBuilder().sheet(sheet).sheet(model));
    IConverterPtr c = createConverter();
    ASSERT_EQ(c->put_InputFile(u16(path)), ConvResult::kOk) << u8(prompt(*c));
    ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
    DecodedImage image;
    ASSERT_NO_FATAL_FAILURE(dwfConvertView(*c, scratch, "model", u"Model", image));
    ASSERT_TRUE(image.ok());
    // The square fills the height of the 800 x 600 image, centred: x 100..700.
    EXPECT_TRUE(dwfColourIn(image, 0x00FF00, 390, 0, 410, 20)) << "the first triangle's top edge";
    // Stream z runs down the image after the turn, so the first triangle, with corners (0, 0),
    // (10, 0) and (10, 10) in x and z, takes the top and right edges.
    EXPECT_TRUE(dwfColourIn(image, 0x00FF00, 680, 290, 699, 310)) << "and its right edge";
    EXPECT_TRUE(dwfColourIn(image, 0x0000FF, 100, 290, 120, 310)) << "the second triangle's left edge";
    EXPECT_TRUE(dwfColourIn(image, 0x0000FF, 390, 580, 410, 599)) << "and its bottom edge";
    // The diagonal runs from (100, 0) to (700, 600). At row 200 it is at column 300, so nothing
    // blue may lie right of 420 above that row.
    EXPECT_FALSE(dwfColourIn(image, 0x0000FF, 420, 0, 799, 200)) << "no blue in the first triangle's corner";
}
// A version 00.55 header leads to a single W2D stream and no package, and its graphics go into the
// Model view.
TEST(ConverterDwfInputTest, AnOlderDwfIsOneStreamDrawnInTheModel)
{
    ScratchFolder scratch;
    const std::string path = dwfInputFile(scratch, "old.dwf", "(DWF V00.55)(W2D V00.55)");
    dwftest::DwfTestReader reader;
    using DwfKit::DwfKitValue;
    using DwfKit::DwfOpcode;
    // A red frame of 3000 x 1500 and a green square in its upper right quarter.
    reader.setW2dStream(dwftest::W2dEventsBuilder()
                            .event(DwfOpcode::kColor, {DwfKitValue::integer(0xFFFF0000)})
                            .polyline({{0, 0}, {3000, 0}, {3000, 1500}, {0, 1500}, {0, 0}})
                            .event(DwfOpcode::kColor, {DwfKitValue::integer(0xFF00FF00)})
                            .event(DwfOpcode::kFill, {DwfKitValue::integer(1)})
                            .event(DwfOpcode::kPolygon,
                                   {DwfKitValue::integer(3), DwfKitValue::points({{2000, 1000}, {2800, 1000}, {2800, 1400}})})
                            .build());
    IConverterPtr c = createConverter();
    ASSERT_EQ(c->put_InputFile(u16(path)), ConvResult::kOk) << u8(prompt(*c));
    // Together the two counters show that the header alone chose the way in: one stream was opened
    // and no package.
    EXPECT_EQ(reader.streamOpens, 1);
    EXPECT_EQ(reader.packageOpens, 0);
    ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
    DecodedImage image;
    ASSERT_NO_FATAL_FAILURE(dwfConvertView(*c, scratch, "model", u"Model", image));
    ASSERT_EQ(image.width, 800u);
    ASSERT_EQ(image.height, 600u);
    // 3000 x 1500 across 800 pixels: 3.75 units a pixel, the frame centred
    // in y between rows 100 and 500.
    EXPECT_TRUE(dwfColourIn(image, 0xFF0000, 395, 490, 405, 510)) << "the frame's bottom";
    // 1500 units are 400 pixels, which leaves 100 empty rows above and below the frame.
    EXPECT_TRUE(dwfColourIn(image, 0xFF0000, 395, 90, 405, 110)) << "the frame's top";
    // The polygon's corners land near (533, 233), (747, 233) and (747, 127), and this box reaches
    // inside below the slanted side.
    EXPECT_TRUE(dwfColourIn(image, 0x00FF00, 700, 150, 740, 190)) << "the triangle";
    // The leftmost corner is at column 533, so nothing green may lie up to 520.
    EXPECT_FALSE(dwfColourIn(image, 0x00FF00, 0, 0, 520, 599));
    // The lower side is at row 233, so nothing green may lie from row 240 down.
    EXPECT_FALSE(dwfColourIn(image, 0x00FF00, 0, 240, 799, 599));
}
} // namespace

// The horizontal span of the colour's pixels (0xRRGGBB) in the image; -1 when none.
int dwfColourSpan(const DecodedImage& image, std::uint32_t rgb)
{
    // -1 means that no pixel has matched yet; the first match sets both ends.
    int lo = -1, hi = -1;
    for (int y = 0; y < int(image.height); ++y)
        for (int x = 0; x < int(image.width); ++x)
            if ((image.at(x, y) & 0xFFFFFF) == rgb)
            {
                lo = lo < 0 ? x : std::min(lo, x);
                hi = std::max(hi, x);
            }
    // Last column minus first, so colour in a single column gives 0. A caller that asks for more
    // than 0 thus rules out both no match and a single column.
    return lo < 0 ? -1 : hi - lo;
}

// Null tells the caller that the font is not installed at this path; the bytes are shared, so both
// kinds of package can hold the same copy.
std::shared_ptr<const std::vector<std::uint8_t>> dwfFontFile(const char* name)
{
    std::ifstream in(std::string("/usr/share/fonts/truetype/dejavu/") + name, std::ios::binary);
    if (!in) return nullptr;
    return std::make_shared<const std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in),
                                                             std::istreambuf_iterator<char>());
}

// Compares three images of one page: W2D with the embedded font, W2D without it, and the same page
// as a DWFx. The first pair shows that the embedded face is used, the outer pair that both formats
// draw alike.
TEST(ConverterDwfInputTest, EmbeddedFontsDrawTheSheetsTextAndADwfxPageDrawsAsItsTwin)
{
    const auto mono = dwfFontFile("DejaVuSansMono.ttf");
    // The font comes from the machine and not from the test data, so its absence skips the test
    // and does not fail it.
    if (!mono) GTEST_SKIP() << "DejaVu Sans Mono is not installed";
    using DwfKit::DwfKitValue;
    using DwfKit::DwfOpcode;
    ScratchFolder scratch;
    // Blue "iiii" in the W2D font "Arial", which the package holds as a
    // monospaced face: its letters are about three times as far apart as
    // Arial's stand-in sets them.
    auto convert = [&](bool dwfx, bool embedded, const std::string& name) {
        // Made anew for each call and gone at its end, so no package carries over to the next
        // conversion.
        dwftest::DwfTestReader reader;
        dwftest::DwfSheetBuilder s(u"1");
        s.layoutName(u"Plan").paper(420.0, 297.0, DwfKit::DwfKitPaper::kMillimeters, 0xFFFFFF);
        if (!dwfx)
        {
            // The page's logical units: 100 a page unit, y up.
            dwftest::W2dEventsBuilder plan;
            // Each page coordinate is multiplied by 100 and its y negated: the page's (4000, 3000)
            // becomes (400000, -300000) and the text origin (2000, 1000) becomes (200000,
            // -100000). A change here needs the same change in the page elements below.
            plan.event(DwfOpcode::kColor, {DwfKitValue::integer(0xFFFF0000)})
                .event(DwfOpcode::kLineWeight, {DwfKitValue::integer(100)})
                .polyline({{0, 0}, {400000, 0}, {400000, -300000}})
                .event(DwfOpcode::kColor, {DwfKitValue::integer(0xFF00FF00)})
                .event(DwfOpcode::kFill, {DwfKitValue::integer(1)})
                .event(DwfOpcode::kPolygon, {DwfKitValue::integer(5), DwfKitValue::points({{50000, -250000},
                                                                                             {150000, -250000},
                                                                                             {150000, -150000},
                                                                                             {50000, -150000},
                                                                                             {50000, -250000}})})
                .event(DwfOpcode::kFill, {DwfKitValue::integer(0)})
                .event(DwfOpcode::kColor, {DwfKitValue::integer(0xFF0000FF)})
                .event(DwfOpcode::kFont, {DwfKitValue::text(u"Arial"), DwfKitValue::integer(30000),
                                          DwfKitValue::integer(0)})
                .text(u"iiii", {200000, -100000});
            s.resource(DwfKit::kRoleGraphics2d, plan.build());
            DwfKit::DwfKitResource font;
            font.resourceClass = DwfKit::DwfKitResource::kFont;
            font.role = DwfKit::kRoleFont;
            // Ties the face to the font event above, which asks for "Arial" too.
            font.logfontName = u"Arial";
            font.bytes = mono;
            // Leaving the font out is the sole difference between the "embedded" and "substitute"
            // packages.
            if (embedded) s.resource(font);
        }
        else
        {
            // An empty fill or stroke means that part is not painted, so one helper serves both
            // the open line and the filled square.
            auto path = [](const char16_t* data, std::optional<std::uint32_t> fill, std::optional<std::uint32_t> stroke) {
                DwfKit::XpsKitElement e;
                e.data = data;
                e.fill = fill;
                e.stroke = stroke;
                return e;
            };
            DwfKit::XpsKitElement glyphs;
            glyphs.kind = DwfKit::XpsKitElement::kGlyphs;
            glyphs.unicodeString = u"iiii";
            glyphs.originX = 2000;
            glyphs.originY = 1000;
            glyphs.fontRenderingEmSize = 300;
            // Relative to the page "Pages/1.fpage", this names "Pages/mono.ttf", the href given to
            // the font resource below.
            glyphs.fontUri = u"./mono.ttf";
            glyphs.fill = 0xFF0000FFu;
            // The order of the elements is the painting order and follows the W2D events: line,
            // square, text.
            auto elements = std::make_shared<std::vector<DwfKit::XpsKitElement>>(std::vector<DwfKit::XpsKitElement>{
                path(u"M 0,0 L 4000,0 4000,3000", std::nullopt, 0xFFFF0000u),
                path(u"M 500,2500 L 1500,2500 1500,1500 500,1500 Z", 0xFF00FF00u, std::nullopt), glyphs});
            DwfKit::DwfKitResource page;
            page.role = DwfKit::kRoleGraphics2d;
            page.href = u"Pages/1.fpage";
            page.pageElements = elements;
            DwfKit::DwfKitResource font;
            // In a DWFx the font is an ordinary part found by its href, so it has no logfont name
            // here. It goes in whatever `embedded` says.
            font.resourceClass = DwfKit::DwfKitResource::kOther;
            font.href = u"Pages/mono.ttf";
            font.bytes = mono;
            s.resource(page).resource(font);
        }
        reader.setPackage(dwftest::DwfPackageBuilder().sheet(s));
        // Both files are called .dwf, so the first bytes decide the kind: the zip signature for
        // the DWFx, padded to twelve bytes, or the DWF header.
        const std::string input = dwfx ? dwfInputFile(scratch, (name + ".dwf").c_str(), "PK\x03\x04....xxxx")
                                       : dwfInputFile(scratch, (name + ".dwf").c_str(), "(DWF V06.00)PK");
        IConverterPtr c = createConverter();
        DecodedImage image;
        // The lambda returns an image, and ASSERT needs a void function, so failures here do not
        // stop the run. An image that was not made is caught by the ok() check after the three
        // calls.
        EXPECT_EQ(c->put_InputFile(u16(input)), ConvResult::kOk) << u8(prompt(*c));
        EXPECT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
        dwfConvertView(*c, scratch, name, u"Plan", image);
        return image;
    };
    const DecodedImage embedded = convert(false, true, "embedded");
    const DecodedImage substitute = convert(false, false, "substitute");
    const DecodedImage page = convert(true, true, "page");
    ASSERT_TRUE(embedded.ok() && substitute.ok() && page.ok());
    const int wide = dwfColourSpan(embedded, 0x0000FF), narrow = dwfColourSpan(substitute, 0x0000FF);
    EXPECT_GT(wide, 0);
    EXPECT_GT(narrow, 0);
    // The polyline runs along y 0 and everything else lies at negative y, so this edge must be at
    // the top of the image.
    EXPECT_TRUE(dwfColourIn(embedded, 0xFF0000, 395, 0, 405, 15)) << "the frame's top";
    // The blue text: four advances of 0.6 em against about 0.22 em, 60
    // pixels an em.
    EXPECT_GT(wide - narrow, 60) << "the embedded face's text is wider";
    // Each letter advances 0.6 x 60 = 36 pixels, so the fourth starts at 400 + 3 x 36 = 508.
    EXPECT_TRUE(dwfColourIn(embedded, 0x0000FF, 520, 150, 560, 205)) << "the last letter";
    // Four advances of 0.22 em are about 53 pixels, so the substitute's text ends near column 453,
    // well before 480.
    EXPECT_FALSE(dwfColourIn(substitute, 0x0000FF, 480, 0, 799, 599));
    EXPECT_FALSE(dwfColourIn(page, 0x0000FF, 0, 0, 390, 599)) << "nothing blue left of the text";
    // On the page y runs down: the centre (1000, 2000) is pixel (200, 400), the place its W2D twin
    // gives.
    EXPECT_TRUE(dwfColourIn(page, 0x00FF00, 195, 395, 205, 405)) << "the square's middle";
    // The page draws as its twin: at most a few pixels apart.
    ASSERT_EQ(page.width, embedded.width);
    // Equal sizes come first because the loop reads both images at the same coordinates.
    ASSERT_EQ(page.height, embedded.height);
    int differing = 0;
    for (int y = 0; y < int(page.height); ++y)
        for (int x = 0; x < int(page.width); ++x) differing += page.at(x, y) != embedded.at(x, y) ? 1 : 0;
    // Few pixels may differ, which leaves room for rounding between the two coordinate scales but
    // not for a moved shape or another font.
    EXPECT_LT(differing, 40);
}
