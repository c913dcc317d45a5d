/*
 * Feeds short UTF-16 strings to a WzTextIterator, compares the codes and flags that come back, and
 * checks related text helpers. Most iterator cases go through iterate(), which drains the iterator
 * into Step records; codesOf() then reduces those to a string that one literal can match. Cases
 * that look at the iterator's state after the end build it directly. Fake fonts, made from kind
 * flags and the codes they hold, steer the results, so the same input can give different codes in
 * neighbouring rows.
 */
#include <memory>
#include <string>

#include "gi/WzGiTextStyle.h"
#include "render/text/WzTextCodes.h"
#include "render/text/WzTextIterator.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "tests/render/RenderFixture.h"

using namespace shxtest;

namespace
{
// One character with the flags read right after the nextChar() that returned it; a later call may
// change them.
struct Step
{
    char16_t code;
    bool underline = false;
    bool bigFont = false;
};

// Every character of the text, read from a buffer of exactly its length
// (no terminating 0) so that a read past the length is caught.
std::vector<Step> iterate(const std::u16string& text, const WzFont* pFont, const WzFont* pBig = nullptr,
                          bool raw = false, std::int32_t codePage = 30)
{
    // An empty text still gets one element, while the length passed on stays 0.
    std::unique_ptr<char16_t[]> buffer(new char16_t[text.size() ? text.size() : 1]);
    std::copy(text.begin(), text.end(), buffer.get());
    WzTextIterator it(buffer.get(), std::int32_t(text.size()), raw, codePage, pFont, pBig);
    std::vector<Step> out;
    // The bound turns an iterator that never returns 0 into a wrong result instead of a hang.
    for (int guard = 0; guard < 1000; ++guard)
    {
        const char16_t c = it.nextChar();
        if (c == 0) break;
        out.push_back({c, it.underline(), it.isBigFontChar()});
    }
    return out;
}

std::u16string codesOf(const std::vector<Step>& steps)
{
    std::u16string s;
    for (const Step& st : steps) s.push_back(st.code);
    return s;
}
}  // namespace

class TextIteratorTest : public RenderRuntimeTest
{
};

TEST_F(TextIteratorTest, PercentCodesFollowTheFontKind)
{
    // The list is the set of codes a fake font holds. For the diameter code %%c, a TrueType font
    // holding 8709 gives U+2205 and one holding just 216 gives U+00D8.
    const WzFontPtr pUni = makeFakeFont(kFontUnifont, {});
    const WzFontPtr pOld = makeFakeFont(kFontShapes10, {});
    const WzFontPtr pOldBoth = makeFakeFont(kFontShapes10 | kFontHas127And248, {127, 248});
    const WzFontPtr pOld129 = makeFakeFont(kFontShapes10, {129});
    const WzFontPtr pTtWith = makeFakeFont(kFontTrueType, {8709, 216});
    const WzFontPtr pTtWithout = makeFakeFont(kFontTrueType, {216});
    // Numeric codes take three digits at most: %%1234 is 123 (0x7B) followed by the character 4.
    // %%256 stays 0x100 for the Unifont but becomes 127 for the old shape font. Escapes that do
    // not parse, such as \U+00G0 with its G, come through character by character.
    struct Row
    {
        std::u16string text;
        const WzFont* pFont;
        std::u16string want;
    } rows[] = {
        {u"%%d", pUni.get(), u"\u00B0"},
        {u"%%d", pOldBoth.get(), u"\u00F8"},
        {u"%%d", pOld.get(), u"\u007F"},
        {u"%%c", pTtWith.get(), u"\u2205"},
        {u"%%c", pTtWithout.get(), u"\u00D8"},
        {u"%%c", pOld129.get(), u"\u0081"},
        {u"%%256", pOld.get(), u"\u007F"},
        {u"%%256", pUni.get(), u"\u0100"},
        {u"%%123A", pUni.get(), u"\u007BA"},
        {u"%%1234", pUni.get(), u"\u007B4"},
        {u"%%%", pUni.get(), u"%"},
        {u"%%", pUni.get(), u""},
        {u"a%%", pUni.get(), u"a"},
        {u"%%P%%p", pUni.get(), u"\u00B1\u00B1"},
        {u"%%q", nullptr, u"q"},
        {u"\\U+00B0", pUni.get(), u"\u00B0"},
        {u"\\U+00b0", pOld.get(), u"\u007F"},
        {u"\\U+00G0", pUni.get(), u"\\U+00G0"},
        {u"\\M+1", pUni.get(), u"\\M+1"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(codesOf(iterate(row.text, row.pFont)), row.want) << std::string(row.text.begin(), row.text.end());
    // Raw text keeps %% codes as they stand.
    EXPECT_EQ(codesOf(iterate(u"%%d", pUni.get(), nullptr, true)), u"%%d");
}

TEST_F(TextIteratorTest, TogglesHoldUntilTheNextToggle)
{
    const std::vector<Step> steps = iterate(u"%%uAB%%uC", nullptr);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_TRUE(steps[0].underline);
    EXPECT_TRUE(steps[1].underline);
    EXPECT_FALSE(steps[2].underline);

    // A hundred thousand toggles in a row: read in a loop, not a recursion.
    std::u16string many;
    for (int i = 0; i < 100000; ++i) many += u"%%u";
    WzTextIterator it(many.c_str(), -1, false, 30, nullptr, nullptr);
    // This one call reads through all 300000 characters, since no toggle returns a code.
    EXPECT_EQ(it.nextChar(), 0);
    EXPECT_TRUE(it.endReached());
    EXPECT_FALSE(it.underline());  // an even number of toggles

    // An unknown code with a big font is dropped.
    const WzFontPtr pBig = makeFakeFont(kFontBig, {});
    // With no font at all %%q yields its q, as a row in PercentCodesFollowTheFontKind shows; with
    // the big font just the z is left.
    EXPECT_EQ(codesOf(iterate(u"%%qz", nullptr, pBig.get())), u"z");
}

TEST_F(TextIteratorTest, EscapesCutByTheLengthAreReadAsCharacters)
{
    // Every prefix of each escape, from a buffer ending right after it.
    for (const std::u16string& full : {std::u16string(u"\\U+00B0"), std::u16string(u"\\M+182A0"),
                                      std::u16string(u"%%123"), std::u16string(u"%%u")})
    {
        // For %%123 the cuts are %, %%, %%1 and %%12; the complete escape is left out. A cut
        // escape may not yield more codes than it has characters.
        for (std::size_t n = 1; n < full.size(); ++n)
        {
            const std::u16string cut = full.substr(0, n);
            const std::vector<Step> steps = iterate(cut, nullptr);
            EXPECT_LE(steps.size(), n);
        }
    }
    // A length past a 0 stops at the 0.
    const char16_t text[] = u"ab\0cd";
    // Length 5 reaches past the 0 to c and d. The end is already known after b, before nextChar()
    // has returned 0.
    WzTextIterator it(text, 5, false, 30, nullptr, nullptr);
    EXPECT_EQ(it.nextChar(), u'a');
    EXPECT_EQ(it.nextChar(), u'b');
    EXPECT_TRUE(it.endReached());
    EXPECT_EQ(it.nextChar(), 0);
}

TEST_F(TextIteratorTest, DoubleByteCharactersStoredAsTwoJoinInTheBigFont)
{
    const Bytes main = shapeFont({infoShape("m", 6, 2, 0), Shape{65, "A", {0x10}}});
    WzFontPtr pMain = fontFromBytes(main);
    // The lead byte range 0x81 to 0x9F takes in 0x82, so the pair 0x82, 0xA0 forms the code 0x82A0
    // that the big font holds.
    WzFontPtr pBig = fontFromBytes(bigFont({{0x81, 0x9F}}, "big", {8, 0, 0, 8, 0}, {Shape{0x82A0, "kana", {0x10}}}));
    ASSERT_TRUE(pMain && pBig);
    const std::vector<Step> steps = iterate(std::u16string{0x82, 0xA0, u'A'}, pMain.get(), pBig.get());
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].code, 0x82A0);
    EXPECT_TRUE(steps[0].bigFont);
    EXPECT_EQ(steps[1].code, u'A');
    EXPECT_FALSE(steps[1].bigFont);
    // A multibyte escape naming a code the big font has.
    const std::vector<Step> esc = iterate(u"\\M+182A0", pMain.get(), pBig.get());
    ASSERT_EQ(esc.size(), 1u);
    EXPECT_EQ(esc[0].code, 0x82A0);
    EXPECT_TRUE(esc[0].bigFont);
}

TEST_F(TextIteratorTest, ShapeFontsThatAreNotUnifontsGetCodePageCodes)
{
    // Page 30 has U+00E9 at the same value, while the euro sign U+20AC moves to 0x80.
    const WzFontPtr pOld = makeFakeFont(kFontShapes11, {});
    EXPECT_EQ(codesOf(iterate(u"\u00E9", pOld.get(), nullptr, false, 30)), u"\u00E9");
    EXPECT_EQ(codesOf(iterate(u"\u20AC", pOld.get(), nullptr, false, 30)), u"\u0080");
    WzTextIterator it(u"\u4E2D", -1, false, 30, nullptr, nullptr);
    it.nextChar();
    EXPECT_TRUE(it.isWideChar());
}

TEST_F(TextIteratorTest, CodePageTableAndCharacterHelpers)
{
    EXPECT_EQ(std::u16string(codePageName(45)), u"cnt");
    EXPECT_EQ(std::u16string(codePageName(2)), u"iso8859-1");
    // 45 still has a name above; one past it and a negative id throw instead of giving an empty
    // name.
    for (const int bad : {46, -1})
    {
        try
        {
            codePageName(bad);
            ADD_FAILURE() << bad;
        }
        catch (const WzError& e)
        {
            EXPECT_EQ(e.code(), eInvalidInput);
        }
    }
    EXPECT_EQ(codePageByName(WzString(u"ANSI_1252")), 30);
    EXPECT_EQ(codePageByName(WzString(u"Mac-Roman")), 23);
    EXPECT_EQ(codePageByName(WzString(u"koi8")), 0);
    EXPECT_EQ(multiByteEscapeDigit(39), u'5');
    EXPECT_EQ(multiByteEscapeDigit(22), u'1');
    EXPECT_EQ(multiByteEscapeDigit(30), u'0');
    for (int id = 0; id <= 45; ++id)
        EXPECT_EQ(isMultiByteCodePage(id), id == 22 || id == 24 || id == 25 || id == 26 || id == 31 ||
                                               (id >= 38 && id <= 42))
            << id;
    // The rows sit on the edges of the ranges: 0x3001 and 0x3002 are left out between 0x3000 and
    // 0x3003, 0x30FF is in and 0x3100 out, 0xFF5A in and 0xFF5B out.
    struct Cjk
    {
        char16_t c;
        bool cjk;
    } cjk[] = {{0x3002, false}, {0x3001, false}, {0x3000, true}, {0x3003, true}, {0x30FF, true},
               {0x3100, false}, {0x4E00, true},  {0x9FFF, true}, {0xFF21, true}, {0xFF3B, false},
               {0xFF5A, true},  {0xFF5B, false}, {0xF900, true}, {u'A', false}};
    for (const Cjk& row : cjk) EXPECT_EQ(isCjkCharacter(row.c), row.cjk) << int(row.c);

    // Leading blanks and tabs are skipped, but one bad digit voids the whole number: 1G gives 0,
    // not 1. A result of 0 therefore does not tell bad input from a real zero.
    EXPECT_EQ(parseHex(u" 1A"), 26u);
    EXPECT_EQ(parseHex(u"\t\tff"), 255u);
    EXPECT_EQ(parseHex(u"1G"), 0u);
    EXPECT_EQ(parseHex(static_cast<const char16_t*>(nullptr)), 0u);
    EXPECT_EQ(parseHex("FFFFFFFFFFFFFFFF"), ~std::uint64_t(0));
    char16_t buf[20];
    formatHex(0, buf);
    EXPECT_EQ(std::u16string(buf), u"0");
    formatHex(0x2A0F, buf);
    EXPECT_EQ(std::u16string(buf), u"2A0F");
    EXPECT_EQ(hexDigitValue(u'f'), 15);
    EXPECT_EQ(hexDigitValue(u'g'), 0);
}

TEST_F(TextIteratorTest, SymbolCodesAndTheirMapping)
{
    const WzFontPtr pTtBoth = makeFakeFont(kFontTrueType, {216, 8709});
    const WzFontPtr pTtNo216 = makeFakeFont(kFontTrueType, {8709});
    const WzFontPtr pTtNone = makeFakeFont(kFontTrueType, {});
    const WzFontPtr pPlain = makeFakeFont(0, {});
    const WzFontPtr pGdt = makeFakeFont(kFontOwnSymbols | kFontUnifont, {});
    // A TrueType font with neither code still gets 216. A plain font, or none, gets 258, and a
    // font with its own symbols has its own codes.
    EXPECT_EQ(diameterSymbolCode(pTtBoth.get()), 8709);
    EXPECT_EQ(diameterSymbolCode(pTtNone.get()), 216);
    EXPECT_EQ(diameterSymbolCode(pPlain.get()), 258);
    EXPECT_EQ(diameterSymbolCode(nullptr), 258);
    EXPECT_EQ(degreeSymbolCode(pGdt.get()), 126);
    EXPECT_EQ(plusMinusSymbolCode(pGdt.get()), 96);
    EXPECT_EQ(diameterSymbolCode(pGdt.get()), 110);
    EXPECT_EQ(plusMinusSymbolCode(makeFakeFont(kFontVariant80 | kFontOwnSymbols, {}).get()), 177);
    EXPECT_EQ(degreeSymbolCode(makeFakeFont(kFontVariant200, {}).get()), 94);
    bool special = false;
    EXPECT_EQ(pTtBoth->mapSpecialSymbol(216, special), 216);
    EXPECT_TRUE(special);
    EXPECT_EQ(pTtNo216->mapSpecialSymbol(216, special), 8709);
    EXPECT_EQ(pPlain->mapSpecialSymbol(u'x', special), u'x');
    EXPECT_FALSE(special);

    WzFontPtr pEmpty;
    WzFont::checkedCast(pEmpty, nullptr);
    EXPECT_FALSE(pEmpty);
    WzSmartPtr<SequenceHandle> pOther = newSequenceHandle();
    try
    {
        WzFont::checkedCast(pEmpty, pOther.get());
        ADD_FAILURE();
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eNotThatKindOfClass);
    }
    EXPECT_FALSE(pEmpty);
    WzFont::checkedCast(pEmpty, pPlain.get());
    EXPECT_EQ(pEmpty.get(), pPlain.get());
}

TEST_F(TextIteratorTest, ToMultiByteEscapesWhatTheCodePageLacks)
{
    std::string out;
    WzTextIterator(u"a\u20AC", -1, false, 30, nullptr, nullptr).toMultiByte(30, out);
    EXPECT_EQ(out, std::string("a\x80"));
    out.clear();
    // Page 30 has no place for U+4E2D, so it is written as an escape of seven plain characters,
    // where the euro sign above became the one byte 0x80.
    WzTextIterator(u"\u4E2D", -1, false, 30, nullptr, nullptr).toMultiByte(30, out);
    EXPECT_EQ(out, "\\U+4E2D");
    // The narrow iterator joins a lead and trail byte of a double-byte page.
    const std::string sjis("\x82\xA0x", 3);
    // Page 38 is a double-byte one: 0x82 and 0xA0 give one code, x stands alone and 0 marks the
    // end.
    NarrowTextIterator narrow(sjis, 38);
    EXPECT_EQ(narrow.next(), 0x82A0);
    EXPECT_EQ(narrow.next(), u'x');
    EXPECT_EQ(narrow.next(), 0);
    const std::string latin("\xE9", 1);
    NarrowTextIterator single(latin, 30);
    // A lone high byte comes back with 0xFF above it, so it compares equal to 0xFFE9 and not to
    // 0xE9.
    EXPECT_EQ(single.next(), 0xFFE9);
    EXPECT_TRUE(NarrowTextIterator::isPlainNarrowText("abc", 30));
    EXPECT_FALSE(NarrowTextIterator::isPlainNarrowText("a\\b", 30));
    EXPECT_FALSE(NarrowTextIterator::isPlainNarrowText("abc", 38));
}

TEST_F(TextIteratorTest, ExtentsStyleRecordAndFontMap)
{
    WzGiTextStyle style;
    style.setTextSize(2.5);
    style.setCharSpacing(3.0);
    style.setFlags(0xFFFF);
    TextExtentsStyleData record;
    fillTextExtentsStyleData(record, style, 0x24);
    // 0xFFFF loses the bits 0xF200 on the way into the record.
    EXPECT_EQ(record.styleFlags, 0x0DFF);
    EXPECT_EQ(record.charSpacing, 3.0);
    EXPECT_EQ(record.requestFlags, 0x24u);
    EXPECT_EQ(record.textSize, 2.5);
    style.setFlags(0);
    fillTextExtentsStyleData(record, style, 0);
    // The style still has a spacing of 3.0; with its flags cleared the record takes 0.
    EXPECT_EQ(record.charSpacing, 0.0);
    WzGiTextStyle striked = style;
    striked.setStriked(true);
    TextExtentsStyleData other;
    fillTextExtentsStyleData(other, striked, 0);
    // Strike-out does not enter the record, so struck and plain text count as equal here.
    EXPECT_EQ(record, other);

    // Counts the questions and names no map file, so both lookups come back empty. The counter is
    // mutable because the overridden method is const.
    struct MapHost : HvHostAppServices
    {
        WzString fontMapFileName() const override
        {
            ++asked;
            return WzString();
        }
        mutable int asked = 0;
    };
    WzStaticRxObject<MapHost> host;
    EXPECT_TRUE(lookupFontMap(WzString(u"txt"), &host, true).isEmpty());
    EXPECT_TRUE(lookupFontMap(WzString(u"txt"), &host, false).isEmpty());
    EXPECT_EQ(host.asked, 2);
}

TEST_F(TextIteratorTest, LineHeightHelpers)
{
    WzTextLineMetrics line{2.0, 3.0, 4.0, 5.0, 1.0};
    EXPECT_EQ(lineHeightFor(line, 1), 5.0);
    EXPECT_EQ(lineHeightFor(line, 0), 4.0);
    // c = 5 above a = 1 and b = 2: p = (1 - 3) f < 0, so only (f - 1) c.
    EXPECT_DOUBLE_EQ(lineSpacingExtra(line, 1.5), 0.5 * 5.0);
    // a >= b: a/3 f + (f - 1) a.
    WzTextLineMetrics tall{1.0, 3.0, 0.0, 0.5, 3.0};
    // With f = 2 this is 3 / 3 * 2 + (2 - 1) * 3 = 5.
    EXPECT_DOUBLE_EQ(lineSpacingExtra(tall, 2.0), 3.0 / 3 * 2 + 3.0);
}
