/*
 * Looks up, afresh on each call, how a database names a visual style and whether its views refer
 * to it. Both tests reach objects through vsuOpen, which turns a null id or a failed open into a
 * null pointer that the casts and checks then pass over. The use test goes through the viewport
 * and view tables first and walks the entities of layout blocks only when neither table refers to
 * the style, ending at the first reference found.
 */
#include "database/headerfiling/WzDbVisualStyleUse.h"

#include "database/layouts/WzDbViewport.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbAbstractViewTableRecord.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"

namespace
{
// A failed open returns a fresh null pointer, so whatever openObject left in p does not reach the
// caller.
WzDbObjectPtr vsuOpen(const WzDbObjectId& id)
{
    WzDbObjectPtr p;
    if (id.isNull() || id.openObject(p, WzDb::kForRead, false) != eOk) return WzDbObjectPtr();
    return p;
}

// Calls fn(record) for every record of the table that opens; stops at the
// first true.
template <class Fn>
bool vsuAnyRecord(const WzDbObjectId& tableId, Fn&& fn)
{
    // The smart pointer has to outlive pTable, which is a plain pointer into the same object.
    const WzDbObjectPtr pTableObject = vsuOpen(tableId);
    const auto* pTable = dynamic_cast<const WzDbSymbolTable*>(pTableObject.get());
    if (!pTable) return false;
    for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step())
    {
        const WzDbObjectPtr pRecord = vsuOpen(it->getRecordId());
        if (pRecord && fn(pRecord.get())) return true;
    }
    return false;
}
} // namespace

bool isPerViewportVisualStyleName(const WzDbObject* pStyle)
{
    if (!pStyle) return false;
    const WzDbObjectPtr pOwner = vsuOpen(pStyle->ownerId());
    const auto* pDict = dynamic_cast<const WzDbDictionary*>(pOwner.get());
    if (!pDict) return false;
    const WzString key = pDict->nameAt(pStyle->objectId());
    // The empty test comes first, so charAt(0) is not asked of an empty key. A key "*A1" gives
    // true, "A1" false.
    return !key.isEmpty() && key.charAt(0) == u'*';
}

bool isVisualStyleInUse(WzDbDatabase* pDb, const WzDbObjectId& styleId)
{
    if (!pDb || styleId.isNull()) return false;
    auto viewUses = [&](WzDbObject* pRecord) {
        const auto* pView = dynamic_cast<const WzDbAbstractViewTableRecord*>(pRecord);
        return pView && pView->visualStyle() == styleId;
    };
    if (vsuAnyRecord(pDb->viewportTableId(), viewUses) || vsuAnyRecord(pDb->viewTableId(), viewUses)) return true;
    // Viewport entities live in the paper space blocks of layouts.
    const WzDbObjectId modelSpace = pDb->modelSpaceBlockId();
    const WzDbObjectId paperSpace = pDb->paperSpaceBlockId();
    return vsuAnyRecord(pDb->blockTableId(), [&](WzDbObject* pRecord) {
        const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pRecord);
        // Entities of model space and of ordinary block definitions are not searched, so a
        // viewport entity there does not count as a use.
        if (!pBlock || pRecord->objectId() == modelSpace) return false;
        // The current paper space block is searched even when isLayout() is false for it.
        if (!pBlock->isLayout() && pRecord->objectId() != paperSpace) return false;
        for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
        {
            const WzDbObjectPtr pEntity = vsuOpen(it->objectId());
            const auto* pViewport = dynamic_cast<const WzDbViewport*>(pEntity.get());
            if (pViewport && pViewport->visualStyle() == styleId) return true;
        }
        return false;
    });
}
