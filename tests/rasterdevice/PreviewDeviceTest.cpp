// The host's preview device: the centred square a preview takes of a device
// rectangle, and the preview of a drawing shown by a device of the raster
// module, reached through the host services' bitmap device request.

#include <gtest/gtest.h>

#include "DrawingFixture.h"
#include "database/dbcontext/WzDbAbstractViewportData.h"
#include "graphics/gs/device/ThumbnailExtractionDevice.h"
#include "render/views/WzPreviewBitmapDevice.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzVariant.h"
#include "support/WzTestSupport.h"

using namespace rastertest;

namespace
{
TEST(PreviewSquareTest, TheLongerSideIsCutEvenly)
{
    struct Case
    {
        WzGsDCRect in, out;
    };
    const Case cases[] = {
        {{{0, 600}, {800, 0}}, {{100, 600}, {700, 0}}},  // wide: centred horizontally
        {{{0, 800}, {600, 0}}, {{0, 700}, {600, 100}}},  // tall: centred vertically
        {{{0, 500}, {500, 0}}, {{0, 500}, {500, 0}}},    // already square
        {{{0, 7}, {10, 0}}, {{1, 7}, {9, 0}}},           // an odd difference rounds down
        // Values at the 32-bit limits stay within them.
        {{{INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MIN}}, {{INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MIN}}},
        {{{0, INT32_MIN}, {INT32_MAX, 0}}, {{0, INT32_MIN}, {INT32_MAX, 0}}},
        // Corners in the other order, or away from the origin, are cut alike.
        {{{0, 0}, {800, 600}}, {{100, 0}, {700, 600}}},
        {{{900, 50}, {100, 650}}, {{800, 50}, {200, 650}}},
        {{{10, 20}, {10, 20}}, {{10, 20}, {10, 20}}},
    };
    for (const Case& c : cases)
    {
        const WzGsDCRect r = previewSquare(c.in);
        EXPECT_EQ(r, c.out) << c.in.m_min.x << " " << c.in.m_min.y << " " << c.in.m_max.x << " " << c.in.m_max.y;
    }
}

class PreviewDeviceTest : public DrawingViewTest
{
protected:
    WzDbDatabasePtr read(const std::string& relative)
    {
        const std::string path = std::string(WZ_TESTDATA) + "/drawings/" + relative;
        const std::u16string wide(path.begin(), path.end());
        WzRxObjectPtr p = m_services.readFile(WzString(wide.c_str()));
        return WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(p.get()));
    }
};

TEST_F(PreviewDeviceTest, APreviewPicturesTheSquareOfTheActiveViewsDevice)
{
    const WzDbDatabasePtr pDb = read("2000/Line.dwg");
    ASSERT_TRUE(pDb);
    // Before any view shows the drawing there is nothing to picture: the
    // base request, which finds no screen device module.
    EXPECT_FALSE(m_services.newBitmapDevice(nullptr, pDb.get(), WzDbHostAppServices::kPreviewBitmapDevice));
    // Anything but a database is refused.
    EXPECT_EQ(wztest::thrownCode([&] {
                  m_services.newBitmapDevice(nullptr, &m_services, WzDbHostAppServices::kPreviewBitmapDevice);
              }),
              eNotThatKindOfClass);
    // Without the preview flag the request goes to the base at once.
    EXPECT_FALSE(m_services.newBitmapDevice(nullptr, pDb.get(), 0));

    HvRasterBitmap bitmap;
    WzGsDevicePtr pPreview;
    RenderOptions options;
    options.betweenUpdates = [&](WzGsDevice*, WzGsView* pView) {
        // The drawing's active viewport shows through the view.
        const WzDbObjectPtr pViewport = pDb->activeViewportId().open(WzDb::kForRead);
        ASSERT_TRUE(pViewport);
        const WzDbAbstractViewportData* pData = abstractViewportDataOf(pViewport.get());
        ASSERT_NE(pData, nullptr);
        pData->setGsView(pViewport.get(), pView);
        pPreview = m_services.newBitmapDevice(nullptr, pDb.get(), WzDbHostAppServices::kPreviewBitmapDevice);
        pData->setGsView(pViewport.get(), nullptr);
    };
    renderModelSpace(pDb.get(), bitmap, kW, kH, options);
    auto* pThumbnail = dynamic_cast<ThumbnailExtractionDevice*>(pPreview.get());
    ASSERT_NE(pThumbnail, nullptr);
    // The 800 x 600 device's centred square.
    ASSERT_NE(pThumbnail->snapshot(), nullptr);
    EXPECT_EQ(pThumbnail->snapshot()->pixelWidth(), 600u);
    EXPECT_EQ(pThumbnail->snapshot()->pixelHeight(), 600u);
    // Updated at 8 bits it publishes the picture in the colour-index palette.
    pThumbnail->onSize(WzGsDCRect{{0, 600}, {600, 0}});
    WzRxVariantPtr depth = WzRxVariant::createObject();
    depth->setInt32(8);
    auto* pProps = dynamic_cast<WzRxDictionary*>(pThumbnail->properties().get());
    ASSERT_NE(pProps, nullptr);
    pProps->putAt(WzString(u"BitPerPixel"), depth.get());
    pThumbnail->update();
    const WzRxObjectPtr pPublished = pProps->getAt(WzString(u"RasterImage"));
    auto* pImage = dynamic_cast<WzGiRasterImage*>(pPublished.get());
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(pImage->pixelWidth(), 600u);
    EXPECT_EQ(pImage->pixelHeight(), 600u);
    EXPECT_EQ(pImage->colorDepth(), 8u);
    EXPECT_EQ(pImage->numColors(), 256u);
}

// Rows of a 32-bit snapshot run bottom first, blue, green, red, alpha: the
// image pixel of snapshot pixel (x, row) of a rectangle whose top-left image
// pixel is (left, top) and that has `height` rows.
struct SnapshotCompare
{
    int mismatches = 0, inked = 0;
};
SnapshotCompare compareWithBitmap(const WzGiRasterImage& image, const HvRasterBitmap& bitmap, int left, int top,
                                  ARGB background)
{
    SnapshotCompare out;
    const std::uint32_t w = image.pixelWidth(), h = image.pixelHeight();
    std::vector<std::uint8_t> row(image.scanLineSize());
    for (std::uint32_t i = 0; i < h; ++i)
    {
        image.scanLines(row.data(), i, 1);
        const int y = top + int(h - 1 - i);
        for (std::uint32_t x = 0; x < w; ++x)
        {
            const std::uint8_t* p = row.data() + 4 * x;
            const std::uint32_t rgb = std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
            const int bx = left + int(x);
            // Outside the bitmap a snapshot holds zero.
            const bool inside = bx >= 0 && bx < bitmap.width() && y >= 0 && y < bitmap.height();
            const std::uint32_t expected = inside ? (bitmap.pixel(bx, y) & 0xFFFFFFu) : 0u;
            if (rgb != expected) ++out.mismatches;
            if (inside && rgb != (background & 0xFFFFFFu)) ++out.inked;
        }
    }
    return out;
}

// A conversion's device has no device context: its snapshots are read from
// the image it drew into, so that a preview pictures the drawing.
TEST_F(PreviewDeviceTest, ThePreviewOfADrawnDeviceIsTheMiddleOfItsImage)
{
    const WzDbDatabasePtr pDb = read("2000/Line.dwg");
    ASSERT_TRUE(pDb);
    HvRasterBitmap bitmap;
    WzGsDevicePtr pPreview;
    WzRxObjectPtr pCorner;
    RenderOptions options;
    options.afterUpdates = [&](WzGsDevice* pDevice, WzGsView* pView) {
        const WzDbObjectPtr pViewport = pDb->activeViewportId().open(WzDb::kForRead);
        ASSERT_TRUE(pViewport);
        const WzDbAbstractViewportData* pData = abstractViewportDataOf(pViewport.get());
        ASSERT_NE(pData, nullptr);
        pData->setGsView(pViewport.get(), pView);
        pPreview = m_services.newBitmapDevice(nullptr, pDb.get(), WzDbHostAppServices::kPreviewBitmapDevice);
        pData->setGsView(pViewport.get(), nullptr);
        // A rectangle not at the origin, in the other corner order, half
        // outside the device's 800 x 600.
        pDevice->getSnapshot(pCorner, WzGsDCRect{{900, 650}, {700, 500}});
    };
    renderModelSpace(pDb.get(), bitmap, kW, kH, options);
    auto* pThumbnail = dynamic_cast<ThumbnailExtractionDevice*>(pPreview.get());
    ASSERT_NE(pThumbnail, nullptr);
    const WzGiRasterImage* pSnapshot = pThumbnail->snapshot();
    ASSERT_NE(pSnapshot, nullptr);
    ASSERT_EQ(pSnapshot->colorDepth(), 32u);
    ASSERT_EQ(pSnapshot->pixelWidth(), 600u);
    ASSERT_EQ(pSnapshot->pixelHeight(), 600u);
    const SnapshotCompare square = compareWithBitmap(*pSnapshot, bitmap, 100, 0, kBlack);
    EXPECT_EQ(square.mismatches, 0);
    EXPECT_GT(square.inked, 100) << "the drawing's lines are in the preview";

    // Published at the snapshot's depth, the picture is the same.
    pThumbnail->onSize(WzGsDCRect{{0, 600}, {600, 0}});
    pThumbnail->update();
    auto* pProps = dynamic_cast<WzRxDictionary*>(pThumbnail->properties().get());
    ASSERT_NE(pProps, nullptr);
    const WzRxObjectPtr pPublished = pProps->getAt(WzString(u"RasterImage"));
    auto* pImage = dynamic_cast<WzGiRasterImage*>(pPublished.get());
    ASSERT_NE(pImage, nullptr);
    ASSERT_EQ(pImage->colorDepth(), 32u);
    const SnapshotCompare published = compareWithBitmap(*pImage, bitmap, 100, 0, kBlack);
    EXPECT_EQ(published.mismatches, 0);
    EXPECT_EQ(published.inked, square.inked);
    // At 8 bits each pixel is the palette entry of the image's colour (the
    // drawing's colours are all in the colour-index table).
    WzRxVariantPtr depth = WzRxVariant::createObject();
    depth->setInt32(8);
    pProps->putAt(WzString(u"BitPerPixel"), depth.get());
    pThumbnail->update();
    const WzRxObjectPtr pIndexed = pProps->getAt(WzString(u"RasterImage"));
    auto* pIndexedImage = dynamic_cast<WzGiRasterImage*>(pIndexed.get());
    ASSERT_NE(pIndexedImage, nullptr);
    ASSERT_EQ(pIndexedImage->colorDepth(), 8u);
    ASSERT_EQ(pIndexedImage->numColors(), 256u);
    int indexMismatches = 0;
    std::vector<std::uint8_t> row(pIndexedImage->scanLineSize());
    for (std::uint32_t i = 0; i < 600; ++i)
    {
        pIndexedImage->scanLines(row.data(), i, 1);
        for (int x = 0; x < 600; ++x)
        {
            const std::uint32_t c = pIndexedImage->color(row[std::size_t(x)]);  // red in the low byte
            const std::uint32_t rgb = (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);
            indexMismatches += rgb != (bitmap.pixel(100 + x, int(599 - i)) & 0xFFFFFFu);
        }
    }
    EXPECT_EQ(indexMismatches, 0);

    // The corner: the overlap (700..800, 500..600) lands at offset (0, 0)
    // of a 200 x 150 image, rows bottom first, the rest stays zero.
    auto* pCornerImage = dynamic_cast<WzGiRasterImage*>(pCorner.get());
    ASSERT_NE(pCornerImage, nullptr);
    ASSERT_EQ(pCornerImage->pixelWidth(), 200u);
    ASSERT_EQ(pCornerImage->pixelHeight(), 150u);
    EXPECT_EQ(compareWithBitmap(*pCornerImage, bitmap, 700, 600 - 650, kBlack).mismatches, 0);
}
}  // namespace
