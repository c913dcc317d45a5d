// The raster services' loads: PNG and JPEG files written here and read back
// through FreeImage, BMP through our reader, and files that must not be read
// (not regular, past the caps, of a format outside the list).

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/imagefile/WzImageFile.h"
#include "render/raster/HvRasterModule.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/streams/WzStreamBuf.h"

namespace
{
namespace fs = std::filesystem;

// Two-by-two blocks of four colours, 0xAARRGGBB, rows from the top.
std::uint32_t quadrantColour(int x, int y, int w, int h)
{
    static const std::uint32_t kColours[4] = {0xFFE01020u, 0xFF20C040u, 0xFF3050F0u, 0xFFF0F0F0u};
    // The doubled coordinate divided by the size is 0 in the first half and 1 in the second. With
    // w = 37, x = 18 gives 36 / 37 = 0 and x = 19 gives 1, so the left block is one column wider.
    return kColours[(x * 2 / w) + 2 * (y * 2 / h)];
}

// Gives each test an empty folder of its own, helpers that write files into it, and rgbAt to
// compare loaded pixels with quadrantColour.
class RasterServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes running side by side apart; a folder left by an
        // earlier process with the same id is removed first.
        m_folder = fs::temp_directory_path() / ("wz-raster-services-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override
    {
        std::error_code ec;
        // The error_code overload reports a file system error instead of throwing, so a failed
        // clean-up is ignored.
        fs::remove_all(m_folder, ec);
    }
    // Saves the quadrant picture in the given format and returns its path. A failed save is
    // reported, yet the path is still returned, so the caller goes on to its load.
    std::string write(const char* name, wz::platform::WzImageFormat format, int w, int h)
    {
        // m_pixels is reused: each call replaces the picture of the call before, and image below
        // only points into it.
        m_pixels.resize(std::size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) m_pixels[std::size_t(y) * w + x] = quadrantColour(x, y, w, h);
        const std::string path = (m_folder / name).string();
        wz::platform::WzImagePixels image{m_pixels.data(), w, h};
        EXPECT_TRUE(wz::platform::saveImageFile(path, format, image, {}).kind == wz::platform::WzImageFileError::kNone) << name;
        return path;
    }
    std::string writeBytes(const char* name, const std::vector<std::uint8_t>& bytes)
    {
        const std::string path = (m_folder / name).string();
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before the path is returned.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    // Turns each byte into one UTF-16 unit, which is right for ASCII paths only.
    static WzString wide(const std::string& path) { return WzString(std::u16string(path.begin(), path.end()).c_str()); }

    // The colour of a pixel of an 8-bit palette, 24- or 32-bit image, y
    // from the top, as 0xRRGGBB.
    static std::uint32_t rgbAt(const WzHvGiRasterImage& im, int x, int y)
    {
        // Rows are stored bottom first, so y from the top is turned over: with 22 rows, y = 0
        // reads row 21.
        const std::uint8_t* row = im.scanLinesPointer() + std::size_t(im.pixelHeight() - 1 - y) * im.scanLineSize();
        if (im.colorDepth() == 8)
        {
            const std::uint32_t c = im.color(row[x]);  // red in the low byte
            // Swaps red and blue to match quadrantColour: 0x00BBGGRR becomes 0x00RRGGBB.
            return (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF);
        }
        const std::uint8_t* p = row + x * (im.colorDepth() / 8);
        return std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
    }

    fs::path m_folder;
    std::vector<std::uint32_t> m_pixels;
};

TEST_F(RasterServicesTest, PngJpegAndBmpLoadAtTheirSizeWithTheirPixels)
{
    struct Case
    {
        const char* name;
        wz::platform::WzImageFormat format;
        int tolerance;  // per channel: JPEG is lossy
    };
    const Case cases[] = {{"a.png", wz::platform::WzImageFormat::kPng, 0},
                          {"a.jpg", wz::platform::WzImageFormat::kJpeg, 24},
                          {"a.bmp", wz::platform::WzImageFormat::kBmp, 0}};
    // 37 pixels of 24 bits take 111 bytes, padded to 112, so a wrong line length would shift every
    // row after the first.
    const int w = 37, h = 22;  // odd sizes: rows are padded
    for (const Case& c : cases)
    {
        const std::string path = write(c.name, c.format, w, h);
        const WzSmartPtr<WzHvGiRasterImage> pImage = hvLoadImageFromFile(wide(path));
        ASSERT_TRUE(pImage) << c.name;
        EXPECT_EQ(pImage->pixelWidth(), std::uint32_t(w)) << c.name;
        EXPECT_EQ(pImage->pixelHeight(), std::uint32_t(h)) << c.name;
        // rgbAt reads just these depths, so the test must stop here on another one.
        ASSERT_TRUE(pImage->colorDepth() == 8 || pImage->colorDepth() == 24 || pImage->colorDepth() == 32)
            << c.name << " " << pImage->colorDepth();
        if (c.format == wz::platform::WzImageFormat::kJpeg)
        {
            EXPECT_EQ(pImage->colorDepth(), 24u);
        }
        EXPECT_EQ(pImage->imageSource(), 0);
        EXPECT_TRUE(pImage->sourceFileName() == wide(path)) << c.name;
        EXPECT_EQ(pImage->scanLineSize() % 4, 0u);
        // Keeps the largest difference of a channel over the samples, so that one number is held
        // against the tolerance.
        int worst = 0;
        // Away from the quadrant edges, where JPEG's blocks blur.
        for (int y : {1, 4, 8, 13, 17, 20})
            for (int x : {1, 5, 14, 22, 30, 35})
            {
                // The block edges lie at x = 19 and y = 11; the nearest samples are 14 and 22, 8
                // and 13. Alpha is masked off, as rgbAt gives none.
                const std::uint32_t got = rgbAt(*pImage, x, y), want = quadrantColour(x, y, w, h) & 0xFFFFFF;
                for (int shift : {0, 8, 16})
                    worst = std::max(worst, std::abs(int((got >> shift) & 255) - int((want >> shift) & 255)));
            }
        EXPECT_LE(worst, c.tolerance) << c.name;
    }
}

TEST_F(RasterServicesTest, TheModuleAnswersAnImageOrNull)
{
    WzRxStaticModule<HvRasterModule> module(HvRasterModule::kModuleName);
    const std::string png = write("m.png", wz::platform::WzImageFormat::kPng, 3, 2);
    const WzRxObjectPtr pLoaded = module.loadRasterImage(wide(png));
    // loadRasterImage answers a plain object pointer, so the image type is asked for with a cast;
    // a wrong type would show as null.
    auto* pImage = dynamic_cast<WzGiRasterImage*>(pLoaded.get());
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(pImage->pixelWidth(), 3u);
    // A missing file and an empty name both answer null instead of throwing.
    EXPECT_FALSE(module.loadRasterImage(wide((m_folder / "missing.png").string())));
    EXPECT_FALSE(module.loadRasterImage(WzString()));
}

TEST_F(RasterServicesTest, FilesThatMustNotBeReadGiveNull)
{
    // A FIFO is refused before anything blocks on it; so is a folder.
    const std::string fifo = (m_folder / "pipe.png").string();
    // Opening a FIFO for reading normally waits for a writer, and none comes here, so a loader
    // that opened it plainly would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(hvLoadImageFromFile(wide(fifo)));
    EXPECT_FALSE(hvLoadImageFromFile(wide(m_folder.string())));

    // A PNG header claiming 70,000 x 10 (past the side cap) and one within the
    // side cap but past the pixel cap: refused from the header, before pixels.
    std::vector<std::uint8_t> png(57, 0);
    const std::string sig = "\x89PNG\r\n\x1a\n";
    std::copy(sig.begin(), sig.end(), png.begin());
    const std::uint8_t ihdr[] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    std::copy(std::begin(ihdr), std::end(ihdr), png.begin() + 8);
    // Writes the width at byte 16 and the height at byte 20, highest byte first as PNG stores
    // them.
    const auto setSize = [&](std::uint32_t w, std::uint32_t h) {
        for (int k = 0; k < 4; ++k)
        {
            png[16 + k] = std::uint8_t(w >> (24 - 8 * k));
            png[20 + k] = std::uint8_t(h >> (24 - 8 * k));
        }
        png[24] = 8;  // depth
        png[25] = 2;  // RGB
    };
    setSize(70000, 10);
    EXPECT_FALSE(hvLoadImageFromMemory(png.data(), png.size()));
    // 60000 x 60000 is 3,600,000,000 pixels, though neither side is too long by itself.
    setSize(60000, 60000);
    EXPECT_FALSE(hvLoadImageFromMemory(png.data(), png.size()));

    // Formats outside the list, and bytes of no format.
    const std::vector<std::uint8_t> psd = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 4, 0, 8, 0, 3};
    EXPECT_FALSE(hvLoadImageFromMemory(psd.data(), psd.size()));
    const std::vector<std::uint8_t> text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'};
    // The name says PNG but the bytes do not, so the extension alone must not be enough.
    EXPECT_FALSE(hvLoadImageFromFile(wide(writeBytes("t.png", text))));
    // A GIF whose logical screen is past the pixel cap.
    const std::vector<std::uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, ';'};
    EXPECT_FALSE(hvLoadImageFromMemory(gif.data(), gif.size()));
    // TIFF is not read yet (its reader would write to the error stream).
    EXPECT_FALSE(hvLoadImageFromFile(wide(write("t.tif", wz::platform::WzImageFormat::kTiff, 4, 4))));
}

TEST_F(RasterServicesTest, SizesTheFileCannotHoldAreRefusedBeforeTheirBlock)
{
    // Tiny files whose headers claim pictures within every cap: their data
    // cannot fill them, so nothing as big as their claim is made.
    const auto bytesOf = [](const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
    // P6 stores three bytes a pixel here, so the header promises 768,000,000 bytes and ten follow.
    const std::vector<std::uint8_t> ppm = bytesOf(std::string("P6\n16000 16000\n255\n") + std::string(10, '\0'));
    EXPECT_FALSE(hvLoadImageFromMemory(ppm.data(), ppm.size()));
    // P3 writes its samples as text: 768,000,000 numbers are claimed and three are given.
    const std::vector<std::uint8_t> ascii = bytesOf("P3\n16000 16000\n255\n1 2 3\n");
    EXPECT_FALSE(hvLoadImageFromMemory(ascii.data(), ascii.size()));
    // A 16000 x 16000 RGBA PNG header with one short data chunk.
    const std::string png = write("big.png", wz::platform::WzImageFormat::kPng, 2, 2);
    std::ifstream in(png, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The size fields end at byte 23, so a shorter file must stop the test before they are
    // overwritten.
    ASSERT_GT(bytes.size(), 24u);
    // Puts 00 00 3E 80, which is 16000, into the width at bytes 16 to 19 and the height at 20 to
    // 23. The rest stays as written for 2 x 2 pixels.
    for (int k = 0; k < 4; ++k) bytes[16 + k] = bytes[20 + k] = std::uint8_t(k == 2 ? 0x3E : (k == 3 ? 0x80 : 0));
    EXPECT_FALSE(hvLoadImageFromMemory(bytes.data(), bytes.size()));

    // A GIF whose logical screen is 1 x 1 but whose picture claims
    // 60000 x 60000 (past the pixel cap), after an extension block; and
    // one whose picture stays in the caps but not in its bytes.
    std::vector<std::uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255,
                                     0x21, 0xF9, 4, 0, 0, 0, 0, 0,
                                     ',', 0, 0, 0, 0, 0x60, 0xEA, 0x60, 0xEA, 0, 2, 2, 0x44, 1, 0, ';'};
    // The picture's descriptor starts at byte 27, after 13 header bytes, a two-colour table of 6
    // and an extension of 8. Its width is at bytes 32 and 33, its height at 34 and 35: 60 EA reads
    // as 60000.
    EXPECT_FALSE(hvLoadImageFromMemory(gif.data(), gif.size()));
    // 0x2710 with the low byte first: 100,000,000 pixels, backed by two bytes of picture data.
    gif[32] = gif[34] = 0x10, gif[33] = gif[35] = 0x27;  // 10000 x 10000
    EXPECT_FALSE(hvLoadImageFromMemory(gif.data(), gif.size()));
    // A GIF as our writer makes it still reads, at its size.
    const auto pGif = hvLoadImageFromFile(wide(write("q.gif", wz::platform::WzImageFormat::kGif, 6, 4)));
    ASSERT_TRUE(pGif);
    EXPECT_EQ(pGif->pixelWidth(), 6u);
    EXPECT_EQ(pGif->pixelHeight(), 4u);
}
} // namespace

namespace
{
// The screenshots beside the test drawings are baseline JPEGs of two sizes.
constexpr std::uint32_t kNoType = 0xFFFFFFFFu, kJpeg = 0x4745504Au, kTiff = 0x46464954u, kGif = 0x20464947u;

// Keeps the low byte of each character, enough for the ASCII extensions and patterns compared
// here.
std::string narrowText(const WzString& text)
{
    std::string out;
    for (int i = 0; i < text.getLength(); ++i) out += char(text.chars()[i]);
    return out;
}

// Reads the whole stream from its start and leaves the position at the end, so a caller that goes
// on reading must rewind first. An empty stream is not read, as there is no buffer to read into.
std::vector<std::uint8_t> streamBytes(WzStreamBuf* pStream)
{
    std::vector<std::uint8_t> bytes(std::size_t(pStream->size()));
    pStream->rewind();
    if (!bytes.empty()) pStream->readBytes(bytes.data(), std::uint32_t(bytes.size()));
    return bytes;
}

TEST_F(RasterServicesTest, TypesFollowFileNamesStreamsAndFiles)
{
    WzRxStaticModule<HvRasterModule> module(HvRasterModule::kModuleName);
    // Names are judged as text, with no file behind them. Upper case counts the same, and the part
    // after the last dot decides, so a.b.gif is a GIF.
    const struct
    {
        const char* name;
        std::uint32_t type;
    } names[] = {{"drawing", kNoType},  // a bare word is asked about as "a.drawing"
                 {"X.PNG", WzRxRasterServices::kTypePng},
                 {"dir.v2/photo.jpeg", kJpeg},
                 {"scan.tif", kTiff},
                 {"a.b.gif", kGif},
                 {"notes.wzunknown", kNoType},
                 {"", kNoType}};
    for (const auto& c : names) EXPECT_EQ(module.typeOfFileName(wide(c.name)), c.type) << c.name;

    const std::string png = write("t.png", wz::platform::WzImageFormat::kPng, 5, 4);
    const std::string bmp = write("t.bmp", wz::platform::WzImageFormat::kBmp, 5, 4);
    const std::string jpg = write("t.jpg", wz::platform::WzImageFormat::kJpeg, 5, 4);
    EXPECT_EQ(module.typeOfFile(wide(png)), WzRxRasterServices::kTypePng);
    EXPECT_EQ(module.typeOfFile(wide(bmp)), WzRxRasterServices::kTypeBmp);
    EXPECT_EQ(module.typeOfFile(wide(jpg)), kJpeg);
    // Text, a missing file and a folder all answer kNoType rather than an error.
    EXPECT_EQ(module.typeOfFile(wide(writeBytes("t.txt", {'h', 'e', 'l', 'l', 'o'}))), kNoType);
    EXPECT_EQ(module.typeOfFile(wide((m_folder / "missing.png").string())), kNoType);
    EXPECT_EQ(module.typeOfFile(wide(m_folder.string())), kNoType);

    // From the stream's position, which stays where it was.
    const std::vector<std::uint8_t> file = wztest::readTestFile(png);
    const WzMemoryStreamPtr pStream = newMemoryStream();
    // Three stray bytes before the PNG make the position matter: at 3 the signature is there, at 0
    // it is hidden behind xyz, and at the end nothing is left to look at.
    pStream->writeBytes("xyz", 3);
    pStream->writeBytes(file.data(), std::uint32_t(file.size()));
    pStream->seek(3, kSeekFromStart);
    EXPECT_EQ(module.typeOfStream(pStream.get()), WzRxRasterServices::kTypePng);
    // Asking for the type must put the position back, so that the same stream can then be loaded
    // from that point.
    EXPECT_EQ(pStream->position(), 3u);
    pStream->rewind();
    EXPECT_EQ(module.typeOfStream(pStream.get()), kNoType);
    pStream->seek(0, kSeekFromEnd);
    EXPECT_EQ(module.typeOfStream(pStream.get()), kNoType);
    EXPECT_EQ(module.typeOfStream(nullptr), kNoType);
}

TEST_F(RasterServicesTest, SupportedTypesBeginWithBmpAndGiveTheirFilters)
{
    WzRxStaticModule<HvRasterModule> module(HvRasterModule::kModuleName);
    const std::vector<std::uint32_t> types = module.supportedTypes();
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types.front(), WzRxRasterServices::kTypeBmp);
    for (const std::uint32_t type : {WzRxRasterServices::kTypePng, kJpeg, kGif, kTiff})
    {
        EXPECT_NE(std::find(types.begin(), types.end(), type), types.end()) << std::hex << type;
        EXPECT_TRUE(module.isTypeSupported(type));
    }
    EXPECT_FALSE(module.isTypeSupported(0x12345678u));
    EXPECT_FALSE(module.isTypeSupported(kNoType));

    WzString filter;
    EXPECT_EQ(narrowText(module.typeFilter(kJpeg, &filter)), ".jpg");
    // The filter begins with a description that is not compared; the list of patterns after it is
    // what must match.
    EXPECT_NE(narrowText(filter).find(" (*.jpg;*.jif;*.jpeg;*.jpe)"), std::string::npos) << narrowText(filter);
    EXPECT_EQ(narrowText(module.typeFilter(WzRxRasterServices::kTypePng, &filter)), ".png");
    EXPECT_NE(narrowText(filter).find(" (*.png)"), std::string::npos) << narrowText(filter);
    // The filter argument may be left out. filter still holds the PNG text here, which the next
    // call must empty.
    EXPECT_EQ(narrowText(module.typeFilter(WzRxRasterServices::kTypeBmp)), ".bmp");
    // A type without a format: no extension and no filter.
    EXPECT_TRUE(module.typeFilter(0x12345678u, &filter).isEmpty());
    EXPECT_TRUE(filter.isEmpty());
}

TEST(RasterServicesSaveFormats, TypeCodesGiveTheirFormatAndFlags)
{
    constexpr std::uint32_t kJqty = 0x5954514Au, kTcmp = 0x504D4354u;
    // Packs four characters with the first in the low byte, so "TGA " gives 0x20414754. The array
    // of five takes the closing zero into account, and a literal of another length does not
    // compile.
    const auto code = [](const char (&t)[5]) {
        return std::uint32_t(std::uint8_t(t[0])) | std::uint32_t(std::uint8_t(t[1])) << 8 |
               std::uint32_t(std::uint8_t(t[2])) << 16 | std::uint32_t(std::uint8_t(t[3])) << 24;
    };
    const struct
    {
        std::uint32_t type, key, value;
        // -1 stands for a type with no format; its flags are then 0.
        int format;
        // JPEG quality falls into bands: 19 still gives 0x4800 and 20 gives 0x4400, 79 gives
        // 0x4100 and 80 gives 0x4080. With no quality option the flags are 0, not those of a band.
        // A TIFF with no option gets the same 0x800 as NONE.
        std::uint32_t flags;
    } cases[] = {
        {WzRxRasterServices::kTypeBmp, 0, 0, 0, 0},
        {WzRxRasterServices::kTypePng, 0, 0, 13, 0},
        {code("TGA "), 0, 0, 17, 0},
        {kGif, 0, 0, 25, 0},
        {kJpeg, 0, 0, 2, 0},
        {kJpeg, kJqty, 0, 2, 0x4800},
        {kJpeg, kJqty, 19, 2, 0x4800},
        {kJpeg, kJqty, 20, 2, 0x4400},
        {kJpeg, kJqty, 39, 2, 0x4400},
        {kJpeg, kJqty, 40, 2, 0x4200},
        {kJpeg, kJqty, 60, 2, 0x4100},
        {kJpeg, kJqty, 79, 2, 0x4100},
        {kJpeg, kJqty, 80, 2, 0x4080},
        {kJpeg, kJqty, 100, 2, 0x4080},
        {kJpeg, kTcmp, code("ZIP "), 2, 0},  // another key counts for nothing
        {kTiff, 0, 0, 18, 0x800},
        {kTiff, kTcmp, code("ZIP "), 18, 0x200},
        {kTiff, kTcmp, code("LZW "), 18, 0x4000},
        {kTiff, kTcmp, code("FAX3"), 18, 0x1000},
        {kTiff, kTcmp, code("FAX4"), 18, 0x2000},
        {kTiff, kTcmp, code("EMBD"), 18, 0x8800},
        {kTiff, kTcmp, code("JPEG"), 18, 0x8000},
        {kTiff, kTcmp, code("NONE"), 18, 0x800},
        {code("ICO "), 0, 0, -1, 0},
        {kNoType, 0, 0, -1, 0},
    };
    for (const auto& c : cases)
    {
        // Options are pairs of key and value, ended by a zero key. The repeated key is there to be
        // ignored: if its value 1 were taken as the JPEG quality, each quality would give 0x4800.
        const std::uint32_t options[] = {c.key, c.value, c.key, 1, 0, 0};  // the first pair of a key counts
        // A key of 0 in the table means that null is passed, the case of no options at all.
        const HvRasterSaveFormat got = hvFormatOfTypeCode(c.type, c.key ? options : nullptr);
        EXPECT_EQ(got.format, c.format) << std::hex << c.type << " " << c.value;
        EXPECT_EQ(got.flags, c.flags) << std::hex << c.type << " " << c.value;
    }
    // The way back from format number to type code: 34 still has one, while 35 and -1 have none.
    EXPECT_EQ(hvTypeOfFreeImageFormat(18), kTiff);
    EXPECT_EQ(hvTypeOfFreeImageFormat(34), code("RAW "));
    EXPECT_EQ(hvTypeOfFreeImageFormat(35), kNoType);
    EXPECT_EQ(hvTypeOfFreeImageFormat(-1), kNoType);
}

TEST_F(RasterServicesTest, TiffSavedToAStreamReadsBackWithEqualPixels)
{
    const int w = 7, h = 5;
    const WzSmartPtr<WzHvGiRasterImage> pImage =
        hvLoadImageFromFile(wide(write("s.png", wz::platform::WzImageFormat::kPng, w, h)));
    ASSERT_TRUE(pImage);
    WzRxStaticModule<HvRasterModule> module(HvRasterModule::kModuleName);
    const WzMemoryStreamPtr pOut = newMemoryStream();
    ASSERT_TRUE(module.saveImageToStream(pImage.get(), kTiff, pOut.get()));
    const std::vector<std::uint8_t> file = streamBytes(pOut.get());
    // streamBytes left the position at the end, where typeOfStream would find nothing.
    pOut->rewind();
    EXPECT_EQ(module.typeOfStream(pOut.get()), kTiff);
    // Read back: the baseline directory our writer gives (one strip, RGB).
    ASSERT_GE(file.size(), 8u);
    ASSERT_EQ(file[0], 'I');
    const auto le16 = [&](std::size_t at) { return std::uint32_t(file.at(at) | file.at(at + 1) << 8); };
    const auto le32 = [&](std::size_t at) { return le16(at) | le16(at + 2) << 16; };
    // Byte 4 of the header holds the offset of the directory, which is a 16-bit count followed by
    // entries of 12 bytes: tag, type, count and value.
    const std::uint32_t ifd = le32(4);
    std::uint32_t width = 0, height = 0, strip = 0, compression = 0;
    for (std::uint32_t i = 0; i < le16(ifd); ++i)
    {
        const std::size_t e = ifd + 2 + 12 * i;
        // Type 3 is a 16-bit value, which fills just the first two bytes of the value field.
        const std::uint32_t value = le16(e + 2) == 3 ? le16(e + 8) : le32(e + 8);
        // Tags 256 and 257 are width and height, 259 is the compression, where 1 means none, and
        // 273 is where the pixel strip starts.
        if (le16(e) == 256) width = value;
        if (le16(e) == 257) height = value;
        if (le16(e) == 259) compression = value;
        if (le16(e) == 273) strip = value;
    }
    EXPECT_EQ(width, std::uint32_t(w));
    EXPECT_EQ(height, std::uint32_t(h));
    EXPECT_EQ(compression, 1u);
    // The strip must come last and be unpadded: 7 x 5 x 3 = 105 bytes after its offset, in rows of
    // 21 bytes with nothing between them.
    ASSERT_EQ(file.size(), strip + std::size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // The file runs from the top row down with red first, while the loaded image runs
            // bottom up; rgbAt evens out that difference.
            const std::size_t at = strip + (std::size_t(y) * w + x) * 3;
            const std::uint32_t got = std::uint32_t(file[at]) << 16 | std::uint32_t(file[at + 1]) << 8 | file[at + 2];
            EXPECT_EQ(got, rgbAt(*pImage, x, y)) << x << "," << y;
            EXPECT_EQ(got, quadrantColour(x, y, w, h) & 0xFFFFFFu) << x << "," << y;
        }
    // A compression option changes nothing in what is written.
    const std::uint32_t lzw[] = {0x504D4354u, 0x20575A4Cu, 0, 0};
    const WzMemoryStreamPtr pLzw = newMemoryStream();
    ASSERT_TRUE(module.saveImageToStream(pImage.get(), kTiff, pLzw.get(), lzw));
    EXPECT_TRUE(streamBytes(pLzw.get()) == file);
}

TEST_F(RasterServicesTest, JpegQualityOptionReachesTheEncoderAndOtherTypesAreRefused)
{
    const int w = 64, h = 48;
    const WzSmartPtr<WzHvGiRasterImage> pImage =
        hvLoadImageFromFile(wide(write("q.png", wz::platform::WzImageFormat::kPng, w, h)));
    ASSERT_TRUE(pImage);
    WzRxStaticModule<HvRasterModule> module(HvRasterModule::kModuleName);
    // Saves the same picture into a fresh stream each time, so a difference in size comes from the
    // options.
    const auto size = [&](const std::uint32_t* pOptions) {
        const WzMemoryStreamPtr pOut = newMemoryStream();
        EXPECT_TRUE(module.saveImageToStream(pImage.get(), kJpeg, pOut.get(), pOptions));
        return pOut->size();
    };
    // Quality 5 is in the lowest band and must give fewer bytes than no option at all.
    const std::uint32_t low[] = {0x5954514Au, 5, 0, 0};
    EXPECT_LT(size(low), size(nullptr));
    // TGA has a format but no writer here; ICO no format at all.
    const WzMemoryStreamPtr pOut = newMemoryStream();
    EXPECT_FALSE(module.saveImageToStream(pImage.get(), 0x20414754u, pOut.get()));
    EXPECT_FALSE(module.saveImageToStream(pImage.get(), 0x204F4349u, pOut.get()));
    // A refused save must write nothing, not even the start of a header: the stream is still empty
    // after both.
    EXPECT_EQ(pOut->size(), 0u);
}

TEST_F(RasterServicesTest, SavesToAPathAreWholeOrNotThereAtAll)
{
    const int w = 6, h = 4;
    const WzSmartPtr<WzHvGiRasterImage> pImage =
        hvLoadImageFromFile(wide(write("src.png", wz::platform::WzImageFormat::kPng, w, h)));
    ASSERT_TRUE(pImage);
    WzRxStaticModule<HvRasterModule> module(HvRasterModule::kModuleName);
    // Two names are taken beforehand: a folder that a save must not replace, and an old file that
    // a save must replace.
    fs::create_directory(m_folder / "taken.png");
    writeBytes("old.jpg", {'o', 'l', 'd'});
    constexpr std::uint32_t kPng = 0x20474E50u, kBmp = 0x20504D42u;
    const struct
    {
        const char* name;
        std::uint32_t type;  // the type the written file shows; kNoType: nothing is written
    } cases[] = {
        {"out.bmp", kBmp},        {"out.png", kPng},       {"out.jpg", kJpeg},   {"out.gif", kGif},
        {"out.tif", kTiff},       {"UPPER.PNG", kPng},     {"UPPER.BMP", kBmp},  {"dir.v2.jpeg", kJpeg},
        {"old.jpg", kJpeg},       {"bare", kNoType},       {"out.tga", kNoType}, {"no/such/out.png", kNoType},
        {"taken.png", kNoType},
    };
    // A name without an extension, a type without a writer, a path through folders that do not
    // exist and a target that is a folder must all be refused; the other names must be written,
    // whatever their case.
    for (const auto& c : cases)
    {
        const fs::path path = m_folder / c.name;
        const bool saved = module.saveImageByExtension(pImage.get(), wide(path.string()));
        EXPECT_EQ(saved, c.type != kNoType) << c.name;
        if (c.type != kNoType)
        {
            EXPECT_EQ(module.typeOfFile(wide(path.string())), c.type) << c.name;
            // TIFF is not read back here (its reader stays off).
            if (c.type == kTiff) continue;
            const WzSmartPtr<WzHvGiRasterImage> pBack = hvLoadImageFromFile(wide(path.string()));
            ASSERT_TRUE(pBack) << c.name;
            EXPECT_EQ(pBack->pixelWidth(), std::uint32_t(w)) << c.name;
            EXPECT_EQ(pBack->pixelHeight(), std::uint32_t(h)) << c.name;
        }
        else if (std::string(c.name) != "taken.png")
        {
            EXPECT_FALSE(fs::exists(path)) << c.name;
        }
    }
    EXPECT_TRUE(fs::is_directory(m_folder / "taken.png"));
    // Nothing but the targets is left behind: no temporary file survives.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_folder)) names.push_back(entry.path().filename().string());
    // Directory order is not fixed, so the names are sorted; in byte order upper case comes before
    // lower case, as in the expected list.
    std::sort(names.begin(), names.end());
    const std::vector<std::string> expected = {"UPPER.BMP", "UPPER.PNG", "dir.v2.jpeg", "old.jpg", "out.bmp", "out.gif",
                                               "out.jpg",   "out.png",   "out.tif",     "src.png", "taken.png"};
    EXPECT_EQ(names, expected);

    // A save to a path writes the bytes a save to a stream gives, options
    // included; a type with no writer writes nothing.
    const std::uint32_t low[] = {0x5954514Au, 5, 0, 0};
    const fs::path typed = m_folder / "typed.bin";
    // The type is given apart from the name, so a file ending in .bin gets JPEG data.
    ASSERT_TRUE(module.saveImageToFile(pImage.get(), wide(typed.string()), kJpeg, low));
    const WzMemoryStreamPtr pOut = newMemoryStream();
    ASSERT_TRUE(module.saveImageToStream(pImage.get(), kJpeg, pOut.get(), low));
    // Read straight from disk and not through the module, so that the raw bytes are compared.
    std::ifstream in(typed, std::ios::binary);
    const std::vector<std::uint8_t> onDisk{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_TRUE(onDisk == streamBytes(pOut.get()));
    EXPECT_FALSE(module.saveImageToFile(pImage.get(), wide((m_folder / "x.tga").string()), 0x20414754u));
    // A null image answers false and, as checked below, leaves no file behind.
    EXPECT_FALSE(module.saveImageToFile(nullptr, wide((m_folder / "x.png").string()), kPng));
    EXPECT_FALSE(fs::exists(m_folder / "x.tga"));
    EXPECT_FALSE(fs::exists(m_folder / "x.png"));
}

TEST(RasterServicesRealFiles, EveryScreenshotLoadsAtItsSizeIn24Bits)
{
    const fs::path root = fs::path(WZ_TESTDATA_DIR) / "drawings";
    // Without the folder of drawings the test is skipped rather than failed.
    if (!fs::is_directory(root)) GTEST_SKIP() << "no test drawings";
    int count = 0;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root))
    {
        // The extension is compared exactly, so a file ending in .JPG would be passed over and not
        // counted.
        if (!e.is_regular_file() || e.path().extension() != ".jpg") continue;
        const std::string path = e.path().string();
        const WzSmartPtr<WzHvGiRasterImage> pImage =
            hvLoadImageFromFile(WzString(std::u16string(path.begin(), path.end()).c_str()));
        ASSERT_TRUE(pImage) << path;
        const bool small = pImage->pixelWidth() == 1264 && pImage->pixelHeight() == 506;
        const bool large = pImage->pixelWidth() == 1272 && pImage->pixelHeight() == 514;
        EXPECT_TRUE(small || large) << path << " " << pImage->pixelWidth() << " x " << pImage->pixelHeight();
        EXPECT_EQ(pImage->colorDepth(), 24u) << path;
        // Lines are padded to four bytes, but 1264 x 3 = 3792 and 1272 x 3 = 3816 already divide
        // by four, so neither size needs any padding.
        EXPECT_EQ(std::uint64_t(pImage->scanLineSize()) * pImage->pixelHeight(),
                  std::uint64_t((pImage->pixelWidth() * 3 + 3) / 4 * 4) * pImage->pixelHeight());
        ++count;
    }
    // Without this count a walk that found no screenshot would pass with nothing checked. The
    // number has to follow the set of screenshots.
    EXPECT_EQ(count, 75);
}
} // namespace

namespace
{
// A bottom-up BMP file of the given bits per pixel (1, 4, 8: a palette of
// that many bits; 24, 32: none) whose pixel bytes count up from seed.
std::vector<std::uint8_t> rsBmp(int w, int h, int bpp, std::uint8_t seed)
{
    // 1, 4 and 8 bits give 2, 16 and 256 entries, a full palette, so whatever the pixel bytes hold
    // is a valid index.
    const std::uint32_t colours = bpp <= 8 ? 1u << bpp : 0u;
    // Rounds a row up to 32 bits: 5 pixels of 1 bit give 36 / 32 * 4 = 4 bytes, and 5 of 24 bits
    // give 151 / 32 * 4 = 16.
    const std::uint32_t line = (std::uint32_t(w) * bpp + 31) / 32 * 4;
    // Pixels start after a 14-byte file header, a 40-byte info header and four bytes for each
    // colour. For 5 x 3 at 1 bit that is 62, and three rows of 4 bytes end the file at 74.
    const std::uint32_t offset = 14 + 40 + 4 * colours, size = offset + line * std::uint32_t(h);
    std::vector<std::uint8_t> b(size, 0);
    // Writes the low n bytes of v, lowest first, as BMP stores its numbers.
    const auto put = [&](std::size_t at, std::uint32_t v, int n) {
        for (int k = 0; k < n; ++k) b[at + k] = std::uint8_t(v >> (8 * k));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, size, 4);
    put(10, offset, 4);
    put(14, 40, 4);
    put(18, std::uint32_t(w), 4);
    // A positive height means bottom-up rows. The compression field at byte 30 keeps its 0, which
    // means uncompressed.
    put(22, std::uint32_t(h), 4);
    put(26, 1, 2);
    put(28, std::uint32_t(bpp), 2);
    put(46, colours, 4);
    // Entries step by 0x102030 and lose what passes 24 bits, so the fourth byte stays 0. The first
    // entry is 30 20 10 00 in the file.
    for (std::uint32_t i = 0; i < colours; ++i) put(54 + 4 * i, 0x00102030u * (i + 1) & 0xFFFFFFu, 4);
    // The bytes step by 7 through the whole block, so padding and unused bits hold data as well.
    for (std::uint32_t i = offset; i < size; ++i) b[i] = std::uint8_t(seed + i * 7);
    return b;
}
}  // namespace

// A BMP the services wrote loads back and writes the same bytes again, for
// palette and direct images alike (the graphics cache files textures so).
TEST(RasterServicesBmpStreams, ABmpWrittenToAStreamLoadsAndWritesTheSameBytes)
{
    WzRxStaticModule<HvRasterModule> module(HvRasterModule::kModuleName);
    for (const int bpp : {1, 4, 8, 24, 32})
    {
        // Names the depth in the message of a failed check, which would otherwise not tell the
        // rounds of the loop apart.
        SCOPED_TRACE(bpp);
        std::vector<std::uint8_t> source = rsBmp(5, 3, bpp, std::uint8_t(bpp));
        const WzFlatMemStreamPtr pIn = newFlatMemStream(source.data(), source.size());
        const WzGiRasterImagePtr pFirst = module.loadImageFromStream(pIn.get());
        ASSERT_TRUE(pFirst);
        const WzMemoryStreamPtr pOut = newMemoryStream();
        ASSERT_TRUE(module.saveImageToStream(pFirst.get(), WzRxRasterServices::kTypeBmp, pOut.get()));
        // The first save is the measure for the second, not the source: rsBmp puts data into
        // padding and unused bits, which this test does not ask the module to keep.
        std::vector<std::uint8_t> once = streamBytes(pOut.get());
        const WzFlatMemStreamPtr pAgain = newFlatMemStream(once.data(), once.size());
        const WzGiRasterImagePtr pSecond = module.loadImageFromStream(pAgain.get());
        ASSERT_TRUE(pSecond);
        EXPECT_EQ(pSecond->pixelWidth(), 5u);
        EXPECT_EQ(pSecond->pixelHeight(), 3u);
        const WzMemoryStreamPtr pOut2 = newMemoryStream();
        ASSERT_TRUE(module.saveImageToStream(pSecond.get(), WzRxRasterServices::kTypeBmp, pOut2.get()));
        // Comparing whole files covers headers, palette and pixels at once.
        EXPECT_TRUE(streamBytes(pOut2.get()) == once);
    }
}
