// The GDI object records: what is made can be read back and deleted once,
// arguments GDI refuses make nothing, and calls that need a device context
// fail without one.

#include <gtest/gtest.h>

#include "platform/gdi/WzGdi.h"

namespace gdi = wz::gdi;

namespace
{
TEST(WzGdiTest, ObjectsAreCountedUntilDeletedOnce)
{
    // The count covers every live record and not just those of this test, so the checks compare
    // with this starting value instead of a fixed number.
    const std::size_t before = gdi::liveObjectCount();
    const gdi::Handle pen = gdi::createPen(gdi::kPsSolid, 3, 0x123456);
    gdi::LogBrush solid;
    solid.color = 0xFF00FF;
    const gdi::Handle brush = gdi::createBrushIndirect(solid);
    // Rows of a one-bit bitmap are padded to 16 bits: 8 pixels fill one byte, a second pads it,
    // and 8 rows take these 16 bytes.
    const std::uint8_t rows[16] = {0xFF, 0, 0x81, 0};
    const gdi::Handle bitmap = gdi::createBitmap(8, 8, 1, 1, rows);
    const std::uint32_t entries[] = {0, 0xFFFFFF};
    const gdi::Handle palette = gdi::createPalette(entries, 2);
    for (gdi::Handle h : {pen, brush, bitmap, palette})
        ASSERT_NE(h, 0u);
    EXPECT_EQ(gdi::liveObjectCount(), before + 4);
    EXPECT_EQ(gdi::objectKind(pen), gdi::ObjectKind::kPen);
    EXPECT_EQ(gdi::objectKind(bitmap), gdi::ObjectKind::kBitmap);
    gdi::PenInfo info;
    ASSERT_TRUE(gdi::penInfo(pen, info));
    EXPECT_EQ(info.width, 3u);
    EXPECT_EQ(info.color, 0x123456u);
    // The brush is a live handle of the wrong kind, so the query has to check the kind and not
    // just whether the record exists.
    EXPECT_FALSE(gdi::penInfo(brush, info));
    for (gdi::Handle h : {pen, brush, bitmap, palette})
    {
        EXPECT_TRUE(gdi::deleteObject(h));
        // The first deletion ends the record, so the same handle names nothing the second time.
        EXPECT_FALSE(gdi::deleteObject(h));
    }
    EXPECT_EQ(gdi::liveObjectCount(), before);
    EXPECT_EQ(gdi::objectKind(pen), gdi::ObjectKind::kNone);
    EXPECT_FALSE(gdi::deleteObject(0));
    EXPECT_FALSE(gdi::deleteObject(12345));
}

TEST(WzGdiTest, RefusedArgumentsMakeNothing)
{
    const std::size_t before = gdi::liveObjectCount();
    gdi::LogBrush brush;
    const std::uint32_t dashes[17] = {1, 2, 3};
    struct Case
    {
        std::uint32_t style, width, count;
        const std::uint32_t* pDashes;
        bool made;
    };
    const Case cases[] = {
        {gdi::kPsGeometric | gdi::kPsUserStyle, 4, 2, dashes, true},
        {gdi::kPsGeometric | gdi::kPsUserStyle, 4, 0, dashes, false},   // user style without dashes
        {gdi::kPsGeometric | gdi::kPsUserStyle, 4, 17, dashes, false},  // more than 16
        {gdi::kPsGeometric | gdi::kPsUserStyle, 4, 2, nullptr, false},
        {gdi::kPsGeometric, 4, 2, dashes, false},                       // dashes without user style
        {gdi::kPsSolid, 3, 0, nullptr, false},                          // cosmetic pens are one pixel
        {gdi::kPsSolid, 1, 0, nullptr, true},
    };
    for (const Case& c : cases)
    {
        const gdi::Handle h = gdi::extCreatePen(c.style, c.width, brush, c.count, c.pDashes);
        EXPECT_EQ(h != 0, c.made) << c.style << " " << c.width << " " << c.count;
        if (h)
        {
            gdi::PenInfo info;
            ASSERT_TRUE(gdi::penInfo(h, info));
            // The mask drops the geometric bit, leaving the line style: the first case keeps its 2
            // dashes, the solid pen reports none.
            EXPECT_EQ(info.dashes.size(), (c.style & gdi::kPsStyleMask) == gdi::kPsUserStyle ? c.count : 0u);
            gdi::deleteObject(h);
        }
    }
    EXPECT_EQ(gdi::createBitmap(0, 8, 1, 1, nullptr), 0u);
    EXPECT_EQ(gdi::createBitmap(8, 8, 2, 1, nullptr), 0u);
    EXPECT_EQ(gdi::createBitmap(8, 8, 1, 3, nullptr), 0u);
    // At 4 bytes a pixel this asks for 2^42 bytes, so the size has to be refused before any
    // allocation.
    EXPECT_EQ(gdi::createBitmap(1 << 20, 1 << 20, 1, 32, nullptr), 0u);  // far past any DIB we make
    EXPECT_EQ(gdi::createPalette(dashes, 0), 0u);
    // The array holds 17 entries, not 257, so the count has to be refused before an entry is read.
    EXPECT_EQ(gdi::createPalette(dashes, 257), 0u);
    gdi::LogBrush badBrush;
    badBrush.style = 9;
    EXPECT_EQ(gdi::createBrushIndirect(badBrush), 0u);
    // The loop deleted the pens it made, so a difference here would mean a refused call left a
    // record.
    EXPECT_EQ(gdi::liveObjectCount(), before);
}

TEST(WzGdiTest, StockBrushesStayAndDeviceContextCallsFailWithoutOne)
{
    const std::size_t before = gdi::liveObjectCount();
    const gdi::Handle window = gdi::sysColorBrush(gdi::kColorWindow);
    ASSERT_NE(window, 0u);
    EXPECT_EQ(gdi::sysColorBrush(gdi::kColorWindow), window);
    // Deleting a stock brush reports success yet leaves it usable. It is not counted either,
    // although it was first asked for after the count was taken.
    EXPECT_TRUE(gdi::deleteObject(window));
    EXPECT_EQ(gdi::objectKind(window), gdi::ObjectKind::kBrush);
    EXPECT_EQ(gdi::liveObjectCount(), before);

    const gdi::Handle pen = gdi::createPen(gdi::kPsSolid, 1, 0);
    EXPECT_EQ(gdi::selectObject(0, pen), 0u);
    EXPECT_EQ(gdi::selectObject(pen, pen), 0u);  // a pen is no device context
    EXPECT_EQ(gdi::saveDC(0), 0);
    EXPECT_FALSE(gdi::restoreDC(0, 1));
    EXPECT_EQ(gdi::setBkColor(0, 0), gdi::kClrInvalid);
    EXPECT_EQ(gdi::deviceTechnology(0), 0);
    const std::uint8_t bytes[4] = {1, 0, 0, 0};
    EXPECT_EQ(gdi::setEnhMetaFileBits(4, bytes), 0u);
    const gdi::TriVertex v[3] = {};
    // The indices fit the three vertices, so the missing device context is what makes the fill
    // fail.
    const gdi::GradientTriangle t{0, 1, 2};
    EXPECT_FALSE(gdi::gradientFill(0, v, 3, &t, 1));
    gdi::deleteObject(pen);
    EXPECT_EQ(gdi::liveObjectCount(), before);
}
}  // namespace
