// Framing a conversion: zoom to extents leaves construction lines and rays
// out wherever they are drawn from, and a paper layout's extents take in its
// viewports. The framing is checked against the closed form of the zoom:
// the extents widened by 2 % fill the image's tighter side, centred.

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include "converter/CConverter.h"
#include "database/curves/WzDbLine.h"
#include "database/layouts/WzDbViewport.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "tests/converter/ConverterFixture.h"

using namespace convtest;

namespace
{
// One LINE from (3, 7) to (13, 2) in red, then the entities given (group
// text).
std::string framingDxf(const std::string& extra)
{
    return "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  0\nENDSEC\n"
           "  0\nSECTION\n  2\nENTITIES\n"
           "  0\nLINE\n100\nAcDbEntity\n  8\n0\n 62\n1\n100\nAcDbLine\n"
           " 10\n3.0\n 20\n7.0\n 30\n0.0\n 11\n13.0\n 21\n2.0\n 31\n0.0\n" +
           extra + "  0\nENDSEC\n  0\nEOF\n";
}

std::string rayGroups(double x, double y, double dx, double dy)
{
    return "  0\nRAY\n100\nAcDbEntity\n  8\n0\n 62\n3\n100\nAcDbRay\n 10\n" + std::to_string(x) + "\n 20\n" +
           std::to_string(y) + "\n 30\n0.0\n 11\n" + std::to_string(dx) + "\n 21\n" + std::to_string(dy) + "\n 31\n0.0\n";
}

std::string xlineGroups(double x, double y, double dx, double dy)
{
    return "  0\nXLINE\n100\nAcDbEntity\n  8\n0\n 62\n3\n100\nAcDbXline\n 10\n" + std::to_string(x) + "\n 20\n" +
           std::to_string(y) + "\n 30\n0.0\n 11\n" + std::to_string(dx) + "\n 21\n" + std::to_string(dy) + "\n 31\n0.0\n";
}

struct FramingInk
{
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool any() const { return x1 >= 0; }
};

// Bounds of the pixels of one colour (alpha ignored).
FramingInk framingInkOf(const DecodedImage& image, std::uint32_t rgb)
{
    FramingInk box;
    for (int y = 0; y < int(image.height); ++y)
        for (int x = 0; x < int(image.width); ++x)
            if ((image.at(x, y) & 0xFFFFFFu) == rgb)
            {
                box.x0 = std::min(box.x0, x), box.y0 = std::min(box.y0, y);
                box.x1 = std::max(box.x1, x), box.y1 = std::max(box.y1, y);
            }
    return box;
}

// Where the zoom puts a world point when the extents lo..hi fill a w x h
// image with the 2 % margin.
struct ZoomFrame
{
    double cx, cy, scale, w, h;
    ZoomFrame(double x0, double y0, double x1, double y1, int width, int height)
        : cx((x0 + x1) / 2), cy((y0 + y1) / 2),
          scale(std::min(width / ((x1 - x0) * 1.02), height / ((y1 - y0) * 1.02))), w(width), h(height)
    {
    }
    double px(double x) const { return w / 2 + (x - cx) * scale; }
    double py(double y) const { return h / 2 - (y - cy) * scale; }
};

void expectFramedInk(const FramingInk& box, const ZoomFrame& f, double x0, double y0, double x1, double y1)
{
    ASSERT_TRUE(box.any());
    EXPECT_NEAR(box.x0, f.px(x0), 2.0);
    EXPECT_NEAR(box.x1, f.px(x1), 2.0);
    EXPECT_NEAR(box.y0, f.py(y1), 2.0);
    EXPECT_NEAR(box.y1, f.py(y0), 2.0);
}

constexpr std::uint32_t kFramingRed = 0xFF0000u;
constexpr std::uint32_t kFramingBlue = 0x0000FFu;

TEST(ConverterFramingTest, InfiniteLinesNeverWidenTheExtentsTheImageIsFramedOn)
{
    struct Case
    {
        const char* name;
        std::string extra;
    };
    const Case cases[] = {
        {"nothing else", ""},
        {"a ray from inside", rayGroups(5, 5, 0.6, 0.8)},
        {"a ray from far away", rayGroups(-4000, 2500, 0.84889, -0.52855)},
        {"a construction line", xlineGroups(8, 4.5, -0.28, 0.96)},
        {"an almost vertical construction line", xlineGroups(8, -3e4, 1e-9, 1.0)},
        {"both", rayGroups(13, 2, -1, 0) + xlineGroups(3, 7, 0.70710678, 0.70710678)},
    };
    ScratchFolder scratch;
    IConverterPtr c = createConverter();
    ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
    int n = 0;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        const std::string in = scratch.file("drawing" + std::to_string(n) + ".dxf");
        std::ofstream(in, std::ios::binary) << framingDxf(k.extra);
        ASSERT_EQ(c->put_InputFile(u16(in)), ConvResult::kOk) << u8(prompt(*c));
        const std::string out = scratch.file("image" + std::to_string(n++));
        ASSERT_EQ(c->Convert(u16(out), nullptr), ConvResult::kOk) << u8(prompt(*c));
        const DecodedImage image = decodeImage(out + ".png");
        ASSERT_TRUE(image.ok());
        // The red line alone sets the frame: 3..13 by 2..7.
        expectFramedInk(framingInkOf(image, kFramingRed), ZoomFrame(3, 2, 13, 7, 800, 600), 3, 2, 13, 7);
        // What is infinite is still drawn.
        if (!k.extra.empty())
        {
            EXPECT_TRUE(framingInkOf(image, 0x00FF00u).any());
        }
    }
}

// The shared drawing with a ray: converted as it is and from a copy without
// the ray, everything but the ray lands on the same pixels.
TEST(ConverterFramingTest, ARealDrawingIsFramedAsIfItsRayWereNotThere)
{
    ScratchFolder scratch;
    std::ifstream source(testdata("drawings/2018/TS1.dxf"), std::ios::binary);
    ASSERT_TRUE(source.good());
    const std::string text((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
    // The RAY record runs from its "  0" line up to the next one.
    const std::size_t at = text.find("\nRAY\r\n") != std::string::npos ? text.find("\nRAY\r\n") : text.find("\nRAY\n");
    ASSERT_NE(at, std::string::npos);
    const std::size_t begin = text.rfind("  0", at);
    const std::size_t end = text.find("\n  0", at + 4);
    ASSERT_TRUE(begin != std::string::npos && end != std::string::npos);
    const std::string withoutRay = scratch.file("noray.dxf");
    std::ofstream(withoutRay, std::ios::binary) << text.substr(0, begin) << text.substr(end + 1);

    IConverterPtr c = createConverter();
    ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
    DecodedImage images[2];
    const std::string inputs[2] = {testdata("drawings/2018/TS1.dxf"), withoutRay};
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_EQ(c->put_InputFile(u16(inputs[i])), ConvResult::kOk) << u8(prompt(*c));
        const std::string out = scratch.file("image" + std::to_string(i));
        ASSERT_EQ(c->Convert(u16(out), nullptr), ConvResult::kOk) << u8(prompt(*c));
        images[i] = decodeImage(out + ".png");
        ASSERT_TRUE(images[i].ok());
    }
    int lit = 0, moved = 0, extra = 0;
    for (int y = 0; y < int(images[1].height); ++y)
        for (int x = 0; x < int(images[1].width); ++x)
        {
            const std::uint32_t a = images[0].at(x, y) & 0xFFFFFFu, b = images[1].at(x, y) & 0xFFFFFFu;
            if (b != 0) ++lit;
            if (b != 0 && a != b) ++moved;
            if (b == 0 && a != 0) ++extra;
        }
    EXPECT_GT(lit, 500);
    // A few pixels where the ray crosses what is drawn.
    EXPECT_LT(moved, 20);
    // The ray itself: a line across part of the image, no more.
    EXPECT_GT(extra, 100);
    EXPECT_LT(extra, 3000);
}

// A paper layout holding one viewport onto the model's red line and one
// blue line of its own, converted with the sheet as it is made here.
class PaperFramingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string in = scratch.file("model.dxf");
        std::ofstream(in, std::ios::binary) << framingDxf("");
        pDb = converter().readOrRecover(u16(in));
        ASSERT_TRUE(pDb);
        pDb->setTILEMODE(false);
        const WzDbObjectPtr pObject = pDb->paperSpaceBlockId().openOrThrow(WzDb::kForWrite);
        auto* pPaper = dynamic_cast<WzDbBlockTableRecord*>(pObject.get());
        ASSERT_NE(pPaper, nullptr);
        const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
        pLine->applyDatabaseDefaults(pDb.get());
        pLine->setStartPoint(WzGePoint3d(0, 0, 0));
        pLine->setEndPoint(WzGePoint3d(20, 10, 0));
        pLine->setColorIndex(5);
        pPaper->appendEntity(pLine.get());
    }
    // A viewport centred at (100, 80), 60 x 40, showing the model's line.
    void addViewport(bool on)
    {
        const WzDbObjectPtr pObject = pDb->paperSpaceBlockId().openOrThrow(WzDb::kForWrite);
        auto* pPaper = dynamic_cast<WzDbBlockTableRecord*>(pObject.get());
        ASSERT_NE(pPaper, nullptr);
        const WzDbViewportPtr pViewport = WzDbViewport::createObject();
        pViewport->applyDatabaseDefaults(pDb.get());
        pViewport->setCenterPoint(WzGePoint3d(100, 80, 0));
        pViewport->setWidth(60);
        pViewport->setHeight(40);
        pViewport->setViewCenter(WzGePoint2d(8, 4.5));
        pViewport->setViewHeight(8);
        pPaper->appendEntity(pViewport.get());
        if (on)
            pViewport->setOn();
        else
            pViewport->setOff();
    }
    DecodedImage convert()
    {
        CIMGRender& context = converter().context();
        context.settings().imageFormat = 3;
        const std::string out = scratch.file("sheet");
        std::u16string error;
        EXPECT_EQ(context.renderAndSave(pDb.get(), u16(out), error), 0) << u8(error);
        return decodeImage(out + ".png");
    }
    CConverter& converter() { return static_cast<CConverter&>(*c); }

    ScratchFolder scratch;
    IConverterPtr c = createConverter();
    WzSmartPtr<WzDbDatabase> pDb;
};

TEST_F(PaperFramingTest, TheExtentsOfAPaperLayoutTakeInEveryViewportThatIsOn)
{
    addViewport(true);
    const DecodedImage image = convert();
    ASSERT_TRUE(image.ok());
    // The blue line and the viewport's 70..130 by 60..100 together.
    const ZoomFrame frame(0, 0, 130, 100, 800, 600);
    expectFramedInk(framingInkOf(image, kFramingBlue), frame, 0, 0, 20, 10);
    // The model's line shows inside the viewport's rectangle.
    const FramingInk red = framingInkOf(image, kFramingRed);
    ASSERT_TRUE(red.any());
    EXPECT_GE(red.x0, frame.px(70) - 2);
    EXPECT_LE(red.x1, frame.px(130) + 2);
    EXPECT_GE(red.y0, frame.py(100) - 2);
    EXPECT_LE(red.y1, frame.py(60) + 2);
}

TEST_F(PaperFramingTest, AViewportThatIsOffLeavesTheExtentsToThePaperEntities)
{
    addViewport(false);
    const DecodedImage image = convert();
    ASSERT_TRUE(image.ok());
    expectFramedInk(framingInkOf(image, kFramingBlue), ZoomFrame(0, 0, 20, 10, 800, 600), 0, 0, 20, 10);
    EXPECT_FALSE(framingInkOf(image, kFramingRed).any());
}
} // namespace
