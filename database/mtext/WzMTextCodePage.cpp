// A least form until the fragment parser of multiline text lands: the text
// is one fragment in the style the contents start with, so a style's big
// font decides the code page for the whole text. Format codes are ASCII and
// come through any of the code pages unchanged.

#include "database/mtext/WzMTextCodePage.h"

#include <string>

#include "database/objectmodel/WzDbObject.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "runtime/WzCharMapper.h"
#include "runtime/WzDbObjectId.h"
#include "runtime/WzError.h"

namespace
{
WzDbObjectPtr openCodePageStyle(WzDbDatabase* pDb, const WzDbObjectId& textStyleId)
{
    try
    {
        return textStyleId.openOrThrow(WzDb::kForRead);
    }
    catch (const WzError&)
    {
        // The first style of the drawing stands in; its failure passes on.
    }
    const WzDbObjectPtr pTable = pDb->textStyleTableId().openOrThrow(WzDb::kForRead);
    auto* pStyles = dynamic_cast<WzDbSymbolTable*>(pTable.get());
    if (!pStyles) throw WzError(eNotThatKindOfClass);
    WzDbSymbolTableIteratorPtr it = pStyles->newIterator();
    if (!it || it->done()) throw WzError(eNotThatKindOfClass);
    return it->getRecord(WzDb::kForRead);
}
} // namespace

WzAnsiString toCodePageText(const WzString& text, WzDbDatabase* pDb, const WzDbObjectId& textStyleId)
{
    if (text.isEmpty()) return WzAnsiString();
    if (!pDb) throw WzError(eNullObjectPointer);
    const auto drawingPage = static_cast<WzCodePageId>(pDb->getDWGCODEPAGE());
    WzCodePageId page = drawingPage;
    const WzDbObjectPtr pStyleObject = openCodePageStyle(pDb, textStyleId);
    const auto* pStyle = dynamic_cast<const WzDbTextStyleTableRecord*>(pStyleObject.get());
    if (!pStyle) throw WzError(eNotThatKindOfClass);
    const WzString bigFont = pStyle->bigFontFileName();
    if (!bigFont.isEmpty())
    {
        const WzCodePageId bigFontPage = WzCharMapper::bigFontCodePage(bigFont);
        if (bigFontPage != kCodePageUndefined) page = bigFontPage;
    }
    std::u16string plain;
    const char16_t* s = text.chars();
    for (int i = 0; i < text.getLength(); ++i)
    {
        if (s[i] == 0x00A0)
            plain += u"\\~";
        else
            plain += s[i];
    }
    return WzAnsiString(WzString(plain.c_str(), static_cast<int>(plain.size())), page);
}
