// Multiline texts of real drawings laid out with their real fonts (the
// measurer of the converter's engine): every text gets finite positions and
// keeps every character of its plain text; the one text of Text fits one
// line and, narrowed to a width of 6, wraps at blanks into lines no wider
// than 6 that the next word would not still fit on; a diameter sign that the
// contents hold stays; ideographs after a big-font code read as fragments of
// their own.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "converter/CConverter.h"
#include "database/mtext/WzDbMText.h"
#include "database/mtext/WzDbMTextLaidOut.h"
#include "database/mtext/contents/WzMTextContents.h"
#include "database/mtext/contents/WzMTextMeasure.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "geometry/base/WzGeExtents3d.h"
#include "tests/converter/ConverterFixture.h"

using namespace convtest;

namespace mtext_layout_drawings_test
{
// The multiline texts of every block of the drawing (layouts included).
std::vector<WzDbObjectPtr> mtextsOf(WzDbDatabase* pDb)
{
    std::vector<WzDbObjectPtr> out;
    const WzDbObjectPtr pTableObject = pDb->blockTableId().open(WzDb::kForRead);
    const auto* pTable = dynamic_cast<const WzDbBlockTable*>(pTableObject.get());
    if (!pTable) return out;
    for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step())
    {
        const WzDbObjectPtr pBlockObject = it->getRecordId().open(WzDb::kForRead);
        const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pBlockObject.get());
        if (!pBlock) continue;
        for (WzDbObjectIteratorPtr e = pBlock->newIterator(true, true); !e->done(); e->step(true, true))
        {
            WzDbObjectPtr pObject = e->entity(WzDb::kForRead, false);
            if (dynamic_cast<const WzDbMText*>(pObject.get())) out.push_back(pObject);
        }
    }
    return out;
}

std::u16string withoutBlanks(const std::u16string& s, bool dropSlashes)
{
    std::u16string out;
    for (char16_t c : s)
        if (c != u' ' && c != u'\r' && c != u'\n' && c != u'\t' && c != 0xA0 && !(dropSlashes && c == u'/'))
            out.push_back(c);
    return out;
}

std::string u8of(const std::u16string& s) { return u8(s); }

class MTextLayoutDrawingsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_c = createConverter(); }
    static void TearDownTestSuite() { s_c = IConverterPtr(); }
    // One read of the drawing (recovered when it must be).
    static WzSmartPtr<WzDbDatabase> load(const std::string& drawing)
    {
        return static_cast<CConverter&>(*s_c).readOrRecover(u16(testdata(drawing.c_str())));
    }
    static inline IConverterPtr s_c;
};

// Lays out every multiline text of the drawing and checks it: finite
// positions and sizes, the characters of its plain text, and a text box
// (with the laid-out text where that is larger) that holds what the text
// draws within a tenth of its height. Answers the number of texts checked.
std::size_t checkEveryText(WzDbDatabase* pDb)
{
    std::size_t texts = 0;
    for (const WzDbObjectPtr& pObject : mtextsOf(pDb))
    {
        const auto* pText = static_cast<const WzDbMText*>(pObject.get());
        ++texts;
        wzmtext::LayoutData data;
        std::vector<wzmtext::TextFragment> fragments;
        wzmtext::layoutEntity(pText, pDb, 1.0, data, fragments);
        std::u16string laidOut;
        for (const wzmtext::TextFragment& f : fragments)
        {
            for (const WzGePoint3d& p :
                 {f.position, f.linePoints().underlineEnd, f.linePoints().barStart, f.linePoints().barEnd})
                EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
            laidOut += f.text;
        }
        EXPECT_TRUE(std::isfinite(data.actualWidth) && std::isfinite(data.actualHeight));
        const WzString plain = pText->text();
        const std::u16string plainText(plain.chars(), std::size_t(plain.getLength()));
        // Stacks lay out as two parts without their '/'.
        EXPECT_EQ(u8of(withoutBlanks(laidOut, true)), u8of(withoutBlanks(plainText, true)));
        EXPECT_EQ(plainText.find(u"\\P"), std::u16string::npos);

        WzGeExtents3d box, drawn;
        EXPECT_EQ(pText->geomExtentsByBox(box), eOk);
        EXPECT_TRUE(box.isValidExtents()) << u8of(plainText);
        if (!box.isValidExtents()) continue;
        if (pText->geomExtentsByDrawing(drawn) != eOk) continue;
        // The box is the text's frame: a defined width or height the text
        // needs more than (a word too long to break, lines past the defined
        // height) leaves the laid-out text larger than its box. Only then
        // does the laid-out text widen it, so that a box too small still fails.
        const double h = pText->textHeight();
        const bool overflows = (pText->width() > 0.0 && pText->actualWidth() > pText->width() + 1e-9 * h) ||
                               (pText->definedHeight() > 0.0 && pText->actualHeight() > pText->definedHeight() + 1e-9 * h);
        if (overflows)
        {
            WzArray<WzGePoint3d> laidOutCorners;
            pText->getActualBoundingPoints(laidOutCorners);
            for (std::uint32_t i = 0; i < laidOutCorners.length(); ++i) box.addPoint(laidOutCorners[i]);
        }
        double tolerance = 0.1 * h;
        // A background reaches past the box by (scale - 1) text heights on
        // every side (in the text's plane: at most √2 as much on an axis).
        if (pText->backgroundFlags() & 0x1)
            tolerance += std::sqrt(2.0) * std::max(0.0, pText->backgroundScaleFactor() - 1.0) * h;
        const WzGePoint3d &lo = box.minPoint(), &hi = box.maxPoint();
        const WzGePoint3d &a = drawn.minPoint(), &b = drawn.maxPoint();
        EXPECT_TRUE(a.x >= lo.x - tolerance && a.y >= lo.y - tolerance && a.z >= lo.z - tolerance &&
                    b.x <= hi.x + tolerance && b.y <= hi.y + tolerance && b.z <= hi.z + tolerance)
            << "text " << std::hex << pText->objectId().handleRef().value() << std::dec << " box " << lo.x << ", " << lo.y
            << ", " << lo.z << " .. " << hi.x << ", " << hi.y << ", " << hi.z << "; drawn " << a.x << ", " << a.y
            << ", " << a.z << " .. " << b.x << ", " << b.y << ", " << b.z << "; h " << pText->textHeight() << " w "
            << pText->width() << " att " << pText->attachment() << " flow " << pText->flowDirection() << " actual "
            << pText->actualWidth() << " x " << pText->actualHeight() << " cols " << pText->columnType() << "; "
            << u8of(std::u16string(pText->contents().chars(), std::size_t(pText->contents().getLength())));
    }
    return texts;
}

// A subset of the shared drawings that holds every kind of multiline text
// they have: backgrounds, rotated texts, words wider than the width, lines
// past the defined height, big fonts, leaders' texts (the disabled test
// below walks them all).
TEST_F(MTextLayoutDrawingsTest, EveryTextLaysOutFinitelyAndDrawsInsideItsBox)
{
    for (const char* drawing :
         {"drawings/2000/Text.dwg", "drawings/2018/Text.dwg", "drawings/example_2018.dwg", "drawings/2018/TS1.dxf",
          "drawings/2013/gh109_1.dwg", "drawings/2007/Text.dxf", "drawings/2013/gh44-error.dwg",
          "drawings/example_r13.dxf", "drawings/2010/Leader.dwg",
          "drawings/2018/LiveSection1.dwg", "drawings/2007/ATMOS-DC22S.dwg"})
    {
        SCOPED_TRACE(drawing);
        WzSmartPtr<WzDbDatabase> pDb = load(drawing);
        ASSERT_TRUE(pDb);
        EXPECT_GT(checkEveryText(pDb.get()), 0u);
    }
}

// Every drawing of the shared set, on demand (--gtest_also_run_disabled_tests):
// prints each drawing that holds multiline texts with their count.
TEST_F(MTextLayoutDrawingsTest, DISABLED_EveryTextOfEveryDrawing)
{
    std::vector<std::string> drawings;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(testdata("drawings")))
    {
        const std::string ext = entry.path().extension().string();
        if (ext == ".dwg" || ext == ".dxf" || ext == ".dxfb") drawings.push_back(entry.path().string());
    }
    std::sort(drawings.begin(), drawings.end());
    for (const std::string& path : drawings)
    {
        SCOPED_TRACE(path);
        WzSmartPtr<WzDbDatabase> pDb;
        try
        {
            pDb = static_cast<CConverter&>(*s_c).readOrRecover(u16(path));
        }
        catch (const WzError&)
        {
        }
        if (!pDb) continue;
        const std::size_t texts = checkEveryText(pDb.get());
        if (texts) std::cout << path << " " << texts << "\n";
    }
}

TEST_F(MTextLayoutDrawingsTest, TextFitsOneLineAndWrapsAtBlanksWhenNarrowed)
{
    for (const char* drawing : {"drawings/2000/Text.dwg", "drawings/2010/Text.dwg", "drawings/2018/Text.dwg"})
    {
        SCOPED_TRACE(drawing);
        WzSmartPtr<WzDbDatabase> pDb = load(drawing);
        ASSERT_TRUE(pDb);
        const auto texts = mtextsOf(pDb.get());
        ASSERT_EQ(texts.size(), 1u);
        const auto* pText = static_cast<const WzDbMText*>(texts[0].get());

        wzmtext::LayoutData data;
        std::vector<wzmtext::TextFragment> fragments;
        wzmtext::layoutEntity(pText, pDb.get(), 1.0, data, fragments);
        std::size_t lineEnds = 0;
        for (const auto& f : fragments) lineEnds += f.lineBreak;
        EXPECT_EQ(lineEnds, 1u);
        EXPECT_LT(data.actualWidth, 13.0319);
        EXPECT_GT(data.actualWidth, 11.0);
        EXPECT_NEAR(data.actualHeight, 0.2 + 0.2 * 0.25, 0.06);

        // Narrowed to 6: lines of whole words, none wider than 6, and none
        // that the first word of the next line would still fit on.
        wzmtext::LayoutData narrow;
        std::vector<wzmtext::TextFragment> wrapped;
        wzmtext::layoutEntity(pText, pDb.get(), 1.0, narrow, wrapped, 6.0);
        std::vector<std::u16string> lines(1);
        std::vector<const wzmtext::TextFragment*> starts{wrapped.empty() ? nullptr : &wrapped.front()};
        for (const auto& f : wrapped)
        {
            lines.back() += f.text;
            if (f.lineBreak)
            {
                lines.emplace_back();
                starts.push_back(&f + 1);
            }
        }
        lines.pop_back();
        ASSERT_GE(lines.size(), 2u);
        const WzGiTextStyle& style = wrapped.front().style;
        auto width = [&](const std::u16string& s) {
            double a, b, c, d, e;
            wzmtext::measureString(pDb.get(), style, s, a, b, c, d, e);
            return c - std::max(0.0, a);
        };
        for (std::size_t i = 0; i < lines.size(); ++i)
        {
            SCOPED_TRACE(u8of(lines[i]));
            EXPECT_LE(width(lines[i]), 6.0 + 1e-9);
            EXPECT_NE(lines[i].back(), u' ');
            if (i + 1 == lines.size()) continue;
            const std::u16string next = lines[i + 1].substr(0, lines[i + 1].find(u' '));
            EXPECT_GT(width(lines[i] + u" " + next), 6.0);
        }
        EXPECT_LE(narrow.actualWidth, 6.0 + 1e-9);
    }
}

// The texts whose contents hold `part` (at their start when `atStart`); they
// stay open while `texts` lives.
std::vector<const WzDbMText*> textsHolding(const std::vector<WzDbObjectPtr>& texts, const std::u16string& part,
                                           bool atStart)
{
    std::vector<const WzDbMText*> out;
    for (const WzDbObjectPtr& pObject : texts)
    {
        const auto* pText = static_cast<const WzDbMText*>(pObject.get());
        const WzString contents = pText->contents();
        const std::size_t at = std::u16string(contents.chars(), std::size_t(contents.getLength())).find(part);
        if (atStart ? at == 0 : at != std::u16string::npos) out.push_back(pText);
    }
    return out;
}

TEST_F(MTextLayoutDrawingsTest, DiameterSignsParagraphsAndIdeographsReadAsTheyShould)
{
    {
        WzSmartPtr<WzDbDatabase> pDb = load("drawings/2018/TS1.dxf");
        ASSERT_TRUE(pDb);
        const auto all = mtextsOf(pDb.get());
        const auto texts = textsHolding(all, u"\\A1;\u2205", true);
        EXPECT_FALSE(texts.empty());
        for (const WzDbMText* pText : texts)
        {
            const WzString plain = pText->text();
            EXPECT_EQ(std::u16string(plain.chars(), std::size_t(plain.getLength())).substr(0, 1), u"\u2205");
        }
    }
    {
        // Three paragraphs that each fit one line.
        WzSmartPtr<WzDbDatabase> pDb = load("drawings/example_2018.dwg");
        ASSERT_TRUE(pDb);
        const auto all = mtextsOf(pDb.get());
        const auto texts = textsHolding(all, u"Teksto granda", true);
        ASSERT_EQ(texts.size(), 1u);
        wzmtext::LayoutData data;
        std::vector<wzmtext::TextFragment> fragments;
        wzmtext::layoutEntity(texts[0], pDb.get(), 1.0, data, fragments);
        std::vector<std::u16string> lines(1);
        for (const auto& f : fragments)
        {
            lines.back() += f.text;
            if (f.lineBreak) lines.emplace_back();
        }
        lines.pop_back();
        EXPECT_EQ(lines,
                  (std::vector<std::u16string>{u"Teksto granda nur por testi.", u"Alia linio.", u"Alia pli."}));
    }
    {
        WzSmartPtr<WzDbDatabase> pDb = load("drawings/2013/gh109_1.dwg");
        ASSERT_TRUE(pDb);
        const auto all = mtextsOf(pDb.get());
        const auto texts = textsHolding(all, u"\u623F\u95F4", false);
        EXPECT_FALSE(texts.empty());
        for (const WzDbMText* pText : texts)
        {
            const WzString contents = pText->contents();
            const std::u16string s(contents.chars(), std::size_t(contents.getLength()));
            wzmtext::TextProps base;
            base.style.setTextSize(1.0);
            const wzmtext::ContentsReading r = wzmtext::readContents(s, base, wzmtext::ReadOptions());
            bool room = false, between = false;
            for (const auto& f : r.fragments)
            {
                room = room || (f.text == u"\u623F" && f.breakAfter);
                between = between || (f.text == u"\u95F4" && f.breakAfter);
            }
            EXPECT_TRUE(room && between) << u8of(s);
        }
    }
}
} // namespace mtext_layout_drawings_test
