// The database's text iterator: a drawing's text style's fonts read a text
// character by character, with the toggled states of each character, the
// text kept by the caller and the fonts by the iterator.

#include "DbContextFixture.h"

#include <string>
#include <vector>

#include "database/dbcontext/WzDbBaseDatabasePE.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "database/text/WzDbTextCharIterator.h"
#include "graphics/gi/WzGiTextStyle.h"
#include "render/text/WzDbTextIterator.h"
#include "runtime/text/WzString.h"
#include "support/WzTestSupport.h"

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
} // namespace db_text_iterator_test
