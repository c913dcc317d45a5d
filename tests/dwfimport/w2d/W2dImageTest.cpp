// W2D images in the drawing pass: the bytes each format is kept as (the BMP
// built from raw pixels, byte by byte), one definition per identifier, the
// raster image placed over the corners, and images whose sizes the data do
// not hold.

#include <gtest/gtest.h>

#include <cstring>

#include "database/objects/WzDbDictionary.h"
#include "database/raster/WzDbRasterImage.h"
#include "database/raster/WzDbRasterImageDef.h"
#include "dwfimport/toolkit/DwfKitRendition.h"
#include "dwfimport/w2d/W2dImageEncoding.h"
#include "tests/dwfimport/w2d/W2dImportFixture.h"

namespace {

using namespace w2dtest;
using dwftest::W2dEventsBuilder;

// Assembles n bytes starting at offset at into a number, lowest byte first, by walking from the
// highest byte down and shifting. The bytes 4E 00 00 00 give 78. Nothing checks the range, so at +
// n must lie within b, and n above 4 would push the upper bytes out of the 32-bit result.
std::uint32_t imgLe(const std::vector<std::uint8_t>& b, std::size_t at, int n)
{
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | b[at + std::size_t(i)];
    return v;
}

// Checks the BMP header fields and pixel bytes for three raw layouts: 24-bit RGB, 8-bit mapped and
// 32-bit RGBA. The same output vector serves all three calls, so the size checks also show that an
// encode replaces what the vector held rather than appending to it.
TEST(W2dImageEncodingTest, RawPixelsBecomeABottomUpBmp)
{
    // 3 x 2 RGB: rows of 9 bytes and 3 of padding, red and blue exchanged.
    const std::vector<std::uint8_t> rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    std::vector<std::uint8_t> bmp;
    ASSERT_TRUE(HV_DWF_IMPORT::w2dEncodeImage(6, rgb, 3, 2, {}, bmp, nullptr));
    // This must be an ASSERT, because the reads below index straight into the vector. A row of 9
    // bytes is rounded up to a multiple of 4, giving 12, and the headers take 14 + 40 = 54 bytes.
    ASSERT_EQ(bmp.size(), 54u + 2 * 12);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(imgLe(bmp, 2, 4), 78u);
    EXPECT_EQ(imgLe(bmp, 10, 4), 54u);
    EXPECT_EQ(imgLe(bmp, 14, 4), 40u);
    EXPECT_EQ(imgLe(bmp, 18, 4), 3u);
    EXPECT_EQ(imgLe(bmp, 22, 4), 2u);
    EXPECT_EQ(imgLe(bmp, 26, 2), 1u);
    EXPECT_EQ(imgLe(bmp, 28, 2), 24u);
    // The last W2D row comes first.
    const std::uint8_t firstRow[] = {13, 12, 11, 16, 15, 14, 19, 18, 17};
    // Compares 9 of the row's 12 bytes, leaving the padding out. The next row therefore starts at
    // 54 + 12 = 66.
    EXPECT_EQ(std::memcmp(bmp.data() + 54, firstRow, 9), 0);
    const std::uint8_t secondRow[] = {3, 2, 1, 6, 5, 4, 9, 8, 7};
    EXPECT_EQ(std::memcmp(bmp.data() + 66, secondRow, 9), 0);

    // A mapped 5 x 1 image with 256 colours: pixels start at 1078.
    std::vector<std::uint8_t> map(256 * 4);
    // The cast wraps at 256, so the 1024 map bytes run through 0 to 255 four times. A shifted or
    // reordered colour entry would show in the comparison below.
    for (std::size_t i = 0; i < map.size(); ++i) map[i] = std::uint8_t(i);
    ASSERT_TRUE(HV_DWF_IMPORT::w2dEncodeImage(5, {9, 8, 7, 6, 5}, 5, 1, map, bmp, nullptr));
    // The pixel offset is 54 header bytes plus 256 entries of 4 bytes, 1078 in all. The single row
    // of 5 indices is padded to 8.
    EXPECT_EQ(imgLe(bmp, 10, 4), 1078u);
    EXPECT_EQ(imgLe(bmp, 28, 2), 8u);
    EXPECT_EQ(bmp.size(), 1078u + 8);
    // The colour map is expected byte for byte as it was given, unlike the RGB pixels, whose red
    // and blue change places.
    EXPECT_EQ(std::memcmp(bmp.data() + 54, map.data(), map.size()), 0);
    EXPECT_EQ(bmp[1078], 9);
    EXPECT_EQ(bmp[1082], 5);

    // RGBA keeps alpha last.
    ASSERT_TRUE(HV_DWF_IMPORT::w2dEncodeImage(7, {10, 20, 30, 40}, 1, 1, {}, bmp, nullptr));
    ASSERT_EQ(bmp.size(), 58u);
    EXPECT_EQ(imgLe(bmp, 28, 2), 32u);
    // The pixel 10, 20, 30, 40 is stored as 30, 20, 10, 40, that is 1E 14 0A 28. Read lowest byte
    // first, this makes 0x280A141E.
    EXPECT_EQ(imgLe(bmp, 54, 4), 0x280A141Eu);
}

// Walks a table of format codes and checks both the format's description and what the encoder
// makes of it. Codes that keep their data must return the input unchanged, and the others must
// yield a BMP. That includes codes with an empty extension, such as 0 or 99, which still encode
// successfully.
TEST(W2dImageEncodingTest, EachFormatCodeKeepsItsBytesAndExtension)
{
    struct Case
    {
        std::int64_t code;
        bool keepsData;
        std::u16string extension;
        bool transparent;
    };
    const Case cases[] = {{0, false, u"", false},      {1, false, u"", false},      {2, true, u".bmp", false},
                          {3, true, u".g3x", false},   {4, false, u".bmp", false},  {5, false, u".bmp", false},
                          {6, false, u".bmp", false},  {7, false, u".bmp", true},   {8, true, u".jpg", false},
                          {9, true, u".tif", true},    {10, false, u"", false},     {11, false, u"", false},
                          {12, true, u".png", true},   {13, true, u".tif", true},   {99, false, u"", false}};
    for (const Case& k : cases)
    {
        const HV_DWF_IMPORT::W2dImageFormat f = HV_DWF_IMPORT::w2dImageFormat(k.code);
        EXPECT_EQ(f.keepsData, k.keepsData) << k.code;
        EXPECT_EQ(std::u16string(f.extension), k.extension) << k.code;
        EXPECT_EQ(f.transparent, k.transparent) << k.code;
        std::vector<std::uint8_t> out;
        // Sixteen bytes are just enough for 2 x 2 pixels of 4 bytes, the widest layout here. RGB
        // needs only 12 of them, so surplus data must be accepted. Code 5 is encoded here with an
        // empty colour map, which must not make it fail.
        const std::vector<std::uint8_t> data(16, 0x5A);
        ASSERT_TRUE(HV_DWF_IMPORT::w2dEncodeImage(k.code, data, 2, 2, {}, out, nullptr)) << k.code;
        if (k.keepsData)
        {
            EXPECT_EQ(out, data) << k.code;
        }
        else
        {
            EXPECT_EQ(out[0], 'B') << k.code;
        }
    }
}

// Gives the encoder sizes, data or colour maps that do not fit together. Each case must return
// false and also set a reason, which the successful calls elsewhere in these tests ignore by
// passing nullptr.
TEST(W2dImageEncodingTest, SizesTheDataDoNotHoldAreRefused)
{
    struct Case
    {
        const char* what;
        std::int64_t format, columns, rows;
        std::size_t dataBytes, mapBytes;
    };
    // The numbers are picked so that a weaker check would let them through. RGB 3 x 2 needs 18
    // bytes and gets 17. 0x7FFFFFFF squared leaves 1 in its low 32 bits, so a product cut to 32
    // bits would seem to fit in 64 bytes. The 70000 x 1 image has a byte for each pixel, leaving
    // its side as the ground for refusal. A map of 257 * 4 bytes holds whole entries but too many,
    // while 6 bytes is no multiple of 4.
    const Case cases[] = {
        {"RGB one byte short", 6, 3, 2, 17, 0},
        {"columns x rows past 64 bits in 32", 4, 0x7FFFFFFF, 0x7FFFFFFF, 64, 0},
        {"a side past the raster limit", 4, 70000, 1, 70000, 0},
        {"negative columns", 4, -3, 2, 64, 0},
        {"empty", 6, 0, 0, 64, 0},
        {"257 colours", 5, 2, 2, 4, 257 * 4},
        {"a colour map of broken colours", 5, 2, 2, 4, 6},
        {"compressed without data", 12, 2, 2, 0, 0},
    };
    for (const Case& k : cases)
    {
        std::vector<std::uint8_t> out;
        // Reset for each case, so a non-null pointer afterwards was set by this very call.
        const char* why = nullptr;
        EXPECT_FALSE(HV_DWF_IMPORT::w2dEncodeImage(k.format, std::vector<std::uint8_t>(k.dataBytes),
                                                   k.columns, k.rows, std::vector<std::uint8_t>(k.mapBytes), out, &why))
            << k.what;
        EXPECT_NE(why, nullptr) << k.what;
    }
}

// Adds to the import fixture a builder for image operands and two readers of the result. Both
// readers look at m_db, so a test that imports into another database has to examine that one
// itself.
class W2dImageTest : public W2dImportTest
{
protected:
    // Lays out the operands in the order the tests feed to the image events: the two corners,
    // columns, rows, format, identifier, data. No colour map is appended, so mapped images need a
    // further operand.
    static std::vector<DwfKitValue> image(DwfKitPoint c0, DwfKitPoint c1, std::int64_t columns, std::int64_t rows,
                                          std::int64_t format, std::int64_t id, std::vector<std::uint8_t> data)
    {
        return {points({c0, c1}),  integer(columns), integer(rows), integer(format), integer(id),
                DwfKitValue::bytes(std::move(data))};
    }
    // Filters the model entities by dynamic type, which drops the polyline the tests add to set
    // the drawing's extents. The tests index the result by the order of the image events in the
    // stream.
    std::vector<WzSmartPtr<WzDbRasterImage>> images() const
    {
        std::vector<WzSmartPtr<WzDbRasterImage>> out;
        for (const auto& p : modelEntities())
            if (auto* pImage = dynamic_cast<WzDbRasterImage*>(p.get())) out.emplace_back(pImage);
        return out;
    }
    int definitionCount() const
    {
        const WzDbObjectId id = WzDbRasterImageDef::imageDictionary(m_db.get());
        // A database without an image dictionary counts as having no definitions, and the null id
        // must not be opened.
        if (id.isNull()) return 0;
        const WzSmartPtr<WzDbDictionary> p = checkedCast<WzDbDictionary>(id.openOrThrow(WzDb::kForRead).get());
        return int(p->numEntries());
    }
};

// Three image events with identifiers 7, 7 and 8 must give three entities but two definitions. The
// second entity is then examined in detail, as it reuses a definition and still needs its own
// placement.
TEST_F(W2dImageTest, OneIdentifierMakesOneDefinitionAndAnImageEachTime)
{
    // A frame of 1000 x 500 on 200 x 100 mm fits at 0.19 mm a unit.
    W2dEventsBuilder events;
    const std::vector<std::uint8_t> rgb(3 * 2 * 3, 0x80);
    events.polyline({{0, 0}, {1000, 500}})
        .event(DwfOpcode::kImage, image({100, 50}, {400, 250}, 3, 2, 6, 7, rgb))
        .event(DwfOpcode::kImage, image({500, 100}, {900, 400}, 3, 2, 6, 7, rgb))
        .event(DwfOpcode::kImage, image({0, 0}, {10, 10}, 3, 2, 6, 8, rgb));
    ASSERT_EQ(importStream(events), 0);
    const auto made = images();
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(definitionCount(), 2);
    EXPECT_EQ(made[0]->imageDefId(), made[1]->imageDefId());
    EXPECT_NE(made[0]->imageDefId(), made[2]->imageDefId());
    WzGePoint3d origin;
    WzGeVector3d u, v;
    made[1]->getOrientation(origin, u, v);
    // The origin is the first corner, and u and v span the whole picture rather than one pixel.
    // For corners (500, 100) and (900, 400) at 0.19 this gives origin (95, 19), a width of 400 *
    // 0.19 = 76 and a height of 300 * 0.19 = 57.
    EXPECT_NEAR(origin.x, 500 * 0.19, 1e-9);
    EXPECT_NEAR(origin.y, 100 * 0.19, 1e-9);
    EXPECT_NEAR(u.x, 400 * 0.19, 1e-9);
    EXPECT_NEAR(u.y, 0.0, 1e-12);
    EXPECT_NEAR(v.y, 300 * 0.19, 1e-9);
    EXPECT_TRUE(made[1]->isDisplayOptionSet(WzDbRasterImage::kShow));
    EXPECT_TRUE(made[1]->isDisplayOptionSet(WzDbRasterImage::kShowUnAligned));
    EXPECT_FALSE(made[1]->isDisplayOptionSet(WzDbRasterImage::kTransparent));
    EXPECT_EQ(made[1]->brightness(), 50);
    EXPECT_EQ(made[1]->contrast(), 50);
    EXPECT_TRUE(made[1]->isClipped());
    const WzArray<WzGePoint2d> clip = made[1]->clipBoundary();
    // Two points describe a rectangle by opposite corners. They are in pixels, so the far one is
    // (3, 2) whatever size the image has in the drawing.
    ASSERT_EQ(clip.length(), 2);
    EXPECT_EQ(clip[1].x, 3.0);
    EXPECT_EQ(clip[1].y, 2.0);
    // The BMP was decoded: the definition holds the pixels.
    const WzSmartPtr<WzDbRasterImageDef> pDef =
        checkedCast<WzDbRasterImageDef>(made[0]->imageDefId().openOrThrow(WzDb::kForRead).get());
    const WzGiRasterImagePtr pImage = pDef->image(false);
    ASSERT_TRUE(pImage);
    EXPECT_EQ(pImage->pixelWidth(), 3u);
    EXPECT_EQ(pImage->pixelHeight(), 2u);
    EXPECT_NE(pImage->scanLinesPointer(), nullptr);
    EXPECT_EQ(m_importer->imageTable.embedded.front().extension, u".bmp");
    EXPECT_EQ(m_importer->imageTable.embedded.front().imageName, u"Image1");
}

// Six image events lead to four entities: the PNG, the Group 3X image and the two with identifier
// 0. The refused pair leaves neither entity nor definition, so made[2] and made[3] are the images
// without an identifier.
TEST_F(W2dImageTest, UndecodableAndRefusedImages)
{
    W2dEventsBuilder events;
    events.polyline({{0, 0}, {1000, 500}})
        // PNG bytes that are no PNG: a definition of the size without pixels.
        .event(DwfOpcode::kPngGroup4Image, image({0, 0}, {100, 100}, 40, 30, 12, 1, {1, 2, 3, 4}))
        // Group 3X: kept as its bytes, described by its size.
        .event(DwfOpcode::kImage, image({0, 0}, {100, 100}, 16, 8, 3, 2, {7, 7, 7}))
        // More pixels than data, twice: refused once with one warning.
        .event(DwfOpcode::kImage, image({0, 0}, {100, 100}, 1000, 1000, 6, 3, {1, 2, 3}))
        .event(DwfOpcode::kImage, image({0, 0}, {100, 100}, 1000, 1000, 6, 3, {1, 2, 3}))
        // Identifier 0 twice: two images of their own.
        .event(DwfOpcode::kImage, image({0, 0}, {100, 100}, 1, 1, 4, 0, {1}))
        .event(DwfOpcode::kImage, image({0, 0}, {100, 100}, 1, 1, 4, 0, {1}));
    ASSERT_EQ(importStream(events), 0);
    EXPECT_EQ(m_importer->warningCount, 1u);
    const auto made = images();
    ASSERT_EQ(made.size(), 4u);
    EXPECT_EQ(definitionCount(), 4);
    EXPECT_NE(made[2]->imageDefId(), made[3]->imageDefId());
    const WzSmartPtr<WzDbRasterImageDef> pPng =
        checkedCast<WzDbRasterImageDef>(made[0]->imageDefId().openOrThrow(WzDb::kForRead).get());
    EXPECT_EQ(pPng->size().x, 40.0);
    EXPECT_EQ(pPng->size().y, 30.0);
    ASSERT_TRUE(pPng->image(false));
    // An image object exists and carries the size, but its pixel pointer is null. Code that reads
    // pixels from a definition has to test the pointer and not just the image.
    EXPECT_EQ(pPng->image(false)->scanLinesPointer(), nullptr);
    EXPECT_TRUE(made[0]->isDisplayOptionSet(WzDbRasterImage::kTransparent));
    ASSERT_EQ(m_importer->imageTable.embedded.size(), 4u);
    EXPECT_EQ(m_importer->imageTable.embedded[1].extension, u".g3x");
    EXPECT_EQ(*m_importer->imageTable.embedded[1].bytes, (std::vector<std::uint8_t>{7, 7, 7}));
    // Images without an identifier are entered under numbers counted up from 65535, so the two
    // here take 65535 and 65536.
    EXPECT_EQ(m_importer->imageTable.imageDefs.count(65535), 1u);
    EXPECT_EQ(m_importer->imageTable.imageDefs.count(65536), 1u);
}

// Numbers handed out to images without an identifier may equal ones the stream uses itself, and
// the two must not be mixed up. The five events give four definitions, since the fourth image
// repeats the stream's own 65535 and shares the second image's definition. The last one, 65536,
// must not pick up a definition made for an image with identifier 0.
TEST_F(W2dImageTest, ImagesWithoutIdentifierStayApartFromTheStreamsOwn)
{
    // 0 before and after 65535, the number the first image without one takes.
    const std::vector<std::uint8_t> a{1}, b{2}, c{3};
    W2dEventsBuilder events;
    events.polyline({{0, 0}, {1000, 500}})
        .event(DwfOpcode::kImage, image({0, 0}, {100, 100}, 1, 1, 4, 0, a))
        .event(DwfOpcode::kImage, image({0, 0}, {100, 100}, 1, 1, 4, 65535, b))
        .event(DwfOpcode::kImage, image({0, 0}, {100, 100}, 1, 1, 4, 0, c))
        .event(DwfOpcode::kImage, image({0, 0}, {100, 100}, 1, 1, 4, 65535, b))
        .event(DwfOpcode::kImage, image({0, 0}, {100, 100}, 1, 1, 4, 65536, c));
    ASSERT_EQ(importStream(events), 0);
    const auto made = images();
    ASSERT_EQ(made.size(), 5u);
    EXPECT_EQ(definitionCount(), 4);
    EXPECT_NE(made[0]->imageDefId(), made[1]->imageDefId());
    EXPECT_NE(made[2]->imageDefId(), made[0]->imageDefId());
    EXPECT_NE(made[2]->imageDefId(), made[1]->imageDefId());
    EXPECT_EQ(made[3]->imageDefId(), made[1]->imageDefId());
    EXPECT_NE(made[4]->imageDefId(), made[2]->imageDefId());
    // Each definition holds the pixel of its own image (after the BMP headers).
    const auto& embedded = m_importer->imageTable.embedded;
    // Entries follow the order in which definitions were made: a, b, c, and c again for 65536. The
    // repeated 65535 adds none, hence the expected bytes 1, 2, 3, 3.
    ASSERT_EQ(embedded.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(embedded[i].bytes->at(54), (std::vector<std::uint8_t>{1, 2, 3, 3})[i]) << i;
}

// The limit applies to the running total of decoded pixels. At 36 pixels an image, two make 72 and
// fit under 100, while a third would make 108. Images past the limit still get their entity and a
// definition with the right size, just no pixels.
TEST_F(W2dImageTest, DecodedPixelsKeepToTheImportsLimit)
{
    // Three images of 6 x 6 pixels; a limit of 100 pixels holds two of them.
    const std::vector<std::uint8_t> rgb(6 * 6 * 3, 0x40);
    W2dEventsBuilder events;
    events.polyline({{0, 0}, {1000, 500}})
        .event(DwfOpcode::kImage, image({0, 0}, {100, 100}, 6, 6, 6, 1, rgb))
        .event(DwfOpcode::kImage, image({0, 0}, {100, 100}, 6, 6, 6, 2, rgb))
        .event(DwfOpcode::kImage, image({0, 0}, {100, 100}, 6, 6, 6, 3, rgb))
        .event(DwfOpcode::kImage, image({0, 0}, {100, 100}, 6, 6, 6, 4, rgb));
    // A null importer marks the first pass, which imports through importStream. The second pass
    // reuses that importer, so that the small limit can be set on it before import() runs.
    m_importer = nullptr;
    // Both list elements must have the same type for the loop's list to be deduced, hence the
    // explicit std::uint64_t around 100.
    for (const std::uint64_t limit : {HV_DWF_IMPORT::kW2dImagePixelLimit, std::uint64_t(100)})
    {
        m_db = newDatabase();
        if (!m_importer)
        {
            ASSERT_EQ(importStream(events), 0);
        }
        else
        {
            // The limit has to be in place before import(), which must leave it alone even though
            // it starts the table's entries afresh. The database and the stream are set again for
            // this run.
            m_importer->imageTable.pixelLimit = limit;
            m_importer->properties()->putAt(WzString(u"Database"), m_db.get());
            m_importer->properties()->putAt(WzString(u"Stream"), dwftest::dwfMemoryStream("(W2D V06.00)").get());
            ASSERT_EQ(m_importer->import(), 0);
        }
        const bool limited = limit == 100;
        // One warning stands for both images left without pixels, not one for each.
        EXPECT_EQ(m_importer->warningCount, limited ? 1u : 0u) << limit;
        const auto made = images();
        ASSERT_EQ(made.size(), 4u) << limit;
        for (std::size_t i = 0; i < made.size(); ++i)
        {
            const WzSmartPtr<WzDbRasterImageDef> pDef =
                checkedCast<WzDbRasterImageDef>(made[i]->imageDefId().openOrThrow(WzDb::kForRead).get());
            ASSERT_TRUE(pDef->image(false)) << limit << " " << i;
            EXPECT_EQ(pDef->image(false)->scanLinesPointer() != nullptr, !limited || i < 2) << limit << " " << i;
            EXPECT_EQ(pDef->size().x, 6.0) << limit << " " << i;
        }
    }
}

// Runs one importer twice and checks that nothing of the first run's image table leaks into the
// second. Carried-over state would show as two embedded entries, the name Image2 or a first key
// other than 65535.
TEST_F(W2dImageTest, KeysAndIdentifiersStartAfreshWithEachImport)
{
    W2dEventsBuilder events;
    events.polyline({{0, 0}, {1000, 500}}).event(DwfOpcode::kImage, image({0, 0}, {100, 100}, 1, 1, 4, 0, {1}));
    ASSERT_EQ(importStream(events), 0);
    // The same importer into a second drawing.
    const WzDbDatabasePtr second = newDatabase();
    m_importer->properties()->putAt(WzString(u"Database"), second.get());
    m_importer->properties()->putAt(WzString(u"Stream"), dwftest::dwfMemoryStream("(W2D V06.00)").get());
    ASSERT_EQ(m_importer->import(), 0);
    ASSERT_EQ(m_importer->imageTable.embedded.size(), 1u);
    EXPECT_EQ(m_importer->imageTable.embedded[0].imageName, u"Image1");
    EXPECT_EQ(m_importer->imageTable.imageDefs.begin()->first, 65535);
    // Looks in the second database, as m_db still refers to the first and would pass even if the
    // definition had gone to the wrong drawing.
    const WzDbObjectId dictionaryId = WzDbRasterImageDef::imageDictionary(second.get());
    ASSERT_FALSE(dictionaryId.isNull());
    const WzSmartPtr<WzDbDictionary> p = checkedCast<WzDbDictionary>(dictionaryId.openOrThrow(WzDb::kForRead).get());
    EXPECT_TRUE(p->has(WzString(u"Image1")));
}

} // namespace

// The image inside the thumbnail block has the same identifier, 7, as the first one after it. If
// the skipped image were registered, the later one could end up with its definition. A reference
// to another block, 337, must not suppress the image that follows.
TEST_F(W2dImageTest, ImagesInsideAThumbnailBlockMakeNothing)
{
    // Only the image between the thumbnail's block reference and the end of
    // that block is left out; its identifier is not taken either.
    W2dEventsBuilder events;
    const std::vector<std::uint8_t> rgb(3 * 2 * 3, 0x80);
    events.polyline({{0, 0}, {1000, 500}})
        .event(DwfOpcode::kBlockRef, {integer(DwfKit::kDwfBlockThumbnail)})
        .event(DwfOpcode::kImage, image({0, 0}, {100, 100}, 3, 2, 6, 7, rgb))
        .event(DwfOpcode::kBlockRef, {integer(0)})
        .event(DwfOpcode::kImage, image({100, 50}, {400, 250}, 3, 2, 6, 7, rgb))
        .event(DwfOpcode::kBlockRef, {integer(337)})
        .event(DwfOpcode::kImage, image({500, 100}, {900, 400}, 3, 2, 6, 8, rgb));
    ASSERT_EQ(importStream(events), 0);
    const auto made = images();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(definitionCount(), 2);
    WzGePoint3d origin;
    WzGeVector3d u, v;
    made[0]->getOrientation(origin, u, v);
    // 100 * 0.19 = 19 identifies the image after the thumbnail block, as the skipped one would
    // start at 0. The name Image1 below shows that the skipped image used up no number.
    EXPECT_NEAR(origin.x, 100 * 0.19, 1e-9);
    EXPECT_EQ(m_importer->imageTable.embedded.front().imageName, u"Image1");
}
