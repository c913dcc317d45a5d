// Contents as the 8-bit text of older files: format codes stay, text takes
// the drawing's code page, non-breaking spaces become "\~".

#include "fileio/DwgLoadFixture.h"

#include <string>

#include "database/fields/WzDbField.h"
#include "database/mtext/WzDbMText.h"
#include "database/mtext/WzDbMTextImpl.h"
#include "database/mtext/WzMTextCodePage.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "runtime/text/WzCharMapper.h"

namespace mtext_code_page_test
{
class MTextCodePageTest : public DwgLoadFixture
{
};

std::u16string wide(const WzString& s) { return std::u16string(s.chars(), std::size_t(s.getLength())); }

TEST_F(MTextCodePageTest, CodesStayAndTextTakesTheDrawingsCodePage)
{
    const WzDbDatabasePtr pDb = newDrawing();
    const WzDbObjectId style = pDb->getTEXTSTYLE();
    EXPECT_EQ(std::string(toCodePageText(WzString(), pDb.get(), style).chars()), "");
    const WzAnsiString plain = toCodePageText(WzString(u"\\fArial|b1;Caf\u00e9 1\u00a02"), pDb.get(), style);
    const WzString back(plain.chars(), static_cast<WzCodePageId>(pDb->getDWGCODEPAGE()));
    EXPECT_EQ(back, WzString(u"\\fArial|b1;Caf\u00e9 1\\~2"));
    // A style id that opens nothing falls back to the drawing's first style.
    const WzAnsiString fallback = toCodePageText(WzString(u"abc"), pDb.get(), WzDbObjectId());
    EXPECT_EQ(std::string(fallback.chars()), "abc");
}

// Each fragment takes the page of its font: a big font's, a character set's,
// else the drawing's; the codes before it stay plain. Where the loader reads
// the pages the same way, reading the bytes back gives the text.
TEST_F(MTextCodePageTest, FragmentsAreEncodedInTheCodePagesOfTheirFonts)
{
    const WzDbDatabasePtr pDb = newDrawing();
    ASSERT_EQ(pDb->getDWGCODEPAGE(), int(kCodePageAnsi1252));
    if (!WzCharMapper::isCodePageAvailable(kCodePageAnsi936)) GTEST_SKIP() << "no GB code page on this machine";
    const WzDbObjectId style = pDb->getTEXTSTYLE();
    struct Case
    {
        const char* name;
        bool bigFontStyle;
        std::u16string text;
        std::string bytes;
        WzCodePageId mark;
        bool onePage, readsBack;
    };
    const Case cases[] = {
        {"plain text", false, u"Caf\u00e9 1", "Caf\xe9 1", kCodePageAnsi1252, true, true},
        {"a big font code", false, u"Caf\u00e9\\Ftxt,gbcbig.shx;\u623f\u95f4",
         "Caf\xe9\\Ftxt,gbcbig.shx;\xb7\xbf\xbc\xe4", kCodePageAnsi1252, false, true},
        {"a character set", false, u"{\\fSimSun|c134;\u623f}", "{\\fSimSun|c134;\xb7\xbf}", kCodePageAnsi936, true,
         true},
        // The loader reads on in the font code's page after the group.
        {"a character set in a group", false, u"{\\fSimSun|c134;\u623f}\u00e9", "{\\fSimSun|c134;\xb7\xbf}\xe9",
         kCodePageAnsi936, false, false},
        {"a stack", false, u"\\Ftxt,gbcbig.shx;\\S\u623f/\u95f4;", "\\Ftxt,gbcbig.shx;\\S\xb7\xbf/\xbc\xe4;",
         kCodePageAnsi936, true, true},
        // The style's big font; the loader reads by the style's font file.
        {"the style's big font", true, u"\u623f \u95f4", "\xb7\xbf \xbc\xe4", kCodePageAnsi936, true, false},
        // A typeface code leaves the big font: the drawing's page, with
        // escapes for what it lacks.
        {"a typeface after it", true, u"\u623f\\fArial;\u623f\u00e9", "\xb7\xbf\\fArial;\\U+623F\xe9",
         kCodePageAnsi936, false, false},
        // Non-breaking spaces as codes, in a big font too.
        {"non-breaking spaces", true, u"\u623f\u00a0\u95f4\\~a", "\xb7\xbf\\~\xbc\xe4\\~a", kCodePageAnsi936, true,
         false},
        {"codes only", false, u"{\\H2x;}\\P", "{\\H2x;}\\P", kCodePageAnsi1252, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        {
            WzDbObjectPtr pObject = style.openOrThrow(WzDb::kForWrite);
            static_cast<WzDbTextStyleTableRecord*>(pObject.get())
                ->setBigFontFileName(WzString(c.bigFontStyle ? u"gbcbig.shx" : u""));
        }
        const WzCodePageText out = toCodePageTextPieces(WzString(c.text.data(), int(c.text.size())), pDb.get(), style);
        EXPECT_EQ(std::string(out.text.chars(), std::size_t(out.text.getLength())), c.bytes);
        EXPECT_EQ(out.text.codePage(), c.mark);
        EXPECT_EQ(out.onePage, c.onePage);
        if (c.readsBack)
        {
            EXPECT_EQ(wide(convertLegacyContents(c.bytes, pDb.get(), style)), c.text);
        }
    }
}

TEST_F(MTextCodePageTest, FontCodesNameTheirCodePages)
{
    struct Case
    {
        const char* code;
        WzCodePageId page;
    };
    const Case cases[] = {
        {"Arial|b0|i0|c134|p2;", kCodePageAnsi936},  // the character set decides
        {"bigfont.shx|c162;", kCodePageAnsi1254},     // even over a big font's page
        {"simplex.shx,gbcbig.shx;", kCodePageAnsi936}, // the big font's page
        {"txt,chineset;rest", kCodePageAnsi950},      // names without extension are shape files
        {"Arial|b1|c0;", kCodePageUndefined},         // character set 0 names none
        {";", kCodePageUndefined},
        {"", kCodePageUndefined},
        {"|c134;", kCodePageUndefined},               // no name at all
    };
    for (const Case& c : cases) EXPECT_EQ(codePageOfFontCode(c.code), c.page) << c.code;
}

TEST_F(MTextCodePageTest, LegacyContentsDecodePieceByPieceInTheirFontsCodePages)
{
    const WzDbDatabasePtr pDb = newDrawing();
    ASSERT_EQ(pDb->getDWGCODEPAGE(), int(kCodePageAnsi1252));
    if (!WzCharMapper::isCodePageAvailable(kCodePageAnsi936)) GTEST_SKIP() << "no GB code page on this machine";
    const WzDbObjectId style = pDb->getTEXTSTYLE();
    // Before the first font code the drawing's page; after it the code's.
    EXPECT_EQ(wide(convertLegacyContents("Caf\xe9\\Ftxt,gbcbig.shx;\xb7\xbf\xbc\xe4", pDb.get(), style)), std::u16string(u"Caf\u00e9\\Ftxt,gbcbig.shx;\u623f\u95f4"));
    // A font code that names no page falls back to the drawing's.
    EXPECT_EQ(wide(convertLegacyContents("\\fArial|b0;\xe9\\\\F\xe9", pDb.get(), style)), std::u16string(u"\\fArial|b0;\u00e9\\\\F\u00e9"));
    // Escapes without font codes: the drawing's page, as any 8-bit text reads.
    EXPECT_EQ(wide(convertLegacyContents("\\U+0041\xe9", pDb.get(), style)), std::u16string(u"A\u00e9"));
    EXPECT_EQ(wide(convertLegacyContents("", pDb.get(), style)), u"");

    // Without codes the style's shape font file names the page.
    {
        WzDbObjectPtr pObject = style.openOrThrow(WzDb::kForWrite);
        static_cast<WzDbTextStyleTableRecord*>(pObject.get())->setFileName(WzString(u"gbcbig.shx"));
    }
    EXPECT_EQ(wide(convertLegacyContents("\xb7\xbf", pDb.get(), style)), std::u16string(u"\u623f"));
    // ... but not with escapes, and a style that does not open falls back to the first one.
    EXPECT_EQ(wide(convertLegacyContents("\\U+0041\xe9", pDb.get(), style)), std::u16string(u"A\u00e9"));
    EXPECT_EQ(wide(convertLegacyContents("\xb7\xbf", pDb.get(), WzDbObjectId())), std::u16string(u"\u623f"));
}

// Loading an older DWG or DXF reads multiline contents again piece by piece
// in the pages their font codes name; newer files keep what they read.
TEST_F(MTextCodePageTest, OlderDwgAndDxfContentsAreReadAgainInTheirFontsCodePages)
{
    const WzDbDatabasePtr pDb = newDrawing();
    if (!WzCharMapper::isCodePageAvailable(kCodePageAnsi936)) GTEST_SKIP() << "no GB code page on this machine";
    const char bytes[] = "Caf\xe9\\Ftxt,gbcbig.shx;\xb7\xbf\xbc\xe4";
    // What 8-bit reading in the drawing's page gives.
    const WzString asRead(bytes, kCodePageAnsi1252);
    struct Case
    {
        const char* name;
        int format, version;
        std::u16string expected;
    } cases[] = {
        {"R2000 DWG", 0, 23, u"Caf\u00e9\\Ftxt,gbcbig.shx;\u623f\u95f4"},
        {"2004 DWG", 0, 25, u"Caf\u00e9\\Ftxt,gbcbig.shx;\u623f\u95f4"},
        {"2007 DWG", 0, 27, wide(asRead)},
        {"R2000 DXF", 1, 23, u"Caf\u00e9\\Ftxt,gbcbig.shx;\u623f\u95f4"},
        {"2004 DXF", 1, 25, u"Caf\u00e9\\Ftxt,gbcbig.shx;\u623f\u95f4"},
        {"2007 DXF", 1, 27, wide(asRead)},
    };
    for (const Case& c : cases)
    {
        const WzDbMTextPtr p = WzDbMText::createObject();
        {
            const WzDbObjectPtr pBlock = pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
            static_cast<WzDbBlockTableRecord*>(pBlock.get())->appendEntity(p.get());
        }
        auto* r = static_cast<WzDbMTextImpl*>(WzDbObjectImpl::getImpl(p.get()));
        r->m_contents = asRead;
        r->restoreAfterLoad(p.get(), c.format, c.version);
        EXPECT_EQ(wide(r->m_contents), c.expected) << c.name;
    }
    // Text that no 8-bit reading gives stays as it is.
    const WzDbMTextPtr p = WzDbMText::createObject();
    {
        const WzDbObjectPtr pBlock = pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        static_cast<WzDbBlockTableRecord*>(pBlock.get())->appendEntity(p.get());
    }
    auto* r = static_cast<WzDbMTextImpl*>(WzDbObjectImpl::getImpl(p.get()));
    r->m_contents = WzString(u"\\Fgbcbig.shx;\u623f");
    r->restoreAfterLoad(p.get(), 0, 23);
    EXPECT_EQ(wide(r->m_contents), std::u16string(u"\\Fgbcbig.shx;\u623f"));
}

TEST_F(MTextCodePageTest, OlderDwgFieldCodeIsReadAgainAndShown)
{
    const WzDbDatabasePtr pDb = newDrawing();
    if (!WzCharMapper::isCodePageAvailable(kCodePageAnsi936)) GTEST_SKIP() << "no GB code page on this machine";
    const WzString asRead("Caf\xe9\\Ftxt,gbcbig.shx;\xb7\xbf\xbc\xe4", kCodePageAnsi1252);
    const std::u16string decoded = u"Caf\u00e9\\Ftxt,gbcbig.shx;\u623f\u95f4";
    struct Case
    {
        const char* name;
        int version;
        WzString code;
        std::u16string expectedCode, expectedContents;
    } cases[] = {
        // The field's code is read again and its text becomes the contents.
        {"R2000 DWG", 23, asRead, decoded, decoded},
        // A file that holds wide text is left as read.
        {"2007 DWG", 27, asRead, wide(asRead), u"as read"},
        // A code with nothing to read again keeps the contents as read.
        {"plain code", 23, WzString(u"plain"), u"plain", u"as read"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const WzDbMTextPtr p = WzDbMText::createObject();
        {
            const WzDbObjectPtr pBlock = pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
            static_cast<WzDbBlockTableRecord*>(pBlock.get())->appendEntity(p.get());
        }
        {
            const WzSmartPtr<WzDbField> pField = WzDbField::createObject();
            p->setField(WzString(u"TEXT"), pField.get());
            pField->setFieldCode(c.code, WzDbField::kTextField);
        }
        auto* r = static_cast<WzDbMTextImpl*>(WzDbObjectImpl::getImpl(p.get()));
        r->m_contents = WzString(u"as read");
        r->restoreAfterLoad(p.get(), 0, c.version);
        const WzDbObjectPtr pFieldObject = p->getField(WzString(u"TEXT"), WzDb::kForRead);
        const auto* pField = dynamic_cast<const WzDbField*>(pFieldObject.get());
        ASSERT_NE(pField, nullptr);
        EXPECT_EQ(wide(pField->getFieldCode(0)), c.expectedCode);
        EXPECT_EQ(wide(r->m_contents), c.expectedContents);
    }
}
} // namespace mtext_code_page_test
