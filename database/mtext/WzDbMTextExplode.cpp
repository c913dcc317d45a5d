/*
 * Picks the text style record for the texts of an exploded multiline text by comparing fonts and
 * flags with a drawing style. A single pass over the text style table returns at once on a match
 * that also carries the style's name and otherwise remembers the first match. Only when the pass
 * finds nothing and creation is allowed is the table, until then open for read, upgraded for write
 * and given a new record. A table that cannot be opened or upgraded gives a null id.
 */
#include "database/mtext/WzDbMTextExplode.h"

#include <string>

#include "database/registry/WzDbClassTree.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "gi/WzGiTextStyle.h"
#include "runtime/values/WzDbObjectId.h"
#include "runtime/errors/WzError.h"

namespace
{
bool mtExplodeSameName(const WzString& a, const WzString& b) { return a.compareNoCase(b) == 0; }

// Bold, italic, width factor and obliquing angle take no part in the match, so a found record may
// differ from the style in them, while a new record takes them over.
bool mtExplodeSameFonts(const WzDbTextStyleTableRecord& record, const WzGiTextStyle& style)
{
    WzString face;
    bool bold = false, italic = false;
    int charset = 0, pitch = 0;
    record.font(face, bold, italic, charset, pitch);
    return mtExplodeSameName(record.fileName(), style.fileName()) &&
           mtExplodeSameName(record.bigFontFileName(), style.bigFontFileName()) &&
           mtExplodeSameName(face, style.typeface()) && record.isVertical() == style.isVertical() &&
           record.isBackwards() == style.isBackward() && record.isUpsideDown() == style.isUpsideDown();
}
} // namespace

WzDbObjectId explodedTextStyleFor(WzDbDatabase* pDb, const WzGiTextStyle& style, bool create)
{
    if (!pDb || pDb->textStyleTableId().isNull()) return WzDbObjectId();
    WzDbObjectPtr pTableObject;
    if (pDb->textStyleTableId().openObject(pTableObject, WzDb::kForRead, false) != eOk) return WzDbObjectId();
    auto* pTable = dynamic_cast<WzDbSymbolTable*>(pTableObject.get());
    if (!pTable) return WzDbObjectId();
    WzDbObjectId first;
    for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step())
    {
        const WzSmartPtr<WzDbSymbolTableRecord> pRecord = it->getRecord();
        const auto* pStyle = dynamic_cast<const WzDbTextStyleTableRecord*>(pRecord.get());
        if (!pStyle || !mtExplodeSameFonts(*pStyle, style)) continue;
        if (!style.styleName().isEmpty() && mtExplodeSameName(pStyle->getName(), style.styleName()))
            return it->getRecordId();
        // Kept only as a fallback: the pass goes on, since a later record may match by name as
        // well.
        if (first.isNull()) first = it->getRecordId();
    }
    if (!first.isNull() || !create) return first;

    // A style of its own, under the first free name.
    WzString name;
    // With EXPLODED0 and EXPLODED1 taken, the loop stops at n = 2 with EXPLODED2.
    for (int n = 0;; ++n)
    {
        const std::string text = "EXPLODED" + std::to_string(n);
        // The text is plain ASCII, so widening it char by char gives valid UTF-16.
        name = WzString(std::u16string(text.begin(), text.end()).c_str());
        if (!pTable->has(name)) break;
    }
    // The table must be open for write before the add; a refused upgrade leaves the drawing
    // unchanged.
    if (pTableObject->upgradeOpen() != eOk) return WzDbObjectId();
    const WzSmartPtr<WzDbTextStyleTableRecord> pNew =
        checkedCast<WzDbTextStyleTableRecord>(wzDbCreate_AcDbTextStyleTableRecord().get());
    pNew->setName(name);
    pNew->setFileName(style.fileName());
    pNew->setBigFontFileName(style.bigFontFileName());
    if (!style.typeface().isEmpty())
    {
        WzString face;
        bool bold = false, italic = false;
        int charset = 0, pitch = 0;
        style.font(face, bold, italic, charset, pitch);
        pNew->setFont(face, bold, italic, charset, pitch);
    }
    pNew->setIsShapeFile(false);
    pNew->setIsVertical(style.isVertical());
    pNew->setBackwards(style.isBackward());
    pNew->setUpsideDown(style.isUpsideDown());
    pNew->setWidthFactor(style.xScale());
    pNew->setObliquingAngle(style.obliquingAngle());
    return pTable->add(pNew.get());
}
