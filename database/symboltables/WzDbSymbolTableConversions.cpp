// The save and load conversions of whole tables: each live record converts
// itself; the block table first gives release 12 its space names.

#include "database/filing/WzDbFilerController.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

void WzDbSymbolTableImpl::decomposeForSave(WzDbObject* pTable, int format, int version)
{
    const auto* pSymbols = static_cast<WzDbSymbolTable*>(pTable);
    // The walk follows entry order, so a conversion that renames its record and unsorts the name
    // index does not disturb it.
    for (WzDbSymbolTableIteratorPtr pIt = pSymbols->newIterator(); !pIt->done(); pIt->step())
    {
        const WzDbObjectPtr pRecord = pIt->getRecordId().open(WzDb::kForWrite);
        // A record that does not open, or that belongs to another database, is left unconverted
        // and does not step the meter.
        if (!pRecord || pRecord->database() != m_pDatabase) continue;
        if (auto* pImpl = dynamic_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(pRecord.get())))
            pImpl->decomposeForSave(pRecord.get(), format, version);
        // The conversion may have erased the record or changed how it is open, so both are tested
        // before write access is lowered to read.
        if (!pRecord->isErased() && pRecord->isWriteEnabled()) pRecord->downgradeOpen();
        if (m_pDatabase) m_pDatabase->impl()->stepConversionMeter();
    }
}

void WzDbSymbolTableImpl::restoreAfterLoad(WzDbObject* pTable, int format, int version)
{
    // The base step runs even when the records are put off; only the walk over them depends on the
    // database and its filer controller.
    WzDbObjectImpl::restoreAfterLoad(pTable, format, version);
    // While a file is still read the records convert later, one by one.
    if (!m_pDatabase || m_pDatabase->impl()->m_pFilerController) return;
    const auto* pSymbols = static_cast<WzDbSymbolTable*>(pTable);
    for (WzDbSymbolTableIteratorPtr pIt = pSymbols->newIterator(); !pIt->done(); pIt->step())
        if (const WzDbObjectPtr pRecord = pIt->getRecordId().open(WzDb::kForWrite))
            pRecord->composeForLoad(format, version);
}

// Changes no record, so opening for read is enough. flaggedBlocks is handed from record to record
// and gathers what each of them adds.
void WzDbSymbolTableImpl::collectLongNames(const WzDbObject* pTable, WzDbObjectIdArray& flaggedBlocks) const
{
    const auto* pSymbols = static_cast<const WzDbSymbolTable*>(pTable);
    for (WzDbSymbolTableIteratorPtr pIt = pSymbols->newIterator(); !pIt->done(); pIt->step())
    {
        const WzDbObjectPtr pRecord = pIt->getRecordId().open(WzDb::kForRead);
        if (const auto* pImpl =
                pRecord ? dynamic_cast<const WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(pRecord.get()))
                        : nullptr)
            pImpl->flagLongDependentNames(flaggedBlocks);
    }
}

void WzDbBlockTableImpl::decomposeForSave(WzDbObject* pTable, int format, int version)
{
    // The renaming comes before the shared pass, so the two space blocks already carry their
    // release 12 names when the records convert.
    if (format != 0 && before(version, WzDwgVersion::R13))
    {
        auto* pBlocks = static_cast<WzDbBlockTable*>(pTable);
        const struct
        {
            const char16_t* name;
            WzDbObjectId space;
        } spaces[] = {{u"$MODEL_SPACE", m_modelSpaceId}, {u"$PAPER_SPACE", m_paperSpaceId}};
        for (const auto& s : spaces)
        {
            const WzString name(s.name);
            // The qualified call searches the plain entries and bypasses a getAt of the block
            // table's own, so the answer is the entry that really holds the name.
            const WzDbObjectId holder = pBlocks->WzDbSymbolTable::getAt(name, false);
            // Another block with the reserved name is erased first, which frees the name for
            // setName. A space that already has the name is its own holder and must not be erased.
            if (!holder.isNull() && holder != s.space)
                if (const WzDbObjectPtr pHolder = holder.open(WzDb::kForWrite)) pHolder->erase(true);
            if (const WzDbObjectPtr pSpace = s.space.open(WzDb::kForWrite))
                static_cast<WzDbSymbolTableRecord*>(pSpace.get())->setName(name);
        }
    }
    WzDbSymbolTableImpl::decomposeForSave(pTable, format, version);
}

void wzRestoreSymbolTablesAfterLoad(WzDbDatabase* pDb)
{
    // While a filer controller is still set the load is not over, and nothing is converted.
    if (!pDb || pDb->impl()->m_pFilerController) return;
    const int format = pDb->sourceFileType() == 1 ? 1 : 0;
    const int version = pDb->sourceFileVersion();
    // The catch sits around one object, so an error in one record becomes a warning with its id
    // and code, and the loop goes on to the next. Only WzError is caught.
    auto compose = [&](const WzDbObjectId& id) {
        try
        {
            WzDbObjectPtr pObject;
            if (id.openObject(pObject, WzDb::kForWrite, false) == eOk && pObject)
                pObject->composeForLoad(format, version);
        }
        catch (const WzError& error)
        {
            if (WzDbHostAppServices* pServices = pDb->appServices()) pServices->warning(id.stub(), error.code());
        }
    };
    for (const WzDbObjectId& tableId : {pDb->blockTableId(), pDb->layerTableId(), pDb->linetypeTableId(),
                                        pDb->textStyleTableId(), pDb->ucsTableId(), pDb->regAppTableId()})
    {
        // The ids first: a conversion may rename a record, which reorders
        // the table's name index.
        WzDbObjectIdArray ids;
        {
            // The inner scope lets go of the table, opened here for read, before compose opens its
            // records and then the table itself for write. A table that is absent or does not open
            // is passed over, and its own step with it.
            WzDbObjectPtr pObject;
            if (tableId.isNull() || tableId.openObject(pObject, WzDb::kForRead, false) != eOk) continue;
            const WzDbSymbolTable* pTable = tryCast<WzDbSymbolTable>(pObject.get()).get();
            if (!pTable) continue;
            for (const WzDbSymbolTableIteratorPtr pIt = pTable->newIterator(true, true); !pIt->done(); pIt->step(true, true))
                ids.append(pIt->getRecordId());
        }
        // The list holds only records that were live when it was gathered; one erased since by
        // another record's conversion fails to open in compose and is skipped without a warning.
        for (std::uint32_t i = 0; i < ids.length(); ++i) compose(ids[i]);
        // The table's own step finds its records converted already.
        compose(tableId);
    }
}
