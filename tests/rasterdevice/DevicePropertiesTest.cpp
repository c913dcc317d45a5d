// The raster device's properties through the dictionary interface, and the
// DIB section's sizes and checks.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "graphics/rasterdevice/WzCommonDeviceProps.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxInit.h"
#include "runtime/values/WzVariant.h"

namespace
{
// Drives a WzCommonDeviceProps object through its dictionary calls and compares the results with
// its plain fields, then tests GsDIBSection by itself. Property values travel as variants:
// boolValue wraps one for writing, asVariant unwraps what was read, and thrownCode turns a refusal
// into a number to compare. The runtime is initialised once for the suite, before an object is
// created, while each test gets new properties and so starts from the defaults. The bitmap tests
// use no fixture and no dictionary.
class DevicePropertiesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(rxInitialize(&s_services)); }
    static void TearDownTestSuite() { rxUninitialize(); }
    void SetUp() override
    {
        props = WzRxObjectImpl<WzCommonDeviceProps>::createObject(WzCommonDeviceProps::kGdiDevice);
    }
    static WzRxVariantPtr boolValue(bool b)
    {
        WzRxVariantPtr v = WzRxVariant::createObject();
        v->setBool(b);
        return v;
    }
    // Gives null for an empty pointer as well as for an object that is not a variant.
    static const WzRxVariant* asVariant(const WzRxObjectPtr& p) { return dynamic_cast<const WzRxVariant*>(p.get()); }
    // Answers 0 when nothing was thrown, so a test for "not 0" means refused with some WzError.
    // Exceptions of other types pass through and fail the test.
    static int thrownCode(const std::function<void()>& f)
    {
        try
        {
            f();
        }
        catch (const WzError& e)
        {
            return e.code();
        }
        return 0;
    }

    // Static because rxInitialize is given its address, and the runtime stays up across all tests
    // of the suite.
    static WzStaticRxObject<RxSystemServicesImpl> s_services;
    WzCommonDevicePropsPtr props;
};
WzStaticRxObject<RxSystemServicesImpl> DevicePropertiesTest::s_services;

TEST_F(DevicePropertiesTest, TheMapHoldsExactlyTheDevicesNamesInOrder)
{
    // The first nine names are also the whole of a kCommonOnly object; the last three come with
    // kGdiDevice. Position matters, because the index calls address entries by it.
    const std::vector<std::u16string> names = {u"DoubleBufferEnabled", u"DrawSelection", u"DrawDragging",
                                               u"BlocksCache",         u"DynamicSubEntHlt", u"EnableMultithread",
                                               u"ForcePartialUpdate",  u"MaxRegenThreads", u"ColorConverter",
                                               u"WindowHDC1",          u"WindowHWND1",      u"DPI1"};
    ASSERT_EQ(props->numEntries(), names.size());
    for (std::uint32_t i = 0; i < names.size(); ++i)
    {
        EXPECT_TRUE(props->keyAt(i) == names[i].c_str()) << i;
        EXPECT_EQ(props->indexOf(WzString(names[i].c_str())), i);
    }
    // The near misses show that a name must match in full, including the trailing 1, and in case.
    // Reading an unknown name is harmless, but writing one throws code 5 instead of adding an
    // entry.
    for (const char16_t* absent : {u"WindowHDC", u"WindowHWND", u"DPI", u"RasterImage", u"doublebufferenabled"})
    {
        EXPECT_FALSE(props->has(WzString(absent)));
        EXPECT_FALSE(props->getAt(WzString(absent)));  // reads as null
        EXPECT_EQ(thrownCode([&] { props->putAt(WzString(absent), boolValue(true).get()); }), 5);
    }
    // The iterator walks the same names.
    std::uint32_t n = 0;
    for (WzRxDictionaryIteratorPtr it = props->newIterator(); !it->done(); it->next())
        EXPECT_TRUE(it->key() == names[n++].c_str());
    EXPECT_EQ(n, names.size());
    auto common = WzRxObjectImpl<WzCommonDeviceProps>::createObject(WzCommonDeviceProps::kCommonOnly);
    EXPECT_EQ(common->numEntries(), 9u);
}

TEST_F(DevicePropertiesTest, DefaultsAndWritesThroughVariants)
{
    EXPECT_TRUE(asVariant(props->getAt(WzString(u"DoubleBufferEnabled")))->asBool());
    for (const char16_t* off : {u"DrawSelection", u"DrawDragging", u"BlocksCache", u"DynamicSubEntHlt",
                                u"EnableMultithread", u"ForcePartialUpdate"})
        EXPECT_FALSE(asVariant(props->getAt(WzString(off)))->asBool());
    EXPECT_EQ(asVariant(props->getAt(WzString(u"MaxRegenThreads")))->asInt16(), 4);
    EXPECT_FALSE(props->getAt(WzString(u"ColorConverter")));

    // A write answers the value before it.
    const WzRxObjectPtr before = props->putAt(WzString(u"DoubleBufferEnabled"), boolValue(false).get());
    EXPECT_TRUE(asVariant(before)->asBool());
    EXPECT_FALSE(props->doubleBufferEnabled);
    props->putAt(WzString(u"EnableMultithread"), boolValue(true).get());
    props->putAt(WzString(u"ForcePartialUpdate"), boolValue(false).get());
    // Both properties share this one field. Multithreading sets bit 0, and writing false to
    // ForcePartialUpdate afterwards must leave that bit alone.
    EXPECT_EQ(props->options, 0x01);
    WzRxVariantPtr threads = WzRxVariant::createObject();
    // An 8-bit value is accepted for a property read back as 16 bits, since widening loses
    // nothing.
    threads->setInt8(2);
    props->putAt(WzString(u"MaxRegenThreads"), threads.get());
    EXPECT_EQ(props->maxRegenThreads, 2);
    WzRxVariantPtr handle = WzRxVariant::createObject();
    // The value needs 33 bits, so a handle cut to 32 would come back as 0x23456789.
    handle->setInt64(0x123456789LL);
    props->putAt(WzString(u"WindowHDC1"), handle.get());
    EXPECT_EQ(props->windowHdc, 0x123456789LL);
    // The colour converter is kept by reference and replaced.
    WzRxVariantPtr converter = WzRxVariant::createObject();
    props->putAt(WzString(u"ColorConverter"), converter.get());
    // Compares addresses: the same object must come back, not an equal copy.
    EXPECT_EQ(props->getAt(WzString(u"ColorConverter")).get(), converter.get());
}

TEST_F(DevicePropertiesTest, RefusedWritesChangeNothing)
{
    WzRxVariantPtr text = WzRxVariant::createObject();
    text->setString(WzString(u"yes"));
    EXPECT_NE(thrownCode([&] { props->putAt(WzString(u"DrawSelection"), text.get()); }), 0);
    EXPECT_FALSE(props->drawSelection);
    WzRxVariantPtr wide = WzRxVariant::createObject();
    // 70000 does not fit in 16 bits; keeping just the low half would silently store 4464.
    wide->setInt32(70000);
    EXPECT_NE(thrownCode([&] { props->putAt(WzString(u"MaxRegenThreads"), wide.get()); }), 0);
    EXPECT_EQ(props->maxRegenThreads, 4);
    // The value 1 would fit the property, so this refusal depends on the variant's 64-bit type and
    // not on its size.
    wide->setInt64(1);
    EXPECT_NE(thrownCode([&] { props->putAt(WzString(u"DPI1"), wide.get()); }), 0);
    EXPECT_EQ(props->dpi, 0);
    // Not a variant at all.
    EXPECT_EQ(thrownCode([&] { props->putAt(WzString(u"DrawDragging"), props.get()); }), 63);
    // Index at the count, and a "negative" index.
    EXPECT_EQ(thrownCode([&] { props->putAtIndex(props->numEntries(), boolValue(true).get()); }), 5);
    EXPECT_EQ(thrownCode([&] { props->putAtIndex(std::uint32_t(-1), boolValue(true).get()); }), 5);
    EXPECT_FALSE(props->getAtIndex(std::uint32_t(-1)));
    // The entries are fixed.
    EXPECT_EQ(thrownCode([&] { props->remove(WzString(u"DPI1")); }), 4);
    EXPECT_EQ(thrownCode([&] { props->removeAtIndex(0); }), 4);
    EXPECT_EQ(thrownCode([&] { props->setKeyAt(0, WzString(u"Other")); }), 4);
    EXPECT_EQ(props->numEntries(), 12u);
}

struct ScanLineCase
{
    std::int32_t width, height;
    std::uint32_t bits, expected;
};

TEST(DibSectionTest, ScanLinesArePaddedToFourBytes)
{
    // A row's bits are rounded up to a multiple of 32. 101 pixels of 24 bits are 2424 bits or 303
    // bytes, padded to 304; 33 pixels of 1 bit need 5 bytes, padded to 8.
    const ScanLineCase cases[] = {{100, 50, 24, 300}, {101, 50, 24, 304}, {10, 10, 1, 4},
                                  {33, 2, 1, 8},      {3, 3, 4, 4},       {9, 1, 4, 8},
                                  {7, 7, 32, 28},     {5, 5, 16, 12},     {17, 1, 2, 8}};
    for (const ScanLineCase& c : cases)
    {
        GsDIBSection dib;
        dib.create(c.width, c.height, c.bits);
        EXPECT_EQ(dib.scanLineSize(), c.expected) << c.width << " x " << c.bits;
        EXPECT_EQ(dib.bitsPerPixel(), c.bits);
    }
}

TEST(DibSectionTest, CreateKeepsAMatchingBitmapAndRefusesBadSizes)
{
    GsDIBSection dib;
    dib.create(10, 4, 8);
    // A marker byte tells the two outcomes apart: it survives if the buffer is kept and reads 0 if
    // a new one is made.
    dib.pixels()[0] = 0xAB;
    dib.create(10, 4, 8);
    EXPECT_EQ(dib.pixels()[0], 0xAB);  // kept
    dib.create(10, 5, 8);
    EXPECT_EQ(dib.pixels()[0], 0);  // made anew
    EXPECT_EQ(dib.height(), 5);
    // In turn: no width, an unsupported depth, a negative width, no depth, and 2^15 * 2^14 pixels
    // of 4 bytes, which is 2^31 bytes, one more than a signed 32-bit size can hold.
    for (auto bad : {std::vector<std::int64_t>{0, 10, 24}, {10, 10, 12}, {-1, 10, 24}, {10, 10, 0},
                     {1 << 15, 1 << 14, 32}})
    {
        EXPECT_THROW(dib.create(std::int32_t(bad[0]), std::int32_t(bad[1]), std::uint32_t(bad[2])), WzError)
            << bad[0] << " " << bad[1] << " " << bad[2];
    }
    // Rows copy bottom row first; rows past the end are refused.
    dib.pixels()[dib.scanLineSize() * 2] = 7;
    std::vector<std::uint8_t> row(dib.scanLineSize());
    // The refused calls must have left the 10 by 5 bitmap in place. Its 10-byte rows are padded to
    // 12, so row 2 begins at byte 24, where the 7 was put.
    dib.copyScanLines(row.data(), 2, 1);
    EXPECT_EQ(row[0], 7);
    // Rows are numbered 0 to 4, so 5 is the first one past the end.
    EXPECT_THROW(dib.copyScanLines(row.data(), 5, 1), WzError);
    // The colour table: blue, green, red, flags per entry.
    const std::uint32_t palette[] = {0x01332211u};  // flags 1, blue 0x33, green 0x22, red 0x11
    dib.setPalette(palette, 1);
    EXPECT_EQ(dib.colorTable(), (std::vector<std::uint8_t>{0x33, 0x22, 0x11, 0x01}));
    // An 8-bit pixel can select 256 entries; this is one more.
    std::vector<std::uint32_t> big(257);
    EXPECT_THROW(dib.setPalette(big.data(), 257), WzError);
}
}  // namespace
