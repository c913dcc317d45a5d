// Snapshots of a device's output: size and format, rectangles in either
// corner order or half outside the output, and rows copied at pixel offsets
// into 1-, 4- and 24-bit images.

#include <gtest/gtest.h>

#include <vector>

#include "graphics/rasterdevice/WzGiSnapshotImageImpl.h"
#include "runtime/errors/WzError.h"

namespace
{
using SnapshotPtr = WzSmartPtr<WzGiSnapshotImageImpl>;

SnapshotPtr snapshotImage(std::uint32_t width, std::uint32_t height, std::uint32_t depth)
{
    SnapshotPtr p(WzRxObjectImpl<WzGiSnapshotImageImpl>::createObject());
    p->setDefaultFormat();
    p->setSize(width, height, depth);
    return p;
}

// A device whose output pixels are known: 24-bit, the byte of pixel (x, y)
// channel c is x + 16 y + c. It hands out the rectangle asked for.
class KnownPixels : public WzGiSnapshotImageCallback
{
public:
    WzGiRasterImagePtr makeSnapshotImage() override { return WzGiRasterImagePtr(); }
    WzGiRasterImagePtr grabScreenRect(const WzGsDCRect& r, bool isPartial) override
    {
        grabbed = r;
        partial = isPartial;
        SnapshotPtr p = snapshotImage(std::uint32_t(r.m_max.x - r.m_min.x), std::uint32_t(r.m_max.y - r.m_min.y), 24);
        for (std::uint32_t y = 0; y < p->pixelHeight(); ++y)
            for (std::uint32_t x = 0; x < p->pixelWidth(); ++x)
                for (int c = 0; c < 3; ++c)
                    p->pixels()[y * p->scanLineSize() + x * 3 + c] =
                        std::uint8_t(x + r.m_min.x + 16 * (y + r.m_min.y) + c);
        return WzGiRasterImagePtr(p.get());
    }
    WzGsDCRect grabbed;
    bool partial = false;
};

std::vector<std::uint8_t> bytesOf(const WzGiRasterImage& image)
{
    return std::vector<std::uint8_t>(image.scanLinesPointer(),
                                     image.scanLinesPointer() + std::size_t(image.scanLineSize()) * image.pixelHeight());
}

TEST(SnapshotTest, WithoutPixelsTheImageHasTheSizeAndZeroBytes)
{
    class Nothing : public WzGiSnapshotImageCallback
    {
    public:
        WzGiRasterImagePtr makeSnapshotImage() override { return WzGiRasterImagePtr(); }
        WzGiRasterImagePtr grabScreenRect(const WzGsDCRect&, bool) override { return WzGiRasterImagePtr(); }
    } nothing;
    const SnapshotPtr p = wzGiSnapshot(nothing, WzGsDCRect{{0, 0}, {100, 50}}, WzGsDCRect{{0, 0}, {800, 600}});
    EXPECT_EQ(p->pixelWidth(), 100u);
    EXPECT_EQ(p->pixelHeight(), 50u);
    EXPECT_EQ(p->colorDepth(), 24u);
    EXPECT_EQ(p->scanLineSize(), 300u);
    for (std::uint8_t b : bytesOf(*p))
        ASSERT_EQ(b, 0);
    EXPECT_EQ(p->pixelFormat(), (WzGiRasterImage::PixelFormat{16, 8, 8, 8, 0, 8, 0, 0, 24}));
    for (const WzGsDCRect& empty : {WzGsDCRect{{5, 5}, {5, 9}}, WzGsDCRect{{5, 5}, {9, 5}}})
        EXPECT_THROW(wzGiSnapshot(nothing, empty, WzGsDCRect{{0, 0}, {800, 600}}), WzError);
}

TEST(SnapshotTest, ReversedCornersGiveTheSameImage)
{
    KnownPixels device;
    const WzGsDCRect output{{0, 0}, {10, 10}};
    const SnapshotPtr a = wzGiSnapshot(device, WzGsDCRect{{2, 3}, {7, 9}}, output);
    const SnapshotPtr b = wzGiSnapshot(device, WzGsDCRect{{7, 9}, {2, 3}}, output);
    EXPECT_EQ(bytesOf(*a), bytesOf(*b));
    EXPECT_EQ(a->pixels()[0], 2 + 16 * 3);
    EXPECT_TRUE(device.partial);
    // The whole output is not partial.
    wzGiSnapshot(device, WzGsDCRect{{10, 10}, {0, 0}}, output);
    EXPECT_FALSE(device.partial);
}

TEST(SnapshotTest, ARectangleHalfOutsideIsFilledOnlyWhereItOverlaps)
{
    KnownPixels device;
    const WzGsDCRect output{{0, 0}, {10, 10}};
    const SnapshotPtr p = wzGiSnapshot(device, WzGsDCRect{{-4, 6}, {6, 14}}, output);
    ASSERT_EQ(p->pixelWidth(), 10u);
    ASSERT_EQ(p->pixelHeight(), 8u);
    EXPECT_EQ(device.grabbed, (WzGsDCRect{{0, 6}, {6, 10}}));
    const std::uint32_t line = p->scanLineSize();
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 10; ++x)
        {
            const std::uint8_t got = p->pixels()[y * line + x * 3];
            // Overlap: x 4..9 of the snapshot (device x 0..5), y 0..3 (device y 6..9).
            const bool inside = x >= 4 && y < 4;
            const std::uint8_t expected = inside ? std::uint8_t((x - 4) + 16 * (y + 6)) : 0;
            EXPECT_EQ(got, expected) << x << "," << y;
        }
    // Wholly outside: all zero, nothing asked for.
    device.grabbed = WzGsDCRect{};
    const SnapshotPtr outside = wzGiSnapshot(device, WzGsDCRect{{20, 20}, {30, 30}}, output);
    EXPECT_EQ(outside->pixelWidth(), 10u);
    EXPECT_EQ(device.grabbed, WzGsDCRect{});
}

TEST(SnapshotTest, NarrowDepthsKeepTheNeighbouringPixelsOfEachByte)
{
    // 4 bits: one pixel of value 0xC at odd and even x into a byte 0xAB.
    for (std::int32_t x : {3, 2})
    {
        const SnapshotPtr target = snapshotImage(8, 1, 4);
        std::fill(target->pixels(), target->pixels() + target->scanLineSize(), 0xAB);
        const SnapshotPtr source = snapshotImage(1, 1, 4);
        source->pixels()[0] = 0xC0;  // first pixel in the high half
        target->copyRowsInto(x, 0, *source);
        EXPECT_EQ(target->pixels()[x / 2], x % 2 ? 0xAC : 0xCB) << x;
        EXPECT_EQ(target->pixels()[0], x / 2 == 0 ? (x % 2 ? 0xAC : 0xCB) : 0xAB);
        EXPECT_EQ(target->pixels()[3], 0xAB);
    }
    // 1 bit: three set pixels at x 6..8 cross a byte boundary, the others stay.
    const SnapshotPtr target = snapshotImage(16, 1, 1);
    target->pixels()[0] = 0x81;
    target->pixels()[1] = 0x00;
    const SnapshotPtr source = snapshotImage(3, 1, 1);
    source->pixels()[0] = 0xE0;
    target->copyRowsInto(6, 0, *source);
    EXPECT_EQ(target->pixels()[0], 0x83);
    EXPECT_EQ(target->pixels()[1], 0x80);
    // Rows that would fall outside the target are left out.
    target->copyRowsInto(15, 0, *source);
    EXPECT_EQ(target->pixels()[1], 0x81);
    target->copyRowsInto(0, 3, *source);
    EXPECT_EQ(target->pixels()[0], 0x83);
}

TEST(SnapshotTest, FormatAndPaletteComeFromTheTargetImage)
{
    const SnapshotPtr format = snapshotImage(2, 2, 8);
    class EightBit : public WzGiSnapshotImageCallback
    {
    public:
        explicit EightBit(WzGiRasterImage* p) : m_p(p) {}
        WzGiRasterImagePtr makeSnapshotImage() override { return WzGiRasterImagePtr(m_p); }
        WzGiRasterImagePtr grabScreenRect(const WzGsDCRect&, bool) override { return WzGiRasterImagePtr(); }
        WzGiRasterImage* m_p;
    } callback(format.get());
    const SnapshotPtr p = wzGiSnapshot(callback, WzGsDCRect{{0, 0}, {5, 3}}, WzGsDCRect{{0, 0}, {10, 10}});
    EXPECT_EQ(p->colorDepth(), 8u);
    EXPECT_EQ(p->scanLineSize(), 8u);
    EXPECT_THROW(p->color(0), WzError);
}
}  // namespace
