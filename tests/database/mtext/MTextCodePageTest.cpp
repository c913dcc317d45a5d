// Contents as the 8-bit text of older files: format codes stay, text takes
// the drawing's code page, non-breaking spaces become "\~".

#include "../dwgload/DwgLoadFixture.h"

#include <string>

#include "database/mtext/WzMTextCodePage.h"

namespace mtext_code_page_test
{
class MTextCodePageTest : public DwgLoadFixture
{
};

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
} // namespace mtext_code_page_test
