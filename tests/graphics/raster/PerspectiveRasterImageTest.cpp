// Perspective raster images: pixel reads and writes at every depth, the
// sample rules, the placement of a projected image (rectangle test, bounding
// rectangle, rounding, boundary), its resampled pixels against an
// independent inverse of the matrix, and what the transform node sends.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gi/conveyor/WzGiXformImpl.h"
#include "gi/raster/WzGiPerspectiveRasterImage.h"
#include "graphics/conveyor/GiModuleFixture.h"
#include "runtime/errors/WzError.h"
#include "support/WzTestSupport.h"

namespace perspective_raster_image_test
{
constexpr double kPi = 3.14159265358979323846;

// Rows of bytes in memory, aligned to 4; no palette.
class RowsImage : public WzGiRasterImage
{
public:
    void init(std::uint32_t width, std::uint32_t height, std::uint32_t depth, bool exposeRows = true)
    {
        // The fields are set before the rows are allocated, because scanLineSize() is inherited
        // and learns width, depth and alignment through the overrides below.
        m_width = width;
        m_height = height;
        m_depth = depth;
        m_exposeRows = exposeRows;
        m_rows.assign(std::size_t(scanLineSize()) * height, 0);
    }
    std::uint32_t pixelWidth() const override { return m_width; }
    std::uint32_t pixelHeight() const override { return m_height; }
    std::uint32_t colorDepth() const override { return m_depth; }
    std::uint32_t numColors() const override { return 0; }
    std::uint32_t color(std::uint32_t) const override { throw WzError(eInvalidIndex); }
    std::uint32_t paletteDataSize() const override { return 0; }
    void paletteData(std::uint8_t*) const override {}
    void scanLines(std::uint8_t* p, std::uint32_t first, std::uint32_t count) const override
    {
        // The sum is taken in 64 bits. In 32 bits a first row of 0xFFFFFFFF with a count of 2
        // would wrap to 1 and pass the test.
        if (std::uint64_t(first) + count > m_height) throw WzError(eInvalidInput);
        std::memcpy(p, m_rows.data() + std::size_t(first) * scanLineSize(), std::size_t(count) * scanLineSize());
    }
    // A null result stands for an image without directly readable rows, which makes the reader go
    // through scanLines() instead. The resampling test uses both ways.
    const std::uint8_t* scanLinesPointer() const override { return m_exposeRows ? m_rows.data() : nullptr; }
    PixelFormat pixelFormat() const override { return PixelFormat{}; }
    std::uint32_t scanLinesAlignment() const override { return 4; }
    // The pointer is into m_rows, so it holds until the next init(), and y has to be below the
    // height.
    std::uint8_t* row(std::uint32_t y) { return m_rows.data() + std::size_t(y) * scanLineSize(); }

private:
    std::uint32_t m_width = 0, m_height = 0, m_depth = 8;
    bool m_exposeRows = true;
    std::vector<std::uint8_t> m_rows;
};

WzSmartPtr<RowsImage> makeImage(std::uint32_t width, std::uint32_t height, std::uint32_t depth,
                                bool exposeRows = true)
{
    auto p = WzRxObjectImpl<RowsImage>::createObject();
    p->init(width, height, depth, exposeRows);
    return p;
}

// An editor with its own zeroed bytes.
WzSmartPtr<WzGiRasterImagePixelsEditor> makeEditor(std::int32_t width, std::int32_t height, std::int32_t depth)
{
    auto pSource = makeImage(std::uint32_t(width), std::uint32_t(height), std::uint32_t(depth));
    auto pEditor = WzRxObjectImpl<WzGiRasterImagePixelsEditor>::createObject();
    // fetchPixels() comes last because it needs both the image to read from and the layout to read
    // it into. The row size is taken from the source so that the rows of both line up.
    pEditor->setOriginal(pSource.get());
    pEditor->setLayout(width, height, depth, std::int32_t(pSource->scanLineSize()));
    pEditor->fetchPixels();
    return pEditor;
}

WzGeMatrix3d shearX(double s)
{
    // Starts from the identity, so only x changes: x' = x + s * y. With s = 0.25 the point (0, 10)
    // moves to (2.5, 10).
    WzGeMatrix3d m;
    m(0, 1) = s;
    return m;
}

// The image's own sink: the last raster call.
class RasterSink : public WzGiEmptyGeometry
{
public:
    int calls = 0;
    WzGePoint3d origin;
    WzGeVector3d u, v;
    WzGiRasterImagePtr pImage;
    std::vector<WzGePoint2d> boundary;
    void rasterProc(const WzGePoint3d& o, const WzGeVector3d& tu, const WzGeVector3d& tv, const WzGiRasterImage* pI,
                    const WzGePoint2d* pB, std::uint32_t n, bool, double, double, double) override
    {
        ++calls;
        origin = o;
        u = tu;
        v = tv;
        // The smart pointer keeps the image alive after the call, so a test can still inspect an
        // image that the sender has let go. It takes a non-const pointer, hence the cast. The
        // boundary points are copied for the same reason.
        pImage = WzGiRasterImagePtr(const_cast<WzGiRasterImage*>(pI));
        boundary.assign(pB, pB + n);
    }
};

class PerspectiveRasterImageTest : public GiModuleTest
{
};

TEST_F(PerspectiveRasterImageTest, PixelsRoundTripAtEveryDepthAndLeaveTheirNeighbours)
{
    struct Case
    {
        std::int32_t depth;
        std::uint32_t written;
        std::uint32_t read; // what pixelAt answers after the write
    };
    // Most written values are wider than the pixel, so the read shows which bits survive: the low
    // ones, for example 0x1234 at 8 bits gives 0x34. At 24 bits the three low bytes are kept and
    // the top byte reads back as 0xFF.
    const Case cases[] = {
        {1, 0xFFFFFFFFu, 1u},          {4, 0xABu, 0xBu},          {8, 0x1234u, 0x34u},
        {16, 0x12345678u, 0x5678u},    {24, 0x12345678u, 0xFF345678u}, {32, 0x12345678u, 0x12345678u},
        {2, 3u, 0u}, // no access at other depths
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.depth);
        auto pEditor = makeEditor(9, 3, c.depth);
        // Columns 4 and 5 share a nibble byte; 5 and 6 share a bit byte.
        pEditor->setPixelAt(5, 1, c.written);
        EXPECT_EQ(pEditor->pixelAt(5, 1), c.read);
        // An untouched 24-bit pixel reads as opaque black, 0xFF000000, while at the other depths a
        // zeroed pixel reads as 0.
        EXPECT_EQ(pEditor->pixelAt(4, 1), c.depth == 24 ? 0xFF000000u : 0u);
        EXPECT_EQ(pEditor->pixelAt(6, 1), c.depth == 24 ? 0xFF000000u : 0u);
        pEditor->setPixelAt(4, 1, c.written);
        EXPECT_EQ(pEditor->pixelAt(5, 1), c.read);
        // Clearing a pixel has to reset its own bits only. Column 4 shares the byte at 1 and 4
        // bits and must keep its value.
        pEditor->setPixelAt(5, 1, 0);
        EXPECT_EQ(pEditor->pixelAt(4, 1), c.read);
        // Bounds: reads give 0, writes go nowhere.
        for (const auto& [column, row] : {std::pair{-1, 0}, std::pair{9, 0}, std::pair{0, -1}, std::pair{0, 3}})
        {
            pEditor->setPixelAt(column, row, c.written);
            // Outside the image the answer is a plain 0 even at 24 bits, which sets it apart from
            // the 0xFF000000 of a black pixel inside.
            EXPECT_EQ(pEditor->pixelAt(column, row), 0u);
        }
    }
    // Nibble order: an even column is the high nibble, an odd one the low.
    auto p4 = makeEditor(4, 1, 4);
    p4->setPixelAt(0, 0, 0xA);
    p4->setPixelAt(1, 0, 0x5);
    EXPECT_EQ(p4->scanLinesPointer()[0], 0xA5);
    auto p1 = makeEditor(9, 1, 1);
    // Bits fill a byte from the top, so column 0 is 0x80 of the first byte, and column 8, the
    // first that no longer fits, is 0x80 of the second.
    p1->setPixelAt(0, 0, 1);
    p1->setPixelAt(8, 0, 1);
    EXPECT_EQ(p1->scanLinesPointer()[0], 0x80);
    EXPECT_EQ(p1->scanLinesPointer()[1], 0x80);
}

TEST_F(PerspectiveRasterImageTest, SamplesTakeTheNearestBelow24BitsAndWeighTheNeighboursAbove)
{
    auto p8 = makeEditor(4, 3, 8);
    p8->setPixelAt(2, 1, 77);
    // Nearest here means truncated, not rounded: (2.99, 1.01) falls in pixel (2, 1), which holds
    // 77, and (1.99, 1.5) in pixel (1, 1), which is empty.
    EXPECT_EQ(p8->samplePixel(2.99, 1.01), 77u);
    EXPECT_EQ(p8->samplePixel(1.99, 1.5), 0u);
    // NaN and infinity have to be caught before the conversion to a column number, since
    // converting them to an integer is undefined in C++.
    EXPECT_EQ(p8->samplePixel(std::nan(""), 1.0), 0u);
    EXPECT_EQ(p8->samplePixel(INFINITY, 1.0), 0u);

    // Only columns 0 and 1 of rows 0 and 1 are set; column 2 and row 2 stay 0. The weights are
    // products of the fractions in 256ths: at (0.3, 0.3) they are 0.7 x 0.7 x 256 = 125.44, 0.3 x
    // 0.7 x 256 = 53.76 twice, and 0.3 x 0.3 x 256 = 23.04.
    auto p32 = makeEditor(3, 3, 32);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) p32->setPixelAt(c, r, 0xFFFFFFFFu);
    // Weights 125, 53, 53 and 23 truncated: 254/256 of 255 is 253.
    EXPECT_EQ(p32->samplePixel(0.3, 0.3), 0xFDFDFDFDu);
    // With both fractions 0 a single pixel carries the full weight of 256, so nothing is lost to
    // truncation.
    EXPECT_EQ(p32->samplePixel(0.0, 0.0), 0xFFFFFFFFu);
    // Half-way to an empty pixel: each channel halves.
    EXPECT_EQ(p32->samplePixel(1.5, 0.0), 0x7F7F7F7Fu);
    // Past the edge reads nothing, the neighbours beyond it read 0.
    EXPECT_EQ(p32->samplePixel(-0.5, 0.0), 0xFFFFFFFFu); // truncates to column 0
    // Column 3 is the first outside a width of 3. At (2.5, 2.5) the pixel itself is inside but
    // empty, and its neighbours are outside.
    EXPECT_EQ(p32->samplePixel(3.0, 0.0), 0u);
    EXPECT_EQ(p32->samplePixel(2.5, 2.5), 0u);
}

TEST_F(PerspectiveRasterImageTest, ClonesAndCopiesKeepTheirOwnPixels)
{
    auto pEditor = makeEditor(4, 2, 8);
    pEditor->setPixelAt(1, 1, 9);
    auto pClone = WzSmartPtr<WzGiRasterImagePixelsEditor>(
        dynamic_cast<WzGiRasterImagePixelsEditor*>(pEditor->cloneObject().get()));
    ASSERT_TRUE(pClone);
    EXPECT_EQ(pClone->pixelAt(1, 1), 9u);
    // Writing to the clone and then reading the source shows that the two do not share bytes.
    pClone->setPixelAt(1, 1, 4);
    EXPECT_EQ(pEditor->pixelAt(1, 1), 9u);
    std::vector<std::uint8_t> rows(2 * pEditor->scanLineSize());
    pEditor->scanLines(rows.data(), 0, 2);
    // Row 1 starts one row size into the buffer, so this byte is pixel (1, 1). The request after
    // it, two rows from row 1, runs past the image's two rows and is refused.
    EXPECT_EQ(rows[pEditor->scanLineSize() + 1], 9);
    EXPECT_EQ(wztest::thrownCode([&] { pEditor->scanLines(rows.data(), 1, 2); }), eInvalidInput);

    // An accessor without bytes of its own reads the held image's rows.
    auto pSource = makeImage(4, 2, 8);
    pSource->row(1)[3] = 42;
    auto pAccessor = WzRxObjectImpl<WzGiRasterImagePixelsAccessor>::createObject();
    pAccessor->setOriginal(pSource.get());
    pAccessor->setLayout(4, 2, 8, 4);
    auto pTarget = WzRxObjectImpl<WzGiRasterImagePixelsAccessor>::createObject();
    pTarget->setOriginal(pSource.get());
    // pTarget has been given only the image; the layout set on pAccessor reaches it through this
    // copy, and the read below depends on it.
    pAccessor->copyAccessorState(*pTarget);
    EXPECT_EQ(pTarget->pixelAt(3, 1), 42u);
}

TEST_F(PerspectiveRasterImageTest, ImagesWithinADegreeOfARectangleStayUnchanged)
{
    auto pImage = makeImage(10, 10, 8);
    struct Case
    {
        double skewDegrees;
        WzGiPerspectiveImagePlacement expected;
    };
    // The two skews just below and just above one degree fix the limit from both sides.
    for (const Case c : {Case{0.0, WzGiPerspectiveImagePlacement::kUnchanged},
                         Case{0.99, WzGiPerspectiveImagePlacement::kUnchanged},
                         Case{1.01, WzGiPerspectiveImagePlacement::kResampled}})
    {
        SCOPED_TRACE(c.skewDegrees);
        WzGePoint3d origin(1, 2, 3);
        WzGeVector3d u(0.5, 0, 0), v(0, 0.5, 0);
        std::vector<WzGePoint2d> boundary;
        // A shear by tan(a) leans the v edge by a degrees, so the corners become 90 - a and 90 +
        // a. The rotation is applied after it and keeps angles, so the outcome must not depend on
        // how the image lies in space.
        const WzGeMatrix3d m = WzGeMatrix3d::rotation(0.4, WzGeVector3d(1, 2, 3).normal()) *
                               shearX(std::tan(c.skewDegrees * kPi / 180.0));
        // Starts at a value that none of the cases expects, so a call that leaves it unset fails
        // the comparison.
        WzGiPerspectiveImagePlacement placement = WzGiPerspectiveImagePlacement::kEdgeOn;
        const WzGiRasterImagePtr p = makePerspectiveRasterImage(pImage.get(), origin, u, v, boundary, m, false,
                                                                &placement);
        EXPECT_EQ(placement, c.expected);
        // A null result means that the original image can still be used. In that case origin and u
        // come back already transformed by m, and the boundary is left as it was.
        EXPECT_EQ(p.get() == nullptr, c.expected == WzGiPerspectiveImagePlacement::kUnchanged);
        if (c.expected == WzGiPerspectiveImagePlacement::kUnchanged)
        {
            EXPECT_TRUE(boundary.empty());
            const WzGePoint3d expectedOrigin = m.multiplyPoint(WzGePoint3d(1, 2, 3));
            EXPECT_NEAR((origin - expectedOrigin).length(), 0.0, 1e-12);
            EXPECT_NEAR((u - m.multiplyVector(WzGeVector3d(0.5, 0, 0))).length(), 0.0, 1e-12);
        }
    }
}

TEST_F(PerspectiveRasterImageTest, SizesRoundHalfUpAndTheEarliestOfEqualRectanglesWins)
{
    // A 10 x 10 image sheared by s: the rectangles along edges 0 and 2 tie
    // and are the largest, 10 (1 + s) by 10.
    auto pImage = makeImage(10, 10, 8);
    // The width before rounding is 10 x 1.25 = 12.5, which goes up to 13, or 10 x 1.249 = 12.49,
    // which goes down to 12. A quarter is exact in binary, so the first case sits truly on the
    // half.
    for (const auto& [shear, width] : {std::pair{0.25, 13u}, std::pair{0.249, 12u}})
    {
        SCOPED_TRACE(shear);
        WzGePoint3d origin;
        WzGeVector3d u(1, 0, 0), v(0, 1, 0);
        std::vector<WzGePoint2d> boundary;
        const WzGiRasterImagePtr p =
            makePerspectiveRasterImage(pImage.get(), origin, u, v, boundary, shearX(shear), false);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->pixelWidth(), width);
        EXPECT_EQ(p->pixelHeight(), 10u);
        EXPECT_EQ(p->colorDepth(), 8u);
        EXPECT_EQ(p->scanLineSize(), (width + 3) / 4 * 4);
        // Edge 0's rectangle: from the first corner along +x.
        EXPECT_NEAR(origin.distanceTo(WzGePoint3d(0, 0, 0)), 0.0, 1e-12);
        // The pixel step is the rectangle's true side over the rounded count, so the image still
        // covers the whole rectangle: 12.5 / 13, about 0.96, for the first shear.
        EXPECT_NEAR((u - WzGeVector3d(10 * (1 + shear) / width, 0, 0)).length(), 0.0, 1e-12);
        EXPECT_NEAR((v - WzGeVector3d(0, 1, 0)).length(), 0.0, 1e-12);
        // The outline's far corner (source 9.5, 9.5 from the last row).
        ASSERT_EQ(boundary.size(), 4u);
        // The boundary passed in was empty, so the source's full outline is used. Boundary rows
        // count from the far end of v: row 9.5 lies at y = 10 - 9.5 = 0.5. For shear 0.25 the x is
        // (9.5 + 0.125) / 12.5 x 13 = 10.01 new pixels.
        const double x = (9.5 + shear * 0.5) / (10 * (1 + shear)) * width;
        EXPECT_NEAR(boundary[2].x, x, 1e-9);
        EXPECT_NEAR(boundary[2].y, 9.5, 1e-9);
        EXPECT_NEAR(boundary[0].x, (-0.5 + shear * 10.5) / (10 * (1 + shear)) * width, 1e-9);
        EXPECT_NEAR(boundary[0].y, -0.5, 1e-9);
    }
}

// The 2D homography of the source plane (z = 0) under m, inverted by
// cofactors: destination (x, y) to source pixel (X, Y).
WzGePoint2d sourcePixelOf(const WzGeMatrix3d& m, const WzGePoint3d& p, const WzGePoint3d& o,
                          const WzGeVector3d& u0, const WzGeVector3d& v0)
{
    // Columns: X along u0, Y along v0, then the origin.
    double h[3][3];
    // Row 2, the z of the result, is left out because source and result both lie in z = 0; row 3
    // supplies the w of the perspective. A matrix that tilts the image out of that plane cannot be
    // used here.
    const int rows[3] = {0, 1, 3};
    for (int r = 0; r < 3; ++r)
    {
        const int i = rows[r];
        h[r][0] = m(i, 0) * u0.x + m(i, 1) * u0.y + m(i, 2) * u0.z;
        h[r][1] = m(i, 0) * v0.x + m(i, 1) * v0.y + m(i, 2) * v0.z;
        // Only the origin is a point, so only its column takes the translation m(i, 3); u0 and v0
        // are directions.
        h[r][2] = m(i, 0) * o.x + m(i, 1) * o.y + m(i, 2) * o.z + m(i, 3);
    }
    double inv[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
        {
            // Taking the indices cyclically gives each cofactor its sign without a separate
            // factor, and swapping r and c transposes the result. The determinant is not divided
            // out, since it cancels in X / W and Y / W.
            const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
            inv[r][c] = h[r1][c1] * h[r2][c2] - h[r1][c2] * h[r2][c1];
        }
    const double X = inv[0][0] * p.x + inv[0][1] * p.y + inv[0][2];
    const double Y = inv[1][0] * p.x + inv[1][1] * p.y + inv[1][2];
    const double W = inv[2][0] * p.x + inv[2][1] * p.y + inv[2][2];
    return {X / W, Y / W};
}

TEST_F(PerspectiveRasterImageTest, ResampledPixelsMatchAnIndependentInverseOfTheMatrix)
{
    struct Case
    {
        const char* name;
        WzGeMatrix3d m;
        std::uint32_t depth;
        bool exposeRows;
    };
    WzGeMatrix3d perspective;
    perspective(3, 0) = 0.02; // w = 1 + x / 50
    perspective(3, 1) = -0.01;
    // The perspective acts first and the rotation about z second, so the result stays in z = 0 as
    // sourcePixelOf needs. Over the image used below, w runs from about 0.82 to 1.72 and never
    // reaches 0.
    WzGeMatrix3d tilted = WzGeMatrix3d::rotation(0.3, WzGeVector3d(0, 0, 1)) * perspective;
    const Case cases[] = {{"shear", shearX(0.7), 8, true},
                          {"perspective", perspective, 8, false},
                          {"tilted perspective", tilted, 8, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto pImage = makeImage(23, 17, c.depth, c.exposeRows);
        // A step in x changes the value by 7 and a step in y by 23, modulo 256, so a sample taken
        // one pixel off shows up as a wrong byte.
        for (std::uint32_t y = 0; y < 17; ++y)
            for (std::uint32_t x = 0; x < 23; ++x) pImage->row(y)[x] = std::uint8_t(1 + x * 7 + y * 23);
        const WzGePoint3d origin0(2, 1, 0);
        const WzGeVector3d u0(1.5, 0, 0), v0(0, 1.25, 0);
        // The call overwrites origin, u and v with the new image's placement. The originals are
        // kept because the inverse needs them.
        WzGePoint3d origin = origin0;
        WzGeVector3d u = u0, v = v0;
        std::vector<WzGePoint2d> boundary;
        const WzGiRasterImagePtr p = makePerspectiveRasterImage(pImage.get(), origin, u, v, boundary, c.m, false);
        ASSERT_TRUE(p);
        const std::uint8_t* pRows = p->scanLinesPointer();
        ASSERT_NE(pRows, nullptr);
        EXPECT_EQ(p->scanLinesPointer(), pRows); // computed once
        int checked = 0;
        for (std::uint32_t i = 0; i < p->pixelHeight(); ++i)
            for (std::uint32_t j = 0; j < p->pixelWidth(); ++j)
            {
                // The centre of the new pixel (j, i) in space, found from the returned placement.
                // This ties the placement and the pixels together: a mistake in either makes the
                // bytes differ.
                const WzGePoint3d centre = origin + u * (j + 0.5) + v * (i + 0.5);
                const WzGePoint2d s = sourcePixelOf(c.m, centre, origin0, u0, v0);
                // Away from pixel edges, where rounding may go either way.
                const double fx = s.x - std::floor(s.x), fy = s.y - std::floor(s.y);
                if (fx < 1e-6 || fx > 1 - 1e-6 || fy < 1e-6 || fy > 1 - 1e-6) continue;
                // Positions truncate toward zero: the half pixel before the
                // first row and column reads them.
                const double ix = std::trunc(s.x), iy = std::trunc(s.y);
                const bool inside = ix >= 0 && ix < 23 && iy >= 0 && iy < 17;
                // The rectangle is larger than the projected image, so some of its pixels have no
                // source, and those must be 0.
                const std::uint8_t expected =
                    inside ? std::uint8_t(1 + int(ix) * 7 + int(iy) * 23) : std::uint8_t(0);
                ASSERT_EQ(pRows[i * p->scanLineSize() + j], expected) << j << ", " << i;
                ++checked;
            }
        // Guards against a run in which the edge test above skips so many pixels that the
        // comparison proves little.
        EXPECT_GT(checked, int(p->pixelWidth() * p->pixelHeight() / 2));
        // A clone is a plain editor with the same pixels.
        const WzRxObjectPtr pClone = p->cloneObject();
        auto* pEditor = dynamic_cast<WzGiRasterImagePixelsEditor*>(pClone.get());
        ASSERT_NE(pEditor, nullptr);
        EXPECT_EQ(dynamic_cast<WzGiPerspectiveRasterImage*>(pClone.get()), nullptr);
        // Whole rows are compared, including the padding bytes at their ends.
        EXPECT_EQ(std::memcmp(pEditor->scanLinesPointer(), pRows, p->scanLineSize() * p->pixelHeight()), 0);
    }
}

TEST_F(PerspectiveRasterImageTest, EdgeOnImagesAreNotSentAndLargeOnesAreCapped)
{
    auto pImage = makeImage(4, 4, 24);
    // With this entry 0 a point (x, y) goes to (x + 0.5y, 0), so the whole image falls on one
    // line. The second matrix leaves a height of 4e-12, which must count as edge-on too and not
    // only an exact 0.
    WzGeMatrix3d flat = shearX(0.5);
    flat(1, 1) = 0.0; // the image's v onto its u
    WzGeMatrix3d nearlyFlat = shearX(0.5);
    nearlyFlat(1, 1) = 1e-12;
    WzGeMatrix3d atInfinity;
    // The image is 4 units wide, so w = 1 - 0.25 x 4 = 0 there and the far corners have no finite
    // position.
    atInfinity(3, 0) = -0.25; // w = 0 at the image's far edge
    for (const WzGeMatrix3d& m : {flat, nearlyFlat, atInfinity})
    {
        WzGePoint3d origin;
        WzGeVector3d u(1, 0, 0), v(0, 1, 0);
        std::vector<WzGePoint2d> boundary;
        WzGiPerspectiveImagePlacement placement = WzGiPerspectiveImagePlacement::kResampled;
        EXPECT_FALSE(makePerspectiveRasterImage(pImage.get(), origin, u, v, boundary, m, false, &placement));
        EXPECT_EQ(placement, WzGiPerspectiveImagePlacement::kEdgeOn);
    }
    // Thin but not edge-on: 16 times the source's pixels at most.
    WzGeMatrix3d thin = shearX(0.5);
    // The projected height is 4 x 0.001 = 0.004, far below one pixel of the source, yet the new
    // image keeps at least one row or column. The limit is 16 x (4 x 4) = 256 pixels, so the other
    // side is 256.
    thin(1, 1) = 1e-3;
    WzGePoint3d origin;
    WzGeVector3d u(1, 0, 0), v(0, 1, 0);
    std::vector<WzGePoint2d> boundary;
    const WzGiRasterImagePtr p = makePerspectiveRasterImage(pImage.get(), origin, u, v, boundary, thin, false);
    ASSERT_TRUE(p);
    EXPECT_EQ(std::min(p->pixelWidth(), p->pixelHeight()), 1u);
    EXPECT_EQ(std::uint64_t(p->pixelWidth()) * p->pixelHeight(), 16u * 16u);
    EXPECT_NE(p->scanLinesPointer(), nullptr);
}

TEST_F(PerspectiveRasterImageTest, TransformNodeSendsThePlacedImageAndCountsEdgeOnOnes)
{
    WzGiXformPtr node = createInstance<WzGiXform>();
    WzGiConveyorEntryPoint entry;
    RasterSink sink;
    // Calls made on the entry point pass through the node's transform and arrive at the sink.
    node->input().addSource(entry);
    node->output().setDestination(sink);
    auto pImage = makeImage(8, 8, 8);
    const WzGePoint2d clip[3] = {{0, 0}, {7.5, 0}, {0, 7.5}};

    WzGeMatrix3d perspective;
    perspective(3, 0) = 0.05;
    node->setTransform(perspective);
    entry.geometry().rasterProc(WzGePoint3d(), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), pImage.get(), clip, 3,
                                false, 50, 50, 0);
    ASSERT_EQ(sink.calls, 1);
    EXPECT_NE(dynamic_cast<WzGiPerspectiveRasterImage*>(sink.pImage.get()), nullptr);
    EXPECT_EQ(sink.boundary.size(), 3u);
    // The first clip point is the source's far-left corner: the new image's
    // first corner sits at the left, its row counted the same way.
    WzGePoint3d origin;
    WzGeVector3d u(1, 0, 0), v(0, 1, 0);
    std::vector<WzGePoint2d> expected(clip, clip + 3);
    // Calls the placement function directly with the same input to get the expected values. The
    // vector goes in holding the clip points in source pixels and comes back holding them in
    // pixels of the new image.
    makePerspectiveRasterImage(pImage.get(), origin, u, v, expected, perspective, false);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR((sink.boundary[i] - expected[i]).length(), 0.0, 1e-12);
    EXPECT_NEAR(sink.origin.distanceTo(origin), 0.0, 1e-12);

    WzGeMatrix3d edgeOn = perspective;
    edgeOn(1, 1) = 0.0;
    node->setTransform(edgeOn);
    entry.geometry().rasterProc(WzGePoint3d(), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), pImage.get(), clip, 3,
                                false, 50, 50, 0);
    // The count is still 1 from the first call, so the edge-on image was not passed on; the node
    // records it as dropped instead.
    EXPECT_EQ(sink.calls, 1);
    EXPECT_EQ(static_cast<WzGiXformImpl&>(*node).droppedImages(), 1u);
    // Locals are destroyed in reverse order, so entry goes before node and has to be unhooked
    // while both exist.
    node->input().removeSource(entry);
}
} // namespace perspective_raster_image_test
