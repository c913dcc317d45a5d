// Raster images in the simplifier: the image call, the outline shell of its
// boundary between the two image calls, and the traits it is drawn with.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "SimplifierFixture.h"
#include "gi/raster/WzGiRasterImageBGRA32.h"

namespace simplifier_raster_test
{
using namespace simplifier_test;

// Writes down the image calls and the traits each outline shell saw.
class RasterRecorder : public RecordingSimplifier
{
public:
    // Each override appends to one shared log, so a test can check the order of the image call,
    // the shell and the end call by comparing a single vector.
    void rasterImageOut(const WzGePoint3d&, const WzGeVector3d&, const WzGeVector3d&, const WzGiRasterImage* pImage,
                        bool, double brightness, double, double) override
    {
        calls.push_back("image");
        lastBrightness = brightness;
        EXPECT_NE(pImage, nullptr);
    }
    void rasterImageOutEnd() override { calls.push_back("end"); }
    // Mode and colour are copied here, inside the call, because the simplifier puts its own values
    // back once the outline is drawn and a later look would miss them.
    void shellProc(std::uint32_t nv, const WzGePoint3d* pv, std::int32_t fls, const std::int32_t* pfl,
                   const WzGiEdgeData* pe, const WzGiFaceData* pf, const WzGiVertexData* pvd) override
    {
        calls.push_back("shell");
        // Thrown after the log entry but before the base class records anything, so a failing run
        // shows "shell" in calls.
        if (throwInShell) throw std::runtime_error("device failed");
        shellRenderMode = renderMode();
        shellColor = pContext->traitsObject.trueColorValue.color();
        RecordingSimplifier::shellProc(nv, pv, fls, pfl, pe, pf, pvd);
        if (pf && pf->normals())
        {
            std::int32_t faces = 0;
            // Steps from one count to the next: {4, 0, 1, 2, 3} goes from 0 to 5 and gives one
            // face. This holds for positive counts only; a negative hole count would move the
            // index wrongly.
            for (std::int32_t i = 0; i < fls; i += 1 + pfl[i]) ++faces;
            normals.assign(pf->normals(), pf->normals() + faces);
        }
    }
    std::vector<std::string> calls;
    bool throwInShell = false;
    // Starts at -1 because 0 is the mode the tests expect, so a shell that never came cannot pass
    // for one drawn in mode 0.
    std::int32_t shellRenderMode = -1;
    std::uint32_t shellColor = 0;
    double lastBrightness = 0;
    std::vector<WzGeVector3d> normals;
};

class SimplifierRasterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        simplifier.pContext = &context;
        simplifier.recordShells = true;
        // Any mode other than 0 serves here: it lets a test tell the outline's temporary mode 0
        // from the simplifier's own.
        context.view.mode = WzGsView::kFlatShaded;
        simplifier.setDrawContext(&context);
        image = WzGiRasterImageBGRA32::create(&block);
    }
    // The outline shell's points, x and y only.
    std::vector<std::pair<double, double>> outline() const
    {
        std::vector<std::pair<double, double>> xy;
        // Points of all recorded shells are joined, so an unexpected second shell makes the
        // comparison with the expected outline fail.
        for (const Output& o : simplifier.outputs)
            if (o.kind == Output::kShell)
                for (const WzGePoint3d& p : o.points) xy.emplace_back(p.x, p.y);
        return xy;
    }
    // Returns the first shell, or null if none was recorded. The pointer goes into
    // simplifier.outputs and is dead once that vector is cleared or grows.
    const Output* shell() const
    {
        for (const Output& o : simplifier.outputs)
            if (o.kind == Output::kShell) return &o;
        return nullptr;
    }
    // With the origin at zero and unit axes along X and Y, one pixel is one drawing unit.
    // nullBoundary forces a null pointer, since data() of an empty vector need not be null.
    void draw(const std::vector<WzGePoint2d>& boundary, bool nullBoundary = false)
    {
        simplifier.rasterProc(WzGePoint3d(), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), image.get(),
                              nullBoundary ? nullptr : boundary.data(), std::uint32_t(boundary.size()), false, 70.0,
                              50.0, 0.0);
    }

    // Declared before the simplifier, which keeps a pointer to it, and so destroyed after it.
    FakeConveyorContext context;
    RasterRecorder simplifier;
    WzGiImageBGRA32 block{100, 50, nullptr};
    WzGiRasterImagePtr image;
};

TEST_F(SimplifierRasterTest, RectangularOutlinesMapPixelCentresFromTheTopRow)
{
    using XY = std::vector<std::pair<double, double>>;
    // A boundary point (px, py) lands at (px + 0.5, 50 - (py + 0.5)), as rows count down from the
    // top: (9.5, 29.5) becomes (10, 20).
    const struct
    {
        const char* what;
        std::vector<WzGePoint2d> boundary;
        bool nullBoundary;
        XY expected;
    } cases[] = {
        {"no boundary", {}, true, XY{{0, 50}, {0, 0}, {100, 0}, {100, 50}}},
        {"one point stands for the whole image", {WzGePoint2d(3, 3)}, false, XY{{0, 50}, {0, 0}, {100, 0}, {100, 50}}},
        {"two corners", {WzGePoint2d(9.5, 9.5), WzGePoint2d(19.5, 29.5)}, false, XY{{10, 40}, {10, 20}, {20, 20}, {20, 40}}},
        // Four points: no crossing is looked for, one face in reverse order.
        {"four points",
         {WzGePoint2d(-0.5, -0.5), WzGePoint2d(99.5, 49.5), WzGePoint2d(99.5, -0.5), WzGePoint2d(-0.5, 49.5)},
         false,
         XY{{0, 0}, {100, 50}, {100, 0}, {0, 50}}},
    };
    for (const auto& c : cases)
    {
        // The recorder is shared by all cases; without clearing, outline() would also return the
        // points of earlier ones.
        simplifier.outputs.clear();
        simplifier.calls.clear();
        draw(c.boundary, c.nullBoundary);
        // Exact comparison works because halves and small integers have exact double values.
        EXPECT_EQ(outline(), c.expected) << c.what;
        ASSERT_NE(shell(), nullptr) << c.what;
        const std::vector<std::int32_t> faces = shell()->faceList;
        ASSERT_FALSE(faces.empty());
        // The first count covers every expected point, so the outline is one single loop.
        EXPECT_EQ(faces[0], std::int32_t(c.expected.size())) << c.what;
        EXPECT_EQ(simplifier.calls, (std::vector<std::string>{"image", "shell", "end"})) << c.what;
        EXPECT_EQ(simplifier.lastBrightness, 70.0);
        ASSERT_EQ(simplifier.normals.size(), 1u);
        EXPECT_EQ(simplifier.normals[0], WzGeVector3d(0, 0, 1));
    }
}

TEST_F(SimplifierRasterTest, ACrossingBoundaryIsDrawnAsTrianglesOfItsPieces)
{
    // A bow-tie closed by repeating its first point.
    draw({WzGePoint2d(-0.5, -0.5), WzGePoint2d(99.5, 49.5), WzGePoint2d(99.5, -0.5), WzGePoint2d(-0.5, 49.5),
          WzGePoint2d(-0.5, -0.5)});
    const Output* pShell = shell();
    ASSERT_NE(pShell, nullptr);
    const std::vector<std::int32_t>& faces = pShell->faceList;
    ASSERT_FALSE(faces.empty());
    std::size_t triangles = 0;
    double area = 0;
    // A triangle record takes four entries, the count 3 and three indices; the check on the count
    // keeps the stride valid.
    for (std::size_t i = 0; i < faces.size(); i += 4, ++triangles)
    {
        ASSERT_EQ(faces[i], 3);
        const WzGePoint3d& a = pShell->points[std::size_t(faces[i + 1])];
        const WzGePoint3d& b = pShell->points[std::size_t(faces[i + 2])];
        const WzGePoint3d& c = pShell->points[std::size_t(faces[i + 3])];
        // Half the absolute cross product, so the winding of a triangle does not matter.
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    }
    // The number of pieces is left open and the area decides: the diagonals cross at (50, 25),
    // leaving two triangles of 1250 each.
    EXPECT_GE(triangles, 2u);
    // The two triangles of the bow-tie cover half the image.
    EXPECT_NEAR(area, 100.0 * 50.0 / 2, 1e-6);
    ASSERT_EQ(simplifier.normals.size(), triangles);
    for (const WzGeVector3d& n : simplifier.normals) EXPECT_EQ(n, WzGeVector3d(0, 0, 1));
}

TEST_F(SimplifierRasterTest, TheOutlineIsWhiteAndFilledAndTheTraitsComeBack)
{
    KeepingTraits& traits = context.traitsObject;
    // Unlike the 1 expected during the outline, so both the change and the return are visible.
    traits.fill = 2;
    traits.flagsValue = 0x8000u | 0x10u;
    const WzCmEntityColor before = traits.trueColorValue;
    draw({}, true);
    const Output* pShell = shell();
    ASSERT_NE(pShell, nullptr);
    EXPECT_EQ(simplifier.shellColor, 0xC2FFFFFFu);
    EXPECT_EQ(pShell->fillType, 1);
    // Of the two flags only 0x8000 is dropped for the outline; in the shell tests that flag gives
    // filled faces the secondary colour.
    EXPECT_EQ(pShell->drawFlags, 0x10u);
    // Drawn with render mode 0, the simplifier's own mode afterwards.
    EXPECT_EQ(simplifier.shellRenderMode, 0);
    EXPECT_EQ(simplifier.renderMode(), std::int32_t(WzGsView::kFlatShaded));
    EXPECT_EQ(traits.trueColorValue, before);
    EXPECT_EQ(traits.fill, 2);
    EXPECT_EQ(traits.flagsValue, 0x8010u);
    // Colour, fill and flags all change and return, yet only two modifications are counted for the
    // whole draw.
    EXPECT_EQ(context.traitsModified, 2);
}

TEST_F(SimplifierRasterTest, NoImageOrAnEmptyOneDrawsNothing)
{
    simplifier.rasterProc(WzGePoint3d(), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), nullptr, nullptr, 0, false, 50,
                          50, 0);
    // One zero dimension is enough to make the image empty, although the pointer passed is not
    // null.
    const WzGiImageBGRA32 empty(0, 5, nullptr);
    const WzGiRasterImagePtr pEmpty = WzGiRasterImageBGRA32::create(&empty);
    simplifier.rasterProc(WzGePoint3d(), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), pEmpty.get(), nullptr, 0,
                          false, 50, 50, 0);
    EXPECT_TRUE(simplifier.calls.empty());
    EXPECT_TRUE(simplifier.outputs.empty());
    // The refusal has to come before the traits are touched, not after a change and a restore.
    EXPECT_EQ(context.traitsModified, 0);
}

TEST_F(SimplifierRasterTest, AFailingOutlineStillPutsTheTraitsBack)
{
    KeepingTraits& traits = context.traitsObject;
    traits.fill = 2;
    const WzCmEntityColor before = traits.trueColorValue;
    simplifier.throwInShell = true;
    // The exception must reach the caller, with colour, fill and render mode restored on the way
    // out.
    EXPECT_THROW(draw({}, true), std::runtime_error);
    EXPECT_EQ(traits.trueColorValue, before);
    EXPECT_EQ(traits.fill, 2);
    // The image's end is not announced on that path.
    EXPECT_EQ(simplifier.calls, (std::vector<std::string>{"image", "shell"}));
    EXPECT_EQ(simplifier.renderMode(), std::int32_t(WzGsView::kFlatShaded));
}
}  // namespace simplifier_raster_test
