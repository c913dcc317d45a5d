// A model-space view in perspective: a copy of a shared drawing whose active
// viewport is switched to perspective with an oblique direction converts,
// draws something else than its plan view, and keeps the curves of its
// symbol.

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "converter/CConverter.h"
#include "database/registry/WzDbDatabase.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "graphics/rasterdevice/HvWinGDIModuleImage.h"
#include "render/layout/WzDbLayoutViews.h"
#include "render/layout/WzGsLayoutHelper.h"
#include "tests/converter/ConverterFixture.h"

using namespace convtest;

namespace
{
// The "*Active" viewport record's group values replaced by code.
std::string perspectiveCopy(const std::string& source, const std::vector<std::pair<int, std::string>>& values)
{
    std::ifstream in(source, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    const auto trimmed = [](std::string s)
    {
        while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
        std::size_t i = 0;
        while (i < s.size() && s[i] == ' ') ++i;
        return s.substr(i);
    };
    std::size_t start = 0;
    for (std::size_t i = 0; i + 1 < lines.size(); i += 1)
        if (trimmed(lines[i]) == "2" && trimmed(lines[i + 1]) == "*Active")
        {
            start = i;
            break;
        }
    EXPECT_NE(start, 0u);
    for (const auto& [code, value] : values)
        for (std::size_t i = start; i + 1 < lines.size() && trimmed(lines[i]) != "0"; i += 2)
            if (trimmed(lines[i]) == std::to_string(code))
            {
                lines[i + 1] = value;
                break;
            }
    std::ostringstream out;
    for (const std::string& l : lines)
        out << l << '\n';
    return out.str();
}

std::size_t perspectiveInkPixels(const DecodedImage& image)
{
    std::size_t n = 0;
    const std::uint32_t background = image.at(0, 0);
    for (std::uint32_t px : image.pixels)
        n += px != background ? 1 : 0;
    return n;
}

// White: the colour of the drawing's only block of arcs and circles.
std::size_t perspectiveWhitePixels(const DecodedImage& image)
{
    std::size_t n = 0;
    for (std::uint32_t px : image.pixels)
        n += ((px >> 16) & 0xFF) > 200 && ((px >> 8) & 0xFF) > 200 && (px & 0xFF) > 200 ? 1 : 0;
    return n;
}
}  // namespace

TEST(ConverterPerspectiveTest, APerspectiveActiveViewportConverts)
{
    ScratchFolder scratch;
    const std::string plan = scratch.file("plan.dxf");
    const std::string persp = scratch.file("persp.dxf");
    {
        std::ofstream(plan, std::ios::binary) << perspectiveCopy(testdata("drawings/example_2018.dxf"), {});
        // View mode 1: perspective; an oblique direction onto the drawing's
        // middle, at a distance that takes it in whole.
        std::ofstream(persp, std::ios::binary) << perspectiveCopy(
            testdata("drawings/example_2018.dxf"),
            {{71, "1"}, {16, "15000"}, {26, "-15000"}, {36, "15000"}, {17, "5772"}, {27, "480"}, {37, "0"},
             {12, "0"}, {22, "0"}});
    }
    IConverterPtr c = createConverter();
    ASSERT_EQ(c->put_ImageFormat(0), ConvResult::kOk);
    ASSERT_EQ(c->put_Width(400), ConvResult::kOk);
    ASSERT_EQ(c->put_Height(300), ConvResult::kOk);
    DecodedImage images[2];
    int i = 0;
    for (const std::string* pInput : {&plan, &persp})
    {
        ASSERT_EQ(c->put_InputFile(u16(*pInput)), ConvResult::kOk) << u8(prompt(*c));
        const std::string out = scratch.file("image" + std::to_string(i));
        ASSERT_EQ(c->Convert(u16(out), nullptr), ConvResult::kOk) << u8(prompt(*c));
        images[i] = decodeImage(out + ".bmp");
        ASSERT_TRUE(images[i].ok());
        ++i;
    }
    EXPECT_GT(perspectiveInkPixels(images[1]), 200u);
    // The white symbol made of arcs and circles is drawn in perspective as
    // in the plan view.
    EXPECT_GT(perspectiveWhitePixels(images[0]), 20u);
    EXPECT_GT(perspectiveWhitePixels(images[1]), 20u);
    EXPECT_NE(images[0].pixels, images[1].pixels);
}

namespace
{
struct PerspectiveLine
{
    double a[3], b[3];
};

// The straight lines of the drawing's model space, read from its ENTITIES
// section: LINE entities, and the straight segments of lightweight
// polylines in the world plane (block contents and paper space left out).
std::vector<PerspectiveLine> perspectiveModelLines(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> v;
    for (std::string line; std::getline(in, line);)
    {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        std::size_t i = 0;
        while (i < line.size() && line[i] == ' ') ++i;
        v.push_back(line.substr(i));
    }
    std::vector<PerspectiveLine> lines;
    std::size_t i = 0;
    while (i + 1 < v.size() && !(v[i] == "2" && v[i + 1] == "ENTITIES")) i += 2;
    for (i += 2; i + 1 < v.size() && !(v[i] == "0" && v[i + 1] == "ENDSEC");)
    {
        const bool isLine = v[i] == "0" && v[i + 1] == "LINE";
        const bool isPolyline = v[i] == "0" && v[i + 1] == "LWPOLYLINE";
        PerspectiveLine l{};
        // Polyline vertices (x, y, bulge), its elevation, flags and normal.
        std::vector<std::array<double, 3>> vertices;
        double elevation = 0.0, normalZ = 1.0;
        int flags = 0;
        bool paper = false;
        for (i += 2; i + 1 < v.size() && v[i] != "0"; i += 2)
        {
            const int code = std::stoi(v[i]);
            if (code == 67) paper = v[i + 1] == "1";
            if (isLine && (code == 10 || code == 20 || code == 30)) l.a[(code - 10) / 10] = std::stod(v[i + 1]);
            if (isLine && (code == 11 || code == 21 || code == 31)) l.b[(code - 11) / 10] = std::stod(v[i + 1]);
            if (!isPolyline) continue;
            if (code == 10) vertices.push_back({std::stod(v[i + 1]), 0.0, 0.0});
            if (code == 20 && !vertices.empty()) vertices.back()[1] = std::stod(v[i + 1]);
            if (code == 42 && !vertices.empty()) vertices.back()[2] = std::stod(v[i + 1]);
            if (code == 38) elevation = std::stod(v[i + 1]);
            if (code == 70) flags = std::stoi(v[i + 1]);
            if (code == 230) normalZ = std::stod(v[i + 1]);
        }
        if (paper) continue;
        if (isLine) lines.push_back(l);
        if (!isPolyline || normalZ != 1.0) continue;
        const std::size_t n = vertices.size();
        for (std::size_t k = 0; n > 1 && k < ((flags & 1) ? n : n - 1); ++k)
        {
            const auto& p = vertices[k];
            const auto& q = vertices[(k + 1) % n];
            if (p[2] != 0.0) continue;
            lines.push_back(PerspectiveLine{{p[0], p[1], elevation}, {q[0], q[1], elevation}});
        }
    }
    return lines;
}
}  // namespace

// The view the converter makes of the "*Active" record in perspective, in
// closed form: the target moved by the record's centre (here 0, 0) along the
// view's axes; the up vector the y axis of the direction's arbitrary axes
// turned by the twist (here 0); the field the record's height by its aspect
// widened to the image's aspect; the eye the focal length (lens / 42 of the
// field's diagonal) from the target, each eye point scaled by f / (f - z).
// Every straight model-space line of the drawing (the sheet's outline and
// the lines far from the target among them), projected so, lies on drawn
// pixels of the converted image to within a pixel and a half. The lens is a
// wide one, whose eye, much nearer than the record's direction is long,
// bends the picture strongly (an eye at the direction's length instead
// leaves about half the samples without ink); one conversion keeps the
// test cheap.
TEST(ConverterPerspectiveTest, TheConvertedLinesLieOnTheirClosedFormProjection)
{
    const double lens = 18.0;
    ScratchFolder scratch;
    const std::string persp = scratch.file("persp.dxf");
    const std::string text = perspectiveCopy(testdata("drawings/example_2018.dxf"),
                                             {{71, "1"}, {16, "15000"}, {26, "-15000"}, {36, "15000"}, {17, "5772"},
                                              {27, "480"}, {37, "0"}, {12, "0"}, {22, "0"}, {42, std::to_string(lens)}});
    std::ofstream(persp, std::ios::binary) << text;
    const std::vector<PerspectiveLine> lines = perspectiveModelLines(text);
    ASSERT_GE(lines.size(), 8u);
    IConverterPtr c = createConverter();
    const int width = 400, height = 300;
    ASSERT_EQ(c->put_ImageFormat(0), ConvResult::kOk);
    ASSERT_EQ(c->put_Width(width), ConvResult::kOk);
    ASSERT_EQ(c->put_Height(height), ConvResult::kOk);
    ASSERT_EQ(c->put_ZoomType(1), ConvResult::kOk);  // the record's own view
    ASSERT_EQ(c->put_InputFile(u16(persp)), ConvResult::kOk) << u8(prompt(*c));
    const std::string out = scratch.file("image");
    ASSERT_EQ(c->Convert(u16(out), nullptr), ConvResult::kOk) << u8(prompt(*c));
    const DecodedImage image = decodeImage(out + ".bmp");
    ASSERT_TRUE(image.ok());

    // The record's values as the drawing stores them.
    const double viewHeight = 12697.21503592887, aspect = 1.496666666666666;
    const double target[3] = {5772, 480, 0};
    const double r3 = std::sqrt(3.0), r2 = std::sqrt(2.0), r6 = std::sqrt(6.0);
    const double z[3] = {1 / r3, -1 / r3, 1 / r3};
    // The arbitrary axes of z: x along (0, 0, 1) x z, y = z x x.
    const double x[3] = {1 / r2, 1 / r2, 0};
    const double y[3] = {-1 / r6, 1 / r6, 2 / r6};
    const double fw = viewHeight * aspect, fh = viewHeight, a = double(width) / height;
    const double ew = std::max(fw, a * fh), eh = fw > a * fh ? fw / a : fh;
    const double f = lens / 42.0 * std::hypot(ew, eh);
    const auto project = [&](const double p[3], double& sx, double& sy) {
        double e[3];
        for (int k = 0; k < 3; ++k) e[k] = p[k] - target[k];
        const auto dot = [&](const double* u) { return e[0] * u[0] + e[1] * u[1] + e[2] * u[2]; };
        const double s = f / (f - dot(z));
        sx = width / 2.0 + dot(x) * s * width / ew;
        sy = height / 2.0 - dot(y) * s * height / eh;
    };
    // The background is the colour most pixels have (a line may run
    // through any corner).
    std::map<std::uint32_t, std::size_t> counts;
    for (const std::uint32_t px : image.pixels) ++counts[px];
    const std::uint32_t background =
        std::max_element(counts.begin(), counts.end(), [](const auto& p, const auto& q) { return p.second < q.second; })
            ->first;
    const auto inkNear = [&](double px, double py) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (image.at(int(std::lround(px)) + dx, int(std::lround(py)) + dy) != background) return true;
        return false;
    };
    int sampled = 0, missed = 0;
    for (const PerspectiveLine& l : lines)
    {
        double ax, ay, bx, by;
        project(l.a, ax, ay);
        project(l.b, bx, by);
        for (int k = 0; k <= 20; ++k)
        {
            const double px = ax + (bx - ax) * k / 20.0, py = ay + (by - ay) * k / 20.0;
            if (!(px > 2 && px < width - 3 && py > 2 && py < height - 3)) continue;
            ++sampled;
            if (!inkNear(px, py))
            {
                ++missed;
                ADD_FAILURE() << "no ink at (" << px << ", " << py << ") of the line from (" << l.a[0] << ", " << l.a[1]
                              << ")";
            }
        }
    }
    EXPECT_GT(sampled, 100);
    EXPECT_EQ(missed, 0);
}

// Zoom to extents of the perspective copy takes in the whole drawing: the
// drawing holds giant entities (an attribute 184349 units high about a
// million units away, an insert of the same reach), so its sheet ends up
// small, as in the plan view's zoom to extents. Every corner of the
// measured box, every end point of the model-space lines and the far
// attribute's insertion point lie in front of the eye and inside the image,
// and the box fills the image in one direction (the margin aside).
TEST(ConverterPerspectiveTest, ZoomToExtentsTakesInTheWholeDrawing)
{
    ScratchFolder scratch;
    const std::string persp = scratch.file("persp.dxf");
    const std::string text = perspectiveCopy(
        testdata("drawings/example_2018.dxf"),
        {{71, "1"}, {16, "15000"}, {26, "-15000"}, {36, "15000"}, {17, "5772"}, {27, "480"}, {37, "0"}, {12, "0"}, {22, "0"}});
    std::ofstream(persp, std::ios::binary) << text;
    IConverterPtr c = createConverter();
    CConverter& converter = static_cast<CConverter&>(*c);
    const WzSmartPtr<WzDbDatabase> pDb = converter.readOrRecover(u16(persp));
    ASSERT_TRUE(pDb);
    CIMGRender& context = converter.context();
    context.setDatabase(pDb.get());
    const WzGsDevicePtr pDevice = hvLoadWinGDIModule()->createDevice();
    const WzGsLayoutHelperPtr pHelper = buildActiveLayoutViews(pDevice.get(), &context);
    ASSERT_TRUE(pHelper);
    const int width = 400, height = 300;
    pHelper->onSize(WzGsDCRect{{0, 0}, {width, height}});
    auto* pView = dynamic_cast<WzGsViewImpl*>(pHelper->viewAt(0));
    ASSERT_NE(pView, nullptr);
    ASSERT_TRUE(pView->isPerspective());
    // The box is measured in the eye coordinates of the record's view.
    const WzGeMatrix3d measuredToWorld = pView->eyeToWorld();
    context.zoomExtents(pDb.get(), pHelper.get());
    ASSERT_TRUE(pView->isPerspective());
    WzGePoint3d lo, hi;
    ASSERT_TRUE(context.lastMeasuredExtents(lo, hi));

    const WzGeMatrix3d toDevice = pView->worldToDeviceMatrix();
    const double f = pView->focalLength();
    const auto onImage = [&](const WzGePoint3d& world, double& sx, double& sy) {
        const WzGePoint3d eye = pView->worldToEye().multiplyPoint(world);
        const WzGePoint3d d = toDevice.multiplyPoint(world);
        sx = d.x, sy = d.y;
        return eye.z < f && d.x >= -0.5 && d.x <= width + 0.5 && d.y >= -0.5 && d.y <= height + 0.5;
    };
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (int i = 0; i < 8; ++i)
    {
        const WzGePoint3d corner = measuredToWorld.multiplyPoint(
            WzGePoint3d((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z));
        double cx = 0, cy = 0;
        EXPECT_TRUE(onImage(corner, cx, cy)) << i << ": " << cx << ", " << cy;
        x0 = std::min(x0, cx), x1 = std::max(x1, cx);
        y0 = std::min(y0, cy), y1 = std::max(y1, cy);
    }
    EXPECT_TRUE(x1 - x0 >= 0.95 * width || y1 - y0 >= 0.95 * height) << x0 << ", " << y0 << " to " << x1 << ", " << y1;
    double sx = 0, sy = 0;
    for (const PerspectiveLine& l : perspectiveModelLines(text))
        for (const double* p : {l.a, l.b})
            EXPECT_TRUE(onImage(WzGePoint3d(p[0], p[1], p[2]), sx, sy)) << p[0] << ", " << p[1] << " at " << sx << ", " << sy;
    EXPECT_TRUE(onImage(WzGePoint3d(-320368.7698629209, 972635.9097041729, 0.0), sx, sy)) << sx << ", " << sy;
}
