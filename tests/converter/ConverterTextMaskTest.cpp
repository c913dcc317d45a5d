// A multiline text whose background mask takes the drawing's background
// colour masks in that colour, as a wipeout does: what lies under the text
// is hidden, the text itself stays readable. Before, the mask was painted in
// the background's contrast colour, a white patch hiding white text.

#include <cstdint>
#include <fstream>
#include <string>

#include "tests/converter/ConverterFixture.h"
#include "tests/support/WzTestSupport.h"

using namespace convtest;

namespace converter_text_mask_test
{
TEST(ConverterTextMaskTest, ATextMaskInTheDrawingsBackgroundHidesTheLineUnderTheText)
{
    ScratchFolder scratch;
    // A red line along y = 37.5 from x = 0 to 100 and, over it, a text of
    // height 5 from (20, 40) with the mask of the drawing background (90 3).
    const std::string drawing = wztest::dxfGroups(
        "0 SECTION|2 HEADER|9 $ACADVER|1 AC1018|0 ENDSEC|0 SECTION|2 ENTITIES|"
        "0 LINE|5 100|100 AcDbEntity|8 0|62 1|100 AcDbLine|10 0|20 37.5|30 0|11 100|21 37.5|31 0|"
        "0 MTEXT|5 101|100 AcDbEntity|8 0|62 7|100 AcDbMText|10 20|20 40|30 0|40 5|41 0|71 1|72 5|"
        "1 MASKED TEXT|90 3|63 256|45 1.5|441 0|0 ENDSEC|0 EOF");
    std::ofstream(scratch.file("mask.dxf"), std::ios::binary) << drawing;
    for (const int background : {0, 7})
    {
        SCOPED_TRACE(background);
        IConverterPtr c = createConverter();
        ASSERT_EQ(c->put_InputFile(u16(scratch.file("mask.dxf"))), ConvResult::kOk) << u8(prompt(*c));
        ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
        ASSERT_EQ(c->put_Background(background), ConvResult::kOk);
        const std::string out = scratch.file("mask" + std::to_string(background));
        ASSERT_EQ(c->Convert(u16(out), nullptr), ConvResult::kOk) << u8(prompt(*c));
        const DecodedImage image = decodeImage(out + ".png");
        ASSERT_TRUE(image.ok());
        const std::uint32_t red = 0xFFFF0000u;
        const std::uint32_t paper = background == 7 ? 0xFFFFFFFFu : 0xFF000000u;
        const std::uint32_t contrast = background == 7 ? 0xFF000000u : 0xFFFFFFFFu;
        int row = -1, most = 0;
        for (int y = 0; y < int(image.height); ++y)
        {
            int n = 0;
            for (int x = 0; x < int(image.width); ++x)
                n += image.at(x, y) == red;
            if (n > most) most = n, row = y;
        }
        ASSERT_GT(most, 100);
        // The widest run without red on the line's row is the mask.
        int gapFrom = 0, gapTo = -1, from = -1;
        for (int x = 0; x <= int(image.width); ++x)
        {
            const bool isRed = x < int(image.width) && image.at(x, row) == red;
            if (!isRed && from < 0) from = x;
            if (isRed && from >= 0)
            {
                if (x - from > gapTo - gapFrom + 1) gapFrom = from, gapTo = x - 1;
                from = -1;
            }
        }
        ASSERT_GT(gapTo - gapFrom, 100);
        int inPaper = 0, inContrast = 0;
        for (int x = gapFrom; x <= gapTo; ++x)
        {
            inPaper += image.at(x, row) == paper;
            inContrast += image.at(x, row) == contrast;
        }
        // Mostly the paper; the text's strokes cross the row here and there.
        EXPECT_GT(inPaper, (gapTo - gapFrom + 1) * 6 / 10);
        EXPECT_GT(inContrast, 0);
    }
}
} // namespace converter_text_mask_test
