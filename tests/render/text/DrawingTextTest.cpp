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
// One entity as the reader leaves it. For a SHAPE, text holds the shape's name rather than a
// string to write, and height stays 0 when no group 40 was read, which the caller has to allow
// for.
struct DxfText
{
    std::string kind;
    std::string text;
    double height = 0.0;
};

// Treats the file as pairs of lines, a group code and then its value, and returns the entities in
// file order. A file that cannot be opened gives an empty vector, not an error, so the caller must
// check that something was read.
std::vector<DxfText> dxfTexts(const std::string& path)
{
    // Binary mode hands over the line ends as stored on every platform; the loop below then strips
    // the carriage return, without which "TEXT\r" would match nothing.
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    std::vector<DxfText> out;
    // Steps by two to stay on the code lines; a last line without a partner is ignored.
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2)
    {
        const std::string code = lines[i].substr(lines[i].find_first_not_of(' '));
        if (code != "0" || (lines[i + 1] != "TEXT" && lines[i + 1] != "SHAPE")) continue;
        DxfText t;
        t.kind = lines[i + 1];
        // Collects the groups up to the next code 0, which starts another entity. The outer index
        // is not moved, so these groups are passed over again there, harmlessly, as none of them
        // has code 0.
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
            // A missing height becomes 1.0, because the size also scales the direction vectors
            // given to drawText, and zero would collapse them.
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
            // Shapes are held only to the finite and ordered extents above; a non-empty TEXT must
            // also leave strokes and have a width.
            if (t.kind == "TEXT" && !wide.empty())
            {
                EXPECT_FALSE(sink.polylines.empty()) << t.text;
                EXPECT_GT(hi.x, lo.x) << t.text;
            }
            if (std::string(file).find("TS1") != std::string::npos && t.text == "some text")
            {
                EXPECT_NEAR(t.height, 0.2, 1e-12);
                // For the height of 0.2 the box may be at most about 0.2571 high.
                EXPECT_LE(hi.y - lo.y, 0.2 * 27.0 / 21.0 + 1e-12);
            }
            ++texts;
        }
    }
    // Unreadable drawings add nothing to the count, so this total keeps the test from passing
    // without having drawn anything.
    EXPECT_GE(texts, 10);
}

namespace
{
// Records strokes and the boxes it is asked about, answering as told.
class AskedSink : public RecordingSink
{
public:
    bool answers = true;
    bool leaves = false;
    int asked = 0;
    int outside = 0;
    // A copy, since the strokes are compared with it after the query call has returned. It means
    // nothing until asked is above 0.
    WzGiStrokesInBoxQuery last;
    // The reply travels in the query structure; the return value is 0 either way.
    std::int32_t queryProc(std::int32_t query, void* pResult) override
    {
        if (query != kWzGiQueryStrokesInBox) return 0;
        ++asked;
        auto& q = *static_cast<WzGiStrokesInBoxQuery*>(pResult);
        last = q;
        q.answered = answers;
        q.leavesNoMark = leaves;
        return 0;
    }
    void polylineProc(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d* pNormal, const WzGeVector3d* pExtrusion,
                      std::int64_t marker) override
    {
        RecordingSink::polylineProc(n, p, pNormal, pExtrusion, marker);
        // Points are held against the latest box only, so a glyph's query has to come before its
        // strokes and after those of the glyph before. The negated test also counts a NaN
        // coordinate as outside.
        for (std::uint32_t i = 0; i < n && asked > 0; ++i)
            outside += !(p[i].x >= last.minX - 1e-9 && p[i].x <= last.maxX + 1e-9 && p[i].y >= last.minY - 1e-9 &&
                         p[i].y <= last.maxY + 1e-9);
    }
};
}  // namespace

TEST_F(DrawingTextTest, EachGlyphAskedOfTheDestinationLiesInTheBoxItIsAskedAbout)
{
    // A turned, slanted and unevenly scaled placement: every stroke of a
    // glyph lies in the box the destination was last asked about; told they
    // change nothing, no stroke is made; a destination that cannot tell is
    // asked once a text, and one of an extruded text not at all.
    WzStaticRxObject<WzGiDefaultContext> ctx;
    WzGiTextStyle style;
    style.set(WzString(u"txt.shx"), WzString(), 1.0, 1.0, 0.0, 1.0, false, false, false, false, false);
    const WzGePoint3d at(3.25, -1.5, 0.0);
    // The axes are neither perpendicular (their dot product is 1.17) nor equally long (about 2.55
    // and 1.94).
    const WzGeVector3d u(2.3, 1.1, 0.0), v(-0.4, 1.9, 0.0);
    const char16_t* text = u"cell 12/34 AWxz";
    AskedSink drawn;
    drawn.answers = true;
    ctx.drawText(&drawn, at, u, v, text, -1, false, &style, nullptr);
    // More than 8 queries for 13 visible characters rules out one box for the whole text, and
    // shows that the zero below comes from real comparisons.
    EXPECT_GT(drawn.asked, 8);
    EXPECT_GT(drawn.polylines.size(), 8u);
    EXPECT_EQ(drawn.outside, 0);

    AskedSink left;
    left.leaves = true;
    ctx.drawText(&left, at, u, v, text, -1, false, &style, nullptr);
    EXPECT_EQ(left.asked, drawn.asked);
    EXPECT_TRUE(left.polylines.empty());

    AskedSink unknowing;
    unknowing.answers = false;
    ctx.drawText(&unknowing, at, u, v, text, -1, false, &style, nullptr);
    EXPECT_EQ(unknowing.asked, 1);
    EXPECT_EQ(unknowing.polylines.size(), drawn.polylines.size());

    AskedSink extruded;
    // Set so that a query, if one were made, would suppress strokes and show in the polyline count
    // too.
    extruded.leaves = true;
    const WzGeVector3d extrusion(0.0, 0.0, 2.0);
    ctx.drawText(&extruded, at, u, v, text, -1, false, &style, &extrusion);
    EXPECT_EQ(extruded.asked, 0);
    EXPECT_EQ(extruded.polylines.size(), drawn.polylines.size());
}
