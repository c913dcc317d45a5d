// The drawing read for the list of views serves the next conversion while
// the file is unchanged (path, size, modification time); any change, a new
// input or a conversion (which changes the drawing it draws) makes the next
// conversion read the file again.

#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>

#include "converter/CConverter.h"
#include "database/registry/WzDbDatabaseCollection.h"
#include "tests/converter/ConverterFixture.h"

using namespace convtest;

namespace
{
// A line from (3, 7) to (13, 2) in the colour given (one digit, so that
// every variant has the same size).
std::string keptLineDxf(int colour)
{
    return "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  0\nENDSEC\n"
           "  0\nSECTION\n  2\nENTITIES\n"
           "  0\nLINE\n100\nAcDbEntity\n  8\n0\n 62\n" +
           std::to_string(colour) +
           "\n100\nAcDbLine\n 10\n3.0\n 20\n7.0\n 30\n0.0\n 11\n13.0\n 21\n2.0\n 31\n0.0\n"
           "  0\nENDSEC\n  0\nEOF\n";
}

// The colour (RGB) of the middle of the line.
std::uint32_t keptLineColour(const std::string& png)
{
    const DecodedImage image = decodeImage(png);
    if (!image.ok()) return 0xDEADu;
    // The line's midpoint sits in the image's centre; the first lit pixel
    // of the centre column.
    for (int y = 290; y <= 310; ++y)
        if ((image.at(400, y) & 0xFFFFFFu) != 0) return image.at(400, y) & 0xFFFFFFu;
    return 0;
}

class KeptDrawingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        write(1);
        ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
        ASSERT_EQ(c->put_InputFile(u16(input)), ConvResult::kOk) << u8(prompt(*c));
        loadedTime = std::filesystem::last_write_time(input);
    }
    void write(int colour) { std::ofstream(input, std::ios::binary | std::ios::trunc) << keptLineDxf(colour); }
    std::uint32_t convert()
    {
        const std::string out = scratch.file("image" + std::to_string(n++));
        EXPECT_EQ(c->Convert(u16(out), nullptr), ConvResult::kOk) << u8(prompt(*c));
        return keptLineColour(out + ".png");
    }

    ScratchFolder scratch;
    const std::string input = scratch.file("line.dxf");
    IConverterPtr c = createConverter();
    std::filesystem::file_time_type loadedTime;
    int n = 0;
};

constexpr std::uint32_t kKeptRed = 0xFF0000u;
constexpr std::uint32_t kKeptBlue = 0x0000FFu;

TEST_F(KeptDrawingTest, AnUnchangedFileIsNotReadAgainForTheConversion)
{
    // Rewritten with the same size and given back its time: the file looks
    // as it was, so what was read for the list is drawn.
    write(5);
    std::filesystem::last_write_time(input, loadedTime);
    EXPECT_EQ(convert(), kKeptRed);
    // The conversion used that drawing up: the next one reads the file.
    EXPECT_EQ(convert(), kKeptBlue);
}

TEST_F(KeptDrawingTest, AChangedFileIsReadAgain)
{
    struct Case
    {
        const char* name;
        int colour;
        bool sameSize;
        bool sameTime;
    };
    const Case cases[] = {
        {"a later time, the same size", 5, true, false},
        {"the same time, another size", 15, false, true},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        ASSERT_EQ(c->put_InputFile(u16(input)), ConvResult::kOk);
        loadedTime = std::filesystem::last_write_time(input);
        write(k.colour);
        if (k.sameTime)
            std::filesystem::last_write_time(input, loadedTime);
        else
            std::filesystem::last_write_time(input, loadedTime + std::chrono::seconds(2));
        ASSERT_EQ(std::filesystem::file_size(input) == keptLineDxf(1).size(), k.sameSize);
        const std::uint32_t colour = convert();
        EXPECT_NE(colour, kKeptRed);
        EXPECT_NE(colour, 0u);
        write(1);
    }
}

TEST_F(KeptDrawingTest, ANewInputOrAFailedLoadDropsTheKeptDrawing)
{
    const std::string other = scratch.file("other.dxf");
    std::ofstream(other, std::ios::binary) << keptLineDxf(5);
    ASSERT_EQ(c->put_InputFile(u16(other)), ConvResult::kOk);
    EXPECT_EQ(convert(), kKeptBlue);
    // A missing file fails the load; the earlier drawing is not converted.
    ASSERT_EQ(c->put_InputFile(u16(input)), ConvResult::kOk);
    EXPECT_NE(c->put_InputFile(u16(scratch.file("missing.dxf"))), ConvResult::kOk);
    EXPECT_NE(c->Convert(u16(scratch.file("none")), nullptr), ConvResult::kOk);
    EXPECT_FALSE(std::filesystem::exists(scratch.file("none.png")));
}

TEST_F(KeptDrawingTest, ASecondConverterOnTheSameFileDrawsTheSame)
{
    IConverterPtr fresh = createConverter();
    ASSERT_EQ(fresh->put_ImageFormat(3), ConvResult::kOk);
    ASSERT_EQ(fresh->put_InputFile(u16(input)), ConvResult::kOk);
    ASSERT_EQ(fresh->Convert(u16(scratch.file("fresh")), nullptr), ConvResult::kOk);
    ASSERT_EQ(c->Convert(u16(scratch.file("kept")), nullptr), ConvResult::kOk);
    std::ifstream a(scratch.file("fresh.png"), std::ios::binary), b(scratch.file("kept.png"), std::ios::binary);
    const std::string bytesA((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
    const std::string bytesB((std::istreambuf_iterator<char>(b)), std::istreambuf_iterator<char>());
    EXPECT_GT(bytesA.size(), 100u);
    EXPECT_EQ(bytesA, bytesB);
}
// The views' size is measured when first asked for, from the drawing as
// read: asked before the conversion, after it (which changed the drawing it
// drew) or from a second converter, it is the same; once the file changed
// after the conversion, it is refused with the reason.
TEST_F(KeptDrawingTest, TheViewSizeIsTheSameWhenAskedBeforeOrAfterAConversion)
{
    std::int32_t count = 0;
    ASSERT_EQ(c->get_ViewCount(&count), ConvResult::kOk);
    ASSERT_GE(count, 1);
    const auto sizeOf = [](IConverter& converter, std::int32_t index, double& width, double& height) {
        const ConvView view = index;
        const ConvResult a = converter.get_ViewWidth(&view, &width);
        const ConvResult b = converter.get_ViewHeight(&view, &height);
        return a == ConvResult::kOk && b == ConvResult::kOk;
    };
    IConverterPtr before = createConverter();
    ASSERT_EQ(before->put_InputFile(u16(input)), ConvResult::kOk);
    double w0 = 0, h0 = 0;
    ASSERT_TRUE(sizeOf(*before, 1, w0, h0));
    // The line's box: 10 by 5 drawing units.
    EXPECT_NEAR(w0, 10.0, 1e-9);
    EXPECT_NEAR(h0, 5.0, 1e-9);
    convert();
    convert();
    for (std::int32_t i = 1; i <= count; ++i)
    {
        double w = 0, h = 0;
        ASSERT_TRUE(sizeOf(*c, i, w, h)) << i;
        EXPECT_EQ(w, w0) << i;
        EXPECT_EQ(h, h0) << i;
    }
    // The read that measured serves the next conversion as well.
    EXPECT_EQ(convert(), kKeptRed);

    ASSERT_EQ(c->put_InputFile(u16(input)), ConvResult::kOk);
    convert();
    write(5);
    std::filesystem::last_write_time(input, loadedTime + std::chrono::seconds(2));
    double w = -1, h = -1;
    EXPECT_FALSE(sizeOf(*c, 1, w, h));
    EXPECT_EQ(w, -1);
    std::u16string reason;
    ASSERT_EQ(c->get_Reason(&reason), ConvResult::kOk);
    EXPECT_NE(u8(reason).find("changed"), std::string::npos) << u8(reason);
    // Loaded again, the new file answers.
    ASSERT_EQ(c->put_InputFile(u16(input)), ConvResult::kOk);
    EXPECT_TRUE(sizeOf(*c, 1, w, h));
    EXPECT_NEAR(w, 10.0, 1e-9);
}
// A password given after the load is for the next read: the views listed
// keep the size of the drawing as loaded, even once a conversion (which
// reads with the new password) used that drawing up.
TEST_F(KeptDrawingTest, APasswordGivenAfterTheLoadKeepsTheViewSize)
{
    ASSERT_EQ(c->put_Password(u"later"), ConvResult::kOk);
    convert();
    const ConvView view = 1;
    double w = -1, h = -1;
    EXPECT_EQ(c->get_ViewWidth(&view, &w), ConvResult::kOk) << u8(prompt(*c));
    EXPECT_EQ(c->get_ViewHeight(&view, &h), ConvResult::kOk);
    EXPECT_NEAR(w, 10.0, 1e-9);
    EXPECT_NEAR(h, 5.0, 1e-9);
    // The read that measured was made with the load's password: the next
    // conversion reads again, with the new one, and still draws the file.
    EXPECT_EQ(convert(), kKeptRed);
}
// Once a conversion used the drawing up, a file deleted or turned into a
// pipe gives no size and no image, at once and with a reason.
TEST_F(KeptDrawingTest, AFileGoneAfterAConversionGivesNoSizeAndNoImage)
{
    const char* const cases[] = {"deleted", "a pipe"};
    for (const char* name : cases)
    {
        SCOPED_TRACE(name);
        write(1);
        ASSERT_EQ(c->put_InputFile(u16(input)), ConvResult::kOk);
        convert();
        std::filesystem::remove(input);
        const std::string kind(name);
        if (kind == "a pipe")
        {
            ASSERT_EQ(::mkfifo(input.c_str(), 0600), 0);
        }
        const ConvView view = 1;
        double w = -1;
        EXPECT_EQ(c->get_ViewWidth(&view, &w), ConvResult::kFalse);
        EXPECT_EQ(w, -1);
        std::u16string reason;
        ASSERT_EQ(c->get_Reason(&reason), ConvResult::kOk);
        EXPECT_FALSE(reason.empty());
        EXPECT_NE(c->Convert(u16(scratch.file("gone")), nullptr), ConvResult::kOk);
        std::filesystem::remove(input);
    }
}
// A converter that keeps the drawings it converted (as the client does,
// which exits right after) holds the last one only until a new input, its
// next read or its own end: never two drawings at once, and every
// conversion still draws the file as it is.
TEST_F(KeptDrawingTest, AConvertedDrawingIsHeldOnlyUntilTheNextReadOrTheEnd)
{
    // A collection of its own hears of the databases made after it.
    const WzRxObjectPtr pObject = WzDbDatabaseCollection::pseudoConstructor();
    const WzDbDatabaseCollectionPtr pLive(dynamic_cast<WzDbDatabaseCollection*>(pObject.get()));
    ASSERT_TRUE(pLive);
    const std::uint32_t none = pLive->count();
    const auto converter = [&](bool keep) {
        IConverterPtr k = createConverter();
        static_cast<CConverter&>(*k).keepConvertedDrawings(keep);
        EXPECT_EQ(k->put_ImageFormat(3), ConvResult::kOk);
        EXPECT_EQ(k->put_InputFile(u16(input)), ConvResult::kOk);
        return k;
    };
    // By default the conversion lets its drawing go.
    {
        IConverterPtr k = converter(false);
        EXPECT_EQ(pLive->count(), none + 1);
        ASSERT_EQ(k->Convert(u16(scratch.file("released")), nullptr), ConvResult::kOk);
        EXPECT_EQ(pLive->count(), none);
    }
    IConverterPtr k = converter(true);
    ASSERT_EQ(k->Convert(u16(scratch.file("kept1")), nullptr), ConvResult::kOk);
    EXPECT_EQ(keptLineColour(scratch.file("kept1.png")), kKeptRed);
    EXPECT_EQ(pLive->count(), none + 1);
    // The next conversion reads the file again and draws what it holds now.
    write(5);
    std::filesystem::last_write_time(input, loadedTime + std::chrono::seconds(2));
    ASSERT_EQ(k->Convert(u16(scratch.file("kept2")), nullptr), ConvResult::kOk);
    EXPECT_EQ(keptLineColour(scratch.file("kept2.png")), kKeptBlue);
    EXPECT_EQ(pLive->count(), none + 1);
    // A new input lets the converted drawing go, even one that fails to load.
    EXPECT_NE(k->put_InputFile(u16(scratch.file("missing.dxf"))), ConvResult::kOk);
    EXPECT_EQ(pLive->count(), none);
    ASSERT_EQ(k->put_InputFile(u16(input)), ConvResult::kOk);
    ASSERT_EQ(k->Convert(u16(scratch.file("kept3")), nullptr), ConvResult::kOk);
    EXPECT_EQ(pLive->count(), none + 1);
    // So does the converter's end.
    k = IConverterPtr();
    EXPECT_EQ(pLive->count(), none);
}
} // namespace
