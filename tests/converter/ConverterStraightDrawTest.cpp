// A conversion that draws straight through (no graphics cache) makes the
// same image as one that records every entity in the node cache and plays
// the recordings back, layout by layout.

#include <fstream>
#include <iterator>
#include <string>

#include "converter/CConverter.h"
#include "tests/converter/ConverterFixture.h"

using namespace convtest;

namespace
{
std::string straightDrawBytes(const std::string& path)
{
    return wztest::readTestFileString(path);
}

TEST(ConverterStraightDrawTest, DrawingStraightThroughGivesTheImageOfTheNodeCache)
{
    struct Case
    {
        const char* drawing;
        const char16_t* view;  // empty: the drawing's current layout
    };
    const Case cases[] = {
        {"drawings/sample_2000.dwg", u""},
        {"drawings/example_2000.dwg", u""},
        {"drawings/example_2000.dwg", u"Layout1"},
        {"drawings/example_2018.dxf", u""},
        {"drawings/2018/TS1.dxf", u""},
        {"drawings/2004/HatchG.dwg", u""},
        {"drawings/r11/entities-2d.dwg", u""},
    };
    ScratchFolder scratch;
    IConverterPtr c = createConverter();
    // The mode switch sits on the implementation's context, so the test casts down from the
    // interface; this holds only while createConverter makes a CConverter.
    CConverter& converter = static_cast<CConverter&>(*c);
    ASSERT_EQ(c->put_ImageFormat(0), ConvResult::kOk);
    ASSERT_EQ(c->put_Width(640), ConvResult::kOk);
    ASSERT_EQ(c->put_Height(480), ConvResult::kOk);
    // Runs on across cases, so no image overwrites another: the first case writes image0 and
    // image1, the second image2 and image3.
    int n = 0;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(std::string(k.drawing) + " " + u8(k.view));
        std::string images[2];
        // Pass 0 draws straight through and pass 1 goes through the node cache; the index also
        // picks the slot in images.
        for (int cached = 0; cached < 2; ++cached)
        {
            converter.context().setDrawStraightThrough(cached == 0);
            ASSERT_EQ(c->put_InputFile(u16(testdata(k.drawing))), ConvResult::kOk) << u8(prompt(*c));
            // Convert takes the view by pointer, so it needs a named object that outlives the
            // call; an empty name passes null instead.
            const ConvView view = std::u16string(k.view);
            const std::string out = scratch.file("image" + std::to_string(n++));
            ASSERT_EQ(c->Convert(u16(out), std::u16string(k.view).empty() ? nullptr : &view), ConvResult::kOk)
                << u8(prompt(*c));
            images[cached] = straightDrawBytes(out + ".bmp");
        }
        // More than 307200 bytes, over one per pixel, so two empty or cut-off files can't pass as
        // equal.
        EXPECT_GT(images[0].size(), 640u * 480u);
        // Compared inside EXPECT_TRUE so that a mismatch doesn't print both binary files into the
        // log.
        EXPECT_TRUE(images[0] == images[1]);
    }
    converter.context().setDrawStraightThrough(true);
}
} // namespace
