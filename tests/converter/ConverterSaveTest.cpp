// Saving the image of a conversion: every lossless format holds the same
// pixels (GIF included), the colour-mode BMP is the grey of the colour image,
// the DPI size is recorded in the file, and each way a save can fail gives
// its prompt while an existing image at the target survives.

#include <cerrno>
#include <fstream>
#include <iterator>
#include <set>

#include <sys/mount.h>
#include <unistd.h>

#include "converter/CConverter.h"
#include "platform/gdiplus/WzGdiPlusSession.h"
#include "platform/imagefile/WzImageFile.h"
#include "tests/converter/ConverterFixture.h"

using namespace convtest;

namespace
{
// Converts drawings at a small fixed size and checks the image files left on disk. The fixture
// holds one converter and one scratch folder per test, and its helper sets the image format and
// converts to a name without extension, so the tests look for the result under the extension of
// that format number. Pixels are compared through decodeImage, while recorded resolutions are read
// straight from the file headers with the byte helpers. Settings stay on the converter between
// conversions, so a test that changes the size, the DPI or the input keeps that for its later
// conversions. The failure tests look at the prompt and also at what remains in the folder.
std::string bytesOf(const std::string& path)
{
    return wztest::readTestFileString(path);
}

// Needs four bytes from the offset on; the callers check the length or rely on the format. The
// casts to uint8_t matter where char is signed: a byte 0xFF would otherwise widen to 0xFFFFFFFF
// and swamp the other bytes. Bytes 41 01 00 00 give 0x141, which is 321.
std::uint32_t le32(const std::string& b, std::size_t at)
{
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}
std::uint32_t be32(const std::string& b, std::size_t at)
{
    return std::uint32_t(std::uint8_t(b[at])) << 24 | std::uint32_t(std::uint8_t(b[at + 1])) << 16 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 8 | std::uint32_t(std::uint8_t(b[at + 3]));
}

// The horizontal resolution a file records, in dots per inch (rounded); 0
// when it records none.
double recordedDpi(const std::string& path)
{
    // The kind of file is told from its leading bytes, not from its extension. A GIF matches none
    // of the branches and ends at the final 0.
    const std::string b = bytesOf(path);
    if (b.size() < 54) return 0;
    // A BMP holds whole pixels per metre at offset 38, and an inch is 0.0254 m: 3780 gives 96.01.
    // The 54 bytes required above are the file header of 14 and the info header of 40.
    if (b.compare(0, 2, "BM") == 0) return le32(b, 38) * 0.0254;
    if (b.compare(1, 3, "PNG") == 0)
    {
        // The chunk's type is followed by the horizontal and vertical densities, four bytes each,
        // and a unit byte at +12. Only unit 1, the metre, can be turned into dots per inch; unit 0
        // gives just an aspect ratio.
        const std::size_t at = b.find("pHYs");
        if (at == std::string::npos || at + 13 > b.size() || b[at + 12] != 1) return 0;
        return be32(b, at + 4) * 0.0254;
    }
    if (std::uint8_t(b[0]) == 0xFF && std::uint8_t(b[1]) == 0xD8)
    {
        // The JFIF segment comes right after the start marker, so its fields have fixed offsets.
        // Unit 1 at byte 13 means dots per inch, and the density that follows has its high byte
        // first: 01 2C is 300.
        if (b.compare(6, 4, "JFIF") != 0 || b[13] != 1) return 0;
        return double(std::uint8_t(b[14]) << 8 | std::uint8_t(b[15]));
    }
    // The length is passed because the signature ends in a zero byte, at which a plain C string
    // would stop. Only little-endian TIFF is recognised.
    if (b.compare(0, 4, std::string("II*\0", 4)) == 0)
    {
        const std::uint32_t ifd = le32(b, 4);
        const unsigned count = std::uint8_t(b[ifd]) | std::uint8_t(b[ifd + 1]) << 8;
        for (unsigned i = 0; i < count; ++i)
        {
            // A directory starts with a two-byte entry count, then has 12 bytes an entry: entry 3
            // begins 38 bytes after the start of the directory.
            const std::size_t e = ifd + 2 + 12 * i;
            const unsigned tag = std::uint8_t(b[e]) | std::uint8_t(b[e + 1]) << 8;
            if (tag != 282) continue;
            // Tag 282 is the horizontal resolution, a fraction too large for the entry's four
            // value bytes. They hold the offset of its numerator, with the denominator four bytes
            // further on.
            const std::uint32_t at = le32(b, e + 8);
            return double(le32(b, at)) / double(le32(b, at + 4));
        }
    }
    return 0;
}

class ConverterSaveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(c->put_InputFile(u16(testdata("drawings/sample_2000.dwg"))), ConvResult::kOk);
        // At three bytes a pixel a row of 321 takes 963 bytes, no multiple of four, so a mix-up
        // over row padding would shift the pixels and show.
        ASSERT_EQ(c->put_Width(321), ConvResult::kOk);
        ASSERT_EQ(c->put_Height(203), ConvResult::kOk);
    }
    ConvResult convert(std::int16_t format, const std::string& out)
    {
        // EXPECT and not ASSERT, since a fatal assertion cannot stand in a function that returns a
        // value. The setter has to accept the unknown format 9 as well; that one fails only in
        // Convert.
        EXPECT_EQ(c->put_ImageFormat(format), ConvResult::kOk);
        return c->Convert(u16(out), nullptr);
    }
    IConverterPtr c = createConverter();
    ScratchFolder scratch;
};

TEST_F(ConverterSaveTest, LosslessFormatsHoldTheBmpsPixelsOnSeveralDrawings)
{
    const char* const drawings[] = {"drawings/sample_2000.dwg", "drawings/example_2000.dxf", "drawings/2013/Arc.dwg",
                                    "drawings/example_2018.dwg"};
    // Indexed by the format number, so the entry for JPEG stays although this test leaves that
    // lossy format out.
    const char* const extensions[] = {".bmp", ".jpg", ".gif", ".png", ".tif"};
    int n = 0;
    for (const char* drawing : drawings)
        for (std::int32_t background : {7, 0, 5})
        {
            ASSERT_EQ(c->put_InputFile(u16(testdata(drawing))), ConvResult::kOk) << drawing;
            ASSERT_EQ(c->put_Background(background), ConvResult::kOk);
            const std::string base = scratch.file("b" + std::to_string(n++));
            ASSERT_EQ(convert(0, base), ConvResult::kOk) << u8(prompt(*c));
            const DecodedImage bmp = decodeImage(base + ".bmp");
            ASSERT_TRUE(bmp.ok()) << drawing;
            for (std::int16_t format : {2, 3, 4})
            {
                const std::string out = scratch.file("f" + std::to_string(n++));
                ASSERT_EQ(convert(format, out), ConvResult::kOk) << u8(prompt(*c));
                const DecodedImage image = decodeImage(out + extensions[format]);
                // Has to stop the test, as the loop below indexes both images with one counter.
                ASSERT_EQ(image.pixels.size(), bmp.pixels.size()) << drawing << " " << format;
                std::size_t differ = 0;
                // The top byte, alpha, is masked off: the comparison is about colour only.
                for (std::size_t i = 0; i < bmp.pixels.size(); ++i)
                    differ += (image.pixels[i] & 0xFFFFFFu) != (bmp.pixels[i] & 0xFFFFFFu);
                EXPECT_EQ(differ, 0u) << drawing << " background " << background << " format " << format;
            }
        }
}

bool gdiplusEncoder(const char16_t* mime, WzGdipGuid& clsid)
{
    std::uint32_t count = 0, size = 0;
    if (GdipGetImageEncodersSize(&count, &size) != WzGdipOk || count == 0) return false;
    // The size is in bytes and covers the strings behind the array too. Storage in 64-bit words
    // gives the structures their alignment; rounding up turns 100 bytes into 13 words.
    std::vector<std::uint64_t> storage((size + 7) / 8);
    auto* pCodecs = reinterpret_cast<ImageCodecInfo*>(storage.data());
    if (GdipGetImageEncoders(count, size, pCodecs) != WzGdipOk) return false;
    for (std::uint32_t i = 0; i < count; ++i)
        if (pCodecs[i].MimeType && std::u16string(mime) == pCodecs[i].MimeType)
        {
            // Copied out because the codec list goes away with the storage on return. On failure
            // the caller's value is left as it was.
            clsid = pCodecs[i].Clsid;
            return true;
        }
    return false;
}

// Images saved before went through the graphics library's own encoders: the
// JPEG of the same pixels is byte for byte what it wrote, at each quality.
TEST_F(ConverterSaveTest, JpegIsByteForByteWhatTheGraphicsLibraryWrote)
{
    ASSERT_EQ(c->put_InputFile(u16(testdata("drawings/example_2000.dwg"))), ConvResult::kOk);
    ASSERT_EQ(convert(0, scratch.file("drawn")), ConvResult::kOk) << u8(prompt(*c));
    DecodedImage drawn = decodeImage(scratch.file("drawn.bmp"));
    ASSERT_TRUE(drawn.ok());
    // GDI+ has to be started before the encoder lookup and the bitmap calls, and to stay up until
    // the bitmap is disposed of at the end.
    wz::gdiplus::Session session;
    WzGdipGuid jpeg{};
    GpBitmap* pBitmap = nullptr;
    ASSERT_TRUE(gdiplusEncoder(u"image/jpeg", jpeg));
    // The bitmap uses the decoded pixels in place, so drawn must outlive it. The stride is four
    // bytes a pixel.
    ASSERT_EQ(GdipCreateBitmapFromScan0(int(drawn.width), int(drawn.height), int(drawn.width) * 4, WzGdipPixelFormat32bppARGB,
                                        reinterpret_cast<std::uint8_t*>(drawn.pixels.data()), &pBitmap),
              WzGdipOk);
    for (std::int32_t quality : {100, 75, 20, 1, 0})
    {
        EncoderParameters parameters{};
        parameters.Count = 1;
        parameters.Parameter[0].Guid = WzGdipEncoderQuality;
        parameters.Parameter[0].NumberOfValues = 1;
        parameters.Parameter[0].Type = WzGdipEncoderParameterValueTypeLong;
        // The encoder reads the value through this pointer during the save; the Long type is 32
        // bits wide, which is why quality is an int32_t.
        parameters.Parameter[0].Value = &quality;
        const std::string before = scratch.file("before.jpg"), now = scratch.file("now.jpg");
        ASSERT_EQ(GdipSaveImageToFile(pBitmap, u16(before).c_str(), &jpeg, &parameters), WzGdipOk);
        wz::platform::WzImageSaveOptions options;
        options.jpegQuality = quality;
        ASSERT_FALSE(wz::platform::saveImageFile(now, wz::platform::WzImageFormat::kJpeg,
                                                 {drawn.pixels.data(), int(drawn.width), int(drawn.height)}, options));
        const std::string a = bytesOf(before), b = bytesOf(now);
        // Two empty files would be equal as well, so the size is checked first.
        EXPECT_GT(a.size(), 1000u);
        EXPECT_TRUE(a == b) << "quality " << quality << ": " << a.size() << " against " << b.size() << " bytes";
    }
    GdipDisposeImage(pBitmap);
}

TEST_F(ConverterSaveTest, ColourModeBmpIsTheGreyOfTheBlackOnWhiteImage)
{
    ASSERT_EQ(c->put_InputFile(u16(testdata("drawings/example_2000.dwg"))), ConvResult::kOk);
    ASSERT_EQ(c->put_ColorMode(1), ConvResult::kOk);
    ASSERT_EQ(convert(3, scratch.file("colour")), ConvResult::kOk) << u8(prompt(*c));
    ASSERT_EQ(convert(0, scratch.file("grey")), ConvResult::kOk) << u8(prompt(*c));
    const DecodedImage colour = decodeImage(scratch.file("colour.png"));
    const DecodedImage grey = decodeImage(scratch.file("grey.bmp"));
    ASSERT_EQ(colour.pixels.size(), grey.pixels.size());
    // Two empty images would pass the size check and leave nothing to count as wrong.
    ASSERT_FALSE(colour.pixels.empty());
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < colour.pixels.size(); ++i)
    {
        const std::uint32_t p = colour.pixels[i];
        // The cast cuts the fraction off: pure red gives 0.30 * 255 = 76.5, hence 76 and the pixel
        // 4C4C4C. Rounding here would expect 77.
        const auto g = std::uint32_t(0.59 * double(p >> 8 & 0xFF) + 0.30 * double(p >> 16 & 0xFF) + 0.11 * double(p & 0xFF));
        wrong += (grey.pixels[i] & 0xFFFFFFu) != (g << 16 | g << 8 | g);
    }
    EXPECT_EQ(wrong, 0u);
}

TEST_F(ConverterSaveTest, TheDpiSizeIsRecordedInTheFormatsThatHoldOne)
{
    const char* const extensions[] = {".bmp", ".jpg", ".gif", ".png", ".tif"};
    for (std::int16_t dpi : {150, 300})
    {
        ASSERT_EQ(c->put_DPI(dpi), ConvResult::kOk);
        // GIF, format 2, is left out: recordedDpi has no resolution to read from it.
        for (std::int16_t format : {0, 1, 3, 4})
        {
            const std::string out = scratch.file("d" + std::to_string(dpi) + "-" + std::to_string(format));
            ASSERT_EQ(convert(format, out), ConvResult::kOk) << u8(prompt(*c));
            // The tolerance allows for whole pixels per metre, where one step is 0.0254 dpi: 150
            // dpi is 5905.5 a metre, and a stored 5906 reads back as 150.01.
            EXPECT_NEAR(recordedDpi(out + extensions[format]), dpi, 0.05) << format;
        }
    }
}

TEST_F(ConverterSaveTest, WithoutADpiSizeOnlyBmpSaysItsUsual96)
{
    const char* const extensions[] = {".bmp", ".jpg", ".gif", ".png", ".tif"};
    const double expected[] = {96.0, 0, 0, 0, 0};
    for (std::int16_t format : {0, 1, 3, 4})
    {
        const std::string out = scratch.file("n" + std::to_string(format));
        ASSERT_EQ(convert(format, out), ConvResult::kOk) << u8(prompt(*c));
        EXPECT_NEAR(recordedDpi(out + extensions[format]), expected[format], 0.05) << format;
    }
}

TEST_F(ConverterSaveTest, EachSaveFailureGivesItsPromptAndWritesNothing)
{
    // Each obstacle carries the name the converter will arrive at: "folder" in format 3 becomes
    // folder.png, which is a directory, and "full" in format 0 becomes full.bmp, a link to a
    // device. The file "plain" stands where a parent folder would be needed.
    std::filesystem::create_directories(scratch.path() / "folder.png");
    std::filesystem::create_symlink("/dev/full", scratch.path() / "full.bmp");
    std::ofstream(scratch.file("plain")) << "x";
    struct Case
    {
        std::string output;
        std::int16_t format;
        const char16_t* prompt;  // the prompt begins with it
        const char16_t* reason;  // and holds it
    } const cases[] = {
        {scratch.file("folder"), 3, u"Convert File failure!", u"is a folder"},
        {scratch.file("full"), 0, u"Convert File failure!", u"not a regular file"},
        {scratch.file("no/such/folder/a"), 3, u"Output Path not Found!", u""},
        {scratch.file("plain/a"), 4, u"Output Path not Found!", u""},
        {scratch.file("a"), 9, u"Unknown Image Format!", u""},
    };
    for (const Case& k : cases)
    {
        EXPECT_EQ(convert(k.format, k.output), ConvResult::kException) << k.output;
        const std::u16string text = prompt(*c);
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix.
        EXPECT_EQ(text.rfind(k.prompt, 0), 0u) << u8(text);
        EXPECT_NE(text.find(k.reason), std::u16string::npos) << u8(text);
    }
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path() / "folder.png"));
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(scratch.path())) names.insert(e.path().filename().string());
    // The exact set also catches a temporary file left by a failed save and a link replaced under
    // another name.
    EXPECT_EQ(names, (std::set<std::string>{"folder.png", "full.bmp", "plain"}));
}

TEST_F(ConverterSaveTest, AFullDiskFailsTheConversionAndKeepsTheImageThatWasThere)
{
    const std::filesystem::path small = scratch.path() / "small";
    std::filesystem::create_directories(small);
    // The mount gives a disk of 65536 bytes. An uncompressed 800 x 600 image needs 480000 bytes
    // even at one byte a pixel, while 40 x 30 takes 4800 at four.
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here (needs root): full-disk conversion not run";
    struct Unmount
    {
        const std::filesystem::path& path;
        // Runs on an early return from a failed assertion too, and before the fixture's scratch
        // folder is destroyed. MNT_DETACH takes the mount out of the tree even while something in
        // it is still open.
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{small};
    const char* const extensions[] = {".bmp", ".jpg", ".gif", ".png", ".tif"};
    for (std::int16_t format : {0, 4})
    {
        const std::string out = (small / "plan").string();
        // Set again in each round, because the round before ends at 800 x 600.
        ASSERT_EQ(c->put_Width(40), ConvResult::kOk);
        ASSERT_EQ(c->put_Height(30), ConvResult::kOk);
        ASSERT_EQ(convert(format, out), ConvResult::kOk) << u8(prompt(*c));
        // Read before the failing conversion, which aims at the same file.
        const std::string good = bytesOf(out + extensions[format]);
        ASSERT_EQ(c->put_Width(800), ConvResult::kOk);
        ASSERT_EQ(c->put_Height(600), ConvResult::kOk);
        EXPECT_EQ(convert(format, out), ConvResult::kException) << format;
        const std::u16string text = prompt(*c);
        EXPECT_EQ(text.rfind(u"Convert File failure!", 0), 0u) << u8(text);
        EXPECT_NE(text.find(u"no space"), std::u16string::npos) << u8(text);
        EXPECT_EQ(bytesOf(out + extensions[format]), good) << format;
        std::size_t files = 0;
        for (const auto& e : std::filesystem::directory_iterator(small)) files += e.is_regular_file();
        EXPECT_EQ(files, 1u) << "a temporary file stayed behind";
        // Frees the disk for the next format; a BMP left here would also make the next count 2.
        std::filesystem::remove(out + extensions[format]);
    }
}
} // namespace
