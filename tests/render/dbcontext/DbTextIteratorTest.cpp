// The database's text iterator: a drawing's text style's fonts read a text
// character by character, with the toggled states of each character, the
// text kept by the caller and the fonts by the iterator.

#include "DbContextFixture.h"

#include <string>
#include <vector>

#include "database/dbcontext/WzDbBaseDatabasePE.h"
#include "database/mtext/contents/WzMTextContents.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "database/text/WzDbTextCharIterator.h"
#include "gi/WzGiTextStyle.h"
#include "render/text/WzDbTextIterator.h"
#include "runtime/text/WzString.h"
#include "support/WzTestSupport.h"
#include "tests/render/RenderFixture.h"

namespace db_text_iterator_test
{
struct Read
{
    std::u16string codes;
    std::vector<bool> underlined;
};

Read readAll(WzDbTextCharIterator* pIt)
{
    Read r;
    for (int guard = 0; guard < 1000; ++guard)
    {
        const char16_t c = pIt->nextChar();
        if (c == 0) break;
        r.codes.push_back(c);
        r.underlined.push_back(pIt->properties().underline);
    }
    return r;
}

TEST_F(DbContextEngineTest, TextIteratorsReadTextWithTheStylesFonts)
{
    const WzDbDatabasePtr pDb = newDatabase();
    ASSERT_TRUE(pDb);
    const std::u16string text = u"%%uAB%%uC";
    WzDbTextIteratorPtr pIt;
    {
        // The style goes before the iterator is used.
        WzGiTextStyle style;
        ASSERT_TRUE(fillGiTextStyleFromId(pDb->getTEXTSTYLE(), style));
        pIt = createDbTextIterator(pDb.get(), text.c_str(), std::int32_t(text.size()), false, style);
    }
    const Read cooked = readAll(pIt.get());
    EXPECT_EQ(cooked.codes, u"ABC");
    EXPECT_EQ(cooked.underlined, (std::vector<bool>{true, true, false}));

    WzGiTextStyle style;
    ASSERT_TRUE(fillGiTextStyleFromId(pDb->getTEXTSTYLE(), style));
    // Raw: the codes are characters; a length cuts the text.
    const WzDbTextIteratorPtr pRaw = createDbTextIterator(pDb.get(), text.c_str(), 4, true, style);
    EXPECT_EQ(readAll(pRaw.get()).codes, u"%%uA");
    EXPECT_EQ(wztest::thrownCode([&] { createDbTextIterator(nullptr, text.c_str(), -1, false, style); }),
              eNoDatabase);

    // The same iterator through the database extension, read through the
    // interface database code sees; only a database makes one.
    const WzSmartPtr<WzDbBaseDatabasePE> pe = tryCast<WzDbBaseDatabasePE>(pDb.get());
    ASSERT_TRUE(pe);
    const WzRxObjectPtr pObject = pe->createTextIterator(pDb.get(), text.c_str(), -1, false, style);
    WzDbTextCharIterator* pViaExtension = asTextCharIterator(pObject.get());
    ASSERT_NE(pViaExtension, nullptr);
    EXPECT_EQ(asTextCharIterator(pDb.get()), nullptr);
    const Read again = readAll(pViaExtension);
    EXPECT_EQ(again.codes, u"ABC");
    EXPECT_EQ(again.underlined, (std::vector<bool>{true, true, false}));

    // Pieces of the rest: cut at the maximum with characters left, then the
    // end, then nothing.
    const std::u16string plain = u"ABCDE";
    const WzRxObjectPtr pPieces = pe->createTextIterator(pDb.get(), plain.c_str(), -1, false, style);
    WzDbTextCharIterator* pPieceReader = asTextCharIterator(pPieces.get());
    ASSERT_NE(pPieceReader, nullptr);
    WzString piece;
    EXPECT_EQ(pPieceReader->copyUpTo(3, piece), 3);
    EXPECT_EQ(std::u16string(piece.chars(), std::size_t(piece.getLength())), u"ABC");
    EXPECT_EQ(pPieceReader->copyUpTo(10, piece), 1);
    EXPECT_EQ(std::u16string(piece.chars(), std::size_t(piece.getLength())), u"DE");
    EXPECT_EQ(pPieceReader->copyUpTo(10, piece), 0);

    const WzRxObjectPtr pLayer = pDb->layerZeroId().openOrThrow();
    EXPECT_EQ(wztest::thrownCode([&] { pe->createTextIterator(pLayer.get(), text.c_str(), -1, false, style); }),
              eNotThatKindOfClass);
}
// An escape or a double-byte character stored as two units is one character
// of several units.
TEST_F(DbContextEngineTest, TextIteratorsCountTheUnitsTheyRead)
{
    const WzDbDatabasePtr pDb = newDatabase();
    WzGiTextStyle style;
    ASSERT_TRUE(fillGiTextStyleFromId(pDb->getTEXTSTYLE(), style));
    const std::u16string text = u"a\\U+623Fb\u623F";
    const WzDbTextIteratorPtr pIt = createDbTextIterator(pDb.get(), text.c_str(), -1, false, style);
    std::vector<std::int32_t> positions;
    std::vector<bool> wide;
    while (pIt->nextChar() != 0)
    {
        positions.push_back(pIt->position());
        wide.push_back(pIt->properties().wide);
    }
    EXPECT_EQ(positions, (std::vector<std::int32_t>{1, 8, 9, 10}));
    // Written out or escaped, an ideograph is double-byte.
    EXPECT_EQ(wide, (std::vector<bool>{false, true, false, true}));
}

// A character escaped as "\U+XXXX" is as double-byte as the same character
// written out, in a shape font and in a TrueType font.
TEST_F(DbContextEngineTest, TextIteratorsMarkEscapedCharactersAsWrittenOnes)
{
    const WzDbDatabasePtr pDb = newDatabase();
    WzGiTextStyle shape;
    ASSERT_TRUE(fillGiTextStyleFromId(pDb->getTEXTSTYLE(), shape));
    WzGiTextStyle trueType = shape;
    trueType.setFileName(WzString(u"DejaVuSans.ttf"));
    trueType.setShxFont(false);
    trueType.loadFonts(pDb.get());
    auto wideOf = [&](const std::u16string& text, const WzGiTextStyle& style) {
        const WzDbTextIteratorPtr pIt = createDbTextIterator(pDb.get(), text.c_str(), -1, false, style);
        pIt->nextChar();
        return pIt->properties().wide;
    };
    struct Case
    {
        const char16_t* escaped;
        char16_t written;
    } cases[] = {{u"\\U+623F", 0x623F}, {u"\\U+3000", 0x3000}, {u"\\U+FF21", 0xFF21}, {u"\\U+0041", 0x41}};
    for (const WzGiTextStyle* pStyle : {&shape, &trueType})
        for (const Case& c : cases)
            EXPECT_EQ(wideOf(c.escaped, *pStyle), wideOf(std::u16string(1, c.written), *pStyle))
                << wztest::narrow(WzString(c.escaped)) << (pStyle == &shape ? " shape font" : " TrueType");
}

// What multiline text contents read without asking: through a style without
// a big font, every ASCII unit but the two that start codes and escapes
// ('%', '\\') is one single-byte character of one unit, whatever follows.
TEST_F(DbContextEngineTest, TextIteratorsReadAsciiAsOneNarrowUnitWithoutABigFont)
{
    const WzDbDatabasePtr pDb = newDatabase();
    WzGiTextStyle shape;
    ASSERT_TRUE(fillGiTextStyleFromId(pDb->getTEXTSTYLE(), shape));
    ASSERT_FALSE(shape.loadedBigFont());
    WzGiTextStyle trueType = shape;
    trueType.setFileName(WzString(u"DejaVuSans.ttf"));
    trueType.setShxFont(false);
    trueType.loadFonts(pDb.get());
    for (const WzGiTextStyle* pStyle : {&shape, &trueType})
        for (char16_t c = 1; c < 0x80; ++c)
        {
            if (c == u'%' || c == u'\\') continue;
            for (const char16_t next : {u'a', u'%', char16_t(0x82)})
            {
                const char16_t text[3] = {c, next, 0};
                const WzDbTextIteratorPtr pIt = createDbTextIterator(pDb.get(), text, 2, false, *pStyle);
                pIt->nextChar();
                EXPECT_EQ(pIt->position(), 1) << int(c) << " before " << int(next);
                EXPECT_FALSE(pIt->properties().wide) << int(c) << " before " << int(next);
            }
        }
}

// Multiline text contents read their characters through the drawing's text
// iterator: what it marks double-byte, escaped or not, stands alone as a
// place to break; Hangul, which it does not mark, stays one word.
TEST_F(DbContextEngineTest, MTextContentsBreakWhereTheTextIteratorMarksDoubleByte)
{
    const WzDbDatabasePtr pDb = newDatabase();
    wzmtext::TextProps base;
    ASSERT_TRUE(fillGiTextStyleFromId(pDb->getTEXTSTYLE(), base.style));
    wzmtext::ReadOptions options;
    options.pDb = pDb.get();
    struct Case
    {
        std::u16string contents;
        std::vector<std::u16string> fragments;
    } cases[] = {
        {u"\u623F\\U+95F4ab", {u"\u623F", u"\u95F4", u"ab"}},
        {u"ab\u623F\u3002c", {u"ab", u"\u623F\u3002", u"c"}},
        {u"{\\H2;\u623F}\u95F4", {u"\u623F", u"\u95F4"}},
        {u"\uD55C\uAE00 \uB9D0", {u"\uD55C\uAE00 ", u"\uB9D0"}},
    };
    // In a TrueType style the iterator reads the ideographic space as
    // double-byte too (without fonts it does not).
    wzmtext::TextProps trueType = base;
    trueType.style.setFileName(WzString(u"DejaVuSans.ttf"));
    trueType.style.setShxFont(false);
    trueType.style.loadFonts(pDb.get());
    {
        const wzmtext::ContentsReading r = wzmtext::readContents(u"a\u3000b", trueType, options);
        std::vector<std::u16string> got;
        for (const wzmtext::TextProps& f : r.fragments)
            if (!f.text.empty()) got.push_back(f.text);
        EXPECT_EQ(got, (std::vector<std::u16string>{u"a", u"\u3000", u"b"}));
    }
    for (const Case& k : cases)
    {
        const wzmtext::ContentsReading r = wzmtext::readContents(k.contents, base, options);
        std::vector<std::u16string> got;
        for (const wzmtext::TextProps& f : r.fragments)
            if (!f.text.empty()) got.push_back(f.text);
        EXPECT_EQ(got, k.fragments) << wztest::narrow(WzString(k.contents.c_str()));
    }
    // A big font may join two ASCII units into one double-byte character
    // (0x70 leads a pair here, and the main font lacks 'p'): its iterator is
    // asked even for ASCII, which only a style without a big font reads
    // without one.
    const WzFontPtr pMain = fontFromBytes(shxtest::shapeFont(
        {shxtest::infoShape("m", 6, 2, 0), shxtest::Shape{u'a', "a", {0x10}}, shxtest::Shape{u'q', "q", {0x10}}}));
    const WzFontPtr pBig = fontFromBytes(shxtest::bigFont({{0x70, 0x70}}, "big", {8, 0, 0, 8, 0},
                                                          {shxtest::Shape{0x7071, "pq", {0x10}}}));
    ASSERT_TRUE(pMain && pBig);
    wzmtext::TextProps big = base;
    big.style.setLoadedFont(WzRxObjectPtr(pMain.get()));
    big.style.setLoadedBigFont(WzRxObjectPtr(pBig.get()));
    for (const auto& [style, fragments] :
         {std::pair{&big, std::vector<std::u16string>{u"a", u"pq", u"aq"}},
          std::pair{&base, std::vector<std::u16string>{u"apqaq"}}})
    {
        const wzmtext::ContentsReading r = wzmtext::readContents(u"apqaq", *style, options);
        std::vector<std::u16string> got;
        for (const wzmtext::TextProps& f : r.fragments)
            if (!f.text.empty()) got.push_back(f.text);
        EXPECT_EQ(got, fragments) << (style == &big ? "big font" : "no big font");
    }
}
} // namespace db_text_iterator_test
