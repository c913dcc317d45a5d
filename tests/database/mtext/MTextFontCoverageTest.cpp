// Characters a TrueType fragment's font lacks split into runs of the font the
// host names for them; without a name they stay in the fragment's font.

#include "../text/FixedBoxesMeasurer.h"
#include "MTextFixture.h"

#include <string>
#include <vector>

#include "database/mtext/layout/WzMTextLayoutEngine.h"
#include "runtime/WzDbHostAppServices.h"

namespace mtext_font_coverage_test
{
using namespace wzmtext;

// "Arial" lacks the private-use characters, "SimSun" holds everything.
class CoverageBoxes : public text_test::FixedBoxes
{
public:
    int holdsCharacter(const WzGiTextStyle& style, char16_t c) const override
    {
        return style.typeface() == WzString(u"Arial") && c >= 0xE000 && c < 0xF900 ? 0 : 1;
    }
};

// Names "SimSun" for the private-use characters while `names` is set.
class CoverageServices : public HvHostAppServices
{
public:
    WzString fontForCharacter(WzRxObject*, char32_t c, WzRxObject*) override
    {
        ++asked;
        return names && c >= 0xE000 && c < 0xF900 ? WzString(u"SimSun") : WzString();
    }
    bool names = true;
    int asked = 0;
};

class MTextFontCoverageTest : public mtext_test::MTextTest
{
};

TEST_F(MTextFontCoverageTest, LackedCharactersTakeTheNamedFont)
{
    CoverageBoxes boxes;
    const WzDbTextMeasurer* pPrevious = setTextMeasurer(&boxes);
    WzStaticRxObject<CoverageServices> services;
    WzDbHostAppServices* pPreviousServices = m_pDb->appServices();
    m_pDb->setAppServices(&services);
    struct Restore
    {
        const WzDbTextMeasurer* pMeasurer;
        WzDbDatabase* pDb;
        WzDbHostAppServices* pServices;
        ~Restore()
        {
            setTextMeasurer(pMeasurer);
            pDb->setAppServices(pServices);
        }
    } restore{pPrevious, m_pDb.get(), pPreviousServices};

    struct Run
    {
        std::u16string text;
        std::u16string typeface;
        double x;
    };
    struct Case
    {
        const char* name;
        std::u16string contents;
        bool names;
        std::vector<Run> runs;
    } cases[] = {
        // Each run starts where the one before ends (one text size a character,
        // give or take a TrueType glyph's bearing of 0.05).
        {"middle", u"ab\uE001\uE002cd", true, {{u"ab", u"Arial", 0.0}, {u"\uE001\uE002", u"SimSun", 2.0}, {u"cd", u"Arial", 4.0}}},
        {"first", u"\uE001ab", true, {{u"\uE001", u"SimSun", 0.0}, {u"ab", u"Arial", 1.0}}},
        {"held", u"abc", true, {{u"abc", u"Arial", 0.0}}},
        {"no name", u"ab\uE001", false, {{u"ab\uE001", u"Arial", 0.0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        services.names = c.names;
        WzGiTextStyle base;
        base.setFont(WzString(u"Arial"), false, false, 0, 0);
        base.setTextSize(1.0);
        LayoutData data;
        data.textHeight = 1.0;
        std::vector<TextFragment> out;
        layoutMText(data, WzString(c.contents.c_str()), base, m_pDb.get(), out);
        std::vector<Run> got;
        for (const TextFragment& f : out)
            if (!f.text.empty())
                got.push_back({f.text, std::u16string(f.style.typeface().chars(), std::size_t(f.style.typeface().getLength())),
                               f.position.x});
        ASSERT_EQ(got.size(), c.runs.size());
        for (std::size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_EQ(got[i].text, c.runs[i].text) << i;
            EXPECT_EQ(got[i].typeface, c.runs[i].typeface) << i;
            EXPECT_NEAR(got[i].x, c.runs[i].x, 0.06) << i;
        }
        EXPECT_NEAR(data.actualWidth, double(c.contents.size()), 0.11);
    }
    // Text that the font holds never asks the host.
    services.asked = 0;
    WzGiTextStyle base;
    base.setFont(WzString(u"Arial"), false, false, 0, 0);
    LayoutData data;
    std::vector<TextFragment> out;
    layoutMText(data, WzString(u"plain text"), base, m_pDb.get(), out);
    EXPECT_EQ(services.asked, 0);
}
} // namespace mtext_font_coverage_test
