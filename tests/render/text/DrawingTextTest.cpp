// The TEXT and SHAPE entities of the shared ASCII DXF drawings, read by a
// small test-side group reader (no text entity loads from files yet), drawn
// and measured in the built-in fonts (the drawings' txt.shx and similar are
// absent).

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gi/WzGiTextStyle.h"
#include "render/text/WzFontTable.h"
#include "render/text/WzGiDefaultContext.h"
#include "runtime/text/WzCharMapper.h"
#include "tests/render/RenderFixture.h"

namespace
{
struct DxfText
{
    std::string kind;
    std::string text;
    double height = 0.0;
};

std::vector<DxfText> dxfTexts(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    std::vector<DxfText> out;
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2)
    {
        const std::string code = lines[i].substr(lines[i].find_first_not_of(' '));
        if (code != "0" || (lines[i + 1] != "TEXT" && lines[i + 1] != "SHAPE")) continue;
        DxfText t;
        t.kind = lines[i + 1];
        for (std::size_t j = i + 2; j + 1 < lines.size(); j += 2)
        {
            const std::size_t first = lines[j].find_first_not_of(' ');
            const std::string c = first == std::string::npos ? "" : lines[j].substr(first);
            if (c == "0") break;
            if (c == "1") t.text = lines[j + 1];
            if (c == "2" && t.kind == "SHAPE") t.text = lines[j + 1];
            if (c == "40") t.height = std::stod(lines[j + 1]);
        }
        out.push_back(t);
    }
    return out;
}
}  // namespace

class DrawingTextTest : public RenderRuntimeTest
{
};

TEST_F(DrawingTextTest, TextOfTheSharedDrawingsDrawsAndMeasures)
{
    const std::string dir = std::string(WZ_TESTDATA) + "/drawings/";
    const char* files[] = {"example_r12.dxf",     "example_r13.dxf",     "example_r14.dxf",  "example_2000.dxf",
                           "example_2004.dxf",    "example_2007.dxf",    "example_2010.dxf", "example_2013.dxf",
                           "example_2018.dxf",    "sample_r14.dxf",      "sample_2000.dxf",  "sample_2004.dxf",
                           "sample_2007.dxf",     "sample_2010.dxf",     "sample_2013.dxf",  "sample_2018.dxf",
                           "2000/TS1.dxf",        "2018/TS1.dxf",        "r11/entities-2d.dxf",
                           "r11/entities-3d.dxf"};
    WzStaticRxObject<WzGiDefaultContext> ctx;
    int texts = 0;
    for (const char* file : files)
    {
        SCOPED_TRACE(file);
        for (const DxfText& t : dxfTexts(dir + file))
        {
            std::u16string wide;
            WzCharMapper::multiByteToWide(kCodePageAnsi1252, t.text.c_str(), int(t.text.size()), wide);
            WzGiTextStyle style;
            style.set(WzString(u"txt.shx"), WzString(), t.height > 0 ? t.height : 1.0, 1.0, 0.0, 1.0, false, false,
                      false, false, false);
            if (t.kind == "SHAPE") style.setShapeFile(true);
            WzGePoint3d lo, hi, end;
            ctx.textExtentsBox(style, wide.c_str(), -1, 0, lo, hi, &end);
            EXPECT_TRUE(std::isfinite(lo.x) && std::isfinite(hi.y) && std::isfinite(end.x));
            EXPECT_LE(lo.x, hi.x);
            RecordingSink sink;
            ctx.drawText(&sink, WzGePoint3d(0, 0, 0), WzGeVector3d(style.textSize(), 0, 0),
                         WzGeVector3d(0, style.textSize(), 0), wide.c_str(), -1, false, &style, nullptr);
            if (t.kind == "TEXT" && !wide.empty())
            {
                EXPECT_FALSE(sink.polylines.empty()) << t.text;
                EXPECT_GT(hi.x, lo.x) << t.text;
            }
            if (std::string(file).find("TS1") != std::string::npos && t.text == "some text")
            {
                EXPECT_NEAR(t.height, 0.2, 1e-12);
                EXPECT_LE(hi.y - lo.y, 0.2 * 27.0 / 21.0 + 1e-12);
            }
            ++texts;
        }
    }
    EXPECT_GE(texts, 10);
}
