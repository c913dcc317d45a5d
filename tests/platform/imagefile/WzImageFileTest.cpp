// Image files: every format read back by an independent decoder (FreeImage)
// pixel for pixel, exact GIF palettes and their reduction above 256 colours,
// the resolution each format records, short writes on a full device, and a
// failed save that leaves the target as it was.

#include <gtest/gtest.h>

#include <FreeImage.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/imagefile/WzImageFile.h"
#include "platform/imagefile/WzImagePalette.h"

using namespace wz::platform;

// What each fsync of this executable saw, and the failure a test asks of
// it: this definition comes before the C library's, so the sink's calls
// reach it. Unarmed, it only passes the call on.
namespace image_sync_probe
{
// Shared by the fsync below and the test that arms it. That test fills it by position, so the
// order of the fields matters.
struct SyncProbe
{
    bool armed = false;
    int fileError = 0;    // errno a file's sync answers, 0 for none
    int folderError = 0;  // errno a folder's sync answers
    std::string target;   // the file whose bytes each sync records
    // One entry for each armed sync, in call order: "file:" or "folder:" and then the bytes the
    // target held at that moment, such as "file:old".
    std::vector<std::string> seen;
};
// Global because fsync is handed nothing but a descriptor. A test that arms it has to disarm it,
// or later saves would be recorded and failed too.
SyncProbe g_syncProbe;
} // namespace image_sync_probe

// C linkage gives this the plain symbol name the callers link against; with a C++ name it would be
// an unrelated function.
extern "C" int fsync(int fd)
{
    image_sync_probe::SyncProbe& probe = image_sync_probe::g_syncProbe;
    if (probe.armed)
    {
        // The descriptor's type tells the two syncs of a save apart. If fstat fails, the call
        // counts as a file's.
        struct stat info{};
        const bool folder = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
        // The target is read by its path, not through fd: the question is what a reader would find
        // under that name while the sync is under way.
        std::ifstream in(probe.target, std::ios::binary);
        probe.seen.push_back(std::string(folder ? "folder:" : "file:") +
                             std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        const int error = folder ? probe.folderError : probe.fileError;
        // The entry is already recorded, so a sync made to fail is counted as well. It returns
        // without reaching the kernel.
        if (error != 0)
        {
            errno = error;
            return -1;
        }
    }
    // The system call is made directly, since calling fsync by name here would call this function
    // again without end.
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace
{
namespace fs = std::filesystem;

// A folder of its own for each object, deleted with everything in it when the object goes.
// Anything placed inside it, such as a mount, has to be released first.
class ImageScratch
{
public:
    ImageScratch()
    {
        // The process id keeps test processes running side by side apart, the serial number keeps
        // objects within one process apart.
        static int serial = 0;
        m_path = fs::temp_directory_path() /
                 ("wz-imagefile-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        // Process ids are reused, so a folder left by an earlier run that was killed could bear
        // the same name.
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    ~ImageScratch()
    {
        // With an error code the removal does not throw on a file system error, which in a
        // destructor would end the process.
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    std::string file(const std::string& name) const { return (m_path / name).string(); }
    const fs::path& path() const { return m_path; }
    // Every entry directly in the folder, without descending. Comparing the whole set also shows a
    // stray temporary file, whatever its name.
    std::set<std::string> names() const
    {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(m_path)) out.insert(e.path().filename().string());
        return out;
    }

private:
    fs::path m_path;
};

std::string bytesOf(const std::string& path)
{
    return wztest::readTestFileString(path);
}

// Pixels of an image file as 0x00RRGGBB from the top, by FreeImage.
struct Decoded
{
    // Zero sizes and no pixels mean the file could not be decoded, so callers notice a failure by
    // comparing sizes or pixels.
    int width = 0, height = 0;
    unsigned dpmX = 0, dpmY = 0;
    std::vector<std::uint32_t> pixels;
};

// The format is detected from the file's content, so an image saved under an extension of another
// format is still decoded as what it is.
Decoded decode(const std::string& path)
{
    Decoded out;
    const FREE_IMAGE_FORMAT fif = FreeImage_GetFileType(path.c_str(), 0);
    if (fif == FIF_UNKNOWN) return out;
    FIBITMAP* pLoaded = FreeImage_Load(fif, path.c_str(), 0);
    if (!pLoaded) return out;
    // The resolution is taken from the bitmap as loaded, before the 32-bit copy replaces it.
    out.dpmX = FreeImage_GetDotsPerMeterX(pLoaded);
    out.dpmY = FreeImage_GetDotsPerMeterY(pLoaded);
    FIBITMAP* p32 = FreeImage_ConvertTo32Bits(pLoaded);
    // The loaded bitmap is released before the copy is tested, so it is freed on both paths.
    FreeImage_Unload(pLoaded);
    if (!p32) return out;
    out.width = static_cast<int>(FreeImage_GetWidth(p32));
    out.height = static_cast<int>(FreeImage_GetHeight(p32));
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
        {
            RGBQUAD q{};
            // FreeImage counts rows from the bottom: with a height of 23, y = 0 reads its row 22.
            FreeImage_GetPixelColor(p32, unsigned(x), unsigned(out.height - 1 - y), &q);
            out.pixels.push_back(std::uint32_t(q.rgbRed) << 16 | std::uint32_t(q.rgbGreen) << 8 | q.rgbBlue);
        }
    FreeImage_Unload(p32);
    return out;
}

// A small image of odd size with colours a 5-bit cut would merge (white and
// 254, cyan and 248) and lines in several directions.
struct TestImage
{
    // Pixels are 0xAARRGGBB, row by row from the top. The view points into the vector, so the
    // image has to outlive it; a temporary lasts just until the end of the full expression that
    // calls view().
    int width, height;
    std::vector<std::uint32_t> pixels;
    WzImagePixels view() const { return WzImagePixels{pixels.data(), width, height}; }
};

TestImage drawingLikeImage(int width = 37, int height = 23)
{
    TestImage image{width, height, std::vector<std::uint32_t>(std::size_t(width) * height, 0xFFFFFFFFu)};
    const std::uint32_t inks[] = {0xFF000000u, 0xFFFEFEFEu, 0xFF00FFFFu, 0xFF00F8F8u, 0xFFFF0000u, 0xFF0000FEu, 0xFF808080u};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Two slanted lines: the diagonal, and one from the top right corner that moves a
            // pixel left every second row. Off these lines the picture stays white.
            if (x == y || x == width - 1 - y / 2) image.pixels[std::size_t(y) * width + x] = inks[(x + y) % 7];
            // Drawn after the slanted lines, so this row replaces their pixels where they cross.
            // In a 1 x 1 image both rules give the same black pixel.
            if (y == height / 3) image.pixels[std::size_t(y) * width + x] = inks[x % 7];
        }
    return image;
}

// The colour count is an upper limit: random draws could repeat, and an image with fewer pixels
// than colours cannot show them all. Every pixel is opaque.
TestImage manyColourImage(int width, int height, unsigned colours, unsigned seed)
{
    TestImage image{width, height, std::vector<std::uint32_t>(std::size_t(width) * height)};
    // The standard fixes the sequence of this generator for a given seed, so a failing image can
    // be made again on another machine.
    std::mt19937 random(seed);
    std::vector<std::uint32_t> palette;
    for (unsigned i = 0; i < colours; ++i) palette.push_back(0xFF000000u | (random() & 0xFFFFFFu));
    // The first pixels go through the palette once, so no entry is missing from a large enough
    // image; the rest are noise drawn from it.
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = i < palette.size() ? palette[i] : palette[random() % palette.size()];
    return image;
}

// Drops the alpha byte, which gives the same 0x00RRGGBB layout as Decoded, so the two vectors can
// be compared directly.
std::vector<std::uint32_t> rgbOf(const TestImage& image)
{
    std::vector<std::uint32_t> out;
    for (std::uint32_t p : image.pixels) out.push_back(p & 0xFFFFFFu);
    return out;
}

struct FormatCase
{
    WzImageFormat format;
    const char* extension;
};
// JPEG is left out because its pixels change. GIF belongs here as long as an image has no more
// than 256 colours, which tests using this table for exact pixels have to respect.
const FormatCase kLossless[] = {{WzImageFormat::kBmp, ".bmp"},
                                {WzImageFormat::kGif, ".gif"},
                                {WzImageFormat::kPng, ".png"},
                                {WzImageFormat::kTiff, ".tif"}};

TEST(ImageFileFormatTest, LosslessFormatsDecodeToTheExactPixels)
{
    ImageScratch scratch;
    // The sizes cover a single pixel, a narrow tall picture and odd widths, where BMP rows need
    // padding. The 256-colour image is at the limit of a GIF palette.
    const TestImage images[] = {drawingLikeImage(), drawingLikeImage(1, 1), drawingLikeImage(2, 301),
                                manyColourImage(64, 50, 256, 7), manyColourImage(61, 40, 2, 9)};
    int n = 0;
    for (const TestImage& image : images)
        for (const FormatCase& fc : kLossless)
        {
            const std::string path = scratch.file("image" + std::to_string(n++) + fc.extension);
            const WzImageFileError error = saveImageFile(path, fc.format, image.view(), WzImageSaveOptions());
            // An error converts to true when the save failed, so a false value here and in the
            // later tests means success.
            ASSERT_FALSE(error) << fc.extension << ": " << error.text;
            const Decoded decoded = decode(path);
            ASSERT_EQ(decoded.width, image.width) << path;
            ASSERT_EQ(decoded.height, image.height) << path;
            EXPECT_EQ(decoded.pixels, rgbOf(image)) << path;
        }
}

// Long runs and noise drive the GIF dictionary through every code width and
// many resets; the decoder must still see the same indices.
TEST(ImageFileFormatTest, GifCompressionSurvivesDictionaryResets)
{
    ImageScratch scratch;
    // A GIF dictionary ends at 4,096 codes. The first image has 307,200 pixels of noise in 256
    // colours, far more than one filling can describe; the images of 5 and 3 colours start with
    // shorter codes.
    const TestImage images[] = {manyColourImage(640, 480, 256, 1), manyColourImage(513, 129, 5, 2),
                                manyColourImage(4000, 3, 3, 3)};
    int n = 0;
    for (const TestImage& image : images)
    {
        const std::string path = scratch.file("noise" + std::to_string(n++) + ".gif");
        ASSERT_FALSE(saveImageFile(path, WzImageFormat::kGif, image.view(), WzImageSaveOptions()));
        EXPECT_EQ(decode(path).pixels, rgbOf(image)) << path;
    }
}

TEST(ImageFileFormatTest, GifAbove256ColoursIsReducedCloseToTheOriginal)
{
    ImageScratch scratch;
    // A smooth ramp of 64 x 16 = 1024 colours.
    TestImage image{64, 16, {}};
    // Red rises by 4 to 252, green by 16 to 240 and blue stays at 0x40, so no two pixels share a
    // colour.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x)
            image.pixels.push_back(0xFF000000u | std::uint32_t(x * 4) << 16 | std::uint32_t(y * 16) << 8 | 0x40u);
    const std::string path = scratch.file("ramp.gif");
    ASSERT_FALSE(saveImageFile(path, WzImageFormat::kGif, image.view(), WzImageSaveOptions()));
    const Decoded decoded = decode(path);
    ASSERT_EQ(decoded.pixels.size(), image.pixels.size());
    std::set<std::uint32_t> used(decoded.pixels.begin(), decoded.pixels.end());
    // 256 is what a GIF palette can hold. The lower limit rejects a reduction that leaves half of
    // the palette or more unused.
    EXPECT_LE(used.size(), 256u);
    EXPECT_GT(used.size(), 128u);
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        for (int shift : {0, 8, 16})
        {
            // The shifts pick blue, green and red in turn; alpha, at 24, is not compared, since
            // the decoded pixels carry none.
            const int a = int(image.pixels[i] >> shift & 0xFF), b = int(decoded.pixels[i] >> shift & 0xFF);
            ASSERT_LE(std::abs(a - b), 12) << "pixel " << i;
        }
}

TEST(ImageFileFormatTest, PngIsIndexedUpTo256ColoursAndRgbAbove)
{
    ImageScratch scratch;
    struct Case
    {
        // The counts 256 and 257 lie on both sides of what an index of one byte can address. The
        // count also serves as the seed.
        unsigned colours;
        int colourType;  // of the PNG header: 3 indexed, 2 RGB
    } const cases[] = {{1, 3}, {2, 3}, {256, 3}, {257, 2}, {5000, 2}};
    for (const Case& c : cases)
    {
        const TestImage image = manyColourImage(100, 60, c.colours, c.colours);
        const std::string path = scratch.file("c" + std::to_string(c.colours) + ".png");
        ASSERT_FALSE(saveImageFile(path, WzImageFormat::kPng, image.view(), WzImageSaveOptions()));
        // A PNG has 8 signature bytes, 4 of length, 4 of chunk name, then width and height at 16
        // and 20. That puts the bit depth at byte 24 and the colour type at byte 25.
        const std::string bytes = bytesOf(path);
        ASSERT_GT(bytes.size(), 26u);
        EXPECT_EQ(int(bytes[25]), c.colourType) << c.colours;
        // Even one or two colours are stored with 8 bits an index, not packed into fewer.
        EXPECT_EQ(int(bytes[24]), 8) << c.colours;
        EXPECT_EQ(decode(path).pixels, rgbOf(image)) << c.colours;
    }
}

TEST(ImageFileFormatTest, JpegStaysCloseToThePixelsAtFullQuality)
{
    ImageScratch scratch;
    TestImage image{48, 32, {}};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x) image.pixels.push_back(0xFF000000u | std::uint32_t(x * 5) << 16 | std::uint32_t(y * 8) << 8 | 0x80u);
    const std::string path = scratch.file("q.jpg");
    ASSERT_FALSE(saveImageFile(path, WzImageFormat::kJpeg, image.view(), WzImageSaveOptions()));
    const Decoded decoded = decode(path);
    ASSERT_EQ(decoded.pixels.size(), image.pixels.size());
    // Colour is kept at half resolution: single pixels may stray, the mean may not.
    double total = 0;
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        for (int shift : {0, 8, 16})
        {
            const int error = std::abs(int(image.pixels[i] >> shift & 0xFF) - int(decoded.pixels[i] >> shift & 0xFF));
            // The limit holds for each channel of each pixel, so one bad block fails even if the
            // mean would hide it.
            ASSERT_LE(error, 16) << i;
            total += error;
        }
    // The mean runs over 3 x 48 x 32 = 4,608 channel values, so the summed error has to stay below
    // 18,432.
    EXPECT_LT(total / double(3 * image.pixels.size()), 4.0);
    WzImageSaveOptions low;
    low.jpegQuality = 10;
    const std::string lowPath = scratch.file("low.jpg");
    ASSERT_FALSE(saveImageFile(lowPath, WzImageFormat::kJpeg, image.view(), low));
    // A smaller file from the same pixels shows that the quality option reaches the encoder.
    EXPECT_LT(fs::file_size(lowPath), fs::file_size(path));
}

TEST(ImageFileFormatTest, EachFormatRecordsTheResolutionItHolds)
{
    ImageScratch scratch;
    const TestImage image = drawingLikeImage();
    struct Case
    {
        WzImageFormat format;
        const char* extension;
        int dpi;
        // Dots per inch divided by 0.0254 and rounded to nearest: 300 gives 11811.02 and so 11811,
        // 72 gives 2834.6 and so 2835, and the default of 96 gives 3779.5 and so 3780.
        unsigned dotsPerMetre;  // as the decoder reports it
    } const cases[] = {
        {WzImageFormat::kBmp, ".bmp", 300, 11811}, {WzImageFormat::kPng, ".png", 300, 11811},
        {WzImageFormat::kTiff, ".tif", 300, 11811}, {WzImageFormat::kJpeg, ".jpg", 300, 11811},
        {WzImageFormat::kBmp, ".bmp", 72, 2835},    {WzImageFormat::kPng, ".png", 1200, 47244},
        {WzImageFormat::kBmp, ".bmp", 0, 3780},  // no size asked: the usual 96 dpi
    };
    int n = 0;
    for (const Case& c : cases)
    {
        WzImageSaveOptions options;
        options.dpi = c.dpi;
        const std::string path = scratch.file("dpi" + std::to_string(n++) + c.extension);
        ASSERT_FALSE(saveImageFile(path, c.format, image.view(), options));
        const Decoded decoded = decode(path);
        EXPECT_EQ(decoded.dpmX, c.dotsPerMetre) << c.extension << " " << c.dpi;
        EXPECT_EQ(decoded.dpmY, c.dotsPerMetre) << c.extension << " " << c.dpi;
    }
    // Without a size asked, PNG and TIFF record none and JPEG only a 1:1 aspect.
    const std::string png = scratch.file("none.png"), tif = scratch.file("none.tif"), jpg = scratch.file("none.jpg");
    ASSERT_FALSE(saveImageFile(png, WzImageFormat::kPng, image.view(), WzImageSaveOptions()));
    ASSERT_FALSE(saveImageFile(tif, WzImageFormat::kTiff, image.view(), WzImageSaveOptions()));
    ASSERT_FALSE(saveImageFile(jpg, WzImageFormat::kJpeg, image.view(), WzImageSaveOptions()));
    // pHYs is the PNG chunk that holds the resolution, so its name must not occur in the file.
    EXPECT_EQ(bytesOf(png).find("pHYs"), std::string::npos);
    const std::string jpeg = bytesOf(jpg);
    ASSERT_GT(jpeg.size(), 18u);
    // The identifier follows two markers of 2 bytes and a length of 2. The explicit count of 5
    // keeps the closing null, at which a plain C string would stop. After it come 2 version bytes,
    // which puts the density unit at byte 13.
    EXPECT_EQ(jpeg.substr(6, 5), std::string("JFIF\0", 5));
    EXPECT_EQ(int(jpeg[13]), 0);  // density unit: aspect only
}

TEST(ImagePaletteTest, ExactPaletteKeepsFirstSeenOrderAndRefuses257)
{
    // The first two pixels differ in alpha alone and have to share index 0. The last repeats the
    // third, so five pixels give three colours.
    const std::uint32_t pixels[] = {0xFF00FFFFu, 0x0000FFFFu, 0xFFFFFFFFu, 0xFF00F8F8u, 0xFFFFFFFFu};
    WzImagePalette palette;
    ASSERT_TRUE(palette.buildExact(pixels, 5));
    // Alpha is not part of a colour.
    EXPECT_EQ(palette.colours(), (std::vector<std::uint32_t>{0x00FFFFu, 0xFFFFFFu, 0x00F8F8u}));
    std::uint8_t indices[5];
    palette.mapRow(pixels, 5, indices);
    EXPECT_EQ(std::vector<int>(indices, indices + 5), (std::vector<int>{0, 0, 1, 2, 1}));
    std::vector<std::uint32_t> many;
    // The factor is odd, so the products stay distinct in their low 24 bits. Even 256, whose
    // product runs into the alpha byte, gives a new colour, 0x020300.
    for (std::uint32_t i = 0; i < 257; ++i) many.push_back(i * 0x010203u);
    EXPECT_TRUE(palette.buildExact(many.data(), 256));
    EXPECT_EQ(palette.size(), 256u);
    EXPECT_FALSE(palette.buildExact(many.data(), 257));
    // A refused build leaves the palette empty, not filled with the first 256 colours or those of
    // the build before.
    EXPECT_EQ(palette.size(), 0u);
}

// Runs of equal pixels are skipped several at a time: runs that end exactly
// at, just before and just past a row's end or a block of eight, rows of odd
// widths, pixels that differ only in alpha inside a run, and the 1, 2, 256
// and 257 colour edges. The indices are checked against a first-seen map
// built here, and the PNG made from each image decodes to its pixels.
TEST(ImagePaletteTest, RunsAtRowEndsAndOddWidthsMapToTheFirstSeenIndices)
{
    struct Case
    {
        const char* name;
        int width, height;
        unsigned colours;  // distinct colours, cycled through the runs
        int run;           // pixels of each run (0: one colour per row)
        bool alphaInRuns;  // every other pixel of a run with another alpha
    } const cases[] = {
        {"one colour", 33, 5, 1, 0, false},     {"two colours, row runs", 17, 9, 2, 0, false},
        {"runs of 7 over width 9", 9, 11, 2, 7, false}, {"runs of 8 over width 8", 8, 6, 3, 8, false},
        {"runs of 9 over width 16", 16, 7, 5, 9, false}, {"single pixels", 1, 300, 256, 1, false},
        {"alpha inside runs", 31, 9, 4, 5, true}, {"256 colours in runs of 3", 97, 13, 256, 3, false},
        {"257 colours", 97, 13, 257, 3, false},
    };
    ImageScratch scratch;
    int n = 0;
    for (const Case& c : cases)
    {
        TestImage image{c.width, c.height, {}};
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
            {
                const std::size_t i = std::size_t(y) * c.width + x;
                // Runs are counted through the whole picture and cross row ends: at width 9 with
                // runs of 7, the second run covers pixels 7 to 13, two in row 0 and five in row 1.
                const std::size_t runIndex = c.run == 0 ? std::size_t(y) : i / std::size_t(c.run);
                // An odd factor again keeps the colours distinct within 24 bits, so the number of
                // colours in the table is the number in the image.
                const std::uint32_t rgb = std::uint32_t(runIndex % c.colours) * 0x00010307u & 0xFFFFFFu;
                const std::uint32_t alpha = c.alphaInRuns && (i % 2) ? 0x7F000000u : 0xFF000000u;
                image.pixels.push_back(alpha | rgb);
            }
        std::map<std::uint32_t, int> firstSeen;
        std::vector<int> expected;
        // emplace leaves a known colour as it is and returns its entry. A new one gets the number
        // of colours seen before it, so the third distinct colour has index 2.
        for (std::uint32_t p : image.pixels)
            expected.push_back(firstSeen.emplace(p & 0xFFFFFFu, int(firstSeen.size())).first->second);

        WzImagePalette palette;
        const bool exact = palette.buildExact(image.pixels.data(), image.pixels.size());
        // The 257-colour image has 1,261 pixels in 421 runs, enough for every colour to appear, so
        // the exact palette has to be refused.
        ASSERT_EQ(exact, c.colours <= 256) << c.name;
        std::string path = scratch.file("runs" + std::to_string(n++) + ".png");
        ASSERT_FALSE(saveImageFile(path, WzImageFormat::kPng, image.view(), WzImageSaveOptions())) << c.name;
        EXPECT_EQ(decode(path).pixels, rgbOf(image)) << c.name;
        // Without an exact palette there are no indices to compare; the PNG check above still
        // covers the image.
        if (!exact) continue;
        ASSERT_EQ(palette.size(), firstSeen.size()) << c.name;
        for (const auto& [rgb, index] : firstSeen) EXPECT_EQ(palette.colours()[std::size_t(index)], rgb) << c.name;
        std::vector<int> mapped;
        // One byte more than the row needs. It keeps the value 0xAB unless mapRow, which may work
        // in blocks, writes past the width.
        std::vector<std::uint8_t> row(std::size_t(c.width) + 1, 0xAB);
        for (int y = 0; y < c.height; ++y)
        {
            palette.mapRow(image.pixels.data() + std::size_t(y) * c.width, std::size_t(c.width), row.data());
            mapped.insert(mapped.end(), row.begin(), row.begin() + c.width);
            ASSERT_EQ(row[std::size_t(c.width)], 0xAB) << c.name << ": written past the row";
        }
        EXPECT_EQ(mapped, expected) << c.name;
    }
}

// --- writing and its failures -----------------------------------------------------

TEST(ImageFileSinkTest, AShortWriteOnAFullDeviceIsAFailure)
{
    // This Linux device opens normally but answers writes with ENOSPC, so a full disk can be
    // tested without filling one.
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (fd < 0) GTEST_SKIP() << "/dev/full cannot be opened here";
    WzImageFileSink sink;
    ASSERT_TRUE(sink.adopt(fd));
    const TestImage image = drawingLikeImage(400, 300);
    // With buffered output the error may first show in the encoder or not before the last bytes
    // are flushed, so a failure of either step is accepted. commit() is not called once encoding
    // has failed.
    EXPECT_FALSE(encodeBmp(image.view(), WzImageSaveOptions(), sink) && sink.commit());
    EXPECT_EQ(sink.error().kind, WzImageFileError::kSystem);
    EXPECT_EQ(sink.error().systemError, ENOSPC);
    EXPECT_NE(sink.error().text.find("no space"), std::string::npos) << sink.error().text;
}

// A file system of 64 KiB of its own (root only; skipped elsewhere).
class SmallFileSystem
{
public:
    // A refused mount is not an error here: mounted() then answers false and the tests skip, as
    // they would otherwise write to the ordinary disk.
    explicit SmallFileSystem(const fs::path& where, const char* options = "size=64k") : m_path(where / "small")
    {
        fs::create_directories(m_path);
        m_mounted = ::mount("tmpfs", m_path.c_str(), "tmpfs", 0, options) == 0;
    }
    ~SmallFileSystem()
    {
        // A lazy unmount detaches the folder even if something in it is still open, so the scratch
        // folder around it can be removed.
        if (m_mounted) ::umount2(m_path.c_str(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    std::string file(const std::string& name) const { return (m_path / name).string(); }
    std::set<std::string> names() const
    {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(m_path)) out.insert(e.path().filename().string());
        return out;
    }

private:
    fs::path m_path;
    bool m_mounted = false;
};

TEST(ImageFileSinkTest, AFullDiskFailsEveryFormatAndKeepsTheOldImage)
{
    ImageScratch scratch;
    // Declared after the scratch folder and therefore destroyed before it: the file system is
    // unmounted by the time its mount point is deleted.
    SmallFileSystem small(scratch.path());
    if (!small.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here (needs root): full-disk case not run";
    const TestImage tiny = drawingLikeImage(8, 8);
    const TestImage large = manyColourImage(400, 300, 5000, 4);  // every format is > 64 KiB
    const FormatCase all[] = {{WzImageFormat::kBmp, ".bmp"}, {WzImageFormat::kJpeg, ".jpg"},
                              {WzImageFormat::kGif, ".gif"}, {WzImageFormat::kPng, ".png"},
                              {WzImageFormat::kTiff, ".tif"}};
    for (const FormatCase& fc : all)
    {
        const std::string path = small.file(std::string("image") + fc.extension);
        // The small image fits and becomes the old file, whose bytes the failing save must not
        // touch.
        ASSERT_FALSE(saveImageFile(path, fc.format, tiny.view(), WzImageSaveOptions())) << fc.extension;
        const std::string good = bytesOf(path);
        const WzImageFileError error = saveImageFile(path, fc.format, large.view(), WzImageSaveOptions());
        EXPECT_EQ(error.kind, WzImageFileError::kSystem) << fc.extension;
        // The cause has to arrive as the system's own error code, not just as a general failure of
        // the encoder.
        EXPECT_EQ(error.systemError, ENOSPC) << fc.extension << ": " << error.text;
        EXPECT_EQ(bytesOf(path), good) << fc.extension << ": the old image must survive";
        EXPECT_EQ(small.names(), (std::set<std::string>{std::string("image") + fc.extension}))
            << "no temporary file may stay behind";
        // Frees the space again, so that the next format starts with the same empty file system.
        fs::remove(path);
    }
    // Nothing at all is left by a save that fails where no file was before.
    EXPECT_TRUE(saveImageFile(small.file("new.bmp"), WzImageFormat::kBmp, large.view(), WzImageSaveOptions()));
    EXPECT_TRUE(small.names().empty());
}

// umask() can be read only by setting it, so the value is taken from /proc, where it is written in
// octal. If the line is not there, the common 022 is assumed.
unsigned currentUmask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0) return unsigned(std::stoul(line.substr(6), nullptr, 8));
    return 022;
}

TEST(ImageFileSinkTest, NewFilesGetTheUsualModeAndReplacedFilesKeepTheirs)
{
    ImageScratch scratch;
    const TestImage image = drawingLikeImage();
    for (const FormatCase& fc : kLossless)
    {
        const std::string path = scratch.file(std::string("m") + fc.extension);
        ASSERT_FALSE(saveImageFile(path, fc.format, image.view(), WzImageSaveOptions()));
        struct stat info{};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        // With a umask of 022 a new file gets 0644. A temporary file's private 0600 must not show
        // through.
        EXPECT_EQ(info.st_mode & 0777, 0666 & ~currentUmask()) << fc.extension;
        // A mode other than the usual one, so the second save shows whether the old file's mode
        // was carried over or a new one made.
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
        ASSERT_FALSE(saveImageFile(path, fc.format, image.view(), WzImageSaveOptions()));
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0640u) << fc.extension;
    }
}

TEST(ImageFileSinkTest, ALinkedOutputReplacesTheFileBehindTheLink)
{
    ImageScratch scratch;
    const std::string real = scratch.file("real.png"), link = scratch.file("link.png");
    const TestImage image = drawingLikeImage();
    // The content is BMP although the name ends in .png: the format argument decides, not the
    // extension. The PNG pixels found below therefore come from the second save.
    ASSERT_FALSE(saveImageFile(real, WzImageFormat::kBmp, drawingLikeImage(3, 3).view(), WzImageSaveOptions()));
    // A relative link is resolved from its own folder, not from the working directory of the
    // process.
    fs::create_symlink("real.png", link);
    ASSERT_FALSE(saveImageFile(link, WzImageFormat::kPng, image.view(), WzImageSaveOptions()));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(decode(real).pixels, rgbOf(image));
    // Neither a second file beside the link nor a temporary one may have appeared.
    EXPECT_EQ(scratch.names(), (std::set<std::string>{"link.png", "real.png"}));
}

TEST(ImageFileSinkTest, OutputsThatCannotTakeAnImageAreRefusedByKind)
{
    ImageScratch scratch;
    fs::create_directories(scratch.path() / "folder.png");
    // The link leads to a device. Replacing what is behind it would put an ordinary file in the
    // place of /dev/null, so the kind has to be checked after following the link.
    fs::create_symlink("/dev/null", scratch.path() / "device.png");
    std::ofstream(scratch.file("plain")) << "x";
    struct Case
    {
        // The path through "plain" has a file where a folder should be and counts as a missing
        // folder. The path ending in a slash names no file, which is reported ahead of its folder
        // not existing.
        std::string path;
        WzImageFileError::Kind kind;
        const char* reason;  // part of the text
    } const cases[] = {
        {scratch.file("folder.png"), WzImageFileError::kNotAFile, "is a folder"},
        {scratch.file("device.png"), WzImageFileError::kNotAFile, "not a regular file"},
        {scratch.file("missing/a.png"), WzImageFileError::kFolderMissing, "does not exist"},
        {scratch.file("plain/a.png"), WzImageFileError::kFolderMissing, "does not exist"},
        {scratch.file("dir/"), WzImageFileError::kNotAFile, "names no file"},
        {"", WzImageFileError::kNotAFile, "names no file"},
    };
    const TestImage image = drawingLikeImage();
    for (const Case& c : cases)
    {
        const WzImageFileError error = saveImageFile(c.path, WzImageFormat::kPng, image.view(), WzImageSaveOptions());
        EXPECT_EQ(error.kind, c.kind) << c.path << ": " << error.text;
        EXPECT_NE(error.text.find(c.reason), std::string::npos) << c.path << ": " << error.text;
    }
    EXPECT_TRUE(fs::is_directory(scratch.path() / "folder.png"));
    EXPECT_TRUE(fs::is_empty(scratch.path() / "folder.png"));
    // The refused saves created neither the missing folders nor a temporary file.
    EXPECT_EQ(scratch.names(), (std::set<std::string>{"device.png", "folder.png", "plain"}));
}

TEST(ImageFileSinkTest, AReadOnlyFileSystemIsReportedAndChangesNothing)
{
    ImageScratch scratch;
    SmallFileSystem small(scratch.path(), "size=64k");
    if (!small.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here (needs root): read-only case not run";
    const TestImage image = drawingLikeImage();
    const std::string path = small.file("a.png");
    ASSERT_FALSE(saveImageFile(path, WzImageFormat::kPng, image.view(), WzImageSaveOptions()));
    const std::string good = bytesOf(path);
    // The mount point itself, since the remount has to name it and not a file inside.
    const std::string folder = fs::path(path).parent_path().string();
    // The kernel refuses this remount while a file there is open for writing, so it also needs the
    // first save to have closed its file.
    ASSERT_EQ(::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << errno;
    const WzImageFileError error = saveImageFile(path, WzImageFormat::kPng, drawingLikeImage(5, 5).view(), WzImageSaveOptions());
    EXPECT_EQ(error.kind, WzImageFileError::kSystem);
    EXPECT_EQ(error.systemError, EROFS) << error.text;
    EXPECT_NE(error.text.find("read-only"), std::string::npos) << error.text;
    // Reading still works on the remounted file system, so the old image can be compared byte for
    // byte.
    EXPECT_EQ(bytesOf(path), good);
}
TEST(ImageFileSinkTest, AnImmutableTargetIsReportedAndKeptAsItWas)
{
    ImageScratch scratch;
    SmallFileSystem small(scratch.path());
    if (!small.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here (needs root): immutable-file case not run";
    const std::string path = small.file("locked.png");
    ASSERT_FALSE(saveImageFile(path, WzImageFormat::kPng, drawingLikeImage().view(), WzImageSaveOptions()));
    const std::string good = bytesOf(path);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    int flags = 0;
    // The present flags are read first and written back with the immutable bit added, so others
    // stay set. The comma runs the change before the second call, and a failure of either call
    // leaves locked false.
    const bool locked = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                        (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    ::close(fd);
    if (!locked) GTEST_SKIP() << "files cannot be made immutable here";
    const WzImageFileError error = saveImageFile(path, WzImageFormat::kPng, drawingLikeImage(5, 5).view(), WzImageSaveOptions());
    EXPECT_EQ(error.kind, WzImageFileError::kSystem);
    // An immutable file gives EPERM, unlike the EACCES of a file whose mode forbids writing, and
    // the two have different texts.
    EXPECT_EQ(error.systemError, EPERM) << error.text;
    EXPECT_NE(error.text.find("immutable"), std::string::npos) << error.text;
    EXPECT_EQ(bytesOf(path), good);
    EXPECT_EQ(small.names(), (std::set<std::string>{"locked.png"}));
    // The unmount discards the locked file with the file system.
}
// A replaced file keeps its permissions, but never the set-user, set-group
// or sticky bits: an image is no program, and the new file may have another
// owner than the old one.
TEST(ImageFileSinkTest, AReplacedFileKeepsItsPermissionsWithoutSpecialBits)
{
    ImageScratch scratch;
    const TestImage image = drawingLikeImage();
    const struct
    {
        // Octal modes before and after the second save: 04755 loses set-user, 02640 set-group,
        // 06777 both, 01600 the sticky bit. The nine permission bits stay.
        mode_t before, after;
    } cases[] = {{04755, 0755}, {02640, 0640}, {06777, 0777}, {01600, 0600}};
    for (const auto& c : cases)
    {
        const std::string path = scratch.file("special.bmp");
        ASSERT_FALSE(saveImageFile(path, WzImageFormat::kBmp, image.view(), WzImageSaveOptions()));
        ASSERT_EQ(::chmod(path.c_str(), c.before), 0);
        ASSERT_FALSE(saveImageFile(path, WzImageFormat::kBmp, image.view(), WzImageSaveOptions()));
        struct stat info{};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        // The mask 07777 takes in the three special bits, which the 0777 of the other mode checks
        // would hide.
        EXPECT_EQ(info.st_mode & 07777, c.after) << std::oct << c.before;
        fs::remove(path);
    }
}

// A file its user may not write (mode 0444) is not replaced, although the
// folder would let a new file be renamed over it. Run as an ordinary user
// (root is dropped to "nobody" in a child process).
TEST(ImageFileSinkTest, AWriteProtectedTargetIsRefusedAndKept)
{
    ImageScratch scratch;
    const uid_t nobody = 65534;
    // The child has to create files here after giving up root, so the folder must belong to that
    // user.
    if (::geteuid() == 0 && ::chown(scratch.path().c_str(), nobody, nobody) != 0)
        GTEST_SKIP() << "the scratch folder cannot be given to an ordinary user";
    const std::string path = scratch.file("protected.png");
    // The privileges are dropped in a child because the test process could not get them back. Root
    // has to be given up, since file modes do not stop it from writing.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // In the child the group is changed before the user: after setuid the process would no longer
    // have the right to change it. _exit skips the destructors, so the scratch folder stays for
    // the parent to remove.
    if (child == 0)
    {
        // Exit codes: 0 refused as expected, 10 and up a failure.
        if (::geteuid() == 0 && (::setgid(nobody) != 0 || ::setuid(nobody) != 0)) ::_exit(10);
        const TestImage first = drawingLikeImage(), second = drawingLikeImage(5, 5);
        // A failed check in the child would not reach the parent's test result, so each step has
        // its own exit code.
        if (saveImageFile(path, WzImageFormat::kPng, first.view(), WzImageSaveOptions())) ::_exit(11);
        const std::string good = bytesOf(path);
        if (::chmod(path.c_str(), 0444) != 0) ::_exit(12);
        const WzImageFileError error = saveImageFile(path, WzImageFormat::kPng, second.view(), WzImageSaveOptions());
        if (error.kind != WzImageFileError::kSystem || error.systemError != EACCES) ::_exit(13);
        if (error.text.find("permission is denied") == std::string::npos) ::_exit(14);
        if (bytesOf(path) != good) ::_exit(15);
        struct stat info{};
        if (::stat(path.c_str(), &info) != 0 || (info.st_mode & 0777) != 0444) ::_exit(16);
        // Exactly one entry, the protected file, may be in the folder.
        if (std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()) != 1) ::_exit(17);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Checked first because the exit code means something only if the child was not ended by a
    // signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10 no ordinary user, 11 first save, 12 chmod, 13 wrong error, "
                                         "14 wrong text, 15 target changed, 16 mode changed, 17 files left";
}
// While an image is written nothing new bears a name in the folder, so a
// process killed mid-write leaves neither a partial image nor a temporary
// file; the old image stays as it was.
TEST(ImageFileSinkTest, AProcessKilledWhileWritingLeavesNothingBehind)
{
    ImageScratch scratch;
    const std::string path = scratch.file("kept.bmp");
    const TestImage image = drawingLikeImage(300, 200);
    ASSERT_FALSE(saveImageFile(path, WzImageFormat::kBmp, drawingLikeImage(4, 4).view(), WzImageSaveOptions()));
    const std::string good = bytesOf(path);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        WzImageFileSink sink;
        // The sink is opened and filled but not committed, which is the state the kill has to
        // interrupt. SIGKILL cannot be caught, so no destructor or handler can remove anything
        // afterwards.
        if (!sink.open(path) || !encodeBmp(image.view(), WzImageSaveOptions(), sink)) ::_exit(1);
        // Half the file on the disk, half in the buffer: then the process dies.
        ::raise(SIGKILL);
        ::_exit(2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child that ended through _exit never reached the kill, and the checks below would prove
    // nothing.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped early: " << WEXITSTATUS(status);
    EXPECT_EQ(scratch.names(), (std::set<std::string>{"kept.bmp"}));
    EXPECT_EQ(bytesOf(path), good);
    // And in this process: open and written to, the file has no name yet.
    WzImageFileSink sink;
    ASSERT_TRUE(sink.open(scratch.file("new.bmp")));
    ASSERT_TRUE(encodeBmp(image.view(), WzImageSaveOptions(), sink));
    // The encoder has finished, yet the folder still shows nothing new: it is commit() that gives
    // the file its name.
    EXPECT_EQ(scratch.names(), (std::set<std::string>{"kept.bmp"}));
    ASSERT_TRUE(sink.commit()) << sink.error().text;
    EXPECT_EQ(scratch.names(), (std::set<std::string>{"kept.bmp", "new.bmp"}));
    EXPECT_EQ(decode(scratch.file("new.bmp")).pixels, rgbOf(image));
}

// The mode of a new file is 0666 less whatever umask the process has.
TEST(ImageFileSinkTest, NewFilesFollowTheUmask)
{
    ImageScratch scratch;
    const TestImage image = drawingLikeImage();
    for (const mode_t mask : {mode_t(077), mode_t(0), mode_t(027)})
    {
        // The mask belongs to the whole process, so the old one is kept and put back around every
        // check as well as at the end.
        const mode_t saved = ::umask(mask);
        for (const FormatCase& fc : kLossless)
        {
            const std::string path = scratch.file("u" + std::to_string(mask) + fc.extension);
            const WzImageFileError error = saveImageFile(path, fc.format, image.view(), WzImageSaveOptions());
            struct stat info{};
            // The result is only stored here. A failed ASSERT leaves the function at once, so the
            // old mask has to be back before the first one runs.
            const int statResult = ::stat(path.c_str(), &info);
            ::umask(saved);
            ASSERT_FALSE(error) << error.text;
            ASSERT_EQ(statResult, 0);
            // The three masks 077, 0 and 027 give 0600, 0666 and 0640; no special bit may be set
            // either.
            EXPECT_EQ(info.st_mode & 07777, 0666 & ~mask) << std::oct << mask << " " << fc.extension;
            ::umask(mask);
        }
        ::umask(saved);
    }
}
// A link that leads nowhere yet names the file to create: the link stays,
// through chains and relative links in other folders; a link into a missing
// folder or a loop is refused and left as it was.
TEST(ImageFileSinkTest, DanglingLinksAndChainsNameTheFileBehindThem)
{
    ImageScratch scratch;
    fs::create_directories(scratch.path() / "sub");
    fs::create_symlink("new.png", scratch.path() / "dangling.png");
    // Resolved from "sub", this leads back to the scratch folder. Resolved from the folder of
    // "chain.png", where the chain begins, it would lead outside, so each step needs the folder of
    // its own link.
    fs::create_symlink("../chained.png", scratch.path() / "sub" / "hop");
    fs::create_symlink("sub/hop", scratch.path() / "chain.png");
    fs::create_symlink(scratch.file("absolute.png"), scratch.path() / "sub" / "abs");
    fs::create_symlink("missing/x.png", scratch.path() / "nowhere.png");
    fs::create_symlink("loop2.png", scratch.path() / "loop1.png");
    fs::create_symlink("loop1.png", scratch.path() / "loop2.png");
    struct Case
    {
        // Both are relative to the scratch folder.
        std::string link, file;  // file empty: refused
        WzImageFileError::Kind kind;
    } const cases[] = {
        {"dangling.png", "new.png", WzImageFileError::kNone},
        {"chain.png", "chained.png", WzImageFileError::kNone},
        {"sub/abs", "absolute.png", WzImageFileError::kNone},
        {"nowhere.png", "", WzImageFileError::kFolderMissing},
        {"loop1.png", "", WzImageFileError::kSystem},
    };
    const TestImage image = drawingLikeImage();
    for (const Case& c : cases)
    {
        const WzImageFileError error =
            saveImageFile(scratch.file(c.link), WzImageFormat::kPng, image.view(), WzImageSaveOptions());
        EXPECT_EQ(error.kind, c.kind) << c.link << ": " << error.text;
        EXPECT_TRUE(fs::is_symlink(scratch.path() / c.link)) << c.link << " must stay a link";
        if (!c.file.empty())
        {
            // The image is read through the real name, which shows that the save created the file
            // the link pointed to.
            EXPECT_EQ(decode(scratch.file(c.file)).pixels, rgbOf(image)) << c.link;
        }
    }
    // Three new files have joined the links, one for each accepted case. The refused ones created
    // neither the folder "missing" nor a file in place of a link.
    EXPECT_EQ(scratch.names(), (std::set<std::string>{"absolute.png", "chain.png", "chained.png", "dangling.png",
                                                      "loop1.png", "loop2.png", "new.png", "nowhere.png", "sub"}));
}
// The image reaches the disk before its name does, and its name after:
// the file is synchronised while the target still holds the old image,
// the folder once the rename is made. A failure of either is a failed save.
TEST(ImageFileSinkTest, TheImageIsStoredBeforeItsNameAndEitherFailureFailsTheSave)
{
    struct Case
    {
        const char* name;
        int fileError, folderError;
        int expected;          // errno of the failed save, 0 for success
        // The last rows of the table show that this is not the same as success: when the folder's
        // sync fails the rename is already made, so the save reports EIO while the new image stays
        // in place.
        bool targetReplaced;   // whether the target then holds the new image
        // One sync means the save ended before the rename; two mean the folder was reached.
        std::size_t syncs;
    };
    const Case cases[] = {
        {"both stored", 0, 0, 0, true, 2},
        {"file not stored", EIO, 0, EIO, false, 1},
        {"disk full at the sync", ENOSPC, 0, ENOSPC, false, 1},
        {"folder not stored", 0, EIO, EIO, true, 2},
        // Neither can be synchronised where the system says it cannot.
        {"not synchronisable", EINVAL, EINVAL, 0, true, 2},
    };
    const TestImage image = drawingLikeImage();
    image_sync_probe::SyncProbe& probe = image_sync_probe::g_syncProbe;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        ImageScratch scratch;
        const std::string target = scratch.file("stored.bmp");
        // Not an image, but a short content that is easy to recognise in the recorded entries. The
        // temporary stream closes here, so the bytes are in the file before the save begins.
        std::ofstream(target, std::ios::binary) << "old";
        // Assigning the whole probe also empties the entries of the case before. It is armed last,
        // so the setup above is not recorded.
        probe = image_sync_probe::SyncProbe{true, k.fileError, k.folderError, target, {}};
        const WzImageFileError error = saveImageFile(target, WzImageFormat::kBmp, image.view(), WzImageSaveOptions());
        probe.armed = false;
        EXPECT_EQ(error.systemError, k.expected) << error.text;
        EXPECT_EQ(error.kind, k.expected ? WzImageFileError::kSystem : WzImageFileError::kNone);
        ASSERT_EQ(probe.seen.size(), k.syncs);
        // The file was synchronised while its name still led to the old content, so a crash at
        // that point would lose nothing.
        EXPECT_EQ(probe.seen[0], "file:old");
        const std::string now = bytesOf(target);
        if (k.syncs > 1)
        {
            // The folder's sync already finds the final content under the name, which proves that
            // the rename came before it.
            EXPECT_EQ(probe.seen[1], "folder:" + now);
        }
        EXPECT_EQ(now != "old", k.targetReplaced);
        if (k.targetReplaced)
        {
            EXPECT_EQ(decode(target).pixels, rgbOf(image));
        }
        EXPECT_EQ(scratch.names(), (std::set<std::string>{"stored.bmp"})) << "no temporary file may stay behind";
    }
    // Clears the target and the entries, so nothing of this test is left in the global for those
    // that run after it.
    probe = image_sync_probe::SyncProbe{};
}
} // namespace
