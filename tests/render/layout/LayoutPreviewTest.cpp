// Layout previews converted between their bitmap and PNG forms through the
// raster services: the previews of the test drawings both ways with equal
// pixels, a loaded layout keeping the PNG form, the module missing, and
// bitmap forms whose header describes no picture within the caps.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbLayoutPreview.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/filing/datastorage/WzDsDataStore.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "runtime/values/WzResBuf.h"
#include "render/raster/HvRasterModule.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "tests/render/dbcontext/DbContextFixture.h"
#include "tests/support/WzTestdata.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;

struct DxfPreviews
{
    std::vector<Bytes> bitmaps, pngs;
};

// The previews of an ASCII DXF: runs of 310 groups that begin a PNG file, and
// those of an xrecord that begin a 40-byte bitmap header.
DxfPreviews previewsOfDxf(const std::string& relativePath)
{
    std::ifstream in(std::string(WZ_TESTDATA) + "/" + relativePath, std::ios::binary);
    DxfPreviews out;
    std::string code, value, object;
    Bytes run;
    // Ends a run and files it by its first bytes: the PNG signature puts it among the PNGs
    // whatever object holds it, while a header size of 40 (bytes 40, 0, 0, 0) counts only inside
    // an XRECORD. Other runs, empty ones included, are dropped.
    const auto flush = [&] {
        if (run.size() >= 8 && run[0] == 0x89 && run[1] == 'P' && run[2] == 'N' && run[3] == 'G')
            out.pngs.push_back(run);
        else if (object == "XRECORD" && run.size() >= 40 && run[0] == 40 && run[1] == 0 && run[2] == 0 && run[3] == 0)
            out.bitmaps.push_back(run);
        run.clear();
    };
    // The file is opened in binary mode, so a line may still end in a carriage return, and group
    // codes may be padded on the left: "  310\r" becomes "310". A string of blanks ends up empty.
    const auto trim = [](std::string& s) {
        while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
        s.erase(0, s.find_first_not_of(' '));
    };
    // A DXF group is a line with the code and a line with the value, so the lines are read in
    // pairs.
    while (std::getline(in, code) && std::getline(in, value))
    {
        trim(code);
        trim(value);
        if (code != "310")
        {
            // Any group other than 310 closes the run, so consecutive 310 lines join into one
            // preview. The flush comes before object changes, because the run belongs to the
            // object being left.
            flush();
            if (code == "0") object = value;
            continue;
        }
        // Two hex digits make one byte: "28000000" gives 40, 0, 0, 0. The bound k + 1 leaves out a
        // last digit without a partner.
        for (std::size_t k = 0; k + 1 < value.size(); k += 2)
            run.push_back(std::uint8_t(std::stoul(value.substr(k, 2), nullptr, 16)));
    }
    // A run that reaches the end of the file has no following group to close it.
    flush();
    return out;
}

WzArray<std::uint8_t> toArray(const Bytes& b)
{
    WzArray<std::uint8_t> a;
    a.setLogicalLength(std::uint32_t(b.size()));
    if (!b.empty()) std::copy(b.begin(), b.end(), a.asArrayPtr());
    return a;
}

Bytes toBytes(const WzArray<std::uint8_t>& a)
{
    return a.isEmpty() ? Bytes() : Bytes(a.asArrayPtr(), a.asArrayPtr() + a.length());
}

std::uint32_t u32(const Bytes& b, std::size_t at)
{
    // Reads four bytes with the lowest first, so 28 00 00 00 in hex is 40. The caller makes sure
    // that at + 3 lies within the bytes.
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

// The picture of a bitmap form, read as the BMP file it becomes.
WzSmartPtr<WzHvGiRasterImage> bitmapFormImage(const Bytes& form)
{
    const std::uint32_t bits = form[14] | form[15] << 8;
    // The pixels start after the 14-byte file header, the info header and, up to 8 bits, a full
    // palette of four bytes a colour. With a 40-byte header, 8 bits give 14 + 40 + 1024 = 1078 and
    // 24 bits give 54.
    const std::uint32_t offset = 14 + u32(form, 0) + (bits <= 8 ? 4u << bits : 0u);
    Bytes file = {'B', 'M'};
    // Two letters and three little-endian numbers (file size, reserved zero, pixel offset) make up
    // the 14 bytes that a stored form lacks.
    for (std::uint32_t v : {std::uint32_t(14 + form.size()), 0u, offset})
        for (int k = 0; k < 4; ++k) file.push_back(std::uint8_t(v >> (8 * k)));
    file.insert(file.end(), form.begin(), form.end());
    return hvLoadImageFromMemory(file.data(), file.size());
}

// Every pixel as 0xRRGGBB, top row first.
std::vector<std::uint32_t> colours(const WzGiRasterImage& im)
{
    std::vector<std::uint32_t> out;
    const std::uint32_t bits = im.colorDepth();
    for (std::uint32_t y = 0; y < im.pixelHeight(); ++y)
    {
        // Scan lines are stored bottom row first, so the top row is the last one: in a picture 2
        // high, y = 0 reads row 1.
        const std::uint8_t* row = im.scanLinesPointer() + std::size_t(im.pixelHeight() - 1 - y) * im.scanLineSize();
        for (std::uint32_t x = 0; x < im.pixelWidth(); ++x)
        {
            if (bits <= 8)
            {
                const std::uint32_t at = x * bits;
                // The leftmost pixel sits in the highest bits of a byte. At 4 bits, x = 1 gives at
                // = 4 and a shift of 0, the low half of byte 0; at 1 bit, x = 10 is in byte 1 with
                // a shift of 5.
                const std::uint32_t index = (row[at / 8] >> (8 - bits - at % 8)) & ((1u << bits) - 1u);
                const std::uint32_t c = im.color(index);
                // A palette colour has red in its low byte, so red and blue change places:
                // 0x332211 becomes 0x112233.
                out.push_back((c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF));
            }
            else
            {
                // Above 8 bits the bytes run blue, green, red. The step of bits / 8 skips a fourth
                // byte at 32 bits, so 24-bit and 32-bit pictures of equal colours compare equal.
                const std::uint8_t* p = row + x * (bits / 8);
                out.push_back(std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0]);
            }
        }
    }
    return out;
}

// The pair of null pointers ends the table; kNoModules holds nothing but that end mark.
const WzStaticModuleEntry kRasterServices[] = {
    {HvRasterModule::kModuleName, &wzCreateStaticModule<HvRasterModule>}, {nullptr, nullptr}};
const WzStaticModuleEntry kNoModules[] = {{nullptr, nullptr}};

class LayoutPreviewTest : public DbContextEngineTest
{
protected:
    void SetUp() override
    {
        DbContextEngineTest::SetUp();
        setStaticModuleMap(kRasterServices);
    }
    void TearDown() override
    {
        // This also undoes a map that a test has put in place of the raster services, so the next
        // test starts from its own SetUp.
        setStaticModuleMap(nullptr);
        DbContextEngineTest::TearDown();
    }
};

TEST_F(LayoutPreviewTest, TheDrawingsPreviewsConvertBothWaysWithTheirPixels)
{
    // One row for each drawing: which form its previews have, and one size for each preview in
    // file order. The number of sizes is also the number of previews expected, so a (0, 0) entry
    // still counts.
    struct Case
    {
        const char* path;
        bool png;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;  // (0, 0): not checked
    };
    const Case cases[] = {
        {"drawings/example_2000.dxf", false, {{256, 179}, {256, 171}}},
        {"drawings/2007/Text.dxf", false, {{256, 117}}},
        {"drawings/example_2013.dxf", true, {{256, 171}}},
        {"drawings/example_2018.dxf", true, {{256, 171}}},
        {"drawings/2018/Leader.dxf", true, {{256, 193}}},
        {"drawings/2013/gh109_1.dxf", true, {{0, 0}, {0, 0}}},
    };
    for (const Case& c : cases)
    {
        const DxfPreviews found = previewsOfDxf(c.path);
        const std::vector<Bytes>& forms = c.png ? found.pngs : found.bitmaps;
        ASSERT_EQ(forms.size(), c.sizes.size()) << c.path;
        for (std::size_t n = 0; n < forms.size(); ++n)
        {
            const Bytes& form = forms[n];
            WzArray<std::uint8_t> bitmap, png;
            (c.png ? png : bitmap) = toArray(form);
            // The reference picture is decoded from the drawing's own bytes before any conversion.
            // Both steps compare with it and not with each other, so a loss in the first step
            // can't pass as the new normal.
            const auto pOriginal = c.png ? hvLoadImageFromMemory(form.data(), form.size()) : bitmapFormImage(form);
            ASSERT_TRUE(pOriginal) << c.path;
            if (c.sizes[n].first)
            {
                EXPECT_EQ(pOriginal->pixelWidth(), c.sizes[n].first) << c.path;
                EXPECT_EQ(pOriginal->pixelHeight(), c.sizes[n].second) << c.path;
            }
            // There and back: exactly one form is held after each step.
            for (int step = 0; step < 2; ++step)
            {
                // For a PNG drawing, step 0 goes to the bitmap and step 1 back to PNG; for a
                // bitmap drawing it is the reverse. In each case the second step starts from what
                // the first one made.
                const bool toBitmap = c.png == (step == 0);
                ASSERT_TRUE(toBitmap ? convertPreviewPngToBitmap(bitmap, png) : convertPreviewBitmapToPng(bitmap, png))
                    << c.path << " step " << step;
                EXPECT_EQ(bitmap.isEmpty(), !toBitmap);
                EXPECT_EQ(png.isEmpty(), toBitmap);
                const Bytes made = toBytes(toBitmap ? bitmap : png);
                if (toBitmap)
                {
                    // Header 40, planes 1, no compression, the image size.
                    EXPECT_EQ(u32(made, 0), 40u);
                    EXPECT_EQ(made[12] | made[13] << 8, 1);
                    EXPECT_EQ(u32(made, 16), 0u);
                }
                const auto pMade = toBitmap ? bitmapFormImage(made) : hvLoadImageFromMemory(made.data(), made.size());
                ASSERT_TRUE(pMade) << c.path << " step " << step;
                // Pixels are compared and not bytes, since equal pictures may be compressed or
                // stored at a different depth.
                EXPECT_EQ(colours(*pMade), colours(*pOriginal)) << c.path << " step " << step;
            }
        }
    }
}

// The load keeps the bitmap form as read (a conversion to an image never
// needs the preview); the PNG form is made when it is first asked for.
TEST_F(LayoutPreviewTest, ALoadedLayoutHoldsItsBitmapUntilItsPngFormIsAskedFor)
{
    const WzDbDatabasePtr pDb = readDrawing("drawings/2007/Text.dxf");
    ASSERT_TRUE(pDb);
    const WzDbObjectPtr pDictObject = pDb->layoutDictionaryId(false).openOrThrow(WzDb::kForRead);
    const auto* pDict = dynamic_cast<const WzDbDictionary*>(pDictObject.get());
    ASSERT_TRUE(pDict);
    // The at(0) throws if the parser finds no preview, so an empty list stops the test and is not
    // read out of range.
    const Bytes original = previewsOfDxf("drawings/2007/Text.dxf").bitmaps.at(0);
    int withPreview = 0;
    for (WzDbDictionaryIteratorPtr it = pDict->newIterator(); !it->done(); it->next())
    {
        const WzDbObjectPtr pObject = it->objectId().openOrThrow(WzDb::kForRead);
        const auto* pLayout = dynamic_cast<const WzDbLayout*>(pObject.get());
        if (!pLayout) continue;
        const auto* pRecord = static_cast<const WzDbLayoutImpl*>(WzDbObjectImpl::getImpl(pObject.get()));
        if (pRecord->m_previewPng.isEmpty() && pRecord->m_previewBitmap.isEmpty()) continue;
        ++withPreview;
        // The bitmap checks come before the call to previewPng(), because that call converts the
        // stored form and empties m_previewBitmap.
        EXPECT_EQ(toBytes(pRecord->m_previewBitmap), original);
        EXPECT_TRUE(pRecord->m_previewPng.isEmpty());
        EXPECT_EQ(toBytes(pLayout->previewBitmap()), original);
        const Bytes png = toBytes(pLayout->previewPng());
        // One form is held once the PNG form is made.
        EXPECT_TRUE(pRecord->m_previewBitmap.isEmpty());
        // The second call must give the same bytes, although the bitmap they were made from is no
        // longer held.
        EXPECT_EQ(toBytes(pLayout->previewPng()), png);
        const auto pImage = hvLoadImageFromMemory(png.data(), png.size());
        ASSERT_TRUE(pImage);
        EXPECT_EQ(colours(*pImage), colours(*bitmapFormImage(original)));
    }
    // The loop skips layouts without a preview, so this count keeps the test from passing when
    // nothing was checked.
    EXPECT_EQ(withPreview, 1);
}

// A save converts only for a target that keeps the other form: one before
// 2013 files the bitmap as read, byte for byte; one from 2013 on stores the
// PNG form made from it.
TEST_F(LayoutPreviewTest, ASaveMakesThePngFormOnlyForATargetThatKeepsIt)
{
    const WzDbDatabasePtr pDb = readDrawing("drawings/2007/Text.dxf");
    ASSERT_TRUE(pDb);
    const Bytes original = previewsOfDxf("drawings/2007/Text.dxf").bitmaps.at(0);
    const WzDbObjectPtr pDictObject = pDb->layoutDictionaryId(false).openOrThrow(WzDb::kForRead);
    const auto* pDict = dynamic_cast<const WzDbDictionary*>(pDictObject.get());
    ASSERT_TRUE(pDict);
    WzDbObjectPtr pObject;
    // Stops at the first layout that holds a bitmap. That object stays open for write in pObject,
    // as the two saves below work on its record, while the others are released in each round.
    for (WzDbDictionaryIteratorPtr it = pDict->newIterator(); !it->done() && !pObject; it->next())
    {
        WzDbObjectPtr p = it->objectId().openOrThrow(WzDb::kForWrite);
        const auto* pRecord = static_cast<const WzDbLayoutImpl*>(WzDbObjectImpl::getImpl(p.get()));
        if (dynamic_cast<WzDbLayout*>(p.get()) && !pRecord->m_previewBitmap.isEmpty()) pObject = p;
    }
    ASSERT_TRUE(pObject);
    auto* pRecord = static_cast<WzDbLayoutImpl*>(WzDbObjectImpl::getImpl(pObject.get()));

    pRecord->decomposeForSave(pObject.get(), 0, 23);
    // Checked between the two saves: the first must not have made the PNG form, while the second
    // stores one.
    EXPECT_TRUE(pRecord->m_previewPng.isEmpty());
    Bytes filed;
    {
        const WzDbObjectPtr pExtension = pObject->extensionDictionary().openOrThrow(WzDb::kForRead);
        const auto* pExtDict = dynamic_cast<const WzDbDictionary*>(pExtension.get());
        ASSERT_TRUE(pExtDict);
        const WzDbObjectPtr pThumb =
            pExtDict->getAt(WzString(u"ADSK_XREC_LAYOUTTHUMBNAIL")).openOrThrow(WzDb::kForRead);
        const auto* pXrec = dynamic_cast<const WzDbXrecord*>(pThumb.get());
        ASSERT_TRUE(pXrec);
        // The thumbnail may be spread over several binary chunks, so they are joined in chain
        // order before the comparison with the original bytes.
        for (WzResBufPtr p = pXrec->dataChain(); p; p = p->next())
        {
            const Bytes chunk = toBytes(p->binaryChunkValue());
            filed.insert(filed.end(), chunk.begin(), chunk.end());
        }
    }
    EXPECT_EQ(filed, original);

    pRecord->decomposeForSave(pObject.get(), 0, 33);
    // The stored preview is looked up by the layout's own handle, so the test also shows that it
    // was filed under the right object.
    const WzStreamBufPtr pStored =
        pDb->impl()->m_dataStore.getData(WzDs::kThumbnailData, pObject->objectId().handleRef().value());
    ASSERT_TRUE(pStored);
    Bytes png(std::size_t(pStored->size()));
    // Rewinding makes the read start at the first byte, whatever position the stream was left at;
    // the buffer was sized to the whole stream.
    pStored->rewind();
    pStored->readBytes(png.data(), std::uint32_t(png.size()));
    const auto pImage = hvLoadImageFromMemory(png.data(), png.size());
    ASSERT_TRUE(pImage);
    EXPECT_EQ(colours(*pImage), colours(*bitmapFormImage(original)));
}

TEST_F(LayoutPreviewTest, WithoutTheModuleTheSourceStaysAndTheTargetIsEmpty)
{
    const Bytes form = previewsOfDxf("drawings/2007/Text.dxf").bitmaps.at(0);
    // The target starts with leftover bytes, so the later check proves that a failed conversion
    // clears it and does not just leave it alone.
    WzArray<std::uint8_t> bitmap = toArray(form), png = toArray({1, 2, 3});
    setStaticModuleMap(kNoModules);
    EXPECT_FALSE(convertPreviewBitmapToPng(bitmap, png));
    EXPECT_EQ(toBytes(bitmap), form);
    EXPECT_TRUE(png.isEmpty());
    // The other direction follows the same rule: the source keeps its bytes and the target, here a
    // single 9, is emptied. Reading the DXF needs no module, so it works with the empty map in
    // place.
    WzArray<std::uint8_t> png2 = toArray(previewsOfDxf("drawings/2018/Leader.dxf").pngs.at(0)), bitmap2 = toArray({9});
    EXPECT_FALSE(convertPreviewPngToBitmap(bitmap2, png2));
    EXPECT_FALSE(png2.isEmpty());
    EXPECT_TRUE(bitmap2.isEmpty());
}

// A bitmap form: header size, width, height, bits, then the given bytes.
Bytes bitmapForm(std::uint32_t headerSize, std::uint32_t width, std::uint32_t height, std::uint16_t bits,
                 std::size_t tail)
{
    // The form has 40 bytes of header, zero unless set below, and then tail bytes for palette and
    // pixels. headerSize is only written into the first field and does not change the length, so a
    // form can claim a header it doesn't have.
    Bytes b(40 + tail, 0);
    const auto put = [&](std::size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k) b[at + k] = std::uint8_t(v >> (8 * k));
    };
    put(0, headerSize), put(4, width), put(8, height);
    b[12] = 1, b[14] = std::uint8_t(bits), b[15] = std::uint8_t(bits >> 8);
    return b;
}

TEST_F(LayoutPreviewTest, BitmapFormsThatDescribeNoPictureWithinTheCapsChangeNothing)
{
    struct Case
    {
        const char* what;
        Bytes form;
    };
    // Each form breaks a header rule: a side that is zero or out of range, a header size other
    // than 40, an unknown depth, or too few bytes. The palette case needs 256 x 4 = 1024 bytes at
    // 8 bits and has 1000; 0x80000000 is a height that can't be negated in 32 signed bits.
    const Case cases[] = {
        {"width 2^31", bitmapForm(40, 0x80000000u, 2, 24, 64)},
        {"width 2^32 - 1", bitmapForm(40, 0xFFFFFFFFu, 2, 24, 64)},
        {"65535 x 65535 in 60 bytes", bitmapForm(40, 65535, 65535, 24, 20)},
        {"height 0", bitmapForm(40, 3, 0, 24, 64)},
        {"height INT_MIN", bitmapForm(40, 3, 0x80000000u, 24, 64)},
        {"core header", bitmapForm(12, 3, 2, 24, 64)},
        {"depth 7", bitmapForm(40, 3, 2, 7, 64)},
        {"header size 2^32 - 1", bitmapForm(0xFFFFFFFFu, 3, 2, 24, 64)},
        {"palette cut", bitmapForm(40, 3, 2, 8, 1000)},
        {"shorter than a header", Bytes{40, 0, 0, 0, 3, 0}},
    };
    for (const Case& c : cases)
    {
        WzArray<std::uint8_t> bitmap = toArray(c.form), png = toArray({7, 7});
        EXPECT_FALSE(convertPreviewBitmapToPng(bitmap, png)) << c.what;
        EXPECT_EQ(toBytes(bitmap), c.form) << c.what;
        // A refusal by the header checks comes before the target is touched, so its two bytes
        // stay, unlike the later refusal by the reader, which leaves the target empty.
        EXPECT_EQ(toBytes(png), (Bytes{7, 7})) << c.what;
    }
    // A form that passes the header checks but holds too few rows is refused
    // by the reader: the PNG form is then empty.
    WzArray<std::uint8_t> bitmap = toArray(bitmapForm(40, 64, 64, 24, 100)), png = toArray({7});
    EXPECT_FALSE(convertPreviewBitmapToPng(bitmap, png));
    EXPECT_TRUE(png.isEmpty());
    EXPECT_EQ(bitmap.length(), 140u);
    // Bytes that are no image in the PNG form.
    WzArray<std::uint8_t> bitmap2, png2 = toArray({0x89, 'P', 'N', 'G', 1, 2, 3});
    EXPECT_FALSE(convertPreviewPngToBitmap(bitmap2, png2));
    // All 7 bytes of the source remain after the refusal.
    EXPECT_EQ(png2.length(), 7u);
}

// A PNG form of a few bytes that claims a picture at or past the caps: the
// conversion refuses it, the PNG form stays and the bitmap form is empty.
TEST_F(LayoutPreviewTest, PngFormsClaimingHugePicturesAreRefused)
{
    const auto png = [](std::uint32_t w, std::uint32_t h) {
        Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        // Writes one PNG chunk: the length of the body alone, the four letters of the type, the
        // body, and a checksum over type and body. PNG numbers have the high byte first, hence the
        // loops from 3 down to 0, where the bitmap helpers count up.
        const auto chunk = [&](const char* type, const Bytes& body) {
            for (int k = 3; k >= 0; --k) b.push_back(std::uint8_t(body.size() >> (8 * k)));
            Bytes typed(type, type + 4);
            typed.insert(typed.end(), body.begin(), body.end());
            b.insert(b.end(), typed.begin(), typed.end());
            std::uint32_t crc = 0xFFFFFFFFu;
            for (std::uint8_t v : typed)
            {
                crc ^= v;
                // One bit of CRC-32 at a time: 0u - (crc & 1u) is all ones when the low bit is set
                // and zero otherwise, so the constant is applied only for a set bit.
                for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
            }
            crc ^= 0xFFFFFFFFu;
            for (int k = 3; k >= 0; --k) b.push_back(std::uint8_t(crc >> (8 * k)));
        };
        Bytes header;
        for (std::uint32_t v : {w, h})
            for (int k = 3; k >= 0; --k) header.push_back(std::uint8_t(v >> (8 * k)));
        // After width and height come 8 bits a channel, colour type 6 (red, green, blue and alpha)
        // and three zero method bytes, which makes the 13-byte header. It and the checksums are
        // well formed, so the claimed size is what stands out.
        header.insert(header.end(), {8, 6, 0, 0, 0});
        chunk("IHDR", header);
        chunk("IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
        chunk("IEND", {});
        return b;
    };
    // The first pair has one long side but only 65536 pixels, the second has sides below 65536 but
    // 268431360 pixels, and the product of the third does not fit in 32 bits.
    for (const auto& [w, h] : {std::pair<std::uint32_t, std::uint32_t>{65536, 1}, {65535, 4096}, {0x7FFFFFFF, 0x7FFFFFFF}})
    {
        const Bytes form = png(w, h);
        WzArray<std::uint8_t> bitmap = toArray({1, 2}), pngForm = toArray(form);
        EXPECT_FALSE(convertPreviewPngToBitmap(bitmap, pngForm)) << w << " x " << h;
        EXPECT_TRUE(bitmap.isEmpty());
        EXPECT_EQ(toBytes(pngForm), form);
    }
}

TEST_F(LayoutPreviewTest, ASmallTrueColourFormBecomesAPngOfItsSize)
{
    // 3 x 2 at 24 bits: rows of 12 bytes, a 54-byte header part in the file.
    Bytes form = bitmapForm(40, 3, 2, 24, 24);
    // Steps of 7 give the 24 pixel bytes different values (byte 40 holds 280 - 256 = 24), so
    // swapped rows or colour channels would show in the comparison.
    for (std::size_t k = 40; k < form.size(); ++k) form[k] = std::uint8_t(k * 7);
    WzArray<std::uint8_t> bitmap = toArray(form), png;
    ASSERT_TRUE(convertPreviewBitmapToPng(bitmap, png));
    const Bytes made = toBytes(png);
    const auto pImage = hvLoadImageFromMemory(made.data(), made.size());
    ASSERT_TRUE(pImage);
    EXPECT_EQ(pImage->pixelWidth(), 3u);
    EXPECT_EQ(pImage->pixelHeight(), 2u);
    EXPECT_EQ(colours(*pImage), colours(*bitmapFormImage(form)));
}
} // namespace

namespace
{
// Seeded changes to the header and colour table of a real bitmap form: every
// outcome is a refusal leaving the bitmap form as it was, or a PNG within the
// caps with the bitmap form emptied.
TEST_F(LayoutPreviewTest, ChangedHeadersGiveARefusalOrAPngWithinTheCaps)
{
    const Bytes form = previewsOfDxf("drawings/2007/Text.dxf").bitmaps.at(0);
    // The fixed seed and the wrapping 32-bit arithmetic give the same 300 rounds in each run, so
    // the round number printed with a failure is enough to find it again.
    std::uint32_t seed = 1;
    const auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int round = 0; round < 300; ++round)
    {
        Bytes changed = form;
        for (int k = 0, n = 1 + int(next() % 4); k < n; ++k)
        {
            // The first 64 bytes are the 40-byte header and the 24 bytes after it. The index is
            // within the form because the cut below comes after the changes.
            const std::size_t at = next() % 64;
            // About a third of the changes write 0xFF, which pushes sizes towards their extremes.
            // The others take the top byte of the generator, whose low bits repeat after short
            // periods.
            changed[at] = (next() % 3 == 0) ? 0xFF : std::uint8_t(next() >> 24);
        }
        // About one round in four also cuts the form to a length from 0 to one less than its size,
        // so an empty form can occur.
        if (next() % 4 == 0) changed.resize(next() % changed.size());
        WzArray<std::uint8_t> bitmap = toArray(changed), png;
        if (!convertPreviewBitmapToPng(bitmap, png))
        {
            // Only the source is checked after a refusal, since the target may or may not have
            // been cleared, depending on where the conversion stopped.
            EXPECT_EQ(toBytes(bitmap), changed) << round;
            continue;
        }
        EXPECT_TRUE(bitmap.isEmpty()) << round;
        const Bytes made = toBytes(png);
        const auto pImage = hvLoadImageFromMemory(made.data(), made.size());
        ASSERT_TRUE(pImage) << round;
        // The product is formed in 64 bits; in 32 bits, 65536 x 65536 would wrap to 0 and pass.
        EXPECT_LE(std::uint64_t(pImage->pixelWidth()) * pImage->pixelHeight(), kRasterMaxPixels) << round;
    }
}
} // namespace
