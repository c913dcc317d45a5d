// The host's preview device: the centred square a preview takes of a device
// rectangle, and the preview of a drawing shown by a device of the raster
// module, reached through the host services' bitmap device request.

#include <gtest/gtest.h>

#include "DrawingFixture.h"
#include "database/dbcontext/WzDbAbstractViewportData.h"
#include "graphics/gs/device/ThumbnailExtractionDevice.h"
#include "render/views/WzPreviewBitmapDevice.h"
#include "runtime/WzError.h"
#include "runtime/WzVariant.h"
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
}  // namespace
