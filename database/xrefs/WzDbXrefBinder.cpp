#include "database/xrefs/WzDbXrefBinder.h"

#include <memory>

#include "database/cloning/WzDbCloneSupport.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "database/sysvars/WzDbXrefUndoRecords.h"

namespace
{
// Every record of the external table that is not itself dependent, cloned
// into the host's table.
void cloneDependentRecords(WzDbIdMappingImpl& mapping, const WzDbObjectId& fromTable, const WzDbObjectId& toTable)
{
    if (fromTable.isNull() || toTable.isNull()) return;
    WzDbObjectIdArray ids;
    {
        const WzDbObjectPtr pFrom = fromTable.openOrThrow(WzDb::kForRead);
        const auto pTable = checkedCast<WzDbSymbolTable>(pFrom.get());
        for (const WzDbSymbolTableIteratorPtr pIt = pTable->newIterator(true, true); !pIt->done(); pIt->step(true, true))
            ids.append(pIt->getRecordId());
    }
    const WzDbObjectPtr pTo = toTable.openOrThrow(WzDb::kForRead);
    for (std::uint32_t i = 0; i < ids.length(); ++i)
    {
        WzDbObjectPtr pObject;
        if (ids[i].openObject(pObject, WzDb::kForRead) != eOk || !pObject) continue;
        const auto* pRecord = dynamic_cast<const WzDbSymbolTableRecord*>(pObject.get());
        if (!pRecord || pRecord->isXrefDependent()) continue;
        pObject->wblockClone(mapping, pTo.get(), true);
    }
}
} // namespace

WzResult wzBindXrefRecords(const WzDbObjectId& xrefBlockId)
{
    WzDbDatabase* pHost = xrefBlockId.database();
    WzDbDatabase* pXref = nullptr;
    {
        WzDbObjectPtr pObject;
        if (!pHost || xrefBlockId.openObject(pObject, WzDb::kForRead) != eOk) return eInvalidInput;
        const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pObject.get());
        pXref = pBlock ? pBlock->xrefDatabase() : nullptr;
    }
    if (!pXref || pXref == pHost) return eInvalidInput;

    auto pMapping = std::make_shared<WzDbIdMappingImpl>();
    pMapping->setSourceDatabase(pXref);
    pMapping->setDestinationDatabase(pHost);
    pMapping->setCloneContext(WzDbIdMapping::kDcXrefBind);
    pMapping->setXrefBlockId(xrefBlockId);
    // Retained visibility keeps the host's own state of a record bound before.
    pMapping->setDuplicateRecordMode(pHost->getVISRETAIN() ? WzDbIdMapping::kDrcIgnore : WzDbIdMapping::kDrcReplace);
    pHost->startTransaction();
    try
    {
        wzMapStandardObjects(*pMapping, true);
        cloneDependentRecords(*pMapping, pXref->linetypeTableId(), pHost->linetypeTableId());
        cloneDependentRecords(*pMapping, pXref->layerTableId(), pHost->layerTableId());
        cloneDependentRecords(*pMapping, pXref->textStyleTableId(), pHost->textStyleTableId());
        wzTranslateIdMapping(*pMapping);
        pHost->endTransaction();
    }
    catch (const WzError& e)
    {
        pHost->abortTransaction();
        return e.code() == eOk ? eInvalidInput : e.code();
    }
    wzSetXrefIdMapping(pXref, pMapping);
    return eOk;
}
