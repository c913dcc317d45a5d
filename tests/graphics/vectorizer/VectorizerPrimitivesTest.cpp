// What each primitive passes on: extrusion from thickness, segment markers,
// text vectors, world lines and empty input; nested drawables that insert
// themselves or nest without end; shells and meshes whose data do not hold.

#include "VectorizerFixture.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "gi/WzGiClipBoundary.h"
#include "gi/WzGiImageBGRA32.h"

namespace vect_test
{
constexpr double kPi = 3.14159265358979323846;

// Counts what the owner is told before each primitive.
class CountingVectorizer : public WzGiBaseVectorizer
{
public:
    // Runs before a primitive is passed on. The tests compare the count with the number of
    // primitives drawn, and it grows until a test sets it back to 0.
    void onTraitsModified() override { ++modified; }
    // Keeps only the vectors of the latest text, so a test has to read them before it draws the
    // next one. The position is ignored.
    void onTextProcessing(const WzGePoint3d&, const WzGeVector3d& u, const WzGeVector3d& v) override
    {
        textU = u;
        textV = v;
    }
    int modified = 0;
    WzGeVector3d textU, textV;
};

// Swaps the fixture's vectorizer for a CountingVectorizer. Tests still draw through `vect`, and
// read what the owner was told through cv().
class VectorizerPrimitivesTest : public VectorizerTest
{
protected:
    // The base SetUp has to run first, because the vectorizer put into `vect` afterwards replaces
    // whatever it left there. The new object knows nothing of the context or the sink, so both are
    // connected again before the view begins.
    void SetUp() override
    {
        VectorizerTest::SetUp();
        vect = std::make_unique<CountingVectorizer>();
        vect->setContext(&context);
        vect->output().setDestination(sink);
        // The sink must point at the new vectorizer, not at the one just replaced.
        sink.pContext = vect.get();
        // With traits left out of the log, `sink.calls` holds one entry per primitive. The tests
        // rely on this when they compare sizes and whole strings.
        sink.withTraits = false;
        vect->beginViewVectorization();
    }
    // The cast is unchecked. It holds because SetUp puts a CountingVectorizer into `vect`, so a
    // test that replaces `vect` with another type must not call this.
    CountingVectorizer& cv() { return static_cast<CountingVectorizer&>(*vect); }
    // Through the interface, with its default arguments.
    WzGiWorldGeometry& g() { return *vect; }
};

TEST_F(VectorizerPrimitivesTest, ThicknessBecomesTheExtrusionAlongTheUnitNormal)
{
    const struct
    {
        double thickness;
        const char* expected;
    } cases[] = {{2.0, "e<0.3 0.4 0>"}, {-1.5, "e<-0.225 -0.3 0>"}, {1e-11, "e-"}, {0.0, "e-"}};
    const WzGeVector3d normal(3, 4, 0);  // length 5
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.thickness);
        sink.calls.clear();
        vect->setThickness(c.thickness);
        // The circle gets a normal of length 0.5 and the arc one of length 5, yet both must
        // extrude alike. The direction is (0.6, 0.8, 0) either way, so thickness 2 gives (1.2,
        // 1.6, 0) and -1.5 gives (-0.9, -1.2, 0). If the length were not divided out, the two
        // would differ.
        vect->circle(WzGePoint3d(1, 1, 1), 2.0, normal * 0.1);
        vect->circularArc(WzGePoint3d(1, 1, 1), 2.0, normal, WzGeVector3d(0, 0, 1), kPi, 0);
        ASSERT_EQ(sink.calls.size(), 2u);
        std::string scaled = c.expected;
        for (const std::string& call : sink.calls) EXPECT_NE(call.find(" e"), std::string::npos);
        if (c.thickness == 2.0)
        {
            EXPECT_NE(sink.calls[0].find("e<1.2 1.6 0>"), std::string::npos) << sink.calls[0];
            EXPECT_NE(sink.calls[1].find("e<1.2 1.6 0>"), std::string::npos) << sink.calls[1];
        }
        else if (c.thickness == -1.5)
        {
            EXPECT_NE(sink.calls[1].find("e<-0.9 -1.2 0>"), std::string::npos) << sink.calls[1];
        }
        else
            for (const std::string& call : sink.calls) EXPECT_NE(call.find(" e-"), std::string::npos) << call;
    }
    // Three points: the normal of their plane.
    sink.calls.clear();
    // The loop above ended with thickness 0, so it is set again. The points span (0,1,0) and
    // (0,0,1), whose cross product is (1,0,0), and thickness 2 makes that (2,0,0). The order of
    // the points decides the sign.
    vect->setThickness(2.0);
    vect->circle(WzGePoint3d(0, 0, 0), WzGePoint3d(0, 1, 0), WzGePoint3d(0, 0, 1));
    ASSERT_EQ(sink.calls.size(), 1u);
    EXPECT_NE(sink.calls[0].find("e<2 0 0>"), std::string::npos) << sink.calls[0];
    // Ellipses and polygons never extrude.
    sink.calls.clear();
    const WzGePoint3d tri[3] = {WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0), WzGePoint3d(0, 1, 0)};
    const WzGeVector3d z(0, 0, 1);
    // Thickness 2 is still in force here, which gives the `e-` checks their meaning. The polygon's
    // own normal is passed on all the same.
    vect->polygon(3, tri, &z);
    g().ellipArc(WzGeEllipArc3d(WzGePoint3d(), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0), 2, 1));
    ASSERT_EQ(sink.calls.size(), 2u);
    EXPECT_NE(sink.calls[0].find("n<0 0 1> e-"), std::string::npos) << sink.calls[0];
    EXPECT_NE(sink.calls[1].find("e-"), std::string::npos) << sink.calls[1];
}

TEST_F(VectorizerPrimitivesTest, SegmentMarkersUnderModeFlag0x100)
{
    const WzGePoint3d p[4] = {WzGePoint3d(0, 0, 0), WzGePoint3d(1, 2, 0), WzGePoint3d(3, 1, 1), WzGePoint3d(5, 5, 2)};
    std::vector<std::int64_t> markers;
    // The marker is read while the sink is being called, since only then does it show which
    // segment is being drawn.
    sink.onCall = [&] { markers.push_back(vect->selectionMarker()); };
    vect->setModeFlags(0x100, true);
    // Four points make three segments, marked 10, 11 and 12. The marker is set on the vectorizer
    // and not handed to the primitive, so each logged segment still says `m-1`.
    vect->polyline(4, p, nullptr, 10);
    ASSERT_EQ(sink.calls.size(), 3u);
    EXPECT_EQ(markers, (std::vector<std::int64_t>{10, 11, 12}));
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(sink.calls[i], "polyline " + pt(p[i]) + pt(p[i + 1]) + " n- e- m-1");
    // One point: one polyline after the base marker.
    sink.calls.clear();
    markers.clear();
    // A single point has no segment to split off, but it is not dropped: it goes out as one
    // polyline under the base marker 7.
    vect->polyline(1, p + 2, nullptr, 7);
    EXPECT_EQ(markers, std::vector<std::int64_t>{7});
    EXPECT_EQ(sink.calls, std::vector<std::string>{"polyline " + pt(p[2]) + " n- e- m-1"});
    // Base markers 0 and -1 pass the polyline whole.
    for (std::int64_t base : {0, -1})
    {
        sink.calls.clear();
        vect->polyline(4, p, nullptr, base);
        ASSERT_EQ(sink.calls.size(), 1u);
        EXPECT_NE(sink.calls[0].find(pt(p[3]) + " n- e- m" + std::to_string(base)), std::string::npos);
    }
    // Without the mode flag the polyline goes whole with its marker.
    sink.calls.clear();
    vect->setModeFlags(0x100, false);
    vect->polyline(4, p, nullptr, 10);
    ASSERT_EQ(sink.calls.size(), 1u);
    EXPECT_NE(sink.calls[0].find(" m10"), std::string::npos);
}

TEST_F(VectorizerPrimitivesTest, TextVectorsFromHeightWidthAndOblique)
{
    // Direction and normal in an arbitrary plane.
    const WzGeVector3d n = WzGeVector3d(1, 2, 2) / 3.0;
    const WzGeVector3d d = WzGeVector3d(2, -2, 1) * 1.5;  // perpendicular to n, length 4.5
    // `du`, `dv` and `n` form a right-handed unit frame. Measuring the text vectors in it
    // separates width, slant and height, whatever the tilt of the plane.
    const WzGeVector3d du = d / 4.5, dv = n.crossProduct(du);
    struct Case
    {
        double h, w, a;
        // Expected length of u along `du`, then the parts of v along `du` (the slant) and along
        // `dv` (the height). Height 2 and width 0.5 give u = 1 and v = 2. An oblique angle of 30
        // degrees adds 2 x tan(30) = 1.155 along `du`, and 330 degrees acts as -30, giving -1.155.
        double uLen, vAlongD, vAlongV;
    } cases[] = {
        {2.0, 0.5, 0.0, 1.0, 0.0, 2.0},
        {0.0, 3.0, 0.0, 1.1e-10, 0.0, 1.1e-10},         // height 0: 1.1e-10 and width 1
        {2.0, 0.0, 0.0, 2.0, 0.0, 2.0},                 // width 0 counts as 1
        {2.0, 0.5, kPi / 6, 1.0, 2.0 * std::tan(kPi / 6), 2.0},  // slanted by tan(30) x height
        {2.0, 0.5, kPi / 2, 1.0, 0.0, 2.0},             // 90 degrees is ignored
        {2.0, 1.0, 2 * kPi - kPi / 6, 2.0, -2.0 * std::tan(kPi / 6), 2.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.a);
        sink.calls.clear();
        vect->text(WzGePoint3d(1, 1, 1), n, d, c.h, c.w, c.a, WzString(u"ab"));
        ASSERT_EQ(sink.calls.size(), 1u);
        const WzGeVector3d u = cv().textU, v = cv().textV;
        // The direction passed in has length 4.5, so this also checks that its length does not
        // scale the text.
        EXPECT_NEAR((u - du * c.uLen).length(), 0.0, 1e-12 * std::max(1.0, c.uLen));
        EXPECT_NEAR(v.dotProduct(du), c.vAlongD, 1e-9);
        // The tolerance shrinks with the expected value. For the row with height 0 the value is
        // 1.1e-10, and a fixed tolerance of 1e-9 would accept zero or even the wrong sign.
        EXPECT_NEAR(v.dotProduct(dv), c.vAlongV, 1e-9 * std::max(1e-10, c.vAlongV));
        EXPECT_NE(sink.calls[0].find("'ab' raw1 size1"), std::string::npos) << sink.calls[0];
    }
    // The style form: backward and upside down negate; the style passed on is plain.
    WzGiTextStyle style;
    style.setTextSize(3.0);
    style.setXScale(2.0);
    style.setBackward(true);
    style.setUpsideDown(true);
    sink.calls.clear();
    vect->text(WzGePoint3d(), n, d, u"xy", 2, false, style);
    ASSERT_EQ(sink.calls.size(), 1u);
    // Size 3 times x scale 2 gives a u of length 6, and v has length 3. Both are negated, so
    // adding the positive vectors must leave nothing.
    EXPECT_NEAR((cv().textU + du * 6.0).length(), 0.0, 1e-12);
    EXPECT_NEAR((cv().textV + dv * 3.0).length(), 0.0, 1e-12);
    EXPECT_NE(sink.calls[0].find("'xy' raw0 size1"), std::string::npos) << sink.calls[0];
}

TEST_F(VectorizerPrimitivesTest, EmptyInputIsDroppedWithoutTellingTheOwner)
{
    const WzGePoint3d p[2] = {WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 1)};
    // Each call below lacks either a count or its data, so both conditions are needed: a zero
    // count with a valid pointer, and a valid count with a null pointer.
    vect->polyline(0, p, nullptr, -1);
    vect->polyline(2, nullptr, nullptr, -1);
    vect->polygon(0, p);
    vect->polygon(3, nullptr);
    g().mesh(0, 5, p);
    g().mesh(3, 0, p);
    vect->rowOfDots(0, p[0], WzGeVector3d(1, 0, 0));
    g().polypoint(0, p);
    vect->edge(WzArray<WzGeCurve2d*>());
    vect->polylineEye(0, p);
    vect->polygonDc(0, p);
    // The pixels are real so that in the last two images only the zero width or zero height can be
    // the reason for dropping them.
    const WzGiPixelBGRA32 px[2] = {};
    g().image(WzGiImageBGRA32(2, 1, nullptr), p[0], WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), 1);
    g().image(WzGiImageBGRA32(0, 1, px), p[0], WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), 1);
    g().image(WzGiImageBGRA32(2, 0, px), p[0], WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), 1);
    EXPECT_TRUE(sink.calls.empty());
    // Checked together with the empty sink: input has to be tested before the owner is told, or a
    // dropped primitive would still count as a change.
    EXPECT_EQ(cv().modified, 0);
    // Something drawn tells the owner once per primitive.
    vect->polyline(2, p, nullptr, -1);
    vect->rowOfDots(3, p[0], WzGeVector3d(1, 0, 0));
    EXPECT_EQ(cv().modified, 2);
    EXPECT_EQ(sink.calls.size(), 2u);
    // Aborted: nothing passes.
    context.abort = true;
    vect->polyline(2, p, nullptr, -1);
    EXPECT_EQ(sink.calls.size(), 2u);
}

// Catches the image a raster call carries, while the call lasts.
class ImageSink : public LoggingSink
{
public:
    void rasterProc(const WzGePoint3d& o, const WzGeVector3d& u, const WzGeVector3d& v, const WzGiRasterImage* pImage,
                    const WzGePoint2d* pB, std::uint32_t n, bool transparency, double b, double c, double f) override
    {
        // Logged before any check, so the entry is there even when an assertion below leaves this
        // function early.
        LoggingSink::rasterProc(o, u, v, pImage, pB, n, transparency, b, c, f);
        ASSERT_NE(pImage, nullptr);
        width = pImage->pixelWidth();
        height = pImage->pixelHeight();
        depth = pImage->colorDepth();
        line = pImage->scanLineSize();
        format = pImage->pixelFormat();
        pixels = pImage->scanLinesPointer();
        // The buffer must have its full size before scanLines writes to it: 12 bytes times 2 rows
        // is 24 for the image used below.
        rows.assign(std::size_t(line) * height, 0);
        pImage->scanLines(rows.data(), 0, height);
        // Rows past the image are refused.
        EXPECT_THROW(pImage->scanLines(rows.data(), height, 1), WzError);
        // The smart pointer keeps the clone alive while the raw pointer from the cast is in use.
        // The clone is released on return, so only the comparison's result is stored.
        const WzRxObjectPtr pClone = pImage->cloneObject();
        const auto* pCloned = dynamic_cast<const WzGiRasterImage*>(pClone.get());
        ASSERT_NE(pCloned, nullptr);
        cloneShares = pCloned != pImage && pCloned->scanLinesPointer() == pixels;
    }
    std::uint32_t width = 0, height = 0, depth = 0, line = 0;
    WzGiRasterImage::PixelFormat format;
    // Kept past the call just to compare addresses. The bytes behind it belong to the caller.
    const std::uint8_t* pixels = nullptr;
    std::vector<std::uint8_t> rows;
    bool cloneShares = false;
};

TEST_F(VectorizerPrimitivesTest, ImagesReachTheConveyorAsBlueGreenRedAlphaRasterImages)
{
    ImageSink images;
    images.withTraits = false;
    // The destination is now a local object of this test, so it is set back to the fixture's sink
    // before the test ends.
    vect->output().setDestination(images);
    // Three by two pixels, rows of 12 bytes, blue in the low byte.
    const WzGiPixelBGRA32 px[6] = {{0x01020304u}, {0x05060708u}, {0x090A0B0Cu},
                                   {0x11121314u}, {0x15161718u}, {0x191A1B1Cu}};
    const WzGiImageBGRA32 block(3, 2, px);
    const WzGePoint3d origin(1, 2, 3);
    const WzGeVector3d u(0.5, 0, 0), v(0, 0.25, 0);
    struct Row
    {
        std::int32_t mode;
        const char* transparency;
    };
    // Of the modes tried, only 0 is logged as `o`. The others, including the negative one, are
    // logged as `t`.
    for (const Row& row : {Row{0, " o "}, Row{1, " t "}, Row{2, " t "}, Row{-1, " t "}})
    {
        images.calls.clear();
        // Set back on each pass so that the check below counts this image alone.
        cv().modified = 0;
        g().image(block, origin, u, v, row.mode);
        ASSERT_EQ(images.calls.size(), 1u);
        // No boundary, neutral adjustments.
        EXPECT_NE(images.calls[0].find(std::string("] 0") + row.transparency + "50 50 0"), std::string::npos)
            << images.calls[0];
        EXPECT_EQ(cv().modified, 1);
    }
    // Each image overwrites these fields, so the checks from here on see the last one, drawn with
    // mode -1.
    EXPECT_EQ(images.width, 3u);
    EXPECT_EQ(images.height, 2u);
    EXPECT_EQ(images.depth, 32u);
    // Three pixels of 4 bytes, with no padding at the end of the row.
    EXPECT_EQ(images.line, 12u);
    // Offsets are in bits from the low end of the pixel: 0x01020304 has blue 0x04, green 0x03, red
    // 0x02 and alpha 0x01.
    EXPECT_EQ(images.format.blueOffset, 0);
    EXPECT_EQ(images.format.greenOffset, 8);
    EXPECT_EQ(images.format.redOffset, 16);
    EXPECT_EQ(images.format.alphaOffset, 24);
    EXPECT_EQ(images.format.bitsPerPixel, 32);
    // The caller's pixels themselves, not a copy; a clone shares them too.
    EXPECT_EQ(images.pixels, reinterpret_cast<const std::uint8_t*>(px));
    ASSERT_EQ(images.rows.size(), 24u);
    EXPECT_EQ(0, std::memcmp(images.rows.data(), px, 24));
    EXPECT_TRUE(images.cloneShares);
    // `images` is destroyed when this test returns, while the vectorizer belongs to the fixture
    // and lives longer.
    vect->output().setDestination(sink);
}

// A device that keeps a clone of each image to draw later.
class DeferringImageSink : public LoggingSink
{
public:
    void rasterProc(const WzGePoint3d& o, const WzGeVector3d& u, const WzGeVector3d& v, const WzGiRasterImage* pImage,
                    const WzGePoint2d* pB, std::uint32_t n, bool transparency, double b, double c, double f) override
    {
        LoggingSink::rasterProc(o, u, v, pImage, pB, n, transparency, b, c, f);
        // The list owns the clones, so they stay alive after the raster call has returned.
        if (pImage) kept.push_back(pImage->cloneObject());
    }
    std::vector<WzRxObjectPtr> kept;
};

// The pixels must outlive a kept clone, the caller's description of them
// need not: drawables pass it as a temporary.
TEST_F(VectorizerPrimitivesTest, ImageClonesKeptPastTheCallReadThePixelsWithoutTheirDescription)
{
    DeferringImageSink deferred;
    deferred.withTraits = false;
    vect->output().setDestination(deferred);
    // Six pixels serve as both 3 x 2 and 2 x 3, 24 bytes either way. The array has to outlive the
    // clones' last read at the end of the test.
    const WzGiPixelBGRA32 px[6] = {{1u}, {2u}, {3u}, {4u}, {5u}, {0xFFFFFFFFu}};
    // The description is a temporary that is gone at the end of this statement, before its clone
    // is read.
    g().image(WzGiImageBGRA32(3, 2, px), WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), 0);
    {
        // Lives on the heap and is destroyed with this block, so a clone that still pointed to it
        // would read freed memory below.
        auto pDescription = std::make_unique<WzGiImageBGRA32>(2, 3, px);
        g().image(*pDescription, WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), 0);
    }
    vect->output().setDestination(sink);
    ASSERT_EQ(deferred.kept.size(), 2u);
    // The sizes differ so that a clone reporting the other image's dimensions would be noticed.
    const std::uint32_t sizes[2][2] = {{3, 2}, {2, 3}};
    for (std::size_t i = 0; i < 2; ++i)
    {
        const auto* pImage = dynamic_cast<const WzGiRasterImage*>(deferred.kept[i].get());
        ASSERT_NE(pImage, nullptr);
        EXPECT_EQ(pImage->pixelWidth(), sizes[i][0]);
        EXPECT_EQ(pImage->pixelHeight(), sizes[i][1]);
        std::uint8_t rows[24] = {};
        pImage->scanLines(rows, 0, sizes[i][1]);
        EXPECT_EQ(0, std::memcmp(rows, px, 24));
        // The same address as the caller's array: the clone refers to the pixels and does not own
        // a copy.
        EXPECT_EQ(pImage->scanLinesPointer(), reinterpret_cast<const std::uint8_t*>(px));
    }
}

TEST_F(VectorizerPrimitivesTest, WorldLinesXlinesAndPolypoints)
{
    // A world line inside a pushed model transform comes back to model coordinates.
    vect->pushModelTransform(WzGeMatrix3d::translation(WzGeVector3d(10, 0, 0)));
    // Given in world coordinates. The vectorizer turns (10, 1, 2) into (0, 1, 2) in model
    // coordinates, and the pushed translation brings it back to (10, 1, 2). Without the first step
    // the log would show (20, 1, 2).
    const WzGePoint3d w[2] = {WzGePoint3d(10, 1, 2), WzGePoint3d(13, 5, 2)};
    vect->worldLine(w);
    // Popped before the next calls, so the xline and the ray are logged without the translation.
    vect->popModelTransform();
    // The second point becomes a direction by subtracting the first: (2,3,4) - (1,1,1) = (1,2,3).
    // The ray below gets (-1,-1,-1) in the same way, and neither is scaled to unit length.
    vect->xline(WzGePoint3d(1, 1, 1), WzGePoint3d(2, 3, 4));
    vect->ray(WzGePoint3d(1, 1, 1), WzGePoint3d(0, 0, 0));
    // Per-point extrusions from normals and the thickness.
    vect->setThickness(3.0);
    const WzGePoint3d pts[2] = {WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0)};
    const WzGeVector3d normals[2] = {WzGeVector3d(0, 0, 2), WzGeVector3d(0, 4, 0)};
    // The normals have lengths 2 and 4, yet both extrusions have length 3: each normal is reduced
    // to a unit vector and then multiplied by the thickness.
    g().polypoint(2, pts, normals, nullptr);
    ASSERT_EQ(sink.calls.size(), 4u);
    // The model-to-view node adds its model transform on the way out.
    EXPECT_EQ(sink.calls[0], "polyline (10 1 2)(13 5 2) n- e- m-1");
    EXPECT_EQ(sink.calls[1].rfind("xlineDir (1 1 1)<1 2 3>", 0), 0u) << sink.calls[1];
    EXPECT_EQ(sink.calls[2].rfind("rayDir (1 1 1)<-1 -1 -1>", 0), 0u) << sink.calls[2];
    EXPECT_NE(sink.calls[3].find("e<0 0 3> e<0 3 0>"), std::string::npos) << sink.calls[3];
}

TEST_F(VectorizerPrimitivesTest, SelfInsertingAndEndlesslyNestedDrawablesEnd)
{
    // Inserts itself, transiently (no id) and by id.
    for (bool persistent : {false, true})
    {
        SCOPED_TRACE(persistent);
        // Made anew for each pass, so `drawn` starts at 0 both times.
        FakeDrawable self;
        if (persistent) self.ident = id(5);
        self.flags = 0x5;
        self.draw = [&](WzGiWorldDraw& wd) {
            const WzGePoint3d p[2] = {WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0)};
            wd.geometry().polyline(2, p);
            // This nested draw must be skipped. The polyline before it is therefore logged once,
            // and the skip counter goes up by one.
            wd.geometry().draw(&self);
        };
        const std::uint32_t before = vect->skippedCycles();
        sink.calls.clear();
        vect->draw(&self);
        EXPECT_EQ(self.drawn, 1);
        EXPECT_EQ(vect->skippedCycles(), before + 1);
        EXPECT_EQ(sink.calls.size(), 1u);
        // The path must be unwound completely, even though a nested draw was refused on the way.
        EXPECT_EQ(vect->currentGiPath(), nullptr);
    }
    // A chain of distinct drawables deeper than the cap.
    std::vector<FakeDrawable> chain(200);
    for (std::size_t i = 0; i < chain.size(); ++i)
    {
        chain[i].flags = 0x5;
        // The index is captured by value because the loop variable no longer exists when the
        // drawables are drawn.
        chain[i].draw = [&chain, i](WzGiWorldDraw& wd) {
            if (i + 1 < chain.size()) wd.geometry().draw(&chain[i + 1]);
        };
    }
    vect->draw(&chain[0]);
    int drawn = 0;
    for (const FakeDrawable& d : chain) drawn += d.drawn;
    EXPECT_EQ(drawn, WzGiBaseVectorizer::kMaxNesting);
    // The drawable refused at the cap never draws its successor, so there is one refusal, not one
    // for each drawable left in the chain.
    EXPECT_EQ(vect->skippedTooDeep(), 1u);
}

TEST_F(VectorizerPrimitivesTest, ShellsAndMeshesWhoseDataDoNotHoldAreDropped)
{
    const WzGePoint3d v[4] = {WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0), WzGePoint3d(1, 1, 0), WzGePoint3d(0, 1, 0)};
    struct Case
    {
        const char* name;
        // A list holds a count followed by that many vertex indices, and a negative count marks a
        // hole. {4, 0, 1, 2, 3, -3, 0, 1, 2} is thus a square followed by a triangular hole. With
        // four vertices, the valid indices are 0 to 3.
        std::vector<std::int32_t> faces;
        std::uint32_t size;  // 0: the list's own size
        bool passes;
    } cases[] = {
        {"square", {4, 0, 1, 2, 3}, 0, true},
        {"square with hole", {4, 0, 1, 2, 3, -3, 0, 1, 2}, 0, true},
        {"empty list", {}, 0, true},
        {"index past the vertices", {3, 0, 1, 4}, 0, false},
        {"negative index", {3, 0, -1, 2}, 0, false},
        {"count past the list", {5, 0, 1, 2, 3}, 0, false},
        {"count of zero", {0, 3, 0, 1, 2}, 0, false},
        {"smallest count", {INT_MIN, 0, 1, 2}, 0, false},
        {"hole before any face", {-3, 0, 1, 2}, 0, false},
        {"size beyond the signed range", {3, 0, 1, 2}, 0x80000000u, false},
    };
    // The counter is compared as a running total: a refused shell adds exactly one, and an
    // accepted one leaves it unchanged.
    std::uint32_t dropped = vect->droppedShells();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        sink.calls.clear();
        // The last case claims 0x80000000 entries for a list of four, so the size has to be
        // refused before the list is read.
        const std::uint32_t size = c.size ? c.size : std::uint32_t(c.faces.size());
        g().shell(4, v, size, c.faces.data());
        EXPECT_EQ(sink.calls.size(), c.passes ? 1u : 0u);
        if (!c.passes) ++dropped;
        EXPECT_EQ(vect->droppedShells(), dropped);
    }
    // rows x columns beyond 32 bits, and vertices missing.
    sink.calls.clear();
    // The product is 2^32, which wraps to 0 in 32 bits. It must be found too large without reading
    // the vertices, because `v` holds only four.
    g().mesh(0x10000, 0x10000, v);
    g().mesh(2, 2, nullptr);
    EXPECT_TRUE(sink.calls.empty());
    EXPECT_EQ(vect->droppedShells(), dropped + 2);
    // Two rows by two columns use exactly the four vertices, which shows that the refusals above
    // do not block a valid mesh.
    g().mesh(2, 2, v);
    EXPECT_EQ(sink.calls.size(), 1u);
}

TEST_F(VectorizerPrimitivesTest, AttributeSegmentNumbersEachNestedDrawable)
{
    std::vector<std::int64_t> seen;
    FakeDrawable attr;
    attr.draw = [&](WzGiWorldDraw& wd) {
        // Markers a drawable sets are ignored inside the segment.
        wd.subEntityTraits().setSelectionMarker(99);
        // The draw context handed to a drawable is the vectorizer itself, so the cast gives access
        // to its marker.
        seen.push_back(static_cast<WzGiBaseVectorizer&>(wd).selectionMarker());
    };
    FakeDrawable block;
    block.flags = 0x5;
    block.draw = [&](WzGiWorldDraw& wd) {
        // The numbering continues from this marker: 4 before the segment starts, then 5, 6 and 7
        // for the three nested draws.
        wd.subEntityTraits().setSelectionMarker(4);
        wd.geometry().startAttributesSegment();
        wd.geometry().draw(&attr);
        // Drawing the same object again is no cycle here, because the previous draw has already
        // ended.
        wd.geometry().draw(&attr);
        wd.geometry().draw(&attr);
    };
    vect->draw(&block);
    EXPECT_EQ(seen, (std::vector<std::int64_t>{5, 6, 7}));
    // The segment ends with the drawable that started it.
    EXPECT_EQ(vect->drawingFlags() & 0x40u, 0u);
    // The marker 4 set inside the block is undone as well when the block's draw ends.
    EXPECT_EQ(vect->selectionMarker(), 0);
}

TEST_F(VectorizerPrimitivesTest, PathOfNestedDrawablesCarriesTheMarkers)
{
    FakeDrawable inner;
    inner.ident = id(7);
    const WzGiPathNode* pPath = nullptr;
    std::int64_t outerMarker = 0, innerMarker = 0;
    inner.draw = [&](WzGiWorldDraw& wd) {
        // Set before the path is read, so the check shows that the current node follows the marker
        // in force.
        wd.subEntityTraits().setSelectionMarker(12);
        pPath = wd.currentGiPath();
        innerMarker = pPath->selectionMarker();
        // The value -100 matches no marker used here, so a missing parent makes the final check
        // fail instead of passing by chance.
        outerMarker = pPath->parent() ? pPath->parent()->selectionMarker() : -100;
        // A drawable with an id appears in the path by that id and without a pointer. The outer
        // one has no id, so its node carries the pointer.
        EXPECT_EQ(pPath->persistentDrawableId(), id(7));
        EXPECT_EQ(pPath->transientDrawable(), nullptr);
        ASSERT_NE(pPath->parent(), nullptr);
        EXPECT_NE(pPath->parent()->transientDrawable(), nullptr);
    };
    FakeDrawable outer;
    outer.flags = 0x5;
    outer.draw = [&](WzGiWorldDraw& wd) {
        wd.subEntityTraits().setSelectionMarker(3);
        wd.geometry().draw(&inner);
    };
    vect->draw(&outer);
    EXPECT_EQ(innerMarker, 12);
    // The outer node keeps its own marker 3 although the inner drawable has set 12 in the
    // meantime.
    EXPECT_EQ(outerMarker, 3);
}
TEST_F(VectorizerPrimitivesTest, ClipBoundariesThatLeaveNothingStopDrawingUntilPopped)
{
    const WzGePoint3d p[2] = {WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 1)};
    FakeDrawable nested = line(WzDbObjectId());
    WzGiClipBoundary nothing;  // no points: nothing stays visible
    vect->pushClipBoundary(&nothing);
    vect->polyline(2, p, nullptr, -1);
    // The nested drawable is not even asked to draw itself while nothing is visible, as its
    // `drawn` count of 0 shows.
    vect->draw(&nested);
    EXPECT_TRUE(sink.calls.empty());
    EXPECT_EQ(nested.drawn, 0);
    vect->popClipBoundary();
    vect->polyline(2, p, nullptr, -1);
    // Drawing resumes right after the pop. Together, the polyline and the nested line make two
    // calls.
    vect->draw(&nested);
    EXPECT_EQ(sink.calls.size(), 2u);
    EXPECT_EQ(nested.drawn, 1);

    // Under drawing flag 0x2 a rectangle's outline is drawn closed, unless
    // the draw flags say never.
    WzGiClipBoundary rect;
    rect.m_Points.append(WzGePoint2d(-1, -2));
    rect.m_Points.append(WzGePoint2d(3, 4));
    // The flag is added to those already set. The two corner points then become a frame of five
    // points, the first repeated at the end to close it.
    vect->setDrawingFlags(vect->drawingFlags() | 0x2);
    sink.calls.clear();
    vect->pushClipBoundary(&rect);
    vect->popClipBoundary();
    ASSERT_EQ(sink.calls.size(), 1u);
    EXPECT_EQ(sink.calls[0], "polyline (-1 -2 0)(-1 4 0)(3 4 0)(3 -2 0)(-1 -2 0) n- e- m-1");
    sink.calls.clear();
    // Drawing flag 0x2 is still set, so this shows that the draw flag takes precedence over it.
    vect->setDrawFlags(0x40000);
    vect->pushClipBoundary(&rect);
    vect->popClipBoundary();
    EXPECT_TRUE(sink.calls.empty());
}

TEST_F(VectorizerPrimitivesTest, BoundaryAskingForItsOutlineDrawsItAndExtendedBoundariesTheirLoops)
{
    // Without drawing flag 0x2 the boundary's own request draws the frame.
    WzGiClipBoundary rect;
    rect.m_Points.append(WzGePoint2d(-1, -2));
    rect.m_Points.append(WzGePoint2d(3, 4));
    rect.m_bDrawBoundary = true;
    vect->pushClipBoundary(&rect);
    vect->popClipBoundary();
    ASSERT_EQ(sink.calls.size(), 1u);
    EXPECT_EQ(sink.calls[0], "polyline (-1 -2 0)(-1 4 0)(3 4 0)(3 -2 0)(-1 -2 0) n- e- m-1");
    sink.calls.clear();
    // An extended boundary draws each of its loops.
    WzGiExtendedClipBoundary loops;
    // Six points for two loops of three. The second loop's count is -3: its magnitude says how
    // many points it takes, so it starts at (2, 2).
    for (const WzGePoint2d& q : {WzGePoint2d(0, 0), WzGePoint2d(10, 0), WzGePoint2d(10, 10), WzGePoint2d(2, 2),
                                 WzGePoint2d(4, 2), WzGePoint2d(3, 4)})
        loops.m_clipPoints.append(q);
    loops.m_loopCounts.append(3);
    loops.m_loopCounts.append(-3);
    vect->pushClipBoundary(&rect, &loops);
    vect->popClipBoundary();
    // One polyline per loop and no separate frame for `rect`, although it is passed along and asks
    // for its outline.
    ASSERT_EQ(sink.calls.size(), 2u);
    EXPECT_EQ(sink.calls[1], "polyline (2 2 0)(4 2 0)(3 4 0)(2 2 0) n- e- m-1");
    // Counts that do not add up to the points are refused (the outline stops
    // at the count past the points) and nothing is pushed.
    loops.m_loopCounts.append(7);
    sink.calls.clear();
    // Caught by hand because the error code is checked too. The line after the push is reached
    // only if nothing was thrown.
    try
    {
        vect->pushClipBoundary(&rect, &loops);
        ADD_FAILURE();
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eInvalidInput);
    }
    // The outline is drawn before the counts are refused, so the two loops that fit have already
    // reached the sink when the error is thrown.
    EXPECT_EQ(sink.calls.size(), 2u);
    // The stack is empty, so popping throws. If the refused boundary had been left on it, this pop
    // would succeed.
    EXPECT_THROW(vect->popClipBoundary(), WzError);
}

} // namespace vect_test
