// Pixel probes of the drawings that hold only multiline text or only a
// multiline. The one MTEXT of Text (height 0.2, top left attachment,
// reference width 13.03, about a hundred characters, style "Standard" in
// Arial) shows, in the default layout and in the model layout, as one white
// line of ink: Arial's stand-in keeps Arial's widths, so the text fits its
// width as it did where it was made. The zoom to extents fits the line to the
// width of the image and centres it. The one MLINE of
// Multiline (style "Standard": elements at +0.5 and -0.5, top justification,
// scale 1) shows as its two element lines where the zoom puts them.

#include <algorithm>
#include <cmath>

#include "converter/CConverter.h"
#include "database/entities/WzDbEntityClasses.h"
#include "database/entities/WzDbEntityClassesImpl.h"
#include "database/leaders/WzDbMline.h"
#include "database/leaders/WzDbMlineImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "tests/converter/ConverterFixture.h"

using namespace convtest;

namespace text_probe_test
{
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr std::uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;

struct Band
{
    int top = 0, bottom = 0;  // rows with ink, inclusive
    int left = kWidth, right = -1;
};

// The runs of rows that hold ink, with the ink's left and right ends; rows
// closer than gap rows join one band.
std::vector<Band> inkBands(const DecodedImage& image, int gap)
{
    std::vector<Band> bands;
    int lastInkRow = -1000;
    for (int y = 0; y < int(image.height); ++y)
    {
        int left = kWidth, right = -1;
        for (int x = 0; x < int(image.width); ++x)
            if (image.at(x, y) != kBlack) left = std::min(left, x), right = std::max(right, x);
        if (right < 0) continue;
        if (bands.empty() || y - lastInkRow > gap) bands.push_back(Band{y, y, left, right});
        Band& b = bands.back();
        b.bottom = y, b.left = std::min(b.left, left), b.right = std::max(b.right, right);
        lastInkRow = y;
    }
    return bands;
}

struct TextCase
{
    const char* drawing;
    const char* view;  // null: the default layout
};

// The test name of a case: the drawing's path below "drawings/" and the view.
std::string caseName(const ::testing::TestParamInfo<TextCase>& info)
{
    std::string name = std::string(info.param.drawing).substr(9);
    name += info.param.view ? std::string("_") + info.param.view : std::string("_default");
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

class MTextProbeTest : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(MTextProbeTest, TheTextShowsAsOneLineFittedToTheImage)
{
    const TextCase k = GetParam();
    ScratchFolder scratch;
    IConverterPtr c = createConverter();
    ASSERT_EQ(c->put_InputFile(u16(testdata(k.drawing))), ConvResult::kOk) << u8(prompt(*c));
    ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
    const std::string out = scratch.file("text");
    if (k.view)
    {
        const ConvView view = u16(k.view);
        ASSERT_EQ(c->Convert(u16(out), &view), ConvResult::kOk) << u8(prompt(*c));
    }
    else
        ASSERT_EQ(c->Convert(u16(out), nullptr), ConvResult::kOk) << u8(prompt(*c));
    const DecodedImage image = decodeImage(out + ".png");
    ASSERT_TRUE(image.ok());
    ASSERT_EQ(image.width, std::uint32_t(kWidth));

    std::size_t ink = 0, white = 0;
    for (std::uint32_t p : image.pixels) ink += p != kBlack, white += p == kWhite;
    ASSERT_GT(ink, 500u) << "blank image";
    // Layer 0 draws in colour 7: white on the black background.
    EXPECT_GT(white, ink * 9 / 10);

    // One line: rows of ink with no gap a second line would leave.
    const auto bands = inkBands(image, 2);
    ASSERT_EQ(bands.size(), 1u);
    const Band& line = bands[0];
    // With the margin of 2 per cent it spans the image's width, centred.
    const int fitted = int(kWidth / 1.02);
    EXPECT_NEAR(line.right - line.left, fitted, 6);
    EXPECT_NEAR((line.left + line.right) / 2.0, kWidth / 2.0, 3);
    EXPECT_NEAR((line.top + line.bottom) / 2.0, kHeight / 2.0, 12);
    // The ink's height against its width: from the ascenders (a little above
    // the capital's height 0.2) to the descenders (under a third of it below),
    // over a line at most the reference width 13.03 (else it would wrap) and
    // more than 4/5 of it (Arial's widths give 11.6).
    const double ratio = double(line.bottom - line.top + 1) / double(line.right - line.left + 1);
    EXPECT_GE(ratio, 0.2 / 13.0319);
    EXPECT_LE(ratio, 0.2 * 1.5 / (13.0319 * 0.8));
}

const TextCase kTextCases[] = {
    {"drawings/2000/Text.dwg", nullptr}, {"drawings/2000/Text.dwg", "Model"}, {"drawings/2004/Text.dwg", nullptr},
    {"drawings/2007/Text.dwg", "Model"}, {"drawings/2007/Text.dxf", nullptr}, {"drawings/2010/Text.dwg", nullptr},
    {"drawings/2013/Text.dwg", "Model"}, {"drawings/2018/Text.dwg", nullptr}, {"drawings/2018/Text.dwg", "Model"},
};

INSTANTIATE_TEST_SUITE_P(TextDrawings, MTextProbeTest, ::testing::ValuesIn(kTextCases),
                         caseName);

// The element lines of the drawing's multiline, sampled along each segment
// from the element points at the vertices (vertex + miter x first parameter).
std::vector<std::vector<WzGePoint3d>> mlineElementLines(const std::string& drawing, WzGePoint3d* pFirstVertex,
                                                        WzGeVector3d* pFirstDirection)
{
    std::vector<std::vector<WzGePoint3d>> lines;
    IConverterPtr c = createConverter();
    CConverter& impl = static_cast<CConverter&>(*c);
    WzSmartPtr<WzDbDatabase> pDb = impl.readOrRecover(u16(testdata(drawing)));
    if (!pDb) return lines;
    const WzDbObjectPtr pBlockObject = pDb->modelSpaceBlockId().open(WzDb::kForRead);
    const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pBlockObject.get());
    if (!pBlock) return lines;
    for (WzDbObjectIteratorPtr it = pBlock->newIterator(true, true); !it->done(); it->step(true, true))
    {
        const WzDbObjectPtr pObject = it->entity(WzDb::kForRead, false);
        const auto* pMline = dynamic_cast<const WzDbMline*>(pObject.get());
        if (!pMline) continue;
        const auto* r = static_cast<const WzDbMlineImpl*>(WzDbObjectImpl::getImpl(pMline));
        if (r->m_vertices.isEmpty()) return lines;
        *pFirstVertex = r->m_vertices[0].position;
        *pFirstDirection = r->m_vertices[0].direction;
        for (std::uint32_t i = 0; i < r->m_numElements; ++i)
        {
            std::vector<WzGePoint3d> samples;
            for (std::uint32_t k = 0; k + 1 < r->m_vertices.length(); ++k)
            {
                const auto at = [&](std::uint32_t v) {
                    const WzMlineVertex& vertex = r->m_vertices[v];
                    return vertex.position + vertex.miter * vertex.elementParams[i].segmentParams[0];
                };
                const WzGePoint3d a = at(k), b = at(k + 1);
                for (int j = 0; j < 200; ++j) samples.push_back(a + (b - a) * (j / 200.0));
            }
            lines.push_back(samples);
        }
        break;
    }
    return lines;
}

class MlineProbeTest : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(MlineProbeTest, TheElementLinesLandWhereTheZoomPutsThem)
{
    const TextCase k = GetParam();
    WzGePoint3d first;
    WzGeVector3d direction;
    const auto lines = mlineElementLines(k.drawing, &first, &direction);
    ASSERT_EQ(lines.size(), 2u) << "no multiline of two elements in " << k.drawing;
    // Top justification: the first element runs through the vertices, the
    // second one unit to the right of the path.
    EXPECT_NEAR(first.x, 9.15538, 1e-4);
    EXPECT_NEAR(first.y, 14.989, 1e-3);
    EXPECT_NEAR(lines[0][0].distanceTo(first), 0.0, 1e-9);
    const WzGeVector3d across = lines[1][0] - first;
    EXPECT_NEAR(across.x * direction.y - across.y * direction.x, 1.0, 1e-9);

    ScratchFolder scratch;
    IConverterPtr c = createConverter();
    ASSERT_EQ(c->put_InputFile(u16(testdata(k.drawing))), ConvResult::kOk) << u8(prompt(*c));
    ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
    const std::string out = scratch.file("mline");
    const ConvView view = u16(k.view ? k.view : "Model");
    ASSERT_EQ(c->Convert(u16(out), k.view ? &view : nullptr), ConvResult::kOk) << u8(prompt(*c));
    const DecodedImage image = decodeImage(out + ".png");
    ASSERT_TRUE(image.ok());

    // The zoom fits the lines' box with a margin of 2 per cent, centred.
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const auto& line : lines)
        for (const WzGePoint3d& p : line)
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    const double scale = std::min(kWidth / ((x1 - x0) * 1.02), kHeight / ((y1 - y0) * 1.02));
    const auto px = [&](const WzGePoint3d& p) { return kWidth / 2.0 + (p.x - (x0 + x1) / 2) * scale; };
    const auto py = [&](const WzGePoint3d& p) { return kHeight / 2.0 - (p.y - (y0 + y1) / 2) * scale; };
    // Within two pixels: the rasterised line rounds each end on its own.
    const auto inkNear = [&](double x, double y) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (image.at(int(std::floor(x)) + dx, int(std::floor(y)) + dy) == kWhite) return true;
        return false;
    };
    int probes = 0;
    for (const auto& line : lines)
        for (std::size_t i = 7; i < line.size(); i += 37, ++probes)
            EXPECT_TRUE(inkNear(px(line[i]), py(line[i]))) << "at " << px(line[i]) << "," << py(line[i]);
    EXPECT_GE(probes, 20);
    // Between the two lines, half a unit from each, nothing is drawn.
    const WzGePoint3d middle = lines[0][100] + (lines[1][100] - lines[0][100]) * 0.5;
    EXPECT_EQ(image.at(int(px(middle)), int(py(middle))), kBlack);
}

const TextCase kMlineCases[] = {
    {"drawings/2000/Multiline.dwg", nullptr}, {"drawings/2004/Multiline.dwg", "Model"},
    {"drawings/2007/Multiline.dwg", nullptr}, {"drawings/2010/Multiline.dwg", "Model"},
    {"drawings/2013/Multiline.dwg", nullptr}, {"drawings/2018/Multiline.dwg", "Model"},
};

INSTANTIATE_TEST_SUITE_P(MultilineDrawings, MlineProbeTest, ::testing::ValuesIn(kMlineCases),
                         caseName);
} // namespace text_probe_test
